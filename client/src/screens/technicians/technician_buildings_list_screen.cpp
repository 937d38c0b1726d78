/*
 * Shows the active buildings of all technicians as cards, narrowed and ordered by a search text
 * and a filter dialog. loadData() fetches technicians and buildings, then the periodic maintenance
 * summaries for those buildings, and stores the results in members. redraw() runs them through
 * filteredBuildings() and builds new cards each time. Search, filters and menu entries change
 * m_filters or start another load, and both ways end in redraw(). The summaries are reused for
 * kSummarySeconds, so a refresh within that time fetches just technicians and buildings.
 */
#include "screens/technicians/technician_buildings_list_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "screens/buildings/expandable_building_card.h"
#include "screens/technicians/technician_page_parts.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "screens/buildings/building_view_rules.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace TPP = TechnicianPageParts;
namespace BVR = BuildingViewRules;

namespace {

using TBLS = TechnicianBuildingsListScreen;

// The reply of a direct function call as a map; a refusal's text is the failure.
QJsonObject buildingsListReply(const FunctionResponse& response)
{
    // Data that isn't a JSON object becomes an empty object, in which "success" reads as false, so
    // callers handle it like a refusal.
    return response.data.isJsonObject() ? response.data.json.toObject() : QJsonObject();
}

// Decides one building against the maintenance filter. 3 of 3 passes as completed and 2 of 3 as
// not completed; a total of 0 passes neither and is visible under "all" alone.
bool buildingsListPasses(TBLS::PeriodicMaintenanceFilter filter, const std::optional<BVR::PeriodicSummary>& s,
                         bool summaryLoading)
{
    switch (filter) {
    case TBLS::PeriodicMaintenanceFilter::all:
        return true;
    case TBLS::PeriodicMaintenanceFilter::completed:
        // Without a summary, a building passes as completed just while summaries are loading,
        // whereas the branch below lets it pass as not completed at any time.
        return s ? s->total > 0 && s->completed >= s->total : summaryLoading;
    case TBLS::PeriodicMaintenanceFilter::notCompleted:
        return s ? s->total > 0 && s->completed < s->total : true;
    }
    return true;
}

QComboBox* buildingsListCombo(const QString& name, const QList<std::pair<QVariant, QString>>& items, const QVariant& current)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumHeight(40);
    setComboChoices(box, items, current);
    return box;
}

} // namespace

// Counts the filters that differ from their defaults, for the badge. The search text isn't counted
// because it is visible in its own field. A chosen district with descending names gives 2, and an
// empty technician id counts as no filter, as it does in filteredBuildings().
int TBLS::Filters::activeCount() const
{
    return (technician && !technician->isEmpty() ? 1 : 0) + (district ? 1 : 0) +
           (periodic != PeriodicMaintenanceFilter::all ? 1 : 0) + (sort != BuildingsSort::nameAsc ? 1 : 0);
}

// Pairs each sort value with its text; showFilterDialog() hands the pairs to the combo in this
// order.
QList<std::pair<TBLS::BuildingsSort, QString>> TBLS::sortLabels()
{
    return {{BuildingsSort::nameAsc, QStringLiteral("İsim (A-Z)")},
            {BuildingsSort::nameDesc, QStringLiteral("İsim (Z-A)")},
            {BuildingsSort::technicianAsc, QStringLiteral("Teknisyen (A-Z)")},
            {BuildingsSort::technicianDesc, QStringLiteral("Teknisyen (Z-A)")}};
}

QList<std::pair<TBLS::PeriodicMaintenanceFilter, QString>> TBLS::periodicLabels()
{
    return {{PeriodicMaintenanceFilter::all, QStringLiteral("Tümü")},
            {PeriodicMaintenanceFilter::completed, QStringLiteral("Yapıldı")},
            {PeriodicMaintenanceFilter::notCompleted, QStringLiteral("Yapılmadı")}};
}

// build() has to come first, because redraw() writes to the badge and the list page it creates.
TechnicianBuildingsListScreen::TechnicianBuildingsListScreen(TechnicianScreenDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianBuildingsListScreen"));
    build();
    redraw();
    QCoro::connect(loadData(), this, [] {});
}

TechnicianBuildingsListScreen::~TechnicianBuildingsListScreen() = default;

// ------------------------------------------------------------------ loading

