#include "maindlg.h"
#include "payee_dlg.h"
#include "book_page.h"
#include "entry_page.h"
#include "query_page.h"
#include "voucher_page.h"
#include "batch_making_page.h"
#include "batch_review_pages.h"

#include "base/background_requests.h"
#include "base/config_files.h"
#include "base/daily_log.h"
#include "base/url_opener.h"
#include "clientdb/client_db.h"
#include "platform/ui/messages.h"
#include "remitdesk/book_preload.h"
#include "remitdesk/local_data.h"
#include "remitdesk/params.h"
#include "remitdesk/settings.h"
#include "remitdesk_state.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

CRemitdeskmaindlg::CRemitdeskmaindlg(ui::Window* parent) : CPluginFrame(parent) {}

CRemitdeskmaindlg::~CRemitdeskmaindlg() {
    startup_.RequestStop();
    startup_.Join();
    busy_.DestroyWindow();
    DestroyWindow();
}

// The host destroys its panel before it frees the library, so the start-up
// thread ends here, while all it uses still exists. At the unload the
// library's objects go in the reverse order of their making, and the store's
// lock and the log, made after the window, went before its destructor's join.
void CRemitdeskmaindlg::OnDestroy() {
    startup_.RequestStop();
    startup_.Join();
    CPluginFrame::OnDestroy();
}

void CRemitdeskmaindlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (show && !initialised_) Initialise();
}

void CRemitdeskmaindlg::Initialise() {
    initialised_ = true;
    ReadConfigIni();
    busy_.SetGifPath(RemitProgramDir() + "image/loading.gif");
    busy_.CreateModeless();
    busy_.ShowWindow(ui::SW_HIDE);
    WriteLog("对外付款", "进入对外付款，初始化界面.....");
    ui::Rect rc = GetClientRect();
    tabs_.SetAutoSelect(-1);  // selections below tell the window themselves
    tabs_.Create(this, {5, 5, rc.right - 5, rc.bottom - 5}, ui::WS_CHILD | ui::WS_VISIBLE);
    tabs_.SetTabBitmaps(8002, 8001);
    tabs_.ShowWindow(ui::SW_SHOW);
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    back_.Create("返回(F5)", child, {0, 0, 85, 22}, this, kBack);
    back_.SetBitmaps(8092, 8093, 8094, 8092, false);
    back_.SetCaption("返回(F5)", 0);
    demo_.Create("功能演示", child, {0, 0, 90, 22}, this, kDemo);
    demo_.SetBitmaps(8092, 8093, 8094, 8092, false);
    demo_.SetCaption("功能演示", 0);
    demo_.SetToolTip("该功能暂未开通。");
    dbPath_ = remit::ClientDbPath(RemitProgramDir());

    auto query = std::make_unique<CRemitdeskfkcxdlg>(this);
    query->CreateModeless();
    auto voucher = std::make_unique<CRemitdeskpzdlg>(this);
    voucher->CreateModeless();
    query->SetVoucher(voucher.get());
    query_ = std::move(query);
    voucher_ = std::move(voucher);
    auto entry = std::make_unique<CRemitdeskfkzddlg>(this);
    entry->CreateModeless();
    auto confirm = std::make_unique<CRemitdeskfkzddlg1>(this, entry.get());
    confirm->CreateModeless();
    entry->SetConfirmPage(confirm.get());
    entry_ = std::move(entry);
    confirm_ = std::move(confirm);
    payees_ = std::make_unique<CRemitdeskskrgldlg>(this);
    payees_->CreateModeless();
    payers_ = std::make_unique<CRemitdeskfkrgldlg>(this);
    payers_->CreateModeless();
    tabs_.AddTab(0, query_.get(), "付款查询");
    tabs_.AddTab(0, voucher_.get(), "付款查询");
    tabs_.AddTab(1, entry_.get(), "付款制单");
    tabs_.AddTab(1, confirm_.get(), "付款制单");
    tabs_.AddTab(2, payees_.get(), "收款人管理");
    tabs_.AddTab(3, payers_.get(), "付款人管理");
    batchMaking_ = std::make_unique<CRemitdeskplzddlg>(this);
    auto review = std::make_unique<CRemitdeskplzddlg1>(this);
    batchConfirm_ = std::make_unique<CRemitdeskplzddlg2>(this, review.get());
    batchReview_ = std::move(review);
    for (CRemitdeskPage* p : {batchMaking_.get(), batchReview_.get(), batchConfirm_.get()}) p->CreateModeless();
    voucher2_ = std::make_unique<CRemitdeskpzdlg>(this);
    voucher2_->CreateModeless();
    for (CRemitdeskPage* p : {batchMaking_.get(), batchReview_.get(), batchConfirm_.get(), voucher2_.get()})
        p->ShowWindow(ui::SW_HIDE);
    WriteLog("对外付款", "进入对外付款，初始化界面正常.....");
    tabs_.SelectTab(1, 0, 0);
    ReadLoginConfig();
    spreadsheet_.Load();
    Remit().mainWindow = GetSafeHwnd();
    startup_ = platform::JoiningThread([this](const platform::StopFlag& stop) { StartUp(stop); });
    remit::SetParam("READY", "1");
    ready_ = true;
    OnSize(0, rc.Width(), rc.Height());
}

