#pragma once

#include <QDate>

#include <memory>
#include <optional>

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
