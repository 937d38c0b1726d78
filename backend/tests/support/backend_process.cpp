/*
 * Starts the backend program as a child process on the database and keys of a running TestBackend,
 * and learns its address from a file the child writes. The constructor returns only once that
 * address is known, so url() can be used from then on. Log and address file share one temporary
 * folder, which is declared before the process and so outlives it.
 */
#include "support/backend_process.h"

#include "support/backend_testing.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <stdexcept>

#ifndef QORIN_BACKEND_PROGRAM
#define QORIN_BACKEND_PROGRAM ""
#endif

namespace backend::testing {

BackendProcess::BackendProcess(TestBackend& backend) : m_folder(std::make_unique<QTemporaryDir>())
{
    if (!m_folder->isValid())
        throw std::runtime_error("cannot make a folder for the backend program");
    const ServerConfig& config = backend.server().config();
    // the keys of the backend beside it, so its accounts' tokens hold on both
    backend.writeSecrets(config.dataDir);
    const QString envFile = m_folder->filePath(QStringLiteral("program.env"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_folder->filePath(QStringLiteral("backend.log")));
    // Port 0 lets the system pick a free port, which is why the address has to be read back from
    // the env file.
    m_process.start(QStringLiteral(QORIN_BACKEND_PROGRAM),
                    {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--database"), QString::fromUtf8(config.database), QStringLiteral("--data-dir"),
                     config.dataDir, QStringLiteral("--no-migrations"), QStringLiteral("--write-env"), envFile,
                     QStringLiteral("--db-workers"), QString::number(config.dbWorkers), QStringLiteral("--listeners"),
                     QString::number(config.listeners)});
    if (!m_process.waitForStarted())
        throw std::runtime_error("the backend program " QORIN_BACKEND_PROGRAM " did not start");
    // it writes its address once it listens
    const QDeadlineTimer deadline(kPatienceMs);
    while (m_url.isEmpty()) {
        QFile env(envFile);
        if (env.open(QIODevice::ReadOnly))
            for (const QByteArray& line : env.readAll().split('\n'))
                if (line.startsWith("SUPABASE_URL="))
                    m_url = QString::fromUtf8(line.mid(int(qstrlen("SUPABASE_URL="))));
        if (!m_url.isEmpty())
            break;
        // The wait of up to 20 ms is also the pause between reads, and it reports a child that
        // dies early without sitting out the whole deadline.
        if (m_process.waitForFinished(20) || deadline.hasExpired())
            throw std::runtime_error("the backend program did not come up: " + log().toStdString());
    }
}

BackendProcess::~BackendProcess()
{
    // A stopped process does not act on SIGTERM until it is continued.
    goOn();
    m_process.terminate();
    if (!m_process.waitForFinished(kPatienceMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void BackendProcess::hang()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
    m_hung = true;
}

void BackendProcess::goOn()
{
    // processId() is 0 once the child has ended, and kill() with 0 would signal the test's own
    // process group.
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), SIGCONT);
    m_hung = false;
}

QString BackendProcess::log() const
{
    QFile file(m_folder->filePath(QStringLiteral("backend.log")));
    // Only the last 6000 bytes, to keep failure messages short; empty when the file cannot be
    // opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(6000)) : QString();
}

} // namespace backend::testing