// The start-up thread: reads and downloads, and reaches the window only by posting.
void CRemitdeskmaindlg::StartUp(const platform::StopFlag& stop) {
    try {
        {
            CClientDb db;
            if (db.Open(dbPath_)) remit::FillRegionLists(db);
        }
        if (remit::HeadBanks().empty() && !stop.requested()) {
            remit::SyncHeadBanksQuiet(dbPath_);
            CClientDb db;
            if (db.Open(dbPath_)) remit::FillRegionLists(db);
        }
        ui::PostMessage(GetSafeHwnd(), WM_REMIT_FILLPICKERS);
        if (!stop.requested()) {
            std::vector<clientdb::PayeeRecord> records;
            // The window's end asks the thread to stop between pages.
            remit::PreloadBooks(dbPath_, records, [&stop] { return stop.requested(); });
            std::lock_guard<std::mutex> hold(recordsLock_);
            records_ = std::move(records);
        }
    } catch (...) {
        WriteLog("对外付款", "初始化数据异常");
    }
    preloadDone_ = true;
    ui::PostMessage(GetSafeHwnd(), kPreloadDone);
}

std::vector<clientdb::PayeeRecord> CRemitdeskmaindlg::PayeeRecords() const {
    std::lock_guard<std::mutex> hold(recordsLock_);
    return records_;
}

CRemitdeskPage* CRemitdeskmaindlg::Page(CRemitdeskPage::Kind kind) const {
    using K = CRemitdeskPage::Kind;
    switch (kind) {
        case K::Query:
            return query_.get();
        case K::Voucher:
            return voucher_.get();
        case K::Entry:
            return entry_.get();
        case K::Confirm:
            return confirm_.get();
        case K::PayeeBook:
            return payees_.get();
        case K::PayerBook:
            return payers_.get();
        case K::BatchMaking:
            return batchMaking_.get();
        case K::BatchReview:
            return batchReview_.get();
        case K::BatchConfirm:
            return batchConfirm_.get();
    }
    return nullptr;
}

void CRemitdeskmaindlg::ShowFormAt(int x, int y, int cx, int cy) {
    MoveWindow(x, y, cx, cy, true);
    if (!entry_) return;
    entry_->ClearForm();
    for (int tab : {0, 2, 1}) tabs_.SelectTab(tab, 0, 1);
}

void CRemitdeskmaindlg::Action(int kind, const std::string& text) {
    if (!query_) return;
    if (kind == 0) {
        query_->SearchOrder(text);
        tabs_.SelectTab(0, 0, 1);
    } else if (kind == 1) {
        tabs_.Invalidate(true);
        tabs_.UpdateWindow();
    }
}

int CRemitdeskmaindlg::RouteKey(const MSG& msg) {
    if (!ready_) return 0;
    const int tab = tabs_.GetCurrentTab();
    const int page = tabs_.GetActivePage(tab);
    CRemitdeskPage* to = nullptr;
    if (tab == 0 && page == 0) to = query_.get();
    if (tab == 1 && page == 0) to = entry_.get();
    if (tab == 2) to = payees_.get();
    if (tab == 3) to = payers_.get();
    return to ? to->OnKey(msg) : 0;
}

