#include "remitdesk/card_job.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "clientdb/client_db.h"
#include "platform/module.h"
#include "remitdesk/card_rules.h"
#include "remitdesk/params.h"
#include "txncore/exports.h"

namespace remit {

namespace {

using PfnInit = int (*)(const PaySessionInit*);
using PfnBriskoSale = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*,
                              char*, int);
using PfnPospSale = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, char*, int);
using PfnPospReverse = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*, char*);
using PfnBriskoReprint = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 char*, int*);
using PfnPospReprint = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, char*);
using PfnNoArgs = int (*)();

constexpr const char* kBiz = "B2&2";
constexpr const char* kCurrency = "156";
constexpr const char* kCoreFile = "txncore.so";
constexpr int kQShouYin = 5;  // the pay-way byte of the QR cashier wallet

// The core's exports a job calls, found once when the library is loaded.
struct Core {
    platform::Module module;
    PfnInit init = nullptr;
    PfnPospSale pospSale = nullptr;
    PfnBriskoSale sale = nullptr;
    PfnNoArgs stop = nullptr, start = nullptr;
    PfnPospReverse reverse = nullptr;
    PfnBriskoReprint briskoReprint = nullptr;
    PfnPospReprint pospReprint = nullptr;
};

// The core of a program folder, loaded by its first job and kept mapped: its
// threads (keep-alive, terminal monitor) may outlive any job, and a load per
// payment would map and relocate the library each time. Null when it does not
// load (a later job tries again); `error` then holds the loader's text.
const Core* LoadedCore(const std::string& path, std::string& error) {
    static std::mutex& lock = *new std::mutex;
    static auto& cores = *new std::map<std::string, std::unique_ptr<Core>>;
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<Core>& core = cores[path];
    if (core) return core.get();
    auto c = std::make_unique<Core>();
    if (c->module.Load(path) != platform::ModuleError::Ok) {
        error = c->module.lastError();
        return nullptr;
    }
    c->init = c->module.FindAs<PfnInit>("init_brisko");
    c->pospSale = c->module.FindAs<PfnPospSale>("POSP_Sale");
    c->sale = c->module.FindAs<PfnBriskoSale>("do_brisko_sale");
    c->stop = c->module.FindAs<PfnNoArgs>("StopLitAliv");
    c->start = c->module.FindAs<PfnNoArgs>("StartLitAliv");
    c->reverse = c->module.FindAs<PfnPospReverse>("POSP_reverse");
    c->briskoReprint = c->module.FindAs<PfnBriskoReprint>("do_brisko_reprint");
    c->pospReprint = c->module.FindAs<PfnPospReprint>("POSP_RePrint");
    core = std::move(c);
    return core.get();
}

void Sleep(std::chrono::milliseconds d) {
    if (d.count() > 0) std::this_thread::sleep_for(d);
}

template <std::size_t N>
void Fixed(char (&b)[N], const std::string& s) {
    std::memset(b, 0, N);
    std::memcpy(b, s.data(), std::min(s.size(), N - 1));
}

// The texts every call of the core takes, in the buffers it expects.
struct Identity {
    char user[20], inst[20], merch[20], url[200];
    std::string term;
    explicit Identity(const HostContext& c) : term(c.m_strTermNo) {
        Fixed(user, c.m_strUserId);
        Fixed(inst, c.m_strInstNo);
        Fixed(merch, c.m_strMerchNo);
        Fixed(url, c.m_strUrl);
    }
};

}  // namespace

CardJob::CardJob(const HostContext& ctx, platform::Event* terminal, CardJobHooks hooks, Pauses pauses)
    : ctx_(ctx), terminal_(terminal), hooks_(std::move(hooks)), pauses_(pauses) {}

void CardJob::SetOrder(const std::string& orderNo, const std::string& orderText, const std::string& amount) {
    orderNo_ = orderNo;  // whole: the pass-through sale takes 20-character numbers
    orderText_ = orderText.substr(0, 4095);
    amount_ = amount.substr(0, 19);
}

void CardJob::SetLabelWindows(std::uint64_t status, std::uint64_t result) {
    statusWnd_ = status;
    resultWnd_ = result;
}

