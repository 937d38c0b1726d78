/*
 * Carries a failed request as an exception with a status, code and message, and writes it out in
 * the JSON shape each kind of client expects. Database errors enter through fromDatabase, which
 * picks the HTTP status from the SQLSTATE and decides how much of the database's text the client
 * gets to see.
 */
#include "http/api_error.h"

#include "db/pg.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace backend {

// The base class is initialised first, so what() gets its copy of the message before the message
// is moved into its member.
ApiError::ApiError(int status, QString code, QString message, QJsonValue details, QJsonValue hint)
    : std::runtime_error(message.toStdString()), m_status(status), m_code(std::move(code)),
      m_message(std::move(message)), m_details(std::move(details)), m_hint(std::move(hint))
{
}

ApiError ApiError::badRequest(QString code, QString message, QJsonValue details, QJsonValue hint)
{
    return ApiError(400, std::move(code), std::move(message), std::move(details), std::move(hint));
}

HttpReply ApiError::restReply() const
{
    QJsonObject body{{"code", m_code}, {"details", m_details}, {"hint", m_hint}, {"message", m_message}};
    return HttpReply::json(m_status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Gives the message and the code under two names each, for clients that read either form. Here
// "code" is the numeric status, while in restReply it is the text code.
HttpReply ApiError::authReply() const
{
    QJsonObject body{{"code", m_status},
                     {"error_code", m_code},
                     {"msg", m_message},
                     {"error", m_code},
                     {"error_description", m_message}};
    return HttpReply::json(m_status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Details and hint are not passed on, and "code" is left out when empty.
HttpReply ApiError::functionReply() const
{
    QJsonObject body{{"success", false}, {"error", m_message}};
    if (!m_code.isEmpty())
        body.insert("code", m_code);
    return HttpReply::json(m_status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

namespace {
// Exact codes are tested before their two-letter classes, and that order matters: P0001 gives 400
// though class P0 gives 500, and 25006 gives 405 though class 25 gives 500.
int statusForSqlState(const QByteArray& state, bool anonymous)
{
    if (state == "42501")
        return anonymous ? 401 : 403;
    if (state == "23503" || state == "23505")
        return 409;
    if (state == "25006")
        return 405;
    if (state == "42883" || state == "42P01")
        return 404;
    if (state == "P0001")
        return 400;
    // raise ... using errcode = 'PT404' picks the status itself
    if (state.startsWith("PT") && state.size() == 5) {
        // "PT404" gives 404. "PTabc" or "PT099" yields no usable status and falls through to the
        // final 400.
        bool ok = false;
        const int status = state.mid(2).toInt(&ok);
        if (ok && status >= 100 && status < 600)
            return status;
    }
    const QByteArray cls = state.left(2);
    if (cls == "08" || cls == "53")
        return 503;
    if (cls == "0L" || cls == "0P" || cls == "28")
        return 403;
    if (cls == "54")
        return 413;
    if (cls == "09" || cls == "25" || cls == "2D" || cls == "38" || cls == "39" || cls == "3B" || cls == "40" ||
        cls == "55" || cls == "57" || cls == "58" || cls == "F0" || cls == "HV" || cls == "P0" || cls == "XX")
        return 500;
    return 400;
}

// Lets an absent detail or hint appear as JSON null, not as an empty text.
QJsonValue orNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}
} // namespace

ApiError ApiError::fromDatabase(const PgError& error, bool anonymous)
{
    const int status = statusForSqlState(error.sqlState, anonymous);
    // Internal failures keep their texts out of the reply.
    if (status >= 500 && status != 503)
        return ApiError(status, QString::fromLatin1(error.sqlState), QStringLiteral("Internal server error"));
    if (status == 503)
        return ApiError(503, QStringLiteral("PGRST000"), QStringLiteral("Could not connect to the database"));
    return ApiError(status, QString::fromLatin1(error.sqlState), error.message, orNull(error.detail),
                    orNull(error.hint));
}

} // namespace backend
