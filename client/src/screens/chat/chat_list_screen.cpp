/*
 * Builds the conversation list screen in a mobile or a desktop form and wires it to a
 * ConversationListStore that holds the data. The constructor creates the store, the model and the
 * long-press timer, then the widgets, and starts the store last, since redraw() touches widgets
 * that must exist by then. The store's changed signal leads to redraw(), which rebuilds the
 * model's rows and picks the spinner, the list or the empty note. User actions are thin methods
 * that start a coroutine and return at once; several of them end in a reload through
 * loadConversations().
 */
#include "screens/chat/chat_list_screen.h"

#include "components/pull_to_refresh.h"
#include "components/question_dialog.h"
#include "components/search_line.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "layouts/snack_bar.h"
#include "navigation/navigation_entry.h"
#include "platform/core/preferences.h"
#include "providers/route_provider.h"
#include "screens/chat/chat_options.h"
#include "screens/chat/group_management_screen.h"
#include "screens/chat/modern_chat_screen.h"
#include "screens/chat/new_conversation_dialog.h"
#include "services/chat/chat_format.h"
#include "services/chat/chat_service.h"
#include "services/chat/presence_service.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/firm_time.h"
#include "utils/role_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The three values fill the style sheet in order, so text("x", 12, 600, ...) gives a 12 px label
// of weight 600. color.name() yields #RRGGBB, which means an alpha value in the colour is dropped.
QLabel* text(const QString& value, int px, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setStyleSheet(QStringLiteral("color:%1; font-size:%2px; font-weight:%3;").arg(color.name()).arg(px).arg(weight));
    return label;
}

// A filled button is white on the primary colour; the other kind swaps the two and gains a border.
// The icon colour is chosen by the same flag so that it stays visible on its background.
QPushButton* headerButton(const QString& label, const QString& icon, bool filled, QWidget* parent)
{
    auto* b = new QPushButton(AppIcons::icon(icon, filled ? AppColors::white : AppColors::primary, 18), label, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(filled ? QStringLiteral("QPushButton { background:%1; color:white; border-radius:8px; padding:8px 14px; }")
                                  .arg(AppColors::primary.name())
                            : QStringLiteral("QPushButton { background:white; color:%1; border:1px solid %1;"
                                             " border-radius:8px; padding:8px 14px; }")
                                  .arg(AppColors::primary.name()));
    return b;
}

QLineEdit* makeSearchField(const QString& hint, QWidget* parent)
{
    QLineEdit* field = searchLine(hint, parent, 44);
    field->setStyleSheet(QStringLiteral("QLineEdit { background:white; border:1px solid #E0E0E0; border-radius:12px;"
                                        " padding:0 10px; font-size:14px; }"));
    return field;
}

} // namespace

// --- screen ----------------------------------------------------------------------

