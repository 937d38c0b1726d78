// The contract lists' rules on their own: which contracts each filter keeps,
// the order of each sort, the names and labels a saved state may hold, and
// the warranty line of a card.
#include "screens/contracts/contracts_list_rules.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

namespace CLR = ContractsListRules;

namespace {

// A fixed noon in UTC. The contract dates in these tests are counted from it, and warrantyInfo
// gets it as the current time, so day counts in the expected texts stay the same on any day the
// tests run.
const QDateTime kRulesNow = QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc());

// Builds a contract halfway through its term: started 100 days ago, ends in 100 days. Every text
// carries the id, so a query such as "Müşteri o" meets exactly one contract. Tests overwrite just
// the fields their case depends on.
Contract rulesContract(const QString& id, const QString& status, bool warranty = false)
{
    Contract c;
    c.id = id;
    c.title = id + QStringLiteral(" Sözleşmesi");
    c.documentNumber = QStringLiteral("DOC-") + id;
    c.customerName = QStringLiteral("Müşteri ") + id;
    c.buildingName = QStringLiteral("Bina ") + id;
    c.status = status;
    c.hasWarranty = warranty;
    c.contractStartDate = kRulesNow.addDays(-100);
    c.contractEndDate = kRulesNow.addDays(100);
    c.createdAt = kRulesNow.addDays(-110);
    return c;
}

// Keeps the order of the list, so a direct comparison checks the sort as well. Tests that care
// only about membership sort the ids first.
QStringList rulesIds(const QList<Contract>& list)
{
    QStringList out;
    for (const Contract& c : list)
        out.append(c.id);
    return out;
}

// Makes one elevator per flag, numbered from 1. Elements of a braced list are evaluated left to
// right, so ++i in "id" is done before "serial_number" reads i: the first elevator is E1 with S1.
QJsonObject rulesElevators(const QList<bool>& warranties)
{
    QJsonArray list;
    int i = 0;
    for (bool w : warranties)
        list.append(QJsonObject{{"id", QStringLiteral("E%1").arg(++i)}, {"serial_number", QStringLiteral("S%1").arg(i)},
                                {"has_warranty", w}, {"monthly_fee", 100}});
    return {{"elevators", list}};
}

} // namespace

