// quicktill_screens [folder]: the quick cashier window normal and maximised
// with rows and the T+0 labels, its multi-line tip, the shortcut settings,
// the T+0 picture window, the wait dialog, the cash, quick-pay and bank-card
// dialogs idle, failed and paid (the bank card paying too), the stored-value
// frame in both modes with its balance and points pages and a QR page in
// its frame, into build/screens.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "quicktill/shortcut_dlg.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_state.h"
#include "commonui/waitfor_dlg.h"
#include "platform/event.h"
#include "platform/module.h"
#include "quicktill/cash_pay_dlg.h"
#include "quicktill/bankpay_dlg.h"
#include "quicktill/quick_pay_dlg.h"
#include "quicktill/stored_value_frame.h"
#include "quicktill/wallet_frame.h"
#include "delivered_db.h"
#include "quicktill_kit/order_builder.h"
#include "quicktill_kit/trans_pic_dlg.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "base/order_row_text.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"
#include "till_folder.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// A pay dialog shown idle, then after one press (failed or paid as the
// simulators are scripted), each a picture.
template <class Dialog>
void PayShots(testkit::ScreenShots& shots, TillFolder& folder, const std::string& name, const std::string& state,
              bool idle, const std::function<void(Dialog&, const BuiltOrder&)>& before = {},
              const std::function<void(Dialog&)>& whilePaying = {}) {
    OrderInput in;
    in.rows = {{"12.50", "1", "12.50"}};
    in.total = "12.50";
    in.goodsId = "0";
    in.goodsName = "金额商品";
    in.merchantNo = folder.ctx.m_strMerchNo;
    in.userId = folder.ctx.m_strUserId;
    in.now = NowLocal();
    BuiltOrder order;
    BuildOrderTexts(in, order);
    (void)StoreOrderScratch(folder.ctx.m_strAppDir, order);
    Dialog dlg(nullptr);
    dlg.SetAmountText("12.50");
    dlg.SetOrderInsertHead(WriteOrderRowText(order.head));
    dlg.SetOrderRequest(order.orderJson);
    if (before) before(dlg, order);
    ui::RunOnUiThread([&] {
        if (idle) shots.Shot(dlg, name + "_idle");
        dlg.SendMessage(ui::WM_COMMAND, Dialog::kPay, 0);
        if (whilePaying) whilePaying(dlg);
        ui::PumpMessagesUntil([&] { return !dlg.busy(); }, std::chrono::seconds(30));
        ui::PumpMessages();
        shots.Shot(dlg, name + "_" + state);
        dlg.SendMessage(ui::WM_COMMAND, Dialog::kExit, 0);
    });
    dlg.DoModal();
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "quicktill_screens");
    // A screen larger than the window, for the maximised picture.
    const fs::path screen = out / "assets" / "quicktill_screen.json";
    fs::create_directories(screen.parent_path());
    std::ofstream(screen) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    // Every variable changed later is there before any thread: a name added
    // while the network threads read the environment can move it under them.
    setenv("SIM_STUB_TXNCORE_HOLD_MS", "0", 1);
    setenv("SUITE_REGISTRY_ROOT", "", 0);  // the folder's own, set below
    testkit::RenderOffscreen();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    TillFolder folder;
    testkit::ShipPictures(folder.dir.path(), {"quicktill"});
    g_pubdata = &folder.ctx;
    Till().hostContext = &folder.ctx;
    Till().merchant = 1;
    {
        CFastCounterTillUIDlg dlg(nullptr);
        dlg.m_nOpenCount = 1;
        dlg.m_bT0Enabled = true;
        ui::RunOnUiThread([&] {
            for (const char* amount : {"12.50", "8.00", "199.99", "35.20"}) {
                dlg.GetDlgItem(1140)->SetWindowText(amount);
                dlg.OnContinue();
            }
            dlg.IncreaseQuantity();
            ui::PumpMessages();
            shots.Shot(dlg, "quicktill_window");
            ui::testing::MouseMove(dlg.GetDlgItem(5044)->GetSafeHwnd(), {10, 10});
            shots.Shot(dlg, "quicktill_tip");
            dlg.ShowWindow(ui::SW_MAXIMIZE);
            ui::PumpMessagesUntil([&] { return dlg.grid().GetRows() == 20; }, std::chrono::seconds(5));
            shots.Shot(dlg, "quicktill_window_maximised");
            dlg.SendMessage(ui::WM_COMMAND, 5004, 0);
        });
        dlg.DoModal();
    }
    {
        CQuickTillShortCutDlg settings(nullptr, &folder.ctx, folder.ctx.m_strAppDir, 1);
        ui::RunOnUiThread([&] {
            shots.Shot(settings, "quicktill_shortcuts");
            settings.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        settings.DoModal();
    }
    {
        CTransPicDlg picture(folder.ctx.m_strAppDir);
        ui::RunOnUiThread([&] {
            shots.Shot(picture, "quicktill_t0_picture");
            picture.SendMessage(ui::WM_COMMAND, 5040, 0);
        });
        picture.DoModal();
    }
    {
        CWaitfordlg wait;
        wait.SetGifPath(folder.ctx.m_strAppDir + "image/checking.gif");
        ui::RunOnUiThread([&] {
            shots.Shot(wait, "quicktill_wait");
            wait.EndWait();
        });
        wait.DoModal();
    }
    {
        // The pay dialogs against the simulated front end and the stand-in core.
        sim::FrontEndServer fe;
        sim::StubTxnCore core(folder.dir.path());
        platform::Module module;
        (void)module.Load(folder.dir.path() / "txncore.so");
        platform::Event event(platform::Event::Reset::Auto, true);
        static HostContext host = folder.ctx;  // read by the address report after the dialogs
        host.m_strUrl = fe.url();
        host.m_strMerchNo = "898000000000001";
        g_pubdata = &host;
        Till().hostContext = &host;
        Till().paymentLibrary = module.handle();
        Till().terminalEvent = &event;
        fe.script("1001", sim::Script{std::string(R"({"RetCode":"01","RetMessage":"商户未开通此业务"})"), {}, {}, 200,
                                      false, false, 1});
        PayShots<CQuickTillCashPayDlg>(shots, folder, "quicktill_cash", "failed", true);
        PayShots<CQuickTillCashPayDlg>(shots, folder, "quicktill_cash", "paid", false);
        core.Script("do_briskodpos_sale", 0);
        core.Script("do_briskodpos_sale", 1, "6222020000000001");
        core.Script("GetPayError", 0, "00051余额不足");
        PayShots<CQuickTillYYSDDlg>(shots, folder, "quicktill_quickpay", "failed", true);
        PayShots<CQuickTillYYSDDlg>(shots, folder, "quicktill_quickpay", "paid", false);
        // The bank card: a refused 1001 first, then the pass-through sale held
        // a moment by the stand-in core (paying), then paid.
        auto bankSetup = [](CQuickTillBankpayDlg& dlg, const BuiltOrder& order) {
            dlg.SetSubtotal("12.50");
            dlg.SetFee("0.00");
            dlg.SetOrderInfo(order.block);
            dlg.SetPospJson(order.pospJson);
            dlg.m_settleMs = 0;
        };
        fe.script("1001", sim::Script{std::string(R"({"RetCode":"01","RetMessage":"商户未开通此业务"})"), {}, {}, 200,
                                      false, false, 1});
        PayShots<CQuickTillBankpayDlg>(shots, folder, "quicktill_bankcard", "failed", true, bankSetup);
        (void)clientdb::fixture::MakeParamStore(folder.dir.path() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}});
        core.Script("OfflineCreateOrder", 0, "Z2026122700001");
        core.Script("POSP_Sale", 1, std::string(223, ' ') + "V0001");
        setenv("SIM_STUB_TXNCORE_HOLD_MS", "1500", 1);
        PayShots<CQuickTillBankpayDlg>(shots, folder, "quicktill_bankcard", "paid", false, bankSetup,
                                       [&](CQuickTillBankpayDlg& dlg) {
                                           ui::PumpMessagesUntil([&] { return !core.Calls("OfflineCreateOrder").empty(); },
                                                                 std::chrono::seconds(5));
                                           ui::PumpMessagesFor(std::chrono::milliseconds(300));
                                           shots.Shot(dlg, "quicktill_bankcard_paying");
                                       });
        setenv("SIM_STUB_TXNCORE_HOLD_MS", "0", 1);
    setenv("SUITE_REGISTRY_ROOT", "", 0);  // the folder's own, set below
        // The stored-value frame: the card read (the footer below) and typed,
        // then its balance and points pages.
        for (int mode : {CPayparentdlg::kCardRead, CPayparentdlg::kCardTyped}) {
            CPayparentdlg frame(nullptr);
            frame.SetAmountText("12.50");
            frame.m_nPayMode = mode;
            ui::RunOnUiThread([&] {
                ui::PumpMessages();
                shots.Shot(frame, mode == CPayparentdlg::kCardRead ? "quicktill_stored_card" : "quicktill_stored_typed");
                if (mode == CPayparentdlg::kCardRead) {
                    const ui::Rect whole = frame.page()->GetWindowRect();
                    ui::Rect where = whole;
                    frame.ScreenToClient(where);
                    frame.page()->ShowWindow(ui::SW_HIDE);
                    for (CStoredValuePayPage* p : {static_cast<CStoredValuePayPage*>(&frame.chooser().balancePage()),
                                                   static_cast<CStoredValuePayPage*>(&frame.chooser().pointsPage())}) {
                        p->HandOver(where);
                        ui::PumpMessages();
                        shots.Shot(frame, p->kind() == CStoredValuePayPage::Kind::Balance ? "quicktill_stored_balance"
                                                                                          : "quicktill_stored_points");
                        p->ShowWindow(ui::SW_HIDE);
                    }
                }
                frame.EndDialog(ui::IDCANCEL);
            });
            frame.DoModal();
        }
        {
            CWalletFrameDlg frame(nullptr, true);
            frame.SetAmountText("12.50");
            ui::RunOnUiThread([&] {
                ui::PumpMessages();
                shots.Shot(frame, "quicktill_wechat_frame");
                frame.EndDialog(ui::IDCANCEL);
            });
            frame.DoModal();
        }
        (void)fe.waitForTransType("7018", std::chrono::seconds(10));
        Till() = TillState{};
    }
    return shots.written() == 21 && testkit::NoPictureMissing("quicktill_screens") ? 0 : 1;
}
