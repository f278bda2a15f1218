// The main window as the host of its plug-ins: module codes, function codes,
// the network check, the panels, the order detail and the pay ways.

#include <cstdlib>

#include "base/config_files.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "commonui/ui_messages.h"
#include "mainwnd/main_frame.h"
#include "mainwnd/parent_dlg.h"
#include "mainwnd/pay_way.h"
#include "platform/ui/app.h"
#include "platform/ui/top_level.h"
#include "widgets/plugin_helpers.h"

using namespace platform::ui;

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The permitted flag of the first entry with the id; nullptr when none.
const PanelButton* FindButton(const std::vector<PanelButton>& v, const std::string& id) {
    for (const auto& b : v)
        if (b.id == id) return &b;
    return nullptr;
}

void BindAll(PluginModule& m, const ModuleSpec& spec) {
    for (const char* name : spec.exports) m.Bind(name);
}

}  // namespace

std::string CMainFrame::MakeAppendValue(int kind) const {
    return ::MakeAppendValue(kind, m_env.ctx->m_strMerchNo, ReadAppendCheckText(m_env.ctx->m_strAppDir));
}

HostValues CMainFrame::CurrentHostValues() const {
    HostValues v;
    v.payWays = m_env.payWays;
    v.checkPos = std::to_string(m_env.checkPos);
    v.append1 = MakeAppendValue(1);
    v.append2 = MakeAppendValue(2);
    v.limitIp = std::to_string(m_env.limitIp);
    v.network = m_networkState == 1 ? "TRUE" : "FALSE";
    const PanelButton* merchan = nullptr;
    for (const auto& b : m_vectors.byKind("cash"))
        if (b.id == "1" || b.id == "2") {
            merchan = &b;
            break;
        }
    v.merchan = merchan && merchan->permitted ? "TRUE" : "FALSE";
    v.webNo = m_strWebOrderNo;
    v.txnModule = m_env.txncore ? m_env.txncore->handle() : nullptr;
    v.terminalEvent = m_env.terminalEvent;
    v.mainWindow = GetSafeHwnd();
    v.userId = m_env.ctx->m_strUserId;
    v.url = m_env.ctx->m_strUrl;
    const PublicTexts texts = GetPublicTexts();
    v.instNo = texts.instNo;
    v.merchNo = texts.merchNo;
    v.qftPay = PayWayPresent(5) ? "true" : "false";
    return v;
}

LResult CMainFrame::OnOpenModule(int code, LParam data, const std::string& text) {
    // Money leaves the merchant through code 4: every request passes the test of
    // function 17, with or without an action text.
    if (code == 4 || code == 7) {
        const PanelButton* b = FindButton(m_vectors.byKind("fund"), code == 4 ? "17" : "15");
        if (b && b->permitted == 0) {
            ShowHintMessage(GetSafeHwnd(), "您没有权限,请联系您的管理员", 1);
            return 0;
        }
    }
    if (code == 7) {
        if (!Trim(text).empty()) {
            const HostContext& c = *m_env.ctx;
            const std::string login = c.m_strFormsLogin + "mobile/payment.do?method=pcLogin&username=" +
                                      PercentEncode(c.m_strUserId) + "&address=" + c.m_strFormsLogin;
            OpenUrlInDefaultBrowser(login, "merch/briskohistory.do?method=toTrans&page=1&orderType=F", 1);
        }
        return 0;
    }
    if (code != 5 && code != 6 && code != 8 && code != 9) ShowMain(false);
    switch (code) {
        case 1:
        case 2:
            OpenCashier(code);
            break;
        case 3:
            OpenExpoDesk();
            break;
        case 4:
            OpenPayout(text);
            break;
        case 5:
        case 8:
            OpenLedger(code);
            break;
        case 6:
            m_orderLedgerVisible = false;
            SendTextMessage(GetSafeHwnd(), WM_HOST_OPENFUNCTION, "8");
            break;
        case 9:
            m_procureLedgerVisible = false;
            SendTextMessage(GetSafeHwnd(), WM_HOST_OPENFUNCTION, "14");
            break;
        case 200:
            // A cashier's network check: the host takes over its state.
            m_networkState = data == 0 ? 1 : 0;
            m_steps.postNotifier(200, data);
            break;
        case 300:
            m_steps.postNotifier(300, data);
            break;
        default:
            ShowMain(true);
            break;
    }
    return 0;
}

