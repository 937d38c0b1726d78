// The resolution's work apart from the page: the parts an issue opens with,
// the checklist and its marks, the saved-work map both ways, and what the
// submission sends of each item.
#include "screens/issue_resolution/issue_resolution_state.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using Mark = IssueResolutionState::Mark;

namespace {

// An argument left out stays an unset optional, which is not the same as false: the item then
// arrives with no answer at all for that field.
ChecklistItem stateItem(const QString& title, std::optional<bool> unsuitable = {}, std::optional<bool> solved = {},
                        std::optional<QString> description = {})
{
    ChecklistItem item;
    item.title = title;
    item.isUnsuitable = unsuitable;
    item.isSolved = solved;
    item.description = description;
    return item;
}

// Turns a whole list into one string, so that a single comparison covers names, quantities, units
// and order, and a mismatch prints readably. An empty list gives an empty string. A name must not
// contain a marker such as %2, because the later arg call would fill it in.
QString stateParts(const QList<ReplacedPart>& parts)
{
    QStringList texts;
    for (const ReplacedPart& p : parts)
        texts.append(QStringLiteral("%1/%2/%3").arg(p.name).arg(p.quantity).arg(p.unit));
    return texts.join(QLatin1Char(';'));
}

} // namespace

TEST(IssueResolutionState, PartsTheIssueOpensWith)
{
    // The notes come before the parts: even "[]" counts as an answer and hides the Kontaktör. A
    // JSON entry without a quantity or unit opens as 0 and "ad.", whereas text that does not parse
    // as a list becomes one part with quantity 1. Null and empty notes both let the issue's own
    // parts through.
    const struct {
        const char* name;
        std::optional<QString> notes;
        QList<IssuePart> parts;
        QString expected;
    } cases[] = {
        {"empty list wins over parts", QStringLiteral("[]"), {IssuePart{.name = "Kontaktör", .quantity = 2}}, ""},
        {"list of parts", QStringLiteral(R"([{"name":"Halat","quantity":3,"unit":"m"},{"name":"Buton"}])"), {},
         "Halat/3/m;Buton/0/ad."},
        {"plain text", QStringLiteral("Kapı kilidi değişti"), {}, "Kapı kilidi değişti/1/ad."},
        {"brackets but no JSON", QStringLiteral("[kırık"), {}, "[kırık/1/ad."},
        {"brackets around bad JSON", QStringLiteral("[kırık]"), {}, "[kırık]/1/ad."},
        {"parts without notes", std::nullopt, {IssuePart{.name = "Kontaktör", .quantity = 2, .price = 150}},
         "Kontaktör/2/ad."},
        {"empty notes fall to the parts", QString(), {IssuePart{.name = "Fren", .quantity = 1}}, "Fren/1/ad."},
    };
    for (const auto& c : cases) {
        Issue issue;
        issue.replacedPartsNotes = c.notes;
        issue.parts = c.parts;
        EXPECT_EQ(stateParts(IssueResolutionState::partsOf(issue)), c.expected) << c.name;
    }
}

TEST(IssueResolutionState, ChecklistDefaultsAndMarksFromItems)
{
    IssueResolutionState empty;
    // An empty list does not mean an empty page: it brings in the default checklist of 29 titles,
    // and the checks below pin its first and last entry so that the order is covered as well.
    empty.setChecklist(QList<ChecklistItem>{}, false);
    ASSERT_EQ(empty.titles().size(), 29);
    EXPECT_EQ(empty.titles().first(), QStringLiteral("MAK. MOT. YAĞ SEVİYELERİ"));
    EXPECT_EQ(empty.titles().last(), QStringLiteral("KURTARAN SİSTEMİ"));
    for (const QString& t : empty.titles())
        EXPECT_FALSE(empty.hasAnyMark(t) || empty.isSolved(t)) << t.toStdString();

    IssueResolutionState s;
    // The last argument says whether the list comes from a maintenance. KABİN has no answers, so
    // it shows that an item of such a list is not a problem by itself.
    s.setChecklist(QList<ChecklistItem>{stateItem("FOTOSEL", true, true, QString("kirli")), stateItem("FREN", true),
                                        stateItem("KABİN")},
                   true);
    // unsuitable and solved opens suitable and solved; both came in unsuitable: maintenance problems
    EXPECT_TRUE(s.has("FOTOSEL", Mark::suitable));
    EXPECT_FALSE(s.has("FOTOSEL", Mark::unsuitable));
    EXPECT_TRUE(s.isSolved("FOTOSEL"));
    EXPECT_TRUE(s.isMaintenanceProblem("FOTOSEL"));
    EXPECT_TRUE(s.has("FREN", Mark::unsuitable));
    EXPECT_TRUE(s.isMaintenanceProblem("FREN"));
    EXPECT_FALSE(s.isMaintenanceProblem("KABİN"));
    EXPECT_EQ(s.description("FOTOSEL"), QStringLiteral("kirli"));

    // The same unsuitable FREN as above, now with the flag false: the mark alone does not make a
    // maintenance problem.
    IssueResolutionState ordinary;
    ordinary.setChecklist(QList<ChecklistItem>{stateItem("FREN", true)}, false);
    EXPECT_FALSE(ordinary.isMaintenanceProblem("FREN"));
}

