/*
 * Checks chat files against one table of kinds, picks them through replaceable pickers and uploads
 * them as base64 through the chat-operations edge function. The photo, video and PDF uploads each
 * obtain a path and meet in uploadFile, while a recording comes in as bytes through
 * uploadFileFromBytes. Both check first and then go through upload to uploadBytes, which builds
 * the request and turns the reply into a ChatFile. Failures leave as exceptions carrying the text
 * to show. When no answer came, upload first hands the bytes to the offline queue's store and
 * throws ChatUploadUnanswered with what was kept.
 */
#include "services/chat/chat_storage_service.h"

#include "platform/core/media_picker.h"
#include "services/chat/chat_offline_queue.h"
#include "services/edge_function_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

// One kind of chat file with everything that decides whether a file of that kind is accepted.
// Extensions and MIME types must be written in lower case, because input is lowered before an
// exact comparison.
struct ChatKindRule {
    ChatFileType kind;
    QStringList extensions;
    QStringList mimeTypes;
    // The largest accepted size in bytes, itself still allowed.
    qint64 limit;
    // UTF-8 literals, turned into a QString only when a check fails.
    const char* tooLarge;
    const char* wrongFormat;
};

// In the order the kinds are tried.
const QList<ChatKindRule>& chatFileRules()
{
    // Built once on the first call and kept until the program ends, so the references chatFileRule
    // hands out stay valid.
    static const QList<ChatKindRule> list{
        {ChatFileType::image,
         {"jpg", "jpeg", "png", "gif", "webp"},
         {"image/jpeg", "image/jpg", "image/png", "image/gif", "image/webp"},
         ChatFileValidator::kImageLimit,
         "Fotoğraf boyutu çok büyük. Maksimum 10MB olmalıdır.",
         "Geçersiz fotoğraf formatı"},
        {ChatFileType::video,
         {"mp4", "mov", "webm"},
         {"video/mp4", "video/mov", "video/webm"},
         ChatFileValidator::kVideoLimit,
         "Video boyutu çok büyük. Maksimum 50MB olmalıdır.",
         "Geçersiz video formatı"},
        {ChatFileType::file,
         {"pdf"},
         {"application/pdf"},
         ChatFileValidator::kPdfLimit,
         "PDF boyutu çok büyük. Maksimum 20MB olmalıdır.",
         "Geçersiz PDF formatı"},
        {ChatFileType::audio,
         {"m4a", "mp3", "aac"},
         {"audio/mp4", "audio/m4a", "audio/mpeg", "audio/aac"},
         ChatFileValidator::kAudioLimit,
         "Ses dosyası boyutu çok büyük. Maksimum 10MB olmalıdır.",
         "Geçersiz ses formatı"},
    };
    return list;
}

// The rule of a kind. A kind without an entry falls back to the first one, the image rule, so a
// new kind needs its own row to get its own limits and texts.
const ChatKindRule& chatFileRule(ChatFileType kind)
{
    for (const ChatKindRule& rule : chatFileRules())
        if (rule.kind == kind)
            return rule;
    return chatFileRules().front();
}

const QString kChatUnsupported =
    QString::fromUtf8("Desteklenmeyen dosya türü. Sadece fotoğraf, video, PDF ve ses dosyaları yüklenebilir.");
// The type each recording is checked and sent with, whatever its file name says. It has to stay in
// the audio rule's MIME list, or validateFileBytes would refuse every recording.
const QString kChatRecordingMime = QString::fromUtf8("audio/m4a");

} // namespace

// The lower-case text after the last dot: "Trip.Final.JPG" gives "jpg". Without a dot the whole
// string is taken, so a bare "PDF" gives "pdf"; a trailing dot gives an empty string.
QString ChatFileValidator::extensionOf(const QString& pathOrName)
{
    const qsizetype dot = pathOrName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? pathOrName : pathOrName.mid(dot + 1)).toLower();
}

// Splits at the forward slash only, the separator Qt uses in its own paths on every platform.
QString ChatFileValidator::fileNameOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

