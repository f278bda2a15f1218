// The control's picture in its states, as PNG files in build/screens.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/tellix_ctrl.h"
#include "platform/text.h"
#include "platform/ui/image.h"
#include "testkit/temp_dir.h"

namespace {

bool Shot(brisko::CtellixCtrl& ctrl, const std::filesystem::path& dir, const std::string& name) {
    std::vector<std::uint32_t> px(brisko::kCtrlWidth * brisko::kCtrlHeight);
    ctrl.OnDraw(px.data(), brisko::kCtrlWidth, brisko::kCtrlHeight, brisko::kCtrlWidth * 4);
    return platform::ui::Image::FromArgb(brisko::kCtrlWidth, brisko::kCtrlHeight, px.data())
        .SavePng(dir / ("brisko_" + name + ".png"));
}

}  // namespace

int main() {
    const std::filesystem::path out = SCREENS_DIR;
    std::filesystem::create_directories(out);
    testkit::TempDir folder{"brisko_screens"};
    testkit::ScopedEnv runtime{"XDG_RUNTIME_DIR", folder.str()};
    brisko::CtellixCtrl ctrl({}, folder.path());
    ctrl.SetWebctl(1);  // pictures only: no worker
    int written = 0;
    written += Shot(ctrl, out, "initial");
    const std::string order = "123456789012345|20240131000123|12345|0|127.0.0.1|9000|http://shop/r?|商户| | |0| |0021| "
                              "| | | |n|v| | |m| | | |0|";
    ctrl.ParseOrderString(platform::GbkToUtf16(order).text);
    ctrl.SetStatusText("请刷卡");
    written += Shot(ctrl, out, "sale_card");
    ctrl.SetStatusText("T02 没有发现刷卡器");
    written += Shot(ctrl, out, "failure");
    ctrl.SetStatusText("机具数据接收中，请在机具上按提示完成交易并妥善保管凭条");
    written += Shot(ctrl, out, "two_lines");
    const std::string prepaid = "123456789012345|20240131000124|5|101|127.0.0.1|7099|http://shop/r?|商户| | |0| "
                                "|0021|8860000012345678901| | | |n|v| | |m| |O1|000001|0|";
    ctrl.ParseOrderString(platform::GbkToUtf16(prepaid).text);
    ctrl.SetStatusText("请输入密码");
    written += Shot(ctrl, out, "prepaid_account");
    std::printf("%d pictures in %s\n", written, out.string().c_str());
    return written == 5 ? 0 : 1;
}
