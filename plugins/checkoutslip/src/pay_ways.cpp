#include "checkoutslip/pay_ways.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

const std::array<PayWayRow, 8> kPayWayRows{{
    {kPageBank, 6, "BankPay", 2123, 2124, 2125, 2004, "vk15", "sk15", 2, 0x71, "银行卡支付("},
    {kPageCash, 9, "CashPay", 2112, 2114, 2115, 2005, "vk14", "sk14", 1, 0x70, "现金支付("},
    {kPageMember, 7, "VIPPay", 2080, 2081, 2082, 2006, "vk16", "sk16", 3, 0x72, "银翼速递支付("},
    {kPagePrepaidChooser, 10, "StoredvaluePay", 2102, 2103, 2104, 0, "", "", 4, 0, "商户储值卡有卡支付("},
    {kPagePrepaidLookup, 14, "StoredvalueNocardPay", 2102, 2103, 2093, 2008, "nostoredvaluevk", "nostoredvaluesk", 5,
     0x73, "会员卡支付("},
    {kPageWallet, 8, "QSHOUYINPay", 2099, 2097, 2098, 2009, "qshouyinvk", "qshouyinsk", 6, 0x75, "晴帆台("},
    {kPageWeChat, 16, "WeiXinPay", 2134, 2136, 2135, 2007, "weixinvk", "weixinsk", 8, 0x77, "微信支付("},
    {kPageAlipay, 17, "AliPay", 2139, 2141, 2140, 2136, "alipayvk", "alipaysk", 9, 0x78, "支付宝支付("},
}};

const PayWayRow* RowOfPage(int pageId) {
    for (const auto& r : kPayWayRows)
        if (r.pageId == pageId) return &r;
    return nullptr;
}

const PayWayRow* RowOfCode(int code) {
    for (const auto& r : kPayWayRows)
        if (r.popupCode == code) return &r;
    return nullptr;
}

std::vector<PayWayRecord> BuildPayWayRecords(const std::function<std::string(const char*)>& countOf, int limitFlag,
                                             int entryCode, const std::function<std::string(int)>& keyText) {
    auto count = [&](const char* key) {
        const std::string t = countOf(key);
        return t.empty() ? -1 : std::atoi(t.c_str());
    };
    std::vector<PayWayRecord> out;
    for (const auto& row : kPayWayRows) {
        PayWayRecord r;
        r.count = count(row.payCountKey);
        const bool limited = limitFlag == 0;
        switch (row.pageId) {
            case kPageCash: r.shown = r.count != -1; break;
            case kPagePrepaidChooser: r.shown = 0; break;
            case kPagePrepaidLookup:
                r.shown = (count("StoredvaluePay") != -1 || r.count != -1) && entryCode != 4;
                break;
            default: r.shown = r.count != -1 && !limited; break;
        }
        r.image = row.normalImage;
        r.pageId = row.pageId;
        r.label = std::string(row.labelPrefix) + keyText(row.pageId) + ")";
        out.push_back(r);
    }
    return out;
}

std::vector<PayWayRecord> ArrangeTabs(const std::vector<PayWayRecord>& records,
                                      const std::function<void(const char*)>& log) {
    std::vector<PayWayRecord> shown;
    for (const auto& r : records)
        if (r.shown) shown.push_back(r);
    std::vector<PayWayRecord> tabs;
    for (std::size_t p = 0; p < shown.size(); ++p) {
        for (std::size_t q = p + 1; q < shown.size(); ++q)
            if (shown[q].count > shown[p].count) std::swap(shown[p], shown[q]);
        tabs.push_back(shown[p]);
    }
    if (!tabs.empty()) {
        if (const PayWayRow* row = RowOfPage(tabs[0].pageId)) tabs[0].image = row->selectedImage;
    }
    static const char* const kDropped[] = {"包含5支付方式剔除其他支付方式", "包含6种支付方式剔除其他支付方式",
                                           "包含7种支付方式剔除其他支付方式", "包含8种支付方式剔除其他支付方式"};
    static const char* const kFilled[] = {"只有1种支付方式增加3个默认图片", "只有2种支付方式增加2个默认图片",
                                          "只有3种支付方式增加1个默认图片"};
    const std::size_t n = tabs.size();
    if (n > 4) {
        log(kDropped[n - 5]);
        tabs.resize(4);
    } else if (n >= 1 && n < 4) {
        log(kFilled[n - 1]);
        PayWayRecord placeholder;
        placeholder.count = 0;
        placeholder.shown = 1;
        placeholder.image = kPlaceholderImage;
        while (tabs.size() < 4) tabs.push_back(placeholder);
    }
    return tabs;
}

