/*
 * Lists the buildings of one customer as cards that can be searched, narrowed to a district and
 * sorted. loadBuildings fetches the full list into m_buildings; the search field and the two
 * dropdowns only change m_filters, and redraw makes the cards from both, so filtering works on the
 * list already held. Technician names take a shorter path: m_lines pairs the building of each card
 * with its label, and a change in the provider rewrites the texts without rebuilding the cards. A
 * loading view, an empty view and the list share one stack, from which redraw picks.
 */
#include "screens/buildings/customer_buildings_screen.h"

#include "components/filter_widgets.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "components/simple_views.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/technician_provider.h"
#include "services/customer_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace BVR = BuildingViewRules;

// The order matters: build creates the stack and dropdowns that loadBuildings uses, and the
// provider's signal is connected before the load starts, so a change during the load is not
// missed.
CustomerBuildingsScreen::CustomerBuildingsScreen(QString customerId, CustomerBuildingsDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_customerId(std::move(customerId)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("customerBuildingsScreen"));
    // All three are dereferenced, so the service exists only if each was given. loadBuildings
    // turns its absence into an error message.
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);
    build();
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, &CustomerBuildingsScreen::updateTechnicianLines);
    QCoro::connect(loadBuildings(), this, [] {});
}

CustomerBuildingsScreen::~CustomerBuildingsScreen() = default;

// The result is ignored here, because the labels follow the provider's changed signal.
void CustomerBuildingsScreen::onFirstFrame()
{
    if (m_deps.technicians)
        QCoro::connect(m_deps.technicians->loadTechnicians(), this, [](bool) {});
}

// Technicians are awaited first, so that the cards can be drawn with their lines filled in. An
// exception from that step or from the buildings request ends in the catch block; a failed request
// leaves m_buildings as it was, and the earlier list is shown again.
OwnedTask<void> CustomerBuildingsScreen::loadBuildings()
{
    QPointer<CustomerBuildingsScreen> self(this);
    m_loading = true;
    redraw();
    try {
        if (m_deps.technicians)
            co_await m_deps.technicians->loadTechnicians();
        // The screen may be gone after an await, so self is checked before any member, m_service
        // included, is read.
        if (!self)
            co_return;
        // Thrown and not handled on the spot, so that a missing service takes the same way as a
        // failed request: log, redraw, message.
        if (!m_service)
            throw std::runtime_error("Müşteri servisi yok");
        const QList<Building> buildings = co_await m_service->getCustomerBuildings(m_customerId);
        if (!self)
            co_return;
        m_buildings = buildings;
        // Taken from the whole list and not the filtered one, so choosing a district does not
        // remove the others from the dropdown.
        m_districts = BVR::districtsOf(m_buildings);
        // The null QVariant is the value of the choice that covers all districts; the dropdown's
        // handler turns it back into an empty optional.
        QList<FilterChoice> items{{QVariant(), QStringLiteral("Tümü")}};
        for (const QString& d : std::as_const(m_districts))
            items.append({d, d});
        m_districtChoice->setItems(items);
        // Has to come before redraw, which would otherwise stop at the loading view.
        m_loading = false;
        redraw();
    } catch (...) {
        // The error is logged before self is checked, so it is recorded even if the screen has
        // been destroyed meanwhile.
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("CustomerBuildingsScreen - Error loading buildings"), error);
        if (!self)
            co_return;
        m_loading = false;
        redraw();
        showError(QStringLiteral("Hata: ") + error);
    }
}

// Text entered during a load is not lost: redraw returns early then, and the redraw that ends the
// load applies the filter.
void CustomerBuildingsScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    redraw();
}

// Serves the dropdown's own handler as well as direct callers; for the latter, setValue brings the
// dropdown into step with the filter.
void CustomerBuildingsScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_filters.district = district;
    m_districtChoice->setValue(district ? QVariant(*district) : QVariant());
    redraw();
}

void CustomerBuildingsScreen::chooseSort(BVR::BuildingSort sort)
{
    m_filters.sort = sort;
    m_sortChoice->setValue(QVariant::fromValue(sort));
    redraw();
}

// Worked out at each call and leaves m_buildings whole, so loosening a filter brings buildings
// back.
QList<Building> CustomerBuildingsScreen::shownBuildings() const
{
    return BVR::filterAndSort(m_buildings, m_filters, nullptr);
}

// The callback given to push reloads buildings and technicians, so that changes made in the
// meantime reach the list. It holds a QPointer because this screen may be destroyed before the
// callback runs.
void CustomerBuildingsScreen::openDetail(const Building& building)
{
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.detailPage)
        return;
    QPointer<CustomerBuildingsScreen> self(this);
    navigator->push(m_deps.detailPage(building), [self](const QVariant&) {
        if (!self)
            return;
        QCoro::connect(self->loadBuildings(), self.data(), [] {});
        if (self->m_deps.technicians)
            QCoro::connect(self->m_deps.technicians->loadTechnicians(), self.data(), [](bool) {});
    });
}

QWidget* CustomerBuildingsScreen::shownBody() const
{
    return m_stack ? m_stack->currentWidget() : nullptr;
}

QStringList CustomerBuildingsScreen::technicianLines() const
{
    QStringList lines;
    for (const auto& [building, label] : m_lines)
        lines.append(label->text());
    return lines;
}

