#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace backend::storage {

// One part of a multipart/form-data body.
struct FormPart {
    QString name;                    // the form field's name
    std::optional<QString> fileName; // set for a file part (filename="...")
    QByteArray contentType;          // the part's own Content-Type; empty when it gave none
    QByteArray data;
};

// The boundary of a "multipart/form-data; boundary=..." content type, or
// nothing when the type is another.
std::optional<QByteArray> formBoundary(const QByteArray& contentType);

// The parts of a multipart/form-data body (RFC 7578), in order. Throws
// StorageError (400 InvalidRequest) for a body that is not one.
QList<FormPart> parseFormData(const QByteArray& body, const QByteArray& boundary);

} // namespace backend::storage
