#pragma once

#include "utils/app_exception.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>

// A create whose answer was lost may have been stored all the same. Each
// create carries the id the device made for it, and the backend finds a
// record sent again under its id instead of storing a second one; so a lost
// answer is checked by sending the same create once more, never told as a
// failure to try again.
namespace CreateCheck {

inline const QString checking = QStringLiteral("Kayıt durumu kontrol ediliyor…");

// Neither the create nor its check got an answer: what happened, and that
// sending it again makes no second record.
class UnknownOutcome : public AppException {
public:
    explicit UnknownOutcome(const QString& whatHappened);
    QString toString() const override { return message(); }
};

// The sentence of an unknown outcome after `whatHappened` ("Sunucu zamanında
// yanıt vermedi.").
QString unknownText(const QString& whatHappened);

// The same sentence for a failure whose text holds a no-answer sentence.
QString unknownTextFor(const QString& failureText);
// Whether a failure's text is that sentence.
bool isUnknownText(const QString& failureText);

// A commit of data staged under a session, whose reply (an edge action's
// result map) got no answer, is sent once more: the backend answers a
// session it committed already with the reply it kept. The second reply, or
// the first when that was an answer.
QCoro::Task<QJsonObject> sendCommit(std::function<QCoro::Task<QJsonObject>()> commit,
                                    std::function<void()> onChecking = {});

// A create sent as an edge action (its result map, the record's own id in
// it): a result that is no answer is checked by sending the same action
// once more, after `onChecking`; UnknownOutcome when that got none either.
// The result otherwise, a refusal's included.
QCoro::Task<QJsonObject> sendAction(std::function<QCoro::Task<QJsonObject>()> create,
                                    std::function<void()> onChecking = {});

// Sends the create; when it got no answer, calls `onChecking` and sends it
// once more (the same record: it must carry the same id), and throws
// UnknownOutcome when that got none either. A refusal throws as it came.
QCoro::Task<void> send(std::function<QCoro::Task<void>()> create, std::function<void()> onChecking = {});

} // namespace CreateCheck
