#pragma once

#include <atomic>
#include <map>
#include <string>

#include "platform/ui/dialog.h"
#include "shell/indexconsolddlg.h"
#include "shell/start_window.h"

// A bare start window for the page's tests: a dialog that holds the page by
// value, creates it as its child and ends its modal run on CloseAfterLogin.
class TestStartWindow : public platform::ui::Dialog, public IStartWindow {
public:
    TestStartWindow() {
        SetTemplate("shopdesk", platform::ui::WS_POPUP, {800, 599});
        g_pStartWnd = this;
    }
    ~TestStartWindow() override { g_pStartWnd = nullptr; }

    void CloseAfterLogin() override {
        loginPending = 0;
        PostMessage(platform::ui::WM_COMMAND, platform::ui::IDCANCEL);
    }
    std::string UrlText(int key) const override {
        auto it = urls.find(key);
        return it == urls.end() ? std::string() : it->second;
    }

    CIndexconsolddlg page;
    std::map<int, std::string> urls;
    std::atomic<int> loginPending{1};

protected:
    bool OnInitDialog() override {
        if (!page.CreatePage(this)) return false;
        const auto rc = GetClientRect();
        page.MoveWindow(2, 128, rc.Width() - 2, rc.Height() - 158);
        page.ShowWindow(platform::ui::SW_SHOW);
        return true;
    }
};
