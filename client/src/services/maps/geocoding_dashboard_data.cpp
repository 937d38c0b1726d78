/*
 * Loads the buildings with their geocoding state, filters and sorts them, and carries out the
 * changes that verify, geocode, move or reset their coordinates. Backend rows become Building
 * objects in one held list; the pure functions of GeocodingRules derive the visible list from it
 * on request, using the applied search text, filter, sort and current time. Operations are
 * coroutines that catch their own errors, and they report through changed(), notice(), the log or
 * a returned value. Writes ask for the affected rows back, since their number shows whether
 * anything was changed. After a write the list is either patched in place, reloaded or left to the
 * caller.
 */
#include "services/maps/geocoding_dashboard_data.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace GeocodingRules {

namespace {

// Both halves are needed: a building with just a latitude counts as having no coordinates.
bool geoHasCoordinates(const Building& b) { return b.latitude.has_value() && b.longitude.has_value(); }

// A building that was never geocoded gets 1 January 1900 as its date, so it comes before the dated
// ones in dateAsc and after them in dateDesc. The comparison then needs no special case for a
// missing date.
QDateTime geoSortDate(const Building& b)
{
    return b.geocodedAt.value_or(FirmTime::wallTime(QDate(1900, 1, 1), QTime(0, 0)));
}

} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// filter added without a label. A value outside the enum gives an empty text.
QString label(GeocodingFilter value)
{
    switch (value) {
    case GeocodingFilter::all:
        return QStringLiteral("Tümü");
    case GeocodingFilter::verified:
        return QStringLiteral("Doğrulandı");
    case GeocodingFilter::unverified:
        return QStringLiteral("Doğrulanmadı");
    case GeocodingFilter::pending:
        return QStringLiteral("Bekleyen");
    case GeocodingFilter::restricted:
        return QStringLiteral("6 Ay Kısıtlı");
    }
    return {};
}

QString label(GeocodingSort value)
{
    switch (value) {
    case GeocodingSort::nameAsc:
        return QStringLiteral("Sıralama");
    case GeocodingSort::nameDesc:
        return QStringLiteral("İsim (Z-A)");
    case GeocodingSort::dateAsc:
        return QStringLiteral("Güncelleme (Eski-Yeni)");
    case GeocodingSort::dateDesc:
        return QStringLiteral("Güncelleme (Yeni-Eski)");
    }
    return {};
}

// A new filter has to be added here as well as to label() and passes(), because this list is
// written out by hand and not derived from the enum.
QList<GeocodingFilter> filters()
{
    return {GeocodingFilter::all, GeocodingFilter::verified, GeocodingFilter::unverified, GeocodingFilter::pending,
            GeocodingFilter::restricted};
}

QList<GeocodingSort> sorts()
{
    return {GeocodingSort::nameAsc, GeocodingSort::nameDesc, GeocodingSort::dateAsc, GeocodingSort::dateDesc};
}

// Verified, unverified and pending split the buildings without overlap. Restricted cuts across the
// first two: a confirmed building whose coordinates may not be updated at `now` passes both
// verified and restricted. The time is a parameter, so the result depends on the arguments alone.
bool passes(const Building& b, GeocodingFilter filter, const QDateTime& now)
{
    const bool has = geoHasCoordinates(b);
    // A confirmation that is null in the database, as geoResetChange() leaves it, counts as not
    // confirmed.
    const bool confirmed = b.isConfirmed.value_or(false);
    switch (filter) {
    case GeocodingFilter::all:
        return true;
    case GeocodingFilter::verified:
        return has && confirmed;
    case GeocodingFilter::unverified:
        return has && !confirmed;
    case GeocodingFilter::pending:
        return !has;
    case GeocodingFilter::restricted:
        return has && !b.canUpdateCoordinates(now);
    }
    return false;
}

// Keeps the buildings that match the search in name, address or district and also pass the filter,
// then sorts that copy. An empty search matches everything, and the list passed in stays as it
// was.
QList<Building> filtered(const QList<Building>& buildings, const QString& searchQuery, GeocodingFilter filter,
                         GeocodingSort sort, const QDateTime& now)
{
    QList<Building> out;
    for (const Building& b : buildings) {
        const bool found = searchQuery.isEmpty() || StringUtils::containsTurkish(b.name, searchQuery) ||
                           StringUtils::containsTurkish(b.address, searchQuery) ||
                           StringUtils::containsTurkish(b.district, searchQuery);
        if (found && passes(b, filter, now))
            out.append(b);
    }
    // The stable sort keeps equal elements in their incoming order. Buildings with the same date
    // therefore stay in the name order in which loadBuildings() fetched them, as do the undated
    // ones, which all share one substitute date.
    std::stable_sort(out.begin(), out.end(), [sort](const Building& a, const Building& b) {
        switch (sort) {
        case GeocodingSort::nameAsc:
            return a.name < b.name;
        case GeocodingSort::nameDesc:
            // Descending order swaps the operands instead of negating the ascending test. A
            // negated `<` would be true for equal elements, which breaks the strict ordering
            // std::stable_sort requires.
            return b.name < a.name;
        case GeocodingSort::dateAsc:
            return geoSortDate(a) < geoSortDate(b);
        case GeocodingSort::dateDesc:
            return geoSortDate(b) < geoSortDate(a);
        }
        return false;
    });
    return out;
}

