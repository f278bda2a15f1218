#include "quicktill/quick_pay_job.h"

#include <cstring>

#include "base/daily_log.h"
#include "clientdb/client_db.h"
#include "platform/clock.h"
#include "platform/module.h"
#include "quicktill/terminal_calls.h"
#include "quicktill_kit/terminal_holds.h"

namespace {

constexpr const char* kTag = "快速收银界面银行卡付款";
using SaleFn = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*, char*);
using ReprintFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, char*, int*);
using WindowsFn = int (*)(std::uint64_t, std::uint64_t, std::uint64_t);

}  // namespace

QuickPayJob::QuickPayJob(QuickPaySetup setup, TillJobHooks hooks)
    : setup_(std::move(setup)), hooks_(std::move(hooks)) {}

bool QuickPayJob::Pay() {
    try {
        WriteLog(kTag, "线程启动");
        Step("order");
        if (!created_) {
            static constexpr OrderCreateTexts kTexts{"快速收银银翼速递交易", "cto", "正在生成订单,请稍候.....",
                                                     "快速收银界面银翼速递交易订单生成成功,订单号为:", true};
            const auto made = CreateTillOrder(setup_.order, kTexts, hooks_);
            if (!made) return false;
            orderNo_ = made->orderNo;
            printData_ = made->printData;
            created_ = true;
        }
        return PayOnTerminal();
    } catch (...) {
        hooks_.box("操作失败,请重试");
        WriteLog("快速收银银行卡交易出现异常");
        return false;
    }
}

bool QuickPayJob::PayOnTerminal() {
    hooks_.status("");
    hooks_.message("");
    hooks_.error("");
    WriteLog(kTag, "付款等待hEevent有信号");
    hooks_.status("正在查找机具,请稍候.....");
    TerminalEventHold event(setup_.terminalEvent, setup_.giveUpTerminal);
    if (!event.taken()) return false;
    Step("event");
    auto sale = TillExport<SaleFn>(setup_.paymentLibrary, "do_briskodpos_sale");
    auto windows = TillExport<WindowsFn>(setup_.paymentLibrary, "do_EChangeHWN");
    if (!sale) {
        // Named on the error line, the terminal untouched.
        hooks_.status("交易失败!");
        hooks_.error("支付模块缺少函数do_briskodpos_sale");
        WriteLog(kTag, "支付模块缺少函数do_briskodpos_sale");
        return false;
    }
    bool paid = false;
    {
        KeepAliveHold keepAlive(setup_.paymentLibrary, setup_.siblingProduct, setup_.settleMs);
        Step("keepalive");
        hooks_.status("");
        if (windows) windows(setup_.cardWindow, setup_.messageWindow, 0);
        WriteLog(kTag, "刷卡付款流程开始");
        const std::string serial = TillNextSerial(setup_.order.dbPath);
        Step("sale");
        char bank[4] = {}, card[33] = {};
        int length = 0;
        const TillOrder& o = setup_.order;
        const int rc = sale(o.userName.c_str(), serial.c_str(), "00000000", o.url.c_str(), printData_.c_str(), bank,
                            &length, card);
        card[32] = '\0';
        cardNo_ = OrNull(std::string(card));
        std::memset(card, 0, sizeof card);
        paid = rc == 1;
        Step("result");
    }
    clientdb::CClientDb store;
    const bool open = store.Open(setup_.order.dbPath);
    if (paid) {
        WriteLog(kTag, "刷卡付款成功");
        if (open) store.SetOrderPaid(cardNo_, orderNo_, "2", "2", "(null)", "0");
        hooks_.status("请妥善保管好签购单，谢谢!");
        return true;
    }
    hooks_.status("交易失败!");
    const TillPayError e = ReadTillPayError(setup_.paymentLibrary);
    if (open) store.SetOrderFailed(OrNull(e.text), OrNull(e.code1), OrNull(e.code2), cardNo_,
                                   orderNo_, "2");
    hooks_.error(e.Line());
    const std::string tel = setup_.serviceTel;
    if (e.code1.rfind("8888", 0) == 0)
        hooks_.box("前置通讯超时：\n1、请您到银行卡当天交易查询查看交易是否成功，如成功选择订单明细进行重打印。\n2、交易不成功，"
                   "请检查您的网络环境是否通畅，再重新交易。\n3、如还有疑问请致电客服热线" +
                   tel + ".\n");
    else if (e.code1.rfind("9999", 0) == 0)
        hooks_.box("机具通讯超时：\n1、请您检查交易小票是否打印成功，如不成功请到银行卡当天交易查询内进行重打印。\n2、请检查机具"
                   "连接线是否接好。\n3、如还有疑问请致电客服热线" +
                   tel + ".\n");
    WriteLog(kTag, ("付款交易失败,原因为" + e.text).c_str());
    return false;
}

bool QuickPayJob::Reprint() {
    constexpr const char* kReprintTag = "快速收银银行卡付款重打印签购单";
    try {
        const std::string serial = TillNextSerial(setup_.order.dbPath);
        auto reprint = TillExport<ReprintFn>(setup_.paymentLibrary, "do_brisko_reprint");
        auto windows = TillExport<WindowsFn>(setup_.paymentLibrary, "do_EChangeHWN");
        TerminalEventHold event(setup_.terminalEvent, setup_.giveUpTerminal);
        if (!event.taken()) {
            hooks_.status("打印失败!");
            return false;
        }
        Step("event");
        if (!reprint) {
            hooks_.status("打印失败!");
            hooks_.error("支付模块缺少函数do_brisko_reprint");
            WriteLog(kReprintTag, "支付模块缺少函数do_brisko_reprint");
            return false;
        }
        hooks_.status("");
        hooks_.message("");
        KeepAliveHold keepAlive(setup_.paymentLibrary, setup_.siblingProduct, setup_.settleMs);
        Step("keepalive");
        if (windows) windows(0, setup_.messageWindow, 0);
        hooks_.message("正在查找机具,请稍候....");
        platform::SleepMs(setup_.settleMs);
        Step("reprint");
        char bank[4] = {};
        int length = 0;
        const TillOrder& o = setup_.order;
        const int rc = reprint(o.userName.c_str(), serial.c_str(), "00000000", o.url.c_str(), orderNo_.c_str(),
                               o.merchantNo.c_str(), bank, &length);
        Step("result");
        if (rc == 1) {
            hooks_.status("打印成功");
            return true;
        }
        hooks_.status("打印失败!");
        const TillPayError e = ReadTillPayError(setup_.paymentLibrary);
        hooks_.error(e.Line());
        WriteLog(kReprintTag, ("失败原因" + e.text).c_str());
        return false;
    } catch (...) {
        hooks_.box("重打印出现异常");
        return false;
    }
}
