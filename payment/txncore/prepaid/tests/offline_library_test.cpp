// The terminal's offline mode through txncore.so: one record per call down and
// up, the switch, and the terminal's and front end's refusals.

#include "offline_fixture.h"

namespace prepaidt {

namespace {

TEST_F(Offline, ThreeRecordsComeDownOneACallAndTheLastSwitches) {
    sim::PrepaidReplySpec spec;
    spec.field62 = sim::offlineRecord("OFF000000000007", 3, kMerch, kTerm, "SCRIPT");
    prepaid("4006", spec, 3);
    EXPECT_EQ(down(), 0);
    EXPECT_EQ(down(), 0);
    EXPECT_TRUE(pad().landiRequests("1036").empty());
    EXPECT_EQ(down(), 1);
    const auto change = pad().landiRequests("1036");
    ASSERT_EQ(change.size(), 1u);
    EXPECT_EQ(Str(change[0].at("<CT")), "01");
    EXPECT_EQ(ter("Batchoff"), "OFF000000000007");
    const auto saves = pad().landiRequests("1034");
    ASSERT_EQ(saves.size(), 6u);  // the first save of each call carries no record
    EXPECT_FALSE(saves[0].count("<EScript"));
    EXPECT_EQ(Str(saves[1].at("<EScript")), "SCRIPT");
    EXPECT_EQ(Str(saves[1].at("<CYTrNu")), kTerm);

    const auto rq = isoRequests("4006");
    ASSERT_EQ(rq.size(), 3u);
    EXPECT_EQ(rq[0].messageType, "0600");
    EXPECT_EQ(rq[0].processingCode, "700000");
    EXPECT_EQ(rq[0].field62, std::string(21, '0'));
    EXPECT_EQ(rq[0].fields.at(64), Str(mac(kTerm)));
    EXPECT_EQ(rq[0].header.substr(21, 4), "0200");  // the envelope's type text
    EXPECT_EQ(fe().requests("4006")[0].message["OrderPrice"].asString(), "000000000000");
    EXPECT_TRUE(fe().requests("4005").empty());  // today's key went to the terminal
}

TEST_F(Offline, DownloadRefusals) {
    // A reply MAC that does not match: the key goes, the next call signs in.
    sim::PrepaidReplySpec spoilt;
    spoilt.spoilMac = true;
    prepaid("4006", spoilt);
    EXPECT_EQ(down(), -5);
    EXPECT_EQ(ter("tpktak_8"), "");
    std::string message, code;
    EXPECT_EQ(payError(&message, &code), -1);
    EXPECT_EQ(code, "8888");

    EXPECT_EQ(down(), 1);  // one of one, after a sign-in
    EXPECT_EQ(fe().requests("4005").size(), 1u);
    EXPECT_EQ(ter("tpktak_8").size(), 48u);

    sim::PrepaidReplySpec refused;
    refused.answer = "51";
    prepaid("4006", refused);
    EXPECT_EQ(down(), -4);

    sim::TerminalScript notSaved;
    notSaved.status = "01";
    pad().script("1034", sim::TerminalScript{});  // the first save's answer is not looked at
    pad().script("1034", notSaved);
    EXPECT_EQ(down(), -1);
}

TEST_F(Offline, UploadOneStoredTransactionACall) {
    stored({});
    sim::PrepaidReplySpec partial;
    partial.field55 = "UID000000000001000001";
    prepaid("4006", partial);
    EXPECT_EQ(up(), 5);  // one of two acknowledged
    EXPECT_EQ(ter("OKN"), "000001");
    const auto updates = pad().landiRequests("1038");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(Str(updates[0].at("<OKN")), "000000");

    stored({});
    EXPECT_EQ(up(), 1);  // the default acknowledgement takes all
    EXPECT_EQ(ter("OKN"), "000002");
    EXPECT_EQ(Str(pad().landiRequests("1038").back().at("<OKN")), "000001");
    const auto rq = isoRequests("4006");
    ASSERT_EQ(rq.size(), 2u);
    EXPECT_EQ(rq[1].messageType, "0620");
    EXPECT_EQ(rq[1].processingCode, "700001");
    EXPECT_EQ(rq[1].cardNo, "622202123456789012");
    EXPECT_EQ(rq[1].amount, "000000000000");  // kept: the update fills no amount
    EXPECT_EQ(rq[1].field55.substr(0, 21), "UID000000000001000002");
    EXPECT_EQ(rq[1].fields.at(64), Str(mac(std::string("18") + "622202123456789012" + "000000000000" + kTerm)));

    stored({{"<END", "01"}});
    EXPECT_EQ(up(), -6);
    EXPECT_EQ(ter("OKN"), "000000");
    stored({{"<UID", ""}});
    EXPECT_EQ(up(), -7);

    stored({});
    sim::PrepaidReplySpec spoilt;
    spoilt.spoilMac = true;
    prepaid("4006", spoilt);
    EXPECT_EQ(up(), -5);
    EXPECT_EQ(ter("tpktak_8"), "");
}

TEST_F(Offline, SwitchOnItsOwn) {
    ASSERT_EQ(fn<ChangeFn>("do_offchange")("00", "E001", kMerch), 1);
    const auto change = pad().landiRequests("1036");
    ASSERT_EQ(change.size(), 1u);
    EXPECT_EQ(Str(change[0].at("<CT")), "00");
    EXPECT_EQ(Str(change[0].at("<EID")), "E001");

    std::vector<std::unique_ptr<testkit::ScopedEnv>> none;
    for (int n = 1; n <= 99; ++n)
        none.push_back(std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), std::string()));
    std::string message, code;
    EXPECT_EQ(fn<ChangeFn>("do_offchange")("01", "E001", kMerch), -1);
    EXPECT_EQ(payError(&message, &code), -1);
    EXPECT_EQ(code, "9999");
}

// The merchant number reaches the terminal whole up to 32 bytes; a short one
// still goes as the 15 bytes the terminals have always had.
TEST_F(Offline, TheMerchantNumberGoesToTheTerminalUpTo32Bytes) {
    const std::string long32 = "12345678901234567890123456789012";
    const struct {
        std::string merchant, sent;
    } cases[] = {
        {"12345678901234567890", "12345678901234567890"},
        {long32 + "999", long32},
        {"1234567890", std::string("1234567890") + std::string(5, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merchant);
        ASSERT_EQ(fn<ChangeFn>("do_offchange")("00", "E001", c.merchant.c_str()), 1);
        const auto change = pad().landiRequests("1036");
        ASSERT_FALSE(change.empty());
        EXPECT_EQ(Str(change.back().at("<CYMerch")), c.sent);
    }
}

}  // namespace

}  // namespace prepaidt
