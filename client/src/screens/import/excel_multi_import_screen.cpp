#include "screens/import/excel_multi_import_screen.h"

#include "components/busy_button.h"
#include "components/flow_layout.h"
#include "components/icon_widgets.h"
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

// The name after the last backslash: a path written with forward slashes shows whole.
QString multiScreenFileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString multiScreenFlag(const std::optional<bool>& f)
{
    return !f ? QStringLiteral("Bilinmiyor") : *f ? QStringLiteral("Var") : QStringLiteral("Yok");
}

QWidget* multiScreenDetail(const QString& icon, const QString& label, const QString& value)
{
    auto* box = new QWidget;
    box->setFixedWidth(150);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new IconView(icon, AppColors::textSecondary, 14));
    QLabel* text = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(label + QStringLiteral(": ") + value);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

} // namespace

ExcelMultiImportScreen::ExcelMultiImportScreen(const ScreenContext& context, QWidget* parent)
    : ImportScreenBase(context, QStringLiteral("Excel Toplu Import (Çoklu Asansör)"),
                       QStringLiteral("Birden fazla asansörü olan yapıları Excel dosyasından toplu olarak sisteme aktarın."),
                       QStringLiteral("Excel Çok Asansörlü Yapı Aktarımı"), std::nullopt,
                       {fileSlot, errorSlot, progressSlot, previewSlot, resultSlot}, parent)
{
    setObjectName(QStringLiteral("excelMultiImportScreen"));
    if (allowed())
        rebuild();
}

void ExcelMultiImportScreen::resetState()
{
    m_selectedFile.reset();
    m_preview.reset();
    m_importProgress.reset();
    m_importResult.reset();
    m_errorMessage.reset();
    m_expandedBuildingIndex = -1;
    rebuild();
}

void ExcelMultiImportScreen::toggleBuilding(int index)
{
    m_expandedBuildingIndex = m_expandedBuildingIndex == index ? -1 : index;
    rebuild();
}

void ExcelMultiImportScreen::rebuild()
{
    if (!allowed())
        return;
    ImportSections::FileCardState file;
    file.prompt = QStringLiteral("Çoklu asansör Excel dosyasını seçin");
    if (m_selectedFile)
        file.fileName = multiScreenFileName(*m_selectedFile);
    file.loading = m_isLoading;
    file.importing = m_isImporting;
    setSection(fileSlot, ImportSections::fileCard(file, [this] { QCoro::connect(selectExcelFile(), this, [] {}); }));
    setSection(errorSlot, m_errorMessage ? ImportSections::errorBox(*m_errorMessage) : nullptr);
    showProgress();
    setSection(previewSlot, m_preview ? buildPreviewSection() : nullptr);
    setSection(resultSlot,
               m_importResult ? ImportSections::resultCard(*m_importResult, 10, [this] { resetState(); }) : nullptr);
}

void ExcelMultiImportScreen::showProgress()
{
    setSection(progressSlot, m_importProgress ? ImportSections::progressCard(*m_importProgress) : nullptr);
}

QWidget* ExcelMultiImportScreen::buildPreviewSection()
{
    const MultiImportPreview& p = *m_preview;
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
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
    if (p.hasErrors() || p.hasWarnings())
        column->addWidget(buildValidationSummary());
    if (QWidget* customers = buildCustomerSummarySection())
        column->addWidget(customers);
    if (!p.hasErrors()) {
        column->addWidget(ImportSections::importButton(m_isImporting, true, QStringLiteral("Import Ediliyor..."),
                                                       [this] { QCoro::connect(executeImport(), this, [] {}); }));
        column->addWidget(buildBuildingsList());
    }
    return holder;
}

QWidget* ExcelMultiImportScreen::buildValidationSummary()
{
    const MultiImportPreview& p = *m_preview;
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
    QList<QPair<QString, QList<int>>> groups;
    for (int i = 0; i < p.buildings.size(); ++i) {
        const QString key = BulkImportService::phoneKey(p.buildings[i].phone);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (it == groups.end())
            groups.append({key, {i}});
        else
            it->second.append(i);
    }
    QList<QPair<QString, QList<int>>> shown;
    for (const auto& g : groups)
        if (p.customerInfo.contains(g.first) || g.second.size() > 1)
            shown.append(g);
    if (shown.isEmpty())
        return nullptr;
    QVBoxLayout* body = nullptr;
    QFrame* card = ImportSections::card(QStringLiteral("people"), QStringLiteral("Önemli Müşteri Bilgileri"), &body);
    for (int i = 0; i < std::min<qsizetype>(10, shown.size()); ++i) {
        const auto& [phone, members] = shown[i];
        const BuildingPreview& first = p.buildings[members.first()];
        const auto info = p.customerInfo.find(phone);
        ImportSections::CustomerEntry entry;
        entry.name = first.managerName;
        entry.registered = info != p.customerInfo.end();
        entry.multiple = members.size() > 1;
        entry.phoneLine = QStringLiteral("%1 - %2 yapı (Excel'de)").arg(first.phone).arg(members.size());
        if (entry.registered)
            entry.systemLine = ImportSections::systemLine(*info);
        body->addWidget(ImportSections::customerEntry(entry));
    }
    if (shown.size() > 10)
        body->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary)
                            .label(QStringLiteral("... ve %1 kayıtlı/çok yapılı müşteri daha").arg(shown.size() - 10)));
    return card;
}

