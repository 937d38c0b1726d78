#pragma once

#include "services/core/backend_http.h"
#include "services/core/http_body.h"
#include "utils/app_exception.h"

#include <QString>

// Failures of backend calls. Each keeps the HTTP status (0 when no answer came)
// and prints itself in the form "<Kind>(message: ..., ...)" so logs and result
// maps name the kind of failure.
class BackendException : public AppException {
public:
    explicit BackendException(QString message, int status = 0);
    int status() const { return m_status; }

private:
    int m_status;
};

// No HTTP answer: connection refused, name not resolved, aborted.
class NetworkException : public BackendException {
public:
    using BackendException::BackendException;
    QString toString() const override;
};

// An error of the table interface or of a remote procedure.
class PostgrestException : public BackendException {
public:
    PostgrestException(QString message, QString code, QString details, QString hint, int status);
    const QString& code() const { return m_code; }
    const QString& details() const { return m_details; }
    const QString& hint() const { return m_hint; }
    QString toString() const override;

private:
    QString m_code;
    QString m_details;
    QString m_hint;
};

class AuthException : public BackendException {
public:
    AuthException(QString message, int status, QString errorCode = {});
    const QString& errorCode() const { return m_errorCode; }
    QString toString() const override;

protected:
    virtual QString kindName() const { return QStringLiteral("AuthException"); }

private:
    QString m_errorCode;
};

// An operation that needs a session found none.
class AuthSessionMissingException : public AuthException {
public:
    AuthSessionMissingException();

protected:
    QString kindName() const override { return QStringLiteral("AuthSessionMissingException"); }
};

// An edge function answered with a status outside 200-299.
class FunctionException : public BackendException {
public:
    FunctionException(int status, DecodedBody details, QString reasonPhrase);
    const DecodedBody& details() const { return m_details; }
    const QString& reasonPhrase() const { return m_reasonPhrase; }
    QString toString() const override;

private:
    DecodedBody m_details;
    QString m_reasonPhrase;
};

class StorageException : public BackendException {
public:
    StorageException(QString message, int status, QString error);
    const QString& error() const { return m_error; }
    QString toString() const override;

private:
    QString m_error;
};

// The failure an error reply stands for.
PostgrestException postgrestError(const HttpReply& reply);
AuthException authError(const HttpReply& reply);
StorageException storageError(const HttpReply& reply);

// True when the failure means that no answer came: no HTTP reply at all
// (refused, unreachable, timed out, aborted) or a server-side 5xx. A refusal
// (a 4xx, or an answer that says no) is an answer, and is false here. Callers
// fall back, queue or show "offline" only on true.
bool isNoAnswer(const std::exception& failure);
