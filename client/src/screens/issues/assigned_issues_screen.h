#pragma once

#include "layouts/screen.h"
#include "models/issue.h"
#include "screens/issues/expandable_issue_card.h"
#include "providers/lists/issue_list_rules.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class AuthProvider;
class CustomSearchBar;
class IIssueService;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

struct AssignedIssuesDeps {
    // The backend issue service the screen's own facade stands on.
    IIssueService* backend = nullptr;
    // A facade for this screen; none: the screen makes one over `backend`.
    std::shared_ptr<IssueService> issues;
    AuthProvider* auth = nullptr;
    // What each card needs (its `issues` is the screen's facade).
    ExpandableIssueCardDeps card;
};

// The technician's open assigned issues (faulty or in progress, not
// archived): a summary of the counts, search and filters by district, status
// and urgency, and one expandable card per issue. A full load within five
// minutes of the last one is skipped while the list is not empty.
class AssignedIssuesScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kReloadSeconds = 300;

    explicit AssignedIssuesScreen(AssignedIssuesDeps deps, QWidget* parent = nullptr);
    ~AssignedIssuesScreen() override;

    const QList<Issue>& assignedIssues() const { return m_assigned; }
    QList<Issue> filteredIssues() const;
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorText() const { return m_error; }
    const IssueListRules::ElevatorFacts& facts() const { return m_facts; }
    int fullLoads() const { return m_fullLoads; }
    int urgentIssues() const;
    int inProgressIssues() const;
    IssueService* issueService() const { return m_service.get(); }

    void setupStream();
    OwnedTask<void> loadWithLegacyMethod();
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseStatus(const std::optional<QString>& status);
    void toggleUrgentOnly();
    // The QR session changed: the cards follow it.
    void qrSessionChanged();
    // Ages the last full load (tests).
    void ageLastLoad(int seconds);

    // Views (tests).
    QWidget* shownBody() const;
    QWidget* loadingView() const { return m_loadingView; }
    QWidget* errorView() const { return m_errorView; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QWidget* listView() const { return m_listView; }
    QWidget* emptyView() const { return m_emptyView; }
    QWidget* summaryCard() const { return m_summary; }
    QLabel* summaryCount(const QString& label) const;
    QList<ExpandableIssueCard*> cards() const { return m_cards; }
    CustomSearchBar* searchBar() const { return m_search; }
    QComboBox* districtBox() const { return m_districtBox; }
    QComboBox* statusBox() const { return m_statusBox; }
    QToolButton* urgentButton() const { return m_urgentButton; }

private:
    void build();
    void redraw();
    void fillDistricts();
    void takeList(const QList<Issue>& issues);

    AssignedIssuesDeps m_deps;
    std::shared_ptr<IssueService> m_service;
    std::optional<QString> m_technicianId;
    quint64 m_subscription = 0;
    bool m_subscribed = false;

    QList<Issue> m_assigned;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    IssueListRules::AssignedFilters m_filters;
    IssueListRules::ElevatorFacts m_facts;
    std::optional<QDateTime> m_lastLoad;
    int m_fullLoads = 0;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_listView = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QWidget* m_emptyView = nullptr;
    QWidget* m_summary = nullptr;
    QHash<QString, QLabel*> m_summaryCounts;
    QList<ExpandableIssueCard*> m_cards;
    CustomSearchBar* m_search = nullptr;
    QComboBox* m_districtBox = nullptr;
    QComboBox* m_statusBox = nullptr;
    QToolButton* m_urgentButton = nullptr;
};
