/*
 * Starts one full read and a subscription to the live feed side by side, and passes both on
 * through the same signals, with a flag telling them apart. A sequence number settles which read
 * still counts.
 */
#include "providers/lists/issue_feed_store.h"

#include "services/interfaces/i_issue_service.h"
#include "utils/logger.h"

#include <QPointer>

#include <stdexcept>

IssueFeedStore::IssueFeedStore(IIssueService* issues, QObject* parent) : ListStore(parent), m_issues(issues) {}

// Ends the subscription, so the feed doesn't keep a listener for a store that is gone.
IssueFeedStore::~IssueFeedStore() { unfollow(); }

void IssueFeedStore::unfollow()
{
    if (m_subscribed && m_issues)
        m_issues->issueStream()->cancel(m_subscription);
    m_subscribed = false;
}

void IssueFeedStore::start()
{
    if (!m_issues)
        throw std::runtime_error("Arıza servisi yok");
    unfollow();
    QCoro::connect(readAll(), this, [] {});
    QPointer<IssueFeedStore> self(this);
    m_subscription = m_issues->issueStream()->listen(
        this,
        [self](const QList<Issue>& issues) {
            if (self)
                emit self->arrived(issues, false);
        },
        [self](const QString& error) {
            if (!self)
                return;
            Logger::error(QStringLiteral("PendingApprovalScreen: stream error: ") + error);
            emit self->broke(error, false);
        });
    m_subscribed = true;
}

OwnedTask<void> IssueFeedStore::readAll()
{
    QPointer<IssueFeedStore> self(this);
    IIssueService* service = m_issues;
    // Each read takes the next number. After two starts the first read holds 1 while m_readSeq is
    // 2, so its late answer or error is dropped. The self test comes first, because m_readSeq is a
    // member.
    const int seq = ++m_readSeq;
    try {
        const QList<Issue> issues = co_await service->getAllIssues();
        if (!self || seq != self->m_readSeq)
            co_return;
        emit arrived(issues, true);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PendingApprovalScreen: Error loading issues"), e);
        if (!self || seq != self->m_readSeq)
            co_return;
        emit broke(Logger::errorText(e), true);
    }
}
