#pragma once

#include "enums/issue_severity.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class EdgeFunctionService;
class IIssueService;
class MediaPicker;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TextInput;

struct MaintenanceIssueReportDeps {
    IIssueService* issues = nullptr;
    EdgeFunctionService* functions = nullptr; // the photo upload (media-operations)
    MediaPicker* picker = nullptr;            // none: the shared one
    std::function<std::optional<User>()> signedInUser;

    static MaintenanceIssueReportDeps fromRegistry(ServiceLocator& registry);
};

// A fault found during a running maintenance: title, description, severity
// and up to five photos. The photos go to the backend at submission (under the
// maintenance's folder of "issue-photos"), then the issue is added, linked to
// the maintenance. The page closes with true after a submission.
class MaintenanceIssueReportScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int maxPhotos = 5;

    MaintenanceIssueReportScreen(QString maintenanceId, QString elevatorId, QString elevatorName, QString buildingName,
                                 MaintenanceIssueReportDeps deps, const ScreenContext& context = ScreenContext::page(),
                                 QWidget* parent = nullptr);

    OwnedTask<void> pickImage();
    void removePhoto(int index);
    // The uploads and the issue are finished when the page is left meanwhile.
    OwnedTask<void> submitIssue();
    // The addresses of the photos that reached the backend, in list order.
    OwnedTask<QStringList> uploadPhotosToStorage();

    void setSeverity(IssueSeverity severity);
    IssueSeverity severity() const { return m_severity; }
    const QStringList& photos() const { return m_photos; }
    bool isBusy() const { return m_busy; }
    // "image/png" for .png, "image/gif" for .gif, else "image/jpeg" (any case).
    static QString contentTypeFor(const QString& path);

    // Views (tests).
    QToolButton* severityOption(IssueSeverity severity) const;

private:
    static QCoro::Task<QStringList> uploadPhotos(EdgeFunctionService* functions, QStringList photos, QString maintenanceId);
    static QCoro::Task<void> fileIssue(EdgeFunctionService* functions, IIssueService* issues, QStringList photos,
                                       QString maintenanceId, Issue issue,
                                       QPointer<MaintenanceIssueReportScreen> screen);
    QWidget* buildElevatorCard();
    QWidget* buildSeverityCard();
    QWidget* buildPhotosCard();
    void redrawPhotos();
    void redrawSeverity();

    QString m_maintenanceId;
    QString m_elevatorId;
    QString m_elevatorName;
    QString m_buildingName;
    // the report's own id from the first send on: a send again is the same report
    QString m_issueId;
    MaintenanceIssueReportDeps m_deps;
    IssueSeverity m_severity = IssueSeverity::MEDIUM;
    QStringList m_photos;
    bool m_busy = false;

    TextInput* m_title = nullptr;
    TextInput* m_description = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_busyText = nullptr;
    QList<QToolButton*> m_severityOptions;
    QLabel* m_photosHeading = nullptr;
    QPushButton* m_addPhoto = nullptr;
    QWidget* m_photosEmpty = nullptr;
    QWidget* m_photoStrip = nullptr;
    QHBoxLayout* m_photoRow = nullptr;
    QPushButton* m_submit = nullptr;
};