void CMainFrame::OpenCashier(int code) {
    const ModuleSpec& spec = *FindModuleSpec(code);
    PluginModule& m = code == 1 ? m_quickTill : m_counterTill;
    bool& first = code == 1 ? m_firstQuick : m_firstCounter;
    if (!m.Load(m_env.ctx->m_strAppDir, spec.file)) {
        ShowMain(true);
        return;
    }
    const HostValues values = CurrentHostValues();
    if (first || m_bRebound) {
        BindAll(m, spec);
        ApplySetters(m, spec.configure, values);
    }
    ApplySetters(m, spec.everyCall, values);
    if (code == 1) {
        if (auto show = m.Get<PfnQuickShowDlg>("ShowDlg")) show(GetSafeHwnd(), m_env.ctx, ++m_quickCount, m_bT0Flag);
    } else if (auto show = m.Get<PfnCounterShowForm>("ShowForm")) {
        LogBugInfo("eri", "ent", "");
        show(GetSafeHwnd(), m_env.ctx, m_env.payWays, ++m_counterCount, m_bT0Flag);
        LogBugInfo("eri", "lev", "");
    }
    if (auto connect = m.Get<PfnGetConnect>("GetConnect")) {
        m_networkState = connect(1);
        m_terminalState = connect(2);
    }
    first = false;
    ShowMain(true);
}

void CMainFrame::OpenExpoDesk() {
    const ModuleSpec& spec = *FindModuleSpec(3);
    PluginModule m;
    if (m.Load(m_env.ctx->m_strAppDir, spec.file)) {
        BindAll(m, spec);
        ApplySetters(m, spec.configure, CurrentHostValues());
        if (auto show = m.Get<PfnExpoShowDlg>("ShowDlg")) {
            ShowMain(false);
            LogBugInfo("etys", "ent", "");
            show(GetSafeHwnd(), m_env.ctx, m_env.payWays);
            LogBugInfo("etys", "lev", "");
        }
        m.Free();  // loaded for each call
    }
    ShowMain(true);
}

void CMainFrame::OpenPayout(const std::string& text) {
    const Rect r = GetWindowRect();
    if (!m_payout) {
        m_payout = std::make_unique<CParentdlg>(this);
        m_payout->CreateModeless();
        m_payout->ShowWindow(SW_HIDE);  // shown, with its parameters, once it lies over this window
        m_payout->LoadModule(CParentdlg::kRemitDesk);
    }
    if (Trim(text).empty()) {
        LogBugInfo("eto", "ent", "");
        m_payout->ResizeModule(r.left, r.top, r.right, r.bottom);
        LogBugInfo("eto", "lev", "");
    } else {
        m_payout->SetModuleAction(r.left, r.top, r.right, r.bottom, 0, text.c_str(), "");
    }
}

void CMainFrame::OpenLedger(int code) {
    const ModuleSpec& spec = *FindModuleSpec(code);
    HomeShowOrHide(3);
    PluginModule& m = code == 5 ? m_orderLedger : m_procureLedger;
    bool& first = code == 5 ? m_firstOrderLedger : m_firstProcure;
    if (!m.Load(m_env.ctx->m_strAppDir, spec.file)) return;
    const HostValues values = CurrentHostValues();
    if (first || m_bRebound) {
        BindAll(m, spec);
        ApplySetters(m, spec.configure, values);
    }
    if (code == 5) {
        ApplySetters(m, spec.everyCall, values);
        m_strWebOrderNo.clear();
        if (auto show = m.Get<PfnShowLedger>("ShowOrderLedgerForm")) {
            ShowWindow(SW_RESTORE);
            SetForegroundWindow();
            show(GetSafeHwnd(), m_env.ctx, m_env.payWays, 2, 159, 871, 409);
        }
        m_nCentreView = 2;
        m_orderLedgerVisible = true;
    } else {
        if (auto show = m.Get<PfnShowLedger>("ShowDialog"))
            show(GetSafeHwnd(), m_env.ctx, m_env.payWays, 2, 159, 871, 409);
        m_nCentreView = 3;
        m_procureLedgerVisible = true;
    }
    NoticeShowOrHide(0);
    first = false;
}

