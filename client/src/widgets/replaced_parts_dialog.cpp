/*
 * Shows the parts a technician replaced in one month, as a card per resolved issue, spread over
 * pages, with the month's totals in a footer. The report is copied in once and only read.
 * allIssues() filters it, pageIssues() cuts out the current page and buildContent() draws that
 * page; the paging buttons change m_currentPage and call buildContent() again. The wide flag is
 * fixed at construction and decides between a table and a compact list, and also the sizes. The
 * footer covers the whole month, so it is built once and paging leaves it alone.
 */
#include "widgets/replaced_parts_dialog.h"

#include "layouts/icon_widgets.h"
#include "documents/report_helpers.h"
#include "documents/technician_report_rules.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {

// A month outside 1 to 12 is not passed to monthTitle(); the period stays empty and the text
// starts with the dash.
QString partsDialogSubtitle(const TechnicianMonthlyReport& report)
{
    QString period;
    if (report.reportMonth >= 1 && report.reportMonth <= 12)
        period = TechnicianReportRules::monthTitle(int(report.reportYear), int(report.reportMonth));
    return period + QStringLiteral(" - Değiştirilen Parçalar");
}

// The line is a frame one pixel high whose background is the border colour. It separates both
// table rows and list entries.
QFrame* partsDialogLine()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    return line;
}

// One table cell: at most two lines, cut with an ellipsis; the small italic line under it.
QWidget* partsTableCell(const QString& text, Qt::Alignment align, const QString& extraInfo, bool bold, bool grayed,
                        bool header)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(1);
    // A header cell ignores the grayed flag, as its colour is chosen first.
    const QColor color = header ? AppColors::primary : grayed ? AppColors::textSecondary : AppColors::textPrimary;
    TextStyle style = AppTypography::bodySmall().withSize(header ? 13 : 12).withColor(color);
    if (header || bold)
        style = style.withWeight(600);
    auto* label = new ElidedLabel(text, 2);
    label->setFont(style.font());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(color)));
    label->setAlignment(align | Qt::AlignVCenter);
    label->setObjectName(QStringLiteral("partsCell"));
    column->addWidget(label);
    // Without extra text no second label is made, so the cell takes no space for it.
    if (!extraInfo.isEmpty()) {
        QLabel* extra = AppTypography::bodySmall().withSize(10).withItalic().withColor(AppColors::textSecondary)
                            .label(extraInfo);
        extra->setAlignment(align);
        column->addWidget(extra);
    }
    return cell;
}

} // namespace

// The base class reads the name and the subtitle from report before m_report takes it over by
// move; bases are initialised first, so the order holds. In the narrow layout the base gets an
// empty size and the body sets one from the parent's window.
ReplacedPartsDialog::ReplacedPartsDialog(TechnicianMonthlyReport report, bool wide, QWidget* parent)
    : BrandDialog({.icon = QStringLiteral("build"),
                   .title = report.technicianName,
                   .subtitle = partsDialogSubtitle(report),
                   .size = wide ? QSize(900, 700) : QSize(),
                   .iconSize = wide ? 32 : 24,
                   .titleSize = wide ? 20 : 16,
                   .subtitleSize = wide ? 13 : 12},
                  parent)
    , m_report(std::move(report))
    , m_wide(wide)
{
    setObjectName(QStringLiteral("replacedPartsDialog"));
    // Leaves a margin around the dialog inside the parent's window, with a lower limit of 300 by
    // 400. A window of 360 by 740 gives 336 by 660, while 320 by 460 would give 296 by 380 and is
    // raised to 300 by 400. Without a parent no size is set here.
    if (!m_wide && parent && parent->window()) {
        const QSize window = parent->window()->size();
        setFixedSize(qMax(300, window.width() - 24), qMax(400, window.height() - 80));
    }
    auto* body = new QWidget;
    // Must exist before buildContent(), which inserts the page and the paging bar into it.
    m_contentColumn = new QVBoxLayout(body);
    m_contentColumn->setContentsMargins(0, 0, 0, 0);
    m_contentColumn->setSpacing(0);
    setBody(body);
    buildContent();
    setFooter(buildFooter());
}

// Without a widget to measure, the wide layout is taken. The limit is inclusive: a window 700
// pixels wide counts as wide, one of 699 does not.
bool ReplacedPartsDialog::wideFor(const QWidget* context)
{
    return !context || !context->window() || context->window()->width() >= 700;
}

