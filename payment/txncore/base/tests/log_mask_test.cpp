/*
 * Runs MaskSecrets over a table of log texts and compares the whole output, so both what is hidden
 * and what must survive are fixed.
 */
#include "txncore/log_mask.h"

#include <gtest/gtest.h>

using txncore::MaskSecrets;

TEST(MaskSecrets, HidesCardNumbersTracksAndKeys) {
    // The order number has 20 digits and the amount 12, both outside the 13 to 19 taken for a card
    // number.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"card 6222021234567890128 ok", "card 622202*********0128 ok"},
        {"t2=6222021234567890128=25121010000", "t2=622202*********0128************"},
        {"6222021234567890128D2512101", "622202*********0128********"},
        {"key 0123456789ABCDEF0123456789ABCDEF", "key ********************************"},
        {"pin 1A2B3C4D5E6F7A8B;", "pin ****************;"},
        {"order 20150305140509123456 amount 000000001234", "order 20150305140509123456 amount 000000001234"},
        {"6222021234567890123", "6222021234567890123"},  // fails the Luhn check: not a card number
        {"读卡成功 T02 没有找到机具", "读卡成功 T02 没有找到机具"},
        {"deadbeef", "deadbeef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MaskSecrets(c.in), c.out);
    }
}
