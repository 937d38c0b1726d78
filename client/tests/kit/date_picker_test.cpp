// The kit's date picker as its user drives it: the arrow keys across month
// and year ends and 28/29 February, never past its first or last day, and
// the day handed on only by Enter or "Tamam".
#include "components/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Fetches the table inside QCalendarWidget by the object name Qt gives it. The tests send their
// keys straight to this view. The result is null if no child has that name, so a caller should
// check it before use.
QTableView* daysOf(DatePickerDialog& picker)
{
    return picker.calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
}

} // namespace

TEST(DatePicker, TheKeysWalkAcrossMonthAndYearEndsWithinItsDays)
{
    const QDate first(2020, 1, 1);
    // Every row opens its own picker, so no row depends on an earlier one. `Qt::Key_unknown` marks
    // a row that presses no key and checks only the opening day: 5 May 2030 with a last day of 28
    // February 2027 opens on the latter. The week steps add or take seven days, so 26 February
    // 2028 plus seven passes the 29th and lands on 4 March.
    const struct {
        const char* name;
        QDate initial;
        QDate last;
        Qt::Key key;
        QDate picked;
    } cases[] = {
        {"back over the year's end", QDate(2027, 1, 1), QDate(2027, 1, 1), Qt::Key_Left, QDate(2026, 12, 31)},
        {"on into the new year", QDate(2026, 12, 31), QDate(2027, 12, 31), Qt::Key_Right, QDate(2027, 1, 1)},
        {"back to 28 February", QDate(2027, 3, 1), QDate(2027, 12, 31), Qt::Key_Left, QDate(2027, 2, 28)},
        {"back to 29 February", QDate(2028, 3, 1), QDate(2028, 12, 31), Qt::Key_Left, QDate(2028, 2, 29)},
        {"on from 29 February", QDate(2028, 2, 29), QDate(2028, 12, 31), Qt::Key_Right, QDate(2028, 3, 1)},
        {"a week up over the year's end", QDate(2027, 1, 3), QDate(2027, 12, 31), Qt::Key_Up, QDate(2026, 12, 27)},
        {"a week down past 29 February", QDate(2028, 2, 26), QDate(2028, 12, 31), Qt::Key_Down, QDate(2028, 3, 4)},
        {"no day after the last", QDate(2027, 1, 31), QDate(2027, 1, 31), Qt::Key_Right, QDate(2027, 1, 31)},
        {"no day before the first", first, QDate(2027, 1, 31), Qt::Key_Left, first},
        {"opened past the last, on the last", QDate(2030, 5, 5), QDate(2027, 2, 28), Qt::Key_unknown, QDate(2027, 2, 28)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty until the callback runs, which tells "nothing handed on" apart from any
        // date.
        std::optional<QDate> handed;
        DatePickerDialog picker(c.initial, first, c.last, [&](const QDate& day) { handed = day; });
        picker.show();
        QTableView* days = daysOf(picker);
        ASSERT_TRUE(days);
        // Turkish day names, the week from Monday
        EXPECT_EQ(days->model()->index(0, 0).data().toString(), QStringLiteral("Pzt"));
        // Row 0 of the model holds the day names and column 0 the first day of the week. These
        // indexes fit only while the name row is shown and no week number column stands in front.
        EXPECT_EQ(days->model()->index(0, 6).data().toString(), QStringLiteral("Paz"));
        if (c.key != Qt::Key_unknown)
            QTest::keyClick(days, c.key);
        EXPECT_EQ(picker.calendar()->selectedDate(), c.picked);
        // The shown page has to follow the selection: Left from 1 January 2027 must also turn the
        // page to December 2026.
        EXPECT_EQ(picker.calendar()->monthShown(), c.picked.month());
        EXPECT_EQ(picker.calendar()->yearShown(), c.picked.year());
        EXPECT_FALSE(handed) << "nothing before Enter";
        QTest::keyClick(days, Qt::Key_Return);
        EXPECT_EQ(handed, c.picked);
        EXPECT_FALSE(picker.isVisible());
    }
}

TEST(DatePicker, TamamHandsTheDayOnAndCancellingHandsNothing)
{
    // All three cases make the same move and differ only in how the dialog is closed.
    const struct {
        const char* name;
        const char* button;  // none: Escape
        bool handed;
    } cases[] = {{"Tamam", "Tamam", true}, {"İptal", "İptal", false}, {"Escape", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QDate> handed;
        DatePickerDialog picker(QDate(2028, 3, 1), QDate(2020, 1, 1), QDate(2028, 3, 1),
                                [&](const QDate& day) { handed = day; });
        picker.show();
        // Moves from 1 March to 29 February 2028, so the day handed on differs from the initial
        // one and an unmoved date would fail the check.
        QTest::keyClick(daysOf(picker), Qt::Key_Left);
        if (c.button) {
            QPushButton* button = nullptr;
            for (QPushButton* b : picker.findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8(c.button))
                    button = b;
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(&picker, Qt::Key_Escape);
        }
        EXPECT_FALSE(picker.isVisible());
        // The explicit optional type gives both branches of the conditional a common type, and an
        // empty optional equals only another empty one.
        EXPECT_EQ(handed, c.handed ? std::optional<QDate>(QDate(2028, 2, 29)) : std::nullopt);
    }
}
