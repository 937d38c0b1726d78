#include "field_firm.h"

using namespace fieldwork;

// The resolved-issue list answers the filters as the program filters its
// own copy: dated by the end time (else the report time), the end day counted
// whole, urgent by the issue's urgent flag.
TEST(IssueHistoryOperations, ResolvedIssuesFollowTheProgramsDateAndUrgencyRules)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const auto resolved = [&](const char* title, const QByteArray& end, const QByteArray& reported,
                              const QByteArray& urgent = "false", const QByteArray& severity = "low") {
        return firm.issue("E-A", title, "status, end_time, reported_at, is_urgent, severity",
                          {"resolved", end.isEmpty() ? backend::PgParam() : backend::PgParam(end), reported, urgent, severity});
    };
    const QString lateOnEndDay = resolved("son gün 23:59", "2026-03-10T23:59:00Z", "2026-03-01T08:00:00Z");
    const QString nextMidnight = resolved("ertesi gece yarısı", "2026-03-11T00:00:00Z", "2026-03-01T08:00:00Z");
    const QString justAfter = resolved("bir saniye sonra", "2026-03-11T00:00:01Z", "2026-03-01T08:00:00Z");
    const QString atStart = resolved("başlangıçta", "2026-03-05T00:00:00Z", "2026-03-01T08:00:00Z");
    resolved("başlangıçtan önce", "2026-03-04T23:59:59Z", "2026-03-01T08:00:00Z");
    const QString noEnd = resolved("bitişsiz", {}, "2026-03-07T09:00:00Z");
    const QString flagged = resolved("acil", "2026-03-06T10:00:00Z", "2026-03-01T08:00:00Z", "true");
    const QString severe = resolved("ağır ama acil değil", "2026-03-06T11:00:00Z", "2026-03-01T08:00:00Z", "false", "high");
    firm.issue("E-A", "açık", "status, end_time", {"reported", "2026-03-06T10:00:00Z"});

    const struct {
        const char* name;
        QJsonObject data;
        QStringList ids;
    } cases[] = {
        {"the end day counts whole, up to the next midnight",
         {{"urgentOnly", false}, {"startDate", "2026-03-05T00:00:00Z"}, {"endDate", "2026-03-10T00:00:00Z"}},
         {lateOnEndDay, nextMidnight, atStart, noEnd, flagged, severe}},
        {"no end time: the report time dates it",
         {{"urgentOnly", false}, {"startDate", "2026-03-07T00:00:00Z"}, {"endDate", "2026-03-07T00:00:00Z"}},
         {noEnd}},
        {"one second after the end day is out",
         {{"urgentOnly", false}, {"startDate", "2026-03-11T00:00:00Z"}}, {nextMidnight, justAfter}},
        {"urgent by its flag, not by severity", {{"urgentOnly", true}}, {flagged}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Response r = callAction(backend, firm.managerSession, "issue-operations", "getResolvedIssues", c.data);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        QStringList expected = c.ids;
        expected.sort();
        EXPECT_EQ(idsOf(r.json()["issues"].toArray()), expected);
    }
    // A date that is no date is a clear refusal, not a list.
    const Response bad = callAction(backend, firm.managerSession, "issue-operations", "getResolvedIssues",
                                    {{"urgentOnly", false}, {"endDate", "dün"}});
    EXPECT_EQ(bad.json()["success"], false) << bad.body.toStdString();
    EXPECT_FALSE(bad.json()["error"].toString().isEmpty());
}

