#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class ChatService;
class ChatStorageService;

// What a file option of a conversation picks and sends, by its label
// ("Galeri", "Kamera", "Video", "PDF").
struct ChatFileChoice {
    enum class Source { gallery, camera, video, pdf } source;
    QString failure; // the message before the reason of a failed pick or upload
    QString type;    // the message's type
};

ChatFileChoice chatFileChoice(const QString& label);

// Where a file's sending stands, for the screen while it is there.
struct ChatFileSending {
    bool uploaded = false;
    std::function<void()> onUploaded;
};

// The pick, the upload and the message, of nothing a screen owns: a file
// uploaded is also sent when the screen is left meanwhile; one that found no
// server waits in the queue (ChatMessageQueued).
QCoro::Task<void> pickUploadAndSend(ChatStorageService* storage, ChatService* chat, QString conversation,
                                    ChatFileChoice choice, std::shared_ptr<ChatFileSending> sending);

// The voice message read, uploaded, sent and its recording removed, also
// when the screen is left meanwhile; queued, the queue keeps a copy and the
// recording goes as well.
QCoro::Task<void> uploadAndSendVoice(ChatStorageService* storage, ChatService* chat, QString conversation, QString path);
