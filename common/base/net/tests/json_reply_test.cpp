#include "base/json_reply.h"

#include <gtest/gtest.h>

#include <string>

#include "json_agreement.h"

namespace {

// Texts where a reader of its own most easily parts from the tree reader: each is
// read by both and must give the same verdict and the same member texts.
TEST(JsonReply, ReadsEveryTextAsTheTreeReaderDoes) {
    const std::string nested1000 = std::string(1000, '[') + std::string(1000, ']');
    const std::string nested1001 = std::string(1001, '[') + std::string(1001, ']');
    const char* const texts[] = {
        // shapes, duplicates, what follows the value
        "{}", "[]", "{\"a\":{}}", "{\"a\":\"1\",\"a\":\"2\"}", "{\"a\":{\"x\":\"1\"},\"a\":{\"y\":\"2\"}}",
        "{\"a\":\"1\",\"a\":null}", "{\"a\":1} tail", "{\"a\":1}}", "\"text\"", "12", "true", "nullx", "",
        " \t\r\n{\"a\" : 1 }", "{\"a\":1,}", "[1,]", "[,]", "{,}", "{\"a\"}", "{\"a\":}", "{\"a\":1 \"b\":2}",
        "{\"a\":1", "[1", "{\"a\":[1,{\"b\":\"c\"}],\"d\":[]}", "\xEF\xBB\xBF{\"a\":\"bom\"}", "{'a':1}",
        // comments where the tree reader takes them, and where it reads on after them
        "{\"a\":1 /* c */ ,\"b\":2}", "{/* c */\"a\":1}", "{\"a\"/* c */:1}", "// c\n{\"a\":1}", "{\"a\":1 // c\n}",
        "{\"a\":1 /* c */ \"b\" \"c\":2}", "{\"a\":1 /* c */ 5 \"c\":\"3\"}", "{\"a\":1 /*/ }", "{\"a\":1 /* c",
        "[1 /* c */ ]", "[/* c */]", "{\"a\":1 /x}", "{\"a\":1 // c\r\n}", "/**/1", "/*/1",
        // numbers
        "{\"n\":0,\"m\":-0,\"l\":007,\"k\":-}", "{\"n\":9223372036854775807,\"m\":9223372036854775808}",
        "{\"n\":18446744073709551615,\"m\":18446744073709551616}", "{\"n\":-9223372036854775808}",
        "{\"n\":-9223372036854775809}", "{\"n\":1.5,\"m\":0.1,\"l\":1e300,\"k\":1E-5,\"j\":2.}",
        "{\"n\":1e}", "{\"n\":-.5}", "{\"n\":.5}", "{\"n\":+1}", "{\"n\":1.2.3}", "{\"n\":1e999}", "{\"n\":-Infinity}",
        "{\"n\":NaN}", "{\"n\":12abc}", "{\"b\":true,\"c\":false,\"d\":null,\"e\":tru}",
        // strings: escapes, surrogates, GBK bytes as they come
        "{\"s\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"}", "{\"s\":\"\\u0041\\u00e9\\u4e2d\\u0000z\"}",
        "{\"s\":\"\\ud83d\\ude00\",\"t\":\"\\ud800\\u0041\",\"u\":\"\\udc00\"}", "{\"s\":\"\\ud800\"}",
        "{\"s\":\"\\ud800xxxxxx\"}", "{\"s\":\"\\u12g4\"}", "{\"s\":\"\\u12\"}", "{\"s\":\"\\x\"}", "{\"s\":\"abc\\\"}",
        "{\"s\":\"\xBD\xBB\xD2\xD7\xB3\xC9\xB9\xA6\",\"\xC3\xFB\":\"\xD6\xD0\"}", "{\"s\":\"tab\there\"}",
        "{\"Ret\\u0043ode\":\"00\",\"RetCode\":\"01\"}", "{\"RetCode\":\"00\",\"Ret\\u0043ode\":\"01\"}",
        "{\"a\\u0000b\":\"nul in a name\"}",
    };
    for (const char* text : texts) EXPECT_EQ(json_agreement::Disagreement(text), "") << text;
    EXPECT_EQ(json_agreement::Disagreement(std::string("{\"a\":\"x\0y\",\"b\":1}", 17)), "");
    EXPECT_EQ(json_agreement::Disagreement(std::string("{\"a\":1,\0\"b\":2}", 14)), "");
    // A string's end or escape at each place of the reader's steps, and no end at all.
    for (std::size_t n = 0; n < 34; ++n) {
        const std::string run(n, 'x');
        for (const std::string& text :
             {"{\"s\":\"" + run + "\\\"y\"}", "{\"s\":\"" + run + "\"}", "{\"" + run + "\":1}",
              "{\"s\":\"" + run, "{\"s\":\"" + run + "\\", "[\"" + run + "\\u0041\"]"})
            EXPECT_EQ(json_agreement::Disagreement(text), "") << text;
    }
    EXPECT_EQ(json_agreement::Disagreement(nested1000), "");
    EXPECT_EQ(json_agreement::Disagreement(nested1001), "");
}

TEST(JsonReply, MembersReadAsTheRulesReadThem) {
    JsonReply reply;
    ASSERT_TRUE(reply.Parse("{\"RetCode\":\"00\",\"TotalNum\":25,\"row\":{\"Price\":1.5,\"Gone\":null,\"Sub\":{}},"
                            "\"row\":{\"Price\":\"2.00\"}}"));
    const JsonReply::Value root = reply.Root();
    EXPECT_EQ(root.Member("RetCode").Text(), "00");
    EXPECT_EQ(root.Member("TotalNum").Text(), "25");
    EXPECT_EQ(root.Member("row").Member("Price").Text(), "2.00");  // the later row
    EXPECT_FALSE(root.Member("row").Member("Gone").Exists());
    EXPECT_FALSE(root.Member("RetCode").Member("x").Exists());  // no object
    EXPECT_FALSE(root.Member("none").Exists());
    EXPECT_EQ(root.Member("none").Text(), "");
    // One pass sees every member in text order, twice given names both times.
    std::string seen;
    root.ForEachMember([&](std::string_view name, const JsonReply::Value& v) {
        seen += std::string(name) + "=" + v.Text() + ";";
    });
    EXPECT_EQ(seen, "RetCode=00;TotalNum=25;row=;row=;");
    ASSERT_TRUE(reply.Parse("{\"Pr\\u0069ce\":\"1\",\"n\":[1]}"));
    seen.clear();
    reply.Root().ForEachMember([&](std::string_view name, const JsonReply::Value& v) {
        seen += std::string(name) + "=" + v.Text() + ";";
    });
    EXPECT_EQ(seen, "Price=1;n=;");
    reply.Root().Member("n").ForEachMember([&](std::string_view, const JsonReply::Value&) { seen += "!"; });
    EXPECT_EQ(seen, "Price=1;n=;");  // no object, no members

    ASSERT_TRUE(reply.Parse("{\"row\":{\"Gone\":null,\"Sub\":{\"x\":\"1\"}}}"));  // the list is reused
    EXPECT_TRUE(reply.Root().Member("row").Member("Gone").IsNull());
    EXPECT_TRUE(reply.Root().Member("row").Member("Sub").IsObject());
    EXPECT_EQ(reply.Root().Member("row").Member("Sub").Text(), "");
    EXPECT_FALSE(reply.Root().Member("RetCode").Exists());

    EXPECT_FALSE(reply.Parse("{\"RetCode\":\"00\""));
    EXPECT_FALSE(reply.Root().Exists());
}

}  // namespace
