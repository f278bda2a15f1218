#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "base/terminal_wait.h"
#include "commonui/create_static.h"
#include "commonui/picture_ctrl.h"
#include "commonui/ui_messages.h"
#include "commonui/ui_button.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// Messages between the pages, the form and the pop-up (numbers as sent).
constexpr std::uint32_t WM_PAYFORM_CLOSE = 1025;     // a page: end the form
constexpr std::uint32_t WM_PAYFORM_REFRESH = 1026;   // a page's lock changed: redraw the tabs
constexpr std::uint32_t WM_PAYFORM_CHOOSE = 32111;   // text: the chosen pop-up code
// A page's workers report through these (the worker touches no window).
constexpr std::uint32_t WM_PAGE_TEXT = 0x0400 + 0x3C1;    // wParam control id, text
constexpr std::uint32_t WM_PAGE_ENABLE = 0x0400 + 0x3C2;  // wParam control id, lParam 0/1
constexpr std::uint32_t WM_PAGE_DONE = 0x0400 + 0x3C3;    // wParam result state (1 paid, 2 failed, 3 reprint)
constexpr std::uint32_t WM_PAGE_CANCEL = 0x0400 + 0x3C4;  // the worker's notice was cancelled: leave the page

// The profile module of the form's and pages' hot keys.
inline constexpr const char* kProfileModule = "checkoutslip";
inline constexpr int kPayHotKeyId = 20, kReprintHotKeyId = 21;


// What every page of the form has: its place in the tab strip, the lock the
// form reads, the values the form hands over, hot keys 20 and 21 and the
// clickable order-number row.
class CPayPage : public platform::ui::Dialog {
public:
    CPayPage(platform::ui::Window* tabStrip, const char* caption);
    ~CPayPage() override;

    // The page holds the form while a payment on it is under way or done.
    virtual bool HoldsForm() const { return m_nBusy.load() != 0; }
    // Esc or the form's cancel: WM_COMMAND IDCANCEL when the exit button is enabled.
    virtual void ForwardCancel();
    // The control that gets the focus when the page is shown.
    virtual int FocusControl() const { return 0; }
    // Another tab is shown: the page goes, with any page it owns.
    virtual void HidePage() { ShowWindow(platform::ui::SW_HIDE); }

    // Set by the form when it creates the page.
    std::string m_strTotal, m_strSubtotal, m_strFee, m_strOrderRow, m_strOrderMessage, m_strOrderNo;
    int m_nEntryCode = 0;

    std::atomic<int> m_nBusy{0};
    std::atomic<int> m_nIdle{1};
    std::atomic<int> m_nPaid{0};
    int m_nOrderMade = 0;

    std::string controlText(int id) const;
    bool controlEnabled(int id) const;
    bool controlVisible(int id) const;

protected:
    platform::ui::Window* Form() const;
    void TellForm(std::uint32_t id);
    // Dialog units of the pages' 10-point font into pixels.
    static platform::ui::Rect Du(int x, int y, int w, int h);
    platform::ui::Static& AddStatic(int id, const char* text, platform::ui::Rect du, bool visible = true);
    // A picture static showing a bitmap resource over its whole area.
    void AddPicture(int id, int bitmapId, platform::ui::Rect du, bool visible = true);
    void SkinButton(CUIButton& b, int id, const char* caption, platform::ui::Rect du, bool exitSkin);
    void RegisterPageKey(const hotkeys::ProfileKey& key, int id);
    void UnregisterPageKey(int id);
    void RegisterPayOrReprintKeys(const hotkeys::ProfileKey& payKey);
    // The shopping ticket of the page's order. When its goods cannot be read
    // nothing is printed and `errorId` says so until a press prints it.
    void PrintShoppingTicket(const std::string& total, bool isCash, const std::string& received,
                             const std::string& change, int errorId);
    // The three labels of the order number after a payment, in a row at `top`.
    void CreateOrderLabels(int left, int top, int linkId = 35343);
    void DestroyOrderLabels();

    // Worker side.
    void PostText(int id, const std::string& text);
    void PostEnable(int id, bool enable);
    void PostDone(int state);
    // The page's window goes while its worker may still run (an exit ends the
    // form whatever the page does): waits for the worker, serving the boxes it
    // may still ask the UI thread for. The worker's reports to the page are
    // dropped from then on; what they carried is the caller's to settle.
    void FinishWorker();
    // After FinishWorker began: a worker's report or a key finds nothing to do.
    bool IgnoredWhileEnding(std::uint32_t id) const;
    // For the worker's TerminalHold: holds once the window goes.
    const std::atomic<bool>* EndingFlag() const { return &m_bEnding; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    void OnPaint() override;
    virtual void OnResultState(int state) = 0;

    std::vector<std::unique_ptr<platform::ui::Static>> m_statics;
    std::array<std::unique_ptr<CCreateStatic>, 3> m_orderLabels;
    platform::JoiningThread m_worker;  // joined before the page goes

private:
    bool m_bTicketUnread = false;  // the error line tells of an unprinted ticket
    std::atomic<bool> m_bEnding{false};  // FinishWorker began: the window is going
};

// The failure of the last payment-core call, as GetPayError gives it.
struct PayError {
    std::string code, second, text;
};
PayError ReadPayError();
// The time-out boxes of the codes "8888" and "9999" (nothing for others).
void ShowTimeoutBox(const std::string& code);
// The customer-service number shown on the pages: config.xml Info/ServiceTel.
std::string ServiceTel();
