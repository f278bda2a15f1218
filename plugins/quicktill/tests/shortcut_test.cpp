#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "base/host_context.h"
#include "quicktill/shortcut_keys.h"
#include "testkit/temp_dir.h"

namespace {

KeyTable DesktopTable() {
    KeyTable keys;
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = {kShortcuts[i].desktopVk, kShortcuts[i].desktopFlags};
    return keys;
}

}  // namespace

TEST(ShortcutKeys, TableChecksNameTheEntries) {
    EXPECT_EQ(CheckKeyTable(DesktopTable()), "");
    KeyTable keys = DesktopTable();
    keys[11] = keys[9];  // 银翼速递 takes the key of 现金收银
    EXPECT_EQ(CheckKeyTable(keys), "现金收银与银翼速递快捷键设置相同,请重新设置!");
    keys = DesktopTable();
    keys[16] = keys[15];  // 支付宝收银 = 微信收银: entry 17 is never compared
    EXPECT_EQ(CheckKeyTable(keys), "");
    keys = DesktopTable();
    keys[15] = keys[0];  // entry 16 only as the later partner
    EXPECT_EQ(CheckKeyTable(keys), "重新收银与微信收银快捷键设置相同,请重新设置!");
    keys = DesktopTable();
    keys[3].vk = 0;
    EXPECT_EQ(CheckKeyTable(keys), "收款金额快捷键不能设置为空!");
    keys = DesktopTable();
    keys[15].vk = 0;  // entries 16 and 17 may be empty
    keys[16].vk = 0;
    EXPECT_EQ(CheckKeyTable(keys), "");
}

TEST(ShortcutKeys, TwoOrThreeModifiersBecomeCtrl) {
    const struct {
        unsigned in, out;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {3, 2}, {5, 2}, {6, 2}, {7, 2}, {7 | 8, 2 | 8}, {8, 8}};
    for (const auto& c : cases) EXPECT_EQ(CombineModifiers(c.in), c.out) << c.in;
}

TEST(ShortcutKeys, RegistrationFollowsPayWaysAndTheLimit) {
    HostContext ctx;
    for (int i = 0; i < 8; ++i) ctx.m_bPayWay[i] = 1;
    int registered = 0;
    for (const auto& e : kShortcuts) registered += ShortcutApplies(e, ctx, 1);
    EXPECT_EQ(registered, 17);
    EXPECT_FALSE(ShortcutApplies(kShortcuts[10], ctx, 0));  // bank card
    EXPECT_FALSE(ShortcutApplies(kShortcuts[11], ctx, 0));  // quick-pay card
    EXPECT_TRUE(ShortcutApplies(kShortcuts[9], ctx, 0));
    ctx.m_bPayWay[3] = 0;
    EXPECT_TRUE(ShortcutApplies(kShortcuts[14], ctx, 1));  // the no-card stored value is enough
    ctx.m_bPayWay[4] = 0;
    EXPECT_FALSE(ShortcutApplies(kShortcuts[14], ctx, 1));
}

TEST(ShortcutKeys, CaptionsCarryTheKeyTexts) {
    std::array<std::string, kShortcutCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = "K" + std::to_string(i + 1);
    texts[8] = "Ctrl + K";
    texts[16] = "";
    std::map<int, std::string> got;
    for (auto& [id, text] : ShortcutCaptions(texts)) got[id] = text;
    EXPECT_EQ(got[5002], "快捷键设置(Ctrl + K)");
    EXPECT_EQ(got[1142], "银行卡收银\n(K11)");
    EXPECT_EQ(got[1352], "会员卡收银(K15)");
    EXPECT_EQ(got[5044], "支付宝收银");
    EXPECT_EQ(got[1164], "温馨提示:收款金额(K4)增加数量(K2)减少数量(K3)删除商品(K8)返回(K5)重新收银(K1)向上选择(K13)向下选择(K14)");
    EXPECT_EQ(got.size(), 12u);
}

TEST(ShortcutKeys, RemarkFileMissingShortAndWritten) {
    testkit::TempDir dir;
    EXPECT_EQ(ReadRemark(dir.path()), std::nullopt);
    std::ofstream(dir.path() / kRemarkFile) << "1";
    EXPECT_EQ(ReadRemark(dir.path()), std::optional<std::string>("100"));
    ASSERT_TRUE(WriteRemark(dir.path(), "111"));
    EXPECT_EQ(ReadRemark(dir.path()), std::optional<std::string>("111"));
    EXPECT_FALSE(WriteRemark(dir.path() / "missing", "100"));
}
