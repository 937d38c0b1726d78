/*
 * Wraps a calendar limited to a date range in a dialog. Both the confirm button and the calendar's
 * own activation end in pick(), which checks the range, closes the dialog and then hands over the
 * day; cancelling only rejects.
 */
#include "components/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QLocale>

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last,
                                   std::function<void(const QDate&)> onPicked, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Tarih Seçin"), .dismissible = true}, parent)
    , m_calendar(new QCalendarWidget)
    , m_onPicked(std::move(onPicked))
{
    setObjectName(QStringLiteral("datePickerDialog"));
    m_calendar->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(first, last);
    // std::clamp needs first to be no later than last. With a range of 5 to 20 March, an initial
    // day of 2 March opens on the 5th.
    m_calendar->setSelectedDate(std::clamp(initial, first, last));
    setContent(m_calendar);
    addAction(QStringLiteral("İptal"), ActionStyle::text, [this] { reject(); });
    addAction(QStringLiteral("Tamam"), ActionStyle::filled, [this] { pick(m_calendar->selectedDate()); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& day) { pick(day); });
}

void DatePickerDialog::pick(const QDate& day)
{
    if (day < m_calendar->minimumDate() || day > m_calendar->maximumDate())
        return;
    // Copied to the stack so that the call below does not read a member once accept() has closed
    // the dialog; the callback therefore runs after closing.
    const auto onPicked = m_onPicked;
    accept();
    if (onPicked)
        onPicked(day);
}

DatePickerDialog* DatePickerDialog::open(QWidget* parent, const QDate& initial, const QDate& first, const QDate& last,
                                         std::function<void(const QDate&)> onPicked)
{
    auto* dialog = new DatePickerDialog(initial, first, last, std::move(onPicked), parent);
    dialog->openAndForget();
    return dialog;
}
