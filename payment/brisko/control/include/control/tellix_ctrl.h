#pragma once
// The cashier control: one object per embedded control. It holds the trade
// state and the terminal link, parses the order string, runs the trade on its
// worker thread, draws itself into a 325 x 180 picture and sends the page to
// the result URL. Texts at its surface are GBK.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bankcard/card_messages.h"
#include "codec/com_port_lock.h"
#include "codec/conversions.h"
#include "hostlink/ter_params.h"
#include "hostlink/trade_state.h"
#include "prepaidlink/prepaid_messages.h"
#include "terminal/terminal_link.h"
#include "txncore/local_param_db.h"

namespace brisko {

class TxncoreBinder;
struct CardFlowRows;  // a card flow's Log rows
struct CardSteps;     // a card flow's card and PIN steps
struct HostPlan;      // how a card flow takes the host's result
struct PrintPlan;     // a card flow's voucher and print statuses
struct CardTrade;     // a card flow's steps

inline constexpr int kCtrlWidth = 325;
inline constexpr int kCtrlHeight = 180;
// Navigate2's flags: neither read from nor write to the cache.
inline constexpr int kNavigateNoCache = 12;
inline constexpr int kTradeNone = 17;
inline constexpr std::int32_t kDisplayStop = 999999;

// What the hosting page gives the control: navigation of the page and a
// request to paint again (the host then calls OnDraw on its own thread).
struct CtrlSite {
    std::function<void(const std::string& url, int flags)> navigate;
    std::function<void()> invalidate;
};

// Ter_information rows of the numbers used when the order gives none, and of
// the self-test's keys and sample values (each a store row with a default).
inline constexpr const char* kUnionPayMerchantParam = "DefaultUnionPayMerchantNo";
inline constexpr const char* kUnionPayMerchantDefault = "898000000000001";
inline constexpr const char* kUnionPayTerminalParam = "DefaultUnionPayTerminalNo";
inline constexpr const char* kUnionPayTerminalDefault = "10000001";
inline constexpr const char* kFrontEndHostParam = "FrontEndWebHost";  // host[:port]
inline constexpr const char* kFrontEndHostDefault = "127.0.0.1";
inline constexpr const char* kTestMasterKeyParam = "SelfTestMasterKey";
inline constexpr const char* kTestMasterKeyDefault = "SLFTSTK1";
inline constexpr const char* kTestMacKeyParam = "SelfTestMacKey";
inline constexpr const char* kTestMacKeyDefault = "SLFTSTK2";

// The terminal link's claim: one holder, others wait a bounded time. (A
// condition variable rather than a timed mutex: a claim may be given back by
// close on another thread than the worker that made it.)
class LinkClaim {
public:
    bool TryFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> l(m_);
        if (!cv_.wait_for(l, limit, [this] { return !held_; })) return false;
        held_ = true;
        return true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> l(m_);
            held_ = false;
        }
        cv_.notify_one();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
};

// Holds a claim for a scope when it was made.
class LinkHold {
public:
    LinkHold(LinkClaim& c, std::chrono::milliseconds limit) : c_(c), held_(c.TryFor(limit)) {}
    ~LinkHold() {
        if (held_) c_.Release();
    }
    LinkHold(const LinkHold&) = delete;
    LinkHold& operator=(const LinkHold&) = delete;
    bool held() const { return held_; }

private:
    LinkClaim& c_;
    bool held_;
};

class CtellixCtrl {
public:
    // The store, txncore.so and CComLib.so are looked for in `folder` (the
    // library's own); only an absolute folder is used.
    explicit CtellixCtrl(CtrlSite site = {}, std::filesystem::path folder = GetModuleDirectory());
    ~CtellixCtrl();
    CtellixCtrl(const CtellixCtrl&) = delete;
    CtellixCtrl& operator=(const CtellixCtrl&) = delete;

    // ---- lifetime ----
    // The page's browser is there (navigation possible) or taken away.
    void OnSetClientSite(bool present);
    // Stops the threads and frees the members; a second call does nothing.
    void OnClose();

    // ---- automation ----
    void SetCaption(const std::string& gbk);
    std::string GetCaption() const;
    std::string getdebugmsg();
    void dotrade(std::uint32_t type);
    std::int16_t GetWebctl() const { return webctl.load(); }
    void SetWebctl(std::int16_t v);
    std::string GetTerminalNumber();
    std::string GetRFCardNumber();
    std::string GetMagCardNumber();
    std::string GetCreditCardNumber();
    std::string PrintPackages();
    void SetCustDisplay(const std::string& mstat, const std::string& mmount, const std::string& mtpy);
    void test(std::uint32_t number);
    std::string getmac(const std::string& text);
    void printbill(const std::string& unused);

