/*
 * Picks the till shortcuts a window gets, registers them as system hot keys, and turns a hot-key
 * id back into its table row. Registration walks the table, drops rows whose condition fails, then
 * takes key and modifiers from the profile, falling back to the table's key. Lookup uses the same
 * table, but removal has its own id list, so a new row's id must be added there too.
 */
#include "quicktill/till_hotkeys.h"

#include "base/host_context.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"
#include "quicktill/till_state.h"

using A = TillKeyAction;

// Row order is registration order, so id 5 asks for Enter before id 6 does.
const std::array<TillHotKey, 17> kTillHotKeys{{
    {1, "vk21", "sk21", 0x74, kWhenAlways, A::Close, 0},          // F5
    {2, "vk22", "sk22", 'K', kWhenAlways, A::Settings, 0},
    {3, "vk23", "sk23", 'H', kWhenAlways, A::Nothing, 0},
    {4, "vk24", "sk24", 0x71, kWhenAlways, A::FocusAmount, 0},    // F2
    {5, "vk25", "sk25", 0x0D, kWhenAlways, A::Continue, 0},       // Enter
    {6, "vk26", "sk26", 0x0D, 0, A::BankCard, 1142},              // Enter: taken by 5 unless moved
    {8, "vk28", "sk28", 0x7A, 2, A::QuickCard, 1101},             // F11
    {7, "vk27", "sk27", 0x79, 1, A::Cash, 1100},                  // F10
    {18, "faststoredvaluevk", "faststoredvaluesk", 0x75, kWhenStoredValue, A::StoredValue, 1143},  // F6
    {20, "fastwxvk", "fastwxsk", 0x77, 6, A::WeChat, 5043},       // F8
    {21, "fastalivk", "fastalisk", 0x78, 7, A::Alipay, 5044},     // F9
    {9, "vk29", "sk29", 0x6B, kWhenAlways, A::Increase, 0},       // numeric pad +
    {10, "vk30", "sk30", 0x6D, kWhenAlways, A::Decrease, 0},      // numeric pad -
    {11, "vk31", "sk31", 0x1B, kWhenAlways, A::Reset, 0},         // Esc
    {13, "vk33", "sk33", 0x2E, kWhenAlways, A::Delete, 0},        // Del
    {14, "vk34", "sk34", 0x26, kWhenAlways, A::Up, 0},
    {15, "vk35", "sk35", 0x28, kWhenAlways, A::Down, 0},
}};

namespace {

// The two special conditions must be tested before the last line, where the condition becomes an
// index into the pay-way flags: the F8 row with 6 reads has[6]. Without a context only the
// unconditional rows apply.
bool Applies(const TillHotKey& k, const HostContext* ctx, int limitCode) {
    if (k.condition == kWhenAlways) return true;
    if (!ctx) return false;
    const auto* has = ctx->m_bPayWay;
    if (k.condition == kWhenStoredValue) return has[3] != 0 || has[4] != 0;
    // The two card rows need a limit code of exactly 1 as well as their own pay-way flag.
    if ((k.action == A::BankCard || k.action == A::QuickCard) && limitCode != 1) return false;
    return has[k.condition] != 0;
}

}  // namespace

void RegisterTillHotKeys(platform::ui::Hwnd hwnd, const HostContext* ctx, int limitCode) {
    for (const TillHotKey& k : kTillHotKeys) {
        if (!Applies(k, ctx, limitCode)) continue;
        unsigned vk = unsigned(hotkeys::GetProfileInt(kTillProfileModule, hotkeys::kHotKeySection, k.vkEntry, 0));
        // A zero low word counts as no key stored. The default is then written back to the
        // profile, and it is registered even if that write fails.
        if ((vk & 0xFFFFu) == 0) {
            vk = k.fallbackVk;
            (void)hotkeys::WriteProfileInt(kTillProfileModule, hotkeys::kHotKeySection, k.vkEntry, int(vk));
        }
        const unsigned flags = unsigned(hotkeys::GetProfileInt(kTillProfileModule, hotkeys::kHotKeySection, k.skEntry, 0));
        (void)platform::ui::RegisterHotKey(hwnd, k.id, platform::ui::HotKeyFlagsToModifiers(flags), vk & 0xFFu);
    }
}

void UnregisterTillHotKeys(platform::ui::Hwnd hwnd) {
    // Ids that were never registered are passed too, and the results are ignored, so this need not
    // know which rows applied.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 18, 19, 20, 21})
        (void)platform::ui::UnregisterHotKey(hwnd, id);
}

const TillHotKey* FindTillHotKey(int id) {
    for (const TillHotKey& k : kTillHotKeys)
        if (k.id == id) return &k;
    return nullptr;
}
