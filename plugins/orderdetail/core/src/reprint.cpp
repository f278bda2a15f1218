/*
 * Builds the order record for a pass-through reprint and runs one reprint through functions looked
 * up by name in the payment core. MakeReprintRecord copies a stored order into fixed-width fields,
 * and its result reaches RunReprint through the job's `record`. RunReprint checks the functions
 * first, then takes the terminal, stops the keep-alive, waits, calls the reprint that fits the
 * terminal and finally undoes the first two steps in reverse order. The result is a
 * ReprintOutcome, also when a step between taking the terminal and reading the error text throws.
 */
#include "orderdetail/reprint.h"

#include <cstring>
#include <thread>

#include "base/daily_log.h"
#include "base/fen_text.h"
#include "platform/event.h"

namespace orderdetail {

namespace {

using PfnBriskoReprint = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 char*, int*);
using PfnPospReprint = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, char*);
using PfnPayError = int (*)(char*, char*, char*);
using PfnNoArgs = int (*)();

// Clears the whole field and copies at most N - 1 bytes, so a terminating zero remains: of a
// 10-byte text a field of 8 keeps 7 bytes. The limit counts bytes, not characters.
template <std::size_t N>
void Put(char (&field)[N], const std::string& s) {
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), std::min(s.size(), N - 1));
}

// Reads up to the first zero or the end of the field, so a completely filled field without a
// terminator is read correctly too.
template <std::size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// `yuan` arrives as a pointer that has lost its array size, hence `cap`. The target needs at least
// 13 bytes to keep all 12 digits, since Put reserves one for the zero.
template <std::size_t N>
void PutFen(char (&field)[N], const char* yuan, std::size_t cap) {
    Put(field, AmountToFen12(std::string(yuan, strnlen(yuan, cap))));
}

}  // namespace

// `head.goods` holds the address of the buffer in `lines`. Moving the record keeps that address
// valid, but a copy's head would still point at the lines of the record it was copied from.
ReprintRecord MakeReprintRecord(const std::string& orderNo, const clientdb::OrderWithGoods& order) {
    ReprintRecord r;
    std::memset(r.head.orderNo, 0, sizeof r.head.orderNo);
    // Unlike Put, this uses the full width: an order number as long as the field leaves no
    // terminating zero.
    std::memcpy(r.head.orderNo, orderNo.data(), std::min(orderNo.size(), sizeof r.head.orderNo));
    Put(r.head.orderType, Text(order.OrderType));
    Put(r.head.orderSrc, Text(order.OrderSrc));
    Put(r.head.goodsKinds, Text(order.GoodsKinds));
    PutFen(r.head.totalPrice, order.amount, sizeof order.amount);
    PutFen(r.head.marketPrice, order.MarketPrice, sizeof order.MarketPrice);
    Put(r.head.totalNum, Text(order.TotalNum));
    // The vector gets its final size before it is filled, and its address is taken only after the
    // loop. Growing it later could move the buffer and leave `head.goods` dangling.
    r.lines.resize(order.lines.size());
    for (std::size_t i = 0; i < order.lines.size(); ++i) {
        const clientdb::OrderGoodsLine& in = order.lines[i];
        OrderGoodsRecord& out = r.lines[i];
        std::memset(&out, 0, sizeof out);
        Put(out.OutGoodsID, Text(in.GoodsID));
        Put(out.GoodsName, Text(in.GoodsName));
        PutFen(out.Price, in.MarketPrice, sizeof in.MarketPrice);
        Put(out.Num, Text(in.num));
        PutFen(out.GoodsPrice, in.Subtotal, sizeof in.Subtotal);
        PutFen(out.DisCountPrice, in.PrePrice, sizeof in.PrePrice);
        PutFen(out.MemberPrice, in.MemberPrice, sizeof in.MemberPrice);
        Put(out.Remark, Text(in.Remark));
    }
    // The pointer travels as a 64-bit integer, and 0 stands for an order without lines.
    r.head.goods = r.lines.empty() ? 0 : std::uint64_t(reinterpret_cast<std::uintptr_t>(r.lines.data()));
    return r;
}