// Accepts the setting as a JSON number or as text. 149.6 becomes 150 and " 250 " becomes 250,
// while "12.5", "abc", a boolean or an object gives kDefaultQrDistance, because toInt() takes
// whole numbers only.
int qrDistanceOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double v = value.toDouble();
        return std::isfinite(v) ? int(std::round(v)) : kDefaultQrDistance;
    }
    if (value.isString()) {
        bool ok = false;
        const int v = value.toString().trimmed().toInt(&ok);
        return ok ? v : kDefaultQrDistance;
    }
    return kDefaultQrDistance;
}

QString searchFilter(const QString& query)
{
    return QueryBuilder::containsAnyOf({QStringLiteral("name"), QStringLiteral("address")}, query);
}

} // namespace GeocodingRules

namespace {

// Built outside the coroutines (the compiler mishandles some literals inside them).
QJsonObject geoQrRequest(bool write, int metres)
{
    // A read sends the key alone and ignores `metres`, which is why loadQrLocationDistance() can
    // pass 0. A write adds the new value and its description to the same object.
    QJsonObject data{{"key", GeocodingRules::kQrDistanceKey}};
    if (write) {
        data.insert("value", metres);
        data.insert("description", QStringLiteral("Teknisyenlerin QR kod okutabilmesi ve bakım tamamlayabilmesi için "
                                                  "maksimum mesafe (metre)"));
    }
    return {{"action", write ? QStringLiteral("setSystemConfiguration") : QStringLiteral("getSystemConfiguration")},
            {"data", data}};
}

// Joins a count or distance with the text around it, as in "Found ", 12, " buildings". The parts
// are decoded as UTF-8 because some callers pass Turkish letters.
QString geoMetresText(const char* head, int metres, const char* tail)
{
    return QString::fromUtf8(head) + QString::number(metres) + QString::fromUtf8(tail);
}

// The device's time with its offset: the database keeps instants, and a
// local time without one would be read as UTC.
QString geoTimeText(const QDateTime& at) { return DateTimeUtils::toIso(at); }

// Withdrawing a confirmation stamps geocoded_at just as giving one does, so either moves the
// building in the date orders. updateAddressVerification() copies the same two fields into the
// held list, and the two places must stay in step.
QJsonObject geoVerificationChange(bool confirmed, const QDateTime& at)
{
    return {{"is_confirmed", confirmed}, {"geocoded_at", geoTimeText(at)}};
}

QJsonObject geoManualChange(double lat, double lng, const QDateTime& at)
{
    return {{"latitude", lat},          {"longitude", lng},    {"geocoding_confidence", 0.9},
            {"geocoding_source", "manual"}, {"geocoded_at", geoTimeText(at)}, {"is_confirmed", true},
            {"updated_at", geoTimeText(at)}};
}

// Coordinates from the geocoder are stored as unconfirmed, even if the building was confirmed
// before, so the new position shows up under the unverified filter until someone confirms it.
QJsonObject geoGeocodedChange(double lat, double lng, const QJsonValue& formatted, const QJsonValue& confidence,
                              const QDateTime& at)
{
    // Qt drops a key whose value is undefined from a JSON object. Without the explicit null, a
    // reply lacking an address or confidence would leave that column out of the update, and the
    // value of the previous position would stay beside the new coordinates.
    const auto orNull = [](const QJsonValue& v) { return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v; };
    return {{"latitude", lat},
            {"longitude", lng},
            {"formatted_address", orNull(formatted)},
            {"geocoding_confidence", orNull(confidence)},
            {"geocoding_source", "google"},
            {"geocoded_at", geoTimeText(at)},
            {"is_confirmed", false}};
}

// The keys are sent with null rather than left out, since an update leaves the columns it does not
// name unchanged. For that reason last_coordinate_update and coordinate_update_count survive this
// reset.
QJsonObject geoResetChange()
{
    QJsonObject values;
    for (const char* key : {"latitude", "longitude", "geocoded_at", "geocoding_source", "geocoding_confidence",
                            "formatted_address", "is_confirmed"})
        values.insert(QLatin1String(key), QJsonValue::Null);
    return values;
}

// The request's city is filled from the building's district and its state from the province.
// forceRefresh is true for this single request, while geoBulkRequest() sends false.
QJsonObject geoSingleRequest(const Building& b)
{
    QJsonObject body;
    body.insert("operation", "geocode");
    body.insert("address", b.address);
    body.insert("city", b.district);
    body.insert("state", b.province);
    body.insert("country", "Turkey");
    body.insert("building_id", b.id);
    body.insert("forceRefresh", true);
    return body;
}

// Takes the first text that is not empty: the row's own key, then the fallback key, then
// `otherwise`. A missing, null or non-text value reads as empty. With city null and district
// "Bornova" the result is "Bornova"; with both empty the bulk request gets "İzmir".
QString geoTextOr(const QJsonObject& row, const char* key, const char* fallback, const QString& otherwise = {})
{
    const QString own = row.value(QLatin1String(key)).toString();
    if (!own.isEmpty())
        return own;
    const QString second = row.value(QLatin1String(fallback)).toString();
    return second.isEmpty() ? otherwise : second;
}

// Works on the raw row rather than a Building, because the bulk query also selects city and state,
// which take precedence here over district and province.
QJsonObject geoBulkRequest(const QJsonObject& row)
{
    const QString izmir = QStringLiteral("İzmir");
    QJsonObject body;
    body.insert("operation", "geocode");
    body.insert("address", row.value("address").toString());
    body.insert("city", geoTextOr(row, "city", "district", izmir));
    body.insert("state", geoTextOr(row, "state", "province", izmir));
    body.insert("country", "Turkey");
    body.insert("buildingId", row.value("id").toString());
    body.insert("forceRefresh", false);
    return body;
}

// A coordinate of a geocoding reply: a number or a failure.
double geoNumber(const QJsonObject& from, const char* key)
{
    const QJsonValue v = from.value(QLatin1String(key));
    if (!v.isDouble())
        throw std::runtime_error(std::string(key) + " is not a number");
    return v.toDouble();
}

// Also covers a reply that was no JSON object: the callers convert it to an empty object, which
// has no error text and so ends as "Unknown error".
QString geoReplyError(const QJsonObject& reply)
{
    const QString error = reply.value("error").toString();
    return error.isEmpty() ? QStringLiteral("Unknown error") : error;
}

} // namespace

