#include <cstring>
#include <functional>

#include "link_fixture.h"

using namespace padlink_test;

namespace {

class Print : public LinkTest {};

const std::vector<Outcome> kPrintRows = {
    {"printed", std::nullopt, 1},    {"paper out", status("01"), -1}, {"printer fault", status("02"), -2},
    {"cancelled", status("03"), -3}, {"unlisted", status("07"), 0},   {"wrong code", wrongCode(), 0},
    {"no answer", silent(), 0},      {"garbled", garbled(), 0},
};

const std::vector<Outcome> kPromptRows = {
    {"done", std::nullopt, 1},   {"terminal timed out", status("02"), -3}, {"cancelled", status("01"), -4},
    {"other", status("05"), -5}, {"wrong code", wrongCode(), 0},           {"no answer", silent(), 0},
};

}  // namespace

TEST_F(Print, VoucherPrintTables) {
    auto& pad = openPad();
    const std::string data(100, 'x');
    runTable(pad, "1015", kPrintRows, [&] { return sendprint(data.data(), 100); });
    const auto req = pad.framesWith("1015").back().bytes;
    ASSERT_EQ(req.size(), 108u);
    EXPECT_EQ(req[0], 106);
    EXPECT_EQ(str(req).substr(2, 6), "101500");
    runTable(pad, "1019", kPrintRows, [&] { return sendeprint(1, 0, data.data(), 100); });
    EXPECT_EQ(str(pad.framesWith("1019").back().bytes).substr(6, 4), "0010");

    std::vector<Outcome> enc = kPrintRows;
    enc.push_back({"replacement error", status("04"), -4});
    enc.push_back({"nothing to print", status("05"), -5});
    enc.push_back({"MAC check failed", status("06"), -6});
    char code[3] = {};
    const unsigned char block[] = {1, 2, 3};
    runTable(pad, "1113", enc,
             [&] { return sendprint_Enc(block, 3, 7, "BODY", 4, "a\\nb", 4, nullptr, code); });
    const auto r = pad.framesWith("1113").back().bytes;
    // Trade type, block, body, then the footer unescaped to three bytes.
    EXPECT_EQ(str(r).substr(6), std::string("\x07\x00\x03\x00\x01\x02\x03\x04\x00"
                                            "BODY\x03"
                                            "a\nb",
                                            17));
    sim::Script ninetyNine = status("99");
    ninetyNine.data = sim::Bytes{'A', '0', '5'};
    pad.script("1113", ninetyNine);
    EXPECT_EQ(sendprint_Enc(block, 3, 7, "BODY", 4, "", 0, nullptr, code), 99);
    EXPECT_EQ(std::string(code, 3), "A05");

    const std::string tooBig(5000, 'y');
    EXPECT_EQ(sendprint(tooBig.data(), 5000), 0);  // refused, nothing written past the request buffer
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendprint(data.data(), 100), 0);
    EXPECT_EQ(sendeprint(0, 0, data.data(), 100), 0);
    EXPECT_EQ(sendprint_Enc(block, 3, 7, "BODY", 4, "", 0, nullptr, code), 0);
}

