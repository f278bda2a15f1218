#include <cstring>
#include <functional>

#include "link_fixture.h"
#include "link_store.h"

using namespace padlink_test;

namespace {

class Landi : public LinkTest {
protected:
    sim::TerminalSim& openLandi(sim::TestIdentity id = {}) {
        auto& t = put(5, sim::Protocol::Landi);
        t.setIdentity(id);
        EXPECT_EQ(initcomport_Landi(5), 1);
        t.clear();
        return t;
    }
};

sim::Script dropTag(const char* tag) {
    sim::Script s;
    s.tags[tag] = std::nullopt;
    return s;
}

sim::Script setTag(const char* tag, const sim::Bytes& v) {
    sim::Script s;
    s.tags[tag] = v;
    return s;
}

// The transport rows every tag command shares.
std::vector<Outcome> transport(int wrongType) {
    return {{"no answer", silent(), -2},
            {"broken CRC", garbled(), -3},
            {"wrong type", wrongCode("1999"), wrongType}};
}

std::vector<Outcome> join(std::vector<Outcome> a, const std::vector<Outcome>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

sim::Bytes bytes(const std::string& s) {
    return sim::Bytes(s.begin(), s.end());
}

}  // namespace

TEST_F(Landi, InitialisationTable) {
    auto& t = openLandi();
    runTable(t, "1001",
             join({{"done", std::nullopt, 1},
                   {"result 01", status("01"), -4},
                   {"no terminal number", dropTag("<TrNumber"), -4},
                   {"no Sequence", dropTag("<Sequence"), -4},
                   {"feature code too long", setTag("<HdFte", sim::Bytes(33, 1)), -4}},
                  transport(-4)),
             [] { return sendinitterminal_Landi(); });
    const auto tags = t.lastRequestTags();
    EXPECT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags.at("<TimeOut"), bytes("0300"));
    TermIdentityEx ex{};
    ASSERT_EQ(GetTerInf_Ex(&ex), 1);
    EXPECT_EQ(ex.keyIndex, 0x05);  // replaced by "<TrIndex"
    // Bit 0x04 of the second BiFte byte: terminal management supported.
    EXPECT_EQ(storeValue("TMS_isSupport"), "YES");
    EXPECT_EQ(storeValue("TMS_EquName"), "SIMPAD");
    EXPECT_EQ(storeValue("TMS_Sequence"), "SEQ0001");
    EXPECT_EQ(storeValue("TMS_PosVersion"), "V1.0");
    EXPECT_EQ(storeValue("TMS_PosCompany"), "SIMCO");
    t.script("1001", setTag("<BiFte", {0x06}));  // one byte only
    EXPECT_EQ(sendinitterminal_Landi(), 1);
    EXPECT_EQ(storeValue("TMS_isSupport"), "NO");
    EXPECT_STREQ(ex.Sequence, "SEQ0001");
    EXPECT_EQ(std::string(ex.terminalNo, 8), "12345678");
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendinitterminal_Landi(), -1);
}

TEST_F(Landi, CardReadTable) {
    auto& t = openLandi();
    char t1[128], t2[64], t3[128], no[40];
    auto call = [&] {
        return sendgettrack_Landi("01", "100", kKeyMaterial.data(), "TK20150601", t1, t2, t3, no);
    };
    runTable(t, "9005",
             join({{"done", std::nullopt, 1},
                   {"cancelled", status("01"), -6},
                   {"status 02", status("02"), -5},
                   {"status 03", status("03"), -7},
                   {"other", status("44"), -6},
                   {"no track 2", dropTag("<Track2"), -20},
                   {"track 2 not a block", setTag("<Track2", bytes("1234")), -20}},
                  transport(-4)),
             call);
    ASSERT_EQ(call(), 1);
    EXPECT_EQ(std::string(t2), sim::TestCard{}.track2);  // without the length digits
    EXPECT_STREQ(no, "6222021234567890123");
    EXPECT_EQ(t.lastRequestTags().at("<TckKey"), bytes("TK20150601"));  // the payment core's one track key

    sim::TestCard c;
    c.track2 = "6222021234567890123D2512";  // 24 characters, cut at D
    c.track1 = "B6222021234567890123^TEST";
    t.setCard(c);
    ASSERT_EQ(call(), 1);
    EXPECT_STREQ(no, "6222021234567890123");
    EXPECT_EQ(std::string(t1), c.track1);  // read after an absent track 3
    c.track2 = "62220212345678901234";     // 20: out of range
    t.setCard(c);
    EXPECT_EQ(call(), -21);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(call(), -1);
}

// A store from before the payment core had one track key: its "TckKey" row
// moves to "TrackKey" at the first read and is the text sent from then on.
TEST_F(Landi, AnOlderStoresTrackKeyMovesToTheOneRow) {
    auto& t = openLandi();
    padlink::WriteLinkParam("TckKey", "AB12345678");
    char t1[128], t2[64], t3[128], no[40];
    ASSERT_EQ(sendgettrack_Landi("01", "100", kKeyMaterial.data(), "AB12345678", t1, t2, t3, no), 1);
    EXPECT_EQ(t.lastRequestTags().at("<TckKey"), bytes("AB12345678"));
    EXPECT_EQ(storeValue("TrackKey"), "AB12345678");
    EXPECT_EQ(storeValue("TckKey"), "");
}

