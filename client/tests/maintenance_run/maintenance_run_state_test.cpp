// The running maintenance's checklist rules: marks, the saved running-state
// map and its round trip, restoring, the last completed checklist, the
// elevator's recurring problems, the handed-on records, parts and the clock.
#include "screens/maintenance_run/maintenance_run_state.h"

#include "utils/firm_time.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using Mark = MaintenanceRunState::Mark;

// Most tests start from this state: a running visit with no saved checklist, notes or time. It
// passes false to initialize, while the tests that open a stored checklist pass true.
MaintenanceRunState freshState()
{
    MaintenanceRunState s;
    s.initialize(Maintenance{.id = "m1", .status = MaintenanceStatus::IN_PROGRESS}, false);
    return s;
}

// Puts all three flags in one string in fixed places, so "-U-" means unsuitable and nothing else,
// and "---" means unmarked. A second mark left behind would show as "SU-" and fail the comparison,
// which a check of one flag alone would miss.
QString marksOf(const MaintenanceRunState& s, const QString& title)
{
    QString out;
    out += s.has(title, Mark::suitable) ? "S" : "-";
    out += s.has(title, Mark::unsuitable) ? "U" : "-";
    out += s.has(title, Mark::notApplicable) ? "N" : "-";
    return out;
}

} // namespace

TEST(MaintenanceRunState, TwentyNineTitlesInOrderWithOneFieldEach)
{
    const MaintenanceRunState s = freshState();
    // Stops the test here on a wrong count, because at(20) below needs at least 21 titles.
    ASSERT_EQ(s.titles().size(), 29);
    EXPECT_EQ(s.titles().first(), QStringLiteral("MAK. MOT. YAĞ SEVİYELERİ"));
    EXPECT_EQ(s.titles().at(20), QStringLiteral("FOTOSEL"));
    EXPECT_EQ(s.titles().last(), QStringLiteral("KURTARAN SİSTEMİ"));
    EXPECT_EQ(s.unmarkedCount(), 29);
    const QJsonObject map = s.stateMap();
    EXPECT_EQ(map.size(), 30); // 29 titles and the parts
    // An untouched item still writes its description as an empty string. A missing title or key
    // would give an undefined value, for which isString() is false.
    EXPECT_TRUE(map.value("FOTOSEL").toObject().value("description").isString());
}

// Each change from a starting mark (with a solved item carrying a solution).
TEST(MaintenanceRunState, MarkChangesKeepOneMarkAndClearSolutionsAsTheRulesSay)
{
    // start is the mark before the click (nullopt for none), box and on are the click itself, and
    // the last three fields are what must stand afterwards. Each case is solved with a solution
    // just before the click.
    struct Case {
        const char* name;
        std::optional<Mark> start;
        Mark box;
        bool on;
        const char* marks;
        bool solved;
        const char* solution;
    };
    // Ticking suitable or n/a clears the solved flag and the solution, and so does unticking
    // unsuitable. Ticking unsuitable keeps both, as does unticking suitable or n/a. In the first
    // row "-U-" with "parça değişti" becomes "S--", unsolved, with an empty solution.
    const Case cases[] = {
        {"tick suitable on unsuitable", Mark::unsuitable, Mark::suitable, true, "S--", false, ""},
        {"tick unsuitable on suitable", Mark::suitable, Mark::unsuitable, true, "-U-", true, "parça değişti"},
        {"tick n/a on unsuitable", Mark::unsuitable, Mark::notApplicable, true, "--N", false, ""},
        {"untick unsuitable", Mark::unsuitable, Mark::unsuitable, false, "---", false, ""},
        {"untick suitable", Mark::suitable, Mark::suitable, false, "---", true, "parça değişti"},
        {"untick n/a", Mark::notApplicable, Mark::notApplicable, false, "---", true, "parça değişti"},
        {"tick unsuitable on nothing", std::nullopt, Mark::unsuitable, true, "-U-", true, "parça değişti"},
    };
    for (const Case& c : cases) {
        MaintenanceRunState s = freshState();
        const QString t = QStringLiteral("KAT BUTONLARI");
        s.setDescription(t, "buton kırık");
        s.setSolved(t, true);
        s.setSolution(t, "parça değişti");
        if (c.start)
            s.setMark(t, *c.start, true);
        // a suitable or n/a start clears a solution: set it again for the cases that test it
        s.setSolved(t, true);
        s.setSolution(t, "parça değişti");
        // The click under test; everything before it only prepares the item.
        s.setMark(t, c.box, c.on);
        EXPECT_EQ(marksOf(s, t), QString::fromLatin1(c.marks)) << c.name;
        EXPECT_EQ(s.isSolved(t), c.solved) << c.name;
        // The solution texts hold Turkish letters and need fromUtf8, while the marks are plain
        // ASCII, for which fromLatin1 is enough.
        EXPECT_EQ(s.solution(t), QString::fromUtf8(c.solution)) << c.name;
        EXPECT_EQ(s.description(t), QStringLiteral("buton kırık")) << c.name; // never cleared
    }
}

