#pragma once

#include "models/chat_conversation.h"
#include "utils/owned_task.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ChatService;
class IUserService;
class PresenceService;
class Preferences;

// The signed-in user's conversations: the device cache at once, then as the
// backend's stream delivers them; their titles (a group's name, else the
// other member's name, looked up once and kept on the device with the list)
// and the other members' presence. `changed` after each change.
class ConversationListStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kListCache = QStringLiteral("chat_conversations_list_cache");
    static inline const QString kTitlesCache = QStringLiteral("chat_conversation_titles_cache");
    static inline const QString kNamesCache = QStringLiteral("chat_user_names_cache");

    // The device preferences of a user's caches: kept per user, so the next
    // user of the device never sees them.
    static QString cacheKey(const QString& base, const std::optional<QString>& userId);

    struct Deps {
        ChatService* chat = nullptr;
        PresenceService* presence = nullptr;
        IUserService* users = nullptr;
        Preferences* preferences = nullptr;
    };
    // How a load from the backend ended: loaded, or failed and then the
    // cache gave rows, gave none, or the rows shown stay.
    enum class Load { loaded, fromCache, failedEmpty, failedWithRows };

    explicit ConversationListStore(Deps deps, QObject* parent = nullptr);

    // The list and presence streams.
    void start();
    void leave();

    std::optional<QString> me() const;
    bool isLoading() const { return m_loading; }
    bool isCacheRead() const { return m_cacheRead; }
    bool isShowingSpinner() const { return m_loading && !m_cacheRead; }
    const QList<ChatConversation>& conversations() const { return m_conversations; }
    std::optional<ChatConversation> find(const QString& id) const;
    const QHash<QString, QString>& titles() const { return m_titles; }
    const QHash<QString, QString>& userNames() const { return m_userNames; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& text);
    QList<ChatConversation> filteredConversations() const;
    QString titleOf(const ChatConversation& conversation) const;
    bool isUserOnline(const ChatConversation& conversation) const;
    // An empty list reads the cache once more after the frame (the desktop's
    // first frame comes before the cache could be read).
    void readCacheAfterFrame();

    // Reloads from the backend; the stream then delivers the rows. A failure
    // with no rows shown falls back to the cache.
    OwnedTask<Load> loadConversations();
    OwnedTask<void> loadConversationsFromCache();
    // The titles and names, then the list, from the device.
    OwnedTask<void> loadCaches();

signals:
    void changed();

private:
    void loadCache();
    void saveCache();
    void saveConversationsCache(const QList<ChatConversation>& list);
    OwnedTask<void> preloadTitles(QList<ChatConversation> list);

    Deps m_deps;
    QList<ChatConversation> m_conversations;
    bool m_loading = true;
    bool m_cacheRead = false;
    bool m_cacheReadScheduled = false;
    QString m_query;
    QHash<QString, bool> m_online;
    QHash<QString, QString> m_userNames;
    QHash<QString, QString> m_titles;
    quint64 m_listListener = 0;
    quint64 m_presenceListener = 0;
};
