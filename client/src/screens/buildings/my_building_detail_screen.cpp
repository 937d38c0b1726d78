/*
 * Shows one building's detail page in two forms, one for its technician and one for its building
 * manager, chosen at construction. A load reads the building, its blocks and its elevators
 * together and stores them as one set; the technician's page then reads recent maintenances and
 * issues as a second step that the first does not wait for. State changes end in a redraw, which
 * picks the loading, error or content view and, for content, throws the old cards away and builds
 * new ones from the members. Buttons and rows open other screens through one push helper, and some
 * of those screens cause a fresh load when they close. Since cards are rebuilt so often, they hold
 * no state of their own, and what their click handlers need is copied or read from the page.
 */
#include "screens/buildings/my_building_detail_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/detail_sections.h"
#include "components/layout_clearing.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "providers/technician_provider.h"
#include "screens/buildings/building_detail_parts.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace BVR = BuildingViewRules;
namespace BDP = BuildingDetailParts;

// The id is copied from the building in the initializer list, before the body may move the
// building away. It is kept for both forms, because the technician's page starts without a
// building and has just this id to load by.
MyBuildingDetailScreen::MyBuildingDetailScreen(MyBuildingsOf of, Building building, MyBuildingDetailDeps deps,
                                               QWidget* parent)
    : Screen(ScreenContext::page(), parent)
    , m_of(of)
    , m_names(of == MyBuildingsOf::technician ? QStringLiteral("technicianBuildingDetail")
                                              : QStringLiteral("customerBuildingDetail"))
    , m_buildingId(building.id)
    , m_deps(std::move(deps))
{
    // the building manager's page shows his building as listed until it is read
    if (!forTechnician())
        m_building = std::move(building);
    setObjectName(m_names + QStringLiteral("Screen"));
    // Without both the elevator data source and the cache no service is made; loadBuilding then
    // takes its failure path instead of reading anything.
    if (m_deps.elevators && m_deps.cache)
        m_elevatorService = std::make_unique<ElevatorService>(*m_deps.cache, *m_deps.elevators);
    // The order matters: redraw and loadBuilding use the stack and views that build creates, and
    // build itself reads the building's name for the manager's bar, so m_building has to be set
    // before it.
    build();
    redraw();
    QCoro::connect(loadBuilding(), this, [] {});
}

MyBuildingDetailScreen::~MyBuildingDetailScreen() = default;

// Starts the technician list on the manager's page when the provider has not loaded it yet. The
// page is redrawn whatever the load reports, and technicianCard then looks the technician up
// again.
void MyBuildingDetailScreen::onFirstFrame()
{
    // the building manager's technician card names the technician
    if (!forTechnician() && m_deps.technicians && !m_deps.technicians->isLoaded()) {
        QPointer<MyBuildingDetailScreen> self(this);
        QCoro::connect(m_deps.technicians->loadTechnicians(true), this, [self](bool) {
            if (self)
                self->redraw();
        });
    }
}

// Looked up afresh at each call, so a redraw after the technician list arrives is enough to show
// the name. Without a provider the lookup still runs, with an empty list and what the building
// itself holds.
std::optional<BVR::TechnicianContact> MyBuildingDetailScreen::technician() const
{
    if (!m_building)
        return std::nullopt;
    return BVR::technicianOf(*m_building, m_deps.technicians ? m_deps.technicians->technicians() : QList<Technician>{});
}

// Once the blocks are read, their number counts, even if it differs from the building's own
// figure. Before that the manager's page falls back on the listed building: listed with 3 blocks
// it shows 3, and if the read brings 2 it shows 2. The technician's page has no such fallback and
// gives 0.
int MyBuildingDetailScreen::blockCount() const
{
    // the blocks loaded, not the groups: the group of elevators without a block is no block
    if (m_blocks)
        return int(m_blocks->size());
    return !forTechnician() && m_building ? m_building->numberOfBlocks : 0;
}

// Decides which edit actions the technician's page offers. The check for an empty id matters:
// without it a user without an id would match a building whose primary technician id is empty too.
// No provider, no user or no building gives false.
bool MyBuildingDetailScreen::isPrimaryTechnician() const
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    return user && m_building && !user->id.isEmpty() && user->id == m_building->primaryTechnicianId;
}

// The two pages count by different rules, so the same building may show different figures to its
// technician and to its manager. The day comes from the firm's clock, not from the device's local
// date.
BVR::PeriodicView MyBuildingDetailScreen::periodic() const
{
    return BVR::periodicView(m_elevators, FirmTime::today(),
                             forTechnician() ? BVR::Eligibility::blueAndGreen : BVR::Eligibility::includedInService);
}