// A building manager reads his own issue history only; the same rows stay
// out of reach through the table interface.
TEST(IssueHistoryOperations, CustomerHistoryIsTheBuildingManagersOwn)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString a = firm.issue("E-A", "A arızası", "status", {"resolved"});
    const QString b = firm.issue("E-B", "B arızası", "status", {"reported"});

    const struct {
        const char* who;
        const Session& session;
        QString customer;
        bool refusedCall;
        QStringList ids;
    } cases[] = {
        {"customer A, own", firm.customerASession, firm.customerA.id, false, {a}},
        {"customer A, B's", firm.customerASession, firm.customerB.id, true, {}},
        {"customer B, own", firm.customerBSession, firm.customerB.id, false, {b}},
        {"manager, B's", firm.managerSession, firm.customerB.id, false, {b}},
        {"technician, A's", firm.techSession, firm.customerA.id, false, {a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const Response r = callAction(backend, c.session, "customer-operations", "getCustomerIssueHistory",
                                      {{"customerId", c.customer}});
        if (c.refusedCall) {
            EXPECT_TRUE(refused(r)) << r.body.toStdString();
            EXPECT_FALSE(r.json().toObject().contains("issues"));
            continue;
        }
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(idsOf(r.json()["issues"].toArray()), c.ids);
    }
    // The table path: customer A sees no issue of B's building.
    const Response rows = backend.request("GET", "/rest/v1/issues?select=id&elevator_id=eq.E-B", {},
                                          backend.headersFor(firm.customerASession));
    ASSERT_EQ(rows.status, 200) << rows.body.toStdString();
    EXPECT_TRUE(rows.json().toArray().isEmpty()) << rows.body.toStdString();
}

namespace {

// The ids of a reply's issues in the order they came.
QStringList orderedIds(const Response& r)
{
    QStringList ids;
    for (const QJsonValue& row : r.json()["issues"].toArray())
        ids.append(row.toObject().value(QLatin1String("id")).toString());
    return ids;
}

} // namespace

// A range of the history: the ranges, one after the other, are the caller's
// resolved issues in the order asked, the count is of all of them, and the
// search takes % and _ for themselves; a building manager counts only his own.
TEST(IssueHistoryOperations, ARangeOfTheHistoryIsTheCallersInItsOrderWithTheCallersCount)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // five resolved on A Apt a day apart (newest first below), three on B Apt, one open
    QStringList onA;
    for (int day = 1; day <= 5; ++day)
        onA.prepend(firm.issue("E-A", "A arızası " + QString::number(day),
                               "status, building_name, end_time, technician_id, technician_name",
                               {"resolved", "A Apt", "2026-03-0" + QByteArray::number(day) + "T10:00:00Z",
                                firm.tech.id.toUtf8(), day == 1 ? "Ali (eski)" : "Ali"}));
    QStringList onB;
    for (int day = 1; day <= 3; ++day)
        onB.prepend(firm.issue("E-B", "B arızası " + QString::number(day), "status, building_name, end_time",
                               {"resolved", "B Apt", "2026-03-0" + QByteArray::number(day) + "T12:00:00Z"}));
    firm.issue("E-A", "açık arıza", "status, building_name", {"reported", "A Apt"});
    const QString ops = QStringLiteral("issue-operations");
    const auto page = [&](const Session& s, QJsonObject data) {
        data.insert("count", true);
        const Response r = callAction(backend, s, ops, "getResolvedIssues", data);
        EXPECT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
        return r;
    };

    const struct {
        const char* who;
        const Session* session;
        QJsonObject data;
        int count;
        QStringList ids;
    } cases[] = {
        {"manager, first range", &firm.managerSession, {{"limit", 3}}, 8, {onA[0], onA[1], onB[0]}},
        {"manager, last range", &firm.managerSession, {{"limit", 3}, {"offset", 6}}, 8, {onB[2], onA[4]}},
        {"manager, past the end", &firm.managerSession, {{"limit", 3}, {"offset", 9}}, 8, {}},
        {"manager, B's searched case aside", &firm.managerSession, {{"limit", 50}, {"search", "b APT"}}, 3, onB},
        {"manager, a percent sign is a letter", &firm.managerSession, {{"limit", 50}, {"search", "%"}}, 0, {}},
        {"manager, an underscore is a letter", &firm.managerSession, {{"limit", 50}, {"search", "a_apt"}}, 0, {}},
        {"manager, by technician name", &firm.managerSession,
         {{"limit", 50}, {"search", "eski"}, {"technicianId", firm.tech.id}}, 1, {onA[4]}},
        {"customer A", &firm.customerASession, {{"limit", 2}}, 5, {onA[0], onA[1]}},
        {"customer B searching A's", &firm.customerBSession, {{"limit", 50}, {"search", "a apt"}}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const Response r = page(*c.session, c.data);
        EXPECT_EQ(r.json()["totalCount"].toInt(-1), c.count);
        EXPECT_EQ(orderedIds(r), c.ids);
    }

    // Every sort read range after range is the whole list in its order, ties newest first.
    const struct {
        const char* sort;
        bool ascending;
        QStringList ids;
    } sorts[] = {
        {"date", true, QStringList{onA[4], onB[2], onA[3], onB[1], onA[2], onB[0], onA[1], onA[0]}},
        {"building", false, onB + onA},
        {"building", true, onA + onB},
        // "Ali" before "Ali (eski)" in code-unit order, and no name reads "Bilinmeyen"
        {"technician", true, QStringList{onA[0], onA[1], onA[2], onA[3], onA[4]} + onB},
                // a sort the history does not know keeps the newest first
        {"id; DROP TABLE issues", false, QStringList{onA[0], onA[1], onB[0], onA[2], onB[1], onA[3], onB[2], onA[4]}},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.sort);
        QStringList read;
        for (int offset = 0; offset < 8; offset += 3)
            read += orderedIds(page(firm.managerSession,
                                    {{"limit", 3}, {"offset", offset}, {"orderBy", s.sort}, {"ascending", s.ascending}}));
        EXPECT_EQ(read, s.ids);
    }
    EXPECT_EQ(firm.value("SELECT count(*) FROM issues"), "9");
}

