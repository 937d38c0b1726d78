#pragma once

#include <QColor>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class BackendClient;
class DetailCard;
struct ElevatorTechnicalSpecs;
class QAction;
class QLabel;
class QLineEdit;
class QVariantAnimation;

// Pieces the customer and building steps of the contract wizard share.
namespace ContractStepParts {

// The wizard's brand colour (ARGB 0xFF97001F) of section titles and icons.
QColor brandColor();

// A section card with a brand-coloured icon and title.
DetailCard* sectionCard(const QString& title, const QString& icon, const QString& objectName);

// How a review card reads the specification's VAT flag: the new contract's
// "KDV Dahil" is "Evet" when it is set; the renewal's reads it the other way.
enum class VatReading { asSet, reversed };

// The card of one elevator in both review steps (new contract and renewal),
// so the customer and the technician sign what they see: "Asansör <n>
// Bilgileri - <block>" with serial number, type, brand, model, capacity,
// stops, speed and rope size (when given), gear, motor, fee, warranty end
// (when given), maintenance and VAT. index counts from 0; the fee's text is
// `fee`'s (none: the fee's own display).
DetailCard* elevatorSpecsCard(int index, const ElevatorTechnicalSpecs& specs, VatReading vat,
                              const std::function<QString(double)>& fee = {});

// The consent beside the approval box of both review steps: the terms, the
// personal-data consent and the link line, as one word-wrapped tap target
// ("consentText") that calls onTap; the link line opens nothing.
QLabel* consentText(std::function<void()> onTap);

// How long a complete number (phone, identity, tax number) rests before its
// live check is sent, so that a quick correction asks once.
constexpr int kCheckDelayMs = 500;

// One live uniqueness check, posted as the signed-in user through the backend
// client's own function call (the body alone: no role header, no retries). A
// reply that is not a JSON map throws.
QCoro::Task<QJsonObject> callCheck(BackendClient* client, QString function, QString action, QJsonObject data);

} // namespace ContractStepParts

// The mark at the end of a field with a live check: a turning circle while
// the check runs, then a green tick, a red error sign or an orange warning.
class FieldCheckMark : public QObject {
    Q_OBJECT
public:
    enum class State { none, checking, ok, taken, advisory };

    explicit FieldCheckMark(QLineEdit* line);
    void setState(State state);
    State state() const { return m_state; }

private:
    void paintSpinner(int angle);

    QLineEdit* m_line;
    QAction* m_action;
    QVariantAnimation* m_spin;
    State m_state = State::none;
};
