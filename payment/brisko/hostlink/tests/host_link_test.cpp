#include "hostlink/host_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hostlink/ter_params.h"
#include "loopback_peer.h"
#include "testkit/temp_dir.h"
#include "txncore/des.h"
#include "txncore/local_param_db.h"

using namespace brisko;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;
const char* kKeyHex = "0123456789ABCDEFFEDCBA9876543210";
const std::uint8_t kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                               0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};

std::string digits(int v, int w) {
    std::string s(w, '0');
    for (int i = w - 1; i >= 0; --i, v /= 10) s[i] = char('0' + v % 10);
    return s;
}

struct Link : ::testing::Test {
    testkit::TempDir dir{"brisko"};
    txncore::CLocalParamDb db{txncore::StoreForm::CashierControl};
    TradeState t;
    LoopbackPeer peer;

    void SetUp() override {
        ASSERT_EQ(db.Open((dir.path() / "brisko.sqlite").string()), 0);
        t.store = &db;
        WriteTerParam(&db, kHostEnvelopeKeyParam, kKeyHex);
        t.tcp = std::make_unique<CHostSocket>();
        ASSERT_TRUE(t.tcp->doconnect("127.0.0.1", peer.port()));
        ASSERT_TRUE(peer.accept());
        t.MessageCounter = 4000000000u;
    }
    // A request of length len and type code, body filled with 'b'.
    void request(int len, const char* type) {
        std::memset(t.RequestBlock, 'b', sizeof t.RequestBlock);
        std::memcpy(t.RequestBlock, digits(len, 4).data(), 4);
        StampRequestSerial(t);
        std::memcpy(t.RequestBlock + 28, type, 4);
        StampRequestTime(t);
        std::memcpy(t.RequestBlock + 46, "000", 3);
        std::memset(t.RequestBlock + 49, '0', 16);
    }
    std::string reply(const char* code, const std::string& body, const char* serial = nullptr) {
        std::string m = digits(65 + int(body.size()), 4);
        m += serial ? std::string(serial) : std::string(t.SavedSerial, 24);
        m += "0020";
        m += "20261227120000";
        m += code;
        m += "APPROVED        ";
        return m + body;
    }
    static std::string plainFrame(const std::string& m) { return digits(int(m.size()), 4) + m; }
    static std::string cipherFrame(const std::string& m) {
        std::string p = digits(int(m.size()), 4) + m;
        p.resize((p.size() + 7) / 8 * 8, '\0');
        std::string c(p.size(), '\0');
        txncore::CDES().Crypt(0, 0, reinterpret_cast<const std::uint8_t*>(p.data()),
                              reinterpret_cast<std::uint8_t*>(&c[0]), std::uint32_t(p.size()), kKey, 16);
        const int n = int(c.size()) + 8;
        return digits(n, 4) + digits(n, 4) + std::string(4, '\xFF') + c;
    }
    HostWait wait(std::chrono::milliseconds period = 3000ms) {
        return WaitReply(t, period, [this] { return DecryptHostReply(t); });
    }
};

}  // namespace

