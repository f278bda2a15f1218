// The counter cashier window run modally over the test host, driven from
// inside its loop: the frame, the search box, the cart keys, the chooser,
// the hot keys and the exports.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "base/host_context.h"
#include "commonui/ui_label.h"
#include "countertill/counter_dlg.h"
#include "countertill/hot_keys.h"
#include "countertill/no_goods_dlg.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "hotkeys/hotkey_profile.h"
#include "mainwnd/setter_table.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"
#include "platform/module.h"
#include "plughost/modal_steps.h"
#include "plughost/plug_host.h"
#include "sim/stub_txncore.h"

using namespace platform::ui;
using Step = ModalStep;

namespace {

// A screen larger than the window, so that maximising changes its size.
const bool kScreen = [] {
    // The process id keeps test programs running side by side from sharing one file.
    const std::string config = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/countertill-screen-" + std::to_string(::getpid()) + ".json";
    std::ofstream(config) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96}]})";
    // Set while the constants of this file are initialised, ahead of the tests, because Qt reads
    // the variable when its application starts. The stream above is a temporary, so the file is
    // closed and complete by now.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    return true;
}();

// The button that ModalSteps uses to close the counter window once the steps are done.
constexpr int kReturn = 25484;

// False means that no window holds the key. A true result says the press was posted, not that it
// has been handled, so its effect is looked for in a later step.
bool Press(unsigned modifiers, unsigned vk) { return platform::ui::testing::PressHotKey(modifiers, vk); }

// Told by its title, which sets it apart from the dialogs that open over it.
bool IsCounter(Window& w) { return w.GetWindowText() == "岚帆台 - 柜台收银"; }
CCounterTillUIDlg& Dlg(Window& w) { return dynamic_cast<CCounterTillUIDlg&>(w); }
// Started and its e-contract step done.
bool Ready(Window& w) { return IsCounter(w) && Dlg(w).startupDone(); }

struct CounterFixture : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/countertill.so"};
    std::vector<std::string> boxes;
    // What the message box hook returns. It is read at the time of the call, so a test can set it
    // before opening the window.
    int answer = IDOK;
    // Counts of the two callbacks that Run puts in place of the pay road and the settings dialog.
    int pays = 0, settings = 0;

    // The database, remark file and registry folder are all prepared before a window opens.
    // ResetCounter is needed because the counter's state belongs to the process and would carry
    // over from the test before.
    void SetUp() override {
        setenv("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").c_str(), 1);
        ASSERT_EQ(MakeCounterGoodsDb(host.programDir() / "client.db"), "");
        WriteRemark("100");
        ResetCounter();
        host.context().m_strRole = "收银员";
        host.context().m_strUserId = "op";
        host.context().m_strSpare47 = "1";  // the agreement signed: no prompt unless a test asks
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c.caption + "|" + c.text);
            return answer;
        });
    }
    // The hook holds this fixture's address, so it is removed before the fixture goes.
    void TearDown() override { SetMessageBoxHook({}); }

    void WriteRemark(const std::string& bytes) {
        std::ofstream(host.programDir() / "ShortcutRemark.dat", std::ios::binary) << bytes;
    }
    // Opens the window and runs the steps in it; the return button closes it.
    void Run(std::vector<Step> steps, bool t0Tip = false, const PayWayList& ways = {"BankPay"}) {
        // Built first because RunCounterForm returns only when the window has closed; from then on
        // the script acts from inside the window's loop.
        ModalSteps script(host.hostWindow(), std::move(steps), kReturn);  // waits for its steps as it goes
        RunCounterForm(FromHandle(host.hostWindow()), &host.context(), &ways, 1, t0Tip, [this](CCounterTillUIDlg& d) {
            // Both replacements return at once, so Enter and Ctrl+K can be tested without a
            // payment or a second dialog.
            d.m_payRoad = [this] { ++pays; };
            d.m_shortcutDialog = [this] { ++settings; };
        });
    }
    // As typing tells them: the window's edit update, then the box's own change.
    static void Type(CCounterTillUIDlg& d, const std::string& text) {
        // The text has to be in place before the two notifications, since they tell the window to
        // look at it.
        d.searchBox().SetWindowText(text);
        d.SendMessage(WM_COMMAND, MakeWParam(34503, CBN_EDITUPDATE), LParam(d.searchBox().GetSafeHwnd()));
        d.searchBox().SendMessage(WM_COMMAND, MakeWParam(unsigned(kComboEditId), EN_CHANGE), 0);
    }
    // As a choice in the list tells it: the list closes, then the end of the selection.
    static void Choose(CCounterTillUIDlg& d) {
        // The order matters: closing the list clears the question flag, and the selection message
        // that follows can set it again.
        d.searchBox().ShowDropDown(false);
        d.SendMessage(WM_COMMAND, MakeWParam(34503, CBN_SELENDOK), LParam(d.searchBox().GetSafeHwnd()));
    }
    static std::vector<std::string> Entries(CCounterTillUIDlg& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.searchBox().GetCount(); ++i) out.push_back(d.searchBox().GetLBText(i));
        return out;
    }
};

