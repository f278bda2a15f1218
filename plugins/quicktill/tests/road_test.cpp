// The window's payment-form road and its checks, in this process: the stand-in
// form and payment core in the program folder, the simulated front end.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/order_row_text.h"
#include "base/plugin_abi.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_state.h"
#include "sim/booth_catalogue.h"
#include "sim/frontend_server.h"
#include "sim/stub_checkoutslip.h"
#include "sim/stub_txncore.h"
#include "till_folder.h"

using namespace platform::ui;
using sim::StubCheckoutSlip;

namespace {

struct Road : ::testing::Test {
    TillFolder folder;
    sim::FrontEndServer fe;
    std::vector<MessageBoxCall> boxes;

    void SetUp() override {
        InitUi();
        ResetTill();
        Till().hostContext = &folder.ctx;
        g_pubdata = &folder.ctx;
        folder.ctx.m_strUrl = fe.url();
        folder.ctx.m_strMerchNo = "898000000000001";
        folder.ctx.m_strMerIsMerchFee = "1";
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
    }
    void TearDown() override {
        // The diagnostic rows' writer and the reports read the host record on
        // their own threads: they finish before the folder goes.
        FlushBugInfo();
        WaitForBackgroundRequests();
        g_pubdata = nullptr;
        SetMessageBoxHook({});
        ResetTill();
    }

    // The amounts typed as rows (the last one's quantity raised `more` times),
    // `act` on the window, then the window closes.
    void WithRows(const std::vector<std::string>& amounts, int more,
                  const std::function<void(CFastCounterTillUIDlg&)>& act) {
        CFastCounterTillUIDlg dlg(nullptr);
        RunOnUiThread([&] {
            for (const auto& a : amounts) {
                dlg.GetDlgItem(1140)->SetWindowText(a);
                dlg.OnContinue();
            }
            for (int i = 0; i < more; ++i) dlg.IncreaseQuantity();
            act(dlg);
            dlg.SendMessage(WM_COMMAND, 5004, 0);
        });
        dlg.DoModal();
    }
    static std::string Names(const std::vector<StubCheckoutSlip::Call>& calls) {
        std::string out;
        for (const auto& c : calls) out += c.args.substr(0, c.args.find('=')) + " ";
        return out;
    }
    static std::string Value(const std::vector<StubCheckoutSlip::Call>& calls, const std::string& name) {
        for (const auto& c : calls)
            if (c.args.rfind(name + "=", 0) == 0) return c.args.substr(name.size() + 1);
        return "(none)";
    }
};

}  // namespace

TEST_F(Road, PaidThroughTheFormWithTheCashiersParametersAndTheRowsCleared) {
    StubCheckoutSlip slip(folder.dir.path());
    slip.ScriptResult(1, 9);
    int rc = 0;
    std::string firstAfter = "?";
    bool goodsFreed = false;
    WithRows({"0.10", "12.50"}, 1, [&](CFastCounterTillUIDlg& dlg) {
        rc = dlg.PayThroughPaymentForm(9);
        firstAfter = dlg.rows().Cell(1, "序号");
        goodsFreed = dlg.order() && dlg.order()->goods.empty() && dlg.order()->block.goods == 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    const auto set = slip.Calls("SetParam");
    EXPECT_EQ(Names(set), "FACT SUBMONEY MONEY JSON SQL ENTER QFTEXISTS CHECKPOS LIMITIP SETSELPAYWAY ORDERINFO POSPJSON ");
    EXPECT_EQ(Value(set, "FACT"), "0.00");
    EXPECT_EQ(Value(set, "SUBMONEY"), "25.10");
    EXPECT_EQ(Value(set, "MONEY"), "25.10");
    EXPECT_EQ(Value(set, "ENTER"), "1");
    EXPECT_EQ(Value(set, "QFTEXISTS"), "FALSE");
    EXPECT_EQ(Value(set, "LIMITIP"), "1");
    EXPECT_EQ(Value(set, "SETSELPAYWAY"), "9");
    EXPECT_EQ(Value(set, "ORDERINFO"), "/N/C/2/000000002510/000000002510/3");
    clientdb::OfflineOrderHead head;
    ASSERT_TRUE(ReadOrderRowText(Value(set, "SQL"), head));
    EXPECT_EQ(head.amount, "25.10");
    EXPECT_EQ(head.mid, "898000000000001");
    EXPECT_FALSE(head.term_seq.empty());
    EXPECT_EQ(Names(slip.Calls("SetParamdll")), "DLL EVENT ");
    const auto shown = slip.Calls("ShowPayForm");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].args,
              "block=/N/C/2/000000002510/000000002510/3\n"
              "goods=0/金额商品/000000000010/1/000000000010///\n"
              "goods=0/金额商品/000000001250/2/000000002500///\n"
              "SQL=" + Value(set, "SQL"));
    EXPECT_EQ(slip.Calls("GetPayResult").size(), 1u);
    EXPECT_EQ(firstAfter, "") << "paid clears the rows";
    EXPECT_TRUE(goodsFreed);
    EXPECT_TRUE(fe.requests().empty()) << "the merchant pays: no fee query";
}

