// The rules of the resolved-issue histories: dates, search, order, whether a
// loaded list can answer new filters, and the texts of the cells.
#include "providers/lists/issue_history_rules.h"

#include <gtest/gtest.h>

namespace HR = IssueHistoryRules;

namespace {

// The trailing "Z" makes Qt::ISODate read the text as UTC, and a fraction such as ".001" is read
// too, which the date-range test needs. Text that does not parse gives an invalid QDateTime, not
// an error.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The id is the title, so titles must differ within a test. A null end leaves endTime unset, and
// the issue is then dated by its report time, 1 March unless the caller gives another.
Issue historyIssue(const QString& title, const char* end, const char* reported = "2026-03-01T08:00:00Z")
{
    Issue i;
    i.id = title;
    i.title = title;
    i.status = IssueStatus::resolved;
    i.reportTime = utc(reported);
    if (end)
        i.endTime = utc(end);
    return i;
}

QStringList titles(const QList<Issue>& issues)
{
    QStringList out;
    for (const Issue& i : issues)
        out.append(i.title);
    return out;
}

} // namespace

TEST(IssueHistoryRules, TheDateRangeCountsTheWholeEndDayAndDatesByTheEndTime)
{
    // The five ended issues were all reported on 1 March, before the range starts, so the three
    // that are kept can only have been dated by their end. "bitişsiz" has no end and gets in
    // through its report on 7 March.
    const QList<Issue> issues{historyIssue("23:59", "2026-03-10T23:59:00Z"),
                              historyIssue("gece yarısı", "2026-03-11T00:00:00Z"),
                              historyIssue("bir ms sonra", "2026-03-11T00:00:00.001Z"),
                              historyIssue("başlangıçta", "2026-03-05T00:00:00Z"),
                              historyIssue("önce", "2026-03-04T23:59:59Z"),
                              historyIssue("bitişsiz", nullptr, "2026-03-07T09:00:00Z")};
    HR::Filters f;
    f.startDate = utc("2026-03-05T00:00:00Z");
    // An end date of 10 March 00:00 reaches through that whole day up to and including 11 March
    // 00:00. One millisecond later is out, while the start, 5 March 00:00, is itself in.
    f.endDate = utc("2026-03-10T00:00:00Z");
    // No sort key is called "none", so the result keeps the load order and the expected list is
    // the input without its two rejected rows.
    f.sortBy = QStringLiteral("none");
    EXPECT_EQ(titles(HR::filtered(issues, f)), (QStringList{"23:59", "gece yarısı", "başlangıçta", "bitişsiz"}));
}