std::optional<QString> ChatFileValidator::getMimeTypeFromExtension(const QString& pathOrName)
{
    // Each type here must also stand in the MIME list of the rule that has the extension, since
    // uploadFile passes the result to validateFile, which compares the two. A new extension
    // therefore needs an entry in both tables.
    static const QHash<QString, QString> table{
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},   {"gif", "image/gif"},
        {"webp", "image/webp"}, {"mp4", "video/mp4"},  {"mov", "video/mov"},   {"webm", "video/webm"},
        {"pdf", "application/pdf"}, {"m4a", "audio/m4a"}, {"mp3", "audio/mpeg"}, {"aac", "audio/aac"},
    };
    const auto found = table.find(extensionOf(pathOrName));
    if (found == table.end())
        return std::nullopt;
    return *found;
}

// Tries the extension against all kinds before it looks at the MIME type, so "jpg" with
// "audio/mpeg" is an image. The MIME type decides only when no rule knows the extension. The
// extension must arrive in lower case, as extensionOf gives it.
std::optional<ChatFileType> ChatFileValidator::fileType(const QString& extension, const std::optional<QString>& mimeType)
{
    for (const ChatKindRule& rule : chatFileRules())
        if (rule.extensions.contains(extension))
            return rule.kind;
    if (mimeType) {
        const QString lower = mimeType->toLower();
        for (const ChatKindRule& rule : chatFileRules())
            if (rule.mimeTypes.contains(lower))
                return rule.kind;
    }
    return std::nullopt;
}

// Gives the text to show, or nothing when the type fits; the other checks answer the same way.
// Letter case is ignored, but parameters are not cut off, so "audio/mp4; codecs=x" does not match.
std::optional<QString> ChatFileValidator::validateMimeType(const QString& mimeType, ChatFileType kind)
{
    const ChatKindRule& rule = chatFileRule(kind);
    if (rule.mimeTypes.contains(mimeType.toLower()))
        return std::nullopt;
    return QString::fromUtf8(rule.wrongFormat);
}

std::optional<QString> ChatFileValidator::checkSize(qint64 size, ChatFileType kind)
{
    const ChatKindRule& rule = chatFileRule(kind);
    if (size > rule.limit)
        return QString::fromUtf8(rule.tooLarge);
    return std::nullopt;
}

// The first problem found wins, running from the cheap checks to the one that needs the photo
// itself. The kind must be settled before the size, because each kind has its own limit and its
// own text.
std::optional<QString> ChatFileValidator::validateFile(const QString& path, const std::optional<QString>& mimeType)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QString::fromUtf8("Dosya bulunamadı");
    const std::optional<ChatFileType> kind = fileType(extensionOf(path), mimeType);
    if (!kind)
        return kChatUnsupported;
    // An empty file would pass checkSize, which knows only an upper limit.
    if (info.size() == 0)
        return QString::fromUtf8("Seçilen dosya boş.");
    if (std::optional<QString> tooLarge = checkSize(info.size(), *kind))
        return tooLarge;
    // Matters when the caller's type and the extension disagree: the extension "png" with
    // "image/jpeg" passes, as both belong to images, but "png" with "video/mp4" gets the
    // wrong-format text for photos.
    if (mimeType)
        if (std::optional<QString> wrong = validateMimeType(*mimeType, *kind))
            return wrong;
    // a photo must open for whoever receives it
    if (*kind == ChatFileType::image)
        return photoProblem(path);
    return std::nullopt;
}

// The check for recordings. A name with an unknown extension counts as audio through the fixed
// MIME type, while a known extension still goes first: "note.mp3" passes, but "note.mp4" counts as
// video, and the last check answers with the video format text.
std::optional<QString> ChatFileValidator::validateFileBytes(const QByteArray& bytes, const QString& fileName)
{
    const std::optional<ChatFileType> kind = fileType(extensionOf(fileName), kChatRecordingMime);
    if (!kind)
        return kChatUnsupported;
    if (bytes.isEmpty())
        return QString::fromUtf8("Ses kaydı boş.");
    if (std::optional<QString> tooLarge = checkSize(bytes.size(), *kind))
        return tooLarge;
    return validateMimeType(kChatRecordingMime, *kind);
}

