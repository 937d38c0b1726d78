#pragma once

// Steps every run of the program takes, free of any test framework so that
// the benchmarks drive the program the same way: past the first start's
// onboarding and the update notice, the sign-in form, and the walk over the
// desktop sidebar.

#include "e2e/program_run.h"

#include <QHash>
#include <QSet>

namespace e2e {

// The start's update check ends in a notice ("up to date" or "check failed")
// over whatever shows; it is closed before the run goes on.
inline bool dismissUpdateNotice(ProgramRun& run)
{
    auto ok = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("updateButton"); });
    if (!ok)
        return false;
    run.click(*ok);
    return run.waitFor([](const Screen& s) { return !s.named(QStringLiteral("updateButton")); }).has_value();
}

// The first line edit after each label with that text, in screen order: the
// kit's form fields put their label over the edit.
inline QList<Shown> fieldsAfter(const Screen& screen, const QString& label)
{
    QList<Shown> fields;
    bool afterLabel = false;
    for (const Shown& w : screen.all()) {
        if (w.text == label && w.cls == QLatin1String("QLabel")) {
            afterLabel = true;
        } else if (afterLabel && w.cls == QLatin1String("QLineEdit") && w.rect.width() > 0 && w.rect.height() > 0) {
            fields << w;
            afterLabel = false;
        }
    }
    return fields;
}

inline std::optional<Shown> fieldAfter(const Screen& screen, const QString& label)
{
    const QList<Shown> fields = fieldsAfter(screen, label);
    return fields.isEmpty() ? std::nullopt : std::optional<Shown>(fields.first());
}

// The small-screen drawer opened from the app bar and the entry with that
// name scrolled into sight, not clicked; with shotName a picture of the open
// drawer first.
inline std::optional<Shown> drawerEntry(ProgramRun& run, const QString& entry, const QString& shotName = {})
{
    auto isOpener = [](const Shown& w) { return w.name == QLatin1String("appBarDrawer"); };
    if (!run.waitForWidget(isOpener))
        return std::nullopt;
    auto opener = run.settle().find(isOpener);  // the bar moves while a home loads
    if (!opener)
        return std::nullopt;
    run.click(*opener);
    auto drawer = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("drawerEntries"); });
    if (!drawer)
        return std::nullopt;
    if (!shotName.isEmpty())
        run.shot(shotName);
    return run.reveal(*drawer, [&](const Shown& w) { return w.cls == QLatin1String("ClickableFrame") && w.name == entry; });
}

// The program's file dialog (open or save): the file's path typed over its
// name field, not yet taken.
inline bool typeFileName(ProgramRun& run, const QString& path)
{
    auto name = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("fileNameEdit"); });
    if (!name)
        return false;
    run.click(*name);
    if (!run.waitForWidget([&](const Shown& w) { return w.id == name->id && w.focus; }, 10000))
        return false;
    run.key(QStringLiteral("ctrl+a"));  // a save dialog proposes a name
    run.type(path);
    return true;
}

// The same, taken: the dialog gone.
inline bool chooseFile(ProgramRun& run, const QString& path)
{
    if (!typeFileName(run, path))
        return false;
    run.key(QStringLiteral("Return"));
    return run.waitFor([](const Screen& s) { return !s.named(QStringLiteral("fileNameEdit")); }).has_value();
}

