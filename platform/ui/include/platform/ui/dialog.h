#pragma once

#include <string>

#include "platform/ui/window.h"

namespace platform::ui {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The font a template's FONT line gives: a face at a point size, on a screen
// of 96 dots an inch, in the Chinese character set.
PLATFORM_API LogFont TemplateFont(const std::string& face, int points);

// A dialog: modal (DoModal runs a message loop until EndDialog) or modeless
// (CreateModeless). Its controls are made in OnInitDialog. Enter gives IDOK
// and Escape IDCANCEL, through OnCommand, as on the system.
class PLATFORM_API Dialog : public Window {
public:
    explicit Dialog(Window* parent = nullptr);
    ~Dialog() override;

    // The window the dialog is made from: its caption, style (WS_POPUP without
    // WS_CAPTION gives a captionless window; WS_CHILD a modeless page inside
    // its parent) and client size in pixels.
    void SetTemplate(const std::string& caption, std::uint32_t style, Size clientSize);
    // The template's font (its FONT line): dialog units are measured in it.
    void SetTemplateFont(const LogFont& font);
    void SetTemplateFont(const std::string& face, int points) { SetTemplateFont(TemplateFont(face, points)); }

    int DoModal();
    // Makes the window and runs OnInitDialog now, hidden, so that the next
    // DoModal only shows it (and ends it as usual). A window made already is
    // left as it is.
    bool CreateHidden();
    bool CreateModeless();
    void EndDialog(int result);
    bool IsModal() const;

    // Converts dialog units to pixels, for layouts given in dialog units: with
    // a template font, by its base units as the system takes them (a quarter
    // of the average width of the letters, an eighth of the height); without
    // one, by the standard base units 6 x 13, which the templates that give no
    // font of their own are laid out in.
    Rect MapDialogRect(const Rect& dialogUnits) const;

    LResult WindowProc(const Message& msg) override;

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void OnClose() override { OnCancel(); }
    bool OnCommand(unsigned id, unsigned code, Hwnd control) override;

private:
    friend struct WindowAccess;
    Window* parent_;
    std::string caption_;
    std::uint32_t style_ = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    Size size_{300, 200};
    Size baseUnits_{6, 13};
    bool modal_ = false;
    bool ended_ = false;
    // The modal run's own loop: hiding the window (ShowWindow SW_HIDE) keeps
    // the run going, as on the system; only EndDialog or a quit ends it.
    void* modalLoop_ = nullptr;
    int result_ = 0;
    // The window CreateHidden made and initialised, for DoModal to take.
    Hwnd madeHidden_ = 0;
};

}  // namespace platform::ui
