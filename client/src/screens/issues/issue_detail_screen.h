#pragma once

#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/issue_maintenance_link.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "screens/issues/issue_cost_dialog.h"
#include "screens/issues/issue_detail_sections.h"
#include "services/details/issue_detail_store.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AuthProvider;
class CustomAppBar;
class DetailCard;
class DetailEntryState;
class DetailPage;
class DetailPdfExport;
class PhotoFetcher;
class QrSessionProvider;
class QScrollArea;

struct IssueDetailDeps {
    // What the detail reads and writes through.
    IssueDetailStore::Sources data;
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
    const Issue& currentIssue() const;
    const std::optional<Elevator>& elevator() const;
    const std::optional<Customer>& customer() const;
    const std::optional<IssueMaintenanceLink>& maintenanceLink() const;
    const std::optional<Maintenance>& linkedMaintenance() const;
    bool isLoading() const;
    const std::optional<QString>& errorMessage() const;
    bool isExportingPdf() const;
    bool isUpdatingCosts() const { return m_updatingCosts; }
    // No load, link read, media read or technician look-up running.
    bool isSettled() const;
    // How often the media and the technician's name were asked for.
    int mediaRequests() const;
    int technicianLookups() const;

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
    OwnedTask<std::optional<QString>> writePdf(Issue issue, Elevator elevator, std::optional<Customer> customer);
    std::optional<User> signedInUser() const;
    bool isBuildingManager() const;
    void openMaintenance();

    QString m_issueId;
    bool m_fromIssueActions;
    IssueDetailDeps m_deps;
    IssueDetailStore* m_store = nullptr;
    IssueDetailActions m_actions;
    // The user as the screen opened.
    std::optional<User> m_currentUser;
    bool m_updatingCosts = false;
    bool m_reloadPending = false;

    std::unique_ptr<DetailEntryState> m_entryState;
    QPointer<IssueCostDialog> m_costDialog;

    DetailPage* m_page = nullptr;
    DetailPdfExport* m_pdf = nullptr;
};
