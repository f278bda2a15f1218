// The threads of the outside cashier's card read and of the kiosk module's
// line, built under ThreadSanitizer: the watcher and the read share only
// atomics and a join; the module's events cross from the port's monitor thread
// to the caller through the link's lock.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "fake_host.h"
#include "kiosk/kits.h"
#include "outside/card_read.h"
#include "sim/kiosk_sim.h"
#include "testkit/temp_dir.h"

using namespace std::chrono_literals;

extern "C" {
short ESAM_Open(const char*, int);
void ESAM_Close();
short ESAM_GetPIN(const unsigned char*, const unsigned char*, int, unsigned char*, unsigned char*);
}

namespace {

// The first three reads wait for the cancel value 255 and answer -6, and the fourth succeeds. The
// amounts 1000, 2000 and 3000 are therefore given up and 4000 is charged, which makes four reads
// in all.
TEST(OutsideThreads, AmountChangesRestartTheReadAndZeroCancelsIt) {
    saletest::FakeHost host;
    txncore::TxnOrderRecord order;
    txncore::TermIdentityEx id{};
    txncore::SaleContext ctx;
    std::atomic<int> reads{0};
    std::atomic<std::int64_t> lastAmount{0};
    const txncore::outside::CardReader reader = [&](txncore::sale::CardReadJob& job, const std::atomic<int>& cancel) {
        lastAmount.store(job.amount);
        if (reads.fetch_add(1) < 3) {
            while (cancel.load() != 255) std::this_thread::sleep_for(1ms);
            job.result.store(-6);
            return;
        }
        std::strcpy(job.track2, "376222021234567890123=25121010000012300");
        job.result.store(1);
    };
    char amount[16] = "1000";
    std::thread changer([&] {
        for (const char* next : {"2000", "3000", "4000"}) {
            const int seen = reads.load();
            while (reads.load() == seen) std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(120ms);
            // Only the first digit differs between the amounts, so storing byte by byte never
            // shows the watcher a mixed number. The terminator at index 4 stays untouched.
            for (int i = 0; i < 4; ++i) __atomic_store_n(amount + i, next[i], __ATOMIC_RELAXED);
        }
    });
    EXPECT_EQ(txncore::outside::ReadCardWatchingAmount(host, order, id, ctx, amount, reader), 1);
    changer.join();
    EXPECT_EQ(reads.load(), 4);
    EXPECT_EQ(lastAmount.load(), 4000);
    EXPECT_EQ(order.amount, 4000);
    // The mask has 19 places (6 digits, 9 stars, 4 digits): the track's number without its leading
    // 37.
    EXPECT_STREQ(ctx.maskedCardNo, "622202*********0123");

    // Back at zero, the count makes the reader wait for a cancel again and lets the thread below
    // see when a read has begun.
    reads.store(0);
    // A plain copy will do here because the changer thread has been joined.
    std::strcpy(amount, "1000");
    std::thread zero([&] {
        while (reads.load() == 0) std::this_thread::sleep_for(1ms);
        // Between the two stores the text is "1". A read restarted for it would be the second,
        // which still waits for the cancel.
        __atomic_store_n(amount + 1, '\0', __ATOMIC_RELAXED);
        __atomic_store_n(amount, '0', __ATOMIC_RELAXED);
    });
    EXPECT_EQ(txncore::outside::ReadCardWatchingAmount(host, order, id, ctx, amount, reader), -1);
    zero.join();
    EXPECT_EQ(ctx.ErrorText, "T06 用户取消刷卡");
}

TEST(OutsideThreads, ModuleKeysReachTheCallerFromThePortsMonitor) {
    sim::KioskModuleSim module;
    // The variable must be set before the open, which names only COM5 and not the simulator's
    // path.
    testkit::ScopedEnv com5{"SUITE_COM5", module.devicePath()};
    ASSERT_EQ(ESAM_Open("\\\\.\\COM5", 57600), 0);
    for (int round = 0; round < 3; ++round) {
        std::vector<sim::KeyStroke> s;
        for (int i = 0; i < 6; ++i) s.push_back({2, sim::KioskKey::Digit, char('1' + i)});
        s.push_back({2, sim::KioskKey::Enter});
        module.script(s);
        unsigned char key[16] = {}, account[16] = {}, last = 0, block[8] = {};
        int keys = 0;
        short r = 0;
        // The limit of 500 polls turns a lost key into a failed check of r instead of an endless
        // loop.
        for (int i = 0; i < 500 && (r = ESAM_GetPIN(key, account, 6, &last, block)) != 0; ++i)
            keys += r == kiosk::kPinKeyPressed;
        EXPECT_EQ(r, 0);
        EXPECT_EQ(keys, 6);
    }
    ESAM_Close();
}

}  // namespace
