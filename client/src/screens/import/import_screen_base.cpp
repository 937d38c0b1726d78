/*
 * Runs the Excel import from file choice to outcome and draws it as a column of slots. The steps
 * change state fields and then call rebuild, which has section build fresh widgets from those
 * fields, so a section is replaced and not edited. selectExcelFile awaits generatePreview;
 * executeImport starts separately and needs both a file and a preview. Subclasses supply the
 * preview and make the first rebuild call themselves, since the constructor leaves the slots empty
 * for a permitted user.
 */
#include "screens/import/import_screen_base.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/layout_clearing.h"
#include "layouts/page_scaffold.h"
#include "platform/core/file_facilities.h"
#include "screens/import/import_sections.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "components/app_bars.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// The role is read once, here, so a later change of role shows only in a newly built screen.
ImportScreenBase::ImportScreenBase(const ScreenContext& context, Options options, QWidget* parent)
    : Screen(context, parent), m_options(std::move(options)), m_allowed(RoleUtils::hasRole(QStringLiteral("manager")))
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("importContent"));
    content->setStyleSheet(QStringLiteral("#importContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(content, {16, 16, 16, 32}, 16);
    column->addWidget(AppTypography::headlineSmall().withColor(AppColors::textPrimary).label(m_options.title));
    QLabel* line = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(m_options.subtitle);
    line->setWordWrap(true);
    column->addWidget(line);
    // Holders start hidden and are created only for the slots in the order list. A slot left out
    // keeps a null entry in m_slots, which setSection checks.
    for (Slot slot : m_options.order) {
        auto* holder = new QWidget;
        Box::column(holder, {0, 0, 0, 0});
        holder->hide();
        m_slots[slot] = holder;
        column->addWidget(holder);
    }
    // The stretch takes the spare height, keeping the visible sections together at the top.
    column->addStretch(1);
    m_scroll = verticalScrollArea(content, this);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (isDesktop()) {
        layout->addWidget(m_scroll);
    } else {
        CustomAppBar::Options bar;
        bar.title = m_options.pageTitle;
        bar.backgroundColor = m_options.barColor;
        layout->addWidget(new PageScaffold(new CustomAppBar(bar), m_scroll));
    }
    if (!m_allowed) {
        // the backend refuses every import of another role; the screen says so up front
        setSection(errorSlot, [] {
            auto* box = new QLabel(QStringLiteral("Bu işlem için yönetici yetkisi gereklidir"));
            box->setObjectName(QStringLiteral("importNotAllowed"));
            box->setWordWrap(true);
            box->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; padding: 16px; background: white; "
                                              "border-radius: 12px;")
                                   .arg(AppColors::error.name()));
            return box;
        }());
        // Leaves m_service null, which makes generatePreview and executeImport return at once for
        // a user without the role.
        return;
    }
    m_service = &context.service<BulkImportService>();
}

// Takes ownership of the section. If the slot has no holder, the widget is deleted here, as
// nothing else would free it.
void ImportScreenBase::setSection(Slot slot, QWidget* section)
{
    QWidget* holder = m_slots[slot];
    if (!holder) {
        delete section;
        return;
    }
    QLayout* layout = holder->layout();
    clearAtOnce(layout); // a section's own button may be the sender
    if (section) {
        layout->addWidget(section);
        section->show(); // at once, not in the next turn of the event loop
    }
    holder->setVisible(section != nullptr);
}

QCoro::Task<std::optional<QString>> ImportScreenBase::chooseWorkbook()
{
    const QString title = QStringLiteral("Excel Dosyası Seç");
    const QStringList extensions{QStringLiteral("xlsx")};
    const std::optional<QString> chosen = co_await OpenFileDialog::shared().chooseOpenPath(title, extensions);
    co_return chosen;
}

void ImportScreenBase::rebuild()
{
    // Without this return the redraw would replace the role message in the error slot with an
    // empty section, because m_errorMessage is not set for it.
    if (!m_allowed)
        return;
    for (Slot slot : m_options.order)
        setSection(slot, section(slot));
}

QWidget* ImportScreenBase::section(Slot slot)
{
    switch (slot) {
    case fileSlot: {
        ImportSections::FileCardState file;
        file.prompt = m_options.prompt;
        // For "C:\data\a.xlsx" and a backslash the last separator is at 7, so the name starts at
        // 8: "a.xlsx". Without a separator lastIndexOf gives -1, and mid(0) shows the whole path.
        if (m_selectedFile)
            file.fileName = m_selectedFile->mid(m_selectedFile->lastIndexOf(m_options.pathSeparator) + 1);
        file.loading = m_isLoading;
        file.importing = m_isImporting;
        return ImportSections::fileCard(file, [this] { QCoro::connect(selectExcelFile(), this, [] {}); });
    }
    case errorSlot:
        if (!m_errorMessage)
            return nullptr;
        if (!m_options.closableError)
            return ImportSections::errorBox(*m_errorMessage);
        return ImportSections::errorBox(*m_errorMessage, [this] {
            m_errorMessage.reset();
            rebuild();
        });
    case progressSlot:
        return m_importProgress ? ImportSections::progressCard(*m_importProgress) : nullptr;
    case previewSlot:
        return hasPreview() ? buildPreviewSection() : nullptr;
    case resultSlot:
        if (!m_importResult)
            return nullptr;
        // An unset limit falls back to the number of errors, which lists them all.
        return ImportSections::resultCard(*m_importResult,
                                          m_options.resultErrorLimit.value_or(int(m_importResult->errors.size())),
                                          [this] { resetState(); });
    case slotCount:
        break;
    }
    return nullptr;
}

