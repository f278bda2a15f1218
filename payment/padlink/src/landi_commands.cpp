// Landi terminal commands over the tag frame, and the offline-record exchanges.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "link_state.h"
#include "link_store.h"
#include "padlink/padlink.h"
#include "padlink/tag_frame.h"
#include "padlink/timing.h"
#include "plain_exchange.h"

namespace padlink {

// The control text the terminal and the payment core share: the store row
// "TrackKey" (the payment core's one row; an older store's "TckKey" moves
// there at the first read) when it holds ten characters, else the shipped value.
std::string TckKeyText() {
    std::string v = ReadLinkParam("TrackKey");
    if (v.empty()) {
        v = ReadLinkParam("TckKey");
        if (!v.empty()) {
            WriteLinkParam("TrackKey", v.c_str());
            WriteLinkParam("TckKey", "");
        }
    }
    return v.size() == 10 ? v : std::string("TK20150601");
}

namespace {

// Bytes taken, -1 when no complete frame came, -3 when the front of the
// receive buffer can never be a frame of this size.
int SendAndWaitTagFrame(CSerialPort& port, const std::uint8_t* frame, int length, std::uint8_t* reply,
                        int cap, std::uint32_t waitMs) {
    if (port.WriteToPort(frame, length) < 0) return -1;
    SleepMs(300);
    int got = 0;
    (void)PollUntil(
        waitMs, 100,
        [&] {
            got = port.GetLandiFrame(reply, cap);
            return got != 0;
        },
        ArrivalPause(port, FrameKind::Landi));
    if (got < 0) return -3;
    return got < 9 ? -1 : got;
}

struct TagExchange {
    CTagList req, rep;
    std::vector<std::uint8_t> buf;
    explicit TagExchange(std::size_t frameBuffer) : buf(frameBuffer) {}
    ~TagExchange() { Wipe(buf.data(), buf.size()); }

    // 0 ok, else the command's -1/-2/-3/-4.
    int run(const char* expectType, std::uint32_t waitMs) {
        LinkState& s = State();
        const int n = req.Serialize(buf.data(), static_cast<int>(buf.size()));
        if (n < 0) return -1;
        std::vector<std::uint8_t> frame(buf.begin(), buf.begin() + n);
        const int got = SendAndWaitTagFrame(*s.terminal, frame.data(), n, buf.data(),
                                            static_cast<int>(buf.size()), waitMs);
        Wipe(frame.data(), frame.size());
        if (got == -3) return -3;
        if (got <= 0) return -2;
        if (rep.Parse(buf.data(), got) < 0) return -3;
        if (!valueIs("<msgType", expectType)) return -4;
        return 0;
    }

    bool valueIs(const char* tag, const char* text) const {
        const CTagNode* n = rep.find(tag);
        return n && !n->IsEmpty() && n->value().size() == std::strlen(text) &&
               n->CompareValue(reinterpret_cast<const std::uint8_t*>(text),
                               static_cast<int>(std::strlen(text))) == 0;
    }

    // The value when present and at most `cap` bytes.
    bool get(const char* tag, std::string& out, std::size_t cap = 100) const {
        const CTagNode* n = rep.find(tag);
        if (!n || n->IsEmpty() || n->value().size() > cap) return false;
        out.assign(n->value().begin(), n->value().end());
        return true;
    }