TEST(MaintenanceRunState, StateTextsForTheConfirmation)
{
    // current is the wording expected for the item as it stands before the click.
    struct Case {
        std::optional<Mark> start;
        Mark box;
        bool on;
        const char* current;
    };
    // The text follows the mark the item holds, not the box clicked: with suitable set, a click on
    // unsuitable gives "Uygun". The last row unticks the box that is set and still names that
    // mark.
    const Case cases[] = {
        {std::nullopt, Mark::suitable, true, "İşaretlenmemiş"},
        {Mark::suitable, Mark::unsuitable, true, "Uygun"},
        {Mark::notApplicable, Mark::suitable, true, "Yok"},
        {Mark::unsuitable, Mark::notApplicable, true, "Uygun Değil"},
        {Mark::notApplicable, Mark::notApplicable, false, "Yok"},
    };
    for (const Case& c : cases) {
        MaintenanceRunState s = freshState();
        if (c.start)
            s.setMark("FOTOSEL", *c.start, true);
        EXPECT_EQ(s.currentStateText("FOTOSEL", c.box, c.on), QString::fromUtf8(c.current));
    }
}

// What the page writes comes back unchanged: the Turkish titles, the parts and
// the texts of items whatever their mark.
TEST(MaintenanceRunState, SavedStateRoundTripsThroughRestore)
{
    MaintenanceRunState s = freshState();
    // This title holds slashes as well as Turkish letters and serves as a JSON key, so it must
    // come back letter for letter.
    s.setMark("KAT KAPILARI/FİŞ PRİZ/KİLİT", Mark::unsuitable, true);
    s.setDescription("KAT KAPILARI/FİŞ PRİZ/KİLİT", "kilit gevşek");
    s.setSolved("KAT KAPILARI/FİŞ PRİZ/KİLİT", true);
    s.setSolution("KAT KAPILARI/FİŞ PRİZ/KİLİT", "sıkıldı");
    s.setMark("TERMİK RÖLE (17sn.)", Mark::notApplicable, true);
    s.setMark("FOTOSEL", Mark::suitable, true);
    // A description on a suitable item must survive too, although nothing is wrong with the item.
    s.setDescription("FOTOSEL", "eski not");
    ASSERT_TRUE(s.addPart("Halat", "2", "mt."));
    ASSERT_TRUE(s.addPart("Buton", "", "ad."));
    const QJsonObject saved = s.stateMap();

    Maintenance m{.id = "m1", .status = MaintenanceStatus::IN_PROGRESS};
    m.currentChecklistState = saved;
    // The record's own part list differs from the saved one on purpose. One part left at the end
    // would mean the saved list was ignored, and three would mean it was added to this one.
    m.replacedParts = QJsonArray{QJsonObject{{"name", "Eski"}, {"quantity", 1}, {"unit", "ad."}}};
    MaintenanceRunState again;
    // The calls follow an order: the saved state is restored, initialize gets true, the record's
    // parts are set, and the parts in the saved map come last because they are the ones that must
    // stand.
    ASSERT_TRUE(again.restoreSavedState(m));
    again.initialize(m, true);
    again.setPartsFromMaintenance(m.replacedParts);
    again.restoreParts(saved);
    // Comparing the whole maps covers each title, mark, text and part at once.
    EXPECT_EQ(again.stateMap(), saved);
    EXPECT_EQ(again.parts().size(), 2); // the saved parts win over the stored ones
    // The second part was added with an empty quantity. It is saved as the number 1, not as text:
    // toInt() on a JSON string would give 0.
    EXPECT_EQ(saved.value("__replacedParts").toArray().at(1).toObject().value("quantity").toInt(), 1);
}

TEST(MaintenanceRunState, RestoreFindsStateByAnyOfItsValues)
{
    // restored is the expected answer of restoreSavedState, and base the seconds the clock must go
    // on from.
    struct Case {
        const char* name;
        Maintenance m;
        bool restored;
        qint64 base;
    };
    // One value with content is enough to count as saved state. Zero seconds and notes holding an
    // empty string count as nothing, so those rows answer false.
    const Case cases[] = {
        {"nothing", Maintenance{.id = "a"}, false, 0},
        {"elapsed 125", Maintenance{.id = "a", .elapsedTimeSeconds = 125}, true, 125},
        {"elapsed 0", Maintenance{.id = "a", .elapsedTimeSeconds = 0}, false, 0},
        {"notes", Maintenance{.id = "a", .currentNotes = QString("not")}, true, 0},
        {"empty notes", Maintenance{.id = "a", .currentNotes = QString()}, false, 0},
        {"photos", Maintenance{.id = "a", .currentPhotos = QStringList{"u"}}, true, 0},
        {"checklist", Maintenance{.id = "a", .currentChecklistState = QJsonObject{{"x", 1}}}, true, 0},
    };
    for (const Case& c : cases) {
        MaintenanceRunState s;
        EXPECT_EQ(s.restoreSavedState(c.m), c.restored) << c.name;
        EXPECT_EQ(s.baseElapsedSeconds, c.base) << c.name;
        // The clock gets a start in each row, also where nothing was restored.
        EXPECT_TRUE(s.clockStart.has_value()) << c.name;
    }
}

