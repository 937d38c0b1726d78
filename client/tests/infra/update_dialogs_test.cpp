/*
 * Runs the update check against a local backend and inspects the dialogs it raises by object name,
 * texts and button labels. In the check tests a DialogFixture holds the server, the service and a
 * view; a test seeds version settings or a release, starts a helper coroutine over the view, then
 * takes turns waiting for a dialog and pressing a button in it. Effects are read from the scripted
 * installer, the log, the recorded browser calls and the server's requests. Server state has to be
 * in place before the check starts, and a LogCapture before the action whose lines it should hold.
 * The last two tests build dialogs directly from their contents, without a backend.
 */
#include "infra/update_fixture.h"

#include "layouts/snack_bar.h"
#include "layouts/app_form.h"
#include "screens/update/app_update_helper.h"
#include "support/refusing_port.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace infra_test;

namespace {

// The update dialog now shown with that name, waited for.
UpdateDialog* shownDialog(const QString& name, int timeoutMs = 10000)
{
    // Stays null when the time runs out, so a null result means that no visible dialog had that
    // name within timeoutMs.
    UpdateDialog* found = nullptr;
    spinUntil(
        [&] {
            // Searches the widgets of the whole application, so the dialog's parent does not
            // matter. The visibility test is needed because a closed dialog can still exist as a
            // widget. The loop does not stop at a match: with two dialogs of one name the last one
            // visited is returned.
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* dialog = qobject_cast<UpdateDialog*>(widget); dialog && dialog->isVisible() && dialog->objectName() == name)
                    found = dialog;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// Looks once and does not run the event loop. A test that expects a dialog to go away therefore
// wraps this in spinUntil, and one that expects none to come spins for a while first.
bool anyDialogShown(const QString& name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<UpdateDialog*>(widget); dialog && dialog->isVisible() && dialog->objectName() == name)
            return true;
    return false;
}

// Clicks the first button whose text equals the label exactly, emoji included, so "İndir ve
// Güncelle" does not find "⬇️ İndir ve Güncelle". A label without a button is recorded as a
// failure but does not stop the calling test. The dialog must not be null.
void press(UpdateDialog* dialog, const QString& label)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == label) {
            QTest::mouseClick(button, Qt::LeftButton);
            // The click may close the dialog, so the loop ends here and touches no further button.
            return;
        }
    ADD_FAILURE() << "no button " << label.toStdString();
}

// Adds a shown window for the dialogs to open over and fixes the running version at 1.2.3, build
// 12, which the versions in the tests are measured against. As a member of the derived struct, the
// view is destroyed with its child dialogs before the service, installer and server of the base.
struct DialogFixture : UpdateFixture {
    QWidget view;
    explicit DialogFixture(bool releaseAddress = true, QSize size = {900, 700})
        : UpdateFixture({QStringLiteral("1.2.3"), QStringLiteral("12")}, releaseAddress)
    {
        view.resize(size);
        view.show();
        // With 300 ms the up-to-date dialog closes itself well within the 2000 ms a test waits for
        // that; the 3000 ms set again by the destructor would overrun the wait.
        AppUpdateHelper::setUpToDateCloseMs(300);
    }
    // The delay belongs to no fixture object and would otherwise stay at 300 ms for later tests in
    // the same process.
    ~DialogFixture() { AppUpdateHelper::setUpToDateCloseMs(3000); }
};

} // namespace

// The served release v1.2.3 equals the running version, so the check returns false and leaves only
// a log line behind.
TEST(UpdateDialogs, TheSilentCheckShowsNothingWithoutAnUpdate)
{
    DialogFixture f;
    f.release("v1.2.3", QJsonArray{f.asset("QorinAsansorSetup.exe", "http://x/s.exe")});
    LogCapture log;
    EXPECT_FALSE(test::waitFor(AppUpdateHelper::checkForUpdatesOnStartup(&f.view, *f.service, &f.installer)));
    EXPECT_TRUE(log.contains("[INFO] AppUpdateHelper - ✅ No updates available - App ready to use"));
    // Gives a dialog that is opened late the time to appear. The next check then asks for no child
    // dialog at all, not merely for no visible one.
    spinFor(100);
    EXPECT_TRUE(f.view.findChildren<UpdateDialog*>().isEmpty());

    QWidget hidden; // a view no longer shown
    // This result is false as well, so only the warning in the log tells a view that cannot carry
    // a dialog from a check that found nothing.
    EXPECT_FALSE(test::waitFor(AppUpdateHelper::checkForUpdatesOnStartup(&hidden, *f.service, &f.installer)));
    EXPECT_TRUE(log.contains("[WARNING] Context not ready for update dialog"));
}

