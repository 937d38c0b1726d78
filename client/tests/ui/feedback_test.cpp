/*
 * Puts the connectivity banner, the realtime error overlay and the snack bar on real widgets,
 * mostly with shortened times, and checks what they show, log and let through to the page. Each
 * banner test builds its own banner and feeds it connection reports. The overlay is reached
 * through static calls, so its timing and its current overlay are shared by the whole process, and
 * the fixture clears both after each test. Widgets given to deleteLater() wait for the event loop,
 * so some tests deliver those deletions by hand.
 */
#include "components/connectivity_banner.h"
#include "layouts/icon_widgets.h"
#include "layouts/global_error_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/desktop_page_header.h"
#include "layouts/page_navigator.h"
#include "components/app_bars.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {


// Milliseconds, the slide's length first; one test stretches that to 400 to have time to interrupt
// it. Together they make 220, so the 250 ms wait in the test of a loss during the notice outlasts
// them all.
const ConnectivityBanner::Timing fast{40, 30, 150};

// The lambdas hold this, so a fixture must stay where it was built: a copied or moved one would
// still count in the old object.
struct BannerFixture {
    int restored = 0;
    std::function<void()> onRestored = [this] { ++restored; };
    std::unique_ptr<ConnectivityBanner> banner;
    explicit BannerFixture(bool connected, ConnectivityBanner::Timing timing = fast)
    {
        // The banner gets a lambda that looks up onRestored when it is called, not the function
        // itself. That lets a test put another callback in place after the banner is built, as the
        // failing-callback test does.
        banner = std::make_unique<ConnectivityBanner>(new QLabel("ekran"), connected,
                                                      ConnectivityBanner::Options{.onConnectionRestored = [this] { onRestored(); }},
                                                      timing);
        banner->resize(400, 600);
        banner->show();
    }
};

using State = ConnectivityBanner::State;

TEST(ConnectivityBanner, OpenedOfflineShowsTheWarningAtOnce)
{
    BannerFixture f(false);
    EXPECT_EQ(f.banner->state(), State::offline);
    EXPECT_TRUE(f.banner->isWarningShown());
    EXPECT_FALSE(f.banner->isNoticeShown());
    EXPECT_EQ(f.banner->warningCard()->findChild<QLabel*>("bannerTitle")->text(), "İnternet Bağlantısı Kesildi");
    EXPECT_EQ(f.banner->warningCard()->findChild<QLabel*>("bannerBadge")->text(), "OFFLINE");
}

// Only a change of state counts. The banner opens connected, so the first report logs nothing, and
// of the two losses just the first adds a line. The whole list is compared, so a second warning
// line would fail the test.
TEST(ConnectivityBanner, RepeatedReportsDoNothing)
{
    BannerFixture f(true);
    LogCapture log;
    f.banner->setConnected(true);
    EXPECT_TRUE(log.lines().isEmpty());
    f.banner->setConnected(false);
    f.banner->setConnected(false);
    EXPECT_EQ(log.lines(), QStringList{"[WARNING] Internet connection lost, showing warning banner"});
    EXPECT_TRUE(f.banner->isWarningShown());
}

// Follows one restoration through its states: offline, restoring, notice, onlineIdle. The callback
// has run by the time the notice state is seen, and the count is checked again at the end because
// the notice's going must not call it a second time.
TEST(ConnectivityBanner, RestorationCallsBackThenShowsTheNoticeForItsTime)
{
    BannerFixture f(true);
    f.banner->setConnected(false);
    // The warning rests at y = 16 once it has slid in. Waiting for that makes the slide back start
    // from the full way down.
    ASSERT_TRUE(uitest::waitUntil([&] { return f.banner->warningCard()->pos().y() == 16; }));
    LogCapture log;
    f.banner->setConnected(true);
    EXPECT_TRUE(log.contains("[INFO] Internet connection restored, showing success banner"));
    // The warning goes at once; the callback waits for the slide back.
    EXPECT_FALSE(f.banner->isWarningShown());
    EXPECT_EQ(f.banner->state(), State::restoring);
    EXPECT_EQ(f.restored, 0);
    ASSERT_TRUE(uitest::waitUntil([&] { return f.banner->state() == State::notice; }));
    EXPECT_EQ(f.restored, 1);
    EXPECT_EQ(f.banner->noticeCard()->findChild<ElidedLabel*>("bannerMessage")->text(),
              "Bağlantı sağlandı! İşleme devam edebilirsiniz.");
    EXPECT_EQ(f.banner->noticeCard()->findChild<QLabel*>("bannerBadge")->text(), "ONLINE");
    ASSERT_TRUE(uitest::waitUntil([&] { return f.banner->state() == State::onlineIdle; }));
    EXPECT_FALSE(f.banner->isNoticeShown());
    EXPECT_EQ(f.restored, 1);
}