// Reads the building, its blocks and its elevators, and replaces the page's data only if all three
// succeed. The constructor, the refresh menu, the pull, the retry button and the screens that
// change the building lead here.
OwnedTask<void> MyBuildingDetailScreen::loadBuilding()
{
    m_loading = true;
    redraw();
    // A local copy lives in the coroutine's frame, so it stays valid while the reads are
    // suspended, even for a service that takes it by reference.
    const QString id = m_buildingId;
    std::optional<QString> failure;
    std::optional<Building> building;
    QList<Block> blocks;
    QList<Elevator> elevators;
    if (!m_deps.buildings || !m_deps.blocks || !m_elevatorService) {
        failure = QStringLiteral("Bina servisleri yok");
    } else {
        // the three reads start together and are awaited together
        auto details = m_deps.buildings->getBuildingDetails(id);
        auto blockRead = m_deps.blocks->getBuildingBlocks(id, true);
        auto elevatorRead = m_elevatorService->getBuildingElevators(id);
        // Each read is awaited in its own try, so a failed one does not keep the others from being
        // awaited. The first failure in the order building, blocks, elevators is the one reported:
        // if the building and the elevators both fail, the text of the building's error is shown.
        try {
            building = co_await std::move(details);
        } catch (...) {
            failure = Logger::errorText(std::current_exception());
        }
        try {
            blocks = co_await std::move(blockRead);
        } catch (...) {
            if (!failure)
                failure = Logger::errorText(std::current_exception());
        }
        try {
            elevators = co_await std::move(elevatorRead);
        } catch (...) {
            if (!failure)
                failure = Logger::errorText(std::current_exception());
        }
    }
    // One failure drops the results of all three reads. The members therefore never mix a new
    // building with old blocks or elevators.
    if (failure) {
        // the technician's page gives way to the error view, the building manager's keeps what it shows
        m_loading = false;
        // The error view exists just on the technician's page, so the flag must stay false on the
        // manager's; redraw would otherwise reach for views that were not built.
        m_error = forTechnician();
        m_errorMessage = *failure;
        redraw();
        SnackBar::info(this, QStringLiteral("Bina bilgileri yüklenirken hata oluştu: ") + *failure);
        co_return;
    }
    // The elevators and the groups made from them are set together with no suspension in between.
    // ownerElevatorSection relies on this: it checks the elevators and then uses the groups
    // without a check.
    m_elevators = elevators;
    m_blocks = blocks;
    m_groups = BVR::groupByBlock(blocks, elevators);
    m_building = building;
    m_loading = false;
    m_error = false;
    redraw();
    // Comes after m_building is stored, because the history load returns at once without it. It is
    // started and not awaited, so a pull or a retry ends with the three reads while the history
    // cards still show their spinner.
    if (forTechnician())
        QCoro::connect(loadRecentHistory(), this, [] {});
}

// Fills the technician's two cards of recent maintenances and issues. Both cards share one loading
// flag and are updated together, so neither shows new rows while the other still waits.
OwnedTask<void> MyBuildingDetailScreen::loadRecentHistory()
{
    // A call during a running load does nothing, so a quick second refresh does not start a second
    // pair of reads; the rows then come from the one already running.
    if (m_historyLoading || !m_building || !m_deps.maintenances || !m_deps.issues)
        co_return;
    // The page may be closed while the reads are suspended. Members are touched after an await
    // just when this pointer still holds, and the rest of the work uses locals.
    QPointer<MyBuildingDetailScreen> self(this);
    m_historyLoading = true;
    // Counts the loads started, not those that succeeded; calls turned away above do not raise it.
    ++m_historyLoads;
    redraw();
    const QString id = m_building->id;
    try {
        // Both reads are created before the first await, so the second does not wait for the first
        // to finish.
        auto maintenanceRead = m_deps.maintenances->getMaintenancesByBuilding(id);
        auto issueRead = m_deps.issues->getIssuesByBuilding(id);
        std::optional<QList<Maintenance>> maintenances;
        // Holds a failure of the maintenance read until the issue read has been awaited as well.
        // If the issue read throws too, its error leaves the block first and is the one logged,
        // and the held one is dropped.
        std::exception_ptr first;
        try {
            maintenances = co_await std::move(maintenanceRead);
        } catch (...) {
            first = std::current_exception();
        }
        const QList<Issue> issues = co_await std::move(issueRead);
        // Must stand before the maintenances are used below: past this line the optional is known
        // to hold a value.
        if (first)
            std::rethrow_exception(first);
        QList<Maintenance> keptMaintenances = BVR::recentMaintenances(*maintenances);
        QList<Issue> keptIssues = BVR::recentIssues(issues);
        // The shortened lists are locals and are copied into the members, so the log line below
        // can still count them when the page is gone.
        if (self) {
            m_recentMaintenances = keptMaintenances;
            m_recentIssues = keptIssues;
            m_historyLoading = false;
            redraw();
        }
        Logger::info(QStringLiteral("MyBuildingDetailScreen - Recent history loaded: %1 maintenances, %2 issues")
                         .arg(keptMaintenances.size())
                         .arg(keptIssues.size()));
    } catch (...) {
        // The history is secondary, so a failure goes to the log and not to the user. The lists
        // keep the rows of an earlier load, and the page's own error state is left alone.
        Logger::error(QStringLiteral("Error loading recent history"), std::current_exception());
        if (!self)
            co_return;
        // The flag must fall here as well; left set, it would keep the cards on their spinner and
        // turn away later loads at the guard above.
        m_historyLoading = false;
        redraw();
    }
}

// ------------------------------------------------------------------ actions

void MyBuildingDetailScreen::push(const QString& screen, const QVariantMap& args,
                                          std::function<void(const QVariant&)> onResult)
{
    // Without a navigator or a page factory the tap has no effect, and the result callback is not
    // called either.
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    // The callback is optional and calling an empty std::function throws, hence the test before
    // the call.
    navigator->push(m_deps.page(screen, args), [onResult](const QVariant& result) {
        if (onResult)
            onResult(result);
    });
}

