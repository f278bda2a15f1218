#pragma once
// The control's link to its terminals: the COM links, the terminal's identity,
// the card, PIN and MAC data its commands leave behind, and the commands
// themselves. The control embeds one beside its trade state.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "codec/conversions.h"
#include "hostlink/trade_state.h"
#include "padlink/serial_port.h"
#include "terminal/dial_record.h"
#include "terminal/voucher.h"

namespace brisko {

// Ter_information rows of the key tags (two letters, eight characters of key
// material); the defaults are those the payment core sends for the same rows.
inline constexpr const char* kTrackTagParam = "TrackKey";
inline constexpr const char* kTrackTagDefault = "TK20150601";
inline constexpr const char* kInputTagParam = "InputKey";
inline constexpr const char* kInputTagDefault = "IK20150601";
inline constexpr const char* kSelfTestTagParam = "SelfTestKey";
inline constexpr const char* kSelfTestTagDefault = "ST20150601";

// A received frame; wiped when it goes, for replies carry tracks and PIN blocks.
struct TerminalReply {
    static constexpr int kCapacity = static_cast<int>(padlink::CSerialPort::kBufferSize);
    std::uint8_t buf[kCapacity] = {};
    int len = 0;
    ~TerminalReply();
    bool codeIs(const char* code) const;    // bytes 2-5 as text
    bool statusIs(const char* st) const;    // bytes 6-7 as text
    int lengthField() const { return len >= 2 ? buf[0] | (buf[1] << 8) : 0; }
};

// How a dial-up sale or void ended. Its -1 covers faults before anything left
// for the bank and faults after it, which only the bank can settle.
enum class DialEnd {
    Approved,
    HostRefused,      // the bank's refusal was read
    TerminalRefused,  // the terminal turned it down itself (no such order, a check error)
    NotSent,          // no link, library or device; a bad merchant number
    Cancelled,        // the card or the PIN cancelled on the terminal
    NoBankLine,       // the terminal could not reach the bank
    NoAnswer,         // no reply, the terminal's time-out, or the bank's answer missing
    Unreadable,       // a reply that cannot be read
};

// True when the bank may hold the trade although no approval was read.
inline bool DialOutcomeUnknown(DialEnd e) {
    return e == DialEnd::NoAnswer || e == DialEnd::Unreadable;
}

class TerminalLink {
public:
    explicit TerminalLink(TradeState& trade);
    ~TerminalLink();
    TerminalLink(const TerminalLink&) = delete;
    TerminalLink& operator=(const TerminalLink&) = delete;

    TradeState& trade;

    // Links.
    std::unique_ptr<padlink::CSerialPort> sport;
    std::unique_ptr<padlink::CSerialPort> CustDisplayPort;
    int ComPort = 0;
    int DialLink = -1;  // -1 none, 0 COM, 1 USB

    // The terminal's identity from its init reply.
    int postype = 1;
    char TerminalNoText[9] = {};
    codec::WideString TerminalSoftwareVersion;
    codec::WideString TerminalHardwareVersion;
    std::uint8_t TerminalFeatureBlock[255] = {};
    int TerminalFeatureBlockLen = 0;
    std::uint8_t AppFeatureCode[255] = {};
    int AppFeatureCodeLen = 0;
    DialTradeRecord dial;

    int EncryptMode = 0;
    int OldSaleForm = 0;

    // Card data (the trade state holds tracks 2 and 3 and the full card number).
    char Track1Data[128] = {};
    std::uint8_t NoTrack3 = 0;
    char UnionPayTrack2[640] = {};
    char UnionPayTrack3[1280] = {};
    char UnionPayTrack1[1280] = {};
    codec::WideString CardNo;  // masked, as drawn
    std::uint8_t PinBlock[800] = {};
    std::uint8_t UnionPayPinBlock[800] = {};
    std::uint8_t MacValue[8] = {};

    // The exchange: writes the request, pauses 300 ms, polls for one whole
    // frame until waitMs pass or the trade stops; writes both Log rows. The
    // frame's length (>= 2) or 0 for none.
    int Exchange(const std::uint8_t* request, int len, std::uint32_t waitMs, const char* sentRow,
                 const char* doneRow, TerminalReply& reply);
    // Polls for one whole frame until waitMs pass or the trade stops; its length or 0.
    int AwaitReply(std::uint32_t waitMs, TerminalReply& reply);
    // Sleeps ms (scaled); false when the trade stopped meanwhile.
    bool Pause(std::uint32_t ms);
    void Log(const char* text, const char* kind);

