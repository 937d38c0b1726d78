/*
 * Decides whether field work may be closed from where the technician stands, and explains each
 * refusal in a dialog. checkWorkLocation() asks in order for the device's location service, the
 * distance limit, the elevator, its building and the distance check, and stops at the first answer
 * that settles the matter. The host may close during any await, so it is held in a QPointer and
 * tested again before a dialog is built; a vanished host means a silent false. The dialogs share
 * workPlaceNotice(), with content from workPlaceColumn() and workPlaceText().
 */
#include "screens/onsite/work_location_check.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/question_dialog.h"
#include "models/building.h"
#include "models/elevator.h"
#include "services/core/backend_errors.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/qr_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "theme/shades.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {


// An invalid colour, the default, leaves the text style's own colour in place.
QLabel* workPlaceText(const QString& text, const QColor& color = QColor(), bool italic = false)
{
    QLabel* label = color.isValid() ? AppTypography::bodyMedium().withColor(color).label(text)
                                    : AppTypography::bodyMedium().label(text);
    label->setWordWrap(true);
    if (italic) {
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
    }
    return label;
}

// One of the check's dialogs, closed with its only button "Tamam".
QCoro::Task<void> workPlaceNotice(QPointer<QWidget> host, QString title, QString icon, QWidget* content,
                                  bool dismissible)
{
    // This function owns `content` until setContent() hands it to the dialog. With the host gone
    // no dialog takes it over, so it is deleted here or it would leak.
    if (!host) {
        delete content;
        co_return;
    }
    auto* dialog = new AppDialog(
        {.title = title, .icon = icon, .iconColor = Shades::red500, .dismissible = dismissible}, host);
    dialog->setObjectName(QStringLiteral("workLocationNotice"));
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    co_await runDialog(dialog);
}

// (no braced lists: they do not survive a coroutine frame with this compiler)
QWidget* workPlaceColumn(QWidget* first, QWidget* second = nullptr)
{
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0});
    column->addWidget(first);
    if (second)
        column->addWidget(second);
    return content;
}

} // namespace

// Every way of not getting a value ends in the default: no configuration service, no entry, an
// entry without "value", or an exception, which is logged and swallowed. A caller therefore needs
// no error handling of its own.
QCoro::Task<int> workLocationLimit(ISystemConfigurationService* configuration)
{
    int limit = QRService::kDefaultMaxDistance;
    try {
        if (configuration) {
            const std::optional<QJsonObject> entry =
                co_await configuration->getSystemConfiguration(QStringLiteral("qr_location_max_distance_meters"));
            if (entry && entry->contains(QStringLiteral("value")))
                limit = qrDistanceLimitOf(entry->value(QStringLiteral("value")));
        }
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Could not load distance limit from settings, using default 1000m: ") +
                        Logger::errorText(e));
    }
    co_return limit;
}

