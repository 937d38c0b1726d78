/*
 * Takes a QR scan from the permission check to the on-site page. scanQR resumes an active session
 * or opens a modal dialog with the camera view; codes found there go to a QrScanRun, which
 * validates them, looks for a session held by somebody else, starts one and pushes the page.
 * openLink sends a code through the same run without a dialog. The process-wide QrScanState holds
 * the running mark and the last code, and is reset as a scan ends. Coroutines keep copies and
 * QPointers, since pages and dialogs may vanish during a wait.
 */
#include "screens/qr/qr_scanner_service.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "models/elevator_qr.h"
#include "platform/core/device_location.h"
#include "platform/ui/qr_camera.h"
#include "providers/qr_session_provider.h"
#include "screens/qr/qr_scanner_view.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/qr_log_service.h"
#include "services/technician_location_service.h"
#include "theme/app_colors.h"
#include "utils/app_exception.h"
#include "utils/async_timeout.h"
#include "utils/logger.h"
#include "utils/owned_task.h"

#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

// 60000 ms is one minute. The log line in processQRCode says "60 seconds" in fixed text, so it
// does not follow a change made here.
std::chrono::milliseconds QRScannerService::validationBound{60000};

namespace {

// State shared by the whole process, so one scan is tracked at a time. The last code and time
// serve shouldProcessScan; the QPointers turn null by themselves when the dialog and its view are
// destroyed.
struct QrScanState {
    bool running = false;
    std::optional<QString> lastCode;
    std::optional<qint64> lastTimeMs;
    QPointer<QDialog> dialog;
    QPointer<QRScannerView> view;
};

QrScanState& qrScanState()
{
    // Built on first use, so no other static object can meet it before it exists.
    static QrScanState state;
    return state;
}

const QColor kQrOrange = AppColors::warning;
const QColor kQrRed = AppColors::error;

struct QrErrorKind {
    QString title;
    QColor color;
    QString icon;
    QString advice;
};

// Chooses the texts of the error dialog. The switch has no default, which lets a compiler that
// checks enum switches point out a newly added QRError; such a value would end at the empty result
// below.
QrErrorKind qrErrorKind(const QRException& e)
{
    const QString locationAdvice =
        QStringLiteral("Konum paylaşımını aktif edip uygulama izinlerini verdikten sonra yeniden deneyiniz.");
    switch (e.error()) {
    case QRError::invalidFormat:
        return {QStringLiteral("Geçersiz QR Kod"), kQrRed, QStringLiteral("qr_code"),
                QStringLiteral("QR kod bozulmuş veya geçersiz. Lütfen doğru QR kodu tarayın.")};
    case QRError::invalidVerificationCode:
        return {QStringLiteral("Geçersiz QR Kod"), kQrRed, QStringLiteral("qr_code"),
                QStringLiteral("Etiket değiştirilmiş veya yenilenmiş olabilir. Lütfen yöneticinizle iletişime geçin.")};
    case QRError::unknownElevator:
        return {QStringLiteral("Asansör Bulunamadı"), kQrRed, QStringLiteral("search_off"),
                QStringLiteral("Bu asansör sistemden kaldırılmış olabilir. Lütfen yöneticinizle iletişime geçin.")};
    case QRError::elevatorOutOfService:
        return {QStringLiteral("Asansör Devre Dışı"), kQrRed, QStringLiteral("block"),
                QStringLiteral("Devre dışı bir asansörde bakım ve arıza işlemi yapılamaz. Lütfen yöneticinizle "
                               "iletişime geçin.")};
    case QRError::unauthorizedRole:
        return {QStringLiteral("Yetkisiz Erişim"), kQrRed, QStringLiteral("block"),
                QStringLiteral("Bu QR kodu sadece yetkili personel tarafından kullanılabilir.")};
    case QRError::locationServiceDisabled:
        return {QStringLiteral("Konum Servisleri Kapalı"), kQrOrange, QStringLiteral("location_disabled"), locationAdvice};
    case QRError::locationPermissionDenied:
        return {QStringLiteral("Konum İzni Gerekli"), kQrRed, QStringLiteral("location_off"), locationAdvice};
    case QRError::locationValidationFailed:
        return {QStringLiteral("Konum Doğrulama Hatası"), kQrOrange, QStringLiteral("location_searching"),
                QStringLiteral("İnternet bağlantınızı kontrol edin ve yeniden deneyiniz.")};
    case QRError::locationTooFar: {
        QString advice = QStringLiteral("İşlemler için yapıda bulunmanız gerekiyor.");
        // Both distances must be known before the figures are put in front of the advice. With 100
        // allowed and 250 measured, the text starts with the lines for 100m and 250m, followed by
        // the sentence about being at the building.
        if (e.allowedDistance() && e.measuredDistance())
            advice = QStringLiteral("İzin verilen mesafe: %1m\nSizin uzaklığınız: %2m\n\n")
                         .arg(*e.allowedDistance())
                         .arg(*e.measuredDistance()) +
                     advice;
        return {QStringLiteral("Konum Çok Uzak"), kQrOrange, QStringLiteral("location_searching"), advice};
    }
    }
    return {};
}

// The banner's colour and icon of a failure kind.
std::pair<QColor, QString> qrBannerLook(QRError error)
{
    // Used for the banner inside the scanner, while qrErrorKind serves the dialog. Failures that
    // do not concern the location share one red look here, so a new location error needs a case in
    // both.
    switch (error) {
    case QRError::locationServiceDisabled:
        return {kQrOrange, QStringLiteral("location_disabled")};
    case QRError::locationPermissionDenied:
        return {kQrRed, QStringLiteral("location_off")};
    case QRError::locationValidationFailed:
    case QRError::locationTooFar:
        return {kQrOrange, QStringLiteral("location_searching")};
    default:
        return {kQrRed, QStringLiteral("error")};
    }
}

// The request envelope: the action's name beside a "data" object with its arguments.
QJsonObject qrActionBody(const QString& action, const QJsonObject& data)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("data"), data}};
}

