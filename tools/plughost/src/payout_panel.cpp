#include "plughost/payout_panel.h"

#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"

using namespace platform::ui;

namespace {
constexpr unsigned VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_F5 = 116;
const char* const kExports[] = {"SetParamList", "GetParamlist", "ShowForm",  "Formsize",
                                "SetKeyDown",   "Setmainhwnd",  "SetAction", "SetParamHandle"};
}  // namespace

struct PayoutPanel::Panel : public Dialog {
    int closes = 0;
    explicit Panel(Window* parent) : Dialog(parent) {
        SetTemplate("岚帆台 - 全能电子交易管理", WS_POPUP, Size{kWidth, kHeight});
    }
    ~Panel() override { DestroyWindow(); }
    LResult WindowProc(const Message& msg) override {
        if (msg.id == WM_CLOSE) {
            ++closes;
            return 0;
        }
        return Dialog::WindowProc(msg);
    }
};

PayoutPanel::PayoutPanel(PlugHost& host)
    : host_(host), panel_(std::make_unique<Panel>(FromHandle(host.hostWindow()))) {
    panel_->CreateModeless();
    panel_->ShowWindow(SW_SHOW);
}

PayoutPanel::~PayoutPanel() = default;

std::string PayoutPanel::Bind() {
    std::string missing;
    for (const char* name : kExports)
        if (!host_.module().Bind(name)) missing += (missing.empty() ? "" : " ") + std::string(name);
    if (host_.module().Bound("SetAction"))
        if (auto set = host_.module().Get<PfnSetHwnd>("Setmainhwnd")) set(host_.hostWindow());
    return missing;
}

std::uint64_t PayoutPanel::Show(const std::string& yhkfk, const std::string& limitIp) {
    PluginModule& m = host_.module();
    if (auto set = m.Get<PfnSetParamList>("SetParamList")) {
        set("FEEPAYFLAG", "1");
        set("MERBAILBANK", "测试银行");
        set("PAYBANKACC", "6222000000000000001");
        if (auto handle = m.Get<PfnSetHandleArg>("SetParamHandle")) handle(&host_.terminalEvent());
        set("YHKFK", yhkfk.c_str());
        set("LIMITIP", limitIp.c_str());
    }
    if (auto form = m.Get<PfnPayoutShowForm>("ShowForm")) {
        const Rect rc = panel_->GetClientRect();
        page_ = form(panel_->GetSafeHwnd(), &host_.context(), 0, 0, rc.Width(), rc.Height());
    }
    return page_;
}

void PayoutPanel::Resize(int width, int height) {
    panel_->MoveWindow(0, 0, width, height, true);
    if (auto size = host_.module().Get<PfnFormsize>("Formsize")) size(0, 0, width, height);
}

bool PayoutPanel::Key(unsigned vk) {
    if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) {
        if (auto key = host_.module().Get<PfnSetKeyDown>("SetKeyDown")) {
            MSG m{panel_->GetSafeHwnd(), WM_KEYDOWN, 0, vk, 0, 0, 0, 0};
            key(&m);
        }
        return true;
    }
    if (vk == VK_F5) {
        if (auto get = host_.module().Get<PfnGetParamlist>("GetParamlist")) {
            char ready[kParamValueCapacity] = {};
            if (get("READY", ready)) panel_->PostMessage(WM_CLOSE);
        }
        return true;
    }
    return false;
}

void PayoutPanel::Action(int kind, const std::string& text) {
    if (auto act = host_.module().Get<PfnSetAction>("SetAction")) act(kind, text.c_str(), "");
}

Window* PayoutPanel::panel() const {
    return panel_.get();
}

int PayoutPanel::closeRequests() const {
    PumpMessages();
    return panel_->closes;
}
