#include "plughost/home_panel.h"

#include "mainwnd/button_vectors.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {
constexpr const char* kExports[] = {"ShowDlg", "ShowOrHide", "SetShowPos", "DllPreTranslateMessage",
                                    "SetBtnVector", "SetParam"};
}

std::string HomePanelHost::Bind() {
    std::string missing;
    for (const char* name : kExports)
        if (!host_.module().Bind(name)) missing += (missing.empty() ? "" : " ") + std::string(name);
    return missing;
}

std::uint64_t HomePanelHost::Open(Lists& lists, const std::string& power, bool rebound) {
    for (std::size_t i = 0; i < kButtonVectorOrder.size(); ++i) SetBtnVector(kButtonVectorOrder[i], &lists[i]);
    SetParam("POWER", power.c_str());
    SetParam("REBIND", rebound ? "TRUE" : "FALSE");
    const std::uint64_t navigation = ShowDlg(kX, kY, kWidth, kHeight);
    ShowOrHide(1);
    return navigation;
}

std::uint64_t HomePanelHost::ShowDlg(int x, int y, int cx, int cy) {
    auto show = host_.module().Get<PfnPanelShowDlg>("ShowDlg");
    return show ? show(host_.hostWindow(), &host_.context(), x, y, cx, cy) : 0;
}

void HomePanelHost::SetParam(const char* name, const char* value) {
    if (auto set = host_.module().Get<PfnSetParam>("SetParam")) set(name, value);
}

void HomePanelHost::SetBtnVector(const char* kind, std::vector<PanelButton>* buttons) {
    if (auto set = host_.module().Get<PfnSetBtnVector>("SetBtnVector")) set(kind, buttons);
}

void HomePanelHost::ShowOrHide(int type) {
    if (auto show = host_.module().Get<PfnShowOrHide>("ShowOrHide")) show(type);
}

void HomePanelHost::SetShowPos(int group) {
    if (auto set = host_.module().Get<PfnSetShowPos>("SetShowPos")) set(group);
}

void HomePanelHost::MouseMove(int x, int y) {
    auto forward = host_.module().Get<PfnDllPreTranslateMessage>("DllPreTranslateMessage");
    if (!forward) return;
    MSG msg{};
    msg.hwnd = host_.hostWindow();
    msg.message = ui::WM_MOUSEMOVE;
    msg.lParam = (static_cast<std::int64_t>(y & 0xFFFF) << 16) | (x & 0xFFFF);
    // The message's point is on the screen, as the system fills it.
    ui::Point screen{x, y};
    if (ui::Window* main = ui::FromHandle(host_.hostWindow())) main->ClientToScreen(screen);
    msg.ptX = screen.x;
    msg.ptY = screen.y;
    forward(&msg);
}

ui::Window* HomePanelHost::VisiblePanel() const {
    ui::Window* main = ui::FromHandle(host_.hostWindow());
    return main ? main->ChildWindowFromPoint({kX + kWidth / 2, kY + kHeight / 2}) : nullptr;
}
