/*
 * Shows the signed-in technician's elevators as expandable cards that can be searched, filtered
 * and sorted. A load fills m_elevators with the whole list; each filter change only runs redraw(),
 * which filters that list again and builds new cards without asking the service. The buildings are
 * fetched separately into m_cache and reach the cards either when they are built or afterwards,
 * whichever comes first. Both loads are coroutines that may outlive the screen, so they check a
 * QPointer after waiting before they touch a member.
 */
#include "screens/technicians/technician_elevators_screen.h"

#include "layouts/box_layouts.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "screens/technicians/technician_page_parts.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "utils/app_exception.h"
#include "utils/distinct_sorted.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace TPP = TechnicianPageParts;

namespace {

// This name is what the sort by name compares. An empty custom label counts as none: with label ""
// and serial "SN42" the result is "SN42".
QString elevatorDisplayName(const Elevator& e)
{
    return e.rawCustomLabel && !e.rawCustomLabel->isEmpty() ? *e.rawCustomLabel : e.serialNumber;
}

// Finds the label by its object name and gives nullptr when there is none, so callers test the
// result. The name begins with the prefix that build() passes to listPage().
QLabel* elevatorEmptyLabel(QWidget* host)
{
    return host->findChild<QLabel*>(QStringLiteral("technicianElevatorsEmptyText"));
}

} // namespace

QList<std::pair<TechnicianElevatorsScreen::ElevatorSort, QString>> TechnicianElevatorsScreen::sortLabels()
{
    return {{ElevatorSort::nameAsc, QStringLiteral("İsim (A-Z)")},
            {ElevatorSort::nameDesc, QStringLiteral("İsim (Z-A)")},
            {ElevatorSort::buildingAsc, QStringLiteral("Bina (A-Z)")},
            {ElevatorSort::buildingDesc, QStringLiteral("Bina (Z-A)")},
            {ElevatorSort::dateAsc, QStringLiteral("Kurulum Tarihi (Eski-Yeni)")},
            {ElevatorSort::dateDesc, QStringLiteral("Kurulum Tarihi (Yeni-Eski)")}};
}

QList<std::pair<LabelColor, QString>> TechnicianElevatorsScreen::labelTexts()
{
    return {{LabelColor::red, QStringLiteral("Kırmızı Etiket")},
            {LabelColor::blue, QStringLiteral("Mavi Etiket")},
            {LabelColor::green, QStringLiteral("Yeşil Etiket")},
            {LabelColor::yellow, QStringLiteral("Sarı Etiket")}};
}

// Works only on its arguments and leaves the input list untouched. An elevator must pass the
// search, the district and the label together; a filter that is not set lets everything through.
QList<Elevator> TechnicianElevatorsScreen::filterElevators(const QList<Elevator>& elevators, const Filters& f)
{
    const QString needle = f.search.toLower();
    QList<Elevator> out;
    for (const Elevator& e : elevators) {
        if (!needle.isEmpty()) {
            const bool label = e.rawCustomLabel && e.rawCustomLabel->toLower().contains(needle);
            // One hit among custom label, serial number and building name is enough. The serial
            // number counts even where a custom label takes its place as the name: an elevator
            // labelled "Lobby" with serial "SN42" is found by "sn42".
            if (!label && !e.serialNumber.toLower().contains(needle) && !e.buildingName.toLower().contains(needle))
                continue;
        }
        if (f.district && e.district != *f.district)
            continue;
        if (f.label && e.labelColor != *f.label)
            continue;
        out.append(e);
    }
    // The descending cases swap the operands instead of negating the ascending result. A negated
    // "less than" would be true for two equal elements, which breaks the strict ordering std::sort
    // relies on. The sort is not stable, so elevators with equal keys may come out in any order.
    std::sort(out.begin(), out.end(), [sort = f.sort](const Elevator& a, const Elevator& b) {
        switch (sort) {
        case ElevatorSort::nameAsc:
            return elevatorDisplayName(a) < elevatorDisplayName(b);
        case ElevatorSort::nameDesc:
            return elevatorDisplayName(b) < elevatorDisplayName(a);
        case ElevatorSort::buildingAsc:
            return a.buildingName < b.buildingName;
        case ElevatorSort::buildingDesc:
            return b.buildingName < a.buildingName;
        case ElevatorSort::dateAsc:
            return a.createdAt < b.createdAt;
        case ElevatorSort::dateDesc:
            return b.createdAt < a.createdAt;
        }
        // Reached only by a value outside the listed cases; it treats all elevators as equal,
        // which is still a valid ordering.
        return false;
    });
    return out;
}

