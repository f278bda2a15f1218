// The counter cashier window over the test host: a cart cell edited in
// place with the window's keys off meanwhile, and the T+0 picture of the
// start timer.

#include <gtest/gtest.h>

#include <fstream>

#include "base/host_context.h"
#include "countertill/counter_dlg.h"
#include "countertill/shortcut_dlg.h"
#include "hotkeys/hotkey_profile.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "plughost/modal_steps.h"
#include "plughost/plug_host.h"
#include "quicktill_kit/trans_pic_dlg.h"

using namespace platform::ui;

namespace {

constexpr int kReturn = 25484;

bool Ready(Window& w) {
    auto* d = dynamic_cast<CCounterTillUIDlg*>(&w);
    return d && d->startupDone();
}
CCounterTillUIDlg& Dlg(Window& w) { return dynamic_cast<CCounterTillUIDlg&>(w); }

struct EditWindowFixture : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/countertill.so"};
    std::vector<std::string> boxes;

    void SetUp() override {
        setenv("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").c_str(), 1);
        ASSERT_EQ(MakeCounterGoodsDb(host.programDir() / "client.db"), "");
        std::ofstream(host.programDir() / "ShortcutRemark.dat", std::ios::binary) << "100";
        ResetCounter();
        host.context().m_strSpare47 = "1";  // the agreement signed: no prompt
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c.caption + "|" + c.text);
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }
    void Run(std::vector<ModalStep> steps, int count = 1, bool t0Tip = false) {
        ModalSteps script(host.hostWindow(), std::move(steps), kReturn);
        const PayWayList ways{"BankPay"};
        RunCounterForm(FromHandle(host.hostWindow()), &host.context(), &ways, count, t0Tip);
    }
};

}  // namespace

// Mid-edit the window's keys are off (Enter ends the edit, not the sale);
// the quantity past the stock is cut with the subtotal following.
TEST_F(EditWindowFixture, AQuantityEditedInPlaceIsCutToTheStock) {
    bool edited = false;
    Run({{Ready, [&](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              const SearchGoodsRecord r = GreenTeaRecord();
              ASSERT_TRUE(d.cart().AddGoods(r));
              d.SendMessage(WM_COLUMNS_CHOSEN, 0, 0);  // shows the cart as it is
              auto& grid = const_cast<CCartGridView&>(d.grid());
              EXPECT_FALSE(grid.StartEdit(1, 2)) << "the goods name stays shut";
              ASSERT_TRUE(grid.StartEdit(1, 4));
              EXPECT_FALSE(d.HotKeysOn());
              platform::ui::testing::TypeText(grid.Editor()->GetSafeHwnd(), "5.");
              PumpMessages();
              EXPECT_EQ(grid.Editor()->GetWindowText(), "5");
              platform::ui::testing::PressKey(grid.Editor()->GetSafeHwnd(), 0x0D);
              PumpMessages();
              EXPECT_FALSE(grid.IsEditing());
              EXPECT_TRUE(d.HotKeysOn());
              EXPECT_EQ(d.cart().Cell(1, "-数量+"), "3");
              EXPECT_EQ(grid.GetTextMatrix(1, 4), "3");
              EXPECT_EQ(grid.GetTextMatrix(1, 9), "24.00");
              EXPECT_EQ(d.GetDlgItem(34513)->GetWindowText(), "24.00");
              // Esc leaves the cell as it was and gives the keys back.
              ASSERT_TRUE(grid.StartEdit(1, 7));
              platform::ui::testing::PressKey(grid.Editor()->GetSafeHwnd(), 0x1B);
              PumpMessages();
              EXPECT_TRUE(d.HotKeysOn());
              EXPECT_EQ(grid.GetTextMatrix(1, 7), "8.00");
              edited = true;
          }}});
    EXPECT_TRUE(edited);
    EXPECT_EQ(boxes, std::vector<std::string>{"提示框|库存不足, 将修改商品为库存数量"});
}

// The picture shows once: on the first opening, with T+0 on, the host's
// flag set and t0flags.ini present.
TEST_F(EditWindowFixture, TheT0PictureShowsOnlyOnTheFirstOpeningWithItsMarker) {
    struct Case {
        const char* what;
        int count;
        bool tip, t0, marker, shown;
    };
    for (const Case c : {Case{"first opening", 1, true, true, true, true}, Case{"second opening", 2, true, true, true, false},
                         Case{"no marker file", 1, true, true, false, false},
                         Case{"the host's flag clear", 1, false, true, true, false},
                         Case{"T+0 off", 1, true, false, true, false}}) {
        SCOPED_TRACE(c.what);
        host.context().m_bT0Enabled = c.t0;
        const auto marker = host.programDir() / "t0flags.ini";
        if (c.marker) std::ofstream(marker) << "";
        else std::filesystem::remove(marker);
        bool shown = false;
        Run({{[&](Window& w) { return dynamic_cast<CTransPicDlg*>(&w) || (Ready(w) && Dlg(w).t0PictureChecked()); },
              [&](Window& w) {
                  shown = dynamic_cast<CTransPicDlg*>(&w) != nullptr;
                  if (shown) w.PostMessage(WM_COMMAND, 5040);
              }},
             {Ready, [](Window&) {}}},
            c.count, c.tip);
        EXPECT_EQ(shown, c.shown);
    }
}

// 快捷键设置 opens the settings with the window's keys off; a notebook set
// saved there is the window's on return, with its help text.
TEST_F(EditWindowFixture, TheSettingsCommandRunsTheDialogOverTheWindow) {
    bool inDialog = false, back = false;
    Run({{Ready, [](Window& w) { w.PostMessage(WM_COMMAND, 25509); }},
         {[](Window& w) { return dynamic_cast<CShortcutDlg*>(&w) != nullptr; },
          [&](Window& w) {
              auto* counter = dynamic_cast<CCounterTillUIDlg*>(FromHandle(w.GetParentHwnd()));
              EXPECT_TRUE(counter == nullptr || !counter->HotKeysOn());
              w.SendMessage(WM_COMMAND, CShortcutDlg::kNotebook);
              w.PostMessage(WM_COMMAND, CShortcutDlg::kSave);
              inDialog = true;
          }},
         {[&](Window& w) { return inDialog && Ready(w) && Dlg(w).HotKeysOn(); },
          [&](Window& w) {
              const std::string help = w.GetDlgItem(25477)->GetWindowText();
              EXPECT_EQ(help.rfind("商品编号/商品简拼(F2),", 0), 0u) << help;
              back = true;
          }}});
    EXPECT_TRUE(back);
    EXPECT_EQ(hotkeys::GetProfileInt(kProfileModule, hotkeys::kHotKeySection, "vk4", 0), 191);
    std::ifstream in(host.programDir() / "ShortcutRemark.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "110");
}
