#pragma once

#include "documents/export_outcome.h"
#include "platform/core/file_facilities.h"
#include "utils/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// The assets the documents read (fonts, logos, the default contract), from
// the "assets" folder beside the program unless a test points elsewhere.
class DocumentAssets {
public:
    static QString root();
    static void setRoot(const QString& folder); // empty restores the program's folder
    static QString path(const QString& relative);
    // The whole file; throws AppException naming the file when it cannot be read.
    static QByteArray read(const QString& relative);
};

// TrueType fonts of the documents. Each load reads the file again (a missing
// asset fails the export at once); the same bytes are registered with the
// font database only once per process.
class DocumentFonts {
public:
    // The family that draws the file's face; throws when the file cannot be read or is no font.
    static QString load(const QString& relative);
    static QString fromData(const QByteArray& bytes, const QString& nameForErrors);
};

// Where exports go: the save dialog, the well-known folders, the program's
// folder (for the dated export folder) and the clock. Unset members take the
// shared platform facilities.
struct ExportEnvironment {
    SaveFileDialog* dialog = nullptr;
    WellKnownFolders* folders = nullptr;
    QString programFolder; // empty: the folder of the running program file
    ClockFn clock;         // empty: the system's local time

    SaveFileDialog& saveDialog() const;
    WellKnownFolders& wellKnownFolders() const;
    QString programDir() const;
    QDateTime now() const;
};

namespace export_files {

// The nine characters < > : " | ? * \ / become "_", blanks at both ends go.
QString sanitizeFileName(const QString& name);

// <program folder>/BELGELER/YAPI LİSTESİ/<dd.MM.yy>, made (and logged) when missing.
QString datedExportFolder(const ExportEnvironment& env);

// <documents>/Downloads, made when missing; throws when there is no documents folder.
QString downloadsFallbackFolder(const ExportEnvironment& env);

// The user's message of a failure (an AppException's own text, else what()).
QString errorMessage(const std::exception& error);

// Writes the bytes (replacing a file of that name); throws AppException on failure.
void writeFile(const QString& path, const QByteArray& bytes);

// The save dialog's export: the bytes go where the dialog says (logged as
// logPrefix + path); Cancelled when it gives no place, Failed on any error
// (also of the dialog itself).
QCoro::Task<ExportOutcome> saveThroughDialog(ExportEnvironment env, QString title, QString name, QStringList types,
                                             QByteArray bytes, QString logPrefix);

} // namespace export_files
