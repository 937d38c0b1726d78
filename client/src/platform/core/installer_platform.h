#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The output of a finished command.
struct CommandResult {
    bool started = false;
    int exitCode = -1;
    QString output;
    QString error;
};

// What the self-update needs of the system: the registry query, starting the
// installer as a process of its own, showing a file in the file manager and
// ending the program. Commands always run with an argument list, never
// through a shell. On systems without the registry and Windows installers
// the queries find nothing and nothing is started.
class InstallerPlatform {
public:
    virtual ~InstallerPlatform() = default;
    // `reg query <key> /v <value>`
    virtual QCoro::Task<CommandResult> queryRegistry(QString key, QString value) = 0;
    // Starts the program detached (it outlives this one); false with error when it cannot.
    virtual bool startDetached(const QString& program, const QStringList& arguments, QString* error) = 0;
    virtual bool showInFileManager(const QString& path) = 0;
    virtual void exitProgram(int code) = 0;

    static InstallerPlatform& shared();
    static void setShared(InstallerPlatform* platform); // not owned; nullptr restores
};

class SystemInstallerPlatform : public InstallerPlatform {
public:
    QCoro::Task<CommandResult> queryRegistry(QString key, QString value) override;
    bool startDetached(const QString& program, const QStringList& arguments, QString* error) override;
    bool showInFileManager(const QString& path) override;
    void exitProgram(int code) override;
};
