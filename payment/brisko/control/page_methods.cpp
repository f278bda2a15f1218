// The page's card-number, display, self-test and print methods, and the two
// trade types that belong to them: the printer-mode print and the card read.
#include <cstdlib>
#include <cstring>

#include "control/tellix_ctrl.h"
#include "ctrl_text.h"
#include "txncore/des.h"

namespace brisko {

namespace {

constexpr std::uint32_t kPortWaitMs = 10000;
const char* const kNoResource = "资源请求失败";
const char* const kPadFault = "Error机具故障";

// Member-card issuers: five-character prefixes, then the short ones.
constexpr const char* kMemberPrefixes[] = {"12345", "51000", "62888", "89926", "92128", "92299", "92686", "92688",
                                           "92888", "95888", "96688", "96888", "97888", "92889", "99888"};

bool StartsWith(const std::string& s, const char* p) {
    return s.compare(0, std::strlen(p), p) == 0;
}

bool MemberCardPrefix(const std::string& no) {
    for (const char* p : kMemberPrefixes)
        if (StartsWith(no, p)) return true;
    return StartsWith(no, "886") || StartsWith(no, "92");
}

bool PageCardPrefix(const std::string& no) {
    return StartsWith(no, "886") || StartsWith(no, "622");
}

// The self-test's sample values: store rows with these defaults.
struct Sample {
    const char* param;
    const char* fallback;
};
constexpr Sample kSampleMacText{"SelfTestMacText", "0123456789ABCDEF"};
constexpr Sample kSampleAmount{"SelfTestAmount", "1"};
constexpr Sample kSampleAmountText{"SelfTestAmountText", "            0.01"};
constexpr Sample kSampleMerchant{"SampleMerchantNo", "100000000000001"};
constexpr Sample kSampleCard{"SampleCardNo", "621700******0001"};
constexpr Sample kSampleTime{"SampleTradeTime", "200101010000"};
constexpr Sample kSampleOrder{"SampleOrderNo", "1000000000000001"};
constexpr Sample kSampleRefer{"SampleReferNo", "100000000001"};
constexpr Sample kSampleAuth{"SampleAuthNo", "100001"};
constexpr Sample kSampleBatch{"SampleBatchNo", "1000000001"};

}  // namespace

bool CtellixCtrl::takeWorkerLink() {
    if (!workerLink_) workerLink_ = linkLock_.TryFor(std::chrono::milliseconds(ScaledTerminalMs(kPortWaitMs)));
    return workerLink_;
}

std::string CtellixCtrl::beginTerminalFrame(const char* noPadText) {
    if (!linkLock_.TryFor(std::chrono::milliseconds(ScaledTerminalMs(kPortWaitMs)))) return kNoResource;
    if (CoorPort_Req(kPortWaitMs) != 0) {
        linkLock_.Release();
        return kNoResource;
    }
    if (term.findcomport() != 1) {
        CoorPort_Rel();
        linkLock_.Release();
        return noPadText;
    }
    MarkPortTaken();
    return {};
}

void CtellixCtrl::endTerminalFrame(bool closePort) {
    if (closePort) term.CloseTerminalPort();
    CoorPort_Rel();
    linkLock_.Release();
}

std::string CtellixCtrl::GetTerminalNumber() {
    log("获取终端号", "信息");
    std::string r = beginTerminalFrame("查找机具失败,请确认机具连接正确");
    if (!r.empty()) return r;
    r = Gbk(trade.TerminalNo);
    endTerminalFrame(true);
    return r;
}

int CtellixCtrl::pageSwipe(int kind, bool ic) {
    term.TerminalBeep(1);
    pause(500);
    char tag[11];
    term.ReadTag(kTrackTagParam, kTrackTagDefault, tag);
    const int got = ic ? term.TerminalReadIcTrack(kind, 0, tag) : term.TerminalCardSwipe(kind, 0, tag);
    if (got == 1) term.TerminalBeep(1);
    return got;
}

std::string CtellixCtrl::GetRFCardNumber() {
    std::string r = beginTerminalFrame(kPadFault);
    if (!r.empty()) return r;
    const std::string hw = Gbk(term.TerminalHardwareVersion);
    const std::string sw = Gbk(term.TerminalSoftwareVersion);
    if (hw != "2003" && hw != "2013" &&
        (hw.size() < 4 || std::atoi(hw.substr(0, 2).c_str()) != 0 || std::atoi(hw.substr(2, 2).c_str()) < 19)) {
        r = "Error设备不匹配";
    } else if (hw == "2003" && sw == "0001") {
        r = "Error版本不匹配";
    } else {
        const int got = pageSwipe(7, true);
        r = got == 1 ? Gbk(trade.ManualCardNo) : got == 0 ? "Error串口失败" : "Error";
    }
    wipeTradeSecrets();
    endTerminalFrame(true);
    return r;
}

std::string CtellixCtrl::GetMagCardNumber() {
    std::string r = beginTerminalFrame(kPadFault);
    if (!r.empty()) return r;
    const int got = pageSwipe(7, false);
    if (got == 1) {
        const std::string no = Gbk(trade.ManualCardNo);
        r = MemberCardPrefix(no) ? no : "非本发卡行发行的卡！！";
    } else {
        r = got == 0 ? "Error串口失败" : "Error";
    }
    wipeTradeSecrets();
    endTerminalFrame(true);
    return r;
}

std::string CtellixCtrl::GetCreditCardNumber() {
    std::string r = beginTerminalFrame(kPadFault);
    if (!r.empty()) return r;
    switch (pageSwipe(0, false)) {
        case 1: r = Gbk(trade.ManualCardNo); break;
        case 0: r = "Error串口失败"; break;
        case -1: r = "用户取消刷卡！"; break;
        case -2: r = "用户刷卡超时！"; break;
        default: r = "Error";
    }
    wipeTradeSecrets();
    endTerminalFrame(true);
    return r;
}

std::string CtellixCtrl::PrintPackages() {
    std::string r = beginTerminalFrame(kPadFault);
    if (!r.empty()) return r;
    if (!ParseOrderString(Wide(GetCaption()))) {
        r = "输入订单参数错误";
    } else if (TradeType != 7) {
        r = "非套餐打印参数";
    } else {
        char orderNo[64] = {};
        std::strncpy(orderNo, term.OrderNo.c_str(), sizeof orderNo - 1);
        char amount[16];
        std::snprintf(amount, sizeof amount, "%012lld", static_cast<long long>(trade.Amount));
        char noCard[1] = {};
        const int saved = trade.WaitTimeout;
        trade.WaitTimeout = 99000;
        const int printed = term.sendeprint3(0, "", "", noCard, "", "", orderNo, "", "", amount, "",
                                             PrintWay / 10000, (PrintWay % 10000) / 100);
        trade.WaitTimeout = saved;
        r = printed == 1 ? "00" : "打印失败";
    }
    endTerminalFrame(false);  // the link stays open for the next print
    return r;
}

void CtellixCtrl::SetCustDisplay(const std::string& mstat, const std::string& mmount, const std::string& mtpy) {
    (void)mtpy;
    const int lamp = std::atoi(mstat.c_str());
    char amount[32] = {};
    std::strncpy(amount, mmount.c_str(), sizeof amount - 1);  // a longer text is cut to the buffer
    const std::string port = ParamDb.IsOpen() ? ReadTerParam(&ParamDb, "CDComPort") : std::string();
    if (!port.empty())
        (void)term.InitCustomerDisplay(std::atoi(port.c_str()));
    else if (ParamDb.IsOpen())
        WriteTerParam(&ParamDb, "CDComPort", "2");
    if (term.CustDisplayPort) {
        const std::uint8_t clear = 0x0C;
        (void)term.CustDisplayPort->WriteToPort(&clear, 1);
    }
    term.SetCustomerDisplayAmount(lamp, amount);
}

void CtellixCtrl::test(std::uint32_t number) {
    // Waits for the link; while a trade holds the port nothing is done.
    LinkHold l(linkLock_, std::chrono::milliseconds(ScaledTerminalMs(kPortWaitMs)));
    if (!l.held() || PortLock.held) return;
    char tag[11];
    switch (number) {
        case 0:
            (void)term.sendinitterminal();
            break;
        case 1: {
            const std::string master = ReadTerParamOr(kTestMasterKeyParam, kTestMasterKeyDefault);
            const std::string mac = ReadTerParamOr(kTestMacKeyParam, kTestMacKeyDefault);
            if (master.size() < 8 || mac.size() < 8) break;
            const auto* mk = reinterpret_cast<const std::uint8_t*>(master.data());
            const auto* ak = reinterpret_cast<const std::uint8_t*>(mac.data());
            txncore::CDES des;
            std::uint8_t block[24] = {}, zeros[8] = {}, check[8] = {};
            des.Crypt(0, 0, mk, block, 8, mk, 8);  // the PIN key is the master key's text
            des.Crypt(0, 0, zeros, check, 8, mk, 8);
            std::memcpy(block + 8, check, 4);
            des.Crypt(0, 0, ak, block + 12, 8, mk, 8);
            des.Crypt(0, 0, zeros, check, 8, ak, 8);
            std::memcpy(block + 20, check, 4);
            (void)term.sendsavetpktak(block);
            WipeSecret(block, sizeof block);
            const std::string sample = ReadTerParamOr(kSampleMacText.param, kSampleMacText.fallback);
            (void)term.TerminalGetMac(reinterpret_cast<const std::uint8_t*>(sample.data()),
                                      static_cast<int>(sample.size()));
            break;
        }
        case 2:
            term.ReadTag(kSelfTestTagParam, kSelfTestTagDefault, tag);
            (void)term.TerminalCardSwipe(0, std::atoll(ReadTerParamOr(kSampleAmount.param, kSampleAmount.fallback).c_str()),
                                         tag);
            wipeTradeSecrets();
            break;
        case 3:
            (void)term.TerminalGetPin();
            wipeTradeSecrets();
            break;
        case 4:
            (void)term.TerminalGetAuthNo();
            break;
        case 5: {
            const std::string amount = ReadTerParamOr(kSampleAmountText.param, kSampleAmountText.fallback);
            (void)term.TerminalShowText(99, "刷卡信息出错    ", "    请重新刷卡  ", "    交易金额：  ", amount.c_str());
            break;
        }
        case 6:
            term.TerminalBeep(1);
            break;
        case 7:
            term.TerminalIdleScreen();
            break;
        default:
            break;
    }
}

std::string CtellixCtrl::getmac(const std::string& text) {
    static const std::string kZeros(16, '0');
    const std::string data = text.substr(0, 511);
    if (data.empty()) return kZeros;
    LinkHold l(linkLock_, std::chrono::milliseconds(ScaledTerminalMs(kPortWaitMs)));
    if (!l.held() || PortLock.held) return kZeros;
    (void)term.TerminalGetMac(reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<int>(data.size()));
    return std::string(trade.MacText, strnlen(trade.MacText, sizeof trade.MacText));
}

void CtellixCtrl::printbill(const std::string& unused) {
    (void)unused;
    LinkHold l(linkLock_, std::chrono::milliseconds(ScaledTerminalMs(kPortWaitMs)));
    if (!l.held() || PortLock.held) return;
    trade.Amount = 50101;
    auto value = [this](const Sample& s) { return ReadTerParamOr(s.param, s.fallback); };
    std::string card = value(kSampleCard);
    const int saved = trade.WaitTimeout;
    trade.WaitTimeout = 60000;
    (void)term.sendprint2(0, value(kSampleMerchant).c_str(), "", &card[0], "", value(kSampleTime).c_str(),
                          value(kSampleOrder).c_str(), value(kSampleRefer).c_str(), value(kSampleAuth).c_str(),
                          value(kSampleBatch).c_str(), "");
    trade.WaitTimeout = saved;
}

void CtellixCtrl::printerModePrint() {
    SetStatusText("打印机模式正在打印...");
    const int r = term.TerminalPrintText(ReceiptFormat);
    if (r == 1 || r == -3) {
        log("打印成功", "信息");
        SetStatusText("打印成功");
    } else {
        log("T21 打印失败", "错误");
        SetStatusText("打印失败");
    }
    term.CloseTerminalPort();
    term.ComPort = 0;
    webctl = 1;
}

void CtellixCtrl::GetCardNo() {
    switch (workstep) {
        case 0: {
            SetStatusText("请刷卡");
            char tag[11];
            term.ReadTag(kTrackTagParam, kTrackTagDefault, tag);
            for (int attempt = 0; attempt < 3 && !closed_; ++attempt) {
                term.TerminalBeep(1);
                const int r = term.TerminalCardSwipe(0, trade.Amount, tag);
                copyCardFromLink();
                if (r == 1) {
                    workstep = 5;
                    term.TradeSucceeded = PageCardPrefix(Gbk(trade.ManualCardNo)) ? 1 : 0;
                    return;
                }
                if (r == -1) {
                    SetStatusText("T06 用户取消刷卡，停止处理");
                    workstep = 7;
                    return;
                }
                SetStatusText("T07 刷卡失败，请重刷");
            }
            workstep = 7;
            SetStatusText("T08 刷卡无效交易失败");
            break;
        }
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
            trade.m_exit = 1;
            break;
        default:
            break;
    }
}

}  // namespace brisko
