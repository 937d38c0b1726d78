// A detail page's declared parts as its user meets them: the bar's menu shows
// only the entries his role may see and runs none that his role lost since;
// a section leaves out its rows not shown and runs a tapped row; a related
// list shows its ring, its note or its records (captions only over records)
// and opens the one tapped; what a tap opens on the small screen comes back
// to the opener only while the opener is there.
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "layouts/screen.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

// Gives the entries in menu order, or an empty list when the bar has no menu at all.
QStringList menuTexts(CustomAppBar& bar)
{
    QStringList texts;
    if (auto* menu = bar.findChild<QMenu*>())
        for (QAction* a : menu->actions())
            texts.append(a->text());
    return texts;
}

// Triggers the entry as a user's choice would. The bar must have a menu. A text that matches no
// entry does nothing, which the role test relies on when the entry was never shown.
void choose(CustomAppBar& bar, const QString& text)
{
    for (QAction* a : bar.findChild<QMenu*>()->actions())
        if (a->text() == text)
            a->trigger();
}

// Lists the labels of the rows that were really built, in child order, so a row left out is
// missing here instead of being an empty string.
QStringList rowLabels(QWidget* card)
{
    QStringList labels;
    for (InfoRow* row : card->findChildren<InfoRow*>())
        labels.append(row->label());
    return labels;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

} // namespace

// Covers the role at two moments: when the bar is built, which decides what is shown, and when an
// entry is chosen, which decides what runs.
TEST(DetailSections, TheMenuShowsAndRunsOnlyTheEntriesTheUsersRoleMaySee)
{
    struct Case {
        bool manager;
        QStringList shown;
    };
    for (const Case& c : {Case{true, {"Yenile", "Düzenle"}}, Case{false, {"Yenile"}}}) {
        SCOPED_TRACE(c.manager);
        // The edit entry's check captures this variable by reference, so changing it later changes
        // the answer for a bar and a menu that already exist.
        bool manager = c.manager;
        QStringList ran;
        // The refresh entry has an empty role check and is there for both users. The edit entry
        // asks `manager` each time its check is called.
        const QList<DetailMenuEntry> menu{{"refresh", "Yenile", "refresh", {}, [&] { ran.append("refresh"); }},
                                          {"edit", "Düzenle", "edit", [&] { return manager; }, [&] { ran.append("edit"); }}};
        CustomAppBar bar(detailAppBar("Müşteri Detay", menu));
        EXPECT_EQ(menuTexts(bar), c.shown);
        for (const QString& text : c.shown)
            choose(bar, text);
        EXPECT_EQ(ran.size(), c.shown.size());
        // The role is gone by the time the entry is chosen: it runs nothing.
        manager = false;
        ran.clear();
        // For the manager the entry still stands in the menu and must refuse at the moment it is
        // triggered; for the other user there is no such entry to trigger.
        choose(bar, "Düzenle");
        EXPECT_TRUE(ran.isEmpty());
        // The return value tells whether an entry ran: false for the one the role no longer
        // allows, true for the one without a check.
        EXPECT_FALSE(runDetailMenu(menu, "edit"));
        EXPECT_TRUE(runDetailMenu(menu, "refresh"));
    }
}

TEST(DetailSections, ASectionLeavesOutItsHiddenRowsAndRunsATappedOne)
{
    int taps = 0;
    // The card has no parent, so the unique_ptr owns it. The e-mail row's last value, false, marks
    // it as not shown, and only the address row gets a tap handler.
    std::unique_ptr<DetailCard> card(detailSection(
        {.title = "Müşteri Bilgileri",
         .icon = "person",
         .name = "customerInfoCard",
         .rows = {{"person", "Ad Soyad", "Ayşe Kaya"},
                  {"email", "E-posta", "", {}, false},
                  {.icon = "location_on", .label = "Adres", .value = "Moda Cd. 1", .tap = [&] { ++taps; }, .tapIcon = Qt::green,
                   .name = "addressRow"}},
         .note = DetailNote{"Not yok", {.name = "noNote"}}},
        true));
    card->resize(400, 300);
    card->show();
    EXPECT_EQ(card->objectName(), "customerInfoCard");
    EXPECT_EQ(rowLabels(card.get()), QStringList({"Ad Soyad", "Adres"}));
    // The row's declared name becomes the object name of a clickable frame, which is how the test
    // finds the one row that can be tapped.
    auto* address = card->findChild<ClickableFrame*>("addressRow");
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->findChild<IconView*>()); // the navigation icon at its end
    click(address);
    EXPECT_EQ(taps, 1);
    ASSERT_TRUE(card->findChild<QLabel*>("noNote"));
    EXPECT_EQ(card->findChild<QLabel*>("noNote")->text(), "Not yok");
}

