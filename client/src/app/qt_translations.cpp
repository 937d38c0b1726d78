/*
 * Loads Qt's Turkish catalogue and installs it on the running application.
 */
#include "app/qt_translations.h"

#include "utils/logger.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtTranslations()
{
    // Set after success alone, so a failed call leaves it null and the next call tries again.
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    // Parented to the application object, which deletes it at exit and must exist before this
    // call.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_tr" pulls in qtbase_tr and the modules' catalogues it names
    if (!translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        Logger::warning(QStringLiteral("Qt's Turkish translations are not installed in ") +
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
