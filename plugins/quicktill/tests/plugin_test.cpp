// The library as the host uses it: loaded by file name through the test host,
// the host's own setter sequences, the modal window driven from its loop.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/app_profile.h"
#include "platform/registry.h"
#include "platform/ui/app.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "plughost/modal_steps.h"
#include "plughost/plug_host.h"
#include "quicktill/shortcut_dlg.h"
#include "quicktill/till_dlg.h"
#include "sim/frontend_server.h"

using namespace platform::ui;
namespace ui_testing = platform::ui::testing;

namespace platform::ui {
void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}"; }
}  // namespace platform::ui

namespace {

// A screen larger than the window, so that maximising changes its size.
const bool kScreen = [] {
    const std::string config = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/quicktill-screen-" + std::to_string(::getpid()) + ".json";
    std::ofstream(config) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    return true;
}();

using Step = ModalStep;

bool IsTill(Window& w) { return w.GetWindowText() == "岚帆台 - 快速收银"; }

struct TillFixture : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/quicktill.so"};
    std::vector<MessageBoxCall> boxes;

    void SetUp() override {
        setenv("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").c_str(), 1);
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
        AddPlaceholderGoods("0");
        WriteRemarkText("100");
        ASSERT_TRUE(host.Load("quicktill.dll"));
        host.Configure(1);
        host.context().m_strRole = "收银员";
        host.context().m_strUserId = "op";
        host.context().m_strSpare47 = "1";  // the agreement signed: no prompt unless a test asks
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    void AddPlaceholderGoods(const std::string& goodsId) {
        CClientDb db;
        ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
        clientdb::GoodsRecord g;
        g.ID = 0;
        g.GoodsID = goodsId;
        g.GoodsName = "金额商品";
        ASSERT_EQ(db.InsertGoods(g), 0);
    }
    void WriteRemarkText(const std::string& text) {
        std::ofstream(host.programDir() / "ShortcutRemark.dat", std::ios::binary | std::ios::trunc) << text;
    }
    std::string RemarkText() {
        std::ifstream in(host.programDir() / "ShortcutRemark.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // One opening as the host makes it; the steps run inside its modal loops.
    void OpenWith(int count, std::vector<Step> steps, std::uint8_t t0 = 0) {
        host.EveryCall(1);
        {
            ModalSteps script(host.hostWindow(), std::move(steps), 5004);  // 5004 closes the till
            host.module().Get<PfnQuickShowDlg>("ShowDlg")(host.hostWindow(), &host.context(), count, t0);
        }
        PumpMessages();
    }
    // The window's own steps, then it closes.
    void Open(int count, const std::function<void(Window& dlg)>& drive) {
        OpenWith(count, {{IsTill, [&](Window& dlg) {
                              drive(dlg);
                              if (::platform::ui::IsWindow(dlg.GetSafeHwnd())) dlg.SendMessage(WM_COMMAND, 5004, 0);
                          }}});
    }
    std::uint8_t Connect(int which) { return host.module().Get<PfnGetConnect>("GetConnect")(which); }
    void SetParam(const char* name, const char* value) { host.module().Get<PfnSetParam>("SetParam")(name, value); }

    // A refused amount stays in the edit: the next one is typed into a cleared edit.
    static void Enter(Window& dlg, const std::string& amount) {
        dlg.GetDlgItem(1140)->SetWindowText("");
        platform::ui::testing::TypeText(dlg.GetDlgItem(1140)->GetSafeHwnd(), amount);
        dlg.SendMessage(WM_COMMAND, 34817, 0);
    }
    static Rect Moved(Rect r, int dx, int dy) {
        r.Offset(dx, dy);
        return r;
    }
    static Rect ChildRect(Window& dlg, int id) {
        Rect r = dlg.GetDlgItem(id)->GetWindowRect();
        dlg.ScreenToClient(r);
        return r;
    }
};

}  // namespace

TEST_F(TillFixture, ParametersAndConnectThroughTheExports) {
    SetParam("NETWORK", "true");
    EXPECT_EQ(Connect(1), 0);
    SetParam("NETWORK", "TRUE");
    EXPECT_EQ(Connect(1), 1);
    SetParam("POS", "FALSE");
    for (int which : {2, 0, -1}) EXPECT_EQ(Connect(which), 0) << which;
}

TEST_F(TillFixture, AmountsBecomeRowsAndTheTotal) {
    std::string total, cashier, title;
    Open(1, [&](Window& dlg) {
        title = dlg.GetWindowText();
        cashier = dlg.GetDlgItem(5007)->GetWindowText();
        Enter(dlg, "12.345");  // cut to 12.34 with a hint
        Enter(dlg, "0.00");
        Enter(dlg, "");
        Enter(dlg, "7.66");
        total = dlg.GetDlgItem(1162)->GetWindowText();
        EXPECT_EQ(dlg.GetDlgItem(1140)->GetWindowText(), "");
    });
    EXPECT_EQ(title, "岚帆台 - 快速收银");
    EXPECT_EQ(cashier, "收银员: op");
    EXPECT_EQ(total, "20.00");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "输入金额格式不正确,请精确到小数点后两位");
    EXPECT_EQ(boxes[1].text, "输入金额不能为0,请输入正确的金额");
    EXPECT_EQ(boxes[2].text, "输入金额不能为空");
    for (const auto& b : boxes) EXPECT_EQ(b.caption, "岚帆台温馨提示");
}

