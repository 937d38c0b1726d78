#include "screens/update/app_update_helper.h"

#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "utils/logger.h"

#include <QTimer>

namespace {

int& upToDateCloseMs()
{
    static int ms = 3000;
    return ms;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void AppUpdateHelper::setUpToDateCloseMs(int ms)
{
    upToDateCloseMs() = ms;
}

AppUpdateHelper::AppUpdateHelper(Kind kind, QWidget* view, AppUpdateService& service, InstallerPlatform* exit)
    : QObject(view), m_kind(kind), m_view(view), m_service(service), m_exit(exit ? *exit : InstallerPlatform::shared())
{
}

void AppUpdateHelper::exitProgram(const QString& logLine)
{
    if (!logLine.isEmpty())
        Logger::info(logLine);
    m_exit.exitProgram(0);
}

UpdateDialog* AppUpdateHelper::open(UpdateDialogContent content)
{
    auto* dialog = new UpdateDialog(std::move(content), m_view);
    dialog->open();
    return dialog;
}

OwnedTask<UpdateChoice> AppUpdateHelper::ask(UpdateDialogContent content)
{
    if (viewGone())
        co_return UpdateChoice::dismissed;
    // deleted once its answer is read: a dialog gone before that would never answer
    QPointer<UpdateDialog> dialog = open(std::move(content));
    const int result = co_await dialogEnded(dialog.data());
    if (dialog)
        dialog->deleteLater();
    co_return UpdateDialog::choiceOf(result);
}

// The checks ---------------------------------------------------------------------------

QCoro::Task<bool> AppUpdateHelper::checkForUpdatesOnStartup(QWidget* view, AppUpdateService& service, InstallerPlatform* exit)
{
    QPointer<QWidget> context(view);
    if (!context || !context->isVisible()) {
        Logger::warning(QStringLiteral("Context not ready for update dialog"));
        co_return false;
    }
    try {
        Logger::info(QStringLiteral("AppUpdateHelper - 🔍 Starting app update check (silent mode)..."));
        const std::optional<UpdateInfo> update = co_await service.checkForUpdates();
        if (!update || !context) {
            Logger::info(QStringLiteral("AppUpdateHelper - ✅ No updates available - App ready to use"));
            co_return false;
        }
        Logger::info(QStringLiteral("AppUpdateHelper - 🆕 Update available: %1 (Mandatory: %2, Platform: %3)")
                         .arg(update->version, flagText(update->isMandatory), update->platform));
        auto* flow = new AppUpdateHelper(Kind::silent, context, service, exit);
        [[maybe_unused]] auto prompt = flow->showUpdateDialog(*update);
        co_return true;
    } catch (const AppException& e) {
        Logger::info(QStringLiteral("AppUpdateHelper - ❌ Update check failed: ") + e.toString());
        Logger::info(QStringLiteral("AppUpdateHelper - Stack trace: ") + e.stackTrace());
    } catch (const std::exception& e) {
        Logger::info(QStringLiteral("AppUpdateHelper - ❌ Update check failed: ") + Logger::errorText(e));
        Logger::info(QStringLiteral("AppUpdateHelper - Stack trace: "));
    }
    co_return false;
}

QCoro::Task<void> AppUpdateHelper::runVisibleCheck(QWidget* view, AppUpdateService& service, InstallerPlatform* exit)
{
    if (!view)
        co_return;
    QPointer<AppUpdateHelper> flow = new AppUpdateHelper(Kind::visible, view, service, exit);
    QPointer<UpdateDialog> checking;
    if (view->isVisible())
        checking = flow->open(UpdateDialogs::checking());
    const auto closeChecking = [&checking] {
        if (checking) {
            checking->done(int(UpdateChoice::close));
            checking->deleteLater();
        }
    };
    bool unreachable = false;
    try {
        Logger::info(QStringLiteral("🔍 Checking for Qorin app updates..."));
        const UpdateCheckResult result = co_await service.checkForUpdatesReportingFailure();
        unreachable = result.unreachable;
        closeChecking();
        if (!flow || flow->viewGone())
            co_return;
        if (result.update) {
            Logger::info(QStringLiteral("🆕 Update available: %1 (Mandatory: %2)")
                             .arg(result.update->version, flagText(result.update->isMandatory)));
            co_await flow->showUpdateDialog(*result.update);
            co_return;
        }
        if (!result.failed) {
            Logger::info(QStringLiteral("✅ No updates available - App ready to use"));
            QPointer<UpdateDialog> upToDate = flow->open(UpdateDialogs::upToDate());
            QTimer::singleShot(upToDateCloseMs(), upToDate.data(), [upToDate] {
                if (upToDate && upToDate->isVisible())
                    upToDate->choose(UpdateChoice::close);
            });
            QObject::connect(upToDate.data(), &QDialog::finished, upToDate.data(), &QObject::deleteLater);
            co_return;
        }
        // a check that could not ask does not say the program is up to date
        Logger::warning(QStringLiteral("❌ Update check failed: the release could not be looked up"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("❌ Update check failed"), e);
        closeChecking();
    }
    if (flow && !flow->viewGone()) {
        UpdateDialogContent failed = UpdateDialogs::checkFailed(unreachable);
        co_await flow->ask(std::move(failed));
    }
}

// The prompt and the download ------------------------------------------------------

OwnedTask<void> AppUpdateHelper::showUpdateDialog(UpdateInfo update)
{
    QPointer<AppUpdateHelper> self(this);
    // built first: g++ 12 destroys a temporary of a conditional inside a co_await expression twice
    UpdateDialogContent prompt = m_kind == Kind::silent ? UpdateDialogs::silentPrompt(update) : UpdateDialogs::rootPrompt(update);
    const UpdateChoice choice = co_await ask(std::move(prompt));
    if (!self)
        co_return;
    if (choice == UpdateChoice::exitProgram) {
        exitProgram(QStringLiteral("User chose to exit app due to mandatory update"));
    } else if (choice == UpdateChoice::download) {
        co_await downloadAndInstallUpdate(update);
    }
}

OwnedTask<void> AppUpdateHelper::downloadAndInstallUpdate(UpdateInfo update)
{
    QPointer<AppUpdateHelper> self(this);
    const bool mandatory = update.isMandatory;
    if (viewGone())
        co_return;
    QPointer<UpdateDialog> progress = open(UpdateDialogs::progress(mandatory));
    QObject::connect(progress.data(), &QDialog::finished, progress.data(), &QObject::deleteLater);

    bool installed = false;
    std::optional<QString> blockedMessage;
    QString blockedUrl;
    std::optional<QString> refusal; // an installer that failed its SHA-256 check
    std::optional<QString> failure;
    try {
        const AppUpdateService::Progress onProgress = [progress](double fraction) {
            if (progress)
                progress->setProgress(fraction);
        };
        installed = co_await m_service.downloadAndInstall(update, onProgress);
    } catch (const DownloadBlockedException& e) {
        blockedMessage = e.message();
        blockedUrl = e.url();
    } catch (const InstallerVerificationException& e) {
        refusal = e.message();
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    if (progress)
        progress->choose(UpdateChoice::close);
    if (!self || viewGone())
        co_return;

    if (m_kind == Kind::silent) {
        if (blockedMessage) {
            Logger::warning(QStringLiteral("AppUpdateHelper - Download blocked: ") + *blockedMessage);
            co_await showBlockedDialog(update, *blockedMessage, blockedUrl);
            co_return;
        }
        if (failure) {
            Logger::error(QStringLiteral("AppUpdateHelper - Download error"), *failure);
            failure.reset(); // counts as a failed download
        }
    } else if (blockedMessage) {
        failure = *blockedMessage;
    }
    if (refusal)
        failure = *refusal; // the user is told why nothing was installed, in both checks
    if (failure) {
        Logger::error(QStringLiteral("Update download failed"), *failure);
        UpdateDialogContent critical = m_kind == Kind::silent ? UpdateDialogs::silentCriticalError(*failure, mandatory)
                                                           : UpdateDialogs::rootCriticalError(*failure, mandatory);
        const UpdateChoice choice = co_await ask(std::move(critical));
        if (self && choice == UpdateChoice::exitProgram)
            exitProgram({});
        co_return;
    }
    if (installed) {
        UpdateDialogContent ready = UpdateDialogs::ready(mandatory);
        const UpdateChoice choice = co_await ask(std::move(ready));
        if (self && choice == UpdateChoice::close)
            Logger::info(QStringLiteral("Installer started successfully - AppUpdateService will handle app closure"));
        co_return;
    }
    if (m_kind == Kind::visible) {
        UpdateDialogContent failed = UpdateDialogs::rootDownloadFailed(mandatory);
        const UpdateChoice choice = co_await ask(std::move(failed));
        if (self && choice == UpdateChoice::exitProgram)
            exitProgram(QStringLiteral("Mandatory update failed - Exiting app"));
        co_return;
    }
    UpdateDialogContent failed = UpdateDialogs::silentDownloadFailed(mandatory);
    co_await offerRetryOrBrowser(std::move(failed), update, update.downloadUrl, false);
}

OwnedTask<void> AppUpdateHelper::showBlockedDialog(UpdateInfo update, QString message, QString url)
{
    UpdateDialogContent blocked = UpdateDialogs::blocked(message, update.isMandatory);
    co_await offerRetryOrBrowser(std::move(blocked), update, url, true);
}

OwnedTask<void> AppUpdateHelper::offerRetryOrBrowser(UpdateDialogContent dialog, UpdateInfo update, QString url,
                                                  bool reportOutcome)
{
    QPointer<AppUpdateHelper> self(this);
    const UpdateChoice choice = co_await ask(std::move(dialog));
    if (!self)
        co_return;
    if (choice == UpdateChoice::retry)
        co_await downloadAndInstallUpdate(update);
    else if (choice == UpdateChoice::browser)
        co_await openInBrowser(url, reportOutcome);
}

OwnedTask<void> AppUpdateHelper::openInBrowser(QString url, bool reportOutcome)
{
    QPointer<AppUpdateHelper> self(this);
    const bool opened = co_await m_service.openDownloadUrlInBrowser(url);
    if (!self || viewGone())
        co_return;
    if (!reportOutcome)
        SnackBar::info(m_view, QStringLiteral("Tarayıcıda indirme sayfası açıldı. Lütfen manuel olarak indirin."), 4000);
    else if (opened)
        SnackBar::success(m_view, QStringLiteral("✅ Tarayıcıda indirme sayfası açıldı. Lütfen manuel olarak indirin."), 5000);
    else
        SnackBar::error(m_view, QStringLiteral("❌ Tarayıcı açılamadı. Lütfen manuel olarak indirme linkini kopyalayın."), 5000);
}
