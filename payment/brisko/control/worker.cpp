// The worker: store, order check, IC road, port, terminal, front end,
// sign-on, then the trade's flow every 100 ms until it has finished.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "control/tellix_ctrl.h"
#include "control/txncore_binder.h"
#include "ctrl_text.h"
#include "hostlink/host_link.h"
#include "hostlink/resp_code.h"
#include "platform/clock.h"
#include "txncore/utilities.h"

namespace brisko {

namespace {

// Runs one trade on its own thread and hands the outcome back through CallBackUrl. MainThreadProc
// prepares the trade in a lambda, whose result decides whether runDispatchPass is repeated until
// trade.m_exit is set or the control closes. Both outcomes end in endTrade, which gives back the
// port and link and wipes the card data. The steps pass their state through the control's members,
// so their order matters: the order is parsed before TradeType is read, and the port is claimed
// before the terminal is searched for.
constexpr std::uint32_t kPortWaitMs = 10000;
constexpr std::uint32_t kPortPollMs = 200;
constexpr std::uint32_t kPassMs = 100;
constexpr std::uint32_t kConnectRetryMs = 1000;
constexpr int kConnectAttempts = 3;
constexpr std::uint32_t kFailureShownMs = 5000;
constexpr std::size_t kHostAddressMax = 511;

// Two controls of one process share the block's process id: their claims go
// one at a time, so that checking the state and taking it is one step.
std::mutex g_claim;

// 202 is in, but 200 and 204 are out: 200 signs on as a bank card, and 204 only reads a card
// number.
bool PrepaidFamily(int type) {
    return (type >= 100 && type <= 199) || type == 202 || type == 203;
}
// These types skip the port claim, terminal search and sign-on in MainThreadProc; 12 and 13 claim
// the port later, in dialQueryPass.
bool DialUpType(int type) {
    return type >= 11 && type <= 16;
}

}  // namespace

// A closed store and an empty value both give the fallback, so a caller cannot tell them apart.
std::string CtellixCtrl::ReadTerParamOr(const char* name, const char* fallback) {
    std::string v = ParamDb.IsOpen() ? ReadTerParam(&ParamDb, name) : std::string();
    return v.empty() ? std::string(fallback) : v;
}

int CtellixCtrl::StartMainThread() {
    // Testing and setting the flag is one atomic step, so of several callers just one creates the
    // thread and the others get 0.
    if (started_.exchange(true)) return 0;
    MainThread = std::thread([this] { MainThreadProc(); });
    return 1;
}

// Polls the shared state until the port is claimed (0), or until the time is up or the pause is
// cut short (-1). It is not reentrant: while held is set neither branch applies, so a second claim
// waits out its time and fails. Pair each claim with CoorPort_Rel.
int CtellixCtrl::CoorPort_Req(std::uint32_t timeoutMs) {
    if (PortLock.Map("LFT_PAY") != 0) codec::TraceText("共享内存 ret=-1");
    const std::uint64_t deadline = platform::TickCount64() + ScaledTerminalMs(timeoutMs);
    while (platform::TickCount64() < deadline) {
        {
            // The lock ends with this block, before the pause; held through it, it would keep
            // CoorPort_Rel in another control from freeing the port being waited for.
            std::lock_guard<std::mutex> l(g_claim);
            const int state = PortLock.GetState();
            // held is set only after SetTaken succeeds; if that fails, the next poll tries again.
            if (!PortLock.held && state == codec::kPortFree && PortLock.SetTaken()) {
                PortLock.held = true;
                return 0;
            }
            if (!PortLock.held && state == codec::kPortTaken) (void)PortLock.SetRequested();
        }
        if (!pause(kPortPollMs)) break;
    }
    codec::TraceText("超时退出");
    return -1;
}

// Sets the local flag only and leaves the shared block alone, so it belongs after a CoorPort_Req
// that returned 0.
void CtellixCtrl::MarkPortTaken() {
    PortLock.held = true;
}

// Harmless without a claim: if held is false the shared block is not touched, so endTrade can call
// it on every path.
int CtellixCtrl::CoorPort_Rel() {
    std::lock_guard<std::mutex> l(g_claim);
    if (PortLock.held) (void)PortLock.Release();
    PortLock.held = false;
    return 0;
}

// True means the trade was dealt with here, even if it failed, and the worker goes straight to its
// end; false sends it on to the ordinary flow.
bool CtellixCtrl::runIcRoad() {
    binder = std::make_unique<TxncoreBinder>(folder_);
    binder->FillFromOrder(*this);
    const std::string feature = ParamDb.IsOpen() ? ReadTerParam(&ParamDb, "BiFte_2_2").substr(0, 8) : "";
    // An empty or one-character value compares unequal without throwing; "Z1" alone is enough to
    // go on.
    if (feature.compare(0, 2, "Z1") != 0) {
        log("没有找到ic的pos,走非ic卡流程", "信息");
        return false;
    }
    if (binder->TradeKind == 88) {
        log("ic卡机具,但还不支持该交易", "信息");
        return false;
    }
    SetStatusText("请求串口资源中...");
    // The link comes first, and without it the port is not asked for. Neither is given back here
    // on failure; endTrade does that.
    if (!takeWorkerLink() || CoorPort_Req(kPortWaitMs) != 0) {
        log("请求串口资源失败", "警告");
        SetStatusText("T46 请求串口资源失败");
        pause(2000);
        // Still true: false would start the ordinary flow, which would ask for the same port
        // again.
        return true;
    }
    MarkPortTaken();
    // The stop flag and both rows are reset before the thread starts, so it finds nothing left
    // from an earlier trade.
    DisplayStop = 0;
    WriteTerParam(&ParamDb, "for_brisko_card", "");
    WriteTerParam(&ParamDb, "for_brisko_msg", "");
    DisplayThread = std::thread([this] { DisplayThreadProc(); });
    log("进入ic卡交易流程", "信息");
    const int r = binder->Run();
    // This result only adds a log line; the test below still counts it as a failed trade.
    if (r == -1000) log("ic卡机具,但还不支持该交易1", "信息");
    if (r == 1) {
        term.TradeSucceeded = 1;
        log("ic交易成功", "信息");
    } else {
        term.TradeSucceeded = 0;
        log("ic交易失败", "信息");
    }
    // Asks the display thread to stop and allows it 800 ms. It is not joined here, so
    // DisplayThread stays joinable and must be joined before it is destroyed or assigned again.
    DisplayStop = kDisplayStop;
    pause(800);
    return true;
}

// Tries three times with a pause after each failure, the last included, so T03 appears about three
// seconds after the first try plus the connect times. A pause cut short returns false with no
// message.
bool CtellixCtrl::connectFrontEnd() {
    SetStatusText("连接前置中...");
    trade.tcp = std::make_unique<CHostSocket>(this);
    // 511 characters pass and 512 do not; a too long address gets the same message as a missing
    // one.
    if (ip.empty() || ip.size() > kHostAddressMax) {
        log("输入参数没有主机IP！", "警告");
        SetStatusText("T01 输入参数没有主机IP！");
        return false;
    }
    // Replaces whatever Port held before.
    if (PrepaidFamily(TradeType)) Port = 7099;
    for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        if (trade.tcp->doconnect(ip.c_str(), Port)) return true;
        if (!pause(kConnectRetryMs)) return false;
    }
    SetStatusText("T03 联网失败！ ");
    log("联网失败！", "警告");
    return false;
}