TEST(IssueResolutionState, MarkChangesAndTheirStateTexts)
{
    IssueResolutionState s;
    s.setChecklist(QList<ChecklistItem>{stateItem("A")}, false);
    // The rows run on one state, so their order matters. The second row reads "Uygun" because the
    // first ticked suitable, and its own tick clears that mark again. In the last row unsuitable
    // is the mark that is set, yet the text is "İşaretlenmemiş": a box asking about its own mark
    // is told that no other one stands.
    const struct {
        Mark box;
        bool on;
        const char* currentBefore; // the text for a tick of this box before the change
        bool suitable, unsuitable, notApplicable;
    } steps[] = {
        {Mark::suitable, true, "İşaretlenmemiş", true, false, false},
        {Mark::notApplicable, true, "Uygun", false, false, true},
        {Mark::unsuitable, true, "Yok", false, true, false},
        {Mark::unsuitable, false, "İşaretlenmemiş", false, false, false},
    };
    for (const auto& step : steps) {
        // Must be read before setMark, which replaces the state that this text describes.
        EXPECT_EQ(s.currentStateText("A", step.box), QString::fromUtf8(step.currentBefore));
        s.setMark("A", step.box, step.on);
        EXPECT_EQ(s.has("A", Mark::suitable), step.suitable);
        EXPECT_EQ(s.has("A", Mark::unsuitable), step.unsuitable);
        EXPECT_EQ(s.has("A", Mark::notApplicable), step.notApplicable);
    }
}

TEST(IssueResolutionState, SavedWorkGoesOutAndComesBack)
{
    IssueResolutionState s;
    s.setChecklist(QList<ChecklistItem>{stateItem("FOTOSEL"), stateItem("FREN")}, false);
    s.setMark("FOTOSEL", Mark::unsuitable, true);
    s.setDescription("FOTOSEL", "kirli");
    s.setSolved("FOTOSEL", true);
    s.setSolution("FOTOSEL", "temizlendi");
    // A quantity that is no number does not refuse the part: "abc" is taken as 1, as the saved
    // array below shows.
    ASSERT_TRUE(s.addPart("Halat", "abc", "m"));
    // A part without a name is refused, so the saved array holds the Halat alone.
    EXPECT_FALSE(s.addPart("", "2", "ad."));
    const QJsonObject map = s.stateMap("Kapı ayarlandı", {"https://x/1.jpg"});
    // Two titles plus the three entries for parts, notes and media.
    EXPECT_EQ(map.size(), 5);
    EXPECT_EQ(map.value("FOTOSEL").toObject(),
              (QJsonObject{{"isSuitable", false}, {"isUnsuitable", true}, {"isNotApplicable", false},
                           {"description", "kirli"}, {"isSolved", true}, {"solutionNotes", "temizlendi"}}));
    // an empty description field is an empty text, not null
    EXPECT_EQ(map.value("FREN").toObject().value("description"), QJsonValue(QString()));
    EXPECT_EQ(map.value("__replacedParts").toArray(),
              (QJsonArray{QJsonObject{{"name", "Halat"}, {"quantity", 1}, {"unit", "m"}}}));
    EXPECT_EQ(map.value("__currentNotes"), "Kapı ayarlandı");
    EXPECT_EQ(map.value("__currentMedia").toArray(), QJsonArray{"https://x/1.jpg"});

    IssueResolutionState back;
    back.setChecklist(QList<ChecklistItem>{stateItem("FOTOSEL"), stateItem("FREN")}, false);
    // A copy, because the untouched map is what the restored state is compared with afterwards.
    QJsonObject saved = map;
    // A title that the checklist lacks and a key that stateMap does not write: restore has to
    // accept the map with both and carry neither over.
    saved.insert("BİLİNMEYEN", QJsonObject{{"isSuitable", true}});
    saved.insert("__currentPhotos", QJsonArray{"https://x/eski.jpg"});
    QString notes;
    ASSERT_TRUE(back.restore(saved, &notes));
    EXPECT_EQ(notes, QStringLiteral("Kapı ayarlandı"));
    // The full round trip. Notes and media are arguments of stateMap and not part of the state, so
    // the notes come from restore's out parameter and the media list is passed in again.
    EXPECT_EQ(back.stateMap(notes, {"https://x/1.jpg"}), map);
    EXPECT_EQ(back.titles(), (QStringList{"FOTOSEL", "FREN"}));

    // an empty checklist saves only the three entries
    IssueResolutionState none;
    // No setChecklist was called, so there are no titles, not even the default ones. QJsonObject
    // returns its keys sorted, which gives the expected order.
    EXPECT_EQ(none.stateMap("", {}).keys(), (QStringList{"__currentMedia", "__currentNotes", "__replacedParts"}));
}