QJsonObject qrElevatorActionBody(const QString& action, const QString& elevatorId)
{
    return qrActionBody(action, {{QStringLiteral("elevatorId"), elevatorId}});
}

// The platform is the fixed text "windows", and the two values that this caller does not have are
// sent as explicit nulls, so the keys are present in the request.
QJsonObject qrStartSessionBody(const QString& elevatorId, const QString& verificationCode)
{
    const QJsonObject device{{QStringLiteral("platform"), QStringLiteral("windows")},
                             {QStringLiteral("version"), QRScannerService::deviceVersion()}};
    return qrActionBody(QStringLiteral("startQRSession"),
                        {{QStringLiteral("elevatorId"), elevatorId},
                         {QStringLiteral("deviceInfo"), device},
                         {QStringLiteral("entryLocation"), QJsonValue(QJsonValue::Null)},
                         {QStringLiteral("qrValidationId"), QJsonValue(QJsonValue::Null)},
                         // the backend opens the session only for the label's own code
                         {QStringLiteral("verificationCode"), verificationCode}});
}

// A null context drops the message, which lets callers pass a QPointer whose page may have closed.
void qrSnack(QWidget* context, const QString& message)
{
    if (context)
        SnackBar::error(context, message, 2000);
}

QLabel* qrDialogText(const QString& text, const QString& style = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// The scanner's dialog: a white rounded box holding the view; only its
// close button or a successful scan closes it.
class QrScanDialog : public QDialog {
public:
    // The accepted code; it stays empty when the dialog is cancelled, and scanQR turns empty into
    // no result.
    QString result;

    explicit QrScanDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("qrScanDialog"));
        setWindowFlag(Qt::FramelessWindowHint);
        // Without a translucent window the corners outside the rounded box would be painted as a
        // solid rectangle.
        setAttribute(Qt::WA_TranslucentBackground);
        setModal(true);
        auto* outer = Box::column(this, {0, 0, 0, 0});
        box = new QFrame;
        box->setObjectName(QStringLiteral("qrScanBox"));
        box->setStyleSheet(QStringLiteral("#qrScanBox { background: white; border-radius: 16px; }"));
        outer->addWidget(box);
        new QVBoxLayout(box);
        box->layout()->setContentsMargins(0, 0, 0, 0);
        // The parent window's width less 32, held between 300 and 440: 360 gives 328, 1920 gives
        // 440 and 310 gives 300. Without a parent the width is 400.
        const int width = parent ? std::min(440, std::max(300, parent->window()->width() - 32)) : 400;
        setFixedWidth(width);
    }
    void finish(const QString& code)
    {
        // Result and flag are set before accept(), so a close event that follows is let through
        // and whoever waits for the end finds the code in place.
        result = code;
        closing = true;
        accept();
    }
    void cancel()
    {
        closing = true;
        reject();
    }
    QFrame* box = nullptr;
    bool closing = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QDialog would reject on Escape; swallowing the key keeps a scan from being broken off by
        // accident.
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back)
            return;
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // Refuses a close asked for by the window system, such as Alt+F4, until finish() or
        // cancel() has set the flag.
        if (!closing)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }
};

