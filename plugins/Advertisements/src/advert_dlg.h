#pragma once

#include <memory>
#include <string>

#include "advertisements/rotation.h"
#include "platform/ui/dialog.h"

struct HostContext;

// The rotating advertisement (template 9000): a child window of its host
// showing the current picture stretched over itself.
class CAdvertiseDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 9000;
    CAdvertiseDlg(platform::ui::Window* parent, bool large);

    const AdvertRotation& Rotation() const { return *m_rotation; }

protected:
    bool OnInitDialog() override;
    void OnTimer(std::uintptr_t id) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;

private:
    bool m_bLarge;
    std::unique_ptr<AdvertRotation> m_rotation;

    void OpenPortal();
};