// Issues without parts are left out and the report's order is kept. Page numbers and page limits
// refer to this filtered list, so code that counts issues has to start from here and not from the
// report. The list is built again on each call.
QList<ResolvedIssueWithParts> ReplacedPartsDialog::allIssues() const
{
    QList<ResolvedIssueWithParts> issues;
    for (const ResolvedIssueWithParts& issue : m_report.resolvedIssuesWithParts())
        if (!issue.parts.isEmpty())
            issues.append(issue);
    return issues;
}

// Adding kPageSize - 1 before the division rounds up: exactly one full page of issues gives 1, one
// issue more gives 2, and no issues give 0.
int ReplacedPartsDialog::totalPages() const
{
    return int((allIssues().size() + kPageSize - 1) / kPageSize);
}

// The last page may be shorter, so the count is limited to what is left. This relies on
// m_currentPage staying within the pages, which nextPage() and previousPage() ensure.
QList<ResolvedIssueWithParts> ReplacedPartsDialog::pageIssues() const
{
    const QList<ResolvedIssueWithParts> issues = allIssues();
    const int from = m_currentPage * kPageSize;
    return issues.mid(from, qMin<qsizetype>(kPageSize, issues.size() - from));
}

void ReplacedPartsDialog::nextPage()
{
    // On the last page nothing happens. With no issues the limit is -1, so page 0 does not advance
    // either.
    if (m_currentPage < totalPages() - 1) {
        ++m_currentPage;
        buildContent();
    }
}

void ReplacedPartsDialog::previousPage()
{
    // Pages count from 0, so the first page has nothing before it.
    if (m_currentPage > 0) {
        --m_currentPage;
        buildContent();
    }
}

// Treats an empty value and the word "Bilinmiyor" alike as missing, so the placeholder does not
// appear next to a real value. A building "A Blok" with the serial "Bilinmiyor" gives "A Blok",
// both known gives "A Blok - 123", and neither gives "Bilinmiyor".
QString ReplacedPartsDialog::formatBuildingElevatorInfo(const std::optional<QString>& buildingName,
                                                        const QString& serial)
{
    const QString unknown = QStringLiteral("Bilinmiyor");
    const bool building = buildingName && !buildingName->isEmpty() && *buildingName != unknown;
    const bool elevator = !serial.isEmpty() && serial != unknown;
    if (building && elevator)
        return *buildingName + QStringLiteral(" - ") + serial;
    if (building)
        return *buildingName;
    if (elevator)
        return serial;
    return unknown;
}

// Table and list both go through here, so a quantity reads the same in either layout.
QString ReplacedPartsDialog::formatQuantity(double quantity)
{
    return ReportHelpers::shortestNumber(quantity);
}

