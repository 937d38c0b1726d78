#pragma once

#include "models/import_models.h"
#include "screens/import/import_screen_base.h"
#include "utils/owned_task.h"

// The multi-elevator Excel import: one building a row, its elevators in list
// cells. Choose a workbook, read the buildings with their elevators, import
// them in one request, read the outcome. Keeps no view state.
class ExcelMultiImportScreen : public ImportScreenBase {
    Q_OBJECT
public:
    explicit ExcelMultiImportScreen(const ScreenContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    bool isImporting() const { return m_isImporting; }
    int expandedBuildingIndex() const { return m_expandedBuildingIndex; }
    const std::optional<MultiImportPreview>& preview() const { return m_preview; }
    const std::optional<ImportResult>& importResult() const { return m_importResult; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    OwnedTask<void> selectExcelFile();
    OwnedTask<void> generatePreview();
    OwnedTask<void> executeImport();
    void toggleBuilding(int index);
    void resetState();

private:
    void rebuild();
    void showProgress();
    QWidget* buildPreviewSection();
    QWidget* buildValidationSummary();
    QWidget* buildCustomerSummarySection();
    QWidget* buildBuildingsList();
    QWidget* buildBuildingCard(int index);
    void showSuccessDialog();

    std::optional<QString> m_selectedFile;
    std::optional<MultiImportPreview> m_preview;
    std::optional<ImportProgress> m_importProgress;
    std::optional<ImportResult> m_importResult;
    bool m_isLoading = false;
    bool m_isImporting = false;
    std::optional<QString> m_errorMessage;
    int m_expandedBuildingIndex = -1;
};
