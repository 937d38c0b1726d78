#pragma once

#include "layouts/screen.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "screens/issue_resolution/issue_resolution_state.h"
#include "screens/maintenance_run/work_edits.h"
#include "screens/onsite/onsite_kit.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <optional>

class AppLifecycleSource;
class BackendClient;
class BusyButton;
class ConnectivityHelperService;
class EdgeFunctionService;
class GoogleMapsService;
class IBuildingService;
class IElevatorService;
class IMaintenanceService;
class ISystemConfigurationService;
class IssueService;
class MediaUploadService;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class ServiceLocator;
enum class AppLifecycleState;

// What the issue resolution takes from the registry.
struct ResolveIssueDeps {
    IMaintenanceService* maintenances = nullptr;
    IssueService* issues = nullptr;
    MediaUploadService* media = nullptr;
    EdgeFunctionService* functions = nullptr;
    BackendClient* client = nullptr;
    ISystemConfigurationService* configuration = nullptr;
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    GoogleMapsService* maps = nullptr;
    ConnectivityHelperService* connectivity = nullptr; // none: no banner
    AppLifecycleSource* lifecycle = nullptr;           // none: the program's
    int autoSaveMs = 60000;

    static ResolveIssueDeps fromRegistry(ServiceLocator& registry);
};

// The technician's page for resolving one issue: the checklist with its marks,
// the replaced parts, the resolution notes and the media, the work saved to
// the issue every minute and paused when the program goes to the background
// or the technician leaves, and the submission for a manager's approval after
// a location check at the building. The issue record is the one the page was
// opened with; the page never replaces it.
class ResolveIssueScreen : public Screen {
    Q_OBJECT
public:
    ResolveIssueScreen(Issue issue, ResolveIssueDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~ResolveIssueScreen() override;

    // For the tests and the page's own parts.
    const Issue& issue() const { return m_issue; }
    const IssueResolutionState& resolution() const { return m_state; }
    const std::optional<Maintenance>& maintenance() const { return m_maintenance; }
    const QList<MaintenanceMedia>& mediaItems() const { return m_media; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    // The checklist is shown and the saved work applied.
    bool isReady() const { return m_ready; }
    QString title() const;
    QWidget* content() const;
    QCheckBox* markBox(const QString& title, IssueResolutionState::Mark mark) const { return controls().markBox(title, mark); }
    QCheckBox* solvedBox(const QString& title) const { return controls().solvedBox(title); }
    QPlainTextEdit* descriptionField(const QString& title) const { return controls().descriptionField(title); }
    QPlainTextEdit* solutionField(const QString& title) const { return controls().solutionField(title); }
    QPlainTextEdit* notesField() const { return m_notes; }
    QLineEdit* partNameField() const { return m_parts.nameField(); }
    QLineEdit* partQuantityField() const { return m_parts.quantityField(); }
    QComboBox* unitBox() const { return m_parts.unitBox(); }
    BusyButton* submitButton() const { return m_submit; }
    QString notesText() const;

    // The operations the controls and events run.
    // True when the work was written.
    OwnedTask<bool> saveIssueState(bool pause);
    OwnedTask<void> submitForApproval();
    OwnedTask<void> pickMedia();
    OwnedTask<void> removeMedia(int position);
    void lifecycleChanged(AppLifecycleState state);
    void connectionRestored();
    void autoSaveTick();

signals:
    void ready();
    void sessionStarted();
    // What a save wrote and whether it paused.
    void stateSaved(bool paused, const QJsonObject& state);
    void saveFailed(const QString& error);

protected:
    void onFirstFrame() override;
    bool onBackRequested() override;

private:
    OwnedTask<void> loadIssueMedia();
    OwnedTask<void> loadChecklistItems();
    OwnedTask<void> startIssueSession();
    // The session's call and its fallback write, by no screen's task; whether the issue is in work.
    static QCoro::Task<bool> beginIssueSession(ResolveIssueDeps deps, QString id);
    // What the submission sends.
    struct Submission {
        QString issueId;
        QString elevatorId;
        QString buildingName;
        QString notes;
        QString partsText;
        QStringList images;
        QString checklist;
        QString startTime;
        QString userId;
    };
    // The place check (its refusals over the page while it is open), the
    // submission and the technician's columns, by no screen's task; false when
    // the technician is not at the building. `submitted` runs once the
    // submission is written.
    static QCoro::Task<bool> submitResolution(ResolveIssueDeps deps, Submission work, QPointer<QWidget> page,
                                              std::function<void()> submitted);
    OwnedTask<void> askToLeave();
    WorkEdits::ItemControls controls() const { return {content(), QStringLiteral("resolve")}; }
    OwnedTask<void> markBoxClicked(QString title, IssueResolutionState::Mark mark, bool on);
    void restorePausedState();
    QStringList mediaUrls() const;
    void setLoading(bool loading);
    void rebuild();
    QWidget* issueInfoCard();
    QWidget* maintenanceInfoCard();
    QWidget* descriptionCard();
    QWidget* checklistInfoCard();
    QWidget* fullChecklistCard();
    QWidget* notesCard();
    QWidget* mediaCard();

    Issue m_issue;
    ResolveIssueDeps m_deps;
    IssueResolutionState m_state;
    bool m_isMaintenanceIssue = false;
    QString m_startTime;
    std::optional<Maintenance> m_maintenance;
    QList<MaintenanceMedia> m_media;
    QString m_notesText;
    bool m_isLoading = false;
    bool m_isSaving = false;
    bool m_isExiting = false;
    bool m_ready = false;

    QTimer* m_autoSaveTimer = nullptr;
    WorkEdits::Frame m_frame;
    QPlainTextEdit* m_notes = nullptr;
    OnSiteKit::PartsEditor m_parts{
        {.names = QStringLiteral("resolve"), .icon = QStringLiteral("inventory_2"),
         .units = IssueResolutionState::units(), .keepsUnit = true}};
    BusyButton* m_submit = nullptr;
};