// Replaces the page and the paging bar. It can run inside the click of a button that belongs to
// the old bar, so the old widgets are taken out of the layout at once but deleted later; deleting
// them directly would destroy the button while its signal is still being handled.
void ReplacedPartsDialog::buildContent()
{
    if (m_content) {
        m_contentColumn->removeWidget(m_content);
        m_content->deleteLater();
    }
    if (m_pagination) {
        m_contentColumn->removeWidget(m_pagination);
        m_pagination->deleteLater();
        // The buttons and the label are children of the old bar, so their pointers are reset with
        // it. They stay null when no new bar is needed.
        m_pagination = nullptr;
        m_previous = m_next = nullptr;
        m_pageLabel = nullptr;
    }
    // The cards belong to the page being discarded; the list holds just the ones of the page on
    // show.
    m_cards.clear();
    const QList<ResolvedIssueWithParts> issues = allIssues();
    if (issues.isEmpty()) {
        m_content = buildEmptyState();
    } else {
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        const int margin = m_wide ? 20 : 12;
        column->setContentsMargins(margin, margin, margin, margin);
        column->setSpacing(m_wide ? 12 : 8);
        for (const ResolvedIssueWithParts& issue : pageIssues()) {
            QWidget* card = buildIssueCard(issue);
            m_cards.append(card);
            column->addWidget(card);
        }
        // Takes up the spare height, so a few cards stay at the top instead of being stretched.
        column->addStretch(1);
        m_content = verticalScrollArea(list, this);
    }
    // Index 0 with stretch 1 gives the page all the free height and keeps it above the bar, which
    // goes in at index 1.
    m_contentColumn->insertWidget(0, m_content, 1);

    // Exactly kPageSize issues still fit on one page, so the bar appears from one more on.
    if (issues.size() > kPageSize) {
        m_pagination = new QWidget;
        m_pagination->setObjectName(QStringLiteral("partsPagination"));
        auto* row = new QHBoxLayout(m_pagination);
        row->setContentsMargins(12, 6, 12, 6);
        row->addStretch(1);
        m_previous = new IconButton(QStringLiteral("chevron_left"), AppColors::primary, QStringLiteral("Önceki"), 24);
        m_previous->setEnabled(m_currentPage >= 1);
        connect(m_previous, &IconButton::clicked, this, &ReplacedPartsDialog::previousPage);
        row->addWidget(m_previous);
        // The stored page counts from 0 and the shown one from 1: the first of three pages reads
        // "1 / 3".
        m_pageLabel = AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary)
                          .label(QStringLiteral("%1 / %2").arg(m_currentPage + 1).arg(totalPages()));
        row->addWidget(m_pageLabel);
        m_next = new IconButton(QStringLiteral("chevron_right"), AppColors::primary, QStringLiteral("Sonraki"), 24);
        // Uses the same limit as nextPage(), so the button is disabled exactly when a click would
        // do nothing. The bar is built anew for each page, so the state set here stays right.
        m_next->setEnabled(m_currentPage < totalPages() - 1);
        connect(m_next, &IconButton::clicked, this, &ReplacedPartsDialog::nextPage);
        row->addWidget(m_next);
        row->addStretch(1);
        m_contentColumn->insertWidget(1, m_pagination);
    }
}

QWidget* ReplacedPartsDialog::buildIssueCard(const ResolvedIssueWithParts& issue)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("partsIssueCard"));
    // The selector names this frame. A plain QFrame rule would also reach the frames inside the
    // card, such as the separator lines and the table, and draw a border around them.
    card->setStyleSheet(QStringLiteral("QFrame#partsIssueCard { background: white; border: 1px solid %1;"
                                       " border-radius: 10px; }")
                            .arg(AppColors::css(AppColors::border)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // Aligned to the top so that the icon stays beside the first line when the title needs two.
    titleRow->addWidget(new IconView(QStringLiteral("warning"), AppColors::warning, m_wide ? 18 : 16), 0, Qt::AlignTop);
    auto* title = new ElidedLabel(issue.issueTitle, 2);
    title->setObjectName(QStringLiteral("partsIssueTitle"));
    title->setFont(AppTypography::bodyMedium().withSize(m_wide ? 14 : 13).withWeight(600).font());
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    // The icons of this row are three pixels larger than its text: 14 for a text size of 11, 13
    // for a size of 10.
    const int small = m_wide ? 11 : 10;
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(4);
    infoRow->addWidget(new IconView(QStringLiteral("elevator"), AppColors::textSecondary, small + 3));
    auto* where = new ElidedLabel(formatBuildingElevatorInfo(issue.buildingName, issue.elevatorSerial), 1);
    where->setObjectName(QStringLiteral("partsIssueWhere"));
    where->setFont(AppTypography::bodySmall().withSize(small).font());
    where->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::textSecondary)));
    // The place takes the spare width and is cut when it is too long, so the date next to it keeps
    // its room.
    infoRow->addWidget(where, 1);
    infoRow->addSpacing(8);
    infoRow->addWidget(new IconView(QStringLiteral("calendar_today"), AppColors::textSecondary, small + 3));
    // Day and month have two digits: 5 March 2024 reads "05.03.2024".
    QLabel* date = AppTypography::bodySmall().withSize(small).withColor(AppColors::textSecondary)
                       .label(issue.resolvedDate.toString(QStringLiteral("dd.MM.yyyy")));
    date->setObjectName(QStringLiteral("partsIssueDate"));
    infoRow->addWidget(date);
    column->addLayout(infoRow);

    // Cards made by buildContent() pass this test, because allIssues() has already dropped issues
    // without parts. For an empty list the card would end after the info row.
    if (!issue.parts.isEmpty()) {
        column->addWidget(partsDialogLine());
        column->addWidget(m_wide ? buildPartsTable(issue.parts) : buildPartsList(issue.parts));
        auto* totalRow = new QHBoxLayout;
        const TextStyle totalStyle =
            AppTypography::bodySmall().withSize(m_wide ? 12 : 11).withWeight(700).withColor(AppColors::primary);
        totalRow->addWidget(totalStyle.label(QStringLiteral("Toplam:")));
        totalRow->addStretch(1);
        // The sum is the one the report holds for the issue; it is not added up from the rows
        // above.
        QLabel* total = totalStyle.label(ReportHelpers::money(issue.issueTotalPartsCost));
        total->setObjectName(QStringLiteral("partsIssueTotal"));
        totalRow->addWidget(total);
        column->addLayout(totalRow);
    }
    return card;
}