TEST(DetailSections, ChipsStandInTheHeaderOnTheDesktopAndOnALineUnderItOnTheSmallScreen)
{
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop);
        // Bare labels stand in for chips, actions and content; the test looks only at where the
        // section puts them.
        auto* chip = new QLabel("Tamamlandı");
        auto* action = new QLabel("Takvim");
        auto* own = new QLabel("Teknisyen");
        std::unique_ptr<DetailCard> card(detailSection({.title = "Periyodik Bakım Bilgisi",
                                                        .icon = "calendar_month",
                                                        .chips = {chip},
                                                        .actions = {action},
                                                        .actionsInHeader = true,
                                                        .rows = {{"elevator", "Toplam Asansör Sayısı", "3"}},
                                                        .content = {own}},
                                                       desktop));
        card->resize(400, 300);
        card->show();
        // Lets the pending layout work run, since the positions compared below mean nothing before
        // the widgets have been placed.
        QApplication::processEvents();
        const QWidget* divider = card->findChild<QWidget*>("detailCardDivider");
        ASSERT_TRUE(divider);
        // Top edge in the card's coordinates, so widgets at different nesting depths can be
        // compared. `mapTo` needs the card to be an ancestor of the widget.
        const auto top = [&](const QWidget* w) { return w->mapTo(card.get(), QPoint()).y(); };
        EXPECT_LT(top(action), top(divider));
        // One comparison serves both layouts: the chip must be above the divider on the desktop
        // and must not be above it on the small screen.
        EXPECT_EQ(top(chip) < top(divider), desktop);
        const InfoRow* row = card->findChild<InfoRow*>();
        ASSERT_TRUE(row);
        // the section's own widget comes after its rows
        EXPECT_GT(top(own), top(row));
        // On the small screen the chip's line lies between the divider and the first row, so it
        // needs a lower bound as well.
        if (!desktop) {
            EXPECT_LT(top(chip), top(row));
        }
    }
}

