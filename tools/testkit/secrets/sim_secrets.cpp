// Prints what the simulators hand the suite that must never reach a log, a
// settings file or a plain store, one per line: name, how to match (text, or
// word for a short one that must stand alone), value, and the one file name
// that may hold it by design (or nothing). scripts/scan-secrets
// searches for each of them; taking them from the simulators' own tables keeps
// the list in step with the test data.
#include <cstdio>
#include <string>

#include "sim/bankhost_sim.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "sim/fund_ledger.h"
#include "sim/kiosk_sim.h"
#include "sim/terminal_login_replies.h"
#include "terminal_card.h"

namespace {

void print(const char* name, const char* match, const std::string& value, const char* allowedIn = "") {
    std::printf("%s\t%s\t%s\t%s\n", name, match, value.c_str(), allowedIn);
}

// The terminal store keeps the day's key block as the front end sent it, to load
// it into the PIN pad again (row YLtpktak_8). A real front end sends it under the
// PIN pad's master key; the simulated terminal takes it as the keys themselves,
// so only there do the keys inside it read as clear.
constexpr const char* kKeyBlockStore = "brisko.sqlite";

// ISO format-0 PIN block of pin and pan, under the single-DES key in hex.
std::string pinBlockHex(const std::string& pin, const std::string& pan, const std::string& keyHex) {
    std::string field(8, '\xFF');
    field[0] = static_cast<char>(pin.size());
    for (std::size_t i = 0; i < pin.size(); ++i) {
        const int d = pin[i] - '0';
        char& b = field[1 + i / 2];
        b = static_cast<char>(i % 2 == 0 ? (d << 4) | (b & 0x0F) : (b & 0xF0) | d);
    }
    const std::string digits12 = pan.substr(pan.size() - 13, 12);
    for (std::size_t i = 0; i < 6; ++i)
        field[2 + i] =
            static_cast<char>(field[2 + i] ^ (((digits12[2 * i] - '0') << 4) | (digits12[2 * i + 1] - '0')));
    const auto key = sim::cipher::fromHex(keyHex);
    const auto block = key ? sim::cipher::desEcb(*key, field, true) : std::nullopt;
    return block ? sim::cipher::toHex(*block) : std::string();
}

}  // namespace

int main() {
    using sim::DemoAccount;
    const TerminalCard card = terminalCard();
    const std::string pan = card.track2.substr(0, card.track2.find('='));
    // The front end's own card (its account replies and the sale tests' track).
    const std::string frontPan = "6222000000000000001";
    print("card number", "text", pan);
    print("card number", "text", frontPan);
    print("track 2", "text", card.track2);
    if (!card.track1.empty()) print("track 1", "text", card.track1);
    if (!card.track3.empty()) print("track 3", "text", card.track3);
    print("PIN block", "text", pinBlockHex(card.pin, pan, DemoAccount::kPinKey));
    print("PIN block", "text", pinBlockHex(card.pin, frontPan, DemoAccount::kPinKey));
    print("login master key", "text", DemoAccount::kLoginMasterKey);
    print("login working key", "text", DemoAccount::kLoginWorkingKey);
    print("sign-in key block", "text", DemoAccount::kSignInKeyBlock, kKeyBlockStore);
    print("MAC key", "text", DemoAccount::kMacKey, kKeyBlockStore);
    print("PIN key", "text", DemoAccount::kPinKey, kKeyBlockStore);
    print("ISO envelope key", "text", DemoAccount::kIsoEnvelopeKey);
    // The prepaid road keeps them in the terminal store the same way (rows tpktak_8, tpktak_16).
    print("ISO working keys", "text", DemoAccount::kIsoWorkingKeys, kKeyBlockStore);
    print("envelope key", "text", sim::kEnvelopeTestKey);
    print("demo password", "word", DemoAccount::kPassword);
    // The payment core's binding keeps the program key protected; a test of an
    // older store writes it there in plain hex, as such stores hold it.
    print("terminal program key", "text", sim::TerminalLoginKeys::kProgramKey, "Se.sqlite");
    print("terminal working key", "text", sim::TerminalLoginKeys::kWorkingKey);
    print("kiosk master key", "text", sim::KioskKeys::kMasterKey);
    print("kiosk MAC key", "text", sim::KioskKeys::kTak);
    print("kiosk PIN key", "text", sim::KioskKeys::kTpk);
    // The fund ledger's payer card: logged only masked.
    print("card number", "text", sim::FundLedger::kCardNo);
    // The cashier control's front-end host: the sign-on keys it hands out.
    print("bank host sign-on keys", "text", sim::BankHostSim::kSignOnKeys24, kKeyBlockStore);
    print("bank host sign-on keys", "text", sim::BankHostSim::SignOnKeys48(), kKeyBlockStore);
    print("bank host ISO working keys", "text", sim::BankHostSim::kIsoWorkingKeys, kKeyBlockStore);
    return 0;
}
