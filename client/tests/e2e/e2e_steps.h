#pragma once

// Steps every walk takes: past the first start's onboarding and the update
// notice, then the sign-in form.

#include "e2e/e2e_world.h"

#include <QSet>

#include <iostream>

namespace e2e {

// The start's update check ends in a notice ("up to date" or "check failed")
// over whatever shows; it is closed before the walk goes on.
inline bool dismissUpdateNotice(ProgramRun& run)
{
    auto ok = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("updateButton"); });
    if (!ok)
        return false;
    run.click(*ok);
    return run.waitFor([](const Screen& s) { return !s.named(QStringLiteral("updateButton")); }).has_value();
}

// The first line edit after a label with that text: the kit's form fields
// put their label over the edit.
inline std::optional<Shown> fieldAfter(const Screen& screen, const QString& label)
{
    bool afterLabel = false;
    for (const Shown& w : screen.all()) {
        if (w.text == label && w.cls == QLatin1String("QLabel"))
            afterLabel = true;
        else if (afterLabel && w.cls == QLatin1String("QLineEdit") && w.rect.width() > 0)
            return w;
    }
    return std::nullopt;
}

// From the first start to the signed-in home; false (with the screen's texts
// in the failure) when a step does not come.
inline bool signIn(ProgramRun& run, const DemoAccount& account)
{
    auto skip = run.waitForText(QStringLiteral("ATLA"));
    if (!skip) {
        ADD_FAILURE() << "no onboarding: " << run.screen().texts().toStdString() << "\n" << run.log().toStdString();
        return false;
    }
    if (!dismissUpdateNotice(run)) {
        ADD_FAILURE() << "no update notice: " << run.screen().texts().toStdString();
        return false;
    }
    run.click(*run.waitForText(QStringLiteral("ATLA")));
    auto phone = run.waitForWidget([](const Shown& w) { return w.placeholder == QLatin1String("0xxx xxx xx xx"); });
    if (!phone) {
        ADD_FAILURE() << "no sign-in form: " << run.screen().texts().toStdString();
        return false;
    }
    std::optional<Shown> password;
    run.waitFor([&](const Screen& screen) { return (password = fieldAfter(screen, QStringLiteral("Şifre"))).has_value(); });
    if (!password || !run.typeInto(*phone, account.phone) || !run.typeInto(*password, account.password)) {
        ADD_FAILURE() << "the sign-in fields did not take the keyboard (program ended: " << run.finished() << ")\n"
                      << run.log().toStdString();
        return false;
    }
    run.shot(QStringLiteral("sign_in"));
    auto button = run.screen().withText(QStringLiteral("Giriş Yap"));
    if (!button) {
        ADD_FAILURE() << "no sign-in button";
        return false;
    }
    run.click(*button);
    const bool home = run.waitFor([](const Screen& s) {
        return !s.find([](const Shown& w) { return w.placeholder == QLatin1String("0xxx xxx xx xx"); });
    }).has_value();
    if (!home)
        ADD_FAILURE() << "still on the sign-in form: " << run.screen().texts().toStdString();
    return home;
}

// What a walk over the entries of a menu found: entries that opened a screen
// and entries that opened the empty page of a screen not built yet.
struct WalkResult {
    QStringList built, empty;

    // Clicks an entry, waits for its page and records which it opened.
    void open(ProgramRun& run, const Shown& entry, const QString& label, const QString& shotPrefix)
    {
        run.click(entry);
        const Screen page = run.settle();
        run.shot(shotPrefix + QString(label).replace(QLatin1Char(' '), QLatin1Char('_')));
        (page.hasPending() ? empty : built) << label;
    }

    // Fails on an empty page outside the list of unbuilt entries, and on an
    // entry of the list that opens a screen now (the list shrinks as screens come).
    void check(const QSet<QString>& unbuilt, const std::string& menu) const
    {
        for (const QString& entry : empty)
            EXPECT_TRUE(unbuilt.contains(entry)) << menu << ": empty page behind \"" << entry.toStdString() << "\"";
        for (const QString& entry : built)
            EXPECT_FALSE(unbuilt.contains(entry)) << menu << ": \"" << entry.toStdString() << "\" is built now: take it off the list";
        std::cout << menu << ": built " << built.join(", ").toStdString() << "\n  empty " << empty.join(", ").toStdString() << "\n";
    }
};

} // namespace e2e
