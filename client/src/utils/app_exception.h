#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

// A failure carrying the message meant for the user. Its text form is
// "Exception: " and the message, so wrapped errors nest readably. The call
// stack where it was made is kept for the logs of fatal failures.
class AppException : public std::exception {
public:
    explicit AppException(QString message);
    ~AppException() override = default;

    const QString& message() const { return m_message; }
    virtual QString toString() const;
    // The form the log writes: the text form, unless a failure has a more
    // technical one than what the user reads.
    virtual QString logText() const { return toString(); }
    // What a screen shows of it on its own: the message, unless the failure
    // has a sentence of its own for the user.
    virtual QString userText() const { return m_message; }
    const char* what() const noexcept override;

    // One frame a line, innermost first.
    QString stackTrace() const;
    // The stack trace of a failure of any kind, or a note that none was recorded.
    static QString stackTraceOf(const std::exception_ptr& failure);

private:
    QString m_message;
    mutable QByteArray m_what;
    QList<void*> m_frames;
};

// What the user reads of any failure: its own sentence (userText), without
// the "Exception: " of a text form that was wrapped into a message on the way.
QString userTextOf(const std::exception& failure);
QString userTextOf(const std::exception_ptr& failure);

// A failure whose text form is the message alone, without the "Exception: "
// prefix: the messages the facades give the screens ("Arızalar getirilirken
// bir hata oluştu"), shown after "Hata: ".
class MessageError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override { return message(); }
};
