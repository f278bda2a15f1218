#include "sale/card_steps.h"

#include <cstring>

namespace txncore::sale {

namespace {

std::int32_t Lo(std::int64_t a) {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(a) & 0xFFFFFFFFu);
}
std::int32_t Hi(std::int64_t a) {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(a) >> 32);
}

std::string KeyText(SaleHost& host, const char* row, const char* shipped) {
    const std::string v = host.readParam(row);
    bool ok = v.size() == 10;
    for (std::size_t i = 0; ok && i < 10; ++i)
        ok = i < 2 ? (v[i] >= 'A' && v[i] <= 'Z') : (v[i] >= '0' && v[i] <= '9');
    return ok ? v : std::string(shipped);
}

enum class Swipe { Enc, Plain, Ic };

int SwipeLoop(Swipe kind, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    const PadApi& pad = host.pad();
    if (kind == Swipe::Ic && !pad.sendgettrack_IC) return -1;
    if (kind != Swipe::Enc) host.log("tellix刷卡开始", "信息");
    host.progress("请刷卡--》客户端操作暂时锁定，如需取消刷卡，请按POS机的“取消”键。");
    const int mode = CardReadMode(order.transType);
    const std::string control = TrackKeyText(host);
    const auto* km = reinterpret_cast<const unsigned char*>(&id);
    int r = 0;
    std::string masked;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (pad.sendbeep) pad.sendbeep(1);
        host.sleepMs(800);
        if (attempt == 1) host.progress("刷卡失败 请尝试第二次刷卡");
        if (attempt == 2) host.progress("刷卡失败 请尝试第三次刷卡");
        char t1[256] = {}, t2[256] = {}, t3[256] = {}, card[64] = {}, medium = 0;
        if (kind == Swipe::Enc) {
            host.log("全加密刷卡指令开始", "信息");
            r = pad.sendgettrack_Enc
                    ? pad.sendgettrack_Enc(mode, Lo(order.amount), Hi(order.amount), nullptr, card)
                    : -100;
            host.log("全加密刷卡指令结束", "信息");
            if (r == 1) masked.assign(card, strnlen(card, 25));
        } else {
            host.log("刷卡指令发送", "信息");
            if (kind == Swipe::Plain)
                r = pad.sendgettrack ? pad.sendgettrack(mode, Lo(order.amount), Hi(order.amount), km,
                                                        control.c_str(), t1, t2, t3, card)
                                     : -100;
            else
                r = pad.sendgettrack_IC(mode, Lo(order.amount), Hi(order.amount), km, control.c_str(), t1, t2,
                                        t3, &medium, card);
            host.log("刷卡指令结束", "信息");
            if (r == 1) {
                ctx.track1.assign(t1, strnlen(t1, sizeof t1));
                ctx.track2.assign(t2, strnlen(t2, sizeof t2));
                ctx.track3.assign(t3, strnlen(t3, sizeof t3));
                const std::string no = CardNoFromTrack2(ctx.track2);
                if (no.empty()) {
                    // A track 2 without a usable card number is a failed read.
                    WipeCardSecrets(ctx);
                    r = -5;
                } else {
                    CopyFixed(ctx.cardNo, no);
                    masked = MaskFirst6Last4(no);
                    CopyFixed(ctx.maskedCardNo, masked);
                    if (kind == Swipe::Ic) ctx.cardMedium = medium;
                }
            }
            explicit_bzero(t1, sizeof t1);
            explicit_bzero(t2, sizeof t2);
            explicit_bzero(t3, sizeof t3);
            explicit_bzero(card, sizeof card);
        }
        if (r == 1) {
            ctx.ErrorText.clear();
            host.log("刷卡成功", "信息");
            host.showCardNumber(masked);
            host.progress("请核对显示卡号是否与卡面显示是否一致（前6后4位）");
            break;
        }
        switch (r) {
            case -7:
                host.progress("获取磁道失败，请重刷卡..."), ctx.ErrorText = "T46 刷卡超时间";
                break;
            case -6:
                host.progress("用户取消刷卡"), ctx.ErrorText = "T06 用户取消刷卡";
                break;
            case -5:
                host.progress("获取磁道失败，请重刷卡..."), ctx.ErrorText = "T13 获取磁道失败";
                break;
            case -3:
                host.progress("T13 刷卡返回超时"), ctx.ErrorText = "T13 刷卡返回超时";
                break;
            default:
                if (kind == Swipe::Enc) host.log("刷卡其他错误", "警告");
                break;
        }
        if (r == -6 || r == -3) break;
    }
    if (r != 1) return -1;
    host.log("刷卡完成", "信息");
    return 1;
}

