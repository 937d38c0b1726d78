#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace backend::storage {

// The kind of file the bytes themselves carry, by their first bytes: the
// type a browser would take it for and the families ("image", "video",
// "audio", "application/pdf") a declared type of it may name. None for
// anything else (text, markup, scripts, archives).
struct SniffedKind {
    QString type;
    QStringList families;
};
std::optional<SniffedKind> sniffedKind(const QByteArray& bytes);

// The type an upload into a bucket is stored and served with. A bucket that
// names its kinds (storage.buckets.allowed_mime_types, "image/*" or exact
// types) takes only files whose bytes are of one of them and whose declared
// type is of the same family; an undeclared or generic type becomes the
// sniffed one, an unusual name of the family too. Throws StorageError (415
// invalid_mime_type) otherwise. A bucket without kinds keeps what was declared.
QString checkedContentType(const QStringList& allowed, const QString& declared, const QByteArray& bytes);

} // namespace backend::storage