    // The key tag of a Ter_information row (the default when the row is empty).
    void ReadTag(const char* param, const char* fallback, char out[11]);
    // key[i] = TerminalNoText[i] ^ tag[i + 2].
    void TagKey(const char* tag, std::uint8_t key[8]) const;
    void KindDigits(int kind, char out[2]) const;

    // Key storage.
    int sendsavetpktak(const std::uint8_t* block24);
    int sendsavetpktak_Enc(const std::uint8_t* block48);

    // Card reading: 1 read, 0 failed, -1 cancelled, -2 timed out on the terminal.
    int TerminalCardSwipe(int kind, std::int64_t amount, const char* tag);
    int TerminalCardSwipeDes(int kind, std::int64_t amount, const char* tag);
    int TerminalReadIcTrack(int kind, std::int64_t amount, const char* tag);
    int TerminalCardSwipeEnc(int kind, std::int64_t amount, const char* tag = nullptr);
    static int SwipeErrorText(int result, char* out);

    // PIN entry: 1 entered, -1 cancelled, 0 failure.
    int TerminalGetPin();
    int TerminalGetPinUnionPay();
    int TerminalGetPinEnc();
    int sendgetpin_Enc_new();
    int TerminalGetPinEncNewUnionPay();

    // Pack, MAC and authorisation number.
    int TerminalCreatePackEnc(const std::uint8_t* packet, int n, int* declaredLen, std::uint8_t* out,
                              int outCap, int* outLen);
    int TerminalGetMac(const std::uint8_t* data, int len);
    int TerminalGetMacForPrint(const std::uint8_t* data, int len);
    int sendgetmac_Enc(const std::uint8_t* data, int len);
    int TerminalGetAuthNo();

    // Customer display: 0 opened, -1 not; the amount text goes out unchanged (at most 27 bytes).
    int InitCustomerDisplay(int port);
    void SetCustomerDisplayAmount(int lamp, const char* amount);

    // Terminal screen, beeps and idle screen; the dial-up forms end in a check byte.
    int TerminalShowText(int seconds, const char* l1, const char* l2, const char* l3, const char* l4);
    int DialShowTextCom(int seconds, const char* l1, const char* l2, const char* l3, const char* l4);
    int DialShowTextUsb(int seconds, const char* l1, const char* l2, const char* l3, const char* l4);
    // 1 shown, 0 failure, -4 replacement error, -6 MAC check error, 99 host error (code in *response).
    // The front end's enciphered reply body goes with the texts.
    int sendtip_Enc(int seconds, int value, const char* t1, const char* t2, const char* t3, const char* t4,
                    int* response);
    void TerminalBeep(int code);
    void DialTerminalBeep(int code);
    void DialBeepCom(int code);
    void DialBeepCom2(int code);
    void TerminalIdleScreen();

    // Vouchers: 1 printed, 0 not, -1 out of paper, -2 printer fault, -3
    // cancelled. The card number is masked in the caller's text.
    VoucherFields voucher;
    int sendprint(int kind, const char* merchantNo, const char* tradeCode, char* cardNo, const char* expiry,
                  const char* tradeTime, const char* orderNo, const char* referNo, const char* authNo,
                  const char* amount, std::uint8_t flag, const char* freeText);
    int sendprint2(int kind, const char* merchantNo, const char* tradeCode, char* cardNo, const char* expiry,
                   const char* tradeTime, const char* orderNo, const char* referNo, const char* authNo,
                   const char* balance, const char* timeText);
    int TerminalPrintTemplate(int kind, const char* merchantNo, const char* tradeCode, char* cardNo,
                              const char* expiry, const char* tradeTime, const char* orderNo, const char* referNo,
                              const char* authNo, const char* balance, const char* timeText, int layout1,
                              int layout2);
    int sendeprint3(int kind, const char* merchantNo, const char* tradeCode, char* cardNo, const char* expiry,
                    const char* tradeTime, const char* orderNo, const char* referNo, const char* authNo,
                    const char* balance, const char* timeText, int layout1, int layout2);

    // The full-encryption voucher: the front end's enciphered reply, the
    // voucher text in layout codes and the footer; 1 printed, 0 failure, -1
    // paper out, -2 printer fault, -3 cancelled, -4 replacement error, -5 no
    // printable message, -6 MAC check error, 99 host error (code in *response).
    int TerminalPrintVoucherEnc(int* response);

    // The print trade's text: 1 printed, -1 out of paper, -2 printer fault,
    // -3 cancelled, 0 not printed.
    int TerminalPrintText(const codec::WideString& text);