// The cardholder pays: the fee from the front end goes in as FACT, the amount
// stays; unpaid keeps the rows.
TEST_F(Road, TheCardholdersFeeAsFactAndUnpaidKeepsTheRows) {
    folder.ctx.m_strMerIsMerchFee = "0";
    sim::serveFeeRule(fe, 0.0, 0.30);  // a fee of 0.30
    StubCheckoutSlip slip(folder.dir.path());
    std::string firstAfter;
    WithRows({"100"}, 0, [&](CFastCounterTillUIDlg& dlg) {
        EXPECT_EQ(dlg.PayThroughPaymentForm(6), 0);
        firstAfter = dlg.rows().Cell(1, "序号");
    });
    const auto set = slip.Calls("SetParam");
    EXPECT_EQ(Value(set, "FACT"), "0.30");
    EXPECT_EQ(Value(set, "MONEY"), "100.00");
    EXPECT_EQ(Value(set, "SUBMONEY"), "100.00");
    EXPECT_EQ(Value(set, "ORDERINFO"), "/N/C/1/000000010000/000000010000/1");
    EXPECT_EQ(firstAfter, "1");
    ASSERT_EQ(fe.requests().size(), 1u);
    EXPECT_NE(fe.requests()[0].message().find("\"transMoney\":\"100.00\""), std::string::npos);
}