// The wide form: one grid for heading and parts, so the columns line up without fixed widths. The
// grid has no spacing, which lets the heading band and the separator lines run through without
// gaps; the distance between texts comes from the margins in partsTableCell().
QWidget* ReplacedPartsDialog::buildPartsTable(const QList<ReplacedPartDetail>& parts)
{
    auto* table = new QFrame;
    table->setObjectName(QStringLiteral("partsTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // width shares 3 : 1 : 1 : 1.5 : 1.5
    const int shares[] = {6, 2, 2, 3, 3};
    // Stretch factors are whole numbers, so the shares are doubled to turn 1.5 into 3. Of 16 parts
    // in total the name column gets 6.
    for (int c = 0; c < 5; ++c)
        grid->setColumnStretch(c, shares[c]);
    auto* heading = new QFrame;
    heading->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;")
                               .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 8))));
    // The band lies in the same grid row as the heading cells and spans all five columns. It is
    // added before them, so the cells are stacked on top of it and their text stays visible.
    grid->addWidget(heading, 0, 0, 1, 5);
    const QStringList headings{QStringLiteral("Parça Adı"), QStringLiteral("Adet"), QStringLiteral("Birim"),
                               QStringLiteral("Birim Fiyat"), QStringLiteral("Toplam")};
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(partsTableCell(headings[c], aligns[c], {}, false, false, true), 0, c);
    // Counts grid rows and not parts, since each part after the first is preceded by a separator
    // line in a row of its own. Three parts take rows 1, 3 and 5, with lines in rows 2 and 4.
    int row = 1;
    for (const ReplacedPartDetail& part : parts) {
        if (row > 1)
            grid->addWidget(partsDialogLine(), row++, 0, 1, 5);
        // A free part keeps its price and total on show, but in grey and with this note under its
        // name.
        const QString free = part.isFree ? QStringLiteral("(Ücretsiz)") : QString();
        grid->addWidget(partsTableCell(part.name, aligns[0], free, false, false, false), row, 0);
        grid->addWidget(partsTableCell(formatQuantity(part.quantity), aligns[1], {}, false, false, false), row, 1);
        grid->addWidget(partsTableCell(part.unit, aligns[2], {}, false, false, false), row, 2);
        grid->addWidget(partsTableCell(ReportHelpers::money(part.unitPrice), aligns[3], {}, false, part.isFree, false),
                        row, 3);
        grid->addWidget(partsTableCell(ReportHelpers::money(part.total), aligns[4], {}, true, part.isFree, false), row,
                        4);
        ++row;
    }
    return table;
}

