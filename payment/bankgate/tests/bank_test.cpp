#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "bankgate/bank.h"
#include "bankgate/frame.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The fields of a bankall output by position (the message behind its length).
struct Out {
    std::string result, card, amount, message, merch, term, date, time, check;
    explicit Out(const std::string& s) {
        result = s.substr(0, 2);
        card = s.substr(6, 20);
        amount = s.substr(32, 12);
        const std::size_t n = std::stoul(s.substr(44, 2));
        message = s.substr(46, n);
        std::size_t at = 46 + n;
        merch = s.substr(at, 15);
        term = s.substr(at + 15, 8);
        const std::size_t rest = s.size() - (at + 29);
        date = s.substr(at + 29, rest == 37 ? 6 : 4);
        at += 29 + date.size();
        time = s.substr(at, 6);
        check = s.substr(s.size() - 3);
        EXPECT_EQ(s.size(), 110 + message.size() + date.size() - 4) << s;
    }
};

const std::string kSale = "123456789012345" "ABCDEFGH" "IJKLMNOP" "00" "000000001250" "XYZ";
const std::string kSignIn = "123456789012345" "ABCDEFGH" "IJKLMNOP" "05" "000000000000" "XYZ";

TEST(Bankall, InputErrorsAndNoPaymentLibrary) {
    // The log switch is read from the registry: the test's own, empty.
    testkit::TempDir registry("bankall-registry");
    testkit::ScopedEnv root("SUITE_REGISTRY_ROOT", registry.str());
    char out[512] = {};
    EXPECT_EQ(bankgate::BankallEntry(std::string(47, '1').c_str(), out), -1);
    Out o(out);
    EXPECT_EQ(o.result, "-1");
    EXPECT_EQ(o.message, "入参数长度太短 47");
    EXPECT_EQ(std::strlen(out), 110u + 17u);
    EXPECT_EQ(o.card, std::string(20, '0'));
    EXPECT_EQ(o.check, "000");

    out[0] = 0;
    EXPECT_EQ(bankgate::BankallEntry((kSale.substr(0, 31) + "07" + kSale.substr(33)).c_str(), out), -2);
    EXPECT_EQ(Out(out).message, "未知交易类型");

    out[0] = 0;
    EXPECT_EQ(bankgate::BankallEntry(kSale.c_str(), out), 0);
    Out sale(out);
    EXPECT_EQ(sale.result, "-3");
    EXPECT_EQ(sale.message, "获取支付函数失败");
    EXPECT_EQ(sale.amount, "000000001250");
    EXPECT_EQ(sale.merch, "123456789012345");
    EXPECT_EQ(sale.check, "ABC");  // the body's first three characters

    out[0] = 0;
    EXPECT_EQ(bankgate::BankallEntry(kSignIn.c_str(), out), -1);
    EXPECT_EQ(Out(out).message, "获取签到函数失败");
    EXPECT_EQ(bankgate::BankallEntry(kSignIn.c_str(), nullptr), -1);
}

// bankgate.so beside the stand-in payment core, and the front end for 1003.
class BankallLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        (void)platform::ui::IsUiThread();
        fs::copy_file(fs::path(SUITE_BIN_DIR) / "bankgate.so", dir_.path() / "bankgate.so");
        stub_.Script("OfflineCreateOrder", 0, "1234567890123456");
        ASSERT_EQ(lib_.Load(dir_.path() / "bankgate.so"), platform::ModuleError::Ok) << lib_.lastError();
        bankall_ = lib_.FindAs<int (*)(const char*, char*)>("bankall");
        auto qr = lib_.FindAs<int (*)(const char*, char*, const char*, const char*, const HostContext*)>("QRSaleEx");
        // The library takes its addresses from a caller's record.
        HostContext ctx;
        ctx.m_strUrl = fe_.url();
        ctx.m_strDownUrl = fe_.url();
        ctx.m_strUserId = "op1";
        ctx.m_strTermNo = "T0000001";
        char out[1300] = {};
        ASSERT_EQ(qr("99", out, nullptr, nullptr, &ctx), -1);
    }
    std::string Run(const std::string& input) {
        char out[512] = {};
        rc_ = bankall_(input.c_str(), out);
        return out;
    }
    testkit::ProgramDirFixture program_;
    testkit::TempDir dir_{"bankall"};
    sim::StubTxnCore stub_{dir_.path()};
    sim::FrontEndServer fe_;
    platform::Module lib_;
    int (*bankall_)(const char*, char*) = nullptr;
    int rc_ = 0;
};

