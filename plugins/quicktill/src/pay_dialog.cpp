#include "quicktill/pay_dialog.h"

#include <cstdlib>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "checkoutslip/receipt.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "quicktill/amount_rows.h"
#include "quicktill/till_state.h"

using namespace platform::ui;

namespace {

constexpr std::uint32_t kMsgLine = WM_USER + 301, kMsgBox = WM_USER + 302;

}  // namespace

CTillPayDialog::CTillPayDialog(Window* parent, const std::string& caption, int widthDlu, int heightDlu)
    : Dialog(parent) {
    const Rect size = MapDialogRect({0, 0, widthDlu, heightDlu});
    SetTemplate(caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, {size.Width(), size.Height()});
    const HostContext* ctx = Till().hostContext;
    m_strDbPath = (ctx ? ctx->m_strAppDir : std::string()) + "client.db";
}

void CTillPayDialog::AddText(const std::string& text, int x, int y, int w, int h) {
    auto s = std::make_unique<Static>();
    s->Create(text, WS_CHILD | WS_VISIBLE, At(x, y, w, h), this, 0);
    m_texts.push_back(std::move(s));
}

Static& CTillPayDialog::AddControl(int id, const std::string& text, const Rect& r) {
    auto s = std::make_unique<Static>();
    s->Create(text, WS_CHILD | WS_VISIBLE, r, this, id);
    m_texts.push_back(std::move(s));
    return *m_texts.back();
}

void CTillPayDialog::SkinButtons(std::initializer_list<CUIButton*> buttons) {
    for (CUIButton* b : buttons) {
        b->SetBitmaps(5027, 5028, 5029, 5030, false);
        b->SetTextColor(Rgb(255, 255, 255));
    }
}

TillJobHooks CTillPayDialog::PostingHooks(int statusId, int errorId, int messageId) {
    const Hwnd self = GetSafeHwnd();
    auto line = [self](int id) {
        return [self, id](const std::string& t) { PostTextMessage(self, kMsgLine, t, WParam(id)); };
    };
    TillJobHooks hooks;
    hooks.status = line(statusId);
    hooks.error = line(errorId);
    hooks.message = line(messageId);
    hooks.box = [self](const std::string& t) { PostBox(self, t); };
    hooks.orderCreated = [](const std::string& no) { (void)StartDllWorker(no, true); };
    return hooks;
}

std::string CTillPayDialog::ServiceTelephone() { return InfoSetting(Till().hostContext, "ServiceTel", "400-000-0000"); }

void CTillPayDialog::ShowTicketOutcome(bool printed, int errorId) {
    if (!printed) {
        ShowLine(errorId, kTicketGoodsUnreadText);
        m_bTicketUnread = true;
    } else if (m_bTicketUnread) {
        ShowLine(errorId, "");
        m_bTicketUnread = false;
    }
}

bool CTillPayDialog::RefusedCardAmount(const std::string& amount) {
    const double value = std::atof(amount.c_str());
    std::string refusal;
    if (value < 1.0)
        refusal = "您好,单笔交易金额不能低于￥1.00,\n建议使用现金交易。";
    else if (value > kMaxAmount)
        refusal = "合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:" + ServiceTelephone();
    if (refusal.empty()) return false;
    MessageBox(GetSafeHwnd(), refusal, kCaption, MB_OK | MB_ICONWARNING);
    return true;
}

void CTillPayDialog::TrackTipPage(Window& button, Window& page, Point pt) {
    Rect tip = button.GetWindowRect();
    ScreenToClient(tip);
    const bool inside = tip.Contains(pt);
    if (inside != page.IsWindowVisible()) {
        page.ShowWindow(inside ? SW_SHOW : SW_HIDE);
        Invalidate();
    }
}

void CTillPayDialog::PostBox(Hwnd dialog, const std::string& text) { PostTextMessage(dialog, kMsgBox, text); }

void CTillPayDialog::AwaitWorkerAtEnd(const std::function<bool(std::chrono::milliseconds)>& doneWithin) {
    m_bAwaitingWorker = true;
    PumpUntil(doneWithin);
    m_bAwaitingWorker = false;
}

// The workers' words are all posted user messages.
bool CTillPayDialog::DroppedAtEnd(const Message& msg) const {
    return m_bAwaitingWorker && msg.id >= WM_USER;
}

LResult CTillPayDialog::WindowProc(const Message& msg) {
    if (DroppedAtEnd(msg)) return 0;
    switch (msg.id) {
        case kMsgLine: ShowLine(int(msg.wParam), msg.text); return 0;
        case kMsgBox: MessageBox(GetSafeHwnd(), msg.text, kCaption, MB_OK | MB_ICONWARNING); return 0;
        default: return Dialog::WindowProc(msg);
    }
}