TEST(ConnectivityBanner, LossDuringTheSlideBackAbandonsThatRestoration)
{
    BannerFixture f(false, {400, 30, 150}); // a slide long enough to interrupt
    ASSERT_TRUE(uitest::waitUntil([&] { return f.banner->warningCard()->pos().y() == 16; }));
    f.banner->setConnected(true);
    // the slide back has started; the loss comes before it ends, however
    // slowly this run goes
    ASSERT_EQ(f.banner->state(), State::restoring);
    // No events are handled between the two reports, and the animation needs the event loop to
    // move on, so the slide can't have ended in between.
    f.banner->setConnected(false);
    EXPECT_EQ(f.banner->state(), State::offline);
    // Longer than the 400 ms slide, so a callback left over from it would show up in the count
    // below.
    QTest::qWait(500); // the abandoned slide's end would have come by now
    EXPECT_EQ(f.restored, 0);
    EXPECT_FALSE(f.banner->isNoticeShown());
    EXPECT_TRUE(f.banner->isWarningShown());

    f.banner->setConnected(true);
    ASSERT_TRUE(uitest::waitUntil([&] { return f.banner->state() == State::notice; }));
    // One, not two: the restoration that ran to its end counted and the abandoned one never did.
    EXPECT_EQ(f.restored, 1);
}

TEST(ConnectivityBanner, LossDuringTheNoticeBringsTheWarningBack)
{
    BannerFixture f(false);
    f.banner->setConnected(true);
    ASSERT_TRUE(uitest::waitUntil([&] { return f.banner->isNoticeShown(); }));
    f.banner->setConnected(false);
    EXPECT_FALSE(f.banner->isNoticeShown());
    EXPECT_TRUE(f.banner->isWarningShown());
    // The notice's end must do nothing once a loss has replaced it, so the same two checks are
    // made before and after this wait.
    QTest::qWait(250); // the notice's timer runs out meanwhile
    EXPECT_TRUE(f.banner->isWarningShown());
    EXPECT_FALSE(f.banner->isNoticeShown());
}

TEST(ConnectivityBanner, AFailingCallbackIsLoggedAndTheNoticeStillShows)
{
    BannerFixture f(false);
    // Thrown from inside the banner's own call, so the banner has to catch it: Qt doesn't support
    // exceptions passing through its event loop. The notice must follow all the same.
    f.onRestored = [] { throw AppException("kayıt başarısız"); };
    LogCapture log;
    f.banner->setConnected(true);
    ASSERT_TRUE(uitest::waitUntil([&] { return f.banner->isNoticeShown(); }));
    EXPECT_TRUE(log.contains("[ERROR] Error in connectivity restored callback"));
}

// The warning lies over the page's top, where its app bar is: a click on
// it reaches the page's own control underneath (leaving the page offline).
TEST(ConnectivityBanner, ClicksOnTheWarningReachThePageUnderIt)
{
    auto* page = new QWidget;
    auto* back = new QPushButton(QStringLiteral("Geri"), page);
    // As wide as the banner and 72 high from the top, so that the resting warning has the button
    // under its middle.
    back->setGeometry(0, 0, 400, 72);
    int clicked = 0;
    QObject::connect(back, &QPushButton::clicked, [&] { ++clicked; });
    ConnectivityBanner banner(page, false, {}, fast);
    banner.resize(400, 600);
    banner.show();
    ASSERT_TRUE(uitest::waitUntil([&] { return banner.warningCard()->pos().y() == 16; }));
    const QPoint onTheCard = banner.warningCard()->geometry().center();
    // Makes sure the point lies over the button; otherwise the hit below would prove nothing. The
    // one point serves for both banner and page, which assumes the page fills the banner from its
    // top left corner.
    ASSERT_TRUE(back->geometry().contains(onTheCard));
    // QTest sends a click to the widget it is given, whatever lies on top. So the widget a user
    // would really hit is looked up first; childAt() passes over widgets that are transparent for
    // mouse events.
    QWidget* hit = banner.childAt(onTheCard);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&banner, onTheCard));
    EXPECT_EQ(hit, back);
    EXPECT_EQ(clicked, 1);
}

// Gives each test a shown window to lay the overlay over, and leaves no overlay or changed timing
// behind for the next test.
class RealtimeOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first number is how long an overlay stays, in milliseconds. Tests that need it to
        // last, or to end at a known time, set their own before showing one.
        GlobalErrorDialog::setTiming(300, 20);
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override
    {
        // Comes before the window goes, which as a member lives until after TearDown(). An overlay
        // left as current would also make the next test's first call do nothing.
        if (GlobalErrorDialog::current())
            GlobalErrorDialog::current()->removeNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GlobalErrorDialog::resetTiming();
    }
    QWidget window;
};