// The narrow form: the name with quantity and unit price below it on the left, the total on the
// right. It shows the same values as the table without needing five columns.
QWidget* ReplacedPartsDialog::buildPartsList(const QList<ReplacedPartDetail>& parts)
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("partsList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    bool first = true;
    for (const ReplacedPartDetail& part : parts) {
        // The line goes before each part but the first, so none is left hanging at the end.
        if (!first)
            column->addWidget(partsDialogLine());
        first = false;
        auto* row = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->setSpacing(2);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(6);
        auto* name = new ElidedLabel(part.name, 2);
        name->setFont(AppTypography::bodySmall().withSize(12).withWeight(600).font());
        // Without a badge the name takes the whole width. With one it gets no stretch, and the
        // empty stretch after the badge fills the row instead, which keeps the badge next to the
        // name.
        nameRow->addWidget(name, part.isFree ? 0 : 1);
        if (part.isFree) {
            QLabel* badge = AppTypography::bodySmall().withSize(9).withWeight(700).withColor(AppColors::white)
                                .label(QStringLiteral("ÜCRETSİZ"));
            badge->setObjectName(QStringLiteral("partsFreeBadge"));
            // The new rules are appended to what the label already has; setting them alone would
            // replace its existing style sheet.
            badge->setStyleSheet(badge->styleSheet() + QStringLiteral("background: %1; border-radius: 4px; padding: 1px 5px;")
                                                            .arg(AppColors::css(AppColors::success)));
            nameRow->addWidget(badge, 0, Qt::AlignTop);
            nameRow->addStretch(1);
        }
        left->addLayout(nameRow);
        left->addWidget(AppTypography::bodySmall().withSize(11).withColor(AppColors::textSecondary)
                            .label(formatQuantity(part.quantity) + QLatin1Char(' ') + part.unit + QStringLiteral(" × ₺") +
                                   ReportHelpers::amount2(part.unitPrice)));
        row->addLayout(left, 1);
        // Comes from the part itself and is not computed from the quantity and price on the left.
        // Free parts show it in grey.
        QLabel* total = AppTypography::bodySmall().withSize(12).withWeight(600)
                            .withColor(part.isFree ? AppColors::textSecondary : AppColors::textPrimary)
                            .label(ReportHelpers::money(part.total));
        row->addWidget(total, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    return list;
}

// Stands in place of the card list when no issue has parts. The stretches above and below keep it
// in the middle of the height.
QWidget* ReplacedPartsDialog::buildEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("partsEmptyState"));
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    const int iconSize = m_wide ? 80 : 60;
    // The radius is half the box size, which makes the box a circle: an icon of 80 gives a box of
    // 120 with radius 60, an icon of 60 gives 100 with radius 50.
    auto* circle = new IconBox(QStringLiteral("inventory_2"), AppColors::textSecondary,
                               AppColors::withOpacity(AppColors::textSecondary, 10), iconSize + 40, iconSize,
                               (iconSize + 40) / 2);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel* line = AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary)
                       .label(QStringLiteral("Bu ayda parça değişimi yapılmamış"));
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                       .label(QStringLiteral("Teknisyen bu ay arıza giderirken\nparça değişimi yapmamış."));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch(1);
    return empty;
}

QWidget* ReplacedPartsDialog::buildFooter()
{
    std::optional<MonthlyPartsSummary> summary;
    // The totals are an extra: if they cannot be worked out, the exception ends here and the
    // dialog still opens with its issues.
    try {
        summary = m_report.monthlyPartsSummary();
    } catch (const std::exception&) {
        // an unreadable summary counts as none
    }
    // Returns null when there is nothing to sum up, and the constructor passes that on to
    // setFooter().
    if (!summary || summary->totalPartsUsed <= 0)
        return nullptr;
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("partsFooter"));
    footer->setStyleSheet(QStringLiteral("QFrame#partsFooter { background: %1; border-bottom-left-radius: 16px;"
                                         " border-bottom-right-radius: 16px; }")
                              .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 6))));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    const int size = m_wide ? 12 : 11;
    // Captures row and size by reference, which holds because the lambda is used only within this
    // function. Each call puts a stretch before its item, and together with the one after the last
    // item the four entries get five equal gaps.
    const auto item = [&](const QString& label, const QString& value, const QString& icon) {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        box->addWidget(new IconView(icon, AppColors::primary, size + 4));
        QLabel* text = AppTypography::bodySmall().withSize(size).withColor(AppColors::textPrimary)
                           .label(label + QStringLiteral(": ") + value);
        text->setObjectName(QStringLiteral("partsFooterItem"));
        box->addWidget(text);
        row->addStretch(1);
        row->addLayout(box);
    };
    item(QStringLiteral("Arıza"), QString::number(summary->totalIssuesWithParts), QStringLiteral("warning"));
    item(QStringLiteral("Parça"), QString::number(summary->totalPartsUsed), QStringLiteral("inventory_2"));
    item(QStringLiteral("Ücretsiz"), QString::number(summary->freePartsCount), QStringLiteral("card_giftcard"));
    item(QStringLiteral("Tutar"), ReportHelpers::money(summary->totalPartsCost), QStringLiteral("payments"));
    row->addStretch(1);
    return footer;
}
