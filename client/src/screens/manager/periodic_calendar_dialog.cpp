/*
 * Builds the calendar dialog from months the caller has already worked out, printing label, status
 * and chip colour as given. An empty list gives an icon with a note; otherwise a tinted head sits
 * above a scroll area, so the head stays put while the rows move. Columns line up because the head
 * and each row use the same 12 side margins and the same 2, 1, 1 stretches. The dialog is only
 * built and returned here, not shown.
 */
#include "screens/manager/periodic_calendar_dialog.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "theme/shades.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* pcCentredNote(const QString& text, bool italic)
{
    QLabel* label = AppTypography::bodyMedium().withColor(Shades::grey500).withItalic(italic).label(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

AppDialog* periodicCalendarDialog(const QList<PeriodicCalendarMonth>& months, bool desktop, QWidget* parent)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Periyodik Bakım Takvimi"),
                                  .icon = QStringLiteral("calendar_view_month"),
                                  .iconColor = AppColors::primary,
                                  .dismissible = true,
                                  .width = desktop ? 560 : 0},
                                 parent);
    dialog->setObjectName(QStringLiteral("periodicCalendarDialog"));
    // The desktop uses one step smaller type than the phone: 13 against 14 here, and 11 against 12
    // for the chips.
    const int textSize = desktop ? 13 : 14;
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("periodicCalendarTable"));
    auto* tableColumn = Box::column(table, {0, 0, 0, 0}, 0);
    if (desktop)
        table->setFixedWidth(500);
    if (months.isEmpty()) {
        tableColumn->addWidget(new IconView(QStringLiteral("calendar_today"), Shades::grey500, 48), 0, Qt::AlignCenter);
        QLabel* empty = pcCentredNote(QStringLiteral("Henüz periyodik bakım kaydı bulunmuyor"), false);
        empty->setObjectName(QStringLiteral("calendarEmpty"));
        tableColumn->addWidget(empty);
    } else {
        auto* head = new QFrame;
        head->setObjectName(QStringLiteral("calendarHead"));
        // This is a copy, so the alpha set next leaves the shared brand colour alone. HexArgb
        // keeps that alpha in the style sheet; the default colour name would drop it and paint a
        // solid bar.
        QColor tint = AppColors::primary;
        tint.setAlphaF(0.1);
        head->setStyleSheet(QStringLiteral("#calendarHead { background: %1; border-top-left-radius: 8px; "
                                           "border-top-right-radius: 8px; }")
                                .arg(tint.name(QColor::HexArgb)));
        auto* headRow = Box::row(head, {12, 8, 12, 8});
        const auto headText = [textSize](const QString& text) {
            return AppTypography::bodyMedium().withSize(textSize).withWeight(600).withColor(AppColors::primary).label(text);
        };
        headRow->addWidget(headText(QStringLiteral("Ay/Yıl")), 2);
        QLabel* statusHead = headText(QStringLiteral("Durum"));
        statusHead->setAlignment(Qt::AlignCenter);
        headRow->addWidget(statusHead, 1);
        QLabel* countHead = headText(QStringLiteral("Tamamlanan"));
        countHead->setAlignment(Qt::AlignCenter);
        headRow->addWidget(countHead, 1);
        tableColumn->addWidget(head);
        auto* rows = new QWidget;
        auto* rowsColumn = Box::column(rows, {0, 0, 0, 0}, 0);
        for (const PeriodicCalendarMonth& m : months) {
            auto* line = new QFrame;
            line->setObjectName(QStringLiteral("calendarRow"));
            line->setStyleSheet(QStringLiteral("#calendarRow { border-bottom: 1px solid #E0E0E0; }"));
            auto* row = Box::row(line, {12, 6, 12, 6});
            row->addWidget(AppTypography::bodyMedium().withSize(textSize).label(m.label), 2);
            // The host takes the column's stretch while the chip keeps its own size, centred
            // inside it.
            auto* chipHost = new QWidget;
            auto* chipRow = Box::row(chipHost, {0, 0, 0, 0});
            chipRow->addWidget(detailChip(QString(), m.status, m.color, desktop ? 11 : 12), 0, Qt::AlignCenter);
            row->addWidget(chipHost, 1);
            // With 3 completed of 4 counted the text is "3/4". The green depends on the exact
            // status text, not on the two numbers, so a change of that wording must be made here
            // too.
            QLabel* count = AppTypography::bodyMedium()
                                .withSize(textSize)
                                .withColor(m.status == QStringLiteral("Tamamlandı") ? Shades::green500 : QColor(0x33, 0x33, 0x33))
                                .label(QStringLiteral("%1/%2").arg(m.completed).arg(m.counted));
            count->setAlignment(Qt::AlignCenter);
            row->addWidget(count, 1);
            rowsColumn->addWidget(line);
        }
        // Holds a short list at the top instead of spreading its rows over the area.
        rowsColumn->addStretch(1);
        QScrollArea* scroll = verticalScrollArea(rows, table);
        // Comes to 420 for a list of one month as for many, since 12 * 40 is 480 and the smaller
        // value wins.
        scroll->setMinimumHeight(std::min(12 * 40, 420));
        tableColumn->addWidget(scroll, 1);
    }
    dialog->setContent(table);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    return dialog;
}
