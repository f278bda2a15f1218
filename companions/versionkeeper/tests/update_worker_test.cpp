#include "versionkeeper/update_worker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_view.h"
#include "file_server.h"
#include "testkit/temp_dir.h"
#include "versionkeeper/package.h"
#include "versionkeeper/update_log.h"
#include "versionkeeper/version_files.h"
#include "zip_maker.h"

namespace fs = std::filesystem;

namespace {

// A program directory with config.xml, config/autoupdate.xml and UpD.ini.
class UpdateRun : public ::testing::Test {
protected:
    testkit::TempDir dir{"vkrun"};
    FileServer server;
    FakeView view;
    std::string installMd5, softMd5, dataMd5;

    void SetUp() override {
        dir.write("config.xml",
                  "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Info>\r\n<HardVer>V1.0.0</HardVer>\r\n"
                  "<SoftVer>V1.0.10</SoftVer>\r\n<DataVer>V1.0.3</DataVer>\r\n</Info>\r\n");
        dir.write("config/autoupdate.xml",
                  "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Info>\r\n<Version>V1.0.0</Version>\r\n"
                  "<SoftVer>V1.0.10</SoftVer>\r\n<DataVer>V1.0.3</DataVer>\r\n</Info>\r\n");
        UpdateLog().Open((dir.path() / "log").string(), true);
        installMd5 = putPackage("NewInstall.zip", "Setup.exe", "installer");
        softMd5 = putPackage("NewSoft.zip", "UpdateInfo.txt", "soft");
        dataMd5 = putPackage("NewData.zip", "data/d.txt", "data");
    }

    std::string putPackage(const std::string& name, const std::string& item, const std::string& content) {
        const std::string zip = (dir.path() / ("src-" + name)).string();
        MakeZip(zip, {{item, content}});
        server.put(name, dir.read("src-" + name));
        return *MD5FileHex(zip);
    }

    void order(const std::string& kind, const std::string& soft, const std::string& data) {
        dir.write("UpD.ini", "1:" + kind + "\r\n2:" + soft + "\r\n3:" + data + "\r\n4:" + installMd5 + "\r\n5:" +
                                 softMd5 + "\r\n6:" + dataMd5 + "\r\n7:" + server.base() + "\r\n1\r\n");
    }

    RunEnd run(bool visible = true, bool online = true) {
        UpdateRunSettings s;
        s.programDir = dir.str();
        s.visibleMode = visible;
        s.online = [online] { return online; };
        s.settle = std::chrono::milliseconds(0);
        return RunUpdate(s, view, nullptr);
    }
    std::string log() { return dir.read("log/Update.log"); }
};

}  // namespace

TEST_F(UpdateRun, DecisionRows) {
    const struct {
        const char* kind;
        const char* soft;
        const char* data;
        RunEnd end;
        const char* package;  // fetched, or "" for none
        const char* logLine;
    } cases[] = {
        {"A11", "V1.0.20", "V1.0.4", RunEnd::Success, "NewInstall.zip", "A11强制升级"},
        {"A11", "V1.0.20", "V1.0.3", RunEnd::Other, "", nullptr},
        {"P10", "V1.0.20", "V1.0.3", RunEnd::Success, "NewSoft.zip", "P10软件更新"},
        // 'Q': both prefixes match and both number parts are greater as text.
        {"Q01", "V1.0.9", "V1.0.4", RunEnd::Other, "", nullptr},
        {"Q01", "V1.0.20", "V1.0.4", RunEnd::Success, "NewSoft.zip", "智能更新"},
        {"Q01", "V1.0.20", "V1.0.3", RunEnd::Other, "", nullptr},
        {"D01", "V1.0.10", "V1.0.4", RunEnd::Success, "NewData.zip", "D01数据更新"},
        {"D01", "V1.0.10", "V1.0.3", RunEnd::Latest, "", nullptr},
        {"X99", "V1.0.10", "V1.0.3", RunEnd::Latest, "", nullptr},
        {"P1", "V1.0.20", "V1.0.3", RunEnd::Other, "", nullptr},
        {"", "", "", RunEnd::Other, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.soft + " " + c.data);
        const auto before = server.requests().size();
        SetUp();
        view = FakeView{};
        order(c.kind, c.soft, c.data);
        EXPECT_EQ(run(), c.end);
        EXPECT_EQ(view.ends, 1);
        const auto requests = server.requests();
        if (*c.package) {
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back(), c.package);
            EXPECT_NE(log().find(std::string(" : ") + c.logLine + "\r\n"), std::string::npos);
        } else {
            EXPECT_EQ(requests.size(), before);
        }
    }
}

