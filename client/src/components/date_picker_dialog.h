#pragma once

#include "components/app_dialog.h"

#include <QDate>

#include <functional>

class QCalendarWidget;

// A calendar in a dialog: the days from `first` to `last` can be chosen; it
// opens at `initial` (moved into that range). "Tamam" hands the chosen day to
// the callback; "İptal", Escape or closing hands nothing.
class DatePickerDialog : public AppDialog {
    Q_OBJECT
public:
    DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last,
                     std::function<void(const QDate&)> onPicked, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }
    // As a tap on that day and "Tamam" would.
    void pick(const QDate& day);

    // Opens the dialog over `parent` (deleted once closed).
    static DatePickerDialog* open(QWidget* parent, const QDate& initial, const QDate& first, const QDate& last,
                                  std::function<void(const QDate&)> onPicked);

private:
    QCalendarWidget* m_calendar;
    std::function<void(const QDate&)> m_onPicked;
};
