#pragma once
// brisko.so loaded by file name from a program folder of the test's own, as a
// page's host loads it: controls made through the exports, their paints and
// navigations recorded. The folder also gets the stand-in txncore.so.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/tellix_api.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "testkit/temp_dir.h"

namespace brisko::test {

struct BriskoLibrary {
    platform::Module mod;
    decltype(&DllRegisterServer) reg = nullptr;
    decltype(&DllUnregisterServer) unreg = nullptr;
    decltype(&tellixCreate) create = nullptr;
    decltype(&tellixGetIDsOfNames) ids = nullptr;
    decltype(&tellixInvoke) invoke = nullptr;
    decltype(&tellixDraw) draw = nullptr;
    decltype(&tellixGetTypeInfo) typeInfo = nullptr;
    decltype(&tellixGetInterfaceSafetyOptions) getSafety = nullptr;
    decltype(&tellixSetInterfaceSafetyOptions) setSafety = nullptr;
    decltype(&tellixClose) close = nullptr;
    decltype(&tellixDestroy) destroy = nullptr;

    // copy false: the folder's brisko.so is taken as it is (another process may have it loaded).
    explicit BriskoLibrary(const std::filesystem::path& dir, bool copy = true) {
        // The copy finds the layer's libraries already loaded by the test.
        (void)platform::ui::IsUiThread();
        if (copy)
            std::filesystem::copy_file(BRISKO_SO, dir / "brisko.so", std::filesystem::copy_options::overwrite_existing);
        if (mod.Load(dir / "brisko.so") != platform::ModuleError::Ok) {
            ADD_FAILURE() << mod.lastError();
            return;
        }
        reg = mod.FindAs<decltype(reg)>("DllRegisterServer");
        unreg = mod.FindAs<decltype(unreg)>("DllUnregisterServer");
        create = mod.FindAs<decltype(create)>("tellixCreate");
        ids = mod.FindAs<decltype(ids)>("tellixGetIDsOfNames");
        invoke = mod.FindAs<decltype(invoke)>("tellixInvoke");
        draw = mod.FindAs<decltype(draw)>("tellixDraw");
        typeInfo = mod.FindAs<decltype(typeInfo)>("tellixGetTypeInfo");
        getSafety = mod.FindAs<decltype(getSafety)>("tellixGetInterfaceSafetyOptions");
        setSafety = mod.FindAs<decltype(setSafety)>("tellixSetInterfaceSafetyOptions");
        close = mod.FindAs<decltype(close)>("tellixClose");
        destroy = mod.FindAs<decltype(destroy)>("tellixDestroy");
    }
    bool ready() const { return destroy != nullptr; }
};

class Page {
public:
    explicit Page(BriskoLibrary& lib, const char* clsid = "{E7A05C38-91DB-4C2F-A6E4-5B13D8F72C90}") : lib_(lib) {
        site_ = {this, &Page::onNavigate, &Page::onInvalidate};
        c_ = lib_.create(clsid, &site_);
    }
    ~Page() { destroy(); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    tellixControl* control() const { return c_; }
    void destroy() {
        if (!c_) return;
        lib_.close(c_);
        lib_.destroy(c_);
        c_ = nullptr;
    }

    void paint() { lib_.draw(c_, pixels.data(), TELLIX_WIDTH, TELLIX_HEIGHT, TELLIX_WIDTH * 4); }

    long call(const std::string& name, std::vector<std::string> args = {}, std::string* out = nullptr,
              int kind = TELLIX_INVOKE_METHOD) {
        int id = 0;
        if (long r = lib_.ids(name.c_str(), &id); r != 0) return r;
        return callId(id, std::move(args), out, kind);
    }
    long callId(int id, std::vector<std::string> args, std::string* out = nullptr, int kind = TELLIX_INVOKE_METHOD) {
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        char buf[1024] = {};
        int needed = 0;
        const long r = lib_.invoke(c_, id, kind, argv.data(), static_cast<int>(argv.size()), buf, sizeof buf, &needed);
        if (out) *out = buf;
        return r;
    }
    void setCaption(const std::string& order) { call("Caption", {order}, nullptr, TELLIX_INVOKE_PUT); }

    // Paints every 10 ms, as a browser repaints on the control's requests,
    // until the page is sent somewhere or the time passes.
    bool paintUntilNavigated(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            paint();
            if (!navigations().empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::vector<std::pair<std::string, int>> navigations() {
        std::lock_guard<std::mutex> l(m_);
        return nav_;
    }
    int invalidations() {
        std::lock_guard<std::mutex> l(m_);
        return inv_;
    }
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(TELLIX_WIDTH * TELLIX_HEIGHT);

private:
    static void onNavigate(void* ctx, const char* url, int flags) {
        auto* p = static_cast<Page*>(ctx);
        std::lock_guard<std::mutex> l(p->m_);
        p->nav_.emplace_back(url, flags);
    }
    static void onInvalidate(void* ctx) {
        auto* p = static_cast<Page*>(ctx);
        std::lock_guard<std::mutex> l(p->m_);
        ++p->inv_;
    }

    BriskoLibrary& lib_;
    tellixSite site_{};
    tellixControl* c_ = nullptr;
    std::mutex m_;
    std::vector<std::pair<std::string, int>> nav_;
    int inv_ = 0;
};

}  // namespace brisko::test
