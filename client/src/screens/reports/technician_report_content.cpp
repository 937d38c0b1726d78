/*
 * Builds the widgets that show technician reports: a prompt when there are none, otherwise a
 * header and one card per monthly report or per technician of a year. build picks the mode and
 * hands the finished cards to placeCards, while the card builders share the same row, heading and
 * status helpers so both modes look alike. Figures and their formatting come from the report
 * rules, and the desktop flag passed down everywhere only changes sizes and arrangement. Buttons
 * on the cards open two dialogs, which copy what they need and so do not depend on the input
 * staying alive.
 */
#include "screens/reports/technician_report_content.h"

#include "layouts/box_layouts.h"
#include "components/brand_dialog.h"
#include "layouts/icon_widgets.h"
#include "documents/report_helpers.h"
#include "documents/technician_report_rules.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "widgets/replaced_parts_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace TechnicianReportContent {

namespace {

namespace Rules = TechnicianReportRules;
using Report = TechnicianMonthlyReport;

QFrame* reportContentCard(bool desktop)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("reportCard"));
    card->setProperty("card", true);
    // The selector names this object, so the border and background stay off the QFrame children
    // placed inside the card, such as the dividers and the tinted boxes.
    card->setStyleSheet(QStringLiteral("QFrame#reportCard { background: white; border-radius: 12px; border: 1px solid %1; }")
                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, desktop ? 8 : 15))));
    AppTheme::applyShadow(card, 1);
    return card;
}

QFrame* reportContentDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    return line;
}

// One row: icon, label, and the value (a text or a widget) at the row's end.
QWidget* reportContentRow(bool desktop, const QString& icon, const QString& label, const QString& value,
                          QWidget* valueWidget = nullptr)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("reportRow"));
    // Label and value are also kept as properties, so a row can be read without searching its
    // children. When a widget is given, the value text goes only into the property and the widget
    // is what appears.
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto* layout = Box::row(row, {0, desktop ? 3 : 4, 0, desktop ? 3 : 4}, 8);
    layout->addWidget(new IconView(icon, AppColors::withOpacity(AppColors::primary, 80), desktop ? 16 : 24));
    const TextStyle text = desktop ? AppTypography::bodySmall() : AppTypography::bodyMedium();
    QLabel* name = text.withColor(AppColors::textSecondary).label(label);
    name->setWordWrap(true);
    // The label takes all the spare width through its stretch of 1, which pushes the value to the
    // right edge and lets a long label wrap instead of squeezing the value.
    layout->addWidget(name, 1);
    if (valueWidget) {
        layout->addWidget(valueWidget);
    } else {
        QLabel* shown = text.withWeight(600).withColor(AppColors::textPrimary).label(value);
        shown->setObjectName(QStringLiteral("reportRowValue"));
        layout->addWidget(shown);
    }
    return row;
}

QWidget* reportContentHeading(bool desktop, const QString& text)
{
    QLabel* heading = (desktop ? AppTypography::bodyMedium() : AppTypography::titleSmall())
                          .withWeight(600).withColor(AppColors::primary).label(text);
    heading->setObjectName(QStringLiteral("reportHeading"));
    return heading;
}

// The person icon and the technician's name; one elided line on the desktop.
QHBoxLayout* reportContentNameRow(bool desktop, const QString& name)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new IconBox(QStringLiteral("person"), AppColors::primary, AppColors::withOpacity(AppColors::primary, 10),
                               desktop ? 32 : 36, desktop ? 18 : 22, 8));
    const TextStyle style = AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary);
    if (desktop) {
        // An ElidedLabel is created directly rather than through the text style, so its font has
        // to be set by hand. Both branches use the same object name, so a lookup by name works in
        // either layout.
        auto* label = new ElidedLabel(name, 1);
        label->setObjectName(QStringLiteral("reportTechnicianName"));
        label->setFont(style.font());
        row->addWidget(label, 1);
    } else {
        QLabel* label = style.label(name);
        label->setObjectName(QStringLiteral("reportTechnicianName"));
        label->setWordWrap(true);
        row->addWidget(label, 1);
    }
    return row;
}

