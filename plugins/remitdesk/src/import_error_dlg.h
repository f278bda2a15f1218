#pragma once

#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_box.h"

// The rows a batch import could not upload, one line each; each opening shows
// the lines added since the last and forgets them.
class CCRemitdeskpldrerror : public platform::ui::Dialog {
public:
    static constexpr int kTemplate = 8069, kCount = 8115, kList = 8006, kExit = 8108;

    explicit CCRemitdeskpldrerror(platform::ui::Window* parent);
    ~CCRemitdeskpldrerror() override;
    void AddFailure(const std::string& text);

    std::size_t Pending() const { return failures_.size(); }
    CUILabel& CountLabel() { return count_; }
    platform::ui::ListBox& List() { return list_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    std::vector<std::string> failures_;
    CUILabel count_;
    platform::ui::ListBox list_;
    CUIButton exit_;
};
