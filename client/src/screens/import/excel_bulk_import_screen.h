#pragma once

#include "models/import_models.h"
#include "screens/import/import_screen_base.h"

// The single-elevator Excel import: choose a workbook, read its preview in
// the summary or the table view, import it, follow the progress and read the
// outcome. On the desktop it keeps its view mode and scroll offset.
class ExcelBulkImportScreen : public ImportScreenBase {
    Q_OBJECT
public:
    explicit ExcelBulkImportScreen(const ScreenContext& context, QWidget* parent = nullptr);

    bool showTabularView() const { return m_showTabularView; }
    const std::optional<EnhancedImportPreview>& preview() const { return m_preview; }

    void setShowTabularView(bool on);

    // scroll_position and show_tabular_view (the desktop saves them on leaving)
    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    bool hasPreview() const override { return m_preview.has_value(); }
    void dropPreview() override { m_preview.reset(); }
    OwnedTask<void> readPreview(QString path) override;
    QWidget* buildPreviewSection() override;

private:
    QWidget* buildSummaryPreview();
    QWidget* buildTabularPreview();
    QWidget* buildValidationSummary();
    QWidget* buildCustomerSummarySection();

    std::optional<EnhancedImportPreview> m_preview;
    bool m_showTabularView = false;
};