// The "Güncel Durum(u)" rows: under the heading on small screens, in a tinted box on the desktop.
void addCurrentStatus(QVBoxLayout* column, bool desktop, const QString& heading, const Report& latest)
{
    // The rows are created without a parent and belong to nobody until a layout takes them. Both
    // branches below must therefore add each of them, or the skipped ones would leak.
    QList<QWidget*> rows{
        reportContentRow(desktop, QStringLiteral("business"), QStringLiteral("Toplam Yapı"),
                         QString::number(Rules::safeCount(latest, &Report::currentTotalBuildings))),
        reportContentRow(desktop, QStringLiteral("elevator"), QStringLiteral("Toplam Asansör"),
                         QString::number(Rules::safeCount(latest, &Report::currentTotalElevators))),
        reportContentRow(desktop, QStringLiteral("account_balance_wallet"), QStringLiteral("Toplam Aylık Ücret"),
                         Rules::amount(Rules::safeAmount(latest, &Report::currentTotalMonthlyFee))),
    };
    if (!desktop) {
        column->addWidget(reportContentDivider());
        column->addWidget(reportContentHeading(false, heading));
        for (QWidget* row : rows)
            column->addWidget(row);
        return;
    }
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("reportStatusBox"));
    box->setStyleSheet(QStringLiteral("QFrame#reportStatusBox { background: %1; border-radius: 8px; }")
                           .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 5))));
    auto* inner = Box::column(box, {10, 8, 10, 8}, 0);
    inner->addWidget(reportContentHeading(true, heading));
    for (QWidget* row : rows)
        inner->addWidget(row);
    // The card columns that call this have a spacing of 0, so the gap above the box has to be
    // added explicitly.
    column->addSpacing(6);
    column->addWidget(box);
}

// Lists the reasons why buildings left maintenance, one line per entry of inactiveBuildings(). The
// title sits inside the tinted box on the desktop and above it on small screens. It does not check
// for an empty list, so the caller decides with showsDeactivations whether the block belongs on
// the card.
QWidget* deactivationBlock(bool desktop, const Report& report)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("reportDeactivations"));
    auto* column = Box::column(block, {0, 6, 0, 0}, 4);
    const QString title = QStringLiteral("Bakım Dışı Bırakılma Nedenleri:");
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("reportDeactivationBox"));
    box->setStyleSheet(QStringLiteral("QFrame#reportDeactivationBox { background: %1; border: 1px solid %2;"
                                      " border-radius: 8px; }")
                           .arg(AppColors::css(AppColors::withOpacity(AppColors::warning, 10)),
                                AppColors::css(AppColors::withOpacity(AppColors::warning, 30))));
    auto* lines = Box::column(box, {10, 8, 10, 8}, 4);
    const TextStyle text = AppTypography::bodySmall().withColor(AppColors::textPrimary);
    if (desktop) {
        auto* head = new QHBoxLayout;
        head->addWidget(new IconView(QStringLiteral("warning"), AppColors::warning, 16));
        head->addWidget(text.withWeight(600).label(title), 1);
        lines->addLayout(head);
    } else {
        column->addWidget(text.withWeight(600).label(title));
    }
    for (const QJsonObject& entry : report.inactiveBuildings()) {
        const QString line = Rules::deactivationLine(entry);
        if (desktop) {
            QLabel* label = text.label(QStringLiteral("• ") + line);
            label->setObjectName(QStringLiteral("reportDeactivationLine"));
            label->setWordWrap(true);
            lines->addWidget(label);
        } else {
            // The icon is aligned to the top so that it stays beside the first line when the text
            // wraps. The desktop version uses a plain bullet instead, as its warning icon is
            // already in the title.
            auto* row = new QHBoxLayout;
            row->addWidget(new IconView(QStringLiteral("warning_amber"), AppColors::warning, 16), 0, Qt::AlignTop);
            QLabel* label = text.label(line);
            label->setObjectName(QStringLiteral("reportDeactivationLine"));
            label->setWordWrap(true);
            row->addWidget(label, 1);
            lines->addLayout(row);
        }
    }
    column->addWidget(box);
    return block;
}

