// Taps that go on after a button's save opened the next page: they are the
// last page's, and do not land on what the next page has at that spot.
#include "components/busy_button.h"
#include "layouts/click_through_guard.h"
#include "layouts/page_navigator.h"
#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class SaveGate : public QObject {
    Q_OBJECT
public:
    int started = 0;
    QCoro::Task<void> save(QPointer<PageNavigator> pages)
    {
        ++started;
        co_await qCoro(this, &SaveGate::open);
        if (pages)
            pages->pop(true);
    }
signals:
    void open();
};

// A tap at `spot` of the window, on whatever widget stands there.
void tapAtSpot(QWidget* window, QPoint spot)
{
    QWidget* target = window->childAt(spot);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, spot));
}

// A button along the page's top; the rest of the page is bare.
QPushButton* topButton(const QString& text, QWidget* page)
{
    auto* button = new QPushButton(text, page);
    button->setGeometry(0, 0, 360, 120);
    return button;
}

struct TapWorld {
    qint64 now = 1000;
    PageNavigator pages;
    QPushButton* map = nullptr;
    int mapOpened = 0;
    SaveGate gate;
    QPoint spot{60, 40};

    TapWorld()
    {
        ClickThroughGuard::setClock([this] { return now; });
        auto* home = new QWidget;
        map = topButton(QStringLiteral("Yapı Haritası"), home);
        QObject::connect(map, &QPushButton::clicked, &pages, [this] { ++mapOpened; });
        pages.push(home);
        pages.resize(360, 640);
        pages.QWidget::show();
        auto* form = new QWidget;
        QPushButton* save = topButton(QStringLiteral("ARIZA BİLDİR"), form);
        startsRequest(save, [this] { return gate.save(QPointer<PageNavigator>(&pages)); });
        pages.push(form);
        uitest::settle();
    }
    ~TapWorld() { ClickThroughGuard::setClock({}); }

    // Taps while the save runs, then the save ends and opens the home again.
    void tapThroughTheSave(int taps)
    {
        for (int i = 0; i < taps; ++i) {
            tapAtSpot(&pages, spot);
            now += 150;
        }
        emit gate.open();
        uitest::settle();
    }
};

} // namespace

TEST(ClickThrough, TapsThatGoOnAfterTheSaveOpenedTheNextPageDoNotLandOnIt)
{
    TapWorld w;
    w.tapThroughTheSave(3);
    EXPECT_EQ(w.gate.started, 1) << "the taps on the running save started it once";
    ASSERT_EQ(w.pages.depth(), 1);
    for (int i = 0; i < 3; ++i) {
        tapAtSpot(&w.pages, w.spot);
        w.now += 150;
    }
    EXPECT_EQ(w.mapOpened, 0) << "a tap of the same burst reached the home's map";

    // a pause ends the burst: the next tap is the user's own, on the home
    w.now += 1000;
    tapAtSpot(&w.pages, w.spot);
    EXPECT_EQ(w.mapOpened, 1);
}

// What ends the burst before its time: a tap elsewhere, or the pointer moved
// away and back.
TEST(ClickThrough, ATapElsewhereOrAMoveAwayEndsTheBurst)
{
    struct Case {
        const char* name;
        bool tapElsewhere;
    };
    for (const Case c : {Case{"a tap elsewhere", true}, Case{"a move away", false}}) {
        SCOPED_TRACE(c.name);
        TapWorld w;
        w.tapThroughTheSave(2);
        ASSERT_EQ(w.pages.depth(), 1);
        const QPoint away = w.spot + QPoint(0, 300);
        if (c.tapElsewhere) {
            tapAtSpot(&w.pages, away);
        } else {
            QTest::mouseMove(&w.pages, away);
            QTest::mouseMove(w.map, w.map->mapFrom(&w.pages, w.spot));
        }
        w.now += 150;
        tapAtSpot(&w.pages, w.spot);
        EXPECT_EQ(w.mapOpened, 1);
    }
}

#include "click_through_test.moc"
