/*
 * Lets managers read, edit, preview and test the SMS and e-mail templates stored in the database.
 * The actions begin by loading the template's row as the caller, and its message_type then decides
 * which columns count. Preview and test share the same steps: example data is merged with given
 * values, the texts are rendered, and the result is either returned or queued in the outbox.
 */
#include "functions/all_functions.h"
#include "functions/function_support.h"
#include "outbox/message_templates.h"
#include "outbox/outbox.h"

#include <QRegularExpression>

namespace backend::functions {

namespace template_ops {

// A row hidden from the caller by the row rules gives the same refusal as an unknown key, so
// callers of this function can rely on getting a real row.
QJsonObject templateRow(FunctionCall& call, const QString& key)
{
    const QJsonValue row =
        jsonAsCaller(call, "SELECT to_jsonb(t) FROM public.message_templates t WHERE t.template_key = $1", {textParam(key)});
    if (!row.isObject())
        refuse(QStringLiteral("Template not found: ") + key);
    return row.toObject();
}

QJsonObject getMessageTemplate(FunctionCall& call)
{
    return success({{"template", templateRow(call, requiredText(call.data, "templateKey"))}});
}

// Only the texts of the template's own channel can change; every value is a text.
QJsonObject updateMessageTemplate(FunctionCall& call)
{
    const QString key = requiredText(call.data, "templateKey");
    const QJsonValue updates = call.data.value("updates");
    if (!updates.isObject() || updates.toObject().isEmpty())
        refuse(QStringLiteral("updates must be a non-empty object"));
    const QJsonObject row = templateRow(call, key);
    const bool sms = row.value("message_type").toString() == QLatin1String("sms");
    // This list is also what makes it possible to splice the keys into the UPDATE below, since
    // column names cannot be parameters. A key must be checked against it before it is added to
    // the statement.
    const QStringList columns = sms ? QStringList{"sms_content"} : QStringList{"email_subject", "email_html", "email_text"};
    QByteArray assignments;
    // The key and the actor take $1 and $2, so the changed texts start at $3.
    PgParams params{textParam(key), actorParam(call)};
    const QJsonObject changes = updates.toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!columns.contains(it.key()))
            refuse(QStringLiteral("%1 cannot be changed on this template").arg(it.key()));
        if (!it.value().isString())
            refuse(QStringLiteral("%1 must be a text").arg(it.key()));
        params.push_back(textParam(it.value().toString()));
        // The value is pushed first, so the new size is its own number. Changing email_subject and
        // email_text gives ", email_subject = $3, email_text = $4".
        assignments += ", " + it.key().toUtf8() + " = $" + QByteArray::number(params.size());
    }
    const QJsonValue updated = jsonAsCaller(call,
                                            "UPDATE public.message_templates t SET updated_at = now(), updated_by = $2::uuid" +
                                                assignments + " WHERE t.template_key = $1 RETURNING to_jsonb(t)",
                                            params);
    // No row comes back if the template vanished after it was read or if the caller may not update
    // it.
    if (!updated.isObject())
        refuse(QStringLiteral("Template not found: ") + key);
    return success({{"template", updated}});
}

// The template's example data, with the caller's values over it.
QJsonObject fillData(const QJsonObject& row, const QJsonObject& given)
{
    // Merging is by top-level key: example {"name": "A", "city": "B"} with given {"name": "C"}
    // yields name C and city B. A nested object is replaced whole, not merged.
    QJsonObject data = row.value("example_data").toObject();
    for (auto it = given.begin(); it != given.end(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

struct Rendered {
    QString messageType;
    QString content;
    QString subject;
    QString plainText;
};

Rendered render(const QJsonObject& row, const QJsonObject& data)
{
    Rendered r;
    r.messageType = row.value("message_type").toString();
    const bool sms = r.messageType == QLatin1String("sms");
    // A type other than "sms" is treated as e-mail, so content is then the HTML body.
    r.content = outbox::renderTemplate(row.value(sms ? "sms_content" : "email_html").toString(), data);
    r.subject = outbox::renderTemplate(row.value("email_subject").toString(), data);
    r.plainText = outbox::renderTemplate(row.value("email_text").toString(), data);
    return r;
}

QJsonObject previewMessage(FunctionCall& call)
{
    const QJsonObject row = templateRow(call, requiredText(call.data, "templateKey"));
    // With nothing given, the preview shows the example data alone, and usedData tells the caller
    // which values were filled in.
    const QJsonObject data = fillData(row, {});
    const Rendered r = render(row, data);
    QJsonObject preview{{"content", r.content}, {"messageType", r.messageType}, {"usedData", data}};
    if (r.messageType == QLatin1String("sms"))
        preview.insert("smsMetrics", outbox::smsMetrics(r.content));
    else
        preview.insert("subject", r.subject);
    return success({{"preview", preview}});
}

// A test message goes to the outbox whatever the switches say; the
// recipient must look like a phone number or an e-mail address.
QJsonObject sendTestMessage(FunctionCall& call)
{
    const QJsonObject row = templateRow(call, requiredText(call.data, "templateKey"));
    const QString recipient = requiredText(call.data, "recipient").trimmed();
    const QJsonValue testData = call.data.value("testData");
    // Missing and null both count as no test data: toObject() then gives an empty object and the
    // example values stand.
    if (!testData.isUndefined() && !testData.isNull() && !testData.isObject())
        refuse(QStringLiteral("testData must be an object"));
    const Rendered r = render(row, fillData(row, testData.toObject()));
    const bool sms = r.messageType == QLatin1String("sms");
    if (sms) {
        // After an optional plus, 10 to 20 characters that begin and end with a digit. Spaces,
        // brackets and dashes count towards the length, so "0123456789" passes and "12345" does
        // not.
        static const QRegularExpression phone(QStringLiteral("^\\+?[0-9][0-9 ()-]{8,18}[0-9]$"));
        if (!phone.match(recipient).hasMatch())
            refuse(QStringLiteral("Geçersiz telefon numarası: ") + recipient);
    } else {
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        if (!email.match(recipient).hasMatch())
            refuse(QStringLiteral("Geçersiz e-posta adresi: ") + recipient);
    }
    const qint64 id = outbox::send(
        call.db, {sms ? outbox::Message::Channel::Sms : outbox::Message::Channel::Email, recipient,
                  sms ? QString() : r.subject, r.content,
                  QJsonObject{{"kind", "test_message"}, {"template_key", row.value("template_key")},
                              {"text", r.plainText}}});
    // Sent as text because many JSON readers hold numbers as doubles, which lose exactness above
    // 2^53.
    return success({{"orderId", QString::number(id)}});
}

} // namespace template_ops

void registerMessageTemplateOperations(FunctionRegistry& registry)
{
    using namespace template_ops;
    EdgeFunction function(QStringLiteral("message-template-operations"));
    // The one role list covers all four actions, reading and previewing included.
    addActions(function,
               {{"getMessageTemplate", &getMessageTemplate},
                {"updateMessageTemplate", &updateMessageTemplate},
                {"previewMessage", &previewMessage},
                {"sendTestMessage", &sendTestMessage}},
               kManagers);
    registry.add(std::move(function));
}

} // namespace backend::functions
