// The merchant prepaid card's trades and the logistics recharge end to end:
// brisko.so, the pad on a pseudo-terminal and the front end, whose prepaid
// port is fixed, on a loopback address of the test's own.
#include <random>
#include <sstream>

#include "ctrl_text.h"
#include "hostlink/host_link.h"
#include "hostlink/resp_code.h"
#include "kill_trade.h"
#include "library_fixture.h"
#include "prepaidlink/prepaid_messages.h"
#include "sim/logistics_host_sim.h"
#include "testkit/store_check.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

// Values of this file's own.
constexpr const char* kMemberTrack2 = "8800246813579024680=30011200000000555";
const std::string kMemberNo = "8800246813579024680";
constexpr const char* kMemberPin = "418265";
constexpr const char* kKeyedNo = "8800135792468013579";
constexpr const char* kTail = "D2718281828459045235";
const std::array<std::uint8_t, 8> kIsoKey{0x5C, 0x13, 0xA7, 0x42, 0xE9, 0x0B, 0x6D, 0x38};

std::string Hex(const std::uint8_t* p, std::size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += {d[p[i] >> 4], d[p[i] & 15]};
    return s;
}

std::string Bcd(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

struct PrepaidFlow : LibFixture {
    std::string address;  // 127.x.y.z, holding the fixed ports
    std::unique_ptr<sim::BankHostSim> front;
    sim::TestCard card;

    void SetUp() override {
        LibFixture::SetUp();
        front = hostAt(7099);
        if (!front) GTEST_SKIP() << "no loopback address with port 7099 free";
        front->setIsoKey(kIsoKey);
        seed(kIsoEnvelopeKeyParam, Hex(kIsoKey.data(), kIsoKey.size()));
        seed(kKeyedTrackTailParam, kTail);
        card.track2 = kMemberTrack2;
        card.pin = kMemberPin;
        pad.setCard(card);
        plugPad();
    }
    // A host on `port` of this test's address (the first call picks the address).
    std::unique_ptr<sim::BankHostSim> hostAt(std::uint16_t port) {
        std::mt19937 pick(std::random_device{}());
        for (int tries = 0; tries < 20; ++tries) {
            std::string a = address;
            if (a.empty())
                a = "127." + std::to_string(1 + pick() % 250) + "." + std::to_string(pick() % 250) + "." +
                    std::to_string(2 + pick() % 250);
            auto h = std::make_unique<sim::BankHostSim>(envelope, port, a.c_str());
            if (h->port() == port) {
                address = a;
                return h;
            }
            if (!address.empty()) return nullptr;
        }
        return nullptr;
    }
    // The page's result of one trade; fields as Order's.
    std::string run(int type, std::vector<std::pair<int, std::string>> changes = {}) {
        changes.insert(changes.begin(), {{3, std::to_string(type)}, {4, address}, {5, "8000"}});
        Page page(*lib);
        page.setCaption(Order(changes));
        if (!page.paintUntilNavigated(90s)) return "(no navigation)";
        return page.navigations()[0].first;
    }
    std::vector<sim::iso::Message> iso(const char* type, const std::string& code = {}) const {
        std::vector<sim::iso::Message> out;
        for (const auto& r : front->isoRequests())
            if (r.message.type == type && (code.empty() || r.message.get(3) == code))
                out.push_back(r.message);
        return out;
    }
    // The lines the pad was told to show, joined.
    std::string shown() const {
        std::string all;
        for (const auto& f : pad.framesWith("1013"))
            all += std::string(f.bytes.begin(), f.bytes.end()) + "\n";
        return all;
    }
    std::string param(const char* name) {
        txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
        if (db.Open((dir.path() / "brisko.sqlite").string()) != 0) return "(no store)";
        return ReadTerParam(&db, name);
    }
    // The last request other than the sign-on and the print-result notice.
    sim::iso::Message lastRequest() const {
        const auto all = front->isoRequests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->message.type != "0800" && it->message.get(3) != Bcd({0x90, 0, 9})) return it->message;
        return {};
    }
    std::vector<std::string> printResults() const {
        std::vector<std::string> out;
        for (const auto& m : iso("0200", Bcd({0x90, 0, 9}))) out.push_back(m.get(61));
        return out;
    }
    std::size_t vouchers() const { return pad.framesWith("1015").size() + pad.framesWith("1019").size(); }
    static std::string ShortText(int code) {
        codec::WideString l, sh;
        (void)getactionbyrespcode(code, l, sh);
        return Gbk(sh);
    }
    bool logged(const char* status) { return HasRow(rows(), status, "网页提示"); }
    static sim::Script Status(const char* s) {
        sim::Script x;
        x.status = s;
        return x;
    }
    static sim::BankHostIsoScript Code(const char* c) {
        sim::BankHostIsoScript s;
        s.code = c;
        return s;
    }
};

