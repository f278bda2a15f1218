// The library as the host uses it: loaded by file name through the test host,
// the host's setters for code 3, ShowDlg's modal window driven from its loop,
// the payment handed to a stand-in form, the download against the simulator.
// The window is the library's: tests reach its code through its messages,
// never by calling its members (the test's own copy of them would read the
// test's module values, not the library's).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "expodesk/tanyishou_dlg.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/app.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "plughost/modal_steps.h"
#include "plughost/plug_host.h"
#include "sim/booth_catalogue.h"
#include "sim/frontend_server.h"
#include "sim/stub_checkoutslip.h"
#include "sim/stub_txncore.h"
#include "platform/module.h"

using namespace platform::ui;
namespace ui_testing = platform::ui::testing;

namespace {

// A screen larger than the window, so that maximising changes its size.
const bool kScreen = [] {
    // The initialiser runs before main, so the variable is in place before the application starts.
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    const std::string config = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/expodesk-screen-" + std::to_string(::getpid()) + ".json";
    std::ofstream(config) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    return true;
}();

constexpr unsigned kVkReturn = 0x0D, kVkDelete = 0x2E, kVkF2 = 0x71, kVkF5 = 0x74;

bool IsCashier(Window& w) {
    auto* c = dynamic_cast<CTanyishou*>(&w);
    // A window with a modal dialog above it is disabled. Asking for an enabled one keeps a cashier
    // step from running while the amount dialog, the download or the payment form is still open.
    return c && c->ready() && w.IsWindowEnabled();
}
bool IsAmount(Window& w) { return w.GetWindowText() == "输入展位金额"; }
// The cast to a reference throws when the window is of another type, so a step driven on the wrong
// window fails at once.
CTanyishou& Cashier(Window& w) { return dynamic_cast<CTanyishou&>(w); }

struct ExpoFixture : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/expodesk.so"};
    std::vector<MessageBoxCall> boxes;
    int answer = IDYES;  // to the Yes/No questions
    std::unique_ptr<sim::StubCheckoutSlip> slip;