TEST_F(CounterFixture, OpensWithItsFrameAndReturnResetsTheSharedTexts) {
    // Values other than the defaults, so that the checks after Run can tell a reset from texts
    // nobody touched.
    g_strOrderRate = "90";
    g_strItemPrice = "1.00";
    bool checked = false;
    Run({{Ready, [&](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              EXPECT_EQ(d.GetDlgItem(25471)->GetWindowText(), "收银员: op");
              EXPECT_FALSE(d.IsZoomed());
              // The grid has all 17 columns even when 10 are shown; the others are hidden, not
              // missing.
              EXPECT_EQ(d.grid().GetRows(), 10);
              EXPECT_EQ(d.grid().GetCols(), 17);
              EXPECT_EQ(d.cart().ShownColumns(), 10);
              EXPECT_TRUE(d.HotKeysOn());
              EXPECT_FALSE(d.chooser().IsWindowVisible());
              // The chooser's defaults were set without a message to the window.
              EXPECT_EQ(std::count(d.chooser().flags().begin(), d.chooser().flags().end(), 1), 10);
              for (const char* t : {"无商品收银(F1)", "确认付款(Enter)", "快捷键设置(ctrl+k)"}) {
                  bool found = false;
                  // Each caption is looked for on all three buttons, so the test doesn't tie a
                  // caption to an id.
                  for (int id : {35158, 25481, 25509}) found = found || d.GetDlgItem(id)->GetWindowText() == t;
                  EXPECT_TRUE(found) << t;
              }
              checked = true;
          }}});
    EXPECT_TRUE(checked);
    // Run has returned, so the window is closed: the rate is back at 100, the sum at 0.00 and the
    // item price is empty.
    EXPECT_EQ(g_strOrderRate, "100");
    EXPECT_EQ(g_strGoodsSum, "0.00");
    EXPECT_EQ(g_strItemPrice, "");
}

// The cart's messages carry pointers of this process: from another process
// they are answered and change nothing, the forged pointer unread.
TEST_F(CounterFixture, TheCartsPointerMessagesFromAnotherProcessAreIgnored) {
    bool checked = false;
    Run({{Ready, [&](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              // Taken before the messages, as the counts to compare with afterwards.
              const int shown = d.cart().ShownColumns(), rows = d.cart().RowCount();
              for (std::uint32_t id : {WM_COLUMNS_CHOSEN, WM_CASHIER_ADDLINE}) {
                  SCOPED_TRACE(id);
                  // The address is no valid pointer, so reading through it would most likely crash
                  // the test instead of returning 0.
                  EXPECT_EQ(platform::ui::testing::SendAsAnotherProcess(w.GetSafeHwnd(), id, 0, LParam(0x4141414141414141)), 0);
              }
              EXPECT_EQ(d.cart().RowCount(), rows);
              EXPECT_EQ(d.cart().ShownColumns(), shown);
              checked = true;
          }}});
    EXPECT_TRUE(checked);
}

// A click on the network picture runs the check behind the wait dialog; the
// picture and the flag follow the core's answer.
TEST_F(CounterFixture, TheNetworkPictureRunsTheCheck) {
    sim::StubTxnCore stub(host.programDir());
    // The scripted answer "0" is the opposite of the flag set below, so the change can be seen.
    stub.Script("do_Check", 0, "0");
    platform::Module core;
    ASSERT_EQ(core.Load(host.programDir() / "txncore.so"), platform::ModuleError::Ok);
    // The window reaches the core through this shared handle, which has to be set before Run.
    Counter().txnCore = core.handle();
    Counter().network = 1;
    // The click is posted, so the wait dialog runs in the window's own loop. The second step then
    // waits until the flag has gone from 1 to 0 before it looks at the call.
    Run({{Ready, [](Window& w) { w.PostMessage(WM_COMMAND, MakeWParam(1473, STN_CLICKED), 0); }},
         {[](Window& w) { return Ready(w) && Counter().network == 0; },
          [&](Window&) {
              ASSERT_EQ(stub.Calls("do_Check").size(), 1u);
              EXPECT_EQ(stub.Calls("do_Check")[0].args, "网络");
          }}});
    // The shared state outlives this test, while the module is a local; the handle is cleared
    // before the module goes.
    Counter().txnCore = nullptr;
}

