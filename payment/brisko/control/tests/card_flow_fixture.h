#pragma once
// The card flows end to end: brisko.so, the pad on a pseudo-terminal and the
// bank host, from the order to the page's result.
#include "hostlink/host_link.h"
#include "library_fixture.h"

namespace brisko::test {

struct CardFlow : LibFixture {
    sim::TestCard card;
    void SetUp() override {
        LibFixture::SetUp();
        card.track2 = "6217009876543210987=27081010000045600";
        card.pin = "739154";
        pad.setCard(card);
        plugPad();
        seed(kHostEnvelopeKeyParam, std::string(32, '0'));  // the host's envelope key
    }
    // The page's result after a sale of the default order, type 0.
    std::string sell(std::vector<std::pair<int, std::string>> changes = {}) { return run("0", std::move(changes)); }
    // The page's result after a trade of the default order.
    std::string run(const char* type, std::vector<std::pair<int, std::string>> changes = {}) {
        changes.insert(changes.begin(), {3, type});
        Page page(*lib);
        page.setCaption(order(changes));
        if (!page.paintUntilNavigated(90s)) return "(no navigation)";
        return page.navigations()[0].first;
    }
    std::vector<sim::BankHostRequest> ofType(int type) const {
        std::vector<sim::BankHostRequest> out;
        for (const auto& r : host.requests())
            if (r.type == type) out.push_back(r);
        return out;
    }
    // The print statuses uploaded, in order.
    std::vector<std::string> printStatuses() const {
        std::vector<std::string> out;
        for (const auto& r : ofType(18)) out.push_back(r.message.substr(134, 4));
        return out;
    }
    static sim::Script Status(const char* s) {
        sim::Script x;
        x.status = s;
        return x;
    }
    void scriptPrint(const char* status) {
        for (const char* code : {"1015", "1019", "1113"}) pad.script(code, Status(status));
    }
    // The day's sign-on answers with the full-encryption keys; pad and host share the key.
    void fullEncryption() {
        sim::BankHostScript full;
        full.fullEncryption = true;
        host.script(10, full);
        const sim::Bytes key{0x3C, 0x71, 0xE4, 0x2B, 0x98, 0x06, 0xD5, 0x4F,
                             0xA2, 0x1D, 0x67, 0xB9, 0x0E, 0xC3, 0x58, 0x8A};
        pad.setFullEncryptionKey(key);
        std::array<std::uint8_t, 16> k{};
        std::copy(key.begin(), key.end(), k.begin());
        host.setFullEncryptionKey(k);
    }
    bool shown(const std::string& status) { return HasRow(rows(), status, "网页提示"); }
};

}  // namespace brisko::test