GeocodingDashboardData::GeocodingDashboardData(BackendClient& client, EdgeFunctionService& functions, ClockFn clock,
                                               QObject* parent)
    : QObject(parent), m_client(client), m_functions(functions), m_clock(std::move(clock)), m_coordinates(client)
{
    // With a single-shot timer, each start() during typing restarts the wait, so the handler runs
    // once, after the typing has paused for kSearchDebounceMs.
    m_searchDebounce.setSingleShot(true);
    m_searchDebounce.setInterval(GeocodingRules::kSearchDebounceMs);
    connect(&m_searchDebounce, &QTimer::timeout, this, [this] {
        const QString text = m_searchText.trimmed();
        // The trimmed text is compared with the query in use, so adding a trailing space neither
        // sends the user back to the first page nor announces a change. A real change starts again
        // at one page, as the earlier scroll depth belonged to another result.
        if (text != m_searchQuery) {
            m_searchQuery = text;
            m_displayedCount = GeocodingRules::kPageSize;
            emit changed();
        }
    });
}

GeocodingDashboardData::~GeocodingDashboardData() { *m_alive = false; }

// A clock given to the constructor replaces the firm's time everywhere in this class, both for the
// restriction check and for the timestamps written. An empty one falls back to FirmTime::now().
QDateTime GeocodingDashboardData::now() const { return m_clock ? m_clock() : FirmTime::now(); }

// The three tasks are not awaited, so none depends on another's result and nobody here would
// receive an exception from them. Each one has to catch its own failures, and each keeps its own
// loading flag.
void GeocodingDashboardData::open()
{
    loadBuildings();
    loadStatistics();
    loadQrLocationDistance();
}