const std::string kSaleUrl = "http://shop/r?result=success&order=ORD001&storedvalueno=";
const std::string kFailUrl = "http://shop/r?result=fail&order=ORD001&storedvalueno=";
constexpr const char* kHeldText = "T15 该订单上笔交易结果未知,请核实订单状态后再交易";

TEST_F(PrepaidFlow, PurchasesRechargesAndPointsByTypeAndEntryMode) {
    struct Case {
        int type;
        const char* entry;  // field 12
        const char* read;   // the pad's card command, null: keyed
        bool pin;
        std::string code;  // processing code
        const char* kind;  // the card command's kind digits
    };
    const Case cases[] = {
        {100, "0021", "1005", true, Bcd({0, 0, 0}), "04"},
        {105, "0022", "1005", false, Bcd({2, 0, 0}), "09"},
        {106, "0011", nullptr, true, Bcd({3, 0, 0}), nullptr},
        {107, "0012", nullptr, false, Bcd({1, 0, 0}), nullptr},
        {114, "0021", "1405", true, Bcd({1, 0, 0}), "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        pad.clear();
        const bool keyed = c.read == nullptr;
        // The page gets the card's number, keyed or read.
        EXPECT_EQ(run(c.type, {{12, c.entry}, {13, keyed ? kKeyedNo : " "}}),
                  kSaleUrl + (keyed ? kKeyedNo : kMemberNo));
        const auto sales = iso("0200", c.code);
        ASSERT_FALSE(sales.empty());
        const sim::iso::Message& rq = sales.back();
        EXPECT_EQ(rq.has(52), c.pin);
        EXPECT_EQ(rq.get(22).substr(1, 1), std::string(1, c.pin ? '\x21' : '\x22'));
        EXPECT_TRUE(rq.has(35));
        EXPECT_EQ(pad.framesWith("1007").empty(), !c.pin);
        for (const char* read : {"1005", "1405"}) {
            const auto frames = pad.framesWith(read);
            ASSERT_EQ(frames.size(), c.read && std::string(c.read) == read ? 1u : 0u) << read;
            if (!frames.empty()) {
                EXPECT_EQ(std::string(frames[0].bytes.begin() + 6, frames[0].bytes.begin() + 8), c.kind);
            }
        }
        EXPECT_NE(shown().find("余额:123.45"), std::string::npos);
        EXPECT_EQ(shown().find("积分:"), std::string::npos) << "an empty balance is five blanks";
        EXPECT_EQ(iso("0200", Bcd({0x90, 0, 9})).back().get(61), "print success");
    }
    // The first trade of the day signed on; the others loaded the stored keys.
    EXPECT_EQ(iso("0800").size(), 1u);
    EXPECT_EQ(param("tpktak_8"), sim::BankHostSim::kIsoWorkingKeys);
    const sim::Bytes loaded = pad.storedKeyBlock();
    EXPECT_EQ(Hex(loaded.data(), loaded.size()), sim::BankHostSim::kIsoWorkingKeys);
    for (const auto& r : rows()) EXPECT_EQ(r.first.find(kMemberTrack2), std::string::npos) << r.first;
}

TEST_F(PrepaidFlow, ARefusalA0AndARefusedKeyLoadMakeTheNextTradeSignOn) {
    ASSERT_EQ(run(100), kSaleUrl + kMemberNo);
    front->scriptIso("0200", Code("A0"));
    EXPECT_EQ(run(100), kFailUrl + kMemberNo);
    EXPECT_TRUE(logged(ShortText(0xA0).c_str()));
    EXPECT_TRUE(vouchers() == 1u) << "only the first trade printed";
    front->scriptIso("0200", Code("00"));
    EXPECT_EQ(run(100), kSaleUrl + kMemberNo);
    EXPECT_EQ(iso("0800").size(), 2u) << "A0 forgot the day's sign-on";

    // Stored keys the pad refuses are forgotten with the day.
    pad.script("1003", Status("01"));
    EXPECT_EQ(run(100), kFailUrl);
    EXPECT_EQ(param("tpktak_8"), "");
    EXPECT_EQ(param("SignInDate"), "");
    EXPECT_EQ(iso("0800").size(), 2u);
    EXPECT_EQ(run(100), kSaleUrl + kMemberNo);
    EXPECT_EQ(iso("0800").size(), 3u);
}

TEST_F(PrepaidFlow, ThirtyTwoByteKeysRunTheFullEncryptionFlows) {
    sim::BankHostIsoScript keys;
    for (int i = 0; i < 32; ++i) keys.set[62] += static_cast<char>(0x52 + i);
    front->scriptIso("0800", keys);
    for (int trade = 0; trade < 2; ++trade) {
        SCOPED_TRACE(trade);
        pad.clear();
        EXPECT_EQ(run(100), kSaleUrl + kMemberNo);
        EXPECT_EQ(pad.framesWith("1103").size(), 1u) << "the 48-byte block: signed on, then stored";
        EXPECT_EQ(pad.framesWith("1117").size(), 1u);
        EXPECT_TRUE(pad.framesWith("1007").empty());
        EXPECT_FALSE(pad.framesWith("1119").empty()) << "the MAC in its full-encryption form";
        EXPECT_TRUE(lastRequest().has(52));
    }
    EXPECT_EQ(param("tpktak_16").size(), 96u);
    EXPECT_EQ(iso("0800").size(), 1u);
    EXPECT_TRUE(HasRow(rows(), "商户储值卡全加密消费", "信息"));
}

TEST_F(PrepaidFlow, HostFailuresAndPrintResults) {
    struct Case {
        const char* name;
        const char* code;         // field 39 of the sale's reply ("": none)
        const char* print;        // the pad's print status, null: printed
        std::string url, status;  // the page's result and the status line
        std::vector<std::string> uploaded;
    };
    const Case cases[] = {
        {"refused 51", "51", nullptr, kFailUrl + kMemberNo, ShortText(0x51), {}},
        {"paper out", "00", "01", kSaleUrl + kMemberNo, "T18 打印机缺纸，打印失败", {"no paper"}},
        {"printer fault", "00", "02", kSaleUrl + kMemberNo, "T19 打印机故障，打印失败", {"printer fault"}},
        // Last: a reply without a result leaves the order held.
        {"no field 39", "", nullptr, kFailUrl + kMemberNo, "交易失败：", {}},
    };
    ASSERT_EQ(run(100), kSaleUrl + kMemberNo);  // signed on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = printResults().size();
        pad.clear();
        front->scriptIso("0200", Code(c.code));
        if (c.print)
            for (const char* cmd : {"1015", "1019"}) pad.script(cmd, Status(c.print));
        EXPECT_EQ(run(100), c.url);
        EXPECT_TRUE(logged(c.status.c_str()));
        const auto uploaded = printResults();
        EXPECT_EQ(std::vector<std::string>(uploaded.begin() + before, uploaded.end()), c.uploaded);
        EXPECT_EQ(vouchers(), c.uploaded.empty() ? 0u : 1u) << "a paper-out is not printed again";
        EXPECT_NE(shown().find(c.uploaded.empty() ? "交易失败" : "余额:123.45"), std::string::npos);
    }
}

