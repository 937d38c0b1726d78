/*
 * Shows the signed-in technician's active buildings as expandable cards and keeps the search text,
 * district, periodic filter and sort choice that shape the list. A load awaits two steps, first
 * the buildings and then the periodic summaries for their ids, with the progress view up until
 * both are through. Loaders and setters change members and then call redraw, which picks the
 * progress, empty or list view from them. The widgets have to be built before the first redraw,
 * which uses them without a null test.
 */
#include "screens/buildings/technician_buildings_screen.h"

#include "components/busy_button.h"

#include "components/filter_widgets.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "components/simple_views.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/auth_provider.h"
#include "services/building_service.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace BVR = BuildingViewRules;

TechnicianBuildingsScreen::TechnicianBuildingsScreen(TechnicianBuildingsDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianBuildingsScreen"));
    // build() has to come first, because redraw() dereferences the stack and the error line made
    // there. m_loading starts true, so the first redraw shows the progress view.
    build();
    redraw();
    QCoro::connect(loadBuildings(), this, [] {});
}

TechnicianBuildingsScreen::~TechnicianBuildingsScreen() = default;

// Reports its own failures through the log and a message, which is why callers pass an empty
// callback. The summary step catches its request errors itself, so a failed summary still ends
// here with the buildings shown and no general error message.
OwnedTask<void> TechnicianBuildingsScreen::loadBuildings()
{
    // The screen can be closed while a request is running, so this guarded pointer is tested after
    // each co_await before members are touched again.
    QPointer<TechnicianBuildingsScreen> self(this);
    m_loading = true;
    redraw();
    try {
        // A missing provider and a missing user both give an empty optional, and a user without an
        // id is treated alike: the throw lands in the catch below, which also ends the loading
        // state.
        const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
        if (!user || user->id.isEmpty())
            throw AppException(QStringLiteral("Teknisyen bilgileri bulunamadı."));
        if (!m_deps.buildings)
            throw AppException(QStringLiteral("Yapı servisi yok"));
        const QList<Building> buildings = co_await m_deps.buildings->getActiveBuildingsByTechnician(user->id);
        if (!self)
            co_return;
        m_buildings = buildings;
        updateDistricts();
        // m_loading is still true, so this keeps the progress view; the cards wait for the
        // summaries instead of appearing first without counts.
        redraw();
        co_await loadPeriodicMaintenanceSummary(buildings);
        if (!self)
            co_return;
        m_loading = false;
        redraw();
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("TechnicianBuildingsScreen - Error loading buildings"), error);
        if (!self)
            co_return;
        // When the request fails m_buildings is left as it was, so a failed refresh brings back
        // the earlier list and a failed first load gives the empty view.
        m_loading = false;
        redraw();
        showError(QStringLiteral("Hata: ") + error);
    }
}

// Fills the summary and exclusion tables, taking the list by value so the coroutine has its own
// copy while suspended. It draws nothing; the caller redraws once it returns.
OwnedTask<void> TechnicianBuildingsScreen::loadPeriodicMaintenanceSummary(QList<Building> buildings)
{
    // With no ids there is nothing to ask. The tables and the failure flag stay as they were, and
    // redraw hides the error line for an empty list anyway.
    if (buildings.isEmpty())
        co_return;
    // Summaries are reused for under 600 seconds: at 599 the method returns here, at 600 it asks
    // again. The test for an empty table matters after a failure, which clears the table but
    // leaves the old time, so a retry soon afterwards still sends a request.
    if (m_summaryTime && m_summaryTime->secsTo(FirmTime::now()) < kSummarySeconds && !m_summaries.isEmpty())
        co_return;
    QPointer<TechnicianBuildingsScreen> self(this);
    QStringList ids;
    for (const Building& b : std::as_const(buildings))
        ids.append(b.id);
    try {
        if (!m_deps.functions)
            throw AppException(QStringLiteral("Uzak işlev servisi yok"));
        // Counted before the await, so requests that fail later are included; a missing function
        // service throws earlier and is not counted.
        ++m_summaryRequests;
        QJsonObject data;
        data.insert(QStringLiteral("buildingIds"), QJsonArray::fromStringList(ids));
        const QJsonObject body = EdgeReply::body(QStringLiteral("getPeriodicSummaryForBuildings"), data);
        const QJsonObject answer = co_await m_deps.functions->callFunction(QStringLiteral("building-operations"), body);
        const BVR::SummaryTables tables = BVR::readSummaryAnswer(answer, ids);
        // Logged ahead of the guard because it uses no member, so a bad answer leaves a trace even
        // when the screen has gone.
        if (!tables.valid)
            Logger::error(QStringLiteral("TechnicianBuildingsScreen: Invalid periodic summary response: ") +
                          QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        if (!self)
            co_return;
        // An unreadable answer is a failure too: no count shown, none stored, asked again next time.
        m_summaryFailed = !tables.valid;
        m_summaries = tables.valid ? tables.summaries : QHash<QString, BVR::PeriodicSummary>{};
        m_excluded = tables.valid ? tables.excluded : QHash<QString, bool>{};
        // The age restarts with a valid answer only, since an invalid one has just emptied the
        // tables.
        if (tables.valid)
            m_summaryTime = FirmTime::now();
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianBuildingsScreen: Error loading periodic maintenance summary"),
                      std::current_exception());
        if (!self)
            co_return;
        // A failed request discards earlier counts as well, so old numbers do not stand beside the
        // error line.
        m_summaryFailed = true;
        m_summaries.clear();
        m_excluded.clear();
    }
}