TEST_F(CounterFixture, T0LabelsByFlagAndState) {
    const struct {
        std::uint8_t on;
        const char* state;
        bool shown;
    } cases[] = {{1, "00", true}, {1, "02", false}, {0, "00", false}};
    // The labels need both the flag and state "00"; either one wrong hides all three. The window
    // is opened anew for each row, as the values are put in the context beforehand.
    for (const auto& c : cases) {
        host.context().m_bT0Enabled = c.on;
        host.context().m_strT0Info[0] = "5000.00";
        host.context().m_strT0Info[1] = "1200.00";
        host.context().m_strT0Info[2] = c.state;
        Run({{Ready, [&](Window& w) {
                  for (int id : {12002, 12003, 12004})
                      EXPECT_EQ(w.GetDlgItem(id)->IsWindowVisible(), c.shown) << id << " " << c.state;
                  if (c.shown) {
                      // The caption is read from the label class itself. The first amount in the
                      // context goes to the first label and the second to the next.
                      auto caption = [&](int id) { return dynamic_cast<CUILabel&>(*w.GetDlgItem(id)).GetCaption(); };
                      EXPECT_EQ(caption(12002), "您今天(23:00前)能实时到账的最大额度为￥5000.00元");
                      EXPECT_EQ(caption(12003), "当前可用额度为￥1200.00元");
                      EXPECT_EQ(caption(12004), "超过最大额度的交易将在下一个工作日正常到账，请放心刷卡。");
                  }
              }}});
    }
}

TEST_F(CounterFixture, RemarkMaximisesRestoreTrimsAndTheLeftEdgeDragKeepsTheRight) {
    // The third digit of the remark opens the window maximised.
    WriteRemark("001");
    Run({{[](Window& w) { return Ready(w) && w.IsZoomed(); },
          [](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              // The larger window has room for 19 rows and for all 17 columns; restored, it goes
              // back to 10 and 10.
              EXPECT_EQ(d.grid().GetRows(), 19);
              EXPECT_EQ(d.cart().ShownColumns(), 17);
              for (int c = 0; c < 17; ++c) EXPECT_FALSE(d.grid().GetColHidden(c)) << c;
              d.ShowWindow(SW_RESTORE);
          }},
         {[](Window& w) { return !w.IsZoomed(); },
          [](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              EXPECT_EQ(d.grid().GetRows(), 10);
              EXPECT_EQ(d.cart().ShownColumns(), 10);
              const Rect before = d.GetWindowRect();
              // Pulls the left edge 300 to the right. The width may not fall below 800, and the
              // right edge has to stay put even if that limit takes effect.
              d.SizeFromEdge(WMSZ_LEFT, Rect{before.left + 300, before.top, before.right, before.bottom});
              const Rect after = d.GetWindowRect();
              EXPECT_EQ(after.right, before.right);
              EXPECT_GE(after.Width(), 800);
          }}});
}

