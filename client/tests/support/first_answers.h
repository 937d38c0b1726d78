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

// With the answers to one request held (holdAnswersTo): lets them reach the
// program until the backend has had the `nth` call that callsSoFar counts
// (its action), and loses the answer of that one. False when it never came.
inline bool loseAnswerOfCall(HeldReplies& held, const std::function<int()>& callsSoFar, int nth)
{
    for (;;) {
        if (!QTest::qWaitFor([&] { return held.heldCount() > 0; }, 30000))
            return false;
        if (callsSoFar() >= nth)
            return held.loseOne();
        if (!held.releaseOne())
            return false;
    }
}

} // namespace test
