/*
 * Holds the conversation rows, their titles and who is online, and fills them from two sides:
 * preferences on the device, and streams from the chat and presence services. `start` subscribes;
 * each delivered list replaces the rows, is written to the cache and goes through `preloadTitles`,
 * which fills the title and name maps and saves them. `loadConversations` only triggers the
 * backend call, as its rows come back through the stream; a failed stream or load turns to the
 * cached list. Rows, titles and flags are members shared by all these paths, and `changed` tells
 * listeners to read them again. `leave` ends the subscriptions made by `start`.
 */
#include "services/chat/conversation_list_store.h"

#include "platform/core/preferences.h"
#include "services/chat/chat_format.h"
#include "services/chat/chat_service.h"
#include "services/chat/presence_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace {

QJsonArray conversationsJson(const QList<ChatConversation>& list)
{
    QJsonArray out;
    for (const ChatConversation& c : list)
        out.append(c.toJson());
    return out;
}

// Throws on broken JSON, on anything but an object and on any value that is not text, so a caller
// gets the whole map or nothing. An assignment such as `m_titles = readTextMap(...)` therefore
// leaves the old map as it was when the stored text is damaged.
QHash<QString, QString> readTextMap(const QString& raw)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw AppException(QStringLiteral("invalid JSON"));
    QHash<QString, QString> out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString())
            throw AppException(QStringLiteral("a value that is not text"));
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

// Writes the form `readTextMap` accepts: one flat object whose values are all text.
QString textMapJson(const QHash<QString, QString>& map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// With user "u1" the base "chat_user_names_cache" becomes "chat_user_names_cache_u1"; with nobody
// signed in the base itself is the key. Reads and writes must both build their key here, or a
// saved cache is not found again.
QString ConversationListStore::cacheKey(const QString& base, const std::optional<QString>& userId)
{
    return userId ? base + QLatin1Char('_') + *userId : base;
}

ConversationListStore::ConversationListStore(Deps deps, QObject* parent) : QObject(parent), m_deps(deps) {}

std::optional<QString> ConversationListStore::me() const
{
    return m_deps.chat->signedInUserId();
}

void ConversationListStore::start()
{
    // The callbacks hold a guarded pointer, which turns null when the store is destroyed, so a
    // late delivery returns before it touches a member.
    QPointer<ConversationListStore> self(this);
    m_listListener = m_deps.chat->getConversationsStream().listen(
        this,
        [self](const QList<ChatConversation>& list) {
            if (!self)
                return;
            self->m_conversations = list;
            self->m_loading = false;
            emit self->changed();
            self->saveConversationsCache(list);
            QCoro::connect(self->preloadTitles(list), self.data(), [] {});
        },
        [self](const QString& error) {
            Logger::error(QStringLiteral("Conversations stream error"), error);
            if (self)
                QCoro::connect(self->loadConversationsFromCache(), self.data(), [] {});
        });
    m_presenceListener = m_deps.presence->getPresenceStream().listen(this, [self](const PresenceService::PresenceMap& map) {
        if (!self)
            return;
        // Each delivery is taken as the full picture: the map is emptied first, so a user who is
        // no longer in it counts as offline.
        self->m_online.clear();
        for (auto it = map.begin(); it != map.end(); ++it)
            self->m_online.insert(it.key(), it->isOnline);
        emit self->changed();
    });
}

// Cancels by the listener ids that `start` stored, so it belongs after `start` and while both
// services still exist.
void ConversationListStore::leave()
{
    m_deps.chat->getConversationsStream().cancel(m_listListener);
    m_deps.presence->getPresenceStream().cancel(m_presenceListener);
}

std::optional<ChatConversation> ConversationListStore::find(const QString& id) const
{
    for (const ChatConversation& c : m_conversations)
        if (c.id == id)
            return c;
    return std::nullopt;
}

// The query is kept in lower case, the form `filteredConversations` hands to the matcher. No
// filtered list is stored; it is worked out anew on each call.
void ConversationListStore::setQuery(const QString& text)
{
    m_query = text.toLower();
    emit changed();
}

QList<ChatConversation> ConversationListStore::filteredConversations() const
{
    QList<ChatConversation> out;
    for (const ChatConversation& c : m_conversations)
        if (ChatFormat::matchesSearch(c, m_query))
            out.append(c);
    return out;
}

// The stored title wins, then a group's own name. "Konuşma" is returned for display only and is
// not put into `m_titles`, so a later lookup can still name the row.
QString ConversationListStore::titleOf(const ChatConversation& c) const
{
    if (m_titles.contains(c.id))
        return m_titles.value(c.id);
    if (c.type == ChatConversationType::group && c.name)
        return *c.name;
    return QStringLiteral("Konuşma");
}

bool ConversationListStore::isUserOnline(const ChatConversation& c) const
{
    // A conversation without a determinable other member is shown as offline, and so is a member
    // the presence map does not mention.
    const std::optional<QString> other = ChatFormat::otherMemberOf(c, me());
    return other && m_online.value(*other, false);
}

void ConversationListStore::readCacheAfterFrame()
{
    // Rows already present, a finished cache read or one already scheduled each make this a no-op,
    // so it may be called on every repaint.
    if (!m_conversations.isEmpty() || m_cacheRead || m_cacheReadScheduled)
        return;
    m_cacheReadScheduled = true;
    QPointer<ConversationListStore> self(this);
    // A zero timer runs once control is back in the event loop. Rows may have arrived or the cache
    // may have been read by then, so both are checked again; otherwise an older cached list could
    // replace fresh rows.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_conversations.isEmpty() && !self->m_cacheRead)
            QCoro::connect(self->loadConversationsFromCache(), self.data(), [] {});
    });
}

