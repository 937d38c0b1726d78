/*
 * Builds map service links and opens them through the shared URL opener, throwing one Turkish user
 * message when nothing opens. The hosts and the link source are static values set from outside,
 * and links read them at the moment they are built. An address has a second way, the installed
 * link source; a point given by coordinates has the search page alone.
 */
#include "services/maps/map_utils.h"

#include <QUrlQuery>

#include "platform/core/file_facilities.h"
#include "services/maps/building_map_rules.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

namespace {

const QString kMapDefaultHost = QStringLiteral("www.google.com");
const QString kMapDefaultSecondHost = QStringLiteral("maps.google.com");

QString& mapWebHost()
{
    static QString host = kMapDefaultHost;
    return host;
}
QString& mapSecondWebHost()
{
    static QString host = kMapDefaultSecondHost;
    return host;
}

QString mapSearchBase() { return QStringLiteral("https://") + mapWebHost() + QStringLiteral("/maps/search/"); }

// Empty until setNavigationLinkSource() is called, so a caller must test it before calling it.
MapUtils::NavigationLinkSource& mapLinkSource()
{
    static MapUtils::NavigationLinkSource source;
    return source;
}

// As a URI component: letters, digits and - _ . ! ~ * ' ( ) stay as they are.
QString mapEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()")); }

// The reason (a link that would not open, a missing link) is the log's; the
// user reads the Turkish sentence alone.
[[noreturn]] void mapFailure(const QString& reason)
{
    Logger::warning(QStringLiteral("MapUtils - Map could not be opened: ") + reason);
    throw AppException(QStringLiteral("Harita uygulaması açılamadı"));
}

} // namespace

void MapUtils::setNavigationLinkSource(NavigationLinkSource source) { mapLinkSource() = std::move(source); }

void MapUtils::setWebHosts(const QString& host, const QString& secondHost)
{
    // A blank text puts the default back, even after another host had been set.
    mapWebHost() = host.trimmed().isEmpty() ? kMapDefaultHost : host.trimmed();
    mapSecondWebHost() = secondHost.trimmed().isEmpty() ? kMapDefaultSecondHost : secondHost.trimmed();
}

QString MapUtils::webHost() { return mapWebHost(); }
QString MapUtils::secondWebHost() { return mapSecondWebHost(); }

QUrl MapUtils::searchUrl(const QString& address, const QString& city)
{
    // The parts are encoded before they are joined, so a comma or slash inside an address cannot
    // be taken for a separator: "Ana Cad. 5/2" becomes "Ana%20Cad.%205%2F2".
    return QUrl(mapSearchBase() + mapEncoded(address) + QStringLiteral(",+") + mapEncoded(city) + QStringLiteral(",+") +
                    mapEncoded(QStringLiteral("Türkiye")),
                QUrl::StrictMode);
}

QUrl MapUtils::coordinateSearchUrl(double latitude, double longitude)
{
    return QUrl(mapSearchBase() + BuildingMapRules::shortestDecimal(latitude) + QLatin1Char(',') +
                    BuildingMapRules::shortestDecimal(longitude),
                QUrl::StrictMode);
}

QCoro::Task<void> MapUtils::openGoogleMapsNavigation(QString address, QString city)
{
    if (UrlOpener::shared().open(searchUrl(address, city)))
        co_return;
    Logger::warning(QStringLiteral("MapUtils - Map search could not be opened, trying navigation links"));
    QString reason;
    try {
        // A copy, so that installing another source during the wait does not destroy the function
        // that is still running.
        const NavigationLinkSource source = mapLinkSource();
        // awaited apart: GCC 12 miscompiles a co_await inside ?:
        std::optional<NavigationLinks> links;
        // Without a source, links stays empty and the missing-link reason below is used; calling
        // an empty std::function would throw.
        if (source)
            links = co_await source(address, city);
        if (!links)
            reason = QStringLiteral("Could not generate navigation URLs");
        else if (links->web.isEmpty())
            reason = QStringLiteral("No suitable navigation URL found");
        else if (!UrlOpener::shared().open(QUrl(links->web)))
            reason = QStringLiteral("Could not open ") + links->web;
        else
            co_return;
    } catch (...) {
        // An exception of the source becomes a log reason like the others, so the caller gets the
        // same AppException for each kind of failure.
        reason = Logger::errorText(std::current_exception());
    }
    // Reached when no link opened. It stands outside the try, or the catch above would swallow its
    // exception.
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
    // Fifteen significant digits keep the full position; the default of six would turn 41.012345
    // into 41.0123 and move the point by several metres.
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
