#include "quicktill/amount_rows.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kHeaders[] = {"序号", "价格", "-数量+", "状态", "小计"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatAmount(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", value);
    return text;
}

namespace {

AmountFilterResult FilterOnce(const std::string& input) {
    if (std::atof(input.c_str()) > kMaxAmount) return {"", "单笔交易金额最大为50万元"};
    std::string text = input;
    bool seenDot = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && text.size() - i - 1 > 2) return {text.substr(0, i + 3), "输入金额格式不正确,请精确到小数点后两位"};
        if (c != '.' && !IsDigit(c)) {
            text.resize(i);
            break;
        }
        if (c == '.' && i == 0) return {"", ""};
        if (c == '.' && seenDot) {
            text.resize(i);
            break;
        }
        if (c == '.') seenDot = true;
        if (i == 1 && text[0] == '0' && c != '.') return {"0", ""};
    }
    return {text, ""};
}

}  // namespace

// The edit's change notice runs the filter again on each corrected text, so
// the text is filtered until it stands; the first hint is the one shown.
AmountFilterResult FilterAmount(const std::string& input) {
    AmountFilterResult result = FilterOnce(input);
    for (std::string last = input; result.text != last;) {
        last = result.text;
        AmountFilterResult next = FilterOnce(last);
        result.text = next.text;
        if (result.hint.empty()) result.hint = next.hint;
    }
    return result;
}

std::string CheckNewAmount(const std::string& text) {
    if (text.empty()) return "输入金额不能为空";
    std::string rest;
    for (char c : text)
        if (c != '0') rest += c;
    if (rest.empty() || rest == ".") return "输入金额不能为0,请输入正确的金额";
    return "";
}

AmountRows::AmountRows() {
    cells_.assign(kNormalGridRows, std::vector<std::string>(5));
    for (int c = 0; c < 5; ++c) cells_[0][c] = kHeaders[c];
}

int AmountRows::Column(const std::string& header) const {
    for (int c = 0; c < ColumnCount(); ++c)
        if (cells_[0][c] == header) return c;
    return -1;
}

std::string AmountRows::Cell(int row, const std::string& header) const {
    const int c = Column(header);
    if (c < 0 || row < 0 || row >= RowCount()) return "";
    return cells_[row][c];
}

void AmountRows::SetCell(int row, const std::string& header, const std::string& text) {
    const int c = Column(header);
    if (c >= 0 && row > 0 && row < RowCount()) cells_[row][c] = text;
}

void AmountRows::Select(int row) {
    if (row >= 1 && row < RowCount()) selected_ = row;
}

void AmountRows::MoveSelection(int delta) { Select(selected_ + delta); }

void AmountRows::Add(double amount) {
    if (Full()) return;
    if (!cells_.back()[Column("序号")].empty() || nextRow_ >= RowCount())
        cells_.emplace_back(ColumnCount());
    const std::string text = FormatAmount(amount);
    SetCell(nextRow_, "序号", std::to_string(nextRow_));
    SetCell(nextRow_, "价格", text);
    SetCell(nextRow_, "-数量+", "1");
    SetCell(nextRow_, "状态", "待售");
    SetCell(nextRow_, "小计", text);
    selected_ = nextRow_;
    ++nextRow_;
}

void AmountRows::RecalcRowSubtotal(int row) {
    const double price = std::atof(Cell(row, "价格").c_str());
    const long quantity = std::atol(Cell(row, "-数量+").c_str());
    SetCell(row, "小计", FormatAmount(price * double(quantity)));
}

bool AmountRows::Increase() {
    const std::string q = Cell(selected_, "-数量+");
    if (q.empty()) return false;
    const long n = std::atol(q.c_str());
    if (n >= kMaxQuantity) return false;
    SetCell(selected_, "-数量+", std::to_string(n + 1));
    RecalcRowSubtotal(selected_);
    return true;
}

bool AmountRows::Decrease() {
    const std::string q = Cell(selected_, "-数量+");
    if (q.empty()) return false;
    const long n = std::atol(q.c_str());
    if (n <= 1) return false;
    SetCell(selected_, "-数量+", std::to_string(n - 1));
    RecalcRowSubtotal(selected_);
    return true;
}

bool AmountRows::DeleteSelected() {
    const std::string number = Cell(selected_, "序号");
    if (number.empty() || number == "序号") return false;
    cells_.erase(cells_.begin() + selected_);
    --nextRow_;
    for (int r = selected_; r < RowCount() && !Cell(r, "序号").empty(); ++r)
        SetCell(r, "序号", std::to_string(std::atoi(Cell(r, "序号").c_str()) - 1));
    if (RowCount() < MinRows()) cells_.emplace_back(ColumnCount());
    if (selected_ >= nextRow_ && selected_ > 1) --selected_;
    return true;
}

void AmountRows::Reset() {
    while (!Cell(1, "序号").empty()) {
        selected_ = 1;
        DeleteSelected();
    }
    selected_ = 1;
}

double AmountRows::Total() const {
    double sum = 0;
    for (int r = 1; r < RowCount(); ++r) {
        const std::string s = Cell(r, "小计");
        if (s.empty()) break;
        sum += std::atof(s.c_str());
    }
    return sum;
}

void AmountRows::SetMaximized(bool maximized) {
    maximized_ = maximized;
    if (maximized) {
        while (RowCount() < kMaximizedGridRows) cells_.emplace_back(ColumnCount());
    } else {
        while (RowCount() > kNormalGridRows && Cell(RowCount() - 1, "序号").empty()) cells_.pop_back();
    }
}
