/*
 * Checks the conversions between GBK, UTF-8 and UTF-16, and those between encodings given by name.
 * Each result carries the text, an error and a count of lost characters; a character that cannot
 * be converted is replaced and counted, and the rest still follows. The direct GBK decoders are
 * held against ConvertText on the same bytes, so the two paths must agree in text and in count.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

// Narrow literals are GBK at run time; u8 literals are UTF-8.
const std::string kGbkHint = "温馨提示";
const std::string kUtf8Hint = u8"温馨提示";
const std::u16string kWideHint = u"温馨提示";

TEST(Text, RoundTripsBetweenTheThreeForms) {
    // Proves that the compiler stored the narrow literal as GBK. If it had not, the comparisons
    // below would fail for a reason outside the converters.
    EXPECT_EQ(kGbkHint, std::string("\xCE\xC2\xDC\xB0\xCC\xE1\xCA\xBE"));
    auto u8 = platform::GbkToUtf8(kGbkHint);
    EXPECT_EQ(u8.text, kUtf8Hint);
    EXPECT_EQ(u8.lost, 0u);
    EXPECT_EQ(platform::Utf8ToGbk(kUtf8Hint).text, kGbkHint);
    EXPECT_EQ(platform::GbkToUtf16(kGbkHint).text, kWideHint);
    EXPECT_EQ(platform::Utf16ToGbk(kWideHint).text, kGbkHint);
    EXPECT_EQ(platform::Utf8ToUtf16(kUtf8Hint).text, kWideHint);
    EXPECT_EQ(platform::Utf16ToUtf8(kWideHint).text, kUtf8Hint);
    // Code page 936 keeps the euro sign at 0x80, and ASCII passes through.
    EXPECT_EQ(platform::GbkToUtf8("\x80" "A1").text, u8"€A1");
    EXPECT_EQ(platform::GbkToUtf8("").text, "");
}

TEST(Text, CountsLostCharactersAndKeepsGoing) {
    // Loss is counted by character, not by code unit: the two emoji in the UTF-16 row are four
    // surrogates yet count as 2. In the bad trail row just the lead byte D6 is lost; the 0x20
    // after it comes through as a space.
    const struct {
        const char* name;
        platform::NarrowText got;
        std::string text;
        std::size_t lost;
    } cases[] = {
        {"emoji to gbk", platform::Utf8ToGbk(u8"中😀文"), "中?文", 1},
        {"two missing", platform::Utf16ToGbk(u"😀a😀"), "?a?", 2},
        {"bad utf-8", platform::Utf8ToGbk("a\xFF" "b"), "a?b", 1},
        {"cut gbk", platform::GbkToUtf8("a\xD6"), "a\xEF\xBF\xBD", 1},
        {"bad gbk trail", platform::GbkToUtf8("\xD6\x20" "b"), "\xEF\xBF\xBD b", 1},
        {"lone surrogate", platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lost characters do not make a result fail; a caller who cares has to look at `lost`.
        EXPECT_TRUE(c.got.ok());
        EXPECT_EQ(c.got.text, c.text);
        EXPECT_EQ(c.got.lost, c.lost);
    }
}

// Every lead and trail byte, between ASCII, reads as iconv's own conversion
// of the whole text reads it: the same characters, the same count lost.
TEST(Text, EveryGbkPairReadsAsTheFullConversionReadsIt) {
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            // The letters on both sides show where decoding picks up again after a refused pair.
            // The loops cover 128 leads by 256 trails, 32768 texts, so a failure is added just for
            // a mismatch.
            const std::string gbk = std::string("a") + char(lead) + char(trail) + "b";
            const platform::NarrowText wideBytes = platform::ConvertText("CP936", "UTF-16LE", gbk);
            const platform::NarrowText utf8 = platform::ConvertText("CP936", "UTF-8", gbk);
            const platform::WideText wide = platform::GbkToUtf16(gbk);
            const platform::NarrowText u8 = platform::GbkToUtf8(gbk);
            // Views the UTF-16 units as raw bytes, two for each unit, to compare them with the
            // UTF-16LE output. This relies on a little-endian machine.
            const std::string wideGot(reinterpret_cast<const char*>(wide.text.data()), wide.text.size() * 2);
            if (wideGot != wideBytes.text || wide.lost != wideBytes.lost || u8.text != utf8.text ||
                u8.lost != utf8.lost)
                ADD_FAILURE() << "pair " << std::hex << lead << " " << trail;
        }
    // A text cut inside a pair, and pairs after one iconv refuses.
    for (const std::string& gbk : {std::string("\xD6\xD0\xCE"), std::string("\xD6\x20\xD6\xD0"), kGbkHint + "\x80"}) {
        const platform::NarrowText utf8 = platform::ConvertText("CP936", "UTF-8", gbk);
        EXPECT_EQ(platform::GbkToUtf8(gbk).text, utf8.text);
        EXPECT_EQ(platform::GbkToUtf8(gbk).lost, utf8.lost);
    }
}

TEST(Text, OtherEncodingsByNameAndUnknownOnes) {
    auto latin = platform::ConvertText("CP1252", "UTF-8", "caf\xE9");
    EXPECT_EQ(latin.text, u8"café");
    EXPECT_TRUE(platform::EncodingSupported("CP950"));
    EXPECT_FALSE(platform::EncodingSupported("NO-SUCH-CODEPAGE"));
    auto bad = platform::ConvertText("NO-SUCH-CODEPAGE", "UTF-8", "x");
    // An unknown encoding name comes back as an error value, not as lost characters.
    EXPECT_EQ(bad.error, platform::TextError::Unsupported);
    EXPECT_STREQ(platform::TextErrorText(bad.error), "encoding not supported");
}

}  // namespace
