#include <gtest/gtest.h>
#include <fstream>

#include "base/url_opener.h"
#include "commonui/ui_messages.h"
#include "frame_fixture.h"
#include "mainwnd/parent_dlg.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"

using namespace platform::ui;

namespace {

std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace

class PluginHostTest : public FrameFixture {
protected:
    std::string Main() { return std::to_string(frame->GetSafeHwnd()); }
    std::string A1() { return MakeAppendValue(1, ctx.m_strMerchNo, kAppendCheckDefault); }
    std::string A2() { return MakeAppendValue(2, ctx.m_strMerchNo, kAppendCheckDefault); }
};

// The orders the cashiers rely on: what each code hands its plug-in before Show.
TEST_F(PluginHostTest, SetterSequencesPerCode) {
    Install(kAll);
    Open();
    for (const char* n : {"quicktill", "countertill", "expodesk", "orderledger", "procureledger"}) Reset(n);

    frame->OnOpenModule(1, 0, "");
    EXPECT_EQ(Log("quicktill"),
              Lines({"SetPayWay 6,9,8", "SetParam CHECKPOS=1", "SetParam APENDVALUE=" + A1(), "SetParam LIMITIP=1",
                     "SetParam NETWORK=TRUE", "SetParamdll DLL=set", "SetParamdll EVENT=set",
                     "SetParamdll MAINHANDLE=" + Main(), "SetParam MERCHAN=TRUE",
                     "ShowDlg count=1 t0=0 ctx=set mainVisible=0", "GetConnect 1", "GetConnect 2"}));
    EXPECT_TRUE(frame->IsWindowVisible());

    frame->OnOpenModule(2, 0, "");
    EXPECT_EQ(Log("countertill"),
              Lines({"SetParam CHECKPOS=1", "SetParam APENDVALUE=" + A1(), "SetParam LIMITIP=1", "SetParam NETWORK=TRUE",
                     "SetParamdll DLL=set", "SetParamdll EVENT=set", "SetParamdll MAINHANDLE=" + Main(),
                     "ShowForm count=1 t0=0 ways=3 mainVisible=0", "GetConnect 1", "GetConnect 2"}));

    Probe("expodesk");  // keeps the freed library's record
    frame->OnOpenModule(3, 0, "");
    EXPECT_EQ(Log("expodesk"),
              Lines({"SetParam CHECKPOS=1", "SetParam APENDVALUE=" + A2(), "SetParam LIMITIP=1", "SetParamdll DLL=set",
                     "SetParamdll EVENT=set", "SetParamdll MAINHANDLE=" + Main(), "ShowDlg ways=3 mainVisible=0"}));

    frame->m_strWebOrderNo = "W123";
    frame->OnOpenModule(5, 0, "");
    EXPECT_EQ(Log("orderledger"),
              Lines({"SetParam CHECKPOS=1", "SetParam APENDVALUE=" + A1(), "SetParam LIMITIP=1", "SetParamdll DLL=set",
                     "SetParamdll EVENT=set", "SetParam WEBNO=W123", "ShowOrderLedgerForm 2,159,871,409"}));
    EXPECT_TRUE(frame->m_strWebOrderNo.empty());
    EXPECT_EQ(frame->m_nCentreView, 2);

    frame->OnOpenModule(8, 0, "");
    EXPECT_EQ(Log("procureledger"), Lines({"ShowDialog 2,159,871,409"}));
    EXPECT_EQ(frame->m_nCentreView, 3);
}

// Later calls only show (plus MERCHAN); counters are per cashier; a rebind
// makes every later call configure again.
TEST_F(PluginHostTest, CountersAndRebindReconfiguration) {
    Install(kAll);
    Open();
    frame->OnOpenModule(1, 0, "");
    frame->OnOpenModule(2, 0, "");
    Reset("quicktill");
    frame->OnOpenModule(1, 0, "");
    EXPECT_EQ(Log("quicktill"), Lines({"SetParam MERCHAN=TRUE", "ShowDlg count=2 t0=0 ctx=set mainVisible=0",
                                       "GetConnect 1", "GetConnect 2"}));
    Reset("countertill");
    frame->OnOpenModule(2, 0, "");
    EXPECT_NE(Log("countertill").find("ShowForm count=2"), std::string::npos);
    EXPECT_EQ(Log("countertill").find("SetParam CHECKPOS"), std::string::npos);

    frame->Rebind(true, auth);
    for (int i = 0; i < 2; ++i) {
        Reset("quicktill");
        frame->OnOpenModule(1, 0, "");
        const std::string log = Log("quicktill");
        EXPECT_EQ(log.rfind("SetPayWay", 0), 0u) << log;
        EXPECT_NE(log.find("ShowDlg count=" + std::to_string(3 + i)), std::string::npos) << log;
    }
}

// GetConnect's answers become the host's states; code 200 from a cashier
// (sent while its window is up) reaches the notice program.
TEST_F(PluginHostTest, ConnectStatesAndCode200DuringShow) {
    Install(kAll);
    Open();
    Script("quicktill", "connect1", "0");
    Script("quicktill", "connect2", "0");
    Script("quicktill", "post", "200,1");
    frame->OnOpenModule(1, 0, "");
    EXPECT_EQ(frame->m_networkState, 0);
    EXPECT_EQ(frame->m_terminalState, 0);
    ASSERT_FALSE(notifier.empty());
    EXPECT_EQ(notifier.back(), "200,1");
    frame->OnOpenModule(300, 7, "");
    EXPECT_EQ(notifier.back(), "300,7");
}

// A missing library or export drops only its own operation, and names itself in the log.
TEST_F(PluginHostTest, MissingPluginOrExport) {
    Install({"txncore", "homepanel", "noticeboard"});
    Install({"countertill"}, "noshow");
    Open();
    frame->OnOpenModule(1, 0, "");  // no quicktill.so
    EXPECT_TRUE(frame->IsWindowVisible());
    frame->OnOpenModule(2, 0, "");
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_NE(Log("countertill").find("SetParamdll MAINHANDLE"), std::string::npos);
    EXPECT_EQ(frame->m_counterCount, 0);
    std::string all;
    for (const auto& e : fs::directory_iterator(dir / "log")) {
        std::ifstream in(e.path());
        all += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(all.find("quicktill.so"), std::string::npos);
    EXPECT_NE(all.find("countertill.dll 缺少函数 ShowForm"), std::string::npos);
}

// Code 4 always passes the test of function 17 (money leaves the merchant);
// code 7 that of function 15, and opens its page only with a text.
TEST_F(PluginHostTest, PermissionGateTable) {
    Install(kAll);
    fs::path tips = dir / "tooltip.xml";
    {
        std::ofstream out(tips);
        out << "<?xml version=\"1.0\"?>\n<Info>\n<string id=\"17\" fatherid=\"14\" cyid=\"p17\"/>\n"
               "<string id=\"15\" fatherid=\"14\" cyid=\"p15\"/>\n</Info>\n";
    }
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    struct Case {
        const char* auth;
        int code;
        const char* text;
        bool refused;
        bool pageOpened;
    } cases[] = {
        {"p17:false|p15:true|", 4, "", true, false},     // refused even without a text
        {"p17:false|p15:true|", 4, "pay", true, false},  //
        {"p17:true|p15:true|", 4, "", false, false},     //
        {"p15:false|", 7, "", true, false},              //
        {"p15:false|", 7, "x", true, false},             //
        {"p15:true|", 7, "x", false, true},              //
        {"", 7, "x", false, true},                       // absent: permitted
        {"", 7, "  ", false, false},                     // blank text opens nothing
    };
    for (const auto& c : cases) {
        auth = c.auth;
        Open();
        boxes.clear();
        opened.clear();
        frame->OnOpenModule(c.code, 0, c.text);
        PumpMessages();
        EXPECT_EQ(!boxes.empty() && boxes[0] == "您没有权限,请联系您的管理员", c.refused) << c.auth << " " << c.code;
        EXPECT_EQ(!opened.empty(), c.pageOpened) << c.auth << " " << c.code;
        if (c.code == 4 && !c.refused) {
            EXPECT_TRUE(frame->payoutDialog() && frame->payoutDialog()->IsWindowVisible());
        }
        if (c.code == 7) {
            EXPECT_TRUE(frame->IsWindowVisible());
        }
        frame.reset();
    }
    auth = "";
    Open();
    frame->OnOpenModule(7, 0, "x");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0],
              "http://portal.example/mobile/payment.do?method=pcLogin&username=cashier01&address=http://portal.example/"
              "merch/briskohistory.do?method=toTrans~page=1~orderType=F");
    SetUrlOpener(nullptr);
}