TEST_F(UpdateRun, SuccessUnpacksRecordsAndShowsTheVersions) {
    order("P10", "V1.0.20", "V1.0.3");
    ASSERT_EQ(run(true), RunEnd::Success);
    EXPECT_EQ(dir.read("UpdateFolder/UpdateInfo.txt"), "soft");
    EXPECT_FALSE(fs::exists(dir.path() / "UpdateFolder" / "NewSoft.zip"));
    EXPECT_EQ(ReadCurrentVersions(dir.str(), true).softVer, "V1.0.20");
    EXPECT_EQ(ReadCurrentVersions(dir.str(), false).softVer, "V1.0.20");
    EXPECT_NE(dir.read("config/autoupdate.xml").find("<ShowUpdHints>1</ShowUpdHints>"), std::string::npos);
    EXPECT_EQ(view.status, "下载完成。\r\n当前软件版本为：\r\n1.0.20\r\n当前数据版本为：\r\n1.0.3\r\n");
    EXPECT_TRUE(view.shown[kIdNextStart]);
    EXPECT_EQ(view.texts[kIdNextStart], "下次启动时更新");
    EXPECT_FALSE(view.shown[kIdRedownload]);
    EXPECT_TRUE(view.shown[kIdProgress]);
    EXPECT_EQ(view.progress, 100);
    EXPECT_TRUE(view.shownFlag);
    EXPECT_NE(log().find(" : 解压资源文件到临时文件夹!---->删除压缩文件!\r\n"), std::string::npos);
}

TEST_F(UpdateRun, HiddenModeWritesNoHintFlag) {
    order("P10", "V1.0.20", "V1.0.3");
    ASSERT_EQ(run(false), RunEnd::Success);
    EXPECT_EQ(dir.read("config/autoupdate.xml").find("ShowUpdHints"), std::string::npos);
}

TEST_F(UpdateRun, DigestMismatchOrMissingIsNeverUnpacked) {
    const struct {
        const char* what;
        std::string digest;
    } cases[] = {{"other digest", std::string(32, '0')},
                 {"upper case", ""},  // filled below
                 {"missing", ""}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        SetUp();
        view = FakeView{};
        std::string expected = cases[i].digest;
        if (i == 1)
            for (char c : softMd5) expected += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        dir.write("UpD.ini", "1:P10\n2:V1.0.20\n3:V1.0.3\n4:\n5:" + expected + "\n6:\n7:" + server.base() + "\n");
        EXPECT_EQ(run(), RunEnd::DigestMismatch);
        EXPECT_FALSE(fs::exists(dir.path() / "UpdateFolder" / "UpdateInfo.txt"));
        EXPECT_FALSE(fs::exists(dir.path() / "UpdateFolder" / "NewSoft.zip"));
        EXPECT_EQ(ReadCurrentVersions(dir.str(), true).softVer, "V1.0.10");
        EXPECT_EQ(view.status, "正在对比版本,请稍等!\r\n压缩文件的校验值有错，下载失败.\r\n");
        EXPECT_TRUE(view.shown[kIdRedownload] && view.enabled[kIdRedownload]);
        EXPECT_FALSE(view.shown[kIdNextStart]);
    }
}

TEST_F(UpdateRun, DownloadAndUnpackFailuresOfferARestart) {
    // The data row's failures also show the button.
    dir.write("UpD.ini", "1:D01\n2:V1.0.10\n3:V1.0.4\n4:\n5:\n6:" + dataMd5 + "\n7:" + server.url("/nothing/") + "\n");
    EXPECT_EQ(run(), RunEnd::DownloadFailed);
    EXPECT_EQ(view.status, "正在对比版本,请稍等!\r\n下载文件失败.\r\n");
    EXPECT_TRUE(view.shown[kIdRedownload] && view.enabled[kIdRedownload]);
    EXPECT_NE(log().find(" : 下载文件失败!\r\n"), std::string::npos);

    view = FakeView{};
    server.put("NewData.zip", "not a zip");
    dataMd5 = *MD5FileHex(dir.write("plain", "not a zip").string());
    order("D01", "V1.0.10", "V1.0.4");
    EXPECT_EQ(run(), RunEnd::UnpackFailed);
    EXPECT_EQ(view.status, "正在对比版本,请稍等!\r\n解压文件出错，下载失败!\r\n");
    EXPECT_TRUE(view.shown[kIdRedownload] && view.enabled[kIdRedownload]);
    EXPECT_EQ(ReadCurrentVersions(dir.str(), true).dataVer, "V1.0.3");
}

TEST_F(UpdateRun, NoConnectionReadsAndWritesNothing) {
    order("P10", "V1.0.20", "V1.0.3");
    EXPECT_EQ(run(true, false), RunEnd::NoConnection);
    EXPECT_EQ(view.status, "正在检查网络链接……\r\n网络连接失败，请先检查网络是否连接？\r\n");
    EXPECT_TRUE(view.shown[kIdRedownload]);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_NE(log().find(" : 网络连接失败，请先检查网络是否连接?\r\n"), std::string::npos);
    EXPECT_EQ(view.ends, 1);
}

TEST_F(UpdateRun, LatestHidesTheTrayButton) {
    order("P10", "V1.0.10", "V1.0.3");
    EXPECT_EQ(run(), RunEnd::Latest);
    EXPECT_EQ(view.status, "你所使用的岚帆台已经是最新版本!");
    EXPECT_FALSE(view.shown[kIdTray]);
    EXPECT_FALSE(view.enabled[kIdRedownload]);
    EXPECT_FALSE(view.shown[kIdNextStart]);
    EXPECT_TRUE(fs::is_directory(dir.path() / "UpdateFolder"));
}
