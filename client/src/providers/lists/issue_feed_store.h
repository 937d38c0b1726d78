#pragma once

#include "models/issue.h"
#include "providers/lists/list_store.h"
#include "utils/owned_task.h"

#include <QList>
#include <QString>

class IIssueService;

// Every issue as the live issue feed gives it: one read, then the feed
// followed. A new start ends the old follow and drops an older read's answer
// that comes later; the screen keeps what it lists of them.
class IssueFeedStore : public ListStore {
    Q_OBJECT
public:
    explicit IssueFeedStore(IIssueService* issues, QObject* parent = nullptr);
    ~IssueFeedStore() override;

    // The read again and the feed followed anew; throws without a service.
    void start();

signals:
    // The issues of the read (`read`) or of the feed.
    void arrived(const QList<Issue>& issues, bool read);
    // The read's failure (`read`) or the feed's.
    void broke(const QString& message, bool read);

private:
    OwnedTask<void> readAll();
    void unfollow();

    IIssueService* m_issues = nullptr;
    quint64 m_subscription = 0;
    bool m_subscribed = false;
    int m_readSeq = 0;
};
