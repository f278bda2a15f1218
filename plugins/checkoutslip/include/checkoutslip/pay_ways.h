#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The pay ways of the payment form: their table, the records built from the
// use counts, the tabs they get, and the order message each page receives.

// Page ids of the pay ways (0: a placeholder tab).
enum PageId : int {
    kPageBank = 2129,
    kPageCash = 2130,
    kPageMember = 2131,
    kPagePrepaidChooser = 2132,
    kPagePrepaidLookup = 2133,
    kPageWallet = 2134,
    kPageWeChat = 2135,
    kPageAlipay = 2136,
};

struct PayWayRow {
    int pageId;
    int popupCode;
    const char* payCountKey;
    int normalImage, selectedImage, lockedImage;
    int hotKeyControl;  // 0: none
    const char* vkEntry;
    const char* skEntry;
    int hotKeyId;
    unsigned defaultVk;
    const char* labelPrefix;
};
extern const std::array<PayWayRow, 8> kPayWayRows;
const PayWayRow* RowOfPage(int pageId);
const PayWayRow* RowOfCode(int popupCode);

// The more button's key and the placeholder tab's picture.
inline constexpr int kMoreHotKeyControl = 2010, kMoreHotKeyId = 7, kPlaceholderImage = 2129;
inline constexpr const char* kMoreVkEntry = "morepayvk";
inline constexpr const char* kMoreSkEntry = "morepaysk";
inline constexpr unsigned kMoreDefaultVk = 0x41;

struct PayWayRecord {
    int count = -1;
    int shown = 0;
    int image = 0;
    int pageId = 0;
    std::string label;
};

// Records of the eight pay ways in table order. `countOf` gives the Count text
// of a PayCount key (empty: no row); `keyText` the label's key text of a page.
std::vector<PayWayRecord> BuildPayWayRecords(const std::function<std::string(const char*)>& countOf, int limitFlag,
                                             int entryCode, const std::function<std::string(int)>& keyText);

// The four tabs: the shown records sorted by count (a swap only on a strictly
// greater count), cut to four or filled with placeholders; `log` gets the
// lines the form writes about it. The first tab gets its selected image.
std::vector<PayWayRecord> ArrangeTabs(const std::vector<PayWayRecord>& records,
                                      const std::function<void(const char*)>& log);

// The subtotal in fen as twelve digits: the digits before the point, then the
// first two after it, right-aligned in '0' (12.50 -> 000000001250); twelve
// '0' characters for a text without a point.
std::string SubtotalFen12(const std::string& subtotal);

// The order message with the value after "TotalPrice" replaced by the
// subtotal in fen. The twelve characters three after the key are replaced
// only when they are twelve digits (the key, '"', ':', '"', 12 digits);
// otherwise nothing is changed and nullopt says why the caller logs.
struct RewriteResult {
    std::string message;
    bool rewritten = false;
};
RewriteResult RewriteTotalPrice(const std::string& message, const std::string& subtotal);

// The more-pay-ways pop-up's fixed entry list and what is enabled.
struct MorePayWayEntry {
    int parentCode;
    int code;
    const char* text;
};
extern const std::array<MorePayWayEntry, 16> kMorePayWayEntries;
// Marks the entry of the code and its heading in `enabled` (one flag per entry).
void EnablePopupCode(std::array<bool, 16>& enabled, int code);
inline constexpr int kPopupButtonIdBase = 343333;
inline constexpr int kPopupRowHeight = 20;
inline constexpr int kPopupWidth = 130;

// The tip of a pay-way list code on the pop-up (empty: none).
std::string PopupTip(int code, int entryCode, int limitFlag);
// Whether a chosen code goes past the form's checks (step 2 of the choice).
bool ChoiceRefused(int code, int entryCode, int limitFlag);