// One scan: the codes detected while its dialog is open run through here.
class QrScanRun : public QObject {
public:
    // The run is a child of the dialog, or of the page when there is no dialog, and is destroyed
    // with it. The cast gives both branches of the conditional a common type.
    QrScanRun(QRScanDeps deps, User user, QWidget* context, QrScanDialog* dialog)
        : QObject(dialog ? static_cast<QObject*>(dialog) : context), m_deps(std::move(deps)), m_user(std::move(user)), m_context(context), m_dialog(dialog)
    {
        m_qr = keptByItsTasks<QRService>(*m_deps.client, m_deps.qr);
    }

    void detected(const QString& code)
    {
        // Comes before the busy test, so the same code seen again in the next camera frames is
        // dropped without filling the log with warnings.
        if (!QRScannerService::shouldProcessScan(code, QDateTime::currentMSecsSinceEpoch()))
            return;
        if (m_busy) {
            // one code at a time: a session is never started twice at once
            Logger::warning(QStringLiteral("QR code ignored while another one is being processed"));
            return;
        }
        m_busy = true;
        // The run can be destroyed while its code is being processed, so the callback asks self
        // first. Busy is cleared on success and on failure alike, which lets another code be
        // tried; the dialog closes just when the run reached its end and the dialog is still on
        // screen.
        QPointer<QrScanRun> self(this);
        QCoro::connect(processQRCode(code), this, [self, code](bool reached) {
            if (!self)
                return;
            self->m_busy = false;
            if (reached && self->m_dialog && self->m_dialog->isVisible())
                self->m_dialog->finish(code);
        });
    }

    QPointer<QRScannerView> view;

    // A code that arrives without the scanner (an opened link).
    QCoro::Task<bool> runCode(QString code) { return processQRCode(std::move(code)); }

private:
    // Failures are told while the scanner is open, or on the page of a link.
    bool shown() const { return m_dialog ? m_dialog->isVisible() : !m_context.isNull(); }
    // Messages go above the scanner when there is one, otherwise above the page; null if neither
    // is left.
    QWidget* dialogParent() const { return m_dialog ? static_cast<QWidget*>(m_dialog.data()) : m_context.data(); }

    // The parameters are taken by value and so live in the coroutine's own frame. The service
    // therefore stays alive for the request even if the run that started it is gone.
    static QCoro::Task<bool> validateKeeping(std::shared_ptr<QRService> service, QString code, User user)
    {
        co_return co_await service->validateQR(code, user);
    }

    OwnedTask<bool> processQRCode(QString code);
    OwnedTask<bool> handleSuccessfulScan(ElevatorQR payload, std::optional<QString> elevatorName);
    void showQRErrorDialog(const QRException& e);
    OwnedTask<void> showActiveSessionDialog(QString holder, int minutes);

    QRScanDeps m_deps;
    User m_user;
    QPointer<QWidget> m_context;
    QPointer<QrScanDialog> m_dialog;
    std::shared_ptr<QRService> m_qr;
    bool m_busy = false;
};

