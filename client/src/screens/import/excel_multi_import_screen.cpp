/*
 * Draws the preview of a workbook whose buildings carry several elevators, and supplies the hooks
 * that ImportScreenBase calls while it runs the file choice, the preview and the import. The base
 * awaits readPreview, which fills m_preview, then redraws; buildPreviewSection turns that state
 * into counters, messages, repeat customers and building cards. The builders read m_preview
 * without checking it, so they rely on the base calling them only while hasPreview is true. One
 * index, m_expandedBuildingIndex, holds the open card and has to be reset whenever the preview
 * changes.
 */
#include "screens/import/excel_multi_import_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "screens/import/import_sections.h"
#include "services/bulk_import_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Keeps three cases apart: an empty optional reads as unknown, while a stored false reads as
// absent. Testing the optional itself first is what stops a missing value from being dereferenced.
QString multiScreenFlag(const std::optional<bool>& f)
{
    return !f ? QStringLiteral("Bilinmiyor") : *f ? QStringLiteral("Var") : QStringLiteral("Yok");
}

// Builds one icon and "label: value" cell for the flow inside an elevator box. The fixed width
// makes the cells line up in columns when the flow wraps, and the word wrap lets a long value grow
// downwards instead of being cut off.
QWidget* multiScreenDetail(const QString& icon, const QString& label, const QString& value)
{
    auto* box = new QWidget;
    box->setFixedWidth(150);
    auto* row = Box::row(box, {0, 0, 0, 0}, 4);
    row->addWidget(new IconView(icon, AppColors::textSecondary, 14));
    QLabel* text = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(label + QStringLiteral(": ") + value);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

} // namespace

// The order list puts progress above the preview, so a running import shows without scrolling past
// the buildings. clearResultOnChoose stays false here: the card of the last outcome remains while
// another workbook is chosen, until the next import starts or resetState runs.
ExcelMultiImportScreen::ExcelMultiImportScreen(const ScreenContext& context, QWidget* parent)
    : ImportScreenBase(
          context,
          {.title = QStringLiteral("Excel Toplu Import (Çoklu Asansör)"),
           .subtitle = QStringLiteral("Birden fazla asansörü olan yapıları Excel dosyasından toplu olarak sisteme aktarın."),
           .pageTitle = QStringLiteral("Excel Çok Asansörlü Yapı Aktarımı"),
           .order = {fileSlot, errorSlot, progressSlot, previewSlot, resultSlot},
           .prompt = QStringLiteral("Çoklu asansör Excel dosyasını seçin"),
           // the name after the last backslash: a path written with forward slashes shows whole
           .pathSeparator = QLatin1Char('\\'),
           .resultErrorLimit = 10,
           .idleBeforeOutcome = true,
           .elevatorsLine = true,
           .run = &BulkImportService::executeMultiImport,
           .chosenLog = QStringLiteral("Excel file selected for multi-import: "),
           .runLog = QStringLiteral("Multi-import")},
          parent)
{
    setObjectName(QStringLiteral("excelMultiImportScreen"));
    // The first draw happens here and not in the base constructor, because section calls
    // hasPreview and buildPreviewSection, which are pure virtual there and reach this class only
    // once the base part is complete.
    if (allowed())
        rebuild();
}

void ExcelMultiImportScreen::resetState()
{
    // Has to come before the base call, which ends in a redraw; the index is then already cleared
    // when the sections are built.
    m_expandedBuildingIndex = -1;
    ImportScreenBase::resetState();
}

void ExcelMultiImportScreen::toggleBuilding(int index)
{
    // At most one card is open at a time. With card 2 open, a click on 2 gives -1 and closes it,
    // while a click on 0 gives 0, which closes 2 and opens 0 in the same redraw.
    m_expandedBuildingIndex = m_expandedBuildingIndex == index ? -1 : index;
    rebuild();
}

