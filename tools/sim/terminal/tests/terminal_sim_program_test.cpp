#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/serial_port.h"
#include "testkit/temp_dir.h"

TEST(TerminalSimProgram, ServesThePtyWhosePathItPrints) {
    testkit::TempDir dir("terminal-sim");
    const std::string pathFile = (dir.path() / "path").string();
    platform::Process p;
    ASSERT_EQ(p.Start(std::string(SUITE_BIN_DIR) + "/terminal_sim", {"--plain", "--path-file", pathFile}),
              platform::ProcessError::Ok);
    std::string path;
    for (int i = 0; i < 200 && path.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(pathFile) >> path;
    }
    ASSERT_FALSE(path.empty());
    platform::SerialPort port;
    ASSERT_EQ(port.OpenDevice(path), platform::SerialError::Ok);
    const std::uint8_t req[] = {0x09, 0x00, '1', '0', '0', '1', '0', '0', '3', '0', '0'};
    ASSERT_EQ(port.Write(req, sizeof req, std::chrono::milliseconds(1000)), platform::SerialError::Ok);
    std::uint8_t reply[24];
    std::size_t got = 0;
    EXPECT_EQ(port.Read(reply, sizeof reply, got, std::chrono::milliseconds(2000)),
              platform::SerialError::Ok);
    ASSERT_EQ(got, sizeof reply);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply) + 2, 6), "100200");
    p.Kill();
}
