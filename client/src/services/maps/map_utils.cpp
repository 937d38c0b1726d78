#include "services/maps/map_utils.h"

#include <QUrlQuery>

#include "platform/core/file_facilities.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

namespace {

const QString kMapSearchBase = QStringLiteral("https://www.google.com/maps/search/");

MapUtils::NavigationLinkSource& mapLinkSource()
{
    static MapUtils::NavigationLinkSource source;
    return source;
}

QString mapEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

[[noreturn]] void mapFailure(const QString& reason)
{
    throw AppException(QStringLiteral("Harita uygulaması açılamadı: ") + reason);
}

} // namespace

void MapUtils::setNavigationLinkSource(NavigationLinkSource source) { mapLinkSource() = std::move(source); }

QUrl MapUtils::searchUrl(const QString& address, const QString& city)
{
    return QUrl(kMapSearchBase + mapEncoded(address) + QStringLiteral(",+") + mapEncoded(city) + QStringLiteral(",+") +
                    mapEncoded(QStringLiteral("Türkiye")),
                QUrl::StrictMode);
}

QUrl MapUtils::coordinateSearchUrl(double latitude, double longitude)
{
    return QUrl(kMapSearchBase + QString::number(latitude, 'f', 7) + QLatin1Char(',') +
                    QString::number(longitude, 'f', 7),
                QUrl::StrictMode);
}

QCoro::Task<void> MapUtils::openGoogleMapsNavigation(QString address, QString city)
{
    if (UrlOpener::shared().open(searchUrl(address, city)))
        co_return;
    Logger::warning(QStringLiteral("MapUtils - Map search could not be opened, trying navigation links"));
    QString reason;
    try {
        const NavigationLinkSource source = mapLinkSource();
        const std::optional<NavigationLinks> links =
            source ? co_await source(address, city) : std::optional<NavigationLinks>();
        if (!links)
            reason = QStringLiteral("Could not generate navigation URLs");
        else if (links->web.isEmpty())
            reason = QStringLiteral("No suitable navigation URL found");
        else if (!UrlOpener::shared().open(QUrl(links->web)))
            reason = QStringLiteral("Could not open ") + links->web;
        else
            co_return;
    } catch (...) {
        reason = Logger::errorText(std::current_exception());
    }
    mapFailure(reason);
}

QCoro::Task<void> MapUtils::openGoogleMapsNavigationWithCoordinates(double latitude, double longitude)
{
    const QUrl url = coordinateSearchUrl(latitude, longitude);
    if (!UrlOpener::shared().open(url))
        mapFailure(QStringLiteral("Could not open ") + url.toString());
    co_return;
}

QList<QUrl> MapUtils::drivingRouteLinks(double latitude, double longitude, const QString& host, const QString& shortHost)
{
    const QString position = QString::number(latitude, 'g', 15) + QLatin1Char(',') + QString::number(longitude, 'g', 15);
    const auto link = [](const QString& base, const QString& path, const QList<std::pair<QString, QString>>& query) {
        QUrl url(base);
        url.setPath(path);
        if (!query.isEmpty()) {
            QUrlQuery q;
            for (const auto& [key, value] : query)
                q.addQueryItem(key, value);
            url.setQuery(q);
        }
        return url;
    };
    return {link(host, QStringLiteral("/maps/dir/"),
                 {{QStringLiteral("api"), QStringLiteral("1")},
                  {QStringLiteral("destination"), position},
                  {QStringLiteral("travelmode"), QStringLiteral("driving")}}),
            link(host, QStringLiteral("/maps"), {{QStringLiteral("q"), position}, {QStringLiteral("z"), QStringLiteral("17")}}),
            link(host, QStringLiteral("/maps/search/") + position, {}),
            link(shortHost, QStringLiteral("/"), {{QStringLiteral("q"), position}})};
}
