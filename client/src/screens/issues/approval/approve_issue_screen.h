#pragma once

#include "models/customer.h"
#include "models/elevator.h"
#include "models/maintenance_media.h"
#include "screens/issues/approval/approve_issue_common.h"
#include "utils/owned_task.h"

#include <QPointer>

#include <memory>
#include <optional>

class CustomerService;
class DetailCard;
class ElevatorService;
class IMaintenanceService;
class MediaUploadService;
class QGridLayout;
class ServiceLocator;

// The services the approval screens read through.
struct ApprovalDeps {
    IIssueService* issues = nullptr;
    std::shared_ptr<ElevatorService> elevators;
    std::shared_ptr<CustomerService> customers;
    MediaUploadService* media = nullptr;
    IMaintenanceService* maintenances = nullptr;

    static ApprovalDeps fromRegistry(ServiceLocator& registry);
};

// Check-list helpers both approval screens draw with.
namespace ApprovalViews {
QWidget* infoRow(const QString& icon, const QString& label, const QString& value, const QColor& valueColor = QColor());
// The dialog of one item: its status, the problem and the solution text.
void showChecklistItemDetails(QWidget* parent, const ChecklistItem& item);
// The issue's stored photo links, or its media records when there are any,
// as square tiles that open full screen.
QWidget* mediaGrid(const QStringList& links, const QList<MaintenanceMedia>& records, int columns, bool captions);
} // namespace ApprovalViews

// The managers' approval of an ordinary issue: the issue, its elevator and
// building manager, the technician's checklist, notes and photos, the parts
// to price, labour, free repair, a remark, and the approval that resolves
// the issue. Desktop: two columns; small screen: one column under its app bar.
class ApproveIssueScreen : public ApprovalScreenBase {
    Q_OBJECT
public:
    ApproveIssueScreen(Issue selectedApprovalIssue, ApprovalDeps deps, const ScreenContext& context,
                       QWidget* parent = nullptr);

    const std::optional<Elevator>& elevator() const { return m_elevator; }
    const std::optional<Customer>& customer() const { return m_customer; }
    bool isLoadingDetails() const { return m_loadingDetails; }
    const QList<ChecklistItem>& checklistItems() const { return m_checklistItems; }
    QWidget* elevatorCard() const { return m_elevatorBox; }
    QWidget* managerCard() const { return m_managerBox; }

protected:
    OwnedTask<void> sendApproval(std::optional<double> labour, ApprovalRules::Costs costs) override;
    void addSavedState(QVariantMap& state) const override;
    void busyChanged() override;

private:
    OwnedTask<void> loadDetails();
    void buildDesktop();
    void buildSmallScreen();
    DetailCard* summaryCard();
    DetailCard* elevatorInfoCard();
    DetailCard* checklistCard();
    DetailCard* mediaCard(int columns, bool captions);
    DetailCard* remarkCard();
    void fillElevator();
    void fillManager();
    void fillNotes();

    ApprovalDeps m_deps;
    QList<ChecklistItem> m_checklistItems;
    std::optional<Elevator> m_elevator;
    std::optional<Customer> m_customer;
    QList<MaintenanceMedia> m_media;
    bool m_loadingDetails = true;
    QWidget* m_elevatorBox = nullptr;
    QWidget* m_managerBox = nullptr;
    QWidget* m_notesBox = nullptr;
    QPointer<DetailCard> m_mediaCard;
    QWidget* m_mediaBox = nullptr;
    int m_mediaColumns = 2;
    bool m_mediaCaptions = false;
};
