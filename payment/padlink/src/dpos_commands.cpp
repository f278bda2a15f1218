// Dial-up terminal: 1201 initialisation, identity report, 1203 transaction.
#include <cstring>
#include <string>

#include "commands.h"
#include "link_state.h"
#include "padlink/padlink.h"
#include "padlink/plain_frame.h"
#include "plain_exchange.h"
#include "reply_parsers.h"

namespace padlink {
namespace {

void fixed(std::vector<std::uint8_t>& v, const char* text, std::size_t width) {
    const std::size_t n = text ? strnlen(text, width) : 0;
    appendBytes(v, text, n);
    v.insert(v.end(), width - n, 0);
}

void slot(char* dst, const std::string& s) {
    std::memset(dst, 0, 30);
    std::memcpy(dst, s.data(), std::min<std::size_t>(s.size(), 29));
}

}  // namespace
}  // namespace padlink

using namespace padlink;

extern "C" {

PADLINK_API int sendinitterminal_dpos() {
    return guarded(-3, [] {
        LinkState& s = State();
        if (!s.dpos) return -1;
        const auto req = buildPlainFrame("1201", ByteView(std::string_view("00301111100000000000")), true);
        Reply r;
        // The reply's check byte is checked too: a garbled reply is no reply.
        const Exchange e = PlainExchange(*s.dpos, req, 5000, 100, "1202", r, true);
        if (e == Exchange::NoReply || e == Exchange::Short || e == Exchange::BadCheck) return -3;
        DposInitReply p;
        if (e == Exchange::WrongCode && std::memcmp(r.buf.data() + 2, "1302", 4) != 0) return -1;
        if (!ParseDposInitReply(r.view(), p)) return -3;
        if (p.is1302) {
            if (p.status != "00" || p.zeros != "0000") return -5;
        } else {
            if (p.status == "98") return -5;
            if (p.status != "00" || p.zeros != "0000") return -6;
        }
        s.dMerchant = p.merchant;
        s.dTermNo = p.termNo;
        s.dVersion = p.version;
        s.dField = p.field;
        s.dDeviceType = p.deviceType;
        if (p.is1302)
            s.typeNumber = LeadingNumber(p.deviceType);
        else
            s.dposTypeNumber = LeadingNumber(p.deviceType);
        return 1;
    });
}

PADLINK_API int GetTerInf_dpos(TermIdentityDpos* out) {
    return guarded(-1, [=] {
        if (!out) return -2;
        LinkState& s = State();
        if (!s.dpos) {
            out->status = -1;
            return -1;
        }
        out->status = 1;
        slot(out->merchantNo, s.dMerchant);
        slot(out->termNo, s.dTermNo);
        slot(out->version, s.dVersion);
        slot(out->field, s.dField);
        slot(out->deviceType, s.dDeviceType);
        return 1;
    });
}

PADLINK_API int sendtranscmd_com_dpos(const char* txnCode, const char* orderNo, int lo, int hi,
                                      const char* voidOrderNo, const char* extra, int, const char* merchantNo,
                                      const char* termNo, char* f1, char* f2, char* f3, char* f4, char* f5,
                                      char* f6, char* f7, char* f8, char* f9, char* f10, char* f11, char* f12,
                                      char* f13, char* f14, char* f15) {
    char* outs[15] = {f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15};
    return guarded(-3, [&] {
        LinkState& s = State();
        if (!s.dpos) return -1;
        for (char* o : outs)
            if (!o) return -2;
        std::vector<std::uint8_t> d;
        fixed(d, txnCode, 2);
        fixed(d, orderNo, 20);
        appendText(d, amountDigits(JoinAmount(lo, hi), 12).substr(0, 12));
        fixed(d, voidOrderNo, 20);
        fixed(d, extra, 36);
        fixed(d, merchantNo, 15);
        d.insert(d.end(), 5, 0);
        fixed(d, termNo, 8);
        Reply r;
        const Exchange e = PlainExchange(*s.dpos, buildPlainFrame("1203", {d.data(), d.size()}, true), 300000,
                                         100, "1204", r, true);
        if (e == Exchange::NoReply || e == Exchange::Short || e == Exchange::BadCheck) return -3;
        if (e == Exchange::WrongCode) return std::memcmp(r.buf.data() + 2, "0000", 4) == 0 ? -5 : -6;
        if (r.len < 8) return -3;
        const std::string st(reinterpret_cast<const char*>(r.buf.data()) + 6, 2);
        static const std::pair<const char*, int> kStatus[] = {
            {"01", -7}, {"02", -8}, {"04", -9}, {"05", -10}, {"06", -11}, {"07", -12}, {"98", -13}};
        for (const auto& [code, result] : kStatus)
            if (st == code) return result;
        if (st != "00" && st != "99") return -55;
        // Both filled statuses read fields up to byte 160.
        if (r.len < kDposResultFrameMin) return -3;
        for (std::size_t i = 0; i < kDposResultFields.size(); ++i) {
            // Fields 6 and 7 are '0'-filled; the last byte stays a terminator.
            std::memset(outs[i], (i == 5 || i == 6) ? '0' : 0, 29);
            outs[i][29] = '\0';
            const auto [off, width] = kDposResultFields[i];
            std::memcpy(outs[i], r.buf.data() + off, static_cast<std::size_t>(width));
        }
        if (st == "99") return -14;
        return std::memcmp(r.buf.data() + 18, "00", 2) == 0 ? 1 : -55;
    });
}

}  // extern "C"