    void SetUp() override {
        // The registry root, the store, the booths and the remark file are in place before the
        // library is loaded, so it finds the test's own settings and never the user's.
        setenv("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").c_str(), 1);
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
        AddBooths(12);
        WriteRemark("100");
        ASSERT_TRUE(host.Load("expodesk.dll"));
        host.context().m_strRole = "收银员";
        host.context().m_strUserId = "op";
        host.context().m_strMerchNo = "898000000000777";
        host.context().m_strTermNo = "10000077";
        // With 1 no fee is added and the fee is handed on as 0.00. The fee test sets 0, which
        // makes the cashier ask the front end.
        host.context().m_strMerIsMerchFee = "1";
        host.context().m_bPayWay[0] = host.context().m_bPayWay[1] = 1;
        // These values are set before Configure(3), which makes the host's setter calls. The
        // payment test finds abc again as AddonDomain.
        host.values().append2 = "abc";
        host.values().checkPos = "checkpos";
        host.Configure(3);
        // The low four bits of the flags hold the kind of buttons. Yes/No questions get the test's
        // answer and other boxes OK, so no box blocks the modal loop, and each one is recorded in
        // order.
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return (c.flags & 0xF) == MB_YESNO ? answer : IDOK;
        });
    }
    // The hook holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { SetMessageBoxHook({}); }

    std::string Store() const { return (host.programDir() / "client.db").string(); }
    void AddBooths(int n) {
        CClientDb db;
        ASSERT_TRUE(db.Open(Store()));
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(db.InsertBooth("BID" + std::to_string(i), "展位" + std::to_string(i) + "号", "A" + std::to_string(i)), 0);
    }
    void WriteRemark(const std::string& bytes) {
        std::ofstream(host.programDir() / "ShortcutRemark.dat", std::ios::binary | std::ios::trunc) << bytes;
    }
    // The stand-in form, put into the program folder once (a library still
    // mapped must not be written over), scripted per payment.
    sim::StubCheckoutSlip& PayForm() {
        if (!slip) slip = std::make_unique<sim::StubCheckoutSlip>(host.programDir());
        return *slip;
    }
    std::vector<std::string> SetParams() {
        std::vector<std::string> out;
        // Both setters are kept in one list in the order of their calls, because the payment test
        // checks that order across the two.
        for (const auto& c : PayForm().Calls())
            if (c.exportName == "SetParam" || c.exportName == "SetParamdll") out.push_back(c.args);
        return out;
    }

    // One ShowDlg as the host makes it; the steps run inside its modal loops.
    void OpenWith(std::vector<ModalStep> steps) {
        host.EveryCall(3);
        {
            // ShowDlg returns when the window is closed, so the steps must be registered before it
            // and the last one must close the window. The inner block ends the step driver as soon
            // as the call is over.
            ModalSteps run(host.hostWindow(), std::move(steps));
            host.module().Get<PfnExpoShowDlg>("ShowDlg")(host.hostWindow(), &host.context(), &host.payWays());
        }
        PumpMessages();
    }
    void Open(const std::function<void(CTanyishou&)>& drive) {
        OpenWith({{IsCashier, [&](Window& w) {
                       drive(Cashier(w));
                       // The drive function may close the window itself, as the F5 test does, so
                       // the return command is sent only to a window that still exists.
                       if (::platform::ui::IsWindow(w.GetSafeHwnd())) w.SendMessage(WM_COMMAND, 1174, 0);
                   }}});
    }
    // Chooses list row `row` and gives it `amount` in the amount dialog.
    static ModalStep Choose(int row) {
        return {IsCashier, [row](Window& w) {
                    CTanyishou& c = Cashier(w);
                    ui_testing::SetFocusTo(c.boothGrid().GetSafeHwnd());
                    c.boothGrid().SetSelectedRow(row);
                    // The hot key is posted because it opens the modal amount dialog. Sent, it
                    // would not return until that dialog closed, and the step that fills the
                    // dialog in comes after this one. The focus is set to the list first, since
                    // the key acts differently in the search field.
                    c.PostMessage(WM_HOTKEY, 5, 0);
                }};
    }
    static ModalStep Amount(const std::string& amount) {
        return {IsAmount, [amount](Window& w) {
                    w.GetDlgItem(1140)->SetWindowText(amount);
                    // Sending is enough here: OK closes the dialog, and the cashier becomes
                    // enabled again for the next step.
                    w.SendMessage(WM_COMMAND, IDOK, 0);
                }};
    }
    static ModalStep Then(std::function<void(CTanyishou&)> act) {
        return {IsCashier, [act](Window& w) { act(Cashier(w)); }};
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
};

}  // namespace

TEST_F(ExpoFixture, StartsWithTheOperatorTheBoothsAndTheHandOnValues) {
    // The window is gone when Open returns, so what is compared afterwards is copied out during
    // the drive.
    std::string user, title, total;
    int rows = 0;
    Open([&](CTanyishou& c) {
        title = c.GetWindowText();
        user = c.GetDlgItem(1173)->GetWindowText();
        total = c.totalText();
        rows = c.boothGrid().GetRows();
        EXPECT_EQ(c.boothGrid().GetTextMatrix(12, 1), "A12");
        EXPECT_EQ(c.boothGrid().GetTextMatrix(12, 2), "展位12号");
        EXPECT_TRUE(c.hintMode());
        EXPECT_EQ(c.searchEdit().GetWindowText(), "输入展位编号,名称");
        EXPECT_FALSE(c.IsZoomed());
    });
    EXPECT_EQ(title, "岚帆台 - 摊易收收银");
    EXPECT_EQ(user, "收银员: op");
    EXPECT_EQ(total, "0.00");
    // Twelve booths and the heading row.
    EXPECT_EQ(rows, 13);
    EXPECT_TRUE(boxes.empty());
    // The settings were completed with their defaults by the start.
    EXPECT_EQ(hotkeys::GetProfileInt("expodesk", "ZHotKey", "vk4", -1), 84);
    // The pair 84 and 2 is Ctrl+T, the download's default key.
    EXPECT_EQ(hotkeys::GetProfileInt("expodesk", "ZHotKey", "sk4", -1), 2);
    // A second showing in the same load starts afresh.
    Open([&](CTanyishou& c) { EXPECT_EQ(c.lists().nextSelectedRow, 1); });
}

