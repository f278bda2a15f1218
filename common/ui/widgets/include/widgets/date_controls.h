#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

// A calendar day.
struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool IsNull() const { return year == 0; }
    // Days since 1970-01-01.
    long DayNumber() const;
    static CalendarDate FromDayNumber(long days);
    static CalendarDate Today();
    // "yyyy-mm-dd"
    std::string Text() const;
    friend bool operator==(const CalendarDate& a, const CalendarDate& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day;
    }
    friend bool operator!=(const CalendarDate& a, const CalendarDate& b) { return !(a == b); }
};

// A month calendar: a month's days with arrows to the neighbouring months.
// Choosing a day in its range sends WM_NOTIFY (id, MCN_SELECT) to the parent.
class CMonthCalCtrl : public platform::ui::Window {
public:
    bool Create(std::uint32_t style, const platform::ui::Rect& rect, platform::ui::Window* parent, int id);
    void SetRange(const CalendarDate& min, const CalendarDate& max);
    void SetCurSel(const CalendarDate& date);
    CalendarDate GetCurSel() const { return selected_; }
    void ShowMonth(int year, int month);
    int ShownYear() const { return year_; }
    int ShownMonth() const { return month_; }
    // Where a day of the shown month is drawn; false when it is not shown.
    bool GetDayRect(const CalendarDate& date, platform::ui::Rect& rc) const;
    platform::ui::Rect PrevArrowRect() const;
    platform::ui::Rect NextArrowRect() const;

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;

private:
    bool InRange(const CalendarDate& d) const;
    CalendarDate FirstCell() const;
    int CellWidth() const;
    int CellHeight() const;
    CalendarDate min_, max_, selected_;
    int year_ = 1970;
    int month_ = 1;
};

// A date field with a drop-down calendar.
class CDateTimeCtrl : public platform::ui::Window {
public:
    ~CDateTimeCtrl() override;
    bool Create(std::uint32_t style, const platform::ui::Rect& rect, platform::ui::Window* parent, int id);
    void SetTime(const CalendarDate& date);
    CalendarDate GetTime() const { return date_; }
    void DropDown();
    CMonthCalCtrl* Calendar() const { return calendar_.get(); }
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;

private:
    class Popup;
    CalendarDate date_ = CalendarDate::Today();
    std::unique_ptr<platform::ui::Window> popup_;
    std::unique_ptr<CMonthCalCtrl> calendar_;
};

// A child panel with two date fields and "至" between them.
class CDatepanter : public platform::ui::Window {
public:
    explicit CDatepanter(platform::ui::Window* parent = nullptr) : parent_(parent) {}
    bool Create(const platform::ui::Rect& rect);
    CDateTimeCtrl m_dateStart;  // 8087
    CDateTimeCtrl m_dateEnd;    // 8088

protected:
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnPaint() override;

private:
    platform::ui::Window* parent_;
    platform::ui::Static to_;
};
