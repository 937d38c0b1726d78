/*
 * Opens the log's three dialogs and reports their outcome through callbacks, without touching the
 * screen's filters itself. The two filter dialogs work on a shared copy that their handlers keep
 * alive: picking a day changes the copy and rebuilds the date rows, and only "Uygula" passes the
 * copy on. The details dialog turns the event into text while it is being built and offers a
 * report for an invalid scan. Wherever a callback is called from a button, the dialog is accepted
 * first.
 */
#include "screens/qr/qr_location_log_dialogs.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/date_picker_dialog.h"
#include "layouts/icon_widgets.h"
#include "screens/qr/qr_location_log_cards.h"
#include "screens/qr/qr_location_log_rules.h"
#include "screens/qr/qr_surface.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace Rules = QrLocationLogRules;
namespace Cards = QrLocationLogCards;

namespace {

// The picker opens on the chosen day, or on the firm's today when there is none. The last day
// allowed is the one 24 hours from the firm's current time: at 14:07 on 5 March that is normally 6
// March.
void qldPickDate(QWidget* screen, const std::optional<QDate>& current, std::function<void(const QDate&)> onPicked)
{
    const QDate last = FirmTime::now().addSecs(24 * 3600).date();
    DatePickerDialog::open(screen, current.value_or(FirmTime::today()), QDate(2020, 1, 1), last, std::move(onPicked));
}

// Empties a column that holds its widgets directly; widgets inside a nested layout would not be
// reached.
void qldClear(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        // Deleting a layout item leaves its widget alive, so the widget is deleted separately. It
        // must be deferred: the clear button's own click leads here, and deleting it at once would
        // destroy it while its signal is still being handled.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

} // namespace

namespace QrLocationLogDialogs {

void openDateRange(QWidget* screen, std::optional<QDate> start, std::optional<QDate> end,
                   std::function<void(std::optional<QDate> start, std::optional<QDate> end)> applied)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Tarih Aralığı Seçin"), .width = 380}, screen);
    dialog->setObjectName(QStringLiteral("qrDateRangeDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    // The picker is opened over the screen, not over this dialog, so a day may arrive when the
    // dialog is gone. The guard then reads null and the deleted column is not touched.
    QPointer<AppDialog> guard(dialog);
    // the days are picked on a copy: "İptal" leaves the filters as they were
    auto range = std::make_shared<std::pair<std::optional<QDate>, std::optional<QDate>>>(start, end);
    // A lambda cannot name itself, so it receives itself as `self`. The handlers store a copy of
    // it, which lets them refill the column after this function has returned.
    const auto fill = [screen, column, guard, range](auto&& self) -> void {
        qldClear(column);
        const struct {
            QString label;
            bool start;
        } rows[] = {{QStringLiteral("Başlangıç Tarihi"), true}, {QStringLiteral("Bitiş Tarihi"), false}};
        for (const auto& r : rows) {
            const bool start = r.start;
            ClickableFrame* row = Cards::dateRow(r.label, start ? range->first : range->second);
            // With the screen as context the connection ends when either the row or the screen is
            // destroyed.
            QObject::connect(row, &ClickableFrame::clicked, screen, [screen, start, guard, self, range] {
                // The current day is read from the copy at the click, so the picker opens on the
                // latest choice and not on the one the dialog began with.
                qldPickDate(screen, start ? range->first : range->second, [start, guard, self, range](const QDate& day) {
                    (start ? range->first : range->second) = day;
                    // The day is already stored in the copy; only the redrawing depends on the
                    // dialog still being there.
                    if (guard)
                        self(self);
                });
            });
            column->addWidget(row);
        }
    };
    fill(fill);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // Hands over both ends even when nothing was picked, in which case they are the dates the
    // dialog was opened with; an end not chosen stays empty.
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [dialog, applied, range] {
        dialog->accept();
        applied(range->first, range->second);
    });
    dialog->openAndForget();
}

void openFilters(QWidget* screen, const QrLocationLogFilters& filters,
                 std::function<void(const QrLocationLogFilters& chosen)> applied)
{
    // The whole filter set is copied, so whatever this dialog does not show comes back to
    // `applied` as it was given.
    auto copies = std::make_shared<QrLocationLogFilters>(filters);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 360}, screen);
    dialog->setObjectName(QStringLiteral("qrMobileFilterDialog"));
    QVBoxLayout* column = dialog->contentColumn(8);
    // The dates have a widget and column of their own because refilling empties the column: in the
    // dialog's main column it would also remove the distance field and the text typed there.
    auto* dates = new QWidget;
    auto* dateColumn = Box::column(dates, {0, 0, 0, 0});
    QPointer<AppDialog> guard(dialog);
    const auto fill = [screen, dateColumn, copies, guard](auto&& self) -> void {
        qldClear(dateColumn);
        dateColumn->addWidget(Cards::fieldLabel(QStringLiteral("Tarih Aralığı")));
        for (const bool start : {true, false}) {
            ClickableFrame* row = Cards::dateRow(start ? QStringLiteral("Başlangıç Tarihi") : QStringLiteral("Bitiş Tarihi"),
                                                 start ? copies->start : copies->end);
            QObject::connect(row, &ClickableFrame::clicked, screen, [screen, start, copies, guard, self] {
                qldPickDate(screen, start ? copies->start : copies->end, [start, copies, guard, self](const QDate& day) {
                    (start ? copies->start : copies->end) = day;
                    if (guard)
                        self(self);
                });
            });
            dateColumn->addWidget(row);
        }
        // Each change of a date runs the fill again, so the button appears with the first day
        // picked and goes once both are cleared.
        if (copies->start || copies->end) {
            auto* clear = new QPushButton(QStringLiteral("Tarih Filtresini Temizle"));
            clear->setObjectName(QStringLiteral("qrClearDateFilter"));
            clear->setFlat(true);
            // Only the copy is cleared here; the screen's filters keep their dates until "Uygula".
            QObject::connect(clear, &QPushButton::clicked, screen, [copies, guard, self] {
                copies->start.reset();
                copies->end.reset();
                if (guard)
                    self(self);
            });
            dateColumn->addWidget(clear, 0, Qt::AlignLeft);
        }
    };
    fill(fill);
    column->addWidget(dates);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);
    column->addWidget(Cards::fieldLabel(QStringLiteral("Mesafe Eşiği")));
    column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Mesafe (km)")));
    // The field shows one decimal while the copy keeps the full value: 2.34 appears as "2.3" but
    // stays 2.34 unless the user edits the text.
    QLineEdit* field = Cards::distanceEdit(Rules::oneDecimal(copies->thresholdKm));
    field->setObjectName(QStringLiteral("qrDialogDistance"));
    // textEdited reports the user's typing only, not text set by code. An entry that is no valid
    // threshold leaves the copy alone: after "5", typing on to "55" is above the limit and the
    // copy stays at 5.
    QObject::connect(field, &QLineEdit::textEdited, screen, [copies](const QString& text) {
        if (const std::optional<double> km = Rules::parseDistance(text))
            copies->thresholdKm = *km;
    });
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(field, 1);
    fieldRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("km")));
    column->addLayout(fieldRow);
    // This text repeats the upper limit that parseDistance checks, so the two must change
    // together.
    column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Max: 50km")));
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [dialog, copies, applied] {
        dialog->accept();
        applied(*copies);
    });
    dialog->openAndForget();
}

