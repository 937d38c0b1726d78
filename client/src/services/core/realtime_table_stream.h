#pragma once

#include "services/core/realtime_channel.h"
#include "services/core/realtime_table_streams.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class RealtimeClient;

// A table stream as the hosted client builds it: a channel that follows every
// change of the table, a read of all rows once the channel is joined (again
// after every new join), then each change applied to that set by primary key.
// The whole set, in the asked order, goes out after the read and after every
// change. Changes that arrive during the read are applied after it.
class RealtimeTableStream : public TableStreamSubscription {
public:
    RealtimeTableStream(RealtimeClient& client, const QString& channelName, TableStreamQuery query);
    ~RealtimeTableStream() override;

private:
    void onStatus(RealtimeSubscribeStatus status, const std::optional<RealtimeSubscribeException>& error);
    void onChange(const QJsonObject& change);
    void apply(const QJsonObject& change);
    OwnedTask<void> load(quint64 generation);
    QString keyOf(const QJsonObject& row) const;
    void publish();

    RealtimeClient& m_client;
    TableStreamQuery m_query;
    std::unique_ptr<RealtimeChannel> m_channel;
    QList<QJsonObject> m_rows;
    bool m_loaded = false;
    quint64 m_generation = 0;  // a newer join makes an older read's rows stale
    QList<QJsonObject> m_early; // changes during the read
};
