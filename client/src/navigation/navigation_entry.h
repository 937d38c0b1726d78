/*
 * Describes one stop in the manager's navigation: a route, a screen type, the data the screen was
 * opened with and its saved view state. The constructor stamps each new entry with a time and an
 * id, and from then on the class offers only getters and copyWith. Since a copy keeps the id, the
 * stack can swap an entry for an updated one and still find it by the same id.
 */
#pragma once

#include "models/manager_route.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace ScreenTypes {
// Screen types are compared as plain text, so an entry must carry exactly one of these spellings
// to be matched. NavigationStackManager::findLastIndexOfScreenType looks for this one.
inline const QString list = QStringLiteral("list");
inline const QString modules = QStringLiteral("modules");
inline const QString detail = QStringLiteral("detail");
inline const QString edit = QStringLiteral("edit");
inline const QString create = QStringLiteral("create");
inline const QString history = QStringLiteral("history");
inline const QString activeIssues = QStringLiteral("activeIssues");
inline const QString pendingApproval = QStringLiteral("pendingApproval");
inline const QString approveIssue = QStringLiteral("approveIssue");
inline const QString approveMaintenance = QStringLiteral("approveMaintenance");
inline const QString pendingMaintenance = QStringLiteral("pendingMaintenance");
inline const QString contracts = QStringLiteral("contracts");
inline const QString contractDetail = QStringLiteral("contractDetail");
inline const QString statusChanges = QStringLiteral("statusChanges");
inline const QString entityStatusDetail = QStringLiteral("entityStatusDetail");
inline const QString notificationDetail = QStringLiteral("notificationDetail");
inline const QString conversation = QStringLiteral("conversation");
inline const QString stepper = QStringLiteral("stepper");
inline const QString assignment = QStringLiteral("assignment");
inline const QString reassign = QStringLiteral("reassign");
inline const QString print = QStringLiteral("print");
inline const QString issueHistory = QStringLiteral("issueHistory");
inline const QString maintenanceHistory = QStringLiteral("maintenanceHistory");
inline const QString buildingIssueDetail = QStringLiteral("buildingIssueDetail");
inline const QString buildingMaintenanceDetail = QStringLiteral("buildingMaintenanceDetail");
inline const QString activeBuildingsWithTechnician = QStringLiteral("activeBuildingsWithTechnician");
} // namespace ScreenTypes

// One visited screen of the manager desktop. Immutable: "changing" an entry
// means replacing it in the stack by a copy. Entries are equal when their ids are.
class NavigationEntry {
public:
    // Without a screen type the entry counts as a list screen. The maps are taken by value and
    // moved into the members, so a caller can hand over a temporary without a deep copy.
    NavigationEntry(ManagerRoute route, QVariantMap state, QString screenType = ScreenTypes::list,
                    QVariantMap screenData = {}, QVariantMap metadata = {});

    ManagerRoute route() const { return m_route; }
    // The getters that return references point into this entry, so such a reference must not
    // outlive it.
    const QVariantMap& state() const { return m_state; }
    const QString& screenType() const { return m_screenType; }
    const QVariantMap& screenData() const { return m_screenData; }
    const QDateTime& timestamp() const { return m_timestamp; }
    const QString& id() const { return m_id; }
    const QVariantMap& metadata() const { return m_metadata; }

    // Same route, screen type, id and time stamp; the given state and metadata.
    NavigationEntry copyWith(QVariantMap state, QVariantMap metadata) const;

    // For inspection only; nothing reads it back.
    QVariantMap toJson() const;
    // "No state", or the first five keys joined by ", " and "... (+N more)".
    QString stateSummary() const;
    QString toString() const;

    // Two entries with the same id are equal even when their state differs, as after copyWith.
    // Compare state() to detect a changed view.
    bool operator==(const NavigationEntry& other) const { return m_id == other.m_id; }
    bool operator!=(const NavigationEntry& other) const { return !(*this == other); }

private:
    ManagerRoute m_route;
    QVariantMap m_state;
    QString m_screenType;
    QVariantMap m_screenData;
    // Set at construction and kept by copyWith, so it tells when the screen was opened, not when
    // its state last changed.
    QDateTime m_timestamp;
    QString m_id;
    QVariantMap m_metadata;
};

// Hashes the id alone, in step with operator==: equal entries must give equal hashes to work as
// keys in QHash or QSet.
size_t qHash(const NavigationEntry& entry, size_t seed = 0);
