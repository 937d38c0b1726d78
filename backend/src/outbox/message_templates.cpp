/*
 * Fills message texts, measures SMS texts, and reads the templates and switches behind them from
 * the database. renderTemplate and smsMetrics work on their arguments alone, while
 * messageKindEnabled and storedTemplate each run one query on the caller's connection. The
 * template key ties those two together: its prefix picks the channel's switch, and the whole key
 * picks the kind's switch and the template row.
 */
#include "outbox/message_templates.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace backend::outbox {

QString renderTemplate(const QString& text, const QJsonObject& data)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*([A-Za-z0-9_]+)\\s*\\}\\}"));
    QString out;
    qsizetype last = 0;
    // The matches run over the original text, so a "{{name}}" inside an inserted value is not
    // filled in turn.
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QJsonValue value = data.value(m.captured(1));
        if (value.isString())
            out += value.toString();
        else if (value.isDouble())
            out += QString::number(value.toDouble(), 'g', 15);
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

QJsonObject smsMetrics(const QString& text)
{
    static const QRegularExpression turkish(QStringLiteral("[ğĞıİöÖüÜşŞçÇ]"));
    const qint64 n = text.size();
    const bool hasTurkish = text.contains(turkish);
    const qint64 limit = hasTurkish ? 70 : 160;
    const qint64 part = hasTurkish ? 67 : 153;
    // Rounds up: 161 characters without a Turkish letter give (161 + 152) / 153 = 2 parts. An
    // empty text still counts as one message.
    const qint64 count = n <= limit ? 1 : (n + part - 1) / part;
    return QJsonObject{{"characterCount", n},
                       {"hasTurkishChars", hasTurkish},
                       {"singleSmsLimit", limit},
                       {"messageCount", count},
                       {"estimatedCost", QString::number(double(count) * 0.15, 'f', 2)}};
}

bool messageKindEnabled(PgConnection& db, const QString& templateKey)
{
    const QString channel = templateKey.startsWith(QLatin1String("email_")) ? QStringLiteral("email") : QStringLiteral("sms");
    // bool_and over no rows is null, which coalesce turns into true; a single switch that is off
    // makes the answer false.
    const PgResult r = db.exec(
        "SELECT coalesce(bool_and(logic.config_switch(c.value)), true) FROM public.system_configurations c "
        "WHERE c.key IN ($1 || '_sending_enabled', $2 || '_enabled')",
        {channel.toUtf8(), templateKey.toUtf8()});
    return r.scalar() == "t" || r.scalar() == "true";
}

std::optional<StoredTemplate> storedTemplate(PgConnection& db, const QString& templateKey)
{
    const PgResult r = db.exec("SELECT message_type, coalesce(CASE WHEN message_type = 'sms' THEN sms_content "
                               "ELSE email_html END, ''), coalesce(email_subject, ''), coalesce(email_text, '') "
                               "FROM public.message_templates WHERE template_key = $1",
                               {templateKey.toUtf8()});
    if (r.rows() == 0)
        return std::nullopt;
    return StoredTemplate{r.text(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3)};
}

} // namespace backend::outbox