OwnedTask<void> TechnicianBuildingsListScreen::loadData()
{
    // Tells after each co_await whether the screen still exists; it may be closed while a request
    // is pending.
    QPointer<TechnicianBuildingsListScreen> self(this);
    m_busy = true;
    redraw();
    try {
        // Both tasks are created before either is awaited, so the two requests can overlap. Each
        // handles its own failure, so missing technicians don't stop the buildings from being
        // shown.
        QCoro::Task<void> technicians = loadTechnicians();
        QCoro::Task<void> buildings = loadBuildings();
        co_await technicians;
        co_await buildings;
        if (!self)
            co_return;
        // Has to wait for the buildings, since the request is made of their ids. If loading them
        // failed, the list from an earlier load is still here and gets its summaries.
        if (!m_buildings.isEmpty())
            co_await loadPeriodicMaintenanceSummary(m_buildings);
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianBuildingsListScreen: Error loading data"), std::current_exception());
        if (self)
            showError(QStringLiteral("Veri yüklenirken hata: ") + TPP::failureText(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so the page doesn't stay in its loading state after
    // an error.
    m_busy = false;
    redraw();
}

OwnedTask<void> TechnicianBuildingsListScreen::loadBuildings()
{
    QPointer<TechnicianBuildingsListScreen> self(this);
    Logger::info(QStringLiteral("TechnicianBuildingsListScreen: Loading buildings..."));
    try {
        // A missing client is thrown as an error so that it takes the same path as a failed
        // request: logged, then shown.
        if (!m_deps.client)
            throw AppException(QStringLiteral("Failed to load buildings"));
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("getActiveBuildings")}};
        const QString function = QStringLiteral("building-operations");
        const FunctionResponse response = co_await m_deps.client->invokeFunction(function, body);
        if (!self)
            co_return;
        const QJsonObject reply = buildingsListReply(response);
        if (!reply.value(QStringLiteral("success")).toBool())
            throw AppException(EdgeReply::errorText(reply, QStringLiteral("Failed to load buildings")));
        QList<Building> list;
        // Each row is parsed in its own try block, so one malformed building is logged and left
        // out while the others still appear.
        for (const QJsonValue& row : reply.value(QStringLiteral("buildings")).toArray()) {
            try {
                list.append(Building::fromJson(row.toObject()));
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("TechnicianBuildingsListScreen: Failed to parse building: ") + Logger::errorText(e));
            }
        }
        // Replaced only once the whole reply has been read; an earlier failure keeps the previous
        // list on screen. The districts are derived from this member, so their update has to
        // follow.
        m_buildings = list;
        updateDistricts();
        Logger::info(QStringLiteral("TechnicianBuildingsListScreen: Loaded %1 buildings").arg(list.size()));
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianBuildingsListScreen: Error loading buildings"), std::current_exception());
        if (self)
            showError(QStringLiteral("Binalar yüklenirken hata: ") + TPP::failureText(std::current_exception()));
    }
}

OwnedTask<void> TechnicianBuildingsListScreen::loadTechnicians()
{
    QPointer<TechnicianBuildingsListScreen> self(this);
    try {
        // A failure here ends in the log without a message to the user: the cards still work, just
        // without technician names.
        if (!m_deps.client)
            throw AppException(QStringLiteral("Failed to load technicians"));
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("getTechnicians")}};
        const QString function = QStringLiteral("manager-operations");
        const FunctionResponse response = co_await m_deps.client->invokeFunction(function, body);
        if (!self)
            co_return;
        const QJsonObject reply = buildingsListReply(response);
        if (!reply.value(QStringLiteral("success")).toBool())
            throw AppException(EdgeReply::errorText(reply, QStringLiteral("Failed to load technicians")));
        QList<User> list;
        // Taken once before the loop, so all technicians without dates of their own get the same
        // time.
        const QString now = DateTimeUtils::toIso(FirmTime::now());
        for (const QJsonValue& value : reply.value(QStringLiteral("technicians")).toArray()) {
            const QJsonObject t = value.toObject();
            // Returns the fallback for a missing key, a null or a value that isn't a string, so
            // the map below gets text for these keys in every case.
            const auto textOr = [&t](const char* key, const QString& fallback) {
                const QJsonValue v = t.value(QLatin1String(key));
                return v.isString() ? v.toString() : fallback;
            };
            // Builds a full user map from the shorter technician row: the role is fixed, the
            // password is left empty, and absent dates become the current time.
            list.append(User::fromJson({{QStringLiteral("id"), t.value(QStringLiteral("id"))},
                                        {QStringLiteral("name"), t.value(QStringLiteral("name"))},
                                        {QStringLiteral("email"), t.value(QStringLiteral("email"))},
                                        {QStringLiteral("role"), QStringLiteral("technician")},
                                        {QStringLiteral("phone"), textOr("phone", QString())},
                                        {QStringLiteral("password"), QString()},
                                        {QStringLiteral("created_at"), textOr("created_at", now)},
                                        {QStringLiteral("updated_at"), textOr("updated_at", now)}}));
        }
        // Replaced as a whole after parsing, so technicianName() doesn't see a half-filled list.
        m_technicians = list;
        Logger::info(QStringLiteral("TechnicianBuildingsListScreen: Loaded %1 technicians").arg(list.size()));
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianBuildingsListScreen: Error loading technicians"), std::current_exception());
    }
}

