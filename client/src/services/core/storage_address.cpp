#include "services/core/storage_address.h"

namespace {

QString basePath(const QUrl& backend)
{
    QString path = backend.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

int portOf(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

} // namespace

bool StorageAddress::isOwn(const QUrl& address, const QUrl& backend, const QString& bucket)
{
    if (!address.isValid() || address.isRelative() || !address.userInfo().isEmpty() || !backend.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme != backend.scheme().toLower() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (address.host().compare(backend.host(), Qt::CaseInsensitive) != 0 || portOf(address) != portOf(backend))
        return false;
    // the path as it will be asked for, and as it was written: neither may climb out
    const QString written = address.path(QUrl::FullyDecoded);
    if (written.contains(QStringLiteral("/../")) || written.endsWith(QStringLiteral("/..")))
        return false;
    const QString path = address.adjusted(QUrl::NormalizePathSegments).path();
    const QString root = basePath(backend) + QStringLiteral("/storage/v1/object/");
    if (!path.startsWith(root))
        return false;
    if (bucket.isEmpty())
        return true;
    // the bucket follows the root directly, or after the access kind (sign, public, authenticated)
    const QStringList parts = path.mid(root.size()).split(QLatin1Char('/'));
    static const QStringList kinds{QStringLiteral("sign"), QStringLiteral("public"), QStringLiteral("authenticated")};
    const int at = !parts.isEmpty() && kinds.contains(parts.first()) ? 1 : 0;
    return parts.size() > at + 1 && parts[at] == bucket && !parts[at + 1].isEmpty();
}
