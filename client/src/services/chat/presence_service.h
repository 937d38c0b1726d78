#pragma once

#include "services/core/base_service.h"
#include "services/core/realtime_table_streams.h"
#include "utils/broadcast_channel.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class BackendClient;
class EdgeFunctionService;
class RealtimeChannel;
class RealtimeClient;
enum class AuthChangeEvent;

struct UserPresence {
    QString userId;
    bool isOnline = true;
    std::optional<QDateTime> lastSeenAt;
    std::optional<QString> typingInConversationId;
};

struct PresenceServiceOptions {
    int heartbeatMs = 30'000;
    RealtimeClient* realtime = nullptr;               // the backend client's when none
    IRealtimeChannelSupervisor* supervisor = nullptr;
};

// Who is online and who types where: the realtime presence channel
// "chat_presence", where the signed-in user is announced every 30 seconds
// (the backend keys each presence by the token's user), turned into a map of
// user id to presence and a map of conversation id to a user typing there.
class PresenceService : public QObject, public BaseService {
    Q_OBJECT
public:
    using PresenceMap = QMap<QString, UserPresence>;
    using TypingMap = QMap<QString, QString>;
    static inline const QString kChannel = QStringLiteral("chat_presence");

    PresenceService(BackendClient& client, EdgeFunctionService& functions, PresenceServiceOptions options = {},
                    QObject* parent = nullptr);
    ~PresenceService() override;

    BroadcastChannel<PresenceMap>& getPresenceStream() { return m_presenceStream; }
    BroadcastChannel<TypingMap>& getTypingStream() { return m_typingStream; }
    const PresenceMap& presence() const { return m_presence; }
    const TypingMap& typing() const { return m_typing; }
    const std::optional<QString>& currentUserId() const { return m_currentUserId; }
    bool isJoined() const;

    // The heartbeat. Never fails.
    OwnedTask<void> updatePresence();
    // Never fails.
    OwnedTask<void> updateTypingStatus(QString conversationId, bool isTyping);

    // The current local time as the payloads carry it.
    static QString nowText();

private:
    void initializePresence();
    void reinitializePresence();
    void startHeartbeat();
    void onSync();
    void onAuthChanged(AuthChangeEvent event);
    void track(const QJsonObject& payload);
    QJsonObject basePayload(const QString& userId) const;
    TypingMap typingOf(const PresenceMap& presence, const std::optional<QString>& me) const;
    std::optional<QString> sessionUserId() const;

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    PresenceServiceOptions m_options;
    std::unique_ptr<RealtimeChannel> m_channel;
    PresenceMap m_presence;
    TypingMap m_typing;
    BroadcastChannel<PresenceMap> m_presenceStream;
    BroadcastChannel<TypingMap> m_typingStream;
    QTimer m_heartbeat;
    std::optional<QString> m_currentUserId;
    std::optional<QString> m_joinedAs; // the user whose token the channel joined with
};
