#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "quicktill_kit/terminal_flag.h"
#include "testkit/temp_dir.h"

// The value of the row returned last, cut to 9 characters; none gives empty.
TEST(TerminalFlag, ApFteRows) {
    const struct {
        std::vector<std::pair<std::string, std::string>> rows;
        const char* flag;
    } cases[] = {
        {{{"ApFte_2_8", "Z1"}}, "Z1"},
        {{{"ApFte_2_8", "Z0"}}, "Z0"},
        {{{"ApFte_2_8", "Z1234567890A"}}, "Z12345678"},
        {{{"ApFte_2_8", "Z0"}, {"ApFte_2_8", "Z1"}}, "Z1"},
        {{{"CYTerminal", "12345678"}}, ""},
    };
    for (const auto& c : cases) {
        testkit::TempDir dir;
        const auto path = dir.path() / "brisko.sqlite";
        ASSERT_EQ(clientdb::fixture::MakeParamStore(path, c.rows), "");
        CClientDb store;
        ASSERT_TRUE(store.Open(path.string()));
        EXPECT_EQ(ReadApFteParam(store), c.flag) << c.rows.size();
    }
}
