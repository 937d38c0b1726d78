/*
 * Keeps the sidebar, the page header and the body in step with the RouteProvider. Every change
 * notification runs one rebuild, which marks the sidebar's path, chooses the body and then fills
 * the header. The body is a stack of the dashboard, a progress indicator and at most one current
 * screen, which is reused while its request still matches and otherwise left, removed and built
 * anew. The issue facade and contract form of a build are held beside the screen and released
 * after it. The route provider may be destroyed before the layout, so later calls check the
 * pointer first.
 */
#include "layouts/master_desktop_layout.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/click_through_guard.h"
#include "layouts/desktop_header.h"
#include "layouts/desktop_page_header.h"
#include "layouts/desktop_sidebar.h"
#include "layouts/screen.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "services/interfaces/i_issue_service.h"
#include "services/issue_service.h"
#include "utils/logger.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Arguments as far as they tell screens apart: a record by its type and id.
QVariantMap argumentIdentity(const QVariantMap& args)
{
    // A record becomes "type:id", so a reloaded copy with other field values still counts as the
    // same argument. Other values are compared as they are.
    QVariantMap key;
    for (auto it = args.cbegin(); it != args.cend(); ++it) {
        if (NavigationRecords::isRecord(it.value()))
            key.insert(it.key(), QStringLiteral("%1:%2").arg(QString::fromLatin1(it.value().metaType().name()),
                                                             NavigationRecords::idOf(it.value())));
        else
            key.insert(it.key(), it.value());
    }
    return key;
}

} // namespace

PendingScreen::PendingScreen(const QString& screen, const QString& title, const QVariantMap& args,
                             const QString& error, QWidget* parent)
    : QWidget(parent)
    , m_screen(screen)
    , m_args(args)
    , m_error(error)
{
    setObjectName(QStringLiteral("pendingScreen"));
    auto* layout = Box::column(this, {32, 28, 32, 28});
    QLabel* heading = AppTypography::headlineSmall().withColor(AppColors::textPrimary).label(title, this);
    heading->setObjectName(QStringLiteral("pendingScreenTitle"));
    layout->addWidget(heading);
    if (!error.isEmpty()) {
        QLabel* reason = AppTypography::bodyMedium().withColor(AppColors::error).label(error, this);
        reason->setObjectName(QStringLiteral("pendingScreenError"));
        reason->setWordWrap(true);
        layout->addWidget(reason);
    }
    layout->addStretch(1);
}

// The maker ignores the body it is given; the stacked layout reparents the finished widget when it
// is added. A null content ends as an empty widget.
MasterDesktopLayout::MasterDesktopLayout(RouteProvider* routes, QWidget* dashboardContent, Options options,
                                         QWidget* parent)
    : MasterDesktopLayout(routes, [dashboardContent](QWidget*) { return dashboardContent; }, std::move(options), parent)
{
}

MasterDesktopLayout::MasterDesktopLayout(RouteProvider* routes, const DashboardMaker& makeDashboard, Options options,
                                         QWidget* parent)
    : QWidget(parent)
    , m_routes(routes)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("masterDesktopLayout"));
    // makeScreen() uses the builders without a null check, so the default has to be set before the
    // first rebuild.
    if (!m_options.builders)
        m_options.builders = &ScreenBuilders::desktop();

    auto* frame = Box::row(this, {0, 0, 0, 0}, 0);
    m_sidebar = new DesktopSidebar(
        ManagerRoutes::path(routes->currentRoute()), m_options.userName, m_options.userEmail, m_options.logout,
        [this](ManagerRoute route) {
            // The sidebar can outlive the provider, hence the check on the guarded pointer.
            if (m_routes)
                m_routes->navigateTo(route, ScreenTypes::list, {}, true);
        },
        routes, this);
    frame->addWidget(m_sidebar);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new DesktopPageHeader(this);
    connect(m_header, &DesktopPageHeader::backClicked, this, &MasterDesktopLayout::goBack);
    connect(m_header, &DesktopPageHeader::refreshClicked, this, [this] {
        if (m_options.refresh)
            m_options.refresh();
    });
    column->addWidget(m_header);

    auto* bodyHost = new QWidget(this);
    bodyHost->setObjectName(QStringLiteral("desktopBody"));
    bodyHost->setAttribute(Qt::WA_StyledBackground);
    bodyHost->setStyleSheet(QStringLiteral("#desktopBody { background: %1; }").arg(AppColors::css(AppColors::background)));
    m_bodyStack = new QStackedLayout(bodyHost);
    ClickThroughGuard::watch(m_bodyStack);
    m_dashboard = makeDashboard ? makeDashboard(bodyHost) : nullptr;
    if (!m_dashboard)
        m_dashboard = new QWidget(bodyHost);
    m_bodyStack->addWidget(m_dashboard);
    m_fallback = new LoadingIndicator(30, bodyHost);
    m_fallback->setObjectName(QStringLiteral("fallbackProgress"));
    m_bodyStack->addWidget(m_fallback);
    column->addWidget(bodyHost, 1);
    frame->addLayout(column, 1);

    // Connected before the first rebuild, so that a notification sent while the first screen is
    // being built is noted and answered with another pass.
    connect(routes, &RouteProvider::changed, this, &MasterDesktopLayout::rebuild);
    rebuild();
}