TEST_F(Landi, PrintAndPassThrough) {
    auto& t = openLandi();
    PassThroughRequest req;
    PassThroughReply rep;
    req.voucherBody = "BODY";
    req.printMode = 1;
    runTable(t, "1030",
             join({{"printed", std::nullopt, 1},
                   {"result 03 also done", status("03"), 1},
                   {"refused", status("01"), -5}},
                  transport(-4)),
             [&] { return sendprint_Landi(&req, &rep); });
    EXPECT_EQ(t.printed().back(), "BODY");
    EXPECT_EQ(t.lastRequestTags().at("<SpTitle"), sim::Bytes{});  // sent with length 0

    PassThroughRequest p;
    p.transCode = "14";
    p.orderNo = "20261221000000000001";
    p.passControl = 1;
    p.printMode = 7;
    const unsigned char msg[] = {9, 8, 7};
    p.message = msg;
    p.messageLength = 3;
    runTable(t, "9003",
             join({{"done", std::nullopt, 0},
                   {"refused", status("05"), -5},
                   {"no UnionPay terminal", dropTag("<UPTrNu"), -7},
                   {"no TsType", dropTag("<TsType"), -11}},
                  transport(-4)),
             [&] {
                 PassThroughReply r;
                 return sendPassThrough_Landi(&p, &r);
             });
    const auto tags = t.lastRequestTags();
    EXPECT_EQ(tags.at("<PrMod"), sim::Bytes{7});
    EXPECT_FALSE(tags.count("<Operator"));  // empty texts stay out
    PassThroughReply r;
    ASSERT_EQ(sendPassThrough_Landi(&p, &r), 0);
    EXPECT_EQ(r.result, "00");
    EXPECT_EQ(r.orderNo, p.orderNo);
    ASSERT_EQ(r.messageLength, 3);
    EXPECT_EQ(r.message, std::string("\x09\x08\x07"));
    // Missing UPTrNu: the result and the merchant number are already set.
    t.script("9003", dropTag("<UPTrNu"));
    PassThroughReply partial;
    EXPECT_EQ(sendPassThrough_Landi(&p, &partial), -7);
    EXPECT_EQ(partial.result, "00");
    EXPECT_FALSE(partial.cupMerchantNo.empty());
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendprint_Landi(&req, &rep), -1);
    EXPECT_EQ(sendPassThrough_Landi(&p, &r), -1);
}

TEST_F(Landi, OfflineRecords) {
    auto& t = openLandi();
    OfflineTermRequest req;
    std::memcpy(req.fixed + OfflineTermRequest::kOkn, "OKN123", 6);
    std::memcpy(req.fixed + OfflineTermRequest::kMerchantNo, "123456789012345", 15);
    std::memcpy(req.fixed + OfflineTermRequest::kTerminalNo, "87654321", 8);
    std::memcpy(req.fixed + OfflineTermRequest::kEid, "E001", 4);
    req.downloadDate = "20261221";
    req.downloadTime = "162600";
    std::strcpy(req.changeData, "CHANGE");
    OfflineTermReply rep;
    runTable(
        t, "1034",
        join({{"saved", std::nullopt, 1}, {"refused", status("01"), -5}, {"no DID", dropTag("<DID"), -5}},
             transport(-4)),
        [&] { return do_save(&req, &rep); });
    EXPECT_STREQ(rep.DID, "DID0001");
    EXPECT_EQ(rep.message, "saved");  // from the refused rows
    runTable(t, "1036", join({{"changed", std::nullopt, 1}, {"refused", status("01"), -5}}, transport(-4)),
             [&] { return do_change(&req, &rep); });
    EXPECT_EQ(t.lastRequestTags().at("<CYMerch").size(), 15u);
    EXPECT_EQ(t.lastRequestTags().at("<CYTrNu").size(), 8u);
    runTable(t, "1038", join({{"updated", std::nullopt, 1}, {"refused", status("01"), -5}}, transport(-4)),
             [&] { return do_update(&req, &rep); });
    EXPECT_STREQ(rep.OAD.c_str(), "OAD1");
    OfflineTermReply partial;
    t.script("1038", dropTag("<TSN"));
    EXPECT_EQ(do_update(&req, &partial), -5);
    EXPECT_STREQ(partial.UID, "UID1");  // read before the missing one
    EXPECT_EQ(partial.TSN[0], 0);
    EXPECT_EQ(partial.message, "updated");

    OfflineTermRequest empty = req;
    empty.downloadTime.clear();
    const std::size_t sent = t.frames().size();
    EXPECT_EQ(do_save(&empty, &rep), -1);
    EXPECT_EQ(t.frames().size(), sent);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(do_save(&req, &rep), -1);
    EXPECT_EQ(do_change(&req, &rep), -1);
    EXPECT_EQ(do_update(&req, &rep), -1);
}
