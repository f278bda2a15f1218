/*
 * Takes one order through a card payment, or a reprint of its slip, by calling functions looked up
 * in the payment library at run time. Pay makes the order first, keeps its number for later
 * attempts, then runs the sale on the terminal and writes the outcome to the client database. The
 * road argument chooses between the POSP_ functions and the do_brisko_ ones. Reprint relies on the
 * order number and block that an earlier Pay left in the job. Sale and reprint calls run while
 * both the terminal event and the keep-alive are held.
 */
#include "quicktill/bankpay_job.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/daily_log.h"
#include "checkoutslip/order_step.h"
#include "clientdb/client_db.h"
#include "platform/clock.h"
#include "platform/module.h"
#include "quicktill/terminal_calls.h"
#include "quicktill_kit/terminal_holds.h"

namespace {

constexpr const char* kTag = "快速收银界面银行卡付款";
constexpr const char* kSaleTag = "快速收银银行卡交易";
constexpr const char* kReprintTag = "快速收银银行卡付款重打印签购单";
constexpr const char* kInst = "00000000";

extern "C" {
using OfflineFn = int (*)(char*);
using PospSaleFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*, const char*, const char*, char*, int);
using PospReverseFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                              const char*, const char*, const char*, const char*, char*);
using PospReprintFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                              const char*, const char*, char*);
using SaleFn = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*, char*, int);
using ReprintFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, char*, int*);
using WindowsFn = int (*)(std::uint64_t, std::uint64_t, std::uint64_t);
}

std::string Missing(const char* name) { return std::string("支付模块缺少函数") + name; }

}  // namespace

// A limit within 1e-7 of zero means no limit, and an amount equal to the limit already counts as
// large. With a limit of 1000, an amount of 999.99 gives 0 and 1000 gives 1.
int LargeAmountFlagOf(double amount, double limit) {
    if (std::fabs(limit) <= 1e-7 || amount < limit) return 0;
    WriteLog(kTag, "大额支付需要验证身份信息");
    return 1;
}

BankpayJob::BankpayJob(BankpaySetup setup, TillJobHooks hooks) : setup_(std::move(setup)), hooks_(std::move(hooks)) {}

// The result is true only when the sale call answered 1. An exception from any step ends as a
// message box and false.
bool BankpayJob::Pay(int road) {
    try {
        WriteLog(kTag, "线程启动");
        Step("order");
        // Set only once an order number is held, so another attempt on the same job goes straight
        // to the terminal with that number instead of making a second order.
        if (!created_) {
            bool made = false;
            if (road == kPassThrough) {
                hooks_.status("正在生成订单,请稍候.....");
                hooks_.message("");
                made = CreateOffline();
            } else {
                static constexpr OrderCreateTexts kTexts{kSaleTag, "cto", "正在生成订单,请稍候.....",
                                                         "快速收银界面银行卡付款订单生成成功,订单号为:", true};
                hooks_.message("");
                // CreateTillOrder has already shown the reason when it returns nothing, and has
                // stored the order's rows when it succeeds, so neither is done here.
                if (const auto order = CreateTillOrder(setup_.order, kTexts, hooks_)) {
                    orderNo_ = order->orderNo;
                    printData_ = order->printData;
                    made = true;
                }
            }
            if (!made) return false;
            created_ = true;
        }
        return PayOnTerminal(road);
    } catch (...) {
        // The holds have given the event and the keep-alive back by now.
        hooks_.box("操作失败,请重试");
        WriteLog("快速收银银行卡交易出现异常");
        return false;
    }
}

// The number comes from the payment library, with no request to the front end. The order stands
// even if the database does not open; only its rows are then not stored.
bool BankpayJob::CreateOffline() {
    auto create = TillExport<OfflineFn>(setup_.paymentLibrary, "OfflineCreateOrder");
    if (!create) {
        hooks_.error(Missing("OfflineCreateOrder"));
        return false;
    }
    char buffer[30] = {};
    // Here 0 means success, unlike the sale, reversal and reprint calls, where 1 does.
    if (create(buffer) != 0) {
        hooks_.box("脱机订单生成失败");
        return false;
    }
    // The length is capped at 29, so the last byte of the buffer is never taken as part of the
    // number.
    orderNo_.assign(buffer, strnlen(buffer, sizeof buffer - 1));
    WriteLog("银行卡付款交易脱机订单生成成功,订单号", orderNo_.c_str());
    clientdb::CClientDb store;
    if (store.Open(setup_.order.dbPath)) {
        StoreNewOrderRows(store, setup_.order.head, orderNo_);
        store.Close();
    }
    // This hook may be left empty; status, message, error and box are called without a check and
    // must be set.
    if (hooks_.orderCreated) hooks_.orderCreated(orderNo_);
    return true;
}