QWidget* ExcelMultiImportScreen::buildPreviewSection()
{
    const MultiImportPreview& p = *m_preview;
    auto* holder = new QWidget;
    auto* column = Box::column(holder, {0, 0, 0, 0}, 16);
    QVBoxLayout* body = nullptr;
    QFrame* card = ImportSections::card(QStringLiteral("preview"), QStringLiteral("Çoklu Asansör Preview"), &body);
    auto* counters = new QHBoxLayout;
    counters->addWidget(ImportSections::statCard(QStringLiteral("list_alt"), QString::number(p.totalRows),
                                                 QStringLiteral("Toplam Satır"), AppColors::info));
    counters->addWidget(ImportSections::statCard(QStringLiteral("business"), QString::number(p.totalBuildings),
                                                 QStringLiteral("Yapı"), AppColors::success));
    counters->addWidget(ImportSections::statCard(QStringLiteral("elevator"), QString::number(p.totalElevators),
                                                 QStringLiteral("Asansör"), AppColors::primary));
    counters->addWidget(ImportSections::statCard(QStringLiteral("apartment"), QString::number(p.totalBlocks),
                                                 QStringLiteral("Blok"), AppColors::warning));
    body->addLayout(counters);
    column->addWidget(card);
    // Errors and warnings share one box, so it is added once even when both are present;
    // buildValidationSummary decides which of the two it shows.
    if (p.hasErrors() || p.hasWarnings())
        column->addWidget(buildValidationSummary());
    // The customer section may be null, and a null widget must not be added to the layout.
    if (QWidget* customers = buildCustomerSummarySection())
        column->addWidget(customers);
    // A preview with errors gets neither the import button nor the building cards, leaving the
    // counters, the messages and the customers. Warnings alone hold nothing back: the button and
    // the list appear below them.
    if (!p.hasErrors()) {
        // The click starts the import coroutine and ties its completion to this screen. The empty
        // continuation suffices because executeImport redraws and reports failures itself.
        column->addWidget(ImportSections::importButton(isImporting(), true, QStringLiteral("Import Ediliyor..."),
                                                       [this] { QCoro::connect(executeImport(), this, [] {}); }));
        column->addWidget(buildBuildingsList());
    }
    return holder;
}

QWidget* ExcelMultiImportScreen::buildValidationSummary()
{
    const MultiImportPreview& p = *m_preview;
    // Errors take precedence over warnings. With 2 errors and 3 warnings the box is red and lists
    // the errors; the warnings come up only once a preview has no errors left.
    const bool critical = p.hasErrors();
    const QColor tone = critical ? AppColors::error : AppColors::warning;
    QVBoxLayout* box = nullptr;
    QFrame* frame = ImportSections::tintedBox(tone, &box);
    frame->setProperty("importCritical", critical);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(critical ? QStringLiteral("error") : QStringLiteral("warning"), tone, 22));
    head->addWidget(AppTypography::titleMedium().withColor(tone)
                        .label(critical ? QStringLiteral("Kritik Hatalar Var") : QStringLiteral("Uyarılar Var")));
    head->addStretch(1);
    box->addLayout(head);
    if (critical) {
        box->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary)
                           .label(QStringLiteral("Import işlemi başlatılamaz. Lütfen hataları düzeltin:")));
        ImportSections::addBullets(box, p.errors, 5, QStringLiteral("hata"), tone);
    } else {
        box->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QStringLiteral("Uyarılar:")));
        ImportSections::addBullets(box, p.warnings, 5, QStringLiteral("uyarı"), tone);
    }
    return frame;
}

QWidget* ExcelMultiImportScreen::buildCustomerSummarySection()
{
    const MultiImportPreview& p = *m_preview;
    // Groups building indexes by normalised phone, in the order the phones first appear. Rows with
    // the keys A, B, A give (A: 0, 2) and (B: 1). A list with a linear search keeps that order,
    // which a map sorted by key would lose.
    QList<QPair<QString, QList<int>>> groups;
    for (int i = 0; i < p.buildings.size(); ++i) {
        const QString key = BulkImportService::phoneKey(p.buildings[i].phone);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (it == groups.end())
            groups.append({key, {i}});
        else
            it->second.append(i);
    }
    QList<ImportSections::CustomerEntry> entries;
    for (const auto& [phone, members] : groups) {
        // customerInfo is searched with the phoneKey form, so its keys must be built by the same
        // function. A key made differently would show a registered customer as unknown.
        const auto info = p.customerInfo.find(phone);
        ImportSections::CustomerEntry entry;
        entry.registered = info != p.customerInfo.end();
        entry.multiple = members.size() > 1;
        // Only customers worth pointing out get an entry: those already in the system, and those
        // with two or more buildings in the workbook. A new customer with a single building is
        // skipped.
        if (!entry.registered && !entry.multiple)
            continue;
        // A group is created with its first index already in it, so first() has an element to
        // return. The name and phone come from that building, even if later rows of the group
        // spell them differently.
        const BuildingPreview& first = p.buildings[members.first()];
        entry.name = first.managerName;
        // Shows the phone as the row has it, not the key used for grouping. The count covers this
        // workbook only; what the system already holds goes into systemLine.
        entry.phoneLine = QStringLiteral("%1 - %2 yapı (Excel'de)").arg(first.phone).arg(members.size());
        if (entry.registered)
            entry.systemLine = ImportSections::systemLine(*info);
        entries.append(entry);
    }
    return ImportSections::customerCard(entries);
}

