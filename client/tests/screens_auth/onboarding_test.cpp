/*
 * Drives the onboarding screen with real clicks and mouse events inside a page navigator. A run is
 * judged by the caption of the next button, the flags left in the preferences and the page on top
 * of the navigator. The flags are read straight after the click, but slides and page changes
 * finish later, so those are awaited with waitUntil.
 */
#include "screens_fixture.h"

#include "components/slide_pager.h"
#include "layouts/page_routes.h"
#include "platform/core/preferences.h"
#include "screens/auth/onboarding_screen.h"

using namespace screens_test;

namespace {

class OnboardingTest : public ThemedTest {
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        // The route has to exist before a test ends the onboarding. The object name set here is
        // what onSignInPage looks for.
        PageRoutes::shared().add(QString::fromLatin1(PageRoutes::login), [] {
            auto* page = new QLabel(QStringLiteral("sign-in page"));
            page->setObjectName(QStringLiteral("signInPage"));
            return page;
        });
        window.resize(420, 860);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        pages = new PageNavigator(&window);
        layout->addWidget(pages);
        screen = new OnboardingScreen(preferences);
        pages->push(screen);
        window.show();
    }
    void TearDown() override
    {
        // The route registry is shared by the whole process, so the entry goes before the next
        // test registers its own.
        PageRoutes::shared().remove(QString::fromLatin1(PageRoutes::login));
        ThemedTest::TearDown();
    }
    bool onSignInPage() const { return pages->top() && pages->top()->objectName() == QLatin1String("signInPage"); }
    void expectMarked()
    {
        EXPECT_EQ(preferences.getBool("has_seen_onboarding"), true);
        EXPECT_EQ(preferences.getBool("is_app_installed"), false);
    }

    // The screen writes into this object. Members are destroyed in reverse order, so standing
    // before window keeps it alive until window has deleted its child widgets.
    MemoryPreferences preferences;
    QWidget window;
    PageNavigator* pages = nullptr;
    // Turns null when the screen is deleted, which the skip test uses to see that the old page is
    // gone.
    QPointer<OnboardingScreen> screen;
};

TEST_F(OnboardingTest, NextWalksThePagesAndStartEndsOnTheSignInPage)
{
    EXPECT_EQ(screen->nextButton()->text(), "İLERİ");
    // Page 0 is already showing, so the loop clicks pageCount - 1 times. Each click waits for the
    // slide to arrive before the next one.
    for (int page = 1; page < OnboardingScreen::pageCount; ++page) {
        click(screen->nextButton());
        ASSERT_TRUE(waitUntil([&] { return screen->pager()->position() == page; }));
        EXPECT_EQ(screen->currentPage(), page);
    }
    EXPECT_TRUE(screen->isLastPage());
    EXPECT_EQ(screen->nextButton()->text(), "BAŞLA");

    // back from the last page: "İLERİ" again, and forward once more
    screen->pager()->swipeBack();
    EXPECT_FALSE(screen->isLastPage());
    EXPECT_EQ(screen->nextButton()->text(), "İLERİ");
    screen->pager()->swipeForward();
    EXPECT_EQ(screen->nextButton()->text(), "BAŞLA");
    // Reaching the last page and paging back and forth must store nothing; the flag comes with the
    // press that ends the onboarding.
    EXPECT_FALSE(preferences.contains("has_seen_onboarding"));

    click(screen->nextButton());
    expectMarked();
    ASSERT_TRUE(waitUntil([&] { return onSignInPage(); }));
    // A depth of 1 means the sign-in page took the place of the onboarding, so there is no page to
    // go back to.
    EXPECT_EQ(pages->depth(), 1);
}

TEST_F(OnboardingTest, SkipOnTheFirstPageEndsItTheSame)
{
    click(screen->skipButton());
    expectMarked();
    ASSERT_TRUE(waitUntil([&] { return onSignInPage(); }));
    EXPECT_EQ(pages->depth(), 1);
    EXPECT_TRUE(waitUntil([&] { return screen.isNull(); }));
}

TEST_F(OnboardingTest, DraggingThePagesTurnsThem)
{
    SlidePager* pager = screen->pager();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint start(pager->width() - 40, pager->height() / 2);
    QTest::mousePress(pager, Qt::LeftButton, {}, start);
    // Built by hand so that the left button counts as held during the move. The drag runs from 40
    // pixels before the right edge to 40 pixels from the left one.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, start.y()), pager->mapToGlobal(QPointF(40, start.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pager, &move);
    QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(40, start.y()));
    ASSERT_TRUE(waitUntil([&] { return pager->position() == 1; }));
    EXPECT_EQ(screen->currentPage(), 1);
    // a short drag turns nothing
    QTest::mousePress(pager, Qt::LeftButton, {}, start);
    QTest::mouseRelease(pager, Qt::LeftButton, {}, start - QPoint(20, 0));
    ASSERT_TRUE(waitUntil([&] { return pager->position() == 1; }));
    EXPECT_EQ(screen->currentPage(), 1);
}

TEST_F(OnboardingTest, PreferencesThatCannotBeWrittenKeepTheOnboardingOpen)
{
    preferences.setFailWrites(true);
    click(screen->skipButton());
    EXPECT_EQ(snackText(screen), "Bir hata oluştu, lütfen tekrar deneyin.");
    EXPECT_EQ(pages->top(), screen.data());
    // The same button has to finish once writing works again, so a failed attempt must not leave
    // the screen locked.
    preferences.setFailWrites(false);
    click(screen->skipButton());
    expectMarked();
    EXPECT_TRUE(waitUntil([&] { return onSignInPage(); }));
}

} // namespace
