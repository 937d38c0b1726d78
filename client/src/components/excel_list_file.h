#pragma once

#include "documents/document_assets.h"
#include "documents/excel_export.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class Screen;

// A list's Excel file as its screen gathers it.
struct ExcelListFile {
    ExcelExport::Rows rows;
    QString fileStem;
    QStringList headers;
};

// Waits for the gathered file, writes it into the export folder and tells the
// outcome on the screen: "Excel dosyası başarıyla oluşturuldu", or the error
// after `errorLead` (logged as an export error). A failed gathering is told the
// same way; nothing is told once the screen is gone.
OwnedTask<void> writeExcelList(Screen* screen, QCoro::Task<ExcelListFile> file, ExportEnvironment env, QString errorLead);
