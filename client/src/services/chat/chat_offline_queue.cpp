/*
 * Keeps unsent chat messages as one JSON array in the preferences and sends them when the network
 * or the backend comes back. queueMessage stores an item and, when online, starts a flush; flush
 * runs one pass at a time through flushOnce, which calls sendItem and, for a file still on the
 * device, uploadItem. Each change reads the array, edits it and writes it with no suspension in
 * between, so an array read before a co_await must not be written back after it. The queue may be
 * destroyed during an await, hence the QPointer checks before members are used again.
 */
#include "services/chat/chat_offline_queue.h"

#include "platform/core/preferences.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_storage_service.h"
#include "services/connectivity_service.h"
#include "services/core/backend_reachability.h"
#include "services/core/refusal_error.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace {

// A missing value is stored as JSON null, which fails the isString() tests in sendItem, so it is
// not mistaken for an empty text.
QJsonValue queueOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Local time without a zone, to the microsecond (the millisecond when the
// microseconds are zero: the clock gives no finer time here).
QString queueTimestamp(const QDateTime& now)
{
    return DateTimeUtils::toIso(now);
}

// Two entries stand for the same queued message.
bool sameQueueItem(const QJsonObject& a, const QJsonObject& b)
{
    // The id is a time in milliseconds, which two messages can share; the client id and the
    // conversation tell them apart.
    return a.value(QString::fromUtf8("id")) == b.value(QString::fromUtf8("id")) &&
           a.value(QString::fromUtf8("clientMessageId")) == b.value(QString::fromUtf8("clientMessageId")) &&
           a.value(QString::fromUtf8("conversationId")) == b.value(QString::fromUtf8("conversationId"));
}

// One usable kind is enough: Bluetooth beside another network counts, while Bluetooth alone or an
// empty list does not.
bool usableForChat(const QList<ConnectionKind>& kinds)
{
    for (ConnectionKind kind : kinds)
        if (kind != ConnectionKind::None && kind != ConnectionKind::Bluetooth)
            return true;
    return false;
}

} // namespace

ChatOfflineQueue::ChatOfflineQueue(ChatService& chat, ConnectivityPlatform& platform, QString lookupHost,
                                   Preferences& preferences, QObject* parent)
    : QObject(parent), m_chat(chat), m_preferences(preferences),
      m_connectivity(std::make_unique<ConnectivityService>(platform, std::move(lookupHost)))
{
    connect(m_connectivity.get(), &ConnectivityService::connectivityChanged, this,
            [this](const QList<ConnectionKind>& kinds) {
                if (!usableForChat(kinds))
                    return;
                logInfo(QString::fromUtf8("Network connectivity restored, processing offline queue"));
                // Nobody awaits this task, so flushOnce logs its failures itself. If a pass is
                // already running, the call just asks for another one after it.
                [[maybe_unused]] auto flushing = processQueue();
            });
    // the network may never have gone: the backend itself comes back
    connect(&m_chat.backendReachability(), &BackendReachability::reachableChanged, this, [this](bool reachable) {
        if (!reachable)
            return;
        logInfo(QString::fromUtf8("Backend reachable again, processing offline queue"));
        [[maybe_unused]] auto flushing = processQueue();
    });
}

// Defined here, where ConnectivityService is a complete type, as deleting it through
// m_connectivity requires.
ChatOfflineQueue::~ChatOfflineQueue() = default;

QJsonArray ChatOfflineQueue::storedItems() const
{
    const std::optional<QString> text = m_preferences.getText(kQueueKey);
    if (!text)
        return {};
    // Text that does not parse as a JSON array reads as an empty queue; no error is raised.
    return QJsonDocument::fromJson(text->toUtf8()).array();
}

void ChatOfflineQueue::writeItems(const QJsonArray& items)
{
    // A refused write throws before changed() is emitted, so listeners are told of an array that
    // was accepted.
    if (!m_preferences.setText(kQueueKey, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))))
        throw AppException(QString::fromUtf8("the offline queue could not be stored"));
    emit changed();
}

