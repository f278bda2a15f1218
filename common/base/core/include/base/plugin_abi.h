#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Records that cross the boundary between the main program and its plug-ins,
// and the exports the host binds by name. Plug-ins are built on their own, so
// every layout here is fixed and checked below: change one only on purpose and
// for every module at once. Texts are GBK.

struct HostContext;

// The host's pay-way list: the pay-way code texts ("6", "9", "8", ...) that the
// server opened for the merchant, in the server's order. Owned by the host;
// plug-ins copy it.
using PayWayList = std::vector<std::string>;

// One function entry of the operator's function tree (request 7026), and the
// button record of the home panel's vectors, which copies it.
struct MenuEntry {
    std::string id;           // trimmed; "0" for the home page
    std::string menu;         // trimmed
    std::string number;       // trimmed; the sort key, compared as text
    std::string value;        // the name shown, as sent
    std::string father;       // trimmed; "0" marks a top-level entry
    std::string fatherValue;  // as sent
    unsigned char permitted = 1;
};
using PanelButton = MenuEntry;

// The message record of SetKeyDown and DllPreTranslateMessage (the system's MSG).
struct MSG {
    std::uint64_t hwnd;
    std::uint32_t message;
    std::uint32_t reserved;
    std::uint64_t wParam;
    std::int64_t lParam;
    std::uint32_t time;
    std::int32_t ptX;
    std::int32_t ptY;
};

// The order-info block a cashier hands to the payment form and the pass-through
// sale: text fields zero-padded inside their widths, then the address of the
// cashier's goods array. The address is pointer-sized; the fields before it keep
// their offsets.
#pragma pack(push, 4)
struct OrderInfoBlock {
    char orderNo[32];
    char orderType[5];
    char orderSrc[5];
    char goodsKinds[10];
    char totalPrice[14];
    char marketPrice[14];
    char totalNum[12];
    std::uint64_t goods;  // address of OrderGoodsRecord[goodsKinds]
};
#pragma pack(pop)

struct OrderGoodsRecord {
    char OutGoodsID[32];
    char GoodsName[128];
    char Price[14];
    char Num[8];
    char GoodsPrice[14];
    char DisCountPrice[14];
    char MemberPrice[14];
    char Remark[128];
};

static_assert(sizeof(std::string) == 32 && sizeof(PayWayList) == 24, "built with another library layout");
static_assert(sizeof(MenuEntry) == 6 * 32 + 8 && offsetof(MenuEntry, permitted) == 192, "menu entry layout");
static_assert(sizeof(MSG) == 48 && offsetof(MSG, message) == 8 && offsetof(MSG, wParam) == 16 &&
                  offsetof(MSG, lParam) == 24 && offsetof(MSG, time) == 32 && offsetof(MSG, ptX) == 36,
              "message record layout");
static_assert(offsetof(OrderInfoBlock, orderType) == 32 && offsetof(OrderInfoBlock, orderSrc) == 37 &&
                  offsetof(OrderInfoBlock, goodsKinds) == 42 && offsetof(OrderInfoBlock, totalPrice) == 52 &&
                  offsetof(OrderInfoBlock, marketPrice) == 66 && offsetof(OrderInfoBlock, totalNum) == 80 &&
                  offsetof(OrderInfoBlock, goods) == 92 && sizeof(OrderInfoBlock) == 100,
              "order-info block layout");
static_assert(sizeof(OrderGoodsRecord) == 352 && offsetof(OrderGoodsRecord, Remark) == 224, "goods record layout");

// Messages the plug-ins and the host exchange (numbers as the programs send them).
constexpr std::uint32_t WM_HOST_OPENMODULE = 0x821;
constexpr std::uint32_t WM_HOST_TRAYNOTIFY = 0x4D4;
constexpr std::uint32_t WM_HOST_UNLOCKED = 0x4D3;
constexpr std::uint32_t WM_HOST_PERIPHERAL = 0x1351;
constexpr std::uint32_t WM_HOST_SNAPSETTINGS = 0x4C8;
constexpr std::uint32_t WM_NOTIFIER = 0x2B66;

