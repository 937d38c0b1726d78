/*
 * Fills a TestBackend with one small firm and gives tests short ways to add rows, call the backend
 * as one of its users and read the replies. Constructing a FieldFirm writes the rows straight
 * through SQL and stores a Session for each user; a test then passes one of these to callAction or
 * callRpc, and checks the Response with refused or idsOf.
 */
#pragma once

#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace fieldwork {

using namespace backend::testing;
using backend::PgParams;

// A small firm: a manager, two technicians and two customers, each customer
// with a building and an elevator (E-A in building A, E-B in building B).
struct FieldFirm {
    // Held by reference, so the backend must be declared before the firm and outlive it.
    TestBackend& b;
    TestUser manager, tech, otherTech, customerA, customerB;
    Session managerSession, techSession, otherTechSession, customerASession, customerBSession;
    QString buildingA, buildingB;

    // Users come first because the buildings refer to their ids, and the elevators in turn to the
    // buildings'.
    explicit FieldFirm(TestBackend& backend) : b(backend)
    {
        manager = b.createUser("manager", {}, {}, "Müdür Bey");
        tech = b.createUser("technician", {}, {}, "Teknisyen Ali");
        otherTech = b.createUser("technician", {}, {}, "Teknisyen Veli");
        customerA = b.createUser("buildingManager", {}, {}, "Yönetici A");
        customerB = b.createUser("buildingManager", {}, {}, "Yönetici B");
        buildingA = b.sql("INSERT INTO buildings (name, manager_id, primary_technician_id) VALUES ('A Apt', $1, $2) "
                          "RETURNING id",
                          {customerA.id.toUtf8(), tech.id.toUtf8()})
                        .text(0, 0);
        // No primary technician here: tech is tied to building A alone, and otherTech to neither.
        buildingB = b.sql("INSERT INTO buildings (name, manager_id) VALUES ('B Apt', $1) RETURNING id",
                          {customerB.id.toUtf8()})
                        .text(0, 0);
        b.sql("INSERT INTO elevators (id, building_id, serial_number, address, district) "
              "VALUES ('E-A', $1, 'SA', 'Adres A', 'Kadıköy'), ('E-B', $2, 'SB', 'Adres B', 'Çankaya')",
              {buildingA.toUtf8(), buildingB.toUtf8()});
        managerSession = b.signIn(manager);
        techSession = b.signIn(tech);
        otherTechSession = b.signIn(otherTech);
        customerASession = b.signIn(customerA);
        customerBSession = b.signIn(customerB);
    }

    // extraColumns is spliced into the SQL and extraValues are bound, so both must have the same
    // length and order. Placeholders go on from $3, since $1 and $2 are the elevator and title:
    // two extras give "$1, $2, $3, $4".
    QString issue(const QString& elevator, const QString& title, const QByteArray& extraColumns = {},
                  const PgParams& extraValues = {})
    {
        PgParams params{elevator.toUtf8(), title.toUtf8()};
        params.append(extraValues);
        QByteArray values = "$1, $2";
        for (int i = 0; i < extraValues.size(); ++i)
            values += ", $" + QByteArray::number(i + 3);
        return b.sql("INSERT INTO issues (elevator_id, title" + (extraColumns.isEmpty() ? "" : ", " + extraColumns) +
                         ") VALUES (" + values + ") RETURNING id",
                     params)
            .text(0, 0);
    }

    QString value(const QByteArray& sql, const PgParams& params = {}) { return b.sql(sql, params).text(0, 0); }

    // The user's on-site session on the elevator, as a scan of its label opens it.
    void onSite(const TestUser& user, const QString& elevator)
    {
        b.sql("INSERT INTO qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)", {user.id.toUtf8(), elevator.toUtf8()});
    }
};

inline Response callAction(TestBackend& b, const Session& session, const QString& function, const QString& action,
                           const QJsonObject& data = {})
{
    const QJsonObject body{{"action", action}, {"data", data}};
    return b.request("POST", "/functions/v1/" + function, QJsonDocument(body).toJson(QJsonDocument::Compact),
                     b.headersFor(session));
}

// Unlike callAction, the arguments are the whole body, with no action or data around them.
inline Response callRpc(TestBackend& b, const Session& session, const QString& name, const QJsonObject& args = {})
{
    return b.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(QJsonDocument::Compact),
                     b.headersFor(session));
}

// A refusal of an action: status 200 with success false and the text the program shows.
inline bool refused(const Response& r)
{
    // A reply lacking success does not equal false, so it is no refusal here; neither is an HTTP
    // error status.
    return r.status == 200 && r.json()["success"] == false && !r.json()["error"].toString().isEmpty();
}

// Sorted, so an expected list must be sorted too and order goes unchecked. Duplicates stay, and a
// missing or non-string key adds an empty string.
inline QStringList idsOf(const QJsonArray& rows, const char* key = "id")
{
    QStringList ids;
    for (const QJsonValue& row : rows)
        ids.append(row.toObject().value(QLatin1String(key)).toString());
    ids.sort();
    return ids;
}

} // namespace fieldwork