TEST_F(CounterFixture, SearchBoxEntriesAndChoices) {
    Run({{Ready, [this](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              Type(d, "zzz");
              // A search without a result still fills the list with one entry, a notice. Choosing
              // it below adds no line.
              EXPECT_EQ(Entries(d), std::vector<std::string>{"没有您要查找的商品"});
              Choose(d);  // the placeholder entry: no choice
              EXPECT_EQ(d.cart().LineCount(), 0);
              Type(d, "abc");
              ASSERT_EQ(Entries(d).size(), 1u);
              EXPECT_EQ(Entries(d)[0].substr(0, 4), "A001");
              Type(d, "%");
              // "%" is taken as a plain character: it finds the one article with it instead of the
              // whole stock.
              ASSERT_EQ(Entries(d).size(), 1u);
              EXPECT_EQ(Entries(d)[0].substr(0, 3), "B/7");
              Type(d, "C004");
              EXPECT_NE(Entries(d)[0].find("一二三四五六七八…"), std::string::npos);
              Type(d, "   ");
              // Blanks alone count as no search, so there isn't even the notice entry.
              EXPECT_EQ(d.searchBox().GetCount(), 0);
              // Chosen entries reach the cart as stored: inner blanks and "/" kept.
              Type(d, "Green");
              Choose(d);
              Type(d, "B/7");
              Choose(d);
              ASSERT_EQ(d.cart().LineCount(), 2);
              EXPECT_EQ(d.cart().Cell(1, "商品名称"), "Green Tea");
              EXPECT_EQ(d.cart().Cell(1, "优惠价格"), "8.00");
              EXPECT_EQ(d.cart().Cell(2, "商品编号"), "B/7");
              // A successful choice empties the box for the next article.
              EXPECT_EQ(d.searchBox().GetWindowText(), "");
              // A stock of 0 is refused with its caption.
              Type(d, "A001");
              Choose(d);
              EXPECT_EQ(boxes.back(), "提示框|库存不足, 不能添加商品");
              EXPECT_EQ(d.cart().LineCount(), 2);
              // The refused article leaves the total alone: 8.00 for Green Tea and 3.00 for B/7.
              EXPECT_EQ(d.GetDlgItem(34513)->GetWindowText(), "11.00");
          }}});
}

// Typed as a cashier types (or a scanner), the best entry chosen with Enter
// in the dropped list: one line, and the same Enter never pays.
TEST_F(CounterFixture, EnterInTheDroppedListTakesTheBestEntryOnly) {
    Run({{Ready, [this](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              // Keys go to the edit inside the combo box, not to the box itself, so its handle is
              // needed.
              const Hwnd edit = d.searchBox().GetDlgItem(kComboEditId)->GetSafeHwnd();
              for (const char* typed : {"Green", "B/7"}) {
                  platform::ui::testing::SetFocusTo(edit);
                  platform::ui::testing::TypeText(edit, typed);
                  PumpMessages();
                  // The list must be open here, or the Enter below would test something else.
                  ASSERT_TRUE(d.searchBox().GetDroppedState()) << typed;
                  platform::ui::testing::TypeIntoDroppedList(d.searchBox().GetSafeHwnd(), "\r");
                  PumpMessages();
              }
              ASSERT_EQ(d.cart().LineCount(), 2);
              EXPECT_EQ(d.cart().Cell(1, "商品名称"), "Green Tea");
              EXPECT_EQ(d.cart().Cell(2, "商品编号"), "B/7");
              // Enter is also the pay key. The count shows that the press which chose the entry
              // was not taken as a payment too.
              EXPECT_EQ(pays, 0);
              EXPECT_TRUE(d.HotKeysOn());
          }}});
    // boxes[0] is evaluated only when the expectation fails, that is when there is a box to show.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(CounterFixture, NothingFoundOffersTheAmountOnlyEntry) {
    // Yes to the question whether to go on without goods.
    answer = IDYES;
    Run({{Ready,
          [](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              Type(d, "zzz");
              Choose(d);  // the drop-down cleared the question flag: this only sets it
              EXPECT_TRUE(d.m_bAskNoGoods);
              // Posted: the question and its dialog run in the window's loop, not in this step.
              d.PostMessage(WM_COMMAND, MakeWParam(34503, CBN_SELENDOK), LParam(d.searchBox().GetSafeHwnd()));
          }},
         {[](Window& w) { return w.GetWindowText() == "无商品收银"; },
          [](Window& w) {
              w.GetDlgItem(35159)->SetWindowText("12.5");
              w.SendMessage(WM_COMMAND, IDOK, 0);
          }},
         {Ready, [this](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              // The amount came back as a cart line for the placeholder N0. "12.5" is shown as
              // 12.50, and the stock as 9999.
              ASSERT_EQ(d.cart().LineCount(), 1);
              EXPECT_EQ(d.cart().Cell(1, "小计"), "12.50");
              EXPECT_EQ(d.cart().Cell(1, "库存"), "9999");
              EXPECT_EQ(d.cart().Cell(1, "商品编号"), "N0");
              EXPECT_EQ(boxes.front(), "提示框|没有查找到您需要的商品, 是否选择无商品收银?");
              EXPECT_TRUE(d.HotKeysOn());
          }}});
}