TEST(ContractsListRules, FiltersKeepTheStoredStatusAndTheWarrantyFlag)
{
    // Stored as active although its end is three days back. It tells a filter on the stored status
    // from one that works the status out from the dates.
    Contract pastEnd = rulesContract("past", "active");
    pastEnd.contractEndDate = kRulesNow.addDays(-3);
    // Warranty is set on "a" and "c" alone. The "replaced" contract has no status filter of its
    // own in the cases below, so it turns up only where the status is left at all.
    const QList<Contract> all{rulesContract("a", "active", true), pastEnd, rulesContract("e", "expired"),
                              rulesContract("c", "cancelled", true), rulesContract("p", "pending_signatures"),
                              rulesContract("r", "renewed"), rulesContract("x", "replaced")};
    using S = CLR::ContractStatusFilter;
    using W = CLR::WarrantyFilter;
    const struct {
        const char* name;
        S status;
        W warranty;
        QStringList ids;
    } cases[] = {
        {"all", S::all, W::all, {"a", "past", "e", "c", "p", "r", "x"}},
        {"active keeps an active contract past its end", S::active, W::all, {"a", "past"}},
        {"expired is the stored status only", S::expired, W::all, {"e"}},
        {"cancelled", S::cancelled, W::all, {"c"}},
        {"pending signatures", S::pendingSignatures, W::all, {"p"}},
        {"renewed", S::renewed, W::all, {"r"}},
        {"with warranty", S::all, W::hasWarranty, {"a", "c"}},
        {"without warranty", S::all, W::noWarranty, {"past", "e", "p", "r", "x"}},
        {"both", S::active, W::noWarranty, {"past"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLR::Filters f;
        f.status = c.status;
        f.warranty = c.warranty;
        f.sort = CLR::ContractSort::title;
        f.ascending = true;
        // The order is not under test here, so both lists are sorted before the comparison. The
        // copy is needed because the cases are const.
        QStringList expected = c.ids;
        QStringList got = rulesIds(CLR::filterAndSort(all, f));
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected);
    }
}

TEST(ContractsListRules, SearchIsCaseInsensitiveOverFourTexts)
{
    // Renaming this building takes "Bina" out of the contract's texts, which is why the query
    // "bina" expects only "n" and "o".
    Contract mixed = rulesContract("m", "active");
    mixed.buildingName = QStringLiteral("Moda Sitesi");
    Contract numbered = rulesContract("n", "active");
    numbered.documentNumber = QStringLiteral("A-12/2024");
    const QList<Contract> all{mixed, numbered, rulesContract("o", "active")};
    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {
        {"MODA", {"m"}}, {"a-12", {"n"}}, {"Müşteri o", {"o"}}, {"bina", {"n", "o"}}, {"yok böyle", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        CLR::Filters f;
        f.search = QString::fromUtf8(c.query);
        QStringList got = rulesIds(CLR::filterAndSort(all, f));
        got.sort();
        EXPECT_EQ(got, c.ids);
    }
}

TEST(ContractsListRules, SortsByCodeUnitsAndValues)
{
    // Titles, fees and creation days are chosen so that no expected order equals the input order
    // 1, 2, 3. Descending fees run 1500, 900, 200, which gives 1, 3, 2, and a list returned
    // unsorted fails every case.
    Contract a = rulesContract("1", "active");
    a.title = QStringLiteral("Zeytin");
    a.monthlyMaintenanceFee = 1500;
    a.createdAt = kRulesNow.addDays(-1);
    Contract b = rulesContract("2", "active");
    b.title = QStringLiteral("Çınar");
    b.monthlyMaintenanceFee = 200;
    b.createdAt = kRulesNow.addDays(-5);
    Contract c = rulesContract("3", "active");
    c.title = QStringLiteral("armut");
    c.monthlyMaintenanceFee = 900;
    c.createdAt = kRulesNow.addDays(-3);
    const QList<Contract> all{a, b, c};
    using C = CLR::ContractSort;
    const struct {
        const char* name;
        C sort;
        bool ascending;
        QStringList ids;
    } cases[] = {
        // "Ç" sorts after "Z" and lower case after upper case.
        {"title ascending", C::title, true, {"1", "3", "2"}},
        {"fee descending", C::monthlyFee, false, {"1", "3", "2"}},
        {"fee ascending", C::monthlyFee, true, {"2", "3", "1"}},
        {"newest created first by default", C::createdAt, false, {"1", "3", "2"}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        CLR::Filters f;
        f.sort = t.sort;
        f.ascending = t.ascending;
        EXPECT_EQ(rulesIds(CLR::filterAndSort(all, f)), t.ids);
    }
    // The list given keeps its order.
    EXPECT_EQ(rulesIds(all), (QStringList{"1", "2", "3"}));
}

TEST(ContractsListRules, SearchStatusAndWarrantyCountAsCriteriaTheSortNever)
{
    CLR::Filters f;
    EXPECT_EQ(CLR::activeFilterCount(f), 0);
    // Starting from 0 for untouched filters, three settings change but only the search text and
    // the warranty count, which makes 2.
    f.search = "x";
    f.warranty = CLR::WarrantyFilter::hasWarranty;
    f.sort = CLR::ContractSort::title;
    EXPECT_EQ(CLR::activeFilterCount(f), 2);
}

TEST(ContractsListRules, WarrantyLineOfACard)
{
    // The warranty flag is on in each of these contracts, so the cases built with it differ only
    // in the end date, or in having none.
    const auto withEnd = [](std::optional<QDateTime> end) {
        Contract c = rulesContract("w", "active", true);
        c.warrantyEndDate = end;
        return c;
    };
    // The elevator list outranks the contract's own flag, in both directions: this contract has
    // the flag off but shows a warranty, and the next has it on but shows none.
    Contract specs = rulesContract("s", "active");
    specs.contractDetails = rulesElevators({true, true, false});
    Contract specsNone = rulesContract("s0", "active", true);
    specsNone.contractDetails = rulesElevators({false, false});
    Contract emptyList = withEnd(kRulesNow.addDays(40));
    emptyList.contractDetails = QJsonObject{{"elevators", QJsonArray()}};
    // Two of three is 66.7 percent, rounded to 67. Days are whole days, cut: 30 days and 5 hours
    // count as 30 and still give the "ending" text, while 31 gives the ordinary one. An end one
    // hour ago is already over, with 0 days, and still counts as having a warranty.
    const struct {
        const char* name;
        Contract contract;
        bool has;
        QString text;
    } cases[] = {
        {"2 of 3 elevators", specs, true, "Garanti: 2/3 asansör (%67)"},
        {"no elevator with warranty", specsNone, false, "Garantisiz"},
        {"an empty list goes by the flag and end date", emptyList, true, "Garantili (40 gün kaldı)"},
        {"flag without end", withEnd(std::nullopt), true, "Garantili"},
        {"30 days and hours", withEnd(kRulesNow.addDays(30).addSecs(5 * 3600)), true, "Garanti Süresi Dolacak (30 gün kaldı)"},
        {"31 whole days", withEnd(kRulesNow.addDays(31)), true, "Garantili (31 gün kaldı)"},
        {"earlier today", withEnd(kRulesNow.addSecs(-3600)), true, "Garanti Süresi Doldu (0 gün önce)"},
        {"no flag", rulesContract("n", "active"), false, "Garantisiz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CLR::WarrantyInfo info = CLR::warrantyInfo(c.contract, kRulesNow);
        EXPECT_FALSE(info.empty);
        EXPECT_EQ(info.hasWarranty, c.has);
        EXPECT_EQ(info.text, c.text);
    }
    EXPECT_EQ(CLR::warrantyInfo(specs, kRulesNow).totalElevators, 3);
    // Without an elevator list the total is absent, not 0.
    EXPECT_FALSE(CLR::warrantyInfo(withEnd(std::nullopt), kRulesNow).totalElevators.has_value());
}

TEST(ContractsListRules, ABuildingManagersSearchLeavesOutHisName)
{
    Contract a = rulesContract("a", "active");
    a.documentNumber = QStringLiteral("A-12/2024");
    Contract e = rulesContract("e", "expired");
    Contract past = rulesContract("p", "active");
    past.contractEndDate = kRulesNow.addDays(-10);
    const QList<Contract> all{a, e, past};
    // The status is passed as text here, with "all" for no restriction. The query matches the
    // document number "A-12/2024" whatever the case.
    EXPECT_EQ(rulesIds(CLR::customerContracts(all, "all", "a-12")), QStringList{"a"});
    EXPECT_EQ(rulesIds(CLR::customerContracts(all, "expired", "")), QStringList{"e"});
    // The name does stand in contract "a", so the empty result shows that this search skips the
    // customer name.
    EXPECT_TRUE(CLR::customerContracts(all, "all", "Müşteri a").isEmpty());
    EXPECT_EQ(rulesIds(CLR::customerContracts(all, "active", "")), (QStringList{"a", "p"}));
}
