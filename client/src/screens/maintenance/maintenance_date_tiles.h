#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The working dates of a date dialog of the maintenance lists; the screen's
// own dates change only when the dialog is applied.
struct MaintenanceDateWork {
    std::optional<QDate> start;
    std::optional<QDate> end;
};

// The "Başlangıç Tarihi" and "Bitiş Tarihi" tiles of a date dialog, wired to
// the working dates: a tile opens the calendar (1 January 2020 to `last`,
// showing the working date or `today`); `clear` (may be none) empties both
// and shows only while a date is set.
void wireMaintenanceDateTiles(QWidget* dialog, QVBoxLayout* column, const std::shared_ptr<MaintenanceDateWork>& work,
                              QDate today, QDate last, QPushButton* clear);

class AppDialog;

// A date dialog's dates and what "Uygula" does with the working ones.
struct MaintenanceDates {
    std::optional<QDate> start;
    std::optional<QDate> end;
    // The calendar shows `today` for a date not set and ends on `last`.
    QDate today;
    QDate last;
    std::function<void(std::optional<QDate> start, std::optional<QDate> end)> apply;
};

// The start of the firm's day; none for none.
std::optional<QDateTime> maintenanceDayStart(const std::optional<QDate>& day);
// A list's dates as a dialog shows them (the firm's days of its instants);
// "Uygula" gives `apply` the chosen days as the starts of their days.
MaintenanceDates maintenanceDatesOf(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end,
                                    QDate today, QDate last,
                                    std::function<void(std::optional<QDateTime>, std::optional<QDateTime>)> apply);
// "dd.MM.yyyy - dd.MM.yyyy" of a range with both ends, else "".
QString maintenanceDateSpan(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
// The desktop filter card's date box: its one entry is the range's text,
// and opening it opens `open` (the date dialog) in place of a list.
QComboBox* maintenanceDateBox(const QString& name, std::function<void()> open);

// How a date dialog reads: its title, name and width; a "Temizle" that
// empties both dates while one is set (`withClear`); an "Uygula" that does
// nothing until both are chosen (`needsBoth`).
struct MaintenanceDateDialog {
    QString title = QStringLiteral("Tarih Aralığı Seçin");
    QString name = QStringLiteral("dateRangeDialog");
    int width = 380;
    bool withClear = false;
    bool needsBoth = false;
};
// The date dialog: the two tiles, "İptal", the "Temizle" `look` asks for, "Uygula".
AppDialog* openMaintenanceDateRangeDialog(QWidget* parent, MaintenanceDates dates, const MaintenanceDateDialog& look);

// A drop-down of a filter dialog: its heading, its box's name and placeholder,
// the choices and the value it starts on.
struct MaintenanceFilterChoice {
    QString title;
    QString name;
    QString placeholder;
    QList<std::pair<QString, QString>> values;
    std::optional<QString> current;
};

// "Filtreleme Seçenekleri" of a maintenance list on the small screen: the
// drop-downs, a line, "Tarih Aralığı" with its tiles and "Tarih Filtresini
// Temizle"; "Uygula" hands the chosen values (in the drop-downs' order)
// over, then applies the dates.
AppDialog* openMaintenanceFilterDialog(QWidget* parent, const QString& name, QList<MaintenanceFilterChoice> choices,
                                       MaintenanceDates dates,
                                       std::function<void(const QList<std::optional<QString>>& chosen)> choose);
