/*
 * Shows a signed-in user's buildings as a searchable, filterable list, in one form for a
 * technician and another for a building manager. A load fills the building list and, for the
 * technician, the periodic maintenance summary; redraw then picks the loading, empty, unknown or
 * list view from that state. Search, district, maintenance and sort choices are kept in one filter
 * set and applied to the loaded buildings, so changing one sends no request. The coroutines hold a
 * guarded pointer to the screen and check it after waiting, since the page may be closed before an
 * answer comes. Cards are rebuilt from scratch on a redraw outside loading, and the manager's
 * technician labels are rewritten in place when the provider reports a change.
 */
#include "screens/buildings/my_buildings_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/auth_provider.h"
#include "providers/technician_provider.h"
#include "screens/issues/issue_list_views.h"
#include "services/building_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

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

// The form given here is fixed for the screen's life and sets the prefix of the widget names: the
// technician's page is named technicianBuildingsScreen, the manager's customerBuildingsScreen.
MyBuildingsScreen::MyBuildingsScreen(MyBuildingsOf of, MyBuildingsDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent)
    , m_of(of)
    , m_names(of == MyBuildingsOf::technician ? QStringLiteral("technicianBuildings") : QStringLiteral("customerBuildings"))
    , m_deps(std::move(deps))
{
    setObjectName(m_names + QStringLiteral("Screen"));
    // Made only for the building manager and only when all three parts are given; without it
    // loadBuildings ends in its error branch and shows the message.
    if (!forTechnician() && m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);
    // The widgets must exist before redraw, which uses the stack without a null check, and before
    // loadBuildings, which redraws at its start.
    build();
    redraw();
    // A change in the technicians touches only the labels, so the cards and the scroll position
    // stay as they are.
    if (!forTechnician() && m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, &MyBuildingsScreen::updateTechnicianLines);
    QCoro::connect(loadBuildings(), this, [] {});
}

MyBuildingsScreen::~MyBuildingsScreen() = default;

// The bool result is dropped, because the labels follow the provider's changed signal and not this
// call.
void MyBuildingsScreen::onFirstFrame()
{
    if (!forTechnician() && m_deps.technicians)
        QCoro::connect(m_deps.technicians->loadTechnicians(), this, [](bool) {});
}

// Reads the buildings for the page's role, then the summary for a technician, and leaves the
// loading state on success and on failure alike. Errors end here as a log entry and a message, so
// callers can start it and ignore the outcome.
OwnedTask<void> MyBuildingsScreen::loadBuildings()
{
    // Turns null when the screen is destroyed. After each wait it is tested before a member is
    // touched, because the coroutine can resume once the screen is gone.
    QPointer<MyBuildingsScreen> self(this);
    m_loading = true;
    redraw();
    try {
        QList<Building> buildings;
        if (forTechnician()) {
            // A missing auth provider and a signed-out user both give an empty optional and so end
            // in the same message. An empty id is refused too, before it can be used in a query.
            const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
            if (!user || user->id.isEmpty())
                throw AppException(QStringLiteral("Teknisyen bilgileri bulunamadı."));
            if (!m_deps.buildings)
                throw AppException(QStringLiteral("Yapı servisi yok"));
            buildings = co_await m_deps.buildings->getActiveBuildingsByTechnician(user->id);
        } else {
            // the technicians first: the cards name them
            if (m_deps.technicians)
                co_await m_deps.technicians->loadTechnicians();
            if (!self)
                co_return;
            if (!m_service)
                throw std::runtime_error("Müşteri servisi yok");
            buildings = co_await m_service->getCustomerBuildings(m_deps.customerId);
        }
        if (!self)
            co_return;
        m_buildings = buildings;
        updateDistricts();
        redraw();
        if (forTechnician()) {
            // Loading is still on while the summary is fetched, so the technician's cards first
            // appear together with their counts. A failed summary does not throw from here, and
            // the buildings are shown all the same.
            co_await loadPeriodicMaintenanceSummary(buildings);
            if (!self)
                co_return;
        }
        m_loading = false;
        redraw();
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(forTechnician() ? QStringLiteral("TechnicianBuildingsScreen - Error loading buildings")
                                      : QStringLiteral("CustomerBuildingsScreen - Error loading buildings"),
                      error);
        if (!self)
            co_return;
        // If the buildings could not be read, m_buildings still holds the previous list, which
        // redraw shows again beneath the message. On a first load it is empty and the empty view
        // appears.
        m_loading = false;
        redraw();
        showError(QStringLiteral("Hata: ") + error);
    }
}