// Fills m_summaries and m_excluded for the given buildings. Errors don't leave this method: they
// are logged and replaced by default values, so loadData() carries on as after a success.
OwnedTask<void> TechnicianBuildingsListScreen::loadPeriodicMaintenanceSummary(QList<Building> buildings)
{
    if (buildings.isEmpty())
        co_return;
    // Returns without a request while the last good summary is younger than the limit and holds
    // entries; the age is measured from m_summaryTime.
    if (m_summaryTime && m_summaryTime->secsTo(FirmTime::now()) < kSummarySeconds && !m_summaries.isEmpty())
        co_return;
    QPointer<TechnicianBuildingsListScreen> self(this);
    m_summaryLoading = true;
    // One default entry per building, prepared before the request, serves both as the base for the
    // received values and as the replacement when the request fails.
    QHash<QString, BVR::PeriodicSummary> defaults;
    QJsonArray ids;
    for (const Building& b : buildings) {
        ids.append(b.id);
        defaults.insert(b.id, {});
    }
    // Gives each building a default summary and marks it as not excluded. m_summaryTime is left
    // alone, so a failure doesn't count as fresh data and the next load asks again. It writes to
    // members, so callers must know that the screen still exists.
    const auto fallBack = [this, &defaults] {
        m_summaries = defaults;
        m_excluded.clear();
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            m_excluded.insert(it.key(), false);
    };
    try {
        QJsonObject reply;
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("getPeriodicSummaryForBuildings")},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("buildingIds"), ids}}}};
        const QString function = QStringLiteral("building-operations");
        // Without the function service the reply stays empty and is handled below as an invalid
        // response.
        if (m_deps.functions)
            reply = co_await m_deps.functions->callFunction(function, body);
        if (!self)
            co_return;
        const QJsonValue summaries = reply.value(QStringLiteral("summaries"));
        // A reply that reports success but has no summaries object is also refused, because it
        // would otherwise pass for real data and be kept for the whole interval.
        if (!reply.value(QStringLiteral("success")).toBool() || !summaries.isObject()) {
            Logger::error(QStringLiteral("TechnicianBuildingsListScreen: Invalid periodic summary response: ") +
                          QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
            fallBack();
        } else {
            // Starting from the defaults means a building the reply leaves out still has an entry;
            // entries that aren't objects are skipped and keep the default.
            QHash<QString, BVR::PeriodicSummary> received = defaults;
            const QJsonObject map = summaries.toObject();
            for (auto it = map.begin(); it != map.end(); ++it)
                if (it.value().isObject()) {
                    const QJsonObject s = it.value().toObject();
                    // A missing or non-numeric count becomes 0, and fractions are cut off by the
                    // conversion to int.
                    received.insert(it.key(), {int(s.value(QStringLiteral("completed")).toDouble()),
                                               int(s.value(QStringLiteral("total")).toDouble())});
                }
            // Only real booleans are taken from the reply. The loop over the buildings then adds
            // false for those not mentioned, so each requested building has an answer.
            QHash<QString, bool> excluded;
            const QJsonObject left = reply.value(QStringLiteral("excludedBuildings")).toObject();
            for (auto it = left.begin(); it != left.end(); ++it)
                if (it.value().isBool())
                    excluded.insert(it.key(), it.value().toBool());
            for (const Building& b : buildings)
                if (!excluded.contains(b.id))
                    excluded.insert(b.id, false);
            // Summaries, exclusions and time change together after the reply has been read in
            // full, so the time always belongs to the data it dates.
            m_summaries = received;
            m_excluded = excluded;
            m_summaryTime = FirmTime::now();
        }
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianBuildingsListScreen: Error loading periodic maintenance summary"),
                      std::current_exception());
        if (self)
            fallBack();
    }
    // Cleared after failures as well; left set, it would let buildings without a summary pass the
    // completed filter.
    if (self)
        m_summaryLoading = false;
}

