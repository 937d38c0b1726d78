#include "screens/maintenance/maintenance_date_tiles.h"

#include "components/date_picker_dialog.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A tile: the caption, the working date below it and a calendar icon.
QPushButton* maintenanceDateTile(const QString& name)
{
    auto* tile = new QPushButton;
    tile->setObjectName(name);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(52);
    tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; border: 1px solid %1; "
                                       "border-radius: 8px; background: white; }")
                            .arg(AppColors::css(AppColors::border)));
    tile->setIcon(AppIcons::icon(QStringLiteral("calendar_today"), AppColors::primary, 20));
    tile->setLayoutDirection(Qt::RightToLeft);
    return tile;
}

} // namespace

void wireMaintenanceDateTiles(QWidget* dialog, QVBoxLayout* column, const std::shared_ptr<MaintenanceDateWork>& work,
                              QDate today, QDate last, QPushButton* clear)
{
    QPushButton* startTile = maintenanceDateTile(QStringLiteral("startTile"));
    QPushButton* endTile = maintenanceDateTile(QStringLiteral("endTile"));
    column->addWidget(startTile);
    column->addWidget(endTile);
    const auto sync = [work, startTile, endTile, clear] {
        const auto text = [](const std::optional<QDate>& d) {
            return d ? d->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Seçilmedi");
        };
        startTile->setText(QStringLiteral("Başlangıç Tarihi\n") + text(work->start));
        endTile->setText(QStringLiteral("Bitiş Tarihi\n") + text(work->end));
        if (clear)
            clear->setVisible(work->start || work->end);
    };
    if (clear)
        QObject::connect(clear, &QPushButton::clicked, dialog, [work, sync] {
            work->start.reset();
            work->end.reset();
            sync();
        });
    const auto pick = [dialog, work, sync, today, last](bool start) {
        const std::optional<QDate> current = start ? work->start : work->end;
        DatePickerDialog::open(dialog, current.value_or(today), QDate(2020, 1, 1), last,
                               [work, sync, start](const QDate& day) {
                                   (start ? work->start : work->end) = day;
                                   sync();
                               });
    };
    QObject::connect(startTile, &QPushButton::clicked, dialog, [pick] { pick(true); });
    QObject::connect(endTile, &QPushButton::clicked, dialog, [pick] { pick(false); });
    sync();
}