// Hands the editor the building as it stands now and reloads just when the editor closes with
// true, so a cancelled edit costs no request. Does nothing until the building has been read.
void MyBuildingDetailScreen::navigateToEditBuilding()
{
    if (!m_building)
        return;
    QPointer<MyBuildingDetailScreen> self(this);
    push(QStringLiteral("EditBuildingScreen"),
         {{QStringLiteral("building"), NavigationRecords::wrap(*m_building)},
          {QStringLiteral("isDesktop"), false},
          {QStringLiteral("withStatus"), false}},
         [self](const QVariant& result) {
             if (self && result.toBool())
                 QCoro::connect(self->loadBuilding(), self.data(), [] {});
         });
}

// The button is drawn for the primary technician alone, yet the role is tested again at the tap,
// since the user or the building may have changed after the card was drawn. Here a refusal is told
// to the user. As with the editor, the page reloads after a result of true.
void MyBuildingDetailScreen::reassignBuildingManager()
{
    if (!m_building)
        return;
    if (!isPrimaryTechnician()) {
        SnackBar::warning(this, QStringLiteral("Sadece birincil teknisyen yönetici değiştirebilir"), 3000);
        return;
    }
    QPointer<MyBuildingDetailScreen> self(this);
    push(QStringLiteral("TechnicianReassignBuildingManagerScreen"),
         {{QStringLiteral("building"), NavigationRecords::wrap(*m_building)}}, [self](const QVariant& result) {
             if (self && result.toBool())
                 QCoro::connect(self->loadBuilding(), self.data(), [] {});
         });
}

// Refuses silently, unlike the manager change. The page reloads whatever the other screen returns,
// so elevators added there show up even if it was left with the back button.
void MyBuildingDetailScreen::addElevator()
{
    if (!m_building || !isPrimaryTechnician())
        return;
    QPointer<MyBuildingDetailScreen> self(this);
    push(QStringLiteral("AddOutsideElevatorScreen"),
         {{QStringLiteral("building"), NavigationRecords::wrap(*m_building)},
          {QStringLiteral("isDesktop"), false},
          {QStringLiteral("withStatus"), false}},
         [self](const QVariant&) {
             if (self)
                 QCoro::connect(self->loadBuilding(), self.data(), [] {});
         });
}

// Serves both "Tümü" buttons; the two history screens take the same arguments and differ just in
// the name passed in.
void MyBuildingDetailScreen::openHistory(const QString& screen)
{
    if (!m_building)
        return;
    push(screen, {{QStringLiteral("buildingId"), m_building->id}, {QStringLiteral("isDesktop"), false}});
}

// -------------------------------------------------------------------- views

QPushButton* MyBuildingDetailScreen::button(const QString& objectName) const
{
    // Searches the content alone, so the bar's actions and the error view's "detailRetry" are not
    // found. The pointer is good until the next redraw, which replaces the cards and their
    // buttons.
    return m_content ? m_content->findChild<QPushButton*>(objectName) : nullptr;
}

// Collects the texts of the view now on top of the stack: first the labels, then the buttons, so
// the order is not that on the screen. Labels without text, such as those that hold an icon, are
// skipped.
QStringList MyBuildingDetailScreen::shownTexts() const
{
    QStringList texts;
    QWidget* shown = m_stack ? m_stack->currentWidget() : nullptr;
    if (!shown)
        return texts;
    for (const QLabel* label : shown->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->property("fullText").isValid() ? label->property("fullText").toString() : label->text());
    for (const QPushButton* b : shown->findChildren<QPushButton*>())
        texts.append(b->text());
    return texts;
}

// Runs once, from the constructor, and creates the lasting frame: bar, stack and the empty column.
// The cards in the column come later, from fillContent.
void MyBuildingDetailScreen::build()
{
    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new ElevatorLoadingIndicator(32), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_content = new QWidget;
    m_content->setObjectName(m_names + QStringLiteral("Content"));
    m_contentColumn = Box::column(m_content, {16, 16, 16, 16}, 12);
    // The stack gets this scroll area and not the content itself, so redraw has to switch to
    // m_scroll.
    m_scroll = BDP::scrollPage(m_content, this);
    QWidget* appBar = nullptr;
    if (forTechnician()) {
        appBar = buildTechnicianParts();
    } else {
        // the building manager's page: its building's name over it; a pull reloads it
        appBar = new CustomAppBar({.title = m_building ? m_building->name : QString()});
        appBar->setObjectName(QStringLiteral("customerBuildingDetailAppBar"));
        PullToRefresh::Options pull;
        // The pull is given the load's task itself here, where the technician's page uses a start
        // function and a busy test.
        pull.run = [this] { return loadBuilding(); };
        new PullToRefresh(m_scroll, pull);
        m_stack->addWidget(m_loadingView);
        m_stack->addWidget(m_scroll);
    }
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, BDP::greyPage(bodyHost)));
}

