#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "clientdb/records.h"

namespace clientdb {
class CClientDb;
}

namespace orders {

inline constexpr int kPageRows = 11;

inline constexpr const char* kAllOrders = "所有订单";
inline constexpr const char* kNoOrders = "没有您要查找的订单";
inline constexpr const char* kBadItem = "搜索项输入有误，请确认后再输入";
inline constexpr const char* kBadChoice = "您输入的搜索选项有误，请确认后在输入";
inline constexpr const char* kEmptyField = "搜索项不能为空，请确认后再输入";
inline constexpr const char* kEmptyText = "不能为空, 请确认后再输入";
inline constexpr const char* kFirstPage = "已经是首页";
inline constexpr const char* kLastPage = "已经是尾页";
inline constexpr const char* kGoTooFar = "输入的页码大于总页数,显示为尾页数据";
inline constexpr const char* kGoTooLow = "不能输入小于1的数";
inline constexpr const char* kBoxCaption = "岚帆台温馨提示";

// The local date of a moment as "%Y-%m-%d".
std::string LocalDate(std::time_t t);

struct Range {
    std::string start, end;
};
// "本日订单", "本周订单" (Sunday to Saturday), "本月订单"; empty for others.
Range PeriodRange(const std::string& period, std::time_t now);
// The refresh dialog's "N天内订单": today and N - 1 days of 24 hours back.
Range RecentDays(int days, std::time_t now);
// The days of the refresh dialog's period entries, in the list's order.
inline constexpr int kRecentDays[] = {1, 3, 5, 7, 15, 30};
// The extra filter of the view a refresh makes from its pay-state text.
int RefreshFilter(const std::string& payStateText);

int PageCount(int orders);

// The order list's search fields, in the list's order, and the values of the
// coded ones (null for a text field and for "下单时间").
const std::vector<std::string>& SearchFields();
const std::vector<std::string>* FieldValues(const std::string& field);
inline constexpr const char* kDateField = "下单时间";

// Whether a row's pay button can be pressed.
bool PayButtonEnabled(const clientdb::OrderListRow& row);

// The first byte position of `needle` in `text` that starts on a character
// of the GBK text (a trail byte never starts a match); npos when none.
std::size_t FindGbk(const std::string& text, const std::string& needle);

// What a view of the order list is: a period (kind 0) or a search (kind 1),
// with the extra filter (0 none, 1 unpaid, 2 unaudited, 4 paid).
struct View {
    int kind = 0;
    std::string name = kAllOrders;
    std::string first, second;
    int extra = 0;
    int count = 0;
    int pages = 0;
};

// The search bar as the window reads it.
struct SearchInput {
    bool fieldSelected = false;
    std::string field;
    std::string text;          // the search text
    bool valueSelected = false;
    std::string value;         // the chosen entry of a coded field
    std::string from, to;      // the pickers, "%Y-%m-%d"
};

// A step's answer: the box to show and what the window empties.
struct Outcome {
    std::string box;
    bool clearText = false;
    bool clearValue = false;
    bool changed = false;  // a new page is shown
};

// The views, searches and paging of the order list without its window: the
// current view, the page shown and its rows, over a store the window opens.
class OrderViews {
public:
    explicit OrderViews(std::function<std::time_t()> clock = [] { return std::time(nullptr); });

    // The store is the window's; null while it is closed (counts then are 0).
    void SetStore(clientdb::CClientDb* db) { db_ = db; }

    const View& view() const { return view_; }
    int page() const { return page_; }
    const clientdb::OrderListPage& rows() const { return rows_; }
    // "共%d页|共%d条"
    std::string PageText() const;

    Outcome ChoosePeriod(bool selected, const std::string& period);
    Outcome Search(const SearchInput& in);
    // A click on a reminder count: 1 unpaid, 2 unaudited, this week.
    Outcome Reminder(int extra);
    int ReminderCount(int extra);
    // After the manual refresh: all orders with its pay-state filter.
    Outcome Refreshed(int refreshFilter);

    Outcome First();
    Outcome Previous();
    Outcome Next();
    Outcome Last();
    Outcome Go(const std::string& pageText);
    // Page 1 of the current view again; `recount` also counts it anew.
    void Reload(bool recount);

private:
    int Count(const View& v) const;
    View WeekView(int extra) const;
    void ShowPage(int n);
    Outcome MakeCurrent(View v);

    std::function<std::time_t()> clock_;
    clientdb::CClientDb* db_ = nullptr;
    View view_;
    int page_ = 0;
    clientdb::OrderListPage rows_{};
};

}  // namespace orders