// Request errors are caught inside the awaited method, so the button comes back after a failure
// too. m_loading is not set, which leaves the cards visible during the wait.
OwnedTask<void> TechnicianBuildingsScreen::retrySummary()
{
    QPointer<TechnicianBuildingsScreen> self(this);
    m_summaryRetry->setEnabled(false);
    co_await loadPeriodicMaintenanceSummary(m_buildings);
    if (!self)
        co_return;
    m_summaryRetry->setEnabled(true);
    redraw();
}

// Moves the stored time back: ageSummaries(600) makes the next load ask again even straight after
// an answer. Without a stored time it does nothing.
void TechnicianBuildingsScreen::ageSummaries(int seconds)
{
    if (m_summaryTime)
        m_summaryTime = m_summaryTime->addSecs(-seconds);
}

// Works from the loaded buildings, not the filtered ones, so narrowing the list takes no district
// out of the choice. The first entry holds an invalid QVariant, which stands for no district.
void TechnicianBuildingsScreen::updateDistricts()
{
    m_districts = BVR::districtsOf(m_buildings);
    QList<FilterChoice> items{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& d : std::as_const(m_districts))
        items.append({d, d});
    m_districtChoice->setItems(items);
}

void TechnicianBuildingsScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    redraw();
}

// Also writes the choice back to the dropdown, so a call from code shows there too. An empty
// optional becomes the invalid QVariant of the first entry.
void TechnicianBuildingsScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_filters.district = district;
    m_districtChoice->setValue(district ? QVariant(*district) : QVariant());
    redraw();
}

void TechnicianBuildingsScreen::choosePeriodicFilter(BVR::PeriodicMaintenanceFilter filter)
{
    m_filters.periodic = filter;
    m_periodicChoice->setValue(QVariant::fromValue(filter));
    redraw();
}

void TechnicianBuildingsScreen::chooseSort(BVR::BuildingSort sort)
{
    m_filters.sort = sort;
    m_sortChoice->setValue(QVariant::fromValue(sort));
    redraw();
}

// Filters the full list afresh on each call, so loosening a filter needs no reload. After a failed
// summary a null pointer goes in place of the table, so unknown counts are not passed off as an
// empty but valid result.
QList<Building> TechnicianBuildingsScreen::shownBuildings() const
{
    return BVR::filterAndSort(m_buildings, m_filters, m_summaryFailed ? nullptr : &m_summaries);
}

// Reloads the buildings when the detail page closes, whatever result it gives. The summary's age
// limit still holds then: coming back after two minutes asks for the buildings but can reuse
// counts fetched shortly before.
void TechnicianBuildingsScreen::openDetail(const Building& building)
{
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.detailPage)
        return;
    QPointer<TechnicianBuildingsScreen> self(this);
    navigator->push(m_deps.detailPage(building.id), [self](const QVariant&) {
        if (self)
            QCoro::connect(self->loadBuildings(), self.data(), [] {});
    });
}

QWidget* TechnicianBuildingsScreen::shownBody() const
{
    return m_stack ? m_stack->currentWidget() : nullptr;
}

