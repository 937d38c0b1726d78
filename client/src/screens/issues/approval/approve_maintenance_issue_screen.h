#pragma once

#include "models/maintenance.h"
#include "screens/issues/approval/approve_issue_screen.h"
#include "utils/owned_task.h"

#include <QJsonObject>

#include <memory>
#include <optional>

class DetailCard;

// The managers' approval of an issue found during a maintenance visit: the
// issue, the related maintenance and its saved checklist, the photos, the
// parts to price, labour, free repair, a remark; the approval resolves the
// issue and a second write stores the remark, payment status and parts notes.
class ApproveMaintenanceIssueScreen : public ApprovalScreenBase {
    Q_OBJECT
public:
    ApproveMaintenanceIssueScreen(Issue selectedMaintenanceApprovalIssue, ApprovalDeps deps,
                                  const ScreenContext& context, QWidget* parent = nullptr);

    const std::optional<Maintenance>& maintenance() const { return m_maintenance; }
    const QList<ChecklistItem>& checklistItems() const { return m_checklistItems; }
    bool isLoading() const { return m_loading || isBusy(); }
    QWidget* maintenanceCard() const { return m_maintenanceCard; }

    // Status texts of this screen ("Arızalı" ... "Çözüldü").
    static QString statusText(IssueStatus status);

protected:
    OwnedTask<void> sendApproval(std::optional<double> labour, ApprovalRules::Costs costs) override;
    void busyChanged() override;

private:
    OwnedTask<void> loadMaintenanceData();
    void build();
    void rebuildDynamic();
    QWidget* card(const QString& title, const QString& icon, const QColor& accent, const QString& name);
    QWidget* checklistSummary();
    void showAllChecklistDialog();

    ApprovalDeps m_deps;
    std::optional<Maintenance> m_maintenance;
    QList<ChecklistItem> m_checklistItems;
    bool m_loading = false;
    QWidget* m_maintenanceCard = nullptr;
    QWidget* m_checklistBox = nullptr;
    QWidget* m_maintenanceSlot = nullptr;
};
