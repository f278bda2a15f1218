/*
 * Turns an order row into the texts of a payment voucher or a purchaser card, draws them and
 * prints the finished picture. RenderVoucher sets up a white bitmap and lets DrawVoucher place
 * logo, form, texts and seal on it, while DrawPurchaserCard draws on a dc that the caller
 * supplies. Logo and form come from picture resources, or are drawn by code when these cannot be
 * loaded. PrintPicture works on any image, so it needs no knowledge of what was drawn.
 */
#include "procureledger/voucher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "commonui/html_template.h"
#include "platform/ui/gdi.h"
#include "platform/ui/page_printer.h"

namespace ui = platform::ui;

namespace procure {

namespace {

// A missing column reads as empty text, so an incomplete row still gives a voucher, with blank
// cells.
std::string Column(const RowColumns& row, const char* name) {
    auto it = row.find(name);
    return it == row.end() ? std::string() : it->second;
}

ui::Font SongTi(int height) {
    ui::LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = ui::FW_NORMAL;
    lf.SetFaceName("宋体");
    return ui::Font(lf);
}

constexpr ui::ColorRef kInk = ui::Rgb(0, 0, 0);
constexpr ui::ColorRef kFormLine = ui::Rgb(120, 170, 190);
constexpr ui::ColorRef kFormLabel = ui::Rgb(60, 90, 100);

}  // namespace

VoucherTexts VoucherFromRow(const std::string& orderNo, const RowColumns& row) {
    VoucherTexts t;
    t.orderNo = orderNo;
    // Keeps the date and drops the time of day. An empty column stays empty, since substr at
    // position 0 does not throw.
    t.date = Column(row, "ordertime").substr(0, 10);
    t.payman = Column(row, "payman");
    t.paycc = Column(row, "paycc");
    t.paybank = Column(row, "paybank");
    t.revman = Column(row, "revman");
    t.revcc = Column(row, "revcc");
    t.revccbank = Column(row, "revccbank");
    t.amount = Column(row, "amount");
    t.rate = Column(row, "rate");
    t.allmoney = Column(row, "allmoney");
    t.paystatus = Column(row, "paystatus");
    t.remitter = Column(row, "remitter");
    t.usefull = Column(row, "usefull");
    t.note = Column(row, "note");
    t.username = Column(row, "username");
    t.invoice = Column(row, "invoice");
    return t;
}

PurchaserTexts PurchaserFromRow(const RowColumns& row) {
    // The values are matched to the members of PurchaserTexts by position, so a change of order
    // there must be repeated here.
    return {Column(row, "cgsname"), Column(row, "cgsaddr"), Column(row, "cgstel"), Column(row, "cgsmanage"),
            Column(row, "cgscymerch")};
}

std::string FormatAmount(const std::string& text) {
    // atof returns 0 for empty or non-numeric text, so such a column prints as a zero amount and
    // not as a blank. "12.5" gives the capitals for 12.5 followed by " ￥12.50".
    const double x = std::atof(text.c_str());
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.2f", x);
    return AmountToChineseCapitals(x) + " ￥" + figures;
}

ui::Image VoucherLogo() {
    ui::Image picture;
    // Everything below is the fallback for a resource that fails to load.
    if (picture.LoadResource(1010)) return picture;
    ui::MemoryDc dc(158, 74);
    dc.FillSolidRect({0, 0, 158, 74}, ui::Rgb(255, 255, 255));
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 2, ui::Rgb(255, 102, 0)));
    dc.SelectObject(ui::Brush(ui::Rgb(255, 238, 224)));
    dc.RoundRect(4, 10, 64, 64, 16, 16);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SelectObject(SongTi(26));
    dc.SetTextColor(ui::Rgb(255, 102, 0));
    dc.DrawText("岚", ui::Rect{4, 10, 64, 64}, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    dc.SelectObject(SongTi(18));
    dc.SetTextColor(ui::Rgb(60, 60, 60));
    dc.DrawText("备货星", ui::Rect{70, 14, 158, 40}, ui::DT_LEFT | ui::DT_SINGLELINE);
    dc.SelectObject(SongTi(12));
    dc.DrawText("采购收款", ui::Rect{70, 42, 158, 60}, ui::DT_LEFT | ui::DT_SINGLELINE);
    return dc.GetImage();
}

