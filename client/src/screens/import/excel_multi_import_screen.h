#pragma once

#include "models/import_models.h"
#include "screens/import/import_screen_base.h"

// The multi-elevator Excel import: one building a row, its elevators in list
// cells. Choose a workbook, read the buildings with their elevators, import
// them in one request, read the outcome. Keeps no view state.
class ExcelMultiImportScreen : public ImportScreenBase {
    Q_OBJECT
public:
    explicit ExcelMultiImportScreen(const ScreenContext& context, QWidget* parent = nullptr);

    int expandedBuildingIndex() const { return m_expandedBuildingIndex; }
    const std::optional<MultiImportPreview>& preview() const { return m_preview; }

    void toggleBuilding(int index);
    void resetState() override;

protected:
    bool hasPreview() const override { return m_preview.has_value(); }
    void dropPreview() override { m_preview.reset(); }
    OwnedTask<void> readPreview(QString path) override;
    QWidget* buildPreviewSection() override;

private:
    QWidget* buildValidationSummary();
    QWidget* buildCustomerSummarySection();
    QWidget* buildBuildingsList();
    QWidget* buildBuildingCard(int index);

    std::optional<MultiImportPreview> m_preview;
    int m_expandedBuildingIndex = -1;
};
