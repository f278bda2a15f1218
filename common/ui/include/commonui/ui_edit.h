#pragma once

#include <string>

#include "platform/ui/controls.h"

// An edit with a flat border that lights up under the mouse and an input
// filter: mode 0 anything, 1 integer, 2 decimal, 3 letters and digits, 4
// digits only (other values act as 1). Typed characters go through the filter; pasted and
// dropped text through the same rule applied to the whole text.
class CUIEdit : public platform::ui::Edit {
public:
    CUIEdit();

    bool IsHover() const { return hover_; }
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

    int m_nMode = 0;

    // Whether a whole text obeys a mode's rule (what paste may leave behind).
    static bool TextFitsMode(int mode, const std::string& text);

protected:
    int OnCreate() override;
    void OnNcPaint() override;
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;
    virtual void OnHover();
    virtual void OnLeave();

private:
    void showRefusal(bool refused);
    bool tracking_ = false;
    bool hover_ = false;
};
