/*
 * Checks the texts that go into requests and logs: heads, serial numbers, dates, digits,
 * hexadecimal and web addresses. The RequestHead tests use the fixture's host record and fixed
 * clock, which lets whole JSON messages be compared; the plain tests need neither. Serial counter
 * and URL opener are process-wide, so tests set them before use, and the opener is put back
 * afterwards.
 */
#include "base/request_head.h"

#include <cstring>
#include <set>
#include <thread>

#include "base/debug_out.h"
#include "base/json_text.h"
#include "base/url_opener.h"
#include "net_fixture.h"

namespace {

using RequestHead = FrontEndTest;

// The serial number here is the time of day, 08:05:09 giving 080509, and not the running counter
// that the 7025 request uses.
TEST_F(RequestHead, AppHeadTakesItsVersionsFromTheHostRecord) {
    EXPECT_EQ(WriteJsonCompact(FillAppHead("1009")),
              "{\"DataTime\":\"2026-03-07 08:05:09\",\"HardVer\":\"V1.0.0\",\"SerialNo\":\"080509\","
              "\"SoftVer\":\"V1.0.20+LFT+WIN+LINUX\",\"TransType\":\"1009\"}\n");
}

TEST_F(RequestHead, Request7025CountsFromOneAndWrapsAfter999999) {
    g_nSerialNo = 1;
    std::string text;
    // Each build takes one number and replaces the text, so after 1, 2 and 3 only the message with
    // 4 remains.
    for (int i = 0; i < 4; ++i) Build7025Request(text);
    EXPECT_EQ(text,
              "{\"AppHead\":{\"DataTime\":\"2026-03-07 08:05:09\",\"HardVer\":\"V1.0.0\",\"SerialNo\":\"4\","
              "\"SoftVer\":\"V1.0.20+LFT+WIN+LINUX\",\"TransType\":\"7025\"},"
              "\"UserData\":{\"MerchNo\":\"898440153990001\",\"UserName\":\"cashier01\"}}\n");
    g_nSerialNo = 999999;
    Build7025Request(text);
    EXPECT_NE(text.find("\"SerialNo\":\"999999\""), std::string::npos);
    // 999999 is still handed out; the number after it is 0, although the test's counting started
    // at 1.
    Build7025Request(text);
    EXPECT_NE(text.find("\"SerialNo\":\"0\""), std::string::npos);
}

TEST(SerialCounter, ConcurrentTakersNeverShareANumber) {
    std::atomic<int> counter{1};
    std::vector<std::vector<int>> taken(4);
    std::vector<std::thread> threads;
    // Each thread fills its own list, so only the counter is shared. The outer vector has its full
    // size beforehand, which keeps these references valid.
    for (auto& mine : taken)
        threads.emplace_back([&counter, &mine] {
            for (int i = 0; i < 5000; ++i) mine.push_back(TakeSerialNo(counter));
        });
    for (auto& t : threads) t.join();
    std::set<int> all;
    for (const auto& mine : taken) all.insert(mine.begin(), mine.end());
    // The set drops duplicates, so 4 × 5000 distinct entries mean that no number was given twice.
    // Counting from 1, the last taken is 20000 and the counter rests at 20001.
    EXPECT_EQ(all.size(), 20000u);
    EXPECT_EQ(counter.load(), 20001);
}

TEST_F(RequestHead, DateAndTimeTexts) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    FormatDateDashed(buf);
    EXPECT_STREQ(buf, "2026-03-07");
    FormatTimeColon(buf);
    EXPECT_STREQ(buf, "08:05:09");
    FormatDateTimeDigits(buf);
    EXPECT_STREQ(buf, "20260307080509");
    // Filled again because the call before left its terminator at index 14. The fixed form writes
    // 14 digits and no terminator, so the # there survives and the text has to be compared by
    // length.
    std::memset(buf, '#', sizeof buf);
    FormatDateTimeDigitsFixed(buf);
    EXPECT_EQ(std::string(buf, 15), "20260307080509#");
}

