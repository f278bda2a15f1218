/*
 * Runs a card transaction in which the terminal and the front end talk through this process. After
 * the swipe, where the type needs one, each cycle takes a packet from the terminal, relays it
 * through the record and puts the answer into the next request. Before a packet that can charge
 * the card is posted, the sale is written to a stored row, so that its reversal can still be made
 * if the outcome is lost. Whether such a packet has gone out also decides between a plain failure
 * and a result that asks for reversal.
 */
#include "passthrough/engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "passthrough/print_text.h"
#include "sale/card_steps.h"
#include "sale/iso_sign_in.h"

namespace txncore::posp {

namespace {

int Number(const std::string& s) {
    // Text that does not start with a number gives 0, which belongs to none of the type sets and
    // to no entry of the answer table.
    return std::atoi(s.c_str());
}

bool OneOf(int t, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), t) != set.end();
}

// Types whose receipt texts go to the terminal's printer.
// The sale (14), the IC sale (6) and quick pay (5): their packets can charge the card.
bool ChargesCard(int t) {
    return OneOf(t, {5, 6, 14});
}

bool PrintsReceipt(int t) {
    return OneOf(t, {5, 6, 7, 11}) || (t >= 14 && t <= 21);
}

void WipeText(char* p, std::size_t n) {
    // The stores go through a volatile pointer so that the compiler keeps them, although the
    // buffers are not read again before they go out of scope.
    volatile char* v = p;
    for (std::size_t i = 0; i < n; ++i) v[i] = 0;
}

// The request's terminal data lives here; the request only points at it.
struct Command {
    // Change the data only through setData, which keeps pointer and length in step with the
    // string. A copied Command would still point at the data of the one it was copied from.
    PassThroughRequest req;
    std::string data;
    void setData(const std::string& d) {
        data = d;
        req.message = data.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(data.data());
        req.messageLength = static_cast<std::int32_t>(data.size());
    }
};

void FreeAll(Command& cmd, PassThroughReply& rep, PospTxnRecord& rec) {
    // Only the packet data goes. The reply's result and the other answer fields stay, and the
    // failure texts are still built from them after this call.
    cmd.setData({});
    rep.message.clear();
    rep.messageLength = 0;
    rec.message.clear();
    rec.messageLength = 0;
}

// A failure text: shown, and kept for the error state.
void ShowFailure(sale::SaleHost& base, PospTxnRecord& rec, const std::string& text) {
    base.progress(text);
    rec.failureText = text;
}

}  // namespace

std::string LandiTrackTag(sale::SaleHost& host) {
    return sale::TrackKeyText(host);
}

std::string MaskForDisplay(const std::string& cardNo) {
    std::string s = cardNo;
    if (s.size() >= 13)
        for (std::size_t i = 6; i + 4 < s.size(); ++i) s[i] = '*';
    return s;
}

int SwipeForPassThrough(PospHost& host, PospTxnRecord& rec) {
    const int t = Number(rec.transCode);
    // To the engine -99 is no failure: other types go on to the terminal without a swipe.
    if (!OneOf(t, {14, 23, 7})) return -99;
    sale::SaleHost& base = host.base();
    base.progress("请刷卡--》客户端操作暂时锁定，如需取消刷卡，请按POS机的“取消”键。");
    const std::string tag = LandiTrackTag(base);
    unsigned char material[8] = {};
    // At most eight bytes are taken, and a shorter terminal number leaves zeros behind it.
    std::memcpy(material, rec.terminalNo.data(), std::min<std::size_t>(rec.terminalNo.size(), 8));
    bool read = false;
    // Up to three tries. A card read (1) or the user's cancel (-6) ends them early, while other
    // results, including -100 from a link without the command, use up a try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        host.beep(1);
        base.sleepMs(800);
        char t1[128] = {}, t2[128] = {}, t3[128] = {}, card[64] = {};
        const int r = host.getTrack(rec.transCode.c_str(), rec.amount.c_str(), material, tag.c_str(), t1, t2, t3,
                                    card);
        // The tracks stay with the terminal: only the card number is kept.
        WipeText(t1, sizeof t1);
        WipeText(t2, sizeof t2);
        WipeText(t3, sizeof t3);
        if (r == 1) {
            // The length is bounded to 63, so a card buffer that comes back without a terminator
            // is not read past its end.
            rec.cardNo.assign(card, strnlen(card, sizeof card - 1));
            WipeText(card, sizeof card);
            base.showCardNumber(MaskForDisplay(rec.cardNo));
            base.progress("请核对显示卡号是否与卡面显示是否一致（前6后4位）");
            read = true;
            break;
        }
        if (r == -6) {
            ShowFailure(base, rec, "用户取消刷卡");
            break;
        }
        if (r == -7 || r == -5 || r == -3 || r == -2) {
            ShowFailure(base, rec, "获取磁道失败，请重刷卡...");
        } else {
            ShowFailure(base, rec, "刷卡其他错误：" + std::to_string(r));
        }
    }
    if (!read) return -1;
    base.log("刷卡完成", "信息");
    return 1;
}

