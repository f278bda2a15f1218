#include <chrono>
#include <cstring>
#include <functional>

#include "link_fixture.h"

using namespace padlink_test;

namespace {

class Card : public LinkTest {};

const std::vector<Outcome> kCardRows = {
    {"done", std::nullopt, 1},       {"cancelled 01", status("01"), -6}, {"status 02", status("02"), -5},
    {"status 03", status("03"), -7}, {"other status", status("09"), -6}, {"wrong code", wrongCode(), -4},
    {"no answer", silent(), -3},     {"garbled", garbled(), -3},         {"short", truncated(), -3},
};

struct Tracks {
    char t1[128], t2[64], t3[128], no[40], kind[1];
};

}  // namespace

TEST_F(Card, PlainCardCommandsTable) {
    auto& pad = openPad();
    padlink::SetTimeScale(0.005);  // the 100 s cardholder waits
    Tracks t{};
    const auto km = kKeyMaterial.data();
    runTable(pad, "1005", kCardRows,
             [&] { return sendgettrack(0, 100, 0, km, kControl, t.t1, t.t2, t.t3, t.no); });
    runTable(pad, "1405", kCardRows,
             [&] { return sendget_ICtrack(0, 100, 0, km, kControl, t.t1, t.t2, t.t3, t.no); });
    runTable(pad, "1055", kCardRows,
             [&] { return sendgettrack_IC(0, 100, 0, km, kControl, t.t1, t.t2, t.t3, t.kind, t.no); });
    EXPECT_EQ(sendgettrack(-1, 1, 0, km, kControl, t.t1, t.t2, t.t3, t.no), -2);
    EXPECT_EQ(sendgettrack(0, 1, 0, km, nullptr, t.t1, t.t2, t.t3, t.no), -2);
    EXPECT_EQ(sendgettrack(0, 1, 0, km, kControl, t.t1, nullptr, t.t3, t.no), -2);
    EXPECT_EQ(sendgettrack(0, 0, -1, km, kControl, t.t1, t.t2, t.t3, t.no), -2);  // negative amount
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendgettrack(0, 1, 0, km, kControl, t.t1, t.t2, t.t3, t.no), -1);
    EXPECT_EQ(sendget_ICtrack(0, 1, 0, km, kControl, t.t1, t.t2, t.t3, t.no), -1);
    EXPECT_EQ(sendgettrack_IC(0, 1, 0, km, kControl, t.t1, t.t2, t.t3, t.kind, t.no), -1);
}

