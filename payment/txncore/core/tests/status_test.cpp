#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core_fixture.h"
#include "txncore/records.h"
#include "txncore/status.h"
#include "txncore/terminal.h"

namespace {

TEST(TerParams, MissingRowsReadEmptyAndAreMadeAndTextsComeBackInGbk) {
    coretest::CoreFixture core;
    char buf[16] = "junk";
    txncore::ReadTerParam("NoSuchRow", buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(coretest::CountRows(
                  core.terminal(),
                  "SELECT count(*) FROM Ter_information WHERE Param_name='NoSuchRow' AND Param_val=''"),
              1);
    txncore::WriteTerParam("for_brisko_msg", "请刷卡");
    // UTF-8 in the store, GBK for the callers.
    EXPECT_EQ(coretest::StoreValue(core.terminal(), "Ter_information", "for_brisko_msg"), u8"请刷卡");
    EXPECT_EQ(txncore::ReadTerParam("for_brisko_msg"), "请刷卡");
    txncore::ReadTerParam("for_brisko_msg", buf, 5);
    EXPECT_EQ(std::string(buf), std::string("请刷卡").substr(0, 4));
    txncore::WriteTerParamInt("Batch", 42);
    EXPECT_EQ(txncore::ReadTerParam("Batch"), "42");
}

TEST(TerParams, ACardNumberShownIsStoredMasked) {
    coretest::CoreFixture core;
    txncore::ShowCardNumber("6222021234567890128");
    const std::string stored = txncore::ReadTerParam("for_brisko_card");
    EXPECT_EQ(stored.find("6222021234567890128"), std::string::npos);
    EXPECT_EQ(stored.substr(0, 6), "622202");
    txncore::ShowCardNumber("622202*********0123");
    EXPECT_EQ(txncore::ReadTerParam("for_brisko_card"), "622202*********0123");
}

TEST(ErrorState, PublishedFromTheContextAndReadBack) {
    coretest::CoreFixture core;
    txncore::SaleContext c;
    txncore::ResetPayError(c);
    char a[5] = "AAAA", b[5] = "BBBB", m[512] = "untouched";
    EXPECT_EQ(txncore::ReadPayError(a, b, m), 0);
    EXPECT_STREQ(m, "untouched");
    EXPECT_EQ(txncore::PayErrorText(), "0");

    txncore::SetFlowState(-1);
    std::memcpy(c.StepCode, "9999", 4);
    std::memcpy(c.HostAnswerCode, "000", 3);
    c.ErrorText = "T02 没有找到机具";
    txncore::SetPayErrorFromRecord(nullptr, c);
    EXPECT_EQ(txncore::ReadPayError(a, b, m), -1);
    EXPECT_STREQ(a, "9999");
    EXPECT_STREQ(b, "000");
    EXPECT_STREQ(m, "T02 没有找到机具");
    EXPECT_EQ(txncore::PayErrorText(), "|-1|9999|000|T02 没有找到机具|");
    EXPECT_EQ(txncore::ReadTerParam("for_brisko_msg"), "T02 没有找到机具");

    c.ErrorText.assign(600, 'x');
    txncore::SetPayErrorFromRecord(nullptr, c);
    (void)txncore::ReadPayError(a, b, m);
    EXPECT_EQ(std::strlen(m), 511u);
    EXPECT_EQ(txncore::PayErrorText().size(), 511u);

    txncore::ResetPayError(c);
    EXPECT_EQ(txncore::FlowState(), 0);
    EXPECT_EQ(txncore::PayErrorText(), "0");
}

TEST(ErrorState, DialUpResultIsEmptiedExceptItsKeptFields) {
    txncore::TermTxnResult r;
    std::memset(r.fixed, 'x', sizeof r.fixed);
    std::memcpy(r.TransKind, "消费", 4);
    r.afterTick = 7;
    txncore::SetFlowState(-1);
    txncore::ResetTermTxnResult(r);
    EXPECT_EQ(txncore::FlowState(), 0);
    EXPECT_STREQ(r.TransKind, "");
    EXPECT_EQ(r.afterTick, 0);
    EXPECT_EQ(std::string(r.fixed, 5), "xxxxx");
    EXPECT_EQ(r.fixed[5], '\0');
    EXPECT_EQ(r.fixed[61], 'x');
    EXPECT_EQ(r.fixed[336], '\0');
    EXPECT_EQ(r.fixed[576], 'x');
}

TEST(ResultBlock, FieldsAtTheirOffsets) {
    txncore::SaleContext c;
    std::strcpy(c.orderNo, "2015030512345678901234");
    std::strcpy(c.StepCode, "0000");
    std::strcpy(c.cupRefNo, "123456789012");
    std::strcpy(c.cupAmount, "000000000100");
    char block[txncore::kPayBackInfoSize];
    EXPECT_EQ(txncore::SetPayBckInfo(nullptr, block), -1);
    ASSERT_EQ(txncore::SetPayBckInfo(&c, block), 0);
    EXPECT_EQ(std::string(block), "20150305123456789012");
    EXPECT_EQ(std::string(block + 146), "000");
    EXPECT_EQ(std::string(block + 151), "123456789012");
    EXPECT_EQ(std::string(block + 305), "000000000100");
}

std::u16string Fields(int n, int blankAt = -1) {
    std::u16string t;
    for (int i = 0; i < n; ++i) {
        if (i == blankAt)
            t += u" ";
        else if (i == 13)
            t += u"622202123456789012";
        else if (i == 2 || i == 3 || i == 5)
            t += u"100";
        else
            t += u"f" + std::u16string(1, char16_t(u'a' + i));
        t += u"|";
    }
    return t;
}

TEST(SysParams, AcceptsWhatTheCardExportsNeed) {
    coretest::CoreFixture core;
    const struct {
        const char* what;
        std::u16string text;
        int result;
    } cases[] = {
        {"sixteen fields", Fields(16), 1},
        {"fifteen fields", Fields(15), 0},
        {"blank amount", Fields(22, 2), 0},
        {"blank merchant name is allowed", Fields(22, 7), 1},
        {"23 fields end the parse", Fields(23, 2), 1},
        {"short keyed card number", Fields(16).replace(Fields(13).size(), 18, u"62220212345678901|"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        txncore::TxnOrderRecord o;
        EXPECT_EQ(txncore::ParseSysParams(c.text.c_str(), o), c.result);
    }
}

TEST(SysParams, ConvertsTheFields) {
    coretest::CoreFixture core;
    txncore::TxnOrderRecord o;
    o.returnUrl = u"http://";
    std::u16string t =
        u"898440153990001|ORD1|12345|50|10.0.0.1|8080|shop/|测试商户| | |1|模板|0022| |1|票头|票尾|";
    ASSERT_EQ(txncore::ParseSysParams(t.c_str(), o), 1);
    EXPECT_EQ(o.merchantNo, u"898440153990001");
    EXPECT_EQ(o.amount, 12345);
    EXPECT_EQ(o.transType, 50u);
    EXPECT_EQ(o.printMode, 10000);  // a type below 100; field 14 "1" sets print-on instead
    EXPECT_EQ(o.printOn, 1);
    EXPECT_EQ(o.port, 8080);
    EXPECT_EQ(o.returnUrl, u"http://shop/");
    EXPECT_EQ(o.merchantName2, u"测试商户");
    EXPECT_EQ(o.cupMerchantNo, u"305440157220105");
    EXPECT_EQ(o.cupTerminalNo, u"03055800");
    EXPECT_EQ(o.printTemplate, "模板");
    EXPECT_EQ(o.posMode, 1);
    EXPECT_EQ(o.ticketFooter, "票尾");
    EXPECT_EQ(txncore::ReadTerParam("for_brisko_msg"), "参数解析中...");
}

TEST(Preflight, WorksOutTheSignInAndReadsThePorts) {
    coretest::CoreFixture core;
    txncore::WriteTerParam("CDComPort", "3");
    EXPECT_EQ(txncore::PreflightCheck(), 0);
    auto st = txncore::LastPreflight();
    EXPECT_EQ(st.signInSymbol, 1);  // never signed in
    EXPECT_EQ(st.comPort, 0);
    EXPECT_EQ(st.cdComPort, 3);
    EXPECT_EQ(txncore::ReadTerParam("ComPort"), "0");
    EXPECT_EQ(txncore::ReadTerParam("SignInDate"), std::to_string(st.today));
    EXPECT_GE(coretest::CountRows(core.terminal(), "SELECT count(*) FROM Log2 WHERE event LIKE 'CPU%'"), 1);
    txncore::WriteTerParam("ComPort", "5");
    EXPECT_EQ(txncore::PreflightCheck(), 0);
    st = txncore::LastPreflight();
    EXPECT_EQ(st.signInSymbol, 0);  // the same day
    EXPECT_EQ(st.comPort, 5);
}

}  // namespace

#include "base/debug_out.h"
#include "sim/tms_server.h"
#include "tms_query.h"

namespace {

// The query's diagnostic trace, captured for one test.
struct TraceCapture {
    std::vector<std::string> lines;
    TraceCapture() {
        SetDebugOutputSink([this](const std::string& framed) { lines.push_back(framed); });
    }
    ~TraceCapture() { SetDebugOutputSink(nullptr); }
    bool has(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST(TmsQueryTrace, TracesVersionLevelAndTheConnectErrorNumber) {
    {
        sim::TmsServer tms;
        sim::TmsAnswer a;
        a.level = '9';
        tms.script(a);
        TraceCapture trace;
        txncore::TmsQueryRecord r;
        ASSERT_EQ(txncore::TmsConnectAndQuery("127.0.0.1", tms.port(), r), 0);
        EXPECT_TRUE(trace.has("TMS最新版本:V1.0001020\n"));
        EXPECT_TRUE(trace.has("BUG级别:9--(0表示非严重BUG, 9表示严重BUG，必须强制下载)\n"));
        EXPECT_TRUE(trace.has("查询成功"));
    }
    // A port nobody listens on: refused, and the trace names the error number.
    std::uint16_t closed = 0;
    {
        sim::TmsServer gone;
        closed = gone.port();
    }
    TraceCapture trace;
    txncore::TmsQueryRecord r;
    EXPECT_EQ(txncore::TmsConnectAndQuery("127.0.0.1", closed, r), -1);
    EXPECT_TRUE(trace.has("connect Socket Failed::" + std::to_string(ECONNREFUSED) + "\n"));
}

TEST(TmsReply, ReadsTheLevelAndVersionOnlyFromAWholeBody) {
    const std::string good = std::string(80, ' ') + "00" + "V1.0A000001020" + " " + "V0.9A000001010" + "   " +
                             "9" + std::string(20, ' ');
    const struct {
        const char* what;
        std::string body;
        int result;
        int level;
    } cases[] = {{"whole", good, 0, 9},
                 {"ends before the level", good.substr(0, 114), -1, 0},
                 {"code 10", good.substr(0, 80) + "10" + good.substr(82), -1, 0},
                 {"level not a digit", good.substr(0, 114) + "X", 0, 0},
                 {"empty", "", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        txncore::TmsQueryRecord r;
        EXPECT_EQ(txncore::ParseTmsReply(c.body, r), c.result);
        EXPECT_EQ(r.updateLevel, c.level);
        if (c.result == 0) {
            EXPECT_EQ(r.lastVersion, "V1.0001020");
        }
    }
    // A request body: 150 blanks with the fields cut to their widths.
    txncore::TmsQueryRecord r;
    r.maker = std::string(25, 'M');
    r.equipment = "EQ";
    const std::string body = txncore::TmsRequestBody(r, "103");
    EXPECT_EQ(body.size(), 150u);
    EXPECT_EQ(body.substr(0, 21), std::string(20, 'M') + "E");
    EXPECT_EQ(txncore::TmsResponseText("30"), std::string("该终端未注册"));
    EXPECT_EQ(txncore::TmsResponseText("77"), std::string("未知返回码"));
}

}  // namespace

namespace {

TEST(GlobalObjects, MadeTogetherAndFreedTogether) {
    EXPECT_EQ(txncore::AllocTxnObjects(), 0);
    EXPECT_NE(txncore::GlobalOrder(), nullptr);
    EXPECT_NE(txncore::GlobalContext(), nullptr);
    EXPECT_NE(txncore::GlobalIdentity(), nullptr);
    EXPECT_EQ(txncore::DeleteOtherValues(), 0);
    EXPECT_EQ(txncore::GlobalOrder(), nullptr);
    EXPECT_EQ(txncore::GlobalContext(), nullptr);
    EXPECT_EQ(txncore::GlobalIdentity(), nullptr);
    EXPECT_EQ(txncore::DeleteOtherValues(), 0);
}

TEST(StartRecord, NamesWithoutAZeroBecomeDefault) {
    char full[32];
    std::memset(full, 'A', sizeof full);
    char shortName[32] = "V1.2";
    char empty[32] = {};
    EXPECT_EQ(txncore::detail::VersionName(full), "default");
    EXPECT_EQ(txncore::detail::VersionName(shortName), "V1.2");
    EXPECT_EQ(txncore::detail::VersionName(empty), "");
}

}  // namespace
