#include <cstdlib>
#include <set>

#include "store_fixture.h"

namespace clientdb::testing {
namespace {

using ClientDbTwoProcesses = StoreTest;

// Two cashier processes write orders at once; the store mutex and SQLite's
// locking between them lose no order and hand out no serial number twice.
TEST_F(ClientDbTwoProcesses, WritingOrdersLosesNothing) {
    constexpr int kEach = 150;
    const std::string writer =
        "'" + std::string(SUITE_TEST_DIR) + "/clientdb_order_writer' '" + dbPath().string() + "' ";
    const auto script =
        dir.write("run.sh", writer + "A " + std::to_string(kEach) + " & a=$!\n" + writer + "B " +
                                std::to_string(kEach) + " & b=$!\nwait $a && wait $b\n");
    ASSERT_EQ(std::system(("bash '" + script.string() + "'").c_str()), 0);

    EXPECT_EQ(std::stoi(scalar("select count(*) from orders")), 2 * kEach);
    EXPECT_EQ(std::stoi(scalar("select count(distinct term_seq) from orders")), 2 * kEach);
    EXPECT_EQ(scalar("select SerialNo from serialno"), std::to_string(1 + 2 * kEach));
}

}  // namespace
}  // namespace clientdb::testing