// The array is shared by all users of the device, so the sender has to match as well as the
// conversation. Items come back in the order in which they are to be sent.
QList<QJsonObject> ChatOfflineQueue::waitingItems(const QString& conversationId, const QString& senderId) const
{
    QList<QJsonObject> out;
    for (const QJsonValue& value : storedItems()) {
        const QJsonObject item = value.toObject();
        if (item.value(QString::fromUtf8("conversationId")).toString() == conversationId &&
            item.value(QString::fromUtf8("senderId")).toString() == senderId)
            out.append(item);
    }
    return out;
}

// Merges `values` into the stored item and leaves its other fields alone. When no item has the id,
// the array is written back as it was and changed() is still emitted.
void ChatOfflineQueue::updateItem(const QString& clientMessageId, const QJsonObject& values)
{
    QJsonArray items = storedItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        if (item.value(QString::fromUtf8("clientMessageId")).toString() != clientMessageId)
            continue;
        for (auto it = values.begin(); it != values.end(); ++it)
            item.insert(it.key(), it.value());
        items.replace(i, item);
    }
    writeItems(items);
}

QString ChatOfflineQueue::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QString::fromUtf8("/chat_outbox");
}

QueuedChatFile ChatOfflineQueue::keepFile(const QByteArray& bytes, const QString& fileName,
                                          const std::optional<QString>& mimeType)
{
    // a folder of its own per file: two files of one name never meet
    const QString own = folder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The copy is named by the last path component: "../a/b.pdf" becomes "b.pdf", and a name that
    // is empty or ends in a slash becomes "dosya". The item itself keeps `fileName` as given.
    const QString name = QFileInfo(fileName).fileName().isEmpty() ? QString::fromUtf8("dosya") : QFileInfo(fileName).fileName();
    QFile file(own + QLatin1Char('/') + name);
    if (!QDir().mkpath(own) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        QDir(own).removeRecursively();
        throw AppException(QString::fromUtf8("Dosya gönderilmek üzere saklanamadı"));
    }
    return QueuedChatFile{file.fileName(), fileName, mimeType, qint64(bytes.size())};
}

void ChatOfflineQueue::removeCopy(const QJsonObject& item)
{
    // A text message has a null localPath, which reads as empty here. For a file the whole folder
    // goes, since keepFile gave the copy a folder of its own.
    const QString path = item.value(QString::fromUtf8("localPath")).toString();
    // only the queue's own copies: an item names nothing else
    if (!path.isEmpty() && QFileInfo(path).absolutePath().startsWith(folder() + QLatin1Char('/')))
        QFileInfo(path).dir().removeRecursively();
}

OwnedTask<void> ChatOfflineQueue::queueMessage(QueuedChatMessage message)
{
    // The queue can be destroyed while the connection check is awaited, and even the logging
    // afterwards needs it alive.
    QPointer<ChatOfflineQueue> self(this);
    try {
        const QJsonObject queued = itemOf(message, FirmTime::now());
        QJsonArray items = storedItems();
        // one that was on its way goes before what its sender sent after it
        qsizetype at = items.size();
        // With ids 1000 and 3000 stored for this conversation and sender, a message sent at 2000
        // is inserted at index 1. An equal id does not count as later, and without `sentAt` the
        // item goes to the end.
        if (message.sentAt)
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QJsonObject item = items.at(i).toObject();
                if (item.value(QString::fromUtf8("conversationId")) == queued.value(QString::fromUtf8("conversationId")) &&
                    item.value(QString::fromUtf8("senderId")) == queued.value(QString::fromUtf8("senderId")) &&
                    item.value(QString::fromUtf8("id")).toString().toLongLong() > message.sentAt->toMSecsSinceEpoch()) {
                    at = i;
                    break;
                }
            }
        items.insert(at, queued);
        // Stored before the connection is checked, so the message is already kept if the check
        // fails or the queue goes away during it. A failed write is logged below and not passed to
        // the caller.
        writeItems(items);
        logDebug(QString::fromUtf8("Queued message for conversation: ") + message.conversationId);
        const bool online = co_await m_connectivity->hasInternetConnection();
        if (self && online)
            co_await self->flush();
    } catch (const std::exception& e) {
        if (self)
            logError(QString::fromUtf8("Error queueing message"), e);
    }
}