// Moves the time of the last summary back, so that it looks older: after ageSummary(60), one taken
// 30 seconds ago counts as 90 seconds old. Without a summary there is nothing to age.
void TechnicianBuildingsListScreen::ageSummary(int seconds)
{
    if (m_summaryTime)
        m_summaryTime = m_summaryTime->addSecs(-seconds);
}

// Has to run whenever m_buildings is replaced, since the filter dialog offers its districts from
// this list.
void TechnicianBuildingsListScreen::updateDistricts()
{
    m_districts = BuildingViewRules::districtsOf(m_buildings);
}

// ------------------------------------------------------------- filtering

QString TechnicianBuildingsListScreen::technicianName(const QString& id) const
{
    // Returns an empty string for an unknown id, which is also the result for every building while
    // no technicians are loaded; redraw() turns it into "no name".
    for (const User& u : m_technicians)
        if (u.id == id)
            return u.name;
    return QString();
}

// Works on a copy and leaves m_buildings in load order. A building has to pass the search,
// technician, district and maintenance tests together; the rest is then sorted.
QList<Building> TechnicianBuildingsListScreen::filteredBuildings() const
{
    const QString needle = m_filters.search.toLower();
    QList<Building> out;
    for (const Building& b : m_buildings) {
        // Looks at name and address; the district has its own exact filter below.
        if (!needle.isEmpty() && !b.name.toLower().contains(needle) && !b.address.toLower().contains(needle))
            continue;
        if (m_filters.technician && !m_filters.technician->isEmpty() && b.primaryTechnicianId != *m_filters.technician)
            continue;
        if (m_filters.district && b.district != *m_filters.district)
            continue;
        // Keeps "no summary" apart from a default one, because value() alone would return a
        // default for both and the maintenance filter treats them differently.
        const std::optional<BVR::PeriodicSummary> s =
            m_summaries.contains(b.id) ? std::optional(m_summaries.value(b.id)) : std::nullopt;
        if (!buildingsListPasses(m_filters.periodic, s, m_summaryLoading))
            continue;
        out.append(b);
    }
    // Names are looked up once per building before sorting; otherwise each comparison would search
    // the technician list twice.
    QHash<QString, QString> names;
    for (const Building& b : out)
        names.insert(b.id, technicianName(b.primaryTechnicianId));
    // The descending cases swap the operands instead of negating the ascending test: std::sort
    // needs a strict order, and a negated "less" would be true for equal names. The order among
    // equal names isn't fixed.
    std::sort(out.begin(), out.end(), [sort = m_filters.sort, &names](const Building& a, const Building& b) {
        switch (sort) {
        case BuildingsSort::nameAsc:
            return a.name < b.name;
        case BuildingsSort::nameDesc:
            return b.name < a.name;
        case BuildingsSort::technicianAsc:
            // Buildings without a known technician have an empty name and so come first here, and
            // last in the descending case.
            return names.value(a.id) < names.value(b.id);
        case BuildingsSort::technicianDesc:
            return names.value(b.id) < names.value(a.id);
        }
        return false;
    });
    return out;
}

void TechnicianBuildingsListScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    redraw();
}

// Takes all settings from the dialog except the search text, which belongs to the search field and
// keeps its current value.
void TechnicianBuildingsListScreen::applyFilters(const Filters& filters)
{
    const QString search = m_filters.search;
    m_filters = filters;
    m_filters.search = search;
    redraw();
}

void TechnicianBuildingsListScreen::resetFilters()
{
    // The filters are reset before the field is cleared, so anything the field reports back meets
    // the new state. The redraw below doesn't depend on such a report.
    m_filters = Filters{};
    m_search->setText(QString());
    redraw();
}

// The keys have to match the menu entries made in build(); an unknown key does nothing.
void TechnicianBuildingsListScreen::chooseMenuEntry(const QString& key)
{
    if (key == QLatin1String("refresh")) {
        QCoro::connect(loadData(), this, [] {});
    } else if (key == QLatin1String("reset_filters")) {
        resetFilters();
    } else if (key == QLatin1String("map")) {
        TPP::pushPage(pages(), m_deps, QStringLiteral("ElevatorMapScreenMobile"));
    }
}