TEST_F(ExpoFixture, ShortcutRemarkDecidesTheSize) {
    const struct {
        const char* bytes;  // nullptr: no file
        bool maximised;
        bool message;
    } cases[] = {{nullptr, false, true}, {"1", false, false}, {"10", false, false}, {"101", true, false}, {"100", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes ? c.bytes : "(none)");
        boxes.clear();
        std::filesystem::remove(host.programDir() / "ShortcutRemark.dat");
        if (c.bytes) WriteRemark(c.bytes);
        // The value starts as the opposite of what is expected, so a drive function that never ran
        // can't pass for a right answer.
        bool zoomed = !c.maximised;
        int rows = 0;
        Open([&](CTanyishou& w) {
            zoomed = w.IsZoomed();
            rows = w.selectedGrid().GetRows();
        });
        EXPECT_EQ(zoomed, c.maximised);
        EXPECT_EQ(rows, c.maximised ? 20 : 10);
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
        // Only the missing file brings the message. A file that is merely too short, such as a
        // single byte, opens at the normal size without a word.
        if (c.message) {
            EXPECT_EQ(boxes[0].text, "打开文件ShortcutRemark.dat失败,请检查是否有该文件");
        }
    }
}

TEST_F(ExpoFixture, T0TextsByFlagAndStatus) {
    const struct {
        std::uint8_t flag;
        const char* status;
        bool shown;
    } cases[] = {{0, "01", false}, {1, "02", false}, {1, "01", true}};
    for (const auto& c : cases) {
        // The record is filled before each showing. The texts need both the flag and the status
        // 01: status 02 hides them although the flag is on.
        host.context().m_bT0Enabled = c.flag;
        host.context().m_strT0Info[0] = "5000.00";
        host.context().m_strT0Info[1] = "800.00";
        host.context().m_strT0Info[2] = c.status;
        Open([&](CTanyishou& w) {
            for (int id : {8007, 8009, 8008}) EXPECT_EQ(w.GetDlgItem(id)->IsWindowVisible(), c.shown) << id;
            if (c.shown) {
                EXPECT_EQ(w.GetDlgItem(8007)->GetWindowText(), "您今天(23:00前)能实时到账的最大额度为￥5000.00元");
                EXPECT_EQ(w.GetDlgItem(8009)->GetWindowText(), "当前可用额度为￥800.00元");
            }
        });
    }
}