TEST_F(CounterFixture, AmountOnlyRefusesWithoutThePlaceholderGoods) {
    // Builds the database again, this time without the placeholder goods that an amount-only line
    // stands on.
    ASSERT_EQ(MakeCounterGoodsDb(host.programDir() / "client.db", false), "");
    Run({{Ready, [](Window& w) { ASSERT_TRUE(Press(0, 112)); }},
         {[](Window& w) { return w.GetWindowText() == "无商品收银"; },
          [this](Window& w) {
              // First with nothing typed, then with a valid amount: the empty box is refused
              // before the goods are looked up.
              w.SendMessage(WM_COMMAND, IDOK, 0);
              EXPECT_EQ(boxes.back(), "岚帆台温馨提示|输入金额不能为空");
              w.GetDlgItem(35159)->SetWindowText("3");
              w.SendMessage(WM_COMMAND, IDOK, 0);
              EXPECT_EQ(boxes.back(), "岚帆台温馨提示|商品编号不存在，请重新输入商品信息");
              // A refusal keeps the dialog open, so the test has to cancel it to get back to the
              // counter.
              EXPECT_TRUE(w.IsWindowVisible());
              w.SendMessage(WM_COMMAND, IDCANCEL, 0);
          }},
         {Ready, [](Window& w) { EXPECT_EQ(Dlg(w).cart().LineCount(), 0); }}});
}

TEST_F(CounterFixture, HotKeysFromAnEmptySectionAndTheirActions) {
    // A pressed key is posted: each step presses, the next one sees what it did.
    const auto any = [](Window& w) { return IsCounter(w); };
    Run({{Ready,
          [](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              using hotkeys::GetProfileInt;
              // Written at the opening, as the registry section was empty. Entries vk19 and vk20
              // hold 112 and 75, crosswise to their ids.
              const std::map<std::string, int> written = {{"vk1", 113}, {"vk6", 111}, {"sk6", 2},  {"vk14", 112},
                                                          {"vk16", 114}, {"vk19", 112}, {"vk20", 75}, {"sk3", 8}};
              for (const auto& [entry, value] : written)
                  EXPECT_EQ(GetProfileInt(kProfileModule, "HotKey", entry, -1), value) << entry;
              Type(d, "A003");
              Choose(d);
              EXPECT_TRUE(Press(0, 107));  // numeric-pad +
          }},
         {any,
          [](Window& w) {
              // The default for "+" arrived while the search box was in use, and acted on the line
              // just added.
              EXPECT_EQ(Dlg(w).cart().Cell(1, "-数量+"), "2");
              EXPECT_TRUE(Press(0, 114));  // F3 rounds 11.00 off: no change
          }},
         {any,
          [](Window& w) {
              // Two pieces at 5.50 make 11.00, which has nothing to round off.
              EXPECT_EQ(w.GetDlgItem(34513)->GetWindowText(), "11.00");
              // Entry sk3 holds 8, the extended bit, which is no modifier of a registered key.
              // Left in, it would keep a plain Up from matching.
              EXPECT_TRUE(Press(0, 38));                // Up: the extended bit is dropped
              EXPECT_TRUE(Press(MOD_CONTROL, 'H'));     // held, does nothing
              EXPECT_TRUE(Press(MOD_CONTROL, 'K'));
          }},
         {any,
          [this](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              EXPECT_EQ(settings, 1);
              EXPECT_TRUE(d.HotKeysOn());  // back as the dialog returned
              EXPECT_TRUE(Press(0, 13));  // Enter pays, the window stays
          }},
         {any,
          [this](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              EXPECT_EQ(pays, 1);
              // The drop-down releases them; the close-up takes them back.
              d.SendMessage(WM_COMMAND, MakeWParam(34503, CBN_DROPDOWN), 0);
              EXPECT_FALSE(Press(0, 13));
              EXPECT_FALSE(Press(0, 27));
              d.SendMessage(WM_COMMAND, MakeWParam(34503, CBN_CLOSEUP), 0);
              EXPECT_TRUE(Press(0, 27));  // Esc clears the cart
          }},
         {any, [this](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              EXPECT_EQ(d.cart().LineCount(), 0);
              // The whole-order discount of an empty cart warns and gives the keys back.
              d.SendMessage(WM_COMMAND, 25483, 0);
              EXPECT_EQ(boxes.back(), "岚帆台温馨提示|尚未选中有效商品信息，请重新进行选择操作");
              EXPECT_TRUE(d.HotKeysOn());
              // The dialog's own Enter and Esc do nothing either.
              d.SendMessage(WM_COMMAND, IDOK, 0);
              d.SendMessage(WM_COMMAND, IDCANCEL, 0);
              EXPECT_TRUE(d.IsWindowVisible());
              EXPECT_EQ(pays, 1);
          }}});
}

