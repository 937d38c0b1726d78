#pragma once

#include <QString>
#include <QUrl>

// Whether an address points into the backend's own file storage: the same
// scheme (http or https), host and port as the backend, a path under its
// "/storage/v1/object/" (in the bucket when one is named), no user part and
// no way out by "..". Addresses that others wrote (a chat message, a photo
// row) are fetched or opened only when this holds.
namespace StorageAddress {

bool isOwn(const QUrl& address, const QUrl& backend, const QString& bucket = {});

} // namespace StorageAddress
