// The library as the host uses it: loaded by file name through the test host,
// the host's own setter sequences, the modal window driven from its loop.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "plughost/plug_host.h"

using namespace platform::ui;

namespace {

struct TillFixture : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/quicktill.so"};
    std::vector<MessageBoxCall> boxes;

    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
        AddPlaceholderGoods("0");
        ASSERT_TRUE(host.Load("quicktill.dll"));
        host.Configure(1);
        host.context().m_strRole = "收银员";
        host.context().m_strUserId = "op";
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

    // One opening as the host makes it; `drive` runs inside the window's loop.
    void Open(int count, const std::function<void(Window& dlg)>& drive) {
        host.EveryCall(1);
        RunOnUiThread([&] {
            Window* dlg = FromHandle(GetLastActivePopup(host.hostWindow()));
            ASSERT_NE(dlg, nullptr);
            ASSERT_NE(dlg->GetSafeHwnd(), host.hostWindow());
            drive(*dlg);
            if (IsWindow(dlg->GetSafeHwnd())) dlg->SendMessage(WM_COMMAND, 5004, 0);
        });
        host.module().Get<PfnQuickShowDlg>("ShowDlg")(host.hostWindow(), &host.context(), count, 0);
        PumpMessages();
    }
    std::uint8_t Connect(int which) { return host.module().Get<PfnGetConnect>("GetConnect")(which); }
    void SetParam(const char* name, const char* value) { host.module().Get<PfnSetParam>("SetParam")(name, value); }

    // A refused amount stays in the edit: the next one is typed into a cleared edit.
    static void Enter(Window& dlg, const std::string& amount) {
        dlg.GetDlgItem(1140)->SetWindowText("");
        platform::ui::testing::TypeText(dlg.GetDlgItem(1140)->GetSafeHwnd(), amount);
        dlg.SendMessage(WM_COMMAND, 34817, 0);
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
