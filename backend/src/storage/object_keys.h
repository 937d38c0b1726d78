#pragma once

#include "http/api_error.h"

#include <QString>

namespace backend::storage {

// A refusal of the storage interface. Its reply has the storage service's
// shape: {statusCode, code, error, message}; code is the service's error
// code (NoSuchKey, NoSuchBucket, ...), by which its clients tell failures
// apart. Without one it follows from the error.
class StorageError : public ApiError {
public:
    StorageError(int status, QString error, QString message, QString code = {});
    HttpReply reply() const;
    const QString& storageCode() const { return m_storageCode; }

private:
    QString m_storageCode;
};

// An object key is a relative path of non-empty segments inside its bucket:
// no leading "/", no "." or ".." segment, no backslash, no control character,
// at most 1024 bytes. Throws StorageError (400 InvalidKey) otherwise.
void checkObjectKey(const QString& key);
// A listing prefix: empty, or a key with an optional trailing "/".
void checkPrefix(const QString& prefix);
// Bucket names as the migrations create them: lower-case letters, digits, "-" and "_".
bool isBucketName(const QString& name);

// A content type or cache-control value safe to store and send back as a
// header: printable ASCII, no line breaks, at most 255 characters.
bool isHeaderSafe(const QString& value);

} // namespace backend::storage
