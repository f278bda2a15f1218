#include <cstring>

#include "link_fixture.h"

using namespace padlink_test;

namespace {

class Dpos : public LinkTest {
protected:
    sim::TerminalSim& openDpos(sim::TestDpos d = {}) {
        auto& t = put(4, sim::Protocol::Dpos);
        t.setDpos(d);
        EXPECT_EQ(initcomport_dpos(4), 1);
        t.clear();
        return t;
    }
};

struct Fields {
    char f[15][30];
    int call(const char* code = "01", int lo = 123456) {
        return sendtranscmd_com_dpos(code, "ORDER000000000000001", lo, 0, "", "extra", 5, "123456789012345",
                                     "87654321", f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                                     f[10], f[11], f[12], f[13], f[14]);
    }
};

}  // namespace

TEST_F(Dpos, InitialisationRequestAndReplies) {
    auto& t = openDpos();
    ASSERT_EQ(sendinitterminal_dpos(), 1);
    const auto req = t.framesWith("1201").back().bytes;
    sim::Bytes expect = {0x19, 0x00};
    for (char c : std::string("120100301111100000000000")) expect.push_back(static_cast<std::uint8_t>(c));
    std::uint8_t x = 0;
    for (auto b : expect) x ^= b;
    expect.push_back(x);
    EXPECT_EQ(req, expect);

    const struct {
        const char* what;
        bool is1302;
        std::string zeros;
        std::optional<sim::Script> script;
        int result;
    } cases[] = {
        {"1202", false, "0000", std::nullopt, 1},
        {"1302", true, "0000", std::nullopt, 1},
        {"1302 not 0000", true, "0001", std::nullopt, -5},
        {"1302 status 01", true, "0000", status("01"), -5},
        {"1202 data altered", false, "0000", status("98"), -5},
        {"1202 not 0000", false, "0100", std::nullopt, -6},
        {"1202 status 03", false, "0000", status("03"), -6},
        {"other code", false, "0000", wrongCode("1205"), -1},
        {"no answer", false, "0000", silent(), -3},
        {"bad check byte", false, "0000", garbled(), -3},
        {"short", false, "0000", truncated(), -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::TestDpos d;
        d.reply1302 = c.is1302;
        d.zeros = c.zeros;
        t.setDpos(d);
        if (c.script) t.script("1201", *c.script);
        EXPECT_EQ(sendinitterminal_dpos(), c.result);
    }
    TermIdentityDpos id{};
    EXPECT_EQ(GetTerInf_dpos(&id), 1);
    EXPECT_STREQ(id.merchantNo, "123456789012345");
    EXPECT_STREQ(id.termNo, "87654321");
    EXPECT_STREQ(id.deviceType, "0007");
    EXPECT_EQ(exitcomport_dpos(), 1);
    EXPECT_EQ(sendinitterminal_dpos(), -1);
    EXPECT_EQ(GetTerInf_dpos(&id), -1);
    EXPECT_EQ(id.status, -1);
}

TEST_F(Dpos, TransactionRequestLayout) {
    auto& t = openDpos();
    Fields f{};
    ASSERT_EQ(f.call(), 1);
    const auto r = t.framesWith("1203").back().bytes;
    ASSERT_EQ(r.size(), 125u);
    EXPECT_EQ(r[0], 0x7B);
    EXPECT_EQ(str(r).substr(6, 2), "01");
    EXPECT_EQ(str(r).substr(28, 12), "000000123456");
    EXPECT_EQ(str(r).substr(111, 5), std::string(5, '\0'));
    EXPECT_EQ(str(r).substr(116, 8), "87654321");
    EXPECT_STREQ(f.f[1], "00");
    EXPECT_STREQ(f.f[4], "000000123456");
    EXPECT_EQ(std::string(f.f[5], 6), "000123");
}

TEST_F(Dpos, TransactionStatusTable) {
    auto& t = openDpos();
    padlink::SetTimeScale(0.001);  // the five-minute wait
    const struct {
        const char* status;
        std::string response;
        int result;
        bool filled;
    } cases[] = {
        {"00", "00", 1, true},    {"00", "05", -55, true},  {"99", "00", -14, true},
        {"01", "00", -7, false},  {"02", "00", -8, false},  {"04", "00", -9, false},
        {"05", "00", -10, false}, {"06", "00", -11, false}, {"07", "00", -12, false},
        {"98", "00", -13, false}, {"42", "00", -55, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status + std::string("/") + c.response);
        sim::TestDpos d;
        d.status = c.status;
        d.responseCode = c.response;
        t.setDpos(d);
        Fields f;
        std::memset(&f, 'Z', sizeof f);
        EXPECT_EQ(f.call(), c.result);
        EXPECT_EQ(f.f[0][0] != 'Z', c.filled);
    }
    Fields f{};
    t.script("1203", wrongCode("0000"));
    EXPECT_EQ(f.call(), -5);
    t.script("1203", wrongCode("1206"));
    EXPECT_EQ(f.call(), -6);
    t.script("1203", silent());
    EXPECT_EQ(f.call(), -3);
    t.script("1203", garbled());
    EXPECT_EQ(f.call(), -3);
    EXPECT_EQ(exitcomport_dpos(), 1);
    EXPECT_EQ(f.call(), -1);
}