TEST_F(Road, RefusedBeforeTheForm) {
    const struct {
        std::vector<std::string> amounts;
        const char* feePayer;
        sim::ReplyBuilder fee;
        const char* box;  // the start of the warning
    } cases[] = {
        {{"500000"}, "0", nullptr, "尊敬的商户，您好！此次交易金额合计已超过50万元人民币，不能完成交易。\n如有疑问，请致电客服热线：400-000-0000"},
        {{"10"}, "0", [](const sim::RecordedRequest&, const Json::Value&) {
             Json::Value v;
             v["RetCode"] = "01";
             v["RetMessage"] = "商户未开通";
             return v;
         }, "获取手续费失败：商户未开通"},
        {{"10"}, "0", [](const sim::RecordedRequest&, const Json::Value&) {
             Json::Value v;
             v["RetCode"] = "00";
             return v;
         }, "获取手续费失败：前置返回数据缺少交易金额"},
        {{}, "1", nullptr, "还没有输入金额，请输入大于0小于或等于500000的数字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        folder.ctx.m_strMerIsMerchFee = c.feePayer;
        fe.clearScripts();
        if (c.fee)
            fe.script("3005", sim::ReplyWith{c.fee});
        else if (c.feePayer == std::string("0"))
            sim::serveFeeRule(fe, 0.0, 0.20);  // a fee of 0.20
        StubCheckoutSlip slip(folder.dir.path());
        boxes.clear();
        int rc = 0;
        bool cardholder = true;
        WithRows(c.amounts, 0, [&](CFastCounterTillUIDlg& dlg) {
            dlg.m_bCardholderPaysFee = true;
            rc = dlg.PayThroughPaymentForm(6);
            cardholder = dlg.m_bCardholderPaysFee;
        });
        EXPECT_EQ(rc, -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(c.box, 0), 0u) << boxes[0].text;
        EXPECT_TRUE(slip.Calls().empty());
        if (std::string(c.box).rfind("获取", 0) != 0) {
            EXPECT_FALSE(cardholder);
        }
    }
}

// A form that does not load or lacks an export: a warning naming it, the
// rows kept, nothing shown.
TEST_F(Road, ABrokenFormIsNamedAndTheRowsStay) {
    const std::string lib = folder.ctx.m_strAppDir + "checkoutslip.so";
    const struct {
        int form;  // -1 no file
        std::string box;
    } cases[] = {
        {-1, "未能加载付款模块: " + lib},
        {int(StubCheckoutSlip::Form::NotALibrary), "未能加载付款模块: " + lib},
        {int(StubCheckoutSlip::Form::WithoutGetPayResult), "付款模块缺少函数GetPayResult: " + lib},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        std::filesystem::remove(lib);
        std::unique_ptr<StubCheckoutSlip> slip;
        if (c.form >= 0) slip = std::make_unique<StubCheckoutSlip>(folder.dir.path(), StubCheckoutSlip::Form(c.form));
        boxes.clear();
        std::string firstAfter;
        WithRows({"5"}, 0, [&](CFastCounterTillUIDlg& dlg) {
            EXPECT_EQ(dlg.PayThroughPaymentForm(9), 0);
            firstAfter = dlg.rows().Cell(1, "序号");
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(firstAfter, "1");
        if (slip) {
            EXPECT_TRUE(slip->Calls("ShowPayForm").empty());
        }
    }
}

// A click on the network picture: the check behind the wait dialog, the
// picture and flag, and code 200 to the host's main window.
TEST_F(Road, TheNetworkPictureClickedChecksAndTellsTheHost) {
    struct Host : Dialog {
        std::vector<Message> got;
        LResult WindowProc(const Message& m) override {
            if (m.id == WM_HOST_OPENMODULE) got.push_back(m);
            return Dialog::WindowProc(m);
        }
    } host;
    host.SetTemplate("host", WS_POPUP, {100, 100});
    host.CreateModeless();
    sim::StubTxnCore core(folder.dir.path());
    platform::Module module;
    ASSERT_EQ(module.Load(folder.dir.path() / "txncore.so"), platform::ModuleError::Ok);
    Till().paymentLibrary = module.handle();
    Till().mainWindow = host.GetSafeHwnd();
    const struct {
        const char* answer;
        const char* picture;
        std::uint8_t flag;
        LParam lParam;
    } cases[] = {{"0", "image/networkno.png", 0, 1}, {"1", "image/network.png", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        core.ClearScript();
        core.Script("do_Check", 0, c.answer);
        host.got.clear();
        std::string picture;
        WithRows({}, 0, [&](CFastCounterTillUIDlg& dlg) {
            dlg.SendMessage(WM_COMMAND, MakeWParam(1476, STN_CLICKED), LParam(dlg.GetDlgItem(1476)->GetSafeHwnd()));
            picture = dlg.networkPicture();
        });
        PumpMessages();
        EXPECT_EQ(picture, folder.ctx.m_strAppDir + c.picture);
        EXPECT_EQ(ReadConnect(1), c.flag);
        ASSERT_EQ(host.got.size(), 1u);
        EXPECT_EQ(host.got[0].wParam, 200u);
        EXPECT_EQ(host.got[0].lParam, c.lParam);
    }
    host.DestroyWindow();
}
