/*
 * Loads one notification by its id and shows exactly one body for it: a spinner, an error text, a
 * not-found text or the scrollable detail. Every load runs through loadNotificationDetails(),
 * which changes m_loading, m_error and m_detail and then calls render(); state() turns those three
 * fields into the body to draw. Taps on the cards come back through open(), which starts a
 * coroutine that checks for a manager, fetches the record where the next page needs it, and
 * navigates by routes() or, without that, by pushing a page. The scroll offset is saved on leaving
 * and read back on the first frame.
 */
#include "screens/notifications/notification_detail_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "enums/user_role.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "screens/notifications/notification_detail_layout.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/contract_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/manager_notification_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// These keys are shared by saving and restoring; changing one makes states already saved under the
// old key unreadable.
const QString kNotificationIdKey = QStringLiteral("notification_id");
const QString kNotificationScrollKey = QStringLiteral("notification_scroll_position");

// The label has no parent yet; render() adds it to the body layout, which takes it over. Wrapping
// matters because the error text ends with the exception's own text, which can be long.
QLabel* notificationCentredText(const QString& text)
{
    QLabel* label = AppTypography::bodyLarge().withColor(AppColors::textSecondary).label(text);
    label->setObjectName(QStringLiteral("notificationDetailMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

NotificationDetailsScreen::NotificationDetailsScreen(QString notificationId, NotificationDetailsDeps deps,
                                                     const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_notificationId(std::move(notificationId)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("NotificationDetailsScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // id selector below keeps the colour from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#NotificationDetailsScreen { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* column = Box::column(this, {0, 0, 0, 0}, 0);
    if (!isDesktop()) {
        // a pushed page has no frame above it: its own bar, with the back arrow
        column->addWidget(new CustomAppBar({.title = QStringLiteral("Bildirim Detayı"), .onRefresh = [this] { refresh(); }}));
    }
    // Must exist before the first render(), which puts the body into it. The stretch of 1 gives
    // the body all the height the app bar leaves.
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyLayout, 1);
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works only while the focus is inside this screen, so another page with the
    // same shortcut does not clash with it.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &NotificationDetailsScreen::refresh);
    render();
    QCoro::connect(loadNotificationDetails(), this, [] {});
}

// The order of the tests decides what is seen: during a reload the old detail is still held but
// the spinner wins, and after a failed reload the error hides that old detail.
NotificationDetailsScreen::State NotificationDetailsScreen::state() const
{
    if (m_loading)
        return State::loading;
    if (m_error)
        return State::error;
    if (!m_detail)
        return State::notFound;
    return State::shown;
}

// Without a currentUser callback, or with no user signed in, the answer is false. It is asked when
// the cards are built and again on each tap, so a role that changed in between counts.
bool NotificationDetailsScreen::isManagerUser() const
{
    const std::optional<User> user = m_deps.currentUser ? m_deps.currentUser() : std::nullopt;
    return user && user->role == UserRole::manager;
}

OwnedTask<void> NotificationDetailsScreen::loadNotificationDetails()
{
    // The screen can be destroyed while the request is under way, so no member may be touched
    // after the co_await until this pointer has been tested.
    QPointer<NotificationDetailsScreen> self(this);
    m_loading = true;
    // state() tests the error before the detail, so an error left from an earlier load would hide
    // a detail that now loads well.
    m_error.reset();
    render();
    try {
        ManagerNotificationService& service = context().service<ManagerNotificationService>();
        std::optional<NotificationDetail> detail = co_await service.getNotificationDetails(m_notificationId);
        if (!self)
            co_return;
        // An empty result is not an error: m_detail becomes empty and state() answers notFound.
        m_detail = std::move(detail);
        m_loading = false;
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        Logger::error(QStringLiteral("Error loading notification details"), e);
        m_loading = false;
        m_error = QStringLiteral("Bildirim detayları yüklenirken bir hata oluştu: ") + Logger::errorText(e);
    }
    // Reached after success and failure alike. m_loading must already be false here, or the
    // spinner would be drawn again.
    render();
}

void NotificationDetailsScreen::refresh() { QCoro::connect(loadNotificationDetails(), this, [] {}); }

void NotificationDetailsScreen::render()
{
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        // Deleted later, not at once: a reload started by a pull or a card can get here while code
        // of a widget inside the old body is still running.
        m_body->deleteLater();
    }
    // In the shown state m_scroll is the same widget as m_body, so it is cleared along with it; it
    // stays null for the other three bodies, and saving and restoring test for that.
    m_scroll = nullptr;
    switch (state()) {
    case State::loading: {
        m_body = new QWidget;
        auto* centre = new QVBoxLayout(m_body);
        centre->addWidget(new LoadingIndicator(30), 0, Qt::AlignCenter);
        break;
    }
    case State::error:
        m_body = notificationCentredText(*m_error);
        break;
    case State::notFound:
        m_body = notificationCentredText(QStringLiteral("Bildirim bulunamadı"));
        break;
    case State::shown: {
        const NotificationCardContext cards{*m_detail, isManagerUser(),
                                            [this](NotificationTarget target, QString id) { open(target, id); }};
        QWidget* content = NotificationDetailLayout::buildContent(cards, m_notificationId, isDesktop());
        content->setObjectName(QStringLiteral("notificationDetailContent"));
        content->setStyleSheet(QStringLiteral("#notificationDetailContent { background: %1; }")
                                   .arg(AppColors::css(AppColors::background)));
        m_scroll = verticalScrollArea(content, nullptr);
        m_scroll->setObjectName(QStringLiteral("notificationDetailScroll"));
        {
            // the cache answers a pull within its time without asking the backend
            PullToRefresh::Options pull;
            pull.run = [this] { return loadNotificationDetails(); };
            new PullToRefresh(m_scroll, pull);
        }
        m_body = m_scroll;
        break;
    }
    }
    m_bodyLayout->addWidget(m_body, 1);
}

// The empty callbacks are enough because each navigation catches std::exception itself and reports
// it.
void NotificationDetailsScreen::open(NotificationTarget target, const QString& id)
{
    switch (target) {
    case NotificationTarget::elevator: QCoro::connect(navigateToElevator(id), this, [] {}); break;
    case NotificationTarget::customer: QCoro::connect(navigateToCustomer(id), this, [] {}); break;
    case NotificationTarget::building: QCoro::connect(navigateToBuilding(id), this, [] {}); break;
    case NotificationTarget::contract: QCoro::connect(navigateToContract(id), this, [] {}); break;
    case NotificationTarget::technician: QCoro::connect(navigateToTechnician(id), this, [] {}); break;
    }
}

// Does nothing without a page stack or a page factory, or when the factory returns null for the
// screen name.
void NotificationDetailsScreen::pushRecordPage(const QString& screen, const QVariantMap& args)
{
    if (pages() && m_deps.page)
        if (QWidget* page = m_deps.page(screen, args))
            pages()->push(page);
}

// The id is taken by value so that the coroutine owns a copy across the co_await; open() holds
// only a reference.
OwnedTask<void> NotificationDetailsScreen::navigateToElevator(QString id)
{
    if (!isManagerUser())
        co_return;
    QPointer<NotificationDetailsScreen> self(this);
    try {
        // This local service lives in the coroutine's frame, so it outlasts the awaited call made
        // on it.
        ElevatorService elevators(context().service<DataCacheService>(), context().service<IElevatorService>());
        const Elevator elevator = co_await elevators.getElevator(id);
        if (!self)
            co_return;
        if (routes())
            routes()->navigateToElevatorDetail(elevator);
        else
            pushRecordPage(QStringLiteral("ElevatorDetailScreen"), {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)}});
    } catch (const std::exception& e) {
        // The failure is logged even when the screen is gone; only the message needs a living
        // screen.
        Logger::error(QStringLiteral("Error navigating to elevator detail"), e);
        if (self)
            showError(QStringLiteral("Asansör detayına gidilemedi: ") + Logger::errorText(e));
    }
}

OwnedTask<void> NotificationDetailsScreen::navigateToCustomer(QString id)
{
    if (!isManagerUser())
        co_return;
    QPointer<NotificationDetailsScreen> self(this);
    try {
        CustomerService customers(context().service<ICustomerService>(), context().service<EdgeFunctionService>(),
                                  context().service<DataCacheService>());
        const Customer customer = co_await customers.getCustomer(id);
        if (!self)
            co_return;
        const std::optional<User> user = m_deps.currentUser ? m_deps.currentUser() : std::nullopt;
        // With no user the id is an empty text. The pushed page receives it under the technicianId
        // argument.
        const QString userId = user ? user->id : QString();
        if (routes())
            routes()->navigateToCustomerDetail(customer, userId);
        else
            pushRecordPage(QStringLiteral("CustomerDetailScreen"),
                           {{QStringLiteral("customer"), NavigationRecords::wrap(customer)},
                            {QStringLiteral("technicianId"), userId}});
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error navigating to customer detail"), e);
        if (self)
            showError(QStringLiteral("Müşteri detayına gidilemedi: ") + Logger::errorText(e));
    }
}

OwnedTask<void> NotificationDetailsScreen::navigateToBuilding(QString id)
{
    if (!isManagerUser())
        co_return;
    QPointer<NotificationDetailsScreen> self(this);
    try {
        // The route needs only the id, so this path ends without fetching the building.
        if (routes()) {
            routes()->navigateToBuildingDetailFromAssignment(id);
            co_return;
        }
        // a page needs the building itself
        const Building building = co_await context().service<IBuildingService>().getBuilding(id);
        if (self)
            pushRecordPage(QStringLiteral("BuildingDetailScreen"), {{QStringLiteral("building"), NavigationRecords::wrap(building)}});
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error navigating to building detail"), e);
        if (self)
            showError(QStringLiteral("Yapı detayına gidilemedi: ") + Logger::errorText(e));
    }
}

OwnedTask<void> NotificationDetailsScreen::navigateToContract(QString id)
{
    if (!isManagerUser())
        co_return;
    QPointer<NotificationDetailsScreen> self(this);
    try {
        const Contract contract = co_await context().service<ContractService>().getContract(id);
        if (!self)
            co_return;
        if (routes())
            routes()->navigateToContractDetail(contract);
        else
            pushRecordPage(QStringLiteral("ContractDetailsScreen"), {{QStringLiteral("contract"), NavigationRecords::wrap(contract)}});
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error navigating to contract detail"), e);
        if (self)
            showError(QStringLiteral("Sözleşme detayına gidilemedi: ") + Logger::errorText(e));
    }
}

// Nothing is awaited here, so the screen needs no guard pointer; the id alone is enough for both
// ways of navigating.
OwnedTask<void> NotificationDetailsScreen::navigateToTechnician(QString id)
{
    if (!isManagerUser())
        co_return;
    try {
        if (routes())
            routes()->navigateToTechnicianDetail(id);
        else
            pushRecordPage(QStringLiteral("TechnicianDetailScreen"), {{QStringLiteral("technicianId"), id}});
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error navigating to technician detail"), e);
        showError(QStringLiteral("Teknisyen detayına gidilemedi: ") + Logger::errorText(e));
    }
    co_return;
}

void NotificationDetailsScreen::onFirstFrame() { restoreStateFromNavigation(); }

void NotificationDetailsScreen::onLeave() { saveStateToNavigation(); }

void NotificationDetailsScreen::saveStateToNavigation()
{
    if (!routes())
        return;
    // With no scroll area, as while loading or after an error, the offset is stored as 0.
    const double offset = m_scroll ? m_scroll->verticalScrollBar()->value() : 0.0;
    routes()->updateStateForRoute(ManagerRoute::recentActivities,
                                  {{kNotificationIdKey, m_notificationId}, {kNotificationScrollKey, offset}});
}

void NotificationDetailsScreen::restoreStateFromNavigation()
{
    if (!routes())
        return;
    const std::optional<QVariantMap> saved = routes()->getStateForRoute(ManagerRoute::recentActivities);
    if (!saved || !saved->contains(kNotificationScrollKey) || !m_scroll)
        return;
    bool ok = false;
    // ok turns false when the saved value cannot be read as a number, and the position is then
    // left alone.
    const double offset = saved->value(kNotificationScrollKey).toDouble(&ok);
    if (!ok)
        return;
    // the content's height must be known before the jump
    if (layout())
        layout()->activate();
    if (m_scroll->widget() && m_scroll->widget()->layout())
        m_scroll->widget()->layout()->activate();
    // The scroll bar clamps to its current range, hence the layout passes above: a saved 420.0
    // would end at 0 while the range is still 0 to 0, and ends at 300 if the content now scrolls
    // only that far.
    m_scroll->verticalScrollBar()->setValue(qRound(offset));
}