ui::Image VoucherForm() {
    ui::Image picture;
    if (picture.LoadResource(1011)) return picture;
    // With rows 24 high, the payer and payee block fills y 0 to 72, the five label rows 72 to 192,
    // and the last row takes the rest down to 245. DrawVoucher places its texts on this grid, so
    // the two must be changed together.
    constexpr int w = 767, h = 245, row = 24;
    ui::MemoryDc dc(w, h);
    dc.FillSolidRect({0, 0, w, h}, ui::Rgb(255, 255, 255));
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kFormLine));
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(0, 0, w, h);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SelectObject(SongTi(13));
    dc.SetTextColor(kFormLabel);
    auto line = [&](int x1, int y1, int x2, int y2) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    };
    auto label = [&](const char* text, int l, int t, int r, int b) {
        dc.DrawText(text, ui::Rect{l, t, r, b}, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    };
    // Payer and payee blocks: rows 全称, 账号, 开户银行 (y 0 .. 72).
    const int half = w / 2;
    line(half, 0, half, 3 * row);
    for (int x : {0, half}) {
        line(x + 40, 0, x + 40, 3 * row);
        line(x + 130, 0, x + 130, 3 * row);
        label(x == 0 ? "付款人" : "收款人", x, 0, x + 40, 3 * row);
        const char* rows[] = {"全称", "账号", "开户银行"};
        for (int i = 0; i < 3; ++i) {
            label(rows[i], x + 40, i * row, x + 130, (i + 1) * row);
            if (i > 0) line(x + 40, i * row, x + half, i * row);
        }
    }
    line(0, 3 * row, w, 3 * row);
    // Five rows of left and right labels, then 发票抬头 across the width.
    const char* left[] = {"付款金额", "手续费", "交易金额", "付款状态", "汇款人"};
    const char* right[] = {"业务类别", "用途", "备注", "制单日期", "制单员"};
    const int top = 3 * row;
    for (int i = 0; i < 5; ++i) {
        const int y = top + i * row;
        label(left[i], 0, y, 78, y + row);
        label(right[i], 378, y, 456, y + row);
        line(0, y + row, w, y + row);
    }
    line(78, top, 78, h);
    line(378, top, 378, top + 5 * row);
    line(456, top, 456, top + 5 * row);
    label("发票抬头", 0, top + 5 * row, 78, h);
    return dc.GetImage();
}