// From the first start to the signed-in home ("Beni Hatırla" ticked when
// `remember`); empty on success, else what went wrong with the screen's texts.
inline QString signInSteps(ProgramRun& run, const QString& phone, const QString& password, bool remember = false)
{
    auto skip = run.waitForText(QStringLiteral("ATLA"));
    if (!skip)
        return QStringLiteral("no onboarding: ") + run.screen().texts() + QLatin1Char('\n') + run.log();
    if (!dismissUpdateNotice(run))
        return QStringLiteral("no update notice: ") + run.screen().texts();
    run.click(*run.waitForText(QStringLiteral("ATLA")));
    auto phoneField = run.waitForWidget([](const Shown& w) { return w.placeholder == QLatin1String("0xxx xxx xx xx"); });
    if (!phoneField)
        return QStringLiteral("no sign-in form: ") + run.screen().texts();
    std::optional<Shown> passwordField;
    run.waitFor([&](const Screen& screen) { return (passwordField = fieldAfter(screen, QStringLiteral("Şifre"))).has_value(); });
    if (!passwordField || !run.typeInto(*phoneField, phone) || !run.typeInto(*passwordField, password))
        return QStringLiteral("the sign-in fields did not take the keyboard (program ended: %1)\n").arg(run.finished()) +
               run.log();
    if (remember) {
        if (auto box = run.screen().withText(QStringLiteral("Beni Hatırla")))
            run.click(*box);
        else
            return QStringLiteral("no \"Beni Hatırla\"");
    }
    run.shot(QStringLiteral("sign_in"));
    auto button = run.screen().withText(QStringLiteral("Giriş Yap"));
    if (!button)
        return QStringLiteral("no sign-in button");
    run.click(*button);
    const bool home = run.waitFor([](const Screen& s) {
        return !s.find([](const Shown& w) { return w.placeholder == QLatin1String("0xxx xxx xx xx"); });
    }).has_value();
    return home ? QString() : QStringLiteral("still on the sign-in form: ") + run.screen().texts();
}

// What a walk over the entries of a menu found: entries that opened a screen,
// entries that opened the empty page of a screen not built yet, and entries
// that were gone when their turn came.
struct WalkRecord {
    QStringList built, empty, missing;
    QHash<QString, QString> texts;  // each opened page's texts, by entry

    int walked() const { return int(built.size() + empty.size() + missing.size()); }

    // Clicks an entry, waits for its page and records which it opened.
    void open(ProgramRun& run, const Shown& entry, const QString& label, const QString& shotPrefix)
    {
        run.click(entry);
        const Screen page = run.settle();
        run.shot(shotPrefix + QString(label).replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('-')));
        (page.hasPending() ? empty : built) << label;
        texts.insert(label, page.texts());
    }
};

inline QStringList sidebarEntries(const Screen& screen)
{
    QStringList labels;
    QSet<QString> frames;
    for (const Shown& w : screen.all())
        if (w.cls == QLatin1String("ClickableFrame") && !w.name.endsWith(QLatin1String("_chevron")))
            frames.insert(w.id);
    for (const Shown& w : screen.all())
        if (w.cls == QLatin1String("QLabel") && frames.contains(w.parent) && !w.text.isEmpty())
            labels << w.text;
    return labels;
}

// Opens every entry of the desktop sidebar, below the fold and inside the
// folded sections too.
inline void walkSidebar(ProgramRun& run, const Shown& sidebar, WalkRecord& result)
{
    const Screen home = run.settle();
    auto allEntries = [&] {
        QStringList entries;
        for (int step = 0; step < 8; ++step) {
            for (const QString& entry : sidebarEntries(run.settle()))
                if (!entries.contains(entry))
                    entries << entry;
            run.scroll(sidebar, 3);
        }
        return entries;
    };
    auto chevronNamed = [&](const QString& name) {
        return run.reveal(sidebar, [&](const Shown& w) { return w.name == name; });
    };
    // the sections with a chevron open their sub-entries; which section holds
    // which entry is kept, as opening an entry can fold its section again
    QStringList entries = allEntries();
    QHash<QString, QString> sectionOf;
    QStringList chevrons;
    for (const Shown& w : home.all())
        if (w.name.endsWith(QLatin1String("_chevron")))
            chevrons << w.name;
    for (const QString& name : chevrons) {
        if (auto chevron = chevronNamed(name))
            run.click(*chevron);
        for (const QString& entry : allEntries())
            if (!entries.contains(entry)) {
                entries << entry;
                sectionOf.insert(entry, name);
            }
    }
    for (const QString& entry : entries) {
        auto isEntry = [&](const Shown& w) { return w.cls == QLatin1String("ClickableFrame") && w.name == entry; };
        auto item = run.reveal(sidebar, isEntry);
        if (!item && sectionOf.contains(entry)) {
            if (auto chevron = chevronNamed(sectionOf.value(entry)))
                run.click(*chevron);
            item = run.reveal(sidebar, isEntry);
        }
        if (!item) {
            result.missing << entry;
            continue;
        }
        result.open(run, *item, entry, QStringLiteral("sidebar_"));
        // a dialog an entry opened goes before the next entry
        run.key(QStringLiteral("Escape"));
    }
}

} // namespace e2e