// Takes one code through validation, the check for an active session, the lookup of names and the
// start of a session. It answers true when the scan counts as done, which closes the dialog, and
// false after a refusal, a cancel or a failure, which leaves the scanner open.
OwnedTask<bool> QrScanRun::processQRCode(QString code)
{
    QPointer<QrScanRun> self(this);
    // Copies for use after the waits and in the handlers below, where the run and its members may
    // no longer exist.
    const QRScanDeps deps = m_deps;
    const User user = m_user;
    const QPointer<QRScannerView> scanner = view;
    QRLogService log;
    try {
        if (scanner)
            scanner->showProcessing(QStringLiteral("QR okuma işlemi başlatıldı, devam ediyor..."));
        bool valid = false;
        try {
            // A validation that hangs would keep m_busy set and block further codes, so the wait
            // is bounded.
            valid = co_await Async::withTimeout(validateKeeping(m_qr, code, user), QRScannerService::validationBound,
                                                QStringLiteral("QR validation timed out"));
        } catch (const Async::TimeoutException&) {
            Logger::error(QStringLiteral("QR validation timed out after 60 seconds"));
            // A timeout is reported as a failed location check, whose advice is to look at the
            // internet connection and try again. The throw leaves the inner try and lands in the
            // QRException handler below.
            throw QRException(QRError::locationValidationFailed);
        }
        if (!self)
            co_return false;
        // A plain false carries no QRError, so the user gets the general message rather than the
        // dialog with advice.
        if (!valid)
            throw MessageError(QStringLiteral("QR doğrulaması başarısız"));
        // The cancel mark is read here, before a session is looked up or started, so a scan
        // cancelled during validation leaves no session behind. A link has no scanner and passes
        // on.
        if (scanner && scanner->isCancelled()) {
            Logger::info(QStringLiteral("QR processing was cancelled after validation"));
            co_return false;
        }
        const ElevatorQR payload = ElevatorQR::parseQRInput(code);
        if (scanner)
            scanner->showProcessing(QStringLiteral("Oturum kontrol ediliyor..."));
        const QJsonObject active = co_await deps.functions->callFunction(
            QStringLiteral("elevator-operations"), qrElevatorActionBody(QStringLiteral("checkActiveSession"), payload.elevatorId));
        if (!self)
            co_return false;
        // toBool() gives false for a missing key, so a reply without it counts as no active
        // session and the run goes on.
        if (active.value(QStringLiteral("hasActiveSession")).toBool() == true) {
            const QJsonObject session = active.value(QStringLiteral("session")).toObject();
            // value() and toObject() give empty objects for missing parts, so a session without a
            // profile or name ends at the neutral text and nothing throws.
            const QString holder = session.value(QStringLiteral("profiles"))
                                       .toObject()
                                       .value(QStringLiteral("name"))
                                       .toString(QStringLiteral("Başka bir teknisyen"));
            // 0 stands for an unknown duration; the dialog leaves its line out then.
            const int minutes = session.value(QStringLiteral("durationMinutes")).toInt(0);
            Logger::warning(QStringLiteral("Active session found for elevator: ") + payload.elevatorId +
                            QStringLiteral(" by ") + holder);
            // The technician's own session is continued, for example after the app was restarted.
            // No elevator was fetched on this path, so the name is passed as missing and
            // handleSuccessfulScan looks it up.
            if (session.value(QStringLiteral("technician_id")).toString() == user.id) {
                Logger::info(QStringLiteral("Active session belongs to current user, continuing with existing session"));
                if (scanner)
                    scanner->hideProcessing();
                co_return co_await handleSuccessfulScan(payload, std::nullopt);
            }
            Logger::warning(QStringLiteral("Active session belongs to different user: ") + holder);
            // Waits until the user has closed the notice, then leaves the scanner ready for
            // another label. After the wait just local copies are used.
            co_await showActiveSessionDialog(holder, minutes);
            if (scanner)
                scanner->hideProcessing();
            co_return false;
        }
        std::optional<QString> elevatorName;
        // Starts with the name from the label; a successful lookup replaces it with the stored
        // one. If the lookup fails the scan still goes on, since the names are for display and the
        // id has been validated.
        std::optional<QString> buildingName = payload.buildingName;
        try {
            const Elevator e = co_await deps.elevators->getElevator(payload.elevatorId);
            elevatorName = e.name;
            buildingName = e.buildingName;
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("Elevator info fetch failed: ") + Logger::errorText(e));
        }
        if (!self)
            co_return false;
        co_await log.logScanAttempt(true, user);
        if (scanner)
            scanner->hideProcessing();
        if (!m_context)
            co_return true;
        // A copy that keeps the label's id and verification code and takes the better building
        // name, because the session start below needs all three.
        ElevatorQR named = payload;
        named.buildingName = buildingName;
        co_return co_await handleSuccessfulScan(named, elevatorName);
    } catch (const QRException& e) {
        if (scanner) {
            scanner->hideProcessing();
            const auto [color, icon] = qrBannerLook(e.error());
            scanner->showError(e.toString(), color, icon);
        }
        // co_await is not allowed inside an exception handler, so the log entry is started and
        // left to run on its own, with the application object as receiver.
        QCoro::connect(log.logScanAttempt(false, user, e.toString()), qApp, [] {});
        if (self && shown())
            showQRErrorDialog(e);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR processing error"), e);
        if (scanner)
            scanner->hideProcessing();
        QCoro::connect(log.logScanAttempt(false, user, QStringLiteral("QR kod işlenirken bir hata oluştu")), qApp, [] {});
        // The handler covers whatever else went wrong, so it tells the user a general sentence and
        // leaves the detail to the log.
        if (self && shown())
            qrSnack(m_context, QStringLiteral("QR kod işlenirken bir hata oluştu"));
    }
    co_return false;
}

