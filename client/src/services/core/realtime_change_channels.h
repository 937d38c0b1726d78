#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

// The change channels of the backend's realtime service as the data services
// use them: a channel that reports each insert, update and delete of one
// table. Implemented by the realtime client; a service given none opens no
// channel. (Table streams and the supervisor: realtime_table_streams.h.)

// The changes a channel listens for: event "*" (insert, update and delete),
// "INSERT", "UPDATE" or "DELETE"; an empty filter takes every row.
struct PostgresChangesFilter {
    QString event = QStringLiteral("*");
    QString schema = QStringLiteral("public");
    QString table;
    QString filter;
};

// A subscribed channel; unsubscribes when destroyed.
class RealtimeSubscription {
public:
    virtual ~RealtimeSubscription() = default;
    virtual void unsubscribe() = 0;
};

class IRealtimeChangeChannels {
public:
    using ChangeHandler = std::function<void(const QJsonObject& payload)>;

    virtual ~IRealtimeChangeChannels() = default;
    // Creates the channel, listens on it for the changes and subscribes it;
    // onChange runs on the event loop once per change.
    virtual std::unique_ptr<RealtimeSubscription>
    subscribeToChanges(const QString& channelName, const PostgresChangesFilter& changes, ChangeHandler onChange) = 0;
    // The same, and onJoined at every join of the channel (the first, and each
    // one after a lost connection): changes made while it was away are not
    // delivered, so a holder of the rows reads them again there. A channel
    // that cannot tell its joins calls it once, at once.
    virtual std::unique_ptr<RealtimeSubscription> followChanges(const QString& channelName,
                                                                const PostgresChangesFilter& changes,
                                                                ChangeHandler onChange, std::function<void()> onJoined)
    {
        std::unique_ptr<RealtimeSubscription> subscription = subscribeToChanges(channelName, changes, std::move(onChange));
        if (onJoined)
            onJoined();
        return subscription;
    }
};