TEST_F(TillFixture, TotalAboveTheLimitWarnsAndKeepsTheRows) {
    std::string total;
    Open(1, [&](Window& dlg) {
        Enter(dlg, "500000");
        Enter(dlg, "0.01");
        total = dlg.GetDlgItem(1162)->GetWindowText();
    });
    EXPECT_EQ(total, "500000.01");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("尊敬的商户，您好！此次交易金额合计已超过50万元", 0), 0u);
    EXPECT_NE(boxes[0].text.find("400-000-0000"), std::string::npos);
}

TEST_F(TillFixture, WithoutThePlaceholderGoodsNoRowIsAdded) {
    CClientDb db;
    ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
    ASSERT_EQ(db.ClearGoods(), 0);
    std::string total = "?";
    Open(1, [&](Window& dlg) {
        Enter(dlg, "5");
        total = dlg.GetDlgItem(1162)->GetWindowText();
    });
    EXPECT_EQ(total, "0.00");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "商品编号不存在!");
}

TEST_F(TillFixture, PayButtonsFollowThePayWaysAndThePermission) {
    auto& has = host.context().m_bPayWay;
    for (int i : {0, 1, 3, 6}) has[i] = 1;  // bank card, cash, stored value, WeChat
    const std::vector<int> ids = {1142, 1100, 1101, 1143, 1352, 1356, 5043, 5044};
    auto enabled = [&](const std::string& merchan) {
        host.values().merchan = merchan;
        std::vector<int> on;
        Open(1, [&](Window& dlg) {
            for (int id : ids)
                if (dlg.GetDlgItem(id)->IsWindowEnabled()) on.push_back(id);
            EXPECT_FALSE(dlg.GetDlgItem(1352)->IsWindowVisible());
        });
        return on;
    };
    EXPECT_EQ(enabled("FALSE"), (std::vector<int>{1100, 1143, 5043}));
    EXPECT_EQ(enabled("TRUE"), (std::vector<int>{1142, 1100, 1143, 5043}));
}

// The switch closes the window first and posts code 2, so the host opens the
// counter cashier after ShowDlg returned; without the permission, a hint.
TEST_F(TillFixture, CounterSwitchOnlyWithThePermission) {
    for (const char* merchan : {"FALSE", "TRUE"}) {
        SCOPED_TRACE(merchan);
        host.values().merchan = merchan;
        boxes.clear();
        bool closed = false;
        Open(1, [&](Window& dlg) {
            dlg.SendMessage(WM_COMMAND, 5003, 0);
            closed = !IsWindow(dlg.GetSafeHwnd()) || !dlg.IsWindowVisible();
        });
        std::vector<Message> codes;
        for (const auto& m : host.received())
            if (m.id == WM_HOST_OPENMODULE) codes.push_back(m);
        if (std::string(merchan) == "TRUE") {
            EXPECT_TRUE(closed);
            ASSERT_EQ(codes.size(), 1u);
            EXPECT_EQ(codes[0].wParam, 2u);
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_TRUE(codes.empty());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "您没有权限,请联系您的管理员");
        }
    }
}