// Redraws one slot only, so frequent reports during an import do not rebuild the preview and its
// cards.
void ImportScreenBase::showProgress()
{
    setSection(progressSlot, section(progressSlot));
}

// Clears the choice and its results but not the busy flags, which belong to the coroutines that
// set them. An override should clear its own state before calling this, as the redraw comes last.
void ImportScreenBase::resetState()
{
    m_selectedFile.reset();
    dropPreview();
    m_importProgress.reset();
    m_importResult.reset();
    m_errorMessage.reset();
    rebuild();
}

OwnedTask<void> ImportScreenBase::selectExcelFile()
{
    m_isLoading = true;
    m_errorMessage.reset();
    // Dropping the preview before the dialog opens keeps executeImport from starting while a new
    // choice is pending.
    dropPreview();
    if (m_options.clearResultOnChoose)
        m_importResult.reset();
    rebuild();
    try {
        const std::optional<QString> path = co_await chooseWorkbook();
        if (path) {
            m_selectedFile = *path;
            if (m_options.redrawOnChosen)
                rebuild();
            Logger::info(m_options.chosenLog + *path);
            // generatePreview catches its own failures, so the handler below mainly serves the
            // dialog and its message speaks of the file selection.
            co_await generatePreview();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error selecting Excel file"), e);
        m_errorMessage = QStringLiteral("Dosya seçimi sırasında hata oluştu: ") + userTextOf(e);
    }
    m_isLoading = false;
    rebuild();
}

OwnedTask<void> ImportScreenBase::generatePreview()
{
    if (!m_selectedFile || !m_service)
        co_return;
    m_isLoading = true;
    m_errorMessage.reset();
    rebuild();
    try {
        // The subclass stores the preview itself; an exception from it ends up as text in the
        // error slot, and the loading flag is still cleared below.
        co_await readPreview(*m_selectedFile);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error generating preview"), e);
        m_errorMessage = QStringLiteral("Önizleme oluşturma hatası: ") + userTextOf(e);
    }
    m_isLoading = false;
    rebuild();
}

OwnedTask<void> ImportScreenBase::executeImport()
{
    // The m_isImporting test turns a second start into a no-op while the first is still waiting
    // for the service.
    if (!m_selectedFile || !hasPreview() || m_isImporting || !m_service)
        co_return;
    m_isImporting = true;
    m_errorMessage.reset();
    m_importProgress.reset();
    m_importResult.reset();
    rebuild();
    try {
        // the service reports after the screen may have gone
        QPointer<ImportScreenBase> self(this);
        // named, not a temporary of the awaited call: the compiler mishandles those
        const BulkImportService::ProgressCallback onProgress = [self](const ImportProgress& report) {
            // A report that arrives after the screen is destroyed finds the pointer null and is
            // dropped.
            if (!self)
                return;
            self->m_importProgress = report;
            self->showProgress();
        };
        const QString path = *m_selectedFile;
        // The member pointer from Options picks the service call, so both kinds of import share
        // this sequence.
        ImportResult result = co_await (m_service->*m_options.run)(path, onProgress);
        m_importResult = std::move(result);
        m_importProgress.reset();
        // Decides whether the redraw below shows the outcome with the controls already idle;
        // otherwise they stay busy until the end of the function.
        if (m_options.idleBeforeOutcome)
            m_isImporting = false;
        rebuild();
        // An unsuccessful result is not an exception: the result card shows its errors, and
        // m_errorMessage stays empty.
        if (m_importResult->success) {
            Logger::info(QStringLiteral("%1 completed successfully: %2 records")
                             .arg(m_options.runLog)
                             .arg(m_importResult->processedRecords));
            showSuccessDialog();
        } else {
            Logger::error(m_options.runLog + QStringLiteral(" failed: ") + m_importResult->errors.join(QStringLiteral(", ")));
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error executing ") + m_options.runLog.toLower(), e);
        m_errorMessage = QStringLiteral("Import hatası: ") + userTextOf(e);
    }
    // Reached after success and failure alike, so an exception cannot leave the screen busy.
    m_isImporting = false;
    rebuild();
}

// Needs m_importResult to be set. Closing may happen after the screen has gone, hence the guarded
// pointer; resetState is virtual, so a subclass clears its own state too.
void ImportScreenBase::showSuccessDialog()
{
    QStringList extra;
    if (m_options.elevatorsLine)
        extra.append(QStringLiteral("%1 asansör oluşturuldu.").arg(m_importResult->createdElevators));
    QPointer<ImportScreenBase> self(this);
    ImportSections::showSuccessDialog(this, *m_importResult, extra, [self] {
        if (self)
            self->resetState();
    });
}