    void put(const char* tag, const std::string& v) { req.GetOrAdd(tag)->SetValueFromString(v); }
    void putBytes(const char* tag, const void* p, std::size_t n) {
        (void)req.GetOrAdd(tag)->SetValue(static_cast<const std::uint8_t*>(p), static_cast<int>(n));
    }
    void putAlways(const char* tag, const std::string& v) { putBytes(tag, v.data(), v.size()); }
};

template <std::size_t N>
void copyFixed(char (&dst)[N], const std::string& v) {
    std::memset(dst, 0, N);
    std::memcpy(dst, v.data(), std::min(v.size(), N - 1));
}

bool hasFixed(const char* area, std::size_t width) {
    return area[0] != '\0' && width > 0;
}

// Deciphers a track value; false when it is not at least one whole block.
bool decipherTrack(const CallKey& key, std::string& v) {
    if (v.size() < 8) return false;
    key.decipher(reinterpret_cast<std::uint8_t*>(v.data()), v.size());
    return true;
}

bool digitsAt(const std::string& v, std::size_t n) {
    if (v.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return true;
}

int numberAt(const std::string& v, std::size_t n) {
    int x = 0;
    for (std::size_t i = 0; i < n; ++i) x = x * 10 + (v[i] - '0');
    return x;
}

void wipeString(std::string& s) {
    Wipe(s.data(), s.size());
    s.clear();
}

struct SecretString {
    std::string v;
    ~SecretString() { wipeString(v); }
};

// do_save, do_change and do_update start alike.
bool offlineHead(TagExchange& x, const OfflineTermRequest* req, const char* type) {
    const char* f = req->fixed;
    if (!hasFixed(f + OfflineTermRequest::kMerchantNo, 15) ||
        !hasFixed(f + OfflineTermRequest::kTerminalNo, 8) || !hasFixed(f + OfflineTermRequest::kEid, 4))
        return false;
    x.putAlways("<msgType", type);
    // 15 bytes as the terminals have always had them, more when the number is longer.
    constexpr std::size_t room = OfflineTermRequest::kTerminalNo - OfflineTermRequest::kMerchantNo;
    std::size_t merchant = 0;
    while (merchant < room && f[OfflineTermRequest::kMerchantNo + merchant] != '\0') ++merchant;
    x.putBytes("<CYMerch", f + OfflineTermRequest::kMerchantNo, std::max<std::size_t>(merchant, 15));
    x.putBytes("<CYTrNu", f + OfflineTermRequest::kTerminalNo, 8);
    x.putBytes("<EID", f + OfflineTermRequest::kEid, 4);
    return true;
}

// Reply values of the offline commands: up to 1024 bytes, else up to 2048.
bool getOffline(const TagExchange& x, const char* tag, std::string& out) {
    return x.get(tag, out, 2048);
}

void takeMessage(const TagExchange& x, OfflineTermReply* rep) {
    std::string m;
    if (getOffline(x, "<Rtmsg", m)) rep->message = m;
}

}  // namespace
}  // namespace padlink

using namespace padlink;

extern "C" {

PADLINK_API int sendinitterminal_Landi() {
    return guarded(-2, [] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        TagExchange x(500);
        x.putAlways("<msgType", "1001");
        x.putAlways("<TimeOut", "0300");
        x.putBytes("<KeyIndex", &s.keyIndex, 1);
        if (const int c = x.run("1304", 2500)) return c;
        if (!x.valueIs("<Result", "00")) return -4;
        std::string termNo, type, version;
        if (!x.get("<TrNumber", termNo) || termNo.empty()) return -4;
        if (!x.get("<TrType", type) || type.empty()) return -4;
        if (!x.get("<SfVersion", version) || version.empty()) return -4;
        std::string hd, bi, ap, equ, seq, idx;
        if (!x.get("<HdFte", hd, 32) || !x.get("<BiFte", bi, 32) || !x.get("<ApFte", ap, 32) ||
            !x.get("<EquName", equ, 64) || !x.get("<Sequence", seq, 128) || !x.get("<TrIndex", idx, 1) ||
            idx.empty())
            return -4;
        s.termNo = termNo.c_str();
        s.type = type.c_str();
        s.version = version.c_str();
        s.hdFte.fill(0);
        s.biFte.fill(0);
        s.apFte.fill(0);
        s.equName.fill(0);
        s.sequence.fill(0);
        std::memcpy(s.hdFte.data(), hd.data(), hd.size());
        std::memcpy(s.biFte.data(), bi.data(), bi.size());
        std::memcpy(s.apFte.data(), ap.data(), ap.size());
        std::memcpy(s.equName.data(), equ.data(), std::min<std::size_t>(equ.size(), 63));
        std::memcpy(s.sequence.data(), seq.data(), std::min<std::size_t>(seq.size(), 127));
        s.keyIndex = static_cast<std::uint8_t>(idx[0]);
        if (bi.size() >= 2 && (static_cast<std::uint8_t>(bi[1]) & 0x04)) {
            WriteLinkParam("TMS_isSupport", "YES");
            const std::pair<const char*, const char*> tms[] = {{"<EquName", "TMS_EquName"},
                                                               {"<Sequence", "TMS_Sequence"},
                                                               {"<PosVersion", "TMS_PosVersion"},
                                                               {"<PosCompany", "TMS_PosCompany"}};
            for (const auto& [tag, name] : tms) {
                std::string v;
                // Each value stands alone: a short one carries nothing of the one before.
                if (x.get(tag, v, 255) && !v.empty() && v[0] != '\0') WriteLinkParam(name, v.c_str());
            }
        } else {
            WriteLinkParam("TMS_isSupport", "NO");
        }
        return 1;
    });
}

PADLINK_API int sendgettrack_Landi(const char* tsType, const char* amount, const unsigned char* keyMaterial,
                                   const char* control, char* t1, char* t2, char* t3, char* cardNo) {
    return guarded(-2, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (!keyMaterial || !control || std::strlen(control) < 10 || !t1 || !t2 || !t3 || !cardNo) return -1;
        TagExchange x(500);
        x.putAlways("<msgType", "9005");
        x.put("<TsType", tsType ? tsType : "");
        x.put("<Amount", amount ? amount : "");
        x.putAlways("<TckKey", TckKeyText());
        if (const int c = x.run("9006", 30000)) return c;
        if (!x.valueIs("<Result", "00")) {
            if (x.valueIs("<Result", "02")) return -5;
            if (x.valueIs("<Result", "03")) return -7;
            return -6;
        }
        const CallKey key(keyMaterial, control);
        SecretString tr2;
        if (!x.get("<Track2", tr2.v, 512) || tr2.v.size() < 8) return -20;
        if (!decipherTrack(key, tr2.v) || !digitsAt(tr2.v, 2)) return -20;
        const int n = numberAt(tr2.v, 2);
        if (tr2.v.size() < static_cast<std::size_t>(n) + 2 || n < 21 || n > 40) return -21;
        std::memset(t2, 0, 64);
        std::memcpy(t2, tr2.v.data() + 2, static_cast<std::size_t>(n));
        std::memset(cardNo, 0, 40);
        for (int i = 0, o = 0; i < n && o < 39; ++i) {
            const char c = tr2.v[static_cast<std::size_t>(i) + 2];
            if (c == '\0' || c == '=' || c == 'D') break;
            cardNo[o++] = c;
        }
        SecretString tr3;
        if (x.get("<Track3", tr3.v, 512)) {
            const bool absent = tr3.v.size() >= 3 && (tr3.v.compare(0, 3, "000") == 0 ||
                                                      (tr3.v[0] == 0 && tr3.v[1] == 0 && tr3.v[2] == 0));
            if (!absent) {
                if (!decipherTrack(key, tr3.v) || !digitsAt(tr3.v, 3)) return -22;
                const int m = numberAt(tr3.v, 3);
                if (tr3.v.size() >= static_cast<std::size_t>(m) + 3 && m < 108) {
                    std::memset(t3, 0, 128);
                    std::memcpy(t3, tr3.v.data() + 3, static_cast<std::size_t>(m));
                }
            }
        }
        SecretString tr1;
        if (x.get("<Track1", tr1.v, 512)) {
            const bool absent =
                tr1.v.size() >= 2 && (tr1.v.compare(0, 2, "00") == 0 || (tr1.v[0] == 0 && tr1.v[1] == 0));
            if (!absent) {
                if (!decipherTrack(key, tr1.v) || !digitsAt(tr1.v, 2)) return -23;
                const int j = numberAt(tr1.v, 2);
                if (tr1.v.size() >= static_cast<std::size_t>(j) + 2 && j < 80) {
                    std::memset(t1, 0, 128);
                    std::memcpy(t1, tr1.v.data() + 2, static_cast<std::size_t>(j));
                }
            }
        }
        return 1;
    });
}

