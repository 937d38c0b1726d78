#pragma once

// The local backend with a small firm in place (a manager, two technicians,
// two customers, a building and an elevator each) for the tests of the issue,
// notification, note, report, periodic and activity services; and a stand-in
// for the realtime table streams, which hands out a table's rows as the
// signed-in user reads them through the table interface (the realtime server
// applies the same row rules for each subscriber).

#include "operations_fixture.h"

#include "services/core/query_builder.h"
#include "services/core/realtime_table_streams.h"

#include <QPointer>

namespace field_test {

using namespace ops_test;

class RestTableStreams : public IRealtimeTableStreams {
public:
    explicit RestTableStreams(BackendClient& client) : m_client(client) {}

    std::unique_ptr<TableStreamSubscription> openTableStream(const TableStreamQuery& query) override
    {
        auto subscription = std::make_unique<TableStreamSubscription>();
        m_open.append({query, subscription.get()});
        ++opened;
        return subscription;
    }

    // Every open stream of the table hands out the rows the signed-in user may read.
    void deliver(const QString& table)
    {
        for (const Open& open : liveOf(table)) {
            QueryBuilder read = m_client.from(table).select(QStringLiteral("*"));
            if (!open.query.orderColumn.isEmpty())
                read.order(open.query.orderColumn, open.query.ascending);
            const QJsonArray rows = test::waitFor(read.rows());
            if (open.subscription)
                emit open.subscription->rowsChanged(rows);
        }
    }
    // A delivery of the given rows, whatever the table holds.
    void deliverRows(const QString& table, const QJsonArray& rows)
    {
        for (const Open& open : liveOf(table))
            emit open.subscription->rowsChanged(rows);
    }
    void fail(const QString& table, const QString& error)
    {
        for (const Open& open : liveOf(table))
            emit open.subscription->failed(error);
    }
    int live(const QString& table) { return int(liveOf(table).size()); }

    int opened = 0;

private:
    struct Open {
        TableStreamQuery query;
        QPointer<TableStreamSubscription> subscription;
    };
    QList<Open> liveOf(const QString& table)
    {
        QList<Open> live;
        for (const Open& open : m_open)
            if (open.subscription && open.query.table == table)
                live.append(open);
        return live;
    }

    BackendClient& m_client;
    QList<Open> m_open;
};

class FieldTest : public OperationsTest {
protected:
    TestUser manager = createUser("manager", {}, {}, {}, "Merve Yönetici");
    TestUser technician = createUser("technician", {}, {}, {}, "Tolga Teknisyen");
    TestUser otherTechnician = createUser("technician", {}, {}, {}, "Oya Teknisyen");
    TestUser customerA = createUser("buildingManager", {}, {}, {}, "Ayşe Yönetici");
    TestUser customerB = createUser("buildingManager", {}, {}, {}, "Burak Yönetici");
    QString buildingA = sqlText("INSERT INTO public.buildings (name, manager_id, primary_technician_id) VALUES "
                                "('Çınar Apt.', $1::uuid, $2::uuid) RETURNING id",
                                {customerA.id.toUtf8(), technician.id.toUtf8()});
    QString buildingB = sqlText("INSERT INTO public.buildings (name, manager_id) VALUES ('Lale Sitesi', $1::uuid) "
                                "RETURNING id",
                                {customerB.id.toUtf8()});
    RestTableStreams streams{*client};

    void SetUp() override
    {
        server.sql("INSERT INTO public.elevators (id, building_id, serial_number, custom_label, address, district) "
                   "VALUES ('E-A', $1::uuid, 'SN-A', 'A Blok', 'Moda Cad. 1', 'Kadıköy'), "
                   "('E-B', $2::uuid, 'SN-B', 'B Blok', 'Atatürk Blv. 5', 'Çankaya')",
                   {buildingA.toUtf8(), buildingB.toUtf8()});
        signIn(manager);
    }

    void switchTo(const TestUser& user)
    {
        test::waitFor(client->auth().signOut());
        signIn(user);
    }

    // An issue row put in place as the owner; extra columns as a JSON object.
    QString addIssue(const QString& elevator, const QString& title, const QJsonObject& columns = {})
    {
        QJsonObject row = columns;
        row.insert("elevator_id", elevator);
        row.insert("title", title);
        return sqlText("SELECT (logic.insert_issue_row($1::jsonb)) ->> 'id'",
                       {QJsonDocument(row).toJson(QJsonDocument::Compact)});
    }

    QJsonObject rowOf(const QString& table, const QString& id)
    {
        return QJsonDocument::fromJson(server.sql("SELECT to_jsonb(t)::text FROM public." + table.toUtf8() +
                                                      " t WHERE id::text = $1",
                                                  {id.toUtf8()})
                                           .scalar())
            .object();
    }

    // The data of the next calls of one action, recorded as the handler saw them.
    std::shared_ptr<QList<QJsonObject>> recordData(const QString& function, const QString& action)
    {
        auto seen = std::make_shared<QList<QJsonObject>>();
        overrideAction(function, action, [seen](backend::FunctionCall& call, const Handler& original) {
            seen->append(call.data);
            return original(call);
        });
        return seen;
    }

    // Makes writes through the table interface fail, the database way: a
    // trigger refuses changes of the table made by a table request (not those
    // of procedures or functions).
    void refuseTableWrites(const QString& table, const QString& operations = QStringLiteral("UPDATE"))
    {
        server.sql("CREATE OR REPLACE FUNCTION public.test_refuse_table_write() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN IF current_setting('request.path', true) = '/' || TG_TABLE_NAME THEN "
                   "RAISE EXCEPTION 'refused for the test'; END IF; RETURN coalesce(NEW, OLD); END $$");
        server.sql("CREATE TRIGGER test_refuse BEFORE " + operations.toUtf8() + " ON public." + table.toUtf8() +
                   " FOR EACH ROW EXECUTE FUNCTION public.test_refuse_table_write()");
    }
};

} // namespace field_test
