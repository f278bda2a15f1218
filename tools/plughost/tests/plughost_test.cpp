#include <gtest/gtest.h>

#include "plughost/plug_host.h"
#include "platform/ui/app.h"

namespace {

std::filesystem::path Stub(const std::string& name) {
    return std::filesystem::path(HOST_STUB_DIR) / "full" / (name + ".so");
}

std::string Log(PluginModule& m) {
    auto fn = reinterpret_cast<int (*)(char*, int)>(platform::FindExport(m.handle(), "StubLog"));
    std::string out(std::size_t(fn(nullptr, 0)) + 1, '\0');
    fn(out.data(), int(out.size()));
    out.resize(out.size() - 1);
    return out;
}

}  // namespace

// The test host runs the main window's own sequence for a code.
TEST(PlugHost, RunsTheHostsSetterSequence) {
    PlugHost host(Stub("quicktill"));
    host.payWays() = {"6", "17"};
    host.values().checkPos = "2";
    ASSERT_TRUE(host.Load("quicktill.dll"));
    host.Configure(1);
    host.EveryCall(1);
    const std::string main = std::to_string(host.hostWindow());
    EXPECT_EQ(Log(host.module()), "SetPayWay 6,17\nSetParam CHECKPOS=2\nSetParam APENDVALUE=" + host.values().append1 +
                                      "\nSetParam LIMITIP=1\nSetParam NETWORK=TRUE\nSetParamdll DLL=null\n"
                                      "SetParamdll EVENT=set\nSetParamdll MAINHANDLE=" + main +
                                      "\nSetParam MERCHAN=FALSE\n");
}

// A plug-in's Show inside the host's modal loop: what it sends the host is kept.
TEST(PlugHost, ModalCallbackAndReceivedMessages) {
    PlugHost host(Stub("quicktill"));
    ASSERT_TRUE(host.Load("quicktill.dll"));
    host.Configure(1);
    auto script = reinterpret_cast<void (*)(const char*, const char*)>(
        platform::FindExport(host.module().handle(), "StubScript"));
    script("post", "200,1");
    bool ran = false;
    host.RunModal([&] {
        ran = true;
        host.module().Get<PfnQuickShowDlg>("ShowDlg")(host.hostWindow(), &host.context(), 1, 0);
    });
    EXPECT_TRUE(ran);
    const auto got = host.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, WM_HOST_OPENMODULE);
    EXPECT_EQ(got[0].wParam, 200u);
    EXPECT_EQ(got[0].lParam, 1);
}

// A library without the Show export: bound as missing, the rest still runs.
TEST(PlugHost, MissingExportIsSkipped) {
    PlugHost host(std::filesystem::path(HOST_STUB_DIR) / "noshow" / "expodesk.so");
    ASSERT_TRUE(host.Load("expodesk.dll"));
    host.Configure(3);
    EXPECT_EQ(host.module().Bound("ShowDlg"), nullptr);
    EXPECT_NE(Log(host.module()).find("SetParamdll MAINHANDLE="), std::string::npos);
}
