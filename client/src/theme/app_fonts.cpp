/*
 * Registers the font files of a folder with Qt and reports which families they brought. A table
 * that lives as long as the process maps each path to its font id, so a repeated load() reuses the
 * ids but still builds a full result. Missing fonts are only logged, and the caller gets a result
 * either way.
 */
#include "theme/app_fonts.h"

#include "utils/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>

namespace AppFonts {

// Needs the application object, which knows the binary's folder.
QString defaultFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fonts"); }

LoadResult load(const QString& folder)
{
    static QHash<QString, int> registered; // path -> font id
    LoadResult result;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString path = dir.absoluteFilePath(file);
        // -1 stands for a path not yet registered, and is also what Qt returns for a failed load.
        int id = registered.value(path, -1);
        if (id < 0) {
            id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                // A failed file is not remembered, so the next load() tries it again.
                Logger::warning(QStringLiteral("⚠️ Font could not be loaded: ") + path);
                continue;
            }
            registered.insert(path, id);
        }
        result.loadedFiles.append(file);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // Families must match by full name: "Material Icons Round" alone does not set icons.
        if (families.contains(QStringLiteral("Poppins")))
            result.poppins = true;
        if (families.contains(QStringLiteral("Material Icons")))
            result.icons = true;
    }
    if (!result.poppins)
        Logger::warning(QStringLiteral("⚠️ Poppins not found in ") + folder + QStringLiteral(", text uses the fallback font"));
    if (!result.icons)
        Logger::warning(QStringLiteral("⚠️ Material Icons not found in ") + folder);
    return result;
}

} // namespace AppFonts