TEST_F(CounterFixture, ItemDiscountFollowsTheBoxesAndWritesTheLine) {
    // The steps hold these helpers by reference; they stay alive because Run returns after the
    // last step.
    const auto isDiscount = [](Window& w) { return w.GetWindowText() == "单品打折"; };
    auto text = [](Window& w, int id) { return w.GetDlgItem(id)->GetWindowText(); };
    Run({{Ready,
          [](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              // Without a chosen line this gives a warning and no dialog. It is the first box of
              // the test and is checked at the end as boxes.front().
              d.SendMessage(WM_COMMAND, 25567, 0);  // no line chosen
              Type(d, "Green");
              Choose(d);
              ASSERT_TRUE(Press(0, 111));  // numeric-pad /
          }},
         {isDiscount,
          [&](Window& w) {
              // The price of 8.00 against a market price of 10.00 gives 80.00 percent.
              EXPECT_EQ(text(w, 34514), "80.00");
              EXPECT_EQ(text(w, 34515), "8.00");
              w.GetDlgItem(34514)->SetWindowText("50");
              // Changing the rate recalculates the amount: 50 percent of 10.00 is 5.00.
              EXPECT_EQ(text(w, 34515), "5.00");
              // Ten times the market price is 100.00, so 100.01 is just over. The box goes back to
              // the last good amount.
              w.GetDlgItem(34515)->SetWindowText("100.01");
              EXPECT_EQ(boxes.back(), "岚帆台温馨提示|输入的折扣金额超过了市场价的10倍,请检查输入是否正确.");
              EXPECT_EQ(text(w, 34515), "5.00");
              w.GetDlgItem(34514)->SetWindowText("120");
              // The rate is worked out again from the restored 5.00, 5.00 / 10.00, hence "50.00"
              // and not the "50" typed before.
              EXPECT_EQ(text(w, 34514), "50.00");  // as the restored amount gave it
              EXPECT_EQ(text(w, 34515), "5.00") << "the amount is not touched";
              // An empty amount can stand while it is typed, but not be confirmed; the dialog
              // stays open.
              w.GetDlgItem(34515)->SetWindowText("");
              w.SendMessage(WM_COMMAND, 25579, 0);
              EXPECT_EQ(boxes.back(), "岚帆台温馨提示|折扣金额不能为空或0,请重新输入");
              EXPECT_TRUE(w.IsWindowVisible());
              w.GetDlgItem(34515)->SetWindowText("7.5");
              w.SendMessage(WM_COMMAND, 25579, 0);
          }},
         {Ready, [this](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              EXPECT_EQ(boxes.front(), "岚帆台温馨提示|尚未选中相关商品信息，请重新操作");
              // The shared text keeps what was typed, while the cart cells are formatted: 7.50,
              // and 7.5 / 10.00 as 75.0%.
              EXPECT_EQ(g_strItemPrice, "7.5");  // as typed
              EXPECT_EQ(d.cart().Cell(1, "优惠价格"), "7.50");
              EXPECT_EQ(d.cart().Cell(1, "折扣(/)"), "75.0%");
              EXPECT_EQ(d.cart().Cell(1, "小计"), "7.50");
              EXPECT_TRUE(d.HotKeysOn());
          }}});
}