// Picks the sign-on by type: up to 99 and 200 bank, the prepaid family its own, 300 and 301
// logistics. Another type, such as 201, needs none and returns true.
bool CtellixCtrl::signOn() {
    const int type = TradeType;
    SetStatusText("正在签到");
    if (type <= 99 || type == 200) {
        codec::TraceText("银行卡签到");
        log("银行卡签到", "信息");
        char keys[97] = {};
        int keyLen = 0;
        if (term.CheckBankSignInDate(keys, sizeof keys, &keyLen) != 0) {
            // The buffer is wiped on this path too, as the check may have partly filled it.
            WipeSecret(keys, sizeof keys);
            if (term.sigin() != 1) {
                log("银行卡签到失败", "错误");
                SetStatusText("T04 签到失败");
                pause(2000);
                return false;
            }
            SetStatusText("签到成功");
            log("银行卡签到成功", "信息");
            // For type 200 the sign-on is the whole trade; its dispatch pass only sets m_exit.
            if (type == 200) term.TradeSucceeded = 1;
            return true;
        }
        const int r = term.SendKeysToTerminal(keys, &keyLen);
        WipeSecret(keys, sizeof keys);
        // The terminal's answer selects the mode: 1 gives 0, 2 gives 1, and anything else fails
        // the sign-on.
        if (r == 1) term.EncryptMode = 0;
        else if (r == 2) term.EncryptMode = 1;
        else return false;
        return true;
    }
    if (PrepaidFamily(type)) {
        if (SignInSymbol == 1) {
            // The result doubles as a response code: anything but 1 is turned into the text shown.
            const int r = prepaidSignOn();
            if (r != 1) {
                log("商户储值卡签到失败", "警告");
                codec::WideString longText, shortText;
                (void)getactionbyrespcode(r, longText, shortText);
                ShowStatusText(shortText);
                pause(5000);
                return false;
            }
            return true;
        }
        log("商户储值卡不需要签到", "信息");
        std::uint8_t keys[48] = {};
        bool ok = true;
        if (!ReadTerParam(&ParamDb, "tpktak_8").empty()) {
            ok = term.ReadTerParamHex("tpktak_8", keys, 48) == 24 && term.sendsavetpktak(keys) == 1;
            if (!ok) {
                // MainThreadProc has already stored today's date, so both rows are emptied:
                // without a matching date the next prepaid trade gets SignInSymbol 1 and signs on
                // afresh instead of sending the same keys again.
                WriteTerParam(&ParamDb, "tpktak_8", "");
                WriteTerParam(&ParamDb, "SignInDate", "");
            }
        } else if (ReadTerParam(&ParamDb, "tpktak_16").empty()) {
            WriteTerParam(&ParamDb, "SignInDate", "");
            ok = false;
        } else {
            // 96 hex digits make 48 bytes, exactly the size of keys; a longer value would need a
            // larger buffer.
            ok = term.ReadTerParamHex("tpktak_16", keys, 96) == 48 && term.sendsavetpktak_Enc(keys) == 1;
            if (!ok) {
                WriteTerParam(&ParamDb, "tpktak_16", "");
                WriteTerParam(&ParamDb, "SignInDate", "");
            } else {
                term.EncryptMode = 1;
            }
        }
        WipeSecret(keys, sizeof keys);
        return ok;
    }
    return (type != 300 && type != 301) || logisticsSignOn();
}