// The technician's bar (refresh, edit), his error view and his pull.
QWidget* MyBuildingDetailScreen::buildTechnicianParts()
{
    // The title stands in until the building is read; redraw then puts the building's name there.
    // The bar is kept in m_appBar for that purpose.
    m_appBar = new AppBarWithActions(
        {.title = QStringLiteral("Yapı Detayı"),
         .showBackButton = true,
         .menuItems = {{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh")},
                       {QStringLiteral("edit"), QStringLiteral("Düzenle"), QStringLiteral("edit")}},
         .onMenuItemSelected = [this](const QString& key) {
             // Refresh works in any state of the page, while edit has no effect until there is a
             // building to edit.
             if (key == QLatin1String("refresh"))
                 QCoro::connect(loadBuilding(), this, [] {});
             else if (key == QLatin1String("edit"))
                 navigateToEditBuilding();
         }});
    m_appBar->setObjectName(QStringLiteral("technicianBuildingDetailAppBar"));

    m_errorView = new QWidget;
    m_errorView->setObjectName(QStringLiteral("technicianBuildingDetailError"));
    auto* error = new QVBoxLayout(m_errorView);
    error->addStretch(1);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), QColor(0xD3, 0x2F, 0x2F), 64));
    error->addWidget(errorIcon, 0, Qt::AlignHCenter);
    QLabel* errorTitle = AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(
        QStringLiteral("Bina bilgileri yüklenirken hata oluştu"));
    errorTitle->setAlignment(Qt::AlignCenter);
    error->addWidget(errorTitle);
    // Left empty here; redraw writes the message of the latest failure into it before the error
    // view is shown.
    m_errorText = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    error->addWidget(m_errorText);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Tekrar Dene"));
    retry->setObjectName(QStringLiteral("detailRetry"));
    retry->setProperty("filled", true);
    // A retry is the same full load as a refresh. The error flag is still set while it runs, but
    // redraw tests for loading first, so the error view gives way.
    startsRequest(retry, [this] { return loadBuilding(); });
    error->addWidget(retry, 0, Qt::AlignHCenter);
    error->addStretch(1);

    // The page gives way to the loading view at once; the pull lasts until
    // the building's three reads are done.
    PullToRefresh::Options pull;
    pull.start = [this] { QCoro::connect(loadBuilding(), this, [] {}); };
    // The flag falls on the success path and on the failure path of loadBuilding, so the pull ends
    // in both cases.
    pull.busy = [this] { return m_loading; };
    new PullToRefresh(m_scroll, pull);
    for (QWidget* w : {m_loadingView, m_errorView, m_scroll})
        m_stack->addWidget(w);
    return m_appBar;
}

// The one place that chooses the visible view. Loading wins over an error and an error over
// content, so callers just set the flags and the data and then call this. The data must be
// complete by then, because the cards are built from it at once.
void MyBuildingDetailScreen::redraw()
{
    // The manager's page leaves m_appBar unset, so its title stays the name the building had when
    // the page was opened.
    if (m_appBar)
        m_appBar->setTitle(m_building ? m_building->name : QStringLiteral("Yapı Detayı"));
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        m_errorText->setText(m_errorMessage);
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    // Filled before the switch, so the old cards do not flash up. While loading or in error the
    // column is not touched and keeps its former cards out of sight.
    fillContent();
    m_stack->setCurrentWidget(m_scroll);
}

void MyBuildingDetailScreen::fillContent()
{
    // The old cards have to go first, or each redraw would add another set below them. Pointers to
    // widgets from an earlier fill must not be used after this.
    clearAtOnce(m_contentColumn);
    if (!forTechnician()) {
        // the building manager's page reads only
        if (m_building)
            m_contentColumn->addWidget(ownerBuildingCard());
        m_contentColumn->addWidget(BDP::periodicCard(periodic(), false));
        m_contentColumn->addWidget(technicianCard());
        m_contentColumn->addWidget(ownerElevatorSection());
        m_contentColumn->addStretch(1);
        return;
    }
    // buildingCard and elevatorSection are drawn just with a building, the first because it
    // dereferences it unchecked. The manager and history cards cope with a missing one themselves.
    if (m_building) {
        m_contentColumn->addWidget(buildingCard());
        m_contentColumn->addWidget(periodicCard());
    }
    m_contentColumn->addWidget(managerCard());
    m_contentColumn->addWidget(maintenancesCard());
    m_contentColumn->addWidget(issuesCard());
    if (m_building)
        m_contentColumn->addWidget(elevatorSection());
    m_contentColumn->addStretch(1);
}

// Needs m_building to be set; fillContent tests it. The header row holds the state chip and, for
// confirmed coordinates, a chip that opens the map on this building.
QWidget* MyBuildingDetailScreen::buildingCard()
{
    const Building& b = *m_building;
    auto* card = new DetailCard(b.name, QStringLiteral("business"));
    card->setObjectName(QStringLiteral("detailBuildingCard"));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(BDP::statusChip(b));
    if (BVR::coordinatesConfirmed(b)) {
        auto* map = BDP::chipButton(QStringLiteral("detailMapChip"), QStringLiteral("map"), QStringLiteral("Haritada Aç"));
        QPointer<MyBuildingDetailScreen> self(this);
        connect(map, &QPushButton::clicked, this, [this] {
            // The id is read at the tap. A reload replaces the building but does not clear it, so
            // there is a value for as long as this chip exists.
            push(QStringLiteral("ElevatorMapScreenMobile"), {{QStringLiteral("buildingId"), m_building->id}});
        });
        chips->addWidget(map);
    }
    chips->addStretch(1);
    card->rows()->addLayout(chips);
    // One test sets the role's text and its look. Whoever is not the primary technician appears as
    // "Yardımcı Teknisyen", including the case that no user is known.
    const bool primary = isPrimaryTechnician();
    QList<InfoRowSpec> rows{
        {QString(), QStringLiteral("Bina Tipi"), BVR::buildingTypeName(b.type)},
        {QString(), QStringLiteral("İl/İlçe"), b.province + QStringLiteral("/") + b.district},
        {QString(), QStringLiteral("Adres"), b.address},
        {QString(), QStringLiteral("Blok Sayısı"), QString::number(blockCount())},
        {QString(), QStringLiteral("Teknisyen Rolü"),
         primary ? QStringLiteral("Birincil Teknisyen") : QStringLiteral("Yardımcı Teknisyen"),
         {primary ? QColor(0x38, 0x8E, 0x3C) : QColor(), primary}},
        {QString(), QStringLiteral("Bakım Numarası"), b.maintenanceNumber}};
    // The tax fields may be absent or present but empty; both cases leave the row out instead of
    // showing a blank value.
    if (b.taxNumber && !b.taxNumber->isEmpty())
        rows.append({QString(), QStringLiteral("Vergi No"), *b.taxNumber});
    if (b.taxOffice && !b.taxOffice->isEmpty())
        rows.append({QString(), QStringLiteral("Vergi Dairesi"), *b.taxOffice});
    card->addRows(rows);
    return card;
}

