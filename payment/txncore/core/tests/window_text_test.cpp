#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core_fixture.h"
#include "platform/ui/app.h"
#include "platform/ui/window.h"
#include "txncore/session.h"
#include "txncore/status.h"

using namespace std::chrono_literals;

namespace {

TEST(StatusWindows, TextsReachTheHostWindowsOnTheirUiThread) {
    coretest::CoreFixture core;
    platform::ui::InitUi();
    platform::ui::Window message, card;
    ASSERT_TRUE(message.Create("old text", platform::ui::WS_POPUP, {0, 0, 300, 20}, nullptr));
    ASSERT_TRUE(card.Create("", platform::ui::WS_POPUP, {0, 0, 300, 20}, nullptr));
    txncore::SetWindows({0, card.GetSafeHwnd(), message.GetSafeHwnd()});

    // From a flow's worker thread: posted, shown once the UI thread runs.
    std::thread worker([] { txncore::ShowProgressMsg("请刷卡"); });
    worker.join();
    EXPECT_TRUE(platform::ui::PumpMessagesUntil([&] { return message.GetWindowText() == "请刷卡"; }, 3s))
        << message.GetWindowText();
    EXPECT_EQ(coretest::CountRows(core.terminal(), "SELECT count(*) FROM Log2 WHERE Information='" +
                                                       std::string(u8"提示") + "'"),
              1);

    // On the UI thread itself the text is set at once.
    txncore::ShowCardNumber("622202*********0128");
    EXPECT_EQ(card.GetWindowText(), "622202*********0128");

    txncore::SetWindows({});
    txncore::ShowPromptMsg("无窗口");  // no window: only the store row
    EXPECT_EQ(txncore::ReadTerParam("for_brisko_msg"), "无窗口");
    EXPECT_EQ(message.GetWindowText(), "请刷卡");
}

}  // namespace
