// The control's picture: title, order, card, amount and the status line on
// the background; the first paint starts the worker, a paint after it has
// ended sends the page to the result.
#include <cinttypes>
#include <cstdio>

#include "control/tellix_ctrl.h"
#include "ctrl_text.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"

namespace brisko {

namespace {

struct Title {
    int type;
    const char* text;
};
constexpr Title kTitles[] = {
    {0, "消费交易"}, {1, "消费撤销"}, {2, "重打印"}, {3, "查询"}, {4, "充值"}, {5, "查询余额"},
    {6, "小票打印（打印机模式）"}, {7, "充值"}, {8, "签到"}, {9, "签约交易"}, {10, "未定义交易"},
    {11, "消费交易（拨号机具）"}, {12, "重打印（拨号机具）"}, {13, "余额查询（拨号机具）"},
    {14, "消费撤销（拨号机具）"}, {15, "终端认证（拨号机具）"}, {16, "晴收银消费"}, {17, "初始化中..."},
    {100, "金额消费"}, {101, "消费撤销"}, {102, "重打印"}, {103, "余额查询"}, {104, "磁卡激活"},
    {105, "金额充值"}, {106, "积分充值"}, {107, "私有积分消费"}, {108, "岑越积分消费"},
    {109, "积分消费撤消"}, {110, "订单查询"}, {111, "银行卡充值"}, {112, "轻触卡金额消费"},
    {113, "轻触卡积分消费"}, {114, "轻触卡岑越积分消费"}, {115, "轻触卡余额查询"}, {116, "重置密码"},
    {117, "轻触卡重置密码"}, {200, "签到"}, {201, "银行卡充值"}, {202, "轻触卡修改密码"},
    {203, "商户储值卡修改密码"}, {204, "获取卡号"}, {300, "现金充值"}, {301, "银行卡转账充值"},
};

constexpr std::size_t kOneLineStatus = 20;
constexpr std::size_t kFirstLineChars = 21;
constexpr platform::ui::ColorRef kWhite = platform::ui::Rgb(255, 255, 255);
constexpr platform::ui::ColorRef kYellow = platform::ui::Rgb(255, 255, 0);
// The background picture's colour (the bitmap itself is not shipped).
constexpr platform::ui::ColorRef kBackground = platform::ui::Rgb(0x1D, 0x4F, 0x91);

void Line(platform::ui::Dc& dc, const std::string& gbk, int x, int y) {
    dc.DrawText(gbk, platform::ui::Rect{x, y, 400, 400}, platform::ui::DT_NOCLIP);
}

}  // namespace

const char* CtellixCtrl::TradeTitle(int type) {
    for (const Title& t : kTitles)
        if (t.type == type) return t.text;
    return "未定义交易";
}

void CtellixCtrl::OnDraw(std::uint32_t* pixels, int width, int height, int strideBytes) {
    if (closed_) return;  // a closed control neither trades nor sends the page anywhere
    if (trade.m_exit == 1 && m_bThreadAlive == 0) {
        ShowStatusText(u"页面跳转中...");
        NavigateToResult(CallBackUrlNow());
        return;
    }
    if (webctl != 1 && m_bThreadAlive == 0 && !started_) {
        m_bThreadAlive = 1;
        StartMainThread();
    }
    if (!pixels || width <= 0 || height <= 0) return;

    platform::ui::MemoryDc dc(kCtrlWidth, kCtrlHeight);
    dc.FillSolidRect(platform::ui::Rect{0, 0, kCtrlWidth, kCtrlHeight}, kBackground);
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(kWhite);
    const int type = TradeType;
    std::string orderNo;
    std::int64_t fen = 0;
    codec::WideString status, card;
    {
        std::lock_guard<std::mutex> l(textLock_);
        orderNo = drawnOrderNo_;
        fen = drawnAmount_;
        status = StatusText;
        card = type < 100 ? CardNo : drawnAccount_;
    }
    const int x = 16;
    Line(dc, TradeTitle(type), x, 16);
    Line(dc, "订单：" + orderNo, x, 40);
    Line(dc, (type < 100 ? "卡号：" : "帐号：") + Gbk(card), x, 64);
    char amount[64];
    std::snprintf(amount, sizeof amount, "金额：%" PRId64 ".%02d", fen / 100, static_cast<int>(fen % 100));
    Line(dc, amount, x, 88);
    if (status.size() <= kOneLineStatus) {
        Line(dc, "提示信息", x, 124);
        dc.SetTextColor(kYellow);
        Line(dc, Gbk(status), x, 148);
    } else {
        Line(dc, "提示信息", x, 116);
        dc.SetTextColor(kYellow);
        Line(dc, Gbk(status.substr(0, kFirstLineChars)), x, 132);
        Line(dc, Gbk(status.substr(kFirstLineChars)), x, 148);
    }
    const platform::ui::Image picture = dc.GetImage();
    const int w = std::min(width, kCtrlWidth), h = std::min(height, kCtrlHeight);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * strideBytes);
        for (int px = 0; px < w; ++px) row[px] = picture.GetArgb(px, y) | 0xFF000000u;
    }
}