// A state written with two marks on one item (by an older program) opens
// with one: the problem.
TEST(MaintenanceRunState, AStateWithTwoMarksOpensAsUnsuitable)
{
    Maintenance m{.id = "m1", .status = MaintenanceStatus::PAUSED};
    // Besides the doubly marked item, the map holds a title outside the fixed list and an empty
    // part list.
    m.currentChecklistState = QJsonObject{
        {"FOTOSEL", QJsonObject{{"isSuitable", true}, {"isUnsuitable", true}, {"description", "toz"}}},
        {"Bilinmeyen Madde", QJsonObject{{"isSuitable", true}}},
        {"__replacedParts", QJsonArray{}}};
    MaintenanceRunState s;
    s.initialize(m, true);
    EXPECT_EQ(marksOf(s, "FOTOSEL"), QStringLiteral("-U-"));
    EXPECT_EQ(s.description("FOTOSEL"), QStringLiteral("toz"));
    // The unknown title is dropped, not appended, so 29 titles remain. Only FOTOSEL is marked,
    // which leaves 28.
    EXPECT_EQ(s.titles().size(), 29);
    EXPECT_EQ(s.unmarkedCount(), 28);
}

TEST(MaintenanceRunState, LastCompletedMarksOnlyForAFreshMaintenance)
{
    // The completed record uses names such as is_unsuitable, where the saved running state uses
    // isUnsuitable. Its last entry has no title and must do no harm to the others.
    const QJsonObject last{
        {"checklist", QJsonArray{QJsonObject{{"title", "KAT BUTONLARI"}, {"is_unsuitable", true}, {"description", "kırık"}},
                                 QJsonObject{{"title", "FOTOSEL"}, {"is_suitable", true}},
                                 QJsonObject{{"description", "başlıksız"}}}}};
    MaintenanceRunState fresh = freshState();
    fresh.takeOverLastCompleted(last, false);
    EXPECT_EQ(marksOf(fresh, "KAT BUTONLARI"), QStringLiteral("-U-"));
    EXPECT_EQ(fresh.description("KAT BUTONLARI"), QStringLiteral("kırık"));
    EXPECT_FALSE(fresh.isSolved("KAT BUTONLARI"));
    EXPECT_EQ(marksOf(fresh, "FOTOSEL"), QStringLiteral("S--"));

    // With true as the second argument nothing is taken over, even though no item is marked yet.
    MaintenanceRunState restored = freshState();
    restored.takeOverLastCompleted(last, true);
    EXPECT_EQ(restored.unmarkedCount(), 29);

    // One mark stops the whole takeover, even on an item the record doesn't name. The argument is
    // false here, so the mark is the only thing that can stop it.
    MaintenanceRunState marked = freshState();
    marked.setMark("KABİN BUTONU", Mark::suitable, true);
    marked.takeOverLastCompleted(last, false);
    EXPECT_EQ(marksOf(marked, "KAT BUTONLARI"), QStringLiteral("---"));
}

TEST(MaintenanceRunState, PersistentProblemsMarkOrAppendItems)
{
    MaintenanceRunState s = freshState();
    // Marked suitable first, to show that a recurring problem replaces a mark already set.
    s.setMark("FOTOSEL", Mark::suitable, true);
    // The first problem matches a title in the list and brings no description, so a standing text
    // is filled in. The second matches none and is appended with its own text, making 29 + 1 = 30
    // titles.
    s.applyPersistentIssues({ChecklistItem{.title = "FOTOSEL"},
                             ChecklistItem{.title = "MAKARA SESİ", .description = QString("ses var")}});
    EXPECT_EQ(marksOf(s, "FOTOSEL"), QStringLiteral("-U-"));
    EXPECT_EQ(s.description("FOTOSEL"), QStringLiteral("Geçmiş bakımda tespit edildi"));
    ASSERT_EQ(s.titles().size(), 30);
    EXPECT_EQ(s.titles().last(), QStringLiteral("MAKARA SESİ"));
    EXPECT_EQ(s.description("MAKARA SESİ"), QStringLiteral("ses var"));
    // An appended item must also reach the saved map and the handed-on records, or it would be
    // lost on the next save or at completion.
    EXPECT_TRUE(s.stateMap().contains("MAKARA SESİ"));
    EXPECT_EQ(s.buildChecklist().last().title, QStringLiteral("MAKARA SESİ"));
}

