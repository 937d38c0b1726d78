// The kit's responsible-technician drop-down: its states, the entries of a
// roster, which entry a form's choice selects, when it validates, and how
// much room it takes under each of the screens' looks.
#include "components/technician_chooser.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

// Puts a two-person roster into the chooser and checks its entries, selection, validation and
// height. A chooser starts out loading, and showRoster() takes it to choosing, or to none when the
// roster is empty. looks() picks the variant: with entry icons the list begins with a blank entry,
// which moves each technician's index up by one, and without them a placeholder stands in for the
// missing choice.
Technician technician(const QString& id, const QString& name)
{
    Technician t;
    t.id = id;
    t.name = name;
    return t;
}

// The second part maps an id to the number shown beside the name. "t2" has no entry there and is
// listed with 0.
const TechnicianRoster kRoster{{technician("t1", "Ahmet Kaya"), technician("t2", "Veli Demir")}, {{"t1", 3}}};

// One plain label factory serves caption, error and warning. The object name given for the none
// state is the one a test later searches for.
TechnicianChooser::Looks looks(bool entryIcons, bool tallestState)
{
    const auto label = [](const QString& text) { return new QLabel(text); };
    return {.choiceName = "choice",
            .errorName = "error",
            .noneName = "none",
            .entryIcons = entryIcons,
            .caption = label,
            .error = label,
            .warning = label,
            .warningFill = QColor(245, 124, 0, 25),
            .tallestState = tallestState};
}

// Reads the items in index order. The placeholder is not an item, so the rows that have one list
// two entries, not three.
QStringList entries(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

TEST(TechnicianChooser, EntriesAndTheSelectedOneUnderEitherLook)
{
    // Without a choice the index is 0 with the blank entry and -1 with the placeholder. An id that
    // is not on the roster, "t9", counts as no choice.
    const struct {
        const char* name;
        bool entryIcons;
        QString chosen;
        QStringList entries;
        int selected;
        QString placeholder;
    } cases[] = {
        {"blank first entry, a known choice", true, "t2", {"", "Ahmet Kaya (3 aktif bina)", "Veli Demir (0 aktif bina)"}, 2, ""},
        {"blank first entry, no choice", true, "", {"", "Ahmet Kaya (3 aktif bina)", "Veli Demir (0 aktif bina)"}, 0, ""},
        {"blank first entry, a choice not offered", true, "t9", {"", "Ahmet Kaya (3 aktif bina)", "Veli Demir (0 aktif bina)"}, 0, ""},
        {"placeholder, a known choice", false, "t1", {"Ahmet Kaya (3 aktif bina)", "Veli Demir (0 aktif bina)"}, 0,
         "Teknisyen Seçin"},
        {"placeholder, no choice", false, "", {"Ahmet Kaya (3 aktif bina)", "Veli Demir (0 aktif bina)"}, -1,
         "Teknisyen Seçin"},
        {"placeholder, a choice not offered", false, "t9", {"Ahmet Kaya (3 aktif bina)", "Veli Demir (0 aktif bina)"}, -1,
         "Teknisyen Seçin"},
    };
    for (const auto& c : cases) {
        TechnicianChooser chooser(looks(c.entryIcons, false));
        EXPECT_EQ(chooser.state(), TechnicianChooser::State::loading) << c.name;
        chooser.showRoster(kRoster, c.chosen);
        EXPECT_EQ(chooser.state(), TechnicianChooser::State::choosing) << c.name;
        EXPECT_EQ(entries(chooser.choice()), c.entries) << c.name;
        EXPECT_EQ(chooser.choice()->currentIndex(), c.selected) << c.name;
        EXPECT_EQ(chooser.choice()->placeholderText(), c.placeholder) << c.name;
        EXPECT_EQ(chooser.choice()->itemIcon(c.entryIcons ? 1 : 0).isNull(), !c.entryIcons) << c.name;
        // a later change of the form's choice moves the selection, and back
        chooser.select("t1");
        EXPECT_EQ(chooser.currentId(), "t1") << c.name;
        // Going back from "t1" must also clear the selection where the case has no valid choice,
        // to 0 or -1.
        chooser.select(c.chosen);
        EXPECT_EQ(chooser.choice()->currentIndex(), c.selected) << c.name;
    }
}

TEST(TechnicianChooser, OnlyTheShownDropDownValidatesAndOnlyATechnicianIsChosen)
{
    TechnicianChooser chooser(looks(true, false));
    // isVisible() is true for a child only while its parents are shown, so the checks below need
    // the chooser on screen.
    chooser.show();
    EXPECT_TRUE(chooser.validate({})) << "loading";
    chooser.showRoster({}, {});
    EXPECT_EQ(chooser.state(), TechnicianChooser::State::none);
    EXPECT_TRUE(chooser.findChild<QFrame*>("none")->isVisible());
    EXPECT_TRUE(chooser.validate({})) << "no technician to choose";

    chooser.showRoster(kRoster, {});
    EXPECT_FALSE(chooser.validate({}));
    EXPECT_TRUE(chooser.error()->isVisible());
    EXPECT_EQ(chooser.error()->text(), "Lütfen bir teknisyen seçin");
    // The id handed in is what is judged, not the drop-down's index: nothing was selected in the
    // box, yet "t1" passes and hides the error.
    EXPECT_TRUE(chooser.validate("t1"));
    EXPECT_FALSE(chooser.error()->isVisible());

    QSignalSpy chosen(&chooser, &TechnicianChooser::chosen);
    // The signal is emitted by hand, as a user's pick would raise it. Index 0 must report nothing;
    // index 2 is "t2", since the blank entry takes index 0.
    emit chooser.choice()->activated(0); // the blank entry
    emit chooser.choice()->activated(2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "t2");
}

TEST(TechnicianChooser, TakesTheRoomOfItsStateOrOfItsTallest)
{
    for (const bool tallest : {false, true}) {
        TechnicianChooser chooser(looks(false, tallest));
        chooser.showRoster(kRoster, {});
        // Both heights come from the same chooser, so they differ by its state alone.
        const int choosing = chooser.sizeHint().height();
        chooser.showRoster({}, {});
        const int none = chooser.sizeHint().height();
        if (tallest)
            EXPECT_EQ(none, choosing);
        else
            EXPECT_LT(none, choosing) << "the warning alone is lower than caption and drop-down";
    }
}

} // namespace
