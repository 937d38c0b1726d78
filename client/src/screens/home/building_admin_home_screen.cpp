/*
 * Builds the building manager's small-screen home: one stack switches between a plain text for no
 * known user and a scaffold, and a second stack inside the scaffold switches between a progress
 * ring and a scrolled column. loadData() takes the user's id, starts the notification listener and
 * awaits the activities; their outcomes are written to the members, and redraw() then discards the
 * column and the drawer and builds them again from those members. Tiles and drawer entries meet in
 * openEntry(), which turns a title into a page name. Callbacks hold a QPointer to the screen,
 * because an answer may arrive after it is gone.
 */
#include "screens/home/building_admin_home_screen.h"

#include "layouts/box_layouts.h"
#include "components/common_header.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "platform/core/app_version.h"
#include "providers/auth_provider.h"
#include "screens/home/home_cards.h"
#include "components/question_dialog.h"
#include "screens/home/notification_detail_dialog.h"
#include "services/manager_notification_service.h"
#include "services/notification_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "widgets/app_navigation_drawer.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Used as the text of the page without a user, as the message of the exception in loadData() and
// as the fallback text for its error bar.
const QString kNoCustomer = QStringLiteral("Kullanıcı bilgisi bulunamadı");
// Both the number asked of the feed and the cut made when drawing, so the two stay equal.
constexpr int kAdminActivityRows = 3;

// The texts are UTF-8 bytes and have to be read with fromUtf8(). The title is also the key
// openEntry() compares, so renaming a tile means changing the branch there too; otherwise a tap
// does nothing.
struct AdminModule {
    const char* title;
    const char* subtitle;
    const char* icon;
};

// Tile title, subtitle, icon; the targets are in openEntry.
const AdminModule kAdminModules[] = {
    {"Bina Listesi", "Yönetiminizdeki binalar", "business"},
    {"Asansör Listesi", "Kayıtlı asansörleriniz", "elevator"},
    {"Bakım Geçmişi", "Asansör bakım geçmişi", "build"},
    {"Arıza Geçmişi", "Arıza kayıt geçmişi", "warning"},
    {"Doküman", "Sözleşme ve belgeleriniz", "description"},
    {"İletişim", "İletişim bilgileri ve destek", "support_agent"},
};

} // namespace

BuildingAdminHomeScreen::BuildingAdminHomeScreen(BuildingAdminHomeDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("buildingAdminHome"));
    // Version "2.3.1" with build number "45" gives "2.3.1+45". Without version information
    // m_version keeps the default from its declaration, so the drawer still has a text to show.
    if (const std::optional<AppVersionInfo> info = AppVersion::read())
        m_version = info->version + QLatin1Char('+') + info->buildNumber;
    else
        Logger::error(QStringLiteral("Error loading app version"), QStringLiteral("no version"));

    m_pages = new QStackedLayout(this);
    m_noUser = AppTypography::bodyLarge().withColor(AppColors::textPrimary).label(kNoCustomer);
    static_cast<QLabel*>(m_noUser)->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_noUser);

    // The bar's actions can outlive this screen's members in a queued call, hence the weak pointer
    // instead of a bare `this`. The tasks are started without waiting; QCoro::connect ties their
    // completion to the screen.
    QPointer<BuildingAdminHomeScreen> self(this);
    auto* bar = HomeCards::appBar(
        QStringLiteral("Q&orin"), std::nullopt, [self] { if (self) QCoro::connect(self->loadData(), self.data(), [] {}); },
        [self] { if (self) QCoro::connect(self->handleLogout(), self.data(), [] {}); });
    auto* body = new QWidget;
    m_bodyStack = new QStackedLayout(body);
    m_progress = new LoadingIndicator(40);
    // The ring is added before the scroll area, and redraw() selects between the two by pointer,
    // so their order in the stack carries no meaning.
    m_bodyStack->addWidget(m_progress);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("buildingAdminPage"));
    m_content = new QWidget;
    QScrollArea* scroll = HomeCards::centredColumn(page, m_content);
    m_scrollArea = scroll;
    m_bodyStack->addWidget(scroll);
    // The holder gets its layout once, here; rebuildDrawer() only exchanges the drawer widget
    // inside it and relies on a layout being there.
    auto* drawerHolder = new QWidget;
    Box::column(drawerHolder, {0, 0, 0, 0});
    m_scaffold = new PageScaffold(bar, body, drawerHolder);
    m_pages->addWidget(m_scaffold);

    // A changed name or e-mail shows up through this redraw. It does not fetch anything: the user
    // id that decides between the two pages is set in loadData() only.
    if (m_deps.auth)
        connect(m_deps.auth, &AuthProvider::changed, this, &BuildingAdminHomeScreen::redraw);
    // Comes last because redraw() needs the stack and its pages. No id is known yet, so this first
    // call selects the page without a user.
    redraw();
}

