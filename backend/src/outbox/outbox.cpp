/*
 * Queues a message as one row of internal.outbox and logs one line about it. send refuses an empty
 * recipient, stores the text channelName gives for the channel, and logs only after the insert has
 * returned its id. smsReachesPhones is a separate query that send does not consult.
 */
#include "outbox/outbox.h"

#include <QJsonDocument>

#include <stdexcept>

namespace backend::outbox {

QString channelName(Message::Channel channel)
{
    switch (channel) {
    case Message::Channel::Sms:
        return QStringLiteral("sms");
    case Message::Channel::Email:
        return QStringLiteral("email");
    case Message::Channel::Push:
        return QStringLiteral("push");
    }
    return QStringLiteral("sms");
}

bool smsReachesPhones(PgConnection& db)
{
    // Without a gateway row the answer is false whatever the switch says; a missing switch row
    // reads as null and so counts as on.
    const PgResult r = db.exec(
        "SELECT EXISTS (SELECT 1 FROM internal.outbox_gateways g WHERE g.channel = 'sms') "
        "AND coalesce((SELECT logic.config_switch(c.value) FROM public.system_configurations c "
        "WHERE c.key = 'sms_sending_enabled'), true)");
    return r.scalar() == "t";
}

qint64 send(PgConnection& db, const Message& message)
{
    if (message.recipient.trimmed().isEmpty())
        throw std::invalid_argument("an outbox message needs a recipient");
    const QString channel = channelName(message.channel);
    const PgResult r =
        db.exec("INSERT INTO internal.outbox (channel, recipient, subject, body, data) "
                "VALUES ($1, $2, $3, $4, $5::jsonb) RETURNING id",
                {channel.toUtf8(), message.recipient.toUtf8(),
                 message.subject.isEmpty() ? PgParam() : PgParam(message.subject.toUtf8()), message.body.toUtf8(),
                 QJsonDocument(message.data).toJson(QJsonDocument::Compact)});
    const qint64 id = r.scalar().toLongLong();
    // Channel and recipient go into one arg call, so a "%1" inside a recipient is not taken for a
    // placeholder. simplified turns line breaks into spaces and keeps the entry on one line.
    QString line = QStringLiteral("outbox #%1: %2 to %3").arg(id).arg(channel, message.recipient.simplified());
    if (!message.subject.isEmpty())
        line += QStringLiteral(", \"%1\"").arg(message.subject.simplified());
    line += QStringLiteral(", %1 characters").arg(message.body.size());
    qInfo("%s", qPrintable(line));
    return id;
}

} // namespace backend::outbox