QString ChatFileValidator::formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QString::fromUtf8(" B");
    if (bytes >= 1'048'576)
        return QString::number(double(bytes) / 1'048'576.0, 'f', 1) + QString::fromUtf8(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QString::fromUtf8(" KB");
}

// Unlike fileType this cannot fail and ignores the MIME type: a PDF and any name with an unknown
// extension both become file.
ChatFileType ChatFileValidator::uploadKind(const QString& fileName)
{
    const QString extension = extensionOf(fileName);
    for (ChatFileType kind : {ChatFileType::image, ChatFileType::video, ChatFileType::audio})
        if (chatFileRule(kind).extensions.contains(extension))
            return kind;
    return ChatFileType::file;
}

// Builds a local name from the message id and the type's extension; none for an unknown type. For
// example "m-42" with "image/png" gives "chat_m-42.png".
std::optional<QString> ChatFileValidator::downloadFileName(const QString& messageId, const QString& mimeType)
{
    static const QHash<QString, QString> extensions{
        {"image/jpeg", "jpg"}, {"image/jpg", "jpg"},   {"image/png", "png"},     {"image/gif", "gif"},
        {"image/webp", "webp"}, {"video/mp4", "mp4"},  {"video/mov", "mov"},     {"video/quicktime", "mov"},
        {"video/webm", "webm"}, {"application/pdf", "pdf"}, {"audio/mp4", "m4a"}, {"audio/m4a", "m4a"},
        {"audio/mpeg", "mp3"}, {"audio/aac", "aac"},
    };
    // Cuts off parameters, so "audio/mp4; codecs=x" is looked up as "audio/mp4".
    const QString type = mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    const auto found = extensions.find(type);
    if (found == extensions.end())
        return std::nullopt;
    QString id;
    // Keeps ASCII letters, digits, hyphen and underscore, so separators and dots cannot get into
    // the name: "a/../b1" becomes "ab1". The test against 128 is needed because isLetterOrNumber
    // also accepts letters of other scripts.
    for (const QChar c : messageId)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            id.append(c);
    if (id.isEmpty())
        id = QString::fromUtf8("dosya");
    return QString::fromUtf8("chat_") + id + QLatin1Char('.') + *found;
}

// --- uploads ---------------------------------------------------------------

namespace {

QCoro::Task<std::optional<QString>> pickImageWithPlatform(ChatFilePickers::ImageRequest request)
{
    // a phone's picker hands over the photo already within the asked size;
    // a file picked on a desktop is scaled down into a copy of the same name
    const std::optional<PickedMedia> picked = co_await MediaPicker::shared().pickImageWithin(
        request.source == ChatFilePickers::ImageSource::camera,
        ImageLimits{request.maxWidth, request.maxHeight, request.imageQuality});
    co_return picked ? std::optional<QString>(picked->path) : std::nullopt;
}

QCoro::Task<std::optional<QString>> pickVideoWithPlatform(int maxDurationSeconds)
{
    const std::optional<PickedMedia> picked = co_await MediaPicker::shared().pickVideoWithin(false, maxDurationSeconds);
    co_return picked ? std::optional<QString>(picked->path) : std::nullopt;
}

// A field the reply must have: absent, null or of another type all throw, with the key in the
// text. An empty string is let through.
QString replyText(const QJsonObject& reply, const char* key)
{
    const QJsonValue v = reply.value(QLatin1String(key));
    if (!v.isString())
        throw AppException(QString::fromUtf8("Dosya yanıtında %1 eksik").arg(QLatin1String(key)));
    return v.toString();
}

// Absent and null both mean no value; a value of another type still throws instead of being
// dropped.
std::optional<QString> replyOptionalText(const QJsonObject& reply, const char* key)
{
    const QJsonValue v = reply.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw AppException(QString::fromUtf8("Dosya yanıtında %1 geçersiz").arg(QLatin1String(key)));
    return v.toString();
}

} // namespace

// Fills in the platform's photo and video pickers where the caller gave none. pickFile gets no
// default, so without one uploadPdf ends with its "not selected" failure.
ChatStorageService::ChatStorageService(EdgeFunctionService& functions, ChatFilePickers pickers)
    : m_functions(functions), m_pickers(std::move(pickers))
{
    if (!m_pickers.pickImage)
        m_pickers.pickImage = pickImageWithPlatform;
    if (!m_pickers.pickVideo)
        m_pickers.pickVideo = pickVideoWithPlatform;
}

