/*
 * Awaits the gathering, then the export, and shows the success or the error on the screen.
 */
#include "components/excel_list_file.h"

#include "layouts/screen.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

OwnedTask<void> writeExcelList(Screen* screen, QCoro::Task<ExcelListFile> file, ExportEnvironment env, QString errorLead)
{
    try {
        const ExcelListFile gathered = co_await std::move(file);
        const ExportOutcome outcome = co_await ExcelExport::exportList(gathered.rows, gathered.fileStem, gathered.headers, env);
        // Throwing sends an error returned in the outcome through the same catch as a failed
        // gathering.
        if (outcome.failed())
            throw AppException(outcome.error);
        screen->showSuccess(QStringLiteral("Excel dosyası başarıyla oluşturuldu"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Excel export hatası"), e);
        screen->showError(errorLead + Logger::errorText(e));
    }
}
