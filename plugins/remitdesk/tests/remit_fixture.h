#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/host_context.h"
#include "base/public_data.h"
#include "delivered_db.h"
#include "remitdesk/local_data.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

// A program folder with the delivered client.db, a front end, and the host
// record pointing at both.
struct RemitFixture : ::testing::Test {
    testkit::TempDir dir{"remitdesk"};
    sim::FrontEndServer fe;
    HostContext ctx;

    RemitFixture() {
        EXPECT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = fe.url();
        ctx.m_strMerchNo = "898440153990001";
        ctx.m_strInstNo = "00000000";
        ctx.m_strUserId = "cashier";
        ctx.m_strTermNo = "10000001";
        g_pubdata = &ctx;
        ClearPublicData();
        remit::ClearRegionLists();
    }
    ~RemitFixture() override { g_pubdata = nullptr; }
    std::string db() const { return remit::ClientDbPath(ctx.m_strAppDir); }
    // Every daily log of the folder, joined.
    std::string LogText() const {
        std::string log;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(dir.path() / "log", ec)) {
            std::ifstream in(f.path(), std::ios::binary);
            log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return log;
    }
};