void CtellixCtrl::MainThreadProc() {
    const bool stored = ParamDb.IsOpen();
    if (stored) {
        log(("操作系统版本：" + Gbk(txncore::WindowsVersionAndEditionText())).c_str(), "信息");
        log(Gbk(txncore::MemoryUsageText()).c_str(), "信息");
        char cpu[64] = {};
        txncore::CpuUsageText(cpu);
        log(cpu, "信息");
    }
    m_bThreadAlive = 1;
    trade.m_exit = 0;
    term.TradeSucceeded = 0;
    trade.MessageCounter = platform::TickCount();
    wipeTradeSecrets();
    codec::TraceText("***主流程启动***");
    if (stored) (void)ParamDb.PurgeLog(30);

    // A lambda, so that every early return still passes through endTrade below.
    auto body = [&]() -> bool {
        if (!stored) {
            SetStatusText("T01 本地数据库打开失败");
            return false;
        }
        log("检查输入订单参数", "信息");
        SetStatusText("检查输入订单参数");
        if (!ParseOrderString(Wide(GetCaption()))) {
            log("输入订单参数错误", "警告");
            SetStatusText("T01 输入订单参数错误");
            return false;
        }
        if (runIcRoad()) return false;
        SignInDay = txncore::TodayNumber();
        const int type = TradeType;
        const std::string today = std::to_string(SignInDay);
        if (PrepaidFamily(type)) {
            const std::string date = ReadTerParam(&ParamDb, "SignInDate");
            const char* symbol = "1";
            // "0" needs both today's date and a stored key row; yesterday's date with keys, or
            // today's without, gives "1" and a new sign-on.
            if (date == today && !date.empty() &&
                (!ReadTerParam(&ParamDb, "tpktak_8").empty() || !ReadTerParam(&ParamDb, "tpktak_16").empty()))
                symbol = "0";
            WriteTerParam(&ParamDb, "SignInSymbol", symbol);
            WriteTerParam(&ParamDb, "SignInDate", today.c_str());
            SignInSymbol = std::atoi(ReadTerParam(&ParamDb, "SignInSymbol").c_str());
        }
        const std::string com = ReadTerParam(&ParamDb, "ComPort");
        if (com.empty()) WriteTerParam(&ParamDb, "ComPort", "0");
        // An empty value converts to 0, so this run searches for the terminal just as the stored
        // "0" makes later runs do.
        term.ComPort = std::atoi(com.c_str());
        CDComPort = std::atoi(ReadTerParam(&ParamDb, "CDComPort").c_str());
        if (CDComPort == 0) term.CustDisplayPort.reset();

        if (!DialUpType(type)) {
            SetStatusText("请求串口资源中...");
            if (!takeWorkerLink() || CoorPort_Req(kPortWaitMs) != 0) {
                log("请求串口资源失败", "警告");
                SetStatusText("T46 请求串口资源失败");
                return false;
            }
            SetStatusText("串口资源成功！");
            SetStatusText("初始化刷卡器...");
            // A configured port is tried first and a search follows if it fails; 0 searches at
            // once.
            const bool found = term.ComPort == 0 ? term.findcomport() == 1
                                                 : term.initcomport(term.ComPort) == 1 || term.findcomport() == 1;
            if (!found) {
                log("没有发现刷卡器", "警告");
                SetStatusText("T02 没有发现刷卡器");
                return false;
            }
            MarkPortTaken();
            LogTerminalVersions();
            if (type == 204) return true;
        }
        // Types 6 and 15 work without the front end; the other dial-up types connect but skip the
        // sign-on.
        if (type != 6 && type != 15 && !connectFrontEnd()) return false;
        if (DialUpType(type) || type == 6) return true;
        return signOn();
    };

    if (body()) {
        workstep = 0;
        while (trade.m_exit == 0 && !closed_) {
            runDispatchPass();
            if (TradeType == 6) break;
            if (!pause(kPassMs)) break;
        }
    }
    endTrade();
}

