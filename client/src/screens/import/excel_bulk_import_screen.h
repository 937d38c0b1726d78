#pragma once

#include "models/import_models.h"
#include "screens/import/import_screen_base.h"
#include "utils/owned_task.h"

// The single-elevator Excel import: choose a workbook, read its preview in
// the summary or the table view, import it, follow the progress and read the
// outcome. On the desktop it keeps its view mode and scroll offset.
class ExcelBulkImportScreen : public ImportScreenBase {
    Q_OBJECT
public:
    explicit ExcelBulkImportScreen(const ScreenContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    bool isImporting() const { return m_isImporting; }
    bool showTabularView() const { return m_showTabularView; }
    const std::optional<EnhancedImportPreview>& preview() const { return m_preview; }
    const std::optional<ImportResult>& importResult() const { return m_importResult; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    OwnedTask<void> selectExcelFile();
    OwnedTask<void> generatePreview();
    OwnedTask<void> executeImport();
    void setShowTabularView(bool on);
    void resetState();

    // scroll_position and show_tabular_view (the desktop saves them on leaving)
    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void rebuild();
    void showProgress();
    QWidget* buildPreviewSection();
    QWidget* buildSummaryPreview();
    QWidget* buildTabularPreview();
    QWidget* buildValidationSummary();
    QWidget* buildCustomerSummarySection();
    void showSuccessDialog();

    std::optional<QString> m_selectedFile;
    std::optional<EnhancedImportPreview> m_preview;
    std::optional<ImportProgress> m_importProgress;
    std::optional<ImportResult> m_importResult;
    bool m_isLoading = false;
    bool m_isImporting = false;
    std::optional<QString> m_errorMessage;
    bool m_showTabularView = false;
};
