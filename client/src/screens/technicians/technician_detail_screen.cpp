#include "screens/technicians/technician_detail_screen.h"

#include "layouts/box_layouts.h"

#include "components/detail_page.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/building_provider.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/details/technician_detail_store.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/date_formatter.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "widgets/technician/technician_detail_skeleton.h"

#include <QDialog>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

QWidget* detailRow(QWidget* left, QWidget* right)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 0, 0, 0}, 16);
    line->addWidget(left, 1, Qt::AlignTop);
    line->addWidget(right, 1, Qt::AlignTop);
    return row;
}

} // namespace

TechnicianDetailScreen::TechnicianDetailScreen(TechnicianScreenDeps deps, QString technicianId,
                                               std::optional<Technician> technician, const ScreenContext& context,
                                               QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_technicianId(std::move(technicianId))
    , m_technician(std::move(technician))
{
    setObjectName(QStringLiteral("technicianDetailScreen"));
    m_store = new TechnicianDetailStore(m_technicianId,
                                        {.issues = m_deps.issues,
                                         .client = m_deps.client,
                                         .elevators = m_deps.elevators,
                                         .buildings = m_deps.buildings,
                                         .maintenances = m_deps.maintenances,
                                         .activities = m_deps.activities,
                                         .clock = m_deps.clock},
                                        this);
    connect(m_store, &TechnicianDetailStore::changed, this, [this] {
        if (!hasLeft())
            redraw();
    });
    m_actions = {.edit = [this] { editTechnician(); },
                 .transferBuildings = [this] { return transferBuildings(); },
                 .reloadActivities = [this] { return loadTechnicianRecentActivities(); },
                 .reloadMonthly =
                     [this] {
                         QCoro::connect(loadMonthlyStatistics(), this, [] {});
                         QCoro::connect(loadPeriodicMaintenanceStatistics(), this, [] {});
                         redraw();
                     },
                 .reloadData = [this] { return loadData(); }};
    CustomAppBar::Options bar{.title = QStringLiteral("Teknisyen Detayı")};
    if (!isDesktop()) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setAutoRaise(true);
        edit->setIcon(AppIcons::icon(QStringLiteral("edit"), Qt::white, 22));
        connect(edit, &QToolButton::clicked, this, &TechnicianDetailScreen::editTechnician);
        bar.actions = {edit};
    }
    m_page = new DetailPage({.name = QStringLiteral("technicianDetail"), .desktop = isDesktop(), .appBar = bar, .plainScroll = true}, this);
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] {
            if (!hasLeft())
                redraw();
        });
    if (m_deps.buildingList)
        connect(m_deps.buildingList, &BuildingProvider::changed, this, [this] {
            if (!hasLeft() && !isDesktop())
                redraw();
        });
    if (isDesktop())
        restoreState();
    redraw();
}

TechnicianDetailScreen::~TechnicianDetailScreen() = default;

QDateTime TechnicianDetailScreen::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

std::optional<Technician> TechnicianDetailScreen::shownTechnician() const
{
    if (m_technician)
        return m_technician;
    if (m_deps.technicians)
        for (const Technician& t : m_deps.technicians->technicians())
            if (t.id == m_technicianId)
                return t;
    return std::nullopt;
}

bool TechnicianDetailScreen::isLoadingActivities() const { return m_store->isLoadingActivities(); }
bool TechnicianDetailScreen::isLoadingFigures() const { return m_store->isLoadingFigures(); }
const std::optional<QString>& TechnicianDetailScreen::activitiesError() const { return m_store->activitiesError(); }
const QList<ManagerActivityItem>& TechnicianDetailScreen::recentActivities() const { return m_store->recentActivities(); }
int TechnicianDetailScreen::resolvedIssueCount() const { return m_store->resolvedIssueCount(); }
int TechnicianDetailScreen::newBuildingsThisMonth() const { return m_store->newBuildingsThisMonth(); }
int TechnicianDetailScreen::removedBuildingsThisMonth() const { return m_store->removedBuildingsThisMonth(); }
int TechnicianDetailScreen::periodicMaintenanceTotal() const { return m_store->periodicMaintenanceTotal(); }
int TechnicianDetailScreen::periodicMaintenanceCompleted() const { return m_store->periodicMaintenanceCompleted(); }
int TechnicianDetailScreen::completedMaintenances() const { return m_store->completedMaintenances(); }
const QList<Building>& TechnicianDetailScreen::technicianBuildings() const { return m_store->technicianBuildings(); }

void TechnicianDetailScreen::onFirstFrame()
{
    // Without a record the provider's list is asked for it.
    if (!shownTechnician() && m_deps.technicians)
        QCoro::connect(m_deps.technicians->loadTechnicians(), this, [](bool) {});
    QCoro::connect(loadData(), this, [] {});
}

// ------------------------------------------------------------------ loading

OwnedTask<void> TechnicianDetailScreen::loadData()
{
    m_isLoading = true;
    redraw();
    try {
        if (m_deps.buildingList)
            co_await m_deps.buildingList->loadBuildings();
        co_await m_store->loadResolvedIssueCount();
        co_await m_store->loadMonthlyStatistics();
        co_await m_store->loadPeriodicMaintenanceStatistics();
        QCoro::connect(loadTechnicianRecentActivities(), this, [] {});
        QCoro::connect(m_store->loadViewFigures(), this, [] {});
        m_isLoading = false;
        redraw();
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        m_isLoading = false;
        redraw();
        if (!hasLeft())
            SnackBar::show(this, QStringLiteral("Hata: ") + error, SnackKind::error);
    }
}

OwnedTask<void> TechnicianDetailScreen::loadMonthlyStatistics() { return m_store->loadMonthlyStatistics(); }