// The panels at their rectangles, with the vectors, POWER and REBIND.
TEST_F(PluginHostTest, PanelsAndRebind) {
    Install(kAll);
    auth = "a:true|";
    Open();
    const std::string log = Log("homepanel");
    EXPECT_EQ(log, Lines({"SetBtnVector cash 2", "SetBtnVector cashbk ", "SetBtnVector netshop ",
                          "SetBtnVector fund 17,15", "SetBtnVector union ", "SetBtnVector vip ",
                          "SetBtnVector fastloan ", "SetParam POWER=a:true|", "SetParam REBIND=FALSE",
                          "ShowDlg 2,160,621,409", "ShowOrHide 1"}));
    EXPECT_EQ(Log("noticeboard"), Lines({"ShowNoticeBoardForm 646,160,303,409"}));
    Reset("homepanel");
    frame->Rebind(false, "");  // a cancelled re-bind keeps the rights
    EXPECT_NE(Log("homepanel").find("SetParam POWER=a:true|\nSetParam REBIND=TRUE\n"), std::string::npos);
    Reset("homepanel");
    frame->Rebind(true, "b:true|");
    EXPECT_NE(Log("homepanel").find("SetParam POWER=b:true|"), std::string::npos);

    // Function codes switch the centre.
    Reset("homepanel");
    EXPECT_EQ(frame->OnOpenFunction("0"), 0);
    EXPECT_EQ(frame->OnOpenFunction("14"), 0);
    EXPECT_EQ(Log("homepanel"), Lines({"ShowOrHide 1", "ShowOrHide 2", "SetShowPos 14"}));
    frame->OnOpenModule(5, 0, "");
    Reset("homepanel");
    frame->OnOpenFunction("8");  // the ledger stays in front
    EXPECT_EQ(Log("homepanel"), "");
    frame->OnOpenModule(6, 0, "");
    EXPECT_EQ(Log("homepanel"), Lines({"ShowOrHide 2", "SetShowPos 8"}));
}

