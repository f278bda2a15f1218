// The goods search: display lines in GBK bytes, the case-folding filter, the
// store query on the fixture, the amount-only box and the hot-key table.

#include <gtest/gtest.h>

#include <filesystem>

#include "countertill/discount_dlg.h"
#include "countertill/goods_search.h"
#include "countertill/hot_keys.h"
#include "countertill/no_goods_dlg.h"
#include "counter_goods.h"
#include "hotkeys/hotkey_profile.h"
#include "testkit/temp_dir.h"

namespace {

// Sets five fields and leaves the others empty. An empty `pre` makes the display line show
// `market`; a filled one is shown in its place.
SearchGoodsRecord Named(const std::string& id, const std::string& name, const std::string& market,
                        const std::string& pre, const std::string& stock) {
    SearchGoodsRecord r;
    r.text[kSgGoodsId] = id;
    r.text[kSgGoodsName] = name;
    r.text[kSgMarketPrice] = market;
    r.text[kSgPrePrice] = pre;
    r.text[kSgStoreNum] = stock;
    return r;
}

TEST(CounterSearch, DisplayLineFieldWidths) {
    const std::string line = SearchDisplayLine(Named("A1", "ABC", "12.00", "", "3"));
    // The id is padded to 20 bytes and followed by one blank, so "A1" gets 18 + 1 blanks. The name
    // field is 18 bytes, 3 + 15 here.
    EXPECT_EQ(line, "A1" + std::string(19, ' ') + "/ABC" + std::string(15, ' ') + "/￥12.00    /库存:3   ");
    // Twenty Chinese characters: eight of them and "…"; a long price and stock cut.
    const std::string chinese = "一二三四五六七八九十一二三四五六七八九十";
    const std::string cut = SearchDisplayLine(Named(std::string(21, '9'), chinese, "1", "1234567890", "123456"));
    // An id of 21 is not cut and still gets its blank. Eight characters are 16 bytes and "…" two
    // more, which fills the 18 of the name field.
    EXPECT_EQ(cut, std::string(21, '9') + " /一二三四五六七八…/￥1234567…/库存:123…");
    // An ASCII name: its first 15 bytes; one whose byte 15 is inside a character: whole characters.
    EXPECT_NE(SearchDisplayLine(Named("X", "abcdefghijklmnopqrs", "1", "", "1")).find("/abcdefghijklmno…/"),
              std::string::npos);
    // The leading letter shifts the characters by one byte: 八 takes bytes 15 and 16, counted from
    // 0, and is kept whole, so 17 bytes stand before the "…".
    EXPECT_NE(SearchDisplayLine(Named("X", "a一二三四五六七八九", "1", "", "1")).find("/a一二三四五六七八…/"),
              std::string::npos);
}

TEST(CounterSearch, FilterFoldsAsciiOnlyAndPicksTheEarliestMatch) {
    EXPECT_EQ(FindFolded("xxABC", "abc"), 2u);
    EXPECT_EQ(FindFolded("abc", ""), std::string::npos);
    // "猫" is 0xC3 0xE8 and "茫" 0xC3 0xA3; a trail byte is never folded nor matched alone.
    EXPECT_EQ(FindFolded("\xC3\x61", "A"), std::string::npos);
    // The matches start at 3, 0 and 1 in entries 0, 1 and 3. They are listed in input order, and
    // entry 1, matching nearest its start, is the best.
    const FilteredLines f = FilterSearchLines({"zz tea", "tea", "coffee", "xTEA"}, "Tea");
    EXPECT_EQ(f.lines, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(f.best, 1);
    EXPECT_EQ(FilterSearchLines({"a"}, "b").best, -1);
}

// Gives each test a fresh goods database in a temporary folder; an empty string from the maker
// means it was built.
struct CounterStore : ::testing::Test {
    testkit::TempDir dir;
    std::string appDir;
    void SetUp() override {
        appDir = dir.path().string() + "/";
        ASSERT_EQ(MakeCounterGoodsDb(dir.path() / "client.db"), "");
    }
    std::vector<std::string> Ids(const std::string& text) {
        clientdb::GoodsSearchPage page;
        EXPECT_TRUE(SearchGoodsByText(appDir, text, page));
        std::vector<std::string> ids;
        // Rows without an id are no goods and are skipped; the order of the rest is kept.
        for (const auto& r : page)
            if (!r.text[kSgGoodsId].empty()) ids.push_back(r.text[kSgGoodsId]);
        return ids;
    }
};

TEST_F(CounterStore, QueryByNumberOrNameWithLiteralWildcards) {
    EXPECT_EQ(Ids("abc"), std::vector<std::string>{"A001"});
    EXPECT_EQ(Ids("A00"), (std::vector<std::string>{"A001", "A002", "A003"}));
    EXPECT_EQ(Ids("绿茶"), std::vector<std::string>{"A003"});
    EXPECT_EQ(Ids("%"), std::vector<std::string>{"B/7"});
    EXPECT_EQ(Ids("_"), std::vector<std::string>{});
    EXPECT_EQ(Ids("N0"), std::vector<std::string>{});  // the placeholder is not for sale
    EXPECT_EQ(Ids("zzz"), std::vector<std::string>{});
    clientdb::GoodsSearchPage page;
    ASSERT_TRUE(SearchGoodsByText(appDir, "Green", page));
    EXPECT_EQ(page[0].text[kSgGoodsName], "Green Tea");
    EXPECT_EQ(page[0].text[kSgMarketPrice], "10.00");
    EXPECT_EQ(page[0].text[kSgState], "待售");
    // A marker put in the page before a search that fails: it has to survive, so a failed query
    // leaves the caller's rows alone.
    page[0].text[kSgGoodsId] = "kept";
    EXPECT_FALSE(SearchGoodsByText(appDir + "missing/", "A", page));
    EXPECT_EQ(page[0].text[kSgGoodsId], "kept");
}

TEST(CounterAmount, BoxRules) {
    const struct {
        const char* typed;
        const char* stands;
        bool warned;
    } cases[] = {{"12.345", "12.34", true}, {"12a", "12", false}, {"05", "0", false}, {".5", "", false},
                 {"1.2.3", "1.2", true},   {"0.5", "0.5", false}, {"0", "0", false}, {"9999999", "9999999", false}};
    // A third decimal or a second point cuts the text and warns. A letter, a digit after a leading
    // zero or a leading point cuts it silently, so ".5" stands as nothing.
    for (const auto& c : cases) {
        const NoGoodsAmount r = FilterNoGoodsAmount(c.typed);
        EXPECT_EQ(r.text, c.stands) << c.typed;
        EXPECT_EQ(r.formatWarning, c.warned) << c.typed;
    }
}

TEST(CounterDiscountBox, RulesOfTheTwoBoxes) {
    using K = DiscountBoxCheck;
    const struct {
        const char* typed;
        K::Kind kind;
        const char* text;
        bool emptied;
    } cases[] = {{"90", K::kAccept, "90", false},      {"9.5.", K::kRewrite, "9.5", false},
                 {"9.5.1", K::kRewrite, "9.51", false}, {"0012", K::kRewrite, "12", false},
                 {"00", K::kAccept, "00", false},       {"9a5", K::kRewrite, "95", false},
                 {"120", K::kOverLimit, "", false},     {"100", K::kAccept, "100", false},
                 {"a120", K::kOverLimit, "", true},     {"", K::kAccept, "", false}};
    // Stray characters go before the limit of 100 is checked: "a120" becomes 120 and is over it.
    // `emptied` is set there but not for a plain "120".
    for (const auto& c : cases) {
        const DiscountBoxCheck r = CheckDiscountBox(c.typed, 100);
        EXPECT_EQ(r.kind, c.kind) << c.typed;
        EXPECT_EQ(r.text, c.text) << c.typed;
        EXPECT_EQ(r.emptied, c.emptied) << c.typed;
    }
}

TEST(CounterHotKeyTable, CrosswiseIdsAndDefaults) {
    testkit::TempDir dir;
    // Points the registry at the temporary folder, so the section starts empty and the defaults
    // have to be written.
    testkit::ScopedEnv registry("SUITE_REGISTRY_ROOT", (dir.path() / "registry").string());
    ASSERT_EQ(kCounterHotKeys.size(), 17u);
    auto find = [](int id) {
        for (const auto& k : kCounterHotKeys)
            if (k.id == id) return k;
        return CounterHotKey{};
    };
    // Id 19 keeps its key in entry vk20 and id 20 in vk19; going by the id would swap Ctrl+K (75)
    // with F1 (112).
    EXPECT_STREQ(find(19).vkEntry, "vk20");
    EXPECT_EQ(find(19).defaultVk, 75u);
    EXPECT_EQ(find(19).command, 25509);
    EXPECT_STREQ(find(20).vkEntry, "vk19");
    EXPECT_EQ(find(20).defaultVk, 112u);
    EXPECT_EQ(find(20).command, 35158);
    WriteDefaultHotKeys();
    using hotkeys::GetProfileInt;
    // The -1 fallback tells an entry that was not written from a stored 0, as sk1 has.
    EXPECT_EQ(GetProfileInt(kProfileModule, "HotKey", "sk6", -1), 2);
    EXPECT_EQ(GetProfileInt(kProfileModule, "HotKey", "sk20", -1), 2);
    EXPECT_EQ(GetProfileInt(kProfileModule, "HotKey", "sk3", -1), 8);
    EXPECT_EQ(GetProfileInt(kProfileModule, "HotKey", "sk1", -1), 0);
    EXPECT_EQ(GetProfileInt(kProfileModule, "HotKey", "vk10", -1), 13);
    // A value already there stays.
    hotkeys::WriteProfileInt(kProfileModule, "HotKey", "vk1", 120);
    WriteDefaultHotKeys();
    EXPECT_EQ(GetProfileInt(kProfileModule, "HotKey", "vk1", -1), 120);
}

}  // namespace
