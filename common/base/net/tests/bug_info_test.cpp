#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/host_context.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "platform/exit_process.h"
#include "platform/module.h"
#include "testkit/temp_dir.h"

namespace {

struct Row {
    std::string type, remark;
};

class BugRows : public ::testing::Test {
protected:
    void SetUp() override {
        host_.m_strAppDir = dir_.str() + "/";
        saved_ = g_pubdata;
        g_pubdata = &host_;
        CClientDb db;
        ASSERT_TRUE(db.Open(dbPath()));
        db.CreateTablesIfMissing("buginfo");
    }
    void TearDown() override {
        FlushBugInfo();
        g_pubdata = saved_;
    }
    std::string dbPath() const { return host_.m_strAppDir + "client.db"; }
    // The rows in the order they were stored.
    std::vector<Row> rows() const {
        CClientDb db;
        EXPECT_TRUE(db.Open(dbPath()));
        std::vector<Row> out;
        const int n = db.CountRows("buginfo");
        for (int i = 0; i < n; ++i) {
            std::string text;
            db.SelectRow("buginfo", text, i);
            Row r;
            for (const char* name : {"type=", "remark="}) {
                std::size_t at = text.find(name);
                if (at != 0) at = text.find(std::string("&") + name), at = at == std::string::npos ? at : at + 1;
                if (at == std::string::npos) continue;
                at += std::strlen(name);
                const std::string value = text.substr(at, text.find('&', at) - at);
                (name[0] == 't' ? r.type : r.remark) = value;
            }
            out.push_back(r);
        }
        return out;
    }
    // Each type's remarks must run 0, 1, 2... in stored order, `count` of them.
    static void expectInOrder(const std::vector<Row>& rows, const std::map<std::string, int>& counts) {
        std::map<std::string, int> next;
        for (const Row& r : rows) {
            ASSERT_EQ(r.remark, std::to_string(next[r.type])) << r.type;
            ++next[r.type];
        }
        for (const auto& [type, count] : counts) EXPECT_EQ(next[type], count) << type;
        EXPECT_EQ(next.size(), counts.size());
    }

    testkit::TempDir dir_{"bugrows"};
    HostContext host_;
    HostContext* saved_ = nullptr;
};

// Rows from several threads at once: none lost, each thread's in its order, all
// there once FlushBugInfo returns.
TEST_F(BugRows, ThreadsLoseNoRowAndKeepTheirOrder) {
    constexpr int kEach = 150;
    std::vector<std::thread> threads;
    for (const char* type : {"lgn", "bid", "fah", "T+0"})
        threads.emplace_back([type] {
            for (int i = 0; i < kEach; ++i) LogBugInfo(type, "rev", std::to_string(i));
        });
    for (auto& t : threads) t.join();
    FlushBugInfo();
    expectInOrder(rows(), {{"lgn", kEach}, {"bid", kEach}, {"fah", kEach}, {"T+0", kEach}});
}

// Rows logged under a hold wait (the holder commits alone), a flush still
// stores them, and the release lets the rest follow, all in their order.
TEST_F(BugRows, HeldRowsWaitForTheReleaseOrAFlushAndKeepTheirOrder) {
    {
        const BugInfoHold hold;
        for (int i = 0; i < 3; ++i) LogBugInfo("ct0", "send", std::to_string(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(rows().empty()) << "stored while held";
        FlushBugInfo();
        expectInOrder(rows(), {{"ct0", 3}});
        for (int i = 3; i < 6; ++i) LogBugInfo("ct0", "rev", std::to_string(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(rows().size(), 3u) << "stored while held";
    }
    for (int i = 6; i < 8; ++i) LogBugInfo("ct0", "rev", std::to_string(i));
    FlushBugInfo();
    expectInOrder(rows(), {{"ct0", 8}});
}

// Programs that end without a flush still store every row, however they end,
// while other programs write the same file.
TEST_F(BugRows, RowsQueuedAtTheEndOfAProgramAreStored) {
    constexpr int kEach = 200;
    const std::string helper = "'" + std::string(SUITE_TEST_DIR) + "/net_bug_row_writer' '" + host_.m_strAppDir + "' ";
    const auto script = dir_.write(
        "run.sh", helper + "ret " + std::to_string(kEach) + " return & a=$!\n" + helper + "ext " +
                      std::to_string(kEach) + " exit & b=$!\n" + helper + "epr " + std::to_string(kEach) +
                      " ExitProcess & c=$!\nwait $a && wait $b && wait $c\n");
    for (int i = 0; i < kEach; ++i) LogBugInfo("own", "send", std::to_string(i));
    ASSERT_EQ(std::system(("bash '" + script.string() + "'").c_str()), 0);
    FlushBugInfo();
    expectInOrder(rows(), {{"ret", kEach}, {"ext", kEach}, {"epr", kEach}, {"own", kEach}});
}

// A library's first row stored while the library unloads (its writer thread
// starts late): the unload ends, the row is there.
TEST_F(BugRows, ALibraryUnloadsWhileItsWriterFirstStores) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer a freed library stays loaded (platform::Module): no unload to race";
#endif
    platform::Module library;
    ASSERT_EQ(library.Load(SUITE_TEST_DIR "/net_bug_row_module.so"), platform::ModuleError::Ok) << library.lastError();
    library.FindAs<void (*)(const char*)>("BugRowsLogAtUnload")(host_.m_strAppDir.c_str());
    std::promise<void> unloaded;
    std::thread unload([&] {
        library.Free();
        unloaded.set_value();
    });
    if (unloaded.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the unload waits for its own row writer";
        std::_Exit(1);  // the loader's lock is held for ever: no orderly end
    }
    unload.join();
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, "unl");
}

// A freed library's row writer leaves no exit hook behind that would call into
// its unmapped code: ExitProcess afterwards ends with its status.
TEST_F(BugRows, ExitProcessAfterALibraryWithItsWriterIsFreed) {
    const std::string dir = host_.m_strAppDir;
    EXPECT_EXIT(
        {
            platform::Module library;
            if (library.Load(SUITE_TEST_DIR "/net_bug_row_module.so") != platform::ModuleError::Ok) std::_Exit(9);
            library.FindAs<void (*)(const char*)>("BugRowsLogNow")(dir.c_str());
            library.Free();
            platform::ExitProcess(3);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