// 0x820: the order detail viewer for one call, with its nine parameters.
TEST_F(PluginHostTest, OrderDetailForOneMessage) {
    Install(kAll);
    payWays = {"8"};
    Open();
    Dialog sender;
    sender.SetTemplate("pay", WS_POPUP, Size{100, 100});
    sender.CreateModeless();
    sender.ShowWindow(SW_SHOW);
    Probe("orderdetail");
    SendTextMessage(frame->GetSafeHwnd(), WM_HOST_SHOWORDER, "2026122700001", 0, LParam(sender.GetSafeHwnd()));
    const std::string log = Log("orderdetail");
    EXPECT_EQ(log, Lines({"SetParamList USERID=cashier01", "SetParamList URL=http://fe.example/",
                          "SetParamList CYINSTID=", "SetParamList CYMERCHID=", "SetParamList ORDERNO=2026122700001",
                          "SetParamList VIEWCHECK=TRUE", "SetParamList FLAGS=0", "SetParamList QFTPAY=true",
                          "SetParamList CHECKPOS=1", "SetHandle set", "SetHwnd " + Main(), "SetHinstance set",
                          "ShowForm amount=0.00 senderVisible=0"}));
    EXPECT_TRUE(sender.IsWindowVisible());
    // Missing library: the sender is shown again.
    probes["orderdetail"].Free();
    fs::remove(dir / "orderdetail.so");
    SendTextMessage(frame->GetSafeHwnd(), WM_HOST_SHOWORDER, "1", 0, LParam(sender.GetSafeHwnd()));
    EXPECT_TRUE(sender.IsWindowVisible());
}

