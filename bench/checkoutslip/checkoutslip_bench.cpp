#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "base/host_context.h"
#include "base/order_row_text.h"
#include "checkoutslip/certain_pay_dlg.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/pay_form.h"
#include "checkoutslip/qr_image.h"
#include "checkoutslip/qr_pay_dlg.h"
#include "platform/ui/dc.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/event.h"
#include "platform/module.h"
#include "platform/named_mutex.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "sim/frontend_server.h"
#include "sim/qr_wallet.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Folder {
    testkit::TempDir dir{"checkoutslip-bench"};
    HostContext ctx;
    Folder() {
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        std::filesystem::create_directories(dir.path() / "log");
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strMerIsMerchFee = "1";
        ctx.m_strSpare47 = "1";
        ctx.m_strTermNo = "12345678";
        CClientDb db;
        db.Open(ctx.m_strAppDir + "client.db");
        db.SetPayExists("BankPay", "1");
        db.SetPayExists("CashPay", "1");
    }
    std::string store() const { return ctx.m_strAppDir + "client.db"; }
};

std::string Row() {
    clientdb::OfflineOrderHead h;
    h.amount = "35.00";
    h.OrderSrc = "C";
    return WriteOrderRowText(h);
}

void FillCart(const std::string& store, int lines) {
    CClientDb db;
    db.Open(store);
    StoreBatch batch(db);
    db.ClearTempGoods();  // the cashier empties the cart for each order
    for (int i = 0; i < lines; ++i) {
        clientdb::TempGoodsLine g;
        g.OrderNo = "0";
        g.ID = i + 1;
        g.GoodsID = "G" + std::to_string(i);
        g.GoodsName = "商品";
        g.num = "1";
        g.PrePrice = g.Subtotal = "1.00";
        db.InsertTempGoods(g);
    }
    (void)batch.Commit();
}

