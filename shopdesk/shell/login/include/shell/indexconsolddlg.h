#pragma once

#include <string>

#include "platform/ui/dialog.h"

// The login page: the first page of the start window, made as its child from
// template 141 (538 x 296 dialog units, "宋体" 9). Enter and Escape never close it.
class CIndexconsolddlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 141;
    static constexpr int kWidthDu = 538;
    static constexpr int kHeightDu = 296;

    CIndexconsolddlg();
    ~CIndexconsolddlg() override;

    // Makes the page's window hidden as a child of `parent`; the parent moves
    // and shows it.
    bool CreatePage(platform::ui::Window* parent);

    // Start-up's calls. AutoLogin signs in with the saved credentials before the
    // start window is shown: 0 when a login was attempted, -1 when nothing is
    // saved to sign in with.
    int AutoLogin();
    void FreeAdvertModule();
    std::string GetAuth() const;
    int SendFlag() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
};