ChatListScreen::ChatListScreen(const ScreenContext& context, QWidget* parent) : Screen(context, parent)
{
    setObjectName(QStringLiteral("ChatListScreen"));
    m_chat = &context.service<ChatService>();
    // The store is a child of the screen and borrows the services, so they have to outlive it.
    m_store = new ConversationListStore({m_chat, &context.service<PresenceService>(), &context.service<IUserService>(),
                                         &Preferences::instance()},
                                        this);
    // Connected before the widgets exist, which works because the store is started only at the end
    // of this constructor.
    connect(m_store, &ConversationListStore::changed, this, &ChatListScreen::redraw);
    // Must exist before the form is built, because buildArea() hands it to the list view.
    m_model = new ConversationListModel(this);
    m_hold = new QTimer(this);
    // One press may open the options once at most: the timer fires a single time, 500 ms after the
    // press, and needs a new press to run again.
    m_hold->setSingleShot(true);
    m_hold->setInterval(500);

    auto* column = Box::column(this, {0, 0, 0, 0});
    // Either form sets m_search and m_list, which the connections below dereference.
    column->addWidget(isDesktop() ? buildDesktop() : buildMobile());

    connect(m_search, &QLineEdit::textChanged, m_store, &ConversationListStore::setQuery);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& i) {
        // The release that ends a long press also counts as a click. With a release after 300 ms
        // the timer is stopped and the click opens the conversation; after 700 ms the options have
        // been opened at 500 ms and this click is dropped. The flag is cleared by the next press.
        if (m_hold->property("fired").toBool())
            return;
        if (i.row() < m_model->rows().size())
            openConversation(m_model->rows()[i.row()].conversation);
    });
    // Mouse events of a list view arrive at its viewport, not at the view itself, so the long
    // press is watched there.
    m_list->viewport()->installEventFilter(this);
    if (!isDesktop()) {
        PullToRefresh::Options pull;
        pull.run = [this] { return loadConversations(); };
        // its indicator shows as a pull begins, which ends the long press
        (new PullToRefresh(m_list, pull))->indicator()->installEventFilter(this);
    }
    // Gives the options a second way in, such as a right click. The point arrives in viewport
    // coordinates, which is what indexAt() expects.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = m_list->indexAt(at);
        if (i.isValid())
            openOptions(m_model->rows()[i.row()].conversation);
    });
    connect(m_hold, &QTimer::timeout, this, [this] {
        // Set before the row is looked up, so the click that follows is dropped even when the
        // press hit no row.
        m_hold->setProperty("fired", true);
        // Uses the position stored at the press; movement since then does not change the row that
        // is chosen.
        const QModelIndex i = m_list->indexAt(m_hold->property("at").toPoint());
        if (i.isValid())
            openOptions(m_model->rows()[i.row()].conversation);
    });

    // Caches first, then the backend; the list stream starts a load itself.
    QCoro::connect(loadTask(), this, [] {});
    // From here on the store may report changes. The explicit redraw() after it gives the empty
    // texts and the visible page their first values without waiting for a change.
    m_store->start();
    redraw();
}

OwnedTask<void> ChatListScreen::loadTask()
{
    // Awaited so that the backend load begins only after the caches have been read; its outcome is
    // then reported by loadConversations().
    co_await m_store->loadCaches();
    QCoro::connect(loadConversations(), this, [] {});
}

ChatListScreen::~ChatListScreen() = default;

// Either role is enough. The buttons ask this once while they are built, and startNewGroup() asks
// again on each call.
bool ChatListScreen::canMakeGroups() const
{
    return RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician"));
}

// Builds the page shown when no row is left. The two labels start empty because their wording
// depends on whether a search is active; redraw() fills them.
QWidget* ChatListScreen::buildEmpty(QWidget* parent, bool desktop)
{
    auto* box = new QWidget(parent);
    auto* c = new QVBoxLayout(box);
    c->addStretch(1);
    auto* icon = new QLabel(box);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("chat_bubble_outline"), desktop ? AppColors::primary : QColor(0xBD, 0xBD, 0xBD), desktop ? 40 : 72));
    icon->setAlignment(Qt::AlignCenter);
    if (desktop) {
        // The radius is half of the 80 px side, which turns the tinted square behind the 40 px
        // icon into a circle. The mobile form shows a larger grey icon with no background.
        icon->setFixedSize(80, 80);
        icon->setStyleSheet(QStringLiteral("background: rgba(151,0,31,20); border-radius:40px;"));
    }
    c->addWidget(icon, 0, Qt::AlignHCenter);
    m_emptyTitle = text(QString(), 17, 600, AppColors::textPrimary, box);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyText = text(QString(), 14, 400, AppColors::textSecondary, box);
    m_emptyText->setAlignment(Qt::AlignCenter);
    c->addWidget(m_emptyTitle);
    c->addWidget(m_emptyText);
    c->addStretch(1);
    return box;
}

