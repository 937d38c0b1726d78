#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What a service asks of a realtime table stream: the table, its key and the
// order of the rows handed out.
struct TableStreamQuery {
    QString table;
    QStringList primaryKey{QStringLiteral("id")};
    QString orderColumn; // empty: the rows in no particular order
    bool ascending = false;
    // Only the rows whose column equals the value (empty column: every row).
    QString filterColumn;
    QString filterValue;
    // With an order column, only the newest rows by it are kept (0: all): a
    // list that lives through a long session keeps a bounded history.
    int newest = 0;
};

// One open table stream. It hands out the table's whole current row set, as
// far as the signed-in user may read it (the backend's row rules decide), when
// it opens and again after every change. Destroying the object ends the
// subscription.
class TableStreamSubscription : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void rowsChanged(const QJsonArray& rows);
    void failed(const QString& error);
    void finished();
};

// The realtime side of the backend client as the data services use it: opens
// table streams. Implemented by the realtime client over the backend's
// websocket; services take it at construction and work without streams when
// they are given none.
class IRealtimeTableStreams {
public:
    virtual ~IRealtimeTableStreams() = default;
    virtual std::unique_ptr<TableStreamSubscription> openTableStream(const TableStreamQuery& query) = 0;
};

// The realtime supervisor as the services with long-lived streams use it:
// a stream is registered by name with the operation that re-creates it, and
// its errors are reported by that name.
class IRealtimeChannelSupervisor {
public:
    virtual ~IRealtimeChannelSupervisor() = default;
    // Replaces an earlier operation of the same name.
    virtual void registerChannel(const QString& name, std::function<void()> recreate) = 0;
    virtual void handleRealtimeError(const QString& name, const QString& error) = 0;
    // The stream of that name is joined and delivering again (what ends a
    // reconnection: until then its attempts count on).
    virtual void channelJoined(const QString& name) { (void)name; }
};
