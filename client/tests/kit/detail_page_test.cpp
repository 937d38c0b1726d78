// The detail page's scroll as its reader turns the wheel: the place he read
// to stays across a redraw, also when the waiting view stood in between (a
// refresh); a saved place waits until the sections are tall enough for it,
// and his own scrolling before that drops it.
#include "components/detail_page.h"
#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using uitest::waitUntil;

namespace {

struct PageWorld {
    QWidget screen;
    DetailPage* page;

    PageWorld() : page(new DetailPage({.name = QStringLiteral("probeDetail"), .desktop = true}, &screen))
    {
        screen.resize(420, 500);
        screen.show();
    }

    // `count` sections 400 high, one under the other.
    void showSections(int count)
    {
        QList<QWidget*> cards;
        for (int i = 0; i < count; ++i) {
            auto* card = new QLabel(QStringLiteral("Bölüm %1").arg(i + 1));
            card->setFixedHeight(400);
            cards.append(card);
        }
        page->showColumns({{cards}}, {});
    }

    QScrollBar* bar() const { return page->scrollArea()->verticalScrollBar(); }

    // The wheel turned over the sections, `notches` down (negative: up).
    void wheel(int notches)
    {
        QWidget* view = page->scrollArea()->viewport();
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &event);
        }
    }
};

} // namespace

TEST(DetailPage, TheReadPlaceStaysAcrossARedrawAndAcrossTheWaitingViewOfARefresh)
{
    PageWorld w;
    w.showSections(6);
    ASSERT_TRUE(waitUntil([&] { return w.bar()->maximum() > 1000; }));
    w.wheel(4);
    const int read = w.bar()->value();
    ASSERT_GT(read, 0);

    w.showSections(6);
    EXPECT_TRUE(waitUntil([&] { return w.bar()->value() == read; })) << w.bar()->value();

    w.page->showLoading();
    w.showSections(6);
    EXPECT_TRUE(waitUntil([&] { return w.bar()->value() == read; })) << w.bar()->value();
    EXPECT_TRUE(w.page->showsContent());
}

TEST(DetailPage, ASavedPlaceWaitsForTallEnoughSectionsUnlessTheReaderScrollsFirst)
{
    {
        PageWorld w;
        w.page->restoreScroll(1200);
        w.showSections(2); // not tall enough: as far as it goes
        ASSERT_TRUE(waitUntil([&] { return w.bar()->maximum() > 0; }));
        EXPECT_EQ(w.bar()->value(), w.bar()->maximum());
        w.showSections(6);
        EXPECT_TRUE(waitUntil([&] { return w.bar()->value() == 1200; })) << w.bar()->value();
    }
    {
        PageWorld w;
        w.page->restoreScroll(1200);
        w.showSections(2);
        ASSERT_TRUE(waitUntil([&] { return w.bar()->maximum() > 0; }));
        w.wheel(-1);
        const int read = w.bar()->value();
        ASSERT_LT(read, w.bar()->maximum());
        w.showSections(6);
        ASSERT_TRUE(waitUntil([&] { return w.bar()->maximum() > 1200; }));
        uitest::settle();
        EXPECT_EQ(w.bar()->value(), read);
    }
}
