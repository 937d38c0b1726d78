#pragma once

#include "models/qr_location_event.h"
#include "providers/lists/qr_location_log_store.h"

#include <QDate>

#include <functional>
#include <optional>

class QWidget;

// The QR location log's dialogs, opened over its screen.
namespace QrLocationLogDialogs {

// "Tarih Aralığı Seçin" of the desktop: the start and end rows show the days
// picked so far, from `start` and `end`; "Uygula" hands the picked days to
// `applied`, "İptal" drops them.
void openDateRange(QWidget* screen, std::optional<QDate> start, std::optional<QDate> end,
                   std::function<void(std::optional<QDate> start, std::optional<QDate> end)> applied);

// "Filtreleme Seçenekleri" of the small screen: the dates and the threshold
// of `filters` changed on a copy, which "Uygula" hands to `applied`.
void openFilters(QWidget* screen, const QrLocationLogFilters& filters,
                 std::function<void(const QrLocationLogFilters& chosen)> applied);

// "QR Tarama Detayları" of an event; an invalid one offers "Raporla" (`reported`).
void openEventDetails(QWidget* screen, const QRLocationEvent& event, std::function<void()> reported);

} // namespace QrLocationLogDialogs