bool BankpayJob::PayOnTerminal(int road) {
    OrderInfoBlock& block = setup_.block;
    // The field has a fixed width: a shorter number is followed by zeros, a longer one is cut, and
    // one that fills it has no terminator. Clearing first keeps the tail of an earlier number out.
    std::memset(block.orderNo, 0, sizeof block.orderNo);
    std::memcpy(block.orderNo, orderNo_.data(), std::min(orderNo_.size(), sizeof block.orderNo));
    setup_.pospJson = InsertOrderNo(setup_.pospJson, orderNo_);
    hooks_.status("");
    hooks_.message("");
    hooks_.error("");
    void* lib = setup_.paymentLibrary;
    auto posp = TillExport<PospSaleFn>(lib, "POSP_Sale");
    auto sale = TillExport<SaleFn>(lib, "do_brisko_sale");
    auto windows = TillExport<WindowsFn>(lib, "do_EChangeHWN");
    WriteLog(kTag, "等待hEevent信号");
    hooks_.status("正在查找机具,请稍候.....");
    // Declared outside the inner block, so the event stays held until this method returns, after
    // the outcome is written to the database.
    TerminalEventHold event(setup_.terminalEvent, setup_.giveUpTerminal);
    if (!event.taken()) return false;  // no terminal: failed, the row untouched
    Step("event");
    const TillOrder& o = setup_.order;
    // The price field may be full with no terminator, so its length is bounded by the field's
    // size.
    const std::string amount(block.totalPrice, strnlen(block.totalPrice, sizeof block.totalPrice));
    // The library gets the block as raw bytes, so the struct's layout is part of the call's
    // contract.
    const char* blockText = reinterpret_cast<const char*>(&block);
    char result[257] = {};
    char card[33] = {};
    int rc = 0;
    std::string missing;
    {
        // The block around this hold ends the keep-alive before the error is read and the row is
        // written, while the event is still held.
        KeepAliveHold keepAlive(lib, setup_.siblingProduct, setup_.settleMs);
        Step("keepalive");
        hooks_.status("");
        if (windows) windows(setup_.cardWindow, setup_.messageWindow, 0);
        const std::string serial = TillNextSerial(o.dbPath);
        WriteLog(kTag, "进入刷卡付款流程");
        const int large = LargeAmountFlagOf(std::atof(o.amount.c_str()), setup_.largeAmountLimit);
        Step("sale");
        if (road == kPassThrough) {
            WriteLog(kTag, "posp付款");
            // With the function missing, rc stays 0, so the code below takes the failure branch
            // and shows the missing name as the reason.
            if (posp)
                rc = posp(o.userName.c_str(), o.url.c_str(), kInst, o.merchantNo.c_str(), setup_.terminalNo.c_str(),
                          "B2&2", amount.c_str(), "156", blockText, setup_.pospJson.c_str(), result, large);
            else
                missing = Missing("POSP_Sale");
        } else {
            WriteLog(kTag, "传统付款");
            char bank[4] = {};
            int length = 0;
            if (sale)
                rc = sale(o.userName.c_str(), serial.c_str(), kInst, o.url.c_str(), printData_.c_str(), bank, &length,
                          card, large);
            else
                missing = Missing("do_brisko_sale");
        }
        saleResult_ = rc;
        // Ends the text whatever the library wrote, so at most 32 characters are read as the card
        // number.
        card[32] = '\0';
        cardNo_ = road == kPassThrough ? std::string("(null)") : OrNull(card);
        std::memset(card, 0, sizeof card);
        Step("result");
        if (rc == 9 && posp) {
            // The terminal may have debited the card: the sale is reversed
            // now, and a reversal that fails is told.
            auto reverse = TillExport<PospReverseFn>(lib, "POSP_reverse");
            char fresh[257] = {};
            // The reversal repeats the sale's arguments without the large-amount flag and answers
            // into its own buffer. A missing function counts as -1, which is a failed reversal.
            const int back = reverse ? reverse(o.userName.c_str(), o.url.c_str(), kInst, o.merchantNo.c_str(),
                                               setup_.terminalNo.c_str(), "B2&2", amount.c_str(), "156", blockText,
                                               setup_.pospJson.c_str(), fresh)
                                     : -1;
            // The reversal's answer does not change rc: even a successful one leaves the sale
            // failed, and the row is marked as such below.
            if (back != 1) {
                const std::string why = reverse ? "冲正返回" + std::to_string(back) : Missing("POSP_reverse");
                WriteLog(kSaleTag, ("订单" + orderNo_ + "冲正失败," + why).c_str());
                hooks_.box("交易冲正失败（订单号:" + orderNo_ + "），银行卡可能已扣款，\n请到“银行卡当天交易查询”核实该笔交易。");
            }
        }
    }
    clientdb::CClientDb store;
    const bool open = store.Open(o.dbPath);
    if (rc == 1) {
        WriteLog(kTag, "刷卡付款交易成功");
        // The number is read from offset 223 and is at most 257 - 224 = 33 characters long, so it
        // ends by index 255 and the buffer's last byte is left out.
        const std::string voidNo =
            road == kPassThrough ? std::string(result + 223, strnlen(result + 223, sizeof result - 224)) : "(null)";
        if (open) store.SetOrderPaid(cardNo_, orderNo_, "2", "1", voidNo, "0");
        hooks_.status("请妥善保管好签购单，谢谢!");
    } else {
        // The library is asked for its error only if its function was there to be called;
        // otherwise the missing name is the whole error.
        TillPayError e = missing.empty() ? ReadTillPayError(lib) : TillPayError{"", "", missing};
        hooks_.error(e.Line());
        // A result of 9 is stored as "4", whether or not the reversal worked, which keeps it apart
        // from the other failures stored as "1".
        const std::string flag = rc == 9 ? "4" : "1";
        if (open)
            store.SetOrderFailed(OrNull(e.text), OrNull(e.code1), OrNull(e.code2), cardNo_, orderNo_, flag);
        const std::string& tel = setup_.serviceTel;
        // rfind with position 0 tests the start of the code only: "888801" matches, "018888" does
        // not.
        if (e.code1.rfind("8888", 0) == 0)
            hooks_.box("前置通讯超时：\n1、请您到银行卡当天交易查询查看交易是否成功，如成功选择订单明细进行重打印。\n2、交易不成功，"
                       "请检查您的网络环境是否通畅，再重新交易。\n3、如还有疑问请致电客服热线" +
                       tel + ".\n");
        else if (e.code1.rfind("9999", 0) == 0)
            hooks_.box("机具通讯超时：\n1.请检查签购单是否成功打印，如遇到异常情况，请点击“银行卡当天交易查询”功能按钮选择重新打印；"
                       "\n2.请确认是否正确连接机具传输线；\n3.如需帮助，请致电客服热线 " +
                       tel + "\n");
        WriteLog(kSaleTag, ("付款失败,原因" + e.text).c_str());
    }
    if (open) store.Close();
    WriteLog(kTag, "设置hEevent信号");
    return rc == 1;
}

