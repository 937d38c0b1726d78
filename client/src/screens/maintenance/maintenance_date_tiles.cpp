/*
 * Builds the date tiles and the two dialogs that choose a date range for maintenances, and
 * converts between days and date-times. Both dialogs copy the given dates into a shared
 * MaintenanceDateWork, which the tiles and the clear button edit. Only the apply button passes
 * that draft to the caller's callback, so cancelling leaves the caller's dates as they were.
 * Callers that store date-times wrap them with maintenanceDatesOf first.
 */
#include "screens/maintenance/maintenance_date_tiles.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/date_picker_dialog.h"
#include "components/filter_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"

#include <QFrame>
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
    // its own text colour: the theme's buttons write white
    tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; border: 1px solid %1; "
                                       "border-radius: 8px; background: white; color: %2; }")
                            .arg(AppColors::css(AppColors::border), AppColors::css(AppColors::textPrimary)));
    tile->setIcon(AppIcons::icon(QStringLiteral("calendar_today"), AppColors::primary, 20));
    // The reversed direction moves the icon to the right of the text.
    tile->setLayoutDirection(Qt::RightToLeft);
    return tile;
}

} // namespace

// Adds both tiles to the column and ties them to the shared draft. The lambdas hold copies of the
// shared_ptr, so the draft outlives this call, and the dialog is their context object, so the
// connections end with it. The clear button is optional and may be null.
void wireMaintenanceDateTiles(QWidget* dialog, QVBoxLayout* column, const std::shared_ptr<MaintenanceDateWork>& work,
                              QDate today, QDate last, QPushButton* clear)
{
    QPushButton* startTile = maintenanceDateTile(QStringLiteral("startTile"));
    QPushButton* endTile = maintenanceDateTile(QStringLiteral("endTile"));
    column->addWidget(startTile);
    column->addWidget(endTile);
    // Nothing observes the draft, so each change to it must be followed by a call of sync, or the
    // tiles show old dates.
    const auto sync = [work, startTile, endTile, clear] {
        const auto text = [](const std::optional<QDate>& d) {
            return d ? d->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Seçilmedi");
        };
        startTile->setText(QStringLiteral("Başlangıç Tarihi\n") + text(work->start));
        endTile->setText(QStringLiteral("Bitiş Tarihi\n") + text(work->end));
        // One set date is enough to offer clearing.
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
        // Read at the moment of the click, so the picker opens on the latest choice, or on today
        // while the date is unset.
        const std::optional<QDate> current = start ? work->start : work->end;
        DatePickerDialog::open(dialog, current.value_or(today), QDate(2020, 1, 1), last,
                               [work, sync, start](const QDate& day) {
                                   (start ? work->start : work->end) = day;
                                   sync();
                               });
    };
    QObject::connect(startTile, &QPushButton::clicked, dialog, [pick] { pick(true); });
    QObject::connect(endTile, &QPushButton::clicked, dialog, [pick] { pick(false); });
    // Gives the tiles their first text, since they are created without one.
    sync();
}

// An unset day stays unset, and a set one becomes its midnight through FirmTime::wallTime. An end
// day is turned into its first moment as well, so code that compares against it has to account for
// the rest of that day.
std::optional<QDateTime> maintenanceDayStart(const std::optional<QDate>& day)
{
    return day ? std::optional<QDateTime>(FirmTime::wallTime(*day, QTime(0, 0))) : std::nullopt;
}

// Adapts date-time bounds to the day-based dialogs and wraps apply to convert the answer back. The
// time of day is lost on the way: 05.03.2024 14:30 is shown as 05.03.2024 and applied again as
// that day at 00:00.
MaintenanceDates maintenanceDatesOf(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end,
                                    QDate today, QDate last,
                                    std::function<void(std::optional<QDateTime>, std::optional<QDateTime>)> apply)
{
    const auto day = [](const std::optional<QDateTime>& at) { return at ? std::optional<QDate>(at->date()) : std::nullopt; };
    // The values are matched to the fields of MaintenanceDates by position, so the two orders must
    // stay in step.
    return {day(start), day(end), today, last, [apply = std::move(apply)](std::optional<QDate> from, std::optional<QDate> to) {
                apply(maintenanceDayStart(from), maintenanceDayStart(to));
            }};
}