// The offer comes from the settings row alone, as no release is served. Its build 1 is below the
// running 12, but 1.3.0 is above 1.2.3 and the update is still offered.
TEST(UpdateDialogs, AnOptionalUpdateMayBePutOff)
{
    DialogFixture f;
    f.setting("app_latest_version_windows",
              QJsonDocument(QJsonObject{{"version", "1.3.0"}, {"build", 1}, {"download_url", "http://x/s.exe"}}).toJson());
    // The task completes once the prompt is up, not once it is answered, so waiting for it here
    // does not block the test before it can press a button.
    const bool shown = test::waitFor(AppUpdateHelper::checkForUpdatesOnStartup(&f.view, *f.service, &f.installer));
    EXPECT_TRUE(shown); // before the answer
    UpdateDialog* prompt = shownDialog("updatePrompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->texts(), (QStringList{"Yeni Güncelleme", "Daha iyi deneyim için güncellemeyi öneririz.", "v1.3.0"}));
    EXPECT_EQ(prompt->buttonLabels(), (QStringList{"Daha Sonra", "İndir ve Güncelle"}));
    press(prompt, "Daha Sonra");
    EXPECT_TRUE(spinUntil([] { return !anyDialogShown("updatePrompt"); }));
    // Leaves time for a download started by mistake to show its progress dialog before its absence
    // is checked.
    spinFor(100);
    EXPECT_FALSE(anyDialogShown("updateProgress"));
    EXPECT_TRUE(f.installer.started.isEmpty());
}

// On the small screen each dialog of an update fits the window it opens
// over, its texts wrapped and its buttons whole: the prompt and the ready
// dialog of an update, and the checking and failed dialogs of a check that
// finds the backend down.
TEST(UpdateDialogs, TheDialogsFitTheSmallScreenWindow)
{
    // Returns nothing because ASSERT_NE needs a void function; a failed assertion leaves only this
    // lambda, not the test that called it.
    const auto fits = [](UpdateDialog* dialog, const QWidget& view) {
        ASSERT_NE(dialog, nullptr);
        SCOPED_TRACE(dialog->objectName().toStdString());
        // Lets pending layout work finish, since the sizes below are read from the laid-out
        // widgets.
        QApplication::processEvents();
        EXPECT_LE(dialog->frameGeometry().width(), view.width());
        // A wrapped label is whole when it is at least as high as its text needs at the current
        // width; an unwrapped one when it is at least as wide as its size hint. Hidden labels have
        // no meaningful size and are passed over.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible() && label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            } else if (label->isVisible()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        // Saving a picture does not create missing directories. The object name in the file name
        // keeps the four dialogs from overwriting one another, and no expectation depends on the
        // pictures.
        QDir().mkpath(qEnvironmentVariable("QORIN_BUILD_DIR") + "/screenshots");
        dialog->grab().save(qEnvironmentVariable("QORIN_BUILD_DIR") + "/screenshots/update_small_" + dialog->objectName() + ".png");
    };
    const QSize small = AppForms::windowSize(AppForm::smallScreen);
    {
        DialogFixture f(true, small);
        f.installer.registry.insert("HKCU", ScriptedInstaller::found());
        f.publishRelease();
        ASSERT_TRUE(test::waitFor(AppUpdateHelper::checkForUpdatesOnStartup(&f.view, *f.service, &f.installer)));
        UpdateDialog* prompt = shownDialog("updatePrompt");
        fits(prompt, f.view);
        press(prompt, "İndir ve Güncelle");
        fits(shownDialog("updateReady"), f.view);
    }
    {
        DialogFixture f(true, small);
        f.release("v1.2.3", QJsonArray{f.asset("QorinAsansorSetup.exe", "http://x/s.exe")});
        // The release row is written first, while the server is still running.
        f.server.stop();
        // The task is kept but not waited for: the checking dialog has to be examined while the
        // check is still under way.
        auto check = AppUpdateHelper::runVisibleCheck(&f.view, *f.service, &f.installer);
        fits(shownDialog("updateChecking", 0), f.view);
        UpdateDialog* failed = shownDialog("updateCheckFailed", test::kPatienceMs);
        fits(failed, f.view);
        // A null dialog has already been reported inside fits, which could only leave the lambda,
        // so the pointer is tested again before the press.
        if (failed)
            press(failed, "Tamam");
    }
}

// Follows a release from prompt to installer start. publishRelease stores the installer together
// with the digest of the same bytes, so the downloaded file matches and the installer may run.
TEST(UpdateDialogs, AMandatoryReleaseCannotBeDeclinedAndInstallsOnceVerified)
{
    DialogFixture f;
    f.installer.registry.insert("HKCU", ScriptedInstaller::found());
    f.publishRelease();
    ASSERT_TRUE(test::waitFor(AppUpdateHelper::checkForUpdatesOnStartup(&f.view, *f.service, &f.installer)));
    UpdateDialog* prompt = shownDialog("updatePrompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->texts(),
              (QStringList{"Güncelleme Gerekli", "Kullanıma devam etmek için lütfen güncelleme yapın.", "v2.0.0"}));
    EXPECT_EQ(prompt->buttonLabels(), QStringList{"İndir ve Güncelle"});
    // Tries the two ways of leaving a dialog that bypass its buttons.
    QTest::keyClick(prompt, Qt::Key_Escape);
    prompt->close();
    EXPECT_TRUE(prompt->isVisible()); // neither the escape key nor closing ends it

    press(prompt, "İndir ve Güncelle");
    UpdateDialog* ready = shownDialog("updateReady");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->texts(), (QStringList{"✅ Güncelleme Hazır",
                                           "Qorin Asansör Bakım Sistemi başarıyla güncellendi. İndirilen kurulum dosyası "
                                           "çalıştırılacak.",
                                           "✅ Zorunlu güncelleme tamamlandı"}));
    // An assertion rather than an expectation, because the next line reads element 0. The second
    // half of that pair is the argument list.
    ASSERT_EQ(f.installer.started.size(), 1);
    EXPECT_EQ(f.installer.started[0].second, QStringList{"/S"});
    // The exit with code 0 is on record before the ready dialog's button is pressed. The scripted
    // installer only notes it, so the test keeps running and can still press the button.
    EXPECT_EQ(f.installer.exits, QList<int>{0});
    // Capturing starts here, so the line awaited below cannot stem from the download or from the
    // installer start before it.
    LogCapture log;
    press(ready, "Tamam");
    EXPECT_TRUE(spinUntil(
        [&] { return log.contains("[INFO] Installer started successfully - AppUpdateService will handle app closure"); }));
}

