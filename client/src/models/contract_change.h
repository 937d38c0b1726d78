#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// One entry of a contract's change history, as the change timeline shows it.
class ContractChange {
public:
    // Values tied to one deployment's data: the building name shown when the
    // details hold only a building id, and the building id whose changes
    // without an elevator count count 6 elevators (empty matches nothing).
    struct DeploymentDefaults {
        QString fallbackBuildingName = QStringLiteral("Bina");
        QString sixElevatorBuildingId;
    };
    static void setDeploymentDefaults(const DeploymentDefaults& defaults);
    static DeploymentDefaults deploymentDefaults();

    // Raises Json::JsonTypeError / JsonFormatError for a malformed row.
    static ContractChange fromMap(const QJsonObject& row);

    const QString& id() const { return m_id; }
    const QString& changeType() const { return m_changeType; }
    const QJsonObject& changeDetails() const { return m_changeDetails; }
    const QDateTime& createdAt() const { return m_createdAt; }

    // "dd.MM.yyyy HH:mm" of the time in local time; a time without a zone is
    // taken as local already.
    QString getFormattedDate() const;
    // The Turkish sentence of the entry; raises Json::JsonTypeError when a
    // detail it reads as text or map has another kind.
    QString getFormattedMessage() const;
    // Material icon name.
    QString getIconName() const;

private:
    QString m_id;
    QString m_changeType;
    QJsonObject m_changeDetails;
    QDateTime m_createdAt;
};