TEST(SmallTexts, DigitsPrefixesAndHex) {
    char d[4] = "###";
    WriteDecimalDigits(7, d, 3);
    EXPECT_STREQ(d, "007");
    // A number too wide for the field keeps its low digits, and the null buffer below is simply
    // ignored.
    WriteDecimalDigits(12345, d, 2);
    EXPECT_EQ(std::string(d, 2), "45");
    WriteDecimalDigits(1, nullptr, 2);

    // Four digits of prefix plus the 5 they announce make 9, so a length of 8 falls short. A
    // prefix announcing nothing is refused as well.
    EXPECT_EQ(CheckLengthPrefix("0005hello", 9), 1);
    EXPECT_EQ(CheckLengthPrefix("0005hello", 8), -1);
    EXPECT_EQ(CheckLengthPrefix("0000", 4), -1);
    EXPECT_EQ(CheckLengthPrefix("12", 16), 1);  // read only as far as the text goes
    EXPECT_EQ(CheckLengthPrefix("ab12", 16), -1);

    // Conversion goes pair by pair and stops at the first bad pair, at a lone last digit or when
    // the output is full. So 0aFF12 with room for 2 yields two bytes, and 0a1 yields one.
    const struct {
        const char* hex;
        int capacity;
        std::string bytes;
    } cases[] = {
        {"0aFF", 4, std::string("\x0a\xff", 2)},
        {"zz", 4, ""},
        {"0aFF12", 2, std::string("\x0a\xff", 2)},
        {"0a1", 4, std::string("\x0a", 1)},
        {"0aFz", 4, std::string("\x0a", 1)},  // the character at index 1 is no blank
        {" 1F z", 4, ""},                     // a blank is no hexadecimal digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        unsigned char out[8] = {};
        const int n = HexToBytes(c.hex, static_cast<int>(std::strlen(c.hex)), out, c.capacity);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n)), c.bytes);
    }
    unsigned char out[2];
    EXPECT_EQ(HexToBytes("0", 1, out, 2), 0);
    EXPECT_EQ(HexToBytes("00", 2, out, 0), 0);
    EXPECT_EQ(HexToBytes(nullptr, 2, out, 2), 0);
}

TEST(OpenUrl, ModesAndOnlyWebAddresses) {
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    // Mode 1 joins both texts and turns & into ~, mode 2 opens the second text unchanged, and mode
    // 3 opens nothing here. The three mode 2 calls that follow are refused for their scheme or for
    // a blank in the address.
    OpenUrlInDefaultBrowser("http://portal/x?", "a=1&b=2", 1);
    OpenUrlInDefaultBrowser("ignored", "https://portal/y?a=1&b=2", 2);
    OpenUrlInDefaultBrowser("http://portal/", "z", 3);
    OpenUrlInDefaultBrowser("", "file:///etc/passwd", 2);
    OpenUrlInDefaultBrowser("", "http://host/a b", 2);
    OpenUrlInDefaultBrowser("", "javascript:alert(1)", 2);
    // The opener refers to a local list, so it must be removed before the test returns.
    SetUrlOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://portal/x?a=1~b=2", "https://portal/y?a=1&b=2"}));
    EXPECT_TRUE(IsWebAddress("HTTPS://Portal/"));
    EXPECT_FALSE(IsWebAddress("http://"));
}

}  // namespace

#include "clientdb/client_db.h"

namespace {

TEST_F(RequestHead, BugInfoRowsCarryShortDateAndMillisecondTime) {
    {
        // The table is created and the database closed before anything is logged; the flush below
        // writes the waiting row so that a fresh connection can read it.
        clientdb::CClientDb db;
        ASSERT_TRUE(db.Open(host_.m_strAppDir + "client.db"));
        db.CreateTablesIfMissing("buginfo");
        db.Close();
    }
    LogBugInfo("lgn", "suc", "suc|1");
    FlushBugInfo();
    clientdb::CClientDb db;
    ASSERT_TRUE(db.Open(host_.m_strAppDir + "client.db"));
    std::string row;
    db.SelectRow("buginfo", row, 0);
    db.Close();
    EXPECT_NE(row.find("date=260307"), std::string::npos) << row;
    // Hours, minutes and seconds are followed by three digits of milliseconds: the clock's 45 is
    // padded to 045.
    EXPECT_NE(row.find("time=080509045"), std::string::npos) << row;
    EXPECT_NE(row.find("type=lgn"), std::string::npos) << row;
    EXPECT_NE(row.find("remark=suc|1"), std::string::npos) << row;
}

}  // namespace