// Replaces the held list with the buildings that fit the chosen filter and search. The loading
// flag is cleared on both the success and the failure path before changed() is emitted, so
// listeners see the flag and the list in agreement.
OwnedTask<void> GeocodingDashboardData::loadBuildings()
{
    m_isLoading = true;
    emit changed();
    Logger::info(QStringLiteral("GeocodingDashboard: Loading buildings list..."));
    try {
        QueryBuilder query = m_client.from(QStringLiteral("buildings"))
                                 .select(QStringLiteral("id, name, address, latitude, longitude, geocoded_at, "
                                                        "geocoding_source, geocoding_confidence, formatted_address, "
                                                        "district, province, is_confirmed, last_coordinate_update, "
                                                        "coordinate_update_count"));
        // The query separates only buildings with and without a latitude. Whether one is confirmed
        // or restricted is decided later by passes(), so verified, unverified and restricted all
        // fetch the same rows. The filters modify `query` in place.
        if (m_selectedFilter == GeocodingFilter::pending)
            query.isNull(QStringLiteral("latitude"));
        else if (m_selectedFilter != GeocodingFilter::all)
            query.isNotNull(QStringLiteral("latitude"));
        if (!m_searchQuery.isEmpty())
            query.or_(GeocodingRules::searchFilter(m_searchQuery));
        const QJsonArray rows = co_await query.order(QStringLiteral("name"), true).rows();
        Logger::info(geoMetresText("GeocodingDashboard: Found ", int(rows.size()), " buildings"));
        QList<Building> buildings;
        for (const QJsonValue& row : rows) {
            // Each row has its own try block, so one that cannot be parsed is logged and skipped
            // while the others still load. The two logged counts then differ by the number of
            // skipped rows.
            try {
                buildings.append(Building::fromJson(row.toObject()));
            } catch (...) {
                Logger::error(QStringLiteral("GeocodingDashboard: Failed to parse building: "), std::current_exception());
            }
        }
        // The list is replaced only after all rows have been read, so the previous buildings
        // remain available while the request is under way.
        m_buildings = buildings;
        m_isLoading = false;
        Logger::info(geoMetresText("GeocodingDashboard: Successfully loaded ", int(buildings.size()), " buildings"));
        emit changed();
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Failed to load buildings: ") + text);
        // A failed load empties the list instead of keeping the old one, which may have been
        // fetched for a different filter.
        m_buildings.clear();
        m_isLoading = false;
        emit changed();
        emit notice(NoticeKind::error, QStringLiteral("Binalar yüklenirken hata oluştu: ") + text);
    }
}

// Counts the buildings in two stages: the four basic figures first, then those of the coordinate
// service merged over them. A failure is only logged, without a notice, and the figures held at
// that moment stay.
OwnedTask<void> GeocodingDashboardData::loadStatistics()
{
    m_isLoadingStatistics = true;
    emit changed();
    Logger::info(QStringLiteral("GeocodingDashboard: Loading statistics..."));
    try {
        const QJsonArray all = co_await m_client.from(QStringLiteral("buildings")).select(QStringLiteral("id")).rows();
        const QJsonArray pending = co_await m_client.from(QStringLiteral("buildings"))
                                       .select(QStringLiteral("id"))
                                       .isNull(QStringLiteral("latitude"))
                                       .rows();
        const QJsonArray located = co_await m_client.from(QStringLiteral("buildings"))
                                       .select(QStringLiteral("geocoding_confidence, is_confirmed"))
                                       .isNotNull(QStringLiteral("latitude"))
                                       .rows();
        // Unverified is what remains of the located rows. With 10 buildings, 3 of them without a
        // latitude and 4 of the other 7 confirmed, the result is total 10, verified 4, unverified
        // 3 and pending 3. A null is_confirmed reads as false and so counts as unverified.
        int verified = 0;
        for (const QJsonValue& row : located)
            verified += row.toObject().value("is_confirmed").toBool() ? 1 : 0;
        m_statistics = {{QStringLiteral("total"), int(all.size())},
                        {QStringLiteral("verified"), verified},
                        {QStringLiteral("unverified"), int(located.size()) - verified},
                        {QStringLiteral("pending"), int(pending.size())}};
        // Announced before the second request, so the basic figures can be shown without waiting
        // for it and remain if it fails.
        emit changed();
        Logger::info(QStringLiteral("GeocodingDashboard: Statistics loaded successfully"));
        const std::optional<QMap<QString, int>> more = co_await m_coordinates.getCoordinateStatistics();
        if (more) {
            // A key that both sources supply takes the coordinate service's value, since insert()
            // replaces an existing entry. Keys found only in the basic figures are kept.
            QHash<QString, int> merged = m_statistics;
            for (auto it = more->begin(); it != more->end(); ++it)
                merged.insert(it.key(), it.value());
            m_statistics = merged;
        } else {
            Logger::warning(QStringLiteral("GeocodingDashboard: Failed to load coordinate statistics: no answer"));
        }
    } catch (...) {
        Logger::error(QStringLiteral("GeocodingDashboard: Failed to load statistics: "), std::current_exception());
    }
    m_isLoadingStatistics = false;
    emit changed();
}