// Returns an empty string unless both ends are set; otherwise it reads like "05.03.2024 -
// 09.03.2024".
QString maintenanceDateSpan(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    if (!start || !end)
        return QString();
    return start->toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") + end->toString(QStringLiteral("dd.MM.yyyy"));
}

QComboBox* maintenanceDateBox(const QString& name, std::function<void()> open)
{
    auto* box = new DialogComboBox(std::move(open));
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    // One blank item exists from the start, so setItemText has an index 0 to work on.
    box->addItem(QString());
    return box;
}

AppDialog* openMaintenanceDateRangeDialog(QWidget* parent, MaintenanceDates dates, const MaintenanceDateDialog& look)
{
    auto work = std::make_shared<MaintenanceDateWork>(MaintenanceDateWork{dates.start, dates.end});
    auto* dialog = new AppDialog({.title = look.title, .width = look.width}, parent);
    dialog->setObjectName(look.name);
    QVBoxLayout* column = dialog->contentColumn(10);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // The action's own handler is empty because wireMaintenanceDateTiles connects the click that
    // resets the dates.
    QPushButton* clear =
        look.withClear ? dialog->addAction(QStringLiteral("Temizle"), AppDialog::ActionStyle::text, [] {}) : nullptr;
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled,
                      [dialog, work, apply = dates.apply, needsBoth = look.needsBoth] {
        // With needsBoth set and only a start chosen, the click has no effect and the dialog stays
        // open.
        if (needsBoth && (!work->start || !work->end))
            return;
        // The dialog is accepted before the callback runs, so apply starts with the choice already
        // settled.
        dialog->accept();
        apply(work->start, work->end);
    });
    wireMaintenanceDateTiles(dialog, column, work, dates.today, dates.last, clear);
    dialog->openAndForget();
    return dialog;
}

AppDialog* openMaintenanceFilterDialog(QWidget* parent, const QString& name, QList<MaintenanceFilterChoice> choices,
                                       MaintenanceDates dates,
                                       std::function<void(const QList<std::optional<QString>>& chosen)> choose)
{
    auto work = std::make_shared<MaintenanceDateWork>(MaintenanceDateWork{dates.start, dates.end});
    // Holds one slot per choice in the same order, preset with the current values. It is shared
    // because the boxes write to it after this function has returned.
    auto chosen = std::make_shared<QList<std::optional<QString>>>();
    for (const MaintenanceFilterChoice& c : choices)
        chosen->append(c.current);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 360}, parent);
    dialog->setObjectName(name);
    QVBoxLayout* column = dialog->contentColumn(10);
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const MaintenanceFilterChoice& c = choices[i];
        column->addWidget(AppTypography::titleSmall().withWeight(700).label(c.title));
        // The index is captured by value, so each box writes its own slot: of three choices, a
        // change in the second touches only element 1.
        column->addWidget(optionalChoiceBox(c.name, c.placeholder, c.values, c.current, dialog,
                                            [chosen, i](std::optional<QString> value) { (*chosen)[i] = std::move(value); }));
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::border)));
    column->addWidget(divider);
    column->addWidget(AppTypography::titleSmall().withWeight(700).label(QStringLiteral("Tarih Aralığı")));
    auto* clear = new QPushButton(AppIcons::icon(QStringLiteral("clear"), AppColors::primary, 18),
                                  QStringLiteral("Tarih Filtresini Temizle"));
    clear->setObjectName(QStringLiteral("clearDates"));
    clear->setFlat(true);
    clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(AppColors::css(AppColors::primary)));
    wireMaintenanceDateTiles(dialog, column, work, dates.today, dates.last, clear);
    column->addWidget(clear, 0, Qt::AlignLeft);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled,
                      [dialog, work, chosen, choose = std::move(choose), apply = dates.apply] {
                          // Both callbacks run on each apply, the choices first and the dates
                          // second, even if nothing was changed. Unlike the range dialog, this one
                          // accepts a range with just one end set.
                          dialog->accept();
                          choose(*chosen);
                          apply(work->start, work->end);
                      });
    dialog->openAndForget();
    return dialog;
}
