#pragma once

#include "layouts/screen.h"
#include "models/import_models.h"
#include "services/bulk_import_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <optional>

class QScrollArea;

// What the two Excel import screens share: the scrolling column with its
// title, one slot per section (a section without content takes no room), the
// page frame on small screens, the managers-only rule, and the run from the
// file choice through the preview and the import to the outcome. A screen
// holds its own preview and draws it; where the two differ in what they show
// or when they redraw, Options says which.
class ImportScreenBase : public Screen {
    Q_OBJECT
public:
    enum Slot { fileSlot, errorSlot, progressSlot, previewSlot, resultSlot, slotCount };
    using Run = QCoro::Task<ImportResult> (BulkImportService::*)(QString, BulkImportService::ProgressCallback);

    struct Options {
        QString title;
        QString subtitle;
        QString pageTitle; // the small screen's bar
        std::optional<QColor> barColor;
        QList<Slot> order;         // top down; each redraw sets them in this order
        QString prompt;            // the empty file card's line
        QChar pathSeparator;       // the file shows by the name after the last one
        bool closableError = false;          // "Kapat" under a failure
        std::optional<int> resultErrorLimit; // failures the result card lists (none: all)
        bool clearResultOnChoose = false;    // a new choice drops the last outcome
        bool redrawOnChosen = false;         // the chosen name shows while its preview is read
        bool idleBeforeOutcome = false;      // the outcome is drawn with the import no longer busy
        bool elevatorsLine = false;          // the success dialog counts the elevators made
        Run run = nullptr;
        QString chosenLog; // log line before the chosen path
        QString runLog;    // the import's name in the log lines
    };

    ImportScreenBase(const ScreenContext& context, Options options, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return m_scroll; }
    // Whether the signed-in user may import (managers only).
    bool allowed() const { return m_allowed; }

    bool isLoading() const { return m_isLoading; }
    bool isImporting() const { return m_isImporting; }
    const std::optional<ImportResult>& importResult() const { return m_importResult; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    OwnedTask<void> selectExcelFile();
    OwnedTask<void> generatePreview();
    OwnedTask<void> executeImport();
    virtual void resetState();

protected:
    // Redraws every section from the state.
    void rebuild();

    virtual bool hasPreview() const = 0;
    virtual void dropPreview() = 0;
    // Reads the chosen workbook's preview into the screen (a failure throws).
    virtual OwnedTask<void> readPreview(QString path) = 0;
    virtual QWidget* buildPreviewSection() = 0;

    BulkImportService* m_service = nullptr;

private:
    // Replaces a slot's content (none: empty).
    void setSection(Slot slot, QWidget* section);
    QWidget* section(Slot slot);
    void showProgress();
    void showSuccessDialog();
    // The chosen .xlsx file, none when the dialog was cancelled.
    static QCoro::Task<std::optional<QString>> chooseWorkbook();

    const Options m_options;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_slots[slotCount] = {};
    bool m_allowed = false;

    std::optional<QString> m_selectedFile;
    std::optional<ImportProgress> m_importProgress;
    std::optional<ImportResult> m_importResult;
    bool m_isLoading = false;
    bool m_isImporting = false;
    std::optional<QString> m_errorMessage;
};
