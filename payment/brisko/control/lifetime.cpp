// Construction, the client site, close and destruction, and the plain
// automation members.
#include "control/tellix_ctrl.h"
#include "control/txncore_binder.h"
#include "platform/clock.h"

namespace brisko {

CtellixCtrl::CtellixCtrl(CtrlSite site, std::filesystem::path folder)
    : site_(std::move(site)), folder_(folder.is_absolute() ? std::move(folder) : std::filesystem::path()) {
    codec::TraceText("CtellixCtrl 构造");
    // The store beside the library, open for the page methods as for the worker.
    if (!folder_.empty() && ParamDb.Open((folder_ / "brisko.sqlite").string()) == 0) trade.store = &ParamDb;
    term.SetStatusText = [this](const char* t) { SetStatusText(t); };
    term.usbLibraryFolder = folder_;
    codec::TraceText("CtellixCtrl 构造结束");
}

CtellixCtrl::~CtellixCtrl() {
    codec::TraceText("析构CtellixCtrl");
    OnClose();
    if (ParamDb.IsOpen()) LogToStore(&ParamDb, "页面析构", "信息");
    trade.store = nullptr;
    ParamDb.Close();
    codec::TraceText("析构CtellixCtrl_done");
}

void CtellixCtrl::OnSetClientSite(bool present) {
    codec::TraceText("OnSetClientSite\tstart");
    Browser = present;
    codec::TraceText("OnSetClientSite\tdone");
}

void CtellixCtrl::OnClose() {
    std::lock_guard<std::mutex> once(closeLock_);
    if (closed_.exchange(true)) return;
    codec::TraceText("OnClose start");
    // Stop first and wake every wait; only then take the link from the threads.
    DisplayStop = kDisplayStop;
    trade.Stop();
    if (MainThread.joinable()) MainThread.join();
    if (DisplayThread.joinable()) DisplayThread.join();
    m_bThreadAlive = 0;
    if (ParamDb.IsOpen()) LogToStore(&ParamDb, "页面关闭", "信息");
    webctl = 0;
    trade.tcp.reset();
    term.CloseTerminalPort();
    term.CustDisplayPort.reset();
    CoorPort_Rel();
    if (workerLink_) {
        workerLink_ = false;
        linkLock_.Release();
    }
    binder.reset();
    wipeTradeSecrets();
    codec::TraceText("OnClose close");
}

void CtellixCtrl::SetCaption(const std::string& gbk) {
    {
        std::lock_guard<std::mutex> l(textLock_);
        Caption = gbk;
    }
    InvalidateControl();
}

std::string CtellixCtrl::GetCaption() const {
    std::lock_guard<std::mutex> l(textLock_);
    return Caption;
}

std::string CtellixCtrl::getdebugmsg() {
    std::lock_guard<std::mutex> l(textLock_);
    std::string copy;
    copy.swap(debugmsg);
    return copy;
}

void CtellixCtrl::dotrade(std::uint32_t type) {
    TradeType = static_cast<int>(type);
    workstep = 0;
}

void CtellixCtrl::SetWebctl(std::int16_t v) {
    webctl = v;
    InvalidateControl();
}

}  // namespace brisko