// The host runs its first-call setters once; later openings share them.
TEST_F(TillFixture, TwoOpeningsShareTheFirstParameters) {
    host.context().m_bPayWay[1] = 1;
    SetParam("LIMITIP", "abc");
    for (int count : {1, 2}) {
        bool cash = false;
        Open(count, [&](Window& dlg) { cash = dlg.GetDlgItem(1100)->IsWindowEnabled(); });
        EXPECT_TRUE(cash) << count;
        EXPECT_EQ(Connect(1), 1);
    }
}

// "001": maximised with 20 rows and the wide columns; restored: 11 rows and
// the narrow ones. The first start marks the file.
TEST_F(TillFixture, MaximisedFromTheRemarkAndRestored) {
    WriteRemarkText("001");
    bool zoomed = false, restoredZoom = true;
    int maxRows = 0, restoredRows = 0, maxWidth = 0, restoredWidth = 0;
    Rect maxSize{}, restoredSize{};
    Open(1, [&](Window& dlg) {
        auto& till = static_cast<CFastCounterTillUIDlg&>(dlg);
        PumpMessagesUntil([&] { return dlg.IsZoomed() && till.grid().GetRows() == 20; }, std::chrono::seconds(5));
        zoomed = dlg.IsZoomed();
        maxSize = dlg.GetClientRect();
        maxRows = till.grid().GetRows();
        maxWidth = till.grid().ColumnWidths()[1];
        dlg.ShowWindow(SW_RESTORE);
        PumpMessagesUntil([&] { return !dlg.IsZoomed() && till.grid().GetRows() == 11; }, std::chrono::seconds(5));
        restoredZoom = dlg.IsZoomed();
        restoredRows = till.grid().GetRows();
        restoredSize = dlg.GetClientRect();
        restoredWidth = till.grid().ColumnWidths()[1];
    });
    EXPECT_TRUE(zoomed);
    EXPECT_EQ(maxRows, 20);
    EXPECT_EQ(maxWidth, 3847);
    EXPECT_FALSE(restoredZoom);
    EXPECT_EQ(restoredRows, 11);
    EXPECT_EQ(restoredWidth, 2025);
    EXPECT_GT(maxSize.Width(), 800);
    EXPECT_EQ(restoredSize, (Rect{0, 0, 800, 600}));
    EXPECT_EQ(RemarkText(), "101");
    EXPECT_TRUE(boxes.empty());
}

// Without the file the window warns and keeps its size; the settings' start
// then writes all three flags.
TEST_F(TillFixture, AMissingRemarkWarnsAndIsWritten) {
    std::filesystem::remove(host.programDir() / "ShortcutRemark.dat");
    bool zoomed = true;
    Open(1, [&](Window& dlg) { zoomed = dlg.IsZoomed(); });
    EXPECT_FALSE(zoomed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "打开文件ShortcutRemark.dat失败,请检查是否有该文件");
    EXPECT_EQ(RemarkText(), "100");
}

// Each edge dragged below 800 x 600 widens and lowers the window on that side.
TEST_F(TillFixture, EdgeDragsKeepTheLeastSize) {
    struct Case {
        unsigned edge;
        int left, top, right, bottom;  // the rectangle kept, relative to the dragged one
    };
    // Dragged to 700 x 500 at (300, 150): the side that moved gives way.
    const Case cases[] = {
        {WMSZ_LEFT, 200, 150, 1000, 750},       {WMSZ_RIGHT, 300, 150, 1100, 750},
        {WMSZ_TOP, 300, 50, 1100, 650},         {WMSZ_BOTTOM, 300, 150, 1100, 750},
        {WMSZ_TOPLEFT, 200, 50, 1000, 650},     {WMSZ_TOPRIGHT, 300, 50, 1100, 650},
        {WMSZ_BOTTOMLEFT, 200, 150, 1000, 750}, {WMSZ_BOTTOMRIGHT, 300, 150, 1100, 750},
    };
    std::vector<Rect> got;
    Open(1, [&](Window& dlg) {
        for (const auto& c : cases) {
            dlg.SizeFromEdge(c.edge, Rect{300, 150, 1000, 650});
            PumpMessages();
            got.push_back(dlg.GetWindowRect());
        }
    });
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(got[i], (Rect{c.left, c.top, c.right, c.bottom})) << "edge " << c.edge;
    }
}