TEST(IssueResolutionState, SubmissionSendsTextsOnlyWhereTheyCount)
{
    IssueResolutionState s;
    // Four items for four outcomes: suitable, unsuitable and unsolved, unsuitable and solved, and
    // unmarked.
    s.setChecklist(QList<ChecklistItem>{stateItem("UYGUN"), stateItem("ÇÖZÜLMEDİ"), stateItem("ÇÖZÜLDÜ"),
                                        stateItem("BOŞ")},
                   false);
    s.setMark("UYGUN", Mark::suitable, true);
    // Text and a solved tick on a suitable item: both stay behind, and the submission sends null
    // for them.
    s.setDescription("UYGUN", "kalan metin");
    s.setSolved("UYGUN", true);
    s.setMark("ÇÖZÜLMEDİ", Mark::unsuitable, true);
    s.setDescription("ÇÖZÜLMEDİ", "aşınmış");
    // A solution counts only once the item is solved, so this text goes out as null while the
    // description is sent.
    s.setSolution("ÇÖZÜLMEDİ", "gönderilmez");
    // No description is set here. For an unsuitable item that goes out as an empty text, whereas
    // the suitable and the unmarked item send null.
    s.setMark("ÇÖZÜLDÜ", Mark::unsuitable, true);
    s.setSolved("ÇÖZÜLDÜ", true);
    s.setSolution("ÇÖZÜLDÜ", "değişti");
    const QList<ChecklistItem> items = s.finalChecklist();
    // Has to be an ASSERT, since the loop below indexes four items.
    ASSERT_EQ(items.size(), 4);
    const struct {
        QJsonObject expected;
    } rows[] = {
        {{{"title", "UYGUN"}, {"description", QJsonValue()}, {"is_suitable", true}, {"is_unsuitable", false},
          {"is_not_applicable", false}, {"is_solved", QJsonValue()}, {"solution_notes", QJsonValue()}}},
        {{{"title", "ÇÖZÜLMEDİ"}, {"description", "aşınmış"}, {"is_suitable", false}, {"is_unsuitable", true},
          {"is_not_applicable", false}, {"is_solved", false}, {"solution_notes", QJsonValue()}}},
        {{{"title", "ÇÖZÜLDÜ"}, {"description", ""}, {"is_suitable", false}, {"is_unsuitable", true},
          {"is_not_applicable", false}, {"is_solved", true}, {"solution_notes", "değişti"}}},
        {{{"title", "BOŞ"}, {"description", QJsonValue()}, {"is_suitable", false}, {"is_unsuitable", false},
          {"is_not_applicable", false}, {"is_solved", QJsonValue()}, {"solution_notes", QJsonValue()}}},
    };
    for (int i = 0; i < 4; ++i) {
        QJsonObject json = items.at(i).toJson();
        // These keys must be present and null: value() on a missing key gives undefined, for which
        // isNull() is false. They are then removed so that the expected rows need not repeat them.
        for (const char* key : {"is_persistent_issue", "persistent_issue_source", "issue_handling_option"}) {
            EXPECT_TRUE(json.value(QLatin1String(key)).isNull()) << key;
            json.remove(QLatin1String(key));
        }
        EXPECT_EQ(json, rows[i].expected) << i;
    }
}
