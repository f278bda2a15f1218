#include "commonui/html_template.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/host_context.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/text.h"

CHtmlTemplate::CHtmlTemplate() = default;

CHtmlTemplate::CHtmlTemplate(const std::string& fileName) : fileName_(fileName) {
    LoadTemplate();
}

void CHtmlTemplate::LoadTemplate() {
    page_.clear();
    std::string dir = g_pubdata ? g_pubdata->m_strAppDir : std::string();
    std::ifstream in(platform::JoinPath(dir, fileName_), std::ios::binary);
    if (!in) return;
    page_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A page is text: it ends at a zero byte. A long page is read whole, not
    // cut part-way through its markup.
    page_.resize(std::min(page_.size(), page_.find('\0')));
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

int CHtmlTemplate::ReplaceHtmlValue(const std::string& value) {
    if (page_.empty() || fileName_.empty()) return 1;
    std::size_t marker = page_.find(marker_, searchPos_);
    if (marker == std::string::npos) return 2;
    searchPos_ = marker;
    std::size_t open = page_.find('"', marker);
    if (open == std::string::npos) return 3;
    anchorPos_ = open;
    std::size_t close = page_.find('"', open + 1);
    if (close != std::string::npos) page_.erase(open + 1, close - open - 1);
    // Values come from servers and users: escaped, they cannot end the
    // attribute or add markup.
    const std::string escaped = HtmlEscape(value);
    page_.insert(open + 1, escaped);
    // The next search starts after the value just put in, so a value holding
    // the marker's text is never taken for the next attribute.
    searchPos_ = open + 1 + escaped.size();
    return 0;
}

int CHtmlTemplate::SetHtmlMerchName(const std::string& merchName) {
    static const std::string kAnchor = "id=\"merchName\">";
    if (page_.empty() || fileName_.empty()) return 1;
    std::size_t at = page_.find(kAnchor, searchPos_);
    if (at == std::string::npos) return 2;
    searchPos_ = at;
    std::size_t lt = page_.find('<', at);
    if (lt == std::string::npos) return 3;
    anchorPos_ = lt;
    std::string name = AnsiToUtf8(HtmlEscape(merchName));
    merged_ += page_;
    std::size_t insertAt = searchPos_ + kAnchor.size();
    if (insertAt <= merged_.size()) merged_.insert(insertAt, name);
    return 0;
}

std::string CHtmlTemplate::AnsiToUtf8(const std::string& text) {
    auto r = platform::GbkToUtf8(text);
    return r.ok() ? r.text : std::string();
}

void CHtmlTemplate::WriteTextFile(const std::string& path) const {
    // Filled pages carry sign-on values (a password among them).
    (void)platform::WriteOwnerOnlyFile(path, page_);
}

void CHtmlTemplate::WriteMergedFile(const std::string& path) const {
    // The whole merged page: cutting its last bytes would lose the page's end.
    (void)platform::WriteOwnerOnlyFile(path, merged_);
}

std::string AmountToChineseCapitals(double amount) {
    static const char* const kDigits[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
    // Unit of the digit at position n from the right; n = 1 is the fen digit.
    static const char* const kUnits[16] = {"",   "分", "角", "元", "拾", "佰", "仟", "万",
                                           "拾", "佰", "仟", "亿", "拾", "佰", "仟", "万"};
    if (!(amount >= 0)) return {};
    char buf[400];
    std::snprintf(buf, sizeof buf, "%18.0f", amount * 100);
    std::string s(buf);
    s.erase(0, s.find_first_not_of(' '));
    const std::size_t len = s.size();
    if (len == 0 || len > 15) return {};
    std::string out;
    int zeros = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const int n = int(len - i);
        const int d = s[i] - '0';
        if (d < 0 || d > 9) return {};
        if (d != 0) {
            if (zeros > 0) out += kDigits[0];
            out += kDigits[d];
            zeros = 0;
            out += kUnits[n];
        } else {
            ++zeros;
            if (n == 3 || n == 11)
                out += kUnits[n];
            else if ((n == 7 || n == 15) && zeros < 4)
                out += kUnits[n];
        }
    }
    if (len >= 2 && s.compare(len - 2, 2, "00") == 0) out += "整";
    return out;
}
