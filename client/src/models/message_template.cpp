/*
 * Converts SMS metrics, message templates and rendered previews between JSON objects and structs,
 * and gives each a text form and a hash. Reading is strict: the helpers at the top turn a missing
 * or wrongly typed required value into an error that names the key, while optional fields stay
 * empty. A preview embeds SMS metrics, so its reading, writing, text and hash call those of
 * SmsMetrics. The field lists are written out by hand in every method, so a new field has to be
 * added to each of them, whereas the defaulted equality in the header picks it up by itself.
 */
#include "models/message_template.h"

#include "utils/date_time_utils.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <QHashFunctions>
#include <QJsonDocument>

#include <cmath>

namespace {
// Reads a required count. QJsonValue::isDouble is true for whole and fractional numbers alike, so
// both pass the check, while a text such as "12" is refused.
qint64 templateRequireNumber(const QJsonObject& map, const char* key)
{
    const QJsonValue v = Json::pick(map, {key});
    if (!v.isDouble())
        Json::throwWrongKind(key, "a number", map.value(QLatin1StringView(key)));
    // Whole numbers go through toInteger, which keeps large 64-bit values exact where a double
    // would round them. Others are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    return Json::isInteger(v) ? v.toInteger() : qint64(std::trunc(v.toDouble()));
}

// Builds on the optional reader and turns its empty result into an error, so callers get an object
// without having to test for one.
QJsonObject templateRequireObject(const QJsonObject& map, const char* key)
{
    const auto object = Json::optionalObject(map, key);
    if (!object)
        Json::throwWrongKind(key, "a map", map.value(QLatin1StringView(key)));
    return *object;
}

// A default-built QJsonValue is null, not undefined. That matters because QJsonObject drops
// undefined values, whereas a null keeps the key in the output.
QJsonValue templateMapOrNull(const std::optional<QJsonObject>& map)
{
    return map ? QJsonValue(*map) : QJsonValue();
}

// Values of the text forms: texts as they are, none as "null", maps compact.
QString templateFieldText(const std::optional<QString>& text)
{
    // A text that reads "null" prints the same as an absent one, so this form is for people and
    // cannot be parsed back.
    return text.value_or(QStringLiteral("null"));
}

QString templateFieldText(const std::optional<QJsonObject>& map)
{
    // QJsonObject keeps its keys sorted, so equal maps print the same whatever order they were
    // filled in.
    return map ? QString::fromUtf8(QJsonDocument(*map).toJson(QJsonDocument::Compact)) : QStringLiteral("null");
}

// Folds one optional text into a running hash: the seed passed in is the hash so far and the
// result is the seed for the next field. An absent text also changes the seed, so with seed 0 it
// yields 0x9e3779b9.
size_t templateHashOptional(const std::optional<QString>& v, size_t seed)
{
    return v ? qHash(*v, seed) : seed ^ 0x9e3779b9u;
}

// Same scheme for maps, with a different constant for the absent case.
size_t templateHashOptional(const std::optional<QJsonObject>& v, size_t seed)
{
    return v ? qHash(*v, seed) : seed ^ 0x7f4a7c15u;
}
} // namespace

SmsMetrics SmsMetrics::fromJson(const QJsonObject& map)
{
    SmsMetrics m;
    m.characterCount = templateRequireNumber(map, "characterCount");
    // The flag is read as an optional first so that a missing one can be told from false.
    // Otherwise the struct's default of false would hide the gap.
    const auto turkish = Json::optionalFlag(map, "hasTurkishChars");
    if (!turkish)
        Json::throwWrongKind("hasTurkishChars", "a flag", map.value(QStringLiteral("hasTurkishChars")));
    m.hasTurkishChars = *turkish;
    m.singleSmsLimit = templateRequireNumber(map, "singleSmsLimit");
    m.messageCount = templateRequireNumber(map, "messageCount");
    // The cost is a ready-made text, so a JSON number under this key is not what the reader asks
    // for.
    m.estimatedCost = Json::requireText(map, "estimatedCost");
    return m;
}