void CustomerBuildingsScreen::build()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Binalarım")});
    appBar->setObjectName(QStringLiteral("customerBuildingsAppBar"));
    m_districtChoice = new CommonFilterDropdown(
        {.hint = QStringLiteral("İlçe"),
         .items = {{QVariant(), QStringLiteral("Tümü")}},
         .onChanged = [this](const QVariant& v) {
             // An invalid and a null variant both mean no district; any other value is taken as
             // the district's text.
             chooseDistrict(v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt);
         }});
    m_districtChoice->setObjectName(QStringLiteral("districtChoice"));
    m_sortChoice = new CommonFilterDropdown(
        {.value = QVariant::fromValue(m_filters.sort),
         .hint = QStringLiteral("Sıralama"),
         .items = CommonFilterDropdown::choices(BVR::sortNames()),
         .onChanged = [this](const QVariant& v) { chooseSort(v.value<BVR::BuildingSort>()); }});
    m_sortChoice->setObjectName(QStringLiteral("sortChoice"));
    auto* header = new CommonFilterHeader(QStringLiteral("Yapı Ara..."), 124,
                                          [this](const QString& text) { setSearch(text); },
                                          {m_districtChoice, m_sortChoice});

    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_emptyView = new EmptyState(QStringLiteral("Bina bulunamadı"), QStringLiteral("business"));
    m_emptyView->setObjectName(QStringLiteral("customerBuildingsEmpty"));
    auto* listContent = new QWidget;
    m_listColumn = new QVBoxLayout(listContent);
    m_listColumn->setContentsMargins(16, 16, 16, 16);
    m_listColumn->setSpacing(10);
    m_listView = verticalScrollArea(listContent, this);
    m_listView->setObjectName(QStringLiteral("customerBuildingsList"));
    // The loading view goes in first, and a QStackedLayout shows its first widget until told
    // otherwise.
    for (QWidget* w : {m_loadingView, m_emptyView, m_listView})
        m_stack->addWidget(w);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("customerBuildingsPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#customerBuildingsPage { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(header);
    auto* centred = new QWidget;
    // Beyond 1200 pixels the column stops growing and sits in the middle: with 1500 available, 150
    // stay free on each side.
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

void CustomerBuildingsScreen::redraw()
{
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    // takeAt hands over the layout item but deleting that item does not delete its widget, so both
    // are released. deleteLater waits for the event loop, which keeps a card from being destroyed
    // in the middle of its own event handling. The closing stretch is an item without a widget.
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The labels listed here belong to the cards just discarded; buildingCard fills the list anew.
    m_lines.clear();
    const QList<Building> shown = shownBuildings();
    // The same view serves a customer without buildings and a filter that matches none.
    if (shown.isEmpty()) {
        m_stack->setCurrentWidget(m_emptyView);
        return;
    }
    for (const Building& b : shown)
        m_listColumn->addWidget(buildingCard(b));
    m_listColumn->addStretch(1);
    // buildingCard creates the technician labels empty, so they get their text here, once all of
    // them are registered.
    updateTechnicianLines();
    m_stack->setCurrentWidget(m_listView);
}

// Runs at the end of a redraw and on the provider's signal. Without a provider the lines are
// worked out from an empty technician list.
void CustomerBuildingsScreen::updateTechnicianLines()
{
    const QList<Technician> technicians = m_deps.technicians ? m_deps.technicians->technicians() : QList<Technician>{};
    for (const auto& [building, label] : std::as_const(m_lines)) {
        const QString line = BVR::technicianLine(building, technicians);
        label->setText(line);
        QFont font = label->font();
        font.setItalic(line == QLatin1String("Atanmış teknisyen mevcut değil"));
        label->setFont(font);
    }
}

QWidget* CustomerBuildingsScreen::buildingCard(const Building& b)
{
    auto* card = new ClickableFrame;
    card->setObjectName(QStringLiteral("customerBuildingCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#customerBuildingCard { background: white; border-radius: 12px; "
                                       "border: 1px solid #EEEEEE; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* tile = new QLabel;
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("business"), AppColors::primary, 26));
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(151,0,31,0.1); border-radius: 10px; }"));
    // A building without elevators gets no badge, so a zero is not shown.
    if (!b.elevatorIds.isEmpty()) {
        auto* badge = new QLabel(QString::number(b.elevatorIds.size()), tile);
        badge->setObjectName(QStringLiteral("customerBuildingBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(20, 20);
        badge->move(30, -2);
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border: 2px solid white; "
                                            "border-radius: 10px; font-size: 9px; font-weight: 700; }")
                                 .arg(AppColors::primary.name()));
    }
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(b.name));
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        b.district + QStringLiteral("/") + b.province));
    QLabel* address = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(b.address);
    address->setWordWrap(true);
    texts->addWidget(address);
    QLabel* technician = AppTypography::labelSmall().withColor(QColor(0x9E, 0x9E, 0x9E)).label(QString());
    technician->setObjectName(QStringLiteral("customerBuildingTechnician"));
    texts->addWidget(technician);
    // The building is kept beside its label, so that the technician can be looked up again without
    // rebuilding the card.
    m_lines.append({b, technician});
    row->addLayout(texts, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), QColor(0x9E, 0x9E, 0x9E), 22));
    row->addWidget(chevron);
    QPointer<CustomerBuildingsScreen> self(this);
    // The building is captured by value, because b refers into a list local to redraw that no
    // longer exists when a click arrives.
    connect(card, &ClickableFrame::clicked, this, [this, b] { openDetail(b); });
    return card;
}