TEST_F(CounterFixture, WholeOrderDiscountWritesOnlyWhenConfirmed) {
    const auto isDiscount = [](Window& w) { return w.GetWindowText() == "整单打折"; };
    auto text = [](Window& w, int id) { return w.GetDlgItem(id)->GetWindowText(); };
    auto set = [](Window& w, int id, const char* t) { w.GetDlgItem(id)->SetWindowText(t); };
    Run({{Ready,
          [](Window& w) {
              // The line lives on this step's stack and is passed by address. That works because
              // SendMessage returns after the window has handled it; a posted message would find
              // it gone.
              NoGoodsLine line{"N0", "无商品", "200"};
              w.SendMessage(WM_CASHIER_ADDLINE, 0, LParam(reinterpret_cast<std::intptr_t>(&line)));
              ASSERT_TRUE(Press(MOD_CONTROL, 111));
          }},
         {isDiscount,
          [&](Window& w) {
              EXPECT_EQ(text(w, 34514), "100");
              EXPECT_EQ(text(w, 34515), "200.00");
              set(w, 34514, "90");
              // 90 percent of 200.00 is 180.00. The other way round, 150.00 / 200.00 gives 75.00
              // below.
              EXPECT_EQ(text(w, 34515), "180.00");
              set(w, 34515, "150.00");
              EXPECT_EQ(text(w, 34514), "75.00");
              set(w, 34514, "120");
              EXPECT_EQ(boxes.back(), "岚帆台温馨提示|折扣率不能超过100,请检查输入是否正确");
              // The refused 120 is replaced by the last good rate, and the amount is put back
              // without its decimals.
              EXPECT_EQ(text(w, 34514), "75.00");
              EXPECT_EQ(text(w, 34515), "150");
              set(w, 34515, "");
              w.SendMessage(WM_COMMAND, 25579, 0);
              EXPECT_EQ(boxes.back(), "岚帆台温馨提示|合计金额不能为空或0,请重新输入");
              EXPECT_EQ(g_strOrderRate, "100") << "nothing written before a confirm";
              // Leaves without confirming. The next step checks that neither the shared rate nor
              // the label on the window has changed.
              w.SendMessage(WM_COMMAND, 25560, 0);
          }},
         {Ready,
          [](Window& w) {
              EXPECT_EQ(g_strOrderRate, "100");
              EXPECT_EQ(w.GetDlgItem(34514)->GetWindowText(), "100%");
              ASSERT_TRUE(Press(MOD_CONTROL, 111));
          }},
         {isDiscount,
          [&](Window& w) {
              set(w, 34514, "99.95");
              // 99.95 percent of 200.00 is 199.90.
              EXPECT_EQ(text(w, 34515), "199.90");
              w.SendMessage(WM_COMMAND, 25579, 0);
          }},
         {Ready, [](Window& w) {
              // 99.95 is 0.05 short of 100, so the rate is kept as 100. The money is not rounded
              // along with it: the total stays 199.90 and the 0.10 taken off has its own field.
              EXPECT_EQ(g_strOrderRate, "100");  // within 0.1 of 100
              EXPECT_EQ(w.GetDlgItem(34514)->GetWindowText(), "100%");
              EXPECT_EQ(w.GetDlgItem(34513)->GetWindowText(), "199.90");
              EXPECT_EQ(w.GetDlgItem(34511)->GetWindowText(), "0.10");
          }}});
}

TEST_F(CounterFixture, ChooserForgetsOnEscAndHidesOnOk) {
    Run({{Ready, [](Window& w) {
              CCounterTillUIDlg& d = Dlg(w);
              CListItemChooses& c = d.chooser();
              // This check box belongs to column 1, the column asked about below.
              auto* number = dynamic_cast<Button*>(c.GetDlgItem(25492));
              ASSERT_NE(number, nullptr);
              c.ShowWindow(SW_SHOW);
              number->SetCheck(BST_UNCHECKED);
              // Esc drops the change: shown again, the box is ticked as before, and the column was
              // not hidden.
              c.OnCancel();
              c.ShowWindow(SW_SHOW);
              EXPECT_EQ(number->GetCheck(), BST_CHECKED);
              EXPECT_FALSE(d.cart().ColumnHidden(1));
              number->SetCheck(BST_UNCHECKED);
              // OK stores the choice: flag 1 becomes 0, and the grid hides the column at once.
              c.OnOK();
              EXPECT_FALSE(c.IsWindowVisible());
              EXPECT_EQ(c.flags()[1], 0);
              EXPECT_TRUE(d.grid().GetColHidden(1));
              // Both of these apply directly, without an OK. All 17 columns come first, then the
              // 10 defaults, which bring back column 1.
              c.SelectAllAndApply();
              EXPECT_EQ(d.cart().ShownColumns(), 17);
              c.RestoreDefaultsAndApply();
              EXPECT_EQ(d.cart().ShownColumns(), 10);
              EXPECT_FALSE(d.grid().GetColHidden(1));
          }}});
}