// Another process of the user takes the store mutex over and over (2 ms held,
// 2 ms free), as a second program writing diagnostic rows would.
class MutexHolder {
public:
    MutexHolder() {
        pid_ = fork();
        if (pid_ == 0) {
            platform::NamedMutex m("buginfo");
            for (;;) {
                if (m.Wait(std::chrono::milliseconds(1000)) == platform::WaitResult::Signaled) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    m.Release();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }
    ~MutexHolder() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

void RecordOrder(benchmark::State& state, bool contended) {
    Folder f;
    std::unique_ptr<MutexHolder> holder;
    if (contended) holder = std::make_unique<MutexHolder>();
    const std::string row = Row();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillCart(f.store(), int(state.range(0)));
        const std::string orderNo = "P" + std::to_string(++n);
        state.ResumeTiming();
        if (!StoreNewOrder(f.store(), row, orderNo, "N")) state.SkipWithError("not stored");
    }
    state.counters["lines"] = double(state.range(0));
}

void BM_RecordOrder(benchmark::State& state) {
    RecordOrder(state, false);
}
BENCHMARK(BM_RecordOrder)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RecordOrderWhileAnotherProcessTakesBuginfo(benchmark::State& state) {
    RecordOrder(state, true);
}
BENCHMARK(BM_RecordOrderWhileAnotherProcessTakesBuginfo)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

// ShowPayForm's steps up to the form's first paint (the stand-in core answers
// every export at once).
void BM_OpenFormToFirstPaint(benchmark::State& state) {
    platform::ui::InitUi();
    Folder f;
    sim::StubTxnCore stub(f.dir.path());
    platform::Module core;
    (void)core.Load(f.dir.path() / "txncore.so");
    platform::ui::SetMessageBoxHook([](const platform::ui::MessageBoxCall&) { return platform::ui::IDOK; });
    for (auto _ : state) {
        ResetParams();
        Params().paymentLibrary = core.handle();
        Params().entryCodeText = "1";
        Params().totalAmount = Params().subtotal = "35.00";
        const auto t0 = Clock::now();
        double ms = 0;
        SetPayFormOpenedHook([&](CCertainPayDlg& form) {
            form.UpdateWindow();
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            form.SendMessage(WM_PAYFORM_CLOSE);
        });
        RunPayForm(0, &f.ctx, nullptr);
        state.SetIterationTime(ms / 1000.0);
    }
    SetPayFormOpenedHook({});
    platform::ui::SetMessageBoxHook({});
}
BENCHMARK(BM_OpenFormToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A pay press while the T+0 query takes 500 ms: the page repaints at once,
// the notice follows when the answer is there.
void BM_PayPressWithSlowT0(benchmark::State& state) {
    platform::ui::InitUi();
    Folder f;
    f.ctx.m_bT0Enabled = 1;
    platform::Module slow;
    (void)slow.Load(SLOW_T0_LIBRARY);
    platform::Event terminal(platform::Event::Reset::Manual, true);
    double paintMs = 0, noticeMs = 0;
    Clock::time_point pressed;
    platform::ui::SetMessageBoxHook([&](const platform::ui::MessageBoxCall& c) {
        if (c.text == "abc") noticeMs = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        return platform::ui::IDCANCEL;  // cancelling the notice ends the form
    });
    for (auto _ : state) {
        ResetParams();
        Params().paymentLibrary = slow.handle();
        Params().terminalEvent = &terminal;
        Params().entryCodeText = "1";
        Params().totalAmount = Params().subtotal = "35.00";
        SetPayFormOpenedHook([&](CCertainPayDlg& form) {
            CPayPage* bank = form.PageOf(kPageBank);
            pressed = Clock::now();
            bank->SendMessage(platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
            bank->Invalidate();
            bank->UpdateWindow();
            paintMs = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        });
        RunPayForm(0, &f.ctx, nullptr);
        state.SetIterationTime(paintMs / 1000.0);
    }
    state.counters["paint_ms"] = paintMs;
    state.counters["notice_ms"] = noticeMs;
    SetPayFormOpenedHook({});
    platform::ui::SetMessageBoxHook({});
}
BENCHMARK(BM_PayPressWithSlowT0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Making the QR code of a signing address and drawing it into its 230-pixel square.
void BM_MakeAndDrawQrCode(benchmark::State& state) {
    platform::ui::InitUi();
    const std::string address =
        "https://web.example/clientSignUpload/upload.action?UserName=op1&CYMerchNo=898000000000001&Flag=11";
    platform::ui::MemoryDc dc(230, 230);
    for (auto _ : state) {
        const platform::ui::Image qr = MakeQrImage(address);
        if (qr.IsNull()) state.SkipWithError("no code");
        const int scale = 230 / (qr.GetWidth() + 8);
        dc.DrawImage(qr, platform::ui::Rect{0, 0, qr.GetWidth() * scale, qr.GetWidth() * scale});
        benchmark::DoNotOptimize(dc.GetPixel(5, 5));
    }
}
BENCHMARK(BM_MakeAndDrawQrCode)->Unit(benchmark::kMicrosecond);

// The pay page's code: level H, 4 pixels a module, drawn into its picture.
void BM_MakeAndDrawPayPageQrCode(benchmark::State& state) {
    platform::ui::InitUi();
    const std::string url = "weixin://wxpay/bizpayurl?pr=Ab3dE6gHiJkLmN0pQrStUvWxYz0123456789";
    platform::ui::MemoryDc dc(170, 170);
    for (auto _ : state) {
        const platform::ui::Image qr = MakeQrImage(url, QrLevel::High, 4);
        if (qr.IsNull()) state.SkipWithError("no code");
        const int side = std::min(qr.GetWidth(), 150);
        dc.DrawImage(qr, platform::ui::Rect{10, 10, 10 + side, 10 + side});
        benchmark::DoNotOptimize(dc.GetPixel(12, 12));
    }
}
BENCHMARK(BM_MakeAndDrawPayPageQrCode)->Unit(benchmark::kMicrosecond);

// An open WeChat page with its code shown and the countdown running: the
// process's CPU time over 3 s of its message loop, in percent of one core.
void BM_QrPageIdleCpuWhilePolling(benchmark::State& state) {
    platform::ui::InitUi();
    Folder f;
    sim::StubTxnCore stub(f.dir.path());
    platform::Module core;
    (void)core.Load(f.dir.path() / "txncore.so");
    sim::FrontEndServer fe;
    f.ctx.m_strUrl = fe.url();
    f.ctx.m_strMerchNo = "898000000000001";
    fe.script("8014", sim::Reply{R"({"RetCode":"00","ContractData":[{"Status":"1"}]})"});
    std::vector<std::string> fields(11);
    fields[0] = "00", fields[10] = "weixin://wxpay/bizpayurl?pr=Ab3dE6g";
    fe.script("wx001", sim::ReplyWith{sim::QrWalletReply(sim::QrWalletScript(fields))});
    {
        CClientDb db;
        db.Open(f.store());
        db.SetPayExists("WeiXinPay", "1");
        db.UpdateField("PayCount", "Count", "9", clientdb::sql::Condition::Eq("PayID", "WeiXinPay"));
    }
    platform::ui::SetMessageBoxHook([](const platform::ui::MessageBoxCall&) { return platform::ui::IDOK; });
    double percent = 0;
    for (auto _ : state) {
        ResetParams();
        Params().paymentLibrary = core.handle();
        Params().entryCodeText = "1";
        Params().totalAmount = Params().subtotal = "1.00";
        Params().orderRow = Row();
        Params().orderMessage = R"({"AppHead":{"TransType":"1001"},"GoodsData":{"TotalPrice":"000000000100"}})";
        rusage before{}, after{};
        Clock::time_point t0 = Clock::now();
        std::thread closer;
        SetPayFormOpenedHook([&](CCertainPayDlg& form) {
            auto* page = static_cast<CQrPayPage*>(form.PageOf(kPageWeChat));
            if (!page) {
                state.SkipWithError("no WeChat tab");
                form.SendMessage(WM_PAYFORM_CLOSE);
                return;
            }
            page->SendMessage(platform::ui::WM_COMMAND, CQrPayPage::kPay, 0);
            (void)platform::ui::PumpMessagesUntil([&] { return page->timerRunning() && !page->workerRunning(); },
                                                  std::chrono::seconds(10));
            // The form's own modal loop runs the page from here; a thread ends it after 3 s.
            getrusage(RUSAGE_SELF, &before);
            t0 = Clock::now();
            closer = std::thread([&form] {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                form.PostMessage(WM_PAYFORM_CLOSE, 0, 0);
            });
        });
        RunPayForm(0, &f.ctx, nullptr);
        getrusage(RUSAGE_SELF, &after);
        if (closer.joinable()) closer.join();
        auto us = [](const rusage& r) {
            return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e6 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
        };
        const double wall = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        percent = 100.0 * (us(after) - us(before)) / wall;
    }
    state.counters["cpu_percent"] = percent;
    SetPayFormOpenedHook({});
    platform::ui::SetMessageBoxHook({});
}
BENCHMARK(BM_QrPageIdleCpuWhilePolling)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
