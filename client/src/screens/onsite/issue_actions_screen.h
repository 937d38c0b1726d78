#pragma once

#include "layouts/screen.h"
#include "models/issue.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DataCacheService;
class IElevatorService;
class IIssueService;
class IssueService;
class ElevatorService;
class QrSessionProvider;
class QVBoxLayout;

struct IssueActionsDeps {
    IIssueService* issues = nullptr;
    IElevatorService* elevators = nullptr;
    DataCacheService* cache = nullptr;
    QrSessionProvider* session = nullptr;
    // {issueId, onSite, isDesktop}
    std::function<QWidget*(const QVariantMap& args)> detailPage;
    // {issue}
    std::function<QWidget*(const Issue& issue)> resolvePage;
    // {elevatorId, elevatorName, buildingName, reporterType}
    std::function<QWidget*(const QVariantMap& args)> reportPage;
};

// "Arıza İşlemleri": the open issues of one elevator with the step that fits
// each, and the report of a new one.
class IssueActionsScreen : public Screen {
    Q_OBJECT
public:
    IssueActionsScreen(QString elevatorId, QString buildingName, IssueActionsDeps deps, const ScreenContext& context,
                       QWidget* parent = nullptr);
    ~IssueActionsScreen() override;

    OwnedTask<void> loadData();
    bool isLoading() const { return m_loading; }
    const QList<Issue>& issues() const { return m_issues; }
    // Issues of this elevator that are not resolved, in the given order.
    static QList<Issue> openIssuesOf(const QList<Issue>& all, const QString& elevatorId);

private:
    OwnedTask<void> loadElevatorInfo();
    OwnedTask<void> reportNewIssue();
    OwnedTask<void> resumeIssue(Issue issue);
    OwnedTask<void> fixIssue(Issue issue);
    OwnedTask<void> openDetail(QString issueId);
    void setupIssuesStream();
    void rebuild();
    QWidget* buildIssueItem(const Issue& issue);

    QString m_elevatorId;
    QString m_buildingName;
    IssueActionsDeps m_deps;
    std::shared_ptr<IssueService> m_issueService;
    std::unique_ptr<ElevatorService> m_elevatorService;
    QVBoxLayout* m_content = nullptr;
    QList<Issue> m_issues;
    bool m_loading = true;
    bool m_reportBusy = false;
    std::optional<QString> m_elevatorName;
};
