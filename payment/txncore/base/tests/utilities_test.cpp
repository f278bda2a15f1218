#include "txncore/utilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/text.h"

using namespace txncore;

TEST(Utilities, StateToText) {
    const struct {
        int state;
        const char* text;
    } cases[] = {{-21, "-21"},    {105, "105"}, {-100, "-100"}, {1000, "9999"},
                 {-1000, "9999"}, {0, "0"},     {999, "999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_STREQ(StateToText(c.state), c.text);
    }
}

TEST(Utilities, CheckLengthPrefix) {
    const std::string r = "0012" + std::string(12, 'x');
    EXPECT_EQ(CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(r.data()), 16), 1);
    EXPECT_EQ(CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(r.data()), 15), -1);
    const std::string zero = "0000";
    EXPECT_EQ(CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(zero.data()), 4), -1);
    EXPECT_EQ(CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(r.data()), 3), -1);
    EXPECT_EQ(CheckLengthPrefix(nullptr, 16), -1);
}

TEST(Utilities, HexHelpers) {
    std::uint8_t b[3] = {};
    HexPairsToBytes("0a1B", 4, b);
    EXPECT_EQ(b[0], 0x0A);
    EXPECT_EQ(b[1], 0x1B);
    HexPairsToBytes("1A3", 3, b);  // an odd last character pairs with the terminator
    EXPECT_EQ(b[1], 0x30);
    char text[8];
    std::memset(text, 'z', sizeof text);
    const std::uint8_t in[] = {0x0F, 0xA1, 0x00};
    BytesToHexText(in, 3, text);
    EXPECT_EQ(std::string(text, 6), "0FA100");
    EXPECT_EQ(text[6], 'z');  // no terminator
    BytesToHexTextZ(in, 3, text);
    EXPECT_STREQ(text, "0FA100");
    EXPECT_EQ(HexNibblesToByte('A', '7'), 0xA7);
    EXPECT_EQ(HighNibbleToHex(0xC3), 'C');
    EXPECT_EQ(LowNibbleToHex(0xC3), '3');
}

TEST(Utilities, ReportTexts) {
    EXPECT_EQ(VolumeSerialIdOf(0x1234ABCD), std::string(16, '0') + "1234ABCD");
    EXPECT_EQ(VolumeSerialIdOf(0xABCDE), std::string(19, '0') + "ABCDE");
    EXPECT_EQ(MemoryUsageTextOf(2ull << 30, 512ull << 20), "内存总大小：2048Mb\t内存的使用率：75%");
    EXPECT_EQ(CpuUsageTextOf(150, 100, 2), "CPU使用率::25%\n");
    EXPECT_EQ(CpuUsageTextOf(1, 0, 2), "");
}

TEST(Utilities, DatesAndTexts) {
    std::tm tm{};
    tm.tm_year = 2015 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    const auto t = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    char d[12], h[12];
    EXPECT_EQ(FormatDateYmdAt(t, d), 0);
    EXPECT_STREQ(d, "2015-03-05");
    EXPECT_EQ(FormatTimeHmsAt(t, h), 0);
    EXPECT_STREQ(h, "14:05:09");

    // UTC dates, without padding: 1 December and 21 January read alike.
    auto utc = [](int y, int m, int day, int hour) {
        std::tm u{};
        u.tm_year = y - 1900;
        u.tm_mon = m - 1;
        u.tm_mday = day;
        u.tm_hour = hour;
        return std::chrono::system_clock::from_time_t(timegm(&u));
    };
    EXPECT_EQ(TodayNumberAt(utc(2015, 12, 1, 0)), 20151201);
    EXPECT_EQ(TodayNumberAt(utc(2015, 1, 21, 0)), 20150121);  // never the same number as another date
    EXPECT_EQ(TodayNumberAt(utc(2015, 3, 4, 23)), 20150304);  // 07:00 on the 5th in Beijing

    EXPECT_EQ(StdStringAnsiToUtf8("温馨提示"), u8"温馨提示");
    EXPECT_EQ(Utf8ToAnsi(u8"温馨提示"), "温馨提示");
    std::u16string w = u"提示\u0e01";
    CStringUtf8ToAnsi(w);
    EXPECT_EQ(w, u"提示?");

    std::string sink;
    EXPECT_EQ(CollectReplyText("abc", 1, 3, &sink), 3u);
    EXPECT_EQ(CollectReplyText("de", 2, 1, &sink), 2u);
    EXPECT_EQ(sink, "abcde");
    EXPECT_EQ(CollectReplyText("x", 1, 1, nullptr), 0u);
}

TEST(Utilities, MachineTexts) {
    EXPECT_FALSE(WindowsVersionText().empty());
    EXPECT_EQ(WindowsVersionAndEditionText(), WindowsVersionText());
    const std::string id = VolumeSerialId();
    EXPECT_EQ(id.size(), 24u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    const std::string mem = platform::Utf16ToGbk(MemoryUsageText()).text;
    EXPECT_EQ(mem.rfind("内存总大小：", 0), 0u);
    char cpu[64] = {};
    CpuUsageText(cpu);
    EXPECT_EQ(std::string(cpu).rfind("CPU使用率::", 0), 0u);
}
