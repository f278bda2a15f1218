// Marks of wallet payments whose outcome is not known: written durably,
// listed oldest first, released one order at a time, and joining a caller's
// transaction (the paid row and the release commit together or not at all).

#include "clientdb/wallet_marks.h"

#include "store_fixture.h"

namespace clientdb::testing {
namespace {

using ClientDbWalletMarks = StoreTest;

TEST_F(ClientDbWalletMarks, MarkedReleasedAndJoinedToTheCallersCommit) {
    // A store that never marked anything has no table yet.
    EXPECT_TRUE(WalletMarks(db).empty());
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name='QrOutcomeUnknown'"), "0");

    ASSERT_EQ(MarkWalletPayment(db, {"Q1", "20.00", "5", "O1"}), 0);
    ASSERT_EQ(MarkWalletPayment(db, {"Q2", "3.50", "6", ""}), 0);
    {
        // Another connection sees both: they were committed.
        CClientDb other;
        ASSERT_TRUE(other.Open(dbPath().string()));
        const auto marks = WalletMarks(other);
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_EQ(marks[0].OrderNo, "Q1");
        EXPECT_EQ(marks[0].Amount, "20.00");
        EXPECT_EQ(marks[0].PayWay, "5");
        EXPECT_EQ(marks[0].OutOrderNo, "O1");
        EXPECT_EQ(marks[1].OrderNo, "Q2");
    }
    {
        // Rolled back with the caller's batch: the mark stays.
        StoreBatch batch(db);
        ASSERT_TRUE(batch.ok());
        EXPECT_EQ(ReleaseWalletPayment(db, "Q1"), 0);
    }
    EXPECT_EQ(WalletMarks(db).size(), 2u);
    {
        StoreBatch batch(db);
        ASSERT_TRUE(batch.ok());
        EXPECT_EQ(ReleaseWalletPayment(db, "Q1"), 0);
        EXPECT_EQ(batch.Commit(), 0);
    }
    const auto left = WalletMarks(db);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].OrderNo, "Q2");
    EXPECT_EQ(ReleaseWalletPayment(db, "Q9"), 0) << "an order never marked";
    EXPECT_EQ(ReleaseWalletPayment(db, "Q2"), 0);
    EXPECT_TRUE(WalletMarks(db).empty());

    CClientDb closed;
    EXPECT_EQ(MarkWalletPayment(closed, {"Q3", "1.00", "4", ""}), -2);
    EXPECT_EQ(ReleaseWalletPayment(closed, "Q3"), -2);
    EXPECT_TRUE(WalletMarks(closed).empty());
}

}  // namespace
}  // namespace clientdb::testing