QCoro::Task<ChatFile> ChatStorageService::uploadPhoto(QString conversationId, ChatFilePickers::ImageSource source)
{
    try {
        ChatFilePickers::ImageRequest request;
        request.source = source;
        const std::optional<QString> path = co_await m_pickers.pickImage(request);
        // Leaving the picker without a choice reaches the caller as an exception too, like every
        // other failure of the upload.
        if (!path)
            throw AppException(QString::fromUtf8("Fotoğraf seçilmedi"));
        // Tidies up the picked photo when the block is left, after success and failure alike. It
        // must be declared before the upload is awaited: it then lives in the coroutine's frame
        // until uploadFile has ended. A queued retry does not need the path, since upload keeps
        // the bytes.
        struct RemoveCopy {
            QString path;
            ~RemoveCopy() { MediaPicker::removeBoundCopy(path); }
        } removeCopy{*path};
        co_return co_await uploadFile(conversationId, *path);
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error uploading photo"), e);
        // Rethrows the same object, so a ChatUploadUnanswered keeps its type and its kept file on
        // the way up. uploadFile has logged the failure already by then; this entry adds which
        // road it came by.
        throw;
    }
}

QCoro::Task<ChatFile> ChatStorageService::uploadVideo(QString conversationId)
{
    try {
        // The length limit is left to the picker; validateFile looks at type and size, not at
        // duration.
        const std::optional<QString> path = co_await m_pickers.pickVideo(kMaxVideoSeconds);
        if (!path)
            throw AppException(QString::fromUtf8("Video seçilmedi"));
        co_return co_await uploadFile(conversationId, *path);
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error uploading video"), e);
        throw;
    }
}

QCoro::Task<ChatFile> ChatStorageService::uploadPdf(QString conversationId)
{
    try {
        std::optional<QString> path;
        QStringList extensions;
        extensions.append(QString::fromUtf8("pdf"));
        if (m_pickers.pickFile)
            path = co_await m_pickers.pickFile(extensions);
        if (!path)
            throw AppException(QString::fromUtf8("PDF dosyası seçilmedi"));
        co_return co_await uploadFile(conversationId, *path);
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error uploading PDF"), e);
        throw;
    }
}

QCoro::Task<ChatFile> ChatStorageService::uploadFile(QString conversationId, QString path)
{
    try {
        // None for an unknown extension, which validateFile then refuses as unsupported. Whatever
        // gets past the check therefore has a MIME type.
        const std::optional<QString> mimeType = ChatFileValidator::getMimeTypeFromExtension(path);
        if (const std::optional<QString> problem = ChatFileValidator::validateFile(path, mimeType))
            throw AppException(*problem);
        QFile file(path);
        // The file can vanish or be unreadable even though the check just found it, hence the same
        // "not found" text once more.
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QString::fromUtf8("Dosya bulunamadı"));
        const QByteArray bytes = file.readAll();
        const QString fileName = ChatFileValidator::fileNameOf(path);
        logDebug(QString::fromUtf8("Uploading file: %1 (%2)").arg(fileName, ChatFileValidator::formatFileSize(bytes.size())));
        co_return co_await upload(conversationId, bytes, fileName, mimeType);
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error uploading file"), e);
        throw;
    }
}

QCoro::Task<ChatFile> ChatStorageService::uploadFileFromBytes(QByteArray bytes, QString conversationId, QString fileName)
{
    try {
        if (const std::optional<QString> problem = ChatFileValidator::validateFileBytes(bytes, fileName))
            throw AppException(*problem);
        logDebug(QString::fromUtf8("Uploading file from bytes: %1 (%2)")
                     .arg(fileName, ChatFileValidator::formatFileSize(bytes.size())));
        co_return co_await upload(conversationId, bytes, fileName, kChatRecordingMime);
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error uploading file from bytes"), e);
        throw;
    }
}

