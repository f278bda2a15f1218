/*
 * Checks the paging rules and the search filter with no window involved. The paging tests feed
 * page numbers, counts and typed text to pure functions and compare the answers with small tables.
 * The search test fills a temporary client.db with 25 orders, then turns search inputs into one
 * shared condition and counts the rows it matches. Its steps depend on their order, because an
 * input that is not accepted leaves the previous condition in force.
 */
#include <gtest/gtest.h>

#include "clientdb/client_db.h"
#include "procureledger/procure_download.h"
#include "procureledger/procure_paging.h"
#include "sim/procurement_book.h"
#include "testkit/temp_dir.h"

using procure::SearchOutcome;

TEST(ProcurePaging, ButtonsFollowThePage) {
    const struct {
        int page, count;
        bool firstPrev, nextLast, go;
    } cases[] = {
        {1, 0, false, false, false}, {1, 1, false, false, false}, {1, 3, false, true, true},
        {2, 3, true, true, true},    {3, 3, true, false, true},
    };
    // On page 1 of 3 only the forward buttons and go are enabled. With a count of 0 or 1 nothing
    // is, as there is no other page to reach.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "/" << c.count);
        const procure::PagingButtons b = procure::EnabledButtons(c.page, c.count);
        EXPECT_EQ(b.firstPrev, c.firstPrev);
        EXPECT_EQ(b.nextLast, c.nextLast);
        EXPECT_EQ(b.go, c.go);
    }
    EXPECT_EQ(procure::PageCount(0), 0);
    // Ten rows make a page and a rest takes one more: 25 rows give 3 pages, and 30 give exactly 3.
    EXPECT_EQ(procure::PageCount(25), 3);
    EXPECT_EQ(procure::PageCount(30), 3);
}

TEST(ProcurePaging, GoOnlyToAnotherExistingPage) {
    const struct {
        const char* text;
        bool load, label;
        int page;
    } cases[] = {
        {" 2 ", true, true, 2}, {"3", true, true, 3}, {"4", false, false, 0},  // above the count
        {"1", false, false, 0},                                               // the current page
        {"0", false, true, 0},                                                // label only
        {"", false, false, 0},  {"  ", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const procure::GoStep s = procure::EvaluateGo(c.text, 1, 3);
        EXPECT_EQ(s.load, c.load);
        EXPECT_EQ(s.label, c.label);
        // The page number only has a meaning when a load follows, so refused texts leave it
        // unchecked.
        if (c.load) {
            EXPECT_EQ(s.page, c.page);
        }
    }
}

TEST(ProcureSearch, FiltersAreBoundValues) {
    testkit::TempDir dir{"procure"};
    CClientDb db;
    ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
    db.CreateTablesIfMissing("bhxorderinfo");
    for (long i = 1; i <= 25; ++i) {
        clientdb::ProcureOrderRecord o = procure::MapOrderEntry(sim::procurementOrder(i));
        if (i == 7) o.cgsname = "O'Neil采购";
        if (i <= 3) o.orderstatues = "1";
        ASSERT_EQ(db.SaveProcureOrder(o), 0);
    }
    // Lives across the calls below, so a Kept, BadRange or NoSelection answer can be seen in the
    // unchanged row count.
    clientdb::sql::Condition filter;
    const auto count = [&](const procure::SearchInput& in) {
        const SearchOutcome o = procure::BuildSearchFilter(in, filter);
        return std::make_pair(o, db.CountRows("bhxorderinfo", filter));
    };
    EXPECT_EQ(count({"CaigsName", "'Neil", "", "", ""}), std::make_pair(SearchOutcome::Changed, 1));
    EXPECT_EQ(count({"OrderNo", "", "", "", ""}), std::make_pair(SearchOutcome::Kept, 1)) << "keeps the filter";
    // The text matches as a part of the number: BHX100010 to BHX100019 contain it, ten orders.
    EXPECT_EQ(count({"OrderNo", "BHX10001", "", "", ""}), std::make_pair(SearchOutcome::Changed, 10));
    EXPECT_EQ(count({"OrderStatus", "", "1", "", ""}), std::make_pair(SearchOutcome::Changed, 3));
    // Orders 1 to 25 fall on 2026-01-02 .. 2026-01-26, one a day.
    EXPECT_EQ(count({"OrderTime", "", "", "2026-01-05", "2026-01-07"}), std::make_pair(SearchOutcome::Changed, 3));
    // The start lies after the end, so the 3 is still the count of the range before.
    EXPECT_EQ(count({"OrderTime", "", "", "2026-01-08", "2026-01-07"}), std::make_pair(SearchOutcome::BadRange, 3));
    EXPECT_EQ(count({"AllOrder", "", "", "", ""}), std::make_pair(SearchOutcome::Changed, 25));
    EXPECT_EQ(count({"", "x", "", "", ""}), std::make_pair(SearchOutcome::NoSelection, 25));
}