// Fetches the counts of all given buildings in one request. The list is taken by value, so the
// coroutine keeps its own copy if m_buildings is replaced while it waits. Failure is recorded in
// m_summaryFailed and not passed on to the caller.
OwnedTask<void> MyBuildingsScreen::loadPeriodicMaintenanceSummary(QList<Building> buildings)
{
    if (buildings.isEmpty())
        co_return;
    // A summary younger than kSummarySeconds is used again. The emptiness test matters after a
    // failure: the tables are cleared but the time of an earlier success may remain, and without
    // the test a retry could return here without asking.
    if (m_summaryTime && m_summaryTime->secsTo(FirmTime::now()) < kSummarySeconds && !m_summaries.isEmpty())
        co_return;
    QPointer<MyBuildingsScreen> self(this);
    QStringList ids;
    for (const Building& b : std::as_const(buildings))
        ids.append(b.id);
    try {
        if (!m_deps.functions)
            throw AppException(QStringLiteral("Uzak işlev servisi yok"));
        // Counted just before sending, so failed requests are included, while calls answered from
        // the stored summary or made with no buildings are not.
        ++m_summaryRequests;
        QJsonObject data;
        data.insert(QStringLiteral("buildingIds"), QJsonArray::fromStringList(ids));
        const QJsonObject body = EdgeReply::body(QStringLiteral("getPeriodicSummaryForBuildings"), data);
        const QJsonObject answer = co_await m_deps.functions->callFunction(QStringLiteral("building-operations"), body);
        const BVR::SummaryTables tables = BVR::readSummaryAnswer(answer, ids);
        // Reading and logging the answer use only local values, so both can run before the screen
        // is checked.
        if (!tables.valid)
            Logger::error(QStringLiteral("TechnicianBuildingsScreen: Invalid periodic summary response: ") +
                          QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        if (!self)
            co_return;
        // An unreadable answer is a failure too: no count shown, none stored, asked again next time.
        m_summaryFailed = !tables.valid;
        m_summaries = tables.valid ? tables.summaries : QHash<QString, BVR::PeriodicSummary>{};
        m_excluded = tables.valid ? tables.excluded : QHash<QString, bool>{};
        // The age starts from the last valid answer. An unreadable one leaves the time alone, and
        // the emptied tables make the next call ask again.
        if (tables.valid)
            m_summaryTime = FirmTime::now();
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianBuildingsScreen: Error loading periodic maintenance summary"),
                      std::current_exception());
        if (!self)
            co_return;
        // The flag and the empty tables go together: the flag hides the counts and shows the error
        // line, and old numbers are not left behind to be taken for current ones.
        m_summaryFailed = true;
        m_summaries.clear();
        m_excluded.clear();
    }
}

// Asks for the summary alone, without reading the buildings again or switching to the loading
// view, so the list stays visible meanwhile. It needs the retry button, which exists only on the
// technician's page.
OwnedTask<void> MyBuildingsScreen::retrySummary()
{
    QPointer<MyBuildingsScreen> self(this);
    // Disabled until the answer is in, so a second click cannot start a parallel request.
    m_summaryRetry->setEnabled(false);
    co_await loadPeriodicMaintenanceSummary(m_buildings);
    if (!self)
        co_return;
    m_summaryRetry->setEnabled(true);
    redraw();
}

// Makes the stored summary look older by moving its time back: after ageSummaries(60), one fetched
// 10 seconds ago counts as 70 seconds old. Without a stored time it does nothing.
void MyBuildingsScreen::ageSummaries(int seconds)
{
    if (m_summaryTime)
        m_summaryTime = m_summaryTime->addSecs(-seconds);
}

void MyBuildingsScreen::updateDistricts()
{
    m_districts = BVR::districtsOf(m_buildings);
    // The first entry carries an invalid QVariant, which stands for no district; the entries after
    // it use the district name as both value and label.
    QList<FilterChoice> items{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& d : std::as_const(m_districts))
        items.append({d, d});
    m_districtChoice->setItems(items);
}

void MyBuildingsScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    redraw();
}

// An empty optional means all districts. The choice is written back to the dropdown, so a call
// from code leaves the control and the filter in agreement.
void MyBuildingsScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_filters.district = district;
    m_districtChoice->setValue(district ? QVariant(*district) : QVariant());
    redraw();
}

