#pragma once

// The self-service kiosk: the card reader's and secure module's kits, the
// kiosk's sign-in with working keys for the module ("3000", 0010 answered 0011
// or 0111), the card read, the PIN on the module's keypad, and the sale
// ("3001", 0019 answered 0020) with MACs made by the module.

#include <cstdint>
#include <functional>
#include <string>

#include "kiosk/kits.h"
#include "outside/flows.h"
#include "sale/host.h"

namespace txncore::outside {

// The kits' entry points as bound at start-up.
struct KioskKits {
    CardInitFn Card_Init = nullptr;
    CardCloseFn Card_Close = nullptr;
    CardGetStatusFn Card_GetStatus = nullptr;
    CardInsertMSCardFn Card_InsertMSCard = nullptr;
    CardEjectFn Card_Eject = nullptr;
    CardCancelCommandFn Card_CancelCommand = nullptr;
    EsamOpenFn ESAM_Open = nullptr;
    EsamCloseFn ESAM_Close = nullptr;
    EsamGetPinFn ESAM_GetPIN = nullptr;
    EsamCalcMacFn ESAM_CalcMAC = nullptr;
    EsamDecryptFn ESAM_Decrypt = nullptr;
    EsamSetWorkModeFn ESAM_SetWorkMode = nullptr;
    EsamSetKeyLenFn ESAM_SetKeyLen = nullptr;
    EsamDownloadSectKeyFn ESAM_DownloadSectKey = nullptr;
};

// The working keys as the front end sent them, enciphered under the module's
// master key: the library never holds them in the clear.
struct KioskWorkKeys {
    std::uint8_t tak[8] = {};
    std::uint8_t tpk[8] = {};
};

// What the kiosk flows need beside the card road's host.
struct KioskContext {
    const KioskKits& kits;
    KioskWorkKeys& keys;
    // Posts a character message to the keypad window (none: nothing happens).
    std::function<void(int ch)> postKey;
};

// The ports of both devices: COM1 to COM99, the reader first; the devices stay
// open. False when either is missing (nothing left open).
struct KioskPorts {
    int reader = 0;
    int module = 0;
};
bool FindKioskPorts(const KioskKits& kits, KioskPorts& ports);

// 0 both keys' check values match; -1 a mismatch; -2 the module failed.
int CheckKioskKeys(const KioskKits& kits, const std::uint8_t takWithCheck[12], const std::uint8_t tpkWithCheck[12]);

// A decoded sign-in reply: 1 (the keys replaced when it carried them), else the
// failing check's code with its texts in the context (progress text in `shown`).
int CheckKioskSignInReply(const KioskKits& kits, KioskWorkKeys& keys, const std::string& decoded, SaleContext& ctx,
                          std::string& shown);
// A decoded sale reply against the order number and amount sent: 1 or the
// failing check's code; `mac` gives the module's MAC of the bytes (empty on a
// failure of the module).
using KioskMacFn = std::function<std::string(const std::string& bytes)>;
int CheckKioskSaleReply(const std::string& decoded, const std::string& orderNo, const std::string& amount12,
                        const KioskMacFn& mac, const platform::CalendarTime& now, SaleContext& ctx);

// 0, -3 eject refused, -4 another operation, -5 a card number not of 13 to 19
// digits, -6 no card within 10 s, -99 an output missing.
int KioskCardIO(sale::SaleHost& host, const KioskKits& kits, const char* operation, std::string* track1,
                std::string* track2, std::string* track3, std::string* cardNo);
// 0 confirmed (PIN block out); -1, -2, -4, -5 as the module answered; -99.
int KioskPinEntry(sale::SaleHost& host, KioskContext& k, std::uint8_t pinBlock[8]);

// The exports' flows. CardInOut: 0 done; -2 sign-in; -3 card. Payment: 0 paid;
// -1 PIN; -2 order; -3 sale; -4 notification; -99 no objects.
int RunCardInOutSelfService(sale::SaleHost& host, ObjectStore& store, KioskContext& k, const char* institutionNo,
                            const char* merchantNo, const char* terminalNo, const char* operation, char* cardOut);
int RunOnewayPaymentSelfService(sale::SaleHost& host, ObjectStore& store, KioskContext& k, const CashierArgs& a,
                                const OnewayOrderInfo* info, PayBckInfo* out);

}  // namespace txncore::outside