PADLINK_API int sendprint_Landi(const PassThroughRequest* req, PassThroughReply* rep) {
    return guarded(-2, [=] {
        LinkState& s = State();
        if (!s.terminal || !req || !rep) return -1;
        TagExchange x(1024);
        x.putAlways("<msgType", "1030");
        if (req->messageLength > 0 && req->message)
            x.putBytes("<TsData", req->message, static_cast<std::size_t>(req->messageLength));
        x.putAlways("<SpTitle", req->voucherTitle);
        x.putAlways("<SpBody", req->voucherBody);
        x.putAlways("<SpSign", req->voucherSign);
        x.putAlways("<SpFooter", req->voucherFooter);
        x.putBytes("<PrMod", &req->printMode, 1);
        if (const int c = x.run("1031", 50000)) return c;
        std::string v;
        if (x.get("<Result", v)) rep->result = v;
        if (!x.valueIs("<Result", "00") && !x.valueIs("<Result", "03")) return -5;
        if (x.get("<Rtmsg", v)) rep->resultMessage = v;
        return 1;
    });
}

PADLINK_API int sendPassThrough_Landi(const PassThroughRequest* req, PassThroughReply* rep) {
    return guarded(-2, [=] {
        LinkState& s = State();
        if (!s.terminal || !req || !rep) return -1;
        TagExchange x(4096);
        x.putAlways("<msgType", "9003");
        x.put("<Operator", req->operatorNo);
        x.put("<BiCode", req->businessCode);
        x.put("<TsType", req->transCode);
        x.putBytes("<TsCtrl", &req->passControl, 1);
        const std::uint8_t prMod = req->printMode != 0 ? req->printMode : req->passControl;
        x.putBytes("<PrMod", &prMod, 1);
        x.putBytes("<EncType", &req->encType, 1);
        x.put("<OrderNo", req->orderNo);
        x.put("<VOUCHER", req->voucherNo);
        x.put("<AUTH", req->authCode);
        x.put("<ReferNo", req->referenceNo);
        x.put("<Amount", req->amount);
        x.put("<Date", req->date);
        x.put("<UCHER", req->voucherNo2);
        x.put("<OriDate", req->originalDate);
        x.put("<SpTitle", req->voucherTitle);
        x.put("<SpBody", req->voucherBody);
        x.put("<SpSign", req->voucherSign);
        x.put("<SpFooter", req->voucherFooter);
        if (req->authIdFlag == 1) x.putBytes("<AuthorizaID", &req->authIdFlag, 1);
        if (req->messageLength > 0 && req->message)
            x.putBytes("<ComMsg", req->message, static_cast<std::size_t>(req->messageLength));
        if (const int c = x.run("9004", 120000)) return c;
        std::string v;
        if (!x.valueIs("<Result", "00")) {
            if (x.get("<Result", v)) rep->result = v;
            return -5;
        }
        rep->result = "00";
        if (!x.get("<UPMerch", rep->cupMerchantNo)) return -6;
        if (!x.get("<UPTrNu", rep->cupTerminalNo)) return -7;
        if (!x.get("<OrderNo", rep->orderNo)) return -8;
        if (!x.get("<EncType", v) || v.empty()) return -9;
        rep->encType = static_cast<std::uint8_t>(v[0]);
        if (!x.get("<TsCtrl", v) || v.empty()) return -10;
        rep->passControl = static_cast<std::uint8_t>(v[0]);
        if (!x.get("<TsType", rep->transCode)) return -11;
        const std::pair<const char*, std::string PassThroughReply::*> optional[] = {
            {"<BiCode", &PassThroughReply::businessCode},   {"<VOUCHER", &PassThroughReply::voucherNo},
            {"<AUTH", &PassThroughReply::authCode},         {"<ReferNo", &PassThroughReply::referenceNo},
            {"<Amount", &PassThroughReply::amount},         {"<Date", &PassThroughReply::date},
            {"<UPRes", &PassThroughReply::cupResponse},     {"<Rtmsg", &PassThroughReply::resultMessage},
            {"<UCHER", &PassThroughReply::voucherNo2},      {"<OriDate", &PassThroughReply::originalDate},
            {"<SettleDate", &PassThroughReply::settleDate}, {"<BatchNo", &PassThroughReply::batchNo},
            {"<CardNo", &PassThroughReply::cardNo},         {"<IssueInst", &PassThroughReply::issuer},
            {"<RecvInst", &PassThroughReply::acquirer},     {"<Time", &PassThroughReply::time}};
        for (const auto& [tag, member] : optional)
            if (x.get(tag, v)) rep->*member = v;
        rep->message.clear();
        rep->messageLength = 0;
        if (const CTagNode* m = x.rep.find("<ComMsg"); m && !m->IsEmpty()) {
            try {
                rep->message.assign(m->value().begin(), m->value().end());
            } catch (const std::bad_alloc&) {
                return -12;
            }
            rep->messageLength = static_cast<std::int32_t>(m->value().size());
        }
        return 0;
    });
}

