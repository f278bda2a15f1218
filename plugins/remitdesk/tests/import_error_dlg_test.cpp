#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_error_dlg.h"
#include "platform/ui/messages.h"

namespace ui = platform::ui;

namespace {

// Notes what the list shows once open, then leaves by 退出 as the operator would.
class SeenErrorList : public CCRemitdeskpldrerror {
public:
    using CCRemitdeskpldrerror::CCRemitdeskpldrerror;
    std::string count;
    std::vector<std::string> lines;

protected:
    bool OnInitDialog() override {
        bool result = CCRemitdeskpldrerror::OnInitDialog();
        count = CountLabel().GetCaption();
        lines.clear();
        for (int i = 0; i < List().GetCount(); ++i) lines.push_back(List().GetText(i));
        PostMessage(ui::WM_COMMAND, ui::MakeWParam(kExit, ui::BN_CLICKED), 0);
        return result;
    }
};

TEST(ImportErrorList, ShowsTheLinesAddedSinceItLastOpened) {
    SeenErrorList dlg(nullptr);
    const std::vector<std::string> failed = {"第2批：账户不存在", "第2批：行号错误", "第3批：金额超限"};
    for (const auto& f : failed) dlg.AddFailure(f);
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.count, "导入时总共有 3 条失败:");
    EXPECT_EQ(dlg.lines, failed);
    EXPECT_EQ(dlg.Pending(), 0u);

    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.count, "导入时总共有 0 条失败:");
    EXPECT_TRUE(dlg.lines.empty());
}

}  // namespace