// A check that could not ask never says the program is up to date; one
// whose server did not answer says so, and asks for no restart, which would
// not bring the server back.
TEST(UpdateDialogs, TheVisibleCheckSaysUpToDateOnlyWhenItCouldAskAndNamesAServerThatDidNotAnswer)
{
    enum class Away { nothing, backend, database };
    // The first text is expected when the backend answers but has no release to look up; the
    // second when the backend or its database is away.
    const QString failed = "Güncelleme kontrolü sırasında bir hata oluştu. İnternet bağlantınızı kontrol edin ve "
                           "uygulamayı yeniden başlatın.";
    const QString unreachable = "Güncelleme sunucusuna ulaşılamadığı için güncellemeler kontrol edilemedi. Uygulamayı "
                                "kullanmaya devam edebilirsiniz; kontrol bir sonraki açılışta yeniden yapılır.";
    const struct Case {
        const char* name;
        bool releaseAddress; // a release address is configured
        bool release;        // a release of the running version is served
        Away away;
        const char* dialog;  // the dialog after the check
        QString text;        // its title, then its body
    } cases[] = {
        {"the release is the running version", true, true, Away::nothing, "updateUpToDate",
         "✅ Uygulama Güncel|Qorin Asansör Bakım Sistemi en güncel sürümde çalışıyor."},
        {"the release could not be looked up", true, false, Away::nothing, "updateCheckFailed",
         "⚠️ Güncelleme Kontrolü Başarısız|" + failed},
        {"a start without the backend", true, true, Away::backend, "updateCheckFailed",
         "⚠️ Güncelleme Kontrolü Başarısız|" + unreachable},
        {"the backend's database is down", true, true, Away::database, "updateCheckFailed",
         "⚠️ Güncelleme Kontrolü Başarısız|" + unreachable},
        {"no release address: the version settings decide", false, false, Away::nothing, "updateUpToDate",
         "✅ Uygulama Güncel|Qorin Asansör Bakım Sistemi en güncel sürümde çalışıyor."},
    };
    // A new fixture per case gives each one its own view, service and scripted installer, so
    // nothing recorded in one case counts in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f(c.releaseAddress);
        if (c.release)
            f.release("v1.2.3", QJsonArray{f.asset("QorinAsansorSetup.exe", "http://x/s.exe")});
        // The outage begins after the release row is written and before the check starts. With the
        // row in place, the failure can only come from the outage and not from a missing release.
        if (c.away == Away::backend)
            f.server.stop();
        if (c.away == Away::database)
            f.server.closeDatabase();
        auto check = AppUpdateHelper::runVisibleCheck(&f.view, *f.service, &f.installer);
        // the checking dialog is up while the check waits for its answers
        UpdateDialog* checking = shownDialog("updateChecking", 0);
        ASSERT_NE(checking, nullptr);
        EXPECT_EQ(checking->texts(), (QStringList{"🔍 Güncellemeler Kontrol Ediliyor...",
                                                  "Qorin Asansör Bakım Sistemi güncellemeleri kontrol ediliyor...",
                                                  "Lütfen bekleyin..."}));
        // Taken from the dialog the case names; it decides below which result dialog must be
        // absent and how the present one ends.
        const bool upToDate = QString::fromLatin1(c.dialog) == QLatin1String("updateUpToDate");
        UpdateDialog* after = shownDialog(c.dialog, test::kPatienceMs);
        ASSERT_NE(after, nullptr);
        // Joining the whole list with '|' makes an additional or missing text fail as well as a
        // wrong one.
        EXPECT_EQ(after->texts().join('|'), c.text);
        // The checking dialog has to be gone by the time the result is shown, so the user never
        // faces both.
        EXPECT_FALSE(anyDialogShown("updateChecking"));
        EXPECT_EQ(anyDialogShown("updateUpToDate"), upToDate); // a failed check never claims to be up to date
        EXPECT_EQ(anyDialogShown("updateCheckFailed"), !upToDate);
        // The fixture's 300 ms delay has to run out within these 2000 ms without a press; the
        // failed dialog stays until its button is pressed.
        if (upToDate) // it closes itself
            EXPECT_TRUE(spinUntil([] { return !anyDialogShown("updateUpToDate"); }, 2000));
        else
            press(after, "Tamam");
        // The database is closed for this case only and is opened again before the fixture is
        // destroyed.
        if (c.away == Away::database)
            f.server.reopenDatabase();
    }
}

