#pragma once

#include <QCoroTask>
#include <QString>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

// Opening an address or a point in the outside map service. The search page
// opens through the shared URL opener; when that fails the web link of the
// maps edge client is tried, once one is installed.
class MapUtils {
public:
    // The navigation links of an address; none: no links could be made.
    struct NavigationLinks {
        QString web;
    };
    using NavigationLinkSource = std::function<QCoro::Task<std::optional<NavigationLinks>>(QString address, QString city)>;
    static void setNavigationLinkSource(NavigationLinkSource source);

    // The outside map service's web hosts (settings MAP_WEB_HOST and
    // MAP_SECOND_WEB_HOST of the environment; an empty text keeps the default).
    static constexpr const char* webHostSetting = "MAP_WEB_HOST";
    static constexpr const char* secondWebHostSetting = "MAP_SECOND_WEB_HOST";
    static void setWebHosts(const QString& host, const QString& secondHost);
    static QString webHost();
    static QString secondWebHost();

    // ".../maps/search/<address>,+<city>,+Türkiye", each part URL-encoded.
    static QUrl searchUrl(const QString& address, const QString& city);
    static QUrl coordinateSearchUrl(double latitude, double longitude);

    // A driving route to a point, in the order to try: the directions link,
    // the map link, the search link and the short host's link.
    static QList<QUrl> drivingRouteLinks(double latitude, double longitude, const QString& host,
                                         const QString& shortHost);

    // Fail with "Harita uygulaması açılamadı: " and the reason.
    static QCoro::Task<void> openGoogleMapsNavigation(QString address, QString city);
    static QCoro::Task<void> openGoogleMapsNavigationWithCoordinates(double latitude, double longitude);
};
