// The network and terminal checks and the T+0 refresh against the stand-in core.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/lookup_lists.h"
#include "clientdb/client_db.h"
#include "store_rows.h"
#include "delivered_db.h"
#include "commonui/waitfor_dlg.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "quicktill_kit/cashier_checks.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Core {
    testkit::TempDir dir{"tillchecks"};
    sim::StubTxnCore stub{dir.path()};
    platform::Module module;
    explicit Core(bool withDoCheck = true) {
        if (!withDoCheck)
            fs::copy_file(STUB_TXNCORE_NODOCHECK, dir.path() / "txncore.so", fs::copy_options::overwrite_existing);
        EXPECT_EQ(module.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok) << module.lastError();
    }
    std::string Names() const {
        std::string out;
        for (const auto& c : stub.Calls()) out += c.exportName + " ";
        return out;
    }
};

struct Target {
    std::atomic<std::uint8_t> network{7}, terminal{7};
    std::vector<std::string> pictures;
    CashierCheckTarget t;
    Target(void* library, bool sibling) {
        t.paymentLibrary = library;
        t.programDir = "/prog/";
        t.siblingProduct = sibling;
        t.networkFlag = &network;
        t.terminalFlag = &terminal;
        t.showPicture = [this](const std::string& p) { pictures.push_back(p); };
        t.settleMs = 0;
    }
};

}  // namespace

TEST(CashierChecks, PicturesAndFlagsFollowTheCoresAnswer) {
    const struct {
        bool network;
        const char* answer;
        const char* picture;
        std::uint8_t flag;
    } cases[] = {
        {true, "1", "/prog/image/network.png", 1},
        {true, "0", "/prog/image/networkno.png", 0},
        {false, "1", "/prog/image/pos.png", 1},
        {false, "2", "/prog/image/posno.png", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        Core core;
        core.stub.Script("do_Check", 0, c.answer);
        Target t(core.module.handle(), false);
        EXPECT_EQ(c.network ? CheckNetworkState(t.t) : CheckTerminalState(t.t), 1);
        EXPECT_EQ(t.pictures, std::vector<std::string>{c.picture});
        EXPECT_EQ((c.network ? t.network : t.terminal).load(), c.flag);
        EXPECT_EQ((c.network ? t.terminal : t.network).load(), 7);
        ASSERT_EQ(core.stub.Calls("do_Check").size(), 1u);
        EXPECT_EQ(core.stub.Calls("do_Check")[0].args, c.network ? "网络" : "TELLIX机");
    }
}

// The keep-alive is held off around the terminal check only for the sibling
// product, and started again even when do_Check is missing; the wait dialog
// is closed on every path (a dialog closed before it shows ends at once).
TEST(CashierChecks, KeepAliveBalancedAndWaitDialogClosedOnEveryPath) {
    platform::ui::InitUi();
    {
        Core core;
        core.stub.Script("do_Check", 0, "1");
        Target t(core.module.handle(), true);
        CWaitfordlg wait;
        t.t.wait = &wait;
        EXPECT_EQ(CheckTerminalState(t.t), 1);
        wait.DoModal();
        EXPECT_EQ(core.Names(), "StopLitAliv do_Check StartLitAliv ");
    }
    {
        Core core(false);
        Target t(core.module.handle(), true);
        CWaitfordlg wait;
        t.t.wait = &wait;
        EXPECT_EQ(CheckTerminalState(t.t), -1);
        wait.DoModal();
        EXPECT_EQ(core.Names(), "StopLitAliv StartLitAliv ");
        EXPECT_TRUE(t.pictures.empty());
        EXPECT_EQ(t.terminal.load(), 7);
    }
    {
        Core core(false);
        Target t(core.module.handle(), true);
        CWaitfordlg wait;
        t.t.wait = &wait;
        EXPECT_EQ(CheckNetworkState(t.t), 1);
        wait.DoModal();
        EXPECT_EQ(core.Names(), "");
        EXPECT_EQ(t.network.load(), 7);
    }
    {
        Core core;
        core.stub.Script("do_Check", 0, "1");
        Target t(core.module.handle(), false);
        EXPECT_EQ(CheckTerminalState(t.t), 1);
        EXPECT_EQ(core.Names(), "do_Check ");
    }
}

TEST(T0Refresh, TheAnswerTableIntoTheHostRecord) {
    const std::string answer = std::string("0") + "000000012345" + "000000000100" + "004" + "ABCD" + "02" + "003" +
                               "tip" + "17";
    Core core;
    HostContext host;
    host.m_bT0Enabled = 1;
    host.m_strMerchNo = "M1";
    host.m_strTerminal = "T1";
    host.m_strUrl = "http://fe/";
    host.m_strT0Info[0] = "kept";
    // Not asked while T+0 is off or without a terminal number.
    HostContext off = host;
    off.m_bT0Enabled = 0;
    EXPECT_EQ(RefreshT0Info(off, core.module.handle(), "1.00"), 1);
    HostContext noTerminal = host;
    noTerminal.m_strTerminal.clear();
    EXPECT_EQ(RefreshT0Info(noTerminal, core.module.handle(), "1.00"), 1);
    EXPECT_EQ(RefreshT0Info(host, nullptr, "1.00"), 1);
    EXPECT_TRUE(core.stub.Calls().empty());
    // A refusal and an answer cut short change nothing.
    core.stub.Script("do_T0Query", 5, answer);
    core.stub.Script("do_T0Query", 0, answer.substr(0, 40));
    core.stub.Script("do_T0Query", 0, answer);
    EXPECT_EQ(RefreshT0Info(host, core.module.handle(), "12.50"), 1);
    EXPECT_EQ(RefreshT0Info(host, core.module.handle(), "12.50"), 1);
    EXPECT_EQ(host.m_strT0Info[0], "kept");
    EXPECT_EQ(host.m_bT0Enabled, 1);
    EXPECT_EQ(RefreshT0Info(host, core.module.handle(), "12.50"), 0);
    EXPECT_EQ(host.m_bT0Enabled, 0) << "flag '0' turns T+0 off";
    EXPECT_EQ(host.m_strT0Info[0], "123.45");
    EXPECT_EQ(host.m_strT0Info[1], "1.00");
    EXPECT_EQ(host.m_strT0Info[2], "02");
    EXPECT_EQ(host.m_strT0Info[3], "004");
    EXPECT_EQ(host.m_strT0Info[4], "ABCD");
    EXPECT_EQ(host.m_strT0Info[5], "003");
    EXPECT_EQ(host.m_strT0FeeTip, "tip");
    EXPECT_EQ(host.m_strT0Channel, "17");
    EXPECT_EQ(core.stub.Calls("do_T0Query")[0].args, "M1|T1|12.50|http://fe/");
}

TEST(UrlList, RowsOfUrlInfoTrimmedAndReplacingTheList) {
    testkit::TempDir dir("tillurls");
    const fs::path db = dir.path() / "client.db";
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(db), "");
    StoreRows(db.string(), "insert into UrlInfo values(46, '  http://service/ \r\n')");
    PageAddressTable().push_back({9, "old"});
    LoadUrlInfo(dir.path().string() + "/");
    ASSERT_EQ(PageAddressTable().size(), 3u);
    EXPECT_EQ(PageAddressTable()[0].number, 1);
    EXPECT_EQ(PageAddressTable()[2].number, 46);
    EXPECT_EQ(PageAddressTable()[2].text, "http://service/");
    LoadUrlInfo(dir.path().string() + "/missing/");
    EXPECT_TRUE(PageAddressTable().empty());
}