// Needs a Pay on the same job first: one road passes orderNo_, the other the block that
// PayOnTerminal filled. The order's payment state in the database is not changed, whatever the
// result.
bool BankpayJob::Reprint(int road) {
    try {
        void* lib = setup_.paymentLibrary;
        const TillOrder& o = setup_.order;
        const std::string serial = TillNextSerial(o.dbPath);
        auto reprint = TillExport<ReprintFn>(lib, "do_brisko_reprint");
        auto posp = TillExport<PospReprintFn>(lib, "POSP_RePrint");
        auto windows = TillExport<WindowsFn>(lib, "do_EChangeHWN");
        hooks_.status("");
        hooks_.error("");
        hooks_.message("");
        TerminalEventHold event(setup_.terminalEvent, setup_.giveUpTerminal);
        if (!event.taken()) return false;
        Step("event");
        int rc = 0;
        std::string missing;
        {
            KeepAliveHold keepAlive(lib, setup_.siblingProduct, setup_.settleMs);
            Step("keepalive");
            // Unlike a sale, a reprint passes 0 in place of the card window.
            if (windows) windows(0, setup_.messageWindow, 0);
            hooks_.message("正在查找机具,请稍候....");
            // This pause comes on top of the settle time given to the hold, and runs with the
            // terminal already held.
            platform::SleepMs(setup_.settleMs);
            Step("reprint");
            if (road == kPassThrough) {
                char out[257] = {};
                if (posp)
                    rc = posp(o.userName.c_str(), o.url.c_str(), kInst, o.merchantNo.c_str(),
                              setup_.terminalNo.c_str(), "B2&2", "000000",
                              reinterpret_cast<const char*>(&setup_.block), out);
                else
                    missing = Missing("POSP_RePrint");
            } else {
                char bank[4] = {};
                int length = 0;
                if (reprint)
                    rc = reprint(o.userName.c_str(), serial.c_str(), kInst, o.url.c_str(), orderNo_.c_str(),
                                 o.merchantNo.c_str(), bank, &length);
                else
                    missing = Missing("do_brisko_reprint");
            }
            Step("result");
        }
        if (rc == 1) {
            hooks_.status("打印成功");
            return true;
        }
        hooks_.status("打印失败!");
        const TillPayError e = missing.empty() ? ReadTillPayError(lib) : TillPayError{"", "", missing};
        // Cuts the shown line to 1023 bytes; a shorter one passes unchanged.
        hooks_.error(e.Line().substr(0, 1023));
        WriteLog(kReprintTag, ("失败原因" + e.text).c_str());
        return false;
    } catch (...) {
        hooks_.box("重打印出现异常");
        return false;
    }
}