std::string SubtotalFen12(const std::string& subtotal) {
    const auto point = subtotal.find('.');
    std::string digits;
    if (point != std::string::npos) digits = subtotal.substr(0, point) + subtotal.substr(point + 1, 2);
    if (digits.size() > 12) digits = digits.substr(digits.size() - 12);
    return std::string(12 - digits.size(), '0') + digits;
}

RewriteResult RewriteTotalPrice(const std::string& message, const std::string& subtotal) {
    static const std::string kKey = "TotalPrice";
    const auto at = message.find(kKey);
    if (at == std::string::npos) return {message, false};
    const std::size_t start = at + kKey.size() + 3;
    if (start + 12 > message.size() ||
        !std::all_of(message.begin() + long(start), message.begin() + long(start + 12),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        (start + 12 < message.size() && std::isdigit(static_cast<unsigned char>(message[start + 12]))))
        return {message, false};
    std::string out = message;
    out.replace(start, 12, SubtotalFen12(subtotal));
    return {out, true};
}

const std::array<MorePayWayEntry, 16> kMorePayWayEntries{{
    {0, 1, "银行卡"},
    {1, 6, "网络收银机"},
    {1, 7, "银翼速递"},
    {1, 8, "晴帆台"},
    {0, 2, "现金"},
    {2, 9, "现金"},
    {0, 3, "会员卡"},
    {3, 14, "商户储值卡支付"},
    {0, 4, "在线支付"},
    {4, 11, "银联支付"},
    {4, 12, "广发银行"},
    {4, 13, "民生银行"},
    {0, 5, "无卡支付"},
    {5, 15, "无卡支付(银行)"},
    {5, 16, "微信支付"},
    {5, 17, "支付宝支付"},
}};

void EnablePopupCode(std::array<bool, 16>& enabled, int code) {
    for (std::size_t i = 0; i < kMorePayWayEntries.size(); ++i) {
        if (kMorePayWayEntries[i].code != code) continue;
        enabled[i] = true;
        const int parent = kMorePayWayEntries[i].parentCode;
        for (std::size_t j = 0; j < kMorePayWayEntries.size(); ++j)
            if (kMorePayWayEntries[j].code == parent) {
                enabled[j] = true;
                break;
            }
        return;
    }
}

std::string PopupTip(int code, int entryCode, int limitFlag) {
    std::string tip;
    static const int kKnown[] = {6, 7, 8, 9, 10, 14, 16, 17};
    if (std::find(std::begin(kKnown), std::end(kKnown), code) == std::end(kKnown)) tip = "暂无权限使用";
    if (entryCode == 4 && (code == 10 || code == 14)) tip = "不能使用该方式";
    if (limitFlag == 0 && (code == 6 || code == 7 || code == 8)) tip = "不能使用该方式";
    return tip;
}

bool ChoiceRefused(int code, int entryCode, int limitFlag) {
    if (limitFlag == 0 && (code == 6 || code == 7 || code == 8 || code == 16 || code == 17)) return true;
    if (entryCode == 4 && code == 14) return true;
    static const int kChoosable[] = {6, 7, 8, 9, 14, 16, 17};
    return std::find(std::begin(kChoosable), std::end(kChoosable), code) == std::end(kChoosable);
}