void MyBuildingsScreen::choosePeriodicFilter(BVR::PeriodicMaintenanceFilter filter)
{
    m_filters.periodic = filter;
    // Only the technician's page builds this dropdown, hence the check.
    if (m_periodicChoice)
        m_periodicChoice->setValue(QVariant::fromValue(filter));
    redraw();
}

void MyBuildingsScreen::chooseSort(BVR::BuildingSort sort)
{
    m_filters.sort = sort;
    m_sortChoice->setValue(QVariant::fromValue(sort));
    redraw();
}

// True when a maintenance filter is set but the counts it needs failed to load. With the filter on
// all it is false even after a failure, and the buildings are listed without counts.
bool MyBuildingsScreen::maintenanceFilterUnknown() const
{
    return forTechnician() && m_summaryFailed && m_filters.periodic != BVR::PeriodicMaintenanceFilter::all;
}

QList<Building> MyBuildingsScreen::shownBuildings() const
{
    // without the summary no building is known to need (or not need) maintenance
    if (maintenanceFilterUnknown())
        return {};
    // A null table means that no counts exist: for the manager, who has none, and for a technician
    // after a failed summary. In the second case the maintenance filter is on all, since any other
    // value has already returned an empty list.
    return BVR::filterAndSort(m_buildings, m_filters, !forTechnician() || m_summaryFailed ? nullptr : &m_summaries);
}

// Does nothing when there is no navigator or no detail page factory.
void MyBuildingsScreen::openDetail(const Building& building)
{
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.detailPage)
        return;
    QPointer<MyBuildingsScreen> self(this);
    // Runs when the detail page hands back its result, whose value is ignored. The buildings are
    // read again whatever happened there, while the summary is requested again only if the stored
    // one is empty or too old. The guarded pointer covers a list that was closed in the meantime.
    navigator->push(m_deps.detailPage(building), [self](const QVariant&) {
        if (!self)
            return;
        QCoro::connect(self->loadBuildings(), self.data(), [] {});
        if (!self->forTechnician() && self->m_deps.technicians)
            QCoro::connect(self->m_deps.technicians->loadTechnicians(), self.data(), [](bool) {});
    });
}

// Reads the texts from the labels themselves, in the order of the cards. It is empty on the
// technician's page, whose cards add no such labels.
QStringList MyBuildingsScreen::technicianLines() const
{
    QStringList lines;
    for (const auto& [building, label] : m_lines)
        lines.append(label->text());
    return lines;
}

QWidget* MyBuildingsScreen::shownBody() const
{
    return m_stack ? m_stack->currentWidget() : nullptr;
}

