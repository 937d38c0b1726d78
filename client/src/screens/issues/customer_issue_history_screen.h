#pragma once

#include "layouts/screen.h"
#include "models/issue.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class IssueBuildingNames;
class CardGridView;
class CustomerService;
class IElevatorService;
class QLabel;
class QLineEdit;
class QStackedLayout;
template <typename Row>
class RowCardModel;

// What the building manager's issue history reads through.
struct CustomerIssueHistoryDeps {
    std::shared_ptr<CustomerService> customers;
    IElevatorService* elevators = nullptr;
    std::function<QWidget*(const QString& issueId)> detailPage;
};

// A building manager's issues of his buildings as cards: asked once and held,
// searched locally, building names completed from the elevators (one elevator
// at a time, each once), a refresh from the app bar, and the issue detail on a
// tap. A failed read shows its error with a retry; nothing is asked again
// until the retry or a refresh.
class CustomerIssueHistoryScreen : public Screen {
    Q_OBJECT
public:
    CustomerIssueHistoryScreen(QString customerId, CustomerIssueHistoryDeps deps, QWidget* parent = nullptr);

    const QString& customerId() const { return m_customerId; }
    const std::optional<QList<Issue>>& loadedIssues() const { return m_loadedIssues; }
    // The issues shown: the held list after the search, names completed.
    QList<Issue> shownIssues() const;
    bool isLoading() const { return m_isLoading || m_requesting; }
    bool isFetchingBuildingNames() const;
    const std::optional<QString>& errorMessage() const { return m_error; }
    const QHash<QString, QString>& buildingNames() const;
    int requests() const { return m_requests; }
    int elevatorReads() const;

    void setSearch(const QString& text);
    // Drops the held list, waits 300 ms and asks again.
    OwnedTask<void> refreshData();
    void retry();
    void openIssue(const Issue& issue);

    // Views (tests).
    QLineEdit* searchField() const { return m_search; }
    QWidget* shownBody() const;
    QWidget* emptyView() const { return m_emptyView; }
    QWidget* errorView() const { return m_errorView; }
    QLabel* errorText() const { return m_errorText; }
    CardGridView* list() const { return m_listView; }
    RowCardModel<Issue>* model() const { return m_model; }

private:
    OwnedTask<void> request();
    OwnedTask<void> fetchBuildingNames(QList<Issue> issues);
    void redraw();

    QString m_customerId;
    CustomerIssueHistoryDeps m_deps;
    QString m_searchQuery;
    bool m_isLoading = false;
    bool m_requesting = false;
    std::optional<QList<Issue>> m_loadedIssues;
    std::optional<QString> m_error;
    IssueBuildingNames* m_names = nullptr;
    int m_requests = 0;

    QLineEdit* m_search = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_emptyView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorText = nullptr;
    RowCardModel<Issue>* m_model = nullptr;
    CardGridView* m_listView = nullptr;
};
