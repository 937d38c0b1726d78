#pragma once

// A small firm to attack with each role's token: a manager, a technician
// (the primary technician of building A), a second technician and two
// customers, each with a building and an elevator whose label carries a
// code (E-A in A, E-B in B, both at the same place). Requests go through the
// public protocols: edge actions, the table interface and procedures.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace access_test {

using namespace backend::testing;
using backend::PgParams;

constexpr double kLat = 40.98214;
constexpr double kLng = 29.02583;

struct AccessFirm {
    TestBackend b;
    TestUser manager = b.createUser("manager", {}, {}, "Müdür Bey");
    TestUser tech = b.createUser("technician", {}, {}, "Teknisyen Ali");
    TestUser otherTech = b.createUser("technician", {}, {}, "Teknisyen Veli");
    TestUser customerA = b.createUser("buildingManager", {}, {}, "Yönetici A");
    TestUser customerB = b.createUser("buildingManager", {}, {}, "Yönetici B");
    Session managerSession = b.signIn(manager);
    Session techSession = b.signIn(tech);
    Session otherTechSession = b.signIn(otherTech);
    Session customerASession = b.signIn(customerA);
    Session customerBSession = b.signIn(customerB);
    QString buildingA = value("INSERT INTO public.buildings (name, manager_id, primary_technician_id, latitude, "
                              "longitude) VALUES ('A Apt', $1::uuid, $2::uuid, $3::float8, $4::float8) RETURNING id",
                              {customerA.id.toUtf8(), tech.id.toUtf8(), QByteArray::number(kLat, 'g', 10),
                               QByteArray::number(kLng, 'g', 10)});
    QString buildingB = value("INSERT INTO public.buildings (name, manager_id, latitude, longitude) "
                              "VALUES ('B Apt', $1::uuid, $2::float8, $3::float8) RETURNING id",
                              {customerB.id.toUtf8(), QByteArray::number(kLat, 'g', 10),
                               QByteArray::number(kLng, 'g', 10)});

    AccessFirm()
    {
        b.sql("INSERT INTO public.elevators (id, building_id, status, qr_code) VALUES "
              "('E-A', $1::uuid, 'operational', 'https://qr.qorinasansor.app/asansor-qr?id=E-A&verify=kodA'), "
              "('E-B', $2::uuid, 'operational', 'https://qr.qorinasansor.app/asansor-qr?id=E-B&verify=kodB')",
              {buildingA.toUtf8(), buildingB.toUtf8()});
    }

    QString value(const QByteArray& sql, const PgParams& params = {})
    {
        return QString::fromUtf8(b.sql(sql, params).scalar());
    }

    Response action(const Session& s, const QString& function, const QString& name, const QJsonObject& data = {})
    {
        const QJsonObject body{{"action", name}, {"data", data}};
        return b.request("POST", "/functions/v1/" + function, QJsonDocument(body).toJson(QJsonDocument::Compact),
                         b.headersFor(s));
    }
    Response rpc(const Session& s, const QString& name, const QJsonObject& args)
    {
        return b.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(QJsonDocument::Compact),
                         b.headersFor(s));
    }
    // The table interface: POST (insert) or PATCH (update) with filters in the path.
    Response table(const Session& s, const QByteArray& method, const QString& pathAndQuery, const QJsonObject& row)
    {
        Headers headers = b.headersFor(s);
        headers.append(qMakePair(QByteArray("Prefer"), QByteArray("return=representation")));
        return b.request(method, "/rest/v1/" + pathAndQuery, QJsonDocument(row).toJson(QJsonDocument::Compact),
                         headers);
    }

    // The on-site session as the program opens it: a location check at the
    // building, then the scan with the label's code.
    void openQrSession(const Session& s, const QString& elevator)
    {
        const QJsonObject check{{"operation", "validate_location"}, {"elevatorId", elevator},
                                {"deviceLatitude", kLat + 0.0002}, {"deviceLongitude", kLng}};
        const Response located = b.request("POST", "/functions/v1/google-maps-operations",
                                           QJsonDocument(check).toJson(QJsonDocument::Compact), b.headersFor(s));
        ASSERT_TRUE(located.json()["isValid"].toBool()) << located.body.toStdString();
        const Response started =
            action(s, "elevator-operations", "startQRSession",
                   {{"elevatorId", elevator}, {"verificationCode", elevator == "E-A" ? "kodA" : "kodB"}});
        ASSERT_TRUE(started.json()["success"].toBool()) << started.body.toStdString();
    }
    void endQrSessions() { b.sql("UPDATE public.qr_sessions SET status = 'ended', ended_at = now()"); }
};

// A refusal of an edge action: status 200 with success false and the text the program shows.
inline bool refusedWith(const Response& r, const QString& error)
{
    const QJsonObject o = r.json().toObject();
    return r.status == 200 && o.value("success") == false &&
           (error.isEmpty() ? !o.value("error").toString().isEmpty() : o.value("error").toString() == error);
}

// A refusal of the table interface or a procedure: an error status, with the database's text when given.
inline bool tableRefusedWith(const Response& r, const QString& error)
{
    return r.status >= 400 && (error.isEmpty() || r.json()["message"].toString() == error);
}

inline std::string bodyOf(const Response& r) { return std::to_string(r.status) + " " + r.body.toStdString(); }

} // namespace access_test
