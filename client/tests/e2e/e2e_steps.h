#pragma once

// The runs' steps as test steps: a failed step fails the test.

#include "e2e/e2e_flow.h"
#include "e2e/e2e_world.h"

#include <QSet>

#include <iostream>

namespace e2e {

// From the first start to the signed-in home; false (with the screen's texts
// in the failure) when a step does not come.
inline bool signIn(ProgramRun& run, const DemoAccount& account)
{
    const QString error = signInSteps(run, account.phone, account.password);
    if (!error.isEmpty())
        ADD_FAILURE() << error.toStdString();
    return error.isEmpty();
}

// A walk's record, checked against the entries not built yet.
struct WalkResult : WalkRecord {
    // Fails on an empty page outside the list of unbuilt entries, and on an
    // entry of the list that opens a screen now (the list shrinks as screens come).
    void check(const QSet<QString>& unbuilt, const std::string& menu) const
    {
        for (const QString& entry : empty)
            EXPECT_TRUE(unbuilt.contains(entry)) << menu << ": empty page behind \"" << entry.toStdString() << "\"";
        for (const QString& entry : missing)
            ADD_FAILURE() << menu << ": entry gone: \"" << entry.toStdString() << "\"";
        for (const QString& entry : built)
            EXPECT_FALSE(unbuilt.contains(entry)) << menu << ": \"" << entry.toStdString() << "\" is built now: take it off the list";
        std::cout << menu << ": built " << built.join(", ").toStdString() << "\n  empty " << empty.join(", ").toStdString() << "\n";
    }
};

} // namespace e2e