BuildingAdminHomeScreen::~BuildingAdminHomeScreen()
{
    // The channel is shared and may live on after the screen, so a listener still registered is
    // taken off it here.
    if (m_notificationChannel && m_notificationListener)
        m_notificationChannel->cancel(m_notificationListener);
}

QString BuildingAdminHomeScreen::shownState() const
{
    // The outer stack is asked first: while the page without a user is up, the inner stack's
    // current widget says nothing about what is visible.
    if (m_pages->currentWidget() == m_noUser)
        return QStringLiteral("noUser");
    return m_bodyStack->currentWidget() == m_progress ? QStringLiteral("progress") : QStringLiteral("content");
}

void BuildingAdminHomeScreen::onFirstFrame()
{
    QCoro::connect(loadData(), this, [] {});
}

// The activities are awaited, the notifications are not: they arrive through their listener, and
// whichever answers first ends the loading state. On success no member is touched after the await,
// so only the error path has to check that the screen still exists.
OwnedTask<void> BuildingAdminHomeScreen::loadData()
{
    QPointer<BuildingAdminHomeScreen> self(this);
    m_isLoading = true;
    redraw();
    try {
        const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
        // Thrown and caught in this same function, so a missing user takes the same path as other
        // failures: log, end of loading, redraw and an error bar starting with "Hata: ".
        if (!user)
            throw AppException(kNoCustomer);
        // Must be set before the next two steps: loadRecentNotifications() returns at once without
        // an id, and redraw() would keep showing the page without a user.
        m_currentUserId = user->id;
        loadRecentNotifications();
        co_await loadRecentActivities();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("BuildingAdminHomeScreen - Error loading data"), e);
        if (!self)
            co_return;
        m_isLoading = false;
        redraw();
        showError(QStringLiteral("Hata: ") + SnackBar::messageOf(e, kNoCustomer));
    }
}

void BuildingAdminHomeScreen::loadRecentNotifications()
{
    if (!m_currentUserId || !m_deps.notifications)
        return;
    // A repeated load, for instance from the refresh entry, would otherwise leave the former
    // listener registered beside the new one.
    if (m_notificationChannel && m_notificationListener)
        m_notificationChannel->cancel(m_notificationListener);
    // The first list of the stream is enough; a failed query sends none.
    m_notificationChannel = m_deps.notifications->getUserNotifications(*m_currentUserId);
    QPointer<BuildingAdminHomeScreen> self(this);
    m_notificationListener = m_notificationChannel->listen(
        this,
        [self](const QList<AppNotification>& list) {
            if (!self)
                return;
            // mid() clamps, so a list of three gives three and a longer one is cut to five. The
            // entries are not drawn on this page; whether the list is empty decides about the
            // progress ring in redraw().
            self->m_recentNotifications = list.mid(0, 5);
            self->m_isLoading = false;
            if (self->m_notificationListener) {
                const quint64 id = self->m_notificationListener;
                // Zeroed before the cancel is queued, so neither the destructor nor a further list
                // cancels the same id again.
                self->m_notificationListener = 0;
                // Queued because this code runs inside the channel's own call to the listener; the
                // cancel happens after that call has returned. The screen is checked again, since
                // it may be gone by then.
                QMetaObject::invokeMethod(self.data(), [self, id] {
                    if (self && self->m_notificationChannel)
                        self->m_notificationChannel->cancel(id);
                }, Qt::QueuedConnection);
            }
            self->redraw();
        },
        [self](const QString& error) {
            Logger::error(QStringLiteral("BuildingAdminHomeScreen - Error loading notifications"), error);
            if (!self)
                return;
            // A failed query has to end the loading state as well, or the activities card could go
            // on showing its indicator.
            self->m_isLoading = false;
            self->redraw();
        });
}

// Also run on its own when the feed page closes. It does not raise m_isLoading, so the old rows
// stay visible until the new ones are in. Errors are handled here and do not reach the caller.
OwnedTask<void> BuildingAdminHomeScreen::loadRecentActivities()
{
    QPointer<BuildingAdminHomeScreen> self(this);
    try {
        const ActivityFilter none;
        // Awaited into a local first: the member may be written only after the check that the
        // screen survived the wait.
        const QList<ManagerActivityItem> items = co_await m_deps.feed->getFilteredActivities(kAdminActivityRows, 0, none);
        if (!self)
            co_return;
        m_recentActivities = items;
    } catch (const std::exception& e) {
        // A failure falls through to the redraw below with m_recentActivities unchanged, so rows
        // from an earlier load remain.
        Logger::error(QStringLiteral("BuildingAdminHomeScreen - Error loading activities"), e);
        if (!self)
            co_return;
    }
    m_isLoading = false;
    redraw();
}