TEST_F(PrepaidFlow, VoidsByKindWithTheVoidedTrade) {
    struct Case {
        int type;
        std::string code;
        const char* kind;
    };
    for (const Case& c : {Case{101, Bcd({0x20, 0, 0}), "05"}, Case{109, Bcd({0x22, 0, 0}), "13"}}) {
        SCOPED_TRACE(c.type);
        pad.clear();
        EXPECT_EQ(run(c.type, {{23, "000123"}, {24, "000045"}}), kSaleUrl + kMemberNo);
        const sim::iso::Message rq = lastRequest();
        EXPECT_EQ(rq.get(3), c.code);
        EXPECT_EQ(rq.get(62), "000045");
        EXPECT_EQ(rq.get(63), "000123");
        EXPECT_TRUE(rq.has(52));
        const auto reads = pad.framesWith("1005");
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(std::string(reads[0].bytes.begin() + 6, reads[0].bytes.begin() + 8), c.kind);
        EXPECT_TRUE(HasRow(rows(), "撤销交易成功，正在打印", "信息"));
        EXPECT_EQ(vouchers(), 1u);
    }
    front->scriptIso("0200", Code("25"));
    EXPECT_EQ(run(101, {{23, "000123"}, {24, "000045"}}), kFailUrl + kMemberNo);
    EXPECT_TRUE(logged(ShortText(0x25).c_str()));
    EXPECT_TRUE(HasRow(rows(), "撤销交易失败", "错误"));
    front->scriptIso("0200", Code("00"));
    EXPECT_EQ(run(101, {{23, "000123"}, {24, "000045"}}), kSaleUrl + kMemberNo) << "a refused void leaves its order free";
}