// While one overlay is up a further call is dropped, not queued: "ikinci" never replaces
// "birinci". Once the first has gone by its own time, the next call shows at once.
TEST_F(RealtimeOverlay, OneOverlayAtATime)
{
    GlobalErrorDialog::showRealtimeError(&window, "birinci", [] {});
    GlobalErrorDialog::showRealtimeError(&window, "ikinci", [] {});
    ASSERT_NE(GlobalErrorDialog::current(), nullptr);
    EXPECT_EQ(GlobalErrorDialog::current()->message(), "birinci");
    EXPECT_EQ(window.findChildren<RealtimeErrorOverlay*>().size(), 1);
    ASSERT_TRUE(uitest::waitUntil([] { return GlobalErrorDialog::current() == nullptr; }, test::kPatienceMs)); // removed after its time
    GlobalErrorDialog::showRealtimeError(&window, "üçüncü", [] {});
    EXPECT_EQ(GlobalErrorDialog::current()->message(), "üçüncü");
}

TEST_F(RealtimeOverlay, RetryRunsTheActionOnceAndCloses)
{
    int retries = 0;
    GlobalErrorDialog::showRealtimeError(&window, "Bağlantı problemi yaşanıyor.", [&] { ++retries; });
    RealtimeErrorOverlay* overlay = GlobalErrorDialog::current();
    LogCapture log;
    QTest::mouseClick(overlay->findChild<QPushButton*>("overlayRetry"), Qt::LeftButton);
    // The overlay must outlive the first click, as the button is looked up in it again. A second
    // click while it is closing must not run the action twice.
    QTest::mouseClick(overlay->findChild<QPushButton*>("overlayRetry"), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(log.contains("[INFO] User requested retry for realtime connection"));
    ASSERT_TRUE(uitest::waitUntil([] { return GlobalErrorDialog::current() == nullptr; }, test::kPatienceMs));
}

TEST_F(RealtimeOverlay, TheFirstOverlaysTimerLeavesALaterOverlayAlone)
{
    GlobalErrorDialog::setTiming(800, 20);
    QElapsedTimer sinceFirst;
    // Started before the overlay is shown, so its count runs slightly ahead of the overlay's own
    // timer. Waiting past 1300 leaves 500 ms for that on top of the 800.
    sinceFirst.start();
    GlobalErrorDialog::showRealtimeError(&window, "birinci", [] {});
    QTest::mouseClick(GlobalErrorDialog::current()->findChild<QPushButton*>("overlayDismiss"), Qt::LeftButton);
    ASSERT_TRUE(uitest::waitUntil([] { return GlobalErrorDialog::current() == nullptr; }, test::kPatienceMs));
    // the later overlay lives long, so only the first one's timer could end it
    GlobalErrorDialog::setTiming(60'000, 20);
    GlobalErrorDialog::showRealtimeError(&window, "ikinci", [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinceFirst.elapsed() > 1300; }, test::kPatienceMs)); // the first overlay's 800 ms have passed
    ASSERT_NE(GlobalErrorDialog::current(), nullptr);
    EXPECT_EQ(GlobalErrorDialog::current()->message(), "ikinci");
}

// The card stands under the bar of the page it is shown over, small screen
// and desktop alike: the bar's back arrow stays in sight and takes the click
// for the card's whole time.
TEST_F(RealtimeOverlay, LiesUnderThePagesBarSoItsBackArrowStaysInReach)
{
    // A minute, so that the overlay can't leave by itself while the bar is being checked.
    GlobalErrorDialog::setTiming(60'000, 20);
    const struct {
        const char* name;
        QSize size;
        bool desktop;
    } forms[] = {{"small screen", {412, 820}, false}, {"desktop", {1600, 900}, true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        QWidget frame;
        frame.resize(form.size);
        auto* column = new QVBoxLayout(&frame);
        column->setContentsMargins(0, 0, 0, 0);
        QWidget* back = nullptr;
        int backs = 0;
        PageNavigator* pages = nullptr;
        if (form.desktop) {
            auto* header = new DesktopPageHeader(&frame);
            header->set(QStringLiteral("Bakım Detayı"), QStringLiteral("build"), {}, false, true);
            QObject::connect(header, &DesktopPageHeader::backClicked, &frame, [&backs] { ++backs; });
            column->addWidget(header);
            column->addStretch(1);
            back = header->backButton();
        } else {
            pages = new PageNavigator(&frame);
            column->addWidget(pages);
            // A page underneath gives the back arrow somewhere to go: the depth is 2 with the next
            // page pushed and 1 after the click.
            pages->push(new QLabel(QStringLiteral("Ana sayfa")));
            auto* page = new QWidget;
            auto* pageColumn = new QVBoxLayout(page);
            pageColumn->setContentsMargins(0, 0, 0, 0);
            auto* bar = new CustomAppBar({.title = QStringLiteral("Bakım")});
            pageColumn->addWidget(bar);
            pageColumn->addStretch(1);
            pages->push(page);
            back = bar->leading();
        }
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // The bar must have its size before the overlay is shown and before the arrow's place is
        // measured.
        ASSERT_TRUE(uitest::waitUntil([&] { return back->isVisible() && back->width() > 0; }, test::kPatienceMs));

        GlobalErrorDialog::showRealtimeError(form.desktop ? &frame : pages->top(), "Bağlantı problemi yaşanıyor.", [] {});
        RealtimeErrorOverlay* overlay = GlobalErrorDialog::current();
        ASSERT_NE(overlay, nullptr);
        const QRect backArea(back->mapTo(&frame, QPoint(0, 0)), back->size());
        // in its place once its slide has ended (a busy machine may leave the
        // slide's first frame standing for a while: its end is waited for)
        auto* slide = overlay->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(slide, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return slide->state() == QAbstractAnimation::Stopped; }, test::kPatienceMs));
        EXPECT_GE(overlay->y(), backArea.bottom());
        QWidget* hit = frame.childAt(backArea.center());
        // The point may fall on a child of the button, which counts as the button too.
        ASSERT_TRUE(hit && (hit == back || back->isAncestorOf(hit))) << (hit ? hit->metaObject()->className() : "nothing");
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&frame, backArea.center()));
        // The header's signal arrives within the click, so its count is read at once; the
        // navigator is given time to drop the page.
        if (form.desktop)
            EXPECT_EQ(backs, 1);
        else
            EXPECT_TRUE(uitest::waitUntil([&] { return pages->depth() == 1; }, test::kPatienceMs));
        // The next form needs this: a call made while an overlay is current is ignored. It also
        // has to happen before frame goes out of scope.
        overlay->removeNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RealtimeOverlay, WithoutContextNothingShows)
{
    GlobalErrorDialog::showRealtimeError(nullptr, "x", [] {});
    EXPECT_EQ(GlobalErrorDialog::current(), nullptr);
}