QJsonObject SmsMetrics::toJson() const
{
    // Writes each key that fromJson requires, with the counts as JSON integers, so the output can
    // be read back.
    return QJsonObject{
        {QStringLiteral("characterCount"), characterCount},
        {QStringLiteral("hasTurkishChars"), hasTurkishChars},
        {QStringLiteral("singleSmsLimit"), singleSmsLimit},
        {QStringLiteral("messageCount"), messageCount},
        {QStringLiteral("estimatedCost"), estimatedCost},
    };
}

QString SmsMetrics::toString() const
{
    // The arg overload with several texts fills all markers in one pass. A "%1" inside
    // estimatedCost is therefore copied as it is and not replaced again.
    return QStringLiteral("SmsMetrics(characterCount: %1, hasTurkishChars: %2, singleSmsLimit: %3, messageCount: %4, "
                          "estimatedCost: %5)")
        .arg(QString::number(characterCount), hasTurkishChars ? QStringLiteral("true") : QStringLiteral("false"),
             QString::number(singleSmsLimit), QString::number(messageCount), estimatedCost);
}

size_t qHash(const SmsMetrics& m, size_t seed)
{
    // Covers the same five fields that equality compares, so equal metrics hash alike for the same
    // seed.
    return qHashMulti(seed, m.characterCount, m.hasTurkishChars, m.singleSmsLimit, m.messageCount, m.estimatedCost);
}

// Fields are read in the order written, so a row with several bad keys reports the first of them,
// and no half-filled template reaches the caller.
MessageTemplate MessageTemplate::fromJson(const QJsonObject& row)
{
    MessageTemplate t;
    t.id = Json::requireText(row, "id");
    t.templateKey = Json::requireText(row, "template_key");
    t.messageType = Json::requireText(row, "message_type");
    t.category = Json::requireText(row, "category");
    t.title = Json::requireText(row, "title");
    // The content fields are independent of messageType: nothing here checks that an SMS template
    // has sms_content or an email one a subject. Code that uses them must test for empty
    // optionals.
    t.description = Json::optionalText(row, "description");
    t.smsContent = Json::optionalText(row, "sms_content");
    t.emailSubject = Json::optionalText(row, "email_subject");
    t.emailHtml = Json::optionalText(row, "email_html");
    t.emailText = Json::optionalText(row, "email_text");
    // Placeholders are required as a map, unlike example_data below, which may be absent.
    t.availablePlaceholders = templateRequireObject(row, "available_placeholders");
    t.exampleData = Json::optionalObject(row, "example_data");
    t.createdAt = Json::requireIsoDateTime(row, "created_at");
    t.updatedAt = Json::requireIsoDateTime(row, "updated_at");
    t.createdBy = Json::optionalText(row, "created_by");
    t.updatedBy = Json::optionalText(row, "updated_by");
    return t;
}

QJsonObject MessageTemplate::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("template_key"), templateKey},
        {QStringLiteral("message_type"), messageType},
        {QStringLiteral("category"), category},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), Json::orNull(description)},
        {QStringLiteral("sms_content"), Json::orNull(smsContent)},
        {QStringLiteral("email_subject"), Json::orNull(emailSubject)},
        {QStringLiteral("email_html"), Json::orNull(emailHtml)},
        {QStringLiteral("email_text"), Json::orNull(emailText)},
        {QStringLiteral("available_placeholders"), availablePlaceholders},
        {QStringLiteral("example_data"), templateMapOrNull(exampleData)},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("created_by"), Json::orNull(createdBy)},
        {QStringLiteral("updated_by"), Json::orNull(updatedBy)},
    };
}

