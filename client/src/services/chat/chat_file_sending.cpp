/*
 * Carries a picked file or a voice recording through upload and message, with the offline queue as
 * the way out when no server answers. Both public coroutines start the upload, pass its task to
 * uploadedOrQueued and send a message built from the resulting ChatFile. When the file is queued
 * instead, ChatMessageQueued leaves the coroutine, so the direct send is skipped. Strings are
 * taken by value because the coroutines go on after their caller's arguments are gone.
 */
#include "services/chat/chat_file_sending.h"

#include "services/chat/chat_service.h"
#include "services/chat/chat_storage_service.h"
#include "utils/app_exception.h"

#include <QDateTime>
#include <QFile>

ChatFileChoice chatFileChoice(const QString& label)
{
    using Source = ChatFileChoice::Source;
    if (label == QLatin1String("Galeri"))
        return {Source::gallery, QStringLiteral("Fotoğraf yüklenemedi: "), QStringLiteral("image")};
    if (label == QLatin1String("Kamera"))
        return {Source::camera, QStringLiteral("Fotoğraf çekilemedi: "), QStringLiteral("image")};
    if (label == QLatin1String("Video"))
        return {Source::video, QStringLiteral("Video yüklenemedi: "), QStringLiteral("video")};
    // There is no result for an unknown label: whatever is not matched above is treated as a PDF.
    return {Source::pdf, QStringLiteral("PDF yüklenemedi: "), QStringLiteral("file")};
}

namespace {

// The uploaded file; when no server answered, the checked file goes into the
// offline queue as a message of its type instead (ChatMessageQueued).
QCoro::Task<ChatFile> uploadedOrQueued(QCoro::Task<ChatFile> upload, ChatService* chat, QString conversation,
                                       QString messageType)
{
    // C++ allows no co_await inside a catch handler, so the handler copies the file and the reason
    // out and the queueing follows after it.
    std::optional<QueuedChatFile> waiting;
    QString reason;
    try {
        co_return co_await std::move(upload);
    } catch (const ChatUploadUnanswered& e) {
        // Without a checked file there is nothing to queue, so the failure goes on to the caller
        // unchanged.
        if (!e.file())
            throw;
        waiting = *e.file();
        reason = e.message();
    }
    co_await chat->queueFile(conversation, *waiting, messageType);
    throw ChatMessageQueued(reason);
}

QCoro::Task<ChatFile> pickAndUpload(ChatStorageService* storage, QString conversation, ChatFileChoice::Source source)
{
    switch (source) {
    case ChatFileChoice::Source::gallery:
        co_return co_await storage->uploadPhoto(conversation, ChatFilePickers::ImageSource::gallery);
    case ChatFileChoice::Source::camera:
        co_return co_await storage->uploadPhoto(conversation, ChatFilePickers::ImageSource::camera);
    case ChatFileChoice::Source::video:
        co_return co_await storage->uploadVideo(conversation);
    case ChatFileChoice::Source::pdf:
        break;
    }
    co_return co_await storage->uploadPdf(conversation);
}

} // namespace

QCoro::Task<void> pickUploadAndSend(ChatStorageService* storage, ChatService* chat, QString conversation,
                                    ChatFileChoice choice, std::shared_ptr<ChatFileSending> sending)
{
    // A failure of the pick or upload stays in the task until uploadedOrQueued awaits it inside
    // its try, which is where it is sorted.
    auto upload = pickAndUpload(storage, conversation, choice.source);
    const ChatFile file = co_await uploadedOrQueued(std::move(upload), chat, conversation, choice.type);
    // Set before the callback runs, so the callback already sees it. The shared pointer keeps this
    // state alive through the awaits, and a failure after this point belongs to the message, not
    // the upload.
    sending->uploaded = true;
    if (sending->onUploaded)
        sending->onUploaded();
    // Named, not braced inside the co_await: GCC 12 destroys such a
    // temporary twice, which frees the strings it shares.
    const ChatFileMessage message{conversation, file.fileUrl, file.fileName, file.fileSize, file.fileMimeType,
                                  choice.type, file.thumbnailUrl};
    co_await chat->sendFileMessage(message);
}

QCoro::Task<void> uploadAndSendVoice(ChatStorageService* storage, ChatService* chat, QString conversation, QString path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Ses kaydı okunamadı"));
    const QByteArray bytes = f.readAll();
    f.close();
    const QString name = QStringLiteral("voice_%1.m4a").arg(QDateTime::currentMSecsSinceEpoch());
    const QString audio = QStringLiteral("audio");
    try {
        auto upload = storage->uploadFileFromBytes(bytes, conversation, name);
        const ChatFile file = co_await uploadedOrQueued(std::move(upload), chat, conversation, audio);
        const ChatFileMessage message{conversation, file.fileUrl, file.fileName, file.fileSize, file.fileMimeType,
                                      audio, std::nullopt};
        co_await chat->sendFileMessage(message); // named: see pickUploadAndSend
    } catch (const ChatMessageQueued&) {
        // The queue has its own copy by now, so the recording can go. Other failures do not pass
        // here and leave it at `path`.
        QFile::remove(path);
        throw;
    }
    // A recording that is already gone is no failure; one that exists and cannot be removed is,
    // although its message has been sent.
    if (QFile::exists(path) && !QFile::remove(path))
        throw AppException(QStringLiteral("Ses kaydı silinemedi"));
}
