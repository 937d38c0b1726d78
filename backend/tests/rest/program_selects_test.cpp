/*
 * Sends select texts with embedded tables to the table interface and looks up one value in each
 * reply, to show that the relations they name can be resolved. The test first inserts a connected
 * set of rows by SQL, each using the ids returned by the ones before it, so the inserts cannot be
 * reordered freely. Each case then gives a table, a select and a path that is followed into the
 * first row of the reply.
 */
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QUrl>

#include <gtest/gtest.h>

using namespace backend::testing;

// The select texts the program's services send, against the real schema.
TEST(RestProgramSelects, EmbedsResolveOnTheSchema)
{
    TestBackend backend;
    const TestUser customer = backend.createUser("buildingManager", {}, {}, "Site Yöneticisi");
    const TestUser tech = backend.createUser("technician", {}, {}, "Usta");
    // The two users have different names, so the value found through an embed also tells which
    // column was followed: the manager must come back as "Site Yöneticisi", not "Usta".
    const QByteArray building =
        backend.sql("INSERT INTO buildings (name, manager_id, primary_technician_id) VALUES ('Gül Apt', $1, $2) RETURNING id",
                    {customer.id.toUtf8(), tech.id.toUtf8()}).scalar();
    const QByteArray block = backend.sql("INSERT INTO blocks (building_id, name) VALUES ($1, 'A') RETURNING id", {building}).scalar();
    backend.sql("INSERT INTO elevators (id, building_id, block_id, custom_label) VALUES ('E-1', $1, $2, 'A Asansör 1')",
                {building, block});
    const QByteArray maintenance =
        backend.sql("INSERT INTO maintenances (elevator_id, technician_id) VALUES ('E-1', $1) RETURNING id", {tech.id.toUtf8()}).scalar();
    const QByteArray issue = backend.sql("INSERT INTO issues (elevator_id, technician_id, title) VALUES ('E-1', $1, 'Kapı') RETURNING id",
                                         {tech.id.toUtf8()}).scalar();
    backend.sql("INSERT INTO issue_maintenance_links (issue_id, maintenance_id) VALUES ($1, $2)", {issue, maintenance});
    const QByteArray contract = backend.sql("INSERT INTO contracts (building_id, customer_id, title) VALUES ($1, $2, 'S') RETURNING id",
                                            {building, customer.id.toUtf8()}).scalar();
    backend.sql("INSERT INTO contract_elevator_links (contract_id, elevator_id) VALUES ($1, 'E-1')", {contract});

    // The path goes through objects by key and through arrays by number. An embed that points to
    // one row is an object, as in "manager/name", and one that can hold several is an array, as in
    // "contract_elevator_links/0/elevator_id".
    const struct {
        const char* table;
        const char* select;
        const char* path;      // a value to find, as "key/key/..."
        const char* expected;
    } cases[] = {
        {"buildings", "*, manager:profiles!buildings_manager_id_fkey(*)", "manager/name", "Site Yöneticisi"},
        {"issues", "*, checklist_items, profiles:technician_id(name)", "profiles/name", "Usta"},
        {"issues", "*, checklist_items, profiles:technician_id(name), elevators(id, serial_number, custom_label, address, "
                   "district, buildings(id, name))",
         "elevators/buildings/name", "Gül Apt"},
        {"elevators", "*, buildings!inner(name, province, district, address)", "buildings/name", "Gül Apt"},
        {"elevators", "*, buildings!inner(name, province, district, address), blocks(name)", "blocks/name", "A"},
        {"contracts", "*, contract_elevator_links(elevator_id)", "contract_elevator_links/0/elevator_id", "E-1"},
        {"maintenances", "*, elevators(custom_label, elevator_code, buildings(name))", "elevators/buildings/name", "Gül Apt"},
        {"issue_maintenance_links", "*, issues(title), maintenances(status)", "issues/title", "Kapı"},
    };
    for (const auto& c : cases) {
        // The characters with a meaning in a select stay as they are, and the spaces after the
        // commas become %20. Both texts go in with one arg call, so a "%20" is not taken for a
        // place marker.
        const QString path = QStringLiteral("/rest/v1/%1?select=%2")
                                 .arg(c.table, QString::fromUtf8(QUrl::toPercentEncoding(c.select, "(),:!*")));
        const Response r = backend.request("GET", path, {}, backend.serviceHeaders());
        ASSERT_EQ(r.status, 200) << c.table << "?select=" << c.select << ": " << r.body.toStdString();
        QJsonValue v = r.json().toArray().first();
        // A step that does not fit the reply gives an undefined value, and the steps after it stay
        // undefined. Its text is empty, so a missing embed shows up as a failed comparison below.
        for (const QString& key : QString::fromUtf8(c.path).split('/')) {
            bool index = false;
            const int i = key.toInt(&index);
            v = index ? v.toArray().at(i) : v.toObject().value(key);
        }
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.expected)) << c.table << "?select=" << c.select;
    }
}
