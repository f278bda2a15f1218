#include "receipt.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "clientdb/client_db.h"
#include "commonui/html_template.h"

namespace fund {

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string Money(double v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

}  // namespace

Placeholders ReceiptPlaceholders(const ReceiptInput& in, const std::string& payee, const std::string& bank,
                                 const std::string& user, const std::string& today) {
    const double amount = std::atof(in.amount.c_str()), fee = std::atof(in.fee.c_str());
    return {{"%A1", today},
            {"%A2", in.orderNo},
            {"%B1", in.payer},
            {"%B2", payee},
            {"%C1", clientdb::MaskCardNo(in.cardNo)},
            {"%C2", "**** ****"},
            {"%D1", bank},
            {"%D2", "**** ****"},
            {"%E1", "人民币：" + AmountToChineseCapitals(amount - fee) + " ￥" + Money(amount - fee)},
            {"%E2", "资金归集"},
            {"%F1", "￥" + in.fee},
            {"%F2", in.purpose},
            {"%G1", "人民币：" + AmountToChineseCapitals(amount) + " ￥" + in.amount},
            {"%G2", in.remark},
            {"%H1", today},
            {"%H2", user}};
}

std::string PayerBank(const std::string& programDir, const std::string& cardNo, const std::string& inputBank) {
    CClientDb db;
    if (!db.Open(programDir + "client.db")) return inputBank;
    std::string name = db.GetPayeeBankName(cardNo);
    db.Close();
    return name;
}

std::string ReceiptSavePath(const std::string& chosen) {
    std::string tail = chosen.size() >= 4 ? chosen.substr(chosen.size() - 4) : chosen;
    for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
    return tail == "HTML" ? chosen : chosen + ".html";
}

std::string BuiltInReceiptTemplate(const std::string& webBase) {
    const std::string b = HtmlEscape(webBase);
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
           "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\n"
           "<title>交易凭证</title>\n"
           "<link href=\"" + b + "piliang.css\" rel=\"stylesheet\" type=\"text/css\" />\n"
           "</head>\n<body>\n"
           "<div class=\"head\"><img src=\"" + b + "logobg.gif\" alt=\"\" /><span class=\"title\">交易凭证</span></div>\n"
           "<div class=\"line\"><span class=\"left\">记账日期：%A1</span>\n"
           "<span class=\"right\">订单号：%A2</span></div>\n"
           "<table class=\"receipt\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n"
           "<tr><td rowspan=\"3\">付款人</td><td>全称</td>\n<td>%B1</td>\n"
           "<td rowspan=\"3\">收款人</td><td>全称</td>\n<td>%B2</td></tr>\n"
           "<tr><td>账号</td>\n<td>%C1</td>\n<td>账号</td>\n<td>%C2</td></tr>\n"
           "<tr><td>开户银行</td>\n<td>%D1</td>\n<td>开户银行</td>\n<td>%D2</td></tr>\n"
           "<tr><td colspan=\"2\">付款金额</td>\n<td>%E1</td>\n<td colspan=\"2\">业务类别</td>\n<td>%E2</td></tr>\n"
           "<tr><td colspan=\"2\">手续费</td>\n<td>%F1</td>\n<td colspan=\"2\">用途</td>\n<td>%F2</td></tr>\n"
           "<tr><td colspan=\"2\">交易金额</td>\n<td>%G1</td>\n<td colspan=\"2\">备注</td>\n<td>&nbsp;</td></tr>\n"
           "<tr><td colspan=\"2\">制单日期</td>\n<td>%H1</td>\n<td colspan=\"2\">制单员</td>\n<td>%H2</td></tr>\n"
           "<tr><td colspan=\"2\">付款状态</td><td colspan=\"4\">已受理</td></tr>\n"
           "</table>\n"
           "<div class=\"buttons\"><input type=\"button\" value=\"关闭窗口\" onclick=\"window.close();\" />\n"
           "<input type=\"button\" value=\"保存\" onclick=\"document.execCommand('SaveAs',false,'交易凭证');\" />\n"
           "<input type=\"button\" value=\"打印\" onclick=\"window.print();\" /></div>\n"
           "<div class=\"foot\"><b>温馨提示：</b>本交易凭证不作为收款方发货依据，请勿重复记账,"
           "本回单被伪造、变造、篡改的，不具有法律效力。</div>\n"
           "</body>\n</html>\n";
}

int WriteReceiptFile(const std::string& programDir, const std::string& webBase, const std::string& out,
                     const Placeholders& pairs) {
    const std::string path = programDir + "jypz.mb";
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        std::ofstream made(path, std::ios::binary | std::ios::trunc);
        made << BuiltInReceiptTemplate(webBase);
        if (!made.flush()) return 1;
    }
    probe.close();
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    // Written beside and moved over the chosen file: a failed write leaves
    // what was there.
    const std::string part = out + ".part";
    std::ofstream page(part, std::ios::binary | std::ios::trunc);
    if (!page) return 2;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const auto& [name, value] : pairs) {
            const std::string key = Trim(name);
            if (key.empty() || line.find(key) == std::string::npos) continue;
            const std::string text = HtmlEscape(Trim(value));
            for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + text.size()))
                line.replace(at, key.size(), text);
            break;  // one placeholder a line
        }
        page << line << "\r\n";
    }
    page.close();
    std::error_code ec;
    if (page.fail()) {
        std::filesystem::remove(part, ec);
        return 2;
    }
    std::filesystem::rename(part, out, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return 2;
    }
    return 0;
}

}  // namespace fund
