/*
 * Translates between the frames of the realtime socket and WireMessage, keeping no state between
 * calls. protocolOf picks the form, which decodeText and encodeText then follow; the two binary
 * functions deal with broadcasts only and take no protocol. Malformed input yields an empty
 * optional, not an exception. Outgoing payloads are handed in already serialized and copied in
 * unchanged.
 */
#include "realtime/phoenix_wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace backend::realtime {

namespace {
// The first byte of a binary frame: 3 comes from the client, 4 goes to it. The two headers differ,
// so the encoding is byte 6 in an incoming frame but byte 4 in an outgoing one.
constexpr char kUserBroadcastPush = 3;
constexpr char kUserBroadcast = 4;
constexpr char kBinaryEncoding = 0;
constexpr char kJsonEncoding = 1;
} // namespace

std::optional<Protocol> protocolOf(const QString& vsn)
{
    // A socket that names no version speaks 1.0.0.
    if (vsn.isEmpty() || vsn == QLatin1String("1.0.0"))
        return Protocol::V1;
    if (vsn == QLatin1String("2.0.0"))
        return Protocol::V2;
    return std::nullopt;
}

std::optional<WireMessage> decodeText(Protocol protocol, const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    WireMessage m;
    if (protocol == Protocol::V1) {
        if (!doc.isObject())
            return std::nullopt;
        // Missing fields are not refused in this form: topic and event become empty, payload and
        // refs undefined. The array form below insists on exactly five elements, as position alone
        // gives them meaning.
        const QJsonObject o = doc.object();
        m.topic = o.value("topic").toString();
        m.event = o.value("event").toString();
        m.payload = o.value("payload");
        m.ref = o.value("ref");
        m.joinRef = o.value("join_ref");
        return m;
    }
    if (!doc.isArray() || doc.array().size() != 5)
        return std::nullopt;
    const QJsonArray a = doc.array();
    m.joinRef = a.at(0);
    m.ref = a.at(1);
    m.topic = a.at(2).toString();
    m.event = a.at(3).toString();
    m.payload = a.at(4);
    return m;
}

std::optional<WireMessage> decodeBinary(const QByteArray& frame)
{
    // [3][join_ref size][ref size][topic size][event size][metadata size][encoding]
    //   join_ref ref topic event metadata payload
    // The metadata (JSON, e.g. {"persist":true}) is the sender's hint for
    // stored channels, which this server does not keep: it is read past.
    constexpr int kHeader = 7;
    if (frame.size() < kHeader || frame[0] != kUserBroadcastPush)
        return std::nullopt;
    // Where char is signed, a length of 200 would read as -56 without the cast to uchar.
    const int joinRefSize = uchar(frame[1]);
    const int refSize = uchar(frame[2]);
    const int topicSize = uchar(frame[3]);
    const int eventSize = uchar(frame[4]);
    const int metadataSize = uchar(frame[5]);
    const char encoding = frame[6];
    qsizetype offset = kHeader;
    // This one check covers all the reads below, so take needs none of its own. A frame that ends
    // right here has an empty payload.
    if (frame.size() < offset + joinRefSize + refSize + topicSize + eventSize + metadataSize)
        return std::nullopt;
    // Each call moves the offset on, so the calls must follow the order of the fields on the wire.
    // With a join_ref and a ref of one byte each, they sit at 7 and 8 and the topic starts at 9.
    auto take = [&](int size) {
        const QString out = QString::fromUtf8(frame.constData() + offset, size);
        offset += size;
        return out;
    };
    WireMessage m;
    const QString joinRef = take(joinRefSize);
    const QString ref = take(refSize);
    // A zero length means no ref was given and becomes null, as an absent ref is written in the
    // array form.
    m.joinRef = joinRef.isEmpty() ? QJsonValue() : QJsonValue(joinRef);
    m.ref = ref.isEmpty() ? QJsonValue() : QJsonValue(ref);
    m.topic = take(topicSize);
    const QString userEvent = take(eventSize);
    offset += metadataSize;
    m.event = QStringLiteral("broadcast");
    const QByteArray body = frame.mid(offset);
    QJsonObject payload{{"type", "broadcast"}, {"event", userEvent}};
    if (encoding == kJsonEncoding) {
        QJsonParseError error{};
        // QJsonDocument wants an array or object at the top, so the brackets let a bare value such
        // as 5 or "x" through. The size check then refuses an empty body (no elements) and "1,2"
        // (two).
        const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
            return std::nullopt;
        payload.insert("payload", doc.array().at(0));
    } else if (encoding == kBinaryEncoding) {
        m.binaryPayload = body;
    } else {
        return std::nullopt;
    }
    m.payload = payload;
    return m;
}

QByteArray encodeText(Protocol protocol, const QString& topic, const QString& event, const QByteArray& payloadJson,
                      const QJsonValue& ref, const QJsonValue& joinRef)
{
    const QByteArray topicText = jsonText(topic);
    const QByteArray eventText = jsonText(event);
    const QByteArray refText = jsonText(ref);
    const bool hasJoinRef = !joinRef.isUndefined() && !joinRef.isNull();
    const QByteArray joinRefText = jsonText(joinRef);
    // The array always has a place for join_ref, while the object form leaves the key out when
    // there is none. The payload is pasted in as it stands, so it must be valid JSON text.
    if (protocol == Protocol::V2)
        return '[' + joinRefText + ',' + refText + ',' + topicText + ',' + eventText + ',' + payloadJson + ']';
    return "{\"topic\":" + topicText + ",\"event\":" + eventText + ",\"payload\":" + payloadJson + ",\"ref\":" + refText +
           (hasJoinRef ? ",\"join_ref\":" + joinRefText : QByteArray()) + '}';
}

QByteArray encodeBroadcastFrame(const QString& topic, const QString& event, const QByteArray& payload, bool json)
{
    // [4][topic size][event size][metadata size][encoding] topic event metadata payload
    const QByteArray topicBytes = topic.toUtf8();
    const QByteArray eventBytes = event.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 200 letters "é" take 400 bytes and do not fit.
    // A real frame has at least its five header bytes, so an empty result can only mean this
    // refusal.
    if (topicBytes.size() > 255 || eventBytes.size() > 255)
        return {};
    QByteArray out;
    out.reserve(5 + topicBytes.size() + eventBytes.size() + payload.size());
    out += kUserBroadcast;
    out += char(uchar(topicBytes.size()));
    out += char(uchar(eventBytes.size()));
    out += char(0);  // no metadata
    out += json ? kJsonEncoding : kBinaryEncoding;
    out += topicBytes;
    out += eventBytes;
    out += payload;
    return out;
}

} // namespace backend::realtime