OwnedTask<void> TechnicianDetailScreen::loadPeriodicMaintenanceStatistics()
{
    return m_store->loadPeriodicMaintenanceStatistics();
}

OwnedTask<void> TechnicianDetailScreen::loadTechnicianRecentActivities()
{
    if (hasLeft())
        co_return;
    co_await m_store->loadRecentActivities();
}

OwnedTask<double> TechnicianDetailScreen::calculateBuildingTotalFee(Building building)
{
    return m_store->calculateBuildingTotalFee(std::move(building));
}

// ------------------------------------------------------------------ actions

void TechnicianDetailScreen::editTechnician()
{
    const std::optional<Technician> t = shownTechnician();
    if (!t)
        return;
    const Technician technician = *t;
    openDetailTarget(this,
                     {.route = [technician](RouteProvider& r) { r.navigateToTechnicianForm(technician); },
                      .page = QStringLiteral("TechnicianFormScreen"),
                      .args = {{QStringLiteral("technician"), NavigationRecords::wrap(technician)}, {QStringLiteral("isDesktop"), false}},
                      .returned = [this](const QVariant&) {
                          // The edited record replaces the one handed in.
                          if (m_technician && m_deps.technicians)
                              if (auto fresh = m_deps.technicians->getTechnicianById(m_technicianId))
                                  m_technician = fresh;
                          QCoro::connect(loadData(), this, [] {});
                      }},
                     m_deps.page);
}

OwnedTask<void> TechnicianDetailScreen::transferBuildings()
{
    QPointer<TechnicianDetailScreen> self(this);
    if (m_deps.technicians)
        co_await m_deps.technicians->loadTechnicians(false);
    if (!self)
        co_return;
    const std::optional<Technician> t = shownTechnician();
    if (!t || !m_deps.page)
        co_return;
    QWidget* widget = m_deps.page(QStringLiteral("TechnicianBuildingTransferDialog"),
                                  {{QStringLiteral("technician"), NavigationRecords::wrap(*t)}});
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (!dialog) {
        // The transfer dialog is not part of this build.
        delete widget;
        Logger::warning(QStringLiteral("TechnicianDetailScreen: transfer dialog unavailable"));
        co_return;
    }
    dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [self](int result) {
        if (self && result == QDialog::Accepted)
            QCoro::connect(self->loadData(), self.data(), [] {});
    });
    dialog->open();
}

// ---------------------------------------------------------------- figures

QString TechnicianDetailScreen::monthTitle() const
{
    return DateFormatter::formatMonth(now()) + QStringLiteral(" Özeti");
}

// ------------------------------------------------------------- view state

QVariantMap TechnicianDetailScreen::viewState() const
{
    if (!isDesktop())
        return {};
    QVariantMap state = detailScrollState(QStringLiteral("technicianId"), m_technicianId, m_page->scrollOffset(), false);
    state.insert(QStringLiteral("lastRefreshTime"), DateTimeUtils::toIso(now()));
    return state;
}

void TechnicianDetailScreen::restoreState()
{
    if (const std::optional<double> offset =
            savedDetailScroll(restoredViewState(), {.idKey = QStringLiteral("technicianId"), .id = m_technicianId,
                                                    .screen = QStringLiteral("TechnicianDetailScreen")}))
        m_page->restoreScroll(*offset);
}

// ------------------------------------------------------------------- views

void TechnicianDetailScreen::redraw()
{
    // one content filling the page inside its margins: the waiting text stands in its middle
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(isDesktop() ? 24 : 12, 16, isDesktop() ? 24 : 12, 16);
    column->addWidget(isDesktop() ? buildDesktopContent() : buildMobileContent());
    m_page->showContent(holder);
}

TechnicianDetailSections TechnicianDetailScreen::sections() const
{
    return TechnicianDetailSections(*m_store, const_cast<TechnicianDetailScreen*>(this), m_actions,
                                    {.desktop = isDesktop(),
                                     .technicianId = m_technicianId,
                                     .monthTitle = monthTitle(),
                                     .page = m_deps.page,
                                     .buildingList = m_deps.buildingList});
}

QWidget* TechnicianDetailScreen::buildDesktopContent()
{
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 16);
    if (m_isLoading) {
        column->addStretch(1);
        column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Yükleniyor...")),
                          0, Qt::AlignCenter);
        column->addStretch(1);
        return content;
    }
    const std::optional<Technician> t = shownTechnician();
    if (!t) {
        column->addWidget(new EmptyState(QStringLiteral("Teknisyen bulunamadı"), QStringLiteral("engineering")));
        return content;
    }
    const TechnicianDetailSections s = sections();
    if (QWidget* notice = s.deactivatedNotice(*t))
        column->addWidget(notice);
    column->addWidget(detailRow(s.desktopInfoCard(*t), s.desktopStatisticsCard()));
    column->addWidget(detailRow(s.assignedBuildingsColumn(), s.recentActionsColumn()));
    column->addStretch(1);
    return content;
}






QWidget* TechnicianDetailScreen::buildMobileContent()
{
    if (m_isLoading)
        return new TechnicianDetailSkeleton;
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 12);
    const std::optional<Technician> t = shownTechnician();
    if (!t) {
        column->addWidget(new EmptyState(QStringLiteral("Teknisyen bulunamadı"), QStringLiteral("engineering")));
        return content;
    }
    const TechnicianDetailSections s = sections();
    if (QWidget* notice = s.deactivatedNotice(*t))
        column->addWidget(notice);
    column->addWidget(s.mobileInfoCard(*t));
    column->addWidget(s.mobileMonthlyCard());
    column->addWidget(s.mobileStatisticsCard());
    column->addWidget(s.mobileBuildingList(*t));
    column->addStretch(1);
    return content;
}




