/*
 * Supplies pieces for contract pages: a tappable consent text, cards with a shared look, a backend
 * check call and a state mark inside a line edit. The card and label builders return widgets
 * without a parent, which the caller must place in a layout. The mark is driven through setState,
 * which either shows a fixed icon or starts an animation that repaints the icon at each step.
 */
#include "screens/contracts/new_contract/steps/contract_step_parts.h"

#include "components/detail_card.h"
#include "models/elevator_technical_specs.h"
#include "utils/display_utils.h"
#include "services/core/backend_client.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QVariantAnimation>

namespace {

// A label that reports taps through a plain callback, so it needs no signal of its own.
class ConsentLabel : public QLabel {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only the left button counts, and an unset callback is skipped, since calling an empty
        // std::function throws.
        if (event->button() == Qt::LeftButton && onTap)
            onTap();
    }
};

} // namespace

namespace ContractStepParts {

// The whole text is one tap target: the underlined part is styled by a span, not an anchor, so
// tapping it runs onTap too.
QLabel* consentText(std::function<void()> onTap)
{
    auto* consent = new ConsentLabel;
    consent->setObjectName(QStringLiteral("consentText"));
    consent->setWordWrap(true);
    consent->setTextFormat(Qt::RichText);
    consent->setCursor(Qt::PointingHandCursor);
    consent->setText(QStringLiteral("Sözleşme şartlarını ve yukarıdaki bilgilerin doğruluğunu kabul ediyorum. "
                                    "<b>Kişisel verilerimin KVKK kapsamında işlenmesine ve saklanmasına onay veriyorum. </b>"
                                    "<span style=\"color:%1; text-decoration: underline;\">Detaylı bilgi için web sitemizi "
                                    "ziyaret edebilirsiniz.</span>")
                         .arg(AppColors::primary.name()));
    consent->onTap = std::move(onTap);
    return consent;
}

QColor brandColor() { return QColor::fromRgba(0xFF97001F); }

// Builds the card of one elevator. The index counts from 0 and the title from 1, so index 0 reads
// "Asansör 1 Bilgileri". An empty fee function falls back to the standard fee format.
DetailCard* elevatorSpecsCard(int index, const ElevatorTechnicalSpecs& e, VatReading vat,
                              const std::function<QString(double)>& fee)
{
    // The block name goes in last, so a percent sign in it is not taken for a place marker.
    auto* card = new DetailCard(QStringLiteral("Asansör %1 Bilgileri - %2").arg(index + 1).arg(e.blockName),
                                QStringLiteral("info"));
    card->setObjectName(QStringLiteral("reviewElevatorCard"));
    const auto line = [card](const QString& label, const QString& value) {
        InfoRow::Options o;
        o.noIcon = true;
        card->rows()->addWidget(new InfoRow({}, label, value, o));
    };
    const auto yesNo = [](bool on) { return on ? QStringLiteral("Evet") : QStringLiteral("Hayır"); };
    line(QStringLiteral("Seri Numarası"), e.serialNumber);
    line(QStringLiteral("Asansör Tipi"), displayName(e.type));
    line(QStringLiteral("Marka"), e.brand);
    line(QStringLiteral("Model"), e.model);
    line(QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(e.capacity));
    line(QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(e.numberOfStops));
    // A speed that is zero, negative or marked unknown gets no line, while capacity and stops are
    // listed whatever their value.
    if (e.speed > 0 && !DisplayUtils::isUnknownNumericValue(e.speed))
        line(QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(e.speed));
    if (!e.ropeSize.isEmpty())
        line(QStringLiteral("Halat Ölçüsü"), e.ropeSize);
    line(QStringLiteral("Dişli"), e.hasGear ? QStringLiteral("Var") : QStringLiteral("Yok"));
    line(QStringLiteral("Mot"), e.hasMotor ? QStringLiteral("Var") : QStringLiteral("Yok"));
    line(QStringLiteral("Aylık Bakım Ücreti"), fee ? fee(e.monthlyFee) : DisplayUtils::formatMonthlyFee(e.monthlyFee));
    // Both the flag and the date are needed; the flag alone would leave no date to read.
    if (e.hasWarranty && e.warrantyEndDate)
        line(QStringLiteral("Garanti Bitiş Tarihi"), e.warrantyEndDate->toString(QStringLiteral("dd/MM/yyyy")));
    line(QStringLiteral("Bakım Dahil"), yesNo(e.includeInMaintenance));
    // asSet shows the flag as stored; the other reading turns it round, so a true includeVat shows
    // "Evet" in the first and "Hayır" in the second.
    line(QStringLiteral("KDV Dahil"), yesNo(vat == VatReading::asSet ? e.includeVat : !e.includeVat));
    return card;
}

DetailCard* sectionCard(const QString& title, const QString& icon, const QString& objectName)
{
    auto* card = new DetailCard(title, icon);
    // the card's own object name carries its white style; the section's name goes beside it
    card->setProperty("section", objectName);
    card->setAccent(brandColor());
    return card;
}

// Sends the action with its data and returns the reply's JSON object. The strings are taken by
// value so they last through the wait; the client is only pointed to and must be non-null and
// outlive the call.
QCoro::Task<QJsonObject> callCheck(BackendClient* client, QString function, QString action, QJsonObject data)
{
    // built before the wait: literals inside a co_await expression trip the compiler
    QJsonObject body;
    body.insert(QStringLiteral("action"), action);
    body.insert(QStringLiteral("data"), data);
    const FunctionResponse response = co_await client->invokeFunction(function, body);
    // A list, a bare value or plain text is refused with an exception naming the action, so
    // callers never mistake it for an empty object.
    if (!response.data.isJsonObject())
        throw AppException(QStringLiteral("Unexpected reply of ") + action + QStringLiteral(": ") +
                           response.data.textForm());
    co_return response.data.json.toObject();
}

} // namespace ContractStepParts