// --- the device's caches -----------------------------------------------------------

void ConversationListStore::loadCache()
{
    const std::optional<QString> user = me();
    // Both maps share one try: damaged titles also skip the names. What was not read stays as it
    // was, and `changed` is emitted either way.
    try {
        if (const std::optional<QString> raw = m_deps.preferences->getText(cacheKey(kTitlesCache, user)))
            m_titles = readTextMap(*raw);
        if (const std::optional<QString> raw = m_deps.preferences->getText(cacheKey(kNamesCache, user)))
            m_userNames = readTextMap(*raw);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading cache"), e);
    }
    emit changed();
}

void ConversationListStore::saveCache()
{
    const std::optional<QString> user = me();
    // The names are written only after the titles were stored, since `||` stops at the first
    // failure. A failure is only logged; the maps in memory stay in use.
    if (!m_deps.preferences->setText(cacheKey(kTitlesCache, user), textMapJson(m_titles)) ||
        !m_deps.preferences->setText(cacheKey(kNamesCache, user), textMapJson(m_userNames)))
        Logger::error(QStringLiteral("Error saving cache"));
}

void ConversationListStore::saveConversationsCache(const QList<ChatConversation>& list)
{
    const QString json = QString::fromUtf8(QJsonDocument(conversationsJson(list)).toJson(QJsonDocument::Compact));
    if (!m_deps.preferences->setText(cacheKey(kListCache, me()), json))
        Logger::error(QStringLiteral("Error saving conversations cache"));
}

// Has three outcomes: rows, nothing stored, or unreadable text. Each one sets `m_cacheRead`, which
// ends the spinner, and emits `changed`.
OwnedTask<void> ConversationListStore::loadConversationsFromCache()
{
    try {
        const std::optional<QString> raw = m_deps.preferences->getText(cacheKey(kListCache, me()));
        if (raw && !raw->isEmpty()) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(raw->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isArray())
                throw AppException(QStringLiteral("invalid JSON"));
            // The list is built to the side and assigned once complete, so an exception on the way
            // leaves the current rows in place.
            QList<ChatConversation> list;
            for (const QJsonValue& v : doc.array())
                list.append(ChatConversation::fromJson(v.toObject()));
            m_conversations = list;
            m_loading = false;
            m_cacheRead = true;
            m_cacheReadScheduled = false;
            emit changed();
            QCoro::connect(preloadTitles(list), this, [] {});
            Logger::info(QStringLiteral("Loaded %1 conversations from cache").arg(list.size()));
        } else {
            // `m_loading` is left alone here: an empty cache says nothing about the backend, whose
            // answer may still be on its way.
            m_cacheRead = true;
            m_cacheReadScheduled = false;
            emit changed();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading conversations from cache"), e);
        m_cacheRead = true;
        m_loading = false;
        emit changed();
    }
    co_return;
}

// --- loads ---------------------------------------------------------------------------

OwnedTask<void> ConversationListStore::loadCaches()
{
    // Titles and names must come first: reading the list starts `preloadTitles`, which skips every
    // conversation whose title is already in the map and so saves the user lookups.
    loadCache();
    co_await loadConversationsFromCache();
}

// The result of `getConversations` is not used, and success leaves `m_loading` as it is; the
// stream callback sets the rows and clears the flag. Only a failure is settled here.
OwnedTask<ConversationListStore::Load> ConversationListStore::loadConversations()
{
    if (m_conversations.isEmpty()) {
        m_loading = true;
        emit changed();
    }
    bool failed = false;
    try {
        co_await m_deps.chat->getConversations();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading conversations"), e);
        failed = true;
    }
    if (!failed)
        co_return Load::loaded;
    // Rows on screen are kept rather than replaced by the cached list, which may be older.
    if (!m_conversations.isEmpty())
        co_return Load::failedWithRows;
    m_loading = false;
    emit changed();
    co_await loadConversationsFromCache();
    // The cache load reports nothing itself, so whether it gave rows is read from
    // `m_conversations`.
    co_return m_conversations.isEmpty() ? Load::failedEmpty : Load::fromCache;
}

// Takes the list by value because the coroutine can pause at `getUser` while the caller's list
// goes away. Lookups run one after another, and names found go into `m_userNames`, so a member who
// appears in two conversations is asked for once.
OwnedTask<void> ConversationListStore::preloadTitles(QList<ChatConversation> list)
{
    for (const ChatConversation& c : list) {
        if (m_titles.contains(c.id))
            continue;
        QString title;
        if (c.type == ChatConversationType::group && c.name) {
            title = *c.name;
        } else {
            const std::optional<QString> other = ChatFormat::otherMemberOf(c, me());
            if (!other) {
                // A plain conversation row (a realtime delivery ahead of the
                // first full list) names no members: it shows "Konuşma" for
                // now, and the next full list names it; stored, the
                // placeholder would stay for good.
                continue;
            } else if (m_userNames.contains(*other)) {
                title = m_userNames.value(*other);
            } else {
                // Shown when the user is unknown or the lookup fails: for id "abcdef123456" it is
                // "User abcdef12". It becomes the title only and never enters `m_userNames`, which
                // holds real names.
                const QString fallback = QStringLiteral("User ") + other->left(8);
                try {
                    const std::optional<User> u = co_await m_deps.users->getUser(*other);
                    if (u) {
                        m_userNames.insert(*other, u->name);
                        title = u->name;
                    } else {
                        title = fallback;
                    }
                } catch (const std::exception& e) {
                    Logger::error(QStringLiteral("Error getting user name"), e);
                    title = fallback;
                }
            }
        }
        m_titles.insert(c.id, title);
    }
    // One signal and one save for the whole list, not one per title.
    emit changed();
    saveCache();
}