void FillResultBlock(const PassThroughReply& rep, char* block) {
    if (!block) return;
    const auto put = [&](std::size_t at, std::size_t width, const std::string& v) {
        // A value shorter than its place leaves the rest of that place as the caller had it; no
        // padding is written. The places adjoin, and the last one ends at 243 + 14 = 257, the size
        // of the block, so widening one means moving all after it.
        std::memcpy(block + at, v.data(), std::min(width, v.size()));
    };
    put(0, 40, rep.orderNo);
    put(40, 5, rep.cupResponse);
    put(45, 32, rep.referenceNo);
    put(77, 8, rep.settleDate);
    put(85, 8, rep.date);
    put(93, 8, rep.originalDate);
    put(101, 8, rep.time);
    put(109, 30, rep.cupMerchantNo);
    put(139, 10, rep.cupTerminalNo);
    put(149, 32, rep.issuer);
    put(181, 32, rep.acquirer);
    put(213, 10, rep.batchNo);
    put(223, 10, rep.voucherNo2);
    put(233, 10, rep.voucherNo);
    put(243, 14, rep.amount);
}

std::string PassThroughFailureText(int commandResult, const PassThroughReply& rep, PospTxnRecord& rec) {
    switch (commandResult) {
        case -1:
            return "串口打开异常";
        case -2:
            return "等待机具超时";
        case -4:
            return "机具返回指令号异常";
        case -6:
            return "机具返回银联商户号异常";
        case -7:
            return "机具返回银联终端号异常";
        case -8:
        case -12:
            return "机具返回订单号异常";
        case -9:
            return "机具返回加密类型异常";
        case -10:
            return "机具返回透传控制符异常";
        case -11:
            return "机具返回交易类型异常";
        case -5:
            // -5 means that the terminal did answer and gave a code of its own, which is looked up
            // below. The other values are failures of the command itself.
            break;
        default:
            return "机具返回异常";
    }
    static const char* const kAnswers[] = {
        nullptr,          "T18 打印机缺纸",     "T21 打印机故障",   "T20 用户取消打印", "T06 用户取消刷卡",
        "T09 用户取消输密", "用户刷卡超时",       "用户输密超时",     "操作员不存在",     "操作员密码错",
        "主管密码错误",     "T40 没有找原交易",   "不支持的业务代码", "不支持的交易类型", "没有找原授权号",
        "没有找到原流水号", "金额过大",           "CRC校验错",        "交易流程异常",     "元素不足",
        "交易失败,该笔会冲正"};
    const int code = Number(rep.result);
    // Exactly four characters are written, without a terminator.
    if (code == 1) std::memcpy(rec.printState, "0010", 4);
    if (code == 2) std::memcpy(rec.printState, "0002", 4);
    if (code == 3) std::memcpy(rec.printState, "0003", 4);
    // The range check keeps the null entry at 0 from being turned into a string. Entry 20
    // announces a reversal, and RunPospPassThrough returns 9 for that same code, so the two must
    // stay in step.
    if (code >= 1 && code <= 20) return kAnswers[code];
    // The answer is shown as it came, not as the parsed number. Result "25" after front-end code
    // "51" gives "交易失败 [T25]:前置返回[51]" and then the stored message.
    std::string text = "交易失败 [T" + rep.result + "]";
    if (!rec.frontEndCode.empty() && rec.frontEndCode != "00")
        text += ":前置返回[" + rec.frontEndCode + "]" + rec.resultMessage;
    return text;
}

namespace {

// Values are stored without escaping, so neither separator may occur inside a field.
constexpr char kFieldSeparator = '\x1f';
constexpr char kSaleSeparator = '\x1e';

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    // An empty row means no sales, not one empty sale. Otherwise empty parts are kept, so n
    // separators give n + 1 parts and a sale with an empty currency still has nine fields.
    if (text.empty()) return parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

void WriteSales(sale::SaleHost& host, const std::vector<SaleToReverse>& sales) {
    std::string row;
    for (const SaleToReverse& sale : sales) {
        if (!row.empty()) row += kSaleSeparator;
        for (std::size_t i = 0; i < sale.size(); ++i) {
            if (i) row += kFieldSeparator;
            row += sale[i];
        }
    }
    // The whole row is replaced. An empty list writes an empty row, which reads back as no sales.
    host.writeParam(kSalesToReverseRow, row);
}

}  // namespace