// The filters' choices come from every issue the filters let through, not
// only the range sent: each technician's name with its newest and oldest
// issue, and each category once, in the order of their newest issue.
TEST(IssueHistoryOperations, TheChoicesOfTheFiltersComeFromTheWholeList)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const auto resolved = [&](const char* title, const char* end, const QString& technician, const char* name,
                              const char* category) {
        return firm.issue("E-A", title, "status, end_time, technician_id, technician_name, fault_category",
                          {"resolved", end, technician.isEmpty() ? backend::PgParam() : backend::PgParam(technician.toUtf8()),
                           name ? backend::PgParam(name) : backend::PgParam(), category});
    };
    resolved("1", "2026-03-05T10:00:00Z", firm.tech.id, "Ali", "Kapı");
    resolved("2", "2026-03-04T10:00:00Z", firm.otherTech.id, "Veli", "");
    resolved("3", "2026-03-03T10:00:00Z", firm.tech.id, "Ali Usta", "Motor");
    resolved("4", "2026-03-02T10:00:00Z", QString(), nullptr, "Kapı");
    firm.issue("E-A", "açık", "status, technician_id, technician_name, fault_category",
               {"reported", firm.otherTech.id.toUtf8(), "Veli", "Kabin"});
    const Response r = callAction(backend, firm.managerSession, "issue-operations", "getResolvedIssues",
                                  {{"limit", 1}, {"count", true}, {"choices", true}});
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    EXPECT_EQ(r.json()["issues"].toArray().size(), 1);
    const QJsonObject choices = r.json()["choices"].toObject();
    const auto at = [](const char* instant) { return double(QDateTime::fromString(instant, Qt::ISODate).toSecsSinceEpoch()); };
    // [id, name, instant of the newest, instant of the oldest], newest first
    EXPECT_EQ(choices["technicians"].toArray(),
              (QJsonArray{QJsonArray{firm.tech.id, "Ali", at("2026-03-05T10:00:00Z"), at("2026-03-05T10:00:00Z")},
                          QJsonArray{firm.otherTech.id, "Veli", at("2026-03-04T10:00:00Z"), at("2026-03-04T10:00:00Z")},
                          QJsonArray{firm.tech.id, "Ali Usta", at("2026-03-03T10:00:00Z"), at("2026-03-03T10:00:00Z")}}));
    EXPECT_EQ(choices["categories"].toArray(), (QJsonArray{"Kapı", "Motor"}));
    // narrowed to one technician, his alone
    const Response narrowed = callAction(backend, firm.managerSession, "issue-operations", "getResolvedIssues",
                                         {{"limit", 1}, {"choices", true}, {"technicianId", firm.otherTech.id}});
    EXPECT_EQ(narrowed.json()["choices"].toObject()["technicians"].toArray(),
              (QJsonArray{QJsonArray{firm.otherTech.id, "Veli", at("2026-03-04T10:00:00Z"), at("2026-03-04T10:00:00Z")}}));
    EXPECT_EQ(narrowed.json()["choices"].toObject()["categories"].toArray(), QJsonArray());
}