TEST_F(Link, EnvelopeLengthsOnTheWire) {
    const struct { int len; const char* type; std::size_t wire; std::string prefix; } cases[] = {
        {100, "0019", 116, "01120112"}, {101, "0022", 124, "01200120"}, {100, "0014", 104, "0100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        request(c.len, c.type);
        const int r = sendtcpdata(t);
        const Bytes got = peer.read(c.wire);
        ASSERT_EQ(got.size(), c.wire);
        EXPECT_EQ(std::string(got.begin(), got.begin() + c.prefix.size()), c.prefix);
        Bytes plain = got;
        if (c.wire != std::size_t(c.len) + 4) {
            EXPECT_EQ(r, int(c.wire) - 4);
            EXPECT_EQ(Bytes(got.begin() + 8, got.begin() + 12), Bytes(4, 0xFF));
            plain.assign(got.size() - 12, 0);
            txncore::CDES().Crypt(1, 0, got.data() + 12, plain.data(), std::uint32_t(plain.size()), kKey, 16);
        } else {
            EXPECT_EQ(r, c.len);
        }
        // The length twice: the frame's and the message's own.
        EXPECT_EQ(std::string(plain.begin(), plain.begin() + 8), digits(c.len, 4) + digits(c.len, 4));
        EXPECT_EQ(std::memcmp(plain.data() + 4, t.RequestBlock, c.len), 0);
    }
}

TEST_F(Link, SerialsOfOneTradeRunOneApart) {
    request(70, "0014");
    const std::string first(reinterpret_cast<char*>(t.RequestBlock + 4), 24);
    request(70, "0014");
    const std::string second(reinterpret_cast<char*>(t.RequestBlock + 4), 24);
    EXPECT_EQ(first, "000000000000004000000000");
    EXPECT_EQ(second, "000000000000004000000001");
}

TEST_F(Link, RefusesWhatCannotBeSent) {
    request(100, "0019");
    WriteTerParam(&db, kHostEnvelopeKeyParam, "");  // no key: nothing goes out enciphered
    EXPECT_EQ(sendtcpdata(t), -3);
    request(65 + 1028, "0014");
    EXPECT_EQ(sendtcpdata(t), -3);
    TradeState none;
    EXPECT_EQ(sendtcpdata(none), 0);
    CHostSocket never;
    EXPECT_EQ(never.dodatasend(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);
    EXPECT_FALSE(never.connected());
}

// The key is read once per trade; the trade's end forgets it.
TEST_F(Link, EnvelopeKeyIsReadOncePerTrade) {
    request(100, "0019");
    ASSERT_GT(sendtcpdata(t), 0);
    (void)peer.read(4 + 8 + 104);
    WriteTerParam(&db, kHostEnvelopeKeyParam, "");  // changed within the trade: the held key serves
    request(100, "0019");
    EXPECT_GT(sendtcpdata(t), 0);
    (void)peer.read(4 + 8 + 104);
    ForgetHostKey(t);
    request(100, "0019");
    EXPECT_EQ(sendtcpdata(t), -3);
}

TEST_F(Link, ReadsPlainAndEncipheredRepliesAndTheirCodes) {
    const struct { const char* code; int status; bool cipher; } cases[] = {
        {"000", 0, false}, {"005", 5, true}, {"012", 18, false}, {"0A0", 160, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        request(80, "0019");
        ASSERT_GT(sendtcpdata(t), 0);
        (void)peer.read(4 + 8 + 88);
        const std::string m = reply(c.code, "BODY");
        peer.send(c.cipher ? cipherFrame(m) : plainFrame(m));
        ASSERT_EQ(wait(), HostWait::Reply);
        EXPECT_EQ(t.ReplyStatus, c.status);
        EXPECT_STREQ(t.ReplyCodeText, c.code);
        EXPECT_EQ(t.ReplyLength, 69);
        EXPECT_EQ(t.ReplyType, 20);
        EXPECT_STREQ(t.ReplyMessage, "APPROVED        ");
        EXPECT_EQ(std::memcmp(t.ReplyBody, "BODY", 5), 0);
    }
}

TEST_F(Link, SkipsAnotherRequestsReplyAndTakesTwoFramesInOneWait) {
    request(70, "0014");
    ASSERT_EQ(sendtcpdata(t), 70);
    (void)peer.read(74);
    peer.send(plainFrame(reply("096", "", "999999999999999999999999")) + plainFrame(reply("000", "ok")));
    ASSERT_EQ(wait(), HostWait::Reply);
    EXPECT_EQ(t.ReplyStatus, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.ReplyBody), 2), "ok");
}

TEST_F(Link, RefusesMalformedRepliesAtOnce) {
    const std::string cases[] = {
        plainFrame(std::string(30, '0')),  // under the header
        plainFrame(reply("000", std::string(1025, 'x'))),
        "2045" + std::string(10, 'x'),  // can never fit the buffer
        "0016" + std::string("0008") + std::string(4, '\xFF') + std::string(8, '\0'),  // plaintext length 0
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 4));
        request(70, "0014");
        ASSERT_EQ(sendtcpdata(t), 70);
        (void)peer.read(74);
        peer.send(bytes);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(wait(5000ms), HostWait::Refused);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4000ms);
        EXPECT_EQ(t.tcp->received(), 0u);
    }
}

TEST_F(Link, SilentHostEndsAtTheDeadlineAndAStopAtOnce) {
    EXPECT_EQ(wait(250ms), HostWait::Deadline);
    std::thread stopper([this] {
        std::this_thread::sleep_for(100ms);
        t.Stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wait(60000ms), HostWait::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5000ms);
    stopper.join();
}

// An answer that has come is the trade's outcome, whether it is held or still
// in the socket, even when the trade was stopped before the wait began.
TEST_F(Link, AnAnswerAlreadyComeIsTakenThoughTheTradeWasStopped) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "in the socket");
        t.m_exit = 0;
        t.stopEvent.Clear();
        request(70, "0014");
        ASSERT_EQ(sendtcpdata(t), 70);
        (void)peer.read(74);
        peer.send(plainFrame(reply("000", "ok")));
        ASSERT_TRUE(t.tcp->waitForData(5000ms));
        if (held) {
            ASSERT_GT(t.tcp->dodatarecv(), 0);
        }
        t.Stop();
        ASSERT_EQ(wait(), HostWait::Reply);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(t.ReplyBody), 2), "ok");
        EXPECT_EQ(wait(), HostWait::Stopped);
    }
}

