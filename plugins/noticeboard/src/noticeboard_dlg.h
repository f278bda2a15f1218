#pragma once

#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "commonui/ui_picture.h"
#include "platform/ui/dialog.h"

// The notice panel (template 245) on the right of the home area: the title,
// two large buttons and the shop advertisement below them.
class CNoticeBoardRightDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 245;
    static constexpr int kTitle = 1377, kQuickTill = 1100, kBusinessCircle = 1101, kShopPicture = 10003;
    explicit CNoticeBoardRightDlg(platform::ui::Window* parent);

    // The host window: where the quick cashier is asked for.
    platform::ui::Hwnd m_hHostWnd = 0;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

private:
    CUILabel m_title;
    CUIButton m_quickTill;
    CUIButton m_businessCircle;
    CUIPicture m_shopPicture;
    std::string m_strImageDir;
};
