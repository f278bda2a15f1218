#include "passthrough/t0_query.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace txncore::posp;

TEST(T0Query, AmountInFen) {
    struct Case {
        const char* yuan;
        const char* fen;
    } cases[] = {{"12.34", "000000001234"}, {"100.00", "000000010000"}, {"100", "000000000000"},
                 {"1.5", "000000000150"}, {"0.01", "000000000001"}, {"12345678901.23", "234567890123"}};
    for (const auto& c : cases) EXPECT_EQ(T0AmountFen(c.yuan), c.fen) << c.yuan;
}

TEST(T0Query, PacketMatchesTheGoldenBytes) {
    const std::string p = T0RequestPacket("8984401539900012", "123456789", "12.34", 42, {2016, 1, 0, 31, 23, 59, 59, 0});
    const std::string golden = std::string("0100") + "0100" + "000000000000000000000042" + "0030" + "20160131235959" +
                               "000" + "06" + "0000" + "0000" + std::string(6, '\0') + "898440153990001" +
                               "12345678" + "000000001234";
    EXPECT_EQ(p.size(), 104u);
    EXPECT_EQ(p, golden);
}

TEST(T0Query, OutputIsCutToTheCallersBufferOnACharacterBoundary) {
    char out[kT0OutputSize + 8];
    std::memset(out, 0, sizeof out);
    std::memset(out + kT0OutputSize, 'X', 8);
    CopyT0Output(std::string(1022, 'a') + "\xB0\xA1" + std::string(100, 'b'), out);
    EXPECT_EQ(std::strlen(out), 1022u);  // the two-byte character does not fit before the final zero
    EXPECT_EQ(out[kT0OutputSize], 'X');
    std::memset(out, 0, kT0OutputSize);
    CopyT0Output("short", out);
    EXPECT_STREQ(out, "short");
}

}  // namespace
