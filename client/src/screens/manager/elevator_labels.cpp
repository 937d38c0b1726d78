/*
 * Turns a list of elevators into a job of texts and callbacks that the label export runs by index;
 * a label or payload is made when its callback is called, not here.
 */
#include "screens/manager/elevator_labels.h"

#include "providers/lists/elevator_list_store.h"
#include "services/qr_service.h"
#include "utils/display_utils.h"

#include <utility>

namespace {

// The payload of one label, asked while the labels are made.
QCoro::Task<QString> payloadOf(QRService* qr, Elevator elevator) { co_return co_await qr->generateQRData(std::move(elevator)); }

} // namespace

QrLabelJob elevatorLabels(const QList<Elevator>& elevators, QRService* qr, const QDateTime& now)
{
    // The callbacks keep their own copy of the list, because they run after this function has
    // returned. `qr` is held as a plain pointer and must outlive the job.
    return {.count = static_cast<int>(elevators.size()),
            .emptyText = QStringLiteral("QR kodu oluşturulacak asansör bulunamadı"),
            .confirm = {.title = QStringLiteral("Çok Sayıda Asansör"),
                        .text = QStringLiteral("%1 asansör için QR kod oluşturulacak. Bu işlem birkaç dakika sürebilir. "
                                               "Devam etmek istiyor musunuz?"),
                        .yes = QStringLiteral("Devam Et")},
            .label = [elevators](int i) {
                // `i` must lie in 0 to count - 1; the range is not checked here.
                const Elevator& e = elevators[i];
                // An empty code counts as none: code "" with id "e7" prints e7.
                return QrLabelPdf::Page{.name = e.name,
                                        .code = e.elevatorCode && !e.elevatorCode->isEmpty() ? *e.elevatorCode : e.id,
                                        .serialNumber = DisplayUtils::getDisplayValue(e.serialNumber),
                                        .buildingName = e.buildingName};
            },
            .payload = [elevators, qr](int i) { return payloadOf(qr, elevators[i]); },
            .failureLog = [elevators](int i) { return QStringLiteral("QR kod oluşturma hatası - Asansör: ") + elevators[i].name; },
            .failureText = &ElevatorListStore::failureText,
            .fileName = QStringLiteral("Asansor_QR_Kodlari_") + now.toString(QStringLiteral("dd_MM_yyyy_HH_mm"))};
}
