// notice_poster: another process speaking to a window, for the tests of who
// may command the notice program.
//   notice_poster <hwnd> post <wParam> <lParam>
//   notice_poster <hwnd> copy <kind> <text>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    platform::ui::InitUi();
    const auto to = platform::ui::Hwnd(std::strtoull(argv[1], nullptr, 10));
    const std::string what = argv[2];
    if (what == "post")
        return platform::ui::PostMessage(to, WM_NOTIFIER, platform::ui::WParam(std::strtoll(argv[3], nullptr, 10)),
                                         platform::ui::LParam(std::strtoll(argv[4], nullptr, 10)))
                   ? 0
                   : 1;
    std::vector<std::uint8_t> bytes(argv[4], argv[4] + std::char_traits<char>::length(argv[4]));
    bytes.push_back(0);
    (void)platform::ui::SendCopyData(to, 0, std::uintptr_t(std::strtoull(argv[3], nullptr, 10)), bytes);
    return 0;
}