void CtellixCtrl::endTrade() {
    codec::TraceText("end check");
    // Port and link go back before the failure text's five seconds, so another control need not
    // wait through them.
    CoorPort_Rel();
    if (workerLink_) {
        workerLink_ = false;
        linkLock_.Release();
    }
    codec::TraceText("main释放串口资源");
    wipeTradeSecrets();
    (void)ParamDb.FlushLog();  // the exchanges' rows, if no later write took them
    if (TradeType == 6) {
        pause(500);
        m_bThreadAlive = 0;
        InvalidateControl();
        return;
    }
    if (term.TradeSucceeded == 0) pause(kFailureShownMs);
    trade.m_exit = 1;
    releaseReportedOrder();
    if (TradeType != 15) {
        std::lock_guard<std::mutex> l(textLock_);
        CallBackUrl += resultQuery();
    }
    codec::TraceText("工作线程退出");
    InvalidateControl();
    m_bThreadAlive = 0;
    // Asked for again now that the flag is 0, since the first repaint may have run while it was
    // still 1.
    InvalidateControl();
}

// Type 150 failing with order 42 and card 777 gives "result=fail&order=42&storedvalueno=777"; 202
// and 203 add no card number. There is no leading separator, so the address before it must end
// with one.
std::string CtellixCtrl::resultQuery() const {
    const int type = TradeType;
    std::string q = term.TradeSucceeded == 1 ? "result=success&order=" : "result=fail&order=";
    q += term.OrderNo;
    if (type >= 100 && type <= 199) q += "&storedvalueno=" + Gbk(trade.ManualCardNo);
    if (type == 204 && term.TradeSucceeded == 1) {
        codec::TraceText("URL添加卡号");
        q += "&cardno=" + Gbk(trade.ManualCardNo);
    }
    return q;
}