QWidget* ChatListScreen::buildMobile()
{
    auto* page = new QWidget(this);
    auto* column = Box::column(page, {0, 0, 0, 0}, 0);
    auto* bar = new QFrame(page);
    bar->setObjectName(QStringLiteral("chatListBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QFrame#chatListBar { background:%1; }").arg(AppColors::primary.name()));
    auto* barColumn = Box::column(bar, {8, 0, 8, 0});
    auto* top = new QHBoxLayout;
    auto* back = new IconButton(QStringLiteral("arrow_back"), Qt::white, QStringLiteral("Geri"), 24, bar);
    back->setOnPrimary(true);
    // The navigator is looked up at the click, and without one the button does nothing.
    connect(back, &IconButton::clicked, this, [this] { if (PageNavigator* p = pages()) p->pop(); });
    top->addWidget(back);
    auto* title = text(QStringLiteral("Mesajlar"), 19, 600, Qt::white, bar);
    // The stretch of 1 gives the title all the width the buttons leave, and it is centred in that
    // space rather than in the whole bar.
    top->addWidget(title, 1, Qt::AlignCenter);
    m_groupIcon = new IconButton(QStringLiteral("group_add"), Qt::white, QStringLiteral("Grup Oluştur"), 24, bar);
    m_groupIcon->setOnPrimary(true);
    m_groupIcon->setVisible(canMakeGroups());
    connect(m_groupIcon, &IconButton::clicked, this, &ChatListScreen::startNewGroup);
    top->addWidget(m_groupIcon);
    auto* reload = new IconButton(QStringLiteral("refresh"), Qt::white, QStringLiteral("Yenile"), 24, bar);
    reload->setOnPrimary(true);
    connect(reload, &IconButton::clicked, this, &ChatListScreen::refresh);
    top->addWidget(reload);
    auto* topBox = new QWidget(bar);
    topBox->setFixedHeight(64);
    // Setting the layout also moves the buttons and the title, children of the bar so far, under
    // topBox, whose fixed height then holds them.
    topBox->setLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    barColumn->addWidget(topBox);
    column->addWidget(bar);
    // The search band, its lower corners rounded.
    auto* band = new QFrame(page);
    band->setObjectName(QStringLiteral("searchBand"));
    // A style sheet background is painted on a plain widget only with this attribute; the id in
    // the selector keeps the rule from reaching the child widgets.
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("QFrame#searchBand { background:%1; border-bottom-left-radius:24px;"
                                       " border-bottom-right-radius:24px; }").arg(AppColors::primary.name()));
    auto* bandRow = Box::column(band, {16, 4, 16, 16});
    m_search = makeSearchField(QStringLiteral("Konuşma ara..."), band);
    bandRow->addWidget(m_search);
    column->addWidget(band);

    column->addWidget(buildArea(page, false), 1);

    auto* fab = new IconButton(QStringLiteral("chat"), Qt::white, QStringLiteral("Yeni Sohbet"), 26, page);
    fab->setObjectName(QStringLiteral("newConversationFab"));
    fab->setFixedSize(56, 56);
    fab->setStyleSheet(QStringLiteral("background:%1; border-radius:28px;").arg(AppColors::primary.name()));
    connect(fab, &IconButton::clicked, this, &ChatListScreen::startNewConversation);
    // Kept at the lower right corner.
    struct Keeper : QObject {
        // Neither pointer has an initial value; both are assigned below before the filter is
        // installed, so eventFilter() never sees them unset.
        QWidget* fab;
        QWidget* page;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
                // 72 is the button's 56 px plus a 16 px margin. On a page of 400 by 700 the button
                // goes to (328, 628) and ends at 384 and 684.
                fab->move(page->width() - 72, page->height() - 72);
                // The button is in no layout and overlaps the list, so it is lifted above its
                // siblings.
                fab->raise();
            }
            // The event is only observed; returning true would keep the page from handling its own
            // resize and show.
            return false;
        }
    };
    auto* k = new Keeper;
    // The page owns the filter object from here, so both end together.
    k->setParent(page);
    k->fab = fab;
    k->page = page;
    // Installed before the page is handed back, so its first show and resize already place the
    // button.
    page->installEventFilter(k);
    return page;
}

