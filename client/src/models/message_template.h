#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Length figures of an SMS text. Keys are camelCase both ways.
struct SmsMetrics {
    qint64 characterCount = 0;
    bool hasTurkishChars = false;
    qint64 singleSmsLimit = 0;
    qint64 messageCount = 0;
    QString estimatedCost; // already formatted

    // Every key is required: counts take any number (cut toward zero).
    static SmsMetrics fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const SmsMetrics&) const = default;
};
size_t qHash(const SmsMetrics& metrics, size_t seed = 0);

// A message template held by the backend. Keys are snake_case both ways.
struct MessageTemplate {
    QString id;
    QString templateKey;
    QString messageType;
    QString category;
    QString title;
    std::optional<QString> description;
    std::optional<QString> smsContent;
    std::optional<QString> emailSubject;
    std::optional<QString> emailHtml;
    std::optional<QString> emailText;
    QJsonObject availablePlaceholders;
    std::optional<QJsonObject> exampleData;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> createdBy;
    std::optional<QString> updatedBy;

    // Raises Json::JsonTypeError / JsonFormatError for a missing or malformed key.
    static MessageTemplate fromJson(const QJsonObject& row);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const MessageTemplate&) const = default;
};
size_t qHash(const MessageTemplate& messageTemplate, size_t seed = 0);

// A template rendered with example data. Keys are camelCase both ways.
struct MessageTemplatePreview {
    QString content;
    std::optional<QString> subject;
    QString messageType;
    std::optional<SmsMetrics> smsMetrics;
    QJsonObject usedData;

    static MessageTemplatePreview fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
    QString toString() const;
    bool operator==(const MessageTemplatePreview&) const = default;
};
size_t qHash(const MessageTemplatePreview& preview, size_t seed = 0);