void CtellixCtrl::runDispatchPass() {
    const int type = TradeType;
    term.voucher.TradeType = type;
    if (runCardPass(type)) return;
    switch (type) {
        case 6:
            log("小票打印", "信息");
            printerModePrint();
            break;
        case 12:
        case 13:
            dialQueryPass(type == 12);
            break;
        case 15:
            if (workstep == 0) log("终端认证", "信息");
            doterminalauth();
            break;
        case 200:
            trade.m_exit = 1;
            break;
        case 204:
            codec::TraceText("获得卡号");
            GetCardNo();
            break;
        default:
            // The merchant prepaid card's and the logistics road's rows;
            // other types idle as 17 does.
            (void)runPrepaidPass(type);
            break;
    }
}

// A refused port leaves m_exit at 0, so the next pass asks again; otherwise one pass ends the
// trade.
void CtellixCtrl::dialQueryPass(bool reprint) {
    SetStatusText("请求串口资源中...");
    if (!takeWorkerLink() || CoorPort_Req(kPortWaitMs) != 0) {
        log("请求串口资源失败", "警告");
        SetStatusText("T46 请求串口资源失败");
        return;
    }
    // Integer division accepts postype 1000 to 1099.
    if (term.findcomport_dpos() == 1 && term.postype / 100 == 10) {
        MarkPortTaken();
        pause(1000);
        log(reprint ? "拨号pos 重打印" : "拨号pos 余额查询", "信息");
        term.DialBeepCom2(1);
        pause(1000);
        // A DialLink other than 1 or 0 sends nothing, and the trade still ends.
        if (term.DialLink == 1) {
            if (reprint) (void)term.DialReprintUsb();
            else (void)term.DialBalanceQueryUsb();
        } else if (term.DialLink == 0) {
            if (reprint) (void)term.DialReprintCom();
            else (void)term.DialBalanceQueryCom();
        }
    } else {
        MarkPortTaken();
        log(reprint ? "拨号pos 重打印没有找到匹配机具或机具没签到" : "拨号pos 余额查询没有找到匹配机具或机具没签到",
            "警告");
        SetStatusText("T25 没有找到匹配机具或机具没签到");
        pause(2000);
    }
    trade.m_exit = 1;
}

// Runs at the start and end of a trade. resultQuery reads ManualCardNo after the final wipe, so
// clearing it here would empty the card number in the result. sizeof covers the whole buffer only
// while these members are arrays, not pointers.
void CtellixCtrl::wipeTradeSecrets() {
    WipeSecret(trade.Track2Data, sizeof trade.Track2Data);
    WipeSecret(trade.Track3Data, sizeof trade.Track3Data);
    WipeSecret(trade.MacText, sizeof trade.MacText);
    WipeSecret(term.Track1Data, sizeof term.Track1Data);
    WipeSecret(term.UnionPayTrack1, sizeof term.UnionPayTrack1);
    WipeSecret(term.UnionPayTrack2, sizeof term.UnionPayTrack2);
    WipeSecret(term.UnionPayTrack3, sizeof term.UnionPayTrack3);
    WipeSecret(term.PinBlock, sizeof term.PinBlock);
    WipeSecret(term.UnionPayPinBlock, sizeof term.UnionPayPinBlock);
    WipeSecret(term.MacValue, sizeof term.MacValue);
    ForgetHostKey(trade);
    bank.WipeCardData();
    prepaid.WipeCardData();
}

}  // namespace brisko