void CardJob::ReadTerminalKind() {
    CClientDb store;
    if (!store.Open(ctx_.m_strAppDir + "brisko.sqlite")) return;
    std::string kind;
    store.GetTerminalParam("ApFte_2_8", kind);
    store.Close();
    kind = kind.substr(0, 9);
    if (!kind.empty()) passThrough_ = kind.compare(0, 2, "Z1") == 0;
}

int CardJob::Run(int mode) {
    if (!saleOnly_) ReadTerminalKind();
    return mode == 2 ? Reprint() : Pay();
}

// Waits for the host's terminal event without a time limit, but shows the
// wait and lets the user give up; takes the event when it comes.
bool CardJob::TakeTerminal() {
    if (!terminal_) return saleOnly_;
    bool shown = false;
    while (terminal_->Take(std::chrono::milliseconds(100)) != platform::WaitResult::Signaled) {
        if (!shown && hooks_.waiting) hooks_.waiting(true);
        shown = true;
        if (cancel_) {
            if (hooks_.waiting) hooks_.waiting(false);
            return false;
        }
    }
    if (shown && hooks_.waiting) hooks_.waiting(false);
    return true;
}

int CardJob::Pay() {
    bool taken = false;
    try {
        if (hooks_.reportOrder) hooks_.reportOrder(orderNo_);
        const std::string path = ctx_.m_strAppDir + kCoreFile;
        std::string loadError;
        const Core* core = LoadedCore(path, loadError);
        if (!core) {
            WriteLog("对外付款打印", ("调用txncore.dll失败 " + path).c_str());
            WriteLog("对外付款打印", loadError.c_str());
            return -1;
        }
        PaySessionInit init{};
        Fixed(init.softVer, "1.0.0.12");
        Fixed(init.hardVer, ctx_.m_strHardVer);
        init.pinEchoWindow = 0;
        init.cardNumberWindow = statusWnd_;
        init.messageWindow = resultWnd_;
        if (core->init) (void)core->init(&init);
        const auto pospSale = core->pospSale;
        if (!pospSale && !saleOnly_) {
            WriteLog("对外付款打印调用payment", "获取POSP_Sale失败");
            return 1;
        }
        const auto sale = core->sale;
        const auto stop = core->stop;
        const auto start = core->start;
        const auto reverse = core->reverse;
        if (!sale) return -1;
        WriteLog("对外付款打印调用payment", "调用do_brisko_sale成功");
        WriteLog("对外付款打印调用payment", "等待g_eventHwnd有信号");
        if (!TakeTerminal()) return -1;
        taken = true;
        const bool qr = ctx_.m_bPayWay[kQShouYin] != 0;
        if (qr) {
            WriteLog("存在晴帆台支付");
            if (stop) stop();
        }
        Sleep(pauses_.settle);
        if (orderJson_.empty()) {
            const double amount = std::atof(amount_.c_str());
            large_ = saleOnly_ ? 0 : LargeAmountFlag(ctx_.m_dLargeAmountLimit, amount);
            if (large_) WriteLog("快速收银界面银行卡付款", "大额支付需要验证身份信息");
            fen_ = FenText(amount);
            block_ = MakeOrderBlock(orderNo_, fen_);
            orderJson_ = OrderJson(orderNo_, orderText_, ctx_.m_strUserId, fen_);
        }
        Identity id(ctx_);
        const char* block = reinterpret_cast<const char*>(&block_);
        char reply[257] = {};
        int result;
        if (passThrough_) {
            WriteLog("对外付款", "posp交易付款");
            result = pospSale(id.user, id.url, id.inst, id.merch, id.term.c_str(), kBiz, fen_.c_str(),
                              kCurrency, block, orderJson_.c_str(), reply, large_);
        } else {
            WriteLog("对外付款", "传统交易付款");
            char code[4] = {}, card[33] = {};
            int codeLength = 0;
            const std::string serial = GetTimeHHMMSS();
            result = sale(id.user, serial.c_str(), id.inst, id.url, orderText_.c_str(), code, &codeLength,
                          card, large_);
            explicit_bzero(card, sizeof card);  // the card number is the core's to keep
        }
        WriteLog("对外付款打印调用payment",
                 ("退出打印模块,开始释放payment，打印返回码：" + std::to_string(result)).c_str());
        if (terminal_) terminal_->Set();
        taken = false;
        if (result == 1) {
            if (hooks_.setLabel) hooks_.setLabel(kResultLabel, "交易成功！");
            WriteLog("对外立即付款", "付款打印完成,退出界面1");
            Sleep(pauses_.shown);
            WriteLog("对外立即付款", "付款打印完成,退出界面2");
            if (qr && start) start();
            return 0;
        }
        WriteLog("对外付款打印", " 付款打印失败：");
        if (result == 9) {
            WriteLog("对外付款", "交易冲正");
            if (reverse)
                (void)reverse(id.user, id.url, id.inst, id.merch, id.term.c_str(), kBiz, fen_.c_str(),
                              kCurrency, block, orderJson_.c_str(), reply);
        }
        if (qr && start) start();
        return 1;
    } catch (...) {
        if (hooks_.setLabel) hooks_.setLabel(kResultLabel, "付款失败，请重试！");
        WriteLog("对外付款打印", "付款打印出现异常！");
        if (taken && terminal_) terminal_->Set();
        return -1;
    }
}

