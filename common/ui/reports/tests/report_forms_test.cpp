#include "reports/report_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/host_context.h"
#include "base/url_opener.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "platform/ui/window_tree.h"
#include "reports/forms_dlg.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {
constexpr CalendarDate kToday{2014, 3, 1};
}

TEST(ReportDates, AtMostThirtyDaysFromAStartNotInTheFuture) {
    const struct {
        CalendarDate start, end;
        ReportDateCheck want;
    } cases[] = {
        {{2014, 1, 1}, {2014, 1, 31}, ReportDateCheck::Ok},  // 30 days
        {{2014, 1, 1}, {2014, 2, 1}, ReportDateCheck::TooLong},
        {{2014, 2, 10}, {2014, 2, 10}, ReportDateCheck::Ok},
        {{2014, 2, 11}, {2014, 2, 10}, ReportDateCheck::StartAfterEnd},
        {{2014, 3, 2}, {2014, 3, 5}, ReportDateCheck::StartAfterToday},
        {{}, {2014, 2, 10}, ReportDateCheck::Missing},
        {{2014, 2, 10}, {}, ReportDateCheck::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.Text() + " " + c.end.Text());
        EXPECT_EQ(CheckReportDates(c.start, c.end, kToday), c.want);
    }
    EXPECT_STREQ(ReportDateCheckText(ReportDateCheck::TooLong), "最多只能下载一个月的数据");
}

namespace {

struct FormsTest : ::testing::Test {
    HostContext host;
    std::vector<std::string> opened;
    std::vector<std::string> boxes;

    void SetUp() override {
        host.m_strGuideUrl = "http://portal.example/";
        host.m_strUserId = "店长 a&b";
        host.m_strFormsLogin = "http://report.example/";
        host.m_strMerchNo = "898440153990001";
        g_pubdata = &host;
        SetUrlOpener([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            boxes.push_back(c.text);
            return ui::IDOK;
        });
    }
    void TearDown() override {
        SetUrlOpener(nullptr);
        ui::SetMessageBoxHook(nullptr);
        g_pubdata = nullptr;
    }
    static void Choose(CReportFormsDlg& dlg, CalendarDate s, CalendarDate e) {
        dlg.PickStart();
        dlg.ChooseDate(s);
        dlg.ChooseDate(e);
    }
    static void Ok(CReportFormsDlg& dlg) { dlg.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDOK, ui::BN_CLICKED), 0); }
    const std::string prefix =
        "http://portal.example/mobile/payment.do?method=pcLogin&username=%B5%EA%B3%A4%20a%26b&address="
        "http://report.example/";
};

}  // namespace

TEST_F(FormsTest, ClearingReportOpensThroughTheSignOnWithTildes) {
    CClearFormsDlg dlg;
    dlg.SetToday(kToday);
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.TermEdit()->SetWindowText("T01");
    dlg.TypeCombo()->SetCurSel(1);
    Choose(dlg, {2014, 1, 1}, {2014, 1, 31});
    Ok(dlg);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], prefix +
                             "setdayReport.do?operate=getSetday~time1=2014-01-01~time2=2014-01-31~card_mer=null~type=1"
                             "~trans_type=N~termNo=T01~account_type=G~name=网络收银机银行卡交易明细报表");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dlg.IsWindow());  // stays open for the next report

    // Kinds 2 and 3 take no transaction type nor terminal.
    dlg.KindCombo()->SetCurSel(3);
    dlg.SendMessage(ui::WM_COMMAND, ui::MakeWParam(6006, ui::CBN_SELCHANGE), 0);
    EXPECT_FALSE(dlg.TypeCombo()->IsWindowEnabled());
    Ok(dlg);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], prefix + "bhxReport.do?operate=getBhxReportForR~merch=898440153990001~begin=2014-01-01~end=2014-01-31");
    dlg.KindCombo()->SetCurSel(0);
    dlg.SendMessage(ui::WM_COMMAND, ui::MakeWParam(6006, ui::CBN_SELCHANGE), 0);
    EXPECT_TRUE(dlg.TypeCombo()->IsWindowEnabled());
    dlg.DestroyWindow();
}