OwnedTask<void> GeocodingDashboardData::loadQrLocationDistance()
{
    m_isLoadingQrDistance = true;
    emit changed();
    Logger::info(QStringLiteral("GeocodingDashboard: Loading QR location distance setting..."));
    try {
        const QJsonObject reply =
            co_await m_functions.callFunction(QStringLiteral("system-configuration-operations"), geoQrRequest(false, 0));
        const QJsonValue value = reply.value("value");
        // A reply without success, or with a missing or null value, leaves the distance already
        // held in place. Only a value that is present but unreadable is turned into the default by
        // qrDistanceOf().
        if (reply.value("success").toBool() && !value.isUndefined() && !value.isNull()) {
            m_qrLocationMaxDistance = GeocodingRules::qrDistanceOf(value);
            Logger::info(geoMetresText("GeocodingDashboard: QR location distance loaded: ", m_qrLocationMaxDistance, "m"));
        }
    } catch (...) {
        Logger::warning(QStringLiteral("GeocodingDashboard: Could not load QR location distance, using default: ") +
                        Logger::errorText(std::current_exception()));
    }
    m_isLoadingQrDistance = false;
    emit changed();
}

// The held distance changes only after the server reports success, so a refused or failed write
// leaves the previous setting in force. A refusal shows the reply's own error text, or "Bilinmeyen
// hata" if it has none; an exception shows its message.
OwnedTask<void> GeocodingDashboardData::updateQrLocationMaxDistance(int metres)
{
    m_isLoadingQrDistance = true;
    emit changed();
    Logger::info(geoMetresText("GeocodingDashboard: Updating QR location distance to ", metres, "m"));
    try {
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("system-configuration-operations"),
                                                                    geoQrRequest(true, metres));
        if (reply.value("success").toBool()) {
            m_qrLocationMaxDistance = metres;
            emit notice(NoticeKind::success, geoMetresText("QR konum mesafe ayarı güncellendi (", metres, "m)"));
            Logger::info(QStringLiteral("GeocodingDashboard: QR location distance updated successfully"));
        } else {
            const QString error = reply.value("error").toString();
            emit notice(NoticeKind::error, QStringLiteral("QR konum mesafe ayarı güncellenemedi: ") +
                                               (error.isEmpty() ? QStringLiteral("Bilinmeyen hata") : error));
        }
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Error updating QR location distance: ") + text);
        emit notice(NoticeKind::error, QStringLiteral("QR konum mesafe ayarı güncellenirken hata oluştu: ") + text);
    }
    m_isLoadingQrDistance = false;
    emit changed();
}

// `building` is taken by value because the coroutine still uses it after its suspension. A
// reference into m_buildings could dangle by then, as a reload replaces that list.
OwnedTask<void> GeocodingDashboardData::updateAddressVerification(Building building, bool confirmed)
{
    const QString flag = confirmed ? QStringLiteral("true") : QStringLiteral("false");
    Logger::info(QStringLiteral("GeocodingDashboard: Updating address verification for ") + building.name +
                 QStringLiteral(": ") + flag);
    try {
        // Taken once, so the instant sent to the database and the one copied into the held
        // building are the same.
        const QDateTime at = now();
        const QJsonArray updated =
            co_await m_client.from(QStringLiteral("buildings"))
                .update(geoVerificationChange(confirmed, at))
                .eq(QStringLiteral("id"), building.id)
                .select()
                .rows();
        // a row the caller may not change comes back as none: not a success
        if (updated.isEmpty())
            throw std::runtime_error("Bina güncellenemedi");
        Logger::info(QStringLiteral("GeocodingDashboard: Successfully updated address verification for ") +
                     building.name + QStringLiteral(": confirmed=") + flag);
        // The held building is patched rather than the list reloaded. If it is no longer in the
        // list, nothing is patched and the notice still appears, because the database row did
        // change.
        for (Building& b : m_buildings)
            if (b.id == building.id) {
                Building::Changes changes;
                changes.isConfirmed = confirmed;
                changes.geocodedAt = at;
                b = b.copyWith(changes);
                break;
            }
        // filteredBuildings() evaluates the filter anew, so a building just confirmed under the
        // unverified filter drops out of the visible list here.
        emit changed();
        if (confirmed)
            emit notice(NoticeKind::success, building.name + QStringLiteral(" konumu onaylandı"));
        else
            emit notice(NoticeKind::warning, building.name + QStringLiteral(" onayı kaldırıldı"));
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Failed to update address verification: ") + text);
        emit notice(NoticeKind::error, QStringLiteral("Adres doğrulama güncellenirken hata: ") + text);
    }
}

