#include "expodesk/booth_lists.h"

#include <cstdio>
#include <cstdlib>

#include "base/gbk_cut.h"

CellGrid::CellGrid(std::vector<std::string> header, int rows) {
    cells_.push_back(std::move(header));
    tags_.emplace_back();
    SetRows(rows);
}

int CellGrid::FindColumn(const std::string& header) const {
    for (int c = 0; c < Cols(); ++c)
        if (cells_[0][std::size_t(c)] == header) return c;
    return -1;
}

void CellGrid::AppendRow() {
    cells_.emplace_back(cells_[0].size());
    tags_.emplace_back();
}

void CellGrid::RemoveRow(int row) {
    if (row < 1 || row >= Rows()) return;
    cells_.erase(cells_.begin() + row);
    tags_.erase(tags_.begin() + row);
}

void CellGrid::SetRows(int rows) {
    if (rows < 1) rows = 1;
    cells_.resize(std::size_t(rows), std::vector<std::string>(cells_[0].size()));
    tags_.resize(std::size_t(rows));
}

void CellGrid::ClearBelowHeader() {
    for (std::size_t r = 1; r < cells_.size(); ++r) {
        for (auto& cell : cells_[r]) cell.clear();
        tags_[r].clear();
    }
}

BoothLists::BoothLists()
    : list({"序号", "展位编号", "展位名称"}, kInitialRows), selected({"序号", "展位编号", "展位名称", "金额"}, kInitialRows) {}

void BoothLists::Fill(std::vector<clientdb::BoothRow> rows) {
    booths = std::move(rows);
    list.ClearBelowHeader();
    nextBoothRow = 1;
    const int number = list.FindColumn("展位编号"), name = list.FindColumn("展位名称");
    for (const auto& b : booths) {
        if (!list.RowEmpty(list.Rows() - 1)) list.AppendRow();
        if (nextBoothRow >= list.Rows()) list.AppendRow();
        list.SetCell(nextBoothRow, 0, std::to_string(nextBoothRow));
        list.SetCell(nextBoothRow, number, b.boothbID);
        list.SetCell(nextBoothRow, name, b.boothName);
        ++nextBoothRow;
    }
}

void BoothLists::EnsureSpareRow() {
    if (!selected.RowEmpty(selected.Rows() - 1)) selected.AppendRow();
}

int BoothLists::Add(const std::string& number, const std::string& name, const std::string& id,
                    const std::string& amount) {
    const int row = nextSelectedRow;
    if (row >= selected.Rows()) selected.AppendRow();
    selected.SetCell(row, 0, std::to_string(row));
    selected.SetCell(row, 1, number);
    selected.SetCell(row, 2, name);
    selected.SetCell(row, 3, NormaliseAmount(amount));
    selected.SetTag(row, id);
    ++nextSelectedRow;
    return row;
}

double BoothLists::Total() const {
    const int col = selected.FindColumn("金额");
    if (col < 0) return 0.0;
    // Summed in fen, so that many rows add up without drift.
    long long fen = 0;
    for (int r = 1; r < nextSelectedRow && r < selected.Rows(); ++r)
        fen += static_cast<long long>(LeadingDecimal(selected.Cell(r, col)) * 100.0 + 0.5);
    return double(fen) / 100.0;
}

bool BoothLists::Deletable(int row) const {
    return !selected.RowEmpty(row) && selected.Cell(row, 0).find("序号") == std::string::npos;
}

int BoothLists::Delete(int row) {
    if (!Deletable(row)) return -1;
    const bool wasLast = selected.RowEmpty(row + 1);
    selected.RemoveRow(row);
    --nextSelectedRow;
    for (int r = row; r < selected.Rows() && !selected.RowEmpty(r); ++r)
        selected.SetCell(r, 0, std::to_string(std::atoi(selected.Cell(r, 0).c_str()) - 1));
    if (selected.Rows() < (maximised ? 23 : 13)) {
        selected.AppendRow();
        if (wasLast && nextSelectedRow > 1) return nextSelectedRow - 1;
    }
    return -1;
}

void BoothLists::Clear() {
    selected.ClearBelowHeader();
    nextSelectedRow = 1;
}

std::vector<SelectedBooth> BoothLists::Selected() const {
    std::vector<SelectedBooth> out;
    const int number = selected.FindColumn("展位编号"), name = selected.FindColumn("展位名称"),
              amount = selected.FindColumn("金额");
    for (int r = 1; r < selected.Rows() && !selected.RowEmpty(r); ++r)
        out.push_back({selected.Cell(r, number), selected.Cell(r, name), selected.Cell(r, amount), selected.Tag(r)});
    return out;
}

void BoothLists::Maximise() {
    maximised = true;
    for (CellGrid* g : {&list, &selected})
        if (g->Rows() < 20) g->SetRows(20);
}

void BoothLists::Restore() {
    maximised = false;
    for (CellGrid* g : {&list, &selected})
        while (g->Rows() > 10 && g->RowEmpty(g->Rows() - 1)) g->RemoveRow(g->Rows() - 1);
}

std::string BoothSearchText(const std::string& text) { return CutGbkText(text, 19); }

std::string NormaliseAmount(const std::string& amount) {
    const std::size_t point = amount.find('.');
    if (point == std::string::npos) return amount + ".00";
    std::string decimals = amount.substr(point + 1, 2);
    decimals.resize(2, '0');
    return amount.substr(0, point) + "." + decimals;
}

std::string FormatYuan(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

double LeadingDecimal(const std::string& text) {
    double value = 0.0, scale = 0.0;
    for (char ch : text) {
        if (ch == '.' && scale == 0.0) {
            scale = 0.1;
        } else if (ch >= '0' && ch <= '9') {
            if (scale == 0.0) {
                value = value * 10.0 + (ch - '0');
            } else {
                value += (ch - '0') * scale;
                scale /= 10.0;
            }
        } else {
            break;
        }
    }
    return value;
}

namespace {

// One run of the filter over the text; true when it wrote the text back
// (which runs the filter again, as the edit's change notice does).
bool FilterOnce(std::string& t, AmountWarning& warning) {
    if (LeadingDecimal(t) > BoothLists::kWarnTotal) {
        t.clear();
        warning = AmountWarning::Range;
        return false;
    }
    int points = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '.' && t.size() > i + 3) {
            t.resize(i + 3);
            warning = AmountWarning::Decimals;
            return true;
        }
        if (t[i] != '.' && (t[i] < '0' || t[i] > '9')) {
            t.resize(i);
            return true;
        }
        if (t[i] == '.') {
            if (i == 0) {
                t.clear();
                return false;
            }
            if (++points >= 2) {
                t.resize(i);
                return true;
            }
        }
        if (i == 1 && t[0] == '0' && t[1] != '.') {
            t = "0";
            return true;
        }
    }
    return false;
}

}  // namespace

std::string FilterAmountTyping(std::string text, AmountWarning& warning) {
    warning = AmountWarning::None;
    while (FilterOnce(text, warning)) {
    }
    return text;
}

AmountCheck CheckAmount(const std::string& text) {
    if (text.empty()) return AmountCheck::Empty;
    std::string rest;
    for (char ch : text)
        if (ch != '0') rest += ch;
    return rest.empty() || rest == "." ? AmountCheck::Zero : AmountCheck::Accepted;
}
