#pragma once

#include "reports/forms_dlg.h"

// The navigation panel's report downloads: the main program's report dialogs
// with the panel's templates, titles and button pictures, and the reports
// only the panel offers.
namespace homepanel {

class CCashierForms : public ::CCashierForms {
public:
    explicit CCashierForms(platform::ui::Window* parent = nullptr);
    platform::ui::Button* WeChatRadio() { return wechat_; }

protected:
    void CreateChoice() override;
    std::string CheckChoice() override;
    std::string ReportPath(const std::string& s, const std::string& e) override;

private:
    platform::ui::Button* wechat_ = nullptr;  // 1261, kept hidden
};

class CClearFormsDlg : public ::CClearFormsDlg {
public:
    explicit CClearFormsDlg(platform::ui::Window* parent = nullptr);

protected:
    void CreateChoice() override;
    std::string ReportPath(const std::string& s, const std::string& e) override;
    void OnChoiceChanged(unsigned id) override;
};

class CPayFormsDlg : public ::CPayFormsDlg {
public:
    explicit CPayFormsDlg(platform::ui::Window* parent = nullptr);
};

class CNbhFormsDlg : public ::CNbhFormsDlg {
public:
    explicit CNbhFormsDlg(platform::ui::Window* parent = nullptr);
};

// The 摊易收 reports, in the payment dialog's place.
class CTanyiFormsDlg : public ::CPayFormsDlg {
public:
    explicit CTanyiFormsDlg(platform::ui::Window* parent = nullptr);

protected:
    void CreateChoice() override;
    std::string ReportPath(const std::string& s, const std::string& e) override;
};

// The dialog of a navigation code (11, 20, 21, 49, 50), made for one modal
// run; null for other codes.
std::unique_ptr<CReportFormsDlg> MakeReportDialog(int code, platform::ui::Window* parent);

}  // namespace homepanel