    // ---- order string ----
    bool ParseOrderString(codec::WideString order);
    static std::string TextAfterColon(const codec::WideString& text);

    // ---- worker ----
    int StartMainThread();
    int CoorPort_Req(std::uint32_t timeoutMs);
    int CoorPort_Rel();
    void MarkPortTaken();

    // ---- drawing ----
    // Paints into a 32-bit buffer (0xAARRGGBB) of at least 325 x 180 pixels.
    void OnDraw(std::uint32_t* pixels, int width, int height, int strideBytes);
    void ShowStatusText(const codec::WideString& text);
    void SetStatusText(const char* gbk);
    codec::WideString StatusTextNow() const;
    codec::WideString CardNoNow() const;
    void InvalidateControl();
    static const char* TradeTitle(int type);

    // ---- result ----
    void NavigateToResult(const std::string& url);
    void doterminalauth();
    std::string CallBackUrlNow() const;

    // ---- terminal information ----
    void LogField39(const char* code);
    void LogTerminalVersions();
    static std::filesystem::path GetModuleDirectory();

    static int UnescapeNewlines(char* text);

    // ---- state ----
    TradeState trade;
    TerminalLink term{trade};
    CardMessages bank{term};
    PrepaidMessages prepaid{term};
    int PrintStatusBase = 0;  // 10 once a flow met a paper-out; never reset
    txncore::CLocalParamDb ParamDb{txncore::StoreForm::CashierControl};
    codec::CComPortLock PortLock{codec::PortLockForm::CashierControl};

    std::atomic<int> m_bThreadAlive{0};
    std::atomic<int> TradeType{kTradeNone};
    std::atomic<int> workstep{0};
    std::atomic<std::int16_t> webctl{0};
    std::atomic<std::int32_t> DisplayStop{0};
    std::atomic<bool> Browser{false};

    // Order fields (GBK unless wide); those the terminal commands read live on
    // the terminal link and its voucher fields.
    std::string ip, cenyue_Note, cenyue_Mac, OrigOrderNo, OrigTraceNo;
    codec::WideString ReceiptFormat, PrintHeader;
    std::uint16_t Port = 0;
    int TestMode = 0;
    int PrintWay = 10000;
    bool PrintFlag = false;
    int LargeAmountOption = 0;
    std::uint8_t LargeAmountCode = 0;
    int SignInDay = 0;
    int SignInSymbol = 0;
    int CDComPort = 0;
    int StoredValueKind = 0;
    int LogisticsMode = 0;
    std::string PosIdentityQuery;

    // Navigation window.
    bool NavigateWindowOpen = false;
    std::uint64_t NavigateDeadline = 0, NavigateNow = 0;
    bool NavigatePending = false;
    std::function<std::uint64_t()> tickSource;  // milliseconds; the machine's by default

    std::unique_ptr<TxncoreBinder> binder;

private:
    friend class CtrlWorker;
    void MainThreadProc();
    void DisplayThreadProc();
    void runDispatchPass();
    void dialQueryPass(bool reprint);
    void printerModePrint();
    void GetCardNo();
    bool runIcRoad();
    bool connectFrontEnd();
    bool signOn();
    void endTrade();
    std::string resultQuery() const;
    bool takeWorkerLink();
    std::string ReadTerParamOr(const char* name, const char* fallback);
    bool pause(std::uint32_t ms) { return term.Pause(ms); }
    void log(const char* text, const char* kind) { LogToStore(ParamDb.IsOpen() ? &ParamDb : nullptr, text, kind); }
    // The terminal frame of the card methods: lock, search; "" when ready, else the result text.
    std::string beginTerminalFrame(const char* noPadText);
    void endTerminalFrame(bool closePort);
    // Beep, pause, read; a second beep for a card read. The command's result.
    int pageSwipe(int kind, bool ic);
    void setCardNo(const codec::WideString& no);
    void copyCardFromLink();
    // The order's lines of the picture, handed to the painting thread whole.
    void publishOrder();
    void wipeTradeSecrets();

