#include "countertill/cart.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/msgbox.h"

using platform::ui::MB_ICONQUESTION;
using platform::ui::MB_ICONWARNING;
using platform::ui::MB_OK;

const std::array<const char*, kCartColumns> kCartHeaders = {
    "序号", "商品编号", "商品名称", "库存",   "-数量+", "市场价", "会员价",   "优惠价格", "折扣(/)",
    "小计", "商品类别", "条形码",   "状态", "VIP价",  "成本价", "运费", "库存预警"};

namespace {

constexpr const char* kStockShort = "库存不足, 不能添加商品";
constexpr const char* kBoxCaption = "提示框";
constexpr const char* kHintCaption = "岚帆台温馨提示";

double Number(const std::string& text) { return std::atof(text.c_str()); }
int Integer(const std::string& text) { return std::atoi(text.c_str()); }

std::string Percent(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1lf%%", rate);
    return text;
}

// price / market x 100; a market price of 0 would give "inf%", so such a line reads as undiscounted.
std::string RateText(const std::string& price, const std::string& market) {
    const double m = Number(market);
    return m == 0 ? "100.0%" : Percent(Number(price) / m * 100);
}

}  // namespace

std::string FormatCartAmount(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", value);
    return text;
}

double RateOf(const std::string& text) { return Number(text.substr(0, text.find('%'))); }

CartGrid::CartGrid(CartAsk ask) : m_ask(std::move(ask)) {
    m_rows.resize(kCartNormalRows);
    for (int c = 0; c < kCartColumns; ++c) {
        m_rows[0][std::size_t(c)] = kCartHeaders[std::size_t(c)];
        m_hidden[std::size_t(c)] = c >= kCartDefaultShown;
    }
}

int CartGrid::Ask(const std::string& text, const std::string& caption, unsigned flags) const {
    return m_ask ? m_ask(text, caption, flags) : platform::ui::IDOK;
}

void CartGrid::SetRowCount(int rows) {
    if (rows < 1) rows = 1;
    m_rows.resize(std::size_t(rows));
}

int CartGrid::Column(const std::string& header) const {
    for (int c = 0; c < kCartColumns; ++c)
        if (m_rows[0][std::size_t(c)] == header) return c;
    return -1;
}

const std::string& CartGrid::At(int row, int col) const {
    static const std::string empty;
    if (row < 0 || row >= RowCount() || col < 0 || col >= kCartColumns) return empty;
    return m_rows[std::size_t(row)][std::size_t(col)];
}

std::string CartGrid::Cell(int row, const char* header) const { return At(row, Column(header)); }

void CartGrid::SetCell(int row, const char* header, const std::string& text) {
    const int c = Column(header);
    if (row <= 0 || row >= RowCount() || c < 0) return;
    m_rows[std::size_t(row)][std::size_t(c)] = text;
}

bool CartGrid::IsLine(int row) const { return row > 0 && !Cell(row, "序号").empty(); }

int CartGrid::LineCount() const {
    int n = 0;
    while (IsLine(n + 1)) ++n;
    return n;
}

int CartGrid::ShownColumns() const {
    int n = 0;
    for (bool h : m_hidden) n += h ? 0 : 1;
    return n;
}

// The first free row, with a free row kept after it.
int CartGrid::NewLineRow() {
    const int row = LineCount() + 1;
    while (row >= RowCount() - 1) m_rows.emplace_back();
    return row;
}