TEST(MaintenanceRunState, HandedOnRecordsCarrySolvedAndSolutionOnlyForUnsuitable)
{
    MaintenanceRunState s = freshState();
    s.setMark("FOTOSEL", Mark::unsuitable, true);
    s.setSolved("FOTOSEL", true);
    s.setSolution("FOTOSEL", "temizlendi");
    // This item is solved, given a solution and then set back to unsolved. The text stays in the
    // state but must not go out with the record.
    s.setMark("KAT BUTONLARI", Mark::unsuitable, true);
    s.setSolved("KAT BUTONLARI", true);
    s.setSolution("KAT BUTONLARI", "yazılan");
    s.setSolved("KAT BUTONLARI", false);
    s.setMark("KABİN BUTONU", Mark::suitable, true);
    const QList<ChecklistItem> items = s.buildChecklist();
    // Returns a copy of the record with this title. The title must be in the list, since the
    // search result is dereferenced directly.
    const auto find = [&](const QString& t) {
        return *std::find_if(items.begin(), items.end(), [&](const ChecklistItem& i) { return i.title == t; });
    };
    EXPECT_EQ(find("FOTOSEL").isSolved, std::optional<bool>(true));
    EXPECT_EQ(find("FOTOSEL").solutionNotes, std::optional<QString>("temizlendi"));
    // An unsuitable item that is not solved says false, whereas a suitable item further down
    // carries no value at all.
    EXPECT_EQ(find("KAT BUTONLARI").isSolved, std::optional<bool>(false));
    EXPECT_FALSE(find("KAT BUTONLARI").solutionNotes.has_value());
    // the saved state still holds the text
    EXPECT_EQ(s.stateMap().value("KAT BUTONLARI").toObject().value("solutionNotes").toString(), QStringLiteral("yazılan"));
    EXPECT_FALSE(find("KABİN BUTONU").isSolved.has_value());
    EXPECT_EQ(find("KABİN BUTONU").isSuitable, std::optional<bool>(true));
}

TEST(MaintenanceRunState, PartQuantitiesAndNames)
{
    struct Case {
        const char* name;
        const char* quantity;
        bool added;
        int expected;
    };
    // Text that is no number, "abc" or an empty field, becomes 1, but a typed "0" stays 0. A name
    // of one space is accepted; only the empty name is refused, whatever the quantity.
    const Case cases[] = {{"Halat", "3", true, 3}, {" ", "abc", true, 1}, {"Yağ", "", true, 1},
                          {"Kayış", "0", true, 0}, {"", "5", false, 0}};
    for (const Case& c : cases) {
        MaintenanceRunState s;
        EXPECT_EQ(s.addPart(QString::fromUtf8(c.name), c.quantity, "kg."), c.added) << c.name;
        if (c.added) {
            ASSERT_EQ(s.parts().size(), 1);
            EXPECT_EQ(s.parts().first().quantity, c.expected) << c.name;
            EXPECT_EQ(s.parts().first().name, QString::fromUtf8(c.name)); // not trimmed
        } else {
            // A refused part leaves the list untouched.
            EXPECT_TRUE(s.parts().isEmpty());
        }
    }
}

TEST(MaintenanceRunState, ClockTexts)
{
    // 125 seconds are 2 minutes and 5 seconds. Hours don't wrap at a day: 360000 / 3600 gives 100,
    // shown with three digits.
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00:00"}, {125, "00:02:05"}, {3600, "01:00:00"}, {360000, "100:00:00"}, {86399, "23:59:59"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(MaintenanceRunState::elapsedText(seconds), QString::fromLatin1(text));

    MaintenanceRunState s;
    // One moment is taken and passed in as the current time, so the results don't depend on how
    // fast the test runs.
    const QDateTime start = FirmTime::now();
    // Without a clock start there is nothing to count from, so even a running visit shows zero.
    EXPECT_EQ(s.clockText(MaintenanceStatus::IN_PROGRESS, start), QStringLiteral("00:00:00"));
    s.baseElapsedSeconds = 125;
    s.clockStart = start;
    // Running time is the base plus the seconds since clockStart, 125 + 10 = 135. Paused, only the
    // base counts, although clockStart is still set.
    EXPECT_EQ(s.totalSeconds(MaintenanceStatus::IN_PROGRESS, start.addSecs(10)), 135);
    EXPECT_EQ(s.totalSeconds(MaintenanceStatus::PAUSED, start.addSecs(10)), 125);
}