TEST_F(Card, TracksAreDecipheredAndTheCardNumberCutAtEquals) {
    auto& pad = openPad();
    sim::TestCard c;
    c.track3 = "996222021234567890123=15615600000000000000030000001140000000";
    c.track1 = "B6222021234567890123^TEST/CARD^2512101";
    c.kind = '1';
    pad.setCard(c);
    Tracks t{};
    ASSERT_EQ(sendgettrack(6, 1, 0, kKeyMaterial.data(), kControl, t.t1, t.t2, t.t3, t.no), 1);
    EXPECT_EQ(std::string(t.t2), "37" + c.track2);
    EXPECT_STREQ(t.no, "6222021234567890123");
    EXPECT_EQ(std::string(t.t3), "060" + c.track3);
    EXPECT_EQ(std::string(t.t1), "38" + c.track1);
    // Mode 6 on a type-5 terminal goes as 07; 1 fen as the single digit 1.
    const auto req = str(pad.framesWith("1005").back().bytes);
    EXPECT_EQ(req.substr(6), std::string("071") + kControl);

    ASSERT_EQ(sendgettrack_IC(0, 1, 0, kKeyMaterial.data(), kControl, t.t1, t.t2, t.t3, t.kind, t.no), 1);
    EXPECT_EQ(t.kind[0], '1');
    EXPECT_STREQ(t.no, "6222021234567890123");

    // Track 2 of 39 characters makes a 48-byte block: out of range, buffers empty.
    c.track2 = "6222021234567890123=2512101000001230000";
    pad.setCard(c);
    EXPECT_EQ(sendgettrack(0, 1, 0, kKeyMaterial.data(), kControl, t.t1, t.t2, t.t3, t.no), 0);
    EXPECT_EQ(t.t2[0], 0);
    EXPECT_EQ(t.t1[0], 0);
    // A first block that does not decipher to digits (a different key): -20.
    pad.setKeyMaterial({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(sendgettrack(0, 1, 0, kKeyMaterial.data(), kControl, t.t1, t.t2, t.t3, t.no), -20);
}

TEST_F(Card, OldTerminalsGetModeDigits01) {
    sim::TestIdentity id;
    id.type = "0002";
    auto& pad = openPad(id);
    Tracks t{};
    ASSERT_EQ(sendgettrack(6, 0, 0, kKeyMaterial.data(), kControl, t.t1, t.t2, t.t3, t.no), 1);
    EXPECT_EQ(str(pad.framesWith("1005").back().bytes).substr(6, 2), "01");
}

TEST_F(Card, MaskedCardNumber) {
    auto& pad = openPad();
    padlink::SetTimeScale(0.005);  // the 100 s cardholder waits
    char masked[25];
    std::vector<Outcome> rows = kCardRows;
    sim::Script shortNumber;
    shortNumber.data = sim::Bytes{'6', '2', '2', '2'};  // "00" but no room for the 20 characters
    rows.push_back({"00 too short for the number", shortNumber, -3});
    runTable(pad, "1105", rows, [&] { return sendgettrack_Enc(0, 1, 0, nullptr, masked); });
    ASSERT_EQ(sendgettrack_Enc(0, 1, 0, nullptr, masked), 1);
    EXPECT_STREQ(masked, "622202*********0123");
    sim::TestCard c;
    c.cardNo20 = "  6222021234560123  ";
    pad.setCard(c);
    ASSERT_EQ(sendgettrack_Enc(0, 1, 0, nullptr, masked), 1);
    EXPECT_STREQ(masked, "622202******0123");
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendgettrack_Enc(0, 1, 0, nullptr, masked), -1);
}

TEST_F(Card, IcDataAndCompletion) {
    auto& pad = openPad();
    padlink::SetTimeScale(0.005);  // the 100 s cardholder waits
    unsigned char head[3];
    int len = 0;
    unsigned char data[kIcDataCapacity];
    runTable(pad, "1057",
             {{"done", std::nullopt, 1},
              {"not an IC card", status("01"), -5},
              {"no PIN yet", status("02"), -6},
              {"other", status("07"), -7},
              {"wrong code", wrongCode(), -4},
              {"no answer", silent(), -3}},
             [&] { return sendgetICdata(0, head, &len, data); });
    ASSERT_EQ(sendgetICdata(0, head, &len, data), 1);
    EXPECT_EQ(len, 8);
    EXPECT_EQ(head[0], 0x9F);
    // The length byte says 20 but 18 bytes follow.
    sim::Script lying;
    sim::Bytes d = {0x9F, 0x26, 0x08, 20};
    d.resize(4 + 18, 0xAB);
    lying.data = d;
    pad.script("1057", lying);
    EXPECT_EQ(sendgetICdata(0, head, &len, data), -20);
    EXPECT_EQ(len, 20);
    EXPECT_EQ(sendgetICdata(-1, head, &len, data), -2);
    EXPECT_EQ(sendgetICdata(0, nullptr, &len, data), -2);

    runTable(pad, "1059",
             {{"done", std::nullopt, 1},
              {"refused", status("01"), -5},
              {"card pulled", status("02"), -6},
              {"other", status("05"), -9},
              {"wrong code", wrongCode(), -4},
              {"no answer", silent(), -3}},
             [&] { return sendgettrack_IC_finish(0, head, 8, data); });
    EXPECT_EQ(sendgettrack_IC_finish(0, head, -1, data), -2);
    EXPECT_EQ(sendgettrack_IC_finish(0, head, 256, data), -2);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendgetICdata(0, head, &len, data), -1);
    EXPECT_EQ(sendgettrack_IC_finish(0, head, 8, data), -1);
}