LResult CMainFrame::OnOpenFunction(const std::string& text) {
    const int value = std::atoi(text.c_str());
    auto showOrHide = m_homePanel.Get<PfnShowOrHide>("ShowOrHide");
    auto setShowPos = m_homePanel.Get<PfnSetShowPos>("SetShowPos");
    if (!showOrHide || !setShowPos) return 1;
    if ((value == 8 && m_orderLedgerVisible) || (value == 14 && m_procureLedgerVisible)) return 0;
    NoticeShowOrHide(5);
    if (m_orderLedger.loaded()) LedgerShowOrHide(5, 0);
    if (m_procureLedger.loaded()) LedgerShowOrHide(8, 0);
    m_orderLedgerVisible = m_procureLedgerVisible = false;
    if (value == 0) {
        m_nCentreView = 0;
        showOrHide(1);
    } else {
        m_nCentreView = 1;
        showOrHide(2);
        setShowPos(value);
    }
    return 0;
}

void CMainFrame::OnCheckNetwork() {
    if (m_networkThread.joinable()) return;  // one check at a time
    void* txn = m_env.txncore ? m_env.txncore->handle() : nullptr;
    const Hwnd self = GetSafeHwnd();
    m_wait = std::make_unique<CWaitfordlg>(this);
    m_wait->SetGifPath(m_env.ctx->m_strAppDir + "image/checking.gif");
    CWaitfordlg* wait = m_wait.get();
    // The worker touches no window: it reports to this window's thread and ends the wait.
    m_networkThread = platform::JoiningThread([txn, self, wait](const platform::StopFlag&) {
        auto check = reinterpret_cast<int (*)(const char*, int*)>(platform::FindExport(txn, "do_Check"));
        WParam state = 2;
        if (!check) {
            WriteLog("获取函数do_check失败，txncore文件找不到。");
        } else {
            int result = 0;
            check("网络", &result);
            WriteLog("外设检查", result == 1 ? "网络正常" : "网络异常");
            state = result == 1 ? 1 : 0;
        }
        platform::ui::PostMessage(self, WM_MAINFRAME_NETCHECKED, state, 0);
        wait->EndWait();
    });
    m_wait->DoModal();
    m_wait.reset();
    if (auto* p = control(1079)) p->Invalidate();
    if (auto* l = control(1080)) l->Invalidate();
}

// ---- panels ----

void CMainFrame::BuildButtonVectors() {
    static std::vector<MenuEntry> none;
    if (m_bRebound) {
        if (m_env.topMenu) SortByNumber(*m_env.topMenu);
        for (auto& v : m_vectors.vectors) v.clear();
    }
    ::BuildButtonVectors(m_env.subMenu ? *m_env.subMenu : none, m_tipMap, m_auth, m_vectors);
}

void CMainFrame::UpdateGroupFlags() {
    if (m_env.topMenu) ::UpdateGroupFlags(*m_env.topMenu, m_vectors);
}

void CMainFrame::LoadHomePanel() {
    if (!m_homePanel.Load(m_env.ctx->m_strAppDir, "homepanel.dll")) return;
    for (const char* name : {"ShowDlg", "ShowOrHide", "SetShowPos", "DllPreTranslateMessage", "SetBtnVector", "SetParam"})
        m_homePanel.Bind(name);
    if (auto set = m_homePanel.Get<PfnSetBtnVector>("SetBtnVector"))
        for (const char* kind : kButtonVectorOrder) {
            auto& v = m_vectors.byKind(kind);
            if (v.size() > 1) SortByNumber(v);
            set(kind, &v);
        }
    if (auto set = m_homePanel.Get<PfnSetParam>("SetParam")) {
        set("POWER", m_auth.text().c_str());
        set("REBIND", m_bRebound ? "TRUE" : "FALSE");
    }
    if (auto show = m_homePanel.Get<PfnPanelShowDlg>("ShowDlg"))
        m_hHomePanel = show(GetSafeHwnd(), m_env.ctx, 2, 160, 621, 409);
    HomeShowOrHide(1);
}