// A larger window: the anchored controls keep their margins, the grid and the
// bars stretch, the entry panel scales across.
TEST_F(TillFixture, LayoutAfterAResize) {
    std::map<int, Rect> before, after;
    const int ids[] = {1149, 5044, 1142, 1162, 5004, 1476, 1164, 1140, 34817, 5041};
    Open(1, [&](Window& dlg) {
        for (int id : ids) before[id] = ChildRect(dlg, id);
        const Rect w = dlg.GetWindowRect();
        dlg.SizeFromEdge(WMSZ_BOTTOMRIGHT, Rect{w.left, w.top, w.left + 1000, w.top + 700});
        PumpMessages();
        for (int id : ids) after[id] = ChildRect(dlg, id);
    });
    const int dx = 200, dy = 100;
    for (int id : {5044, 1142, 1476}) EXPECT_EQ(after[id], Moved(before[id], dx, dy)) << id;
    EXPECT_EQ(after[5004], Moved(before[5004], dx, 0));
    EXPECT_EQ(after[1164], Moved(before[1164], 0, dy));
    EXPECT_EQ(after[1162], Moved(before[1162], 0, dy));  // the total panel stretches from the left
    const Rect g = before[1149], ga = after[1149];
    EXPECT_EQ(ga.right, g.right + dx);
    EXPECT_EQ(ga.bottom, g.bottom + dy);
    EXPECT_EQ(ga.top, g.top);
    EXPECT_EQ(after[5041].left - ga.left, before[5041].left - g.left);
    EXPECT_EQ(after[1140].left, 1000 * before[1140].left / 800);
    EXPECT_EQ(after[1140].Height(), before[1140].Height());
    EXPECT_EQ(after[34817].Width(), before[34817].Width());
}

namespace {

int Profile(const char* entry) { return hotkeys::GetProfileInt("quicktill", "HotKey", entry, -1); }

bool IsSettings(Window& w) { return w.GetWindowText() == "快捷键设置"; }

CQuickTillShortCutDlg& Settings(Window& w) { return static_cast<CQuickTillShortCutDlg&>(w); }

}  // namespace

// A first start: "000" becomes "100", the empty profile takes the desktop
// column and the window's captions the key names.
TEST_F(TillFixture, FirstStartFillsTheProfileAndTheCaptions) {
    WriteRemarkText("000");
    std::string shortcut, tips, bank;
    host.context().m_bPayWay[0] = 1;
    Open(1, [&](Window& dlg) {
        shortcut = dlg.GetDlgItem(5002)->GetWindowText();
        tips = dlg.GetDlgItem(1164)->GetWindowText();
        bank = dlg.GetDlgItem(1142)->GetWindowText();
    });
    EXPECT_EQ(RemarkText(), "100");
    EXPECT_EQ(Profile("vk29"), 107);
    EXPECT_EQ(Profile("vk22"), 75);
    EXPECT_EQ(Profile("sk22"), 2);
    EXPECT_EQ(Profile("fastalivk"), 120);
    EXPECT_EQ(shortcut, "快捷键设置(Ctrl + K)");
    EXPECT_EQ(bank, "银行卡收银");  // the window takes no caption for 1142
    EXPECT_EQ(tips, "温馨提示:收款金额(F2)增加数量(Num +)减少数量(Num -)删除商品(Num Del)返回(F5)重新收银(Esc)向上选择(Up)向下选择(Down)");
}

