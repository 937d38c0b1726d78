#pragma once

#include <QString>

// The Turkish title of a page the small-screen form pushes by its screen's
// name, for the bar of a page whose screen is not built yet. A name without
// a title of its own gets "Sayfa", never the name itself.
namespace PageTitles {
QString of(const QString& screen);
}
