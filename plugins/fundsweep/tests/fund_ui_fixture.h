#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/background_requests.h"
#include "base/plugin_abi.h"
#include "fund_fixture.h"
#include "fundsweep/transport.h"
#include "maindlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/top_level.h"
#include "remitdesk/params.h"
#include "remitdesk_state.h"
#include "sim/stub_txncore.h"
#include "testkit/message_boxes.h"

// The fund window in a stand-in host panel, over the fixture's folder and
// front end, with the stand-in payment core and message boxes answered.
namespace fundui {

namespace ui = platform::ui;
using namespace std::chrono_literals;

// Runs `step` on the UI thread every 20 ms from a helper thread, so that it
// also runs inside the modal dialogs a collection opens.
struct OnUiEvery {
    std::atomic<bool> stop{false}, ended{false};
    std::thread thread;
    explicit OnUiEvery(std::function<void()> step)
        : thread([this, step] {
              while (!stop) {
                  ui::RunOnUiThreadAndWait(step);
                  std::this_thread::sleep_for(20ms);
              }
              ended = true;
          }) {}
    ~OnUiEvery() {
        stop = true;
        while (!ended) ui::PumpMessagesFor(10ms);
        thread.join();
    }
};

inline MSG Key(unsigned vk) {
    return MSG{0, ui::WM_KEYDOWN, 0, vk, 0, 0, 0, 0};
}

// The host's panel and main window in one: counts closes, keeps what the
// plug-in sends the host.
struct HostPanel : ui::Dialog {
    int closes = 0;
    std::vector<std::string> shownOrders;
    std::vector<std::string> notices;
    HostPanel() { SetTemplate("", ui::WS_POPUP, ui::Size{880, 560}); }
    ~HostPanel() override { DestroyWindow(); }
    ui::LResult WindowProc(const ui::Message& msg) override {
        if (msg.id == ui::WM_CLOSE) return ++closes, 0;
        if (msg.id == 0x820) shownOrders.push_back(msg.text + "," + std::to_string(msg.lParam));
        if (msg.id == WM_REMIT_NOTICE) notices.push_back(std::to_string(msg.wParam) + "," + std::to_string(msg.lParam));
        return Dialog::WindowProc(msg);
    }
};

struct FundUi : FundFixture {
    sim::StubTxnCore stub{dir.path()};
    testkit::MessageBoxes boxes;
    HostPanel panel;
    std::unique_ptr<CFundsweepmaindlg> main;

    FundUi() {
        dir.write("config.xml",
                  "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
                  "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs>"
                  "<ServiceTel>400-800-1234</ServiceTel></Info>");
        fund::InstallTransport(ctx.m_strAppDir);
        remit::SetParam("YHKFK", "1");
        remit::SetParam("LIMITIP", "1");
        panel.CreateModeless();
        panel.ShowWindow(ui::SW_SHOW);
        Remit() = RemitState{};
        Remit().ctx = &ctx;
        Remit().hostMain = panel.GetSafeHwnd();
        stub.Script("do_brisko_sale", 1);
        stub.Script("do_brisko_reprint", 1);
    }
    ~FundUi() override {
        if (main) {
            main->Entry()->JoinCollection();
            main->JoinStartUp();
        }
        WaitForBackgroundRequests();
        main.reset();
    }
    void Open() {
        main = std::make_unique<CFundsweepmaindlg>(&panel);
        ASSERT_TRUE(main->CreateModeless());
        main->ShowWindow(ui::SW_SHOW);
        main->ResetPages();
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return main->initState() == 2; }, 10s));
        ui::PumpMessages();
        // Today's totals have come (they cover the window meanwhile).
        Entry().JoinSummaries();
        ui::PumpMessages();
    }
    CFundsweepskfkdlg& Entry() { return *main->Entry(); }
    // The card dialog running now: the host window's modal dialog other than
    // the pop-up (in this process: tests run side by side).
    ui::Hwnd CardDialog() {
        const ui::Hwnd d = ui::GetLastActivePopup(panel.GetSafeHwnd());
        return d != panel.GetSafeHwnd() && d != main->Popup()->GetSafeHwnd() ? d : 0;
    }
    void Fill(const std::string& amount, bool sms = false, const std::string& phone = "") {
        Entry().AmountEdit().SetWindowText(amount);
        if (sms != Entry().SmsCheck().IsTicked()) Entry().SmsCheck().SetCheck(sms);
        if (!phone.empty() || sms) Entry().PhoneEdit().SetWindowText(phone);
    }
    // The pop-up's amount (13014), remark (13016) and SMS (13023) rows as the
    // last collection painted them, and their window texts.
    std::map<int, std::string> shownRows, rowTexts;
    // Presses 下一步 and answers the pop-up (confirm or go back) and the card
    // dialog (pay), until the collection has ended.
    void Collect(bool confirm, bool pay = true) {
        shownRows.clear();
        rowTexts.clear();
        Entry().OnNext();
        bool answeredPopup = false, answeredCard = false;
        {
            OnUiEvery answer([&] {
                if (!answeredPopup && main->Popup()->GetSafeHwnd() && main->Popup()->IsWindowVisible()) {
                    answeredPopup = true;
                    for (int id : {13014, 13016, 13023})
                        if (auto* row = dynamic_cast<CUILabel*>(main->Popup()->GetDlgItem(id))) {
                            shownRows[id] = row->GetCaption();
                            rowTexts[id] = row->GetWindowText();
                        }
                    main->Popup()->PostMessage(ui::WM_COMMAND, confirm ? CFundsweepskfkdlg1::kOk
                                                                         : CFundsweepskfkdlg1::kBack);
                }
                if (!answeredCard)
                    if (const ui::Hwnd card = CardDialog()) {
                        answeredCard = true;
                        ui::PostMessage(card, ui::WM_COMMAND, pay ? 8116 : 8117);
                    }
            });
            ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !Entry().collecting(); }, 20s));
        }
        ui::PumpMessages();
    }
};


}  // namespace fundui