// The hot-key sections live in the profile of the key the program named.
TEST_F(TillFixture, TheProfileIsUnderTheKeyTheProgramNamed) {
    WriteRemarkText("000");
    platform::SetProfileRegistryKey("Acme");
    Open(1, [](Window&) {});
    platform::SetProfileRegistryKey({});
    platform::reg::Key key;
    ASSERT_EQ(key.Open(platform::reg::Root::CurrentUser, "Software\\Acme\\quicktill\\HotKey"), platform::reg::kSuccess);
    std::uint32_t vk = 0;
    EXPECT_EQ(key.QueryDword("vk22", vk), platform::reg::kSuccess);
    EXPECT_EQ(vk, 75u);
    EXPECT_EQ(Profile("vk22"), -1) << "nothing under the product's key";
}

// The laptop column through the dialog: "110", or "111" with the box ticked,
// and the quantity keys 187 and 189 registered on the window.
TEST_F(TillFixture, LaptopKeyboardSavedAndRegistered) {
    for (bool maximise : {false, true}) {
        SCOPED_TRACE(maximise);
        WriteRemarkText("100");
        bool plus = false, minus = false, numPad = true;
        OpenWith(1, {{IsTill, [](Window& dlg) { dlg.PostMessage(WM_COMMAND, 5002, 0); }},
                     {IsSettings,
                      [&](Window& dlg) {
                          dlg.SendMessage(WM_COMMAND, 35233, 0);
                          static_cast<Button*>(dlg.GetDlgItem(35267))->SetCheck(maximise ? 1 : 0);
                          static_cast<Button*>(dlg.GetDlgItem(35233))->SetCheck(1);
                          static_cast<Button*>(dlg.GetDlgItem(35232))->SetCheck(0);
                          dlg.SendMessage(WM_COMMAND, IDOK, 0);
                      }},
                     {IsTill, [&](Window& dlg) {
                          plus = ui_testing::PressHotKey(0, 187);
                          minus = ui_testing::PressHotKey(0, 189);
                          numPad = ui_testing::PressHotKey(0, 107);
                          dlg.SendMessage(WM_COMMAND, 5004, 0);
                      }}});
        EXPECT_EQ(RemarkText(), maximise ? "111" : "110");
        EXPECT_TRUE(plus);
        EXPECT_TRUE(minus);
        EXPECT_FALSE(numPad);
        EXPECT_EQ(Profile("vk29"), 187);
    }
}

// In the dialog: the same key for 现金收银 and 银翼速递 is refused naming both
// and the dialog stays; 支付宝收银 may share 微信收银's key. A letter alone
// becomes Ctrl and the letter, a 0 stays.
TEST_F(TillFixture, SettingsChecksAndTheLetterRule) {
    std::string refusal, qText, zeroText;
    bool stayed = false;
    OpenWith(1, {{IsTill, [](Window& dlg) { dlg.PostMessage(WM_COMMAND, 5002, 0); }},
                 {IsSettings, [&](Window& dlg) {
                      auto& s = Settings(dlg);
                      s.SetKey(11, s.Key(9));
                      dlg.SendMessage(WM_COMMAND, IDOK, 0);
                      if (!boxes.empty()) refusal = boxes.back().caption + "|" + boxes.back().text;
                      stayed = dlg.IsWindowVisible();
                      s.SetKey(11, {122, 0});
                      Window* field = dlg.GetDlgItem(25510);
                      ui_testing::SetFocusTo(field->GetSafeHwnd());
                      ui_testing::PressKey(field->GetSafeHwnd(), 'Q');
                      qText = static_cast<CHotKeyExt*>(field)->GetKeyText();
                      ui_testing::PressKey(field->GetSafeHwnd(), '0');
                      zeroText = static_cast<CHotKeyExt*>(field)->GetKeyText();
                      s.SetKey(0, {27, 0});
                      s.SetKey(16, s.Key(15));
                      boxes.clear();
                      dlg.SendMessage(WM_COMMAND, IDOK, 0);
                  }}});
    EXPECT_EQ(refusal, "快捷键设置失败|现金收银与银翼速递快捷键设置相同,请重新设置!");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(qText, "Ctrl + Q");
    EXPECT_EQ(zeroText, "0");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Profile("fastalivk"), 119);
}