// Tells the shown screen to leave while the layout's members still exist, before the base class
// deletes the child widgets.
MasterDesktopLayout::~MasterDesktopLayout() { removeScreen(); }

QWidget* MasterDesktopLayout::body() const { return m_bodyStack->currentWidget(); }

void MasterDesktopLayout::rebuild()
{
    // A screen taken away may clear its header action, which notifies again:
    // finish this build first, then build once more.
    if (m_rebuilding) {
        // However many notifications arrive during a pass, they add up to one further pass.
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    do {
        // Cleared at the start of a pass, not at its end, otherwise a request made during the pass
        // would be lost.
        m_rebuildAgain = false;
        if (!m_routes)
            break;
        m_sidebar->setCurrentPath(ManagerRoutes::path(m_routes->currentRoute()));
        // The body goes first because leaving or building a screen can change the header actions,
        // which the header then reads from the provider.
        updateBody();
        updateHeader();
    } while (m_rebuildAgain);
    m_rebuilding = false;
}

void MasterDesktopLayout::updateHeader()
{
    const NavigationStackManager& stack = m_routes->stack();
    const DesktopHeaderState state =
        resolveDesktopHeader(m_routes->currentRoute(), stack.currentEntry(), stack.currentIndex(), *m_routes);
    QList<QWidget*> actions;
    for (const DesktopHeaderState::Action action : state.actions) {
        // Every action needs a case that sets the button, as it is used without a check after the
        // switch.
        IconButton* button = nullptr;
        switch (action) {
        case DesktopHeaderState::Action::issuePdf:
            button = new IconButton(QStringLiteral("picture_as_pdf"), AppColors::white,
                                    QStringLiteral("PDF Olarak İndir"));
            connect(button, &IconButton::clicked, m_routes, &RouteProvider::executeIssuePdfExport);
            break;
        case DesktopHeaderState::Action::maintenancePdf:
            button = new IconButton(QStringLiteral("picture_as_pdf"), AppColors::white,
                                    QStringLiteral("PDF Olarak İndir"));
            connect(button, &IconButton::clicked, m_routes, &RouteProvider::executeMaintenancePdfExport);
            break;
        case DesktopHeaderState::Action::chatCall:
            button = new IconButton(QStringLiteral("phone"), AppColors::white, QStringLiteral("Ara"));
            connect(button, &IconButton::clicked, m_routes, &RouteProvider::executeChatPhoneCall);
            break;
        }
        button->setOnPrimary(true);
        actions.append(button);
    }
    m_header->set(state.title, state.icon, actions, state.showRefresh, state.showBack);
}

bool MasterDesktopLayout::keepsScreen(const DesktopBody& request) const
{
    if (!m_screen || m_screenRequest.screen != request.screen)
        return false;
    // If either side has an identity, the identities alone decide and the arguments are not looked
    // at. An identity on one side only means a different screen.
    if (!request.identity.isEmpty() || !m_screenRequest.identity.isEmpty())
        return request.identity == m_screenRequest.identity;
    // A screen without identity is the same screen only for the same arguments,
    // so another conversation or another record never inherits its state.
    return argumentIdentity(request.args) == argumentIdentity(m_screenRequest.args);
}

void MasterDesktopLayout::removeScreen()
{
    if (!m_screen)
        return;
    QWidget* old = m_screen;
    // Cleared before leave() runs, so a nested call finds no screen and returns at once instead of
    // removing it twice.
    m_screen = nullptr;
    if (auto* screen = qobject_cast<Screen*>(old))
        screen->leave();
    m_bodyStack->removeWidget(old);
    old->hide();
    // The facade and the form go with the screen that holds them (or with
    // the last task of theirs that outlives it).
    connect(old, &QObject::destroyed, this,
            [issues = std::move(m_screenIssues), form = std::move(m_screenForm)]() mutable {
                // destroyed() comes from the QObject destructor, after the screen's own destructor
                // and its child widgets are done, so those can still use both objects. The handler
                // is mutable because it empties its own captures.
                issues.reset();
                form.reset();
            });
    m_screenIssues.reset();
    m_screenForm.reset();
    // The removal may have been started by a signal of this very screen, so deletion waits for the
    // event loop instead of pulling the object away under its own call.
    old->deleteLater();
}

// Builds the widget for a request and stores what must live as long as it does. A builder that
// returns null or throws a std::exception leads to a placeholder instead, with an error text only
// in the second case.
QWidget* MasterDesktopLayout::makeScreen(const DesktopBody& request)
{
    const ManagerRoute route = m_routes->currentRoute();
    ServiceLocator* services = m_options.services ? m_options.services : m_options.builders->services();
    ScreenBuild build{StateReader(request.args), ScreenContext::desktopScreen(m_routes, route, services),
                      m_routes->stack().currentEntry()};
    if (build.entry)
        build.context.entryId = build.entry->id();
    // The issue screens get a facade of their own at every build.
    if (request.withIssueService && services)
        if (IIssueService* backend = services->tryGet<IIssueService>())
            build.issues = keptByItsTasks<IssueService>(*backend);
    // The last holder to let go queues the form's deletion, so a release from inside one of the
    // form's own signals does not destroy it during that call.
    if (request.withContractFormProvider && m_options.makeContractForm)
        build.contractForm = std::shared_ptr<QObject>(m_options.makeContractForm(), [](QObject* form) { form->deleteLater(); });
    QString error;
    try {
        if (QWidget* screen = m_options.builders->build(request.screen, build)) {
            // Stored only once the build has succeeded; after a failed one the local copies are
            // released when this function returns.
            m_screenIssues = build.issues;
            m_screenForm = build.contractForm;
            return screen;
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Ekran oluşturulamadı: ") + request.screen, e);
        error = Logger::errorText(e);
    }
    m_screenIssues.reset();
    // The caller keeps the placeholder as the current screen. Later notifications with a matching
    // request therefore keep it too, and the build is not tried again until the request differs.
    return new PendingScreen(request.screen, ManagerRoutes::title(route), request.args, error);
}

void MasterDesktopLayout::updateBody()
{
    m_request = resolveDesktopBody(m_routes->currentRoute(), m_routes->stack().currentEntry(), m_options.bodyInputs);
    switch (m_request.kind) {
    case DesktopBody::Kind::dashboard:
        removeScreen();
        m_bodyStack->setCurrentWidget(m_dashboard);
        return;
    case DesktopBody::Kind::fallback: {
        removeScreen();
        m_bodyStack->setCurrentWidget(m_fallback);
        // Leave for the route's list after this frame, never while building it.
        if (!m_fallbackPending) {
            // Further notifications before the timer fires do not queue a second navigation.
            m_fallbackPending = true;
            // Copied, since the request may have been replaced by the time the timer fires. A
            // fallback request must carry a route.
            const ManagerRoute target = *m_request.fallbackRoute;
            QTimer::singleShot(0, this, [this, target] {
                m_fallbackPending = false;
                if (m_routes)
                    m_routes->navigateTo(target);
            });
        }
        return;
    }
    case DesktopBody::Kind::screen:
        break;
    }
    if (keepsScreen(m_request)) {
        const QVariantMap args = m_request.args;
        // Takes over the new request even though the widget stays, so the next comparison is made
        // against the latest arguments.
        m_screenRequest = m_request;
        if (auto* screen = qobject_cast<Screen*>(m_screen.data())) {
            // The screen is moved to the current entry before it gets the arguments, so whatever
            // it does with them already belongs to that entry.
            if (const NavigationEntry* entry = m_routes->stack().currentEntry())
                screen->followEntry(entry->id());
            screen->applyArguments(args);
        }
        m_bodyStack->setCurrentWidget(m_screen);
        return;
    }
    // The order matters: removeScreen() moves the held facade and form over to the old screen, and
    // makeScreen() then fills the same members for the new one. The other way round, the old
    // screen would take the new one's objects with it.
    removeScreen();
    QWidget* screen = makeScreen(m_request);
    m_screen = screen;
    m_screenRequest = m_request;
    m_bodyStack->addWidget(screen);
    m_bodyStack->setCurrentWidget(screen);
}

void MasterDesktopLayout::goBack()
{
    if (!m_routes)
        return;
    NavigationStackManager& stack = m_routes->stack();
    // Index 0 has nothing before it. The stack is moved directly, so the provider has to be
    // synchronised afterwards.
    if (stack.currentIndex() > 0) {
        stack.goBack();
        m_routes->syncWithNavigationStack();
    }
}
