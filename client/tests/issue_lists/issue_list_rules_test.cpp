// The rules of the open-issue lists: filters, order, texts and choices.
#include "enums/user_role.h"
#include "models/user.h"
#include "providers/lists/issue_list_rules.h"

#include <gtest/gtest.h>

namespace IR = IssueListRules;

namespace {

// The text has to match this pattern in full, time included: "05.03.2025" alone would give an
// invalid QDateTime and not midnight.
QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Issues built here share one report time, so a test about order has to overwrite it. The elevator
// id is made from the issue id: "today" stands on "E-today", and two different ids never meet on
// one elevator.
Issue issueOf(QString id, IssueStatus status = IssueStatus::faulty, QString title = QStringLiteral("Kapı"))
{
    Issue i;
    i.id = id;
    i.elevatorId = QStringLiteral("E-") + id;
    i.title = std::move(title);
    i.status = status;
    i.reportTime = at(QStringLiteral("05.03.2025 10:00:00"));
    return i;
}

QStringList idsOf(const QList<Issue>& issues)
{
    QStringList ids;
    // The optional id is dereferenced unchecked, so pass only issues that have one, as those of
    // issueOf do.
    for (const Issue& i : issues)
        ids.append(*i.id);
    return ids;
}

} // namespace

// The searches of the lists held in memory lower a text without the Turkish
// rule, and keep the dot of "İ".
TEST(IssueListRules, LoweringKeepsTheDotOfTheCapitalI)
{
    // Plain Unicode lowering makes "İ" an "i" followed by the combining dot U+0307. The Turkish
    // rule would give a bare "i" here and "ı" for the second letter.
    EXPECT_EQ(IR::lowered(QStringLiteral("İI")), QStringLiteral("i\u0307i"));
    EXPECT_EQ(IR::lowered(QStringLiteral("KAPI ışık")), QStringLiteral("kapi ışık"));
}

TEST(IssueListRules, DurationTypeAndBuildingTexts)
{
    Issue i = issueOf("d");
    // With neither a start nor an end there is nothing to subtract, and the text is a dash, not
    // "0dk".
    EXPECT_EQ(IR::shortDuration(i), "-");
    i.startTime = at("01.03.2025 10:00:00");
    struct Case {
        qint64 minutes;
        QString shortText;
        QString longText;
    };
    // The texts part after a day. 26 * 60 + 10 = 1570 minutes: the short one counts on to 26 hours
    // and keeps the 10 minutes, the long one turns 24 hours into a day and drops the minutes.
    for (const Case& c : {Case{59, "59dk", "59 dakika"}, Case{125, "2sa 5dk", "2 saat 5 dakika"},
                          Case{26 * 60 + 10, "26sa 10dk", "1 gün 2 saat"}}) {
        i.endTime = i.startTime->addSecs(c.minutes * 60);
        EXPECT_EQ(IR::shortDuration(i), c.shortText);
        EXPECT_EQ(IR::longDuration(*i.startTime, *i.endTime), c.longText);
    }
    // Without a stored category the part after the first " - " counts, so "A - B - C" gives "B"
    // and not "B - C". A title without the separator gets the text for an unstated type.
    for (const auto& [title, type] : {std::pair{"Merkez Apt - Kapı Arızası", "Kapı Arızası"}, std::pair{"A - B - C", "B"},
                                      std::pair{"Kapı", "Belirtilmemiş"}}) {
        Issue titled;
        titled.title = QString::fromUtf8(title);
        EXPECT_EQ(titled.shownCategory(), QString::fromUtf8(type)) << title;
    }
    // An empty building name is replaced by the first six characters of the elevator id; "E12" is
    // shorter and is shown whole. A name, once set, wins over the id.
    i.elevatorId = "ELV1234567";
    EXPECT_EQ(IR::cardBuildingName(i), "Bina #ELV123");
    i.elevatorId = "E12";
    EXPECT_EQ(IR::cardBuildingName(i), "Bina #E12");
    i.buildingName = "Ada Apt";
    EXPECT_EQ(IR::cardBuildingName(i), "Ada Apt");
}

