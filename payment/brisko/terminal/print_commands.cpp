#include <algorithm>
#include <string>

#include "terminal/request.h"
#include "terminal/terminal_link.h"

namespace brisko {

namespace {

constexpr std::size_t kPrintFrame = 4096;
constexpr std::uint32_t kPrintWaitMs = 60000;
constexpr std::size_t kPrint2Limit = 4096;
constexpr std::size_t kTemplateLimit = 10000;
constexpr std::size_t kSecondPassAbove = 504;

struct PrintRows {
    const char* prefix;
    const char* commandError;
};

constexpr PrintRows kPrintRows{"机具打印指令", "命令错误"};
constexpr PrintRows kPrint2Rows{"机具打印指令2", "命令错"};
constexpr PrintRows kTemplateRows{"机具打印指令2", "命令错误"};
constexpr PrintRows kPrint3Rows{"机具打印指令3", "命令错误"};

void kindDigits(int kind, char out[2]) {
    const int v = ((kind % 100) + 100) % 100;
    out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
}

// A field of exactly its width: blanks after a shorter text, a longer one cut.
template <std::size_t N>
void addField(TerminalRequest<N>& req, const char* text, std::size_t width, char fill = ' ') {
    std::string f = text ? std::string(text).substr(0, width) : std::string();
    f.resize(width, fill);
    (void)req.add(f.data(), width);
}

std::string trimmed(const char* s) {
    std::string t = s ? s : "";
    const auto b = t.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

template <std::size_t N>
int sendVoucher(TerminalLink& link, TerminalRequest<N>& req, const PrintRows& rows) {
    const std::string p = rows.prefix;
    const auto row = [&](const char* suffix) { return p + suffix; };
    TerminalReply r;
    if (link.Exchange(req.finish(), req.length(), kPrintWaitMs, row("发送").c_str(), row("接收完成").c_str(), r) < 2)
        return 0;
    if (!r.codeIs("1016")) {
        link.Log(row(rows.commandError).c_str(), "错误");
        return 0;
    }
    if (r.statusIs("00")) return 1;
    if (r.statusIs("01")) {
        link.Log(row("打印机缺纸").c_str(), "警告");
        return -1;
    }
    if (r.statusIs("02")) {
        link.Log(row("打印机故障").c_str(), "警告");
        return -2;
    }
    if (r.statusIs("03")) {
        link.Log(row("取消打印").c_str(), "信息");
        return -3;
    }
    link.Log(row("打印凭证失败").c_str(), "错误");
    return 0;
}

TemplateValues valuesFor(TerminalLink& link, const char* cardNo, const char* tradeTime, const char* orderNo,
                         const char* referNo, const char* authNo, const char* balance, const char* timeText) {
    TemplateValues v;
    v.voucher = &link.voucher;
    char term[32] = {};
    (void)codec::CStringToGbk(&link.trade.TerminalNo, term, sizeof term - 1);
    v.terminalNo = term;
    v.batchNo = link.trade.BatchNo;
    v.amount = link.trade.Amount;
    v.cardNo = cardNo;
    v.tradeTime = tradeTime;
    v.orderNo = orderNo;
    v.referNo = referNo;
    v.authNo = authNo;
    v.balance = balance;
    v.nowTime = timeText;
    return v;
}

// The 1019 members trim the number and the cardholder's name, and print a
// prepaid card's number whole.
// The caller's text is changed in place, as the flows expect.
std::string prepareCard(TerminalLink& link, char* cardNo) {
    if (!cardNo) return {};
    const std::string card = trimmed(cardNo);
    std::memcpy(cardNo, card.c_str(), card.size() + 1);  // never longer than the text it came from
    if (link.voucher.TradeType < 100) MaskVoucherCardNo(cardNo);
    return cardNo;
}

std::string prepareOwner(TerminalLink& link) {
    link.voucher.CardHolderName = trimmed(link.voucher.CardHolderName.c_str());
    return link.voucher.CardHolderName;
}

}  // namespace

int TerminalLink::sendprint(int kind, const char* merchantNo, const char* tradeCode, char* cardNo, const char* expiry,
                            const char* tradeTime, const char* orderNo, const char* referNo, const char* authNo,
                            const char* amount, std::uint8_t flag, const char* freeText) {
    if (!sport) return 0;
    MaskVoucherCardNo(cardNo);
    TerminalRequest<kPrintFrame> req("1015");
    char k[2];
    kindDigits(kind, k);
    (void)req.add(k, 2);
    addField(req, voucher.MerchantName.c_str(), 32);
    addField(req, voucher.UnionPayMerchantNo.empty() ? merchantNo : voucher.UnionPayMerchantNo.c_str(), 15);
    if (voucher.UnionPayTerminalNo.empty())
        addField(req, nullptr, 8);
    else
        addField(req, voucher.UnionPayTerminalNo.c_str(), 8, '\0');
    addField(req, tradeCode, 2);
    addField(req, cardNo, 20);
    addField(req, expiry, 4);
    addField(req, tradeTime, 12);
    addField(req, orderNo, 16);
    addField(req, referNo, 12);
    addField(req, authNo, 6);
    addField(req, amount, 12);
    (void)req.add(flag ? "1" : "0");
    if (freeText) (void)req.add(freeText, std::min(std::strlen(freeText), kPrintFrame - req.size));
    return sendVoucher(*this, req, kPrintRows);
}

int TerminalLink::sendprint2(int kind, const char*, const char*, char* cardNo, const char*, const char* tradeTime,
                             const char* orderNo, const char* referNo, const char* authNo, const char* balance,
                             const char* timeText) {
    if (!sport) return 0;
    MaskVoucherCardNo(cardNo);
    TemplateValues v = valuesFor(*this, cardNo, tradeTime, orderNo, referNo, authNo, balance, timeText);
    v.cardOwner = voucher.CardHolderName;
    const std::string filled = FillTemplate(voucher.PrintTemplate, TemplateForm::Print2, v, kPrint2Limit);
    TerminalRequest<kPrintFrame> req("1015");
    char k[2];
    kindDigits(kind, k);
    (void)req.add(k, 2);
    (void)req.add(filled.data(), std::min(filled.size(), kPrintFrame - 8));
    return sendVoucher(*this, req, kPrint2Rows);
}

static int send1019(TerminalLink& link, int kind, const std::string& filled, int layout1, int layout2,
                    const PrintRows& rows) {
    TerminalRequest<kPrintFrame> req("1019");
    char k[2];
    kindDigits(kind, k);
    (void)req.add(k, 2);
    const char layout[2] = {static_cast<char>('0' + layout1), static_cast<char>('0' + layout2)};
    (void)req.add(layout, 2);
    (void)req.add(filled.data(), std::min(filled.size(), kPrintFrame - 10));
    return sendVoucher(link, req, rows);
}

int TerminalLink::TerminalPrintTemplate(int kind, const char*, const char*, char* cardNo, const char*,
                                        const char* tradeTime, const char* orderNo, const char* referNo,
                                        const char* authNo, const char* balance, const char* timeText, int layout1,
                                        int layout2) {
    if (!sport) return 0;
    std::string templ = voucher.PrintTemplate;
    if (postype > 3) {
        templ = voucher.ReceiptFooter + "\n" + voucher.PrintTemplate + "\n" + voucher.ReceiptFooter2;
        if (templ.size() > 9999) templ.resize(9999);
    }
    const std::string card = prepareCard(*this, cardNo);
    TemplateValues v = valuesFor(*this, card.c_str(), tradeTime, orderNo, referNo, authNo, balance, nullptr);
    v.cardOwner = prepareOwner(*this);
    std::string filled = FillTemplate(templ, TemplateForm::TemplateFirst, v, kTemplateLimit);
    // A long voucher goes again without the name, the balance and the batch.
    if (filled.size() > kSecondPassAbove && filled.find(voucher.CardHolderName) != std::string::npos) {
        v.nowTime = timeText;
        filled = FillTemplate(templ, TemplateForm::TemplateSecond, v, kTemplateLimit);
    }
    return send1019(*this, kind, filled, layout1, layout2, kTemplateRows);
}

int TerminalLink::sendeprint3(int kind, const char*, const char*, char* cardNo, const char*, const char* tradeTime,
                              const char* orderNo, const char* referNo, const char* authNo, const char* balance,
                              const char* timeText, int layout1, int layout2) {
    if (!sport) return 0;
    const std::string templ =
        postype > 3 ? voucher.PrintBody + "\n" + voucher.PrintTail : voucher.PrintTemplate;
    const std::string card = prepareCard(*this, cardNo);
    TemplateValues v = valuesFor(*this, card.c_str(), tradeTime, orderNo, referNo, authNo, balance, timeText);
    v.cardOwner = prepareOwner(*this);
    return send1019(*this, kind, FillTemplate(templ, TemplateForm::Eprint3, v, kTemplateLimit), layout1, layout2,
                    kPrint3Rows);
}

}  // namespace brisko