QWidget* MyBuildingDetailScreen::periodicCard()
{
    return BDP::periodicCard(periodic(), true);
}

// A missing building and a building without a manager give the same grey line. That return comes
// before the button is made, so "Değiştir" appears just when there is a manager to replace.
QWidget* MyBuildingDetailScreen::managerCard()
{
    auto* card = new DetailCard(QStringLiteral("Yönetici Bilgileri"), QStringLiteral("person"));
    card->setObjectName(QStringLiteral("detailManagerCard"));
    if (!m_building || !m_building->manager) {
        card->rows()->addWidget(BDP::greyItalic(QStringLiteral("Bu binaya henüz bir yönetici atanmamış")));
        return card;
    }
    if (isPrimaryTechnician()) {
        QPushButton* change = detailHeaderButton(QStringLiteral("Değiştir"), QStringLiteral("swap_horiz"), AppColors::primary);
        change->setObjectName(QStringLiteral("detailChangeManager"));
        connect(change, &QPushButton::clicked, this, &MyBuildingDetailScreen::reassignBuildingManager);
        card->addHeaderWidget(change);
    }
    const Customer& m = *m_building->manager;
    QList<InfoRowSpec> rows{{QString(), QStringLiteral("Ad Soyad"), m.fullName},
                            {QString(), QStringLiteral("Telefon"), m.phone}};
    // An empty e-mail drops its row, while the identity number keeps its row and leaves the
    // wording for a missing value to DisplayUtils.
    if (!m.email.isEmpty())
        rows.append({QString(), QStringLiteral("E-posta"), m.email});
    rows.append({QString(), QStringLiteral("TC Kimlik No"), DisplayUtils::getDisplayValue(m.identityNumber)});
    rows.append({QString(), QStringLiteral("Müşteri Kodu"), m.customerCode});
    card->addRows(rows);
    return card;
}

// The common frame of the two history cards: the caller supplies titles, names and rows, and this
// adds the "Tümü" button, the spinner and the empty line. The argument is taken by value because
// the functions built here run later and need their own copies.
QWidget* MyBuildingDetailScreen::recentCard(RecentCard c)
{
    QPushButton* all = detailHeaderButton(QStringLiteral("Tümü"), QStringLiteral("arrow_forward"), AppColors::primary);
    all->setObjectName(c.allName);
    // openHistory would ignore the tap without a building, so the button shows as disabled then.
    all->setEnabled(m_building.has_value());
    connect(all, &QPushButton::clicked, this, [this, history = c.history] { openHistory(history); });
    DetailCard* card = detailRelatedList(
        {.title = c.title,
         .icon = c.icon,
         .actions = {all},
         .actionsInHeader = true,
         .loading = m_historyLoading,
         .spinnerAlignment = Qt::AlignHCenter,
         .groups = {{.rows = c.rows}},
         .emptyView = [c] { return BDP::emptyLine(c.emptyIcon, c.emptyText); },
         .look = {.paint = [this](const DetailRelatedRow& r) {
             QLabel* urgent = nullptr;
             // Without a badge the pointer stays null and the row is made without one; just the
             // issue rows set a badge.
             if (!r.badge.isEmpty()) {
                 urgent = AppTypography::labelSmall().withWeight(700).withColor(AppColors::white).label(r.badge);
                 urgent->setObjectName(QStringLiteral("detailUrgentBadge"));
                 urgent->setStyleSheet(QStringLiteral("QLabel { background: #D32F2F; border-radius: 6px; padding: 2px 6px; }"));
             }
             QWidget* row = BDP::historyRow(r.icon, r.iconColor, r.title, r.lines, urgent);
             // Rows whose record has no id come with an empty function and get no click handler.
             if (r.open)
                 BDP::onClick(row, this, r.open);
             return row;
         }}},
        isDesktop());
    card->setObjectName(c.name);
    return card;
}