// Computed at each call and not cached. The filter is applied again to rows the query already
// narrowed, because a local patch or the passing of time can change whether a building still
// belongs.
QList<Building> GeocodingDashboardData::filteredBuildings() const
{
    return GeocodingRules::filtered(m_buildings, m_searchQuery, m_selectedFilter, m_selectedSort, now());
}

// Stores the raw text and restarts the wait. The list is untouched until the timer's handler takes
// the text over as the query.
void GeocodingDashboardData::onSearchChanged(const QString& text)
{
    m_searchText = text;
    m_searchDebounce.start();
}

// Reveals another page once the position comes within kScrollSlack of the end. The count grows by
// whole pages and may exceed the number of matches: with a page of 20 and 45 matches it goes 20,
// 40, 60 and then stops, since 60 is not below 45.
void GeocodingDashboardData::onScroll(double position, double maxExtent)
{
    if (position >= maxExtent - GeocodingRules::kScrollSlack && m_displayedCount < filteredBuildings().size()) {
        m_displayedCount += GeocodingRules::kPageSize;
        emit changed();
    }
}

// A filter change needs a new fetch because the query depends on the filter, and the rows held for
// one may lack those of another. A change of sort only reorders what is held, so chooseSort() just
// announces it.
void GeocodingDashboardData::chooseFilter(GeocodingFilter filter)
{
    m_selectedFilter = filter;
    loadBuildings();
}

void GeocodingDashboardData::chooseSort(GeocodingSort sort)
{
    m_selectedSort = sort;
    emit changed();
}

void GeocodingDashboardData::resetFilters()
{
    m_selectedSort = GeocodingSort::nameAsc;
    m_searchQuery.clear();
    // The typed text is cleared along with the applied query. If it stayed, a timer firing later
    // would bring the old search back.
    m_searchText.clear();
    m_searchDebounce.stop();
    m_selectedFilter = GeocodingFilter::all;
    emit changed();
    // Must come after the filter and query are cleared, because loadBuildings() builds its request
    // from them.
    loadBuildings();
}

OwnedTask<void> GeocodingDashboardData::resetCoordinateUpdatePeriod(Building building)
{
    Logger::info(QStringLiteral("GeocodingDashboard: Resetting coordinate update period for ") + building.name);
    try {
        const CoordinateUpdateResponse reply = co_await m_coordinates.resetCoordinateUpdatePeriod(building.id);
        if (reply.success) {
            Logger::info(QStringLiteral("GeocodingDashboard: Coordinate update period reset for ") + building.name);
            emit notice(NoticeKind::success, building.name + QStringLiteral(" için koordinat güncelleme kısıtı kaldırıldı"));
            // Reloaded only after success: the restriction is judged from the held Building
            // objects, which still carry the state from before the reset.
            co_await loadBuildings();
        } else {
            const QString error = reply.error.value_or(QString());
            Logger::error(QStringLiteral("GeocodingDashboard: Failed to reset coordinate update period: ") + error);
            emit notice(NoticeKind::error, QStringLiteral("Kısıt kaldırılırken hata: ") + error);
        }
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Error resetting coordinate update period: ") + text);
        emit notice(NoticeKind::error, QStringLiteral("Kısıt kaldırılırken hata: ") + text);
    }
}