TEST_F(FormsTest, EveryDialogRefusesThirtyOneDaysAndAStartAfterTheEnd) {
    std::vector<std::unique_ptr<CReportFormsDlg>> dialogs;
    dialogs.push_back(std::make_unique<CClearFormsDlg>());
    dialogs.push_back(std::make_unique<CNbhFormsDlg>());
    dialogs.push_back(std::make_unique<CCashierForms>());
    dialogs.push_back(std::make_unique<CPayFormsDlg>());
    for (auto& dlg : dialogs) {
        dlg->SetToday(kToday);
        ASSERT_TRUE(dlg->CreateModeless());
        SCOPED_TRACE(dlg->GetWindowText());
        if (auto* cashier = dynamic_cast<CCashierForms*>(dlg.get())) {
            Ok(*dlg);  // no report chosen, even before the dates
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes.back(), "请选择需要下载的报表");
            cashier->CashRadio()->SetCheck(ui::BST_CHECKED);
            boxes.clear();
        }
        Ok(*dlg);
        Choose(*dlg, {2014, 1, 1}, {2014, 2, 1});
        Ok(*dlg);
        Choose(*dlg, {2014, 1, 20}, {2014, 1, 10});
        Ok(*dlg);
        EXPECT_EQ(boxes, (std::vector<std::string>{"请选择需要生成报表的时间段", "最多只能下载一个月的数据",
                                                    "开始时间不能超过结束时间"}));
        EXPECT_TRUE(opened.empty());
        Choose(*dlg, {2014, 1, 1}, {2014, 1, 31});
        Ok(*dlg);
        EXPECT_EQ(opened.size(), 1u);
        opened.clear();
        boxes.clear();
        dlg->DestroyWindow();
    }
}

TEST_F(FormsTest, OtherDialogsBuildTheirReportPaths) {
    CCashierForms cashier;
    cashier.SetToday(kToday);
    ASSERT_TRUE(cashier.CreateModeless());
    cashier.BankRadio()->SetCheck(ui::BST_CHECKED);
    Choose(cashier, {2014, 2, 1}, {2014, 2, 28});
    Ok(cashier);
    CNbhFormsDlg nbh;
    nbh.SetToday(kToday);
    ASSERT_TRUE(nbh.CreateModeless());
    nbh.TypeCombo()->SetCurSel(3);
    Choose(nbh, {2014, 2, 1}, {2014, 2, 2});
    Ok(nbh);
    CPayFormsDlg pay;
    pay.SetToday(kToday);
    ASSERT_TRUE(pay.CreateModeless());
    pay.KindCombo()->SetCurSel(2);
    Choose(pay, {2014, 2, 1}, {2014, 2, 2});
    Ok(pay);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], prefix +
                             "bankCardSummary.do?operate=getBankCardReport~merch_no=898440153990001~begin=2014-02-01"
                             "~end=2014-02-28~card_mer=null~type=1~trans_type=~termNo=~account_type=G"
                             "~name=网络收银机银行卡交易明细报表");
    EXPECT_EQ(opened[1], prefix + "merch/report.do?operate=getNBHReport~merch_no=898440153990001~begin=2014-02-01"
                                  "~end=2014-02-02~trans_type=Z");
    EXPECT_EQ(opened[2], prefix + "fundsCollectionReport.do?operate=getPFundsCollectionReport~type=2~time1=2014-02-01"
                                  "~time2=2014-02-02~name=刷卡资金归集~account_type=G~trans_type=N");
}

