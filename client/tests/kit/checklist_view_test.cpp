// The kit's finished checklist: which state an item's marks give, when a
// tile opens, and what the tiles and the details dialog show under each
// screen's own table of looks.
#include "components/app_dialog.h"
#include "components/checklist_view.h"
#include "layouts/icon_widgets.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

namespace {

using ChecklistView::State;

// An unset mark differs from one set to false, and a test row names only the marks it needs.
// Designated initialisers must follow the order of declaration, so moving a field breaks the rows
// that use it.
struct Marks {
    std::optional<bool> suitable;
    std::optional<bool> unsuitable;
    std::optional<bool> notApplicable;
    std::optional<bool> solved;
    std::optional<QString> description;
    std::optional<QString> solution;
};

// Fills in the title and the marks; whatever else a ChecklistItem holds keeps its default.
ChecklistItem itemWith(const QString& title, const Marks& m)
{
    ChecklistItem item;
    item.title = title;
    item.isSuitable = m.suitable;
    item.isUnsuitable = m.unsuitable;
    item.isNotApplicable = m.notApplicable;
    item.isSolved = m.solved;
    item.description = m.description;
    item.solutionNotes = m.solution;
    return item;
}

// Searches the whole tree below root, not just its direct children, and leaves out labels without
// text.
QStringList labelTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts.append(l->text());
    return texts;
}

