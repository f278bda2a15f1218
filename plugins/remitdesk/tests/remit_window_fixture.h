#pragma once

// The payout main window in this process, on the fixture's program folder and
// front end; with the card dialog's stand-in core and terminal event.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/background_requests.h"
#include "delivered_db.h"
#include "maindlg.h"
#include "platform/event.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing.h"
#include "remit_fixture.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "sim/stub_txncore.h"
#include "testkit/message_boxes.h"

namespace remit_window_fixture {
namespace ui = platform::ui;
using namespace std::chrono_literals;
inline std::size_t Count(const sim::FrontEndServer& fe, const std::string& type) {
    return fe.requestCount(type);
}



// The host's panel: counts the closes it is asked for.
struct CountingPanel : ui::Dialog {
    int closes = 0;
    std::vector<std::string> notices;  // the terminal notices, "wParam,lParam"
    ui::LResult WindowProc(const ui::Message& msg) override {
        if (msg.id == ui::WM_CLOSE) return ++closes, 0;
        if (msg.id == WM_REMIT_NOTICE)
            notices.push_back(std::to_string(msg.wParam) + "," + std::to_string(msg.lParam));
        return Dialog::WindowProc(msg);
    }
};

struct MainFixture : RemitFixture {
    std::unique_ptr<CountingPanel> parent;
    std::unique_ptr<CRemitdeskmaindlg> main;
    MainFixture() {
        ui::InitUi();
        Remit() = RemitState{};
        Remit().ctx = &ctx;
        parent = std::make_unique<CountingPanel>();
        parent->SetTemplate("panel", ui::WS_POPUP, ui::Size{795, 600});
        parent->CreateModeless();
        parent->ShowWindow(ui::SW_SHOW);
    }
    ~MainFixture() override {
        main.reset();
        WaitForBackgroundRequests();
    }
    void Open() {
        main = std::make_unique<CRemitdeskmaindlg>(parent.get());
        ASSERT_TRUE(main->CreateModeless());
        main->ShowWindow(ui::SW_SHOW);
        main->ShowFormAt(0, 0, 795, 600);
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return main->preloadDone(); }, 20s));
        ui::PumpMessages();
    }
    CRemitdeskPage* P(CRemitdeskPage::Kind k) { return main->Page(k); }
};



struct CardDialogFixture : MainFixture {
    sim::StubTxnCore stub{dir.path()};
    platform::Event terminal{platform::Event::Reset::Manual, true};
    testkit::MessageBoxes boxes;
    CardDialogFixture() {
        Remit().terminal = &terminal;
        dir.write("config.xml",
                  "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
                  "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs></Info>");
        EXPECT_EQ(clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}}), "");
    }
    std::unique_ptr<CShowprintdlg> Dialog(int mode, bool autoClose) {
        auto d = std::make_unique<CShowprintdlg>(parent.get());
        d->SetData("K2026122700000000001", "", "12.50", mode);
        d->SetAutoClose(autoClose);
        d->CreateModeless();
        d->ShowWindow(ui::SW_SHOW);
        return d;
    }
    bool Idle(CShowprintdlg& d) {
        return ui::PumpMessagesUntil([&] { return d.jobs() > 0 && !d.running(); }, 10s);
    }
};

}  // namespace remit_window_fixture

using remit_window_fixture::CardDialogFixture;
using remit_window_fixture::Count;
using remit_window_fixture::CountingPanel;
using remit_window_fixture::MainFixture;
