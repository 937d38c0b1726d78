#pragma once

#include "utils/app_exception.h"
#include "utils/logger.h"

// An answer of the backend that says no: its message is the backend's own
// words, which reach the user as they stand (facades pass it on instead of
// their general sentence). Never a reason to fall back or to queue.
class RefusalError : public MessageError {
public:
    using MessageError::MessageError;
    // The backend's words, for the screens.
    virtual QString words() const { return message(); }
};

// A refusal that a service worded for its log ("Failed to update elevator:
// ..."): its text is the service's, its words stay the backend's, so the
// screens show no internal sentence.
class WrappedRefusal : public RefusalError {
public:
    // plainText: the text form is the message alone, as a refusal's; else
    // "Exception: " and the message, as the failure it stands for.
    WrappedRefusal(QString message, QString words, bool plainText = false)
        : RefusalError(std::move(message)), m_words(std::move(words)), m_plainText(plainText)
    {
    }
    QString toString() const override { return m_plainText ? message() : AppException::toString(); }
    QString words() const override { return m_words; }

private:
    QString m_words;
    bool m_plainText;
};

// A failure wrapped in a service's own sentence (prefix and its text form),
// a refusal staying a refusal with its words.
[[noreturn]] inline void throwWrapped(const std::exception& failure, const QString& prefix)
{
    if (const auto* refusal = dynamic_cast<const RefusalError*>(&failure))
        throw WrappedRefusal(prefix + Logger::errorText(failure), refusal->words());
    throw AppException(prefix + Logger::errorText(failure));
}

[[noreturn]] inline void throwWrapped(const std::exception_ptr& failure, const QString& prefix)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        throwWrapped(e, prefix);
    } catch (...) {
    }
    throw AppException(prefix + Logger::errorText(failure));
}

// What a screen puts after its own sentence: a refusal's words, else the
// failure's text.
inline QString shownAfterSentence(const std::exception& failure)
{
    if (const auto* refusal = dynamic_cast<const RefusalError*>(&failure))
        return refusal->words();
    return Logger::errorText(failure);
}

inline QString shownAfterSentence(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return shownAfterSentence(e);
    } catch (...) {
    }
    return Logger::errorText(failure);
}