// Turns the kept maintenances into rows. Not yet loaded and loaded without a hit both give an
// empty list here; the loading flag in recentCard tells the two apart.
QWidget* MyBuildingDetailScreen::maintenancesCard()
{
    QList<DetailRelatedRow> rows;
    for (const Maintenance& m : m_recentMaintenances.value_or(QList<Maintenance>{})) {
        QStringList lines{m.date.toString(QStringLiteral("dd.MM.yyyy"))};
        if (m.technicianName)
            lines.append(*m.technicianName);
        // The loop runs over a temporary copy that ends with it, while the click handler lives as
        // long as the row, so the handler takes its own copy of the id.
        const QString id = m.id;
        rows.append({.icon = m.isPeriodic ? QStringLiteral("event_repeat") : QStringLiteral("build"),
                     .iconColor = m.isPeriodic ? AppColors::primary : QColor(0xF5, 0x7C, 0x00),
                     .title = m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
                     .lines = lines,
                     .open = id.isEmpty() ? std::function<void()>() : [this, id] {
                         push(QStringLiteral("MaintenanceDetailScreen"),
                              {{QStringLiteral("maintenanceId"), id}, {QStringLiteral("isDesktop"), false}});
                     }});
    }
    return recentCard({.title = QStringLiteral("Son Bakımlar"), .icon = QStringLiteral("build_circle"),
                       .name = QStringLiteral("detailMaintenancesCard"), .allName = QStringLiteral("detailAllMaintenances"),
                       .history = QStringLiteral("BuildingMaintenanceHistoryScreen"), .rows = rows,
                       .emptyIcon = QStringLiteral("history"), .emptyText = QStringLiteral("Henüz tamamlanmış bakım yok")});
}

// Works like maintenancesCard, with the time of day added and urgent issues marked by icon, colour
// and badge.
QWidget* MyBuildingDetailScreen::issuesCard()
{
    QList<DetailRelatedRow> rows;
    for (const Issue& i : m_recentIssues.value_or(QList<Issue>{})) {
        // The end of the issue counts, and the report time stands in where there is none: reported
        // at 09:15 and ended at 11:40 shows 11:40, without an end it shows 09:15.
        QStringList lines{i.endTime.value_or(i.reportTime).toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
        if (i.technicianName)
            lines.append(*i.technicianName);
        // A missing id and an empty one are treated alike: the row is shown but opens nothing.
        const QString id = i.id.value_or(QString());
        rows.append({.icon = i.isUrgent ? QStringLiteral("priority_high") : QStringLiteral("build"),
                     .iconColor = i.isUrgent ? QColor(0xD3, 0x2F, 0x2F) : AppColors::primary,
                     .title = i.title,
                     .lines = lines,
                     .badge = i.isUrgent ? QStringLiteral("ACİL") : QString(),
                     .open = id.isEmpty() ? std::function<void()>() : [this, id] {
                         push(QStringLiteral("IssueDetailScreen"), {{QStringLiteral("issueId"), id},
                                                                    {QStringLiteral("onSite"), false},
                                                                    {QStringLiteral("isDesktop"), false}});
                     }});
    }
    return recentCard({.title = QStringLiteral("Son Arızalar"), .icon = QStringLiteral("warning"),
                       .name = QStringLiteral("detailIssuesCard"), .allName = QStringLiteral("detailAllIssues"),
                       .history = QStringLiteral("BuildingIssueHistoryScreen"), .rows = rows,
                       .emptyIcon = QStringLiteral("check_circle"), .emptyText = QStringLiteral("Henüz çözülmüş arıza yok")});
}

// Lists the elevators block by block for the technician; the primary one also gets the "Ekle"
// button, which is there even when the list is empty.
QWidget* MyBuildingDetailScreen::elevatorSection()
{
    auto* card = new DetailCard(QStringLiteral("Asansörler"), QStringLiteral("elevator"));
    card->setObjectName(QStringLiteral("detailElevatorSection"));
    if (isPrimaryTechnician()) {
        QPushButton* add = detailHeaderButton(QStringLiteral("Ekle"), QStringLiteral("add"), AppColors::primary);
        add->setObjectName(QStringLiteral("detailAddElevator"));
        connect(add, &QPushButton::clicked, this, &MyBuildingDetailScreen::addElevator);
        card->addHeaderWidget(add);
    }
    if (!m_groups || m_groups->isEmpty()) {
        card->rows()->addWidget(BDP::emptyBlock(QStringLiteral("Asansör Bulunamadı"),
                                                QStringLiteral("Bu binada henüz asansör bulunmuyor.")));
        return card;
    }
    // as_const keeps the range loop from detaching the shared list, which would copy the groups
    // just to read them. A block without elevators keeps its title and gets a grey line.
    for (const BVR::ElevatorGroup& group : std::as_const(*m_groups)) {
        card->rows()->addWidget(BDP::groupTitle(BVR::groupTitle(group)));
        if (group.elevators.isEmpty())
            card->rows()->addWidget(BDP::greyItalic(QStringLiteral("Bu blokta asansör bulunmuyor")));
        for (const Elevator& e : group.elevators)
            card->rows()->addWidget(elevatorCard(e));
    }
    return card;
}

// Draws one elevator for the technician, with the colour of its label on both the icon and the
// fee. A tap on the card opens the elevator's own page.
QWidget* MyBuildingDetailScreen::elevatorCard(const Elevator& e)
{
    const QColor label = BVR::labelColour(e.labelColor);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("detailElevatorCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The rule names the box by its object name. A rule without a selector would pass to the
    // children too and draw the border around each label inside.
    box->setStyleSheet(QStringLiteral("#detailElevatorCard { background: #FAFAFA; border: 1px solid #EEEEEE; "
                                      "border-radius: 10px; }"));
    box->setCursor(Qt::PointingHandCursor);
    auto* column = Box::column(box, {12, 10, 12, 10}, 6);
    auto* first = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("elevator"), label, 28));
    first->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(
        BVR::elevatorTitle(e, true)));
    names->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Kimlik: ") + DisplayUtils::getDisplayValue(e.serialNumber)));
    first->addLayout(names, 1);
    // A fee of zero counts as not set and hides the whole column, including the line with VAT,
    // which is worked out from the same amount.
    if (e.monthlyMaintenanceFee > 0) {
        auto* fees = new QVBoxLayout;
        fees->setSpacing(2);
        QLabel* fee = AppTypography::bodyMedium().withWeight(700).withColor(label).label(
            DisplayUtils::formatMonthlyFee(e.monthlyMaintenanceFee));
        fee->setObjectName(QStringLiteral("detailElevatorFee"));
        fee->setAlignment(Qt::AlignRight);
        fees->addWidget(fee);
        QLabel* vat = AppTypography::labelSmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("KDV Dahil: ") + DisplayUtils::formatMonthlyFeeWithVAT(e.monthlyMaintenanceFee));
        vat->setAlignment(Qt::AlignRight);
        fees->addWidget(vat);
        first->addLayout(fees);
    }
    column->addLayout(first);
    // The warranty is judged against the firm's present time at each redraw, so the chip can
    // change without a new read.
    const BVR::Chip warranty = BVR::warrantyChip(e, FirmTime::now());
    column->addWidget(BDP::chipRow({{displayName(e.type), QColor(0x61, 0x61, 0x61)},
                                    {DisplayUtils::getDisplayValueForCapacity(e.capacity), QColor(0x61, 0x61, 0x61)},
                                    {DisplayUtils::getDisplayValueForSpeed(e.speed), QColor(0x61, 0x61, 0x61)},
                                    {DisplayUtils::getDisplayValueForStops(e.numberOfStops), QColor(0x61, 0x61, 0x61)},
                                    {warranty.text, warranty.color}}));
    if (!e.includeInMaintenance) {
        QLabel* out = AppTypography::labelSmall().withWeight(600).withColor(QColor(0xE6, 0x51, 0x00)).label(
            QStringLiteral("Bakım kapsamında değil"));
        out->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; border-radius: 6px; padding: 4px 8px; }"));
        column->addWidget(out);
    }
    // Without a former maintenance the line is left out; ownerElevatorRow, in contrast, says
    // "Yapılmadı". Overdue elevators are told by needsMaintenance, not by a comparison of dates
    // here.
    if (e.lastMaintenance) {
        auto* line = new QHBoxLayout;
        auto* calendar = new QLabel;
        calendar->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), QColor(0x9E, 0x9E, 0x9E), 14));
        line->addWidget(calendar);
        QLabel* date = (e.needsMaintenance ? AppTypography::bodySmall().withWeight(700).withColor(QColor(0xD3, 0x2F, 0x2F))
                                           : AppTypography::bodySmall().withColor(QColor(0x38, 0x8E, 0x3C)))
                           .label(QStringLiteral("Son Bakım: ") + e.lastMaintenance->toString(QStringLiteral("dd.MM.yyyy")));
        line->addWidget(date, 1);
        column->addLayout(line);
    }
    // The parameter refers into m_groups, which a reload replaces before the cards are rebuilt.
    // The handler therefore keeps a copy and passes on the elevator as it was drawn.
    const Elevator elevator = e;
    BDP::onClick(box, this, [this, elevator] {
        push(QStringLiteral("elevator/ElevatorDetailScreen"), {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)}});
    });
    return box;
}

