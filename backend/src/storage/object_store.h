#pragma once

#include "auth/identity.h"
#include "db/pg.h"
#include "storage/object_keys.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

namespace backend::storage {

struct StoredObject {
    QString id;
    QString bucket;
    QString name;          // the key
    QString owner;         // the uploader's user id; empty when none
    QString version;       // names the file that holds the bytes
    QString mimeType;
    QString cacheControl;
    qint64 size = 0;
    QJsonObject metadata;  // eTag, size, mimetype, cacheControl, lastModified, ...
    QString createdAt;
    QString updatedAt;
};

struct UploadOptions {
    QString contentType;   // empty: application/octet-stream
    QString cacheControl;  // "max-age=3600" or plain seconds; empty: no-cache
    bool upsert = false;   // replace an existing object
};

struct ListOptions {
    QString prefix;        // a folder ("2025-06" or "2025-06/"); empty: the top level
    QString search;        // names in that folder starting with this text
    int limit = 100;
    int offset = 0;
    QString sortColumn = QStringLiteral("name");  // name, created_at, updated_at, last_accessed_at
    bool descending = false;
};

// The buckets' objects: rows of storage.objects (read and written as the
// caller, so the buckets' row rules decide) and one file per version under
// root/<bucket>/. File names are versions (UUIDs), never keys, so no key can
// reach outside its bucket's folder. Methods run on database threads; they
// throw StorageError or DbError.
class ObjectStore {
public:
    // root: folder of the buckets' files (made when first needed, owner-only).
    // secret: the backend's signing secret; signed addresses use a key derived from it.
    ObjectStore(QString root, const QByteArray& secret);

    const QString& root() const { return m_root; }
    QString bucketFolder(const QString& bucket) const;

    // Throws 404 "Bucket not found" for a bucket that does not exist; returns whether it is public.
    bool requireBucket(PgConnection& db, const QString& bucket) const;

    StoredObject upload(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key,
                        const QByteArray& bytes, const UploadOptions& options) const;
    StoredObject find(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key) const;
    // Those of the keys that name objects the caller may read (keys that are none are left out).
    QSet<QString> readableKeys(PgConnection& db, const Identity& caller, const QString& bucket,
                               const QStringList& keys) const;
    StoredObject remove(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key) const;
    // Removes those of the keys the caller may remove; returns their rows as JSON.
    QJsonArray removeMany(PgConnection& db, const Identity& caller, const QString& bucket, const QStringList& keys) const;
    // The folders and objects directly inside the prefix, as the storage service lists them.
    QJsonArray list(PgConnection& db, const Identity& caller, const QString& bucket, const ListOptions& options) const;

    QByteArray readBytes(const StoredObject& object) const;

    // Copies an object the caller may read to a key of the same or another
    // bucket (move: and removes the source, which the caller must be allowed
    // to remove); the new row is written as the caller, a copy owned by him,
    // a moved object by its owner. Returns the new object.
    StoredObject transfer(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key,
                          const QString& toBucket, const QString& toKey, bool move) const;

    // The buckets the caller may see, as the storage service lists them.
    QJsonArray listBuckets(PgConnection& db, const Identity& caller, const QJsonObject& options) const;
    // One bucket; throws 404 NoSuchBucket when the caller sees none of that name.
    QJsonObject bucket(PgConnection& db, const Identity& caller, const QString& id) const;

    // The longest a signed address may live: a year, as the hosted service lets one.
    static constexpr qint64 kLongestSignedSeconds = 365LL * 24 * 3600;
    // The token of an address that lets anyone read the object until now +
    // seconds, while the account that signed it (signer, a user id; none for
    // the server's own) stands.
    QByteArray signedToken(const QString& bucket, const QString& key, qint64 seconds, qint64 now,
                           const QString& signer) const;
    // That address, "/object/sign/<bucket>/<key>?token=..." (relative to
    // /storage/v1), with each segment percent-encoded.
    QString signedPath(const QString& bucket, const QString& key, qint64 seconds, qint64 now,
                       const QString& signer) const;
    // Throws StorageError unless the token was made for this object, has not
    // expired and its signer's account stands (not banned, its profile active).
    void checkSignedToken(PgConnection& db, const QByteArray& token, const QString& bucket, const QString& key,
                          qint64 now) const;

    // How long a signed upload address holds, as the hosted service's do.
    static constexpr qint64 kSignedUploadSeconds = 2 * 3600;
    // A token that lets its bearer upload to this key once as the signer
    // (a user, whose session must still stand then, or the service).
    QByteArray signedUploadToken(const Identity& signer, const QString& bucket, const QString& key, bool upsert,
                                 qint64 now) const;
    struct UploadGrant {
        Identity signer;
        bool upsert = false;
    };
    // Throws StorageError unless the token was made to upload to this key and has not expired.
    UploadGrant checkUploadToken(const QByteArray& token, const QString& bucket, const QString& key, qint64 now) const;
    // Whether the caller could upload to the key now (his row rules), without
    // writing anything; throws the refusal the upload would meet.
    void checkMayUpload(PgConnection& db, const Identity& caller, const QString& bucket, const QString& key,
                        bool upsert) const;

    // "<bucket>/<key>" with each segment percent-encoded.
    static QString encodedPath(const QString& bucket, const QString& key);
    static QString publicPath(const QString& bucket, const QString& key);  // "/object/public/..."

private:
    QString versionFile(const QString& bucket, const QString& version) const;
    // The bucket's folder, made (owner-only) when it is not there yet.
    QString madeBucketFolder(const QString& bucket) const;
    void writeVersion(const QString& bucket, const QString& version, const QByteArray& bytes) const;
    void dropVersion(const QString& bucket, const QString& version) const;
    // The kinds the bucket takes (storage.buckets.allowed_mime_types); none: any.
    QStringList bucketKinds(PgConnection& db, const QString& bucket) const;

    // The statements as the caller; a failure drops the version file written for them.
    std::vector<PgResult> runDroppingOnFailure(PgConnection& db, const Identity& caller, const QByteArray& path,
                                               const std::vector<PgStatement>& statements, bool commit,
                                               const QString& bucket, const QString& version) const;
    void copyVersion(const QString& bucket, const QString& version, const QString& toBucket,
                     const QString& toVersion) const;
    static std::vector<PgStatement> uploadStatements(const Identity& caller, const QString& bucket, const QString& key,
                                                     qint64 size, const QString& contentType,
                                                     const QString& cacheControl, const QJsonObject& metadata,
                                                     const QString& version, bool upsert);

    QString m_root;
    QByteArray m_signingKey;
    QByteArray m_uploadSigningKey;
};

} // namespace backend::storage