TEST(IssueHistoryRules, SearchLooksInTheListedTextsOnly)
{
    Issue i = historyIssue("Kapı", "2026-03-10T10:00:00Z");
    i.description = QStringLiteral("Menteşe");
    i.buildingName = QStringLiteral("Işık Apt");
    i.elevatorId = QStringLiteral("ELV-77");
    i.resolution = QStringLiteral("Yağlandı");
    i.technicianName = QStringLiteral("Ali");
    i.category = QStringLiteral("Mekanik");
    // Case is ignored without Turkish rules: the capital "I" of "Işık Apt" lowers to a dotted "i",
    // so "işık" finds it. "mekanik" equals the issue's category and still must not match here.
    const struct {
        const char* query;
        bool found;
    } cases[] = {{"kapı", true},  {"MENTEŞE", true}, {"işık", true}, {"elv-77", true}, {"yağ", true},
                 {"ali", true},   {"mekanik", false}, {"yok", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        HR::Filters f;
        // The queries hold Turkish letters as UTF-8; reading them as Latin-1 would split "ı" or
        // "Ş" into two wrong characters and nothing would match.
        f.search = QString::fromUtf8(c.query);
        EXPECT_EQ(HR::passes(i, f), c.found);
    }
}

TEST(IssueHistoryRules, SortsByTheChosenKeyAndLeavesAnUnknownKeyInLoadOrder)
{
    Issue a = historyIssue("a", "2026-03-02T10:00:00Z");
    a.technicianName = QStringLiteral("Zeki");
    a.buildingName = QStringLiteral("Şen Apt");
    Issue b = historyIssue("b", "2026-03-03T10:00:00Z");
    b.buildingName = QStringLiteral("Ada Apt");
    // With no end, c is dated by its report on 4 March, which makes it the newest of the three.
    Issue c = historyIssue("c", nullptr, "2026-03-04T10:00:00Z");
    c.technicianName = QStringLiteral("Ahmet");
    c.buildingName = QStringLiteral("Zeytin Apt");
    const QList<Issue> loaded{a, b, c};
    // By technician, b has no name and sorts as "Bilinmeyen", between "Ahmet" and "Zeki", which
    // gives c, b, a. The unknown key is run descending to show that the direction does not turn
    // the load order round either.
    const struct {
        const char* sortBy;
        bool ascending;
        QStringList order;
    } cases[] = {
        {"date", false, {"c", "b", "a"}},
        {"date", true, {"a", "b", "c"}},
        // No name counts as "Bilinmeyen"; code-unit order.
        {"technician", true, {"c", "b", "a"}},
        // "Ş" sorts after "Z".
        {"building", true, {"b", "c", "a"}},
        {"nosuch", false, {"a", "b", "c"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.sortBy) + (k.ascending ? " asc" : " desc"));
        HR::Filters f;
        f.sortBy = QString::fromLatin1(k.sortBy);
        f.ascending = k.ascending;
        EXPECT_EQ(titles(HR::filtered(loaded, f)), k.order);
    }
    // The load order: end time, else the resolution time, else the report time.
    Issue d = historyIssue("d", nullptr, "2026-01-01T00:00:00Z");
    // Reported on 1 January, d would come last by its report time; the resolution on 5 March puts
    // it ahead of c, dated 4 March.
    d.resolvedTime = utc("2026-03-05T00:00:00Z");
    EXPECT_EQ(titles(HR::newestFirst({a, b, c, d})), (QStringList{"d", "c", "b", "a"}));
}

TEST(IssueHistoryRules, ALoadedListAnswersOnlyFiltersAsNarrowAsItsOwn)
{
    const QDateTime march1 = utc("2026-03-01T00:00:00Z");
    const QDateTime march5 = utc("2026-03-05T00:00:00Z");
    // Starts from an empty filter and changes one field, so each case below turns on a single
    // condition.
    const auto with = [](auto change) {
        ResolvedIssueFilter f;
        change(f);
        return f;
    };
    const ResolvedIssueFilter none;
    const ResolvedIssueFilter urgent = with([](ResolvedIssueFilter& f) { f.urgentOnly = true; });
    const ResolvedIssueFilter tech = with([](ResolvedIssueFilter& f) { f.technicianId = QStringLiteral("t1"); });
    const ResolvedIssueFilter otherTech = with([](ResolvedIssueFilter& f) { f.technicianId = QStringLiteral("t2"); });
    const ResolvedIssueFilter from1 = with([&](ResolvedIssueFilter& f) { f.startDate = march1; });
    const ResolvedIssueFilter from5 = with([&](ResolvedIssueFilter& f) { f.startDate = march5; });
    const ResolvedIssueFilter until1 = with([&](ResolvedIssueFilter& f) { f.endDate = march1; });
    const ResolvedIssueFilter until5 = with([&](ResolvedIssueFilter& f) { f.endDate = march5; });
    // A loaded list can answer when it holds all rows the wanted filter could ask for. Loaded from
    // 1 March it contains what starts on 5 March; loaded from 5 March it lacks 1 to 4 March, so it
    // must be read again.
    const struct {
        const char* name;
        ResolvedIssueFilter loaded, wanted;
        bool covered;
    } cases[] = {
        {"nothing loaded narrower", none, urgent, true},
        {"urgent loaded, all wanted", urgent, none, false},
        {"same technician", tech, tech, true},
        {"another technician", tech, otherTech, false},
        {"technician dropped", tech, none, false},
        {"later start", from1, from5, true},
        {"earlier start", from5, from1, false},
        {"start dropped", from1, none, false},
        {"earlier end", until5, until1, true},
        {"later end", until1, until5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HR::covers(c.loaded, c.wanted), c.covered);
    }
}

TEST(IssueHistoryRules, CellTextsAndCounts)
{
    Issue ended = historyIssue("x", "2026-03-10T14:05:00Z");
    Issue open = historyIssue("y", nullptr, "2026-03-09T08:30:00Z");
    EXPECT_EQ(HR::dateCell(ended), "10.03.2026 14:05");
    // Without an end the cell shows the report's date and leaves out its 08:30, but the space
    // before the time stays.
    EXPECT_EQ(HR::dateCell(open), "09.03.2026 ");
    EXPECT_EQ(HR::costText(1250.5), "1250.50 ₺");
    HR::Filters f;
    f.urgentOnly = true;
    f.endDate = utc("2026-03-10T00:00:00Z");
    f.category = QStringLiteral("Motor");
    EXPECT_EQ(HR::activeFilterCount(f), 2); // the category is not counted
    EXPECT_EQ(HR::columnKeys().size(), 11);
}

TEST(IssueHistoryRules, ABuildingsHistoryKeepsResolvedIssuesAndItsOwnSorts)
{
    Issue a = historyIssue("a", "2026-03-02T10:00:00Z");
    a.elevatorId = QStringLiteral("E2");
    a.isUrgent = true;
    a.technicianName = QStringLiteral("Veli");
    Issue b = historyIssue("b", "2026-03-03T10:00:00Z");
    b.elevatorId = QStringLiteral("E1");
    b.resolution = QStringLiteral("Kart değişti");
    // Its end on 4 March is the latest of the three, so if the status were not checked it would
    // head the list. The two resolved ones come out newest first.
    Issue open = historyIssue("açık", "2026-03-04T10:00:00Z");
    open.status = IssueStatus::inProgress;
    const QList<Issue> kept = HR::buildingResolved({a, open, b});
    EXPECT_EQ(titles(kept), (QStringList{"b", "a"}));
    // The list enters as b, a. Urgency descending has to turn it round for the urgent a, and by
    // technician b, who has no name, comes before "Veli".
    const struct {
        const char* sortBy;
        bool ascending;
        QStringList order;
    } cases[] = {{"elevator", true, {"b", "a"}}, {"urgency", false, {"a", "b"}}, {"technician", true, {"b", "a"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortBy);
        HR::BuildingFilters f;
        f.sortBy = QString::fromLatin1(c.sortBy);
        f.ascending = c.ascending;
        EXPECT_EQ(titles(HR::buildingFiltered(kept, f)), c.order);
    }
    HR::BuildingFilters f;
    f.search = QStringLiteral("kart");
    EXPECT_EQ(titles(HR::buildingFiltered(kept, f)), QStringList{"b"});
    // The same filter object is reused, so each condition is taken back before the next is set;
    // "kart" left in place would hide a, whose texts do not contain it.
    f.search.clear();
    f.technicianName = QStringLiteral("Veli");
    EXPECT_EQ(titles(HR::buildingFiltered(kept, f)), QStringList{"a"});
    f.technicianName.reset();
    // "all" stands for no category filter: neither issue stores a category, and both still pass.
    f.category = QStringLiteral("all");
    EXPECT_EQ(HR::buildingFiltered(kept, f).size(), 2);
}

TEST(IssueHistoryRules, ACustomersSearchFindsCategoryAndNotesButNotElevatorOrTechnician)
{
    Issue i = historyIssue("Kapı", "2026-03-10T10:00:00Z");
    i.category = QStringLiteral("Elektrik");
    i.resolution = QStringLiteral("Sigorta değişti");
    i.elevatorId = QStringLiteral("ELV-9");
    i.technicianName = QStringLiteral("Hasan");
    // One issue goes in, so the count is 1 for a hit and 0 for a miss. An empty query filters
    // nothing and returns the issue.
    const struct {
        const char* query;
        int found;
    } cases[] = {{"elektrik", 1}, {"sigorta", 1}, {"elv-9", 0}, {"hasan", 0}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(HR::customerSearch({i}, QString::fromUtf8(c.query)).size(), c.found);
    }
}
