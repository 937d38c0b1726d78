#pragma once

#include "models/message_template.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class EdgeFunctionService;

// The outbound message templates the backend keeps and fills: read one,
// store changes, ask for a rendered preview, ask for one test message. Each
// operation is one call of message-template-operations; none fails to its
// caller (none or false, and a log line).
class MessageTemplateService {
public:
    explicit MessageTemplateService(EdgeFunctionService& functions) : m_functions(functions) {}

    QCoro::Task<std::optional<MessageTemplate>> getMessageTemplate(QString templateKey);
    // updates: template column to new text, sent as given.
    QCoro::Task<bool> updateMessageTemplate(QString templateKey, QJsonObject updates);
    QCoro::Task<std::optional<MessageTemplatePreview>> previewMessage(QString templateKey);
    QCoro::Task<bool> sendTestMessage(QString templateKey, QString recipient, QJsonObject testData);

private:
    QCoro::Task<QJsonObject> call(QString action, QJsonObject data);

    EdgeFunctionService& m_functions;
};
