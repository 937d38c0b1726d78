#pragma once

// The tables of creates sent again: how the first send is answered. Late:
// the backend did the work and its answer is held until the program has
// given up and gone its other way (the test releases it). Lost: the backend
// did the work and the connection breaks before the answer. Refused: the
// backend says no, and the program goes nowhere else.

#include "support/held_replies.h"

#include <QString>
#include <QTest>

#include <functional>
#include <vector>

namespace test {

enum class FirstAnswer { late, lost, refused };

struct FirstAnswerCase {
    const char* name;
    FirstAnswer answer;
};

inline const std::vector<FirstAnswerCase>& firstAnswers()
{
    static const std::vector<FirstAnswerCase> cases{
        {"late answer", FirstAnswer::late}, {"lost answer", FirstAnswer::lost}, {"refusal", FirstAnswer::refused}};
    return cases;
}

// The answers to the request ("POST /functions/v1/issue-operations") as the
// case has them: held or lost; a refusal the test injects itself.
inline void answerFirstAs(HeldReplies& held, FirstAnswer answer, const QString& request)
{
    if (answer == FirstAnswer::late)
        held.holdAnswersTo(request);
    else if (answer == FirstAnswer::lost)
        held.loseAnswersTo(request);
}

// With the answers to one request held (holdAnswersTo): while keepLosing
// holds, each answer given after the first call that callsSoFar counts (the
// action's) is lost, and those before it reach the program; then every
// answer passes again. The program's own state ends it (its check began,
// it gave up): the network layer may send a request again by itself.
inline bool loseAnswersWhile(HeldReplies& held, const std::function<int()>& callsSoFar,
                             const std::function<bool()>& keepLosing)
{
    while (keepLosing()) {
        if (!QTest::qWaitFor([&] { return held.heldCount() > 0 || !keepLosing(); }, 60000))
            return false;
        if (held.heldCount() == 0)
            break;
        if (callsSoFar() > 0)
            held.loseOne();
        else
            held.releaseOne();
    }
    held.releaseAll();
    return true;
}

} // namespace test
