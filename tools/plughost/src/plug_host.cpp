#include "plughost/plug_host.h"

#include <random>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"

namespace fs = std::filesystem;
using namespace platform::ui;

// The host's window: a hidden top-level window that keeps every message.
struct PlugHost::Window : public platform::ui::Dialog {
    std::vector<Message> messages;
    std::function<void(int)> openModule;
    Window() { SetTemplate("plughost", WS_POPUP, Size{877, 599}); }
    ~Window() override { DestroyWindow(); }
    LResult WindowProc(const Message& msg) override {
        if (msg.id >= WM_USER) messages.push_back(msg);
        if (msg.id == WM_HOST_OPENMODULE && openModule) openModule(int(msg.wParam));
        return Dialog::WindowProc(msg);
    }
};

PlugHost::PlugHost(const fs::path& library, const std::vector<fs::path>& extraFiles) {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("plughost-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_ / "log");
    fs::copy_file(library, dir_ / library.filename(), fs::copy_options::overwrite_existing);
    for (const auto& f : extraFiles) fs::copy_file(f, dir_ / f.filename(), fs::copy_options::overwrite_existing);
    ctx_->m_strAppDir = dir_.string() + "/";
    InitUi();
    window_ = std::make_unique<Window>();
    window_->CreateModeless();
    values_.payWays = &payWays_;
    values_.terminalEvent = &event_;
    values_.mainWindow = window_->GetSafeHwnd();
    values_.append1 = MakeAppendValue(1, ctx_->m_strMerchNo, kAppendCheckDefault);
    values_.append2 = MakeAppendValue(2, ctx_->m_strMerchNo, kAppendCheckDefault);
}

PlugHost::~PlugHost() {
    // As the host does: its window first, the plug-in's pages inside it with
    // it, and only then the library.
    window_.reset();
    module_.Free();
    // Where a freed library stays loaded (sanitizer builds) its workers and row
    // writer may still read the record g_pubdata points at: it is never freed.
    static auto* retired = new std::vector<std::unique_ptr<HostContext>>;
    retired->push_back(std::move(ctx_));
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

Hwnd PlugHost::hostWindow() const {
    return window_->GetSafeHwnd();
}

bool PlugHost::Load(const std::string& file) {
    return module_.Load(ctx_->m_strAppDir, file);
}

void PlugHost::Configure(int code) {
    const ModuleSpec* spec = FindModuleSpec(code);
    if (!spec) return;
    for (const char* name : spec->exports) module_.Bind(name);
    ApplySetters(module_, spec->configure, values_);
}

void PlugHost::EveryCall(int code) {
    if (const ModuleSpec* spec = FindModuleSpec(code)) ApplySetters(module_, spec->everyCall, values_);
}

void PlugHost::RunModal(const std::function<void()>& callback) {
    Dialog d(window_.get());
    d.SetTemplate("plughost modal", WS_POPUP, Size{200, 100});
    RunOnUiThread([&] {
        callback();
        d.EndDialog(IDOK);
    });
    d.DoModal();
}

void PlugHost::SetOpenModuleAnswer(std::function<void(int code)> answer) {
    window_->openModule = std::move(answer);
}

void PlugHost::AnswerLedgerBack(int code) {
    SetOpenModuleAnswer([this, code](int got) {
        if (got != code) return;
        if (auto hide = module_.Get<PfnShowOrHideWindow>("ShowOrHideWindow")) hide(0);
    });
}

std::vector<Message> PlugHost::received() const {
    PumpMessages();
    return window_->messages;
}
