#include "versionkeeper/update_worker.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/debug_out.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "versionkeeper/package.h"
#include "versionkeeper/update_log.h"
#include "versionkeeper/version_files.h"

namespace {

bool newer(const std::string& a, const std::string& b) {
    return CompareVersion(WithoutFirstChar(a), WithoutFirstChar(b)) > 0;
}
bool equal(const std::string& a, const std::string& b) {
    return CompareVersion(WithoutFirstChar(a), WithoutFirstChar(b)) == 0;
}
bool kindIs(const std::string& kind, const char* three) { return kind.compare(0, 3, three) == 0 && kind.size() >= 3; }

struct PackageChoice {
    const char* log;
    const char* name;
    const std::string* digest;
};

void offerRestart(UpdateView& view) {
    view.EnableControl(kIdRedownload, true);
    view.ShowControl(kIdRedownload, true);
}

RunEnd runPackage(const UpdateRunSettings& s, UpdateView& view, const PackageChoice& choice,
                  const CurrentVersions& current, const UpdateOrder& order, const std::string& updateFolder,
                  const platform::StopFlag* stop) {
    UpdateLog().Write("%s", choice.log);
    const std::string local = platform::JoinPath(updateFolder, choice.name).string();
    const std::string url = order.baseUrl + choice.name;

    view.ShowControl(kIdProgress, true);
    const DownloadResult got = DownloadFile(url, local, [&](int pct) { view.SetProgress(pct); }, stop);
    if (got != DownloadResult::Ok) {
        UpdateLog().Write("下载文件失败!");
        view.AppendStatus("下载文件失败.");
        offerRestart(view);
        return RunEnd::DownloadFailed;
    }
    view.SetProgress(100);
    const auto digest = MD5FileHex(local);
    if (!digest || !DigestMatches(*digest, *choice.digest)) {
        view.AppendStatus("压缩文件的校验值有错，下载失败.");
        offerRestart(view);
        DeletePackage(local);
        UpdateLog().Write("MD5校验有错!");
        return RunEnd::DigestMismatch;
    }
    if (UnzipAllToFolder(local, updateFolder) != 0) {
        view.AppendStatus("解压文件出错，下载失败!");
        UpdateLog().Write("解压文件时出错!");
        offerRestart(view);
        DeletePackage(local);  // a package that does not unpack is of no further use
        return RunEnd::UnpackFailed;
    }
    UpdateLog().Write("解压资源文件到临时文件夹!---->删除压缩文件!");
    view.EnableControl(kIdRedownload, true);
    DeletePackage(local);
    RecordVersions(s.programDir, current, order, s.visibleMode);

    view.ClearStatus();
    view.AppendStatus("下载完成。\r\n当前软件版本为：");
    view.AppendStatus(WithoutFirstChar(order.newSoftVer));
    view.AppendStatus("当前数据版本为：");
    view.AppendStatus(WithoutFirstChar(order.newDataVer));
    view.ShowControl(kIdRedownload, false);
    view.SetControlText(kIdNextStart, "下次启动时更新");
    view.ShowControl(kIdNextStart, true);
    view.SetShown(true);
    return RunEnd::Success;
}

RunEnd runSteps(const UpdateRunSettings& s, UpdateView& view, const platform::StopFlag* stop) {
    view.ShowControl(kIdNextStart, false);
    view.ShowControl(kIdProgress, false);

    const std::string updateFolder = platform::JoinPath(s.programDir, "UpdateFolder").string();
    std::error_code ec;
    if (!std::filesystem::is_directory(updateFolder, ec)) {
        UpdateLog().Write("创建临时文件夹:%s", updateFolder.c_str());
        if (std::filesystem::create_directory(updateFolder, ec))
            UpdateLog().Write("创建临时文件夹成功.");
        else
            UpdateLog().Write("创建临时文件夹失败，LastError:%d.", ec.value());
    }
    view.ClearStatus();
    view.AppendStatus("正在检查网络链接……");
    if (s.online && !s.online()) {
        UpdateLog().Write("网络连接失败，请先检查网络是否连接?");
        view.AppendStatus("网络连接失败，请先检查网络是否连接？");
        view.EnableControl(kIdRedownload, true);
        view.ShowControl(kIdRedownload, true);
        return RunEnd::NoConnection;
    }
    view.ClearStatus();

    const CurrentVersions current = ReadCurrentVersions(s.programDir, s.updateFlag == 1);
    const UpdateOrder order = ReadUpdateOrder(platform::JoinPath(s.programDir, "UpD.ini").string());
    view.SetProgress(0);
    if (s.settle.count() > 0) platform::SleepMs(static_cast<std::uint32_t>(s.settle.count()));

    for (const std::string* v : {&order.newSoftVer, &order.newDataVer, &current.softVer, &current.dataVer})
        DebugOutLine(SplitVersion(*v).prefix);
    const bool softAhead = IsAhead(order.newSoftVer, current.softVer);
    const bool dataAhead = IsAhead(order.newDataVer, current.dataVer);
    const bool softNewer = newer(order.newSoftVer, current.softVer);
    const bool dataNewer = newer(order.newDataVer, current.dataVer);
    const bool smart = !order.kind.empty() && order.kind[0] == 'Q' && softAhead && dataAhead && softNewer;

    view.AppendStatus("正在对比版本,请稍等!");
    view.EnableControl(kIdRedownload, false);
    UpdateLog().Write("正在对比版本，请稍等!");

    if (kindIs(order.kind, "A11") && softNewer && dataNewer)
        return runPackage(s, view, {"A11强制升级", "NewInstall.zip", &order.installMd5}, current, order, updateFolder,
                          stop);
    if (kindIs(order.kind, "P10") && softNewer)
        return runPackage(s, view, {"P10软件更新", "NewSoft.zip", &order.softMd5}, current, order, updateFolder, stop);
    if (smart)
        return runPackage(s, view, {"智能更新", "NewSoft.zip", &order.softMd5}, current, order, updateFolder, stop);
    if (kindIs(order.kind, "D01") && dataNewer)
        return runPackage(s, view, {"D01数据更新", "NewData.zip", &order.dataMd5}, current, order, updateFolder, stop);
    if (equal(order.newSoftVer, current.softVer) && equal(order.newDataVer, current.dataVer)) {
        view.ShowControl(kIdTray, false);
        view.SetStatusText("你所使用的岚帆台已经是最新版本!");
        UpdateLog().Write("你所使用的岚帆台已经是最新版本!");
        return RunEnd::Latest;
    }
    view.SetStatusText(kNoPackageText);
    UpdateLog().Write("%s", kNoPackageText);
    return RunEnd::Other;
}

}  // namespace

RunEnd RunUpdate(const UpdateRunSettings& settings, UpdateView& view, const platform::StopFlag* stop) {
    RunEnd end = RunEnd::Failed;
    try {
        end = runSteps(settings, view, stop);
    } catch (...) {
        UpdateLog().Write("线程异常.");
        view.AppendStatus("线程异常.");
        end = RunEnd::Failed;
    }
    view.EndRunIfHidden();
    return end;
}