TEST_F(PrepaidFlow, ReprintAndQueryTakeTheQueriedTrade) {
    ASSERT_EQ(run(100), kSaleUrl + kMemberNo);  // signed on
    sim::BankHostIsoScript found;
    found.set[2] = kKeyedNo;
    found.set[3] = "010000";
    found.set[57] = "SIMNOTE";
    front->scriptIso("0100", found);
    pad.clear();
    EXPECT_EQ(run(102), kSaleUrl + kKeyedNo);
    EXPECT_EQ(lastRequest().get(3), Bcd({0x99, 0x99, 0x98}));
    EXPECT_EQ(pad.framesWith("1005").size() + pad.framesWith("1007").size(), 0u) << "no card, no PIN";
    EXPECT_EQ(vouchers(), 1u);
    EXPECT_TRUE(HasRow(rows(), "查询成功", "信息"));

    pad.clear();
    EXPECT_EQ(run(110), kSaleUrl + kKeyedNo);
    EXPECT_EQ(vouchers(), 0u);

    // Refused: failed at once, nothing printed.
    front->scriptIso("0100", Code("25"));
    for (int type : {102, 110}) {
        SCOPED_TRACE(type);
        pad.clear();
        EXPECT_EQ(run(type), kFailUrl);
        EXPECT_TRUE(logged(ShortText(0x25).c_str()));
        EXPECT_EQ(vouchers(), 0u);
    }
}

