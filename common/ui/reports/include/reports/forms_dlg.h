#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "widgets/date_controls.h"

// Where the parts of a report dialog lie (dialog units) and what it paints.
struct FormsLayout {
    int dialogId;
    const char* title;
    int width, height;  // dialog units
    int startEditId, endEditId, startPicId, endPicId, calendarId;
    platform::ui::Rect startEdit, startPic, to, endEdit, endPic, calendar, ok, cancel;
    int paintBitmap;  // drawn at paintAt (pixels); 0 none
    platform::ui::Point paintAt;
    platform::ui::Point noteAt;  // the red note, pixels
    int panelBitmap;             // a picture in the layout; 0 none
    platform::ui::Rect panel;
    std::array<int, 4> buttonBitmaps{{132, 133, 131, 130}};  // OK and Cancel: normal, hover, down, disabled
    int fontPoints = 0;  // the template's 宋体 in points; 0: the standard dialog units
};

// The shared design of the four report download dialogs: a report choice, a
// start and an end date picked on a month calendar, and OK, which opens the
// chosen report through the portal sign-on for at most one month of data.
class CReportFormsDlg : public platform::ui::Dialog {
public:
    CReportFormsDlg(const FormsLayout& layout, platform::ui::Window* parent);
    ~CReportFormsDlg() override;

    // What choosing a day on the calendar does, as the calendar's notification.
    void ChooseDate(const CalendarDate& date);
    void PickStart();
    void PickEnd();

    const std::string& StartText() const { return startText_; }
    const std::string& EndText() const { return endText_; }
    CMonthCalCtrl& Calendar() { return calendar_; }
    bool PickingStart() const { return pickStart_; }
    // The day counted as today (tests pin it); the real day when unset.
    void SetToday(const CalendarDate& today) { today_ = today; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnTimer(std::uintptr_t id) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

    // The dialog's own report choice.
    virtual void CreateChoice() = 0;
    // The first refusal before the dates (empty: none).
    virtual std::string CheckChoice() { return {}; }
    virtual std::string ReportPath(const std::string& s, const std::string& e) = 0;
    virtual void OnChoiceChanged(unsigned /*id*/) {}

    platform::ui::Rect Du(const platform::ui::Rect& r) const;
    template <class T>
    T& Add(std::unique_ptr<T> control) {
        T& ref = *control;
        owned_.push_back(std::move(control));
        return ref;
    }
    static std::string MerchNo();
    // A bitmap the dialog paints at a place given in dialog units.
    void AddPainted(int bitmapId, const platform::ui::Rect& dialogUnits) { painted_.push_back({bitmapId, dialogUnits}); }

private:
    class Picture;
    CalendarDate Today() const;

    FormsLayout layout_;
    std::string startText_, endText_;
    CalendarDate start_, end_;
    bool pickStart_ = false;
    CalendarDate today_;
    platform::ui::Edit startEdit_, endEdit_;
    std::unique_ptr<Picture> startPic_, endPic_;
    platform::ui::Static to_;
    CMonthCalCtrl calendar_;
    CUIButton ok_, cancel_;
    std::vector<std::unique_ptr<platform::ui::Window>> owned_;
    std::vector<std::pair<int, platform::ui::Rect>> painted_;
};

class CClearFormsDlg : public CReportFormsDlg {
public:
    explicit CClearFormsDlg(platform::ui::Window* parent = nullptr);
    // Its place and look, for a variant of the dialog.
    static const FormsLayout& Layout();
    platform::ui::ComboBox* KindCombo() { return kind_; }
    platform::ui::ComboBox* TypeCombo() { return type_; }
    platform::ui::Edit* TermEdit() { return term_; }

protected:
    CClearFormsDlg(const FormsLayout& layout, platform::ui::Window* parent);
    void CreateChoice() override;
    std::string ReportPath(const std::string& s, const std::string& e) override;
    void OnChoiceChanged(unsigned id) override;

private:
    platform::ui::ComboBox* kind_ = nullptr;  // 6006
    platform::ui::ComboBox* type_ = nullptr;  // 1279
    platform::ui::Edit* term_ = nullptr;      // 1256
};

class CNbhFormsDlg : public CReportFormsDlg {
public:
    explicit CNbhFormsDlg(platform::ui::Window* parent = nullptr);
    static const FormsLayout& Layout();
    platform::ui::Button* Radio() { return radio_; }
    platform::ui::ComboBox* TypeCombo() { return type_; }

protected:
    CNbhFormsDlg(const FormsLayout& layout, platform::ui::Window* parent);
    void CreateChoice() override;
    std::string CheckChoice() override;
    std::string ReportPath(const std::string& s, const std::string& e) override;

private:
    platform::ui::Button* radio_ = nullptr;   // 1257
    platform::ui::ComboBox* type_ = nullptr;  // 6005
};

class CCashierForms : public CReportFormsDlg {
public:
    explicit CCashierForms(platform::ui::Window* parent = nullptr);
    static const FormsLayout& Layout();
    platform::ui::Button* BankRadio() { return bank_; }
    platform::ui::Button* CashRadio() { return cash_; }

protected:
    CCashierForms(const FormsLayout& layout, platform::ui::Window* parent);
    void CreateChoice() override;
    std::string CheckChoice() override;
    std::string ReportPath(const std::string& s, const std::string& e) override;

private:
    platform::ui::Button* bank_ = nullptr;  // 1257
    platform::ui::Button* cash_ = nullptr;  // 1258
};

class CPayFormsDlg : public CReportFormsDlg {
public:
    explicit CPayFormsDlg(platform::ui::Window* parent = nullptr);
    static const FormsLayout& Layout();
    platform::ui::ComboBox* KindCombo() { return kind_; }

protected:
    CPayFormsDlg(const FormsLayout& layout, platform::ui::Window* parent);
    void CreateChoice() override;
    std::string ReportPath(const std::string& s, const std::string& e) override;

private:
    platform::ui::ComboBox* kind_ = nullptr;  // 1285
};
