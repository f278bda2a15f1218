#include <gtest/gtest.h>

#include <string>

#include "sim/frontend_cipher.h"
#include "sim/frontend_server.h"
#include "txncore/frontend.h"

namespace {

TEST(Envelope, SealsWholeBlocksAndOpensToTheSameText) {
    const struct {
        std::string text;
        std::size_t digits;
    } cases[] = {{"12345678", 16}, {"123456789", 32}, {"{\"a\":\"测试\"}\n", 32}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string sealed;
        ASSERT_EQ(txncore::EncryptEnvelope(c.text, sealed), 1);
        EXPECT_EQ(sealed.substr(0, 4), "1111");
        EXPECT_EQ(sealed.size(), 4 + c.digits);
        // The simulator's own cipher agrees byte for byte.
        EXPECT_EQ(sealed, sim::cipher::sealEnvelope(c.text, sim::kEnvelopeTestKey).value_or(""));
        std::string opened;
        ASSERT_EQ(txncore::DecryptEnvelope(sealed, opened), 1);
        EXPECT_EQ(opened, c.text);
    }
}

TEST(Envelope, RefusesTextsThatAreNotEnvelopes) {
    std::string out = "kept";
    for (const char* bad : {"", "111", "2222ABCD", "1111ZZZZZZZZZZZZZZZZ"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(txncore::DecryptEnvelope(bad, out), -3);
    }
}

}  // namespace
