#include "quicktill/shortcut_keys.h"

#include <fstream>

#include "base/host_context.h"

using K = KeyCondition;

const std::array<ShortcutEntry, kShortcutCount> kShortcuts{{
    {"重新收银", 25510, "vk31", "sk31", 27, 0, 27, 0, 11, K::Always, "重新收银("},
    {"增加数量", 25511, "vk29", "sk29", 107, 0, 187, 0, 9, K::Always, "增加数量("},
    {"减少数量", 25512, "vk30", "sk30", 109, 0, 189, 0, 10, K::Always, "减少数量("},
    {"收款金额", 25513, "vk24", "sk24", 113, 0, 113, 0, 4, K::Always, "收款金额("},
    {"返回首页", 25514, "vk21", "sk21", 116, 0, 116, 0, 1, K::Always, "返回("},
    {"会员认证", 25515, "vk23", "sk23", 72, 2, 72, 2, 3, K::Always, "会员认证("},
    {"继续收银", 25518, "vk25", "sk25", 13, 0, 13, 0, 5, K::Always, "继续收银("},
    {"删除商品", 25517, "vk33", "sk33", 46, 0, 46, 0, 13, K::Always, "删除商品("},
    {"快捷键设置", 25516, "vk22", "sk22", 75, 2, 75, 2, 2, K::Always, "快捷键设置("},
    {"现金收银", 25519, "vk27", "sk27", 121, 0, 121, 0, 7, K::CashPay, "现金收银("},
    {"银行卡收银", 25520, "vk26", "sk26", 13, 1, 13, 1, 6, K::LimitBankPay, "银行卡收银\n("},
    {"银翼速递", 25521, "vk28", "sk28", 122, 0, 122, 0, 8, K::LimitVipPay, "银翼速递("},
    {"向上选择", 25522, "vk34", "sk34", 38, 8, 38, 8, 14, K::Always, "向上选择("},
    {"向下选择", 25527, "vk35", "sk35", 40, 8, 40, 8, 15, K::Always, "向下选择("},
    {"会员卡收银", 25523, "faststoredvaluevk", "faststoredvaluesk", 117, 0, 117, 0, 18, K::StoredValue, "会员卡收银("},
    {"微信收银", 25524, "fastwxvk", "fastwxsk", 119, 0, 119, 0, 20, K::WeiXin, "微信收银("},
    {"支付宝收银", 25525, "fastalivk", "fastalisk", 120, 0, 120, 0, 21, K::AliPay, "支付宝收银("},
}};

// Entries 1 to 9, the two limited card keys, cash, the wallet keys, then the
// selection keys.
const std::array<int, kShortcutCount> kRegistrationOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9, 14, 15, 16, 12, 13};

std::string CheckKeyTable(const KeyTable& keys) {
    for (int i = 0; i < 15; ++i) {
        if (keys[std::size_t(i)].vk == 0) return std::string(kShortcuts[std::size_t(i)].name) + "快捷键不能设置为空!";
        for (int j = i + 1; j < 16; ++j)
            if (keys[std::size_t(i)] == keys[std::size_t(j)])
                return std::string(kShortcuts[std::size_t(i)].name) + "与" + kShortcuts[std::size_t(j)].name +
                       "快捷键设置相同,请重新设置!";
    }
    return "";
}

unsigned CombineModifiers(unsigned flags) {
    const unsigned mods = flags & 0x7u;
    const int count = int(mods & 1u) + int((mods >> 1) & 1u) + int((mods >> 2) & 1u);
    return count >= 2 ? (flags & ~0x7u) | 0x2u : flags;
}

bool ShortcutApplies(const ShortcutEntry& e, const HostContext& ctx, int limitCode) {
    const auto* has = ctx.m_bPayWay;
    switch (e.condition) {
        case K::Always: return true;
        case K::CashPay: return has[1] != 0;
        case K::LimitBankPay: return limitCode == 1 && has[0] != 0;
        case K::LimitVipPay: return limitCode == 1 && has[2] != 0;
        case K::StoredValue: return has[3] != 0 || has[4] != 0;
        case K::WeiXin: return has[6] != 0;
        case K::AliPay: return has[7] != 0;
    }
    return false;
}

std::vector<std::pair<int, std::string>> ShortcutCaptions(const std::array<std::string, kShortcutCount>& keyTexts) {
    std::array<std::string, kShortcutCount> caption;
    for (std::size_t i = 0; i < caption.size(); ++i) caption[i] = kShortcuts[i].captionPrefix + keyTexts[i] + ")";
    std::vector<std::pair<int, std::string>> out = {
        {5009, caption[3]}, {5004, caption[4]}, {5001, caption[5]},  {34817, caption[6]},
        {5002, caption[8]}, {1100, caption[9]}, {1142, caption[10]}, {1101, caption[11]},
        {1352, caption[14]}, {5043, caption[15]},
        {5044, keyTexts[16].empty() ? std::string("支付宝收银") : caption[16]},
    };
    std::string tip = "温馨提示:";
    for (std::size_t i : {3, 1, 2, 7, 4, 0, 12, 13}) tip += caption[i];
    out.emplace_back(1164, tip);
    return out;
}

std::optional<std::string> ReadRemark(const std::filesystem::path& programDir) {
    std::ifstream in(programDir / kRemarkFile, std::ios::binary);
    if (!in) return std::nullopt;
    char flags[3] = {'0', '0', '0'};
    in.read(flags, 3);
    return std::string(flags, 3);
}

bool WriteRemark(const std::filesystem::path& programDir, const std::string& flags) {
    std::ofstream out(programDir / kRemarkFile, std::ios::binary | std::ios::trunc);
    out.write(flags.data(), std::streamsize(flags.size() < 3 ? flags.size() : 3));
    out.close();
    return bool(out);
}