// Rebuilds the whole column instead of updating it, so pointers to the header, tiles, rows and
// drawer from before the call must not be kept. It is cheap to reason about: what is shown follows
// from the members and the signed-in user alone.
void BuildingAdminHomeScreen::redraw()
{
    if (!m_currentUserId) {
        m_pages->setCurrentWidget(m_noUser);
        return;
    }
    m_pages->setCurrentWidget(m_scaffold);
    // The ring appears only while loading with no notifications held. A refresh with notifications
    // already there keeps the content on screen, and only the activities card shows an indicator.
    m_bodyStack->setCurrentWidget(m_isLoading && m_recentNotifications.isEmpty() ? m_progress : m_scrollArea);
    // Has to precede Box::column() below: a QWidget takes a new layout only once its former one is
    // gone.
    HomeCards::clearContent(m_content);
    const std::optional<User>& user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    auto* column = Box::column(m_content, {16, 16, 16, 24}, 16);
    // A name of blanks counts as none, so the header receives no name instead of an empty-looking
    // one.
    const bool named = user && !user->name.trimmed().isEmpty();
    m_header = new CommonHeader({.userName = named ? std::optional<QString>(user->name) : std::nullopt,
                                 .email = user ? std::optional<QString>(user->email) : std::nullopt,
                                 .icon = QStringLiteral("apartment"),
                                 .roleTitle = QStringLiteral("Değerli Müşterimiz")});
    column->addWidget(m_header);
    column->addWidget(buildModuleGrid());
    column->addWidget(buildActivitiesCard());
    column->addStretch(1);
    rebuildDrawer();
}

// Six tiles in two columns. The size is computed from the content's width at the moment of the
// redraw, so it is not adjusted by a mere resize.
QWidget* BuildingAdminHomeScreen::buildModuleGrid()
{
    const auto [grid, layout] = HomeCards::tileGrid(16);
    QPointer<BuildingAdminHomeScreen> self(this);
    int index = 0;
    for (const AdminModule& module : kAdminModules) {
        const QString title = QString::fromUtf8(module.title);
        ClickableFrame* tile = HomeCards::actionTile(QString::fromUtf8(module.icon), title, QString::fromUtf8(module.subtitle),
                                                     [self, title] { if (self) self->openEntry(title); }, true);
        tile->setObjectName(QStringLiteral("moduleTile"));
        // Tiles 1.2 times as wide as high.
        const int tileWidth = (m_content->width() - 32 - 16) / 2;
        // At a content width of 400 a tile is (400 - 48) / 2 = 176 wide and int(176 / 1.2) = 146
        // high, or higher if its texts need it. With no usable width the tile keeps its natural
        // height.
        if (tileWidth > 0)
            tile->setFixedHeight(std::max(tile->sizeHint().height(), int(tileWidth / 1.2)));
        // Fills row by row: index 3 lands in row 1, column 1.
        layout->addWidget(tile, index / 2, index % 2);
        ++index;
    }
    return grid;
}

QWidget* BuildingAdminHomeScreen::buildActivitiesCard()
{
    QPointer<BuildingAdminHomeScreen> self(this);
    HomeCards::Section section = HomeCards::section(QStringLiteral("Son İşlemler"), QStringLiteral("Tümünü Gör"), [self] {
        if (self)
            self->push(QStringLiteral("RecentActivitiesScreen"), {}, [self] {
                if (self)
                    QCoro::connect(self->loadRecentActivities(), self.data(), [] {});
            });
    });
    section.card->setObjectName(QStringLiteral("activitiesCard"));
    if (m_isLoading) {
        section.body->addWidget(new LoadingIndicator(30));
    } else if (m_recentActivities.isEmpty()) {
        section.body->addWidget(HomeCards::emptyText(QStringLiteral("Henüz bildirim bulunmamaktadır.")));
    } else {
        for (const ManagerActivityItem& item : m_recentActivities.mid(0, kAdminActivityRows)) {
            // Puts dividers between rows only: three activities give five widgets, with no line
            // before the first or after the last.
            if (section.body->count() > 0)
                section.body->addWidget(HomeCards::divider());
            // The item is captured by value, because a reload may replace m_recentActivities while
            // the row still exists.
            section.body->addWidget(HomeCards::activityRow(item, [self, item] {
                if (!self)
                    return;
                // No view here follows the route provider: the feed's detail dialog.
                auto* dialog = new NotificationDetailDialog(item.id, nullptr, self.data());
                // open() returns at once, so the dialog has to delete itself when it is closed.
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            }));
        }
    }
    return section.card;
}