// ------------------------------------------------- the building manager's cards

QWidget* MyBuildingDetailScreen::ownerBuildingCard()
{
    // Needs m_building, which this page has from its constructor on. The card can thus be drawn
    // from the listed building even when the first read fails, with blockCount falling back on the
    // listed number.
    const Building& b = *m_building;
    auto* card = new DetailCard(b.name, QStringLiteral("business"));
    card->setObjectName(QStringLiteral("customerDetailBuildingCard"));
    card->addHeaderWidget(BDP::statusChip(b));
    QList<InfoRowSpec> rows{
        {QStringLiteral("apartment"), QStringLiteral("Bina Tipi"), BVR::buildingTypeName(b.type)},
        {QStringLiteral("location_city"), QStringLiteral("İl/İlçe"), b.province + QStringLiteral("/") + b.district},
        {QStringLiteral("location_on"), QStringLiteral("Adres"), b.address},
        {QStringLiteral("domain"), QStringLiteral("Blok Sayısı"), QString::number(blockCount())}};
    if (b.taxNumber && !b.taxNumber->isEmpty())
        rows.append({QStringLiteral("receipt"), QStringLiteral("Vergi No"), *b.taxNumber});
    if (b.taxOffice && !b.taxOffice->isEmpty())
        rows.append({QStringLiteral("account_balance"), QStringLiteral("Vergi Dairesi"), *b.taxOffice});
    card->addRows(rows);
    return card;
}

