#pragma once

#include "http/http_types.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace backend::realtime {

// The two forms of the Phoenix channel protocol the realtime socket speaks,
// chosen per socket by ?vsn=: 1.0.0 sends JSON objects {topic, event,
// payload, ref, join_ref}; 2.0.0 sends JSON arrays [join_ref, ref, topic,
// event, payload], and broadcasts as binary frames.
enum class Protocol { V1, V2 };

std::optional<Protocol> protocolOf(const QString& vsn);

struct WireMessage {
    QString topic;
    QString event;
    QJsonValue payload;
    QJsonValue ref;
    QJsonValue joinRef;
    // A broadcast sent as a binary frame with a binary payload: its bytes
    // (payload then holds type and event only).
    std::optional<QByteArray> binaryPayload;
};

// A text frame; nothing when it is not a message of that form.
std::optional<WireMessage> decodeText(Protocol protocol, const QByteArray& text);
// A binary frame of 2.0.0: a broadcast from the client (kind 3), its payload
// JSON or bytes. Nothing for any other frame.
std::optional<WireMessage> decodeBinary(const QByteArray& frame);

// One message as text; payload is JSON text. In 1.0.0 join_ref is written
// only when it is given.
QByteArray encodeText(Protocol protocol, const QString& topic, const QString& event, const QByteArray& payloadJson,
                      const QJsonValue& ref, const QJsonValue& joinRef);

// A broadcast to a 2.0.0 client as a binary frame (kind 4): the user event
// and its payload, JSON text or bytes. Empty when topic or event are too long
// for the frame's one-byte lengths.
QByteArray encodeBroadcastFrame(const QString& topic, const QString& event, const QByteArray& payload, bool json);

} // namespace backend::realtime