// Creates the widgets once; later changes only switch the stack's current view, refill the list
// column or update single controls. The maintenance dropdown and the error line are made for the
// technician alone, so their pointers are checked before shared code uses them.
void MyBuildingsScreen::build()
{
    // the technician's bar refreshes from its menu
    QWidget* appBar = forTechnician()
                          ? static_cast<QWidget*>(new AppBarWithActions(
                                {.title = QStringLiteral("Atanan Yapılar"),
                                 .showBackButton = true,
                                 .menuItems = AppBarHelper::buildCommonMenuItems({.showRefresh = true}),
                                 .onMenuItemSelected =
                                     [this](const QString& key) {
                                         if (key == QLatin1String("refresh"))
                                             QCoro::connect(loadBuildings(), this, [] {});
                                     }}))
                          : new CustomAppBar({.title = QStringLiteral("Binalarım")});
    appBar->setObjectName(m_names + QStringLiteral("AppBar"));

    // the technician's lists carry their icons, the building manager's none
    const auto icon = [this](const char* name) { return forTechnician() ? QString::fromLatin1(name) : QString(); };
    m_districtChoice = new CommonFilterDropdown(
        {.hint = QStringLiteral("İlçe"),
         .items = {{QVariant(), QStringLiteral("Tümü")}},
         .onChanged =
             [this](const QVariant& v) {
                 // Turns the dropdown's value back into the filter's form: the invalid value of
                 // the "Tümü" entry becomes an empty optional, and any other becomes the
                 // district's name.
                 chooseDistrict(v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt);
             },
         .icon = icon("location_city")});
    m_districtChoice->setObjectName(QStringLiteral("districtChoice"));
    QList<QWidget*> choices{m_districtChoice};
    if (forTechnician()) {
        m_periodicChoice = new CommonFilterDropdown(
            {.value = QVariant::fromValue(m_filters.periodic),
             .hint = QStringLiteral("Periyodik Bakım"),
             .items = CommonFilterDropdown::choices(BVR::periodicFilterNames()),
             .onChanged = [this](const QVariant& v) { choosePeriodicFilter(v.value<BVR::PeriodicMaintenanceFilter>()); },
             .icon = icon("build")});
        m_periodicChoice->setObjectName(QStringLiteral("periodicChoice"));
        choices.append(m_periodicChoice);
    }
    m_sortChoice = new CommonFilterDropdown(
        {.value = QVariant::fromValue(m_filters.sort),
         .hint = QStringLiteral("Sıralama"),
         .items = CommonFilterDropdown::choices(BVR::sortNames()),
         .onChanged = [this](const QVariant& v) { chooseSort(v.value<BVR::BuildingSort>()); },
         .icon = icon("sort")});
    m_sortChoice->setObjectName(QStringLiteral("sortChoice"));
    choices.append(m_sortChoice);
    auto* header = new CommonFilterHeader(QStringLiteral("Yapı Ara..."), 124,
                                          [this](const QString& text) { setSearch(text); }, choices);
    m_search = header->searchBar();

    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    m_loadingView = IssueViews::issueLoadingView(QString());
    m_emptyView = new EmptyState(forTechnician() ? QStringLiteral("Size atanmış bina bulunamadı")
                                                 : QStringLiteral("Bina bulunamadı"),
                                 QStringLiteral("business"));
    m_emptyView->setObjectName(m_names + QStringLiteral("Empty"));
    auto* listContent = new QWidget;
    m_listColumn = Box::column(listContent, {16, 16, 16, 16}, 10);
    m_listView = verticalScrollArea(listContent, this);
    m_listView->setObjectName(m_names + QStringLiteral("List"));
    // Kept apart from the ordinary empty view, because here buildings may well exist and the text
    // tells the user how to see them.
    m_summaryUnknownView = new EmptyState(QStringLiteral("Periyodik bakım bilgileri yüklenemediği için bakım durumuna "
                                                         "göre süzülemiyor. Tümünü görmek için filtreyi \"Tümü\" yapın."),
                                          QStringLiteral("error_outline"));
    m_summaryUnknownView->setObjectName(m_names + QStringLiteral("SummaryUnknown"));
    // All four views are added up front, since setCurrentWidget accepts only a widget that is
    // already in the stack.
    for (QWidget* w : {m_loadingView, m_emptyView, m_summaryUnknownView, m_listView})
        m_stack->addWidget(w);

    auto* page = new QWidget;
    page->setObjectName(m_names + QStringLiteral("Page"));
    page->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, for instance #technicianBuildingsPage, so the background
    // does not spread to the controls inside it.
    page->setStyleSheet(QStringLiteral("#%1Page { background: %2; }").arg(m_names, AppColors::css(AppColors::background)));
    auto* pageColumn = Box::column(page, {0, 0, 0, 0}, 0);
    pageColumn->addWidget(header);
    if (forTechnician())
        pageColumn->addWidget(buildSummaryErrorLine());
    auto* centred = new QWidget;
    // Limits the body but not the header and the error line, which lie outside this widget. On a
    // page 1600 pixels wide the list takes 1200 and 400 stay free beside it.
    centred->setMaximumWidth(1200);
    auto* centredColumn = Box::column(centred, {0, 0, 0, 0});
    centredColumn->addWidget(bodyHost, 1);
    auto* centring = new QHBoxLayout;
    centring->addWidget(centred, 1);
    pageColumn->addLayout(centring, 1);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, page));
}

QWidget* MyBuildingsScreen::buildSummaryErrorLine()
{
    m_summaryError = new QFrame;
    m_summaryError->setObjectName(QStringLiteral("technicianBuildingsSummaryError"));
    m_summaryError->setAttribute(Qt::WA_StyledBackground);
    m_summaryError->setStyleSheet(QStringLiteral("#technicianBuildingsSummaryError { background: #FDECEA; }"));
    auto* row = Box::row(m_summaryError, {16, 8, 16, 8});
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
    // Starts hidden; redraw alone decides later whether it shows.
    m_summaryError->hide();
    return m_summaryError;
}