// Opens the session in the app, then at the backend, then the on-site page. An exception on the
// way ends the session again and is shown to the user, so a refused start does not leave an active
// session behind.
OwnedTask<bool> QrScanRun::handleSuccessfulScan(ElevatorQR payload, std::optional<QString> elevatorName)
{
    QPointer<QrScanRun> self(this);
    const QRScanDeps deps = m_deps;
    const User user = m_user;
    QrSessionProvider& session = *deps.session;
    // Carries the error text out of the handler, because endSession() has to be awaited and that
    // cannot be done inside a catch block.
    QString failure;
    try {
        // Runs when the caller had no name, as with a continued session or a failed first lookup.
        // Another failure is logged and the name stays missing.
        if (!elevatorName) {
            try {
                elevatorName = (co_await deps.elevators->getElevator(payload.elevatorId)).name;
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("Asansör ismi alınırken hata oluştu"), e);
            }
        }
        QString buildingName = payload.buildingName.value_or(QString());
        // A missing and an empty building name are treated alike; if this lookup fails too, the
        // page opens with an empty one.
        if (buildingName.isEmpty()) {
            try {
                buildingName = (co_await deps.elevators->getElevator(payload.elevatorId)).buildingName;
            } catch (const std::exception& e) {
                Logger::warning(QStringLiteral("Building name alınamadı: ") + Logger::errorText(e));
            }
        }
        if (!self)
            co_return false;
        // Validated first and started second, with the backend asked last: a refusal then has a
        // local session to end below.
        session.validateSession(payload.elevatorId, buildingName, elevatorName, user.name, user.id);
        session.startMaintenanceSession(true);
        // A server session id that is already held is reused, so scanning again does not open a
        // second session at the backend.
        if (!session.serverSessionId()) {
            const QJsonObject reply = co_await deps.functions->callFunction(
                QStringLiteral("elevator-operations"), qrStartSessionBody(payload.elevatorId, payload.verificationCode));
            // The reply's "success" decides: true stores the session's id, while any other value
            // under that key counts as a refusal and throws the backend's text. contains() tells a
            // refusal from a reply of another shape.
            if (reply.value(QStringLiteral("success")).toBool() == true) {
                const QString id = reply.value(QStringLiteral("session")).toObject().value(QStringLiteral("id")).toString();
                session.setServerSessionId(id);
                Logger::info(QStringLiteral("Server QR session started successfully: ") + id);
            } else if (reply.contains(QStringLiteral("success"))) {
                // the backend refused the session: no on-site work without it
                const QString error = reply.value(QStringLiteral("error")).toString();
                Logger::error(QStringLiteral("Failed to start server session: ") + error);
                throw MessageError(error);
            } else {
                Logger::error(QStringLiteral("Failed to start server session: ") +
                              reply.value(QStringLiteral("error")).toString());
            }
        } else {
            Logger::info(QStringLiteral("Reusing existing server session: ") + *session.serverSessionId());
        }
        if (!self)
            co_return false;
        // Opening the page is optional: without a context, a page factory or a page stack the
        // session still stands and the answer is true.
        if (m_context && deps.onSitePage) {
            if (PageNavigator* navigator = PageNavigator::of(m_context))
                navigator->pushAboveFirst(deps.onSitePage({{QStringLiteral("elevatorId"), payload.elevatorId},
                                                           {QStringLiteral("buildingName"), buildingName},
                                                           {QStringLiteral("canPerformMaintenance"), true}}));
        }
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR işleme hatası"), e);
        failure = Logger::errorText(e);
    }
    // Also done when the run is gone, since session comes from the local copy of deps; just the
    // message after it needs the run.
    co_await session.endSession();
    if (self)
        qrSnack(m_context, QStringLiteral("QR işleme hatası: ") + failure);
    co_return false;
}