TEST(SnackBar, OneBarPerWindowInTheKindsColour)
{
    QWidget window;
    window.resize(800, 600);
    auto* child = new QLabel("ekran", &window);
    window.show();
    SnackBar::error(child, "Hata: Bina getirilirken bir hata oluştu");
    // The bar was asked for through the label but is found through the window, and further down
    // the other way round: any widget inside a window leads to the same bar.
    SnackBar* bar = SnackBar::currentIn(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->kind(), SnackKind::error);
    SnackBar::success(&window, "Bina başarıyla güncellendi");
    SnackBar* second = SnackBar::currentIn(child);
    // The old pointer is only compared, not followed, as its bar has been replaced.
    EXPECT_NE(second, bar);
    EXPECT_EQ(second->message(), "Bina başarıyla güncellendi");
    EXPECT_EQ(SnackBar::colorOf(SnackKind::error), QColor("#B00020"));
    EXPECT_EQ(SnackBar::colorOf(SnackKind::success), QColor("#388E3C"));
    EXPECT_EQ(SnackBar::colorOf(SnackKind::warning), QColor("#F57C00"));
    // Delivers the replaced bar's pending deletion, so that the count below finds just the new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChildren<SnackBar*>().size(), 1);
    // The last argument is the bar's time in milliseconds; after it the window has no current bar.
    SnackBar::show(&window, "kısa", SnackKind::warning, 30);
    ASSERT_TRUE(uitest::waitUntil([&] { return SnackBar::currentIn(&window) == nullptr; }, test::kPatienceMs));
}

// The leading "Exception: " is cut off and other text stays as it is. The fallback comes in when
// nothing is left, so both "Exception: " and an empty text give "Bir hata oluştu". An AppException
// gives its own message, not the fallback "x".
TEST(SnackBar, MessageOfAFailure)
{
    struct Case {
        QString text;
        QString shown;
    };
    for (const Case& c : {Case{"Exception: Bina getirilemedi", "Bina getirilemedi"}, Case{"Zaman aşımı", "Zaman aşımı"},
                          Case{"Exception: ", "Bir hata oluştu"}, Case{"", "Bir hata oluştu"}})
        EXPECT_EQ(SnackBar::messageOf(c.text, "Bir hata oluştu"), c.shown) << c.text.toStdString();
    EXPECT_EQ(SnackBar::messageOf(AppException("Müşteri bulunamadı"), "x"), "Müşteri bulunamadı");
}

} // namespace