QWidget* ExcelMultiImportScreen::buildBuildingsList()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = ImportSections::card(QStringLiteral("business"), QStringLiteral("Yapılar ve Asansörler"), &body);
    for (int i = 0; i < m_preview->buildings.size(); ++i)
        body->addWidget(buildBuildingCard(i));
    return card;
}

// The index must lie within m_preview->buildings. It also serves as the card's identity for the
// toggle, so it has to be the position in that list and not a position among the cards drawn open.
QWidget* ExcelMultiImportScreen::buildBuildingCard(int index)
{
    const BuildingPreview& b = m_preview->buildings[index];
    const bool expanded = m_expandedBuildingIndex == index;
    QVBoxLayout* box = nullptr;
    QFrame* frame = ImportSections::tintedBox(AppColors::textSecondary, &box, 8);
    frame->setProperty("importBuilding", b.buildingName);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("business"), AppColors::primary, 24));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(b.buildingName));
    lines->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary)
                         .label(QStringLiteral("%1 asansör - %2").arg(b.elevatorCount).arg(b.district)));
    if (b.customerInfo) {
        auto* known = new QHBoxLayout;
        known->addWidget(new IconView(QStringLiteral("person"), AppColors::success, 14));
        known->addWidget(AppTypography::bodySmall().withColor(AppColors::success)
                             .label(QStringLiteral("Kayıtlı Müşteri (%1 yapı)").arg(b.customerInfo->buildingCount)));
        known->addStretch(1);
        lines->addLayout(known);
    }
    head->addLayout(lines, 1);
    auto* toggle = new IconButton(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                  AppColors::textSecondary, expanded ? QStringLiteral("Kapat") : QStringLiteral("Aç"));
    toggle->setObjectName(QStringLiteral("importBuildingToggle"));
    // Captures the index by value and not the building: the click redraws the cards, and a
    // reference to the local data would not outlive this call.
    connect(toggle, &QToolButton::clicked, this, [this, index] { toggleBuilding(index); });
    head->addWidget(toggle);
    box->addLayout(head);
    // A closed card ends with its header. The customer details and elevator boxes below are built
    // only for the open one, which keeps the widget count low for a long workbook.
    if (!expanded)
        return frame;
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
    box->addWidget(divider);
    if (b.customerInfo) {
        QVBoxLayout* known = nullptr;
        QFrame* existing = ImportSections::tintedBox(AppColors::success, &known, 14);
        known->addWidget(AppTypography::titleSmall().withColor(AppColors::success).label(QStringLiteral("Mevcut Müşteri")));
        known->addWidget(AppTypography::bodySmall().withColor(AppColors::textPrimary)
                             .label(QStringLiteral("Toplam %1 yapısı var").arg(b.customerInfo->buildingCount)));
        const QStringList& names = b.customerInfo->existingBuildings;
        if (!names.isEmpty()) {
            // Lists at most three names. Five buildings give the first three followed by "...",
            // exactly three give no dots, and mid copes with a shorter list.
            QString shown = names.mid(0, 3).join(QStringLiteral(", "));
            if (names.size() > 3)
                shown += QStringLiteral("...");
            QLabel* list = AppTypography::bodySmall().withColor(AppColors::textPrimary)
                               .label(QStringLiteral("Mevcut Yapılar: ") + shown);
            list->setWordWrap(true);
            known->addWidget(list);
        }
        box->addWidget(existing);
    }
    for (const ElevatorPreview& e : b.elevators) {
        QVBoxLayout* inner = nullptr;
        QFrame* elevator = ImportSections::tintedBox(AppColors::info, &inner, 10);
        auto* title = new QHBoxLayout;
        title->addWidget(new IconView(QStringLiteral("elevator"), AppColors::info, 18));
        title->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary)
                             .label(e.blockName + QStringLiteral(" - ") + e.serialNumber));
        title->addStretch(1);
        inner->addLayout(title);
        auto* flow = new FlowLayout;
        // Capacity and speed arrive as text, so their unknown marker is tested through
        // DisplayUtils and replaced before display. For speed the test also keeps the unit off an
        // unknown value.
        const auto unknown = [](const QString& v) { return DisplayUtils::isUnknownNumericValue(QVariant(v)); };
        flow->addWidget(multiScreenDetail(QStringLiteral("category"), QStringLiteral("Tip"), e.type));
        flow->addWidget(multiScreenDetail(QStringLiteral("branding_watermark"), QStringLiteral("Marka"), e.brand));
        flow->addWidget(multiScreenDetail(QStringLiteral("label"), QStringLiteral("Model"), e.model));
        flow->addWidget(multiScreenDetail(QStringLiteral("fitness_center"), QStringLiteral("Kapasite"),
                                          unknown(e.capacity) ? QStringLiteral("Bilinmiyor") : e.capacity));
        flow->addWidget(multiScreenDetail(QStringLiteral("speed"), QStringLiteral("Hız"),
                                          unknown(e.speed) ? QStringLiteral("Bilinmiyor") : e.speed + QStringLiteral(" m/s")));
        flow->addWidget(multiScreenDetail(QStringLiteral("straighten"), QStringLiteral("Halat"), e.ropeSize));
        flow->addWidget(multiScreenDetail(QStringLiteral("settings"), QStringLiteral("Dişli"), multiScreenFlag(e.hasGear)));
        flow->addWidget(multiScreenDetail(QStringLiteral("bolt"), QStringLiteral("Mot"), multiScreenFlag(e.hasMotor)));
        // The floor count is an integer with kImportUnknown as its marker, which has to be caught
        // before the conversion or it would appear as a real number of stops.
        flow->addWidget(multiScreenDetail(QStringLiteral("stairs"), QStringLiteral("Durak"),
                                          e.floorsServed == kImportUnknown ? QStringLiteral("Bilinmiyor")
                                                                           : QString::number(e.floorsServed)));
        // Fixed notation with two decimals: a fee of 1500 shows as "1500.00 ₺". QString::number
        // ignores the locale, so the separator is a point and thousands are not grouped.
        flow->addWidget(multiScreenDetail(QStringLiteral("payments"), QStringLiteral("Aylık Ücret"),
                                          QString::number(e.monthlyFee, 'f', 2) + QStringLiteral(" ₺")));
        inner->addLayout(flow);
        // Messages belonging to one elevator stand inside its own box, errors before warnings,
        // unlike the summary at the top, which covers the whole workbook.
        for (const QString& error : e.errors)
            inner->addWidget(AppTypography::bodySmall().withColor(AppColors::error).label(error));
        for (const QString& warning : e.warnings)
            inner->addWidget(AppTypography::bodySmall().withColor(AppColors::warning).label(warning));
        box->addWidget(elevator);
    }
    return frame;
}

OwnedTask<void> ExcelMultiImportScreen::readPreview(QString path)
{
    // The result goes into a local first, so m_preview is assigned only after the read has
    // succeeded. A failure leaves this function as an exception, which generatePreview catches and
    // turns into the error text. The redraw is also left to generatePreview.
    MultiImportPreview preview = co_await m_service->generateMultiPreview(path);
    m_preview = std::move(preview);
    // The old index referred to the previous building list; kept, it would open an unrelated card
    // of the new workbook.
    m_expandedBuildingIndex = -1;
    Logger::info(QStringLiteral("Multi-import preview generated: %1 buildings, %2 elevators")
                     .arg(m_preview->totalBuildings)
                     .arg(m_preview->totalElevators));
}