// The wait runs the reader when bytes come: a frame's first part held, or an
// answer to another request, must not turn it into a busy loop.
TEST_F(Link, BytesThatMakeNoReplyLeaveTheWaitAtItsPace) {
    request(70, "0014");
    ASSERT_EQ(sendtcpdata(t), 70);
    (void)peer.read(74);
    const std::string other = plainFrame(reply("000", "", "999999999999999999999999"));
    const struct { const char* name; std::string bytes; } cases[] = {
        {"part of a frame", plainFrame(reply("000", "")).substr(0, 30)},
        {"another request's answer", other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.tcp->take(t.tcp->received());
        peer.send(Bytes(c.bytes.begin(), c.bytes.end()));
        int reads = 0;
        EXPECT_EQ(WaitReply(t, 350ms, [&] { ++reads; return DecryptHostReply(t); }), HostWait::Deadline);
        EXPECT_LE(reads, 8);
    }
}

TEST_F(Link, TwoByteFrames) {
    auto poll = [this] { return WaitReply(t, 3000ms, [this] { return readtcpxdata(t); }); };
    peer.send(Bytes{0x00, 0x03, 'a'});
    EXPECT_EQ(readtcpxdata(t) , 0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(readtcpxdata(t), 0);
    peer.send(Bytes{'b', 'c'});  // the split frame is taken when its last byte comes
    ASSERT_EQ(poll(), HostWait::Reply);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.IsoReply), t.IsoReplyLength), "abc");

    peer.send(Bytes{0x00, 0x00, 0x00, 0x01, 'x', 0x00, 0x02, 'y', 'z'});
    ASSERT_EQ(poll(), HostWait::Reply);  // the empty frame is taken and gives nothing
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.IsoReply), t.IsoReplyLength), "x");
    EXPECT_EQ(readtcpxdata(t), 1);  // already held: taken without new bytes
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.IsoReply), t.IsoReplyLength), "yz");

    peer.send(Bytes{0x08, 0x00, 'q'});
    EXPECT_EQ(poll(), HostWait::Refused);
}

TEST(HostSocket, ConnectFailures) {
    CHostSocket s;
    std::uint16_t closedPort;
    {
        LoopbackPeer gone;
        closedPort = gone.port();
    }
    EXPECT_FALSE(s.doconnect("127.0.0.1", closedPort));
    EXPECT_FALSE(s.doconnect("no-such-host.invalid", 7099));
    EXPECT_FALSE(s.doconnect("127.0.0.1", 0));
    EXPECT_FALSE(s.doconnect(nullptr, 7099));
    EXPECT_FALSE(s.connected());
    EXPECT_EQ(s.doconnectsend("127.0.0.1", closedPort, reinterpret_cast<const std::uint8_t*>("x"), 1), -1);
}

TEST(HostSocket, PeerHangUpClosesTheClient) {
    LoopbackPeer peer;
    CHostSocket s;
    ASSERT_TRUE(s.doconnect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    peer.hangUp();
    int r = 0;
    for (int i = 0; i < 50 && (r = s.dodatarecv()) == 0; ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(s.connected());
    EXPECT_EQ(s.dodatasend(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);
}

TEST_F(Link, IsoSignOnExchangeBothWays) {
    const std::uint8_t key[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    std::uint8_t block[24] = {};
    std::memcpy(block, key, 8);
    t.TerminalNo = u"12345678";
    t.Account = u"123456789012345";
    EXPECT_EQ(IsoExchange(t, "0800", {{11, "000123"}}, 500ms), -3);  // no key stored: nothing sent
    WriteTerParam(&db, kIsoEnvelopeKeyParam, "1122334455667788");

    Bytes seenPlain;
    std::thread host([&] {
        const Bytes len = peer.read(2);
        if (len.size() != 2) return;
        const Bytes rest = peer.read(std::size_t(len[0]) << 8 | len[1]);
        codec::CIsoEnvelope env("12345678", "123456789012345", key, "0080", block, codec::IsoVariant::CashierControl);
        seenPlain.resize(rest.size() + 8);
        seenPlain.resize(env.Unwrap(rest.data(), rest.size(), seenPlain.data(), seenPlain.size()));
        codec::CIso8583Fields& r = env.Request();
        r.SetMessageType("0810");
        r.SetFieldText(11, "000123");
        r.SetFieldText(39, "00");
        std::uint8_t packed[512] = {0x60, 0x22, 0x00, 0x80, 0x00, 0x00};
        const int n = r.Pack(false, packed + 6, sizeof packed - 6);
        std::uint8_t frame[1200];
        const std::size_t f = env.Wrap("0810", packed, std::size_t(n) + 6, true, frame, sizeof frame);
        peer.send(Bytes(frame, frame + f));
    });
    const int r = IsoExchange(t, "0800", {{11, "000123"}, {41, "12345678"}}, 3000ms);
    host.join();
    ASSERT_EQ(r, 0);
    ASSERT_GE(seenPlain.size(), 8u);
    EXPECT_EQ(Bytes(seenPlain.begin(), seenPlain.begin() + 8), (Bytes{0x60, 0x22, 0x00, 0x80, 0x00, 0x00, 0x08, 0x00}));
    EXPECT_EQ(t.pos->Reply().GetFieldText(39).value_or(""), "00");
    EXPECT_EQ(t.pos->Reply().GetFieldText(11).value_or(""), "000123");
}
