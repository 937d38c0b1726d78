/*
 * Builds the bulk import page for Excel workbooks on top of ImportScreenBase, which receives its
 * texts, section order and import call as one set of options. Choosing a workbook leads to a
 * preview that is stored in m_preview, and the page is then rebuilt from it. The preview section
 * shows count tiles and below them one of two views, a summary or a table, picked by
 * m_showTabularView. State changes go through a field followed by rebuild(), so widgets are made
 * from the current state instead of being updated in place. The import button belongs to the
 * summary view.
 */
#include "screens/import/excel_bulk_import_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "screens/import/import_sections.h"
#include "services/bulk_import_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shortens text for a table cell. The three dots come on top of the limit, so 25 characters with
// max 20 give 23, while a text of exactly 20 stays whole.
QString bulkScreenCut(const QString& text, int max)
{
    return text.size() > max ? text.left(max) + QStringLiteral("...") : text;
}

// One half of the summary/table switch. It has no parent here; the layout it is added to hands it
// to the card. No button group links the halves, so the checked look has to come from the caller's
// flag.
QPushButton* bulkScreenSegment(const QString& text, bool checked)
{
    auto* button = new QPushButton(text);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setCursor(Qt::PointingHandCursor);
    // Both colors go into one arg() call, which fills every %1 with the primary color and %2 with
    // the text color.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 14px; border: 1px solid %1; background: white; "
                                         "color: %2; } QPushButton:checked { background: %1; color: white; }")
                              .arg(AppColors::primary.name(), AppColors::textPrimary.name()));
    return button;
}

} // namespace

// The options are designated initializers, so they must stay in the order in which the option
// struct declares its members. The order list places the error slot between the file and preview
// slots, and the result slot last.
ExcelBulkImportScreen::ExcelBulkImportScreen(const ScreenContext& context, QWidget* parent)
    : ImportScreenBase(
          context,
          {.title = QStringLiteral("Excel Toplu Import"),
           .subtitle = QStringLiteral("Excel dosyasından müşteri, bina ve asansör verilerini toplu olarak sisteme aktarın."),
           .pageTitle = QStringLiteral("Excel Tek Asansörlü Yapı Aktarımı"),
           .barColor = AppColors::success,
           .order = {fileSlot, errorSlot, previewSlot, progressSlot, resultSlot},
           .prompt = QStringLiteral("Excel dosyasını seçin"),
           .pathSeparator = QLatin1Char('/'),
           .closableError = true,
           .clearResultOnChoose = true,
           .redrawOnChosen = true,
           .run = &BulkImportService::executeImport,
           .chosenLog = QStringLiteral("Excel file selected: "),
           .runLog = QStringLiteral("Import")},
          parent)
{
    setObjectName(QStringLiteral("excelBulkImportScreen"));
    // The page is built here only for a user who is allowed in; otherwise the constructor adds no
    // content of its own.
    if (allowed())
        rebuild();
}

// Restores the saved view, on desktop only. The keys must match those written by viewState().
void ExcelBulkImportScreen::onFirstFrame()
{
    if (!isDesktop())
        return;
    const StateReader state = restoredViewState();
    // A missing flag leaves the current view alone and saves a rebuild.
    if (const std::optional<bool> table = state.flag(QStringLiteral("show_tabular_view")))
        setShowTabularView(*table);
    // The offset comes after the view choice, because switching the view rebuilds the page and the
    // offset refers to the content of that view. Qt clamps the value to the bar's range: 900 on a
    // bar that ends at 400 lands on 400.
    if (const std::optional<double> offset = state.real(QStringLiteral("scroll_position")))
        scrollArea()->verticalScrollBar()->setValue(int(*offset));
}

QVariantMap ExcelBulkImportScreen::viewState() const
{
    // The offset is stored as a double because onFirstFrame() reads it back with real().
    return {{QStringLiteral("scroll_position"), double(scrollArea()->verticalScrollBar()->value())},
            {QStringLiteral("show_tabular_view"), m_showTabularView}};
}

// Rebuilds even when the value has not changed. Qt unchecks a checkable button that is clicked
// while checked, so a click on the active half needs the rebuild to show it as active again.
void ExcelBulkImportScreen::setShowTabularView(bool on)
{
    m_showTabularView = on;
    rebuild();
}

