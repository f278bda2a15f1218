// The terminal steps of the prepaid road: finding the terminal, the PIN with
// its retries and the card reads of the card-in, the balance query and the
// password change.

#include <cstdlib>
#include <cstring>

#include "prepaid/flows.h"
#include "prepaid/support.h"
#include "sale/card_packet.h"
#include "sale/card_steps.h"

namespace txncore::prepaid {

namespace {

constexpr const char* kSwipePrompt = "请刷卡--》客户端操作暂时锁定，如需取消刷卡，请按POS机的“取消”键。";
constexpr const char* kRetrySwipe = "获取磁道失败，请重刷卡...";

int Number(const char* text, std::size_t n) {
    return std::atoi(std::string(text, strnlen(text, n)).c_str());
}

using TrackCommand = int (*)(int, int, int, const unsigned char*, const char*, char*, char*, char*, char*);

// Tracks of one read, wiped when the read is over.
struct TrackBuffers {
    char t1[256] = {}, t2[256] = {}, t3[256] = {}, card[64] = {};
    ~TrackBuffers() {
        explicit_bzero(t1, sizeof t1);
        explicit_bzero(t2, sizeof t2);
        explicit_bzero(t3, sizeof t3);
        explicit_bzero(card, sizeof card);
    }
};

int ReadTracks(PrepaidHost& host, TrackCommand cmd, int mode, std::int64_t amount, const TermIdentityEx& id,
               TrackBuffers& b) {
    if (!cmd) return -100;
    const std::string tag = sale::TrackKeyText(host.base());
    return cmd(mode, AmountLo(amount), AmountHi(amount), reinterpret_cast<const unsigned char*>(&id), tag.c_str(),
               b.t1, b.t2, b.t3, b.card);
}

// The tracks and card numbers into the context; false (a failed read) when
// track 2 holds no card number.
bool StoreTracks(PrepaidContext& ctx, const TrackBuffers& b) {
    SaleContext& sc = ctx.sale;
    sc.track1.assign(b.t1, strnlen(b.t1, sizeof b.t1));
    sc.track2.assign(b.t2, strnlen(b.t2, sizeof b.t2));
    sc.track3.assign(b.t3, strnlen(b.t3, sizeof b.t3));
    const std::string no = sale::CardNoFromTrack2(sc.track2);
    if (no.empty()) {
        sale::WipeCardSecrets(sc);
        return false;
    }
    CopyFixed(sc.cardNo, no);
    CopyFixed(sc.maskedCardNo, sale::MaskFirst6Last4(no));
    return true;
}

}  // namespace

int FindPrepaidTerminal(PrepaidHost& host, TxnOrderRecord&, TermIdentityEx& id, PrepaidContext& ctx) {
    sale::SaleHost& base = host.base();
    const PrepaidPad& pad = host.pad();
    base.progress("初始化机具...");
    TermIdentity info{};
    if (pad.GetTerInf && pad.GetTerInf(&info) == 1 && pad.exitcomport) pad.exitcomport();
    if (!pad.findcomport || !pad.GetTerInf) {
        base.progress("没有找到入口函数");
        ctx.sale.ErrorText = "没有找到入口函数";
        return -10;
    }
    base.log("查找串口开始", "信息");
    const int found = pad.findcomport();
    base.log("查找串口结束", "信息");
    info = TermIdentity{};
    if (found != 1 || pad.GetTerInf(&info) != 1) {
        base.progress("没有找到机具");
        ctx.sale.ErrorText = "T02 没有找到机具";
        return -1;
    }
    base.log("获取机具信息成功", "信息");
    std::memcpy(id.terminalNo, info.termNo, 8);
    std::memcpy(id.terminalType, info.type, 4);
    std::memcpy(id.softwareVersion, info.version, 4);
    id.status = 1;
    base.log("设备终端号:" + std::string(info.termNo, strnlen(info.termNo, 8)), "信息");
    base.log("设备类型:" + std::string(info.type, strnlen(info.type, 4)), "信息");
    base.log("设备版本号:" + std::string(info.version, strnlen(info.version, 4)), "信息");
    if (Number(info.type, 4) <= 3) {
        base.progress("brisko,不支持的机具类型");
        ctx.sale.ErrorText = "brisko,不支持的机具类型";
        return -1;
    }
    return 1;
}

int GetPrepaidPinWithRetries(PrepaidHost& host, TxnOrderRecord& order, PrepaidContext& ctx,
                             std::uint8_t* block) {
    sale::SaleHost& base = host.base();
    const sale::PadApi& pad = base.pad();
    const auto encrypted = host.pad().sendgetpin_Enc_new;
    base.log("输密开始", "信息");
    base.progress("请输入密码...");
    int r = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (pad.sendbeep) pad.sendbeep(1);
        base.sleepMs(800);
        if (attempt == 1) base.progress("获取个人密码失败，请尝试第二次输密");
        if (attempt == 2) base.progress("获取个人密码失败，请尝试第三次输密");
        base.log("发送输密指令开始", "信息");
        const int lo = AmountLo(order.amount), hi = AmountHi(order.amount);
        if (ctx.sale.KeyMode == 1)
            r = encrypted ? encrypted(lo, hi, block) : -100;
        else
            r = pad.sendgetpin ? pad.sendgetpin(lo, hi, block) : -100;
        base.log("发送输密指令结束", "信息");
        if (r == 1 || r == -6) break;
    }
    if (r == 1) {
        base.log("输密完成", "信息");
        return 1;
    }
    if (r == -6) {
        base.progress("用户取消输密");
        ctx.sale.ErrorText = "T09 用户取消输密";
        return -1;
    }
    base.progress("获取个人密码失败");
    ctx.sale.ErrorText = "获取个人密码失败";
    return -1;
}

