#pragma once

// The built backend program as a process of its own, on a TestBackend's
// database, keys and data folder, for tests that stop the backend itself
// where it stands (SIGSTOP): its port stays open and takes connections, and
// nothing answers. The TestBackend beside it stays the test's way in
// (accounts, SQL, what it asks the server); the program under test is
// pointed at url().
//
//   backend::testing::TestBackend server;
//   backend::testing::BackendProcess process(server);
//   BackendClient client(process.url(), ...);
//   process.hang();  ...  process.goOn();

#include <QProcess>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace backend::testing {

class TestBackend;

class BackendProcess {
public:
    explicit BackendProcess(TestBackend& backend);  // throws when the program does not come up
    ~BackendProcess();
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    QString url() const { return m_url; }
    // The process and all its threads stopped (SIGSTOP), and continued.
    void hang();
    void goOn();
    bool isHung() const { return m_hung; }
    // What the program wrote, both streams (for failure messages).
    QString log() const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess m_process;
    QString m_url;
    bool m_hung = false;
};

} // namespace backend::testing