// The address serves the real installer bytes, but the digest in the settings belongs to other
// content. The download itself therefore succeeds and the comparison afterwards has to stop the
// update.
TEST(UpdateDialogs, AnInstallerThatFailsItsDigestIsRefusedWithTheReason)
{
    DialogFixture f;
    const QString url = f.publish("QorinAsansorSetup-1.3.0.exe", f.installerBytes);
    f.setting("app_latest_version_windows",
              QJsonDocument(QJsonObject{{"version", "1.3.0"},
                                        {"build", 1},
                                        {"download_url", url},
                                        {"sha256", sha256Of("the file that was published")}})
                  .toJson());
    auto check = AppUpdateHelper::runVisibleCheck(&f.view, *f.service, &f.installer);
    UpdateDialog* prompt = shownDialog("updatePrompt");
    ASSERT_NE(prompt, nullptr);
    // The visible check words its prompt differently from the silent one: four texts instead of
    // three, and an arrow in the download label, which press has to be given exactly.
    EXPECT_EQ(prompt->texts(), (QStringList{"🔄 Güncelleme Mevcut", "Yeni güncelleme mevcut: 1.3.0",
                                            "Uygulama performansı ve güvenlik iyileştirmeleri içerir.",
                                            "Güncelleme yapılmazsa uygulama düzgün çalışmayabilir."}));
    EXPECT_EQ(prompt->buttonLabels(), (QStringList{"Daha Sonra", "⬇️ İndir ve Güncelle"}));
    press(prompt, "⬇️ İndir ve Güncelle");
    UpdateDialog* critical = shownDialog("updateCriticalError");
    ASSERT_NE(critical, nullptr);
    ASSERT_EQ(critical->texts().size(), 2);
    EXPECT_EQ(critical->texts()[0], "❌ Kritik Hata");
    EXPECT_EQ(critical->texts()[1], "Güncelleme hatası: Kurulum dosyası doğrulanamadı: indirilen dosyanın SHA-256 özeti "
                                    "yayımlanan özetle eşleşmiyor. Kurulum başlatılmadı.");
    // Refusal means three things together: no program started, no exit requested, and no file left
    // at the download path where it could be run later.
    EXPECT_TRUE(f.installer.started.isEmpty());
    EXPECT_TRUE(f.installer.exits.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.installerPath()));
    press(critical, "Tamam");
}