std::vector<SaleToReverse> SalesToReverse(sale::SaleHost& host) {
    std::vector<SaleToReverse> sales;
    for (const std::string& text : Split(host.readParam(kSalesToReverseRow), kSaleSeparator)) {
        SaleToReverse fields = Split(text, kFieldSeparator);
        // An entry of another shape is not ours to act on.
        if (fields.size() == 9) sales.push_back(std::move(fields));
    }
    return sales;
}

void UnmarkSaleToReverse(sale::SaleHost& host, const std::string& orderNo) {
    std::vector<SaleToReverse> sales = SalesToReverse(host);
    const auto kept = std::remove_if(sales.begin(), sales.end(), [&](const SaleToReverse& s) { return s[8] == orderNo; });
    // Without a match the store is not written. RunPospPassThrough marks sales but does not unmark
    // them, so an entry outlives its return until this is called.
    if (kept == sales.end()) return;
    sales.erase(kept, sales.end());
    WriteSales(host, sales);
}

void MarkSaleToReverse(sale::SaleHost& host, const PospTxnRecord& rec) {
    const std::string orderNo = rec.orderNo ? rec.orderNo : "";
    std::vector<SaleToReverse> sales = SalesToReverse(host);
    // An earlier entry for the same order is dropped first, so an order marked twice is stored
    // once, as the newest.
    sales.erase(std::remove_if(sales.begin(), sales.end(), [&](const SaleToReverse& s) { return s[8] == orderNo; }),
                sales.end());
    // The sequence is the stored format: readers take the fields by position, with the order
    // number last.
    sales.push_back({rec.user, rec.frontEndUrl, rec.institutionNo, rec.merchantNo, rec.terminalNo,
                     rec.businessCode, rec.amount, rec.currency, orderNo});
    WriteSales(host, sales);
}