void QrScanRun::showQRErrorDialog(const QRException& e)
{
    const QrErrorKind kind = qrErrorKind(e);
    auto* dialog = new AppDialog({.title = kind.title, .icon = kind.icon, .iconColor = kind.color, .dismissible = false,
                                  .width = 380},
                                 dialogParent());
    dialog->setObjectName(QStringLiteral("qrErrorDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    column->addWidget(qrDialogText(e.toString()));
    auto* advice = new QFrame;
    advice->setObjectName(QStringLiteral("qrErrorAdvice"));
    advice->setStyleSheet(QStringLiteral("#qrErrorAdvice { background: #F5F5F5; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* adviceRow = new QVBoxLayout(advice);
    adviceRow->addWidget(qrDialogText(kind.advice, QStringLiteral("color: %1;").arg(AppColors::textSecondary.name())));
    column->addWidget(advice);
    // The closures below run long after the handler that owns e has ended, so the kind is copied
    // out rather than reached through the reference.
    const QRError error = e.error();
    QPointer<QrScanDialog> scanner = m_dialog;
    QPushButton* ok = dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [dialog, scanner, error] {
        dialog->accept();
        // The scanner closes a moment after this dialog, and just for location errors, which
        // another label would not cure; for other kinds it stays open for the next try. It may
        // vanish within the 100 ms, hence the QPointer and the second look at isVisible().
        QTimer::singleShot(100, qApp, [scanner, error] {
            try {
                if (scanner && scanner->isVisible() && isQrLocationError(error))
                    scanner->cancel();
            } catch (const std::exception& x) {
                Logger::error(QStringLiteral("Error handling dialog dismissal: ") + Logger::errorText(x));
            }
        });
    });
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 6px 16px; }")
                          .arg(kind.color.name()));
    dialog->openAndForget();
}

// The text is taken by value because a reference could dangle once the coroutine is suspended.
OwnedTask<void> QrScanRun::showActiveSessionDialog(QString holder, int minutes)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Aktif Oturum Mevcut"), .icon = QStringLiteral("warning"),
                                  .iconColor = kQrOrange, .dismissible = false, .width = 380},
                                 dialogParent());
    dialog->setObjectName(QStringLiteral("activeSessionDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    column->addWidget(qrDialogText(QStringLiteral("Bu asansörde şu anda ") + holder +
                                   QStringLiteral(" tarafından aktif bir oturum bulunmaktadır.")));
    if (minutes > 0)
        column->addWidget(qrDialogText(QStringLiteral("Oturum süresi: %1 dakika").arg(minutes),
                                       QStringLiteral("color: %1;").arg(AppColors::textSecondary.name())));
    column->addWidget(qrDialogText(
        QStringLiteral("Lütfen mevcut oturumun sonlandırılmasını bekleyin veya ilgili teknisyenle iletişime geçin."),
        QStringLiteral("color: %1; font-style: italic;").arg(AppColors::textSecondary.name())));
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    // The dialog deletes itself on closing, so nothing may touch it after the wait below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await dialogEnded(dialog);
}

// ---------------------------------------------------------- permission

void qrOpenSettings(DeviceLocation& location, const QString& line)
{
    Logger::info(line);
    // The answer is ignored. The application object is the receiver, so the call does not depend
    // on the dialog, which closes at the same click.
    QCoro::connect(location.openAppSettings(), qApp, [](bool) {});
}

// settingsHelp picks the second button: the way to the settings when asking again cannot help, a
// plain confirmation when the next scan can ask again.
void qrPermissionDialog(QWidget* parent, DeviceLocation& location, const QString& title, const QString& text,
                        bool settingsHelp)
{
    auto* dialog = new AppDialog({.title = title, .icon = QStringLiteral("location_on"), .iconColor = AppColors::primary,
                                  .dismissible = false, .width = 380},
                                 parent);
    dialog->setObjectName(QStringLiteral("locationPermissionDialog"));
    dialog->setContent(qrDialogText(text));
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // A pointer, because the closure runs after this function has returned and its reference
    // parameter is gone. The location object itself must outlive the dialog.
    DeviceLocation* device = &location;
    if (settingsHelp)
        dialog->addAction(QStringLiteral("Ayarları Aç"), AppDialog::ActionStyle::filled, [dialog, device] {
            dialog->accept();
            qrOpenSettings(*device, QStringLiteral("Opening app settings for location permission"));
        });
    else
        dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    dialog->openAndForget();
}

void qrLocationServiceDialog(QWidget* parent, DeviceLocation& location)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Konum Servisi Kapalı"), .icon = QStringLiteral("location_off"),
                                  .iconColor = kQrOrange, .dismissible = false, .width = 380},
                                 parent);
    dialog->setObjectName(QStringLiteral("locationServiceDialog"));
    dialog->setContent(qrDialogText(
        QStringLiteral("Konum servisi cihazınızda kapalı. Lütfen cihaz ayarlarından konum servisini açın.")));
    // Held as a pointer for the same reason as in qrPermissionDialog: the click comes after this
    // function has ended.
    DeviceLocation* device = &location;
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    dialog->addAction(QStringLiteral("Ayarları Aç"), AppDialog::ActionStyle::filled, [dialog, device] {
        dialog->accept();
        qrOpenSettings(*device, QStringLiteral("Opening app settings for location service"));
    });
    dialog->openAndForget();
}

