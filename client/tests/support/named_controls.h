#pragma once

// The finders of widget_finders.h for a screen held by any pointer (raw or
// owning), so a test names a screen's controls once, in a line each.

#include "support/widget_finders.h"

namespace test {

// The visible child of that type and name; nullptr when none is shown.
template <typename W>
W* shown(const auto& screen, const char* name)
{
    return shownChild<W>(&*screen, name);
}

// The child of that type and name, shown or not: for a test that checks
// whether it is shown.
template <typename W>
W* named(const auto& screen, const char* name)
{
    return (&*screen)->template findChild<W*>(name);
}

} // namespace test
