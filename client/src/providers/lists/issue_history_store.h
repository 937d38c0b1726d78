#pragma once

#include "models/issue.h"
#include "models/row_page.h"
#include "services/cache/list_snapshot.h"
#include "services/interfaces/i_issue_service.h"
#include "providers/lists/list_store.h"
#include "providers/lists/list_target.h"

#include <chrono>
#include <functional>

// The firm's history of resolved issues: the server filters, searches, sorts
// and counts them and sends a range at a time. The first range and the
// ranges read after it are kept for the next screen for five minutes, with
// what they were read with and the filters' choices. The loads go into the
// screen's model: its rows, loading and refreshing flags and error.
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

    // The screen's list, and whether the screen has left (a load ends unseen).
    void bind(ListTarget<Issue>* list, std::function<bool()> left);

    // What the list on show was read with; none before a load answered or a copy was taken.
    const std::optional<Key>& loadedWith() const { return m_loadedWith; }
    // What the technician and category filters offer, drawn by the server
    // from every issue the filters let through; none: from the rows.
    const std::optional<QList<Issue>>& choiceRows() const { return m_choiceRows; }

    // The copy the last screen left, whatever its age, when it was read with
    // `key`: the list starts with it.
    std::optional<RowPage<Issue>> takeCopy(const Key& key);
    // Nothing to read: the list on show was read with `key` and its copy is fresh.
    bool serves(const Key& key, const QDateTime& now) const;
    // The first range of the key's list, unless the fresh copy on show was
    // read with it: loading while nothing is shown (none when `silent`),
    // refreshing while it reads; only the newest load's rows or error are taken.
    OwnedTask<void> load(Key key, bool forceRefresh, bool silent);
    // A range after the first of the list on show (before any: of `key`); the copy grows with it.
    OwnedTask<RowPage<Issue>> nextPage(Key key, int offset, int limit);

private:
    // The first range, with the count of every row and the filters' choices.
    OwnedTask<IssueListRead> firstPage(Key key, int limit);
    // The first range is on show: what it was read with, its choices, and
    // the copy for the next screen.
    void shown(const Key& key, const IssueListRead& read, const QDateTime& now);

    IIssueService& m_issues;
    ListTarget<Issue>* m_list = nullptr;
    std::function<bool()> m_left;
    int m_backendLoads = 0;
    std::optional<Key> m_loadedWith;
    std::optional<QList<Issue>> m_choiceRows;
};
