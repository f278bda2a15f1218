// The QR entry's input parsing and the caller's order reply, with no front end
// (every exchange fails at once), and the bank entry's field parsing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "bankgate/bank.h"
#include "bankgate/frame.h"
#include "bankgate/qr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = all.find('\n');
    const std::string input = all.substr(0, cut);
    const std::string reply = cut == std::string::npos ? std::string() : all.substr(cut + 1);
    bankgate::CurrentSale().m_strUrl.clear();
    bankgate::CurrentSale().m_strDownUrl.clear();
    char out[1300] = {};
    (void)bankgate::QrSaleEntry(input.c_str(), out, "ORDER", reply.c_str());
    if (std::strlen(out) > 1250) __builtin_trap();
    char bank[512] = {};
    if (input.size() >= 33 && input.compare(31, 2, "00") != 0) (void)bankgate::BankallEntry(input.c_str(), bank);
    return 0;
}
