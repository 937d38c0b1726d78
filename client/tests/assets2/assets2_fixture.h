/*
 * Gives each test its own backend, three signed-up users and the shared client connected to it,
 * and records the requests that client sends. Tests put rows in place through direct SQL on the
 * server, sign a user in, and then run a service through the client. Signing in empties the
 * record, so later counts cover only what the test did afterwards. The free functions turn failed
 * tasks and JSON text into values that are easy to compare.
 */
#pragma once

// A fresh local backend with one user of each role, the shared backend client
// pointed at it, and small helpers to put rows in place and to see which
// requests the program sent.

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "utils/app_exception.h"
#include "support/wait_for.h"

#include "functions/fault_injection.h"
#include "support/backend_testing.h"
#include "utils/owned_task.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimeZone>

namespace assets2_test {

using backend::testing::TestBackend;
using backend::testing::TestUser;

class Assets2Test : public ::testing::Test {
protected:
    // Members are built in this order: the users need the server, and the client needs its address
    // and key.
    TestBackend server;
    TestUser manager = server.createUser(QStringLiteral("manager"), {}, {}, QStringLiteral("Müdür Bey"));
    TestUser technician = server.createUser(QStringLiteral("technician"), {}, {}, QStringLiteral("Usta Ali"));
    TestUser customer = server.createUser(QStringLiteral("buildingManager"), {}, {}, QStringLiteral("Ayşe Yılmaz"),
                                          QJsonObject{{"phone", "05321112233"}, {"customer_code", "CUST100"}});
    BackendClient& client =
        BackendClient::initialize(server.baseUrl(), QString::fromLatin1(server.anonKey()), {false, false});
    EdgeFunctionService functions{client};
    // paths of the requests sent, such as "POST /rest/v1/rpc/get_contract_changes"
    QStringList sent;
    QList<QNetworkRequest> sentRequests;

    Assets2Test()
    {
        // The lambda writes into this fixture, and path() leaves out the query string, so filters
        // and arguments in the URL don't show up in sent.
        QObject::connect(&client, &BackendClient::requestSent, [this](const QNetworkRequest& request, const QByteArray& method) {
            sent.append(QString::fromLatin1(method) + QLatin1Char(' ') + request.url().path());
            sentRequests.append(request);
        });
    }
    // The body runs before the members are destroyed, so the shared client is reset while the
    // server object still exists.
    ~Assets2Test() override { BackendClient::resetShared(); }

    void signIn(const TestUser& user)
    {
        // An existing session is ended first, so a test can switch users by calling signIn again.
        if (client.auth().currentSession())
            test::waitFor(client.auth().signOut());
        test::waitFor(client.auth().signInWithPassword(user.email, user.password));
        // Cleared last, so the sign-out and sign-in requests themselves are not counted.
        sent.clear();
        sentRequests.clear();
    }
    void signOut()
    {
        if (client.auth().currentSession())
            test::waitFor(client.auth().signOut());
        sent.clear();
    }

    // Counts by case-sensitive substring: "/rpc/x" also matches a longer path that contains it.
    int sentCount(const QString& path) const { return int(sent.filter(path).size()); }

    QByteArray sqlText(const QByteArray& statement, const backend::PgParams& params = {})
    {
        return server.sql(statement, params).scalar();
    }
    QString building(const QString& name, const TestUser* owner = nullptr, const TestUser* technicianOf = nullptr)
    {
        return QString::fromUtf8(sqlText("INSERT INTO public.buildings (name, manager_id, primary_technician_id, province, "
                                         "district) VALUES ($1, $2, $3, 'İstanbul', 'Kadıköy') RETURNING id",
                                         {name.toUtf8(), owner ? backend::PgParam(owner->id.toUtf8()) : backend::PgParam(),
                                          technicianOf ? backend::PgParam(technicianOf->id.toUtf8()) : backend::PgParam()}));
    }
    // Everything but the fee follows from the id: "E-9" gets the serial "SN-E-9" and the label "A
    // Asansör E-9", and each elevator starts as an Otis Gen2. The building must exist already.
    void elevator(const QString& id, const QString& buildingId, double fee = 0)
    {
        server.sql("INSERT INTO public.elevators (id, building_id, serial_number, manufacturer, model, custom_label, "
                   "monthly_maintenance_fee) VALUES ($1, $2::uuid, 'SN-' || $1, 'Otis', 'Gen2', 'A Asansör ' || $1, $3)",
                   {id.toUtf8(), buildingId.toUtf8(), QByteArray::number(fee)});
    }
    // A contract of the building; extra columns as SQL ("status = 'active', ...").
    QString contract(const QString& buildingId, const QByteArray& assignments = {})
    {
        // By default the contract is active, began 300 days ago and ends in 65 days.
        const QString id = QString::fromUtf8(
            sqlText("INSERT INTO public.contracts (building_id, customer_id, created_by, document_number, title, status, "
                    "contract_start_date, contract_end_date) VALUES ($1::uuid, $2::uuid, $3::uuid, 'SZL-1', "
                    "'Bakım Sözleşmesi', 'active', now() - interval '300 days', now() + interval '65 days') RETURNING id",
                    {buildingId.toUtf8(), customer.id.toUtf8(), manager.id.toUtf8()}));
        // The assignments are pasted in as SQL, so text values need their own quotes. They run
        // after the insert, and columns they don't name keep the defaults above.
        if (!assignments.isEmpty())
            server.sql("UPDATE public.contracts SET " + assignments + " WHERE id = $1::uuid", {id.toUtf8()});
        return id;
    }
    void link(const QString& contractId, const QString& elevatorId, const QString& status = QStringLiteral("active"))
    {
        server.sql("INSERT INTO public.contract_elevator_links (contract_id, elevator_id, status) VALUES ($1::uuid, $2, $3)",
                   {contractId.toUtf8(), elevatorId.toUtf8(), status.toUtf8()});
    }
    // Replaces a procedure of the database for one test (the schema is read again).
    void replaceProcedure(const QByteArray& drop, const QByteArray& create, const QByteArray& grantTo = "authenticated")
    {
        // The argument is a signature with its types, such as "public.get_contract_changes(uuid)".
        // It is used again for the grant, so the new function must have the same one. An empty
        // create leaves the procedure missing.
        server.sql("DROP FUNCTION " + drop);
        if (!create.isEmpty()) {
            server.sql(create);
            const QByteArray signature = drop;
            // Dropping a function drops its grants too, so the roles need the right to call it
            // again.
            server.sql("GRANT EXECUTE ON FUNCTION " + signature + " TO " + grantTo);
        }
        server.reloadSchema();
    }
};

// The text form of the failure a task ends with, or "(no failure)".
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        // Only AppException becomes text; another exception type leaves this function and fails
        // the test.
        test::waitFor(std::move(task));
    } catch (const AppException& e) {
        return e.toString();
    }
    return QStringLiteral("(no failure)");
}
template <typename T>
QString failureOf(OwnedTask<T> task)
{
    return failureOf(QCoro::Task<T>(std::move(task)));
}

inline QJsonObject jsonObject(const QByteArray& text)
{
    // Text that doesn't parse, or whose top level isn't an object, gives an empty object.
    return QJsonDocument::fromJson(text).object();
}

} // namespace assets2_test

// Readable texts in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