// The three-character check text mixed into "APENDVALUE": config.xml Info key,
// read by the host and by the plug-ins that check the value, with this default.
inline constexpr const char* kAppendCheckKey = "AppendCheck";
inline constexpr const char* kAppendCheckDefault = "LFT";

// The order row a cashier hands to the payment form as SetParam("SQL", text):
// one compact JSON object whose members, all texts, are these columns of the
// client.db table orders (a member left out is stored empty). The form adds
// OrderNo, PayWay "1", Currency "156" and the order type itself and stores the
// row with bound values: no statement text crosses the boundary.
inline constexpr const char* kOrderRowMembers[] = {
    "OutOrderNo", "term_seq",   "mid",       "termid",     "TotalNum", "amount",   "SaveCash",
    "AllDiscount", "order_date", "trans_date", "GoodsKinds", "OrderSrc", "PayState", "CheckState"};

// The room a host gives GetParamlist for one value (zero included): a
// plug-in copies at most this much.
inline constexpr std::size_t kParamValueCapacity = 256;

// Exports the host binds by name (plain C convention). Window arguments are the
// window layer's 64-bit handles; "handle" arguments are the txncore module's
// loader handle, the terminal event (platform::Event*) or a window handle.
extern "C" {
using PfnSetParam = void (*)(const char* name, const char* value);
using PfnSetParamdll = void (*)(const char* name, void* handle);
using PfnSetPayWay = void (*)(PayWayList* list);
using PfnGetConnect = std::uint8_t (*)(int which);
using PfnQuickShowDlg = void (*)(std::uint64_t parent, HostContext* ctx, int count, std::uint8_t t0);
using PfnCounterShowForm = void (*)(std::uint64_t parent, HostContext* ctx, PayWayList* list, int count,
                                    std::uint8_t t0);
using PfnExpoShowDlg = void (*)(std::uint64_t parent, HostContext* ctx, PayWayList* list);
using PfnShowLedger = void (*)(std::uint64_t parent, HostContext* ctx, PayWayList* list, int x, int y, int w,
                               int h);
using PfnShowOrHideWindow = void (*)(int command);
// Home panel.
using PfnPanelShowDlg = std::uint64_t (*)(std::uint64_t parent, HostContext* ctx, int x, int y, int w, int h);
using PfnShowOrHide = void (*)(int mode);
using PfnSetShowPos = void (*)(int group);
using PfnDllPreTranslateMessage = int (*)(MSG* msg);
using PfnSetBtnVector = void (*)(const char* kind, std::vector<PanelButton>* buttons);
// Notice board.
using PfnShowNoticeBoardForm = std::uint64_t (*)(std::uint64_t parent, HostContext* ctx, int x, int y, int w,
                                                 int h);
// Order detail viewer and payout plug-in.
using PfnSetParamList = void (*)(const char* name, const char* value);
using PfnSetHandleArg = void (*)(void* handle);
using PfnSetHwnd = void (*)(std::uint64_t hwnd);
using PfnDetailShowForm = void (*)(std::uint64_t parent, HostContext* ctx, const char* amount, int, int, int,
                                   int);
using PfnGetParamlist = int (*)(const char* name, char* value);
using PfnPayoutShowForm = std::uint64_t (*)(std::uint64_t parent, HostContext* ctx, int x, int y, int w, int h);
using PfnFormsize = void (*)(int x, int y, int w, int h);
using PfnSetKeyDown = void (*)(MSG* msg);
using PfnSetAction = void (*)(int kind, const char* text, const char* extra);
// The payment form (checkoutslip): parameters by name (block: the order-info
// block for "ORDERINFO", else unused), the modal form, and the outcome (true
// when paid; the pay-way code is written only then).
using PfnPaySetParam = void (*)(const char* name, const char* value, const void* block);
using PfnShowPayForm = void (*)(std::uint64_t parent, HostContext* ctx, PayWayList* list);
using PfnGetPayResult = bool (*)(int* payWay);
}
