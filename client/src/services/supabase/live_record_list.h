#pragma once

#include "services/core/base_service.h"
#include "services/core/realtime_table_streams.h"
#include "utils/broadcast_channel.h"
#include "utils/logger.h"
#include "utils/row_reading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// A long-lived table stream turned into lists of records: every delivery
// (the rows the signed-in user may read) becomes the current list and goes to
// the channel; an unreadable row is read with its defaults (see RowReading). The stream is
// registered with the realtime supervisor under its name, which re-creates it
// after errors, network loss and resumption. The stream opens when the
// channel gets its first listener: each delivery is a read of the whole
// table, which a large firm should not pay for a list nobody shows.
template <typename T>
class LiveRecordList {
public:
    using Convert = std::function<T(const QJsonObject&)>;
    struct LogTexts {
        QString reinitializing; // info line of a re-creation
        QString unreadableDelivery; // error line of a dropped delivery
        QString streamError; // error line of a stream error
        QString setupFailure; // error line when the stream cannot be opened
    };

    LiveRecordList(QObject* owner, const BaseService& log, QString channelName, TableStreamQuery query, Convert convert,
                   LogTexts texts)
        : m_owner(owner),
          m_log(log),
          m_name(std::move(channelName)),
          m_query(std::move(query)),
          m_convert(std::move(convert)),
          m_texts(std::move(texts))
    {
    }

    // Registers the stream's re-creation; the stream itself opens with the
    // channel's first listener and stays open from then on.
    void start(IRealtimeTableStreams* streams, IRealtimeChannelSupervisor* supervisor)
    {
        m_streams = streams;
        m_supervisor = supervisor;
        QPointer<QObject> owner(m_owner);
        channel->setOnListen([this, owner] {
            if (owner && !m_wanted) {
                m_wanted = true;
                open();
            }
        });
        if (m_supervisor) {
            m_supervisor->registerChannel(m_name, [this, owner] {
                if (!owner)
                    return;
                m_log.logInfo(m_texts.reinitializing);
                if (m_wanted)
                    open();
            });
        }
    }

    // The records of rows; a row with odd values is read with their defaults
    // (and logged), one that cannot be read at all is left out.
    QList<T> convertAll(const QJsonArray& rows) const
    {
        return RowReading::readAll(rows, m_convert, m_name);
    }

    // A new list for the channel (from a delivery or a read of the owner).
    void publish(QList<T> records)
    {
        current = std::move(records);
        channel->add(current);
    }

    std::shared_ptr<BroadcastChannel<QList<T>>> channel = std::make_shared<BroadcastChannel<QList<T>>>();
    QList<T> current;

private:
    void open()
    {
        m_subscription.reset(); // at most one subscription at a time
        if (!m_streams)
            return;
        try {
            m_subscription = m_streams->openTableStream(m_query);
            QObject::connect(m_subscription.get(), &TableStreamSubscription::rowsChanged, m_owner,
                             [this](const QJsonArray& rows) {
                                 // joined and read: a reconnection of it has ended
                                 if (m_supervisor)
                                     m_supervisor->channelJoined(m_name);
                                 try {
                                     publish(convertAll(rows));
                                 } catch (const std::exception& e) {
                                     m_log.logError(m_texts.unreadableDelivery, e);
                                 }
                             });
            QObject::connect(m_subscription.get(), &TableStreamSubscription::failed, m_owner,
                             [this](const QString& error) {
                                 m_log.logError(m_texts.streamError, error);
                                 if (m_supervisor)
                                     m_supervisor->handleRealtimeError(m_name, error);
                             });
        } catch (const std::exception& e) {
            m_log.logError(m_texts.setupFailure, e);
        }
    }

    QObject* m_owner;
    const BaseService& m_log;
    QString m_name;
    TableStreamQuery m_query;
    Convert m_convert;
    LogTexts m_texts;
    IRealtimeTableStreams* m_streams = nullptr;
    IRealtimeChannelSupervisor* m_supervisor = nullptr;
    bool m_wanted = false; // a listener came: the stream is kept open
    std::unique_ptr<TableStreamSubscription> m_subscription;
};