ReprintOutcome RunReprint(const std::function<void*(const char*)>& find, platform::Event* terminal,
                          const ReprintJob& job, std::chrono::milliseconds pause) {
    // The casts are unchecked, so the function types declared above must match the exports
    // exactly.
    auto brisko = reinterpret_cast<PfnBriskoReprint>(find("do_brisko_reprint"));
    auto payError = reinterpret_cast<PfnPayError>(find("GetPayError"));
    auto start = reinterpret_cast<PfnNoArgs>(find("StartLitAliv"));
    auto stop = reinterpret_cast<PfnNoArgs>(find("StopLitAliv"));
    auto posp = reinterpret_cast<PfnPospReprint>(find("POSP_RePrint"));
    // A missing keep-alive function is logged in any case, but it ends the job only when
    // `keepAlive` is set.
    if (!start) WriteLog("柜台收银银行卡交易", "付款交易获取函数StartLitAliv失败");
    if (!stop) WriteLog("柜台收银银行卡交易", "付款交易获取函数StopLitAliv失败");
    // Every export the job calls is there before the terminal is touched.
    const char* missing = nullptr;
    // The first gap found is the one reported: the reprint function for this kind of terminal,
    // then GetPayError, then the two keep-alive functions. The other terminal's reprint function
    // may be absent.
    if (job.z1 ? !posp : !brisko) missing = job.z1 ? "POSP_RePrint" : "do_brisko_reprint";
    else if (!payError) missing = "GetPayError";
    else if (job.keepAlive && !stop) missing = "StopLitAliv";
    else if (job.keepAlive && !start) missing = "StartLitAliv";
    if (missing) {
        WriteLog("商品信息界面", (std::string("重打印缺少函数") + missing).c_str());
        return {ReprintOutcome::MissingExport, missing};
    }
    // Each flag is set only after its step has returned, so the clean-up undoes just what was
    // really done.
    bool taken = false, stopped = false;
    ReprintOutcome out;
    try {
        if (terminal) {
            (void)terminal->Take();  // one step: no other job takes it with us
            taken = true;
        }
        if (job.keepAlive) {
            stop();
            stopped = true;
        }
        // The wait runs with the terminal already held and the listener stopped; a pause of 0
        // skips it.
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        WriteLog("商品信息", "等待hMainEvent有信号");
        int result;
        if (job.z1) {
            WriteLog("商品信息", "posp重打印签购单");
            // `reply` only gives the call a place to write to; its content is not used afterwards.
            char reply[257] = {};
            result = posp(job.hostUser.c_str(), job.hostUrl.c_str(), "00000000", job.hostMerch.c_str(),
                          job.hostTerm.c_str(), "B2&2", "000000",
                          job.record ? reinterpret_cast<const char*>(&job.record->head) : nullptr, reply);
        } else {
            WriteLog("商品信息", "ppp重打印签购单");
            char code[32] = {};
            int codeLength = 0;
            result = brisko(job.userId.c_str(), job.serial.c_str(), "00000000", job.url.c_str(),
                            job.orderNo.c_str(), job.merchId.c_str(), code, &codeLength);
        }
        // Only 1 counts as success; 0 and negative results take the error path as well.
        if (result == 1) {
            WriteLog("商品信息", "重打印签购单成功");
            out = {ReprintOutcome::Printed, {}};
        } else {
            // Of the three buffers only `text` is used. It is read up to 512 bytes, so its last
            // byte is never needed.
            char bank[6] = {}, front[6] = {}, text[513] = {};
            (void)payError(bank, front, text);
            out = {ReprintOutcome::Failed, std::string(text, strnlen(text, 512))};
            WriteLog("商品信息界面", ("重打印签购单失败,错误信息是:" + out.text).c_str());
        }
    } catch (...) {
        // The exception ends here, so the clean-up below still runs and nothing thrown by the
        // steps above leaves the worker's thread.
        WriteLog("商品信息界面", "重打印签购单异常");
        out = {ReprintOutcome::Broken, {}};
    }
    // The listener is started again before the terminal is given back, so the next job to take the
    // terminal does not overlap with this restart. `start` cannot be null here, because a
    // keep-alive job without it has returned above.
    if (stopped) (void)start();
    if (taken) terminal->Set();
    return out;
}

}  // namespace orderdetail
