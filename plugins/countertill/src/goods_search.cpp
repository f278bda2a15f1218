#include "countertill/goods_search.h"

#include "clientdb/client_db.h"
#include "base/daily_log.h"

namespace {

bool IsLead(unsigned char c) { return c >= 0x81 && c != 0xFF; }

// Bytes of the character at `i`.
std::size_t CharAt(std::string_view s, std::size_t i) {
    return IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The name cut for its field: 15 bytes when a single-byte character starts
// at byte 15, else whole characters until more than 15 bytes or 15 characters.
std::string NameField(const std::string& name) {
    if (name.size() < 18) return Padded(name, 18);
    std::size_t i = 0, chars = 0;
    while (i < 15) i += CharAt(name, i);
    if (i == 15 && !IsLead(static_cast<unsigned char>(name[15]))) return name.substr(0, 15) + "…";
    i = 0;
    while (i <= 15 && chars < 15 && i < name.size()) {
        i += CharAt(name, i);
        ++chars;
    }
    return name.substr(0, i) + "…";
}

std::string Folded(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t n = CharAt(out, i);
        if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = char(out[i] - 'a' + 'A');
        i += n;
    }
    return out;
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string SearchDisplayLine(const SearchGoodsRecord& rec) {
    const auto& f = rec.text;
    const std::string& id = f[kSgGoodsId];
    const std::string idField = id.size() < 21 ? Padded(id, 21) : id + " ";
    const std::string& price = f[kSgPrePrice].empty() ? f[kSgMarketPrice] : f[kSgPrePrice];
    const std::string priceField = price.size() < 9 ? Padded(price, 9) : price.substr(0, 7) + "…";
    const std::string& stock = f[kSgStoreNum];
    const std::string stockField = stock.size() <= 4 ? Padded(stock, 4) : stock.substr(0, 3) + "…";
    return idField + "/" + NameField(f[kSgGoodsName]) + "/￥" + priceField + "/库存:" + stockField;
}

std::size_t FindFolded(std::string_view line, std::string_view needle) {
    if (needle.empty()) return std::string_view::npos;
    const std::string l = Folded(line), n = Folded(needle);
    // Only matches that begin on a character.
    for (std::size_t i = 0; i + n.size() <= l.size(); i += CharAt(l, i))
        if (l.compare(i, n.size(), n) == 0) return i;
    return std::string_view::npos;
}

FilteredLines FilterSearchLines(const std::vector<std::string>& lines, std::string_view typed) {
    FilteredLines out;
    if (typed.empty()) return out;
    std::size_t bestAt = std::string_view::npos;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t at = FindFolded(lines[k], typed);
        if (at == std::string_view::npos) continue;
        if (bestAt == std::string_view::npos || at < bestAt) {
            bestAt = at;
            out.best = int(out.lines.size());
        }
        out.lines.push_back(int(k));
    }
    return out;
}

bool SearchGoodsByText(const std::string& appDir, std::string_view text, clientdb::GoodsSearchPage& page) {
    clientdb::CClientDb db;
    const std::string path = appDir + "client.db";
    if (!db.Open(path)) {
        WriteLog("NULL", "无法打开数据库");
        return false;
    }
    WriteLog("数据库路径", path.c_str());
    WriteLog("初始化商品数据", std::string(text).c_str());
    // Kept for the process: a keystroke scans the goods in memory, not the table.
    static clientdb::GoodsSearchIndex index;
    static std::string indexed;
    if (indexed != path) {
        index = clientdb::GoodsSearchIndex{};
        indexed = path;
    }
    db.SearchGoods(text, page, index);
    return true;
}
