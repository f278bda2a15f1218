#include "sale/dialup.h"

#include <cstring>
#include <memory>

#include "codec/conversions.h"
#include "sale/card_flow.h"
#include "sale/card_packet.h"
#include "sale/order_notify.h"
#include "sale/response_texts.h"

namespace txncore::sale {

namespace {

// Places of the result record's fixed area.
constexpr std::size_t kTxnCode = 0, kRegStatus = 5, kRegText = 11, kAssignedTerm = 31, kMerch = 61;
constexpr std::size_t kOrder = 396, kVoided = 426;
constexpr std::size_t kFieldSlot[15] = {306, 336, 366, 456, 486, 181, 211, 516,
                                        546, 576, 606, 91,  121, 636, 666};
constexpr std::size_t kFieldWidth[15] = {10, 2, 20, 20, 12, 6, 6, 6, 6, 6, 4, 15, 8, 12, 20};

std::string Slot(const TermTxnResult& r, std::size_t at, std::size_t width) {
    const char* p = r.fixed + at;
    return std::string(p, strnlen(p, width));
}

void SetSlot(TermTxnResult& r, std::size_t at, std::size_t width, const std::string& v) {
    std::memset(r.fixed + at, 0, width);
    std::memcpy(r.fixed + at, v.data(), std::min(v.size(), width - 1));
}

std::string Field(const TermTxnResult& r, int n) {
    return Slot(r, kFieldSlot[n - 1], kFieldWidth[n - 1]);
}

std::string Fit(const char* slot, std::size_t n) {
    std::string s(slot, strnlen(slot, 30));
    s.resize(n, '\0');
    return s;
}

Json::Value Request(SaleHost& host, const TxnOrderRecord& order, const DialupIdentity& id,
                    const std::string& serial, const std::string& merch, const std::string& packet) {
    return CardRequest(host, "3001", serial,
                       {order.institutionNo, packet, merch, WideToGbkText(order.orderNo),
                        AmountDigits(order.amount), std::string(id.termNo, strnlen(id.termNo, 8))});
}

std::string DialupHeader(int total, std::uint32_t tick, const char* code, const DialupIdentity& id,
                         const platform::CalendarTime& now) {
    std::string h =
        Digits(static_cast<std::uint64_t>(total), 4) + Digits(tick, 24) + code + NowDigits14(now) + "00003";
    h += Fit(id.deviceType, 4) + Fit(id.version, 4);
    h.append(6, '\0');
    return h;
}

bool OrderEchoed(const std::string& p, const std::string& order) {
    if (p.size() < 135 || order.size() > 20) return false;
    return p.compare(115 + 20 - order.size(), order.size(), order) == 0;
}

}  // namespace

std::string TextAfterLastColon(const std::u16string& text) {
    if (text.empty()) return {};
    std::u16string part = text;
    const auto ascii = text.rfind(u':');
    const auto wide = text.rfind(u'\uFF1A');
    if (ascii != std::u16string::npos && ascii > 0)
        part = text.substr(ascii + 1);
    else if (wide != std::u16string::npos && wide > 0)
        part = text.substr(wide + 1);
    return WideToGbkText(part);
}

int OpenStoredComPort(SaleHost& host, int mode) {
    const PadApi& pad = host.pad();
    int (*open)(int) = mode == 0 ? pad.initcomport : pad.initcomport_dpos;
    if (!open) return 0;
    int last = 0;
    if (!host.readParam("ComPort").empty()) {
        const int remembered = host.rememberedComPort();
        if ((last = open(remembered)) == 1) return remembered;
    }
    for (int com = 1; com <= 99; ++com) {
        if ((last = open(com)) == 1) {
            host.writeParam("ComPort", std::to_string(com));
            return com;
        }
    }
    return last;
}

int ConnectDialupTerminal(SaleHost& host, DialupIdentity& id, TermTxnResult& r) {
    host.progress("初始化拨号机具...");
    const PadApi& pad = host.pad();
    if (!pad.GetTerInf_dpos || !pad.findcomport_dpos || !pad.exitcomport_dpos || !pad.sendtranscmd_com_dpos) {
        host.progress("没有找到拨号入口函数");
        r.message = "没有找到拨号入口函数";
        return -10;
    }
    if (pad.GetTerInf_dpos(&id) == 1) pad.exitcomport_dpos();
    host.log("查找串口开始", "信息");
    const int found = pad.findcomport_dpos();
    host.log("查找串口结束", "信息");
    if (found != 1 || pad.GetTerInf_dpos(&id) != 1) {
        host.progress("没有找到拨号机具");
        r.message = "没有找到拨号机具";
        return -1;
    }
    host.log("获取机具信息成功", "信息");
    host.log("设备终端号:" + std::string(id.termNo, strnlen(id.termNo, 30)), "信息");
    host.log("设备类型:" + std::string(id.deviceType, strnlen(id.deviceType, 30)), "信息");
    host.log("设备版本号:" + std::string(id.version, strnlen(id.version, 30)), "信息");
    return 1;
}

int SendDialupRequest(SaleHost& host, TxnOrderRecord& order, const DialupIdentity& id, TermTxnResult& r) {
    host.log("拨号消费开始", "信息");
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const char* kind = order.transType == 11 ? "0000" : order.transType == 14 ? "0001" : nullptr;
    if (!kind) return r.message = "拨号请求，订单交易类型不符", -1;
    const std::string orderGbk = WideToGbkText(order.orderNo);
    const std::string order20 = OrderField20(orderGbk);
    const std::string voided20 = OrderField20(WideToGbkText(order.voidedOrderNo));
    const std::string amount = AmountDigits(order.amount);
    host.log("订单号:" + order20, "信息");
    host.log("金额:" + amount, "信息");
    std::string extra;
    if (!order.additionalField.empty()) {
        extra = order.additionalField.size() < 1024 ? WideToGbkText(order.additionalField) : "";
        if (extra.empty()) return r.message = "附加域数据转换失败", -3;
        if (extra.size() > 999) return r.message = "附加域数据过长", -3;
    }
    host.log("附加数据域:" + extra, "信息");
    std::string body =
        merch + Fit(id.merchantNo, 15) + Fit(id.termNo, 8) + kind + order20 + voided20 + amount;
    if (extra.empty())
        body.append(3, '\0');
    else
        body += Digits(extra.size(), 3) + extra;
    body += Fit(id.version, 4) + Fit(id.field, 6) + Fit(id.deviceType, 4);
    r.registrationTick = host.tickCount();
    const int total = static_cast<int>(kHeaderSize + body.size());
    const std::string packet = Digits(static_cast<std::uint64_t>(total), 4) +
                               DialupHeader(total, r.registrationTick, "0101", id, host.localNow()) + body;
    const std::string serial = host.nextSerialNo();
    const std::string json = WriteJson(Request(host, order, id, serial, merch, packet));
    host.progress("拨号交易请求发送...");
    host.log("拨号交易请求发送开始", "信息");
    std::string reply;
    const int posted = host.post(300, order.frontEndUrl, json, reply);
    host.log("拨号交易请求发送结束", "信息");
    host.progress("拨号交易请求返回...");
    if (posted != kPostOk) return r.message = "拨号请求，前置通讯错误", -2;
    const auto v = ParseJson(reply);
    if (!v) return r.message = "拨号请求，前置返回报文格式错误", -3;
    if (const auto t = RetCodeRefusal(*v, "拨号请求异常：")) return r.message = *t, -4;
    if (MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial)
        return r.message = "拨号请求，前置返回流水号错误", -6;
    if (MemberOrEmpty(*v, "CYInstNo") != order.institutionNo)
        return r.message = "拨号消费，前置返回机构号错误", -4;
    if (MemberOrEmpty(*v, "CYMerchNo") != merch) return r.message = "拨号消费，前置返回商户号错误", -5;
    const auto rsp = FromHex(MemberOrEmpty(*v, "TransDataRsp"));
    if (!rsp) return r.message = "拨号消费，交易前置数据转换错误", -7;
    const std::string& p = *rsp;
    if (CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()) != 1 || p.size() < 143)
        return r.message = "拨号消费，交易前置返回报文长度错误", -12;
    if (p.substr(32, 4) != "0102") return r.message = "拨号消费，交易前置返回报文类型出错", -11;
    if (p.substr(50, 3) != "000") {
        SetSlot(r, kRegStatus, 6, p.substr(50, 3));
        SetSlot(r, kRegText, 20, p.substr(53, 16));
        return r.message = "拨号消费，交易前置返回错误：" + p.substr(53, 16), -12;
    }
    if (!OrderEchoed(p, orderGbk)) return r.message = "拨号消费，返回非当前订单号", -13;
    const std::string outcome = p.substr(135, 8);
    if (outcome == "00000002") return r.message = "拨号消费，前置拒绝交易", -13;
    if (outcome != "00000001") return -1;
    SetSlot(r, kAssignedTerm, 30, p.substr(84, 8));
    host.log("交易成功", "信息");
    return 1;
}