OwnedTask<void> TechnicianBuildingsListScreen::showFilterDialog()
{
    QPointer<TechnicianBuildingsListScreen> self(this);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("buildingsFilterDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    // An empty QVariant stands for "Tümü" here and in the districts. The accept handler turns it
    // back into an empty optional, which means no filter.
    QList<std::pair<QVariant, QString>> technicians{{QVariant(), QStringLiteral("Tümü")}};
    for (const User& u : m_technicians)
        technicians.append({u.id, u.name});
    QList<std::pair<QVariant, QString>> districts{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& d : m_districts)
        districts.append({d, d});
    QList<std::pair<QVariant, QString>> periodic;
    // The enum value itself is the item data, so it can be read back without depending on its
    // position or its text.
    for (const auto& [v, label] : periodicLabels())
        periodic.append({QVariant::fromValue(v), label});
    QList<std::pair<QVariant, QString>> sorts;
    for (const auto& [v, label] : sortLabels())
        sorts.append({QVariant::fromValue(v), label});
    QComboBox* technician = buildingsListCombo(QStringLiteral("filterTechnician"), technicians,
                                               m_filters.technician ? QVariant(*m_filters.technician) : QVariant());
    QComboBox* district = buildingsListCombo(QStringLiteral("filterDistrict"), districts,
                                             m_filters.district ? QVariant(*m_filters.district) : QVariant());
    QComboBox* state = buildingsListCombo(QStringLiteral("filterPeriodic"), periodic, QVariant::fromValue(m_filters.periodic));
    QComboBox* sort = buildingsListCombo(QStringLiteral("filterSort"), sorts, QVariant::fromValue(m_filters.sort));
    const QList<std::tuple<QString, QString, QComboBox*>> sections{
        {QStringLiteral("Teknisyen"), QStringLiteral("Teknisyen Seçin"), technician},
        {QStringLiteral("İlçe"), QStringLiteral("İlçe Seçin"), district},
        {QStringLiteral("Periyodik Bakım"), QStringLiteral("Bakım Durumu Seçin"), state},
        {QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin"), sort}};
    for (int i = 0; i < sections.size(); ++i) {
        const auto& [heading, label, box] = sections[i];
        if (i > 0) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
            column->addWidget(line);
        }
        column->addWidget(AppTypography::bodyLarge().withWeight(700).label(heading));
        column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label));
        column->addWidget(box);
    }
    // This flag and the chosen filters are captured by reference in the dialog's handlers. Both
    // live in the coroutine frame, which lasts until runDialog() has returned.
    bool apply = false;
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [dialog, &apply] {
        apply = true;
        dialog->accept();
    });
    // The handlers change a copy, so cancelling leaves the filters in use untouched.
    Filters chosen = m_filters;
    // The combos are read while the dialog is being accepted; after runDialog() nothing touches
    // the dialog or its widgets again.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&chosen, technician, district, state, sort] {
        const QVariant t = technician->currentData();
        chosen.technician = t.isValid() && !t.isNull() ? std::optional<QString>(t.toString()) : std::nullopt;
        const QVariant d = district->currentData();
        chosen.district = d.isValid() && !d.isNull() ? std::optional<QString>(d.toString()) : std::nullopt;
        // A combo without a valid choice keeps the earlier value, since these two settings, unlike
        // technician and district, have no empty state.
        if (state->currentData().isValid())
            chosen.periodic = state->currentData().value<PeriodicMaintenanceFilter>();
        if (sort->currentData().isValid())
            chosen.sort = sort->currentData().value<BuildingsSort>();
    });
    co_await runDialog(dialog);
    // Closing the dialog in another way than "Uygula" leaves the flag false and changes nothing.
    if (!self || !apply)
        co_return;
    applyFilters(chosen);
}

// -------------------------------------------------------------------- views

QWidget* TechnicianBuildingsListScreen::shownBody() const { return m_page.stack->currentWidget(); }