// Draws from back to front: the fallback form is filled with white, so anything placed in its area
// beforehand would be covered.
void DrawVoucher(ui::Dc& dc, const VoucherTexts& t, const ui::Image& seal) {
    dc.SetBkMode(ui::TRANSPARENT);
    dc.DrawImage(VoucherLogo(), 10, 10);
    const ui::Font previous = dc.SelectObject(SongTi(20));
    const ui::ColorRef previousColour = dc.SetTextColor(ui::Rgb(154, 182, 186));
    dc.TextOut(370, 45, "交易凭证");
    dc.SelectObject(previous);
    dc.SetTextColor(previousColour);
    dc.DrawImage(VoucherForm(), 5, 110);
    dc.SelectObject(SongTi(15));
    dc.SetTextColor(kInk);
    dc.TextOut(5, 340,
               "温馨提示：本交易凭证不作为收款方发货依据，请勿重复记账，本回单被伪造、变更、篡改的，不具有法律效应");
    dc.SelectObject(SongTi(13));
    dc.TextOut(5, 90, "记账日期：" + t.date);
    dc.TextOut(590, 90, "订单号：" + t.orderNo);
    // Positions are on the voucher, where the form starts at (5, 110). The payer's value column
    // begins at 5 + 130 = 135, so its texts stand at 145; the row for the amount begins at 110 +
    // 72 = 182, and its text stands at 190. A paystatus other than "1", the empty one included, is
    // shown as unpaid.
    const struct {
        int x, y;
        std::string text;
    } cells[] = {
        {145, 120, t.payman},
        {145, 143, t.paycc},
        {145, 166, t.paybank},
        {523, 120, t.revman},
        {523, 143, t.revcc},
        {523, 166, t.revccbank},
        {85, 190, FormatAmount(t.amount)},
        {85, 214, t.rate},
        {85, 238, FormatAmount(t.allmoney)},
        {85, 262, t.paystatus == "1" ? "已付款" : "未付款"},
        {85, 286, t.remitter},
        {85, 310, t.invoice},
        {463, 190, "备货星"},
        {463, 214, t.usefull},
        {463, 238, t.note},
        {463, 262, t.date},
        {463, 286, t.username},
    };
    for (const auto& c : cells) dc.TextOut(c.x, c.y, c.text);
    // The seal goes on last so that it lies over the form and the texts, as a stamp would. A null
    // image leaves the voucher without one.
    if (!seal.IsNull()) dc.DrawImage(seal, 630, 200);
}

ui::Image RenderVoucher(const VoucherTexts& t, const ui::Image& seal) {
    ui::MemoryDc dc(kVoucherWidth, kVoucherHeight);
    // DrawVoucher paints no background of its own, so the bitmap is filled before it is called.
    dc.FillSolidRect({0, 0, kVoucherWidth, kVoucherHeight}, ui::Rgb(255, 255, 255));
    DrawVoucher(dc, t, seal);
    return dc.GetImage();
}

// Only the background is scaled to size; the texts keep fixed positions and do not move with it.
void DrawPurchaserCard(ui::Dc& dc, const PurchaserTexts& t, const ui::Image& background, ui::Size size) {
    if (!background.IsNull()) dc.DrawImage(background, ui::Rect{0, 0, size.cx, size.cy});
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(kInk);
    dc.SelectObject(SongTi(15));
    dc.TextOut(33, 38, t.cgsname);
    dc.SelectObject(SongTi(13));
    dc.TextOut(30, 90, "详细地址：" + t.cgsaddr);
    dc.TextOut(30, 120, "联 系 人：" + t.cgsmanage);
    dc.TextOut(30, 150, "联系电话：" + t.cgstel);
    dc.TextOut(30, 180, "岑 越 ID：" + t.cgscymerch);
}

PrintOutcome PrintPicture(const ui::Image& picture, const std::string& docName) {
    // Asked first so that the caller can tell a machine without a printer from a job that failed.
    if (!ui::PagePrinter::HasDefaultPrinter()) return PrintOutcome::NoPrinter;
    ui::PagePrinter printer;
    if (!printer.StartDoc(docName)) return PrintOutcome::Failed;
    ui::Dc* page = printer.StartPage();
    // The document has been started by now, so it is ended before leaving. The check for a null
    // picture also protects the division by its width below.
    if (!page || picture.IsNull()) {
        (void)printer.EndDoc();
        return PrintOutcome::Failed;
    }
    // The page's width less a margin of a twentieth on each side; the height follows.
    const ui::Size area = printer.PageSize();
    const int margin = area.cx / 20;
    const int width = area.cx - 2 * margin;
    // Keeps the proportions. On a page 2000 wide the margin is 100 and the width 1800, so a
    // picture of 900 by 450 is printed 900 high.
    const int height = int(double(width) * picture.GetHeight() / picture.GetWidth());
    page->DrawImage(picture, ui::Rect{margin, margin, margin + width, margin + height});
    const bool ok = printer.EndPage() && printer.EndDoc();
    return ok ? PrintOutcome::Printed : PrintOutcome::Failed;
}

}  // namespace procure