// The parameters are taken by value because the coroutine uses them after its first suspension,
// when the caller's own objects may be gone.
QCoro::Task<bool> checkWorkLocation(QPointer<QWidget> host, WorkLocationCheck check, QString elevatorId,
                                    QString userId)
{
    // Captures `check` by reference, which holds across awaits because the parameter lives in the
    // coroutine frame. It is called only after the host was found alive, so the callback does not
    // run for a page that has closed.
    const auto before = [&check] {
        if (check.beforeDialog)
            check.beforeDialog();
    };
    Logger::info(QStringLiteral("Starting location validation for ") + check.subject);
    if (!(co_await check.maps->isLocationServiceEnabled())) {
        if (!host)
            co_return false;
        before();
        co_await workPlaceNotice(
            host, QStringLiteral("Konum Servisleri Kapalı"), QStringLiteral("location_off"),
            workPlaceColumn(
                workPlaceText(check.purpose + QStringLiteral(" için cihazınızın konum servislerini açmanız gerekiyor.")),
                 workPlaceText(QStringLiteral("Lütfen cihazınızın ayarlarından konum servislerini açın ve tekrar deneyin."),
                               Shades::grey600)),
            false);
        co_return false;
    }
    const int limit = co_await workLocationLimit(check.configuration);
    // Filled in the handler and used after it: C++ forbids co_await inside a catch block, so the
    // dialog for an exception has to open below the try.
    QString failure; // for the log
    QString shown;   // for the technician
    bool noAnswer = false;
    try {
        const Elevator elevator = co_await check.elevators->getElevator(elevatorId);
        const Building building = co_await check.buildings->getBuilding(elevator.buildingId);
        // Coordinates count only when both are present and above 0.5. A building stored as 0.0 /
        // 0.0, or with 41.0 / 0.3, is let through with true and no distance check.
        if (!(building.latitude && building.longitude && *building.latitude > 0.5 && *building.longitude > 0.5)) {
            Logger::info(QStringLiteral("Building coordinates not available or too low, skipping location validation for ") +
                         check.subject);
            co_return true;
        }
        // No value means the check itself could not be made, which is told apart from a value with
        // isValid false, meaning the technician is too far away.
        const std::optional<LocationValidationResult> result =
            co_await check.maps->validateQRLocation(elevatorId, elevator.buildingId, userId, limit);
        if (!result) {
            Logger::error(QStringLiteral("Location validation failed for %1 - service error").arg(check.subject));
            if (!host)
                co_return false;
            before();
            co_await workPlaceNotice(host, QStringLiteral("Konum Doğrulama Hatası"), QStringLiteral("error_outline"),
                                     workPlaceColumn(workPlaceText(QStringLiteral(
                                         "Konum bilgisi alınamadı. İnternet bağlantınızı kontrol edin ve tekrar deneyin."))),
                                     true);
            co_return false;
        }
        if (!result->isValid) {
            // Only the first letter is raised, for the start of the log line: "issue completion"
            // becomes "I" + "ssue completion".
            Logger::warning(QStringLiteral("%1 location validation failed - distance: %2m")
                                .arg(check.subject.left(1).toUpper() + check.subject.mid(1))
                                .arg(result->distance));
            if (!host)
                co_return false;
            before();
            // Shows the same `limit` that was sent to the check, so the two figures in the box can
            // be compared. With a limit of 1000 and a distance of 1450 it reads 1000m allowed and
            // 1450m away.
            auto* box = new TintedBox(Shades::red500);
            box->setObjectName(QStringLiteral("workLocationDistance"));
            box->rows()->addWidget(workPlaceText(QStringLiteral("İzin verilen mesafe: %1m").arg(limit)));
            box->rows()->addWidget(workPlaceText(QStringLiteral("Sizin uzaklığınız: %1m").arg(result->distance)));
            box->rows()->addWidget(
                workPlaceText(QStringLiteral("İşlemler için yapıda bulunmanız gerekiyor."), Shades::grey600, true));
            co_await workPlaceNotice(
                host, QStringLiteral("Konum Çok Uzak"), QStringLiteral("location_on"),
                workPlaceColumn(workPlaceText(check.purpose +
                                              QStringLiteral(" için asansörün bulunduğu binaya daha yakın olmanız gerekiyor.")),
                                box),
                true);
            co_return false;
        }
        Logger::info(QStringLiteral("%1 location validation successful - distance: %2m")
                         .arg(check.subject.left(1).toUpper() + check.subject.mid(1))
                         .arg(result->distance));
        co_return true;
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
        // A sentence from noAnswerSentence() marks a server that did not answer and is shown as it
        // is; for other exceptions the text comes from userTextOf(). The log gets the separate
        // technical text in `failure`.
        const std::optional<QString> sentence = noAnswerSentence(e);
        noAnswer = sentence.has_value();
        shown = sentence.value_or(userTextOf(e));
    }
    // Reached only through the handler, since every path in the try block returns.
    Logger::error(QStringLiteral("Location validation error during %1: %2").arg(check.subject, failure));
    if (!host)
        co_return false;
    before();
    // the server that did not answer is the reason, not the location
    if (noAnswer)
        co_await workPlaceNotice(host, QStringLiteral("Sunucuya Ulaşılamadı"), QStringLiteral("cloud_off"),
                                 workPlaceColumn(workPlaceText(shown)), true);
    else
        co_await workPlaceNotice(
            host, QStringLiteral("Konum Doğrulama Hatası"), QStringLiteral("error_outline"),
            workPlaceColumn(workPlaceText(QStringLiteral("Konum doğrulama sırasında hata oluştu: ") + shown)), true);
    co_return false;
}