TEST_F(PrepaidFlow, BalanceAndActivationShowTheAnswerButReportFailure) {
    struct Case {
        int type;
        const char* entry;
        const char* read;  // null: keyed
        const char* status;
    };
    const Case cases[] = {
        {103, "0021", "1005", "查询成功,请看终端信息显示"},
        {115, "0012", nullptr, "查询成功,请看终端信息显示"},
        {104, "0022", "1005", "激活成功，请看终端信息显示"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        pad.clear();
        const bool keyed = c.read == nullptr;
        EXPECT_EQ(run(c.type, {{12, c.entry}, {13, keyed ? kKeyedNo : " "}}),
                  kFailUrl + (keyed ? kKeyedNo : kMemberNo));
        EXPECT_TRUE(logged(c.status));
        EXPECT_NE(shown().find("余额:123.45"), std::string::npos);
        EXPECT_EQ(pad.framesWith("1005").size() + pad.framesWith("1405").size(), keyed ? 0u : 1u);
        EXPECT_EQ(pad.framesWith("1007").size(), std::string(c.entry) == "0021" ? 1u : 0u);
    }
}

TEST_F(PrepaidFlow, PasswordChangeAndReset) {
    ASSERT_EQ(run(100), kSaleUrl + kMemberNo);  // signed on
    struct Case {
        const char* name;
        int type;
        const char* entry;
        std::vector<std::string> pins;
        bool sent;
        std::size_t asked;  // PIN entries
        const char* status;
    };
    const Case cases[] = {
        {"change", 203, "0021", {"111111", "222222", "222222"}, true, 3, "修改密码成功"},
        {"change, second entry differs",
         203,
         "0021",
         {"111111", "222222", "333333"},
         false,
         3,
         "T49两次输入新密码不同，停止处理"},
        {"change without the old password", 203, "0022", {"222222", "222222"}, true, 2, "修改密码成功"},
        {"IC change, differing",
         202,
         "0021",
         {"111111", "222222", "333333"},
         false,
         3,
         "T49 两次输入新密码不同，停止处理"},
        {"reset", 116, "0021", {"222222", "222222"}, true, 2, "修改密码成功"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pad.clear();
        pad.queuePins(c.pins);
        const std::size_t before = front->isoRequests().size();
        // 202 and 203 lie outside the types whose result carries the card number.
        const std::string url =
            c.sent ? "http://shop/r?result=success&order=ORD001" : "http://shop/r?result=fail&order=ORD001";
        EXPECT_EQ(run(c.type, {{12, c.entry}}), c.type == 116 ? url + "&storedvalueno=" + kMemberNo : url);
        EXPECT_TRUE(logged(c.status));
        EXPECT_EQ(pad.framesWith("1007").size(), c.asked);
        ASSERT_EQ(front->isoRequests().size() > before, c.sent);
        if (!c.sent) continue;
        const sim::iso::Message rq = lastRequest();
        // Field 52 carries the old block: the entered one, the reset marker, or
        // none when no old password was entered in this trade.
        if (c.type == 116)
            EXPECT_EQ(rq.get(52), "+FFFFFFF");
        else
            EXPECT_EQ(rq.has(52), c.asked == 3);
    }
}

// The logistics host's recharge: the sign-on host on this test's address
// (its bank port fixed), the logistics host on the order's address.
struct LogisticsFlow : PrepaidFlow {
    std::unique_ptr<sim::BankHostSim> signOn;
    sim::LogisticsHostSim lg;
    void SetUp() override {
        PrepaidFlow::SetUp();
        if (IsSkipped()) return;
        signOn = hostAt(6768);
        if (!signOn) GTEST_SKIP() << "port 6768 is taken on " << address;
        seed(kSignOnHostParam, address);
        seed("Integrate_sign", "1");
        seed("LogisticsWaitMs", "300");
    }
    std::string recharge(int type, const char* entry) {
        return run(type, {{4, "127.0.0.1"}, {5, std::to_string(lg.port())}, {12, entry}});
    }
};

const std::string kRechargeOk = "http://shop/r?result=success&order=ORD001";

TEST_F(LogisticsFlow, CashRechargeOfAKeyedCardGoesStraightToTheHost) {
    EXPECT_EQ(recharge(300, "0012"), kRechargeOk);
    EXPECT_TRUE(pad.framesWith("1005").empty() && pad.framesWith("1007").empty());
    const auto sent = lg.requests();  // a copy: the request list is handed out by value
    ASSERT_EQ(sent.size(), 1u);
    const auto& m = sent[0].message;
    EXPECT_EQ(m.text(3), "710000");
    const std::string f62 = m.stored.at(62).substr(0, std::size_t(m.lengths.at(62)));
    EXPECT_EQ(f62.substr(40, 3), "011");
    EXPECT_FALSE(signOn->requests().empty()) << "the bank sign-on runs every trade";
    EXPECT_TRUE(iso("0800").empty()) << "the key sign-on is done for the day";
    EXPECT_EQ(vouchers(), 1u);
}

TEST_F(LogisticsFlow, BankCardRechargeRetriesRefusalsAndPaperOut) {
    card.track2 = "6210001357924680=30121200000000999";
    pad.setCard(card);
    lg.script(2, "00");  // the first attempt goes unanswered
    EXPECT_EQ(recharge(301, "0022"), kRechargeOk);
    const auto sent = lg.requests();
    ASSERT_EQ(sent.size(), 2u);
    const auto& m = sent[1].message;
    EXPECT_EQ(m.text(3), "700000");
    EXPECT_EQ(m.text(2), "6210000000004680");
    EXPECT_EQ(m.text(11), sent[0].message.text(11)) << "the same frame again";
    EXPECT_EQ(pad.framesWith("1005").size(), 2u) << "member card, then bank card";
    EXPECT_EQ(pad.framesWith("1007").size(), 1u) << "only the bank card's PIN";

    pad.clear();
    lg.script(3, "51");
    EXPECT_EQ(recharge(301, "0022"), "http://shop/r?result=fail&order=ORD001");
    EXPECT_TRUE(logged(ShortText(0x51).c_str()));
    EXPECT_EQ(vouchers(), 0u);

    pad.clear();
    lg.script(4, "00");
    for (const char* cmd : {"1015", "1019"}) pad.script(cmd, Status("01"));
    EXPECT_EQ(recharge(300, "0012"), kRechargeOk);
    EXPECT_TRUE(logged("T18 打印机缺纸，打印失败"));
    EXPECT_EQ(vouchers(), 1u);
}

}  // namespace

namespace {

// The prepaid sale (0200, its print-state upload too) and the void against a
// faulty front end, one trade per fault after the day's sign-on. The front end
// grants every trade it answers, so one whose answer never arrives whole (hung
// up, garbled, oversize) is granted there and failed here: the control's
// prepaid road has no lookup of a trade left without an answer, so its order
// is held (sent again, it is refused and nothing sent) and the next trade
// takes a new order number.
struct PrepaidSaleFault {
    const char* name;
    sim::BankHostFault fault;
    bool garbled, silent;
    bool paid;
    int type = 100;  // 101: the void
};

void PrintTo(const PrepaidSaleFault& c, std::ostream* os) {
    *os << c.name;
}

using PF = sim::BankHostFault;

const PrepaidSaleFault kPrepaidSaleFaults[] = {
    {"HungUp", PF::Close, false, false, false},   {"Silent", PF::None, false, true, false},
    {"Garbled", PF::None, true, false, false},    {"Oversize", PF::Oversize, false, false, false},
    {"Twice", PF::Twice, false, false, true},    {"Split", PF::Split, false, false, true},
    {"Merged", PF::Merged, false, false, true},
    {"VoidHungUp", PF::Close, false, false, false, 101}, {"VoidSilent", PF::None, false, true, false, 101},
};

struct PrepaidSaleFaults : PrepaidFlow, ::testing::WithParamInterface<PrepaidSaleFault> {};

TEST_P(PrepaidSaleFaults, OneSaleMeetsTheFault) {
    const PrepaidSaleFault& c = GetParam();
    setEnv("SUITE_BRISKO_WAIT_SCALE", "0.02");
    ASSERT_EQ(run(100), kSaleUrl + kMemberNo);  // signed on
    const std::string code = c.type == 100 ? Bcd({0, 0, 0}) : Bcd({0x20, 0, 0});
    const std::size_t before = iso("0200", code).size();
    const auto send = [&](std::vector<std::pair<int, std::string>> fields = {}) {
        if (c.type == 101) fields.insert(fields.end(), {{23, "000123"}, {24, "000045"}});  // the voided trade
        return run(c.type, fields);
    };
    sim::BankHostIsoScript s = Code("00");
    s.fault = c.fault;
    s.garbled = c.garbled;
    s.silent = c.silent;
    front->scriptIso("0200", s);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(send(), (c.paid ? kSaleUrl : kFailUrl) + kMemberNo);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 45s) << "the control's waits are scaled";
    EXPECT_EQ(iso("0200", code).size(), before + 1) << "one request per trade, none sent again";
    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map("LFT_PAY"), 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree) << "the port is given back";
    front->scriptIso("0200", Code("00"));
    if (!c.paid) {
        EXPECT_EQ(send(), kFailUrl) << "the held order is refused before the card is read";
        EXPECT_TRUE(logged(kHeldText));
        EXPECT_EQ(iso("0200", code).size(), before + 1);
    }
    EXPECT_EQ(send({{1, "ORD002"}}), "http://shop/r?result=success&order=ORD002&storedvalueno=" + kMemberNo)
        << "the next trade goes through";
}

