/*
 * Asks for a reason and then moves an elevator into or out of maintenance through the elevator
 * service. A press on the confirm button, or a call to confirm(), runs one coroutine: it checks
 * the reason, locks the buttons, picks the service call from the state given at construction, then
 * closes the dialog or shows the failure under the reason box. The reason box keeps its own error
 * text and border colour in step, so the dialog only hands it a string. After the wait for the
 * service the dialog may already be destroyed, so a guarded pointer is tested before members are
 * used again.
 */
#include "widgets/elevator_maintenance_toggle_dialog.h"

#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "services/interfaces/i_elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kTgRed = QColor::fromRgba(0xFFF44336);

// Holding one of these three roles is what counts as signed in here; a user with none of them is
// refused before the service is called.
bool tg_someoneSignedIn()
{
    return RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician")) ||
           RoleUtils::hasRole(QStringLiteral("buildingManager"));
}
} // namespace

ReasonField::ReasonField(const QString& label, const QString& hint, const QString& icon, QWidget* parent)
    : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* caption = new QHBoxLayout;
    // An empty icon name leaves the caption starting at the left edge, with no gap kept for an
    // icon.
    if (!icon.isEmpty())
        caption->addWidget(new IconView(icon, AppColors::primary, 18));
    caption->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label), 1);
    l->addLayout(caption);
    m_edit = new QPlainTextEdit;
    TextLimit::apply(m_edit, TextLimits::reason);
    m_edit->setPlaceholderText(hint);
    // Room for three lines of the current font plus 18 pixels: a line spacing of 16 gives a height
    // of 66.
    m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * 3 + 18);
    m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #BDBDBD; border-radius: 6px; padding: 4px; }"));
    l->addWidget(m_edit);
    m_error = AppTypography::bodySmall().withColor(kTgRed).label(QString());
    m_error->setWordWrap(true);
    // Hidden means "no error", and error() reads that state, so the label must start hidden.
    m_error->hide();
    l->addWidget(m_error);
}

QString ReasonField::text() const { return m_edit->toPlainText(); }
void ReasonField::setText(const QString& text) { m_edit->setPlainText(text); }
// isHidden() asks whether the label itself was hidden, so an error set before the dialog is on
// screen is still reported; isVisible() would be false then.
QString ReasonField::error() const { return m_error->isHidden() ? QString() : m_error->text(); }

void ReasonField::setError(const QString& error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // The whole style sheet is replaced, so the radius and padding repeat the constructor's
    // values; only the border colour differs. An empty error brings the grey border back.
    m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; padding: 4px; }")
                              .arg(error.isEmpty() ? QStringLiteral("#BDBDBD") : AppColors::css(kTgRed)));
}

ElevatorMaintenanceToggleDialog::ElevatorMaintenanceToggleDialog(Elevator elevator, bool inMaintenance,
                                                                 IElevatorService& elevators, QWidget* parent)
    : AppDialog({.title = inMaintenance ? QStringLiteral("Bakım Dışı Bırak") : QStringLiteral("Bakıma Al"),
                 .dismissible = true,
                 .width = 460},
                parent),
      m_elevator(std::move(elevator)), m_inMaintenance(inMaintenance), m_elevators(elevators)
{
    setObjectName(QStringLiteral("ElevatorMaintenanceToggleDialog"));
    const QString name =
        DisplayUtils::getDisplayValue(m_elevator.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(m_elevator.model);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    // The question names the elevator by brand and model, and its wording follows the direction of
    // the change, as do the title and the confirm button's text and colour.
    m_message = AppTypography::bodyMedium().label(
        inMaintenance ? name + QStringLiteral(" asansörünü bakım dışı bırakmak istediğinize emin misiniz? Bu asansör "
                                               "sözleşmede bakım dışı olarak işaretlenecektir.")
                      : name + QStringLiteral(" asansörünü bakıma almak istediğinize emin misiniz?"));
    m_message->setWordWrap(true);
    l->addWidget(m_message);
    m_reason = new ReasonField(QStringLiteral("Neden"), QStringLiteral("Lütfen bir neden girin"));
    l->addWidget(m_reason);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("İptal"));
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(m_cancel);
    m_confirm = filledBusyButton(inMaintenance ? QStringLiteral("Bakım Dışı Bırak") : QStringLiteral("Bakıma Al"), inMaintenance ? kTgRed : AppColors::primary);
    // The button is handed the task itself, while confirm() starts the same task from code; both
    // meet the same m_busy check.
    startsRequest(m_confirm, [this] { return toggleMaintenanceStatus(); });
    buttons->addWidget(m_confirm);
    l->addLayout(buttons);
    setContent(content);
}

QString ElevatorMaintenanceToggleDialog::message() const { return m_message->text(); }

// The flag stops a second run of the request, and the two buttons show it; they change together
// here so they cannot drift apart.
void ElevatorMaintenanceToggleDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_confirm->setBusy(busy);
    m_cancel->setEnabled(!busy);
}

void ElevatorMaintenanceToggleDialog::confirm() { QCoro::connect(toggleMaintenanceStatus(), this, [] {}); }

OwnedTask<void> ElevatorMaintenanceToggleDialog::toggleMaintenanceStatus()
{
    if (m_busy)
        co_return;
    const QString reason = m_reason->text().trimmed();
    // The text is trimmed first, so a reason made only of spaces counts as empty. Returning before
    // setBusy(true) leaves the dialog ready for another try.
    if (reason.isEmpty()) {
        m_reason->setError(QStringLiteral("Lütfen bir neden belirtin"));
        co_return;
    }
    // Taken before the wait, while the dialog surely exists; it turns null if the dialog is
    // destroyed meanwhile.
    QPointer<ElevatorMaintenanceToggleDialog> self(this);
    setBusy(true);
    m_reason->setError(QString());
    try {
        // Thrown inside the try so that a missing role ends like a failed request: logged,
        // unlocked and shown with the "Hata: " prefix.
        if (!tg_someoneSignedIn())
            throw AppException(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        // Only deactivateElevator gives back a result. The other call can fail only by throwing,
        // so getting past it leaves this true and the dialog is accepted.
        bool ok = true;
        if (m_inMaintenance)
            ok = co_await m_elevators.deactivateElevator(m_elevator.id, reason);
        else
            co_await m_elevators.toggleElevatorMaintenance(m_elevator.id, true, reason);
        if (!self)
            co_return;
        if (ok) {
            accept();
            co_return;
        }
        // The service answered false without throwing: the dialog stays open with the typed
        // reason, unlocked for another try.
        setBusy(false);
        m_reason->setError(QStringLiteral("İşlem sırasında bir hata oluştu"));
    } catch (const std::exception& e) {
        // Logging uses no member, so it comes before the check and the failure is recorded even
        // when the dialog is gone.
        Logger::error(QStringLiteral("Error toggling maintenance status"), e);
        if (!self)
            co_return;
        setBusy(false);
        m_reason->setError(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
}
