#include "platform/printer.h"

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

#include <filesystem>

namespace {

using platform::PrintError;

// The ticket text, then the pulse that opens the cash drawer.
const std::string kTicket = std::string("合计 12.00\n") + std::string("\x1B\x70\x00\x05\xFF", 5);

PrintError PrintTicket(const std::string& printer, const std::string& bytes) {
    platform::RawPrintJob job;
    if (auto e = job.Open(printer); e != PrintError::Ok) return e;
    if (auto e = job.Start("岚帆台小票"); e != PrintError::Ok) return e;
    if (auto e = job.Write(bytes.data(), bytes.size()); e != PrintError::Ok) return e;
    return job.End();
}

TEST(Printer, RawJobsToAFileTarget) {
    testkit::TempDir dir;
    const auto target = dir.path() / "ticket.prn";
    testkit::ScopedEnv printer("SUITE_PRINTER", target.string());
    EXPECT_EQ(platform::DefaultPrinter(), target.string());
    ASSERT_EQ(PrintTicket({}, kTicket), PrintError::Ok);
    ASSERT_EQ(PrintTicket({}, "second"), PrintError::Ok);
    EXPECT_EQ(dir.read("ticket.prn"), kTicket + "second");
    auto state = platform::QueryPrinter(target.string());
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->status, 0u);

    testkit::ScopedEnv nowhere("SUITE_PRINTER", "/no/such/folder/lp0");
    EXPECT_EQ(PrintTicket({}, kTicket), PrintError::NoPrinter);
}

// Stand-ins for the print system's commands, on PATH.
class FakeCups : public ::testing::Test {
protected:
    void SetUp() override {
        Script("lpstat",
               "case \"$1\" in\n"
               " -d) echo \"$DEFAULT_LINE\";;\n"
               " -l) [ \"$3\" = Ticket ] || exit 1\n"
               "     echo 'printer Ticket now printing Ticket-3.  enabled since Mon 21 Dec'\n"
               "     printf '\\tAlerts: media-empty\\n';;\n"
               " -o) echo 'Ticket-3   pos   1024   Mon 21 Dec'; echo 'Ticket-4   pos   10   Mon 21 Dec';;\n"
               "esac\n");
        Script("lp", "[ -n \"$LP_SKIP\" ] && exit 1\nprintf '%s\\n' \"$@\" > '" + (dir.path() / "args").string() + "'\ncat > '" +
                         (dir.path() / "data").string() + "'\nexit $LP_EXIT\n");
    }
    void Script(const std::string& name, const std::string& body) {
        auto file = dir.write("bin/" + name, "#!/bin/sh\n" + body);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    testkit::TempDir dir;
    testkit::ScopedEnv noSetting{"SUITE_PRINTER", std::nullopt};
    testkit::ScopedEnv path{"PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin"};
    testkit::ScopedEnv defaultLine{"DEFAULT_LINE", "system default destination: Ticket"};
    testkit::ScopedEnv lpExit{"LP_EXIT", "0"};
};

TEST_F(FakeCups, JobGoesToLpAsRawBytes) {
    EXPECT_EQ(platform::DefaultPrinter(), "Ticket");
    ASSERT_EQ(PrintTicket({}, kTicket), PrintError::Ok);
    EXPECT_EQ(dir.read("data"), kTicket);
    EXPECT_EQ(dir.read("args"), "-s\n-d\nTicket\n-o\nraw\n-t\n岚帆台小票\n");

    testkit::ScopedEnv refused("LP_EXIT", "1");
    EXPECT_EQ(PrintTicket("Ticket", kTicket), PrintError::EndFailed);
    // A command that quits without reading its input is a failure, not a SIGPIPE.
    testkit::ScopedEnv skip("LP_SKIP", "1");
    EXPECT_EQ(PrintTicket("Ticket", std::string(1 << 20, 'x')), PrintError::EndFailed);
}

TEST_F(FakeCups, PrinterAndJobStateBits) {
    auto state = platform::QueryPrinter("Ticket");
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->status, platform::printer_status::kPrinting | platform::printer_status::kPaperOut);
    ASSERT_EQ(state->jobs.size(), 2u);
    EXPECT_EQ(state->jobs[0].id, "Ticket-3");
    EXPECT_EQ(state->jobs[0].status, platform::job_status::kPrinting | platform::job_status::kPaperOut);
    EXPECT_EQ(state->jobs[1].status, platform::job_status::kPaperOut);
    EXPECT_FALSE(platform::QueryPrinter("Nope").has_value());
    EXPECT_FALSE(platform::QueryPrinter("").has_value());
}

TEST_F(FakeCups, MissingPrintersAndMisuse) {
    EXPECT_EQ(PrintTicket("Nope", kTicket), PrintError::NoPrinter);
    {
        testkit::ScopedEnv none("DEFAULT_LINE", "no system default destination");
        EXPECT_EQ(platform::DefaultPrinter(), "");
        EXPECT_EQ(PrintTicket({}, kTicket), PrintError::NoPrinter);
    }
    {
        testkit::ScopedEnv noCups("PATH", dir.path().string());
        EXPECT_EQ(platform::DefaultPrinter(), "");
        EXPECT_EQ(PrintTicket("Ticket", kTicket), PrintError::NoPrinter);
    }
    platform::RawPrintJob job;
    EXPECT_EQ(job.Start("x"), PrintError::StartFailed);
    EXPECT_EQ(job.Write("x", 1), PrintError::WriteFailed);
    EXPECT_EQ(job.End(), PrintError::EndFailed);
    ASSERT_EQ(job.Open("Ticket"), PrintError::Ok);
    ASSERT_EQ(job.Start("x"), PrintError::Ok);
    EXPECT_EQ(job.Write(nullptr, 3), PrintError::WriteFailed);
    EXPECT_EQ(job.Write("x", platform::RawPrintJob::kMaxJob + 1), PrintError::WriteFailed);
}

}  // namespace
