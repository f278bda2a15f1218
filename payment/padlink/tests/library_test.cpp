#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "padlink/padlink.h"
#include "platform/module.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace {

const char* const kExports[] = {"findcomport",
                                "findcomport_posp",
                                "findport",
                                "findcomport_dpos",
                                "initcomport",
                                "initcomport_Landi",
                                "initcomport_dpos",
                                "exitcomport",
                                "exitcomport_dpos",
                                "exitcomport_CD",
                                "endcomport",
                                "init_CustDisPlay",
                                "send_CDSetMoney",
                                "listenComAlive",
                                "sendinitterminal",
                                "tellixInit",
                                "GetTerInf",
                                "GetTerInf_Ex",
                                "sendtowellcome",
                                "sendbeep",
                                "sendgettrack",
                                "sendget_ICtrack",
                                "sendgettrack_IC",
                                "sendgettrack_Enc",
                                "sendgetICdata",
                                "sendgettrack_IC_finish",
                                "sendgetpin",
                                "sendgetpin_Enc",
                                "sendgetpin_Enc_new",
                                "sendgetmac",
                                "sendgetmac_Enc",
                                "sendsavetpktak",
                                "sendsavetpktak_Enc",
                                "sendprint",
                                "sendeprint",
                                "sendprint_Enc",
                                "sendtip",
                                "sendtip_Enc",
                                "SendGetOtherInfo",
                                "SendGetOtherInfo_Enc",
                                "SendIdentityInfo",
                                "sendCreatePack_Enc",
                                "sendinitterminal_dpos",
                                "GetTerInf_dpos",
                                "sendtranscmd_com_dpos",
                                "sendinitterminal_Landi",
                                "sendgettrack_Landi",
                                "sendprint_Landi",
                                "sendPassThrough_Landi",
                                "do_save",
                                "do_change",
                                "do_update"};

}  // namespace

TEST(PadlinkLibrary, LoadsAtRunTimeWithAllFiftyTwoExports) {
    static_assert(sizeof kExports / sizeof kExports[0] == 52);
    platform::Module m;
    ASSERT_EQ(m.Load(std::string(SUITE_BIN_DIR) + "/padlink.so"), platform::ModuleError::Ok);
    for (const char* name : kExports) {
        SCOPED_TRACE(name);
        EXPECT_NE(m.Find(name), nullptr);
    }
    // Nothing else of the library is visible.
    EXPECT_EQ(m.Find("_ZN7padlink5StateEv"), nullptr);
}

TEST(PadlinkLibrary, LoadedCopyTalksToTheSimulator) {
    testkit::ProgramDirFixture prog;
    sim::TerminalSim pad(sim::Protocol::Plain);
    testkit::ScopedEnv com("SUITE_COM2", pad.devicePath());
    platform::Module m;
    ASSERT_EQ(m.Load(std::string(SUITE_BIN_DIR) + "/padlink.so"), platform::ModuleError::Ok);
    auto init = m.FindAs<int (*)(int)>("initcomport");
    auto beep = m.FindAs<int (*)(int)>("sendbeep");
    auto info = m.FindAs<int (*)(TermIdentityEx*)>("GetTerInf_Ex");
    auto exit = m.FindAs<int (*)()>("exitcomport");
    ASSERT_TRUE(init && beep && info && exit);
    EXPECT_EQ(beep(1), -1);
    ASSERT_EQ(init(2), 1);
    TermIdentityEx ex{};
    EXPECT_EQ(info(&ex), 1);
    EXPECT_EQ(std::string(ex.terminalNo, 8), "12345678");
    EXPECT_EQ(exit(), 1);
}
