/*
 * Takes broadcasts posted over HTTP and hands those the caller may send to the deliver callback. A
 * request passes the route check, the caller check, the reading of its body and the rights check
 * in that order, and each can end it with an error reply before anything is delivered. Both routes
 * fill the same message list, so the rights check and the delivery are shared. The 202 reply does
 * not tell whether a private message was dropped.
 */
#include "realtime/broadcast_api.h"

#include "realtime/channel_rights.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace backend::realtime {

namespace {

HttpReply failure(int status, const QString& message)
{
    return HttpReply::json(status, QJsonDocument(QJsonObject{{"error", message}, {"message", message}})
                                       .toJson(QJsonDocument::Compact));
}

// The hosted service's answer to a batch it cannot read: which fields are wrong.
HttpReply unprocessable(const QString& field, const QString& problem)
{
    const QJsonObject errors{{field, QJsonArray{problem}}};
    return HttpReply::json(422, QJsonDocument(QJsonObject{{"errors", errors}}).toJson(QJsonDocument::Compact));
}

HttpReply accepted()
{
    HttpReply reply;
    reply.status = 202;
    return reply;
}

// Private messages go out only where the caller may receive and send.
QList<RealtimeHub::ApiBroadcast> allowed(QList<RealtimeHub::ApiBroadcast> messages, const Identity& caller,
                                         PgConnection& db)
{
    // Remembers the answer per topic, so ten private messages on one topic ask the database once.
    QHash<QString, bool> byTopic;
    QList<RealtimeHub::ApiBroadcast> out;
    for (RealtimeHub::ApiBroadcast& m : messages) {
        if (m.isPrivate) {
            auto it = byTopic.find(m.subTopic);
            if (it == byTopic.end()) {
                const ChannelRights rights = privateChannelRights(db, caller, m.subTopic);
                it = byTopic.insert(m.subTopic, rights.receiveBroadcast && rights.sendBroadcast);
            }
            // A refused message is skipped without an error, and the others keep their order.
            if (!*it)
                continue;
        }
        out.append(std::move(m));
    }
    return out;
}

} // namespace

HttpReply handleBroadcastApi(const IdentityResolver& identities, const HttpRequest& request, PgConnection& db,
                             qint64 now, const std::function<void(QList<RealtimeHub::ApiBroadcast>)>& deliver)
{
    const QStringList& p = request.path;  // realtime, v1, api, broadcast, ...
    // Four segments are the batch route, seven the one with topic and event. A topic with a slash
    // has to arrive as %2F, since a plain slash would add a segment. The first four segments are
    // taken as given here.
    const bool batch = p.size() == 4;
    const bool single = p.size() == 7 && p[5] == QLatin1String("events");
    if (request.method != "POST" || (!batch && !single))
        return failure(404, QStringLiteral("Not found"));
    Identity caller;
    try {
        caller = IdentityResolver::current(identities.resolve(request, now), db);
    } catch (const IdentityError& e) {
        return failure(401, e.asRestError().message());
    }

    QList<RealtimeHub::ApiBroadcast> messages;
    if (single) {
        RealtimeHub::ApiBroadcast m;
        m.subTopic = p[4];
        m.event = p[6];
        m.isPrivate = request.queryValue(QStringLiteral("private")) == QLatin1String("true");
        // Refused outright, so that a caller who asks for storage does not get a 202 for a message
        // that is not stored.
        if (request.hasQuery(QStringLiteral("persist")) || request.hasQuery(QStringLiteral("persist[ttl]")))
            return failure(422, QStringLiteral("Stored broadcasts (persist) are not available on this server"));
        if (request.header("content-type").startsWith("application/octet-stream")) {
            m.binaryPayload = request.body;
        } else {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
            if (error.error != QJsonParseError::NoError)
                return unprocessable(QStringLiteral("payload"), QStringLiteral("is invalid"));
            // A top-level array is accepted here, while the batch route takes only objects as
            // payloads.
            m.payload = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        }
        messages.append(std::move(m));
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value("messages").isArray())
            return unprocessable(QStringLiteral("messages"), QStringLiteral("can't be blank"));
        // One bad item refuses the whole batch, as nothing is delivered until all items are read.
        // An item that is not an object reads as an empty one and fails the topic check. An empty
        // list passes and ends in 202.
        for (const QJsonValue& v : doc.object().value("messages").toArray()) {
            const QJsonObject o = v.toObject();
            if (!o.value("topic").isString() || o.value("topic").toString().isEmpty())
                return unprocessable(QStringLiteral("topic"), QStringLiteral("can't be blank"));
            if (!o.value("event").isString() || o.value("event").toString().isEmpty())
                return unprocessable(QStringLiteral("event"), QStringLiteral("can't be blank"));
            if (!o.value("payload").isObject())
                return unprocessable(QStringLiteral("payload"), QStringLiteral("can't be blank"));
            messages.append({o.value("topic").toString(), o.value("event").toString(), o.value("payload"), std::nullopt,
                             o.value("private").toBool()});
        }
    }
    try {
        messages = allowed(std::move(messages), caller, db);
    } catch (const DbError& e) {
        // Without the rules nothing is sent, not even the public messages of the same batch.
        qWarning("realtime: cannot check a private channel's rules: %s", e.what());
        return failure(503, QStringLiteral("The channel's rules cannot be checked now"));
    }
    if (!messages.isEmpty())
        deliver(std::move(messages));
    return accepted();
}

} // namespace backend::realtime