// build() must run first, since redraw() and the load both use the page and the dropdowns it
// creates.
TechnicianElevatorsScreen::TechnicianElevatorsScreen(TechnicianScreenDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianElevatorsScreen"));
    build();
    redraw();
    QCoro::connect(loadElevators(), this, [] {});
}

TechnicianElevatorsScreen::~TechnicianElevatorsScreen() = default;

// Serves the first load and the menu's refresh. The list is replaced only after the service has
// answered, so a failed refresh shows the earlier elevators again next to the error message.
OwnedTask<void> TechnicianElevatorsScreen::loadElevators()
{
    // The screen can be closed while the request is running. After the wait, this pointer tells
    // whether members may still be used.
    QPointer<TechnicianElevatorsScreen> self(this);
    m_busy = true;
    ++m_loads;
    redraw();
    try {
        const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
        // A missing user is thrown so that it takes the same path as a failed request: logged,
        // shown, and the busy state ended.
        if (!user)
            throw AppException(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        Logger::info(QStringLiteral("TechnicianElevatorsScreen: Loading elevators for technician: ") + user->id);
        QList<Elevator> elevators;
        // Without an elevator service the list stays empty and the screen ends in its empty state,
        // without an error.
        if (m_deps.elevators)
            elevators = co_await m_deps.elevators->getElevatorsByTechnician(user->id);
        if (!self)
            co_return;
        m_elevators = elevators;
        updateDistricts();
        // Started without waiting for it, so the cards can appear before their buildings have
        // arrived.
        QCoro::connect(prefetchBuildings(), this, [] {});
        Logger::info(QStringLiteral("TechnicianElevatorsScreen: Loaded %1 elevators").arg(m_elevators.size()));
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianElevatorsScreen: Error loading elevators"), std::current_exception());
        // The request may also fail after the screen is gone; then the error is only logged.
        if (self)
            showError(QStringLiteral("Asansörler yüklenirken hata: ") + TPP::failureText(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success and after failure alike; otherwise a failed load would leave the page
    // busy.
    m_busy = false;
    redraw();
}

// Fetches the buildings of all loaded elevators in one request, whatever filters are set, so that
// cards shown later can use them too.
OwnedTask<void> TechnicianElevatorsScreen::prefetchBuildings()
{
    QStringList ids;
    // Collects each building id once and skips empty ones: "b1", "b1", "", "b2" becomes "b1",
    // "b2".
    for (const Elevator& e : m_elevators)
        if (!e.buildingId.isEmpty() && !ids.contains(e.buildingId))
            ids.append(e.buildingId);
    if (ids.isEmpty() || !m_deps.buildings)
        co_return;
    QPointer<TechnicianElevatorsScreen> self(this);
    try {
        const QList<Building> buildings = co_await m_deps.buildings->getBuildingsByIds(ids);
        if (!self)
            co_return;
        // A newer record replaces the cached one of the same id. Buildings from earlier loads stay
        // in the cache.
        for (const Building& b : buildings)
            m_cache.insert(b.id, b);
        // Serves the cards already on screen. Cards built after this point take the building from
        // the cache in redraw().
        for (ExpandableElevatorCard* card : m_cards)
            if (m_cache.contains(card->elevator().buildingId))
                card->offerBuilding(m_cache.value(card->elevator().buildingId));
    } catch (...) {
        // A failure here is not shown to the user, since the elevators themselves are loaded; the
        // cards just stay without a prefetched building.
        Logger::error(QStringLiteral("Error prefetching buildings"), std::current_exception());
    }
}

void TechnicianElevatorsScreen::updateDistricts()
{
    m_districts = distinctSorted(m_elevators, &Elevator::district);
    // The first entry carries an invalid QVariant, which the dropdown's handler turns into "no
    // district filter".
    QList<FilterChoice> items{{QVariant(), QStringLiteral("İlçe")}};
    for (const QString& d : m_districts)
        items.append({d, d});
    m_districtChoice->setItems(items);
}

void TechnicianElevatorsScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    redraw();
}

// Sets the filter and the dropdown together, so a choice made from code shows in the control as
// well.
void TechnicianElevatorsScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_filters.district = district;
    m_districtChoice->setValue(district ? QVariant(*district) : QVariant());
    redraw();
}

void TechnicianElevatorsScreen::chooseLabel(const std::optional<LabelColor>& label)
{
    m_filters.label = label;
    m_labelChoice->setValue(label ? QVariant::fromValue(*label) : QVariant());
    redraw();
}

void TechnicianElevatorsScreen::chooseSort(ElevatorSort sort)
{
    m_filters.sort = sort;
    m_sortChoice->setValue(QVariant::fromValue(sort));
    redraw();
}

// Puts filters and controls back together, then draws once at the end.
void TechnicianElevatorsScreen::resetFilters()
{
    m_filters = Filters{};
    m_search->setText(QString());
    m_districtChoice->setValue(QVariant());
    m_labelChoice->setValue(QVariant());
    // Written out by hand, so it has to agree with the default sort of Filters; otherwise the
    // control would name another order than the one applied.
    m_sortChoice->setValue(QVariant::fromValue(ElevatorSort::nameAsc));
    redraw();
}

// The keys are those of the menu entries in build(); an unknown key does nothing. A refresh keeps
// the chosen filters.
void TechnicianElevatorsScreen::chooseMenuEntry(const QString& key)
{
    if (key == QLatin1String("refresh"))
        QCoro::connect(loadElevators(), this, [] {});
    else if (key == QLatin1String("reset_filters"))
        resetFilters();
}

ExpandableElevatorCardDeps TechnicianElevatorsScreen::cardDeps() const
{
    ExpandableElevatorCardDeps d{TPP::placeLinks(m_deps)};
    d.buildings = m_deps.buildings;
    d.mapPage = TPP::mapPage(m_deps);
    return d;
}

QWidget* TechnicianElevatorsScreen::shownBody() const { return m_page.stack->currentWidget(); }

// Reads the label even while the empty page is not the one shown, so the text can stem from an
// earlier redraw.
QString TechnicianElevatorsScreen::emptyText() const
{
    QLabel* l = elevatorEmptyLabel(m_page.empty);
    return l ? l->text() : QString();
}

void TechnicianElevatorsScreen::build()
{
    QList<MenuEntry> menu{{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh")},
                          {QStringLiteral("reset_filters"), QStringLiteral("Filtreleri Temizle"), QStringLiteral("filter_alt_off")}};
    auto* bar = new AppBarWithActions({.title = QStringLiteral("Asansörlerim"),
                                  .showBackButton = true,
                                  .menuItems = menu,
                                  .onMenuItemSelected = [this](const QString& key) { chooseMenuEntry(key); }});
    bar->setObjectName(QStringLiteral("technicianElevatorsAppBar"));
    // Starts with just the entry for "no filter"; updateDistricts() adds the districts once
    // elevators are loaded.
    m_districtChoice = new CommonFilterDropdown({.hint = QStringLiteral("İlçe"),
                                                 .items = {{QVariant(), QStringLiteral("İlçe")}},
                                                 .onChanged = [this](const QVariant& v) {
                                                     chooseDistrict(v.isValid() && !v.isNull()
                                                                        ? std::optional<QString>(v.toString())
                                                                        : std::nullopt);
                                                 }});
    m_districtChoice->setObjectName(QStringLiteral("elevatorDistrictChoice"));
    QList<FilterChoice> labels{{QVariant(), QStringLiteral("Etiket")}};
    labels.append(CommonFilterDropdown::choices(labelTexts()));
    m_labelChoice = new CommonFilterDropdown({.hint = QStringLiteral("Etiket"),
                                              .items = labels,
                                              .onChanged = [this](const QVariant& v) {
                                                  chooseLabel(v.isValid() && !v.isNull()
                                                                  ? std::optional<LabelColor>(v.value<LabelColor>())
                                                                  : std::nullopt);
                                              }});
    m_labelChoice->setObjectName(QStringLiteral("elevatorLabelChoice"));
    // The starting value comes from m_filters, so the control and the applied order agree from the
    // first draw.
    m_sortChoice = new CommonFilterDropdown({.value = QVariant::fromValue(m_filters.sort),
                                             .hint = QStringLiteral("Sıralama"),
                                             .items = CommonFilterDropdown::choices(sortLabels()),
                                             .onChanged = [this](const QVariant& v) {
                                                 // There is no "unsorted" state, so an empty value is
                                                 // ignored here, whereas in the other two dropdowns
                                                 // it clears the filter.
                                                 if (v.isValid() && !v.isNull())
                                                     chooseSort(v.value<ElevatorSort>());
                                             }});
    m_sortChoice->setObjectName(QStringLiteral("elevatorSortChoice"));
    auto* header = new CommonFilterHeader(QStringLiteral("Asansör Ara..."), 124,
                                          [this](const QString& text) { setSearch(text); },
                                          {m_districtChoice, m_labelChoice, m_sortChoice});
    // Kept so that resetFilters() can clear the typed text.
    m_search = header->searchBar();

    m_page = TPP::listPage(QStringLiteral("technicianElevators"), header, QStringLiteral("elevator"), QString(), this);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(bar, m_page.page));
}

void TechnicianElevatorsScreen::redraw()
{
    // The old pointers are dropped before anything else, so prefetchBuildings() meets only cards
    // of the current list, and none at all when this method returns early.
    m_cards.clear();
    if (!m_page.redrawn(m_busy))
        return;
    const QList<Elevator> shown = filteredElevators();
    if (shown.isEmpty()) {
        // Tells two cases apart: nothing is assigned at all, or elevators are loaded but none
        // passes. With 12 loaded and 0 shown, the second text appears.
        if (QLabel* l = elevatorEmptyLabel(m_page.empty))
            l->setText(m_elevators.isEmpty() ? QStringLiteral("Size atanmış asansör bulunamadı")
                                             : QStringLiteral("Filtrelere uygun asansör bulunamadı"));
        m_page.showEmpty();
        return;
    }
    const ExpandableElevatorCardDeps deps = cardDeps();
    for (const Elevator& e : shown) {
        QPointer<TechnicianElevatorsScreen> self(this);
        // The card outlives this method, so its click function holds a copy of the elevator, not a
        // reference into the local list, and a guarded pointer to the screen.
        auto* card = new ExpandableElevatorCard(
            e,
            [self, e] {
                if (self)
                    TPP::pushPage(self->pages(), self->m_deps, QStringLiteral("elevator/ElevatorDetailScreen"),
                                  {{QStringLiteral("elevator"), NavigationRecords::wrap(e)}});
            },
            m_cache.contains(e.buildingId) ? std::optional<Building>(m_cache.value(e.buildingId)) : std::nullopt, deps);
        m_cards.append(card);
        m_page.column->addWidget(card);
    }
    // Switched to only after the column has been filled.
    m_page.showCards();
}