// Answers true when the location may be used now. In the other cases it answers false, mostly with
// a dialog that tells the user what to change; that dialog is not waited for, so the caller goes
// on at once.
QCoro::Task<bool> qrCheckAndRequestLocationPermission(QPointer<QWidget> context, DeviceLocation* location)
{
    try {
        DeviceLocation& device = *location;
        // Asked before the permission, since a granted permission gives no position while the
        // service is off.
        if (!co_await device.isServiceEnabled()) {
            qrLocationServiceDialog(context, device);
            co_return false;
        }
        const LocationPermission permission = co_await device.checkPermission();
        const QString foreverTitle = QStringLiteral("Konum İzni Gerekli");
        const QString foreverText =
            QStringLiteral("QR kod tarama işlemi için konum izni gereklidir. Lütfen ayarlardan konum iznini etkinleştirin.");
        switch (permission) {
        case LocationPermission::whileInUse:
        case LocationPermission::always:
            co_return true;
        case LocationPermission::denied: {
            Logger::info(QStringLiteral("Requesting location permission for QR scan"));
            // Asks the user once. A second plain refusal gets an explanation, because the question
            // can be put again at the next scan; a lasting one gets the way to the settings.
            const LocationPermission answer = co_await device.requestPermission();
            if (answer == LocationPermission::whileInUse || answer == LocationPermission::always)
                co_return true;
            if (answer == LocationPermission::denied)
                qrPermissionDialog(context, device, QStringLiteral("QR kod okutmak için konum izni gereklidir"),
                                   QStringLiteral("QR kod doğrulama işlemi için cihazınızın konumuna ihtiyacımız var. "
                                                  "Lütfen konum iznini verin."),
                                   false);
            else if (answer == LocationPermission::deniedForever)
                qrPermissionDialog(context, device, foreverTitle, foreverText, true);
            co_return false;
        }
        case LocationPermission::deniedForever:
            qrPermissionDialog(context, device, foreverTitle, foreverText, true);
            co_return false;
        case LocationPermission::restricted:
            qrPermissionDialog(context, device, QStringLiteral("Konum İzni Kısıtlı"),
                               QStringLiteral("Cihazınızda konum izni kısıtlanmış. Lütfen cihaz ayarlarınızdan konum "
                                              "iznini etkinleştirin."),
                               true);
            co_return false;
        default:
            co_return false;
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Location permission check error: ") + Logger::errorText(e));
        // A failed check counts as no permission, so the scan does not begin on an unknown state.
        qrSnack(context, QStringLiteral("Konum izni kontrol edilemedi. Lütfen tekrar deneyin."));
    }
    co_return false;
}

// Opens the on-site page for a session that is already running. Unlike handleSuccessfulScan, which
// passes true, it hands on the permission stored in that session.
void qrOpenOnSite(QWidget* context, const QRScanDeps& deps, const QString& elevatorId, const QString& buildingName,
                  bool permission)
{
    if (!context || !deps.onSitePage)
        return;
    if (PageNavigator* navigator = PageNavigator::of(context))
        navigator->pushAboveFirst(deps.onSitePage({{QStringLiteral("elevatorId"), elevatorId},
                                                   {QStringLiteral("buildingName"), buildingName},
                                                   {QStringLiteral("canPerformMaintenance"), permission}}));
}

} // namespace

// Runs a code from an opened link. It goes straight to processQRCode, so neither the repeat filter
// nor the running mark of the camera scan applies to it.
QCoro::Task<bool> QRScannerService::openLink(QWidget* context, User user, QRScanDeps deps, QString link)
{
    // Without a dialog the run is a child of the page, so closing the page destroys it and the
    // QPointer turns null; the delete below is for the case where the page is still there.
    QPointer<QrScanRun> run = new QrScanRun(std::move(deps), std::move(user), context, nullptr);
    bool reached = false;
    try {
        reached = co_await run->runCode(std::move(link));
    } catch (const TaskAbandoned&) {
        // the link's page closed meanwhile, and the run with it
        co_return false;
    }
    if (run)
        run->deleteLater();
    co_return reached;
}