// Typed into a field of the dialog, two or three modifiers with a key show as
// Ctrl with that key; one modifier stays as typed.
TEST_F(TillFixture, TheFieldsTurnModifierCombinationsIntoCtrl) {
    const struct {
        std::vector<unsigned> held;
        const char* text;
    } cases[] = {{{0x10}, "Shift + F9"},
                 {{0x12}, "Alt + F9"},
                 {{0x10, 0x12}, "Ctrl + F9"},
                 {{0x11, 0x12}, "Ctrl + F9"},
                 {{0x10, 0x11, 0x12}, "Ctrl + F9"}};
    std::vector<std::string> texts;
    OpenWith(1, {{IsTill, [](Window& dlg) { dlg.PostMessage(WM_COMMAND, 5002, 0); }},
                 {IsSettings, [&](Window& dlg) {
                      Window* field = dlg.GetDlgItem(25510);
                      ui_testing::SetFocusTo(field->GetSafeHwnd());
                      for (const auto& c : cases) {
                          for (unsigned k : c.held) field->SendMessage(WM_KEYDOWN, k, 1);
                          field->SendMessage(WM_KEYDOWN, 0x78, 1);
                          for (unsigned k : c.held) field->SendMessage(WM_KEYUP, k, 1);
                          texts.push_back(static_cast<CHotKeyExt*>(field)->GetKeyText());
                      }
                      dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
                  }}});
    ASSERT_EQ(texts.size(), std::size(cases));
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], cases[i].text) << i;
}

// LIMITIP other than 1: the bank-card and quick-pay keys are saved, not registered.
TEST_F(TillFixture, TheLimitKeepsTheCardKeysUnregistered) {
    for (int i = 0; i < 8; ++i) host.context().m_bPayWay[i] = 1;
    for (const char* limit : {"1", "0"}) {
        SCOPED_TRACE(limit);
        SetParam("LIMITIP", limit);
        bool bank = false, quick = false, cash = false;
        Open(1, [&](Window&) {
            bank = ui_testing::PressHotKey(MOD_SHIFT, 13);
            quick = ui_testing::PressHotKey(0, 122);
            cash = ui_testing::PressHotKey(0, 121);
        });
        EXPECT_EQ(bank, std::string(limit) == "1");
        EXPECT_EQ(quick, std::string(limit) == "1");
        EXPECT_TRUE(cash);
        EXPECT_EQ(Profile("vk26"), 13);
    }
}

namespace {

bool IsContract(Window& w) { return w.GetWindowText() == "岚帆台网络收银机网签协议"; }
bool TillStarted(Window& w) { return IsTill(w) && static_cast<CFastCounterTillUIDlg&>(w).startupDone(); }
void CloseTill(Window& w) { w.SendMessage(WM_COMMAND, 5004, 0); }

}  // namespace

// The e-contract is offered on the first three openings only, never to a
// pre-generated merchant not yet used nor without the bank-card pay way.
TEST_F(TillFixture, TheContractOnTheFirstThreeOpenings) {
    const struct {
        const char* preGenerate;
        const char* preUsed;
        bool bank;
        int pages;  // of four openings
    } cases[] = {{"0", "0", true, 3}, {"1", "0", true, 0}, {"1", "1", true, 3}, {"0", "0", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preGenerate) + c.preUsed + (c.bank ? " bank" : ""));
        auto& ctx = host.context();
        ctx.m_strMerPreGenerate = c.preGenerate;
        ctx.m_strMerPreUsed = c.preUsed;
        ctx.m_bPayWay[0] = c.bank;
        ctx.m_strSpare47 = "0";
        ctx.m_nSpare48 = 0;
        int pages = 0;
        for (int opening = 1; opening <= 4; ++opening) {
            const bool expected = c.pages > 0 && opening <= 3;
            std::vector<Step> steps;
            if (expected) steps.push_back({IsContract, [&](Window& page) {
                                               ++pages;
                                               page.SendMessage(WM_COMMAND, IDCANCEL, 0);
                                           }});
            steps.push_back({TillStarted, CloseTill});
            OpenWith(opening, std::move(steps));
        }
        EXPECT_EQ(pages, c.pages);
    }
}