    // The bank-card sale and the steps the other card flows reuse; each call
    // runs the step workstep names and leaves the next one there.
    void doconsume();
    void doconsume_Enc();
    void dovoid();
    void dovoid_Enc();
    void doorderquery();
    void doorderquery_Enc();
    void dotradequery();
    void doqueryye();
    void doqueryye_Enc();
    void doconsume_dpos();
    void dovoid_dpos();
    void doconsume_Qsy();
    // The bank-card and dial-up rows of the dispatch; false for another type.
    bool runCardPass(int type);
    // One step of a card flow: card, PIN, identity, host or print.
    void runCardTrade(const CardTrade& t);
    void cardStep(const CardSteps& s);
    void pinStep(const CardSteps& s);
    bool identityStep(int step, bool enc);
    void hostResult(int r, const HostPlan& p);
    // The host request of a trade that may be left without answer: held in the
    // store while its answer is out, and settled by the order query.
    int settledRequest(const CardTrade& t);
    enum class Settled { Approved, NotApproved, Unanswered };
    Settled askWhatBecame(const CardTrade& t);
    void releaseReportedOrder();
    // The order's store row while a request of it that moves money is out:
    // written before the request goes, cleared once its outcome is known.
    std::string heldRow() const;
    bool orderHeld() const;  // the row holds this order's amount
    void holdOrder();
    void releaseOrder();
    void holdUntilReported();  // cleared once the page has the result
    bool refuseHeldOrder();    // true, the refusal shown, when the order is held
    std::string heldUntilReported_;  // the store row of an approved trade not yet reported
    bool outcomeUnknown_ = false;    // the last request and its order query both went unanswered
    void queryResult(int r);
    void printStep(const PrintPlan& p);
    // Step 0 of the dial-up flows: the port claimed, the terminal found; false when not.
    int dialTerminalStep(bool qsy, const char* lockFailText, std::uint32_t foundPauseMs);
    // The terminal's trade result on the order's hold (written before the trade went).
    void settleTerminalTrade(int r);
    void loadBankOrder();
    char expiry_[5] = {};  // kept from the card read for the voucher

    // The merchant prepaid card's flows (one step per call, as above) and the
    // logistics host's recharge; false when the type is none of theirs.
    bool runPrepaidPass(int type);
    int prepaidSignOn();
    void doeconsume(bool ic, bool enc);
    void settlePrepaidRequest(int r);  // the order's hold once its request is done
    void doeunsale(bool enc);
    void doereprint();
    void doequery();
    void doebalance(bool ic, bool enc, bool activate);
    void doechangepwd(bool ic, bool enc, bool reset);
    void LogisticsTop();
    bool logisticsSignOn();
    // Card and PIN attempts of those flows: 1 done, -1 cancelled, 0 failed three times.
    int prepaidCard(int kind, int (TerminalLink::*read)(int, std::int64_t, const char*), const char* prompt,
                    const char* cancelText, std::uint32_t pauseMs, const char* tagParam = kTrackTagParam,
                    const char* tagDefault = kTrackTagDefault);
    int prepaidPin(int (TerminalLink::*entry)(), const char* prompt, const char* cancelText,
                   const char* retryText, std::uint32_t pauseMs);
    // errorFormat null: every result by its response-code text.
    void prepaidFailure(int r, const char* title, const char* errorFormat, const char* line3 = "",
                        const char* line4 = "");
    void logisticsPrintStep();
    void prepaidPrintStep(bool reprint, std::uint32_t afterMs);
    void prepaidCardStep(int kind, int (TerminalLink::*read)(int, std::int64_t, const char*),
                         const char* cancelText);
    void prepaidPinStep(bool enc, std::uint32_t pauseMs);
    int prepaidHostCall(const char* busyText, const std::function<int()>& request);
    int prepaidVoucher(const char* expiry, const char* order, const char* extra);
    const char* prepaidPrintOutcome(int r, int doneStep);
    void showBalances();

    CtrlSite site_;
    std::filesystem::path folder_;
    mutable std::mutex textLock_;  // StatusText, CardNo, CallBackUrl, Caption, debugmsg
    codec::WideString StatusText;
    codec::WideString CardNo;
    std::string CallBackUrl;
    std::string Caption;
    std::string debugmsg;
    std::string drawnOrderNo_;
    std::int64_t drawnAmount_ = 0;
    codec::WideString drawnAccount_;

    // The terminal link: the worker from its port claim to its end, or one page method.
    LinkClaim linkLock_;
    bool workerLink_ = false;  // the worker's claim, touched by the worker and by close after the join
    std::thread MainThread;
    std::thread DisplayThread;
    std::atomic<bool> closed_{false};
    std::atomic<bool> started_{false};
    std::mutex closeLock_;
};

}  // namespace brisko