// Brings the page in line with the current state and may be called at any time after build. While
// loading it leaves the cards untouched and only switches the view.
void MyBuildingsScreen::redraw()
{
    // Shown only for a finished load that has buildings but no summary. With no buildings there is
    // nothing to count, and during loading the result is not yet known.
    if (m_summaryError)
        m_summaryError->setVisible(m_summaryFailed && !m_loading && !m_buildings.isEmpty());
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    buildBuildingList();
}

// Throws away the old cards and builds new ones for the buildings that pass the filters, then
// selects the view that fits.
void MyBuildingsScreen::buildBuildingList()
{
    const QList<Building> shown = shownBuildings();
    // takeAt hands the layout item over, so it is deleted here. The widget goes through
    // deleteLater, which lets a card finish a signal it may still be handling. The trailing
    // stretch has no widget, hence the inner check.
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Both lists hold plain pointers to the widgets just released. They are cleared at once,
    // because a technicians' change could otherwise write to a deleted label.
    m_cards.clear();
    m_lines.clear();
    if (shown.isEmpty()) {
        m_stack->setCurrentWidget(maintenanceFilterUnknown() ? m_summaryUnknownView : m_emptyView);
        return;
    }
    if (!forTechnician()) {
        for (const Building& b : shown)
            m_listColumn->addWidget(managerCard(b));
        // Takes up the spare height, so that a few cards stay at the top instead of spreading over
        // the page.
        m_listColumn->addStretch(1);
        // The new cards carry empty technician labels, which are filled here before the list is
        // shown.
        updateTechnicianLines();
        m_stack->setCurrentWidget(m_listView);
        return;
    }
    for (const Building& b : shown) {
        // No summary and an empty summary differ: after a failure the card gets none, while a
        // building absent from a valid answer gets a default-constructed one.
        const std::optional<BVR::PeriodicSummary> summary =
            m_summaryFailed ? std::nullopt : std::optional(m_summaries.value(b.id));
        QPointer<MyBuildingsScreen> self(this);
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
    m_listColumn->addStretch(1);
    m_stack->setCurrentWidget(m_listView);
}

// Rewrites the labels of the cards now in the list, after a rebuild and whenever the technicians
// change. Without a provider the lines are worked out from an empty technician list.
void MyBuildingsScreen::updateTechnicianLines()
{
    const QList<Technician> technicians = m_deps.technicians ? m_deps.technicians->technicians() : QList<Technician>{};
    for (const auto& [building, label] : std::as_const(m_lines)) {
        const QString line = BVR::technicianLine(building, technicians);
        label->setText(line);
        QFont font = label->font();
        // Italics depend on an exact match with this sentence, so its wording here has to stay
        // equal to the line that is meant to stand out.
        font.setItalic(line == QStringLiteral("Atanmış teknisyen mevcut değil"));
        label->setFont(font);
    }
}

// Builds one card for the manager's list and registers its technician label in m_lines. It must
// therefore run after that list is cleared, with updateTechnicianLines following to fill in the
// text.
QWidget* MyBuildingsScreen::managerCard(const Building& b)
{
    auto* card = new ClickableFrame;
    card->setObjectName(QStringLiteral("customerBuildingCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#customerBuildingCard { background: white; border-radius: 12px; "
                                       "border: 1px solid #EEEEEE; }"));
    auto* row = Box::row(card, {14, 12, 14, 12}, 12);
    auto* tile = new QLabel;
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("business"), AppColors::primary, 26));
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(151,0,31,0.1); border-radius: 10px; }"));
    // The badge gives the number of elevators recorded for the building; with none, no badge is
    // made rather than one showing 0.
    if (!b.elevatorIds.isEmpty()) {
        auto* badge = new QLabel(QString::number(b.elevatorIds.size()), tile);
        badge->setObjectName(QStringLiteral("customerBuildingBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(20, 20);
        badge->move(30, -2);
        // The tile's QLabel rule also reaches this child label; the badge's own sheet takes
        // precedence and gives it the solid colour.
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
    // The building is stored next to its label, so the line can be worked out again later without
    // searching m_buildings.
    m_lines.append({b, technician});
    row->addLayout(texts, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), QColor(0x9E, 0x9E, 0x9E), 22));
    row->addWidget(chevron);
    // The building is captured by value, because the card outlives the list it was built from.
    connect(card, &ClickableFrame::clicked, this, [this, b] { openDetail(b); });
    return card;
}