int RunDialupTransaction(SaleHost& host, TxnOrderRecord& order, const DialupIdentity&, TermTxnResult& r) {
    host.log("机具交易开始", "信息");
    const std::string order20 = OrderField20(WideToGbkText(order.orderNo));
    const std::string voided20 = OrderField20(WideToGbkText(order.voidedOrderNo));
    SetSlot(r, kOrder, 30, order20);
    SetSlot(r, kVoided, 30, voided20);
    host.log("转换订单号:" + order20, "信息");
    host.log("撤销订单号:" + voided20, "信息");
    std::string name = TextAfterLastColon(order.merchantName);
    if (name.empty()) name.assign(35, '\0');
    if (name.size() > 35) name.resize(35);
    const std::string merch = WideToGbkText(order.merchantNo).substr(0, 15);
    SetSlot(r, kMerch, 30, merch);
    const char* code = "01";
    switch (order.transType) {
        case 12:
            host.progress("拨号机具重打流程开始..."), code = "03";
            break;
        case 13:
            host.progress("拨号机具查询流程开始..."), code = "02";
            break;
        case 14:
            host.progress("拨号机具撤消流程开始..."), code = "04";
            break;
        default:
            host.progress("拨号机具消费流程开始...");
            break;
    }
    SetSlot(r, kTxnCode, 5, code);
    char f[15][64] = {};
    const PadApi& pad = host.pad();
    host.log("拨号交易指令开始", "信息");
    const std::uint64_t a = static_cast<std::uint64_t>(order.amount);
    const int res =
        pad.sendtranscmd_com_dpos
            ? pad.sendtranscmd_com_dpos(code, order20.c_str(), static_cast<int>(a & 0xFFFFFFFFu),
                                        static_cast<int>(a >> 32), voided20.c_str(), name.data(),
                                        static_cast<int>(name.size()), merch.c_str(),
                                        Slot(r, kAssignedTerm, 8).c_str(), f[0], f[1], f[2], f[3], f[4], f[5],
                                        f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14])
            : -1;
    host.log("拨号交易指令结束", "信息");
    for (int n = 0; n < 15; ++n)
        SetSlot(r, kFieldSlot[n], 30, std::string(f[n], strnlen(f[n], kFieldWidth[n])));
    if (Field(r, 7).empty()) SetSlot(r, kFieldSlot[6], 30, "000000");
    if (res == 1) {
        CopyFixed(r.TransStatus, "00");
        CopyFixed(r.PaymentType, "银行卡");
        CopyFixed(r.PayChannel, "POS");
        host.log("交易成功", "信息");
        return 1;
    }
    static const struct {
        int code;
        const char* text;
    } kTexts[] = {{-1, "拨号交易，机具交易接口通讯错误"},
                  {-2, "拨号交易，银联没有返回"},
                  {-3, "拨号交易，机具交易接口返回数据格式错误"},
                  {-5, "拨号交易，机具交易接口返回超时"},
                  {-6, "拨号交易，机具交易接口返回数据格式错误"},
                  {-7, "拨号交易，机具交易接口连接银联超时"},
                  {-8, "拨号交易，机具交易接口银联没有返回数据"},
                  {-9, "拨号交易，用户取消刷卡"},
                  {-10, "拨号交易，用户取消输密"},
                  {-11, "拨号交易，撤销没有找到原订单号或订单号不可用"},
                  {-12, "拨号交易，重打印没有找到原订单号或订单号不可用"},
                  {-13, "拨号交易，机具交易接口发送数据错误"}};
    if (res == -14) {
        r.message = "拨号交易，银联返回：";
        const std::string bank = Field(r, 2);
        if (bank != "00") {
            char text[512] = {};
            BankRespText(bank.c_str(), static_cast<int>(bank.size()), text);
            r.message += text;
        }
        return -14;
    }
    r.message = "拨号交易，机具交易其他错误";
    for (const auto& t : kTexts)
        if (t.code == res) r.message = t.text;
    return -1;
}