QJsonObject ChatOfflineQueue::itemOf(const QueuedChatMessage& message, const QDateTime& now)
{
    // The id and the timestamp come from the same instant, so the order by id in queueMessage
    // agrees with the time shown. JSON numbers are doubles, which is why the size is converted
    // here and tested for a whole number in sendItem.
    return QJsonObject{
        {QString::fromUtf8("id"), QString::number(message.sentAt.value_or(now).toMSecsSinceEpoch())},
        {QString::fromUtf8("conversationId"), message.conversationId},
        {QString::fromUtf8("content"), message.content},
        {QString::fromUtf8("fileUrl"), queueOrNull(message.fileUrl)},
        {QString::fromUtf8("fileName"), queueOrNull(message.fileName)},
        {QString::fromUtf8("fileSize"), message.fileSize ? QJsonValue(double(*message.fileSize)) : QJsonValue(QJsonValue::Null)},
        {QString::fromUtf8("fileMimeType"), queueOrNull(message.fileMimeType)},
        {QString::fromUtf8("thumbnailUrl"), queueOrNull(message.thumbnailUrl)},
        {QString::fromUtf8("messageType"), message.messageType},
        {QString::fromUtf8("timestamp"), queueTimestamp(message.sentAt.value_or(now))},
        {QString::fromUtf8("senderId"), message.senderId},
        {QString::fromUtf8("clientMessageId"), message.clientMessageId},
        {QString::fromUtf8("localPath"), queueOrNull(message.localPath)},
    };
}

OwnedTask<void> ChatOfflineQueue::processQueue()
{
    co_await flush();
}

OwnedTask<void> ChatOfflineQueue::flush()
{
    if (m_processing) {
        // what was queued meanwhile is not in the running pass: one more follows it
        logDebug(QString::fromUtf8("Queue processing already in progress"));
        m_flushAgain = true;
        co_return;
    }
    // However many calls arrive during a pass, one more pass serves them all. After a pass that
    // got no answer there is no repeat, since it would meet the same silence; the items wait for
    // the next trigger.
    do {
        m_flushAgain = false;
        co_await flushOnce();
    } while (m_flushAgain && !m_lastPassUnanswered);
}