void CMainFrame::LoadNoticeBoard() {
    if (!m_noticeBoard.Load(m_env.ctx->m_strAppDir, "noticeboard.dll")) {
        WriteLog("主界面模块",
                 ("未加载模块失败：" + m_env.ctx->m_strAppDir + PluginModule::LibraryFile("noticeboard.dll")).c_str());
        return;
    }
    m_noticeBoard.Bind("ShowNoticeBoardForm");
    m_noticeBoard.Bind("ShowOrHideWindow");
    if (auto show = m_noticeBoard.Get<PfnShowNoticeBoardForm>("ShowNoticeBoardForm"))
        show(GetSafeHwnd(), m_env.ctx, 646, 160, 303, 409);
}

void CMainFrame::OpenOrderDetail(const std::string& orderNo, Hwnd sender) {
    WriteLog("CMainFrame", ("接收到跳转到发货界面 订单号:" + orderNo).c_str());
    Window* senderWnd = FromHandle(sender);
    if (senderWnd) senderWnd->ShowWindow(SW_HIDE);
    const ModuleSpec& spec = *FindModuleSpec(kOrderDetailCode);
    PluginModule m;
    if (!m.Load(m_env.ctx->m_strAppDir, spec.file)) {
        WriteLog("CManageDlg", ("加载模块失败：" + m_env.ctx->m_strAppDir + PluginModule::LibraryFile(spec.file)).c_str());
        if (senderWnd) senderWnd->ShowWindow(SW_SHOW);
        return;
    }
    WriteLog("CManageDlg", "加载 address成功");
    BindAll(m, spec);
    const char* missing[] = {"d_SetParamList未加载成功", "d_ShowForm未加载成功", "d_SetHwnd未加载成功",
                             "d_SetHEvent未加载成功"};
    for (int i = 0; i < 4; ++i)
        if (!m.Bound(spec.exports[std::size_t(i)])) DebugOutLine(missing[i]);
    ReadLoginConfig();
    HostValues values = CurrentHostValues();
    values.orderNo = orderNo;
    if (m.Bound("SetParamList"))
        ApplySetters(m, spec.configure, values);
    else
        WriteLog("CManageDlg", "引用 SetParamList失败");
    if (auto set = m.Get<PfnSetHandleArg>("SetHandle")) set(m_env.terminalEvent);
    if (auto set = m.Get<PfnSetHwnd>("SetHwnd")) set(GetSafeHwnd());
    if (auto set = m.Get<PfnSetHandleArg>("SetHinstance")) set(values.txnModule);
    if (auto show = m.Get<PfnDetailShowForm>("ShowForm")) show(sender, m_env.ctx, "0.00", 0, 0, 0, 0);
    if (senderWnd && FromHandle(sender)) senderWnd->ShowWindow(SW_SHOW);
    m.Free();  // loaded for one message
}

// ---- pay ways ----

void CMainFrame::BuildPayWayList(bool serverReturned) {
    static PayWayList none;
    ClientDbPayCount store(m_env.ctx->m_strAppDir);
    ::BuildPayWayList(serverReturned, m_env.payWays ? *m_env.payWays : none, m_payFlags, m_env.ctx->m_bPayWay,
                      store);
}

void CMainFrame::StartPayWaySetup() {
    BuildPayWayList(m_env.payWaysFromServer);
    if (!PayWayPresent(5) && m_env.txncore && m_env.txncore->loaded())
        if (auto stop = m_env.txncore->FindAs<int (*)()>("StopLitAliv")) stop();
    m_steps.startUnreadCount(*this);
}
