#include "services/create_check.h"

#include "services/core/backend_errors.h"
#include "utils/logger.h"

namespace CreateCheck {

namespace {

// The no-answer sentence without its advice to try again: here a second
// send is the check itself.
QString whatHappenedIn(const std::exception& failure)
{
    const QString sentence = noAnswerSentence(failure).value_or(NoAnswerText::timedOut);
    const qsizetype end = sentence.indexOf(QLatin1String(". "));
    return end < 0 ? sentence : sentence.left(end + 1);
}

} // namespace

UnknownOutcome::UnknownOutcome(const QString& whatHappened)
    : AppException(unknownText(whatHappened))
{
}

QString unknownText(const QString& whatHappened)
{
    return whatHappened +
           QStringLiteral(" Kaydın durumu henüz bilinmiyor; yeniden gönderdiğinizde aynı kayıt kontrol edilir, "
                          "ikinci bir kayıt oluşmaz.");
}

QCoro::Task<void> send(std::function<QCoro::Task<void>()> create, std::function<void()> onChecking)
{
    try {
        co_await create();
        co_return;
    } catch (const std::exception& e) {
        if (!noAnswerSentence(e))
            throw;
        Logger::warning(QStringLiteral("A create got no answer; sending it again to check: ") + Logger::errorText(e));
    }
    if (onChecking)
        onChecking();
    try {
        co_await create();
    } catch (const std::exception& e) {
        if (!noAnswerSentence(e))
            throw;
        Logger::error(QStringLiteral("The check of a create got no answer either"), e);
        throw UnknownOutcome(whatHappenedIn(e));
    }
}

} // namespace CreateCheck
