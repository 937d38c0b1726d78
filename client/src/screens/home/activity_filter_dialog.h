#pragma once

#include "components/app_dialog.h"
#include "models/activity_filter.h"
#include "utils/clock.h"

#include <functional>

class ClickableFrame;
class QComboBox;
class QLabel;

// The small-screen filter of the feed: type, entity type and a date range
// with four quick ranges. It works on its own copy of the filter: a tap
// outside closes it without change, "Uygula" hands the copy on and
// "Filtreleri Temizle" asks the feed to clear everything.
class ActivityFilterDialog : public AppDialog {
    Q_OBJECT
public:
    ActivityFilterDialog(ActivityFilter filter, std::function<void(const ActivityFilter&)> onApply,
                         std::function<void()> onReset, ClockFn clock = systemClock(), QWidget* parent = nullptr);

    const ActivityFilter& workingFilter() const { return m_filter; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* entityBox() const { return m_entity; }
    QString startText() const;
    QString endText() const;

    enum class QuickRange { today, yesterday, last7Days, last30Days };
    void setDateRange(QuickRange range);
    // A day picked in the start or the end box's calendar.
    void pickStart(const QDate& day);
    void pickEnd(const QDate& day);
    // The calendars' limits: 1 January 2020 to 365 days from now.
    QDate firstSelectableDay() const { return QDate(2020, 1, 1); }
    QDate lastSelectableDay() const;
    void openStartPicker();
    void openEndPicker();

    void apply();
    void reset();

private:
    void openPicker(const std::optional<QDateTime>& shown, void (ActivityFilterDialog::*pick)(const QDate&));
    QWidget* dateBox(const QString& objectName, QLabel** text, std::function<void()> onTap);
    void showDates();

    ActivityFilter m_filter;
    std::function<void(const ActivityFilter&)> m_onApply;
    std::function<void()> m_onReset;
    ClockFn m_clock;
    QComboBox* m_type = nullptr;
    QComboBox* m_entity = nullptr;
    QLabel* m_start = nullptr;
    QLabel* m_end = nullptr;
};