// Wraps uploadBytes for files sent straight from the screen. Only the unanswered case is handled
// here; an error the backend did give passes through, and nothing is kept for it.
QCoro::Task<ChatFile> ChatStorageService::upload(QString conversationId, QByteArray bytes, QString fileName,
                                                 std::optional<QString> mimeType)
{
    // A fresh id for each call, in the plain form of 36 characters without braces.
    const QString messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        co_return co_await uploadBytes(m_functions, conversationId, bytes, fileName, mimeType, messageId);
    } catch (const ChatUploadUnanswered& e) {
        // Replaces the exception with one that also carries the kept file, so the caller can put
        // it in the queue. C++ allows no co_await inside a handler, so this step has to stay a
        // plain call.
        logError(QString::fromUtf8("Error uploading file: ") + e.message());
        // the checked file waits on the device for the queue to send it
        throw ChatUploadUnanswered(e.message(), ChatOfflineQueue::keepFile(bytes, fileName, mimeType));
    }
}

// Sends one file and reads the reply strictly. It checks neither size nor type, so callers must
// have done that. Service and message id come in as arguments, which lets a caller reuse an id for
// a repeated send.
QCoro::Task<ChatFile> ChatStorageService::uploadBytes(EdgeFunctionService& functions, QString conversationId,
                                                      QByteArray bytes, QString fileName,
                                                      std::optional<QString> mimeType, QString messageId)
{
    const ChatFileType kind = ChatFileValidator::uploadKind(fileName);
    QJsonObject data;
    data.insert(QString::fromUtf8("conversationId"), conversationId);
    // Base64 turns every 3 bytes into 4 characters, so 3,000,000 bytes travel as 4,000,000, held
    // in memory beside the original bytes.
    data.insert(QString::fromUtf8("fileBase64"), QString::fromLatin1(bytes.toBase64()));
    data.insert(QString::fromUtf8("fileName"), fileName);
    // The key is sent even without a type, then as an explicit JSON null.
    data.insert(QString::fromUtf8("mimeType"), mimeType ? QJsonValue(*mimeType) : QJsonValue(QJsonValue::Null));
    data.insert(QString::fromUtf8("messageId"), messageId);
    QJsonObject body;
    body.insert(QString::fromUtf8("action"), QString::fromUtf8("uploadChatFile"));
    body.insert(QString::fromUtf8("data"), data);
    const QJsonObject reply = co_await functions.callFunction(QString::fromUtf8("chat-operations"), body);
    if (reply.contains(QString::fromUtf8("error"))) {
        const QJsonValue error = reply.value(QString::fromUtf8("error"));
        const QString text = error.isString() ? error.toString() : error.toVariant().toString();
        // Must come before the general error: no answer means the file may be queued and sent
        // again, while an error the backend answered with is final. It is not logged here because
        // upload does that.
        if (EdgeFunctionService::isNoAnswerResult(reply))
            throw ChatUploadUnanswered(text);
        Logger::error(QString::fromUtf8("ChatStorageService - Error uploading file: ") + text);
        throw AppException(text);
    }
    const QJsonValue ok = reply.value(QString::fromUtf8("success"));
    // Only a JSON true counts; a missing value, 1 or the text "true" is a failure.
    if (!ok.isBool() || !ok.toBool())
        throw AppException(QString::fromUtf8("Dosya yüklenirken bir hata oluştu"));
    ChatFile file;
    file.fileUrl = replyText(reply, "fileUrl");
    file.thumbnailUrl = replyOptionalText(reply, "thumbnailUrl");
    file.fileName = replyText(reply, "fileName");
    const QJsonValue size = reply.value(QString::fromUtf8("fileSize"));
    // JSON numbers are doubles, so the cast there and back finds fractions: 2048 comes back equal,
    // 2048.5 comes back as 2048 and is refused.
    if (!size.isDouble() || size.toDouble() != double(qint64(size.toDouble())))
        throw AppException(QString::fromUtf8("Dosya yanıtında fileSize eksik"));
    file.fileSize = qint64(size.toDouble());
    file.fileMimeType = replyText(reply, "fileMimeType");
    file.messageId = replyOptionalText(reply, "messageId");
    // Taken from the name that was sent, not from the name or type in the reply.
    file.fileType = kind;
    co_return file;
}
