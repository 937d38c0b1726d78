#pragma once

#include "models/building.h"
#include "services/coordinate_service.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class BackendClient;
class EdgeFunctionService;

enum class GeocodingFilter { all, verified, unverified, pending, restricted };
enum class GeocodingSort { nameAsc, nameDesc, dateAsc, dateDesc };

namespace GeocodingRules {

inline constexpr int kDefaultQrDistance = 1000;
inline constexpr int kPageSize = 50;
inline constexpr int kSearchDebounceMs = 500;
inline constexpr int kScrollSlack = 200;
inline constexpr int kBulkPauseMs = 200;
inline const QString kQrDistanceKey = QStringLiteral("qr_location_max_distance_meters");

QString label(GeocodingFilter value);
QString label(GeocodingSort value);
QList<GeocodingFilter> filters();
QList<GeocodingSort> sorts();

// The device test of a filter.
bool passes(const Building& building, GeocodingFilter filter, const QDateTime& now);
// The search (Turkish letters folded, case ignored) and the filter, then the sort; a new list.
QList<Building> filtered(const QList<Building>& buildings, const QString& searchQuery, GeocodingFilter filter,
                         GeocodingSort sort, const QDateTime& now);
// A stored distance: an integer, a whole-number text, a real rounded half away
// from zero; 1000 for anything else.
int qrDistanceOf(const QJsonValue& value);
// The search text as a quoted pattern of the table interface's or-filter, so
// that commas, parentheses, dots, quotes and LIKE wildcards match literally.
QString searchFilter(const QString& query);

} // namespace GeocodingRules

// The geocoding dashboard's data: the buildings with their coordinate fields
// for the current filter and search, the statistics, the QR distance
// setting, the debounced search, the growing page of the desktop table and
// the confirmation of a building's location. The screens show its notices.
class GeocodingDashboardData : public QObject {
    Q_OBJECT
public:
    enum class NoticeKind { success, error, warning };

    GeocodingDashboardData(BackendClient& client, EdgeFunctionService& functions, ClockFn clock = {},
                           QObject* parent = nullptr);
    ~GeocodingDashboardData() override;

    // The three opening loads, side by side.
    void open();

    OwnedTask<void> loadBuildings();
    OwnedTask<void> loadStatistics();
    OwnedTask<void> loadQrLocationDistance();
    OwnedTask<void> updateQrLocationMaxDistance(int metres);
    OwnedTask<void> updateAddressVerification(Building building, bool confirmed);

    // One building's tools (the detail dialog's actions).
    OwnedTask<void> resetCoordinateUpdatePeriod(Building building);
    OwnedTask<void> retryGeocodingForBuilding(Building building);
    // The coordinate edit: the error text, none on success (the dialog shows it).
    OwnedTask<std::optional<QString>> saveCoordinates(Building building, double latitude, double longitude);
    // The whole-table tools (asked for by the screen first).
    OwnedTask<void> performBulkGeocoding();
    OwnedTask<void> resetAllGeocodingData();
    OwnedTask<void> clearGeocodingCache();
    // Sort, search and filter back to their defaults, then a reload.
    void resetFilters();
    // The pause between the buildings of bulk geocoding (tests shorten it).
    void setBulkPause(int milliseconds) { m_bulkPauseMs = milliseconds; }

    QList<Building> filteredBuildings() const;
    // The search field's text changed (debounced).
    void onSearchChanged(const QString& text);
    // The list scrolled: grows the desktop page near its end.
    void onScroll(double position, double maxExtent);
    // The desktop table back to its first page (grouping switched).
    void resetDisplayedCount() { m_displayedCount = GeocodingRules::kPageSize; }
    // The small-screen header's choices: a filter reloads, a sort does not.
    void chooseFilter(GeocodingFilter filter);
    void chooseSort(GeocodingSort sort);

    const QList<Building>& buildings() const { return m_buildings; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingStatistics() const { return m_isLoadingStatistics; }
    bool isLoadingQrDistance() const { return m_isLoadingQrDistance; }
    const QString& searchQuery() const { return m_searchQuery; }
    GeocodingFilter selectedFilter() const { return m_selectedFilter; }
    GeocodingSort selectedSort() const { return m_selectedSort; }
    const QHash<QString, int>& statistics() const { return m_statistics; }
    int qrLocationMaxDistance() const { return m_qrLocationMaxDistance; }
    int displayedCount() const { return m_displayedCount; }
    bool isSearchPending() const { return m_searchDebounce.isActive(); }

signals:
    void changed();
    void notice(GeocodingDashboardData::NoticeKind kind, const QString& text, int durationMs = 4000);

private:
    QDateTime now() const;

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    ClockFn m_clock;
    CoordinateService m_coordinates;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QList<Building> m_buildings;
    bool m_isLoading = true;
    bool m_isLoadingStatistics = true;
    QString m_searchQuery;
    QString m_searchText;
    QTimer m_searchDebounce;
    GeocodingFilter m_selectedFilter = GeocodingFilter::all;
    GeocodingSort m_selectedSort = GeocodingSort::nameAsc;
    QHash<QString, int> m_statistics;
    int m_qrLocationMaxDistance = GeocodingRules::kDefaultQrDistance;
    bool m_isLoadingQrDistance = false;
    int m_displayedCount = GeocodingRules::kPageSize;
    int m_bulkPauseMs = GeocodingRules::kBulkPauseMs;
};
