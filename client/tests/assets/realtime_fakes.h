/*
 * Lets tests run realtime code without a network: code under test subscribes as usual, and the
 * test reads the subscriptions, fires a change at them or looks at what reached the supervisor. A
 * returned handle keeps its entry in the shared map until it is unsubscribed or destroyed.
 */
#pragma once

// Stand-ins for the realtime service and its supervisor: channels that the
// test makes report a change, and a supervisor that only remembers.

#include "services/core/realtime_change_channels.h"
#include "services/core/realtime_table_streams.h"

#include <QMap>
#include <QStringList>

class FakeRealtimeChannels : public IRealtimeChangeChannels {
public:
    struct Subscribed {
        QString name;
        PostgresChangesFilter changes;
        ChangeHandler onChange;
    };

    std::unique_ptr<RealtimeSubscription> subscribeToChanges(const QString& channelName,
                                                             const PostgresChangesFilter& changes,
                                                             ChangeHandler onChange) override
    {
        const int id = ++m_lastId;
        // Ids only grow, so a late unsubscribe can't remove a newer subscription, even one with
        // the same channel name.
        m_live.insert(id, Subscribed{channelName, changes, std::move(onChange)});
        return std::make_unique<Subscription>(this, id);
    }

    QList<Subscribed> live() const { return m_live.values(); }
    // One row change on every live channel.
    void reportChange()
    {
        // values() is a copy, so a handler may subscribe or unsubscribe during the loop; one
        // dropped midway is still called this round.
        for (const Subscribed& s : m_live.values())
            s.onChange(QJsonObject{{"eventType", "UPDATE"}});
    }

private:
    class Subscription : public RealtimeSubscription {
    public:
        Subscription(FakeRealtimeChannels* owner, int id) : m_owner(owner), m_id(id) {}
        ~Subscription() override { unsubscribe(); }
        // Removing an absent id does nothing, so the destructor may follow an explicit call. The
        // owner is a raw pointer and must outlive the handle.
        void unsubscribe() override { m_owner->m_live.remove(m_id); }

    private:
        FakeRealtimeChannels* m_owner;
        int m_id;
    };

    QMap<int, Subscribed> m_live;
    int m_lastId = 0;
};

class FakeRealtimeSupervisor : public IRealtimeChannelSupervisor {
public:
    void registerChannel(const QString& name, std::function<void()> recreate) override
    {
        // Registering a name again replaces its earlier callback.
        registered.insert(name, std::move(recreate));
    }
    void handleRealtimeError(const QString& name, const QString& error) override
    {
        errors.append(name + QStringLiteral(": ") + error);
    }

    QMap<QString, std::function<void()>> registered;
    QStringList errors;
};