    // Custom input on the terminal: 1 input, 0 no or wrong reply, -1 bad
    // arguments, -2 no port, -3 timed out, -4 cancelled, -5 other status.
    int SendGetOtherInfo(const char* prompt, int promptLen, const char* tag, int expectLen, std::uint8_t* out,
                         int outCap);
    int SendGetOtherInfo_Enc(const char* prompt, int promptLen, const char* mode, const char* code, int expectLen);
    int LargeAmountStatusText(int result);
    void ProcessLargeAmountFeatureCode();
    static int FormatAmountText(const char* fen12, char* out);

    std::uint8_t LargeAmountBit0 = 0, LargeAmountBit1 = 0, LargeAmountBit2 = 0;
    std::uint8_t IsLargeAmount = 0;

    // The dial-up terminal's trades. Sale and void: 0 approved, -2 refused by
    // the host, -1 failure, -4 (COM) no port or a merchant number not of 15
    // characters. Balance and reprint: 0 done, -1 failure; both end the trade.
    int sendtranscmd_com_dpos();
    int DialVoidTradeCom();
    int sendtranscmd_dpos();
    int DialVoidTradeUsb();
    int DialBalanceQueryCom();
    int DialBalanceQueryUsb();
    int DialReprintCom();
    int DialReprintUsb();
    DialEnd dialEnd = DialEnd::NotSent;  // of the last sale or void
    // Order fields the dial-up trades send (GBK), and the front end's permission.
    std::string OrderNo, v_OrderNo, DialMerchantName;
    char DialTradePermit[8] = {};
    int TradeSucceeded = 0;

    // Discovery and initialisation.
    int findcomport();
    int findcomport_dpos();
    int FindQsyTerminalPort();
    int initcomport(int port);
    int ProbeDialComPort(int port);
    int ProbeQsyComPort(int port);
    int sendinitterminal();
    int sendinitterminal_com_dpos();
    int InitDialTerminalUsb();
    int InitQsyTerminal();
    // The terminal link's own close: stops and joins the monitor, no pause.
    void CloseTerminalPort();

    // Bank sign-on over the front-end link, loading the day's keys.
    int sigin();
    static int TodayAsNumber();

    // The stored day's sign-on and keys.
    // keys gets the stored text and its NUL (cap bytes, 97 hold either form).
    int CheckBankSignInDate(char* keys, int cap, int* keyLen);
    int SendKeysToTerminal(const char* hex, const int* len);
    void ClearBankSignIn();
    void ClearBankSignIn16();
    void ClearPrepaidSignIn();
    void ClearPrepaidSignIn16();
    int ReadTerParamHex(const char* name, std::uint8_t* out, int hexLen);
    void WriteTerParamHex(const char* name, const std::uint8_t* bytes, int count);

    // The control's status line; unset, the text goes to the Log as "网页提示".
    std::function<void(const char*)> SetStatusText;
    void ShowStatus(const char* text);

    // The control's own folder, where CComLib.so is looked for (absolute only).
    std::filesystem::path usbLibraryFolder;

private:
    int openProbe(int port, int (TerminalLink::*init)(), std::uint32_t pauseMs);
    int searchPorts(const char* param, int (TerminalLink::*probe)(int), const char* scanRow);
    void takeIdentity(const std::uint8_t* termNo, const std::uint8_t* version, const std::uint8_t* type);
    int takeDialIdentity(const std::uint8_t* reply, int at, int link);
};

// The protocol's fixed pauses are multiplied by this (1 as shipped); tests and
// benchmarks shrink it. A pause never falls below 1 ms. Reply waits are not
// scaled: they end when the reply comes.
void SetTerminalTimeScale(double scale);
std::uint32_t ScaledTerminalMs(std::uint32_t ms);

// Upper-case hex, high nibble first, and a NUL at 2n.
void BytesToHexString(const std::uint8_t* bytes, int n, char* out);
std::int32_t Int32FromLeBytes(const std::uint8_t* four);

// First six and last four characters kept, the rest '*', above 10 characters.
codec::WideString MaskCardNo(const codec::WideString& no);
// The four characters after the first '='; nothing written without one.
void ExpiryFromTrack2(const char* track2, char* out4);

// The voucher text with its placeholders turned into layout codes of the
// trade type; false for a placeholder name over 63 characters.
bool TranslateVoucherText(const std::string& body, int tradeType, bool altAmount, std::string& out);

// The check byte of dial-up and 1119 frames.
std::uint8_t XorCheckByte(const std::uint8_t* p, std::size_t n);

// Clears a buffer that held a secret.
void WipeSecret(void* p, std::size_t n);

}  // namespace brisko
