#pragma once

#include "db/pg.h"

#include <QJsonObject>
#include <QString>

namespace backend::outbox {

// SMS, e-mail and push messages of the edge functions. Nothing leaves the
// machine: each message becomes a row of internal.outbox (status "queued")
// and one log line. The line names the channel, the recipient, the subject
// and the body's length; the body and the data are never logged (a message
// may carry a new password).
struct Message {
    enum class Channel { Sms, Email, Push };

    Channel channel = Channel::Sms;
    QString recipient;   // a phone number, an e-mail address or a user id
    QString subject;     // e-mail subject or push title; empty for SMS
    QString body;
    QJsonObject data;    // push payload or any details for the reader of the outbox
};

// Writes the message on the given connection (inside the caller's
// transaction, if one is open) and logs it. Returns the outbox row's id.
// Throws DbError, or std::invalid_argument for a message without recipient.
qint64 send(PgConnection& db, const Message& message);

QString channelName(Message::Channel channel);

// Whether an SMS queued now reaches a phone: a gateway takes the outbox's
// SMS (internal.outbox_gateways) and the SMS master switch is on (on when
// missing, as the kinds' switches read it).
bool smsReachesPhones(PgConnection& db);

} // namespace backend::outbox