INSTANTIATE_TEST_SUITE_P(Control, PrepaidSaleFaults, ::testing::ValuesIn(kPrepaidSaleFaults),
                         [](const ::testing::TestParamInfo<PrepaidSaleFault>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The prepaid sale, the calling process killed at each step (the day's
// sign-on, the card, the PIN, the sale 0200, the voucher, the print-result
// notice) and the same order sold again; the void likewise at its 0200. This
// road has no lookup or reversal of a trade left without its answer: an order
// killed once its request went is held, refused when sent again with nothing
// sent, and the trade goes under a new order number; killed before, it is
// sent again.
struct PrepaidKill {
    const char* name;
    const char* iso;   // killed once the front end has this request, its answer held back
    const char* code;  // else once the pad has any of these commands, left unanswered
    bool held;         // the sale went: the order is refused when sold again
    bool notice = false;  // the request is the print-result notice (0200, 900009)
    int type = 100;       // 101: the void
};

void PrintTo(const PrepaidKill& c, std::ostream* os) {
    *os << c.name;
}

const PrepaidKill kPrepaidKills[] = {
    {"AtSignOn", "0800", nullptr, false}, {"AtCard", nullptr, "1005", false}, {"AtPin", nullptr, "1007", false},
    {"AtSale", "0200", nullptr, true},    {"AtVoucher", nullptr, "1015 1019", true},
    {"AtPrintResult", "0200", nullptr, true, true},
    {"VoidAtVoid", "0200", nullptr, true, false, 101},
};

struct PrepaidKills : PrepaidFlow, ::testing::WithParamInterface<PrepaidKill> {
    bool isVoid() const { return GetParam().type == 101; }
    std::string trade() const { return isVoid() ? Bcd({0x20, 0, 0}) : Bcd({0, 0, 0}); }
    std::size_t sales() const { return iso("0200", trade()).size(); }
    // The order's fields, the voided trade's for a void.
    std::vector<std::pair<int, std::string>> fields(std::vector<std::pair<int, std::string>> f = {}) const {
        if (isVoid()) f.insert(f.end(), {{23, "000123"}, {24, "000045"}});
        return f;
    }
};

TEST_P(PrepaidKills, KilledAtTheStepAndSoldAgain) {
    const PrepaidKill& c = GetParam();
    const bool signOn = c.iso && std::string(c.iso) == "0800";
    if (!signOn) {
        ASSERT_EQ(run(100, {{1, "SIGNED"}}), "http://shop/r?result=success&order=SIGNED&storedvalueno=" + kMemberNo);
    }
    pad.clear();
    const std::size_t before = sales();
    const std::string processing =
        c.notice ? Bcd({0x90, 0, 9}) : c.iso && std::string(c.iso) == "0200" ? trade() : std::string();
    const auto requests = [&] { return c.iso ? iso(c.iso, processing).size() : 0; };
    const std::size_t asked = requests();
    constexpr auto kLate = 1500ms;
    sim::BankHostIsoScript late = Code("00");
    late.delay = kLate;
    const bool held = c.iso && !c.notice;
    if (held) front->scriptIso(c.iso, late);
    std::vector<std::string> codes;
    for (std::istringstream in(c.code ? c.code : ""); in.good();) {
        std::string code;
        if (in >> code) codes.push_back(code);
    }
    sim::Script silent;
    silent.silent = true;
    for (const auto& code : codes) pad.script(code, silent);
    const std::string caption = Order(fields({{3, std::to_string(c.type)}, {4, address}, {5, "8000"}}));
    // The notice awaits no answer: the killed process's pause after it (100 ms) is where the kill lands.
    std::optional<testkit::ScopedEnv> slower;
    if (c.notice) slower.emplace("SUITE_BRISKO_TIME_SCALE", "0.2");
    const std::string killed = KillTradeWhen(dir.path(), caption, [&] {
        if (c.iso) return requests() > asked;
        for (const auto& code : codes)
            if (!pad.framesWith(code).empty()) return true;
        return false;
    });
    slower.reset();
    ASSERT_EQ(killed, "");
    // The front end serves one link at a time: it is free once the late answer has gone.
    if (held) std::this_thread::sleep_for(kLate);
    EXPECT_TRUE(testkit::StoreIsWhole(dir.path() / "brisko.sqlite"));

    if (held) front->scriptIso(c.iso, Code("00"));
    pad.clear();
    pad.clearScripts();
    EXPECT_EQ(run(c.type, fields()), c.held ? kFailUrl : kSaleUrl + kMemberNo);
    EXPECT_EQ(sales() - before, 1u) << "the front end grants the order's trade once";
    EXPECT_TRUE(PortIsFree()) << "the port is given back";
    if (!c.held) return;
    EXPECT_TRUE(logged(kHeldText));
    EXPECT_TRUE(pad.framesWith("1005").empty()) << "no card is read for a held order";
    EXPECT_EQ(run(c.type, fields({{1, "ORD002"}})),
              "http://shop/r?result=success&order=ORD002&storedvalueno=" + kMemberNo);
    EXPECT_EQ(sales() - before, 2u);
}

INSTANTIATE_TEST_SUITE_P(Control, PrepaidKills, ::testing::ValuesIn(kPrepaidKills),
                         [](const ::testing::TestParamInfo<PrepaidKill>& i) { return std::string(i.param.name); });

}  // namespace