// Builds one technician's card for a single month. The rows are appended in reading order to a
// column without spacing, so the order of the calls below is the order on screen; the parts
// button, the current status and the optional deactivation block follow the plain figures.
QWidget* monthlyCard(bool desktop, const Report& report)
{
    QFrame* card = reportContentCard(desktop);
    card->setProperty("technicianName", report.technicianName);
    auto* column = Box::column(card, {16, 14, 16, 14}, 0);
    column->addLayout(reportContentNameRow(desktop, report.technicianName));
    column->addSpacing(8);
    if (!desktop)
        column->addWidget(reportContentDivider());

    // These helpers take a getter as a member pointer, so each row names only the figure it wants
    // and reading and formatting stay in one place. They capture by reference, which is fine
    // because they are used only while this function runs; they must not be stored or connected to
    // a signal.
    const auto count = [&](qint64 (Report::*getter)() const) { return Rules::monthlyCount(Rules::safeCount(report, getter)); };
    const auto money = [&](double (Report::*getter)() const) { return Rules::amount(Rules::safeAmount(report, getter)); };
    // Icon names are plain ASCII, while the labels hold Turkish letters such as "ş" and "ğ" and
    // must be decoded as UTF-8. Reading a label as Latin-1 would garble it.
    const auto row = [&](const char* icon, const char* label, const QString& value) {
        column->addWidget(reportContentRow(desktop, QString::fromLatin1(icon), QString::fromUtf8(label), value));
    };
    row("description", "Yeni Sözleşme", count(&Report::contractsCount));
    row("upload_file", "Import Sözleşme", count(&Report::importContractsCount));
    // as the exports: the month's new, renewed and imported contracts' fees
    row("payments", "Yeni Bakım Ücret", money(&Report::yearlyFee));
    row("account_balance_wallet", "Dönem Toplam Ücret", money(&Report::currentMonthlyFee));
    row("add_business", "Bakıma Eklenen Yapı", count(&Report::buildingsAdded));
    row("elevator", "Bakıma Eklenen Toplam Asansör", count(&Report::elevatorsAdded));
    row("domain_disabled", "Bakımdan Çıkarılan Yapı", count(&Report::buildingsRemoved));
    row("remove_circle_outline", "Bakımdan Çıkarılan Toplam Asansör", count(&Report::elevatorsRemoved));
    row("money_off", "İptal Bakım Ücret", money(&Report::cancelledMaintenanceFee));
    row("build_circle", "Periyodik Bakım", Rules::periodicStatus(report));
    row("check_circle", "Giderilen Arıza", count(&Report::resolvedIssuesCount));

    auto* parts = new QPushButton(Rules::partsButtonText(report));
    parts->setObjectName(QStringLiteral("reportPartsButton"));
    parts->setProperty("variant", QStringLiteral("outlined"));
    parts->setCursor(Qt::PointingHandCursor);
    parts->setIcon(AppIcons::icon(QStringLiteral("inventory_2"), AppColors::primary, 16));
    // The report is captured by value because the click comes long after the caller's reference
    // may be gone. The button is also the connection's context, so the connection ends with it and
    // the captured pointer cannot dangle. Passing the button lets the dialog look up its window at
    // click time, when the card has already been placed in one.
    QObject::connect(parts, &QPushButton::clicked, parts, [parts, report] { showReplacedParts(report, parts); });
    // The button replaces the value label, and its text is passed as well so that the row's
    // "value" property matches what is shown.
    column->addWidget(reportContentRow(desktop, QStringLiteral("inventory_2"), QStringLiteral("Değiştirilen Parça"),
                                       parts->text(), parts));

    addCurrentStatus(column, desktop, QStringLiteral("Güncel Durumu"), report);
    if (Rules::showsDeactivations(report))
        column->addWidget(deactivationBlock(desktop, report));
    // Cards side by side share the height of the taller one. The stretch collects the surplus at
    // the bottom, so the rows of a shorter card stay packed at the top instead of spreading out.
    column->addStretch(1);
    return card;
}

