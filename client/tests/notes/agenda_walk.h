#pragma once

// The agenda calendar as its user drives it: days clicked where they are
// drawn, the format button and the arrows, at a chosen day whose week may
// begin in another month or year.
#include "components/agenda_calendar.h"

#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace notes_test {

// The days the agenda calendars are walked at: the last and first days of
// months and years, 28 and 29 February, a Monday (2027-02-01, 2027-03-01) and
// a Sunday (2027-01-31).
inline const QList<QDate>& agendaDays()
{
    static const QList<QDate> days{QDate(2026, 12, 29), QDate(2026, 12, 31), QDate(2027, 1, 1),  QDate(2027, 1, 31),
                                   QDate(2027, 2, 28),  QDate(2028, 2, 29),  QDate(2027, 3, 31), QDate(2027, 3, 1),
                                   QDate(2027, 2, 1)};
    return days;
}

inline QDate mondayOf(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

// Clicks a day of the calendar where it is drawn (it must be in the rows shown).
inline void clickDay(AgendaCalendar* calendar, const QDate& day)
{
    auto* view = calendar->findChild<QTableView*>("qt_calendar_calendarview");
    ASSERT_TRUE(view);
    int firstRow = 1; // under the day names
    while (firstRow < view->model()->rowCount() && view->isRowHidden(firstRow))
        ++firstRow;
    const qint64 offset = calendar->firstShownDay().daysTo(day);
    ASSERT_GE(offset, 0);
    ASSERT_LT(offset, 7 * calendar->shownWeeks());
    const QModelIndex cell = view->model()->index(firstRow + int(offset / 7), int(offset % 7));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

inline QToolButton* calendarArrow(AgendaCalendar* calendar, bool next)
{
    return calendar->findChild<QToolButton*>(next ? "qt_calendar_nextmonth" : "qt_calendar_prevmonth");
}

// In the month format: the day clicked, on the next page when it is not on this one.
inline void chooseDay(AgendaCalendar* calendar, const QDate& day)
{
    if (day.month() != calendar->monthShown() || day.year() != calendar->yearShown())
        QTest::mouseClick(calendarArrow(calendar, true), Qt::LeftButton);
    clickDay(calendar, day);
}

// From the month format with the day chosen: each press of the format button
// moves to the format it names and keeps the day's week in view, the arrows
// page by what is shown; then a day chosen on another page of weeks is the
// one the next formats keep, and with nothing chosen in view the weeks start
// on the month's first row. onStep is called in each format (with the day's
// page shown) for what the screen adds.
inline void walkTheFormats(AgendaCalendar* calendar, const QDate& day, int dots,
                           const std::function<void(AgendaCalendar::Format)>& onStep = {})
{
    QToolButton* button = calendar->formatButton();
    QToolButton* next = calendarArrow(calendar, true);
    QToolButton* previous = calendarArrow(calendar, false);
    ASSERT_TRUE(button && next && previous);
    ASSERT_TRUE(button->isVisible());
    const QDate monday = mondayOf(day);
    const struct {
        AgendaCalendar::Format format;
        const char* buttonText; // names the next format
        int weeks;
    } steps[] = {{AgendaCalendar::Format::twoWeeks, "Hafta", 2},
                 {AgendaCalendar::Format::week, "Ay", 1},
                 {AgendaCalendar::Format::month, "2 Hafta", 6}};
    EXPECT_EQ(button->text(), "2 Hafta");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.buttonText);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(calendar->format(), step.format);
        EXPECT_EQ(button->text(), step.buttonText);
        EXPECT_EQ(calendar->shownWeeks(), step.weeks);
        EXPECT_EQ(calendar->dotsOn(day), qMin(dots, AgendaCalendar::kMaxDots));
        if (onStep)
            onStep(step.format);
        if (step.format == AgendaCalendar::Format::month) {
            EXPECT_EQ(calendar->yearShown(), day.year());
            EXPECT_EQ(calendar->monthShown(), day.month());
            continue;
        }
        EXPECT_EQ(calendar->firstShownDay(), monday);
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(calendar->firstShownDay(), monday.addDays(7 * step.weeks));
        QTest::mouseClick(previous, Qt::LeftButton);
        EXPECT_EQ(calendar->firstShownDay(), monday);
    }

    QTest::mouseClick(button, Qt::LeftButton); // two weeks
    QTest::mouseClick(next, Qt::LeftButton);
    const QDate later = monday.addDays(7 * 2 + 13); // the Sunday of the second week shown
    clickDay(calendar, later);
    EXPECT_EQ(calendar->selectedDate(), later);
    QTest::mouseClick(button, Qt::LeftButton); // week
    EXPECT_EQ(calendar->firstShownDay(), mondayOf(later));
    QTest::mouseClick(button, Qt::LeftButton); // month
    EXPECT_EQ(calendar->monthShown(), later.month());
    EXPECT_EQ(calendar->yearShown(), later.year());
    QTest::mouseClick(next, Qt::LeftButton);
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    QTest::mouseClick(button, Qt::LeftButton); // two weeks
    EXPECT_EQ(calendar->firstShownDay(), mondayOf(first));
}

} // namespace notes_test
