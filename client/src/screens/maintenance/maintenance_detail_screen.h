#pragma once

#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AppDialog;
class CustomAppBar;
class DetailCard;
class DetailEntryState;
class DetailPage;
class DetailPdfExport;
class IBuildingService;
class IElevatorService;
class IIssueService;
class IMaintenanceService;
class IUserService;
class IssueService;
class MediaUploadService;
class PhotoFetcher;
class QScrollArea;

struct MaintenanceDetailDeps {
    IMaintenanceService* maintenances = nullptr;
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    IUserService* users = nullptr;
    MediaUploadService* media = nullptr;
    IIssueService* issues = nullptr;
    // The signed-in user, read once when the screen opens.
    std::optional<User> currentUser;
    ExportEnvironment exports;
    PhotoFetcher* photos = nullptr; // none: the form's own
    // The issue detail page a linked issue opens; none: nothing opens.
    std::function<QWidget*(const QString& issueId)> issuePage;
};

// One maintenance with everything recorded for it: summary and, for a paused
// one, the manual completion by a manager; elevator, building manager and
// notes; the checklist as the run left it; photos and videos; replaced parts
// and linked issues; the PDF service form of a completed maintenance.
class MaintenanceDetailScreen : public Screen {
    Q_OBJECT
public:
    MaintenanceDetailScreen(QString maintenanceId, MaintenanceDetailDeps deps, const ScreenContext& context,
                            QWidget* parent = nullptr);
    ~MaintenanceDetailScreen() override;

    const QString& maintenanceId() const { return m_maintenanceId; }
    const std::optional<Maintenance>& maintenance() const { return m_maintenance; }
    const std::optional<Elevator>& elevator() const { return m_elevator; }
    const std::optional<Building>& building() const { return m_building; }
    const std::optional<User>& technician() const { return m_technician; }
    const QList<Issue>& relatedIssues() const { return m_relatedIssues; }
    bool isLoadingRelatedIssues() const { return m_loadingRelatedIssues; }
    bool isExportingPdf() const;
    // Media loads of the photo section still running.
    bool isLoadingMedia() const { return m_mediaLoads > 0; }
    const QList<MaintenanceMedia>& shownMedia() const { return m_shownMedia; }
    bool isSettled() const { return m_maintenance && !m_loadingRelatedIssues && m_mediaLoads == 0 && m_loads == 0; }

    OwnedTask<void> loadData();
    OwnedTask<void> exportToPdf();
    OwnedTask<void> completeMaintenanceManually();
    QList<std::pair<QString, QString>> menuItems() const; // value, label
    void handleMenuSelection(const QString& value);

    // Views (tests): a card by title, the value of a label in a card.
    DetailCard* card(const QString& title) const;
    QString rowValue(const QString& cardTitle, const QString& label) const;
    QScrollArea* scrollArea() const;
    CustomAppBar* appBar() const;

    QVariantMap viewState() const override;
    static QString formatDuration(qint64 seconds);

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    void rebuild();
    OwnedTask<void> loadRelatedIssues();
    OwnedTask<void> fillPhotos(QPointer<DetailCard> card, QList<QString> legacy);
    void logLoad(const Maintenance& m) const;
    void openIssue(const Issue& issue);

    DetailCard* summaryCard();
    DetailCard* elevatorCard();
    DetailCard* managerCard();
    DetailCard* notesCard();
    DetailCard* checklistCard();
    DetailCard* photosCard();
    DetailCard* partsCard();
    DetailCard* issuesCard();
    QWidget* completionDataBox() const;
    void showChecklistItemDetails(const ChecklistItem& item);

    QString m_maintenanceId;
    MaintenanceDetailDeps m_deps;
    std::shared_ptr<IssueService> m_issueService;
    std::optional<Maintenance> m_maintenance;
    std::optional<Elevator> m_elevator;
    std::optional<Building> m_building;
    std::optional<User> m_technician;
    QList<Issue> m_relatedIssues;
    bool m_loadingRelatedIssues = false;
    int m_mediaLoads = 0;
    int m_loads = 0;
    QList<MaintenanceMedia> m_shownMedia;
    std::unique_ptr<DetailEntryState> m_entryState;
    QPointer<AppDialog> m_confirmation;

    DetailPage* m_page = nullptr;
    DetailPdfExport* m_pdf = nullptr;
};