TEST(UpdateDialogs, AnUpdateWithoutAPublishedDigestSaysSoInBothChecksAndDownloadsNothing)
{
    // Runs both checks through the same steps, since each has its own dialogs and must refuse by
    // itself.
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible check" : "silent check");
        DialogFixture f;
        const QString url = f.publish("QorinAsansorSetup-1.3.0.exe", f.installerBytes);
        // a configuration row as the version settings hold it: no digest
        f.setting("app_latest_version_windows",
                  QJsonDocument(QJsonObject{{"version", "1.3.0"}, {"build", 1}, {"download_url", url}}).toJson());
        // The two checks return different task types, hence two slots of which one is filled. The
        // task stays alive in its slot to the end of the round while the dialogs are answered.
        std::optional<QCoro::Task<void>> visibleCheck;
        std::optional<QCoro::Task<bool>> silentCheck;
        if (visible)
            visibleCheck.emplace(AppUpdateHelper::runVisibleCheck(&f.view, *f.service, &f.installer));
        else
            silentCheck.emplace(AppUpdateHelper::checkForUpdatesOnStartup(&f.view, *f.service, &f.installer));
        UpdateDialog* prompt = shownDialog("updatePrompt");
        ASSERT_NE(prompt, nullptr);
        // Drops the requests of the check itself, so the list examined below holds only what the
        // press on the download button caused.
        f.server.clearRequests();
        // The download button is the last one in both prompts, but its label differs, so it is
        // picked by position.
        press(prompt, prompt->buttonLabels().last());
        UpdateDialog* critical = shownDialog("updateCriticalError");
        ASSERT_NE(critical, nullptr);
        ASSERT_EQ(critical->texts().size(), 2);
        // Searches within the text because only the reason has to be the same in both checks, not
        // the words around it.
        EXPECT_TRUE(critical->texts()[1].contains(
            "Kurulum dosyası doğrulanamadı: bu sürüm için yayımlanmış bir SHA-256 özeti yok. Kurulum başlatılmadı."))
            << critical->texts()[1].toStdString();
        QDir().mkpath(qEnvironmentVariable("QORIN_BUILD_DIR") + "/screenshots");
        critical->grab().save(qEnvironmentVariable("QORIN_BUILD_DIR") + "/screenshots/" +
                              (visible ? "update_no_digest_visible.png" : "update_no_digest_silent.png"));
        // The installer really is published at that address, so an attempt to fetch it would
        // appear among these requests.
        for (const auto& r : f.server.requests())
            EXPECT_FALSE(r.path.join('/').contains("QorinAsansorSetup"))
                << "the installer was fetched: " << r.path.join('/').toStdString();
        EXPECT_TRUE(f.installer.started.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(f.installerPath()));
        press(critical, critical->buttonLabels().first());
    }
}