TEST_F(BankallLibrary, PaidSaleTakesTheOrdersCardAndTime) {
    stub_.Script("POSP_Sale", 1);
    fe_.script("1003", sim::Reply{"{\"RetCode\":\"00\",\"OrderTotalNum\":\"3\","
                                  "\"OrderData1\":{\"TransData\":{\"CardNo\":\"111\",\"OrderDate\":\"2023-01-01\","
                                  "\"OrderTime\":\"01:02:03\"}},"
                                  "\"OrderData3\":{\"TransData\":{\"CardNo\":\"6222021234567890123\","
                                  "\"OrderDate\":\"2024-01-31\",\"OrderTime\":\"09:05:07\"}}}"});
    const Out o(Run(kSale));
    EXPECT_EQ(rc_, 0);
    EXPECT_EQ(o.result, "00");
    EXPECT_EQ(o.message, "支付成功");
    EXPECT_EQ(o.card, "06222021234567890123");
    EXPECT_EQ(o.date, "240131");
    EXPECT_EQ(o.time, "090507");
    EXPECT_EQ(o.term, "T0000001");
    const auto sale = stub_.Calls("POSP_Sale");
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(sale[0].args.substr(0, sale[0].args.find("|{")),
              "op1|" + fe_.url() + "|00000000|123456789012345|T0000001|B2&2||156|1234567890123456/000000001250");
    EXPECT_NE(sale[0].args.find("\"AddonDomain\":\"N+1+"), std::string::npos);
    EXPECT_TRUE(stub_.Calls("POSP_reverse").empty());
    const auto download = fe_.waitForTransType("1003", std::chrono::milliseconds(2000));
    ASSERT_TRUE(download);
    EXPECT_NE(download->body.find("\"OrderId\":\"1234567890123456\""), std::string::npos);
}

TEST_F(BankallLibrary, ANineIsReversedAndTheErrorTextCutAtACharacter) {
    stub_.Script("POSP_Sale", 9);
    std::string long_text;
    for (int i = 0; i < 30; ++i) long_text += "错";
    stub_.Script("GetPayError", 0, "00000" + std::string("A") + long_text);
    const Out o(Run(kSale));
    EXPECT_EQ(rc_, 0);
    EXPECT_EQ(o.result, "09");
    EXPECT_EQ(o.message.size(), 39u);  // "A" and 19 whole characters
    ASSERT_EQ(stub_.Calls("POSP_reverse").size(), 1u);
    EXPECT_EQ(stub_.Calls("POSP_reverse")[0].args, stub_.Calls("POSP_Sale")[0].args.substr(
                                                       0, stub_.Calls("POSP_Sale")[0].args.rfind('|')));
    EXPECT_EQ(fe_.requestCount(), 0u);
}

TEST_F(BankallLibrary, SignInAndNoOrderNumber) {
    stub_.Script("POSP_Signin", 1);
    Out o(Run(kSignIn));
    EXPECT_EQ(rc_, 0);
    EXPECT_EQ(o.result, "00");
    EXPECT_EQ(o.message, "签到成功");
    stub_.ClearScript();
    stub_.Script("POSP_Signin", -4);
    o = Out(Run(kSignIn));
    EXPECT_EQ(rc_, -4);
    EXPECT_EQ(o.message, "未知错误");

    stub_.Script("OfflineCreateOrder", -1);
    o = Out(Run(kSale));
    EXPECT_EQ(o.result, "-2");
    EXPECT_EQ(o.message, "生成订单失败");
    EXPECT_TRUE(stub_.Calls("POSP_Sale").empty());
}

}  // namespace
