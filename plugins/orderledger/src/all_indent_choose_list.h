#pragma once

#include <array>
#include <memory>
#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The order list's column chooser: a child panel of 21 check boxes, one per
// grid column it governs; "确定" hands the states to the list.
class CAllIndentChooseList : public platform::ui::Dialog {
public:
    static constexpr int kColumns = 21;
    static constexpr std::uint32_t WM_ORDERLIST_COLUMNS = 0x402;
    static constexpr int kListButton = 25616;

    explicit CAllIndentChooseList(platform::ui::Window* parent);

    // The grid header each state governs, in the states' order.
    static const std::array<const char*, kColumns>& ColumnNames();
    const std::array<int, kColumns>& SavedStates() const { return saved_; }
    platform::ui::Button* Box(int position);  // from 0
    // "确定": keep the boxes' states, hand them to the list and hide.
    void Confirm();

protected:
    bool OnInitDialog() override;
    void OnOK() override { Confirm(); }
    void OnCancel() override;
    void OnShowWindow(bool show, unsigned status) override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void FocusListButton();
    std::array<std::unique_ptr<platform::ui::Button>, kColumns> boxes_;
    std::array<int, kColumns> saved_{};
    CUIButton ok_;
};