TEST_F(Card, PinCommands) {
    auto& pad = openPad();
    padlink::SetTimeScale(0.005);  // the 100 s cardholder waits
    unsigned char pb[8];
    const std::vector<Outcome> rows = {{"done", std::nullopt, 1},   {"cancelled", status("01"), -6},
                                       {"other", status("02"), -5}, {"wrong code", wrongCode(), -4},
                                       {"no answer", silent(), -3}, {"garbled", garbled(), -3}};
    runTable(pad, "1007", rows, [&] { return sendgetpin(1, 0, pb); });
    runTable(pad, "1107", rows, [&] { return sendgetpin_Enc(1, 0); });
    runTable(pad, "1117", rows, [&] { return sendgetpin_Enc_new(1, 0, pb); });
    ASSERT_EQ(sendgetpin(1, 0, pb), 1);
    EXPECT_EQ(sim::Bytes(pb, pb + 8), pad.lastPinBlock());
    EXPECT_EQ(str(pad.framesWith("1007").back().bytes).substr(6), "000000000001");
    EXPECT_EQ(pad.framesWith("1117").back().bytes.size(), 30u);
    // A "00" reply too short for the block (length field 12).
    sim::Script shortReply;
    shortReply.data = sim::Bytes{1, 2, 3, 4, 5, 6};
    pad.script("1007", shortReply);
    EXPECT_EQ(sendgetpin(1, 0, pb), -7);
    EXPECT_EQ(sendgetpin(1, 0, nullptr), -2);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendgetpin(1, 0, pb), -1);
    EXPECT_EQ(sendgetpin_Enc(1, 0), -1);
    EXPECT_EQ(sendgetpin_Enc_new(1, 0, pb), -1);
}

TEST_F(Card, MacAndWorkingKeys) {
    auto& pad = openPad();
    unsigned char mac[16];
    const unsigned char data[] = {0x01, 0x02};
    runTable(pad, "1009",
             {{"done", std::nullopt, 1},
              {"refused", status("01"), -5},
              {"wrong code", wrongCode(), -4},
              {"no answer", silent(), -3}},
             [&] { return sendgetmac(data, 2, mac); });
    EXPECT_EQ(sim::Bytes(mac, mac + 8), pad.expectedMac({1, 2}));
    runTable(pad, "1119",
             {{"done", std::nullopt, 1},
              {"refused", status("01"), -5},
              {"wrong code", wrongCode(), -4},
              {"no answer", silent(), -2},
              {"bad check byte", garbled(), -3},
              {"short", truncated(), -2}},
             [&] { return sendgetmac_Enc(data, 2, mac); });
    const auto req = pad.framesWith("1119").back().bytes;
    ASSERT_EQ(req.size(), 9u);
    std::uint8_t x = 0;
    for (int i = 0; i < 8; ++i) x ^= req[static_cast<std::size_t>(i)];
    EXPECT_EQ(req[8], x);
    EXPECT_EQ(sendgetmac(data, 0, mac), -2);
    EXPECT_EQ(sendgetmac(nullptr, 2, mac), -2);

    unsigned char k24[24], k48[48];
    for (int i = 0; i < 48; ++i) k48[i] = static_cast<unsigned char>(i);
    std::memcpy(k24, k48, 24);
    const std::vector<Outcome> keyRows = {{"done", std::nullopt, 1},
                                          {"refused", status("01"), -5},
                                          {"wrong code", wrongCode(), -4},
                                          {"no answer", silent(), -3}};
    runTable(pad, "1003", keyRows, [&] { return sendsavetpktak(k24); });
    EXPECT_EQ(pad.storedKeyBlock(), sim::Bytes(k24, k24 + 24));
    EXPECT_EQ(pad.framesWith("1003").back().bytes.size(), 30u);
    runTable(pad, "1103", keyRows, [&] { return sendsavetpktak_Enc(k48); });
    EXPECT_EQ(pad.framesWith("1103").back().bytes.size(), 54u);
    EXPECT_EQ(sendsavetpktak(nullptr), -2);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendgetmac(data, 2, mac), -1);
    EXPECT_EQ(sendgetmac_Enc(data, 2, mac), -1);
    EXPECT_EQ(sendsavetpktak(k24), -1);
    EXPECT_EQ(sendsavetpktak_Enc(k48), -1);
}

TEST_F(Card, AReplyIsTakenWhenItArrivesNotAtTheNextPoll) {
    auto& pad = openPad();
    // Pauses and polls four times as long: the 300 ms pause and 300 ms polls
    // become 1.2 s each, so the next poll after a reply at 1.5 s would be 2.4 s.
    padlink::SetTimeScale(4.0);
    sim::Script late;
    late.delayMs = 1500;
    pad.script("1009", late);
    const unsigned char data[2] = {1, 2};
    unsigned char mac[16];
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(sendgetmac(data, 2, mac), 1);
    const auto took = std::chrono::steady_clock::now() - t0;
    padlink::SetTimeScale(1.0);
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::milliseconds(2300));
}
