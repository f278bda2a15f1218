#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "quicktill/cash_job.h"
#include "quicktill/order_links.h"

// What the quick cashier's pay dialogs share: the template in dialog units,
// client.db of the program directory, the plain texts and button skins, the
// order links, and the hooks by which a worker's lines and warnings are
// posted to the dialog and shown on its thread.
class CTillPayDialog : public platform::ui::Dialog {
public:
    CTillPayDialog(platform::ui::Window* parent, const std::string& caption, int widthDlu, int heightDlu);

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    static constexpr const char* kCaption = "岚帆台温馨提示";
    platform::ui::Rect At(int x, int y, int w, int h) const { return MapDialogRect({x, y, x + w, y + h}); }
    void AddText(const std::string& text, int x, int y, int w, int h);
    // A text with a control id, at `r` (pixels), for the dialog to move or hide.
    platform::ui::Static& AddControl(int id, const std::string& text, const platform::ui::Rect& r);
    void SkinButtons(std::initializer_list<CUIButton*> buttons);
    // Hooks posting to this dialog; a line comes back through ShowLine.
    TillJobHooks PostingHooks(int statusId, int errorId, int messageId);
    virtual void ShowLine(int id, const std::string& text) = 0;
    // The error line after a shopping-ticket press: why nothing was printed
    // when the order's goods could not be read, cleared of that once a ticket is.
    void ShowTicketOutcome(bool printed, int errorId);
    // The limits of a card sale, 1.00 to 500000: true after the box when refused.
    bool RefusedCardAmount(const std::string& amount);
    // The tip picture's page shows while the mouse is over its button.
    void TrackTipPage(platform::ui::Window& button, platform::ui::Window& page, platform::ui::Point pt);
    static std::string ServiceTelephone();
    // Any thread: a warning shown on the dialog's thread.
    static void PostBox(platform::ui::Hwnd dialog, const std::string& text);
    // The window goes while its worker is out: waits with the events running
    // (a plain wait held the host's window for as long as the exchange took),
    // and what the worker posts meanwhile reaches nothing, the caller taking
    // its outcome afterwards. `doneWithin` as platform::ui::PumpUntil has it.
    void AwaitWorkerAtEnd(const std::function<bool(std::chrono::milliseconds)>& doneWithin);
    // A worker's posted word that came during that wait: dropped.
    bool DroppedAtEnd(const platform::ui::Message& msg) const;

    std::string m_strDbPath;
    OrderLinks m_links;

private:
    std::vector<std::unique_ptr<platform::ui::Static>> m_texts;
    bool m_bTicketUnread = false;  // the error line tells of an unprinted ticket
    bool m_bAwaitingWorker = false;
};
