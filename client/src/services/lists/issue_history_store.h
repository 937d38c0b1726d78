#pragma once

#include "models/issue.h"
#include "models/row_page.h"
#include "services/cache/list_snapshot.h"
#include "services/interfaces/i_issue_service.h"
#include "services/lists/list_store.h"

#include <chrono>

// The firm's history of resolved issues: the server filters, searches, sorts
// and counts them and sends a range at a time. The first range and the
// ranges read after it are kept for the next screen for five minutes, with
// what they were read with and the filters' choices.
class IssueHistoryStore : public ListStore {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCopyLimit{300};

    // What a list was read from the server with: its filters, search and sort.
    struct Key {
        ResolvedIssueFilter filter;
        QString search;
        QString sortBy;
        bool ascending = false;
        bool operator==(const Key& other) const;
    };
    struct Copy {
        QList<Issue> rows;
        int total = 0;
        std::optional<QList<Issue>> choiceRows;
        Key key;
    };

    explicit IssueHistoryStore(IIssueService& issues, QObject* parent = nullptr);

    static ListSnapshot<Copy>& copy();
    static ResolvedIssuePageQuery pageQuery(const Key& key, int offset, int limit);

    // Loads that reached the backend for the list.
    int backendLoads() const { return m_backendLoads; }

    // The first range of the key's list, with the count of every row and the filters' choices.
    OwnedTask<IssueListRead> firstPage(Key key, int limit);
    // The first range is on show: the copy for the next screen.
    static void shown(const Key& key, const IssueListRead& read, const QDateTime& now);
    // A range after the first; the copy grows with it.
    OwnedTask<RowPage<Issue>> nextPage(Key key, int offset, int limit);

private:
    IIssueService& m_issues;
    int m_backendLoads = 0;
};