TEST_F(CounterFixture, SignedAgreementShowsNoPageButTheCounterGrows) {
    // The first pay way is switched on, the condition for the count. SetUp has already marked the
    // agreement as signed.
    host.context().m_bPayWay[0] = 1;
    host.context().m_nSpare48 = 0;
    for (int opening = 1; opening <= 2; ++opening) {
        Run({{Ready, [](Window& w) { EXPECT_TRUE(IsCounter(w)); }}});
        // One more per opening, kept in the host's context, so it carries over from one window to
        // the next.
        EXPECT_EQ(host.context().m_nSpare48, opening);
    }
    host.context().m_bPayWay[0] = 0;
    Run({{Ready, [](Window&) {}}});
    // With the pay way off the window opens just the same, but the count stays at 2.
    EXPECT_EQ(host.context().m_nSpare48, 2);
}

TEST_F(CounterFixture, SecondOpeningReplacesThePayWayCopy) {
    Run({{Ready, [](Window&) {}}}, false, {"BankPay", "CashPay"});
    // The list passed to Run is a temporary and gone by now, so this reads the counter's own copy.
    // The second opening must replace it, not add to it.
    EXPECT_EQ(Counter().payWays, (PayWayList{"BankPay", "CashPay"}));
    Run({{Ready, [](Window&) {}}}, false, {"AliPay"});
    EXPECT_EQ(Counter().payWays, PayWayList{"AliPay"});
}

TEST_F(CounterFixture, ExportsThroughTheHostsSequence) {
    const ModuleSpec* spec = FindModuleSpec(2);
    ASSERT_NE(spec, nullptr);
    std::vector<std::string> names;
    for (const SetterStep& s : spec->configure) names.push_back(s.name);
    // The order is part of what is checked: the host makes its calls in the sequence of this list.
    EXPECT_EQ(names, (std::vector<std::string>{"CHECKPOS", "APENDVALUE", "LIMITIP", "NETWORK", "DLL", "EVENT",
                                               "MAINHANDLE"}));
    ASSERT_TRUE(host.Load("countertill.dll"));
    host.Configure(2);
    auto setParam = host.module().Get<PfnSetParam>("SetParam");
    auto connect = host.module().Get<PfnGetConnect>("GetConnect");
    // A failed lookup would give null, so both are checked before the first call.
    ASSERT_TRUE(setParam && connect);
    EXPECT_EQ(connect(1), 1);  // NETWORK "TRUE" from the host
    const struct {
        const char* name;
        const char* value;
        int selector;
        int want;
    } cases[] = {{"NETWORK", "true", 1, 0}, {"NETWORK", "TRUE", 1, 1}, {"POS", "TRUE", 0, 1},
                 {"POS", "TRUE", 2, 1},     {"POS", "TRUE", -1, 1},  {"POS", "FALSE", 2, 0},
                 {"network", "TRUE", 1, 1}, {"CHECKPOS", "", 2, 0}};
    // The rows run on the same module state, so each starts from what the ones before it stored.
    // Selector 1 reads the network flag, while 0, 2 and -1 read the other one. The value must be
    // "TRUE" in capitals; "true" gives 0.
    for (const auto& c : cases) {
        setParam(c.name, c.value);
        EXPECT_EQ(connect(c.selector), c.want) << c.name << "=" << c.value << " @" << c.selector;
    }
}

TEST(CounterState, ParamTable) {
    ResetCounter();
    const struct {
        const char* name;
        const char* value;
    } calls[] = {{"CHECKPOS", ""}, {"LIMITIP", "7"}, {"APENDVALUE", "N+1+x"}, {"Checkpos", "5"}, {"NETWORK", "true"}};
    // "Checkpos" is spelt differently from CHECKPOS, and its 5 does not reach checkPos. The text
    // of APENDVALUE is kept just as it came.
    for (const auto& c : calls) StoreCounterParam(c.name, c.value);
    EXPECT_EQ(Counter().checkPos, 0);
    EXPECT_EQ(Counter().limitIp, 7);
    EXPECT_EQ(Counter().appendValue, "N+1+x");
    EXPECT_EQ(Counter().network, 0);
    // Leaves the shared state clean for the tests that follow, and shows that the stored 7 goes
    // back to 0.
    ResetCounter();
    EXPECT_EQ(Counter().limitIp, 0);  // LIMITIP 0 until the host says
}

}  // namespace
