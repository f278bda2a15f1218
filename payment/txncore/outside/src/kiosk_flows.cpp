#include <cstdio>
#include <cstring>

#include "outside/kiosk.h"
#include "outside/order_client.h"
#include "sale/card_packet.h"
#include "sale/card_steps.h"
#include "sale/order_notify.h"

namespace txncore::outside {

using sale::SaleHost;

namespace {

constexpr std::uint32_t kCardWaitMs = 10000;
// A module that starts an entry and then never answers would hold the kiosk:
// its own keypad time-out is far shorter than this.
constexpr std::uint32_t kPinEntryCeilingMs = 180000;
constexpr int kKioskPostSeconds = 300;

std::string DevicePath(int com) {
    char path[32];
    std::snprintf(path, sizeof path, "\\\\.\\COM%d", com);
    return path;
}

std::string Arg(const char* s) {
    return s ? s : "";
}

std::string TermNo(const TermIdentityEx& id) {
    return std::string(id.terminalNo, strnlen(id.terminalNo, sizeof id.terminalNo));
}

void PutTerminal(TermIdentityEx& id, const char* terminalNo) {
    std::memset(id.terminalNo, 0, sizeof id.terminalNo);
    const std::string t = Arg(terminalNo).substr(0, 8);
    std::memcpy(id.terminalNo, t.data(), t.size());
    std::memcpy(id.terminalType, "0000", 4);
    std::memcpy(id.softwareVersion, "0000", 4);
}

std::string Digits(std::size_t v, int width) {
    return sale::Digits(v, width);
}

// The request's packet: its 4-digit length in front of the header and body.
std::string WithLengthCopy(const std::string& packet) {
    return packet.substr(0, 4) + packet;
}

// The posting and the checks every kiosk reply goes through before its packet.
struct KioskExchange {
    SaleHost& host;
    SaleContext& ctx;
    const char* saleWord;  // "" for the sign-in, "消费," for the sale

