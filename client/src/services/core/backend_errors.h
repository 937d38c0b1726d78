#pragma once

#include "services/core/backend_http.h"
#include "services/core/http_body.h"
#include "utils/app_exception.h"

#include <QString>

#include <optional>

// Failures of backend calls. Each keeps the HTTP status (0 when no answer came).
// A refusal prints itself in the form "<Kind>(message: ..., ...)" so logs and
// result maps name the kind of failure; a failure for want of an answer
// prints a sentence for the user ("Sunucuya bağlanılamadı. ..."), as its text
// form is what reaches the screens inside the services' messages.
class BackendException : public AppException {
public:
    explicit BackendException(QString message, int status = 0);
    int status() const { return m_status; }
    // A 5xx reads as the server's failure, whatever the server wrote.
    QString userText() const override;

private:
    int m_status;
};

// No HTTP answer: connection refused, name not resolved, aborted, timed out.
// The message is the network layer's own words (for the log).
class NetworkException : public BackendException {
public:
    enum class Kind { unreachable, timedOut };
    explicit NetworkException(QString message, Kind kind = Kind::unreachable);
    Kind kind() const { return m_kind; }
    QString toString() const override;
    QString logText() const override;
    QString userText() const override { return toString(); }

private:
    Kind m_kind;
};

// The sentences the user reads for a request that got no answer.
namespace NoAnswerText {
inline const QString unreachable =
    QStringLiteral("Sunucuya bağlanılamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.");
inline const QString timedOut = QStringLiteral("Sunucu zamanında yanıt vermedi. Lütfen tekrar deneyin.");
// A server-side failure (5xx): the server is there but cannot do it now.
QString serverFailure(int status);
} // namespace NoAnswerText

// The text holds one of the sentences above (a failure for want of an
// answer that reached its reader as text only).
bool isNoAnswerText(const QString& text);
// That sentence, as the failure or a text wrapping it holds it.
std::optional<QString> noAnswerSentence(const QString& text);
std::optional<QString> noAnswerSentence(const std::exception& failure);

// An error of the table interface or of a remote procedure.
class PostgrestException : public BackendException {
public:
    PostgrestException(QString message, QString code, QString details, QString hint, int status);
    const QString& code() const { return m_code; }
    const QString& details() const { return m_details; }
    const QString& hint() const { return m_hint; }
    QString toString() const override;
    QString logText() const override;

private:
    QString m_code;
    QString m_details;
    QString m_hint;
};

class AuthException : public BackendException {
public:
    AuthException(QString message, int status, QString errorCode = {}, qint64 retryAfterSeconds = 0);
    const QString& errorCode() const { return m_errorCode; }
    // How long a held-back request (429) must wait, from Retry-After; 0 when not said.
    qint64 retryAfterSeconds() const { return m_retryAfter; }
    QString toString() const override;
    QString logText() const override;

protected:
    virtual QString kindName() const { return QStringLiteral("AuthException"); }

private:
    QString m_errorCode;
    qint64 m_retryAfter = 0;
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
    QString logText() const override;

private:
    DecodedBody m_details;
    QString m_reasonPhrase;
};

class StorageException : public BackendException {
public:
    StorageException(QString message, int status, QString error);
    const QString& error() const { return m_error; }
    QString toString() const override;
    QString logText() const override;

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