// Points the download at a port that is held to refuse connections. The digest of 64 'a'
// characters has the length of a SHA-256 in hex, so the update is not turned away for lacking one
// before the download is tried.
TEST(UpdateDialogs, ABlockedDownloadOffersTheBrowser)
{
    DialogFixture f;
    const test::RefusingPort closed;
    ASSERT_TRUE(closed.isHeld());
    const QString url = closed.url(QStringLiteral("/QorinAsansorSetup.exe"));
    f.setting("app_latest_version_windows",
              QJsonDocument(QJsonObject{{"version", "1.3.0"}, {"build", 1}, {"download_url", url}, {"sha256", QString(64, 'a')}})
                  .toJson());
    ASSERT_TRUE(test::waitFor(AppUpdateHelper::checkForUpdatesOnStartup(&f.view, *f.service, &f.installer)));
    press(shownDialog("updatePrompt"), "İndir ve Güncelle");
    UpdateDialog* blocked = shownDialog("updateBlocked");
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(blocked->texts(), (QStringList{"İndirme Engellendi",
                                             "İndirme Windows Defender veya SmartScreen tarafından engellenmiş olabilir.",
                                             "Çözüm Önerileri:", "1. Tarayıcıdan manuel indirme yapın",
                                             "2. Windows Defender'da geçici istisna ekleyin",
                                             "3. İndirme klasörünü güvenilir konum yapın"}));
    EXPECT_EQ(blocked->buttonLabels(), (QStringList{"İptal", "Tekrar Dene", "Tarayıcıda Aç"}));
    press(blocked, "Tarayıcıda Aç");
    // The message appears some time after the press. The assertion protects the next line, which
    // uses the snack bar without a further test.
    ASSERT_TRUE(spinUntil([&] { return SnackBar::currentIn(&f.view) != nullptr; }));
    EXPECT_EQ(SnackBar::currentIn(&f.view)->message(), "✅ Tarayıcıda indirme sayfası açıldı. Lütfen manuel olarak indirin.");
    // The opener records the address instead of starting a browser. Comparing the whole list also
    // proves that it was opened exactly once.
    EXPECT_EQ(f.opener.opened, QList<QUrl>{QUrl(url)});
}