TEST_F(Print, DisplayTexts) {
    auto& pad = openPad();
    const std::vector<Outcome> rows = {{"done", std::nullopt, 1},
                                       {"refused", status("01"), -5},
                                       {"wrong code", wrongCode(), -4},
                                       {"no answer", silent(), -3}};
    runTable(pad, "1013", rows, [&] { return sendtip(160, "Paid", nullptr, nullptr, nullptr); });
    const auto req = str(pad.framesWith("1013").back().bytes);
    ASSERT_EQ(req.size(), 72u);
    EXPECT_EQ(req.substr(6, 2), "60");
    EXPECT_EQ(req.substr(8, 16), "Paid            ");
    EXPECT_EQ(req.substr(24), std::string(48, ' '));

    runTable(pad, "1115", rows, [&] {
        return sendtip_Enc(2, reinterpret_cast<const unsigned char*>("\x01\x02"), 5, 3, "可用:|M089101",
                           "账面:|M076088", nullptr, nullptr, nullptr);
    });
    const std::size_t before = pad.framesWith("1115").size();
    EXPECT_EQ(sendtip_Enc(0, nullptr, 5, 3, nullptr, nullptr, nullptr, nullptr, nullptr), -2);
    EXPECT_EQ(pad.framesWith("1115").size(), before);  // nothing sent
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendtip(1, "a", "b", "c", "d"), -1);
    EXPECT_EQ(sendtip_Enc(0, nullptr, 5, 3, "x", nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(Print, ExtraInputIsDecipheredWithTheCallKey) {
    auto& pad = openPad();
    padlink::SetTimeScale(0.001);  // the ten-minute wait for typed input
    pad.setTypedInput("13800138000");
    char out[kInputCapacity] = {};
    const char* prompt = "请输入手机号";
    const int pl = static_cast<int>(std::strlen(prompt));
    runTable(pad, "1030", kPromptRows,
             [&] { return SendGetOtherInfo(prompt, pl, kKeyMaterial.data(), kControl, 11, out); });
    EXPECT_STREQ(out, "13800138000");  // two blocks deciphered
    EXPECT_EQ(SendGetOtherInfo(prompt, 257, kKeyMaterial.data(), kControl, 11, out), -1);
    EXPECT_EQ(SendGetOtherInfo(prompt, pl, kKeyMaterial.data(), nullptr, 11, out), -1);

    runTable(pad, "1121", kPromptRows, [&] { return SendGetOtherInfo_Enc(prompt, pl, "02", "|Z1xxx", 11); });
    EXPECT_EQ(SendGetOtherInfo_Enc(prompt, pl, nullptr, "|Z1xxx", 11), -1);

    pad.setIdentityData("01", "110101199001011234");
    char kind[2];
    char id[kIdentityCapacity] = {};
    runTable(pad, "1032", kPromptRows,
             [&] { return SendIdentityInfo(kKeyMaterial.data(), kControl, nullptr, kind, id); });
    EXPECT_STREQ(id, "110101199001011234");
    EXPECT_EQ(std::string(kind, 2), "01");
    EXPECT_EQ(pad.framesWith("1032").back().bytes.size(), 17u);

    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(SendGetOtherInfo(prompt, pl, kKeyMaterial.data(), kControl, 11, out), -2);
    EXPECT_EQ(SendGetOtherInfo_Enc(prompt, pl, "02", "|Z1xxx", 11), -2);
    EXPECT_EQ(SendIdentityInfo(kKeyMaterial.data(), kControl, nullptr, kind, id), -2);
}

TEST_F(Print, TemplateCompletionUsesTheDataTheTerminalKeeps) {
    auto& pad = openPad();
    padlink::SetTimeScale(0.005);
    ASSERT_EQ(sendgetpin_Enc(100, 0), 1);  // the PIN block stays in the terminal as |pb008
    const std::string templ = "HEAD|pb008TAIL";
    int number = 0, len = 0;
    unsigned char packet[kIcDataCapacity];
    const auto t = reinterpret_cast<const unsigned char*>(templ.data());
    runTable(pad, "1109",
             {{"done", std::nullopt, 1},
              {"no code found", status("01"), -5},
              {"status 02", status("02"), -6},
              {"other", status("09"), -7},
              {"wrong code", wrongCode(), -4},
              {"no answer", silent(), -3}},
             [&] { return sendCreatePack_Enc(t, static_cast<int>(templ.size()), &number, packet, &len); });
    EXPECT_EQ(number, 1);
    ASSERT_EQ(len, 16);
    const auto pb = pad.lastPinBlock();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet), 4), "HEAD");
    EXPECT_EQ(sim::Bytes(packet + 4, packet + 12), pb);
    EXPECT_EQ(sendCreatePack_Enc(t, 0, &number, packet, &len), -2);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(sendCreatePack_Enc(t, 4, &number, packet, &len), -1);
}
