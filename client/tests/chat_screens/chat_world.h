#pragma once

// The chat screens on the demo firm through the real local backend: the
// program signed in as a demo account, a colleague who talks to him over
// plain HTTP, and the device preferences in memory.

#include "home/home_world.h"

#include "layouts/snack_bar.h"
#include "screens/chat/widgets/chat_message_item.h"
#include "platform/core/file_facilities.h"
#include "services/chat/chat_service.h"
#include "services/core/backend_client.h"
#include "support/fake_connectivity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace chat_screens_test {

using namespace home_test;
using backend::testing::Session;
using backend::testing::TestUser;

// Records what the program asked to open instead of opening it.
struct RecordingOpener : UrlOpener {
    QList<QUrl> opened;
    bool canOpenAnswer = true;
    bool openAnswer = true;
    bool canOpen(const QUrl&) const override { return canOpenAnswer; }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return openAnswer;
    }
};

struct ChatWorld : HomeWorld {
    QTemporaryDir folders;
    FixedWellKnownFolders wellKnown{folders.filePath("documents"), folders.filePath("tmp"), folders.filePath("downloads")};
    RecordingOpener opener;
    test::FakeConnectivity connectivity; // no outside name look-ups here

    explicit ChatWorld(const backend::testing::TestBackend::Options& options = {})
        : HomeWorld(false, {}, std::nullopt, options)
    {
        ConnectivityPlatform::setShared(&connectivity);
        Preferences::setInstance(b.preferences);
        WellKnownFolders::setShared(&wellKnown);
        UrlOpener::setShared(&opener);
    }
    ~ChatWorld()
    {
        UrlOpener::setShared(nullptr);
        WellKnownFolders::setShared(nullptr);
        Preferences::setInstance(nullptr);
        ConnectivityPlatform::setShared(nullptr);
    }

    ChatService& chat() { return b.registry.get<ChatService>(); }
    QString myId() { return sessionUserIdOf(b.registry.get<BackendClient>()).value_or(QString()); }

    // A colleague of the firm who acts over HTTP.
    struct Peer {
        TestUser user;
        Session session;
    };
    Peer peer(const QString& role, const QString& name, const QString& phone = {})
    {
        QJsonObject profile;
        if (!phone.isEmpty())
            profile.insert("phone", phone);
        TestUser u = b.server.createUser(role, {}, {}, name, profile);
        return {u, b.server.signIn(u)};
    }
    QJsonObject act(const Session& as, const QString& action, const QJsonObject& data)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
        return b.server.request("POST", "/functions/v1/chat-operations", body, b.server.headersFor(as)).json().toObject();
    }
    QString conversationWith(const Peer& p)
    {
        return act(p.session, "createConversation", {{"otherUserId", myId()}})
            .value("conversation").toObject().value("id").toString();
    }
    void says(const Peer& p, const QString& conversation, const QString& text)
    {
        EXPECT_TRUE(act(p.session, "sendMessage", {{"conversationId", conversation}, {"content", text}}).value("success").toBool());
    }
    QString sqlText(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return b.server.sql(sql, params).text(0, 0);
    }
};

// The text of the snack bar now shown over the widget's window, or empty.
inline QString snackText(QWidget* w)
{
    SnackBar* bar = SnackBar::currentIn(w->window());
    return bar ? bar->message() : QString();
}

// A picture of the screen once the entering bubbles stand still.
inline void shot(QWidget* w, const QString& name)
{
    waitUntil([&] {
        for (ChatMessageItem* row : w->findChildren<ChatMessageItem*>())
            if (row->isAnimating())
                return false;
        return true;
    });
    QCoreApplication::processEvents();
    w->grab().save(shotPath(name));
}

} // namespace chat_screens_test
