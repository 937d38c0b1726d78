/*
 * Carries out the system steps of an update: reading a registry value, starting a detached
 * program, showing a file and ending the event loop. The Windows branches run processes with
 * argument lists; elsewhere the query and the start report an error, and showing a file goes
 * through the shared UrlOpener.
 */
#include "platform/core/installer_platform.h"

#include "platform/core/file_facilities.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <QCoroProcess>

InstallerPlatform& InstallerPlatform::shared() { return PlatformSlot<InstallerPlatform, SystemInstallerPlatform>::get(); }
void InstallerPlatform::setShared(InstallerPlatform* platform)
{
    PlatformSlot<InstallerPlatform, SystemInstallerPlatform>::set(platform);
}

QCoro::Task<CommandResult> SystemInstallerPlatform::queryRegistry(QString key, QString value)
{
    CommandResult result;
#ifdef Q_OS_WIN
    QProcess process;
    process.start(QStringLiteral("reg"), {QStringLiteral("query"), key, QStringLiteral("/v"), value});
    // Awaited, so the event loop keeps running meanwhile. On failure exitCode stays -1 and error
    // holds the reason.
    result.started = co_await qCoro(process).waitForStarted();
    if (!result.started) {
        result.error = process.errorString();
        co_return result;
    }
    co_await qCoro(process).waitForFinished();
    // After a crash exitCode() means nothing, so -1 is reported. A query that ran but failed still
    // has started set, so callers need exitCode as well.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.error = QString::fromLocal8Bit(process.readAllStandardError());
#else
    Q_UNUSED(key)
    Q_UNUSED(value)
    result.error = QStringLiteral("This system has no registry");
#endif
    co_return result;
}

bool SystemInstallerPlatform::startDetached(const QString& program, const QStringList& arguments, QString* error)
{
#ifdef Q_OS_WIN
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    // error may be null when the caller wants no reason.
    if (error)
        *error = process.errorString();
    return false;
#else
    Q_UNUSED(program)
    Q_UNUSED(arguments)
    // the installer is a Windows program: nothing is started here
    if (error)
        *error = QStringLiteral("Installers can be started on Windows only");
    return false;
#endif
}

bool SystemInstallerPlatform::showInFileManager(const QString& path)
{
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("explorer"), {QStringLiteral("/select,"), QFileInfo(path).absoluteFilePath()});
#else
    // Opens the folder that holds the file, without selecting the file in it.
    return UrlOpener::shared().open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
}

void SystemInstallerPlatform::exitProgram(int code)
{
    // Only asks the event loop to end: the call returns, and code after it still runs.
    QCoreApplication::exit(code);
}