int UploadDialupResult(SaleHost& host, TxnOrderRecord& order, const DialupIdentity& id, TermTxnResult& r) {
    host.log("拨号机具上传交易结果", "信息");
    const std::string merch = WideToGbkText(order.merchantNo);
    std::string body = Slot(r, kMerch, 15);
    body.resize(15, '\0');
    for (int n : {12, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15}) {
        std::string v = Field(r, n);
        v.resize(kFieldWidth[n - 1], '\0');
        body += v;
    }
    ++r.registrationTick;  // the upload is the registration's tick plus one
    const std::string packet =
        "0233" + DialupHeader(233, r.registrationTick, "0103", id, host.localNow()) + body;
    host.progress("交易结果上传中...");
    const std::string orderGbk = WideToGbkText(order.orderNo);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const std::string serial = host.nextSerialNo();
        const std::string json = WriteJson(Request(host, order, id, serial, merch, packet));
        host.log("上传请求开始", "信息");
        std::string reply;
        const int posted = host.post(5, order.frontEndUrl, json, reply);
        host.log("上传请求结束", "信息");
        if (posted != kPostOk) {
            r.message = "上传交易结果，前置通讯错误";
            continue;
        }
        host.log("第 " + std::to_string(attempt) + " 次上传成功", "信息");
        const auto v = ParseJson(reply);
        if (!v) {
            r.message = "上传交易结果，前置返回报文格式错误";
            continue;
        }
        if (const auto rc = Member(*v, "RetCode")) {
            if (*rc != "00") {
                r.message = "上传交易结果异常：错误码" + *rc;
                continue;
            }
            r.message = "上传交易结果成功" + *rc;
        }
        const auto rsp = FromHex(MemberOrEmpty(*v, "TransDataRsp"));
        if (!rsp) {
            r.message = "上传交易结果，交易前置数据转换错误";
            continue;
        }
        const std::string& p = *rsp;
        if (CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()) != 1 ||
            p.size() < 143) {
            r.message = "上传交易结果，交易前置返回报文长度错误";
            continue;
        }
        if (p.substr(32, 4) != "0104") {
            r.message = "上传交易结果，交易前置返回报文类型出错";
            continue;
        }
        if (!OrderEchoed(p, orderGbk)) {
            r.message = "上传交易结果，返回非当前订单号";
            continue;
        }
        if (MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial) {
            r.message = "上传交易结果，前置返回流水号错误";
            continue;
        }
        if (MemberOrEmpty(*v, "CYMerchNo") != merch) {
            r.message = "上传交易结果，前置返回商户号错误";
            continue;
        }
        SetSlot(r, kAssignedTerm, 30, p.substr(84, 8));
        if (p.substr(135, 2) != "00") {
            r.message = "上传交易结果，交易前置返回报文类型出错";
            continue;
        }
        return 1;
    }
    return -1;
}