int PinLoop(bool enc, SaleHost& host, TxnOrderRecord& order, SaleContext& ctx) {
    const PadApi& pad = host.pad();
    host.progress("请输入密码...");
    if (enc) host.log("全加密输密开始", "信息");
    int r = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (pad.sendbeep) pad.sendbeep(1);
        host.sleepMs(800);
        if (attempt == 1) host.progress("获取个人密码失败，请尝试第二次输密");
        if (attempt == 2) host.progress("获取个人密码失败，请尝试第三次输密");
        if (enc) {
            host.log("获取密码指令开始", "信息");
            r = pad.sendgetpin_Enc ? pad.sendgetpin_Enc(Lo(order.amount), Hi(order.amount)) : -100;
            host.log("获取密码指令结束", "信息");
        } else {
            host.log("输密指令发送", "信息");
            r = pad.sendgetpin ? pad.sendgetpin(Lo(order.amount), Hi(order.amount), ctx.pinBlock) : -100;
            host.log("输密指令结束", "信息");
        }
        if (r == 1 || r == -6) break;
        if (enc && attempt < 2) host.log("输密失败", "警告");
    }
    if (r == 1) return 1;
    if (r == -6) {
        host.progress("用户取消输密");
        ctx.ErrorText = "T09 用户取消输密";
    } else {
        host.progress("获取个人密码失败");
        ctx.ErrorText = "T11 获取个人密码失败";
    }
    return -1;
}

}  // namespace

std::string TrackKeyText(SaleHost& host) {
    // One text for every card read. A store from before kept the pass-through
    // road's in "TckKey": read once, it moves to the one row.
    if (host.readParam(kTrackKeyRow).empty()) {
        const std::string old = host.readParam(kOldTrackKeyRow);
        if (!old.empty()) {
            host.writeParam(kTrackKeyRow, old);
            host.writeParam(kOldTrackKeyRow, "");
        }
    }
    return KeyText(host, kTrackKeyRow, kTrackKeyDefault);
}

std::string InputKeyText(SaleHost& host) {
    return KeyText(host, "InputKey", "IK20150601");
}

int CardReadMode(std::uint32_t t) {
    return t == 1 ? 5 : t == 5 ? 6 : 0;
}

std::string CardNoFromTrack2(const std::string& track2) {
    const auto eq = track2.rfind('=');
    if (track2.size() < 3 || eq == std::string::npos || eq < 2) return {};
    std::string no = track2.substr(2, eq - 2);
    if (no.size() > 24) no.resize(24);
    return no;
}

std::string MaskFirst6Last4(const std::string& cardNo) {
    std::string s = cardNo.substr(0, 24);
    for (std::size_t i = 6; i + 4 < s.size(); ++i) s[i] = '*';
    return s;
}

void CardReadWorker(SaleHost& host, CardReadJob& job) {
    job.busy.store(true);
    const PadApi& pad = host.pad();
    const std::string control = TrackKeyText(host);
    const int r = pad.sendgettrack && job.identity
                      ? pad.sendgettrack(job.mode, Lo(job.amount), Hi(job.amount),
                                         reinterpret_cast<const unsigned char*>(job.identity),
                                         control.c_str(), job.track1, job.track2, job.track3, job.cardNo)
                      : -2;
    job.result.store(r, std::memory_order_relaxed);
    job.busy.store(false, std::memory_order_release);
}

void WipeCardSecrets(SaleContext& ctx) {
    for (std::string* t : {&ctx.track1, &ctx.track2, &ctx.track3}) {
        explicit_bzero(t->data(), t->size());
        t->clear();
    }
    explicit_bzero(ctx.pinBlock, sizeof ctx.pinBlock);
}

int CardSwipeEncWithRetries(SaleHost& h, TxnOrderRecord& o, const TermIdentityEx& id, SaleContext& c) {
    return SwipeLoop(Swipe::Enc, h, o, id, c);
}
int CardSwipeWithRetries(SaleHost& h, TxnOrderRecord& o, const TermIdentityEx& id, SaleContext& c) {
    return SwipeLoop(Swipe::Plain, h, o, id, c);
}
int CardSwipeIcWithRetries(SaleHost& h, TxnOrderRecord& o, const TermIdentityEx& id, SaleContext& c) {
    return SwipeLoop(Swipe::Ic, h, o, id, c);
}
int GetPinEncWithRetries(SaleHost& h, TxnOrderRecord& o, const TermIdentityEx&, SaleContext& c) {
    return PinLoop(true, h, o, c);
}
int GetPinWithRetries(SaleHost& h, TxnOrderRecord& o, const TermIdentityEx&, SaleContext& c) {
    return PinLoop(false, h, o, c);
}

int ReadIcCardData(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx&, SaleContext& ctx) {
    if (ctx.cardMedium != '1') return 0;
    const PadApi& pad = host.pad();
    if (!pad.sendgetICdata) return -2;
    unsigned char head[3] = {}, data[1024] = {};
    int len = 0;
    if (pad.sendgetICdata(CardReadMode(order.transType), head, &len, data) == 1 && len >= 0 &&
        len <= static_cast<int>(sizeof data)) {
        std::memcpy(ctx.icHead, head, 3);
        ctx.icDataLength = len;
        std::memcpy(ctx.icData, data, static_cast<std::size_t>(len));
        return 1;
    }
    host.log("获取ic数据失败", "信息");
    host.progress("获取ic卡数据失败");
    ctx.ErrorText = "获取ic卡数据失败";
    return -3;
}

