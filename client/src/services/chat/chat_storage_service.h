#pragma once

#include "enums/chat_enums.h"
#include "models/chat_file.h"
#include "services/core/base_service.h"
#include "utils/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class EdgeFunctionService;

// The checks a chat file passes before it is uploaded: kind by extension (or
// MIME type), size limit of the kind, accepted MIME types.
class ChatFileValidator {
public:
    static constexpr qint64 kImageLimit = 10'485'760;
    static constexpr qint64 kVideoLimit = 52'428'800;
    static constexpr qint64 kPdfLimit = 20'971'520;
    static constexpr qint64 kAudioLimit = 10'485'760;

    // A message, or none when the file may be uploaded.
    static std::optional<QString> validateFile(const QString& path, const std::optional<QString>& mimeType);
    // Recorded voice: always taken as audio/m4a.
    static std::optional<QString> validateFileBytes(const QByteArray& bytes, const QString& fileName);
    static std::optional<QString> getMimeTypeFromExtension(const QString& pathOrName);
    static QString formatFileSize(qint64 bytes);

    // The text after the last "." in lower case (all of it without a ".").
    static QString extensionOf(const QString& pathOrName);
    // The text after the last "/" (all of it without one).
    static QString fileNameOf(const QString& path);
    static std::optional<ChatFileType> fileType(const QString& extension, const std::optional<QString>& mimeType);
    static std::optional<QString> validateMimeType(const QString& mimeType, ChatFileType kind);
    // The kind an upload is sent as, from its name: image, video, audio, else file.
    static ChatFileType uploadKind(const QString& fileName);

    // The name a downloaded chat file is saved under before it is opened:
    // "chat_", the message id cleaned to letters, digits, "-" and "_", and
    // the extension of its content type. None for a type that is not one of
    // the chat's documents and media: such a file is never opened.
    static std::optional<QString> downloadFileName(const QString& messageId, const QString& mimeType);

private:
    static std::optional<QString> checkSize(qint64 size, ChatFileType kind);
};

// Where the picked files come from; the desktop layer gives dialogs, tests
// their own files. None: nothing is picked.
struct ChatFilePickers {
    enum class ImageSource { camera, gallery };
    struct ImageRequest {
        ImageSource source = ImageSource::gallery;
        int maxWidth = 1920;
        int maxHeight = 1080;
        int imageQuality = 85;
        bool preferRearCamera = true;
    };
    std::function<QCoro::Task<std::optional<QString>>(ImageRequest)> pickImage;
    std::function<QCoro::Task<std::optional<QString>>(int maxDurationSeconds)> pickVideo;
    // a single file of the given extensions
    std::function<QCoro::Task<std::optional<QString>>(QStringList extensions)> pickFile;
};

// A file kept on the device for a later upload (the offline queue's own copy).
struct QueuedChatFile {
    QString localPath;
    QString fileName;
    std::optional<QString> mimeType;
    qint64 fileSize = 0;
};

// An upload that got no answer (no server, a time-out, a 5xx): the file was
// checked and is kept for the offline queue in `file`. Its message is what
// the user reads of the failure.
class ChatUploadUnanswered : public AppException {
public:
    ChatUploadUnanswered(QString message, std::optional<QueuedChatFile> file = std::nullopt)
        : AppException(std::move(message)), m_file(std::move(file))
    {
    }
    const std::optional<QueuedChatFile>& file() const { return m_file; }

private:
    std::optional<QueuedChatFile> m_file;
};

// Picks a photo, a video or a PDF for a conversation, checks it and uploads
// it through chat-operations uploadChatFile; voice recordings come as bytes.
// Every failure reaches the caller as an exception carrying the text to show.
class ChatStorageService : public BaseService {
public:
    explicit ChatStorageService(EdgeFunctionService& functions, ChatFilePickers pickers = {});

    QCoro::Task<ChatFile> uploadPhoto(QString conversationId, ChatFilePickers::ImageSource source);
    QCoro::Task<ChatFile> uploadVideo(QString conversationId);
    QCoro::Task<ChatFile> uploadPdf(QString conversationId);
    QCoro::Task<ChatFile> uploadFileFromBytes(QByteArray bytes, QString conversationId, QString fileName);

    // The upload of a file on disk (what the pickers hand over).
    QCoro::Task<ChatFile> uploadFile(QString conversationId, QString path);

    // The uploadChatFile request itself; a reply that says no throws its
    // words, none at all throws ChatUploadUnanswered (without a file).
    static QCoro::Task<ChatFile> uploadBytes(EdgeFunctionService& functions, QString conversationId, QByteArray bytes,
                                             QString fileName, std::optional<QString> mimeType, QString messageId);

    static constexpr int kMaxVideoSeconds = 600;

private:
    QCoro::Task<ChatFile> upload(QString conversationId, QByteArray bytes, QString fileName,
                                 std::optional<QString> mimeType);

    EdgeFunctionService& m_functions;
    ChatFilePickers m_pickers;
};