bool CartGrid::AddGoods(const SearchGoodsRecord& rec) {
    const auto& f = rec.text;
    if (f[kSgGoodsId].size() > 20)
        Ask("您所选择的商品编号已超20个字符，请在岚帆台控制台商品管理对该编号进行修改!", kBoxCaption, MB_OK | MB_ICONWARNING);
    // Byte-wise text comparison, as the stock is stored: empty, "0" or negative refuse.
    if (std::string("1") > f[kSgStoreNum]) {
        Ask(kStockShort, kBoxCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    // Merged by goods number only: a number that equals another cell (a bar
    // code, a line number) is not that line's goods.
    for (int r = 1; IsLine(r); ++r) {
        if (Cell(r, "商品编号") != f[kSgGoodsId]) continue;
        m_current = r;
        const int q = Integer(Cell(r, "-数量+")), s = Integer(f[kSgStoreNum]);
        if (q + 1 > s) {
            Ask(kStockShort, kBoxCaption, MB_OK | MB_ICONWARNING);
            return false;
        }
        SetCell(r, "-数量+", std::to_string(q + 1));
        Recalc(r);
        return true;
    }
    const int r = NewLineRow();
    const std::string price = f[kSgPrePrice].empty() ? f[kSgMarketPrice] : f[kSgPrePrice];
    SetCell(r, "序号", std::to_string(r));
    const std::pair<const char*, int> fields[] = {
        {"商品编号", kSgGoodsId},   {"商品名称", kSgGoodsName},  {"库存", kSgStoreNum},    {"市场价", kSgMarketPrice},
        {"会员价", kSgMemberPrice}, {"小计", kSgSubtotal},       {"商品类别", kSgKindsName}, {"条形码", kSgBarCode},
        {"VIP价", kSgVipPrice},     {"成本价", kSgCostPrice},    {"运费", kSgFreightFee},  {"库存预警", kSgStoreWarn}};
    for (const auto& [header, field] : fields) SetCell(r, header, f[std::size_t(field)]);
    SetCell(r, "-数量+", "1");
    SetCell(r, "优惠价格", price);
    SetCell(r, "状态", "待售");
    SetCell(r, "折扣(/)", f[kSgPrePrice].empty() ? "100.0%" : RateText(f[kSgPrePrice], f[kSgMarketPrice]));
    m_current = r;
    Recalc(r);
    return true;
}

bool CartGrid::IncreaseQuantity() {
    const int r = m_current;
    if (!IsLine(r)) return false;
    const int stock = Integer(Cell(r, "库存")), q = Integer(Cell(r, "-数量+"));
    if (q + 1 > stock) {
        Ask(kStockShort, kBoxCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    SetCell(r, "-数量+", std::to_string(q + 1));
    Recalc(r);
    return true;
}

bool CartGrid::DecreaseQuantity() {
    const int r = m_current;
    if (!IsLine(r)) return false;
    const int q = Integer(Cell(r, "-数量+"));
    if (q == 1) {
        Ask("您输入的已经小于1", kBoxCaption, MB_OK | MB_ICONWARNING);
        SetCell(r, "-数量+", "1");
        return false;
    }
    SetCell(r, "-数量+", std::to_string(q - 1));
    Recalc(r);
    return true;
}

void CartGrid::KeepMinimumRows() {
    if ((m_bMaximized && RowCount() < 16) || (!m_bMaximized && RowCount() <= kCartNormalRows)) m_rows.emplace_back();
}

void CartGrid::ResetRate() {
    g_strOrderRate = "100";
    rateText = "100%";
}

bool CartGrid::DeleteRow(int row) {
    if (row <= 0 || row >= RowCount() || !IsLine(row)) {
        Ask("请选择要删除的行", "提示", MB_OK | MB_ICONQUESTION);
        return false;
    }
    m_rows.erase(m_rows.begin() + row);
    for (int r = row; IsLine(r); ++r) SetCell(r, "序号", std::to_string(Integer(Cell(r, "序号")) - 1));
    KeepMinimumRows();
    if (!IsLine(1)) ResetRate();
    if (m_current >= RowCount()) m_current = RowCount() - 1;
    RecalcSavings();
    return true;
}

void CartGrid::Clear() {
    while (IsLine(1)) {
        m_current = 1;
        DeleteRow(1);
    }
    ResetRate();
}

void CartGrid::RoundOffTotal() {
    const std::string t = totalText;
    const double v = Number(t), w = Number(t.substr(0, t.find('.')));
    totalText = FormatCartAmount(w);
    savingsText = FormatCartAmount(Number(savingsText) + (v - w));
}

double CartGrid::RecalcRowSubtotal(int row) {
    if (!IsLine(row)) {
        Ask("选中行没有信息", kHintCaption, MB_OK | MB_ICONQUESTION);
        return 0;
    }
    const double subtotal = Number(Cell(row, "优惠价格")) * Integer(Cell(row, "-数量+"));
    SetCell(row, "小计", FormatCartAmount(subtotal));
    return subtotal;
}

double CartGrid::RecalcTotal() {
    double sum = 0;
    for (int r = 1; IsLine(r); ++r) sum += Number(Cell(r, "小计"));
    g_strGoodsSum = FormatCartAmount(sum);
    const double total = Number(g_strOrderRate) * Number(g_strGoodsSum) / 100;
    totalText = FormatCartAmount(total);
    return Number(totalText);
}

double CartGrid::RecalcSavings() {
    const double total = RecalcTotal();
    if (total > kCartMaxTotal)
        Ask("尊敬的商户，您好！此次交易金额合计已超过50万元，不能完成交易，若有疑问，请致客服电话：" + m_serviceTel,
            kHintCaption, MB_OK | MB_ICONWARNING);
    double market = 0;
    for (int r = 1; IsLine(r); ++r) market += Number(Cell(r, "市场价")) * Integer(Cell(r, "-数量+"));
    const double savings = market - total;
    savingsText = FormatCartAmount(savings);
    return savings;
}

void CartGrid::Recalc(int row) {
    RecalcRowSubtotal(row);
    RecalcTotal();
    RecalcSavings();
}

void CartGrid::ApplyLineEdit(int row, bool* discountEdited, bool* priceEdited) {
    if (!IsLine(row)) return;
    if (discountEdited && *discountEdited) {
        const double rate = RateOf(Cell(row, "折扣(/)"));
        SetCell(row, "优惠价格", FormatCartAmount(rate * Number(Cell(row, "市场价")) / 100));
        *discountEdited = false;
    }
    if (priceEdited && *priceEdited) {
        SetCell(row, "折扣(/)", RateText(Cell(row, "优惠价格"), Cell(row, "市场价")));
        *priceEdited = false;
    }
    if (RateOf(Cell(row, "折扣(/)")) > 100) {
        SetCell(row, "优惠价格", Cell(row, "市场价"));
        SetCell(row, "折扣(/)", "100%");
        Ask("该商品，折扣率高于100%，请检查折扣设置是否正确。", kHintCaption, MB_OK | MB_ICONWARNING);
    }
}

int CartGrid::OnColumnFlags(const int* flags) {
    if (!flags) return 0;
    // The chooser's order; its "折扣" (flag 8) names no header, so the
    // discount column keeps its state.
    static const std::pair<const char*, int> kFlagOf[] = {
        {"商品编号", 1}, {"商品名称", 2}, {"库存", 3},   {"-数量+", 4},  {"市场价", 5},   {"会员价", 6},
        {"优惠价格", 7}, {"折扣", 8},     {"小计", 9},   {"商品类别", 10}, {"条形码", 11}, {"状态", 12},
        {"VIP价", 13},   {"成本价", 14},  {"运费", 15}, {"库存预警", 16}};
    for (int c = 1; c < kCartColumns; ++c)
        for (const auto& [header, flag] : kFlagOf)
            if (m_rows[0][std::size_t(c)] == header) m_hidden[std::size_t(c)] = flags[flag] == 0;
    return 0;
}

int CartGrid::OnAddNoGoodsLine(NoGoodsLine* line) {
    if (!line) return 0;
    line->amount = FormatCartAmount(Number(line->amount));
    const int r = NewLineRow();
    SetCell(r, "序号", std::to_string(r));
    SetCell(r, "商品编号", line->goodsId);
    SetCell(r, "商品名称", line->goodsName);
    SetCell(r, "库存", "9999");
    SetCell(r, "-数量+", "1");
    for (const char* h : {"市场价", "优惠价格", "小计"}) SetCell(r, h, line->amount);
    SetCell(r, "折扣(/)", "100.0%");
    m_current = r;
    RecalcTotal();
    RecalcSavings();
    return 0;
}

void CartGrid::OnMaximized() {
    m_bMaximized = true;
    if (RowCount() <= 15) SetRowCount(kCartMaximizedRows);
}

void CartGrid::OnRestored() {
    m_bMaximized = false;
    while (RowCount() - 1 >= kCartNormalRows && !IsLine(RowCount() - 1)) m_rows.pop_back();
}