// Geocodes one building, stores the result and refreshes both the list and the statistics. A reply
// that reports failure ends the method before anything is written, and a malformed one throws into
// the handler below.
OwnedTask<void> GeocodingDashboardData::retryGeocodingForBuilding(Building building)
{
    Logger::info(QStringLiteral("GeocodingDashboard: Geocoding building ") + building.name);
    try {
        const FunctionResponse response =
            co_await m_client.invokeFunction(QStringLiteral("google-maps-operations"), geoSingleRequest(building));
        const QJsonObject reply = response.data.json.toObject();
        // The comparison is strict: only the JSON value true counts as success, so the text "true"
        // or the number 1 is treated as a failure. The type check also rejects replies that are
        // not objects.
        if (!response.data.isJsonObject() || reply.value("success") != QJsonValue(true)) {
            const QString error = geoReplyError(reply);
            Logger::error(QStringLiteral("GeocodingDashboard: Geocoding failed for ") + building.name +
                          QStringLiteral(": ") + error);
            emit notice(NoticeKind::error, QStringLiteral("Geocoding başarısız: ") + error);
            co_return;
        }
        if (!reply.value("data").isObject())
            throw std::runtime_error("the reply has no data map");
        const QJsonObject data = reply.value("data").toObject();
        const double lat = geoNumber(data, "latitude");
        const double lng = geoNumber(data, "longitude");
        const QJsonArray written =
            co_await m_client.from(QStringLiteral("buildings"))
                .update(geoGeocodedChange(lat, lng, data.value("formatted_address"), data.value("confidence"), now()))
                .eq(QStringLiteral("id"), building.id)
                .select(QStringLiteral("id"))
                .rows();
        // An update that matches no row is no error to the backend, so it is turned into one here.
        // Otherwise the success notice would appear for a building that kept its old coordinates.
        if (written.isEmpty())
            throw std::runtime_error("Bina güncellenemedi");
        Logger::info(QStringLiteral("GeocodingDashboard: Geocoding succeeded for ") + building.name);
        emit notice(NoticeKind::success, building.name + QStringLiteral(" için geocoding başarılı!"));
        co_await loadBuildings();
        co_await loadStatistics();
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Error geocoding ") + building.name + QStringLiteral(": ") + text);
        emit notice(NoticeKind::error, QStringLiteral("Geocoding sırasında hata: ") + text);
    }
}

// Returns no value on success and the error text on failure, so an engaged optional means the save
// failed. Unlike its neighbours it emits no notice and reloads nothing; both are up to the caller.
OwnedTask<std::optional<QString>> GeocodingDashboardData::saveCoordinates(Building building, double latitude,
                                                                           double longitude)
{
    Logger::info(QStringLiteral("GeocodingDashboard: Updating coordinates of ") + building.name);
    try {
        const QJsonArray written = co_await m_client.from(QStringLiteral("buildings"))
                                       .update(geoManualChange(latitude, longitude, now()))
                                       .eq(QStringLiteral("id"), building.id)
                                       .select()
                                       .rows();
        // a row the caller may not change comes back as none: not a success
        if (written.isEmpty())
            throw std::runtime_error("Bina güncellenemedi");
        Logger::info(QStringLiteral("GeocodingDashboard: Coordinates updated: ") +
                     QString::fromUtf8(QJsonDocument(written.first().toObject()).toJson(QJsonDocument::Compact)));
        co_return std::nullopt;
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Failed to update coordinates: ") + text);
        co_return text;
    }
}

// Geocodes the buildings one after another that lack a latitude or have a confidence below 0.8. A
// confidence of 0.79 is selected and 0.8 is not. A located building with a null confidence is also
// passed over, since a comparison with null does not match in SQL.
OwnedTask<void> GeocodingDashboardData::performBulkGeocoding()
{
    m_isLoading = true;
    emit changed();
    Logger::info(QStringLiteral("GeocodingDashboard: Starting bulk geocoding..."));
    try {
        const QJsonArray rows = co_await m_client.from(QStringLiteral("buildings"))
                                    .select(QStringLiteral("id, name, address, city, state, district, province, "
                                                           "geocoding_confidence, is_confirmed"))
                                    .or_(QStringLiteral("latitude.is.null,geocoding_confidence.lt.0.8"))
                                    .rows();
        if (rows.isEmpty()) {
            emit notice(NoticeKind::success, QStringLiteral("Geocoding gerektiren bina bulunamadı!"));
            // This early return skips the end of the method, so the loading flag has to be cleared
            // here too.
            m_isLoading = false;
            emit changed();
            co_return;
        }
        int successes = 0;
        int failures = 0;
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const QString name = row.value("name").toString();
            // The inner try confines an error to its building: it is counted and logged, and the
            // run goes on. Only a failure outside it, such as in the query that selects the rows,
            // reaches the outer handler and ends the run.
            try {
                const FunctionResponse response =
                    co_await m_client.invokeFunction(QStringLiteral("google-maps-operations"), geoBulkRequest(row));
                const QJsonObject reply = response.data.json.toObject();
                if (response.data.isJsonObject() && reply.value("success") == QJsonValue(true)) {
                    const double lat = geoNumber(reply, "latitude");
                    const double lng = geoNumber(reply, "longitude");
                    const QJsonArray written = co_await m_client.from(QStringLiteral("buildings"))
                                                   .update(geoGeocodedChange(lat, lng, reply.value("formattedAddress"),
                                                                             reply.value("confidence"), now()))
                                                   .eq(QStringLiteral("id"), row.value("id"))
                                                   .select(QStringLiteral("id"))
                                                   .rows();
                    // The throw lands in the handler just below, so a building that was geocoded
                    // but could not be stored counts as a failure.
                    if (written.isEmpty())
                        throw std::runtime_error("Bina güncellenemedi");
                    ++successes;
                } else {
                    ++failures;
                    Logger::error(QStringLiteral("GeocodingDashboard: Failed to geocode ") + name + QStringLiteral(": ") +
                                  geoReplyError(reply));
                }
            } catch (...) {
                ++failures;
                Logger::error(QStringLiteral("GeocodingDashboard: Error geocoding ") + name + QStringLiteral(": ") +
                              Logger::errorText(std::current_exception()));
            }
            // Spaces out the requests after failures as well as successes. The wait suspends the
            // coroutine without blocking the event loop, and it stands after the handler because
            // C++ does not allow co_await inside a catch block.
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_bulkPauseMs));
        }
        Logger::info(QStringLiteral("GeocodingDashboard: Bulk geocoding completed. Success: %1, Failures: %2")
                         .arg(successes)
                         .arg(failures));
        // One success is enough for a success notice: 1 of 10 is reported as success with both
        // counts, 0 of 10 as a warning.
        emit notice(successes == 0 ? NoticeKind::warning : NoticeKind::success,
                    QStringLiteral("Toplu geocoding tamamlandı!\nBaşarılı: %1, Başarısız: %2").arg(successes).arg(failures));
        co_await loadStatistics();
        co_await loadBuildings();
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Bulk geocoding failed: ") + text);
        emit notice(NoticeKind::error, QStringLiteral("Toplu geocoding sırasında hata oluştu: ") + text);
    }
    // loadBuildings() already clears the flag on the normal path. This line is needed for the path
    // through the handler, where it would otherwise stay set.
    m_isLoading = false;
    emit changed();
}