// The minimum version 1.5.0 lies above the running 1.2.3, which makes the update mandatory. Here
// the prompt offers a way to refuse, and refusing requests the end of the program.
TEST(UpdateDialogs, TheMandatoryPromptOfTheRootViewEndsTheProgramWhenRefused)
{
    DialogFixture f;
    f.setting("app_minimum_version_windows",
              QJsonDocument(QJsonObject{{"version", "1.5.0"}, {"download_url", "http://x/s.exe"}}).toJson());
    auto check = AppUpdateHelper::runVisibleCheck(&f.view, *f.service, &f.installer);
    UpdateDialog* prompt = shownDialog("updatePrompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->texts().first(), "🔄 Zorunlu Güncelleme");
    EXPECT_EQ(prompt->buttonLabels(), (QStringList{"Uygulamayı Kapat", "⬇️ İndir ve Güncelle"}));
    LogCapture log;
    press(prompt, "Uygulamayı Kapat");
    // The exit may follow the press with a delay, so it is awaited; the comparison after it allows
    // one exit only, with code 0.
    EXPECT_TRUE(spinUntil([&] { return !f.installer.exits.isEmpty(); }));
    EXPECT_EQ(f.installer.exits, QList<int>{0});
    EXPECT_TRUE(log.contains("[INFO] User chose to exit app due to mandatory update"));
}

TEST(UpdateDialogs, TheProgressDialogCountsWholePercents)
{
    QWidget view;
    // The dialogs live on the stack with a parent. Declared after the view, they are destroyed
    // before it, so the view does not delete them a second time.
    UpdateDialog optional(UpdateDialogs::progress(false), &view);
    // 0.999 is 99.9 percent and is shown as 99: the fraction is cut off, as rounding would
    // announce 100 before the download is complete.
    optional.setProgress(0.999);
    EXPECT_EQ(optional.progressText(), "99% tamamlandı");
    EXPECT_EQ(optional.buttonLabels(), QStringList{"İptal"});
    UpdateDialog mandatory(UpdateDialogs::progress(true), &view);
    // No progress has been set on this dialog, so it shows its starting value.
    EXPECT_EQ(mandatory.progressText(), "0% tamamlandı");
    EXPECT_TRUE(mandatory.buttonLabels().isEmpty());
    EXPECT_TRUE(mandatory.texts().contains("⚠️ Zorunlu güncelleme - Lütfen bekleyin..."));
}

// The failures' dialogs, optional and mandatory: a mandatory update's says so
// in red, cannot be cancelled or closed with Escape, and its last button ends
// the program or offers another way to the installer.
TEST(UpdateDialogs, TheFailuresOfAMandatoryUpdateCannotBeDismissed)
{
    const QString failure = QStringLiteral("bağlantı koptu");
    struct Case {
        const char* name;
        UpdateDialogContent content;
        QStringList lastTexts;
        QStringList buttons;
        UpdateChoice last;
    };
    const QString downloadText =
        QStringLiteral("Güncelleme indirilirken bir hata oluştu. Lütfen internet bağlantınızı kontrol edin.");
    const QString blockedText = QStringLiteral("İndirme engellendi");
    // lastTexts lists only the end of a dialog's texts, where the mandatory warning stands; last
    // is the choice the final button must yield. The silent critical error expects a plain close
    // even for a mandatory update.
    const Case cases[] = {
        {"root download, optional", UpdateDialogs::rootDownloadFailed(false), {downloadText}, {"Tamam"}, UpdateChoice::close},
        {"root download, mandatory",
         UpdateDialogs::rootDownloadFailed(true),
         {downloadText, "⚠️ Zorunlu güncelleme başarısız - Uygulama kapatılıyor"},
         {"Uygulamayı Kapat"},
         UpdateChoice::exitProgram},
        {"silent download, optional",
         UpdateDialogs::silentDownloadFailed(false),
         {"Lütfen aşağıdaki seçeneklerden birini deneyin:"},
         {"İptal", "Tekrar Dene", "Manuel İndir"},
         UpdateChoice::browser},
        {"silent download, mandatory",
         UpdateDialogs::silentDownloadFailed(true),
         {"Lütfen aşağıdaki seçeneklerden birini deneyin:", "⚠️ Zorunlu güncelleme başarısız"},
         {"Tekrar Dene", "Manuel İndir"},
         UpdateChoice::browser},
        {"blocked, optional",
         UpdateDialogs::blocked(blockedText, false),
         {"3. İndirme klasörünü güvenilir konum yapın"},
         {"İptal", "Tekrar Dene", "Tarayıcıda Aç"},
         UpdateChoice::browser},
        {"blocked, mandatory",
         UpdateDialogs::blocked(blockedText, true),
         {"3. İndirme klasörünü güvenilir konum yapın", "⚠️ Zorunlu güncelleme - Lütfen manuel indirme yapın"},
         {"Tekrar Dene", "Tarayıcıda Aç"},
         UpdateChoice::browser},
        {"root critical, optional",
         UpdateDialogs::rootCriticalError(failure, false),
         {"Güncelleme hatası: bağlantı koptu"},
         {"Tamam"},
         UpdateChoice::close},
        {"root critical, mandatory",
         UpdateDialogs::rootCriticalError(failure, true),
         {"Güncelleme hatası: bağlantı koptu", "⚠️ Zorunlu güncelleme başarısız oldu. Uygulama kapatılacak."},
         {"Çıkış"},
         UpdateChoice::exitProgram},
        {"silent critical, mandatory",
         UpdateDialogs::silentCriticalError(failure, true),
         {"Güncelleme hatası: bağlantı koptu", "⚠️ Zorunlu güncelleme başarısız oldu."},
         {"Tamam"},
         UpdateChoice::close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read from the end of the case name, so the name of a new row must end in "mandatory"
        // exactly when its content is.
        const bool mandatory = QString::fromLatin1(c.name).endsWith("mandatory");
        QWidget view;
        view.resize(900, 700);
        view.show();
        // Owned by the view, which deletes it at the end of the round. It has to outlive its own
        // closing, because its result is read after the press.
        auto* dialog = new UpdateDialog(c.content, &view);
        dialog->show();
        // Keys and clicks are sent only once the window is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QStringList texts = dialog->texts();
        // Keeps the start of the tail below from going negative. With six texts and one expected,
        // mid(5) yields just the last.
        ASSERT_GE(texts.size(), c.lastTexts.size());
        EXPECT_EQ(texts.mid(texts.size() - c.lastTexts.size()), c.lastTexts) << texts.join(" | ").toStdString();
        EXPECT_EQ(dialog->buttonLabels(), c.buttons);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog->isVisible(), mandatory) << "Escape closes only an optional update's dialog";
        // Escape has closed an optional dialog, so it is shown again for its button to be pressed.
        if (!dialog->isVisible())
            dialog->show();
        press(dialog, c.buttons.last());
        EXPECT_FALSE(dialog->isVisible());
        // The press came after Escape, so the result read here is that of the button.
        EXPECT_EQ(UpdateDialog::choiceOf(dialog->result()), c.last);
    }
}