int ReadPrepaidCardForCardIn(PrepaidHost& host, TxnOrderRecord& order, TermIdentityEx& id, PrepaidContext& ctx,
                             int requestKind, char* cardNoOut) {
    sale::SaleHost& base = host.base();
    ctx.noCard = false;
    ctx.requestKind = requestKind;
    base.progress(kSwipePrompt);
    // The chip-capable read where the device type says the terminal has one.
    const int head = Number(id.terminalType, 2), tail = Number(id.terminalType + 2, 2);
    const int type = Number(id.terminalType, 4), version = Number(id.softwareVersion, 4);
    const bool ic = head == 0 ? tail >= 19 : type == 2003 ? version > 8 : type == 2013;
    const TrackCommand cmd = ic ? host.pad().sendget_ICtrack : base.pad().sendgettrack;
    int r = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (base.pad().sendbeep) base.pad().sendbeep(1);
        base.sleepMs(800);
        if (attempt == 1) base.progress("刷卡失败 请尝试第二次刷卡");
        if (attempt == 2) base.progress("刷卡失败 请尝试第三次刷卡");
        base.log("发送刷卡指令开始", "信息");
        TrackBuffers b;
        r = ReadTracks(host, cmd, requestKind, order.amount, id, b);
        base.log("发送刷卡指令结束", "信息");
        if (r == 1 && !StoreTracks(ctx, b)) r = -5;
        if (r == 1) {
            const std::string no = ReadFixed(ctx.sale.cardNo);
            if (cardNoOut) {
                const std::size_t n = std::min<std::size_t>(no.size(), 31);
                std::memcpy(cardNoOut, no.data(), n);
                cardNoOut[n] = '\0';
            }
            base.showCardNumber(ReadFixed(ctx.sale.maskedCardNo));
            base.progress("请核对显示卡号是否与卡面显示是否一致（前6后4位）");
            ctx.sale.ErrorText.clear();
            break;
        }
        if (r == -7) {
            base.progress(kRetrySwipe);
            ctx.sale.ErrorText = "T46 刷卡超时间";
        } else if (r == -6) {
            base.progress("用户取消刷卡");
            ctx.sale.ErrorText = "T06 用户取消刷卡";
            break;
        } else if (r == -5) {
            base.progress(kRetrySwipe);
            ctx.sale.ErrorText = "T07 获取磁道失败";
        } else if (r == -3) {
            base.progress(kRetrySwipe);
            ctx.sale.ErrorText = "T07 刷卡返回数据长度出错";
        } else {
            base.log("刷卡其他错误：" + std::to_string(r), "警告");
        }
    }
    if (r == 1) {
        base.log("刷卡完成", "信息");
        return 1;
    }
    if (r == -2) return -2;
    base.progress(r == -6 ? "用户取消刷卡" : "刷卡失败或超过刷卡次数");
    return -1;
}

