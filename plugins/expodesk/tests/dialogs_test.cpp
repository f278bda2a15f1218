// The amount, hot-key settings and booth download dialogs on their own: their
// boxes, what they store and what they tell the cashier window.

#include <gtest/gtest.h>

#include <fstream>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "expodesk/expo_dialogs.h"
#include "expodesk/expo_state.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "platform/ui/testing.h"
#include "sim/booth_catalogue.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

using namespace platform::ui;
namespace ui_testing = platform::ui::testing;

namespace {

// The cashier window's side of the settings: the captions it is sent.
class CaptionParent : public Dialog {
public:
    CaptionParent() { SetTemplate("parent", WS_POPUP, Size{100, 100}); }
    std::vector<std::pair<int, std::string>> captions;
    LResult WindowProc(const Message& msg) override {
        if (msg.id == CTYSShortcutDlg::kCaptionMessage) captions.emplace_back(int(msg.wParam), msg.text);
        return Dialog::WindowProc(msg);
    }
};

struct DialogFixture : ::testing::Test {
    testkit::TempDir dir;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    std::vector<MessageBoxCall> boxes;
    CaptionParent parent;

    void SetUp() override {
        InitUi();
        ASSERT_TRUE(parent.CreateModeless());
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        parent.DestroyWindow();
    }
    std::string Remark() { return dir.read("ShortcutRemark.dat"); }
    int Profile(const char* entry) { return hotkeys::GetProfileInt(kExpoProfileModule, kExpoHotKeySection, entry, -1); }
    // Runs the settings modally; `drive` acts inside its loop.
    int Settings(const std::function<void(CTYSShortcutDlg&)>& drive) {
        CTYSShortcutDlg dlg(&parent, dir.str() + "/");
        RunOnUiThread([&] {
            drive(dlg);
            if (IsWindow(dlg.GetSafeHwnd()) && dlg.IsWindowVisible()) dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        return dlg.DoModal();
    }
};

}  // namespace

TEST_F(DialogFixture, SettingsWithoutTheFileRefuseTheSave) {
    Settings([&](CTYSShortcutDlg& d) {
        EXPECT_EQ(d.field(0).GetHotKeyCode(), 0u);
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindow(d.GetSafeHwnd()));
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "打开文件ShortcutRemark.dat失败,请检查是否有该文件");
    EXPECT_EQ(boxes[1].text, "展位编号/名称快捷键设置不能为空");
    EXPECT_EQ(boxes[1].caption, "快捷键设置失败");
    EXPECT_EQ(Profile("vk3"), -1);
}

TEST_F(DialogFixture, SettingsSaveStoresKeysFileAndCaptions) {
    dir.write("ShortcutRemark.dat", "010");
    const int result = Settings([&](CTYSShortcutDlg& d) {
        EXPECT_EQ(Remark(), "110");  // the first start marked, the rest kept
        EXPECT_EQ(d.field(6).GetHotKeyCode(), 13u);
        // The same key twice in the cashier's group is refused, naming both.
        d.field(5).SetHotKey(113, 0);
        d.SendMessage(WM_COMMAND, IDOK, 0);
        d.field(5).SetHotKey(46, 0);
        // F9 alone for the pay key; the keyboard kind and the maximise box.
        d.field(6).SetHotKey(120, 0);
        dynamic_cast<Button&>(*d.GetDlgItem(35232)).SetCheck(1);
        dynamic_cast<Button&>(*d.GetDlgItem(35267)).SetCheck(1);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "展位编号/名称与删除展位快捷键设置相同,请重新设置!");
    EXPECT_EQ(Profile("vk6"), 120);
    EXPECT_EQ(Profile("sk6"), 0);
    EXPECT_EQ(Remark(), "101");
    ASSERT_EQ(parent.captions.size(), 7u);
    EXPECT_EQ(parent.captions[2], (std::pair<int, std::string>{1012, " 确认付款(F9)"}));
    EXPECT_EQ(parent.captions[5], (std::pair<int, std::string>{34817, "展位下载(Ctrl+T)"}));
    EXPECT_EQ(parent.captions[4], (std::pair<int, std::string>{1100, "快捷键设置(Ctrl+K)"}));
    // F9 reads back as F9, not Ctrl+F9.
    Settings([&](CTYSShortcutDlg& d) { EXPECT_EQ(d.field(6).GetHotKeyFlags(), 0u); });
}

TEST_F(DialogFixture, KeyboardKindRestoresDefaultsAtOnceAndLettersTakeCtrl) {
    dir.write("ShortcutRemark.dat", "100");
    hotkeys::WriteProfileInt(kExpoProfileModule, kExpoHotKeySection, "vk3", 114);
    Settings([&](CTYSShortcutDlg& d) {
        EXPECT_EQ(d.field(0).GetHotKeyCode(), 114u);
        d.SendMessage(WM_COMMAND, 35233, 0);
        EXPECT_EQ(d.field(0).GetHotKeyCode(), 113u);
        EXPECT_EQ(Profile("vk3"), 113);
        d.field(10).SetHotKey(0, 0);
        ui_testing::SetFocusTo(d.field(10).GetSafeHwnd());
        ui_testing::PressKey(d.field(10).GetSafeHwnd(), 'Q');
        PumpMessages();
        EXPECT_EQ(d.field(10).GetHotKeyCode(), unsigned('Q'));
        EXPECT_EQ(d.field(10).GetHotKeyFlags(), HOTKEYF_CONTROL);
    });
    EXPECT_EQ(Profile("vk12"), 112);  // cancelled: the defaults stay written
    EXPECT_TRUE(parent.captions.empty());
}

TEST_F(DialogFixture, AmountDialogFiltersAndAccepts) {
    const struct {
        const char* typed;
        const char* amount;  // after OK
        std::vector<std::string> boxes;
    } cases[] = {
        {"12a", "12", {}},
        {"1.234", "1.23", {"输入金额格式不正确,请精确到小数点后两位"}},
        {"500001", "", {"请输入0到500000之间的数", "金额不能为空,请输入金额"}},
        {"0.00", "", {"输入金额不能为0,请输入正确的金额"}},
        {"5.", "5.", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        CZWPayDlg dlg(&parent);
        dlg.SetBoothNo("A-01");
        dlg.SetBoothName("东区一号");
        RunOnUiThread([&] {
            EXPECT_EQ(dlg.GetDlgItem(1224)->GetWindowText(), "A-01");
            ui_testing::TypeText(dlg.amountEdit().GetSafeHwnd(), c.typed);
            PumpMessages();
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            if (IsWindow(dlg.GetSafeHwnd())) dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        dlg.DoModal();
        EXPECT_EQ(dlg.GetAmount(), c.amount);
        std::vector<std::string> texts;
        for (const auto& b : boxes) texts.push_back(b.text);
        EXPECT_EQ(texts, c.boxes);
    }
}

TEST_F(DialogFixture, DownloadDialogShowsItsEndAndStopsOnEsc) {
    const std::string store = dir.str() + "/client.db";
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(store), "");
    sim::FrontEndServer fe;
    sim::serveBoothCatalogue(fe, {12, {}, ""});
    {
        CZWDownLoad dlg(&parent, {fe.url(), "", "898000000000777", ""}, store);
        std::string percent, status;
        // Its timer closes it once the worker has ended.
        RunOnUiThread([&] {
            PumpMessagesUntil([&] { return dlg.GetDlgItem(1222)->GetWindowText() == "展位下载完成"; }, std::chrono::seconds(20));
            percent = dlg.GetDlgItem(1225)->GetWindowText();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(percent, "100%");
        EXPECT_EQ(dlg.outcome(), BoothDownloadOutcome::Complete);
    }
    // Esc while a slow batch is under way: the dialog waits for its worker, nothing is kept.
    fe.clearScripts();
    fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::boothCatalogueReply(m, {30, {}, ""});
              }},
              sim::Delay{std::chrono::milliseconds(300)});
    {
        CZWDownLoad dlg(&parent, {fe.url(), "", "898000000000777", ""}, store);
        RunOnUiThread([&] {
            PumpMessagesUntil([&] { return !dlg.GetDlgItem(1225)->GetWindowText().empty(); }, std::chrono::seconds(20));
            dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(IsWindow(dlg.GetSafeHwnd()));  // open until the worker ends
        });
        dlg.DoModal();
        EXPECT_EQ(dlg.outcome(), BoothDownloadOutcome::Stopped);
    }
    CClientDb db;
    ASSERT_TRUE(db.Open(store));
    std::vector<clientdb::BoothRow> rows;
    ASSERT_EQ(db.GetBooths(rows), 0);
    EXPECT_EQ(rows.size(), 12u);  // the first download's, whole
    // A refusal is a box owned by the dialog.
    fe.clearScripts();
    sim::serveBoothCatalogue(fe, {5, {}, "商户未开通展会"});
    {
        CZWDownLoad dlg(&parent, {fe.url(), "", "898000000000777", ""}, store);
        dlg.DoModal();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "商户未开通展会");
    EXPECT_EQ(boxes[0].caption, "岚帆台温馨提示");
}

// An exit that comes while the dialog's end waits for its worker ends that
// wait's run and asks again on every turn of the loop, as the main window's
// does: the wait then goes on at its own slow pace, not a turn per event.
TEST_F(DialogFixture, DownloadDialogsEndWaitsWithoutSpinningAfterAnExit) {
    const std::string store = dir.str() + "/client.db";
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(store), "");
    sim::FrontEndServer fe;
    fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::boothCatalogueReply(m, {30, {}, ""});
              }},
              sim::Delay{std::chrono::milliseconds(250)});
    auto dlg =
        std::make_unique<CZWDownLoad>(&parent, BoothSource{fe.url(), "", "898000000000777", ""}, store);
    int turns = 0;
    std::function<void()> exitTurn = [&] {
        if (ModalRunsAbove(0) == 0) return;
        ++turns;
        EndModalRunsAbove(0);
        RunOnUiThread(exitTurn);
    };
    RunOnUiThread([&] {
        // The first batch is in: the worker waits for the next one.
        PumpMessagesUntil([&] { return !dlg->GetDlgItem(1225)->GetWindowText().empty(); },
                          std::chrono::seconds(20));
        exitTurn();
    });
    dlg->DoModal();
    turns = 0;
    const auto start = std::chrono::steady_clock::now();
    dlg.reset();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GT(turns, 0);  // the exit did ask inside the wait
    EXPECT_LE(turns, waited / std::chrono::milliseconds(1) + 10);
}