// The payout host: parameters on every show, Tab/Enter/Esc to the plug-in, F5 only with READY.
TEST_F(PluginHostTest, PayoutHostRouting) {
    Install(kAll);
    Open();
    Reset("remitdesk");
    frame->OnOpenModule(4, 0, "");
    CParentdlg* payout = frame->payoutDialog();
    ASSERT_TRUE(payout);
    PumpMessages();
    EXPECT_TRUE(payout->IsWindowVisible());
    EXPECT_TRUE(HasTaskbarButton(payout->GetSafeHwnd())) << "an application window";
    EXPECT_FALSE(frame->IsWindowVisible());
    std::string log = Log("remitdesk");
    EXPECT_NE(log.find("SetParamList FEEPAYFLAG=\nSetParamList MERBAILBANK=\nSetParamList PAYBANKACC=\n"
                       "SetParamHandle set\nSetParamList YHKFK=1\nSetParamList LIMITIP=1\nShowForm 0,0,"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Setmainhwnd " + Main()), std::string::npos);
    Reset("remitdesk");
    for (unsigned vk : {9u, 13u, 27u}) platform::ui::testing::PressKey(payout->pageHandle(), vk);
    EXPECT_EQ(Log("remitdesk"), Lines({"SetKeyDown 9", "SetKeyDown 13", "SetKeyDown 27"}));
    EXPECT_TRUE(payout->IsWindowVisible());  // Esc goes to the plug-in
    platform::ui::testing::PressKey(payout->pageHandle(), 116);
    PumpMessages();
    EXPECT_TRUE(payout->IsWindowVisible());  // no READY
    Script("remitdesk", "ready", "1");
    platform::ui::testing::PressKey(payout->pageHandle(), 116);
    PumpMessagesUntil([&] { return !payout->IsWindowVisible(); }, std::chrono::milliseconds(2000));
    EXPECT_FALSE(payout->IsWindowVisible());
    EXPECT_TRUE(frame->IsWindowVisible());
    // Opened again: no second load, parameters and ShowForm again.
    Reset("remitdesk");
    frame->OnOpenModule(4, 0, "");
    PumpMessages();
    log = Log("remitdesk");
    EXPECT_NE(log.find("SetParamList YHKFK=1"), std::string::npos);
    EXPECT_NE(log.find("ShowForm 0,0,"), std::string::npos);
    EXPECT_EQ(log.find("Setmainhwnd"), std::string::npos);
}

// The network check: do_Check on a worker, the result on the window's thread.
TEST_F(PluginHostTest, NetworkCheckReportsToTheWindow) {
    Install(kAll);
    Open();
    core->Script("do_Check", 0, "0");
    frame->OnCheckNetwork();
    PumpMessagesUntil([&] { return !notifier.empty(); }, std::chrono::milliseconds(3000));
    EXPECT_EQ(frame->m_networkState, 0);
    EXPECT_EQ(notifier.back(), "200,1");
    EXPECT_EQ(frame->control(1080)->GetWindowText(), "网络未连接");
    core->Script("do_Check", 0, "1");
    frame->OnCheckNetwork();
    PumpMessagesUntil([&] { return notifier.back() == "200,0"; }, std::chrono::milliseconds(3000));
    EXPECT_EQ(frame->m_networkState, 1);
    EXPECT_FALSE(frame->networkCheckRunning());
}