TEST_F(ExpoFixture, HotKeysOnlyWhileActiveAndTheSearchField) {
    Open([&](CTanyishou& c) {
        EXPECT_TRUE(ui_testing::PressHotKey(0, kVkF2));  // into the search field
        PumpMessages();
        EXPECT_TRUE(c.searchEdit().HasFocus());
        EXPECT_FALSE(c.hintMode());
        EXPECT_EQ(c.searchEdit().GetWindowText(), "");
        ui_testing::TypeText(c.searchEdit().GetSafeHwnd(), "A1");
        PumpMessages();
        // nextBoothRow is the first free row, so 5 means that four booths match. The search text
        // matches from the start of the number, not the whole of it.
        EXPECT_EQ(c.lists().nextBoothRow, 5);  // A1, A10, A11, A12
        EXPECT_EQ(c.boothGrid().GetTextMatrix(4, 1), "A12");
        // Delete and Up do nothing in the field; Enter goes to the list's first row.
        ui_testing::PressKey(c.searchEdit().GetSafeHwnd(), kVkDelete);
        // Hot key 9 is Up. It is sent directly, past the key registration, and must still leave
        // the text and the focus in the field alone.
        c.SendMessage(WM_HOTKEY, 9, 0);
        PumpMessages();
        EXPECT_EQ(c.searchEdit().GetWindowText(), "A1");
        ui_testing::PressKey(c.searchEdit().GetSafeHwnd(), kVkReturn);
        PumpMessages();
        EXPECT_TRUE(c.boothGrid().HasFocus());
        EXPECT_EQ(c.boothGrid().GetSelectedRow(), 1);
        c.searchEdit().SetWindowText("");
        PumpMessages();
        // Emptying the field brings the twelve booths back, with row 13 as the next free one.
        EXPECT_EQ(c.lists().nextBoothRow, 13);
        c.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
        // The keys are given up when the window loses activation, so F5 is not taken from other
        // programs. Activating it again, two lines below, registers them once more.
        EXPECT_FALSE(ui_testing::PressHotKey(0, kVkF5));
        c.SendMessage(WM_ACTIVATE, 1, 0);
        EXPECT_TRUE(ui_testing::PressHotKey(0, kVkF5));  // closes the window
    });
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExpoFixture, SelectDeleteAndClearTheBooths) {
    std::vector<std::string> numbers, amounts;
    std::string totalAfterDelete;
    OpenWith({Choose(1), Amount("12"), Choose(2), Amount("12.5"), Choose(3), Amount("12."), Choose(4), Amount("1"),
              Then([&](CTanyishou& c) {
                  // The amounts are brought to two decimals: 12 and 12. both become 12.00, and
                  // 12.5 becomes 12.50. Together with 1.00 they make 37.50.
                  for (int r = 1; r <= 4; ++r) amounts.push_back(c.selectedGrid().GetTextMatrix(r, 3));
                  EXPECT_EQ(c.totalText(), "37.50");
                  ui_testing::SetFocusTo(c.selectedGrid().GetSafeHwnd());
                  PumpMessages();
                  // Hot key 8 works on the row chosen in the selected grid, so that grid has the
                  // focus first. Removing the 12.50 of row 2 leaves 25.00, and the rows below move
                  // up and are numbered again from 1.
                  c.selectedGrid().SetSelectedRow(2);
                  c.SendMessage(WM_HOTKEY, 8, 0);
                  for (int r = 1; r <= 3; ++r) numbers.push_back(c.selectedGrid().GetTextMatrix(r, 0) + c.selectedGrid().GetTextMatrix(r, 1));
                  totalAfterDelete = c.totalText();
                  ui_testing::SetFocusTo(c.boothGrid().GetSafeHwnd());
                  PumpMessages();
                  // Row 13 lies past the twelve booths. Sending the key is possible here because
                  // no amount dialog opens, just a message that the hook answers.
                  c.boothGrid().SetSelectedRow(13);  // an empty row
                  c.SendMessage(WM_HOTKEY, 5, 0);
                  c.SendMessage(WM_HOTKEY, 7, 0);
                  EXPECT_EQ(c.totalText(), "0.00");
                  EXPECT_EQ(c.selectedGrid().GetTextMatrix(1, 0), "");
                  c.SendMessage(WM_HOTKEY, 7, 0);  // nothing selected: nothing asked
                  c.SendMessage(WM_COMMAND, 1174, 0);
              })});
    EXPECT_EQ(amounts, (std::vector<std::string>{"12.00", "12.50", "12.00", "1.00"}));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1A1", "2A3", "3A4"}));
    EXPECT_EQ(totalAfterDelete, "25.00");
    // The second clearing adds no entry, since an empty selection is not asked about.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"确定删除此项收银", "您还没有选中有效行,请重新选择", "确定删除所有收银信息"}));
}

TEST_F(ExpoFixture, TheWarningAboveHalfAMillionKeepsTheRows) {
    std::string total;
    OpenWith({Choose(1), Amount("300000"), Choose(2), Amount("300000.00"),
              Then([&](CTanyishou& c) {
                  total = c.totalText();
                  c.SendMessage(WM_COMMAND, 1174, 0);
              })});
    EXPECT_EQ(total, "600000.00");
    // One box for two amounts: 300000 alone is below the limit of 500000, and the sum of 600000
    // passes it. The warning doesn't undo the entry, as the total shows.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("尊敬的商户，您好！此次交易金额合计已超过50万元", 0), 0u);
    EXPECT_EQ(boxes[0].caption, "提示信息");
}