// Runs once, from the constructor. It creates the fixed frame of bar, header and list page; later
// changes go through redraw(), which replaces just the cards, the badge and the page state.
void TechnicianBuildingsListScreen::build()
{
    QList<MenuEntry> menu{{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh")},
                          {QStringLiteral("reset_filters"), QStringLiteral("Filtreleri Temizle"), QStringLiteral("filter_alt_off")},
                          {QStringLiteral("map"), QStringLiteral("Yapı Haritası"), QStringLiteral("map")}};
    auto* bar = new AppBarWithActions({.title = QStringLiteral("Tüm Yapılar"),
                                  .showBackButton = true,
                                  .menuItems = menu,
                                  .onMenuItemSelected = [this](const QString& key) { chooseMenuEntry(key); }});
    bar->setObjectName(QStringLiteral("technicianBuildingsListAppBar"));

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("buildingsListHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#buildingsListHeader { background: %1; border-bottom-left-radius: 20px; "
                                         "border-bottom-right-radius: 20px; }")
                              .arg(AppColors::primary.name()));
    auto* row = Box::row(header, {16, 8, 16, 16});
    m_search = new CustomSearchBar({.onChanged = [this](const QString& text) { setSearch(text); },
                                    .hintText = QStringLiteral("Yapı ara...")});
    row->addWidget(m_search, 1);
    auto* filterHost = new QWidget;
    // The host is 4 pixels larger than the button each way, which leaves room for the badge to
    // stick out at the top right. The badge spans x 34 to 52 and y 0 to 18, the button x 0 to 48
    // and y 4 to 52, so they overlap by 14 by 14 pixels.
    filterHost->setFixedSize(52, 52);
    m_filterButton = new QToolButton(filterHost);
    m_filterButton->setObjectName(QStringLiteral("buildingsFilterButton"));
    m_filterButton->setToolTip(QStringLiteral("Filtreleme Seçenekleri"));
    m_filterButton->setGeometry(0, 4, 48, 48);
    m_filterButton->setIconSize(QSize(24, 24));
    m_filterButton->setIcon(AppIcons::icon(QStringLiteral("tune"), AppColors::primary, 24));
    m_filterButton->setStyleSheet(QStringLiteral("QToolButton { background: white; border: none; border-radius: 12px; }"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { QCoro::connect(showFilterDialog(), this, [] {}); });
    // Created after the button, so Qt stacks it above. A radius of 9 on an 18 pixel square makes
    // it a circle.
    m_badge = new QLabel(filterHost);
    m_badge->setObjectName(QStringLiteral("buildingsFilterBadge"));
    m_badge->setGeometry(34, 0, 18, 18);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: #F44336; color: white; border-radius: 9px; "
                                          "font-size: 10px; font-weight: 700; }"));
    row->addWidget(filterHost);

    m_page = TPP::listPage(QStringLiteral("buildingsList"), header, QStringLiteral("business"), QStringLiteral("Yapı bulunamadı"),
                           this);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(bar, m_page.page));
}

void TechnicianBuildingsListScreen::redraw()
{
    const int active = m_filters.activeCount();
    m_badge->setVisible(active > 0);
    m_badge->setText(QString::number(active));
    // Emptied before the early returns, so m_cards holds cards of the current pass alone and stays
    // empty when none are built.
    m_cards.clear();
    // The page gets the busy state first; when it returns false, no cards are built in this pass.
    if (!m_page.redrawn(m_busy))
        return;
    const QList<Building> shown = filteredBuildings();
    if (shown.isEmpty()) {
        m_page.showEmpty();
        return;
    }
    ExpandableBuildingCardDeps cardDeps{TPP::placeLinks(m_deps)};
    cardDeps.mapPage = TPP::mapPage(m_deps);
    for (const Building& b : shown) {
        const QString name = technicianName(b.primaryTechnicianId);
        // The tap handler runs later and holds the screen through a QPointer, so a tap after the
        // screen is gone does nothing. The id is copied because the handler outlives this loop.
        QPointer<TechnicianBuildingsListScreen> self(this);
        // Missing entries are harmless: a building without a summary gets a default one, and one
        // without an exclusion flag counts as not excluded.
        auto* card = new ExpandableBuildingCard(
            b, {b.name, b.address, b.district, b.province}, m_summaries.value(b.id), m_excluded.value(b.id, false),
            name.isEmpty() ? std::nullopt : std::optional<QString>(name),
            [self, id = b.id] {
                if (self)
                    TPP::pushPage(self->pages(), self->m_deps, QStringLiteral("TechnicianBuildingDetailScreen"),
                                  {{QStringLiteral("buildingId"), id}});
            },
            cardDeps);
        m_cards.append(card);
        m_page.column->addWidget(card);
    }
    // Called once all cards are in the column; the empty case has already returned through
    // showEmpty().
    m_page.showCards();
}