    // 1 with the decoded packet; else the failing code, its text in the context.
    int run(const Json::Value& req, const std::string& url, const std::string& serial, const std::string& inst,
            const std::string& merch, std::string& packet, bool progress) {
        std::string reply;
        const int posted = host.post(kKioskPostSeconds, url, sale::WriteJson(req), reply);
        auto fail = [&](const std::string& text, int code) {
            if (progress) host.progress(text);
            ctx.ErrorText = text;
            return code;
        };
        if (posted != sale::kPostOk) {
            if (progress) host.progress("前置通讯错误");
            ctx.ErrorText = "T14 网络错误";
            return -2;
        }
        const std::string w = saleWord;
        const auto v = sale::ParseJson(reply);
        if (!v || !v->isObject()) return fail(w + "前置返回数据格式错误", -3);
        if (sale::MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial)
            return fail(w.empty() ? "前置返回流水号错误" : "消费,前置返回流水错误", -6);
        if (sale::MemberOrEmpty(*v, "CYInstNo") != inst) return fail(w + "前置返回机构号错误", -4);
        if (sale::MemberOrEmpty(*v, "CYMerchNo") != merch) return fail("前置返回商户号错误", -5);
        const auto bytes = sale::FromHex(sale::MemberOrEmpty(*v, "TransDataRsp"));
        if (!bytes) return fail(w + "交易前置数据转换错误", -7);
        packet = *bytes;
        return 1;
    }
};

int KioskSignIn(SaleHost& host, KioskContext& k, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    host.log("自助终端签到开始", "信息");
    host.progress("正在签到...");
    const std::string merch = sale::WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const platform::CalendarTime now = host.localNow();
    std::string packet = "0088" + Digits(host.tickCount(), 24) + "0010" + sale::NowDigits14(now) +
                         std::string(19, '\0') + merch + TermNo(id);
    packet.resize(88, '\0');
    const std::string serial = host.nextSerialNo();
    const std::string orderNo = sale::WideToGbkText(order.orderNo), price = sale::AmountDigits(order.amount);
    const std::string term = TermNo(id), sent = WithLengthCopy(packet);
    const Json::Value req = sale::CardRequest(host, "3000", serial, {order.institutionNo, sent, merch, orderNo, price, term});
    KioskExchange x{host, ctx, ""};
    std::string p;
    if (const int r = x.run(req, order.frontEndUrl, serial, order.institutionNo, merch, p, true); r != 1) return r;
    std::string shown;
    const int r = CheckKioskSignInReply(k.kits, k.keys, p, ctx, shown);
    if (r != 1) host.progress(shown);
    return r;
}

int KioskReadCard(SaleHost& host, const KioskContext& k, SaleContext& ctx) {
    host.progress("用户请刷卡...");
    std::string t1, t2, t3, card;
    if (KioskCardIO(host, k.kits, "in", &t1, &t2, &t3, &card) != 0) return -1;
    ctx.track1 = std::move(t1);
    ctx.track2 = std::move(t2);
    ctx.track3 = std::move(t3);
    const std::string masked = sale::MaskFirst6Last4(card);
    CopyFixed(ctx.cardNo, card);
    CopyFixed(ctx.maskedCardNo, masked);
    explicit_bzero(card.data(), card.size());
    host.showCardNumber(masked);
    host.progress("请核对显示卡号是否与卡面显示是否一致（前6后4位）");
    ctx.ErrorText.clear();
    return 1;
}

int KioskGetPin(SaleHost& host, KioskContext& k, SaleContext& ctx) {
    std::uint8_t block[8] = {};
    if (KioskPinEntry(host, k, block) != 0) {
        ctx.ErrorText = "T11 获取个人密码失败";
        return -1;
    }
    std::memcpy(ctx.pinBlock, block, 8);
    explicit_bzero(block, sizeof block);
    return 1;
}

int KioskSaleRequest(SaleHost& host, KioskContext& k, TxnOrderRecord& order, const TermIdentityEx& id,
                     SaleContext& ctx) {
    const std::string merch = sale::WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    // The body carries 32 bits of the amount: a larger one would be charged as another sum.
    if (order.amount <= 0 || order.amount > 0xFFFFFFFFLL) return ctx.ErrorText = "T01 交易金额错误", -3;
    std::string extra;
    if (!order.additionalField.empty()) {
        extra = sale::WideToGbkText(order.additionalField);
        if (extra.empty()) return ctx.ErrorText = "T33 附加域数据转换失败", -3;
        if (extra.size() > 999) return ctx.ErrorText = "T30 附加域数据过长", -3;
    }
    const std::string orderNo = sale::WideToGbkText(order.orderNo), amount = sale::AmountDigits(order.amount);
    std::string body = merch + TermNo(id) + std::string(8 - TermNo(id).size(), '\0') + sale::OrderField20(orderNo) +
                       amount + ctx.track2 + ctx.track3 + ctx.track1;
    body += extra.empty() ? std::string(3, '\0') : Digits(extra.size(), 3) + extra;
    body.append(reinterpret_cast<const char*>(ctx.pinBlock), 8);
    std::uint8_t key[16], mac[8] = {};
    std::memcpy(key, k.keys.tak, 8);
    std::memcpy(key + 8, k.keys.tak, 8);
    const bool maced = k.kits.ESAM_CalcMAC &&
                       k.kits.ESAM_CalcMAC(key, reinterpret_cast<const std::uint8_t*>(body.data()),
                                           static_cast<int>(body.size()), mac) == 0;
    if (!maced) {
        explicit_bzero(body.data(), body.size());
        return ctx.ErrorText = "T15 消费,mac计算错误", -30;
    }
    body.append(reinterpret_cast<const char*>(mac), 8);
    std::memcpy(ctx.mac, mac, 8);
    const std::string packet =
        sale::CardHeader(static_cast<int>(sale::kHeaderSize + body.size()), host.tickCount(), "0019", "03", id,
                         host.localNow()) +
        body;
    explicit_bzero(body.data(), body.size());
    std::string sent = WithLengthCopy(packet);
    const std::string serial = host.nextSerialNo();
    Json::Value req = sale::CardRequest(host, "3001", serial, {order.institutionNo, sent, merch, orderNo, amount, TermNo(id)});
    explicit_bzero(sent.data(), sent.size());
    host.progress("正在发送消费请求,请稍候...");
    host.log("消费请求发送开始", "信息");
    KioskExchange x{host, ctx, "消费,"};
    std::string p;
    const int posted = x.run(req, order.frontEndUrl, serial, order.institutionNo, merch, p, false);
    host.log("消费请求发送结束", "信息");
    host.progress("消费数据接收并解析...");
    if (posted != 1) return posted;
    const KioskMacFn moduleMac = [&](const std::string& bytes) -> std::string {
        std::uint8_t m[8] = {};
        if (!k.kits.ESAM_CalcMAC ||
            k.kits.ESAM_CalcMAC(key, reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                m) != 0)
            return {};
        return std::string(reinterpret_cast<char*>(m), 8);
    };
    const int r = CheckKioskSaleReply(p, orderNo, amount, moduleMac, host.localNow(), ctx);
    if (r != 1) return r;
    CopyFixed(ctx.TransStatus, "00");
    CopyFixed(ctx.PaymentType, "银行卡");
    CopyFixed(ctx.TransKind, "消费");
    CopyFixed(ctx.PayChannel, "Self-help-terminal");
    return 1;
}

}  // namespace

bool FindKioskPorts(const KioskKits& kits, KioskPorts& ports) {
    ports = {};
    if (!kits.Card_Init || !kits.ESAM_Open) return false;
    for (int com = 1; com <= 99 && !ports.reader; ++com) {
        if (kits.Card_Init(DevicePath(com).c_str(), 9600, 0) == 0)
            ports.reader = com;
        else if (kits.Card_Close)
            kits.Card_Close();
    }
    for (int com = 1; com <= 99 && ports.reader && !ports.module; ++com) {
        if (kits.ESAM_Open(DevicePath(com).c_str(), 57600) == 0)
            ports.module = com;
        else if (kits.ESAM_Close)
            kits.ESAM_Close();
    }
    if (ports.reader && ports.module) return true;
    if (ports.reader && kits.Card_Close) kits.Card_Close();
    ports = {};
    return false;
}

int KioskCardIO(SaleHost& host, const KioskKits& kits, const char* operation, std::string* track1,
                std::string* track2, std::string* track3, std::string* cardNo) {
    if (!track1 || !track2 || !track3 || !cardNo) return -99;
    const std::string op = Arg(operation);
    if (op == "out") return kits.Card_Eject && kits.Card_Eject() == 0 ? 0 : -3;
    if (op != "in") return -4;
    if (!kits.Card_InsertMSCard) return -6;
    char t1[256], t2[256], t3[256];
    const std::uint32_t start = host.tickCount();
    short r = -1;
    for (;;) {
        std::memset(t1, 0, sizeof t1);
        std::memset(t2, 0, sizeof t2);
        std::memset(t3, 0, sizeof t3);
        r = kits.Card_InsertMSCard(t1, t2, t3);
        if (r == 0) break;
        if (host.tickCount() - start >= kCardWaitMs) {
            if (kits.Card_CancelCommand) kits.Card_CancelCommand();
            return -6;
        }
        if (r != kiosk::kNoCard) host.sleepMs(20);  // a failing reader is not asked in a tight loop
    }
    t1[255] = t2[255] = t3[255] = '\0';
    const std::string a(t1), b(t2), c(t3);
    explicit_bzero(t1, sizeof t1);
    explicit_bzero(t2, sizeof t2);
    explicit_bzero(t3, sizeof t3);
    const std::string card = b.substr(0, b.find('='));
    const bool ok = card.size() >= 13 && card.size() <= 19 && a.size() < 100 && b.size() < 100;
    if (ok) {
        *track1 = Digits(a.size(), 2) + a;
        *track2 = Digits(b.size(), 2) + b;
        *track3 = Digits(c.size(), 3) + c;
        *cardNo = card;
    }
    return ok ? 0 : -5;
}

int KioskPinEntry(SaleHost& host, KioskContext& k, std::uint8_t pinBlock[8]) {
    if (!pinBlock || !k.kits.ESAM_GetPIN) return -99;
    std::uint8_t key[16], account[16] = {};
    std::memcpy(key, k.keys.tpk, 8);
    std::memcpy(key + 8, k.keys.tpk, 8);
    const std::uint32_t start = host.tickCount();
    for (;;) {
        std::uint8_t last = 0;
        const short r = k.kits.ESAM_GetPIN(key, account, 6, &last, pinBlock);
        switch (r) {
            case kiosk::kPinConfirmed:
                if (k.postKey) k.postKey(13);
                return 0;
            case kiosk::kPinNothingYet:
                if (host.tickCount() - start >= kPinEntryCeilingMs) {
                    host.log("键盘超时", "警告");
                    return -5;
                }
                continue;
            case kiosk::kPinBusy:
                return -4;
            case kiosk::kPinTimeout:
                host.log("键盘超时", "警告");
                return -5;
            case kiosk::kPinNoKey:
                return -1;
            case kiosk::kPinCancelled:
                return -2;
            default:
                if (!k.postKey) continue;
                if (last == kiosk::kKeyBackspace) {
                    k.postKey(8);
                    host.log("密码键盘按下退格按钮", "信息");
                } else if (last == kiosk::kKeyDigit) {
                    k.postKey(42);
                    host.log("密码键盘按下数字按钮", "信息");
                }
                continue;
        }
    }
}

int RunCardInOutSelfService(SaleHost& host, ObjectStore& store, KioskContext& k, const char* institutionNo,
                            const char* merchantNo, const char* terminalNo, const char* operation, char* cardOut) {
    host.log("自助终端刷卡开始", "信息");
    host.preflight();
    if (Arg(operation).compare(0, 3, "out") == 0) {
        std::string t1, t2, t3, card;
        (void)KioskCardIO(host, k.kits, "out", &t1, &t2, &t3, &card);
        store.release();
        return 0;
    }
    const TxnObjects o = store.fresh();
    if (!o) return -2;
    host.resetPayError(*o.ctx);
    o.order->institutionNo = Arg(institutionNo);
    o.order->merchantNo = sale::GbkToWideText(merchantNo);
    PutTerminal(*o.id, terminalNo);
    o.order->frontEndUrl = host.frontEndUrl();
    auto fail = [&](int code) {
        sale::WipeCardSecrets(*o.ctx);
        host.setFlowState(-1);
        host.publishError(*o.order, *o.ctx);
        store.release();
        return code;
    };
    if (KioskSignIn(host, k, *o.order, *o.id, *o.ctx) != 1) return fail(-2);
    host.log("获取卡BIN开始", "信息");
    if (KioskReadCard(host, k, *o.ctx) != 1) return fail(-3);
    host.log("获取卡BIN结束", "信息");
    if (cardOut) {
        const std::string masked = ReadFixed(o.ctx->maskedCardNo).substr(0, 24);
        std::memcpy(cardOut, masked.data(), masked.size());
    }
    host.log("自助终端刷卡结束", "信息");
    return 0;
}

int RunOnewayPaymentSelfService(SaleHost& host, ObjectStore& store, KioskContext& k, const CashierArgs& a,
                                const OnewayOrderInfo* info, PayBckInfo* out) {
    host.log("自助终端交易开始", "信息");
    host.preflight();
    const TxnObjects o = store.current();
    if (!o) return kNoObjects;
    o.order->institutionNo = Arg(a.institutionNo);
    o.order->merchantNo = sale::GbkToWideText(a.merchantNo);
    PutTerminal(*o.id, a.terminalNo);
    o.order->frontEndUrl = host.frontEndUrl();
    auto fail = [&](int code) {
        host.setFlowState(-1);
        host.publishError(*o.order, *o.ctx);
        return code;
    };
    if (KioskGetPin(host, k, *o.ctx) != 1) return fail(-1);
    if (CreateOrderClient(host, *o.ctx, a.institutionNo, a.merchantNo, a.amount, info) != 1) {
        sale::WipeCardSecrets(*o.ctx);
        fail(-2);
        store.release();
        return -2;
    }
    o.order->frontEndUrl = host.frontEndUrl();
    o.order->institutionNo = Arg(a.institutionNo);
    host.parseSysParams(sale::GbkToWideText(o.ctx->printData.c_str()), *o.order);
    const int sold = KioskSaleRequest(host, k, *o.order, *o.id, *o.ctx);
    sale::WipeCardSecrets(*o.ctx);
    CopyFixed(o.ctx->orderNo, ReadFixed(o.ctx->outOrderNo));
    if (sold != 1) {
        // The kiosk shows the reference and answer data of a refused sale too.
        if (out) host.payBackInfo(*o.ctx, reinterpret_cast<char*>(out));
        return fail(-3);
    }
    o.ctx->notifyRunning = 1;
    if (sale::StartOrderNotifyThread(host, *o.order, *o.id, *o.ctx, store.notify()) != 1) {
        o.ctx->notifyRunning = 0;
        return fail(-4);
    }
    if (out) host.payBackInfo(*o.ctx, reinterpret_cast<char*>(out));
    host.log("自助终端交易结束", "信息");
    return 0;
}

}  // namespace txncore::outside
