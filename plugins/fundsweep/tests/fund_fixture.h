#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/host_context.h"
#include "base/public_data.h"
#include "delivered_db.h"
#include "sim/frontend_server.h"
#include "sim/fund_ledger.h"
#include "sim/fund_queries.h"
#include "testkit/temp_dir.h"

// A program folder with the delivered client.db, a front end serving the fund
// ledger and lists, and the host record pointing at both.
struct FundFixture : ::testing::Test {
    testkit::TempDir dir{"fundsweep"};
    sim::FrontEndServer fe;
    sim::FundLedger ledger{fe};
    sim::FundQueries lists{fe};
    HostContext ctx;

    FundFixture() {
        EXPECT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        std::filesystem::create_directories(dir.path() / "log");
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = fe.url();
        ctx.m_strMerchNo = "898440153990001";
        ctx.m_strInstNo = "00000000";
        ctx.m_strUserId = "cashier";
        g_pubdata = &ctx;
        ClearPublicData();
    }
    ~FundFixture() override { g_pubdata = nullptr; }

    // The userData-like object of the last request of that code.
    Json::Value LastRequest(const std::string& code) const {
        Json::Value last;
        for (const auto& r : fe.requests())
            if (r.transType == code) last = *sim::parseJson(r.message());
        return last;
    }
    std::size_t Count(const std::string& code) const { return fe.requestCount(code); }
    // The columns of the orders row of a number, "|"-joined; empty when absent.
    std::string OrderRow(const std::string& orderNo) const {
        sqlite3* db = nullptr;
        std::string row;
        if (sqlite3_open((dir.str() + "/client.db").c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db,
                               "select OrderType,PayState,CheckState,amount,mid,termid,TotalNum,OrderSrc,Currency "
                               "from orders where OrderNo=?",
                               -1, &st, nullptr);
            sqlite3_bind_text(st, 1, orderNo.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (!row.empty()) row += "\n";
                for (int i = 0; i < 9; ++i)
                    row += std::string(i ? "|" : "") + reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return row;
    }
    // Today's daily log.
    std::string Log() const {
        std::string all;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(dir.path() / "log", ec)) {
            std::ifstream in(f.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }
};
