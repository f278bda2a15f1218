#include "base/t0_answer.h"

#include <cstdio>

#include "base/host_context.h"

namespace {

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A bounded cursor over the answer: every cut is checked against what is left.
struct Cursor {
    const std::string& text;
    std::size_t at = 0;
    std::optional<std::string> take(std::size_t n) {
        if (n > text.size() - at) return std::nullopt;
        std::string part = text.substr(at, n);
        at += n;
        return part;
    }
};

std::string yuan(const std::string& fen) {
    char out[40];
    std::snprintf(out, sizeof out, "%.2lf", std::stod(fen) / 100.0);
    return out;
}

}  // namespace

std::optional<T0Answer> ParseT0Answer(const std::string& answer) {
    Cursor c{answer};
    T0Answer t;
    auto flag = c.take(1), a1 = c.take(12), a2 = c.take(12), l1 = c.take(3);
    if (!flag || !a1 || !a2 || !l1 || !allDigits(*a1) || !allDigits(*a2) || !allDigits(*l1))
        return std::nullopt;
    auto text1 = c.take(std::stoul(*l1));
    auto code1 = c.take(2);
    auto l2 = c.take(3);
    if (!text1 || !code1 || !l2 || !allDigits(*l2)) return std::nullopt;
    auto tip = c.take(std::stoul(*l2));
    auto closing = c.take(2);
    if (!tip || !closing) return std::nullopt;
    t.enabled = *flag == "1";
    t.amount1 = yuan(*a1);
    t.amount2 = yuan(*a2);
    t.length1 = *l1;
    t.text1 = *text1;
    t.code1 = *code1;
    t.length2 = *l2;
    t.feeTip = *tip;
    t.closingCode = *closing;
    return t;
}

void StoreT0Figures(const T0Answer& t, HostContext& host) {
    host.m_strT0Info[0] = t.amount1;
    host.m_strT0Info[1] = t.amount2;
    host.m_strT0Info[2] = t.code1;
    host.m_strT0Info[3] = t.length1;
    host.m_strT0Info[4] = t.text1;
    host.m_strT0Info[5] = t.length2;
    host.m_strT0FeeTip = t.feeTip;
    host.m_strT0Channel = t.closingCode;
}
