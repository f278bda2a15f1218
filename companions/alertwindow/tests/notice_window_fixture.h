#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "alertwindow/alertwindow_dlg.h"
#include "base/module_dir.h"
#include "platform/ui/app.h"
#include "testkit/temp_dir.h"

// The notice window of this process in a temporary program directory; a test
// fixture sets its seams in Prepare, before the window is made.
class NoticeWindowFixture : public ::testing::Test {
protected:
    virtual platform::ui::Hwnd HostWindow() { return 0; }
    virtual void Prepare(CalertwindowDlg&) {}
    void SetUp() override {
        platform::ui::InitUi();
        SetModuleDirOverride(dir.str());
        dlg = std::make_unique<CalertwindowDlg>(HostWindow(), dir.str());
        Prepare(*dlg);
        ASSERT_TRUE(dlg->CreateModeless());
        platform::ui::PumpMessages();
    }
    void TearDown() override {
        dlg->DestroyWindow();
        dlg.reset();
        SetModuleDirOverride("");
    }
    testkit::TempDir dir{"noticewindow"};
    std::unique_ptr<CalertwindowDlg> dlg;
};
