#pragma once

#include <map>
#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/image.h"

namespace procure {

// The texts of the transaction voucher, read from the order's row.
struct VoucherTexts {
    std::string orderNo, date, payman, paycc, paybank, revman, revcc, revccbank, amount, rate, allmoney, paystatus,
        remitter, usefull, note, username, invoice;
};
// The texts of the purchaser card.
struct PurchaserTexts {
    std::string cgsname, cgsaddr, cgstel, cgsmanage, cgscymerch;
};

using RowColumns = std::map<std::string, std::string>;
// A missing column reads as an empty text; the date is the first 10
// characters of ordertime.
VoucherTexts VoucherFromRow(const std::string& orderNo, const RowColumns& row);
PurchaserTexts PurchaserFromRow(const RowColumns& row);

// "<capitals> ￥<x with two decimals>" of the text read as a decimal number.
std::string FormatAmount(const std::string& text);

// The voucher's size: what the dialog shows under its caption.
inline constexpr int kVoucherWidth = 780;
inline constexpr int kVoucherHeight = 370;
// Bitmaps 1010 (logo, 158 x 74) and 1011 (the form, 767 x 245): the resource
// pictures when the program directory has them, else our own drawing.
platform::ui::Image VoucherLogo();
platform::ui::Image VoucherForm();

// Draws the voucher on a white area from (0, 0); the seal, when given, at (630, 200).
void DrawVoucher(platform::ui::Dc& dc, const VoucherTexts& t, const platform::ui::Image& seal);
// The voucher drawn into a picture of its size.
platform::ui::Image RenderVoucher(const VoucherTexts& t, const platform::ui::Image& seal);
// Draws the purchaser card over `background` stretched to the size.
void DrawPurchaserCard(platform::ui::Dc& dc, const PurchaserTexts& t, const platform::ui::Image& background,
                       platform::ui::Size size);

enum class PrintOutcome { Printed, NoPrinter, Failed };
// Prints the picture on the default printer, scaled to the page's width
// within a margin, its aspect kept.
PrintOutcome PrintPicture(const platform::ui::Image& picture, const std::string& docName);

}  // namespace procure
