#pragma once

// The desktop cards of an issue list name each issue's category: the one it
// stores, even when the building's name holds a "-", else its title's. Both
// issue lists (open and resolved) are checked with the same two issues.

#include "support/painted_texts.h"
#include "ui/ui_test_helpers.h"

#include "components/card_grid.h"
#include "components/list_screen.h"

#include <gtest/gtest.h>

#include <QTest>

namespace issue_cards {

template <typename World, typename Open, typename Settled>
void checkCardCategories(World& w, const QString& status, Open open, Settled settled)
{
    w.addIssue("Arıza: Kent-Park Sitesi - Kapı Arızası", status, {{"fault_category", "Kapı Arızası"}});
    w.addIssue("Arıza: Kentpark Ek - Motor", status);
    auto screen = open();
    EXPECT_TRUE(uitest::waitUntil([&] { return settled(*screen); }));
    QTest::keyClicks(screen->listView()->searchField(), "Kent");
    EXPECT_TRUE(uitest::waitUntil([&] { return settled(*screen) && screen->filteredIssues().size() == 2; }));
    QTest::mouseClick(screen->listView()->gridButton(), Qt::LeftButton);
    EXPECT_TRUE(uitest::waitUntil([&] { return screen->gridView()->isVisible(); }));
    const QStringList texts = painted::texts(screen->gridView()->viewport());
    EXPECT_TRUE(texts.contains("Tür: Kapı Arızası")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Tür: Motor")) << "an issue storing no category takes the title's";
    EXPECT_EQ(texts.filter("Tür: ").size(), 2) << texts.join(" | ").toStdString();
}

} // namespace issue_cards
