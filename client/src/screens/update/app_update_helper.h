#pragma once

#include "screens/update/update_dialog.h"
#include "services/app_update_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The two update checks of every start and the dialogs that lead through
// them. The silent check (the splash screen's) shows nothing unless an
// update is found; the visible check (the root view's) shows a checking
// dialog, then the update prompt, "up to date" or "check failed". Both then
// run the same download flow. All dialogs go over the view that started the
// check; once it is gone nothing more is shown.
class AppUpdateHelper : public QObject {
    Q_OBJECT
public:
    enum class Kind { silent, visible };

    // exit: how a button that ends the program ends it (the shared platform's when none)
    AppUpdateHelper(Kind kind, QWidget* view, AppUpdateService& service, InstallerPlatform* exit = nullptr);

    // true exactly when the update prompt has been shown (its answer is not
    // waited for); false for no update, a gone view or any failure.
    static QCoro::Task<bool> checkForUpdatesOnStartup(QWidget* view, AppUpdateService& service,
                                                      InstallerPlatform* exit = nullptr);
    // The root view's check, 3 s after its first frame.
    static QCoro::Task<void> runVisibleCheck(QWidget* view, AppUpdateService& service, InstallerPlatform* exit = nullptr);

    // Tests shorten the 3 s after which "up to date" closes itself.
    static void setUpToDateCloseMs(int ms);

    OwnedTask<void> showUpdateDialog(UpdateInfo update);
    OwnedTask<void> downloadAndInstallUpdate(UpdateInfo update);

private:
    // Opens the dialog over the view and waits for its answer.
    OwnedTask<UpdateChoice> ask(UpdateDialogContent content);
    UpdateDialog* open(UpdateDialogContent content);
    OwnedTask<void> showBlockedDialog(UpdateInfo update, QString message, QString url);
    // "Tekrar Dene" downloads again; the browser button opens url.
    OwnedTask<void> offerRetryOrBrowser(UpdateDialogContent dialog, UpdateInfo update, QString url, bool reportOutcome);
    OwnedTask<void> openInBrowser(QString url, bool reportOutcome);
    void exitProgram(const QString& logLine);
    bool viewGone() const { return m_view.isNull(); }

    Kind m_kind;
    QPointer<QWidget> m_view;
    AppUpdateService& m_service;
    InstallerPlatform& m_exit;
};
