#include "hostlink/trace_mac.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostlink/ter_params.h"
#include "testkit/temp_dir.h"
#include "txncore/local_param_db.h"

using namespace brisko;

namespace {

struct Store : ::testing::Test {
    testkit::TempDir dir{"brisko"};
    txncore::CLocalParamDb db{txncore::StoreForm::CashierControl};
    TradeState t;
    void SetUp() override {
        ASSERT_EQ(db.Open((dir.path() / "brisko.sqlite").string()), 0);
        t.store = &db;
    }
    std::string next() {
        char out[7] = {};
        NextTraceNumber(t, out);
        return out;
    }
};

}  // namespace

TEST_F(Store, TraceNumbersRunFromZeroAndWrapToOne) {
    EXPECT_EQ(next(), "000000");
    EXPECT_EQ(ReadTerParam(&db, "Serial"), "000001");
    EXPECT_EQ(next(), "000001");
    const struct { const char* stored; const char* given; const char* after; } cases[] = {
        {"999998", "999998", "999999"}, {"999999", "999999", "000001"}, {"", "000000", "000001"},
        {"42", "000042", "000043"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteTerParam(&db, "Serial", c.stored);
        EXPECT_EQ(next(), c.given);
        EXPECT_EQ(ReadTerParam(&db, "Serial"), c.after);
    }
}

namespace {

struct Mac : ::testing::Test {
    TradeState t;
    std::vector<std::uint8_t> seen;
    int calls = 0;
    int commandResult = 1;
    const char* mac = "0123456789ABCDEF";

    void SetUp() override {
        t.Amount = 1234;
        std::strcpy(t.Track2Data, "376222021234567890123=4912");
        t.TerminalNo = u"T1234567";
        t.macCommand = [this](int mode, const std::uint8_t* d, int n) {
            ++calls;
            seen.assign(d, d + n);
            if (commandResult == 1) std::strcpy(t.MacText, mac);
            return commandResult;
        };
    }
    std::string input() const { return std::string(seen.begin(), seen.end()); }
};

}  // namespace

TEST_F(Mac, FixedFormIsEightyBytesWithTrackThree) {
    std::strcpy(t.Track3Data, "104996222021234567890123456789");
    t.ManualCardNo = u"6222021234567890";  // 16 digits: 78 bytes, then two zeros
    std::uint8_t out[8] = {};
    ASSERT_EQ(check_MAC_data(t, out, sizeof out, 0), 1);
    EXPECT_EQ(input(), std::string("16622202123456789000000000123437622202123456789012" "10499622202123456789T1234567") +
                           std::string(2, '\0'));
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[7], 0xEF);

    t.ManualCardNo = u"6222021234567890123";  // 19 digits: the 81st byte is left out
    ASSERT_EQ(check_MAC_data(t, out, sizeof out, 1), 1);
    ASSERT_EQ(seen.size(), 80u);
    EXPECT_EQ(input().substr(73), "T123456");

    t.Track3Data[0] = '\0';
    ASSERT_EQ(check_MAC_data(t, out, sizeof out, 0), 1);
    EXPECT_EQ(seen.size(), 60u);
}

TEST_F(Mac, ZeroEndedFormsKeepTheirOddities) {
    std::uint8_t out[8];
    t.ManualCardNo = u"12345";  // one digit and a zero byte: the data ends there
    ASSERT_EQ(check_MAC_data_noCard(t, out, sizeof out, 0), 1);
    EXPECT_EQ(input(), "5");
    t.ManualCardNo = u"6222021234567890";
    ASSERT_EQ(check_MAC_data_noCard(t, out, sizeof out, 0), 1);
    EXPECT_EQ(input(), "166222021234567890000000001234386222021234567890T1234567");
    ASSERT_EQ(check_MAC_data_noCard_changepassworld(t, out, sizeof out, 0), 1);
    EXPECT_EQ(input(), "16622202123456789038" "6222021234567890T1234567");
    ASSERT_EQ(check_MAC_data_noFLD4(t, out, sizeof out, 0), 1);
    EXPECT_EQ(input(), "16622202123456789037622202123456789012T1234567");
    t.ManualCardNo.clear();  // two zero bytes: nothing to give
    ASSERT_EQ(check_MAC_data_noFLD4(t, out, sizeof out, 0), 1);
    EXPECT_EQ(seen.size(), 0u);
}

TEST_F(Mac, FailuresGiveZeroAndNeverTheLastMac) {
    std::uint8_t out[8] = {};
    t.ManualCardNo = u"6222021234567890";
    ASSERT_EQ(check_MAC_data(t, out, sizeof out, 0), 1);

    commandResult = 0;  // the command fails: the MAC before must not be sent again
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(check_MAC_data(t, out, sizeof out, 0), 0);
    EXPECT_EQ(t.MacText[0], '\0');
    EXPECT_EQ(out[0], 0);

    commandResult = 1;
    mac = "01G3";
    EXPECT_EQ(check_MAC_data(t, out, sizeof out, 0), 0);
    mac = "0123456789ABCDEF";
    EXPECT_EQ(check_MAC_data(t, out, sizeof out, 2), 0);  // no such mode: nothing sent

    const int before = calls;
    const char* bad[] = {"x7622", "3x622", ""};
    for (const char* track : bad) {
        SCOPED_TRACE(track);
        std::strcpy(t.Track2Data, track);
        EXPECT_EQ(check_MAC_data(t, out, sizeof out, 0), 0);
        EXPECT_EQ(check_MAC_data_noFLD4(t, out, sizeof out, 0), 0);
        EXPECT_EQ(check_MAC_data_noCard(t, out, sizeof out, 0), 1);  // no track in this form
    }
    EXPECT_EQ(calls, before + 3);
}
