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
