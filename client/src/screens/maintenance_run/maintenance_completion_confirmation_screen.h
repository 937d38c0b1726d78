#pragma once

#include "enums/issue_severity.h"
#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "screens/maintenance_run/maintenance_run_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QPointer>

#include <functional>
#include <memory>

class BusyButton;
class IssueService;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The last step of a maintenance: the technician decides for every unsolved
// unsuitable item whether it goes into one issue record or into one note (and
// the elevator's recurring problems), chooses the issue's severity, and
// completes after a location check at the building. Answers true once the
// maintenance is completed; a retry after a failure writes no second issue or
// note.
class MaintenanceCompletionConfirmationScreen : public Screen {
    Q_OBJECT
public:
    static constexpr const char* createIssue = "create_issue";
    static constexpr const char* noteOnly = "note_only";

    MaintenanceCompletionConfirmationScreen(MaintenanceHandOver handOver, MaintenanceRunDeps deps,
                                            const ScreenContext& context, QWidget* parent = nullptr);
    ~MaintenanceCompletionConfirmationScreen() override;

    const QList<ChecklistItem>& unsuitableItems() const { return m_unsuitable; }
    QString option(const QString& title) const { return m_options.value(title); }
    void setOption(const QString& title, const QString& option);
    IssueSeverity severity() const { return m_severity; }
    void setSeverity(IssueSeverity severity);
    bool isProcessing() const { return m_processing; }
    bool hasUnresolvedItems() const;
    bool hasItemsForIssueCreation() const;
    OwnedTask<void> confirmCompletion();
    // The note map sent to the notes function (for the tests).
    static QJsonObject noteMap(const MaintenanceHandOver& handOver, const QString& key,
                               const QList<ChecklistItem>& items, const User& user, const Elevator& elevator,
                               const Building& building);
    QWidget* body() const;

signals:
    void completionFinished(bool completed);

private:
    // What a completion writes, taken from the page when it starts.
    struct Completion {
        MaintenanceHandOver handOver;
        MaintenanceRunDeps deps;
        std::shared_ptr<IssueService> issues;
        QString issueId;
        QString noteKey;
        IssueSeverity severity = IssueSeverity::MEDIUM;
        QList<ChecklistItem> issueItems;
        QList<ChecklistItem> noteItems;
        QJsonArray checklist;
        std::optional<User> user;
    };
    enum class Outcome { completed, notAtTheBuilding, noUser };
    // The place check (its refusals shown over the page while it is open),
    // the issue, the note with the recurring problems, then the maintenance
    // itself: runs to its end whether or not the page is still open.
    static QCoro::Task<Outcome> writeCompletion(Completion work, QPointer<QWidget> page, std::function<void()> beforeDialog);
    static QCoro::Task<void> updatePersistentIssues(MaintenanceRunDeps deps, MaintenanceHandOver handOver,
                                                    QList<ChecklistItem> items, QString userId);
    void setProcessing(bool processing);
    void rebuild();
    QWidget* headerCard();
    QWidget* infoCard();
    QWidget* noIssuesCard();
    QWidget* unsuitableItemsCard();
    QWidget* severityCard();

    MaintenanceHandOver m_handOver;
    MaintenanceRunDeps m_deps;
    std::shared_ptr<IssueService> m_issueService;
    QList<ChecklistItem> m_unsuitable;
    QHash<QString, QString> m_options;
    IssueSeverity m_severity = IssueSeverity::MEDIUM;
    bool m_processing = false;
    // Keys of the maintenance's completion: any retry sends the same, so the backend keeps one issue and one note.
    QString m_issueId;
    QString m_noteKey;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QPushButton* m_cancel = nullptr;
    BusyButton* m_confirm = nullptr;
};