TEST_F(FormsTest, CalendarMovesToTheEndSideThenHidesOnceTheFocusLeaves) {
    CPayFormsDlg dlg;
    dlg.SetToday(kToday);
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.ShowWindow(ui::SW_SHOW);
    EXPECT_FALSE(dlg.Calendar().IsWindowVisible());
    dlg.PickStart();
    ui::PumpMessagesFor(20ms);
    EXPECT_TRUE(dlg.Calendar().IsWindowVisible());
    ui::Rect rc = dlg.Calendar().GetWindowRect();
    dlg.ScreenToClient(rc);
    EXPECT_EQ(rc.left, 0);
    dlg.ChooseDate({2014, 2, 1});
    ui::PumpMessagesFor(150ms);
    EXPECT_FALSE(dlg.PickingStart());
    EXPECT_TRUE(dlg.Calendar().IsWindowVisible());
    rc = dlg.Calendar().GetWindowRect();
    dlg.ScreenToClient(rc);
    EXPECT_EQ(rc.right, dlg.GetClientRect().right);
    dlg.ChooseDate({2014, 2, 3});
    ui::PumpMessagesFor(250ms);
    EXPECT_FALSE(dlg.Calendar().IsWindowVisible());
    EXPECT_EQ(dlg.StartText(), "2014-02-01");
    EXPECT_EQ(dlg.EndText(), "2014-02-03");
    dlg.DestroyWindow();
}

// The header pictures lie under the choices, whose texts are drawn
// transparent: between the controls the picture shows plain panel, no words
// of its own under or beside theirs.
TEST_F(FormsTest, HeaderPicturesShowNoWordsBetweenTheControls) {
    ui::SetResourceBase(SUITE_BIN_DIR);
    ASSERT_TRUE(ui::LoadResourceTable(std::filesystem::path(SUITE_BIN_DIR) / "image" / "shopdesk.tsv"));
    const struct {
        std::unique_ptr<CReportFormsDlg> dlg;
        const FormsLayout& layout;
    } cases[] = {{std::make_unique<CClearFormsDlg>(), CClearFormsDlg::Layout()},
                 {std::make_unique<CNbhFormsDlg>(), CNbhFormsDlg::Layout()},
                 {std::make_unique<CCashierForms>(), CCashierForms::Layout()},
                 {std::make_unique<CPayFormsDlg>(), CPayFormsDlg::Layout()}};
    for (const auto& c : cases) {
        CReportFormsDlg& dlg = *c.dlg;
        ASSERT_TRUE(dlg.CreateModeless());
        SCOPED_TRACE(dlg.GetWindowText());
        ui::Rect header = dlg.MapDialogRect(c.layout.panel);
        if (c.layout.paintBitmap) {
            ui::Image picture;
            ASSERT_TRUE(picture.LoadResource(c.layout.paintBitmap));
            header = {c.layout.paintAt.x, c.layout.paintAt.y, c.layout.paintAt.x + picture.GetWidth(),
                      c.layout.paintAt.y + picture.GetHeight()};
        }
        std::vector<ui::Rect> controls;
        ui::EnumChildWindows(dlg.GetSafeHwnd(), [&](ui::Hwnd child) {
            if (ui::Window* w = ui::FromHandle(child); w && w->IsWindowVisible()) {
                ui::Rect r = w->GetWindowRect();
                dlg.ScreenToClient(r);
                controls.push_back(r);
            }
            return true;
        });
        const ui::Image shown = ui::testing::Render(dlg.GetSafeHwnd());
        header.right = std::min(header.right, shown.GetWidth());  // a picture wider than the dialog
        int panel = 0, ink = 0;
        for (int y = header.top; y < header.bottom; ++y)
            for (int x = header.left; x < header.right; ++x) {
                if (std::any_of(controls.begin(), controls.end(), [&](const ui::Rect& r) {
                        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    }))
                    continue;
                const std::uint32_t argb = shown.GetArgb(x, y);
                const unsigned red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
                ++panel;
                ink += std::max({red, green, blue}) < 0xA0;
            }
        EXPECT_GT(panel, header.Width() * header.Height() / 2) << "the picture lies under the controls";
        EXPECT_EQ(ink, 0) << "pixels of words between the controls";
        dlg.DestroyWindow();
    }
    ui::SetResourceBase({});
}