// The line edit is the parent of this object, so the mark, its action and its animation end with
// the field.
FieldCheckMark::FieldCheckMark(QLineEdit* line)
    : QObject(line), m_line(line), m_action(line->addAction(QIcon(), QLineEdit::TrailingPosition)),
      m_spin(new QVariantAnimation(this))
{
    m_action->setObjectName(QStringLiteral("fieldCheckMark"));
    m_action->setVisible(false);
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    // Minus one repeats the turn until setState stops it.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) { paintSpinner(angle.toInt()); });
}

void FieldCheckMark::setState(State state)
{
    m_state = state;
    // Stopped before any new icon is set, or the next animation step would paint the spinner over
    // it.
    m_spin->stop();
    switch (state) {
    case State::none:
        m_action->setVisible(false);
        return;
    case State::checking:
        // Draws the first frame at once, so the previous state's icon is not shown when the mark
        // appears.
        paintSpinner(0);
        m_spin->start();
        break;
    case State::ok:
        m_action->setIcon(AppIcons::icon(QStringLiteral("check_circle"), AppColors::success, 20));
        break;
    case State::taken:
        m_action->setIcon(AppIcons::icon(QStringLiteral("error"), AppColors::error, 20));
        break;
    case State::advisory:
        m_action->setIcon(AppIcons::icon(QStringLiteral("warning"), AppColors::warning, 20));
        break;
    }
    // Clears the text of the earlier state; a caller wanting a tooltip must set it after setState.
    m_action->setToolTip(QString());
    m_action->setVisible(true);
}

// Paints 40 by 40 pixels at a ratio of 2, which makes a sharp icon of 20 by 20 units.
void FieldCheckMark::paintSpinner(int angle)
{
    constexpr int size = 20;
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ContractStepParts::brandColor(), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // a three-quarter circle turning with the animation
    p.drawArc(QRectF(4, 4, size - 8, size - 8), -angle * 16, 270 * 16);
    // Painting must end before the pixmap is handed to the icon. drawArc counts sixteenths of a
    // degree anticlockwise, so the negated angle turns clockwise: 90 starts the arc at -1440, the
    // six o'clock point.
    p.end();
    m_action->setIcon(QIcon(pixmap));
}
