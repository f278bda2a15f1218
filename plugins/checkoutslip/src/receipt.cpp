#include "checkoutslip/receipt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/local_time.h"
#include "checkoutslip/host_parameters.h"
#include "clientdb/client_db.h"
#include "platform/module.h"

std::string RightAligned32(const std::string& label, const std::string& amount) {
    const std::string text = label + amount;
    if (text.size() >= 32) return text;
    return std::string(32 - text.size(), ' ') + text;
}

std::string BuildPlainReceipt(const PlainReceipt& r) {
    const std::string stars(32, '*');
    std::string t;
    t += "        " + r.merchName + "\n";
    t += "收银员：" + r.userName + "\n";
    t += "单号：" + r.orderNumber + "\n";
    t += "日期：" + r.date + "\n";
    t += stars + "\n";
    t += "商品名称 数量    单价       金额\n";
    t += r.goodsText;
    t += stars + "\n";
    t += RightAligned32("合计 RMB：", r.total) + "\n";
    t += RightAligned32("共收 RMB：", r.total) + "\n";
    t += (r.isCash ? RightAligned32("实收 RMB：", r.received) : std::string()) + "\n";
    t += (r.isCash ? RightAligned32("找零 RMB：", r.change) : std::string()) + "\n";
    t += "    谢谢惠顾　欢迎下次光临\n";
    t += "\n\n\n\n\n";
    return t;
}

bool PrintPlainReceipt(const std::string& orderNumber, const std::string& total, bool isCash,
                       const std::string& received, const std::string& change) {
    const HostParameters& p = Params();
    return PrintPlainReceiptWith(p.hostContext, p.storePath, p.paymentLibrary, orderNumber, total, isCash, received,
                                 change);
}

std::optional<std::string> ReadOrderGoodsText(const std::string& storePath, const std::string& orderNumber) {
    CClientDb store;
    std::string goods;
    if (!store.Open(storePath) || store.GetOrderGoodsText(orderNumber, goods) != 0) return std::nullopt;
    return goods;
}

bool PrintPlainReceiptWith(const HostContext* ctx, const std::string& storePath, void* paymentLibrary,
                           const std::string& orderNumber, const std::string& total, bool isCash,
                           const std::string& received, const std::string& change) {
    const std::optional<std::string> goods = ReadOrderGoodsText(storePath, orderNumber);
    if (!goods) return false;  // a ticket without its goods would pass for a complete one
    PrintPlainReceiptOfGoods(ctx, paymentLibrary, orderNumber, *goods, total, isCash, received, change);
    return true;
}

void PrintPlainReceiptOfGoods(const HostContext* ctx, void* paymentLibrary, const std::string& orderNumber,
                              const std::string& goodsText, const std::string& total, bool isCash,
                              const std::string& received, const std::string& change) {
    PlainReceipt r;
    if (ctx) {
        r.merchName = ctx->m_strMerchName;
        r.userName = ctx->m_strUserId;
    }
    r.orderNumber = orderNumber;
    const LocalTime now = NowLocal();
    char date[32];
    std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    r.date = date;
    r.goodsText = goodsText;
    r.total = total;
    r.isCash = isCash;
    r.received = received;
    r.change = change;
    const std::string text = BuildPlainReceipt(r);
    if (auto print = reinterpret_cast<PfnPrintTicket>(platform::FindExport(paymentLibrary, "do_briskodpos_printticket")))
        (void)print(text.c_str());
}

void StoreT0Answer(const std::string& a, HostContext& ctx) {
    // Fields at fixed places, two texts with their own lengths: every read is
    // bounded by the answer (a length that runs past it gives an empty field).
    auto field = [&](std::size_t pos, std::size_t len) -> std::string {
        if (pos >= a.size() || len > a.size() - pos) return {};
        return a.substr(pos, len);
    };
    auto yuan = [](const std::string& fen) {
        char out[32];
        std::snprintf(out, sizeof out, "%.2lf", std::atof(fen.c_str()) / 100.0);
        return std::string(out);
    };
    ctx.m_bT0Enabled = field(0, 1) == "1";
    ctx.m_strT0Info[0] = yuan(field(1, 12));
    ctx.m_strT0Info[1] = yuan(field(13, 12));
    const std::string nText = field(25, 3);
    const std::size_t n = std::size_t(std::strtoul(nText.c_str(), nullptr, 10));
    ctx.m_strT0Info[3] = nText;
    ctx.m_strT0Info[4] = field(28, n);
    ctx.m_strT0Info[2] = field(28 + n, 2);
    const std::string mText = field(30 + n, 3);
    const std::size_t m = std::size_t(std::strtoul(mText.c_str(), nullptr, 10));
    ctx.m_strT0Info[5] = mText;
    ctx.m_strT0FeeTip = field(33 + n, m);
    ctx.m_strT0Channel = field(33 + n + m, 2);
}

int QueryT0InfoText(void* paymentLibrary, const std::string& amount) {
    HostContext* ctx = Params().hostContext;
    if (!ctx || !ctx->m_bT0Enabled || ctx->m_strTermNo.empty()) return 1;
    auto query = reinterpret_cast<PfnT0Query>(platform::FindExport(paymentLibrary, "do_T0Query"));
    if (!query) return 1;
    char out[1024] = {};
    const int rc = query(ctx->m_strMerchNo.c_str(), ctx->m_strTermNo.c_str(), amount.c_str(), ctx->m_strUrl.c_str(),
                         out);
    out[sizeof out - 1] = '\0';
    if (rc != 0) {
        WriteLog("T+0相关信息获取失败", out);
        return 1;
    }
    WriteLog("T+0相关信息", out);
    StoreT0Answer(out, *ctx);
    return 0;
}
