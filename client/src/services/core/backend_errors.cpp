#include "services/core/backend_errors.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The first of the keys that holds a text, else the first that holds any
// value (in its text form), else empty.
QString firstText(const QJsonObject& json, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (json.value(QLatin1String(key)).isString())
            return json.value(QLatin1String(key)).toString();
    for (const char* key : keys) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull()) {
            DecodedBody body;
            body.kind = DecodedBody::Kind::Json;
            body.json = value;
            return body.textForm();
        }
    }
    return {};
}

DecodedBody errorBody(const HttpReply& reply)
{
    return DecodedBody::decode(reply.body, QStringLiteral("application/json"));
}

QString fallbackMessage(const HttpReply& reply, const DecodedBody& body)
{
    const QString text = body.textForm().trimmed();
    return text.isEmpty() ? reply.reasonPhrase : text;
}

} // namespace

BackendException::BackendException(QString message, int status) : AppException(std::move(message)), m_status(status)
{
}

QString BackendException::userText() const
{
    return m_status >= 500 ? NoAnswerText::serverFailure(m_status) : message();
}

NetworkException::NetworkException(QString message, Kind kind) : BackendException(std::move(message)), m_kind(kind)
{
}

QString NetworkException::toString() const
{
    return m_kind == Kind::timedOut ? NoAnswerText::timedOut : NoAnswerText::unreachable;
}

QString NetworkException::logText() const
{
    return QStringLiteral("NetworkException(message: %1)").arg(message());
}

namespace {
const QString kServerFailureHead = QStringLiteral("Sunucu şu anda isteği yerine getiremiyor");
}

QString NoAnswerText::serverFailure(int status)
{
    return kServerFailureHead + QStringLiteral(" (hata %1). Lütfen biraz sonra tekrar deneyin.").arg(status);
}

bool isNoAnswerText(const QString& text)
{
    return text.contains(NoAnswerText::unreachable) || text.contains(NoAnswerText::timedOut) ||
           text.contains(kServerFailureHead);
}

std::optional<QString> noAnswerSentence(const QString& text)
{
    for (const QString& sentence : {NoAnswerText::unreachable, NoAnswerText::timedOut})
        if (text.contains(sentence))
            return sentence;
    static const QRegularExpression serverFailure(QRegularExpression::escape(kServerFailureHead) +
                                                  QStringLiteral(" \\(hata (\\d{3})\\)"));
    if (const QRegularExpressionMatch match = serverFailure.match(text); match.hasMatch())
        return NoAnswerText::serverFailure(match.captured(1).toInt());
    return std::nullopt;
}

std::optional<QString> noAnswerSentence(const std::exception& failure)
{
    if (isNoAnswer(failure))
        if (const auto* backend = dynamic_cast<const BackendException*>(&failure))
            return backend->userText();
    if (const auto* app = dynamic_cast<const AppException*>(&failure))
        return noAnswerSentence(app->toString());
    return noAnswerSentence(QString::fromUtf8(failure.what()));
}

PostgrestException::PostgrestException(QString message, QString code, QString details, QString hint, int status)
    : BackendException(std::move(message), status), m_code(std::move(code)), m_details(std::move(details)),
      m_hint(std::move(hint))
{
}

QString PostgrestException::toString() const
{
    return status() >= 500 ? NoAnswerText::serverFailure(status()) : logText();
}

QString PostgrestException::logText() const
{
    return QStringLiteral("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
        .arg(message(), m_code, m_details, m_hint);
}

AuthException::AuthException(QString message, int status, QString errorCode, qint64 retryAfterSeconds)
    : BackendException(std::move(message), status), m_errorCode(std::move(errorCode)), m_retryAfter(retryAfterSeconds)
{
}

QString AuthException::toString() const
{
    return status() >= 500 ? NoAnswerText::serverFailure(status()) : logText();
}

QString AuthException::logText() const
{
    return QStringLiteral("%1(message: %2, statusCode: %3)").arg(kindName(), message()).arg(status());
}

AuthSessionMissingException::AuthSessionMissingException()
    : AuthException(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_missing"))
{
}

FunctionException::FunctionException(int status, DecodedBody details, QString reasonPhrase)
    : BackendException(QStringLiteral("Edge function returned status %1").arg(status), status),
      m_details(std::move(details)), m_reasonPhrase(std::move(reasonPhrase))
{
}

QString FunctionException::toString() const
{
    return status() >= 500 ? NoAnswerText::serverFailure(status()) : logText();
}

QString FunctionException::logText() const
{
    return QStringLiteral("FunctionException(status: %1, details: %2, reasonPhrase: %3)")
        .arg(status())
        .arg(m_details.textForm(), m_reasonPhrase);
}

StorageException::StorageException(QString message, int status, QString error)
    : BackendException(std::move(message), status), m_error(std::move(error))
{
}

QString StorageException::toString() const
{
    return status() >= 500 ? NoAnswerText::serverFailure(status()) : logText();
}

QString StorageException::logText() const
{
    return QStringLiteral("StorageException(message: %1, statusCode: %2, error: %3)")
        .arg(message())
        .arg(status())
        .arg(m_error);
}

PostgrestException postgrestError(const HttpReply& reply)
{
    const DecodedBody body = errorBody(reply);
    if (!body.isJsonObject())
        return PostgrestException(fallbackMessage(reply, body), QString::number(reply.status), {}, {}, reply.status);
    const QJsonObject json = body.json.toObject();
    return PostgrestException(firstText(json, {"message"}), firstText(json, {"code"}), firstText(json, {"details"}),
                              firstText(json, {"hint"}), reply.status);
}

AuthException authError(const HttpReply& reply)
{
    const DecodedBody body = errorBody(reply);
    if (!body.isJsonObject())
        return AuthException(fallbackMessage(reply, body), reply.status);
    const QJsonObject json = body.json.toObject();
    QString message = firstText(json, {"msg", "error_description", "message", "error"});
    if (message.isEmpty())
        message = fallbackMessage(reply, body);
    return AuthException(message, reply.status, firstText(json, {"error_code", "error"}),
                         reply.header("retry-after").trimmed().toLongLong());
}

StorageException storageError(const HttpReply& reply)
{
    const DecodedBody body = errorBody(reply);
    if (!body.isJsonObject())
        return StorageException(fallbackMessage(reply, body), reply.status, {});
    const QJsonObject json = body.json.toObject();
    QString message = firstText(json, {"message", "error"});
    if (message.isEmpty())
        message = fallbackMessage(reply, body);
    return StorageException(message, reply.status, firstText(json, {"error"}));
}

bool isNoAnswer(const std::exception& failure)
{
    if (dynamic_cast<const NetworkException*>(&failure))
        return true;
    if (const auto* backend = dynamic_cast<const BackendException*>(&failure))
        return backend->status() >= 500;
    return false;
}