// The event is read only while the dialog is built, and no handler holds on to it, so it need not
// outlive this call.
void openEventDetails(QWidget* screen, const QRLocationEvent& e, std::function<void()> reported)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("QR Tarama Detayları"),
                                  .icon = Rules::validityIcon(e),
                                  .iconColor = Rules::validityColor(e),
                                  .width = 460},
                                 screen);
    dialog->setObjectName(QStringLiteral("qrEventDetails"));
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 8);
    // Six decimals of a degree are about 0.1 metre of latitude.
    const auto coordinates = [](double lat, double lng) {
        return QString::number(lat, 'f', 6) + QStringLiteral(", ") + QString::number(lng, 'f', 6);
    };
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Teknisyen"), e.technicianName},
        {QStringLiteral("Bina"), e.buildingName.value_or(QStringLiteral("Bilinmeyen Bina"))},
        {QStringLiteral("Asansör"), e.elevatorLabel.value_or(QStringLiteral("Bilinmeyen Asansör"))},
        {QStringLiteral("Tarama Zamanı"), Rules::formatDateTime(e.createdAt)},
        {QStringLiteral("Mesafe"), Rules::distanceText(e.distanceMeters)},
        {QStringLiteral("Durum"), e.validationSource},
        {QStringLiteral("Kullanıcı Koordinatı"), coordinates(e.deviceLatitude, e.deviceLongitude)},
    };
    // A coordinate needs both halves; with only one of them known the row is left out.
    if (e.buildingLatitude && e.buildingLongitude)
        rows.append({QStringLiteral("Bina Koordinatı"), coordinates(*e.buildingLatitude, *e.buildingLongitude)});
    // The confidence is a fraction, shown as a percentage beside its status: an unconfirmed 0.85
    // reads "Yüksek Güven (85.0%)".
    if (e.geocodingConfidence)
        rows.append({QStringLiteral("Bina Doğrulanma"), Rules::buildingStatus(e).text + QStringLiteral(" (") +
                                                            Rules::oneDecimal(*e.geocodingConfidence * 100) +
                                                            QStringLiteral("%)")});
    for (const auto& [label, value] : rows) {
        auto* line = new QHBoxLayout;
        QLabel* name = AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(label + QStringLiteral(":"));
        // The same fixed width for each name lines the values up in one column, and a longer name
        // wraps inside it.
        name->setFixedWidth(120);
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(name, 0, Qt::AlignTop);
        QLabel* text = AppTypography::bodyMedium().label(value);
        text->setObjectName(QStringLiteral("qrDetail_") + label);
        text->setWordWrap(true);
        // Lets the user select and copy a value, such as the coordinates.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(text, 1, Qt::AlignTop);
        column->addLayout(line);
    }
    if (!e.isValid) {
        auto* warning = new QFrame;
        warning->setObjectName(QStringLiteral("qrInvalidBox"));
        warning->setAttribute(Qt::WA_StyledBackground, true);
        warning->setStyleSheet(QStringLiteral("QFrame#qrInvalidBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                   .arg(qrCss(Rules::kRed, 0.08), qrCss(Rules::kRed, 0.3)));
        auto* line = new QHBoxLayout(warning);
        line->addWidget(new IconView(QStringLiteral("warning"), Rules::kRed, 20));
        line->addWidget(AppTypography::bodyMedium().withWeight(QFont::Bold).withColor(Rules::kRed).label(QStringLiteral("Geçersiz Aktivite")), 1);
        column->addWidget(warning);
    }
    auto* scroll = verticalScrollArea(content, nullptr);
    // Measured after the last row and the warning are in, since the size hint counts only what has
    // been added. Content 300 high asks for 308, while 600 is held at 420 and scrolls.
    scroll->setMinimumHeight(std::min(420, content->sizeHint().height() + 8));
    dialog->setContent(scroll);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    // Only an invalid scan can be reported. The dialog is accepted before `reported` runs.
    if (!e.isValid)
        dialog->addAction(QStringLiteral("Raporla"), AppDialog::ActionStyle::danger, [dialog, reported] {
            dialog->accept();
            reported();
        });
    dialog->openAndForget();
}

} // namespace QrLocationLogDialogs
