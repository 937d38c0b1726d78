/*
 * Finds and reads asset files, registers fonts from them, and takes finished exports to disk. The
 * asset root and the table of registered fonts are shared by the whole process. ExportEnvironment
 * picks between a given facility and the shared one at each call, and the export_files functions
 * go through it for folders, time and dialog. Helpers report failure by throwing, while
 * saveThroughDialog() turns exceptions into an ExportOutcome.
 */
#include "documents/document_assets.h"

#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QSaveFile>

namespace {

// Made on first use and returned by reference, so setRoot() writes to the same string root()
// reads.
QString& assetRoot()
{
    static QString folder;
    return folder;
}

} // namespace

QString DocumentAssets::root()
{
    // This is the program's folder itself; nothing here appends "assets", so relative paths have
    // to carry it, as in "assets/a.ttf".
    return assetRoot().isEmpty() ? QCoreApplication::applicationDirPath() : assetRoot();
}

void DocumentAssets::setRoot(const QString& folder) { assetRoot() = folder; }

QString DocumentAssets::path(const QString& relative) { return QDir(root()).filePath(relative); }

// An empty file is no error and gives empty bytes.
QByteArray DocumentAssets::read(const QString& relative)
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Dosya okunamadı: %1 (%2)").arg(relative, file.errorString()));
    return file.readAll();
}

QString DocumentFonts::load(const QString& relative)
{
    return fromData(DocumentAssets::read(relative), relative);
}

// The key is the content, not the name: the same bytes under two paths give one registration and
// one family. nameForErrors appears only in the exception. A failed font is not remembered, so the
// next call tries again.
QString DocumentFonts::fromData(const QByteArray& bytes, const QString& nameForErrors)
{
    static QHash<QByteArray, QString> registered; // content digest -> family
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    if (const auto found = registered.constFind(digest); found != registered.constEnd())
        return *found;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // A refused font has id -1 and gets an empty list, so the one test below covers both no font
    // and no family.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw AppException(QStringLiteral("Yazı tipi yüklenemedi: %1").arg(nameForErrors));
    registered.insert(digest, families.first());
    return families.first();
}

// The environment does not own dialog or folders; whoever sets them keeps them alive while it is
// in use, also across the wait in saveThroughDialog().
SaveFileDialog& ExportEnvironment::saveDialog() const { return dialog ? *dialog : SaveFileDialog::shared(); }

WellKnownFolders& ExportEnvironment::wellKnownFolders() const { return folders ? *folders : WellKnownFolders::shared(); }

QString ExportEnvironment::programDir() const
{
    return programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
}

QDateTime ExportEnvironment::now() const { return clock ? clock() : FirmTime::now(); }

namespace export_files {

// Replaces first and trims last: "a/b: c " becomes "a_b_ c". A name of blanks only comes back
// empty.
QString sanitizeFileName(const QString& name)
{
    static const QString forbidden = QStringLiteral("<>:\"|?*\\/");
    QString cleaned = name;
    for (QChar& c : cleaned)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    return cleaned.trimmed();
}

QString datedExportFolder(const ExportEnvironment& env)
{
    const QString folder = QDir(env.programDir())
                               .filePath(QStringLiteral("BELGELER/YAPI LİSTESİ/") +
                                         FirmTime::dateOf(env.now()).toString(QStringLiteral("dd.MM.yy")));
    // mkpath() also succeeds for a folder that exists; the check limits the log line to folders
    // really made.
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            throw AppException(QStringLiteral("Klasör oluşturulamadı: %1").arg(folder));
        Logger::info(QStringLiteral("Created directory: ") + folder);
    }
    return folder;
}

QString downloadsFallbackFolder(const ExportEnvironment& env)
{
    const std::optional<QString> documents = env.wellKnownFolders().documents();
    if (!documents)
        throw AppException(QStringLiteral("Belgeler klasörü bulunamadı"));
    const QString folder = QDir(*documents).filePath(QStringLiteral("Downloads"));
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("Klasör oluşturulamadı: %1").arg(folder));
    return folder;
}

QString errorMessage(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Written aside and renamed, so a failed write leaves no half file behind.
    QSaveFile file(path);
    // The order matters: commit() runs only after a full write. If a step fails, the temporary
    // file is dropped and an existing file at path keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppException(QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, file.errorString()));
}

// The parameters are taken by value because the coroutine still needs them after the dialog
// closes, when the caller's own objects may be gone.
QCoro::Task<ExportOutcome> saveThroughDialog(ExportEnvironment env, QString title, QString name, QStringList types,
                                             QByteArray bytes, QString logPrefix)
{
    try {
        const std::optional<QString> chosen = co_await env.saveDialog().chooseSavePath(title, name, types);
        // No answer and an empty path both count as cancelling; nothing is written or logged.
        if (!chosen || chosen->isEmpty())
            co_return ExportOutcome::cancel();
        writeFile(*chosen, bytes);
        Logger::info(logPrefix + *chosen);
        co_return ExportOutcome::saved(ExportOutcome::Kind::Saved, *chosen);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Saving the export failed"), e);
        co_return ExportOutcome::failure(errorMessage(e));
    }
}

} // namespace export_files
