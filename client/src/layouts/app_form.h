#pragma once

#include <QSize>
#include <QStringList>

// The two forms of the program, chosen at start: the desktop form (the
// default: managers' sidebar frame in a large window) or the small-screen form
// (pushed pages with app bars and drawers in a phone-sized window), with the
// command-line flag "--small-screen" (scripts/run --small-screen).
enum class AppForm { desktop, smallScreen };

namespace AppForms {

inline const QString smallScreenFlag = QStringLiteral("--small-screen");

AppForm fromArguments(const QStringList& arguments);

// Desktop: the minimum window size (the window is then maximised);
// small screen: the fixed window size.
QSize windowSize(AppForm form);

// The form chosen at start; desktop until set.
AppForm current();
void setCurrent(AppForm form);

} // namespace AppForms
