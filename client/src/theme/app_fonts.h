#pragma once

#include <QString>
#include <QStringList>

// Registers the bundled fonts (assets/fonts beside the binary): Poppins for
// text, the Material icon fonts for icons. Without Poppins, text shows in the
// fallback families (Noto Sans, DejaVu Sans), which carry every Turkish letter
// and "₺".
namespace AppFonts {

struct LoadResult {
    QStringList loadedFiles;
    bool poppins = false;
    bool icons = false;
};

// assets/fonts beside the program binary.
QString defaultFolder();

// Safe to call more than once: a file already registered is not added again.
LoadResult load(const QString& folder = defaultFolder());

} // namespace AppFonts