int RunPospPassThrough(PospHost& host, PospTxnRecord& rec) {
    sale::SaleHost& base = host.base();
    base.progress("IC交易流程中,请查看机具操作");
    base.log("透传流程开始", "信息");
    Command cmd;
    PassThroughRequest& req = cmd.req;
    req.operatorNo = "01";
    req.businessCode = rec.businessCode;
    req.transCode = rec.transCode;
    req.passControl = 1;
    req.encType = 0;
    req.orderNo = rec.orderNo ? rec.orderNo : "";
    req.voucherNo = rec.voucherNo;
    req.authCode = rec.authCode;
    req.referenceNo = rec.referenceNo;
    req.amount = rec.amount;
    req.originalDate = rec.originalDate;
    req.voucherTitle = rec.voucherTitle;
    req.voucherBody = rec.voucherBody;
    req.voucherSign = rec.voucherSign;
    req.voucherFooter = rec.voucherFooter;
    req.printMode = static_cast<std::uint8_t>(rec.printMode);
    req.authIdFlag = rec.authIdFlag == 1 ? 1 : 0;
    rec.message.clear();
    rec.messageLength = 0;
    PassThroughReply rep;

    const int swipe = SwipeForPassThrough(host, rec);
    if (swipe != 1 && swipe != -99) {
        // This replaces the more exact text that the swipe left in the record.
        ShowFailure(base, rec, "刷卡失败,取消交易");
        return -2;
    }
    sale::ClearPrepaidSignIn(base);

    // A sale whose packet the host has answered may have charged the card:
    // from then on a terminal that does not give its own word is reversed.
    bool hostAnswered = false;
    for (;;) {
        rep.message.clear();
        rep.messageLength = 0;
        const int rc = host.passThrough(req, rep);
        if (rc != 0) {
            FreeAll(cmd, rep, rec);
            // Any failure but -5 leaves the outcome open once the host has answered a charging
            // packet. A timeout (-2) in the first cycle of a sale gives -1, the same timeout after
            // a relayed type 14 gives 9.
            if (rc != -5 && hostAnswered) {
                base.log("透传机具无应答,交易结果未知", "信息");
                ShowFailure(base, rec, "交易失败,该笔会冲正");
                return kRunReverse;
            }
            ShowFailure(base, rec, PassThroughFailureText(rc, rep, rec));
            return rc == -5 && Number(rep.result) == 20 ? kRunReverse : -1;
        }
        // The terminal steers the run: its control value goes back to it in the next request.
        req.passControl = rep.passControl;
        rec.passControlText = std::string(1, static_cast<char>('0' + rep.passControl % 10));
        // The record takes on the terminal's type for this cycle's relay, while the request keeps
        // the type the run began with.
        rec.transCode = rep.transCode;
        base.log("pos返回透传类型" + rep.transCode, "信息");
        rec.cupResponse = rep.cupResponse;
        rec.resultMessage = rep.resultMessage;
        rec.cupMerchantNo = rep.cupMerchantNo;
        rec.cupTerminalNo = rep.cupTerminalNo;
        rec.message = rep.message;
        rec.messageLength = static_cast<std::int32_t>(rec.message.size());
        const int t = Number(rep.transCode);
        const std::string orderNo = rec.orderNo ? rec.orderNo : "";

        // This check and the next come before the test for the end, so even a closing answer with
        // "00" is refused when it names another order.
        if (OneOf(t, {5, 6, 7, 9, 11, 14, 15}) && rep.orderNo != orderNo) {
            FreeAll(cmd, rep, rec);
            ShowFailure(base, rec, "机具返回订单号异常");
            return -4;
        }
        if (t >= 17 && t <= 21 && rep.authCode != rec.authCode) {
            FreeAll(cmd, rep, rec);
            ShowFailure(base, rec, "机具返回原授权号异常");
            return -5;
        }
        if (rep.passControl == 3) {
            base.progress("透传结束...");
            // Type 8 ends well whatever the UnionPay code says, and the result block is left
            // unfilled.
            if (t == 8) {
                FreeAll(cmd, rep, rec);
                base.progress("交易结束");
                return kRunOk;
            }
            if (rep.cupResponse == "00") {
                FillResultBlock(rep, rec.resultBlock);
                FreeAll(cmd, rep, rec);
                std::memcpy(rec.printState, "0000", 4);
                base.progress("银联返回成功");
                return kRunOk;
            }
            ShowFailure(base, rec, "银联返回失败");
            FreeAll(cmd, rep, rec);
            return -1;
        }

        // The mark must be stored before the post, since a process that dies while waiting for the
        // answer could not write it any more. Once a charging cycle has been answered the entry
        // exists, and later cycles skip the write.
        if (ChargesCard(t) && !hostAnswered) MarkSaleToReverse(base, rec);
        const int relay = RelayPospToFrontEnd(host, rec);
        if (relay != 0) {
            // Break the run off on the terminal; its answer changes nothing.
            cmd.setData({});
            req.passControl = 3;
            PassThroughReply ignored;
            (void)host.passThrough(req, ignored);
            FreeAll(cmd, rep, rec);
            base.log("前置透传流程失败", "信息");
            // A field of the wrong length fails before any post, without a text of its own.
            if (rec.failureText.empty()) rec.failureText = "前置透传流程失败";
            // Posted and not refused by the front end: the host may have
            // charged, whether the answer was lost, unreadable or not ours.
            if (ChargesCard(t) && relay < 0 && relay != -10) {
                ShowFailure(base, rec, "交易失败,该笔会冲正");
                return kRunReverse;
            }
            return -7;
        }
        // Once set this stays set, so a later cycle of a type that does not charge still counts as
        // part of a possibly charged sale.
        hostAnswered = hostAnswered || ChargesCard(t);
        // Without new terminal data the earlier cycle's stays in the request.
        if (!rec.message.empty()) cmd.setData(rec.message);

        if (PrintsReceipt(t)) {
            const std::string features = base.readParam("ApFte_2_8").substr(0, 32);
            // The second character decides: "01" selects the new format, while "10" or a lone "1"
            // keeps the old one.
            const bool newFormat = features.size() >= 2 && features[1] == '1';
            if (newFormat) base.log("支持新打印格式", "信息");
            req.voucherBody = FormatPospPrintText(rec.voucherBody, newFormat);
            req.voucherFooter = FormatPospPrintText(rec.voucherFooter, newFormat);
            req.voucherSign = FormatPospPrintText(rec.voucherSign, newFormat);
            req.voucherTitle = FormatPospPrintText(rec.voucherTitle, newFormat);
        } else {
            // Cleared so that a receipt from an earlier cycle is not sent to the terminal again.
            req.voucherBody.clear();
            req.voucherFooter.clear();
            req.voucherSign.clear();
            req.voucherTitle.clear();
        }
        rep.message.clear();
        rep.messageLength = 0;
    }
}

}  // namespace txncore::posp
