/*
 * Checks the conversion layer below the XML code: charset names to code pages, the search for a
 * declared charset, whole-text conversion and the codecs for single characters. The converters fit
 * together in two steps, since calls with a null output return the size needed and calls with a
 * buffer fill it. The single-character decoders move the caller's pointer, so tests check how far
 * it went as well as the result. Several expected values rely on the ANSI code page being 936.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml/xml_encoding.h"
#include "xml/xml_text_file.h"

using namespace xml;

TEST(XmlEncoding, CharsetCodePages) {
    const struct {
        std::string name;
        int cp;
    } cases[] = {
        {"GBK", 936},
        {"gb2312", 936},
        {"GB_2312-80", 936},
        {"chinese", 936},
        {"hz-gb-2312", 52936},
        {"euc-cn", 51936},
        {"big5", 950},
        {"UTF-8", 65001},
        {"unicode", 1200},
        {"unicodefffe", 1201},
        {"utf-7", 65000},
        {"us-ascii", 20127},
        {"latin1", 28591},
        {"x-ansi", 1252},
        {"iso-8859-8-i", 38598},
        {"iso_8859-8-i", 1255},
        {"cp500", 775},
        {"437", 437},
        {"UTF-32", 65005},
        {"UTF-32BE", 65005},
        {"utf-32", -1},
        {"", 0},
        {"nosuch", -1},
        {std::string(100, 'a'), -1},
    };
    // Several names may share one page, as the 936 rows do, while an unknown name gives -1,
    // including one of a hundred characters. The lookup is sensitive to spelling: UTF-32 in
    // capitals is known and in small letters is not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharsetCodePage(c.name), c.cp);
    }
}

TEST(XmlEncoding, EncodingsDiffer) {
    // The code pages are compared, not the names: both of these are 936. A name without a known
    // page does not count as different, so a caller cannot take false as proof that two encodings
    // agree.
    EXPECT_FALSE(EncodingsDiffer("gbk", "GB2312"));
    EXPECT_FALSE(EncodingsDiffer("", "gbk"));  // the ANSI code page is 936
    EXPECT_FALSE(EncodingsDiffer("nosuch", "UTF-8"));
    EXPECT_TRUE(EncodingsDiffer("UTF-8", "GBK"));
    EXPECT_TRUE(EncodingsDiffer("", "UTF-8"));
    EXPECT_TRUE(EncodingsDiffer("big5", "gbk"));
}

TEST(XmlEncoding, DetectCharset) {
    const struct {
        const char* text;
        const char* found;
    } cases[] = {
        {"<?xml version='1.0' encoding='GBK'?><a/>", "GBK"},
        {"<!-- c --><?xml version='1.0' encoding='utf-8'?><a/>", "utf-8"},
        {"<?xml version='1.0'?><a/>", ""},
        {"<?xml encoding='GBK'?><a/>", ""},
        {"<a/><?xml version='1.0' encoding='GBK'?>", ""},
        {"<html><head><meta http-equiv='content-type' content='text/html; charset=GBK'></head></html>",
         "GBK"},
        {"<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\"></HEAD></HTML>",
         "gb2312"},
        {"<html><head></head><meta http-equiv='content-type' content='text/html; charset=GBK'></html>", ""},
        {"plain text", ""},
    };
    // A comment may stand before the XML declaration but an element may not, and a declaration
    // without a version yields nothing. For HTML the meta tag counts only inside the head, and tag
    // and attribute names match in either case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DetectCharset(c.text), c.found);
    }
}

TEST(XmlEncoding, Utf8ToAnsiReportsLostCharacters) {
    // Starts as true so that the first check proves the function writes the flag even when nothing
    // is lost.
    bool lost = true;
    EXPECT_EQ(XmlUtf8ToAnsi("\xE4\xB8\xAD", &lost), "\xD6\xD0");
    EXPECT_FALSE(lost);
    // The character has no place in code page 936, so its four bytes become one question mark. The
    // literal is split because b is a hex digit and would otherwise join the escape before it.
    EXPECT_EQ(XmlUtf8ToAnsi("a\xF0\x9F\x98\x80"
                            "b",
                            &lost),
              "a?b");
    EXPECT_TRUE(lost);
    EXPECT_EQ(XmlUtf8ToAnsi("", &lost), "");
    EXPECT_FALSE(lost);
    // The input counts as ANSI text, so the literal has to be held as code page 936 bytes in the
    // built program. Its four characters give three UTF-8 bytes each.
    EXPECT_EQ(XmlAnsiToUtf8("温馨提示"), "\xE6\xB8\xA9\xE9\xA6\xA8\xE6\x8F\x90\xE7\xA4\xBA");
    EXPECT_EQ(XmlAnsiToUtf8(""), "");
}

TEST(XmlEncoding, CharacterCodecs) {
    const struct {
        std::string bytes;
        int code;
        std::size_t used;
    } utf8[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE4\xB8\xAD", 0x4E2D, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF8\x80", -1, 1},
        {"\xE4\xB8", -1, 2},
        {"\xE4"
         "A",
         -1, 1},
    };
    for (const auto& c : utf8) {
        SCOPED_TRACE(c.bytes);
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const auto* start = p;
        // On bad input the decoder returns -1 but still moves on, so a loop over it ends. It stops
        // before a byte that cannot continue the sequence: after 0xE4 the letter A is left for the
        // next call.
        EXPECT_EQ(DecodeUtf8Char(p, p + c.bytes.size()), c.code);
        EXPECT_EQ(static_cast<std::size_t>(p - start), c.used);
        if (c.code >= 0) {
            // With a null output the encoder only returns the length, which must equal the number
            // of bytes the decoder read.
            EXPECT_EQ(EncodeUtf8Char(static_cast<std::uint32_t>(c.code), nullptr),
                      static_cast<int>(c.bytes.size()));
        }
    }
    int count = 0;
    // The length of 8 takes in the closing zero after seven bytes of text. The count covers
    // multi-byte characters only, so the two letters a and b are left out.
    EXPECT_TRUE(
        IsValidUtf8("a\xE4\xB8\xAD"
                    "b\xC3\xA9",
                    8, &count));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(IsValidUtf8("abc\xB9\xFA", 5, nullptr));
    EXPECT_TRUE(IsValidUtf8("ab\0\xFF", 4, nullptr));  // stops at the zero byte

    const std::uint16_t pair[] = {0xD83D, 0xDE00, 0};
    const std::uint16_t* p = pair;
    // A surrogate pair joins as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The end pointer excludes
    // the zero, and a first half with nothing after it gives -1.
    EXPECT_EQ(DecodeUtf16Char(p, pair + 2), 0x1F600);
    const std::uint16_t lone[] = {0xD83D, 0};
    p = lone;
    EXPECT_EQ(DecodeUtf16Char(p, lone + 2), -1);
    std::u16string w;
    EXPECT_EQ(EncodeUtf16Char(0x1F600, &w), 2);
    EXPECT_EQ(w, (std::u16string{0xD83D, 0xDE00}));

    const std::uint16_t text[] = {'a', 0x4E2D, 0xD83D, 0xDE00, 0};
    // The size needed is 1 + 3 + 4 = 8 bytes, without a closing zero. The input length is not
    // passed, so the text must end in a zero unit.
    EXPECT_EQ(Utf16ToUtf8(nullptr, text, 0), 8);
    // The filler makes the closing zero visible. With room for 5 bytes, 1 + 3 are written, the
    // last character is left out whole instead of being cut, and the zero goes into the fifth
    // place.
    char out[6] = {'#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(Utf16ToUtf8(out, text, 5), 4);  // the 4-byte character does not fit
    EXPECT_EQ(std::string(out, 5), std::string("a\xE4\xB8\xAD\0", 5));
    std::uint16_t units[8] = {};
    EXPECT_EQ(Utf8ToUtf16(nullptr, "a\xF0\x9F\x98\x80", 5), 3);
    // With a buffer the result is 5, equal to the byte length given, and not the three units that
    // the call with a null output reported.
    EXPECT_EQ(Utf8ToUtf16(units, "a\xF0\x9F\x98\x80", 5), 5);
    EXPECT_EQ(units[1], 0xD83D);
}

TEST(XmlEncoding, Utf32NamedByADeclarationConvertsWithinItsBuffers) {
    // UTF-32 units to UTF-8 and back through the own codecs.
    const std::string units("A\0\0\0\x2D\x4E\0\0", 8);
    // The target encoding comes first and the source second. Each unit takes four bytes, low byte
    // first, so eight bytes are two characters and become 1 + 3 UTF-8 bytes.
    TextConversion c{"UTF-8", "UTF-32", units};
    std::string out;
    EXPECT_EQ(ConvertEncoding(c, &out), 4);
    EXPECT_EQ(out, "A\xE4\xB8\xAD");
    TextConversion back{"UTF-32", "UTF-8", out};
    std::string again;
    // The result counts units of the target encoding, so it is 2 here although the output holds
    // eight bytes.
    EXPECT_EQ(ConvertEncoding(back, &again), 2);
    EXPECT_EQ(again, units);
    // A torn last unit is not read.
    TextConversion torn{"UTF-8", "UTF-32", std::string_view(units.data(), 6)};
    // Six bytes hold one whole unit and half of another, so only the first is counted. A null
    // output again asks for the size alone.
    EXPECT_EQ(ConvertEncoding(torn, nullptr), 1);
}