void CtellixCtrl::ShowStatusText(const codec::WideString& text) {
    static const codec::WideString kLeaving = u"页面跳转中";
    if (text.compare(0, kLeaving.size(), kLeaving) != 0) log(Gbk(text).c_str(), "网页提示");
    {
        std::lock_guard<std::mutex> l(textLock_);
        StatusText = text;
    }
    InvalidateControl();
}

void CtellixCtrl::SetStatusText(const char* gbk) {
    log(gbk, "网页提示");
    {
        std::lock_guard<std::mutex> l(textLock_);
        StatusText = Wide(gbk ? gbk : "").substr(0, 255);
    }
    InvalidateControl();
}

codec::WideString CtellixCtrl::StatusTextNow() const {
    std::lock_guard<std::mutex> l(textLock_);
    return StatusText;
}

codec::WideString CtellixCtrl::CardNoNow() const {
    std::lock_guard<std::mutex> l(textLock_);
    return CardNo;
}

void CtellixCtrl::setCardNo(const codec::WideString& no) {
    {
        std::lock_guard<std::mutex> l(textLock_);
        CardNo = no;
    }
    InvalidateControl();
}

void CtellixCtrl::copyCardFromLink() {
    {
        std::lock_guard<std::mutex> l(textLock_);
        drawnAccount_ = trade.ManualCardNo;
    }
    setCardNo(term.CardNo);
}

void CtellixCtrl::publishOrder() {
    {
        std::lock_guard<std::mutex> l(textLock_);
        drawnOrderNo_ = term.OrderNo;
        drawnAmount_ = trade.Amount;
        drawnAccount_ = trade.ManualCardNo;
    }
    InvalidateControl();
}

void CtellixCtrl::InvalidateControl() {
    if (site_.invalidate && !closed_) site_.invalidate();
}

// The IC trade's progress: the core leaves its text and the card number in
// the store; they are shown every 300 ms until the trade returns.
void CtellixCtrl::DisplayThreadProc() {
    txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
    // The worker cleared both rows before the core began: clearing them here
    // could wipe what the core has written meanwhile.
    const bool open = !folder_.empty() && db.Open((folder_ / "brisko.sqlite").string()) == 0;
    while (!closed_) {
        (void)trade.stopEvent.Wait(std::chrono::milliseconds(ScaledTerminalMs(300)));
        if (DisplayStop == kDisplayStop || closed_) break;
        if (!open) continue;
        const std::string msg = ReadTerParam(&db, "for_brisko_msg").substr(0, 1024);
        // The core writes the number masked; it is masked again here whatever it wrote.
        const codec::WideString card = MaskCardNo(Wide(ReadTerParam(&db, "for_brisko_card").substr(0, 1024)));
        {
            std::lock_guard<std::mutex> l(textLock_);
            StatusText = Wide(msg);
            CardNo = card;
        }
        InvalidateControl();
    }
    if (open) {
        WriteTerParam(&db, "for_brisko_card", "");
        WriteTerParam(&db, "for_brisko_msg", "");
    }
}

}  // namespace brisko
