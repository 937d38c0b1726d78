#pragma once

#include "http/http_types.h"

#include <QJsonValue>
#include <QString>

#include <stdexcept>

namespace backend {

struct PgError;

// A failure with the status and texts its reply carries. Every module throws
// these; the reply shape is chosen by the interface that answers.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, QString code, QString message, QJsonValue details = QJsonValue::Null,
             QJsonValue hint = QJsonValue::Null);

    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QJsonValue& details() const { return m_details; }
    const QJsonValue& hint() const { return m_hint; }

    // The table interface's shape: {code, details, hint, message}.
    HttpReply restReply() const;
    // The authentication interface's shape: {code, error_code, msg, error, error_description}.
    HttpReply authReply() const;
    // The function gateway's shape: {success: false, error}.
    HttpReply functionReply() const;

    // A database failure as the table interface reports it. anonymous says
    // whether the caller had no user token (permission errors are 401 then, else 403).
    static ApiError fromDatabase(const PgError& error, bool anonymous);
    static ApiError badRequest(QString code, QString message, QJsonValue details = QJsonValue::Null,
                               QJsonValue hint = QJsonValue::Null);

private:
    int m_status;
    QString m_code;
    QString m_message;
    QJsonValue m_details;
    QJsonValue m_hint;
};

} // namespace backend