// Builds one technician's card for a whole year, with figures summed over the given reports by
// yearTotals. It has no rows for periodic maintenance, replaced parts or deactivations, which
// appear only on the monthly card; the month-by-month figures are reached through the button in
// the name row.
QWidget* yearlySection(bool desktop, const QString& name, const QList<Report>& reports, int year)
{
    QFrame* card = reportContentCard(desktop);
    card->setProperty("technicianName", name);
    auto* column = Box::column(card, {16, 14, 16, 14}, 0);
    QHBoxLayout* head = reportContentNameRow(desktop, name);
    auto* breakdown = new QPushButton(desktop ? QStringLiteral("Aylık") : QStringLiteral("Aylık Dağılım"));
    breakdown->setObjectName(QStringLiteral("reportBreakdownButton"));
    breakdown->setProperty("variant", QStringLiteral("outlined"));
    breakdown->setCursor(Qt::PointingHandCursor);
    breakdown->setIcon(AppIcons::icon(QStringLiteral("calendar_view_month"), AppColors::primary, 16));
    // Name, list and year are copied into the handler so that the button works after the input has
    // gone. Copying the QList is cheap, since it shares its data until one side changes it.
    QObject::connect(breakdown, &QPushButton::clicked, breakdown,
                     [breakdown, name, reports, year] { showYearlyBreakdown(name, reports, year, breakdown); });
    head->addWidget(breakdown);
    column->addLayout(head);
    column->addSpacing(8);
    if (!desktop)
        column->addWidget(reportContentDivider());

    // Only the flow figures are totals. The current status is not summed over the months but taken
    // from the single report in t.latest, as adding up the same buildings month after month would
    // count them repeatedly.
    const Rules::YearTotals t = Rules::yearTotals(reports);
    const auto row = [&](const char* icon, const char* label, const QString& value) {
        column->addWidget(reportContentRow(desktop, QString::fromLatin1(icon), QString::fromUtf8(label), value));
    };
    row("description", "Yeni Sözleşme", QString::number(t.contracts));
    row("upload_file", "Import Sözleşme", QString::number(t.imports));
    row("payments", "Yeni Bakım Ücret", Rules::amount(t.newFee));
    row("account_balance_wallet", "Dönem Toplam Ücret", Rules::amount(t.periodFee));
    row("add_business", "Bakıma Eklenen Yapı", QString::number(t.buildingsAdded));
    row("elevator", "Bakıma Eklenen Toplam Asansör", QString::number(t.elevatorsAdded));
    row("domain_disabled", "Bakımdan Çıkarılan Yapı", QString::number(t.buildingsRemoved));
    row("remove_circle_outline", "Bakımdan Çıkarılan Toplam Asansör", QString::number(t.elevatorsRemoved));
    row("money_off", "İptal Bakım Ücret", Rules::amount(t.cancelledFee));
    row("check_circle", "Giderilen Arıza", QString::number(t.resolved));
    // latest may be unset, so it is tested before it is dereferenced; the card then simply ends
    // without the status part.
    if (t.latest)
        addCurrentStatus(column, desktop, QStringLiteral("Güncel Durum"), *t.latest);
    column->addStretch(1);
    return card;
}

// The header row: a calendar icon, the title and the tag at the right end.
QWidget* contentHeader(bool desktop, const QString& title, const QString& tag)
{
    auto* header = new QWidget;
    auto* row = Box::row(header, {desktop ? 0 : 4, 0, desktop ? 0 : 4, 0}, 8);
    row->addWidget(new IconView(QStringLiteral("calendar_month"), AppColors::primary, desktop ? 22 : 24));
    QLabel* titleLabel = AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(title);
    titleLabel->setObjectName(QStringLiteral("reportContentTitle"));
    row->addWidget(titleLabel, 1);
    QLabel* tagLabel = AppTypography::bodySmall().withWeight(600).withColor(AppColors::primary).label(tag);
    tagLabel->setObjectName(QStringLiteral("reportContentTag"));
    // setStyleSheet replaces the earlier sheet, so the pill's look is appended to whatever the
    // text style has already set on the label.
    tagLabel->setStyleSheet(tagLabel->styleSheet() + QStringLiteral("background: %1; border-radius: 10px; padding: 3px 10px;")
                                                         .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 10))));
    row->addWidget(tagLabel);
    return header;
}