TEST_F(ExpoFixture, LayoutAnchorsAndGridsOnMaximiseAndRestore) {
    Open([&](CTanyishou& c) {
        // The distances to the right and bottom edges are measured at the normal size first. After
        // maximising they must be the same, while the return button keeps its width.
        const Rect client = c.GetClientRect();
        const Rect pay = c.ChildRect(1012), total = c.ChildRect(1185), back = c.ChildRect(1174);
        const int payRight = client.right - pay.right, totalBottom = client.bottom - total.bottom;
        c.ShowWindow(SW_MAXIMIZE);
        PumpMessages();
        const Rect big = c.GetClientRect();
        EXPECT_GT(big.right, client.right);
        EXPECT_EQ(big.right - c.ChildRect(1012).right, payRight);
        EXPECT_EQ(big.bottom - c.ChildRect(1185).bottom, totalBottom);
        EXPECT_EQ(c.ChildRect(1174).Width(), back.Width());
        EXPECT_EQ(c.ChildRect(1166).bottom, c.ChildRect(1185).top - 55);
        EXPECT_EQ(c.selectedGrid().GetRows(), 20);
        // The column widths are given in twips, 1440 to the inch, and turned into pixels at 96
        // dpi. 3371 gives 224 with the fraction dropped, and the normal 1905 gives exactly 127.
        EXPECT_EQ(c.boothGrid().GetColWidth(1), 3371 * 96 / 1440);
        // Twelve rows are more than the normal grid of ten holds. Restoring must keep them, so the
        // grid comes back with 13 rows, heading included, and not with 10.
        for (int i = 0; i < 12; ++i) c.lists().Add("A", "n", "", "1");
        c.ShowWindow(SW_RESTORE);
        PumpMessages();
        EXPECT_EQ(c.selectedGrid().GetRows(), 13);
        EXPECT_EQ(c.boothGrid().GetRows(), 13);
        EXPECT_EQ(c.boothGrid().GetColWidth(1), 1905 * 96 / 1440);
        // A drag below 800 x 600 keeps the least size by moving the dragged edge.
        Rect r = c.GetWindowRect();
        // The left edge is dragged to a width of 500. The width is held at 800 and the right edge
        // stays where it was, so it is the left edge that gives way.
        c.SizeFromEdge(WMSZ_LEFT, Rect{r.right - 500, r.top, r.right, r.bottom});
        EXPECT_EQ(c.GetWindowRect().Width(), 800);
        EXPECT_EQ(c.GetWindowRect().right, r.right);
    });
}

TEST_F(ExpoFixture, PaymentHandsThePairsInOrderAndAPaidOneClears) {
    PayForm().ScriptResult(1, 0);
    // The T+0 amount starts at 180.00 so that the paid 100.00 leaves 80.00, checked at the end.
    host.context().m_bT0Enabled = 1;
    host.context().m_strT0Info[1] = "180.00";
    host.context().m_bPayWay[5] = 1;
    std::string totalAfter;
    OpenWith({Choose(1), Amount("60"), Choose(2), Amount("40"), Then([&](CTanyishou& c) {
                  // The message is sent, so the whole payment has run when it returns and the
                  // cleared rows can be checked in the same step.
                  c.SendMessage(WM_HOTKEY, 6, 0);
                  totalAfter = c.totalText();
                  EXPECT_TRUE(c.lists().selected.RowEmpty(1));
                  EXPECT_EQ(c.lists().nextSelectedRow, 1);
                  c.SendMessage(WM_COMMAND, 1174, 0);
              })});
    const auto p = SetParams();
    ASSERT_EQ(p.size(), 13u);
    std::vector<std::string> names;
    // The name ends at the first equals sign. Values such as the JSON may hold more of them.
    for (const auto& l : p) names.push_back(l.substr(0, l.find('=')));
    EXPECT_EQ(names, (std::vector<std::string>{"FACT", "SUBMONEY", "MONEY", "JSON", "SQL", "ENTER", "QFTEXISTS", "CHECKPOS",
                                                "LIMITIP", "ORDERINFO", "POSPJSON", "DLL", "EVENT"}));
    EXPECT_EQ(p[0], "FACT=0.00");
    EXPECT_EQ(p[1], "SUBMONEY=100.00");
    EXPECT_EQ(p[2], "MONEY=100.00");
    // Amounts in the messages are twelve digits in hundredths, so 100.00 becomes 000000010000.
    EXPECT_NE(p[3].find("\"TotalPrice\":\"000000010000\""), std::string::npos);
    EXPECT_NE(p[3].find("\"Id\":\"BID2\""), std::string::npos);
    EXPECT_EQ(p[3].back(), '\n');  // the message ends with its line feed
    EXPECT_NE(p[4].find("\"amount\":\"100.00\""), std::string::npos);
    EXPECT_EQ(p[5], "ENTER=4");
    EXPECT_EQ(p[6], "QFTEXISTS=TRUE");
    EXPECT_EQ(p[7], "CHECKPOS=0");  // "checkpos" reads as 0
    EXPECT_EQ(p[8], "LIMITIP=1");
    EXPECT_EQ(p[9], "ORDERINFO=/B/C/2/000000010000//2");
    EXPECT_NE(p[10].find("\"AddonDomain\":\"abc\""), std::string::npos);
    // This test gives the host no transaction library, so its handle is handed on as null.
    EXPECT_EQ(p[11], "DLL=null");
    EXPECT_EQ(p[12], "EVENT=set");
    const auto shown = PayForm().Calls("ShowPayForm");
    ASSERT_EQ(shown.size(), 1u);
    // The goods records the block points at live while the form shows.
    EXPECT_NE(shown[0].args.find("goods=A2/展位2号/000000004000/1/000000004000///"), std::string::npos);
    EXPECT_EQ(totalAfter, "0.00");
    EXPECT_EQ(host.context().m_strT0Info[1], "80.00");
    CClientDb db;
    ASSERT_TRUE(db.Open(Store()));
    // One row for each booth paid.
    EXPECT_EQ(db.CountRows("ordergoodst"), 2);
}

