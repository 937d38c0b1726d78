// The menu screens' body from the kit: the entries' cards in order, a click
// opening its own entry, and the app bar only on small screens.
#include "components/menu_entry_card.h"
#include "components/app_bars.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <memory>

// Each form of the page is built into a fresh parent and then read back through the widget tree:
// label texts give the order, mapped positions the layout, clicks the callback, and findChild the
// bar, the scroll area and the named content.
TEST(MenuEntryPage, CardsOpenTheirOwnEntryAndTheBarShowsOnlyOnSmallScreens)
{
    const struct {
        bool desktop;
        QString bar; // the app bar's title, or empty for none
    } cases[] = {{true, {}}, {false, "Belge ve Raporlar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop ? "desktop" : "small");
        auto screen = std::make_unique<QWidget>();
        QList<int> opened;
        // The checks below rely on this list running parallel to .entries: cards[i] must carry
        // titles[i], and a click on it must report i.
        const QList<QWidget*> cards =
            menuEntryPage(screen.get(), {.name = "probeContent",
                                         .barTitle = "Belge ve Raporlar",
                                         .desktop = c.desktop,
                                         .entries = {{.icon = "engineering", .title = "Birinci", .description = "1"},
                                                     {.icon = "description", .title = "İkinci", .description = "2"},
                                                     {.icon = "analytics", .title = "Üçüncü", .description = "3"}},
                                         .onOpen = [&opened](int index) { opened.append(index); }});
        screen->resize(412, 700);
        screen->show();
        ASSERT_EQ(cards.size(), 3);
        const QStringList titles{"Birinci", "İkinci", "Üçüncü"};
        // Starting at -1 lets the first card stand at y 0 and still pass the strict comparison.
        int lastTop = -1;
        for (int i = 0; i < cards.size(); ++i) {
            QStringList texts;
            for (QLabel* l : cards[i]->findChildren<QLabel*>())
                texts.append(l->text());
            EXPECT_TRUE(texts.contains(titles[i])) << i;
            // Mapped to the screen because a widget's own y() counts from its direct parent and
            // says nothing across different parents.
            const int top = cards[i]->mapTo(screen.get(), QPoint()).y();
            EXPECT_GT(top, lastTop) << "entry " << i << " stands below the one before";
            lastTop = top;
        }
        // Clicked out of order on purpose: with 0, 1, 2 a callback that merely counted clicks
        // would pass as well.
        for (int i : {2, 0, 1})
            QTest::mouseClick(cards[i], Qt::LeftButton);
        EXPECT_EQ(opened, (QList<int>{2, 0, 1}));

        AppBarBase* bar = screen->findChild<AppBarBase*>();
        EXPECT_EQ(bar != nullptr, !c.bar.isEmpty());
        if (bar) {
            EXPECT_EQ(bar->title(), c.bar);
        }
        ASSERT_TRUE(screen->findChild<QScrollArea*>());
        EXPECT_TRUE(screen->findChild<QWidget*>("probeContent"));
    }
}
