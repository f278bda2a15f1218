#include <gtest/gtest.h>

#include "mainwnd/button_vectors.h"
#include "mainwnd/permissions.h"
#include "mainwnd/setter_table.h"

TEST(PermissionText, WholeNamesOnly) {
    // An entry of 120 tells nothing about 12 or 121.
    struct Case {
        const char* auth;
        const char* name;
        bool permitted;
    } cases[] = {
        {"120:false|", "120", false}, {"120:false|", "12", true},   {"120:false|", "121", true},
        {"120:true|", "120", true},   {"7=false|8=true|", "8", true}, {"7=false|8=true|", "7", false},
        {"15:false", "15", true},     // no closing "|": permitted, as before
        {"", "17", true},             {"17:FALSE|", "17", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PermissionText(c.auth).IsPermitted(c.name), c.permitted) << c.auth << " / " << c.name;
    PermissionText t("1:false|2:true|");
    EXPECT_TRUE(t.IsAnyPermitted("1,2"));
    EXPECT_FALSE(t.IsAnyPermitted("1"));
    EXPECT_TRUE(t.IsAnyPermitted("1,9"));
}

namespace {
MenuEntry E(const std::string& id, const std::string& father, const std::string& number) {
    MenuEntry e;
    e.id = id;
    e.father = father;
    e.number = number;
    return e;
}
}  // namespace

// Vectors by group, flags from the tip map, refused and empty groups dropped.
TEST(ButtonVectors, GroupTable) {
    std::vector<MenuEntry> entries{E("2", "1", "9"),  E("3", "1", "10"), E("17", "14", "1"),
                                   E("24", "23", "1"), E("5", "99", "1"), E("38", "37", "1")};
    std::vector<TipMapEntry> tips{{"3", "1", "p3"}, {"17", "14", "a,b"}, {"24", "23", " p24 "}, {"38", "37", ""}};
    PermissionText auth("p3:false|a:false|b:true|p24:false|");
    ButtonVectors v;
    BuildButtonVectors(entries, tips, auth, v);
    ASSERT_EQ(v.byKind("cash").size(), 2u);
    EXPECT_EQ(v.byKind("cash")[1].permitted, 0);     // p3 refused
    EXPECT_EQ(entries[1].permitted, 0);              // written into the list too
    EXPECT_EQ(v.byKind("fund")[0].permitted, 1);     // one of a,b
    EXPECT_EQ(v.byKind("vip")[0].permitted, 0);      // trimmed names
    EXPECT_EQ(v.byKind("netshop")[0].permitted, 1);  // no names: permitted
    std::size_t total = 0;
    for (const auto& vec : v.vectors) total += vec.size();
    EXPECT_EQ(total, 5u);  // father 99 goes nowhere
    SortByNumber(v.byKind("cash"));
    EXPECT_EQ(v.byKind("cash")[0].id, "3");  // "10" before "9"

    std::vector<MenuEntry> groups{E("0", "0", "0"), E("1", "0", "1"), E("14", "0", "2"),
                                  E("23", "0", "3"), E("8", "0", "4"), E("37", "0", "5")};
    UpdateGroupFlags(groups, v);
    std::vector<std::string> ids;
    for (const auto& g : groups) ids.push_back(g.id);
    // 23: all refused; 8: no entries; 0 keeps its flag.
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "14", "37"}));
}

TEST(TipMap, FieldsCarryOver) {
    auto map = ParseTipMap("  xno-ands||1&&10&&a,b||2&&20&&c||solo||tail");
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map[0].id, "");
    EXPECT_EQ(map[0].cyid, "no-ands");
    EXPECT_EQ(map[1].fatherid, "10");
    EXPECT_EQ(map[3].id, "2");  // kept from the element before
    EXPECT_EQ(map[3].fatherid, "20");
    EXPECT_EQ(map[3].cyid, "olo");
    EXPECT_EQ(LookupTipPermissions(map, "1"), "a,b");
    EXPECT_EQ(LookupTipPermissions(map, "9"), "");
}

TEST(AppendValue, ShapeAndDigest) {
    const std::string v = MakeAppendValue(1, "898440358120001", "LFT");
    const std::string x = "N+1+消费+898440358120001+##";
    ASSERT_EQ(v.size(), x.size() + 32);
    EXPECT_EQ(v.substr(0, x.size()), x);
    for (char c : v.substr(x.size())) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    EXPECT_NE(v, MakeAppendValue(1, "898440358120001", "XYZ"));  // the check text counts
    EXPECT_EQ(MakeAppendValue(2, "1", "LFT").substr(0, 4 + 11), std::string("N+1+摊易收收银+").substr(0, 15));
}
