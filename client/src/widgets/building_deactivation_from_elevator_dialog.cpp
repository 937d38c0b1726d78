/*
 * Builds a dialog that lists what a building's deactivation will affect, takes a reason and sends
 * one request to the building service. Both the confirm button and confirm() run the same
 * coroutine, which validates the reason, locks the buttons, awaits the service and then either
 * accepts the dialog or shows the error. The busy flag keeps a second run from starting while the
 * first is awaited. The service is held by reference, so it has to outlive the dialog.
 */
#include "widgets/building_deactivation_from_elevator_dialog.h"

#include "components/busy_button.h"
#include "services/interfaces/i_building_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "widgets/elevator_maintenance_toggle_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

BuildingDeactivationFromElevatorDialog::BuildingDeactivationFromElevatorDialog(Elevator elevator, QString buildingName,
                                                                               QString customerName,
                                                                               IBuildingService& buildings,
                                                                               QWidget* parent)
    : AppDialog({.title = QStringLiteral("Son Asansör - Yapı Deaktivasyonu"), .dismissible = false, .width = 600},
                parent),
      m_elevator(std::move(elevator)), m_buildings(buildings)
{
    setObjectName(QStringLiteral("BuildingDeactivationFromElevatorDialog"));
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto* intro = AppTypography::bodyMedium().label(
        QStringLiteral("Bu yapıya ait tek aktif asansörü deaktif etmek istiyorsunuz. Devam ederseniz aşağıdaki işlemler "
                       "otomatik olarak gerçekleştirilecektir:"));
    intro->setWordWrap(true);
    l->addWidget(intro);
    // Read from m_elevator, since the parameter was moved from in the initializer list and no
    // longer holds its values.
    const QString name =
        DisplayUtils::getDisplayValue(m_elevator.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(m_elevator.model);
    l->addWidget(buildImpactItem(QStringLiteral("Bakım dışı bırakılacak"), name, QStringLiteral("Asansör")));
    l->addWidget(buildImpactItem(QStringLiteral("Deaktif edilecek"), buildingName, QStringLiteral("Yapı")));
    l->addWidget(buildImpactItem(QStringLiteral("Başka aktif yapı yoksa deaktif edilecek"), customerName,
                                 QStringLiteral("Müşteri Hesabı")));
    m_reason = new ReasonField(QStringLiteral("Deaktivasyon Nedeni *"),
                               QStringLiteral("Örn: Sözleşme feshedildi, bina yıkılacak, vb."), QStringLiteral("edit_note"));
    l->addWidget(m_reason);
    // Starts hidden, and errorBelow() relies on that to report no error before the first failure.
    m_errorBelow = AppTypography::bodySmall().withColor(QColor::fromRgba(0xFFF44336)).label(QString());
    m_errorBelow->setWordWrap(true);
    m_errorBelow->hide();
    l->addWidget(m_errorBelow);

    // Only the text and the reason field scroll. The button row is added outside the scroll area,
    // so it stays in view however small the dialog gets.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    scroll->setMinimumHeight(360);
    auto* content = new QWidget;
    auto* cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(scroll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("İptal"));
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(m_cancel);
    m_confirm = filledBusyButton(QStringLiteral("Yapı ve Asansörü Deaktif Et"), AppColors::primary);
    startsRequest(m_confirm, [this] { return deactivateBuilding(); });
    buttons->addWidget(m_confirm);
    cl->addLayout(buttons);
    setContent(content);
}

// Builds one row and also appends its plain text to m_impacts, so impactTexts() follows the order
// of the calls in the constructor.
QWidget* BuildingDeactivationFromElevatorDialog::buildImpactItem(const QString& effect, const QString& name,
                                                                 const QString& kind)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("impactItem"));
    box->setStyleSheet(QStringLiteral("#impactItem { background: #FAFAFA; border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto* l = new QHBoxLayout(box);
    // The label is rich text, so both values are escaped: "A & B" becomes "A &amp;amp; B" in the
    // markup and is shown as typed. The two-argument arg() fills both places in one pass, so a
    // "%2" inside a value is left alone.
    auto* who = new QLabel(QStringLiteral("<b>%1 - </b>%2").arg(kind.toHtmlEscaped(), name.toHtmlEscaped()));
    who->setTextFormat(Qt::RichText);
    l->addWidget(who, 1);
    l->addWidget(AppTypography::bodySmall().withColor(AppColors::primary).label(effect));
    m_impacts << kind + QStringLiteral(" - ") + name + QStringLiteral(": ") + effect;
    return box;
}

QStringList BuildingDeactivationFromElevatorDialog::impactTexts() const { return m_impacts; }
QString BuildingDeactivationFromElevatorDialog::errorBelow() const
{
    // isHidden() reflects the explicit hide or show of the label itself. isVisible() would also be
    // false whenever the dialog is not on screen.
    return m_errorBelow->isHidden() ? QString() : m_errorBelow->text();
}

// Cancel is disabled together with the busy state, so the dialog cannot be cancelled by that
// button while the request is running.
void BuildingDeactivationFromElevatorDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_confirm->setBusy(busy);
    m_cancel->setEnabled(!busy);
}

// Sets the message in the reason field and in the label below it; an empty string clears both and
// hides the label.
void BuildingDeactivationFromElevatorDialog::setError(const QString& error)
{
    m_reason->setError(error);
    m_errorBelow->setText(error);
    m_errorBelow->setVisible(!error.isEmpty());
}

void BuildingDeactivationFromElevatorDialog::confirm() { QCoro::connect(deactivateBuilding(), this, [] {}); }

OwnedTask<void> BuildingDeactivationFromElevatorDialog::deactivateBuilding()
{
    // Checked before anything is changed, so a repeated confirm leaves the running request and its
    // state untouched.
    if (m_busy)
        co_return;
    // A reason of spaces only trims to empty and is refused before the service is called.
    const QString reason = m_reason->text().trimmed();
    if (reason.isEmpty()) {
        setError(QStringLiteral("Lütfen bir deaktivasyon nedeni belirtin"));
        co_return;
    }
    // The dialog can be destroyed during the await, so members are used afterwards only if this
    // pointer is still set.
    QPointer<BuildingDeactivationFromElevatorDialog> self(this);
    setBusy(true);
    setError(QString());
    try {
        co_await m_buildings.deactivateBuilding(m_elevator.buildingId, reason);
        if (self)
            accept();
    } catch (const std::exception& e) {
        // Logged before the check on the dialog, so a failure is recorded even when nobody is left
        // to see it.
        Logger::error(QStringLiteral("Error deactivating building from elevator"), e);
        if (!self)
            co_return;
        // Unlocks the buttons for another try; the typed reason is still in its field. After a
        // success the busy state stays on, because the dialog is closing.
        setBusy(false);
        setError(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
}