// State not yet asked: one 8014 behind the wait window decides; a failed
// question offers nothing and keeps the state unknown.
TEST_F(TillFixture, TheUnknownStateIsAskedFirst) {
    sim::FrontEndServer fe;
    const struct {
        const char* reply;  // nullptr: no answer
        const char* state;
        bool page;
    } cases[] = {{R"({"RetCode":"00","ContractData":[{"Flag":"11","Status":"0"}]})", "0", true},
                 {R"({"RetCode":"00","ContractData":[{"Flag":"11","Status":"1"}]})", "1", false},
                 {nullptr, "99", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "(no answer)");
        fe.clearScripts();
        if (c.reply) fe.script("8014", sim::Script{std::string(c.reply), {}, {}, 200, false, false, 1});
        else fe.script("8014", sim::Script{std::nullopt, {}, {}, 200, true, false, 1});
        auto& ctx = host.context();
        ctx.m_strUrl = fe.url();
        ctx.m_bPayWay[0] = 1;
        ctx.m_strSpare47 = "99";
        ctx.m_nSpare48 = 0;
        bool page = false;
        std::vector<Step> steps;
        if (c.page) steps.push_back({IsContract, [&](Window& w) {
                                         page = true;
                                         w.SendMessage(WM_COMMAND, IDCANCEL, 0);
                                     }});
        steps.push_back({TillStarted, CloseTill});
        OpenWith(1, std::move(steps));
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(ctx.m_strSpare47, c.state);
    }
}

// Timer 10001 shows the T+0 picture on the first opening only, with T+0 on
// and t0flags.ini present.
TEST_F(TillFixture, TheT0PictureOnTheFirstOpening) {
    std::ofstream(host.programDir() / "t0flags.ini") << "1";
    host.context().m_bT0Enabled = 1;
    int shown = 0;
    for (int count : {1, 2}) {
        std::vector<Step> steps;
        if (count == 1) steps.push_back({[](Window& w) { return w.GetDlgItem(5040) != nullptr; }, [&](Window& w) {
                                             ++shown;
                                             w.SendMessage(WM_COMMAND, 5040, 0);
                                         }});
        steps.push_back({TillStarted, CloseTill});
        OpenWith(count, std::move(steps), 1);
    }
    EXPECT_EQ(shown, 1);
}

// The T+0 quota texts, hidden in state "02"; the multi-line tip of 5044 under the mouse.
TEST_F(TillFixture, T0LabelsAndTheAlipayTip) {
    auto& ctx = host.context();
    ctx.m_bT0Enabled = 1;
    ctx.m_strT0Info[0] = "50000.00";  // the host's slots: quotas, then the state
    ctx.m_strT0Info[1] = "1200.50";
    for (const char* state : {"01", "02"}) {
        SCOPED_TRACE(state);
        ctx.m_strT0Info[2] = state;
        std::string quota;
        bool shown = false;
        int tipId = 0, tipHeight = 0;
        Open(1, [&](Window& dlg) {
            shown = dlg.GetDlgItem(5029)->IsWindowVisible();
            quota = dlg.GetDlgItem(5029)->GetWindowText();
            Window* alipay = dlg.GetDlgItem(5044);
            ui_testing::MouseMove(alipay->GetSafeHwnd(), {5, 5});
            const auto& tip = static_cast<CFastCounterTillUIDlg&>(dlg).toolTip();
            tipId = tip.CurrentId();
            tipHeight = tip.Height();
        });
        EXPECT_EQ(shown, std::string(state) == "01");
        if (shown) {
            EXPECT_EQ(quota, "当前可用额度为￥1200.50元");
        }
        EXPECT_EQ(tipId, 5044);
        EXPECT_EQ(tipHeight, 25);
    }
}