int NotifyDialupOrder(SaleHost& host, TxnOrderRecord& order, const DialupIdentity&, TermTxnResult& r) {
    host.log("订单通知开始", "信息");
    const std::string serial = host.nextSerialNo();
    const Json::Value req =
        OrderStateRequest(host, "1004", serial, order, Slot(r, kAssignedTerm, 8), OrderStatesOf(r));
    host.progress("数据处理中,请稍候...");
    host.log("拨号订单通知请求发送开始", "信息");
    std::string reply;
    const int posted = host.post(30, order.frontEndUrl, WriteJson(req), reply);
    host.log("拨号订单通知请求发送结束", "信息");
    host.progress("数据处理中,请稍候...");
    if (posted != kPostOk) {
        r.message = "订单状态通知,前置通讯错误";
        return -2;
    }
    const auto v = ParseJson(reply);
    if (!v) {
        r.message = "订单状态通知，前置返回数据格式错误";
        return -3;
    }
    const std::string rc = MemberOrEmpty(*v, "RetCode");
    if (rc != "00") {
        const auto m = Member(*v, "RetMessage");
        r.message = "订单状态通知，置返回错误：" + (m ? *m : rc);
        return -6;
    }
    if (MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial) {
        r.message = "订单状态通知,前置返回流水号错误";
        return -6;
    }
    host.log("订单通知结束", "信息");
    return 1;
}