int BalanceReadMode(std::uint32_t t) {
    switch (t) {
        case 1:
            return 5;
        case 5:
        case 103:
            return 6;
        case 100:
            return 1;
        case 104:
            return 7;
        case 105:
            return 8;
        case 106:
            return 9;
        case 107:
            return 10;
        case 108:
            return 11;
        default:
            return 0;
    }
}

int SwipePrepaidCardForBalance(PrepaidHost& host, TxnOrderRecord& order, TermIdentityEx& id,
                               PrepaidContext& ctx) {
    sale::SaleHost& base = host.base();
    base.log("刷卡开始", "信息");
    const int mode = BalanceReadMode(order.transType);
    base.progress(kSwipePrompt);
    int r = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (base.pad().sendbeep) base.pad().sendbeep(1);
        base.sleepMs(800);
        base.log("发送刷卡指令开始", "信息");
        TrackBuffers b;
        r = ReadTracks(host, base.pad().sendgettrack, mode, order.amount, id, b);
        base.log("发送刷卡指令结束", "信息");
        if (r == 1 && !StoreTracks(ctx, b)) r = -5;
        if (r == 1) {
            base.showCardNumber(ReadFixed(ctx.sale.maskedCardNo));
            base.progress("请核对显示卡号是否与卡面显示是否一致（前6后4位）");
            ctx.sale.ErrorText.clear();
            break;
        }
        if (r == -7) {
            base.progress(kRetrySwipe);
            ctx.sale.ErrorText = "T46 刷卡超时间";
        } else if (r == -6) {
            base.progress("用户取消刷卡");
            ctx.sale.ErrorText = "T06 用户取消刷卡";
            break;
        } else if (r == -5 || r == -3) {
            base.progress(kRetrySwipe);
            ctx.sale.ErrorText = "T07 刷卡失败  ";
        } else {
            base.log("刷卡其他错误", "警告");
        }
    }
    if (r != 1) return -1;
    base.log("刷卡完成", "信息");
    return 1;
}

int ReadCardAndPinsForPasswordChange(PrepaidHost& host, TxnOrderRecord& order, TermIdentityEx& id,
                                     PrepaidContext& ctx) {
    sale::SaleHost& base = host.base();
    base.log("商户储值卡改密开始", "信息");
    order.amount = 0;
    TrackBuffers b;
    int r = ReadTracks(host, base.pad().sendgettrack, 15, 0, id, b);
    if (r == 1 && !StoreTracks(ctx, b)) r = -5;
    // A failed read does not end the change: the front end judges the request.
    if (r == 1) {
        base.log("刷卡成功", "信息");
    } else if (r == -7) {
        base.log("刷卡超时", "信息");
        base.progress(kRetrySwipe);
        ctx.sale.ErrorText = "刷卡超时间";
    } else if (r == -6) {
        base.log("用户取消刷卡", "信息");
        base.progress("用户取消刷卡");
        ctx.sale.ErrorText = "T06 用户取消刷卡";
    } else if (r == -5) {
        base.log("刷卡失败", "信息");
        base.progress(kRetrySwipe);
        ctx.sale.ErrorText = "T13 获取磁道失败";
    } else if (r == -3) {
        base.log("获取磁道失败", "信息");
        base.progress(kRetrySwipe);
        ctx.sale.ErrorText = "T13 刷卡返回数据长度出错";
    }
    if (GetPrepaidPinWithRetries(host, order, ctx, ctx.oldPin) != 1) return -1;
    if (GetPrepaidPinWithRetries(host, order, ctx, ctx.newPin) != 1) return -1;
    if (GetPrepaidPinWithRetries(host, order, ctx, ctx.repeatPin) != 1) return -1;
    if (std::memcmp(ctx.newPin, ctx.repeatPin, 8) != 0) {
        base.log("两次输入的密码不一样", "警告");
        base.progress("请两次输入相同密码");
        return -2;
    }
    return 1;
}

}  // namespace txncore::prepaid
