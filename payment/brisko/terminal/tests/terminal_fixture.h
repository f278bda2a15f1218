/*
 * Gives each test an opened parameter store, a trade state that points at it and a TerminalLink
 * built on that state. A test maps a simulated device to a COM number through an environment
 * variable and then either lets the link search for it or calls openOn to start with an open port.
 * What the link did is read from the simulator's frames and, through param and logRows, from the
 * same database. The time scale set in SetUp is shared by the process, so TearDown puts it back.
 */
#pragma once
// A control's terminal link over a pseudo-terminal to the simulated terminal,
// with its store in a temporary folder; COM ports other than those a test maps
// do not exist.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostlink/ter_params.h"
#include "platform/text.h"
#include "sim/terminal_sim.h"
#include "terminal/terminal_link.h"
#include "testkit/temp_dir.h"
#include "txncore/local_param_db.h"

namespace brisko::test {

using Row = std::pair<std::string, std::string>;  // event, kind (GBK)
using Rows = std::vector<Row>;

// Log columns are UTF-8 and the tests compare GBK text. A NULL column becomes an empty string.
inline std::string gbk(const unsigned char* utf8) {
    return utf8 ? platform::Utf8ToGbk(reinterpret_cast<const char*>(utf8)).text : std::string();
}

// The link works on trade and trade points at db, so they are declared in that order and destroyed
// in reverse.
struct TerminalFixture : ::testing::Test {
    static constexpr int kPadPort = 5;
    testkit::TempDir dir{"brisko_terminal"};
    txncore::CLocalParamDb db{txncore::StoreForm::CashierControl};
    TradeState trade;
    std::unique_ptr<TerminalLink> link;
    std::vector<std::unique_ptr<testkit::ScopedEnv>> ports;

    void SetUp() override {
        SetTerminalTimeScale(0.01);
        ASSERT_EQ(db.Open((dir.path() / "brisko.sqlite").string()), 0);
        trade.store = &db;
        trade.WaitTimeout = 5000;
        for (int n = 1; n <= 99; ++n) mapPort(n, "");
        link = std::make_unique<TerminalLink>(trade);
    }
    void TearDown() override {
        link.reset();
        SetTerminalTimeScale(1.0);
    }

    // A later mapping of the same number takes over; the guards are kept until the fixture ends.
    void mapPort(int n, const std::string& device) {
        ports.push_back(std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), device));
    }

    // The link open on the pad as a successful search leaves it.
    void openOn(sim::TerminalSim& pad, int port = kPadPort) {
        mapPort(port, pad.devicePath());
        pad.setKeyMaterial(sim::Bytes{'1', '2', '3', '4', '5', '6', '7', '8'});  // the tag key's material: the terminal number
        link->sport = std::make_unique<padlink::CSerialPort>();
        ASSERT_EQ(link->sport->InitPort(nullptr, port, 9600, 'N', 8, 1, 1, 512), 1);
        ASSERT_EQ(link->sport->StartMonitoring(), 1);
        // Nine bytes, so the NUL is copied with the eight digits.
        std::memcpy(link->TerminalNoText, "12345678", 9);
        link->postype = 5;
    }

    // Reads through a read-only connection of its own, and returns no rows if the file or the
    // table cannot be read.
    Rows logRows() {
        Rows out;
        sqlite3* d = nullptr;
        if (sqlite3_open_v2((dir.path() / "brisko.sqlite").string().c_str(), &d, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(d, "SELECT event, Information FROM Log ORDER BY rowid;", -1, &s, nullptr) ==
                SQLITE_OK)
                while (sqlite3_step(s) == SQLITE_ROW)
                    out.emplace_back(gbk(sqlite3_column_text(s, 0)), gbk(sqlite3_column_text(s, 1)));
            sqlite3_finalize(s);
        }
        // Needed even after a failed open, since SQLite may still have handed out a handle.
        sqlite3_close(d);
        return out;
    }
    void clearLog() {
        sqlite3* d = nullptr;
        if (sqlite3_open((dir.path() / "brisko.sqlite").string().c_str(), &d) == SQLITE_OK)
            (void)sqlite3_exec(d, "DELETE FROM Log;", nullptr, nullptr, nullptr);
        sqlite3_close(d);
    }
    std::string param(const char* name) { return ReadTerParam(&db, name); }
};

inline sim::Bytes bytes(const std::string& s) {
    return sim::Bytes(s.begin(), s.end());
}

}  // namespace brisko::test