int CRemitdeskmaindlg::EditPayee(int kind) {
    CRemitdesksfkrgldlg dlg(this);
    dlg.Init(kind, 0);
    dlg.DoModal();
    return dlg.saved() ? 0 : 1;
}

int CRemitdeskmaindlg::SaveLocalOrder(const clientdb::UsageOrder& order) {
    CClientDb db;
    if (!db.Open(dbPath_)) return -2;
    return remit::SaveLocalOrder(db, order);
}

int CRemitdeskmaindlg::MarkLocalOrderPaid(const std::string& orderNo) {
    CClientDb db;
    if (!db.Open(dbPath_)) return -2;
    return remit::MarkLocalOrderPaid(db, orderNo);
}

void CRemitdeskmaindlg::ShowBatchPage(CRemitdeskPage* page) {
    if (!page || !ready_) return;
    HideBatchPages();
    page->ShowWindow(ui::SW_SHOW);
    page->SetFocus();
}

// The batch pages lie over the tabs' page area, whoever shows them.
void CRemitdeskmaindlg::PlaceBatchPages() {
    const ui::Rect rc = GetClientRect();
    // The strip at (5, 5) less 10 each way; its page area below the 31-pixel buttons.
    const ui::Rect at{5 + 2, 5 + 29 + 1, rc.right - 5 - 4, rc.bottom - 5 - 8};
    for (CRemitdeskPage* p : {batchMaking_.get(), batchReview_.get(), batchConfirm_.get(), voucher2_.get()})
        if (p) p->MoveWindow(at.left, at.top, at.Width(), at.Height(), true);
}

void CRemitdeskmaindlg::HideBatchPages() {
    for (CRemitdeskPage* p : {batchMaking_.get(), batchReview_.get(), batchConfirm_.get(), voucher2_.get()})
        if (p) p->ShowWindow(ui::SW_HIDE);
}

void CRemitdeskmaindlg::OnTabChanged(int tab) {
    if (!ready_) return;
    HideBatchPages();  // a tab chosen leaves the batch road
    if (tab == 0) query_->OnTabEntered();
    if (tab == 1) entry_->OnTabEntered();
    if (tab == 2) payees_->OnTabEntered();
    if (tab == 3) payers_->OnTabEntered();
}

void CRemitdeskmaindlg::OnAddressReport(const std::string& orderNo) {
    if (!reported_.insert(orderNo).second) return;
    // The report goes out on the foundations' ordered queue, which keeps this
    // module loaded until it has been sent.
    StartDllWorker(orderNo, true);
}

ui::LResult CRemitdeskmaindlg::WindowProc(const ui::Message& msg) {
    switch (msg.id) {
        case WM_TAB_CHANGED:
            OnTabChanged(int(msg.lParam));
            return 0;
        case WM_REMIT_FILLPICKERS:
            if (entry_) entry_->FillPickers();
            return 0;
        case WM_REMIT_ADDRESSREPORT:
            if (msg.wParam == 1002) OnAddressReport(msg.text);
            return 0;
        case kPreloadDone:
            return 0;
        default:
            return CPluginFrame::WindowProc(msg);
    }
}

void CRemitdeskmaindlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (!ready_) return;
    tabs_.MoveWindow(5, 5, cx - 10, cy - 10, true);
    demo_.MoveWindow(cx - 95, 10, 90, 22, true);
    back_.MoveWindow(cx - 185, 10, 85, 22, true);
    PlaceBatchPages();
    Invalidate(true);
}

bool CRemitdeskmaindlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kBack) {
        if (ui::Window* panel = GetParent()) panel->PostMessage(ui::WM_CLOSE);
        return true;
    }
    if (id == kDemo) {
        const std::string url = remit::DemoUrl(RemitProgramDir());
        if (!url.empty()) OpenWebAddress(url);
        return true;
    }
    return CPluginFrame::OnCommand(id, code, control);
}