int CardJob::Reprint() {
    bool taken = false;
    try {
        WriteLog("对外付款打印", "开始调用打印模块......");
        const std::string path = ctx_.m_strAppDir + kCoreFile;
        std::string loadError;
        const Core* core = LoadedCore(path, loadError);
        if (!core) return -1;
        WriteLog("对外付款打印调用payment成功", path.c_str());
        PaySessionInit init{};
        Fixed(init.softVer, "1.0.0.12");
        Fixed(init.hardVer, ctx_.m_strHardVer);
        init.cardNumberWindow = statusWnd_;
        init.messageWindow = resultWnd_;
        if (core->init) (void)core->init(&init);
        const auto briskoReprint = core->briskoReprint;
        const auto stop = core->stop;
        const auto start = core->start;
        const auto pospReprint = core->pospReprint;
        if (!pospReprint && !saleOnly_) {
            WriteLog("对外付款重打印", "获取POSP_RePrint失败");
            return 1;
        }
        if (!briskoReprint) {
            WriteLog("对外付款重打印", "没有调用txncore.dll");
            return -1;
        }
        // A reprint drives the terminal as a sale does: it takes its turn too.
        if (!TakeTerminal()) return -1;
        taken = true;
        const bool qr = ctx_.m_bPayWay[kQShouYin] != 0;
        if (qr && stop) stop();
        Identity id(ctx_);
        int result;
        if (passThrough_) {
            WriteLog("对外付款重打印", "posp重打印");
            const OrderInfoBlock b = MakeOrderBlock(orderNo_, amount_);
            char reply[257] = {};
            result = pospReprint(id.user, id.url, id.inst, id.merch, id.term.c_str(), kBiz, "000000",
                                 reinterpret_cast<const char*>(&b), reply);
        } else {
            WriteLog("对外付款重打印", "传统重打印");
            char order[20] = {}, merch[20] = {}, code[32] = {};
            Fixed(order, orderNo_);
            Fixed(merch, ctx_.m_strMerchNo);
            int codeLength = 0;
            const std::string serial = GetTimeHHMMSS();
            result = briskoReprint(id.user, serial.c_str(), id.inst, id.url,
                                   orderNo_.size() < sizeof order ? order : orderNo_.c_str(), merch, code,
                                   &codeLength);
        }
        if (terminal_) terminal_->Set();
        taken = false;
        if (qr && start) start();
        WriteLog("对外付款打印调用payment",
                 ("退出打印模块,开始释放payment，打印返回码：" + std::to_string(result)).c_str());
        if (result == 1) return 0;
        WriteLog("对外付款重打印", " 失败：");
        return 1;
    } catch (...) {
        WriteLog("对外付款打印", ("订单号：" + orderNo_ + "重打印出现异常！").c_str());
        if (taken && terminal_) terminal_->Set();
        return -1;
    }
}

}  // namespace remit
