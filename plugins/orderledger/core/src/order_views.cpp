#include "orderledger/order_views.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gbk_cut.h"
#include "clientdb/client_db.h"

namespace orders {

namespace {

constexpr long kDay = 24L * 60 * 60;

// Noon of the local day of `t`, moved by `days`: day arithmetic that no
// change of the clock's offset can push into a neighbouring day.
std::time_t DayAt(std::time_t t, int days, int mday = 0) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = 12;
    tm.tm_min = tm.tm_sec = 0;
    if (mday) tm.tm_mday = mday;
    tm.tm_mday += days;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

std::string LocalDate(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

Range PeriodRange(const std::string& period, std::time_t now) {
    if (period == "本日订单") return {LocalDate(now), LocalDate(now)};
    if (period == "本周订单") {
        std::tm tm{};
        localtime_r(&now, &tm);
        const std::time_t sunday = DayAt(now, -tm.tm_wday);
        return {LocalDate(sunday), LocalDate(DayAt(sunday, 6))};
    }
    if (period == "本月订单") {
        const std::time_t first = DayAt(now, 0, 1);
        std::tm tm{};
        localtime_r(&first, &tm);
        tm.tm_mon += 1;
        tm.tm_mday = 0;  // the day before the next month's first
        tm.tm_isdst = -1;
        return {LocalDate(first), LocalDate(std::mktime(&tm))};
    }
    return {};
}

Range RecentDays(int days, std::time_t now) {
    return {LocalDate(now - (days > 1 ? days - 1 : 0) * kDay), LocalDate(now)};
}

int RefreshFilter(const std::string& payStateText) {
    if (payStateText.find("未付款") != std::string::npos) return 1;
    if (payStateText.find("已付款") != std::string::npos) return 4;
    return 0;
}

int PageCount(int orders) {
    return orders <= 0 ? 0 : orders / kPageRows + (orders % kPageRows ? 1 : 0);
}

const std::vector<std::string>& SearchFields() {
    static const std::vector<std::string> fields = {
        "订单号",     "审核状态", "付款状态", "来源方式",   "订单类型",       "付款方式",       "下单时间",
        "第三方流水", "买家姓名", "下订人",   "收货人姓名", "收货人联系方式", "收货人详细地址", "送货方式"};
    return fields;
}

const std::vector<std::string>* FieldValues(const std::string& field) {
    static const struct {
        const char* field;
        std::vector<std::string> values;
    } lists[] = {
        {"审核状态", {"未审核", "审核通过", "审核未通过", "无效订单"}},
        {"付款状态", {"已付款", "未付款", "已冲正"}},
        {"来源方式", {"安卓客户端", "苹果客户端", "PC客户端", "岚帆台网页", "岑越网商城", "第三方机构"}},
        {"订单类型",
         {"信用卡还款", "摊易收收银", "对外付款", "柜台收银", "消费撤销", "接收订单", "资金归集", "商户储值卡制卡申请",
          "网上订单", "电影票订票", "手机充值", "自助广告", "积分消费", "商户储值卡充值", "机票预订", "账单付款",
          "商户储值卡消费", "手机支付", "网关付款", "速清账", "集金匣", "备货星"}},
        {"付款方式", {"现金", "银行卡", "商户储值卡", "微信收银", "微信刷卡", "支付宝收银", "支付宝付款"}},
        {"送货方式", {"商户送货", "物流配送", "客户自提"}},
    };
    for (const auto& l : lists)
        if (field == l.field) return &l.values;
    return nullptr;
}

bool PayButtonEnabled(const clientdb::OrderListRow& row) {
    const std::string& state = row.text[clientdb::kListPayStateText];
    const std::string& type = row.text[clientdb::kListTypeText];
    if (state != "未付款" && state != "已冲正") return false;
    for (const char* never : {"速清账", "集金匣", "资金归集", "未知"})
        if (type == never) return false;
    return type != "备货星" || row.text[clientdb::kListTypeCode] == "1";
}

std::size_t FindGbk(const std::string& text, const std::string& needle) {
    return FindGbkText(text, needle);
}

OrderViews::OrderViews(std::function<std::time_t()> clock) : clock_(std::move(clock)) {}

std::string OrderViews::PageText() const {
    char text[64];
    std::snprintf(text, sizeof text, "共%d页|共%d条", view_.pages, view_.count);
    return text;
}

int OrderViews::Count(const View& v) const {
    if (!db_) return 0;
    const int n = db_->CountOrders(v.kind, v.name, v.first, v.second, v.extra);
    return n > 0 ? n : 0;
}

void OrderViews::ShowPage(int n) {
    page_ = n;
    rows_ = {};
    if (db_ && n >= 1)
        (void)db_->QueryOrders(view_.kind, view_.name, view_.first, view_.second, rows_, long(n - 1) * kPageRows,
                               view_.extra);
}

Outcome OrderViews::MakeCurrent(View v) {
    v.pages = PageCount(v.count);
    view_ = std::move(v);
    ShowPage(1);
    Outcome o;
    o.changed = true;
    return o;
}

Outcome OrderViews::ChoosePeriod(bool selected, const std::string& period) {
    if (!selected) return {kBadItem};
    View v;
    v.name = period;
    if (period != kAllOrders) {
        const Range r = PeriodRange(period, clock_());
        v.first = r.start;
        v.second = r.end;
    }
    v.count = Count(v);
    if (v.count == 0 && period != kAllOrders) return {kNoOrders};
    return MakeCurrent(std::move(v));
}

Outcome OrderViews::Search(const SearchInput& in) {
    if (!in.fieldSelected) return {kBadItem};
    if (in.field.empty()) return {kEmptyField};
    View v;
    v.kind = 1;
    v.name = in.field;
    Outcome none;
    if (in.field == kDateField) {
        v.first = in.from;
        v.second = in.to;
    } else if (FieldValues(in.field)) {
        if (!in.valueSelected) return {};
        v.first = in.value;
        none.clearValue = true;
    } else {
        if (in.text.empty()) return {in.field + kEmptyText};
        v.first = in.text;
        none.clearText = true;
    }
    v.count = Count(v);
    if (v.count == 0) {
        none.box = kNoOrders;
        return none;
    }
    return MakeCurrent(std::move(v));
}

View OrderViews::WeekView(int extra) const {
    View v;
    v.name = "本周订单";
    const Range r = PeriodRange(v.name, clock_());
    v.first = r.start;
    v.second = r.end;
    v.extra = extra;
    return v;
}

int OrderViews::ReminderCount(int extra) {
    return Count(WeekView(extra));
}

Outcome OrderViews::Reminder(int extra) {
    View v = WeekView(extra);
    v.count = Count(v);
    if (v.count == 0) return {kNoOrders};
    return MakeCurrent(std::move(v));
}

Outcome OrderViews::Refreshed(int refreshFilter) {
    View v;
    v.extra = refreshFilter;
    v.count = Count(v);
    if (v.count == 0) {
        Outcome o{kNoOrders};
        o.clearValue = true;
        return o;
    }
    return MakeCurrent(std::move(v));
}

Outcome OrderViews::First() {
    ShowPage(1);
    return {};
}

Outcome OrderViews::Previous() {
    if (page_ <= 1) return {kFirstPage};
    ShowPage(page_ - 1);
    return {};
}

Outcome OrderViews::Next() {
    if (page_ >= view_.pages) return {kLastPage};
    ShowPage(page_ + 1);
    return {};
}

Outcome OrderViews::Last() {
    if (view_.pages > 0) ShowPage(view_.pages);
    return {};
}

Outcome OrderViews::Go(const std::string& pageText) {
    const int n = std::atoi(pageText.c_str());
    if (n > view_.pages) {
        Last();
        return {kGoTooFar};
    }
    if (n < 1) return {kGoTooLow};
    ShowPage(n);
    return {};
}

void OrderViews::Reload(bool recount) {
    if (recount) {
        view_.count = Count(view_);
        view_.pages = PageCount(view_.count);
    }
    ShowPage(1);
}

}  // namespace orders