// Two equal cards to a row on the desktop; one under the other on small screens.
void placeCards(QVBoxLayout* column, bool desktop, const QList<QWidget*>& cards)
{
    if (!desktop) {
        for (QWidget* card : cards)
            column->addWidget(card);
        return;
    }
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    // Equal stretch keeps both columns the same share of the width. As the second column has its
    // stretch even when empty, a lone card stays in the left half.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < cards.size(); ++i) {
        cards[i]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Cards fill the grid from left to right, then down: index 2 goes to row 1, column 0 and
        // index 3 to row 1, column 1. With an odd count the last card has an empty cell beside it.
        grid->addWidget(cards[i], i / 2, i % 2);
    }
    column->addLayout(grid);
}

// The placeholder for an empty result. Only its first line depends on the mode; the second is
// common to both.
QWidget* prompt(bool yearly)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("reportPrompt"));
    auto* column = Box::column(box, {24, 48, 24, 48}, 12);
    column->addWidget(new IconView(QStringLiteral("description"), AppColors::withOpacity(AppColors::textSecondary, 50), 72),
                      0, Qt::AlignHCenter);
    const QString first = yearly ? QStringLiteral("Yıllık rapor görüntülemek için \"Rapor Getir\" butonuna tıklayın.")
                                 : QStringLiteral("Aylık rapor görüntülemek için \"Rapor Getir\" butonuna tıklayın.");
    for (const QString& text : {first, QStringLiteral("Rapor bulunamazsa raporları oluşturabilirsiniz.")}) {
        QLabel* line = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(text);
        line->setObjectName(QStringLiteral("reportPromptLine"));
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    return box;
}

} // namespace

// The returned widget has no parent, so the caller must place it in a layout or delete it. Whether
// there is anything to show is judged by reports alone, in yearly mode too, although the yearly
// cards are then built from yearlyGroups; the two must describe the same data.
QWidget* build(const Input& input)
{
    if (input.reports.isEmpty())
        return prompt(input.yearly);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportContent"));
    auto* column = Box::column(content, {0, 0, 0, 0}, input.desktop ? 16 : 12);
    // The year comes from the selected date, not from the reports, and in yearly mode it serves
    // both the header and the title of each breakdown dialog.
    const int year = input.selected.date().year();
    QList<QWidget*> cards;
    if (input.yearly) {
        // The tag counts technicians by group and reports by the flat list: 3 technicians with 12
        // monthly reports each read "3 teknisyen, 36 aylık rapor". The monthly tag below counts
        // the reports themselves, one card for each.
        column->addWidget(contentHeader(input.desktop, QStringLiteral("%1 Yılı Raporu").arg(year),
                                        QStringLiteral("%1 teknisyen, %2 aylık rapor")
                                            .arg(input.yearlyGroups.size())
                                            .arg(input.reports.size())));
        for (const auto& [name, reports] : input.yearlyGroups)
            cards.append(yearlySection(input.desktop, name, reports, year));
    } else {
        column->addWidget(contentHeader(input.desktop, Rules::monthTitle(input.selected),
                                        QStringLiteral("%1 teknisyen raporu").arg(input.reports.size())));
        for (const Report& report : input.reports)
            cards.append(monthlyCard(input.desktop, report));
    }
    if (!input.desktop)
        column->addWidget(reportContentDivider());
    placeCards(column, input.desktop, cards);
    return content;
}

