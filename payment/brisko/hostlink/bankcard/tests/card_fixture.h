#pragma once
// The bank-card messages over the simulated terminal and front end: the pad
// on a pseudo-terminal, bankhost_sim on loopback.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bankcard/card_messages.h"
#include "hostlink/host_link.h"
#include "hostlink/host_socket.h"
#include "sim/bankhost_sim.h"
#include "terminal_fixture.h"

namespace brisko::test {

struct CardFixture : TerminalFixture {
    sim::TerminalSim pad{sim::Protocol::Plain};
    std::array<std::uint8_t, 16> envelope{0x4C, 0x5D, 0x6E, 0x7F, 0x80, 0x91, 0xA2, 0xB3,
                                          0xC4, 0xD5, 0xE6, 0xF7, 0x08, 0x19, 0x2A, 0x3B};
    sim::BankHostSim host{envelope};
    std::unique_ptr<CardMessages> bank;
    std::vector<std::string> shown;
    sim::TestCard card;

    void SetUp() override {
        TerminalFixture::SetUp();
        openOn(pad);
        WriteTerParam(&db, kHostEnvelopeKeyParam, hex(envelope.data(), envelope.size()).c_str());
        trade.tcp = std::make_unique<CHostSocket>();
        ASSERT_TRUE(trade.tcp->doconnect("127.0.0.1", host.port()));
        trade.Account = u"123456789012345";
        trade.TerminalNo = u"12345678";
        link->TerminalHardwareVersion = u"0005";
        link->TerminalSoftwareVersion = u"0102";
        link->SetStatusText = [this](const char* t) { shown.emplace_back(t); };
        card.track2 = "6217001234567890123=27121010000045600";
        card.pin = "480517";
        pad.setCard(card);
        bank = std::make_unique<CardMessages>(*link);
    }
    void TearDown() override {
        bank.reset();
        TerminalFixture::TearDown();
    }

    static std::string hex(const std::uint8_t* p, std::size_t n) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            s += kHex[p[i] >> 4];
            s += kHex[p[i] & 0xF];
        }
        return s;
    }
    // The day's plain sign-on, then the card read and the PIN entered.
    void signOnAndSwipe() {
        ASSERT_EQ(link->sigin(), 1);
        ASSERT_EQ(link->TerminalCardSwipe(0, trade.Amount, "TK20150601"), 1);
        ASSERT_EQ(link->TerminalGetPin(), 1);
    }
    sim::BankHostRequest last() const { return host.requests().back(); }
    std::string lastBody() const { return last().message.substr(65); }
    bool showed(const std::string& text) const {
        for (const auto& s : shown)
            if (s == text) return true;
        return false;
    }
};

}  // namespace brisko::test
