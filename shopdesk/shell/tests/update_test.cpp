/*
 * Covers both ways an update reaches the user: one already unpacked in the update folder, and one
 * found by asking the server. For the first, CheckUpdateInfo reads the release information and
 * decides whether to copy data, delete the folder or show the release dialog, which then starts
 * the installer. For the second, the server's answer is written to UpD.ini, compared with the
 * recorded versions and offered in a dialog that starts the downloader. Process exit, installer
 * start and message boxes are replaced by callbacks where they would end or block the test. Stub
 * programs record how they were started.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/host_context.h"
#include "base/json_text.h"
#include "mainwnd/background_work.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "shell/online_update.h"
#include "shell/release_info_dlg.h"
#include "shell/upd_online_dlg.h"
#include "shell/update_notice.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"
#include "xml/xml_config.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

TEST(UpdateVersion, ComparesMajorMinorAndTheNumberAfterTheLastDot) {
    const struct {
        const char *a, *b;
        int result;
    } cases[] = {
        {"1.0.22", "1.0.20", 1}, {"1.0.20", "1.0.22", -1}, {"1.0.20", "1.0.20", 0}, {"2.0.0", "1.9.99", 1},
        {"1.2", "1.2.2", 0},     {"7", "0.0.7", 0},        {"1.2.3.4", "1.2.4", 0},  {"V1.0.22", "1.0.20", -1},
        {"", "1.0.20", -14},     {"1.0.20", "", -14},      {"1.x.5", "1.0.5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersion(c.a, c.b), c.result);
    }
}

// A program directory with an UpdateFolder made from a table row.
struct UpdateTree {
    testkit::TempDir dir{"update"};
    std::string program() const { return dir.str() + "/"; }
    fs::path folder() const { return dir.path() / kUpdateFolder; }
    void Info(const std::string& text) const { dir.write(std::string(kUpdateFolder) + "/" + kUpdateInfo, text); }
    void Setup() const {
        dir.write(std::string(kUpdateFolder) + "/" + kInstaller, "#!/bin/sh\n");
        // Replaces the mode, leaving group and others with no rights. The installer is checked for
        // being writable by others before it is started, so the usual mode must pass that check.
        fs::permissions(folder() / kInstaller, fs::perms::owner_all);
    }
};

TEST(UpdateNotice, FolderOutcomes) {
    // Which of the two files are put in the folder. With SetupOnly the info text of the row is not
    // used.
    enum Files { InfoOnly, InfoAndSetup, SetupOnly };
    const struct {
        const char* what;
        std::string info;
        Files files;
        // The setting acts differently on the two kinds: a forced update still shows at 0 but not
        // at 2, while an optional one stays hidden at 0.
        int hints;
        bool show, optional, folderStays;
        // A pause is expected where the offered version is the same or older, which is also when
        // the folder is deleted. An installer without release information is deleted without a
        // pause.
        int pauses;
    } cases[] = {
        {"installer without release information", "", SetupOnly, 1, false, false, false, 0},
        {"forced, newer", "强制更新\n1.0.22\n修复问题\n", InfoAndSetup, 1, true, false, true, 0},
        {"forced, newer, hints 0", "强制更新\n1.0.22\n", InfoAndSetup, 0, true, false, true, 0},
        {"forced, newer, hints 2", "强制更新\n1.0.22\n", InfoAndSetup, 2, false, false, true, 0},
        {"optional with label", "非强制更新\n软件版本号\n1.0.22\n", InfoAndSetup, 1, true, true, true, 0},
        {"optional, hints 0", "非强制更新\n软件版本号\n1.0.22\n", InfoAndSetup, 0, false, false, true, 0},
        {"same version", "强制更新\n1.0.20\n", InfoAndSetup, 1, false, false, false, 1},
        {"letter in front reads as older", "强制更新\nV1.0.22\n", InfoAndSetup, 1, false, false, false, 1},
        {"no version line", "强制更新\n", InfoAndSetup, 1, false, false, true, 0},
        {"no kind line, installer", "说明\n1.0.22\n", InfoAndSetup, 1, false, false, true, 0},
        {"no kind line, no installer", "说明\n", InfoOnly, 1, false, false, true, 0},
        {"data update with installer", "数据更新\n9.0.0\n", InfoAndSetup, 1, false, false, true, 0},
        {"no kind on CR LF lines", "notes\r\nmore\r\n", InfoOnly, 1, false, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateTree t;
        if (c.files != SetupOnly) t.Info(c.info);
        if (c.files != InfoOnly) t.Setup();
        int pauses = 0;
        // The callback stands in for the waiting, so the test counts the pauses without spending
        // the time.
        const UpdateCheck r = CheckUpdateInfo(t.program(), "1.0.20", c.hints, [&](int ms) {
            EXPECT_EQ(ms, 1000);
            ++pauses;
        });
        EXPECT_EQ(r.show, c.show);
        EXPECT_EQ(r.optional, c.optional);
        EXPECT_EQ(fs::exists(t.folder()), c.folderStays);
        EXPECT_EQ(pauses, c.pauses);
    }
}

TEST(UpdateNotice, DataUpdateIsCopiedWithItsFoldersButNoProgramFiles) {
    UpdateTree t;
    // A data update needs no version line; the kind alone starts the copying.
    t.Info("数据更新\n");
    t.dir.write("UpdateFolder/image/skin/a.png", "new");
    t.dir.write("UpdateFolder/.hidden/b.txt", "b");
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of ELF would become part of it.
    t.dir.write("UpdateFolder/plugin.so", "\x7f" "ELF");
    t.dir.write("UpdateFolder/lua/code.lua", "os.exit()");
    t.dir.write("image/skin/a.png", "old");
    EXPECT_FALSE(CheckUpdateInfo(t.program(), "1.0.20", 1).show);
    // An existing file is overwritten, and folders that were not there, such as .hidden, are
    // created.
    EXPECT_EQ(t.dir.read("image/skin/a.png"), "new");
    EXPECT_EQ(t.dir.read(".hidden/b.txt"), "b");
    EXPECT_TRUE(fs::exists(t.dir.path() / kUpdateInfo));  // start-up removes it next time
    EXPECT_FALSE(fs::exists(t.dir.path() / "plugin.so"));
    EXPECT_FALSE(fs::exists(t.dir.path() / "lua/code.lua"));
    // Leaving out the program files does not count as a failure, so the folder goes after the
    // copy.
    EXPECT_FALSE(fs::exists(t.folder()));
}

TEST(UpdateNotice, AFailedCopyInASubfolderKeepsTheUpdate) {
    UpdateTree t;
    t.Info("数据更新\n");
    t.dir.write("UpdateFolder/image/a.png", "new");
    // A directory holding the target's name makes the copy fail without relying on file
    // permissions, which would not stop a test run as root.
    fs::create_directories(t.dir.path() / "image/a.png");  // a folder where the file must go
    EXPECT_FALSE(CheckUpdateInfo(t.program(), "1.0.20", 1).show);
    // The folder has to stay after a failure in a subfolder; deleting it would lose the files that
    // were not copied.
    EXPECT_TRUE(fs::exists(t.folder() / "image/a.png"));
    EXPECT_FALSE(CopyFolder((t.folder()).string(), t.program(), false));
    // A link in the update is refused too.
    UpdateTree l;
    l.Info("数据更新\n");
    fs::create_symlink("/etc/passwd", l.folder() / "passwd");
    EXPECT_FALSE(CheckUpdateInfo(l.program(), "1.0.20", 1).show);
    EXPECT_TRUE(fs::exists(l.folder()));
    // exists() follows links, so a link copied as a link would be noticed here as well.
    EXPECT_FALSE(fs::exists(l.dir.path() / "passwd"));
}

TEST(UpdateNotice, NotesLeaveOutTheKindLineOnly) {
    UpdateTree t;
    // The kind is on the second line here, so it must be found by its text and not by its
    // position. Six lines go in and five come out, without their line ends, and the line of 1100
    // characters is cut to 1023.
    t.Info("2026版\r\n非强制更新\r\n软件版本号\r\n1.0.22\r\n修复问题\r\n" + std::string(1100, 'x') + "\r\n");
    const auto lines = ReleaseNoteLines((t.folder() / kUpdateInfo).string());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "2026版");
    EXPECT_EQ(lines[1], "软件版本号");
    EXPECT_EQ(lines[2], "1.0.22");
    EXPECT_EQ(lines[4].size(), 1023u);
}

class ReleaseNotice : public ::testing::Test {
protected:
    void SetUp() override { ui::InitUi(); }
    // Presses the button once the dialog's loop runs (after `look`); returns DoModal's result.
    int Press(CReleaseInfoDlg& d, int id, bool tick = false, std::function<void()> look = {}) {
        // Everything but the dialog is captured by value, so the queued call does not depend on
        // this function's parameters.
        ui::RunOnUiThread([&d, id, tick, look] {
            if (look) look();
            if (tick) d.noRemind().SetCheck(ui::BST_CHECKED);
            // SetCheck changes the box without telling the dialog, so the click's command is sent
            // separately.
            if (tick) d.SendMessage(ui::WM_COMMAND, CReleaseInfoDlg::kIdNoRemind, 0);
            d.SendMessage(ui::WM_COMMAND, ui::WParam(id), 0);
        });
        return d.DoModal();
    }
    // Each test gets its own instance and with it a new update folder.
    UpdateTree t;
};

TEST_F(ReleaseNotice, ForcedSkipEndsTheProgramOptionalTickedSkipRemovesTheFolder) {
    t.Info("强制更新\n1.0.22\n说明\n");
    t.Setup();
    {
        // The inner scope destroys the first dialog before the release information is rewritten
        // for the second.
        CReleaseInfoDlg d(nullptr, t.program(), "1.0.20", 1);
        ASSERT_TRUE(d.CheckUpdateInfo());
        EXPECT_EQ(Press(d, CReleaseInfoDlg::kIdSkip, false,
                        [&] {
                            EXPECT_FALSE(d.noRemind().IsWindowVisible());
                            // The kind line is left out of the notes, and the remaining lines end
                            // in CR LF as an edit control expects.
                            EXPECT_EQ(d.notes().GetWindowText(), "1.0.22\r\n说明\r\n");
                            EXPECT_TRUE(d.notes().IsReadOnly());
                            // 144 twips are 7.2 points, at 20 twips to a point.
                            EXPECT_EQ(d.notes().DefaultCharHeightTwips(), 144);
                        }),
                  ui::IDCANCEL);
    }
    t.Info("非强制更新\n软件版本号\n1.0.22\n");
    t.dir.write("config/autoupdate.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Info>\n<ShowUpdHints>1</ShowUpdHints>\n</Info>\n");
    CReleaseInfoDlg d(nullptr, t.program(), "1.0.20", 1);
    ASSERT_TRUE(d.CheckUpdateInfo());
    // Skipping an optional update gives IDOK, so the program goes on; skipping the forced one
    // above gave IDCANCEL.
    EXPECT_EQ(Press(d, CReleaseInfoDlg::kIdSkip, true, [&] { EXPECT_TRUE(d.noRemind().IsWindowVisible()); }), ui::IDOK);
    EXPECT_FALSE(fs::exists(t.folder()));
    char hints[4] = {};
    // Reads the setting back from the file. The ticked box must have turned 1 into 0, the value at
    // which an optional update is no longer shown.
    CXmlConfig().GetValue((t.dir.path() / "config/autoupdate.xml").c_str(), "Info", "ShowUpdHints", hints);
    EXPECT_STREQ(hints, "0");
}

TEST_F(ReleaseNotice, InstallStartsTheCheckedInstallerHiddenAndEnds) {
    t.Info("强制更新\n1.0.22\n");
    fs::create_directories(t.folder());
    // A real executable is needed because the dialog starts it; the stub writes its calls to a
    // file named after itself.
    fs::copy_file(fs::path(COMPANION_STUB_DIR) / "companion_stub", t.folder() / kInstaller);
    CReleaseInfoDlg d(nullptr, t.program(), "1.0.20", 1);
    ASSERT_TRUE(d.CheckUpdateInfo());
    std::vector<int> exits;
    // Replaces ending the process, which would take the test down with it. 77 is a result no
    // button gives, so it shows that the exit was reached.
    d.exitProcess = [&](int status) {
        exits.push_back(status);
        d.EndDialog(77);
    };
    EXPECT_EQ(Press(d, CReleaseInfoDlg::kIdInstall), 77);
    EXPECT_EQ(exits, std::vector<int>{0});
    // The installer runs on its own after the dialog has ended, so its record is complete only
    // when "end" has been written.
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return t.dir.read("UpdateFolder/Setup.calls").find("end") != std::string::npos; },
                                      std::chrono::seconds(5)));
    // The part before the bar holds the arguments, here none, and show=0 means that it was started
    // hidden.
    EXPECT_EQ(t.dir.read("UpdateFolder/Setup.calls").substr(0, 7), "|show=0");

}

// The "do not remind" box of an optional update shows the background picture
// through it: no brush of its own.
TEST_F(ReleaseNotice, TheNoRemindBoxLetsTheBackgroundShowThrough) {
    t.Info("非强制更新\n1.0.22\n");
    t.Setup();
    // ARGB 0xFF30A050 has red 0x30, green 0xA0 and blue 0x50. ColorRef stores them the other way
    // round, hence 0x50A030 in the comparison below.
    const std::vector<std::uint32_t> green(400 * 295, 0xFF30A050);
    fs::create_directories(t.dir.path() / "image");
    ASSERT_TRUE(ui::Image::FromArgb(400, 295, green.data()).SavePng(t.dir.path() / "image/bkg_updonline.png"));
    CReleaseInfoDlg d(nullptr, t.program(), "1.0.20", 1);
    ASSERT_TRUE(d.CheckUpdateInfo());
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return d.IsWindowVisible(); }, std::chrono::seconds(5));
        const ui::Image shot = ui::testing::Render(d.GetSafeHwnd());
        // Both rectangles are in screen coordinates, while the picture starts at the dialog's
        // corner, so that corner is subtracted to get the pixel.
        const ui::Rect box = d.noRemind().GetWindowRect(), at = d.GetWindowRect();
        // The box's right end holds no text: only what lies behind it.
        EXPECT_EQ(shot.GetPixel(box.right - at.left - 3, box.bottom - at.top - 2), ui::ColorRef(0x50A030));
        d.EndDialog(ui::IDOK);
    });
    d.DoModal();
}

// An installer that fails the check or does not start is told; a forced
// update then ends the program (IDCANCEL), an optional one lets it go on.
TEST_F(ReleaseNotice, AnInstallerThatCannotRunIsToldAndAForcedUpdateEnds) {
    std::vector<ui::MessageBoxCall> boxes;
    // Answers the message box at once and keeps its text; a real box would wait for a user.
    ui::SetMessageBoxHook([&](const ui::MessageBoxCall& c) {
        boxes.push_back(c);
        return ui::IDOK;
    });
    const struct {
        const char* info;
        // One cause of failure for each value: a writable installer fails the check before it is
        // started, and with starts false it passes the check but the start itself fails.
        bool othersMayWrite, starts;
        int result;
        const char* told;
    } cases[] = {
        {"强制更新\n1.0.22\n", true, true, ui::IDCANCEL, "安装程序可被他人修改，更新未能安装。本次为强制更新，程序将退出。"},
        {"强制更新\n1.0.22\n", false, false, ui::IDCANCEL, "安装程序不能启动，更新未能安装。本次为强制更新，程序将退出。"},
        {"非强制更新\n1.0.22\n", true, true, ui::IDOK, "安装程序可被他人修改，更新未能安装。请稍后重新下载更新。"},
        {"非强制更新\n1.0.22\n", false, false, ui::IDOK, "安装程序不能启动，更新未能安装。请稍后重新下载更新。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.info) + (c.othersMayWrite ? " writable" : " not starting"));
        t.Info(c.info);
        t.Setup();
        // Adds group write to the mode Setup has just reset, so the change does not carry over to
        // the next case.
        if (c.othersMayWrite) fs::permissions(t.folder() / kInstaller, fs::perms::group_write, fs::perm_options::add);
        boxes.clear();
        CReleaseInfoDlg d(nullptr, t.program(), "1.0.20", 1);
        ASSERT_TRUE(d.CheckUpdateInfo());
        bool started = false;
        // The assignment comes first and yields true, so the attempt is noted and the result is
        // still c.starts.
        d.startInstaller = [&](const std::string&, const std::string&) { return (started = true) && c.starts; };
        // Neither outcome may come through here: the dialog has to end with IDOK or IDCANCEL, and
        // 77 would give a wrong exit away.
        d.exitProcess = [&](int) { d.EndDialog(77); };
        EXPECT_EQ(Press(d, CReleaseInfoDlg::kIdInstall), c.result);
        EXPECT_EQ(started, !c.othersMayWrite);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.told);
        // The cases share one tree, so the folder is removed to start the next one clean.
        fs::remove_all(t.folder());
    }
    // The hook refers to the local vector and must not outlive it.
    ui::SetMessageBoxHook(nullptr);
}

// ---- online update ----

TEST(OnlineUpdate, VerdictTable) {
    const LocalVersions local{"V1.0.20", "V1.0.20", "V1.0.5"};
    // The status picks what counts: P10 goes by the program version, D01 by the data version, and
    // A11 offers nothing when just the program is newer. With equal versions the hint setting
    // decides: 0 offers the update again, 1 says that it is already downloaded, and 5 says that
    // everything is up to date. D01x gives the same kind of answer as D01, and the unknown Q11
    // adds no line at all.
    const struct {
        const char *status, *soft, *data;
        int hints;
        bool offer;
        const char* last;  // the last appended line; "" for none
    } cases[] = {
        {"A11", "V1.0.21", "V1.0.6", 1, true, "V1.0.6"},
        {"A11", "V1.0.21", "V1.0.5", 1, false, "您的岚帆台已经是最新版本了！"},
        {"A11", "V1.0.20", "V1.0.5", 0, true, "V1.0.5"},
        {"A11", "V1.0.20", "V1.0.5", 1, false, "最新版本的软件已经下载到你的电脑上，按确定后下次启动时更新"},
        {"A11", "V1.0.20", "V1.0.5", 5, false, "您的岚帆台已经是最新版本了！"},
        {"P10", "V1.0.21", "V1.0.5", 1, true, "V1.0.21"},
        {"P10", "V1.0.20", "V1.0.9", 0, true, "V1.0.9"},  // equal program, H 0: the data version shown
        {"P10", "V1.0.19", "V1.0.5", 0, false, "您的岚帆台已经是最新版本了！"},
        {"D01", "V1.0.20", "V1.0.6", 1, true, "V1.0.6"},
        {"D01x", "V1.0.20", "V1.0.5", 1, false, "最新版本的软件已经下载到你的电脑上，按确定后下次启动时更新"},
        {"Q11", "V9.0.0", "V9.0.0", 1, false, ""},
        {"A11", "", "V1.0.6", 1, false, "在线升级失败，服务器没有返回具体版本信息，请留意后续版本更新！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.soft + " " + c.data + " H" + std::to_string(c.hints));
        const UpdateVerdict v = EvaluateVersions(local, c.status, c.soft, c.data, c.hints);
        EXPECT_EQ(v.offer, c.offer);
        EXPECT_EQ(v.lines.empty() ? std::string() : v.lines.back(), c.last);
        if (c.offer) {
            EXPECT_EQ(v.lines.at(0), "岚帆台出新版了，赶紧更新吧！");
        }
    }
    EXPECT_EQ(EvaluateVersions({"", "V1", "V1"}, "A11", "V2.0.0", "V2.0.0", 1).offer, false);  // no Version recorded
    // Without its first character, "1.0.0" becomes ".0.0" and its first number reads 0, so V0.0.1,
    // read as 0.0.1, is newer.
    EXPECT_EQ(CompareSkippingFirst("V0.0.1", "1.0.0"), 1);  // a recorded "1.0.0" reads as 0.0.0
}

// The members are built before the constructor's body runs, so the simulator already has an
// address to put in the context.
struct OnlineFixture {
    OnlineFixture() {
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strInstNo = "0001";
        ctx.m_strMerchNo = "898440358120001";
        ctx.m_strUrl = fe.url();
        dir.write("config/autoupdate.xml",
                  "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Info>\n<Version>V1.0.20</Version>\n"
                  "<SoftVer>V1.0.20</SoftVer>\n<DataVer>V1.0.5</DataVer>\n<ShowUpdHints>1</ShowUpdHints>\n</Info>\n");
    }
    void Answer(const std::string& status, const std::string& retCode = "00",
                const std::string& path = "http://down.example:8080/pkg/") {
        // Captures by value because the reply is made later, when the request arrives and the
        // arguments are gone. Each script serves a single request, so Answer is called again for
        // the next one.
        fe.script("9999", sim::ReplyWith{[=](const sim::RecordedRequest&, const Json::Value&) {
                      Json::Value v;
                      v["RetCode"] = retCode;
                      v["RetMessage"] = "版本查询失败";
                      v["VerStatus"] = status;
                      v["NewSoftVer"] = "V1.0.21";
                      v["NewDataVer"] = "V1.0.6";
                      v["NewInstallMD5"] = "a1";
                      v["NewSoftMD5"] = "b2";
                      v["NewDataMD5"] = "c3";
                      v["VerDownloadPath"] = path;
                      return v;
                  }},
                  sim::Times{1});
    }
    testkit::TempDir dir{"online"};
    sim::FrontEndServer fe;
    HostContext ctx;
};

TEST(OnlineUpdate, VersionRequestWritesTheOrderFile) {
    OnlineFixture f;
    f.Answer("P10");
    const auto post = FrontEndPost(f.fe.url(), 30);
    const VersionCheckResult r = CheckVersion9999(f.ctx, f.ctx.m_strAppDir, post);
    ASSERT_EQ(r.code, VersionCheck::Ok);
    // Seven numbered lines, status, two versions, three checksums and the path, then a closing
    // line with 1. Each ends in CR LF.
    EXPECT_EQ(f.dir.read("UpD.ini"), "1:P10\r\n2:V1.0.21\r\n3:V1.0.6\r\n4:a1\r\n5:b2\r\n6:c3\r\n"
                                     "7:http://down.example:8080/pkg/\r\n1\r\n");
    Json::Value sent;
    ASSERT_TRUE(ParseJsonText(f.fe.requests().at(0).body, sent));
    EXPECT_EQ(sent["Type"], Json::Value("C"));
    EXPECT_EQ(sent["CYInstNo"], Json::Value("0001"));
    EXPECT_EQ(sent["AppHead"]["TransType"], Json::Value("9999"));

    // One case for each way the check can fail. In the last one the answer is accepted but its
    // path contains a line break, which would add a line to the order file, so nothing is written.
    const struct {
        std::function<void()> script;
        VersionCheck code;
    } failures[] = {
        {[&] { f.Answer("P10", "9999_00"); }, VersionCheck::Refused},
        {[&] { f.fe.script("9999", sim::Reply{"not json"}, sim::Times{1}); }, VersionCheck::BadAnswer},
        {[&] { f.fe.script("9999", sim::Drop{}, sim::Times{1}); }, VersionCheck::NoAnswer},
        {[&] { f.Answer("P10", "00", "http://x/\r\n1"); }, VersionCheck::NotWritten},
    };
    for (const auto& c : failures) {
        // Scripted just before its request, as each script is used up by one.
        c.script();
        EXPECT_EQ(CheckVersion9999(f.ctx, f.ctx.m_strAppDir, post).code, c.code);
        EXPECT_EQ(f.dir.read("UpD.ini").substr(0, 6), "1:P10\r");  // the file stays as it was
    }
    f.ctx.m_strInstNo.clear();
    EXPECT_EQ(CheckVersion9999(f.ctx, f.ctx.m_strAppDir, post).code, VersionCheck::NoInstitution);
    // One successful request and four failed ones; the dropped one counts too, since the simulator
    // received it.
    EXPECT_EQ(f.fe.requests().size(), 5u);  // nothing sent without the institution
}

TEST(OnlineUpdate, UpdateNowResetsTheVersionsAndStartsTheDownloaderWithItsWindow) {
    ui::InitUi();
    OnlineFixture f;
    f.Answer("P10");
    // Puts the stub under the downloader's name, so its start is recorded in versionkeeper.calls.
    fs::create_symlink(fs::path(COMPANION_STUB_DIR) / "companion_stub", f.dir.path() / "versionkeeper");
    CUpdOnLineDlg d(nullptr, f.ctx);
    ui::RunOnUiThread([&] {
        EXPECT_TRUE(d.button(CUpdOnLineDlg::kIdUpdate).IsWindowVisible());
        EXPECT_FALSE(d.button(CUpdOnLineDlg::kIdOk).IsWindowVisible());
        // With P10 the text names the program version alone, although the answer brought a newer
        // data version as well.
        EXPECT_EQ(d.verdict().GetWindowText(), "岚帆台出新版了，赶紧更新吧！\r\n\r\n\r\n最新软件版本号为：\r\nV1.0.21\r\n");
        d.SendMessage(ui::WM_COMMAND, CUpdOnLineDlg::kIdUpdate, 0);
    });
    EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
    const LocalVersions after = ReadLocalVersions(f.ctx.m_strAppDir);
    // Reset to 1.0.0 without a leading letter, which CompareSkippingFirst reads as 0.0.0, lower
    // than a version such as V0.0.1.
    EXPECT_EQ(after.softVer, "1.0.0");
    EXPECT_EQ(after.dataVer, "1.0.0");
    // The downloader outlives the dialog, so the test waits up to five seconds for its record to
    // be finished.
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return f.dir.read("versionkeeper.calls").find("end") != std::string::npos; },
                                      std::chrono::seconds(5)));
    // Here the argument before the bar is ShowWin, and the start itself is hidden as for the
    // installer.
    EXPECT_EQ(f.dir.read("versionkeeper.calls").substr(0, 14), "ShowWin|show=0");
}

}  // namespace
