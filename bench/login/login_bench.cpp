// From the login button to the closed start window, against the front-end
// simulator. Each simulated exchange takes a fixed server time; what the
// program adds to their sum is its own share of the wall time.
#include <benchmark/benchmark.h>

#include "platform/file_sync.h"
#include "sync_count.h"

#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/module_dir.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "shell/indexconsolddlg.h"
#include "shell/login_seams.h"
#include "shell/start_window.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class BenchStart : public ui::Dialog, public IStartWindow {
public:
    BenchStart() {
        SetTemplate("shopdesk", ui::WS_POPUP, {800, 599});
        g_pStartWnd = this;
    }
    ~BenchStart() override { g_pStartWnd = nullptr; }
    void CloseAfterLogin() override { closed = true; }
    std::string UrlText(int) const override { return {}; }
    CIndexconsolddlg page;
    bool closed = false;

protected:
    bool OnInitDialog() override {
        page.CreatePage(this);
        page.ShowWindow(ui::SW_SHOW);
        return true;
    }
};

std::string encryptedWorkingKey() {
    namespace c = sim::cipher;
    const auto key = *c::fromHex(sim::DemoAccount::kLoginMasterKey);
    return c::toHex(*c::tripleDesEcb(key, *c::fromHex(sim::DemoAccount::kLoginWorkingKey), true));
}

}  // namespace

// state.range(0): the server time of each exchange in milliseconds.
static void BM_LoginClickToSignedIn(benchmark::State& state) {
    const std::chrono::milliseconds kServerTime(state.range(0));
    sim::FrontEndServer fe;
    for (const char* code : {"8011", "7019", "7026", "1013", "7025", "1009", "memberInterface/getPhone"})
        fe.script(code, sim::Delay{kServerTime});
    testkit::TempDir dir("login-bench");
    for (const char* sub : {"image", "log", "lua", "Lua", "config"}) fs::create_directories(dir.path() / sub);
    fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "resources/Lua/validation.lua",
                  dir.path() / "Lua/validation.lua");
    (void)clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    {
        CClientDb db;  // a goods table with a row: no goods download after the login
        db.Open(dir.str() + "/client.db");
        sqlite3_exec(db.handle(), "insert into goodsdata(ID) values(1)", nullptr, nullptr, nullptr);
    }
    (void)clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", {{"CYTerminal", ""}});
    dir.write("config/config.ini", std::string("1:") + sim::DemoAccount::kMerchNo +
                                       "\r\n2:12345678\r\n3:" + sim::DemoAccount::kClientId +
                                       "\r\n4:" + encryptedWorkingKey() + "\r\n");
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Info>\n<VERIFYED>1</VERIFYED>\n</Info>\n");
    HostContext host;
    host.m_strAppDir = dir.str() + "/";
    host.m_strUrl = host.m_strDownUrl = fe.url();
    host.m_strStoredvalueUrl = fe.baseUrl() + "/";
    g_pubdata = &host;
    SetModuleDirOverride(dir.str());
    GetLoginSeams().isBound = [] { return true; };
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDYES; });
    double own = 0, wall = 0, posted = 0;
    std::vector<std::pair<std::string, std::string>> waitedRequests;  // address and body
    const std::uint64_t syncs = benchsyncs::Syncs();
    for (auto _ : state) {
        BenchStart start;
        start.CreateModeless();
        start.page.GetDlgItem(CIndexconsolddlg::kUser)->SetWindowText("operator1");
        start.page.GetDlgItem(CIndexconsolddlg::kPassword)->SetWindowText(sim::DemoAccount::kPassword);
        fe.clearRequests();
        const auto t0 = std::chrono::steady_clock::now();
        start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
        start.page.WaitForExchange(60s);
        const auto t1 = std::chrono::steady_clock::now();
        if (!start.closed) state.SkipWithError("not signed in");
        // The report 1009 runs beside the sign-in: only the exchanges it waits for count.
        std::size_t waited = 0;
        const auto requests = fe.requests();
        for (const auto& r : requests) waited += r.transType != "1009";
        const double w = std::chrono::duration<double, std::milli>(t1 - t0).count();
        wall += w;
        own += w - double(waited) * std::chrono::duration<double, std::milli>(kServerTime).count();
        start.DestroyWindow();
        for (const auto& r : requests)
            if (r.transType != "1009") waitedRequests.push_back({fe.baseUrl() + r.path, r.body});
    }
    // The waited exchanges' bodies posted again, one after the other, once the
    // log-ins are over: the exchanges' own time with the transport, as the
    // binding's bench counts it.
    for (const auto& [url, body] : waitedRequests) {
        std::string reply;
        char error[kHttpErrorTextSize] = {};
        const auto p0 = std::chrono::steady_clock::now();
        HttpPostJson(url, body, reply, error, 10);
        posted += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p0).count();
    }
    state.counters["own_ms"] = benchmark::Counter(own, benchmark::Counter::kAvgIterations);
    state.counters["own_share_pct"] = 100.0 * own / wall;
    state.counters["own_share_of_posts_pct"] = 100.0 * (wall - posted) / wall;
    FlushBugInfo();  // the diagnostic rows, before the folder goes
    platform::reg::FlushKeys();
    state.counters["syncs_per_login"] = double(benchsyncs::Syncs() - syncs) / double(state.iterations());
    ui::SetMessageBoxHook(nullptr);
    GetLoginSeams() = LoginSeams{};
    g_pubdata = nullptr;
}
BENCHMARK(BM_LoginClickToSignedIn)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(10);
