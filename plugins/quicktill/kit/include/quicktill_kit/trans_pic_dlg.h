#pragma once

#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/dialog.h"

// The borderless, slightly see-through picture window (the T+0 introduction):
// the picture unscaled from the top-left corner, one button that closes it.
class CTransPicDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 5057;
    static constexpr int kWidth = 810, kHeight = 587;
    static constexpr unsigned char kAlpha = 210;
    // The picture is the image folder's quicktill.png of `programDir`.
    explicit CTransPicDlg(const std::string& programDir, platform::ui::Window* parent = nullptr);
    ~CTransPicDlg() override;

    std::string m_strImagePath;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CUIButton m_btnClose;  // 5040
};