void BuildingAdminHomeScreen::rebuildDrawer()
{
    // Deferred, since the redraw may have been set off by a tap inside this very drawer, whose
    // handler is still running.
    if (m_drawer)
        m_drawer->deleteLater();
    const std::optional<User>& user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    QPointer<BuildingAdminHomeScreen> self(this);
    const auto entry = [self](const QString& title) {
        return [self, title] {
            if (self)
                self->openEntry(title);
        };
    };
    // The dashboard entry gets no onTap, as it stands for the page already shown.
    QList<DrawerItem> items{{.title = QStringLiteral("Dashboard"), .icon = QStringLiteral("dashboard"), .isSelected = true}};
    const std::pair<const char*, const char*> entries[] = {
        {"Binalarım", "business"},         {"Asansörlerim", "elevator"}, {"Bakım Geçmişi", "build"},
        {"Arıza Geçmişi", "warning"},      {"Belgelerim", "description"}, {"Bildirimler", "notifications"},
        {"Ayarlar", "settings"},
    };
    for (const auto& [title, icon] : entries)
        items.append({.title = QString::fromUtf8(title), .icon = QString::fromUtf8(icon),
                      .onTap = entry(QString::fromUtf8(title))});
    // The profile area reuses the "Ayarlar" target, so both lead to the same page.
    m_drawer = new AppNavigationDrawer({.appName = QStringLiteral("Q&orin"),
                                        .version = m_version,
                                        .items = items,
                                        .onProfileTap = entry(QStringLiteral("Ayarlar")),
                                        .userName = user ? std::optional<QString>(user->name) : std::nullopt,
                                        .userSubtitle = user ? std::optional<QString>(user->email) : std::nullopt});
    m_scaffold->drawer()->layout()->addWidget(m_drawer);
}

void BuildingAdminHomeScreen::push(const QString& screen, const QVariantMap& args, std::function<void()> afterClose)
{
    HomeCards::pushPage(pages(), m_deps.page, screen, args, std::move(afterClose));
}

// Tiles and drawer name some targets differently, such as "Bina Listesi" and "Binalarım", hence
// the paired comparisons. Titles with Turkish letters need QStringLiteral; QLatin1String would
// read their UTF-8 bytes as single characters. A title without a branch does nothing.
void BuildingAdminHomeScreen::openEntry(const QString& title)
{
    const QString id = m_currentUserId.value_or(QString());
    const QVariantMap customer{{QStringLiteral("customerId"), id}};
    const QVariantMap elevators{{QStringLiteral("customerId"), id}, {QStringLiteral("isDesktop"), false}};
    if (title == QLatin1String("Bina Listesi") || title == QStringLiteral("Binalarım"))
        push(QStringLiteral("CustomerBuildingsScreen"), customer);
    else if (title == QStringLiteral("Asansör Listesi") || title == QStringLiteral("Asansörlerim"))
        push(QStringLiteral("ElevatorListScreen"), elevators);
    else if (title == QStringLiteral("Bakım Geçmişi"))
        push(QStringLiteral("CustomerMaintenanceHistoryScreen"), customer);
    else if (title == QStringLiteral("Arıza Geçmişi"))
        push(QStringLiteral("CustomerIssueHistoryScreen"), customer);
    else if (title == QStringLiteral("Doküman") || title == QLatin1String("Belgelerim"))
        push(QStringLiteral("CustomerContractsScreen"), customer);
    else if (title == QStringLiteral("İletişim"))
        push(QStringLiteral("ContactScreen"));
    else if (title == QLatin1String("Bildirimler"))
        push(QStringLiteral("NotificationsScreen"));
    else if (title == QLatin1String("Ayarlar"))
        push(QStringLiteral("ProfileScreen"));
}

// Shared by the menu entry and the back request. The screen may vanish during either wait, so it
// is checked after both before a member is read.
OwnedTask<void> BuildingAdminHomeScreen::handleLogout()
{
    QPointer<BuildingAdminHomeScreen> self(this);
    const Question question{.title = QStringLiteral("Çıkış"),
                                .text = QStringLiteral("Oturumu kapatmak istiyor musunuz?"),
                                .yes = QStringLiteral("Çıkış Yap")};
    const bool yes = co_await askQuestion(this, question);
    if (!yes || !self || !m_deps.auth)
        co_return;
    co_await m_deps.auth->logout();
    if (!self)
        co_return;
    // Kept as the last step, because replacing all pages may take this screen away. Without a
    // navigator or a login page maker the user is logged out but the page stays.
    if (PageNavigator* navigator = pages(); navigator && m_deps.loginPage)
        navigator->pushAndRemoveAll(m_deps.loginPage());
}

bool BuildingAdminHomeScreen::onBackRequested()
{
    // Back on the home asks about logging out. The return value is given at once, before the
    // question is answered.
    QCoro::connect(handleLogout(), this, [] {});
    return true;
}
