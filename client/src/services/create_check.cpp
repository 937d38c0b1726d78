#include "services/create_check.h"

#include "services/core/backend_errors.h"
#include "services/edge_function_service.h"
#include "utils/logger.h"

namespace CreateCheck {

namespace {

// The no-answer sentence without its advice to try again: here a second
// send is the check itself.
QString firstSentence(const QString& sentence)
{
    const qsizetype end = sentence.indexOf(QLatin1String(". "));
    return end < 0 ? sentence : sentence.left(end + 1);
}

QString whatHappenedIn(const std::exception& failure)
{
    return firstSentence(noAnswerSentence(failure).value_or(NoAnswerText::timedOut));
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

QString unknownTextFor(const QString& failureText)
{
    return unknownText(firstSentence(noAnswerSentence(failureText).value_or(NoAnswerText::timedOut)));
}

bool isUnknownText(const QString& failureText)
{
    return failureText.contains(unknownText(QString()).trimmed());
}

QCoro::Task<QJsonObject> sendCommit(std::function<QCoro::Task<QJsonObject>()> commit, std::function<void()> onChecking)
{
    const QJsonObject first = co_await commit();
    if (!EdgeFunctionService::isNoAnswerResult(first))
        co_return first;
    Logger::warning(QStringLiteral("A commit got no answer; sending it again to check: ") +
                    first.value(QStringLiteral("error")).toString());
    if (onChecking)
        onChecking();
    co_return co_await commit();
}

QCoro::Task<QJsonObject> sendAction(std::function<QCoro::Task<QJsonObject>()> create, std::function<void()> onChecking)
{
    // sent again as a commit is: the same record under its own id
    const QJsonObject second = co_await sendCommit(create, onChecking);
    if (!EdgeFunctionService::isNoAnswerResult(second))
        co_return second;
    const QString failure = second.value(QStringLiteral("error")).toString();
    Logger::error(QStringLiteral("The check of a create got no answer either: ") + failure);
    throw UnknownOutcome(firstSentence(noAnswerSentence(failure).value_or(NoAnswerText::timedOut)));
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