// Clears the geocoding columns of the buildings in a single update, whatever filter or search is
// active. The buildings themselves remain and afterwards appear as pending.
OwnedTask<void> GeocodingDashboardData::resetAllGeocodingData()
{
    m_isLoading = true;
    emit changed();
    Logger::info(QStringLiteral("GeocodingDashboard: Resetting all geocoding data..."));
    try {
        // the rows written back tell how many buildings the row rules let change
        const QJsonArray reset = co_await m_client.from(QStringLiteral("buildings"))
                                     .update(geoResetChange())
                                     .neq(QStringLiteral("id"), QStringLiteral("00000000-0000-0000-0000-000000000000"))
                                     .select(QStringLiteral("id"))
                                     .rows();
        Logger::info(QStringLiteral("GeocodingDashboard: Geocoding data reset on %1 buildings").arg(reset.size()));
        // No changed row means there was nothing the update could reach, which is shown as a
        // warning rather than an error because the request itself went through.
        if (reset.isEmpty())
            emit notice(NoticeKind::warning, QStringLiteral("Hiçbir yapının geocoding verisi sıfırlanmadı"));
        else
            emit notice(NoticeKind::success,
                        QStringLiteral("Tüm geocoding verileri sıfırlandı! (%1 yapı)").arg(reset.size()));
        // Both are refreshed because the held buildings still have their old coordinates and the
        // verified and pending counts have shifted.
        co_await loadBuildings();
        co_await loadStatistics();
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Failed to reset geocoding data: ") + text);
        emit notice(NoticeKind::error, QStringLiteral("Geocoding verileri sıfırlanırken hata: ") + text);
    }
    // Reached after success and failure alike, so the flag set at the start cannot outlast the
    // operation.
    m_isLoading = false;
    emit changed();
}

// Touches only the geocoding_cache table. The buildings keep their coordinates, so neither the
// list nor the statistics is reloaded and the loading flag is left alone. The number in the notice
// comes from the rows the deletion returns.
OwnedTask<void> GeocodingDashboardData::clearGeocodingCache()
{
    Logger::info(QStringLiteral("GeocodingDashboard: Clearing geocoding cache..."));
    try {
        const QJsonArray removed = co_await m_client.from(QStringLiteral("geocoding_cache"))
                                       .remove()
                                       .gt(QStringLiteral("id"), 0)
                                       .select(QStringLiteral("id"))
                                       .rows();
        if (removed.isEmpty())
            emit notice(NoticeKind::success, QStringLiteral("Geocoding cache zaten boştu; silinecek kayıt yok"));
        else
            emit notice(NoticeKind::success,
                        QStringLiteral("Geocoding cache temizlendi! (%1 kayıt silindi)").arg(removed.size()));
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("GeocodingDashboard: Failed to clear geocoding cache: ") + text);
        emit notice(NoticeKind::error, QStringLiteral("Cache temizleme hatası: ") + text);
    }
}