QDialog* QRScannerService::dialog() { return qrScanState().dialog; }
QRScannerView* QRScannerService::view() { return qrScanState().view; }
bool QRScannerService::isScanRunning() { return qrScanState().running; }

QString QRScannerService::deviceVersion() { return QSysInfo::prettyProductName(); }

void QRScannerService::resetScanState()
{
    // The dialog and view pointers are left alone; they clear themselves when the widgets are
    // destroyed.
    QrScanState& s = qrScanState();
    s.running = false;
    s.lastCode.reset();
    s.lastTimeMs.reset();
}

// Refuses the last accepted code however much time has passed, and a different code until
// kDedupWindow is over. After A at time 0, A stays refused until a reset or until another code is
// accepted, and B is taken from the moment the window has fully passed. A refused code changes
// nothing, so it does not prolong the window.
bool QRScannerService::shouldProcessScan(const QString& code, qint64 nowMs)
{
    QrScanState& s = qrScanState();
    if (s.lastCode && *s.lastCode == code)
        return false;
    if (s.lastTimeMs && nowMs - *s.lastTimeMs < kDedupWindow.count())
        return false;
    s.lastCode = code;
    s.lastTimeMs = nowMs;
    return true;
}

QCoro::Task<std::optional<QString>> QRScannerService::scanQR(QWidget* contextWidget, User user, QRScanDeps deps)
{
    QrScanState& s = qrScanState();
    // A call while a scan is marked as running gives no result and also clears the mark, so the
    // call after it can start.
    if (s.running) {
        resetScanState();
        co_return std::nullopt;
    }
    s.running = true;
    QPointer<QWidget> context(contextWidget);
    try {
        QrSessionProvider& session = *deps.session;
        // With an active session no label is needed: the on-site page opens at once, and the
        // result is the elevator's id instead of a scanned text.
        if (session.isSessionActive() && session.elevatorId()) {
            qrOpenOnSite(context, deps, *session.elevatorId(), session.buildingName().value_or(QString()),
                         session.hasMaintenancePermission());
            // Copied so that the value returned does not depend on the session after this point.
            const QString id = *session.elevatorId();
            resetScanState();
            co_return id;
        }
        DeviceLocation* location = deps.location ? deps.location : &DeviceLocation::shared();
        // Technicians and managers need the location for the scan, so a refusal ends it before the
        // camera is opened. Other roles skip this check and go to the scanner.
        if (user.role == UserRole::technician || user.role == UserRole::manager) {
            Logger::info(QStringLiteral("Checking location permission before QR scan"));
            if (!co_await qrCheckAndRequestLocationPermission(context, location)) {
                Logger::warning(QStringLiteral("QR scan cancelled - location permission denied"));
                resetScanState();
                co_return std::nullopt;
            }
            if (user.role == UserRole::technician && deps.locations)
                deps.locations->triggerLocationUpdate(user.id);
        }
        // The page may have closed during the permission questions. The throw leads to the
        // handler, where the message is dropped because the context is null, and the state is
        // reset.
        if (!context)
            throw std::runtime_error("the page is gone");
        auto* dialog = new QrScanDialog(context->window());
        // The run and the view both belong to the dialog's tree, so they die together and the raw
        // pointer in the closure stays valid for as long as the view can call it. The view is
        // handed to the run afterwards, since its constructor needs the run.
        auto* run = new QrScanRun(deps, user, context, dialog);
        QrCamera* camera = deps.camera ? deps.camera(nullptr) : nullptr;
        auto* scanner = new QRScannerView([run](const QString& code) { run->detected(code); }, camera);
        run->view = scanner;
        dialog->box->layout()->addWidget(scanner);
        QObject::connect(scanner, &QRScannerView::closeRequested, dialog, [dialog] { dialog->cancel(); });
        s.dialog = dialog;
        s.view = scanner;
        dialog->open();
        co_await dialogEnded(dialog);
        // The result is read before the dialog is released. deleteLater matters here: finish() is
        // called from the run's own callback, and the run is a child of the dialog.
        const QString result = dialog->result;
        dialog->deleteLater();
        // Forgets the last code as well, so the same label can be scanned again the next time.
        resetScanState();
        co_return result.isEmpty() ? std::nullopt : std::optional<QString>(result);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR scanner error"), e);
        qrSnack(context, QStringLiteral("QR tarayıcı başlatılamadı"));
    }
    // Reached after a failure; without the reset the running mark would make the next call give
    // up.
    resetScanState();
    co_return std::nullopt;
}