int NotifyDialupOrderWithRetries(SaleHost& host, TxnOrderRecord& order, const DialupIdentity& id,
                                 TermTxnResult& r) {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (NotifyDialupOrder(host, order, id, r) == 1) return 1;
    return -1;
}

namespace {

int DialupFlow(SaleHost& host, TxnOrderRecord& order, const DialupArgs& args, bool isVoid) {
    auto r = std::make_unique<TermTxnResult>();
    DialupIdentity id{};
    host.resetTermTxnResult(*r);
    order.transType = isVoid ? 14 : 11;
    CopyFixed(r->TransKind, isVoid ? "DV" : "DS");
    const PadApi& pad = host.pad();
    auto fail = [&](int code) {
        if (pad.exitcomport_dpos) pad.exitcomport_dpos();
        host.setFlowState(-1);
        host.publishReplyError(order, *r);
        return code;
    };
    if (ConnectDialupTerminal(host, id, *r) != 1) return fail(-1);
    if (SendDialupRequest(host, order, id, *r) != 1) return fail(-2);
    const int run = RunDialupTransaction(host, order, id, *r);
    if (run != 1 && run != -14) return fail(-3);
    if (UploadDialupResult(host, order, id, *r) != 1) return fail(-4);
    const bool approved = Field(*r, 2) == "00";
    if ((isVoid || approved) && NotifyDialupOrderWithRetries(host, order, id, *r) != 1) return fail(-5);
    if (pad.exitcomport_dpos) pad.exitcomport_dpos();
    const std::string f15 = [&] {
        std::string s = Field(*r, 15);
        s.resize(20, '\0');
        return s;
    }();
    if (isVoid) {
        if (args.out6) std::memcpy(args.out6, r->fixed + TermTxnResult::kResultCode, 3);
        if (args.out7) *args.out7 = 3;
        if (args.out8) std::memcpy(args.out8, f15.data(), 20);
        host.progress("拨号机具交易结束");
        return 1;
    }
    host.progress("交易结束");
    if (args.out6) std::memcpy(args.out6, (Field(*r, 2) + std::string(2, '\0')).data(), 2);
    if (args.out7) *args.out7 = 2;
    if (args.out8) std::memcpy(args.out8, f15.data(), 20);
    host.log("拨号机具交易结束", "信息");
    if (approved) return 1;
    host.setFlowState(-1);
    host.publishReplyError(order, *r);
    return -2;
}

void FillOrder(SaleHost& host, TxnOrderRecord& order, const DialupArgs& args) {
    FillOrderFromCaller(host, order, args.userName, args.callerSerial, args.institutionNo, args.frontEndUrl,
                        args.sysParams);
}

}  // namespace

int RunDialupSaleWith(SaleHost& host, TxnOrderRecord& order, const DialupArgs& args) {
    return DialupFlow(host, order, args, false);
}

int RunDialupSale(SaleHost& host, const DialupArgs& args) {
    host.log("拨号消费开始", "信息");
    auto order = std::make_unique<TxnOrderRecord>();
    FillOrder(host, *order, args);
    return DialupFlow(host, *order, args, false);
}

int RunDialupVoid(SaleHost& host, const DialupArgs& args) {
    host.log("拨号消费撤销开始", "信息");
    host.preflight();
    auto order = std::make_unique<TxnOrderRecord>();
    FillOrder(host, *order, args);
    const int port = OpenStoredComPort(host, 1);
    if (host.pad().endcomport) host.pad().endcomport();
    host.log("机具串口:" + std::to_string(port), "信息");
    return DialupFlow(host, *order, args, true);
}

}  // namespace txncore::sale