// A range of the open issues: the active list's status (in progress with
// the spellings read as such and the paused ones), its filters dated by the
// report time, its search and sorts range after range, the caller's own
// issues and their count; never an archived, resolved or waiting issue.
TEST(IssueHistoryOperations, ARangeOfTheOpenIssuesFollowsTheActiveListsStatusFiltersAndSorts)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QByteArray columns = "status, building_name, reported_at, technician_id, technician_name, is_urgent, fault_category";
    const auto open = [&](const char* elevator, const char* title, const char* status, const char* building,
                          const char* reported, const QString& technician, const char* name, const char* urgent,
                          const char* category) {
        return firm.issue(elevator, title, columns,
                          {status, building, reported,
                           technician.isEmpty() ? backend::PgParam() : backend::PgParam(technician.toUtf8()),
                           name ? backend::PgParam(name) : backend::PgParam(), urgent, category});
    };
    const QString f1 = open("E-A", "motor", "reported", "A Apt", "2026-03-05T10:00:00Z", firm.tech.id, "Ali", "true", "Motor");
    const QString f2 = open("E-B", "kapı", "reported", "B Apt", "2026-03-04T10:00:00Z", {}, nullptr, "false", "Kapı");
    const QString f3 = open("E-A", "fren", "assigned", "A Apt", "2026-03-03T10:00:00Z", firm.otherTech.id, "Veli", "false", "");
    const QString p1 = open("E-A", "sürüyor", "inProgress", "A Apt", "2026-03-06T10:00:00Z", {}, nullptr, "false", "");
    const QString p2 = open("E-B", "duraklatıldı", "paused", "B Apt", "2026-03-02T10:00:00Z", {}, nullptr, "false", "");
    const QString w = open("E-A", "parça bekliyor", "waitingParts", "A Apt", "2026-03-01T10:00:00Z", {}, nullptr, "false", "");
    open("E-A", "onayda", "PendingApproval", "A Apt", "2026-03-07T10:00:00Z", {}, nullptr, "false", "");
    open("E-A", "çözüldü", "resolved", "A Apt", "2026-03-07T10:00:00Z", {}, nullptr, "false", "");
    firm.issue("E-A", "arşiv", "status, reported_at, is_archived", {"reported", "2026-03-07T10:00:00Z", "true"});
    const auto range = [&](const Session& s, QJsonObject data) {
        data.insert("count", true);
        data.insert("status", data.value("status").toString("faulty"));
        return callAction(backend, s, "issue-operations", "getOpenIssues", data);
    };

    const struct {
        const char* who;
        const Session* session;
        QJsonObject data;
        int count;
        QStringList ids;
    } cases[] = {
        {"faulty, first range", &firm.managerSession, {{"limit", 2}}, 3, {f1, f2}},
        {"faulty, next range", &firm.managerSession, {{"limit", 2}, {"offset", 2}}, 3, {f3}},
        {"in progress with its spellings and the paused", &firm.managerSession,
         {{"limit", 50}, {"status", "inProgress"}}, 3, {p1, p2, w}},
        {"paused only", &firm.managerSession, {{"limit", 50}, {"status", "paused"}}, 1, {p2}},
        {"urgent only", &firm.managerSession, {{"limit", 50}, {"urgentOnly", true}}, 1, {f1}},
        {"a category", &firm.managerSession, {{"limit", 50}, {"category", "Kapı"}}, 1, {f2}},
        {"a technician", &firm.managerSession, {{"limit", 50}, {"technicianId", firm.tech.id}}, 1, {f1}},
        {"searched case aside", &firm.managerSession, {{"limit", 50}, {"search", "b APT"}}, 1, {f2}},
        {"the end day whole, by the report time", &firm.managerSession,
         {{"limit", 50}, {"startDate", "2026-03-04T00:00:00Z"}, {"endDate", "2026-03-04T00:00:00Z"}}, 1, {f2}},
        {"customer A, his own", &firm.customerASession, {{"limit", 50}}, 2, {f1, f3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const Response r = range(*c.session, c.data);
        ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
        EXPECT_EQ(r.json()["totalCount"].toInt(-1), c.count);
        EXPECT_EQ(orderedIds(r), c.ids);
    }

    // Each sort read range after range, ties newest first; no name sorts as "Bilinmeyen".
    const struct {
        const char* sort;
        bool ascending;
        QStringList ids;
    } sorts[] = {
        {"date", true, {f3, f2, f1}},
        {"technician", true, {f1, f2, f3}},
        {"technician", false, {f3, f2, f1}},
        {"building", true, {f1, f3, f2}},
        {"id; DROP TABLE issues", true, {f1, f2, f3}},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.sort);
        QStringList read;
        for (int offset = 0; offset < 3; offset += 2)
            read += orderedIds(range(firm.managerSession,
                                     {{"limit", 2}, {"offset", offset}, {"orderBy", s.sort}, {"ascending", s.ascending}}));
        EXPECT_EQ(read, s.ids);
    }

    // A status the list does not know is refused in words.
    const Response bad = range(firm.managerSession, {{"limit", 50}, {"status", "resolved"}});
    EXPECT_EQ(bad.json()["success"], false) << bad.body.toStdString();
    EXPECT_FALSE(bad.json()["error"].toString().isEmpty());
    EXPECT_EQ(firm.value("SELECT count(*) FROM issues"), "9");
}
