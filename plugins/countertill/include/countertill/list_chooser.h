#pragma once

#include <array>
#include <cstdint>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The chooser's 17 flags to its parent: wParam 0, lParam the flags' address
// (valid during the call).
constexpr std::uint32_t WM_COLUMNS_CHOSEN = 0x401;
// The parent's "列表项>>" button, told of every hide.
constexpr int kChooserButtonId = 25616;

// The goods grid's column chooser: a hidden child panel of check boxes, one
// per column; OK hands the ticked set to the parent.
class CListItemChooses : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 33593;
    static constexpr int kColumns = 17;
    explicit CListItemChooses(platform::ui::Window* parent);

    bool Create();
    void SelectAllAndApply();
    void RestoreDefaultsAndApply();
    const std::array<int, kColumns>& flags() const { return m_nColumnFlags; }

    void OnOK() override;
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void SetBoxes(const std::array<int, kColumns>& states);
    void FocusParentButton();

    platform::ui::Window* m_parent;
    std::array<int, kColumns> m_nColumnFlags{};
    std::array<platform::ui::Button, kColumns> m_boxes;
    CUIButton m_btnOk;
};