QWidget* ExcelMultiImportScreen::buildBuildingsList()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = ImportSections::card(QStringLiteral("business"), QStringLiteral("Yapılar ve Asansörler"), &body);
    for (int i = 0; i < m_preview->buildings.size(); ++i)
        body->addWidget(buildBuildingCard(i));
    return card;
}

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
    connect(toggle, &QToolButton::clicked, this, [this, index] { toggleBuilding(index); });
    head->addWidget(toggle);
    box->addLayout(head);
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
        flow->addWidget(multiScreenDetail(QStringLiteral("stairs"), QStringLiteral("Durak"),
                                          e.floorsServed == kImportUnknown ? QStringLiteral("Bilinmiyor")
                                                                           : QString::number(e.floorsServed)));
        flow->addWidget(multiScreenDetail(QStringLiteral("payments"), QStringLiteral("Aylık Ücret"),
                                          QString::number(e.monthlyFee, 'f', 2) + QStringLiteral(" ₺")));
        inner->addLayout(flow);
        for (const QString& error : e.errors)
            inner->addWidget(AppTypography::bodySmall().withColor(AppColors::error).label(error));
        for (const QString& warning : e.warnings)
            inner->addWidget(AppTypography::bodySmall().withColor(AppColors::warning).label(warning));
        box->addWidget(elevator);
    }
    return frame;
}

OwnedTask<void> ExcelMultiImportScreen::selectExcelFile()
{
    QPointer<ExcelMultiImportScreen> self(this);
    m_isLoading = true;
    m_errorMessage.reset();
    m_preview.reset();
    rebuild();
    try {
        const std::optional<QString> path = co_await chooseWorkbook();
        if (!self)
            co_return;
        if (path) {
            m_selectedFile = *path;
            Logger::info(QStringLiteral("Excel file selected for multi-import: ") + *path);
            co_await generatePreview();
            if (!self)
                co_return;
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        Logger::error(QStringLiteral("Error selecting Excel file"), e);
        m_errorMessage = QStringLiteral("Dosya seçimi sırasında hata oluştu: ") + Logger::errorText(e);
    }
    m_isLoading = false;
    rebuild();
}

OwnedTask<void> ExcelMultiImportScreen::generatePreview()
{
    if (!m_selectedFile || !m_service)
        co_return;
    QPointer<ExcelMultiImportScreen> self(this);
    m_isLoading = true;
    m_errorMessage.reset();
    rebuild();
    try {
        const QString file = *m_selectedFile;
        MultiImportPreview preview = co_await m_service->generateMultiPreview(file);
        if (!self)
            co_return;
        m_preview = std::move(preview);
        m_expandedBuildingIndex = -1;
        Logger::info(QStringLiteral("Multi-import preview generated: %1 buildings, %2 elevators")
                         .arg(m_preview->totalBuildings)
                         .arg(m_preview->totalElevators));
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        Logger::error(QStringLiteral("Error generating preview"), e);
        m_errorMessage = QStringLiteral("Preview oluşturma hatası: ") + Logger::errorText(e);
    }
    m_isLoading = false;
    rebuild();
}

OwnedTask<void> ExcelMultiImportScreen::executeImport()
{
    if (!m_selectedFile || !m_preview || m_isImporting || !m_service)
        co_return;
    QPointer<ExcelMultiImportScreen> self(this);
    m_isImporting = true;
    m_errorMessage.reset();
    m_importProgress.reset();
    m_importResult.reset();
    rebuild();
    try {
        // named, not a temporary of the awaited call: the compiler mishandles those
        const BulkImportService::ProgressCallback onProgress = [self](const ImportProgress& report) {
            if (!self)
                return;
            self->m_importProgress = report;
            self->showProgress();
        };
        const QString path = *m_selectedFile;
        ImportResult result = co_await m_service->executeMultiImport(path, onProgress);
        if (!self)
            co_return;
        m_importResult = std::move(result);
        m_importProgress.reset();
        m_isImporting = false;
        rebuild();
        if (m_importResult->success) {
            Logger::info(QStringLiteral("Multi-import completed successfully: %1 records")
                             .arg(m_importResult->processedRecords));
            showSuccessDialog();
        } else {
            Logger::error(QStringLiteral("Multi-import failed: ") + m_importResult->errors.join(QStringLiteral(", ")));
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        Logger::error(QStringLiteral("Error executing multi-import"), e);
        m_errorMessage = QStringLiteral("Import hatası: ") + Logger::errorText(e);
    }
    m_isImporting = false;
    rebuild();
}

void ExcelMultiImportScreen::showSuccessDialog()
{
    QPointer<ExcelMultiImportScreen> self(this);
    ImportSections::showSuccessDialog(this, *m_importResult,
                                      {QStringLiteral("%1 asansör oluşturuldu.").arg(m_importResult->createdElevators)},
                                      [self] {
                                          if (self)
                                              self->resetState();
                                      });
}