TEST_F(ExpoFixture, FeeByTheFrontEndWhenTheCardholderPays) {
    sim::FrontEndServer fe;
    // A rate of 0.006 on 100.00 is 0.60. The form gets the fee, the amount without it and the sum
    // of 100.60 as separate values.
    sim::serveFeeRule(fe, 0.006);
    host.context().m_strUrl = fe.url();
    host.context().m_strMerIsMerchFee = "0";
    PayForm().ScriptResult(0);
    OpenWith({Choose(1), Amount("100"), Then([&](CTanyishou& c) {
                  c.SendMessage(WM_HOTKEY, 6, 0);
                  // Row 2 is still the next free one, so the booth is kept and the cashier can try
                  // again.
                  EXPECT_EQ(c.lists().nextSelectedRow, 2);  // not paid: the booths stay
                  EXPECT_NE(c.documents().pospJson.find("\"TotalPrice\":\"000000010060\""), std::string::npos);
                  c.SendMessage(WM_COMMAND, 1174, 0);
              })});
    const auto calls = SetParams();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "FACT=0.60");
    EXPECT_EQ(calls[1], "SUBMONEY=100.00");
    EXPECT_EQ(calls[2], "MONEY=100.60");
    // A refused fee query stops before the form.
    fe.clearScripts();
    fe.script("3005", sim::Reply{R"({"RetCode":"01","RetMessage":"商户费率未配置"})"});
    // The calls of the first payment are dropped, so an empty list below means that the refused
    // query never reached the form.
    PayForm().ClearCalls();
    OpenWith({Choose(1), Amount("100"), Then([&](CTanyishou& c) {
                  c.SendMessage(WM_HOTKEY, 6, 0);
                  c.SendMessage(WM_COMMAND, 1174, 0);
              })});
    EXPECT_TRUE(PayForm().Calls().empty());
    EXPECT_EQ(boxes.back().text, "获取手续费失败：商户费率未配置");
}

TEST_F(ExpoFixture, T0WriteBackByPayWay) {
    // Ways 0 and 5 use up the T+0 amount and way 1 does not, nor does an unpaid form. Taking 100
    // from 80.00 stops at 0.00 and never goes below.
    const struct {
        int paid, payWay;
        const char* available;
    } cases[] = {{1, 0, "0.00"}, {1, 5, "0.00"}, {1, 1, "80.00"}, {0, 0, "80.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payWay);
        // The script and the available amount carry over from the previous case, so both are set
        // anew before the window opens.
        PayForm().ClearScript();
        PayForm().ScriptResult(c.paid, c.payWay);
        host.context().m_bT0Enabled = 1;
        host.context().m_strT0Info[1] = "80.00";
        OpenWith({Choose(1), Amount("100"), Then([&](CTanyishou& w) {
                      w.SendMessage(WM_HOTKEY, 6, 0);
                      w.SendMessage(WM_COMMAND, 1174, 0);
                  })});
        EXPECT_EQ(host.context().m_strT0Info[1], c.available);
    }
}

TEST_F(ExpoFixture, PaymentRefusalsChargeNothing) {
    // No pay way of this cashier (WeChat and Alipay do not count), no booth, no form library.
    std::vector<std::string> texts;
    Open([&](CTanyishou& c) {
        // The ways are switched on step by step while the window is open, so each press gets one
        // check further: pay ways, then booths, then the form library.
        for (auto& f : host.context().m_bPayWay) f = 0;
        host.context().m_bPayWay[6] = host.context().m_bPayWay[7] = 1;
        c.SendMessage(WM_COMMAND, 1012, 0);
        host.context().m_bPayWay[1] = 1;
        c.SendMessage(WM_COMMAND, 1012, 0);
        c.lists().Add("A1", "展位1号", "BID1", "5");
        c.SendMessage(WM_COMMAND, 1012, 0);
        // The booth stays selected when the form can't be loaded.
        EXPECT_EQ(c.lists().nextSelectedRow, 2);
        // Fifty more booths on top of the first make 51, past the limit of 50. The grid starts
        // with fewer rows than that, so a spare one is made before each Add.
        for (int i = 0; i < 50; ++i) c.lists().EnsureSpareRow(), c.lists().Add("A", "n", "", "1");
        c.SendMessage(WM_HOTKEY, 5, 0);
    });
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text.rfind("您没有开通支付方式,请联系客服:", 0), 0u);
    EXPECT_EQ(boxes[1].text, "还没有选择展位,请选择后再确认付款");
    EXPECT_EQ(boxes[2].text, "加载付款模块失败：" + host.context().m_strAppDir + "checkoutslip.so");
    EXPECT_EQ(boxes[3].text, "展位最多为50条!");
}