// Opens the dialog without blocking: open() returns at once and the dialog deletes itself when
// closed, so nothing here keeps a pointer to it. The window of the context becomes its parent;
// with a null context it has none.
void showReplacedParts(const TechnicianMonthlyReport& report, QWidget* context)
{
    auto* dialog = new ReplacedPartsDialog(report, ReplacedPartsDialog::wideFor(context), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Shows a technician's year as a table with one row per report, and returns while the dialog is
// still open. The returned pointer is valid only until the dialog closes, because it deletes
// itself then; a caller that keeps it longer needs a QPointer.
BrandDialog* showYearlyBreakdown(const QString& technician, const QList<TechnicianMonthlyReport>& reports, int year,
                                 QWidget* context)
{
    const QList<Report> sorted = ReportHelpers::sortedByMonth(reports);
    QWidget* window = context ? context->window() : nullptr;
    int maxHeight = 0;
    // The limit is 80 % of the usable screen height, so 1000 pixels give 800. Without a window or
    // a screen it stays 0.
    if (window && window->screen())
        maxHeight = int(window->screen()->availableGeometry().height() * 0.8);
    // The dialog is at most 800 wide and otherwise leaves 16 pixels of the window free: a 1280
    // window gives 800, a 600 one gives 584.
    const int width = window ? qMin(800, window->width() - 16) : 800;
    auto* dialog = new BrandDialog({.icon = QStringLiteral("calendar_view_month"),
                                    .title = technician,
                                    .subtitle = QStringLiteral("%1 Yılı Aylık Dağılım").arg(year),
                                    .size = QSize(width, 0),
                                    .maxHeight = maxHeight,
                                    .iconSize = 28,
                                    .titleSize = 18},
                                   window);
    dialog->setObjectName(QStringLiteral("yearlyBreakdownDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    // The headings fix the column count and must stay in step with the cells built for each report
    // below; a column added in one list needs its partner at the same position in the other.
    const QStringList headings{QStringLiteral("Ay"),      QStringLiteral("Sözleşme"),  QStringLiteral("Yeni Ücret"),
                               QStringLiteral("+ Yapı"),  QStringLiteral("+ Asansör"), QStringLiteral("- Yapı"),
                               QStringLiteral("- Asansör"), QStringLiteral("İptal Ücret"), QStringLiteral("Arıza")};
    auto* table = new QTableWidget(int(sorted.size()), int(headings.size()));
    table->setObjectName(QStringLiteral("yearlyBreakdownTable"));
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; color: %2;"
                                                            " font-weight: 600; border: none; padding: 6px; }")
                                                 .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 8)),
                                                      AppColors::css(AppColors::primary)));
    for (int r = 0; r < sorted.size(); ++r) {
        const Report& report = sorted[r];
        // monthName is asked only for months 1 to 12. A value outside that range, such as 0, is
        // shown as the bare number, so its row still appears.
        const QString month = report.reportMonth >= 1 && report.reportMonth <= 12
                                  ? ReportHelpers::monthName(report.reportMonth)
                                  : QString::number(report.reportMonth);
        const QStringList cells{month,
                                QString::number(Rules::safeCount(report, &Report::contractsCount)),
                                Rules::amount(Rules::safeAmount(report, &Report::yearlyFee)),
                                QString::number(Rules::safeCount(report, &Report::buildingsAdded)),
                                QString::number(Rules::safeCount(report, &Report::elevatorsAdded)),
                                QString::number(Rules::safeCount(report, &Report::buildingsRemoved)),
                                QString::number(Rules::safeCount(report, &Report::elevatorsRemoved)),
                                Rules::amount(Rules::safeAmount(report, &Report::cancelledMaintenanceFee)),
                                QString::number(Rules::safeCount(report, &Report::resolvedIssuesCount))};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            // The table takes ownership of the item, so it needs no deletion here.
            table->setItem(r, c, item);
        }
    }
    // Column widths are measured from the contents, so this has to come after the cells are
    // filled. The last column then stretches over any width left; if the columns need more than
    // the dialog offers, the table scrolls sideways.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // Estimates the height that shows all rows: header, rows at the default section height, and 22
    // pixels of allowance. With a header and rows of 30 each, 12 months need 30 + 2 + 360 + 20 =
    // 412 and fit, while 13 rows would need 442 and are held to 420. This is only a minimum, so
    // the table may still grow.
    const int tableHeight = table->horizontalHeader()->height() + 2 +
                            int(sorted.size()) * table->verticalHeader()->defaultSectionSize() + 20;
    table->setMinimumHeight(qMin(tableHeight, 420));
    auto* body = new QWidget;
    auto* column = Box::column(body, {16, 16, 16, 8});
    column->addWidget(table);
    dialog->setBody(body);

    auto* footer = new QWidget;
    auto* row = Box::row(footer, {16, 8, 16, 16});
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Kapat"));
    close->setObjectName(QStringLiteral("yearlyBreakdownClose"));
    // Accepting closes the dialog, which also deletes it through WA_DeleteOnClose, together with
    // the table and the footer.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(close);
    dialog->setFooter(footer);
    dialog->open();
    return dialog;
}

} // namespace TechnicianReportContent