OwnedTask<void> ChatOfflineQueue::flushOnce()
{
    QPointer<ChatOfflineQueue> self(this);
    // Set before the first suspension, so that a second flush cannot start a pass of its own and
    // send the same items twice. Each way out with the queue still alive has to clear it, or later
    // flushes would all return early.
    m_processing = true;
    m_lastPassUnanswered = false;
    try {
        const bool online = co_await m_connectivity->hasInternetConnection();
        if (!self)
            co_return;
        if (!online) {
            logDebug(QString::fromUtf8("Still offline, skipping queue processing"));
            m_processing = false;
            co_return;
        }
        // This pass works on the array as it is now. An item queued during the awaits below is not
        // in it and is served by the pass that its own flush asks for.
        const QJsonArray items = storedItems();
        if (items.isEmpty()) {
            m_processing = false;
            co_return;
        }
        logInfo(QString::fromUtf8("Processing %1 queued messages").arg(items.size()));
        // With nobody signed in this is empty, and the loop then keeps every item without trying
        // it.
        const QString user = m_chat.signedInUserId().value_or(QString());
        QList<QJsonObject> sent;
        int kept = 0;
        bool unanswered = false;
        for (const QJsonValue& value : items) {
            const QJsonObject item = value.toObject();
            // another user's message waits for its sender's own session; after
            // a send that got no answer the rest wait too, so they keep their order
            // and one whose conversation has a message on its way waits for it
            if (unanswered || user.isEmpty() || item.value(QString::fromUtf8("senderId")).toString() != user ||
                !m_chat.sendingItems(item.value(QString::fromUtf8("conversationId")).toString(), user).isEmpty()) {
                ++kept;
                continue;
            }
            try {
                co_await sendItem(item);
                if (!self)
                    co_return;
                // Collected here and taken out of the store in one write after the loop. Until
                // then the item is still stored, with the client id it was sent under.
                sent.append(item);
                removeCopy(item);
                logDebug(QString::fromUtf8("Successfully sent queued message: ") + item.value(QString::fromUtf8("id")).toString());
                emit itemSent(item.value(QString::fromUtf8("clientMessageId")).toString());
            } catch (const std::exception& e) {
                if (!self)
                    co_return;
                // a refusal is final: sent again it is refused again, on every flush
                if (dynamic_cast<const RefusalError*>(&e)) {
                    logWarning(QString::fromUtf8("Queued message refused by the backend, dropped: ") +
                               QString::fromUtf8(e.what()));
                    // Listed with the sent items so that the final write drops it too, but no
                    // itemSent is emitted for it.
                    sent.append(item);
                    removeCopy(item);
                    continue;
                }
                logError(QString::fromUtf8("Error sending queued message"), e);
                // ChatMessageQueued means that no server answered, and it stops the sending for
                // this pass. Another failure keeps its own item and lets the next one be tried.
                unanswered = dynamic_cast<const ChatMessageQueued*>(&e) != nullptr;
                ++kept;
            }
        }
        // what was queued meanwhile stays: only the sent (or refused) entries go
        QJsonArray remaining;
        // The store is read again because it may have changed during the awaits: if the pass began
        // with A and B, sent A, and C was queued meanwhile, B and C are written back. An address
        // that uploadItem stored for B survives for the same reason.
        for (const QJsonValue& value : storedItems()) {
            const QJsonObject item = value.toObject();
            if (std::none_of(sent.begin(), sent.end(), [&](const QJsonObject& s) { return sameQueueItem(s, item); }))
                remaining.append(item);
        }
        writeItems(remaining);
        m_lastPassUnanswered = unanswered;
        // `kept` also counts the items that were skipped without a try, such as those of another
        // user.
        if (kept > 0)
            logWarning(QString::fromUtf8("%1 messages failed to send, will retry later").arg(kept));
        else
            logInfo(QString::fromUtf8("All queued messages sent successfully"));
    } catch (const std::exception& e) {
        if (self)
            logError(QString::fromUtf8("Error processing queue"), e);
    }
    // Reached after a full pass and after a caught failure; the early returns above clear the flag
    // themselves.
    if (self)
        m_processing = false;
}

