#include "till_folder.h"

#include <cstdlib>
#include <filesystem>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "testkit/private_runtime.h"
#include "testkit/screen_shots.h"

namespace {

// The program's own runtime folder: the store lock its tests hold (one on
// purpose, behind another writer) is never met by suites running beside it.
testkit::PrivateRuntime g_runtime{"quicktill-run"};

}  // namespace

TillFolder::TillFolder() {
    setenv("SUITE_REGISTRY_ROOT", (dir.path() / "registry").c_str(), 1);
    (void)clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    CClientDb db;
    if (db.Open(dir.str() + "/client.db")) {
        clientdb::GoodsRecord g;
        g.ID = 0;
        g.GoodsID = "0";
        g.GoodsName = "金额商品";
        (void)db.InsertGoods(g);
    }
    dir.write("ShortcutRemark.dat", "100");
    std::filesystem::create_directories(dir.path() / "image");
    testkit::GradientPicture(260, 470, 0xFFF4F8FF, 0xFFD6E6FA).SavePng(dir.path() / "image" / "InputNum_bg.png");
    testkit::GradientPicture(810, 587, 0xFF2A6EBB, 0xFF0B2E59).SavePng(dir.path() / "image" / "quicktill.png");
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strRole = "收银员";
    ctx.m_strUserId = "demo";
    ctx.m_strSpare47 = "1";  // the agreement signed
    for (int i : {0, 1, 3, 6, 7}) ctx.m_bPayWay[i] = 1;
    ctx.m_bT0Enabled = 1;
    ctx.m_strT0Info[0] = "50000.00";
    ctx.m_strT0Info[1] = "31250.00";
    ctx.m_strT0Info[2] = "01";
    ctx.m_strT0FeeTip = "T+0 手续费 0.05%";
}