int FinishIcTransaction(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx&, SaleContext& ctx) {
    if (ctx.cardMedium != '1') return -1;
    const PadApi& pad = host.pad();
    if (!pad.sendgettrack_IC_finish) return -2;
    const int len = ctx.icDataLength < 0 ? 0 : std::min<int>(ctx.icDataLength, sizeof ctx.icData);
    const int r = pad.sendgettrack_IC_finish(CardReadMode(order.transType), ctx.icHead, len, ctx.icData);
    if (r == 1) {
        host.log("ic返回成功交易", "信息");
        return 1;
    }
    host.log("ic返回失败", "信息");
    const char* text = r == -5 ? "联机返回数据异常" : "ic卡已提前拔出,交易失败";
    host.progress(text);
    host.log(text, "信息");
    ctx.ErrorText = text;
    host.addIcResult(ReadFixed(ctx.outOrderNo), "失败", text);
    return r == -5 ? -5 : -6;
}

int TerminalInputErrorText(SaleHost& host, int result) {
    switch (result) {
        case 0:
            host.progress("POS不支持此指令");
            break;
        case -1:
            host.progress("指令参数有误");
            break;
        case -2:
            host.progress("串口没有找到，请重新拔插USB并重启岚帆台软件");
            break;
        case -3:
            host.progress("客户输入超时");
            break;
        case -4:
            host.progress("客户取消输入");
            break;
        case -5:
            host.progress("其他错误");
            break;
        default:
            break;
    }
    return 1;
}

int CollectLargeAmountIdentity(SaleHost& host, int& flag, std::uint8_t keyMode, const TermIdentityEx* id,
                               SaleContext* ctx, const std::uint8_t* feature) {
    if (flag < 0 || !id || !ctx || !feature) return -1;
    auto none = [&] {
        ctx->customFlag = 0;
        ctx->customLength = 0;
        std::memset(ctx->customData, 0, sizeof ctx->customData);
        return 1;
    };
    if (flag == 0) return none();
    const bool enc = keyMode == 1;
    if (!(feature[1] & (enc ? 0x02 : 0x01))) return none();
    ctx->customFlag = 1;
    std::string pack;
    if (enc) {
        char head[8];
        std::snprintf(head, sizeof head, "%05d", flag % 100000);
        pack = head;
    } else {
        pack.push_back(static_cast<char>(flag & 0xFF));
        pack.push_back('\0');
    }
    static const struct {
        const char* shownEnc;
        const char* shownPlain;
        const char* promptEnc;
        const char* promptPlain;
        int max;
        const char* timeout;
        const char* cancel;
        const char* other;
    } kItems[] = {
        {"输入身份证后6位", "输入身份证后6位", "输入身份证后6位：", "输入身份证后6位：", 6,
         "T46,请求身份证输入超时", "T48,用户取消身份证输入", "T47,请求身份证输入其他错误"},
        {"输入手机号码", "请输入手机号码", "输入手机号码：", "请输入手机号码：", 11, "T49,请求手机号输入超时",
         "T51,用户取消手机号输入", "T50,请求手机号输入其他错误"},
        {"请输入姓名", "请输入姓名", "请输入姓名：", "请输入姓名：", 0, "T52,请求姓名输入超时",
         "T54,用户取消姓名输入", "T53,请求姓名输入其他错误"},
    };
    const PadApi& pad = host.pad();
    const std::string control = InputKeyText(host);
    for (int index = 0; index < 3; ++index) {
        if (!(flag & (1 << index))) continue;
        const auto& item = kItems[index];
        host.progress(enc ? item.shownEnc : item.shownPlain);
        const std::string prompt = enc ? item.promptEnc : item.promptPlain;
        int r;
        std::string entered;
        char code[8];
        std::snprintf(code, sizeof code, "|Z%dxxx", index);
        if (enc) {
            r = pad.SendGetOtherInfo_Enc
                    ? pad.SendGetOtherInfo_Enc(prompt.c_str(), static_cast<int>(prompt.size()), "02", code,
                                               item.max)
                    : 0;
        } else {
            char out[260] = {};
            r = pad.SendGetOtherInfo ? pad.SendGetOtherInfo(prompt.c_str(), static_cast<int>(prompt.size()),
                                                            reinterpret_cast<const unsigned char*>(id),
                                                            control.c_str(), item.max, out)
                                     : 0;
            entered.assign(out, strnlen(out, 256));
            explicit_bzero(out, sizeof out);
        }
        TerminalInputErrorText(host, r);
        if (r != 1) {
            const char* t = r == -3 ? item.timeout : r == -4 ? item.cancel : item.other;
            host.progress(t);
            ctx->ErrorText = t;
            return -2;
        }
        if (enc) {
            pack += code;
        } else {
            if (entered.size() > 99) entered.resize(99);
            char len[4];
            std::snprintf(len, sizeof len, "%02zu", entered.size());
            pack += len + entered;
        }
    }
    if (pack.size() > sizeof ctx->customData) pack.resize(sizeof ctx->customData);
    std::memset(ctx->customData, 0, sizeof ctx->customData);
    std::memcpy(ctx->customData, pack.data(), pack.size());
    ctx->customLength = static_cast<std::int32_t>(pack.size());
    return 1;
}

}  // namespace txncore::sale