QWidget* MyBuildingDetailScreen::technicianCard()
{
    auto* card = new DetailCard(QStringLiteral("Teknisyen Bilgileri"), QStringLiteral("engineering"));
    card->setObjectName(QStringLiteral("customerDetailTechnicianCard"));
    // May be empty at first and filled by a later redraw, once the technician list started in
    // onFirstFrame has arrived.
    const std::optional<BVR::TechnicianContact> contact = technician();
    if (!contact) {
        card->rows()->addWidget(BDP::greyItalic(QStringLiteral("Bu binaya henüz teknisyen atanmamış")));
        return card;
    }
    card->addRows({{QStringLiteral("person"), QStringLiteral("Teknisyen"), contact->name},
                   {QStringLiteral("phone"), QStringLiteral("Telefon"),
                    contact->phone.isEmpty() ? QStringLiteral("Belirtilmemiş") : contact->phone},
                   {QStringLiteral("verified"), QStringLiteral("Durum"), QStringLiteral("Birincil Teknisyen")}});
    return card;
}

// Shows one white card for each block, in contrast to the technician's single card. The rows lead
// to the elevator's page but offer no way to add one.
QWidget* MyBuildingDetailScreen::ownerElevatorSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("customerDetailElevators"));
    auto* column = Box::column(section, {0, 0, 0, 0}, 12);
    // No value means the elevators were not read, an empty list that they were read and there are
    // none; the two must not be merged.
    if (!m_elevators) {
        column->addWidget(new ElevatorLoadingIndicator(32), 0, Qt::AlignHCenter);
        return section;
    }
    // Tests the elevators and not the groups: a building with two blocks and no elevator shows
    // this one message instead of two empty block cards.
    if (m_elevators->isEmpty()) {
        column->addWidget(new EmptyState(QStringLiteral("Bu binada henüz asansör bulunmuyor"), QStringLiteral("elevator")));
        return section;
    }
    for (const BVR::ElevatorGroup& group : std::as_const(*m_groups)) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("customerBlockCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#customerBlockCard { background: white; border-radius: 12px; }"));
        auto* rows = Box::column(card, {0, 0, 0, 8}, 0);
        rows->addWidget(BDP::groupTitle(BVR::groupTitle(group)));
        if (group.elevators.isEmpty()) {
            QLabel* none = BDP::greyItalic(QStringLiteral("Bu blokta asansör bulunmuyor"));
            none->setContentsMargins(12, 10, 12, 4);
            rows->addWidget(none);
        }
        for (qsizetype i = 0; i < group.elevators.size(); ++i) {
            // The line goes above each row but the first, so three elevators get two lines and
            // none hangs at the card's end.
            if (i > 0) {
                auto* divider = new QFrame;
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
                rows->addWidget(divider);
            }
            rows->addWidget(ownerElevatorRow(group.elevators[i]));
        }
        column->addWidget(card);
    }
    return section;
}

// One elevator in the manager's list: an icon tile with the label's letter, the names, the last
// maintenance and whether it is in the maintenance scope.
QWidget* MyBuildingDetailScreen::ownerElevatorRow(const Elevator& e)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("customerElevatorRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = Box::row(row, {12, 8, 12, 8}, 12);
    auto* tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("elevator"), AppColors::primary, 24));
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(151,0,31,0.1); border-radius: 10px; }"));
    const QColor labelColour = BVR::labelColour(e.labelColor);
    // The dot is a child of the tile and is placed by hand, outside the layout. The tile is 44
    // wide and the dot 16, so x = 28 puts it flush in the upper right corner.
    auto* dot = new QLabel(BVR::labelLetter(e.labelColor), tile);
    dot->setObjectName(QStringLiteral("labelDot"));
    dot->setAlignment(Qt::AlignCenter);
    dot->setFixedSize(16, 16);
    dot->move(28, 0);
    // The tile's rule for QLabel reaches this child as well, so the dot has to set its own
    // background and radius. A radius of 8 on 16 pixels makes it a full circle.
    dot->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; font-size: 9px; "
                                      "font-weight: 700; }")
                           .arg(labelColour.name()));
    line->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A custom label takes the place of the name when there is one; the line below gives the title
    // that BuildingViewRules makes.
    texts->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(
        e.rawCustomLabel.value_or(e.name)));
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(BVR::elevatorTitle(e, false)));
    // Red and bold mark an elevator that needs maintenance, also when it never had one: such a row
    // reads "Yapılmadı" in red.
    const QColor dateColour = e.needsMaintenance ? QColor(0xD3, 0x2F, 0x2F) : AppColors::primary;
    QLabel* last = (e.needsMaintenance ? AppTypography::bodySmall().withWeight(700) : AppTypography::bodySmall())
                       .withColor(dateColour)
                       .label(QStringLiteral("📅 Son Bakım: ") +
                              (e.lastMaintenance ? e.lastMaintenance->toString(QStringLiteral("dd.MM.yyyy"))
                                                 : QStringLiteral("Yapılmadı")));
    texts->addWidget(last);
    // Says it in both cases, in scope or out of it, where the technician's card speaks up just for
    // the excluded ones.
    texts->addWidget(
        AppTypography::labelSmall()
            .withColor(e.includeInMaintenance ? QColor(0x38, 0x8E, 0x3C) : QColor(0x9E, 0x9E, 0x9E))
            .label(e.includeInMaintenance ? QStringLiteral("Bakım Kapsamında") : QStringLiteral("Bakım Dışı")));
    line->addLayout(texts, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), QColor(0x9E, 0x9E, 0x9E), 22));
    line->addWidget(chevron);
    // Copied for the reason given in elevatorCard: the reference points into the groups, and a
    // reload replaces those while this row still exists.
    const Elevator elevator = e;
    BDP::onClick(row, this, [this, elevator] {
        push(QStringLiteral("elevator/ElevatorDetailScreen"), {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)}});
    });
    return row;
}