QString MessageTemplate::toString() const
{
    // Joined by concatenation, so percent signs in template texts or HTML are not taken for arg
    // markers. The placeholders are wrapped in an optional to reach the map form of
    // templateFieldText.
    return QStringLiteral("MessageTemplate(id: ") + id + QStringLiteral(", templateKey: ") + templateKey +
           QStringLiteral(", messageType: ") + messageType + QStringLiteral(", category: ") + category +
           QStringLiteral(", title: ") + title + QStringLiteral(", description: ") + templateFieldText(description) +
           QStringLiteral(", smsContent: ") + templateFieldText(smsContent) + QStringLiteral(", emailSubject: ") +
           templateFieldText(emailSubject) + QStringLiteral(", emailHtml: ") + templateFieldText(emailHtml) +
           QStringLiteral(", emailText: ") + templateFieldText(emailText) + QStringLiteral(", availablePlaceholders: ") +
           templateFieldText(std::optional<QJsonObject>(availablePlaceholders)) + QStringLiteral(", exampleData: ") +
           templateFieldText(exampleData) + QStringLiteral(", createdAt: ") + DateTimeUtils::toIso(createdAt) +
           QStringLiteral(", updatedAt: ") + DateTimeUtils::toIso(updatedAt) + QStringLiteral(", createdBy: ") +
           templateFieldText(createdBy) + QStringLiteral(", updatedBy: ") + templateFieldText(updatedBy) + QStringLiteral(")");
}

size_t qHash(const MessageTemplate& t, size_t seed)
{
    // The fields that always hold a value are hashed in one call; the optional ones are then
    // chained on through templateHashOptional.
    size_t h = qHashMulti(seed, t.id, t.templateKey, t.messageType, t.category, t.title, t.availablePlaceholders,
                          t.createdAt, t.updatedAt);
    // The loop walks pointers to avoid copying the texts. Each result seeds the next step, so the
    // order of this list is part of the hash value.
    for (const auto* text : {&t.description, &t.smsContent, &t.emailSubject, &t.emailHtml, &t.emailText,
                             &t.createdBy, &t.updatedBy})
        h = templateHashOptional(*text, h);
    return templateHashOptional(t.exampleData, h);
}

MessageTemplatePreview MessageTemplatePreview::fromJson(const QJsonObject& map)
{
    MessageTemplatePreview p;
    p.content = Json::requireText(map, "content");
    p.subject = Json::optionalText(map, "subject");
    p.messageType = Json::requireText(map, "messageType");
    // Absent metrics are accepted, but present ones must be complete: one missing count inside
    // them fails the whole preview.
    if (const auto metrics = Json::optionalObject(map, "smsMetrics"))
        p.smsMetrics = SmsMetrics::fromJson(*metrics);
    p.usedData = templateRequireObject(map, "usedData");
    return p;
}

QJsonObject MessageTemplatePreview::toJson() const
{
    // Both branches for smsMetrics are made QJsonValue so the conditional has one type; without
    // metrics the key is written as null.
    return QJsonObject{
        {QStringLiteral("content"), content},
        {QStringLiteral("subject"), Json::orNull(subject)},
        {QStringLiteral("messageType"), messageType},
        {QStringLiteral("smsMetrics"), smsMetrics ? QJsonValue(smsMetrics->toJson()) : QJsonValue()},
        {QStringLiteral("usedData"), usedData},
    };
}

QString MessageTemplatePreview::toString() const
{
    return QStringLiteral("MessageTemplatePreview(content: ") + content + QStringLiteral(", subject: ") +
           templateFieldText(subject) + QStringLiteral(", messageType: ") + messageType + QStringLiteral(", smsMetrics: ") +
           (smsMetrics ? smsMetrics->toString() : QStringLiteral("null")) + QStringLiteral(", usedData: ") +
           templateFieldText(std::optional<QJsonObject>(usedData)) + QStringLiteral(")");
}

size_t qHash(const MessageTemplatePreview& p, size_t seed)
{
    size_t h = qHashMulti(seed, p.content, p.messageType, p.usedData);
    h = templateHashOptional(p.subject, h);
    // Without metrics the hash stays as it is. Equal previews agree on whether metrics are
    // present, so they still hash alike.
    return p.smsMetrics ? qHash(*p.smsMetrics, h) : h;
}
