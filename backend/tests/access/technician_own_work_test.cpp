// What a technician may change on his own work, column by column, and which
// contract log entries his actions write; on the table and on the edge action
// that changes a visit, with the manager's same change beside each refusal.
#include "access_firm.h"

#include <functional>

using namespace access_test;

TEST(TechnicianOwnWork, HeChangesTheWorkNotWhatTheRowIsAbout)
{
    AccessFirm f;
    int year = 2000;  // one periodic visit per elevator and month: each case its own year
    const auto visit = [&](const char* status, int month) {
        return f.value("INSERT INTO public.maintenances (elevator_id, technician_id, status, is_periodic, "
                       "maintenance_month, maintenance_year) VALUES ('E-A', $1::uuid, $2, true, $3::int, $4::int) "
                       "RETURNING id",
                       {f.tech.id.toUtf8(), status, QByteArray::number(month), QByteArray::number(++year)});
    };
    const auto issue = [&](const std::optional<QString>& technician) {
        return f.value("INSERT INTO public.issues (elevator_id, title, technician_id, status) "
                       "VALUES ('E-A', 'Kapı', $1::uuid, 'inProgress') RETURNING id",
                       {technician ? backend::PgParam(technician->toUtf8()) : backend::PgParam()});
    };
    enum class Path { Table, Action };
    const struct {
        const char* name;
        const Session& who;
        Path path;
        bool isIssue;
        std::function<QString()> row;
        QJsonObject change;
        QByteArray column;
        QString before;  // kept on a refusal
        QString after;   // stored when allowed
        bool allowed;
    } cases[] = {
        {"his issue moved to another customer's elevator", f.techSession, Path::Table, true,
         [&] { return issue(f.tech.id); }, {{"elevator_id", "E-B"}}, "elevator_id", "E-A", "E-B", false},
        {"his issue left to nobody", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"technician_id", QJsonValue::Null}}, "coalesce(technician_id::text, '-')", f.tech.id, "-", false},
        {"his issue handed to a colleague", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"technician_id", f.otherTech.id}}, "coalesce(technician_id::text, '-')", f.tech.id, f.otherTech.id, false},
        {"an unassigned issue taken for himself", f.techSession, Path::Table, true,
         [&] { return issue(std::nullopt); }, {{"technician_id", f.tech.id}}, "coalesce(technician_id::text, '-')",
         "-", f.tech.id, true},
        {"his issue's notes", f.techSession, Path::Table, true, [&] { return issue(f.tech.id); },
         {{"current_notes", "Kapı kilidi"}}, "coalesce(current_notes, '-')", "-", "Kapı kilidi", true},
        {"a manager moves an issue to another elevator", f.managerSession, Path::Table, true,
         [&] { return issue(f.tech.id); }, {{"elevator_id", "E-B"}}, "elevator_id", "E-A", "E-B", true},
        {"his visit moved to another elevator (table)", f.techSession, Path::Table, false,
         [&] { return visit("inProgress", 12); }, {{"elevator_id", "E-B"}}, "elevator_id", "E-A", "E-B", false},
        {"his visit moved to another elevator (action)", f.techSession, Path::Action, false,
         [&] { return visit("inProgress", 12); }, {{"elevator_id", "E-B"}}, "elevator_id", "E-A", "E-B", false},
        {"his visit left to nobody (table)", f.techSession, Path::Table, false, [&] { return visit("inProgress", 12); },
         {{"technician_id", QJsonValue::Null}}, "coalesce(technician_id::text, '-')", f.tech.id, "-", false},
        {"his visit left to nobody (action)", f.techSession, Path::Action, false, [&] { return visit("inProgress", 12); },
         {{"technician_id", QJsonValue::Null}}, "coalesce(technician_id::text, '-')", f.tech.id, "-", false},
        {"a done visit counted for another month (table)", f.techSession, Path::Table, false,
         [&] { return visit("completed", 11); }, {{"maintenance_month", 12}}, "maintenance_month::text", "11", "12",
         false},
        {"a done visit counted for another month (action)", f.techSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"maintenance_month", 12}}, "maintenance_month::text", "11", "12",
         false},
        {"a done visit made a repair (action)", f.techSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"is_periodic", false}}, "is_periodic::text", "true", "false", false},
        {"a done visit's notes (action)", f.techSession, Path::Action, false, [&] { return visit("completed", 11); },
         {{"notes", "Kabin temizlendi"}}, "coalesce(notes, '-')", "-", "Kabin temizlendi", true},
        {"a manager counts a done visit for another month", f.managerSession, Path::Action, false,
         [&] { return visit("completed", 11); }, {{"maintenance_month", 12}}, "maintenance_month::text", "11", "12",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = c.row();
        const QString table = c.isIssue ? "issues" : "maintenances";
        Response r;
        if (c.path == Path::Table) {
            r = f.table(c.who, "PATCH", table + "?id=eq." + id, c.change);
        } else {
            QJsonObject data = c.change;
            data.insert("maintenanceId", id);
            r = f.action(c.who, "maintenance-operations", "updateMaintenance", data);
        }
        EXPECT_EQ(f.value("SELECT " + c.column + " FROM public." + table.toUtf8() + " WHERE id = $1::uuid",
                          {id.toUtf8()}),
                  c.allowed ? c.after : c.before)
            << bodyOf(r);
        if (c.path == Path::Action)
            EXPECT_EQ(r.json()["success"].toBool(), c.allowed) << bodyOf(r);
    }
}

TEST(TechnicianOwnWork, HisActionsLogOnlyTheirOwnKindsOfContractChange)
{
    AccessFirm f;
    const QString contract = f.value("INSERT INTO public.contracts (title, building_id) VALUES ('A', $1::uuid) "
                                     "RETURNING id",
                                     {f.buildingA.toUtf8()});
    const struct {
        const char* type;
        const Session& who;
        bool allowed;
    } cases[] = {
        {"elevator_added_outside_contract", f.techSession, true},
        {"contract_renewed", f.techSession, true},
        {"contract_dates_updated", f.techSession, false},
        {"elevator_price_updated", f.techSession, false},
        {"building_deactivated", f.techSession, false},
        {"elevator_maintenance_deactivated", f.techSession, false},
        {"contract_dates_updated", f.managerSession, true},
        {"building_deactivated", f.managerSession, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (&c.who == &f.techSession ? " by the technician" : " by a manager"));
        const QString before = f.value("SELECT count(*) FROM public.contract_changes WHERE change_type = $1", {c.type});
        const Response r = f.table(c.who, "POST", "contract_changes",
                                   {{"contract_id", contract}, {"change_type", c.type}, {"change_details", QJsonObject{}},
                                    {"created_by", c.who.userId}});
        EXPECT_EQ(f.value("SELECT count(*) FROM public.contract_changes WHERE change_type = $1", {c.type}),
                  QString::number(before.toInt() + (c.allowed ? 1 : 0)))
            << bodyOf(r);
    }
}