TEST(ChecklistView, AnItemTakesTheFirstStateItsMarksReach)
{
    // Most rows set two marks that compete, so they pin the order: solved, suitable, unsuitable,
    // not applicable, none. Solved needs the unsuitable mark beside it; alone it gives none, and
    // unsuitable with solved = false stays an open problem.
    const struct {
        const char* name;
        Marks marks;
        State state;
    } cases[] = {
        {"a solved problem before a suitable mark", {.suitable = true, .unsuitable = true, .solved = true}, State::solved},
        {"suitable before not applicable", {.suitable = true, .notApplicable = true}, State::suitable},
        {"an open problem", {.unsuitable = true, .solved = false}, State::unsuitable},
        {"an open problem before not applicable", {.unsuitable = true, .notApplicable = true}, State::unsuitable},
        {"not applicable", {.notApplicable = true}, State::notApplicable},
        {"solved without a problem is no mark", {.solved = true}, State::none},
        {"flags set to false are no marks", {.suitable = false, .unsuitable = false, .notApplicable = false}, State::none},
        {"nothing", {}, State::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChecklistView::stateOf(itemWith("x", c.marks)), c.state) << c.name;
}

TEST(ChecklistView, EachScreenWordsTheStatesWithItsOwnTable)
{
    // The two tables are built alike except for the wording of the not applicable state, which is
    // the argument.
    const ChecklistView::Looks issue = ChecklistView::detailLooks(QStringLiteral("Mevcut Değil"));
    const ChecklistView::Looks maintenance = ChecklistView::detailLooks(QStringLiteral("Yok"));
    const ChecklistItem missing = itemWith("x", {.notApplicable = true});
    EXPECT_EQ(issue.of(missing).text, QStringLiteral("Mevcut Değil"));
    EXPECT_EQ(maintenance.of(missing).text, QStringLiteral("Yok"));
    // every state reads its own entry, not a neighbour's
    const struct {
        State state;
        const char* text;
        QColor color;
        const char* icon;
    } rows[] = {
        {State::solved, "Uygun Değil (Çözüldü)", QColor(0x21, 0x96, 0xF3), "check_circle"},
        {State::suitable, "Uygun", QColor(0x4C, 0xAF, 0x50), "check_circle"},
        {State::unsuitable, "Uygun Değil", QColor(0xF4, 0x43, 0x36), "cancel"},
        {State::notApplicable, "Yok", QColor(0x19, 0x76, 0xD2), "remove_circle_outline"},
        {State::none, "Değerlendirilmedi", QColor(0x75, 0x75, 0x75), "radio_button_unchecked"},
    };
    for (const auto& r : rows) {
        // Looked up by state here and by item above; the item form has to work out the state from
        // the marks first.
        const ChecklistView::Look& look = maintenance.of(r.state);
        EXPECT_EQ(look.text, QString::fromUtf8(r.text));
        // The colour is what tells solved from suitable, apart from the text, as both use the
        // check_circle icon.
        EXPECT_EQ(look.color, r.color) << r.text;
        EXPECT_EQ(look.icon, QString::fromUtf8(r.icon)) << r.text;
    }
}

TEST(ChecklistView, ATileMarksAndOpensWhatThereIsToRead)
{
    // The two results can differ: a solved problem without a solution is marked for information
    // but has nothing to open. A solution counts only once the problem is solved, and an empty
    // description counts as none.
    const struct {
        const char* name;
        Marks marks;
        bool info;
        bool opens;
    } cases[] = {
        {"a description", {.suitable = true, .description = QStringLiteral("Kapı sesli")}, true, true},
        {"an empty description", {.suitable = true, .description = QString()}, false, false},
        {"solved with its solution", {.unsuitable = true, .solved = true, .solution = QStringLiteral("Değişti")}, true, true},
        {"solved without a solution", {.unsuitable = true, .solved = true}, true, false},
        {"a solution of an open problem is not shown", {.unsuitable = true, .solution = QStringLiteral("Sonra")}, false, false},
        {"nothing", {.suitable = true}, false, false},
    };
    for (const auto& c : cases) {
        const ChecklistItem item = itemWith("x", c.marks);
        EXPECT_EQ(ChecklistView::showsInfo(item), c.info) << c.name;
        EXPECT_EQ(ChecklistView::opensDetails(item), c.opens) << c.name;
    }
}

TEST(ChecklistView, TilesCarryTheScreensStateTextAndOnlyTheReadableOnesOpen)
{
    // Only the second item has something to read, so it is the one tile that may open. The three
    // different states also reveal a tile that took its text from another item.
    const QList<ChecklistItem> items{itemWith("Fren", {.notApplicable = true}),
                                     itemWith("Kapı", {.unsuitable = true, .description = QStringLiteral("Sıkışıyor")}),
                                     itemWith("Halat", {.suitable = true})};
    for (const bool compact : {false, true}) {
        // Declared inside the loop so that each pass starts empty, and before host so that it
        // outlives the tiles whose callback refers to it.
        QStringList opened;
        QWidget host;
        QGridLayout* grid = ChecklistView::tileGrid(
            items, {.looks = ChecklistView::detailLooks(QStringLiteral("Yok")),
                    .name = QStringLiteral("tile"),
                    .stateProperty = QStringLiteral("evaluation"),
                    .compact = compact,
                    .open = [&opened](const ChecklistItem& i) { opened.append(i.title); }});
        // Installing the layout makes the tiles children of host. The search below depends on
        // that, and host then deletes them at the end of the pass.
        host.setLayout(grid);
        const QList<ClickableFrame*> tiles = host.findChildren<ClickableFrame*>(QStringLiteral("tile"));
        // Stops the test here if a tile is missing, before the grid positions below are
        // dereferenced.
        ASSERT_EQ(tiles.size(), 3);
        // two to a row, in the items' order
        EXPECT_EQ(grid->itemAtPosition(0, 1)->widget()->property("title").toString(), QStringLiteral("Kapı"));
        // The third item wraps to the start of the second row.
        EXPECT_EQ(grid->itemAtPosition(1, 0)->widget()->property("title").toString(), QStringLiteral("Halat"));
        QStringList states;
        for (ClickableFrame* tile : tiles) {
            // The property's name is the one passed as stateProperty, and its value is the state's
            // text from the table of looks.
            states.append(tile->property("evaluation").toString());
            const bool opens = tile->property("opens").toBool();
            EXPECT_EQ(tile->cursor().shape(), opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
            // Emitted on every tile, also on those with the arrow cursor, so a tile that does not
            // open must keep the click from the callback itself.
            emit tile->clicked();
            // the name is whole on the detail screens, on one line on the compact grid
            for (QLabel* l : tile->findChildren<QLabel*>())
                if (l->text() == tile->property("title").toString()) {
                    // Only the label holding the title is checked; other labels in the tile may
                    // wrap as they like.
                    EXPECT_EQ(l->wordWrap(), !compact);
                }
        }
        EXPECT_EQ(states, (QStringList{"Yok", "Uygun Değil", "Uygun"}));
        // One entry in the list proves both that the readable tile opened once and that the other
        // two stayed silent.
        EXPECT_EQ(opened, QStringList{"Kapı"}) << compact;
    }
}

TEST(ChecklistView, TheDetailsShowTheSectionsTheScreenAsksFor)
{
    // Has both a problem text and a solution, so both sections can appear. The item after it is
    // suitable and has only a note, which is what problemOnly decides about.
    const ChecklistItem solved = itemWith(
        "Kilit", {.unsuitable = true, .solved = true, .description = QStringLiteral("Bozuk"), .solution = QStringLiteral("Yenilendi")});
    const ChecklistItem noted = itemWith("Kabin", {.suitable = true, .description = QStringLiteral("Çizik")});
    const struct {
        const char* name;
        ChecklistItem item;
        // When set, a description is shown only for an item with a problem: "Çizik" on the
        // suitable item disappears, while "Bozuk" on the solved one stays.
        bool problemOnly;
        bool spaced;
        QStringList shown;
        QStringList hidden;
    } cases[] = {
        {"a solved problem", solved, false, true, {"Uygun Değil (Çözüldü)", "Sorun Açıklaması:", "Bozuk", "Çözüm Açıklaması:", "Yenilendi"}, {}},
        {"a note of a suitable item", noted, false, true, {"Uygun", "Sorun Açıklaması:", "Çizik"}, {"Çözüm Açıklaması:"}},
        {"problems only: the note stays out", noted, true, false, {"Uygun"}, {"Sorun Açıklaması:", "Çizik"}},
        {"problems only: the problem is shown", solved, true, false, {"Bozuk", "Yenilendi"}, {}},
    };
    for (const auto& c : cases) {
        QWidget parent;
        // The call returns while the dialog is still open, which lets the test read its labels and
        // press its button.
        AppDialog* dialog = ChecklistView::showDetails(
            &parent, c.item,
            {.name = QStringLiteral("details"), .looks = ChecklistView::detailLooks(QStringLiteral("Yok")),
             .problemDescriptionOnly = c.problemOnly, .spaced = c.spaced});
        // An assertion rather than an expectation, because the pointer is used right after.
        ASSERT_TRUE(dialog) << c.name;
        EXPECT_EQ(dialog->objectName(), QStringLiteral("details"));
        const QStringList texts = labelTexts(dialog);
        // contains() compares whole texts, so "Uygun" is not satisfied by a label reading "Uygun
        // Değil (Çözüldü)".
        for (const QString& s : c.shown)
            EXPECT_TRUE(texts.contains(s)) << c.name << " " << s.toStdString();
        for (const QString& s : c.hidden)
            EXPECT_FALSE(texts.contains(s)) << c.name << " " << s.toStdString();
        // a long text scrolls where the screen has room for it
        EXPECT_EQ(dialog->findChild<QScrollArea*>() != nullptr, c.spaced) << c.name;
        // Finds the button by its caption. click() emits its signal at once, so the dialog must be
        // hidden by the next line without an event loop running.
        dialog->action(QStringLiteral("Kapat"))->click();
        EXPECT_FALSE(dialog->isVisible()) << c.name;
    }
}

TEST(ChecklistView, TheCountRowShowsForTheMarksTheScreenCountsAndNamesItsChips)
{
    const QList<ChecklistItem> suitableOnly{itemWith("a", {.suitable = true}), itemWith("b", {.suitable = true})};
    // One item for each mark and one without any. The solved item counts twice, under "1 Uygun
    // Değil" and "1 Çözüldü": the chips count marks, whereas stateOf would give that item the
    // single state solved.
    const QList<ChecklistItem> mixed{itemWith("a", {.suitable = true}), itemWith("b", {.unsuitable = true, .solved = true}),
                                     itemWith("c", {.notApplicable = true}), itemWith("d", {})};
    const struct {
        const char* name;
        QList<ChecklistItem> items;
        // Matters only when suitable is the sole mark present: true gives the row "2 Uygun", false
        // gives no row. Once another mark appears, the suitable chip is shown either way.
        bool forSuitableAlone;
        QStringList chips; // empty: no row
    } cases[] = {
        {"suitable alone on the desktop", suitableOnly, true, {"2 Uygun"}},
        {"suitable alone on the small screen", suitableOnly, false, {}},
        {"every mark, desktop", mixed, true, {"1 Uygun", "1 Uygun Değil", "1 Çözüldü", "1 Mevcut Değil"}},
        {"every mark, small screen: suitable counts too", mixed, false, {"1 Uygun", "1 Uygun Değil", "1 Çözüldü", "1 Mevcut Değil"}},
        {"no marks", {itemWith("d", {})}, true, {}},
    };
    for (const auto& c : cases) {
        // The row comes without a parent and may be null, so the unique_ptr covers both: it
        // deletes a row and ignores a null.
        std::unique_ptr<QWidget> row(ChecklistView::countChips(c.items, {.chipName = "countChip", .forSuitableAlone = c.forSuitableAlone}));
        EXPECT_EQ(bool(row), !c.chips.isEmpty()) << c.name;
        // For a case that expects no row the test is complete here; the checks below need a
        // widget.
        if (!row)
            continue;
        EXPECT_EQ(row->objectName(), "checklistChips") << c.name;
        QStringList texts;
        // The search goes by the name passed as chipName, and the order of the chips found must
        // match the expected list as well.
        for (const QFrame* chip : row->findChildren<QFrame*>("countChip"))
            texts.append(chip->property("text").toString());
        EXPECT_EQ(texts, c.chips) << c.name;
        // Equal totals also rule out an icon in the row that belongs to no chip.
        EXPECT_EQ(row->findChildren<IconView*>().size(), c.chips.size()) << c.name << ": each count chip has its icon";
    }
}

} // namespace
