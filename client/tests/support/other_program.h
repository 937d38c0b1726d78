#pragma once

// A second program on the same backend: a session of its own (another
// device of the same user, or another user), signed in by phone, and the
// edge actions it sends as that program would, over HTTP.
#include "support/backend_testing.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace test {

class OtherProgram {
public:
    OtherProgram(backend::testing::TestBackend& server, const QString& phone, const QString& password) : m_server(server)
    {
        const QJsonObject signIn{{"phone", phone}, {"password", password}};
        const backend::testing::Response reply =
            server.request("POST", "/auth/v1/token?grant_type=password", QJsonDocument(signIn).toJson(), server.anonHeaders());
        // a second program that could not sign in would send every action anonymously
        if (reply.status != 200)
            throw std::runtime_error("the other program's sign-in failed: " + reply.body.toStdString());
        m_headers = server.headersFor({reply.json().toObject().value("access_token").toString().toUtf8()});
    }

    // The action's reply as it came ({} when no map).
    QJsonObject action(const QString& function, const QString& action, const QJsonObject& data)
    {
        const QJsonObject body{{"action", action}, {"data", data}};
        return m_server
            .request("POST", "/functions/v1/" + function, QJsonDocument(body).toJson(QJsonDocument::Compact), m_headers)
            .json()
            .toObject();
    }

private:
    backend::testing::TestBackend& m_server;
    backend::testing::Headers m_headers;
};

} // namespace test