// A file that waits on the device goes up first; once it is up the item
// holds its address, so a send that finds no server does not upload again.
// The item as it is after the upload.
OwnedTask<QJsonObject> ChatOfflineQueue::uploadItem(QJsonObject item)
{
    const QString path = item.value(QString::fromUtf8("localPath")).toString();
    const QString clientId = item.value(QString::fromUtf8("clientMessageId")).toString();
    QFile file(path);
    // A copy that cannot be opened is raised as a refusal, so flushOnce drops the item instead of
    // trying it again on every flush.
    if (!file.open(QIODevice::ReadOnly))
        throw RefusalError(QString::fromUtf8("Gönderilecek dosya cihazda bulunamadı"));
    const QByteArray bytes = file.readAll();
    file.close();
    const QJsonValue mimeValue = item.value(QString::fromUtf8("fileMimeType"));
    const std::optional<QString> mime =
        mimeValue.isString() ? std::optional<QString>(mimeValue.toString()) : std::nullopt;
    const QString conversation = item.value(QString::fromUtf8("conversationId")).toString();
    const QString name = item.value(QString::fromUtf8("fileName")).toString();
    ChatFile uploaded;
    try {
        // every argument named: temporaries inside a co_await are not safe with this compiler
        uploaded = co_await m_chat.uploadQueuedFile(conversation, bytes, name, mime, clientId);
    } catch (const ChatUploadUnanswered& e) {
        // Translated into the type that flushOnce takes for "no answer": the item and its copy
        // stay and the rest of the pass waits.
        throw ChatMessageQueued(e.message());
    } catch (const RefusalError&) {
        // Has to come before the general handler, which would wrap the refusal in a second one.
        throw;
    } catch (const std::exception& e) {
        // the server answered and took it not: it never will
        throw RefusalError(userTextOf(e));
    }
    const QJsonObject values{{QString::fromUtf8("fileUrl"), uploaded.fileUrl},
                             {QString::fromUtf8("fileName"), uploaded.fileName},
                             {QString::fromUtf8("fileSize"), double(uploaded.fileSize)},
                             {QString::fromUtf8("fileMimeType"), uploaded.fileMimeType},
                             {QString::fromUtf8("thumbnailUrl"), uploaded.thumbnailUrl ? QJsonValue(*uploaded.thumbnailUrl)
                                                                                      : QJsonValue(QJsonValue::Null)}};
    // Stored before the message is sent: once fileUrl is a text, sendItem skips the upload on the
    // next pass. updateItem changes the store alone, so the loop below gives the caller's item the
    // same values.
    updateItem(clientId, values);
    for (auto it = values.begin(); it != values.end(); ++it)
        item.insert(it.key(), it.value());
    co_return item;
}

// Sends one item as a file or as text, depending on whether it has a file address. Returning
// normally makes flushOnce remove the item, so a failed send must leave here as an exception.
OwnedTask<void> ChatOfflineQueue::sendItem(QJsonObject item)
{
    const QJsonValue conversation = item.value(QString::fromUtf8("conversationId"));
    if (!conversation.isString())
        throw AppException(QString::fromUtf8("conversationId of a queued message is not a text"));
    // The client id stored with the message goes along on each attempt, so a repeated send carries
    // the same id as the first.
    const QString clientId = item.value(QString::fromUtf8("clientMessageId")).toString();
    // A file item without an address is uploaded first and replaced by its updated form. An item
    // that already has one goes straight on, and a text item has neither field set.
    if (!item.value(QString::fromUtf8("fileUrl")).isString() && item.value(QString::fromUtf8("localPath")).isString())
        item = co_await uploadItem(item);
    const QJsonValue fileUrl = item.value(QString::fromUtf8("fileUrl"));
    if (fileUrl.isString()) {
        const QJsonValue name = item.value(QString::fromUtf8("fileName"));
        const QJsonValue mime = item.value(QString::fromUtf8("fileMimeType"));
        const QJsonValue size = item.value(QString::fromUtf8("fileSize"));
        // The size must be a whole number: 12.5 becomes 12 as an integer, which differs from 12.5,
        // so it is rejected rather than cut.
        if (!name.isString() || !mime.isString() || !size.isDouble() || size.toDouble() != double(qint64(size.toDouble())))
            throw AppException(QString::fromUtf8("a queued file message has values of the wrong kind"));
        ChatFileMessage message;
        message.conversationId = conversation.toString();
        message.fileUrl = fileUrl.toString();
        message.fileName = name.toString();
        message.fileSize = qint64(size.toDouble());
        message.fileMimeType = mime.toString();
        const QJsonValue type = item.value(QString::fromUtf8("messageType"));
        message.messageType = type.isString() ? type.toString() : QString::fromUtf8("text");
        const QJsonValue thumbnail = item.value(QString::fromUtf8("thumbnailUrl"));
        if (thumbnail.isString())
            message.thumbnailUrl = thumbnail.toString();
        co_await m_chat.sendQueuedFile(std::move(message), clientId);
        co_return;
    }
    // Items with a file address have returned above, so what is left here is sent by its content
    // alone.
    const QJsonValue content = item.value(QString::fromUtf8("content"));
    if (content.isString())
        co_await m_chat.sendQueuedText(content.toString(), conversation.toString(), clientId);
}
