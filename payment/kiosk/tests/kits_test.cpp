// CardReader.so and ESAM.so loaded by file name, each talking to its device
// simulator on a pseudo-terminal.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kiosk/kits.h"
#include "platform/module.h"
#include "sim/frontend_cipher.h"
#include "sim/kiosk_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class KioskKits : public ::testing::Test {
protected:
    sim::KioskReaderSim reader;
    sim::KioskModuleSim module;
    testkit::ScopedEnv com3{"SUITE_COM3", reader.devicePath()};
    testkit::ScopedEnv com5{"SUITE_COM5", module.devicePath()};
    testkit::ScopedEnv com4{"SUITE_COM4", ""};
    platform::Module cardKit, esamKit;

    void SetUp() override {
        ASSERT_EQ(cardKit.Load(fs::path(SUITE_BIN_DIR) / "CardReader.so"), platform::ModuleError::Ok);
        ASSERT_EQ(esamKit.Load(fs::path(SUITE_BIN_DIR) / "ESAM.so"), platform::ModuleError::Ok);
    }
    template <class Fn>
    Fn card(const char* name) {
        return cardKit.FindAs<Fn>(name);
    }
    template <class Fn>
    Fn esam(const char* name) {
        return esamKit.FindAs<Fn>(name);
    }
};

TEST_F(KioskKits, ReaderAnswersOnItsPortAndReadsAnInsertedCard) {
    EXPECT_EQ(card<CardInitFn>("Card_Init")("\\\\.\\COM4", 9600, 0), kiosk::kNoDevice);
    ASSERT_EQ(card<CardInitFn>("Card_Init")("\\\\.\\COM3", 9600, 0), 0);
    reader.setStatus(-7);
    EXPECT_EQ(card<CardGetStatusFn>("Card_GetStatus")(0x01020304), -7);
    EXPECT_EQ(reader.lastStatusArgument(), 0x01020304);
    char t1[256], t2[256], t3[256];
    EXPECT_EQ(card<CardInsertMSCardFn>("Card_InsertMSCard")(t1, t2, t3), kiosk::kNoCard);
    sim::KioskCard c;
    c.track1 = "B6222021234567890123^TEST";
    reader.insert(c);
    ASSERT_EQ(card<CardInsertMSCardFn>("Card_InsertMSCard")(t1, t2, t3), 0);
    EXPECT_STREQ(t2, c.track2.c_str());
    EXPECT_STREQ(t1, c.track1.c_str());
    EXPECT_STREQ(t3, "");
    EXPECT_EQ(card<CardEjectFn>("Card_Eject")(), 0);
    card<CardCancelCommandFn>("Card_CancelCommand")();
    EXPECT_EQ(reader.count(0x14), 1u);
    card<CardCloseFn>("Card_Close")();
    EXPECT_EQ(card<CardEjectFn>("Card_Eject")(), kiosk::kNoDevice);
}

TEST_F(KioskKits, ModuleMakesPinBlocksAndMacsUnderItsMasterKey) {
    ASSERT_EQ(esam<EsamOpenFn>("ESAM_Open")("\\\\.\\COM5", 57600), 0);
    const auto tpk = *sim::cipher::fromHex(sim::KioskModuleSim::enciphered(sim::KioskKeys::kTpk));
    unsigned char key[16], zero[16] = {}, last = 0, block[8] = {};
    std::memcpy(key, tpk.data(), 8);
    std::memcpy(key + 8, tpk.data(), 8);
    using K = sim::KioskKey;
    module.script({{0, K::Digit, '1'}, {10, K::Digit, '2'}, {10, K::Digit, '9'}, {10, K::Backspace},
                   {10, K::Digit, '3'}, {10, K::Enter}});
    auto getPin = esam<EsamGetPinFn>("ESAM_GetPIN");
    std::string keys;
    short r;
    for (int i = 0; i < 200 && (r = getPin(key, zero, 6, &last, block)) != 0; ++i)
        if (r == kiosk::kPinKeyPressed) keys += last == kiosk::kKeyDigit ? '*' : last == kiosk::kKeyBackspace ? '<' : '?';
    ASSERT_EQ(r, 0);
    EXPECT_EQ(keys, "***<*");
    EXPECT_EQ(module.lastPin(), "123");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), sim::KioskModuleSim::pinBlock(sim::KioskKeys::kTpk, "123"));

    module.script({{0, K::Digit}, {10, K::Cancel}});
    for (int i = 0; i < 200 && ((r = getPin(key, zero, 6, &last, block)) == kiosk::kPinNothingYet ||
                                r == kiosk::kPinKeyPressed);
         ++i) {
    }
    EXPECT_EQ(r, kiosk::kPinCancelled);

    const auto tak = *sim::cipher::fromHex(sim::KioskModuleSim::enciphered(sim::KioskKeys::kTak));
    unsigned char checkKey[16] = {}, zeros[8] = {}, mac[8] = {};
    std::memcpy(checkKey, tak.data(), 8);
    ASSERT_EQ(esam<EsamCalcMacFn>("ESAM_CalcMAC")(checkKey, zeros, 8, mac), 0);
    EXPECT_EQ(sim::cipher::toHex(std::string(reinterpret_cast<char*>(mac), 4)),
              sim::KioskModuleSim::checkValue(sim::KioskKeys::kTak));
    EXPECT_EQ(esam<EsamSetKeyLenFn>("ESAM_SetKeyLen")(16), kiosk::kNotOffered);
    esam<EsamCloseFn>("ESAM_Close")();
}

}  // namespace
