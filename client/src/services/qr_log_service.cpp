/*
 * Writes one multi-line Turkish log message per scan attempt and keeps a logging failure away from
 * the caller.
 */
#include "services/qr_log_service.h"

#include "enums/enum_names.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QDateTime>

QCoro::Task<void> QRLogService::logScanAttempt(bool success, User user, std::optional<QString> errorMessage)
{
    try {
        Logger::info(QStringLiteral("QR Tarama Girişimi:\n  Kullanıcı: %1 (%2)\n  Başarılı: %3\n  Hata: %4\n"
                                    "  Konum Doğrulama: Yapılmadı\n  Mesafe: Bilinmiyor\n  Tarih: %5")
                         .arg(user.name, enumTextForm(user.role), success ? QStringLiteral("true") : QStringLiteral("false"),
                              errorMessage.value_or(QStringLiteral("Yok")),
                              DateTimeUtils::toIso(FirmTime::now())));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR log hatası: ") + Logger::errorText(e));
    }
    // The only coroutine keyword in the body: without it this would be a plain function that has
    // to return a Task object itself.
    co_return;
}