TEST_F(ExpoFixture, DownloadRefillsTheListWhateverTheSearch) {
    sim::FrontEndServer fe;
    sim::serveBoothCatalogue(fe, {25, {}, ""});
    host.context().m_strUrl = fe.url();
    int rows = 0;
    OpenWith({Then([&](CTanyishou& c) {
                  ui_testing::SetFocusTo(c.searchEdit().GetSafeHwnd());
                  PumpMessages();
                  ui_testing::TypeText(c.searchEdit().GetSafeHwnd(), "A1");
                  PumpMessages();
                  // The command is posted because the download runs in a modal dialog. The next
                  // step waits until the cashier is enabled again, by which time the download has
                  // ended.
                  c.PostMessage(WM_COMMAND, 34817, 0);
              }),
              Then([&](CTanyishou& c) {
                  rows = c.lists().nextBoothRow - 1;
                  c.SendMessage(WM_COMMAND, 1174, 0);
              })});
    // Had the search text A1 still applied, A1 and A10 to A19 would give 11 rows. The full 25 show
    // that the refill ignores it.
    EXPECT_EQ(rows, 25);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExpoFixture, ACashPaymentThroughTheRealPaymentForm) {
    sim::FrontEndServer fe;
    sim::StubTxnCore core(host.programDir());
    core.Script("do_briskodpos_printticket", 1);
    platform::Module txn;
    ASSERT_EQ(txn.Load(host.programDir() / "txncore.so"), platform::ModuleError::Ok);
    std::filesystem::copy_file(SUITE_BIN_DIR "/checkoutslip.so", host.programDir() / "checkoutslip.so");
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(Store()));
        db.SetPayExists("CashPay", "1");
    }
    host.context().m_strUrl = fe.url();
    host.values().txnModule = txn.handle();
    bool formShown = false, cleared = false;
    // Paying opens the form's own modal loop, so the key is posted and the next step can find the
    // form.
    OpenWith({Choose(3), Amount("88.80"), Then([](CTanyishou& c) { c.PostMessage(WM_HOTKEY, 6, 0); }),
              {[](Window& w) { return w.GetDlgItem(2003) != nullptr; },
               [&](Window& form) {
                   formShown = true;
                   Window* cash = form.GetDlgItem(2003)->GetDlgItem(2070);
                   // A failed ASSERT leaves just this step and not the test, but it keeps the null
                   // pointer from being used below.
                   ASSERT_NE(cash, nullptr);
                   cash->SendMessage(WM_COMMAND, IDOK, 0);
                   cash->SendMessage(WM_COMMAND, IDCANCEL, 0);
               }},
              Then([&](CTanyishou& c) {
                  // The cashier counts the payment as made by what the form reports: the first row
                  // is empty and the total is back to 0.00.
                  cleared = c.lists().selected.RowEmpty(1) && c.totalText() == "0.00";
                  c.SendMessage(WM_COMMAND, 1174, 0);
              })});
    EXPECT_TRUE(formShown);
    EXPECT_TRUE(cleared);
    CClientDb db;
    ASSERT_TRUE(db.Open(Store()));
    std::string orderNo;  // the form recorded the order with the cashier's row
    ASSERT_EQ(db.GetOrderNosOfMerchant("898000000000777", orderNo), 0);
    EXPECT_FALSE(orderNo.empty());
    EXPECT_EQ(db.CountRows("ordergoods"), 1);
}