void TechnicianBuildingsScreen::build()
{
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Atanan Yapılar"),
                                          .showBackButton = true,
                                          .menuItems = AppBarHelper::buildCommonMenuItems({.showRefresh = true}),
                                          .onMenuItemSelected = [this](const QString& key) {
                                              if (key == QLatin1String("refresh"))
                                                  QCoro::connect(loadBuildings(), this, [] {});
                                          }});
    appBar->setObjectName(QStringLiteral("technicianBuildingsAppBar"));

    m_districtChoice = new CommonFilterDropdown(
        {.hint = QStringLiteral("İlçe"),
         .items = {{QVariant(), QStringLiteral("Tümü")}},
         .onChanged = [this](const QVariant& v) {
             // The invalid QVariant of the first entry becomes an empty optional here, so it is
             // not read as a district with an empty name.
             chooseDistrict(v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt);
         }});
    m_districtChoice->setObjectName(QStringLiteral("districtChoice"));
    m_periodicChoice = new CommonFilterDropdown(
        {.value = QVariant::fromValue(m_filters.periodic),
         .hint = QStringLiteral("Periyodik Bakım"),
         .items = CommonFilterDropdown::choices(BVR::periodicFilterNames()),
         .onChanged = [this](const QVariant& v) { choosePeriodicFilter(v.value<BVR::PeriodicMaintenanceFilter>()); }});
    m_periodicChoice->setObjectName(QStringLiteral("periodicChoice"));
    m_sortChoice = new CommonFilterDropdown(
        {.value = QVariant::fromValue(m_filters.sort),
         .hint = QStringLiteral("Sıralama"),
         .items = CommonFilterDropdown::choices(BVR::sortNames()),
         .onChanged = [this](const QVariant& v) { chooseSort(v.value<BVR::BuildingSort>()); }});
    m_sortChoice->setObjectName(QStringLiteral("sortChoice"));
    auto* header = new CommonFilterHeader(QStringLiteral("Yapı Ara..."), 124,
                                          [this](const QString& text) { setSearch(text); },
                                          {m_districtChoice, m_periodicChoice, m_sortChoice});
    m_search = header->searchBar();

    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_emptyView = new EmptyState(QStringLiteral("Size atanmış bina bulunamadı"), QStringLiteral("business"));
    m_emptyView->setObjectName(QStringLiteral("technicianBuildingsEmpty"));
    auto* listContent = new QWidget;
    m_listColumn = new QVBoxLayout(listContent);
    m_listColumn->setContentsMargins(16, 16, 16, 16);
    m_listColumn->setSpacing(10);
    m_listView = verticalScrollArea(listContent, this);
    m_listView->setObjectName(QStringLiteral("technicianBuildingsList"));
    // One of the three is visible at a time. Later code switches by pointer, so their order only
    // decides which is current at first.
    for (QWidget* w : {m_loadingView, m_emptyView, m_listView})
        m_stack->addWidget(w);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("technicianBuildingsPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(
        QStringLiteral("#technicianBuildingsPage { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(header);
    pageColumn->addWidget(buildSummaryErrorLine());
    // Limits the list to 1200 pixels while the header keeps the full width: a 1600 pixel page
    // leaves 200 free on either side.
    auto* centred = new QWidget;
    centred->setMaximumWidth(1200);
    auto* centredColumn = new QVBoxLayout(centred);
    centredColumn->setContentsMargins(0, 0, 0, 0);
    centredColumn->addWidget(bodyHost, 1);
    auto* centring = new QHBoxLayout;
    centring->addWidget(centred, 1);
    pageColumn->addLayout(centring, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, page));
}

QWidget* TechnicianBuildingsScreen::buildSummaryErrorLine()
{
    m_summaryError = new QFrame;
    m_summaryError->setObjectName(QStringLiteral("technicianBuildingsSummaryError"));
    m_summaryError->setAttribute(Qt::WA_StyledBackground);
    m_summaryError->setStyleSheet(QStringLiteral("#technicianBuildingsSummaryError { background: #FDECEA; }"));
    auto* row = new QHBoxLayout(m_summaryError);
    row->setContentsMargins(16, 8, 16, 8);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), QColor(0xD3, 0x2F, 0x2F), 20));
    row->addWidget(icon);
    auto* text = AppTypography::bodyMedium()
                     .withColor(QColor(0xB7, 0x1C, 0x1C))
                     .label(QStringLiteral("Bu dönemin periyodik bakım bilgileri yüklenemedi."));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    m_summaryRetry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), QColor(0xD3, 0x2F, 0x2F), 18),
                                     QStringLiteral("Yeniden Dene"));
    m_summaryRetry->setObjectName(QStringLiteral("technicianBuildingsSummaryRetry"));
    m_summaryRetry->setCursor(Qt::PointingHandCursor);
    startsRequest(m_summaryRetry, [this] { return retrySummary(); });
    row->addWidget(m_summaryRetry);
    m_summaryError->hide();
    return m_summaryError;
}

void TechnicianBuildingsScreen::redraw()
{
    // Set before the early return, so starting a reload hides the line at once. It needs a failed
    // summary, a finished load and at least one building, since without cards there are no counts
    // to miss.
    m_summaryError->setVisible(m_summaryFailed && !m_loading && !m_buildings.isEmpty());
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    buildBuildingList();
}

void TechnicianBuildingsScreen::buildBuildingList()
{
    const QList<Building> shown = shownBuildings();
    // takeAt hands over the layout item but not its widget, so both are released here; the closing
    // stretch has no widget, hence the test. deleteLater lets a card finish an event it is still
    // handling.
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old cards are waiting for deletion, so their pointers must not stay readable through
    // cards().
    m_cards.clear();
    if (shown.isEmpty()) {
        m_stack->setCurrentWidget(m_emptyView);
        return;
    }
    for (const Building& b : shown) {
        // After a failed summary the card gets none at all; after a good one, a building missing
        // from the table gets a default-constructed entry. That keeps unknown apart from empty.
        const std::optional<BVR::PeriodicSummary> summary =
            m_summaryFailed ? std::nullopt : std::optional(m_summaries.value(b.id));
        QPointer<TechnicianBuildingsScreen> self(this);
        auto* card = new ExpandableBuildingCard(
            b, {b.name, b.address, b.district, b.province}, summary, m_excluded.value(b.id, false),
            std::nullopt,
            [self, b] {
                if (self)
                    self->openDetail(b);
            },
            m_deps.card);
        m_cards.append(card);
        m_listColumn->addWidget(card);
    }
    // Takes up spare height, so a few cards stay at the top instead of spreading out.
    m_listColumn->addStretch(1);
    m_stack->setCurrentWidget(m_listView);
}