QWidget* ExcelBulkImportScreen::buildPreviewSection()
{
    // The preview is dereferenced without a check here and in the builders below, so they may run
    // only once readPreview() has stored one.
    const EnhancedImportPreview& p = *m_preview;
    QVBoxLayout* body = nullptr;
    QFrame* card = ImportSections::card({}, {}, &body);
    card->setObjectName(QStringLiteral("importPreviewCard"));
    // The rule is bound to the object name, so the border and radius stay on the card and do not
    // spread to the widgets inside it.
    card->setStyleSheet(QStringLiteral("#importPreviewCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(AppColors::border.name()));
    auto* header = new QHBoxLayout;
    header->addWidget(new IconView(QStringLiteral("preview"), AppColors::primary, 22));
    // The score is a fraction shown with one decimal: 0.875 reads as 87.5%.
    QLabel* title = AppTypography::titleMedium().withColor(AppColors::textPrimary)
                        .label(QStringLiteral("Excel Preview - Data Quality: %1%")
                                   .arg(QString::number(p.dataQualityScore * 100, 'f', 1)));
    title->setObjectName(QStringLiteral("importPreviewTitle"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    auto* summary = bulkScreenSegment(QStringLiteral("Özet"), !m_showTabularView);
    auto* table = bulkScreenSegment(QStringLiteral("Tablo"), m_showTabularView);
    summary->setObjectName(QStringLiteral("importSummaryToggle"));
    table->setObjectName(QStringLiteral("importTableToggle"));
    connect(summary, &QPushButton::clicked, this, [this] { setShowTabularView(false); });
    connect(table, &QPushButton::clicked, this, [this] { setShowTabularView(true); });
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addWidget(summary);
    segments->addWidget(table);
    if (isDesktop()) {
        header->addLayout(segments);
        body->addLayout(header);
    } else {
        // a narrow page keeps the title on one line and the switch under it
        body->addLayout(header);
        segments->addStretch(1);
        body->addLayout(segments);
    }

    // The first six tiles show totals taken from the preview. The last two show how many entries
    // their count collections hold, so three technicians sharing forty rows give 3.
    const QList<std::tuple<QString, int, QString, QColor>> stats{
        {QStringLiteral("Toplam Kayıt"), p.totalRecords, QStringLiteral("list_alt"), AppColors::info},
        {QStringLiteral("Müşteri"), p.uniqueManagers, QStringLiteral("people"), AppColors::success},
        {QStringLiteral("Bina"), p.totalBuildings, QStringLiteral("business"), AppColors::warning},
        {QStringLiteral("Asansör"), p.totalElevators, QStringLiteral("elevator"), AppColors::primary},
        {QStringLiteral("Blok"), p.totalBlocks, QStringLiteral("apartment"), AppColors::info},
        {QStringLiteral("Sözleşme"), p.totalContracts, QStringLiteral("description"), AppColors::success},
        {QStringLiteral("Yapı Türü"), p.buildingTypeCounts.size(), QStringLiteral("category"), AppColors::warning},
        {QStringLiteral("Teknisyen"), p.technicianCounts.size(), QStringLiteral("engineering"), AppColors::primary}};
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const int columns = isDesktop() ? 4 : 2;
    // Fills the grid row by row. Tile 5 lands in row 1, column 1 with four columns, and in row 2,
    // column 1 with two.
    for (int i = 0; i < stats.size(); ++i) {
        const auto& [label, value, icon, color] = stats[i];
        grid->addWidget(ImportSections::statCard(icon, QString::number(value), label, color), i / columns, i % columns);
    }
    body->addLayout(grid);
    // Only the chosen view is built, so the other one costs nothing until the switch is used.
    body->addWidget(m_showTabularView ? buildTabularPreview() : buildSummaryPreview());
    return card;
}

QWidget* ExcelBulkImportScreen::buildSummaryPreview()
{
    auto* holder = new QWidget;
    auto* column = Box::column(holder, {0, 0, 0, 0}, 12);
    // A null result means there is no customer card to show, and the column then starts with the
    // validation card.
    if (QWidget* customers = buildCustomerSummarySection())
        column->addWidget(customers);
    column->addWidget(buildValidationSummary());
    const EnhancedImportPreview& p = *m_preview;
    // The button appears only when both lists are empty. Warnings and skipped rows do not hold it
    // back.
    if (p.errors.isEmpty() && p.critical.isEmpty())
        column->addWidget(ImportSections::importButton(isImporting(), true, QStringLiteral("İmport Ediliyor..."),
                                                       [this] { QCoro::connect(executeImport(), this, [] {}); }));
    return holder;
}

// The three tiles are present even at zero, while the tinted boxes below appear only when their
// list has entries.
QWidget* ExcelBulkImportScreen::buildValidationSummary()
{
    const EnhancedImportPreview& p = *m_preview;
    QVBoxLayout* body = nullptr;
    QFrame* card = ImportSections::card(QStringLiteral("fact_check"), QStringLiteral("Doğrulama Özeti"), &body);
    auto* row = new QHBoxLayout;
    row->addWidget(ImportSections::statCard(QStringLiteral("error"), QString::number(p.critical.size()),
                                            QStringLiteral("Kritik Hatalar"), AppColors::error));
    row->addWidget(ImportSections::statCard(QStringLiteral("warning"), QString::number(p.summaryWarnings.size()),
                                            QStringLiteral("Uyarılar"), AppColors::warning));
    row->addWidget(ImportSections::statCard(QStringLiteral("skip_next"), QString::number(p.skippedRows),
                                            QStringLiteral("Atlanan"), AppColors::textSecondary));
    body->addLayout(row);
    if (!p.critical.isEmpty()) {
        QVBoxLayout* box = nullptr;
        QFrame* frame = ImportSections::tintedBox(AppColors::error, &box);
        frame->setProperty("importCritical", true);
        box->addWidget(AppTypography::titleSmall().withColor(AppColors::error).label(QStringLiteral("Kritik Hatalar:")));
        ImportSections::addBullets(box, p.critical, 3, QStringLiteral("hata"), AppColors::error);
        body->addWidget(frame);
    }
    if (!p.summaryWarnings.isEmpty()) {
        QVBoxLayout* box = nullptr;
        QFrame* frame = ImportSections::tintedBox(AppColors::warning, &box);
        box->addWidget(AppTypography::titleSmall().withColor(AppColors::warning).label(QStringLiteral("Uyarılar:")));
        ImportSections::addBullets(box, p.summaryWarnings, 5, QStringLiteral("uyarı"), AppColors::warning);
        body->addWidget(frame);
    }
    return card;
}

QWidget* ExcelBulkImportScreen::buildCustomerSummarySection()
{
    const EnhancedImportPreview& p = *m_preview;
    QList<ImportSections::CustomerEntry> entries;
    // Keeps the customers worth a look: those already in the system and those with several
    // buildings in the workbook. An unregistered customer with one building is dropped, one with
    // two is listed as multiple, and a registered one is listed even with a single building.
    for (const CustomerSummary& s : p.customerSummaries) {
        // The lookup goes through phoneKey(), so the map must be keyed by the same form of the
        // number and not by the text in the row.
        const auto info = p.customerInfoMap.find(BulkImportService::phoneKey(s.phone));
        ImportSections::CustomerEntry entry;
        entry.registered = info != p.customerInfoMap.end();
        if (!entry.registered && s.buildingCount <= 1)
            continue;
        entry.name = s.customerName;
        entry.multiple = s.buildingCount >= 2;
        entry.phoneLine = QStringLiteral("%1 - %2 yapı (Excel'de)").arg(s.phone).arg(s.buildingCount);
        // The iterator may be dereferenced only when the lookup found an entry.
        if (entry.registered)
            entry.systemLine = ImportSections::systemLine(*info);
        entry.issues = s.issues;
        entry.tinted = s.hasIncompleteData || s.hasDuplicateBuildings;
        entries.append(entry);
    }
    return ImportSections::customerCard(entries);
}

QWidget* ExcelBulkImportScreen::buildTabularPreview()
{
    const EnhancedImportPreview& p = *m_preview;
    auto* holder = new QWidget;
    auto* column = Box::column(holder, {0, 0, 0, 0});
    auto* head = new QHBoxLayout;
    QLabel* count = AppTypography::titleSmall().withColor(AppColors::textPrimary)
                        .label(QStringLiteral("Toplam %1 kayıt").arg(p.previewData.size()));
    count->setObjectName(QStringLiteral("importTableCount"));
    head->addWidget(count);
    if (p.skippedRows > 0) {
        QLabel* chip = AppTypography::labelSmall().withColor(AppColors::white)
                           .label(QStringLiteral("%1 satır atlandı").arg(p.skippedRows));
        chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 2px 8px;")
                                .arg(AppColors::warning.name()));
        head->addWidget(chip);
    }
    head->addStretch(1);
    column->addLayout(head);
    // With no rows the view ends here, after the count line and a short notice, and no table is
    // made.
    if (p.previewData.isEmpty()) {
        column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                              .label(QStringLiteral("Gösterilecek veri yok")));
        return holder;
    }
    const QStringList headers{QStringLiteral("Satır"), QStringLiteral("Apartman Adı"), QStringLiteral("Müşteri"),
                              QStringLiteral("Telefon"), QStringLiteral("Durak"), QStringLiteral("Fiyat"),
                              QStringLiteral("Sözleşme Tarihleri"), QStringLiteral("Teknik Özellikler"),
                              QStringLiteral("Durum")};
    // The table shows at most ten rows, while the count above it covers them all: with 37 records
    // the label says 37 and the table holds 10.
    const int rows = int(std::min<qsizetype>(10, p.previewData.size()));
    auto* table = new QTableWidget(rows, int(headers.size()));
    table->setObjectName(QStringLiteral("importPreviewTable"));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideRight);
    for (int r = 0; r < rows; ++r) {
        const PreviewRowData& d = p.previewData[r];
        const ExcelRow& x = d.excelRow;
        // The cells must follow the order of the headers, since the widths and the status styling
        // below address columns by number. Row index 0 is shown as 2, and an unknown stop count as
        // N/A instead of its marker value.
        const QStringList cells{QString::number(d.rowIndex + 2), bulkScreenCut(x.buildingName, 20),
                                bulkScreenCut(x.managerName, 15), x.phone,
                                x.numberOfStops == kImportUnknown ? QStringLiteral("N/A") : QString::number(x.numberOfStops),
                                QStringLiteral("₺") + QString::number(x.unitPrice, 'f', 2), x.combinedContractDates(),
                                x.combinedTechnicalSpecs(),
                                d.hasErrors ? QStringLiteral("Hata") : d.hasWarnings ? QStringLiteral("Uyarı")
                                                                                     : QStringLiteral("OK")};
        // Errors outrank warnings, so a row with both is tinted and labelled as an error. The
        // status text and icon use the same precedence.
        const QColor tint = d.hasErrors ? QColor(255, 235, 238) : d.hasWarnings ? QColor(255, 243, 224) : QColor(Qt::white);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(tint);
            item->setToolTip(cells[c]);
            // Column 8 is the status column, the only one with its own text color and icon.
            if (c == 8) {
                const QColor tone = d.hasErrors ? AppColors::error : d.hasWarnings ? AppColors::warning : AppColors::success;
                item->setForeground(tone);
                item->setIcon(AppIcons::icon(d.hasErrors     ? QStringLiteral("error")
                                             : d.hasWarnings ? QStringLiteral("warning")
                                                             : QStringLiteral("check_circle"),
                                             tone, 16));
            }
            // The table takes ownership of the item.
            table->setItem(r, c, item);
        }
    }
    table->setColumnWidth(6, 120);
    table->setColumnWidth(7, 150);
    // Columns 6 and 7 are left out because they hold the long combined texts: they keep a fixed
    // width and wrap instead of stretching the table.
    for (int c : {0, 1, 2, 3, 4, 5, 8})
        table->resizeColumnToContents(c);
    table->setColumnWidth(6, 120);
    table->setColumnWidth(7, 150);
    // Row heights depend on how the text wraps, so they are measured after the column widths are
    // set.
    table->resizeRowsToContents();
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table has no vertical scroll bar, so it must be tall enough for everything: header, a
    // small margin, room for the horizontal bar and each row. The heights are read after the rows
    // were resized.
    int height = table->horizontalHeader()->height() + 4 + table->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < rows; ++r)
        height += table->rowHeight(r);
    table->setFixedHeight(height);
    column->addWidget(table);
    return holder;
}

// Takes the path by value, so the coroutine keeps its own copy while it is suspended.
OwnedTask<void> ExcelBulkImportScreen::readPreview(QString path)
{
    EnhancedImportPreview preview = co_await m_service->generatePreview(path);
    // The old preview stays in place until the new one is complete. It has to be stored before
    // rebuild(), which draws from m_preview, and the log line reads the member because the local
    // has been moved from.
    m_preview = std::move(preview);
    rebuild();
    Logger::info(QStringLiteral("Preview generated: %1 records").arg(m_preview->totalRecords));
}