PADLINK_API int do_save(const OfflineTermRequest* req, OfflineTermReply* rep) {
    return guarded(-2, [=] {
        LinkState& s = State();
        if (!s.terminal || !req || !rep) return -1;
        if (req->downloadDate.empty() || req->downloadTime.empty()) return -1;
        TagExchange x(4096);
        if (!offlineHead(x, req, "1034")) return -1;
        x.put("<DDATE", req->downloadDate);
        x.put("<DTIME", req->downloadTime);
        x.put("<EScript", req->text1);
        x.put("<EVK", req->text2);
        x.put("<EWK", req->text3);
        if (const int c = x.run("1035", 5000)) return c;
        std::string v, did, arn;
        if (!x.valueIs("<Result", "00")) {
            takeMessage(x, rep);
            return -5;
        }
        if (getOffline(x, "<Result", v)) copyFixed(rep->Result, v);
        if (!getOffline(x, "<DID", did) || !getOffline(x, "<ARN", arn)) {
            takeMessage(x, rep);
            return -5;
        }
        copyFixed(rep->DID, did);
        copyFixed(rep->ARN, arn);
        return 1;
    });
}

PADLINK_API int do_change(const OfflineTermRequest* req, OfflineTermReply* rep) {
    return guarded(-2, [=] {
        LinkState& s = State();
        if (!s.terminal || !req || !rep) return -1;
        const std::size_t ctLen = strnlen(req->changeData, sizeof req->changeData);
        if (ctLen == 0) return -1;
        TagExchange x(4096);
        if (!offlineHead(x, req, "1036")) return -1;
        x.putBytes("<CT", req->changeData, ctLen);
        if (const int c = x.run("1037", 50000)) return c;
        std::string v;
        if (!x.valueIs("<Result", "00")) {
            takeMessage(x, rep);
            return -5;
        }
        if (getOffline(x, "<Result", v)) copyFixed(rep->Result, v);
        return 1;
    });
}

