// The message windows' costs: a page of a list of 1,000 notices shown again,
// the first 400 to the message window shown, and a notice's detail opened to
// its page loaded from the portal simulator.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "alertwindow/alertwindow_dlg.h"
#include "alertwindow/mainwindow_dlg.h"
#include "alertwindow/notice_dialogs.h"
#include "base/module_dir.h"
#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "sim/portal_server.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
namespace ui = platform::ui;

namespace {

void AddNews(CalertwindowDlg& dlg, int n) {
    for (int i = 1; i <= n; ++i) {
        NoticeRecord r;
        r.Id = std::to_string(i);
        r.Type = "2";
        r.Title = "岚帆台服务公告第" + std::to_string(i) + "号";
        r.Abstractcontent = std::string(200, 'a');
        r.Content = std::string(2000, 'c');
        r.SendDate = "2026-12-27 08:00:00";
        (void)dlg.store().Append(r);
    }
}

struct Program {
    testkit::TempDir dir{"messagebench"};
    Program() {
        ui::InitUi();
        SetModuleDirOverride(dir.str());
    }
    ~Program() { SetModuleDirOverride(""); }
};

void PageOfThousandShownAgain(benchmark::State& state) {
    Program p;
    CalertwindowDlg dlg(0, p.dir.str());
    dlg.CreateModeless();
    AddNews(dlg, 1000);
    dlg.SendMessage(WM_NOTIFIER, 400, 0);
    CTelmsgtabledlg& news = dlg.messageWindow()->Page(1);
    int page = 1;
    for (auto _ : state) {
        news.ShowPage(2, page);
        page = page % 80 + 1;
    }
    dlg.DestroyWindow();
}
BENCHMARK(PageOfThousandShownAgain)->Unit(benchmark::kMillisecond)->Iterations(50);

void FirstShowOfTheMessageWindow(benchmark::State& state) {
    Program p;
    for (auto _ : state) {
        state.PauseTiming();
        auto dlg = std::make_unique<CalertwindowDlg>(0, p.dir.str());
        dlg->CreateModeless();
        AddNews(*dlg, 100);
        state.ResumeTiming();
        dlg->SendMessage(WM_NOTIFIER, 400, 0);
        ui::PumpMessagesUntil([&] { return dlg->messageWindow()->IsWindowVisible(); }, 5s);
        state.PauseTiming();
        dlg->DestroyWindow();
        dlg.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstShowOfTheMessageWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void DetailOpenedToPageLoaded(benchmark::State& state) {
    Program p;
    sim::PortalServer portal;
    portal.page("PCviewinfo.jsp", "<html><body><h3>系统升级公告</h3><p>" + std::string(4000, 'x') + "</p></body></html>");
    p.dir.write("config.xml", "<Info><formslogin>" + portal.baseUrl() + "</formslogin></Info>");
    CalertwindowDlg dlg(0, p.dir.str());
    bool loaded = false;
    dlg.runDialog = [&](ui::Dialog& d) {
        d.CreateModeless();
        d.ShowWindow(ui::SW_SHOW);
        auto& detail = static_cast<CDetatiledmsgdlg&>(d);
        loaded = ui::PumpMessagesUntil([&] { return detail.page().browser().LoadedCount() > 0; }, 10s);
        d.DestroyWindow();
    };
    dlg.CreateModeless();
    AddNews(dlg, 1);
    for (auto _ : state) {
        dlg.OpenNotice(2, "1");
        if (!loaded) state.SkipWithError("the page did not load");
    }
    dlg.DestroyWindow();
}
BENCHMARK(DetailOpenedToPageLoaded)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