TEST(IssueListRules, TechnicianAndCategoryChoicesComeFromEveryLoadedIssue)
{
    Issue a = issueOf("1", IssueStatus::resolved);
    a.technicianId = "t1";
    a.technicianName = "Eski Ad";
    Issue b = issueOf("2");
    b.technicianId = "t2";
    b.technicianName = "";
    b.category = "Kapı";
    Issue c = issueOf("3");
    c.technicianId = "t1";
    c.technicianName = "Yeni Ad";
    c.category = "Motor";
    Issue d = issueOf("4");
    d.category = "Kapı";
    const QList<Issue> issues{a, b, c, d};
    using Choices = QList<std::pair<QString, QString>>;
    // t1 occurs under two names and the later issue's wins, "Yeni Ad" over "Eski Ad". The flag
    // leaves out technicians with an empty name, here t2.
    EXPECT_EQ(IR::technicianChoices(issues, true), (Choices{{"t1", "Yeni Ad"}}));
    EXPECT_EQ(IR::technicianChoices(issues, false), (Choices{{"t1", "Yeni Ad"}, {"t2", ""}}));
    // Two issues store "Kapı" and it is offered once; the issue without a category adds no entry.
    EXPECT_EQ(IR::categoryChoices(issues), (QStringList{"Kapı", "Motor"}));
}

TEST(IssueListRules, ActiveFilterCountAndTheDeleteRule)
{
    IR::Filters f;
    f.search = "kapı";
    // The search text is not counted as a filter.
    EXPECT_EQ(IR::activeFilterCount(f), 0);
    f.urgentOnly = true;
    f.endDate = at("10.03.2025 00:00:00");
    f.category = "Kapı";
    EXPECT_EQ(IR::activeFilterCount(f), 3);
    f.technicianId = "t";
    // An elevator id that is set but empty counts as no filter, so only the technician takes the
    // count from 3 to 4.
    f.elevatorId = "";
    EXPECT_EQ(IR::activeFilterCount(f), 4);

    User manager;
    manager.role = UserRole::manager;
    User technician;
    technician.role = UserRole::technician;
    struct Case {
        std::optional<User> user;
        IssueStatus status;
        bool may;
    };
    // Both conditions must hold: a manager, and an issue that is faulty or in progress. Having no
    // user at all is refused like a technician.
    for (const Case& c : {Case{manager, IssueStatus::faulty, true}, Case{manager, IssueStatus::inProgress, true},
                          Case{manager, IssueStatus::paused, false}, Case{manager, IssueStatus::resolved, false},
                          Case{technician, IssueStatus::faulty, false}, Case{std::nullopt, IssueStatus::faulty, false}})
        EXPECT_EQ(IR::mayDelete(c.user, issueOf("x", c.status)), c.may) << int(c.status);
}

TEST(IssueListRules, AssignedListKeepsTheTechniciansOpenIssuesUrgentFirst)
{
    QList<Issue> issues;
    for (const IssueStatus s : {IssueStatus::faulty, IssueStatus::inProgress, IssueStatus::paused,
                                IssueStatus::pendingApproval, IssueStatus::resolved}) {
        // The ids are the enum's numbers, so the "0" and "1" expected below mean faulty and
        // inProgress. Renumbering IssueStatus would fail this test with the rule unchanged.
        Issue i = issueOf(QString::number(int(s)), s);
        i.technicianId = "me";
        issues.append(i);
    }
    // Both extra issues are faulty, so only the archive flag and the other technician can keep
    // them out.
    Issue archived = issueOf("arch");
    archived.technicianId = "me";
    archived.isArchived = true;
    Issue other = issueOf("other");
    other.technicianId = "you";
    issues << archived << other;
    QStringList open;
    for (const Issue& i : issues)
        if (IR::isOpenAssigned(i, "me"))
            open.append(*i.id);
    EXPECT_EQ(open, (QStringList{"0", "1"}));

    // The oldest of the three comes first: urgency outranks the date, and the rest follow newest
    // first.
    Issue urgentOld = issueOf("urgent");
    urgentOld.isUrgent = true;
    urgentOld.reportTime = at("04.03.2025 10:00:00");
    Issue today = issueOf("today");
    today.reportTime = at("05.03.2025 12:00:00");
    Issue earlier = issueOf("earlier");
    EXPECT_EQ(idsOf(IR::assignedOrder({earlier, today, urgentOld})), (QStringList{"urgent", "today", "earlier"}));

    IR::ElevatorFacts facts;
    // The facts are keyed by elevator id, not by issue id. The serial number stands nowhere in the
    // issue, and the lower-case search still finds it.
    facts.serial.insert(today.elevatorId, "SN-777");
    facts.district.insert(earlier.elevatorId, "Kadıköy");
    IR::AssignedFilters f;
    f.search = "sn-777";
    EXPECT_EQ(idsOf(IR::assignedFiltered({earlier, today}, f, facts)), (QStringList{"today"}));
    f = {};
    f.district = "Kadıköy";
    EXPECT_EQ(idsOf(IR::assignedFiltered({earlier, today}, f, facts)), (QStringList{"earlier"}));
    // An empty district filters nothing, just like an unset one.
    f.district = "";
    EXPECT_EQ(idsOf(IR::assignedFiltered({earlier, today}, f, facts)).size(), 2);
}
