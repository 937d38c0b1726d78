#pragma once

// The tables of creates sent again: how the first send is answered. Late:
// the backend did the work and its answer is held until the program has
// given up and gone its other way (the test releases it). Lost: the backend
// did the work and the connection breaks before the answer. Refused: the
// backend says no, and the program goes nowhere else.

#include "support/held_replies.h"

#include <QString>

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

} // namespace test
