#include <string>
#include <vector>

#include "terminal/request.h"
#include "terminal/terminal_link.h"

namespace brisko {

namespace {

constexpr std::size_t kPrintFrameMax = 4096;
constexpr std::size_t kPrintTextMax = kPrintFrameMax - 10;
constexpr std::uint32_t kPrintWaitMs = 60000;

}  // namespace

int TerminalLink::TerminalPrintText(const codec::WideString& text) {
    if (!sport) return 0;
    // Room for every character as two GBK bytes, so nothing is cut before the check below.
    std::vector<char> gbk(text.size() * 2 + 2, '\0');
    const int n = text.empty() ? 0 : codec::WideToGbk(text.c_str(), gbk.data(), static_cast<int>(gbk.size() - 1));
    std::vector<char> plain(gbk.size(), '\0');
    codec::UnescapeNewlines(plain.data(), static_cast<int>(plain.size()), gbk.data(), n);
    const std::size_t len = std::strlen(plain.data());
    if (len > kPrintTextMax) {
        // A receipt is printed whole or not at all.
        Log("打印内容超过4086字节，未打印", "错误");
        return 0;
    }
    TerminalRequest<kPrintFrameMax> req("1029");
    (void)req.add("55");
    const std::uint8_t one = 0x01;
    (void)req.add(&one, 1);
    (void)req.add("0");
    (void)req.add(plain.data(), len);
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), kPrintWaitMs, nullptr, nullptr, r) < 2 || !r.codeIs("1030")) return 0;
    if (r.statusIs("00")) return 1;
    if (r.statusIs("01")) return -1;
    if (r.statusIs("02")) return -2;
    if (r.statusIs("03")) return -3;
    return 0;
}

}  // namespace brisko
