#pragma once

#include "services/core/realtime_change_channels.h"
#include "services/core/realtime_table_streams.h"
#include "utils/broadcast_channel.h"
#include "utils/logger.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The live list of a service: a change channel on one table, registered with
// the supervisor by name, and after each change the service's full read of
// the list handed to the stream's listeners. A failed read goes to the
// supervisor and the stream stays quiet. Without realtime channels nothing
// is opened (the stream then stays silent). Reads run one at a time: changes
// that come during a read make one more read after it, so a burst of changes
// (a bulk insert) costs two reads, and no older list can land after a newer.
template <typename T>
class LiveTableList {
public:
    using Read = std::function<QCoro::Task<QList<T>>()>;

    LiveTableList(IRealtimeChangeChannels* realtime, IRealtimeChannelSupervisor* supervisor, QString channelName,
                  QString table, QString registrationName, Read read)
        : m_realtime(realtime), m_supervisor(supervisor), m_channelName(std::move(channelName)),
          m_table(std::move(table)), m_registrationName(std::move(registrationName)), m_read(std::move(read)),
          m_stream(std::make_shared<BroadcastChannel<QList<T>>>()), m_reads(std::make_shared<Reads>())
    {
        open();
        if (m_supervisor)
            m_supervisor->registerChannel(m_registrationName, [this] { open(); });
    }
    LiveTableList(const LiveTableList&) = delete;
    LiveTableList& operator=(const LiveTableList&) = delete;

    BroadcastChannel<QList<T>>& stream() { return *m_stream; }

private:
    // (Re)subscribes the channel.
    void open()
    {
        if (m_channel) {
            m_channel->unsubscribe();
            m_channel.reset();
        }
        if (!m_realtime)
            return;
        PostgresChangesFilter changes;
        changes.table = m_table;
        m_channel = m_realtime->subscribeToChanges(m_channelName, changes, [this](const QJsonObject&) {
            if (m_reads->running) {
                m_reads->again = true;
                return;
            }
            [[maybe_unused]] auto running = refresh(m_stream, m_reads, m_read, m_supervisor, m_registrationName);
        });
    }

    struct Reads {
        bool running = false;
        bool again = false; // a change came while a read ran
    };

    // Holds the stream weakly: the service may be gone when the read returns.
    static QCoro::Task<void> refresh(std::weak_ptr<BroadcastChannel<QList<T>>> stream, std::shared_ptr<Reads> reads,
                                     Read read, IRealtimeChannelSupervisor* supervisor, QString registrationName)
    {
        reads->running = true;
        do {
            reads->again = false;
            std::optional<QList<T>> list;
            QString failure;
            try {
                list = co_await read();
            } catch (const std::exception& e) {
                failure = Logger::errorText(e);
            }
            const auto listeners = stream.lock();
            if (!listeners)
                break;
            if (list) {
                if (supervisor)
                    supervisor->channelJoined(registrationName);
                listeners->add(*list);
            } else if (supervisor)
                supervisor->handleRealtimeError(registrationName, failure);
        } while (reads->again);
        reads->running = false;
    }

    IRealtimeChangeChannels* m_realtime;
    IRealtimeChannelSupervisor* m_supervisor;
    QString m_channelName;
    QString m_table;
    QString m_registrationName;
    Read m_read;
    std::shared_ptr<BroadcastChannel<QList<T>>> m_stream;
    std::shared_ptr<Reads> m_reads;
    std::unique_ptr<RealtimeSubscription> m_channel;
};