// Builds the filter card and the table card inside one scrolling page. Unlike the mobile form it
// sets m_count and m_groupButton, while m_groupIcon stays null.
QWidget* ChatListScreen::buildDesktop()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() at the end passes it to the scroll area, which
    // then owns it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("chatDesktop"));
    content->setStyleSheet(QStringLiteral("QWidget#chatDesktop { background:#F5F5F5; }"));
    auto* column = Box::column(content, {24, 24, 24, 24}, 16);
    // Both cards share one object name, so the same id rule styles the frame and leaves the labels
    // inside it alone.
    auto card = [content] {
        auto* f = new QFrame(content);
        f->setObjectName(QStringLiteral("card"));
        f->setStyleSheet(QStringLiteral("QFrame#card { background:white; border-radius:12px; }"));
        return f;
    };
    auto* filters = card();
    auto* fc = Box::column(filters, {20, 16, 20, 16});
    auto* head = new QHBoxLayout;
    auto* fi = new QLabel(filters);
    fi->setPixmap(AppIcons::pixmap(QStringLiteral("filter_list"), AppColors::primary, 22));
    head->addWidget(fi);
    head->addWidget(text(QStringLiteral("Filtreler ve Arama"), 16, 600, AppColors::textPrimary, filters));
    head->addStretch(1);
    m_groupButton = headerButton(QStringLiteral("Grup Oluştur"), QStringLiteral("group_add"), false, filters);
    m_groupButton->setVisible(canMakeGroups());
    connect(m_groupButton, &QPushButton::clicked, this, &ChatListScreen::startNewGroup);
    auto* start = headerButton(QStringLiteral("Yeni Sohbet"), QStringLiteral("chat"), true, filters);
    connect(start, &QPushButton::clicked, this, &ChatListScreen::startNewConversation);
    auto* reload = headerButton(QStringLiteral("Yenile"), QStringLiteral("refresh"), false, filters);
    connect(reload, &QPushButton::clicked, this, &ChatListScreen::refresh);
    head->addWidget(m_groupButton);
    head->addWidget(start);
    head->addWidget(reload);
    fc->addLayout(head);
    m_search = makeSearchField(QStringLiteral("Konuşma ara (İsim, Mesaj)..."), filters);
    fc->addWidget(m_search);
    column->addWidget(filters);

    auto* list = card();
    auto* lc = Box::column(list, {20, 16, 20, 16});
    auto* lh = new QHBoxLayout;
    auto* ci = new QLabel(list);
    ci->setPixmap(AppIcons::pixmap(QStringLiteral("chat"), AppColors::primary, 22));
    lh->addWidget(ci);
    lh->addWidget(text(QStringLiteral("Sohbetler"), 16, 600, AppColors::textPrimary, list));
    m_count = new QLabel(list);
    m_count->setStyleSheet(QStringLiteral("background: rgba(151,0,31,26); color:%1; border-radius:10px; padding:2px 10px;"
                                          " font-weight:600;").arg(AppColors::primary.name()));
    lh->addWidget(m_count);
    lh->addStretch(1);
    lc->addLayout(lh);
    auto* header = new QWidget(list);
    header->setObjectName(QStringLiteral("tableHeader"));
    header->setStyleSheet(QStringLiteral("QWidget#tableHeader { background:#FAFAFA; border-bottom:1px solid #E0E0E0; }"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* hr = Box::row(header, {16, 8, 16, 8}, 0);
    // A width of 0 means the column has no fixed size and takes its share by stretch. In a header
    // 1052 px wide, 32 px go to the margins and 120 px to the two fixed columns; the remaining 900
    // px split 3:4:2 into about 300, 400 and 200.
    auto col = [&](const QString& t, int stretch, int width) {
        auto* l = text(t, 12, 600, AppColors::textSecondary, header);
        if (width)
            l->setFixedWidth(width);
        if (t == QStringLiteral("Okunmamış"))
            l->setAlignment(Qt::AlignCenter);
        hr->addWidget(l, stretch);
    };
    col(QStringLiteral("#"), 0, 40);
    col(QStringLiteral("Sohbet"), 3, 0);
    col(QStringLiteral("Son Mesaj"), 4, 0);
    col(QStringLiteral("Tarih"), 2, 0);
    col(QStringLiteral("Okunmamış"), 0, 80);
    lc->addWidget(header);
    // The list takes the card's remaining height through the stretch of 1.
    lc->addWidget(buildArea(list, true), 1);
    column->addWidget(list, 1);
    scroll->setWidget(content);
    return scroll;
}

// The conversations in a stack: the spinner while they load, the list, the empty note.
QStackedWidget* ChatListScreen::buildArea(QWidget* parent, bool desktop)
{
    // Used by both forms. It sets m_area, m_spinner and m_list, and through buildEmpty() the two
    // empty labels, so redraw() may run only after it.
    m_area = new QStackedWidget(parent);
    auto* spinBox = new QWidget(m_area);
    (new QVBoxLayout(spinBox))->addWidget(m_spinner = new LoadingIndicator(30, spinBox), 0, Qt::AlignCenter);
    m_list = new QListView(m_area);
    m_list->setFrameShape(QFrame::NoFrame);
    // A view does not take ownership of its delegate, so the list is also made its parent.
    m_list->setItemDelegate(new ConversationDelegate(desktop, m_list));
    m_list->setModel(m_model);
    // Without tracking, the view would get mouse moves only while a button is held, and rows could
    // not react to a pointer that merely passes over them.
    m_list->setMouseTracking(true);
    if (desktop)
        m_list->setMinimumHeight(420);
    else
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The order of these three additions fixes the page numbers redraw() uses: 0 spinner, 1 list,
    // 2 empty note. Change both together.
    m_area->addWidget(spinBox);
    m_area->addWidget(m_list);
    m_area->addWidget(buildEmpty(m_area, desktop));
    return m_area;
}

// Brings every visible part in line with the store and keeps no state of its own, so it can be
// called at any time after the form is built.
void ChatListScreen::redraw()
{
    const QList<ChatConversation> shown = m_store->filteredConversations();
    QList<ConversationListModel::Row> rows;
    // Taken once, so that all rows are formatted against the same moment and two of them cannot
    // fall on different sides of midnight.
    const QDateTime now = FirmTime::now();
    for (const ChatConversation& c : shown)
        rows.append({c, m_store->titleOf(c), ChatFormat::conversationSubtitle(c), ChatFormat::conversationTime(c, now),
                     c.unreadCount(), m_store->isUserOnline(c)});
    m_model->setRows(rows);
    // The count badge exists only in the desktop form. It shows the filtered number: 3 hits out of
    // 20 conversations read as 3.
    if (m_count)
        m_count->setText(QStringLiteral("%1 Sohbet").arg(shown.size()));
    // Tells an empty search result from an empty inbox; the two get different wording on the same
    // page.
    const bool searching = !m_store->query().isEmpty();
    m_emptyTitle->setText(searching ? QStringLiteral("Arama sonucu bulunamadı") : QStringLiteral("Henüz konuşma yok"));
    if (isDesktop())
        m_emptyText->setText(searching ? QStringLiteral("Farklı bir arama terimi deneyin")
                                       : QStringLiteral("Yeni bir sohbet başlatmak için yukarıdaki butonu kullanın"));
    else
        m_emptyText->setText(searching ? QString()
                                       : QStringLiteral("Yeni bir konuşma başlatmak için\nsağ alttaki butona tıklayın"));
    // A mobile search without hits has a title only, and the empty second label is hidden so that
    // it takes no room.
    m_emptyText->setVisible(!m_emptyText->text().isEmpty());
    // The spinner wins over the other two pages. Otherwise the filtered rows decide, so a search
    // without a hit shows the empty note even though conversations exist.
    m_area->setCurrentIndex(m_store->isShowingSpinner() ? 0 : (shown.isEmpty() ? 2 : 1));
    // Asked for after each desktop redraw, including those caused by the store's own change
    // signal.
    if (isDesktop())
        m_store->readCacheAfterFrame();
}

void ChatListScreen::refresh()
{
    QCoro::connect(loadConversations(), this, [] {});
}

// Turns the outcome of a store load into a warning. The rows take another path: the store's
// changed signal and redraw(). Callers that need the result of the load, such as
// newConversationTask(), can await it.
OwnedTask<void> ChatListScreen::loadConversations()
{
    // Named, not awaited in the switch's condition: GCC's frame then frees
    // the awaited task twice when both owners are gone before it ends.
    const ConversationListStore::Load load = co_await m_store->loadConversations();
    // The two failures differ in what the user still sees: nothing at all, or rows from the cache.
    // Fresh rows and rows taken from the cache without a failure pass silently.
    switch (load) {
    case ConversationListStore::Load::failedEmpty:
        SnackBar::warning(this, QStringLiteral("Konuşmalar yüklenirken bir hata oluştu. Offline modda çalışıyorsunuz."));
        break;
    case ConversationListStore::Load::failedWithRows:
        SnackBar::warning(this, QStringLiteral("İnternet bağlantısı yok. Cache'den gösteriliyor."), 2000);
        break;
    case ConversationListStore::Load::loaded:
    case ConversationListStore::Load::fromCache:
        break;
    }
}

// --- opening -------------------------------------------------------------------

void ChatListScreen::openConversation(const ChatConversation& conversation)
{
    QCoro::connect(openTask(conversation), this, [] {});
}

// Takes the conversation by value. Callers pass a reference into the model's rows, which redraw()
// replaces, and the coroutine still needs the data after it has been suspended.
OwnedTask<void> ChatListScreen::openTask(ChatConversation c)
{
    ChatScreenArgs args;
    args.conversationId = c.id;
    args.conversationTitle = m_store->titleOf(c);
    args.isGroup = c.type == ChatConversationType::group;
    // Only a conversation between two people has an other member to pass on. The id may be absent,
    // and the name is set only when the store knows it, so the receiver has to cope with either
    // one missing.
    if (!args.isGroup) {
        args.otherUserId = ChatFormat::otherMemberOf(c, m_store->me());
        if (args.otherUserId && m_store->userNames().contains(*args.otherUserId))
            args.otherUserName = m_store->userNames().value(*args.otherUserId);
    }
    // Started but not awaited, so the conversation opens without waiting for the backend's answer.
    QCoro::connect(m_chat->markAsRead(c.id), this, [] {});
    if (isDesktop()) {
        if (RouteProvider* routes = this->routes()) {
            QVariantMap data{{QStringLiteral("selectedConversationId"), args.conversationId},
                             {QStringLiteral("conversationTitle"), args.conversationTitle},
                             {QStringLiteral("isGroup"), args.isGroup}};
            // Both keys are put into the map even when there is no value; an absent id or name
            // travels as an invalid QVariant.
            data.insert(QStringLiteral("otherUserId"), args.otherUserId ? QVariant(*args.otherUserId) : QVariant());
            data.insert(QStringLiteral("otherUserName"), args.otherUserName ? QVariant(*args.otherUserName) : QVariant());
            routes->navigateTo(ManagerRoute::chat, ScreenTypes::conversation, data);
        }
        // On the desktop the conversation opens through the route, and the reload below belongs to
        // the mobile path alone.
        co_return;
    }
    PageNavigator* navigator = pages();
    if (!navigator)
        co_return;
    // Suspends until the pushed page is closed, so what follows runs when the user comes back to
    // the list.
    co_await pushAndWait(navigator, new ModernChatScreen(args, ScreenContext::page(context().services)));
    // The cache is read before the backend is asked, so the list can change without waiting for
    // the network.
    co_await m_store->loadConversationsFromCache();
    refresh();
}

void ChatListScreen::openOptions(const ChatConversation& conversation)
{
    // The sheet's callback runs after a backend call, by which time this screen may be gone; the
    // guarded pointer then reads null and the refresh is skipped.
    QPointer<ChatListScreen> self(this);
    auto* sheet = new ConversationOptionsSheet(conversation, m_store->titleOf(conversation), *m_chat, [self] {
        if (self)
            self->refresh();
    }, this);
    sheet->present();
}

void ChatListScreen::startNewConversation()
{
    QCoro::connect(newConversationTask(), this, [] {});
}

// Runs the dialog and opens the conversation whose id it returns. No id means nothing is to be
// opened, and the list is left as it is.
OwnedTask<void> ChatListScreen::newConversationTask()
{
    auto* dialog = new NewConversationDialog(context(), this);
    const std::optional<QString> id = co_await dialog->run();
    if (!id)
        co_return;
    if (isDesktop()) {
        // The desktop form reloads first in any case. If the id is still not found, the first
        // conversation in the store is opened instead, and an empty store opens nothing.
        co_await loadConversations();
        if (const auto c = m_store->find(*id))
            openConversation(*c);
        else if (!m_store->conversations().isEmpty())
            openConversation(m_store->conversations().first());
        co_return;
    }
    // The mobile form looks at the rows it has and loads only when the id is missing there. If the
    // load does not bring it either, the user stays on the list.
    std::optional<ChatConversation> c = m_store->find(*id);
    if (!c) {
        co_await loadConversations();
        c = m_store->find(*id);
    }
    if (c)
        openConversation(*c);
}

void ChatListScreen::startNewGroup()
{
    // This method is public, so hiding the buttons is not enough to keep other roles out.
    if (!canMakeGroups())
        return;
    QCoro::connect(newGroupTask(), this, [] {});
}

OwnedTask<void> ChatListScreen::newGroupTask()
{
    // Pushed as a page in both forms; on the desktop over the frame's window.
    PageNavigator* navigator = pages();
    auto* page = new GroupManagementScreen(ScreenContext::page(context().services));
    // Starts invalid, and an invalid QVariant converts to false; a page closed without a result
    // therefore causes no reload.
    QVariant result;
    if (navigator) {
        result = co_await pushAndWait(navigator, page);
    } else {
        result = co_await page->runAsWindow(this);
    }
    if (result.toBool())
        refresh();
}

// Serves two watched objects: the pull indicator, whose appearance cancels a long press, and the
// list's viewport, whose press and release start and stop it.
bool ChatListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && m_list) {
        // The indicator is looked up and compared because Show events of the viewport pass through
        // here as well.
        if (const PullToRefresh* pull = PullToRefresh::of(m_list); pull && watched == pull->indicator())
            m_hold->stop();
    }
    // A long press opens the options.
    if (m_list && watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Each press begins with a clean flag; without this, one long press would make every
            // later click be ignored.
            m_hold->setProperty("fired", false);
            m_hold->setProperty("at", static_cast<QMouseEvent*>(event)->position().toPoint());
            // Starting a timer that is already running restarts it, so the 500 ms count from the
            // latest press.
            m_hold->start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_hold->stop();
        }
    }
    // Presses and releases are passed on, otherwise the view could not emit clicked.
    return Screen::eventFilter(watched, event);
}

// Reads the cache again only when the list is still empty and no load is under way, so rows
// already shown are not read twice.
void ChatListScreen::onFirstFrame()
{
    // The surroundings' first change right after opening.
    if (m_store->conversations().isEmpty() && !m_store->isLoading())
        QCoro::connect(m_store->loadConversationsFromCache(), this, [] {});
}

// Leaving does not delete the store, which remains a child of the screen; it is only told, so that
// it can react.
void ChatListScreen::onLeave()
{
    m_store->leave();
}
