// The self-service kiosk's exports of txncore.so: start-up with the kiosk's
// kits instead of the terminal link, release, the card reader's status, and
// the kiosk's card and payment flows. No exception crosses the boundary.

#include <filesystem>
#include <mutex>

#include "core_host.h"
#include "core_objects.h"
#include "core_state.h"
#include "outside/kiosk.h"
#include "platform/module.h"
#include "platform/ui/messages.h"
#include "sale/order_notify.h"
#include "txncore/exports.h"
#include "txncore/padlink_entries.h"
#include "txncore/session.h"
#include "txncore/status.h"
#include "txncore/terminal.h"

#define OUTSIDE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace txncore;
using namespace txncore::outside;

namespace {

// The kiosk's start-up state: the kits, their entry points, the devices'
// ports and the working keys, from start-up to release.
struct Kiosk {
    std::mutex m;
    platform::Module esam, reader;
    KioskKits kits;
    KioskPorts ports;
    KioskWorkKeys keys;
    bool ready = false;

    void unload() {
        kits = KioskKits{};
        ports = {};
        explicit_bzero(&keys, sizeof keys);
        ready = false;
        reader.Free();  // unloading a kit ends its device's line
        esam.Free();
    }
};

Kiosk& K() {
    static auto* k = new Kiosk;  // outlives the threads that end after exit starts
    return *k;
}

template <class Fn>
void Bind(platform::Module& m, const char* name, Fn& fn) {
    fn = m.FindAs<Fn>(name);
}

void BindKits(Kiosk& k) {
    KioskKits& t = k.kits;
    Bind(k.reader, "Card_Init", t.Card_Init);
    Bind(k.reader, "Card_Close", t.Card_Close);
    Bind(k.reader, "Card_GetStatus", t.Card_GetStatus);
    Bind(k.reader, "Card_InsertMSCard", t.Card_InsertMSCard);
    Bind(k.reader, "Card_Eject", t.Card_Eject);
    Bind(k.reader, "Card_CancelCommand", t.Card_CancelCommand);
    Bind(k.esam, "ESAM_Open", t.ESAM_Open);
    Bind(k.esam, "ESAM_Close", t.ESAM_Close);
    Bind(k.esam, "ESAM_GetPIN", t.ESAM_GetPIN);
    Bind(k.esam, "ESAM_CalcMAC", t.ESAM_CalcMAC);
    Bind(k.esam, "ESAM_Decrypt", t.ESAM_Decrypt);
    Bind(k.esam, "ESAM_SetWorkMode", t.ESAM_SetWorkMode);
    Bind(k.esam, "ESAM_SetKeyLen", t.ESAM_SetKeyLen);
    Bind(k.esam, "ESAM_DownloadSectKey", t.ESAM_DownloadSectKey);
}

KioskContext Context(Kiosk& k) {
    return KioskContext{k.kits, k.keys, [](int ch) {
                            const WindowHandle w = Windows().pinEcho;
                            if (w) (void)platform::ui::PostMessage(w, platform::ui::WM_CHAR, static_cast<platform::ui::WParam>(ch));
                        }};
}

}  // namespace

OUTSIDE_EXPORT int init_brisko_SelfService(const PaySessionInit* init) noexcept try {
    LogToStore("自助终端初始化动态库开始", "信息");
    (void)PreflightCheck();
    PaySessionInit zero{};
    const PaySessionInit& in = init ? *init : zero;
    const std::filesystem::path dir = ModuleDirectory();
    detail::SetVersionNames(detail::VersionName(in.softVer), detail::VersionName(in.hardVer));
    SetWindows({in.pinEchoWindow, in.cardNumberWindow, in.messageWindow});
    DeleteOtherValues();
    detail::SetStoreDirectory(dir);
    detail::OpenStores(dir, false);
    // The flows post under the library's locks: made here as by the plain start-up.
    (void)PostingLock();
    (void)TerminalPortLock();
    (void)DisplayLock();

    Kiosk& k = K();
    std::lock_guard<std::mutex> g(k.m);
    k.unload();
    if (k.esam.Load(dir / "ESAM.so") != platform::ModuleError::Ok) return -22;
    if (k.reader.Load(dir / "CardReader.so") != platform::ModuleError::Ok) {
        k.unload();
        return -23;
    }
    BindKits(k);
    if (!FindKioskPorts(k.kits, k.ports)) {
        k.unload();
        return -24;
    }
    k.ready = true;
    LogToStore("自助终端初始化动态库结束", "信息");
    return 0;
} catch (...) {
    return -24;
}

OUTSIDE_EXPORT int Release_brisko_SelfService() noexcept try {
    // A notification still posting would outlive the library the host unloads next.
    sale::JoinOrderNotifyThreads();
    DeleteOtherValues();
    detail::CloseStores();
    CallExitComPort();
    CallExitComPortDpos();
    Kiosk& k = K();
    std::lock_guard<std::mutex> g(k.m);
    k.unload();
    return 0;
} catch (...) {
    return 0;
}

OUTSIDE_EXPORT int GetCardStatus_SelfService(int argument) noexcept try {
    if (argument == 0) return -1;
    Kiosk& k = K();
    std::lock_guard<std::mutex> g(k.m);
    if (!k.kits.Card_GetStatus) return -1;
    return k.kits.Card_GetStatus(argument);
} catch (...) {
    return -1;
}

OUTSIDE_EXPORT int CardInOut_SelfService(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                                         const char* operation, char* cardNo) noexcept try {
    Kiosk& k = K();
    std::lock_guard<std::mutex> g(k.m);
    KioskContext c = Context(k);
    return RunCardInOutSelfService(sale::CoreHost(), CoreObjects(), c, institutionNo, merchantNo, terminalNo,
                                   operation, cardNo);
} catch (...) {
    return -3;
}

OUTSIDE_EXPORT int OnewayPayment_SelfService(const char* institutionNo, const char* merchantNo,
                                             const char* terminalNo, const char* amount, const char* currency,
                                             const OnewayOrderInfo* info, PayBckInfo* out) noexcept try {
    Kiosk& k = K();
    std::lock_guard<std::mutex> g(k.m);
    KioskContext c = Context(k);
    CashierArgs a;
    a.institutionNo = institutionNo;
    a.merchantNo = merchantNo;
    a.terminalNo = terminalNo;
    a.amount = amount;
    a.currency = currency;
    return RunOnewayPaymentSelfService(sale::CoreHost(), CoreObjects(), c, a, info, out);
} catch (...) {
    return -3;
}
