#pragma once

#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/issue_maintenance_link.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "models/user.h"
#include "screens/issues/issue_cost_dialog.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AuthProvider;
class BackendClient;
class CustomAppBar;
class CustomerService;
class DataCacheService;
class DetailCard;
class DetailEntryState;
class DetailPage;
class DetailPdfExport;
class EdgeFunctionService;
class ElevatorService;
class ICustomerService;
class IElevatorService;
class IIssueService;
class ISystemIntegrationHooks;
class IssueService;
class MaintenanceService;
class MediaUploadService;
class PhotoFetcher;
class QrSessionProvider;
class QScrollArea;

struct IssueDetailDeps {
    IIssueService* issues = nullptr;
    ISystemIntegrationHooks* hooks = nullptr;
    IElevatorService* elevators = nullptr;
    DataCacheService* cache = nullptr;
    ICustomerService* customers = nullptr;
    EdgeFunctionService* functions = nullptr;
    MaintenanceService* maintenances = nullptr;
    MediaUploadService* media = nullptr;
    // The technician look-ups read profiles directly.
    BackendClient* client = nullptr;
    AuthProvider* auth = nullptr;
    QrSessionProvider* qrSession = nullptr;
    ExportEnvironment exports;
    PhotoFetcher* photos = nullptr; // none: the form's own
    // The maintenance detail page of the maintenance source; none: nothing opens.
    std::function<QWidget*(const QString& maintenanceId)> maintenancePage;
};

// One issue with its elevator, the building's manager, the maintenance it
// came from, its checklist, notes, costs and media. A technician who reached
// it at the elevator starts the repair here; a manager corrects the costs of
// an approved issue; a resolved issue exports its service form.
class IssueDetailScreen : public Screen {
    Q_OBJECT
public:
    IssueDetailScreen(QString issueId, bool fromIssueActions, IssueDetailDeps deps, const ScreenContext& context,
                      QWidget* parent = nullptr);
    ~IssueDetailScreen() override;

    const QString& issueId() const { return m_issueId; }
    const Issue& currentIssue() const { return m_currentIssue; }
    const std::optional<Elevator>& elevator() const { return m_elevator; }
    const std::optional<Customer>& customer() const { return m_customer; }
    const std::optional<IssueMaintenanceLink>& maintenanceLink() const { return m_maintenanceLink; }
    const std::optional<Maintenance>& linkedMaintenance() const { return m_linkedMaintenance; }
    bool isLoading() const { return m_loads > 0; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isExportingPdf() const;
    bool isUpdatingCosts() const { return m_updatingCosts; }
    // No load, link read, media read or technician look-up running.
    bool isSettled() const;
    // How often the media and the technician's name were asked for.
    int mediaRequests() const { return m_mediaRequests; }
    int technicianLookups() const { return m_technicianLookups; }

    // A load; `lookups` also asks for the media and the technician again
    // (the opening and the user's refresh).
    OwnedTask<void> loadData(bool lookups = false);
    OwnedTask<void> exportToPdf();
    OwnedTask<void> startIssueResolution();
    OwnedTask<void> openCostUpdateDialog();
    QList<std::pair<QString, QString>> menuItems() const; // value, label
    void handleMenuSelection(const QString& value);
    bool showsRepairBar() const;

    // Views (tests): a card by title, the value of a label in a card.
    DetailCard* card(const QString& title) const;
    QString rowValue(const QString& cardTitle, const QString& label) const;
    QScrollArea* scrollArea() const;
    CustomAppBar* appBar() const;
    IssueCostDialog* costDialog() const { return m_costDialog; }
    QWidget* content() const;

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    void rebuild();
    void observedHolderChanged();
    OwnedTask<void> loadMaintenanceLinks(Issue issue);
    OwnedTask<void> loadMedia();
    OwnedTask<void> lookUpTechnicianName(QString technicianId);
    OwnedTask<std::optional<User>> getTechnician();
    OwnedTask<std::optional<QString>> writePdf(Issue issue, Elevator elevator, std::optional<Customer> customer);
    void startLookups();
    std::optional<User> signedInUser() const;
    bool isBuildingManager() const;
    QString technicianText() const;

    QWidget* buildRepairBar();
    QWidget* buildErrorView();
    DetailCard* summaryCard();
    DetailCard* elevatorCard();
    DetailCard* checklistCard();
    DetailCard* notesCard();
    DetailCard* costCard();
    DetailCard* mobilePhotosCard();
    DetailCard* desktopPhotosCard();
    DetailCard* maintenanceCard();
    DetailCard* customerCard();
    void showChecklistItemDetails(const ChecklistItem& item);
    void openMaintenance();

    QString m_issueId;
    bool m_fromIssueActions;
    IssueDetailDeps m_deps;
    std::shared_ptr<IssueService> m_issueService;
    std::unique_ptr<ElevatorService> m_elevatorService;
    std::shared_ptr<CustomerService> m_customerService;

    Issue m_currentIssue;
    std::optional<Elevator> m_elevator;
    std::optional<Customer> m_customer;
    std::optional<User> m_currentUser;
    std::optional<IssueMaintenanceLink> m_maintenanceLink;
    std::optional<Maintenance> m_linkedMaintenance;
    std::optional<QString> m_errorMessage;
    int m_loads = 0;
    int m_linkLoads = 0;
    bool m_updatingCosts = false;
    // Media of the opening (none while the first answer is awaited).
    std::optional<QList<MaintenanceMedia>> m_media;
    int m_mediaLoads = 0;
    int m_mediaRequests = 0;
    quint64 m_mediaTicket = 0;
    // Technician names looked up in this opening, by id; "" after a failed look-up.
    QHash<QString, QString> m_technicianNames;
    int m_nameLookups = 0;
    int m_technicianLookups = 0;
    bool m_loadedOnce = false;
    bool m_reloadPending = false;

    std::unique_ptr<DetailEntryState> m_entryState;
    QPointer<IssueCostDialog> m_costDialog;

    DetailPage* m_page = nullptr;
    DetailPdfExport* m_pdf = nullptr;
};