TEST(DetailSections, ARelatedListShowsItsRingItsNoteOrItsRecordsAndOpensTheOneTapped)
{
    QStringList opened;
    // Builds a group with one row per title. The caption maker and the tap handlers keep their own
    // copies of the text because they run after this call has ended, while `opened` is shared by
    // reference. Only the title "Kapı" gets a badge text, and each row's second line is empty.
    const auto group = [&](const QString& caption, const QStringList& titles) {
        DetailRelatedGroup g{.caption = [caption] { return new QLabel(caption); }, .spaceBefore = 16};
        for (const QString& t : titles)
            g.rows.append({.icon = "build", .iconColor = Qt::red, .title = t, .lines = {"01.02.2026 10:00", ""},
                           .badge = t == "Kapı" ? "ACİL" : "", .open = [&opened, t] { opened.append(t); }});
        return g;
    };
    struct Case {
        const char* what;
        bool loading;
        QStringList maintenances;
        QStringList issues;
        QStringList captions;
        bool note;
    };
    // The loading case does carry a record, which proves that the ring takes the place of records
    // already known. "Only issues" checks that a group without rows does not show its caption
    // either.
    for (const Case& c : {Case{"loading", true, {"Periyodik Bakım"}, {}, {}, false},
                          Case{"none", false, {}, {}, {}, true},
                          Case{"only issues", false, {}, {"Kapı"}, {"Arızalar"}, false},
                          Case{"both", false, {"Periyodik Bakım", "Ek Bakım"}, {"Kapı"}, {"Bakımlar", "Arızalar"}, false}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DetailCard> card(detailRelatedList(
            {.title = "Bakım ve Arıza Geçmişi",
             .icon = "history",
             .loading = c.loading,
             .groups = {group("Bakımlar", c.maintenances), group("Arızalar", c.issues)},
             .empty = {"Henüz kayıt bulunmuyor", {.name = "emptyNote"}},
             .look = {.lineSeparator = " • ",
                      .badge = [](const QString& text) {
                          auto* badge = new QLabel(text);
                          badge->setObjectName("urgentBadge");
                          return badge;
                      },
                      .chevron = true}},
            false));
        card->resize(400, 600);
        card->show();
        EXPECT_EQ(card->findChild<CircularProgress*>() != nullptr, c.loading);
        EXPECT_EQ(card->findChild<QLabel*>("emptyNote") != nullptr, c.note);
        QStringList captions;
        // Collects only the two captions, because the card holds other labels too, such as its
        // title and the texts of the rows.
        for (QLabel* l : card->findChildren<QLabel*>())
            if (l->text() == "Bakımlar" || l->text() == "Arızalar")
                captions.append(l->text());
        EXPECT_EQ(captions, c.captions);
        const QList<ClickableFrame*> rows = card->findChildren<ClickableFrame*>("historyRow");
        EXPECT_EQ(rows.size(), c.loading ? 0 : c.maintenances.size() + c.issues.size());
        // The badge count equals the issue count only because "Kapı" is the single issue title
        // used; the rows with an empty badge text must not create a badge.
        EXPECT_EQ(card->findChildren<QLabel*>("urgentBadge").size(), c.loading ? 0 : c.issues.size());
        // The list is shared by all cases through the tap handlers, so the taps of the case before
        // must be cleared.
        opened.clear();
        for (ClickableFrame* row : rows)
            click(row);
        // The expected order is that of the groups, maintenances before issues, so this checks the
        // order of the rows as well as the handler each of them runs.
        EXPECT_EQ(opened, c.loading ? QStringList() : c.maintenances + c.issues);
    }
}

TEST(DetailSections, WhatATapOpensOnTheSmallScreenComesBackOnlyToALivingOpener)
{
    for (const bool openerLeaves : {false, true}) {
        SCOPED_TRACE(openerLeaves);
        PageNavigator pages;
        pages.resize(420, 800);
        // The QPointer turns null when the screen is deleted, which both the deletion below and
        // the last check of the loop use.
        QPointer<Screen> opener = new Screen(ScreenContext::page());
        pages.push(opener);
        pages.QWidget::show();
        QVariantMap asked;
        QList<QVariant> returned;
        // Stands in for the real page factory: it records the arguments together with the
        // requested screen name and returns a plain label as the page.
        const ScreenHost::PageMaker maker = [&](const QString& screen, const QVariantMap& args) {
            asked = args;
            asked.insert("screen", screen);
            return new QLabel(screen);
        };
        // The opener lives on a page, so the target's `page` has to be used and its desktop
        // `route` must stay untouched; calling the route fails the test at once.
        openDetailTarget(opener,
                         {.route = [](RouteProvider&) { ADD_FAILURE() << "no desktop route on a page"; },
                          .page = "BuildingDetailScreen",
                          .args = {{"buildingId", "b-1"}},
                          .returned = [&](const QVariant& r) { returned.append(r); }},
                         maker);
        ASSERT_EQ(pages.depth(), 2);
        EXPECT_EQ(asked.value("screen").toString(), "BuildingDetailScreen");
        EXPECT_EQ(asked.value("buildingId").toString(), "b-1");
        if (openerLeaves)
            delete opener.data();
        // The popped page's result, true, is what `returned` should get. With the opener already
        // deleted the pop must still work, but the callback must not run.
        pages.pop(true);
        EXPECT_EQ(returned, openerLeaves ? QList<QVariant>() : QList<QVariant>{true});
        // Nothing to open on the small screen: nothing is pushed.
        if (opener) {
            // A target with a route but no page name leaves the depth at 1. This needs a living
            // opener, so the round that deleted it skips the check.
            openDetailTarget(opener, {.route = [](RouteProvider&) {}}, maker);
            EXPECT_EQ(pages.depth(), 1);
        }
    }
}