PADLINK_API int do_update(const OfflineTermRequest* req, OfflineTermReply* rep) {
    return guarded(-2, [=] {
        LinkState& s = State();
        if (!s.terminal || !req || !rep) return -1;
        TagExchange x(4096);
        if (!hasFixed(req->fixed + OfflineTermRequest::kOkn, 6) || !offlineHead(x, req, "1038")) return -1;
        x.putBytes("<OKN", req->fixed + OfflineTermRequest::kOkn, 6);
        if (const int c = x.run("1039", 50000)) return c;
        std::string v;
        if (!x.valueIs("<Result", "00")) {
            takeMessage(x, rep);
            return -5;
        }
        if (getOffline(x, "<Result", v)) copyFixed(rep->Result, v);
        // Required in this order; the ones read before a missing one stay filled.
        auto need = [&](const char* tag, auto&& store) {
            std::string val;
            if (!getOffline(x, tag, val)) return false;
            store(val);
            return true;
        };
        const bool all = need("<OKA", [&](const std::string& a) { copyFixed(rep->OKA, a); }) &&
                         need("<UB", [&](const std::string& a) { copyFixed(rep->UB, a); }) &&
                         need("<UE", [&](const std::string& a) { copyFixed(rep->UE, a); }) &&
                         need("<UN", [&](const std::string& a) { copyFixed(rep->UN, a); }) &&
                         need("<END", [&](const std::string& a) { copyFixed(rep->END, a); }) &&
                         need("<UID", [&](const std::string& a) { copyFixed(rep->UID, a); }) &&
                         need("<TSN", [&](const std::string& a) { copyFixed(rep->TSN, a); }) &&
                         need("<TDE", [&](const std::string& a) { copyFixed(rep->TDE, a); }) &&
                         need("<TTM", [&](const std::string& a) { copyFixed(rep->TTM, a); }) &&
                         need("<CSNL", [&](const std::string& a) { copyFixed(rep->CSNL, a); }) &&
                         need("<CSN", [&](const std::string& a) { rep->CSN = a; }) &&
                         need("<CNOL", [&](const std::string& a) { copyFixed(rep->CNOL, a); }) &&
                         need("<CNO", [&](const std::string& a) { rep->CNO = a; }) &&
                         need("<OAL", [&](const std::string& a) { copyFixed(rep->OAL, a); }) &&
                         need("<OAD", [&](const std::string& a) { rep->OAD = a; });
        if (!all) {
            takeMessage(x, rep);
            return -5;
        }
        return 1;
    });
}

}  // extern "C"
