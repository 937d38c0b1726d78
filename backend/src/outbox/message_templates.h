#pragma once

#include "db/pg.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace backend::outbox {

// A template's placeholders "{{name}}" filled from data; a name missing
// from data, or a value that is not a text or number, stays as written.
QString renderTemplate(const QString& text, const QJsonObject& data);

// Length, parts and cost of an SMS text: 70 characters (parts of 67) with
// a Turkish letter, 160 (parts of 153) without, 0.15 TL a part.
QJsonObject smsMetrics(const QString& text);

// Whether a message of a kind may go out: the channel's master switch
// ("sms_sending_enabled", "email_sending_enabled") and the kind's switch
// ("<template key>_enabled"), each on when missing.
bool messageKindEnabled(PgConnection& db, const QString& templateKey);

// The stored template's text of the kind (SMS text, or e-mail subject and
// HTML), none when there is no such template.
struct StoredTemplate {
    QString messageType;
    QString content;   // sms_content or email_html
    QString subject;   // email_subject
    QString plainText; // email_text
};
std::optional<StoredTemplate> storedTemplate(PgConnection& db, const QString& templateKey);

} // namespace backend::outbox
