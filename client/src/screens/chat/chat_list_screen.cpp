#include "screens/chat/chat_list_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/question_dialog.h"
#include "components/search_line.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/preferences.h"
#include "providers/route_provider.h"
#include "services/chat/chat_format.h"
#include "screens/chat/chat_options.h"
#include "screens/chat/group_management_screen.h"
#include "screens/chat/modern_chat_screen.h"
#include "screens/chat/new_conversation_dialog.h"
#include "services/chat/chat_service.h"
#include "services/chat/presence_service.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "navigation/navigation_entry.h"
#include "utils/role_utils.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One conversation painted: avatar with its online dot, title, last message,
// time and unread badge; on the desktop as a numbered table row.
class ConversationDelegate : public QStyledItemDelegate {
public:
    ConversationDelegate(bool desktop, QObject* parent) : QStyledItemDelegate(parent), m_desktop(desktop) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, m_desktop ? 60 : 76}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        p->fillRect(r, Qt::white);
        if (option.state & QStyle::State_MouseOver) {
            QColor tint = AppColors::primary;
            tint.setAlphaF(0.05);
            p->fillRect(r, tint);
        }
        p->setPen(QColor(0xEE, 0xEE, 0xEE));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        const QString title = index.data(ConversationListModel::TitleRole).toString();
        const QVariant subtitle = index.data(ConversationListModel::SubtitleRole);
        const QString time = index.data(ConversationListModel::TimeRole).toString();
        const qint64 unread = index.data(ConversationListModel::UnreadRole).toLongLong();
        const bool online = index.data(ConversationListModel::OnlineRole).toBool();
        const bool group = index.data(ConversationListModel::GroupRole).toBool();
        const int size = m_desktop ? 36 : 56;
        int x = r.left() + 16;
        QFont base = option.font;
        if (m_desktop) {
            base.setPixelSize(13);
            p->setFont(base);
            p->setPen(AppColors::textSecondary);
            p->drawText(QRect(x, r.top(), 40, r.height()), Qt::AlignVCenter, index.data(ConversationListModel::NumberRole).toString());
            x += 40;
        }
        const int columnsStart = x; // where the "Sohbet" column begins
        const QRect avatar(x, r.center().y() - size / 2, size, size);
        p->setPen(Qt::NoPen);
        p->setBrush(AppColors::primary);
        p->drawEllipse(avatar);
        if (group) {
            p->drawPixmap(avatar.adjusted(size / 4, size / 4, -size / 4, -size / 4),
                          AppIcons::pixmap(QStringLiteral("group"), Qt::white, size / 2));
        } else {
            QFont f = base;
            f.setPixelSize(int(size * 0.4));
            f.setBold(true);
            p->setFont(f);
            p->setPen(Qt::white);
            p->drawText(avatar, Qt::AlignCenter, ChatFormat::initialOf(title));
            if (online) {
                const int dot = m_desktop ? 10 : 14;
                const QRect d(avatar.right() - dot + 1, avatar.bottom() - dot + 1, dot, dot);
                p->setPen(QPen(Qt::white, 2));
                p->setBrush(QColor(0x4C, 0xAF, 0x50));
                p->drawEllipse(d);
            }
        }
        x = avatar.right() + 14;
        const QString badge = ChatFormat::unreadBadge(unread).value_or(QString());
        QFont titleFont = base;
        titleFont.setPixelSize(m_desktop ? 14 : 16);
        titleFont.setBold(unread > 0);
        QFont subFont = base;
        subFont.setPixelSize(13);
        const QString sub = subtitle.isValid() ? subtitle.toString() : QStringLiteral("Mesaj yok");
        QFont subShown = subFont;
        subShown.setItalic(!subtitle.isValid());
        const QColor subColor = subtitle.isValid() ? AppColors::textSecondary : QColor(0xBD, 0xBD, 0xBD);
        auto drawBadge = [&](QPoint centre) {
            QFont f = base;
            f.setPixelSize(11);
            f.setBold(true);
            p->setFont(f);
            const int w = std::max(22, QFontMetrics(f).horizontalAdvance(badge) + 12);
            const QRect b(centre.x() - w / 2, centre.y() - 11, w, 22);
            p->setPen(Qt::NoPen);
            p->setBrush(AppColors::primary);
            p->drawRoundedRect(b, 11, 11);
            p->setPen(Qt::white);
            p->drawText(b, Qt::AlignCenter, badge);
        };
        if (m_desktop) {
            // Sohbet (3), Son Mesaj (4), Tarih (2), Okunmamış (80).
            // The same shares as the header: 3, 4 and 2 of what the fixed columns leave.
            const int rest = r.right() - 16 - 80 - columnsStart;
            const int unit = std::max(1, rest / 9);
            const QRect titleR(x, r.top(), columnsStart + unit * 3 - 8 - x, r.height());
            const QRect subR(columnsStart + unit * 3, r.top(), unit * 4 - 8, r.height());
            const QRect timeR(columnsStart + unit * 7, r.top(), unit * 2 - 8, r.height());
            const QRect unreadR(r.right() - 16 - 80, r.top(), 80, r.height());
            p->setFont(titleFont);
            p->setPen(AppColors::textPrimary);
            p->drawText(titleR, Qt::AlignVCenter, QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleR.width()));
            p->setFont(subShown);
            p->setPen(subColor);
            p->drawText(subR, Qt::AlignVCenter, QFontMetrics(subShown).elidedText(sub, Qt::ElideRight, subR.width()));
            p->setFont(subFont);
            p->setPen(AppColors::textSecondary);
            p->drawText(timeR, Qt::AlignVCenter, time);
            if (badge.isEmpty()) {
                p->setPen(QColor(0xBD, 0xBD, 0xBD));
                p->drawText(unreadR, Qt::AlignCenter, QStringLiteral("-"));
            } else {
                drawBadge(unreadR.center());
            }
        } else {
            const int right = r.right() - 16;
            QFont timeFont = subFont;
            timeFont.setPixelSize(12);
            const int timeW = QFontMetrics(timeFont).horizontalAdvance(time) + 4;
            const QRect titleR(x, r.top() + 14, right - x - timeW - 8, 24);
            p->setFont(titleFont);
            p->setPen(AppColors::textPrimary);
            p->drawText(titleR, Qt::AlignVCenter, QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleR.width()));
            p->setFont(timeFont);
            p->setPen(unread > 0 ? AppColors::primary : AppColors::textSecondary);
            p->drawText(QRect(right - timeW, r.top() + 14, timeW, 24), Qt::AlignRight | Qt::AlignVCenter, time);
            const int badgeW = badge.isEmpty() ? 0 : 34;
            const QRect subR(x, r.top() + 40, right - x - badgeW, 22);
            p->setFont(subShown);
            p->setPen(subColor);
            p->drawText(subR, Qt::AlignVCenter, QFontMetrics(subShown).elidedText(sub, Qt::ElideRight, subR.width()));
            if (!badge.isEmpty())
                drawBadge(QPoint(right - 14, subR.center().y()));
        }
        p->restore();
    }

private:
    bool m_desktop;
};

QLabel* text(const QString& value, int px, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setStyleSheet(QStringLiteral("color:%1; font-size:%2px; font-weight:%3;").arg(color.name()).arg(px).arg(weight));
    return label;
}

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

QJsonArray conversationsJson(const QList<ChatConversation>& list)
{
    QJsonArray out;
    for (const ChatConversation& c : list)
        out.append(c.toJson());
    return out;
}

QHash<QString, QString> readTextMap(const QString& raw)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw AppException(QStringLiteral("invalid JSON"));
    QHash<QString, QString> out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString())
            throw AppException(QStringLiteral("a value that is not text"));
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

QString textMapJson(const QHash<QString, QString>& map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// --- model -----------------------------------------------------------------------

void ConversationListModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant ConversationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return r.title;
    case SubtitleRole:
        return r.subtitle ? QVariant(*r.subtitle) : QVariant();
    case TimeRole:
        return r.time;
    case UnreadRole:
        return r.unread;
    case OnlineRole:
        return r.online && r.conversation.type == ChatConversationType::oneToOne;
    case GroupRole:
        return r.conversation.type == ChatConversationType::group;
    case NumberRole:
        return index.row() + 1;
    default:
        return {};
    }
}

// --- screen ----------------------------------------------------------------------

ChatListScreen::ChatListScreen(const ScreenContext& context, QWidget* parent) : Screen(context, parent)
{
    setObjectName(QStringLiteral("ChatListScreen"));
    m_users = &context.service<IUserService>();
    m_chat = &context.service<ChatService>();
    m_presence = &context.service<PresenceService>();
    m_preferences = &Preferences::instance();
    m_model = new ConversationListModel(this);
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(500);

    auto* column = Box::column(this, {0, 0, 0, 0});
    column->addWidget(isDesktop() ? buildDesktop() : buildMobile());

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_query = t.toLower();
        redraw();
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (m_hold->property("fired").toBool())
            return;
        if (i.row() < m_model->rows().size())
            openConversation(m_model->rows()[i.row()].conversation);
    });
    m_list->viewport()->installEventFilter(this);
    if (!isDesktop()) {
        PullToRefresh::Options pull;
        pull.run = [this] { return loadConversations(); };
        // its indicator shows as a pull begins, which ends the long press
        (new PullToRefresh(m_list, pull))->indicator()->installEventFilter(this);
    }
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = m_list->indexAt(at);
        if (i.isValid())
            openOptions(m_model->rows()[i.row()].conversation);
    });
    connect(m_hold, &QTimer::timeout, this, [this] {
        m_hold->setProperty("fired", true);
        const QModelIndex i = m_list->indexAt(m_hold->property("at").toPoint());
        if (i.isValid())
            openOptions(m_model->rows()[i.row()].conversation);
    });

    // Caches first, then the backend; the list stream starts a load itself.
    QCoro::connect(loadTask(), this, [] {});
    QPointer<ChatListScreen> self(this);
    m_listListener = m_chat->getConversationsStream().listen(
        this,
        [self](const QList<ChatConversation>& list) {
            if (!self)
                return;
            self->setConversations(list);
            self->m_loading = false;
            self->redraw();
            self->saveConversationsCache(list);
            QCoro::connect(self->preloadTitles(list), self.data(), [] {});
        },
        [self](const QString& error) {
            Logger::error(QStringLiteral("Conversations stream error"), error);
            if (self)
                QCoro::connect(self->loadConversationsFromCache(), self.data(), [] {});
        });
    m_presenceListener = m_presence->getPresenceStream().listen(this, [self](const PresenceService::PresenceMap& map) {
        if (!self)
            return;
        self->m_online.clear();
        for (auto it = map.begin(); it != map.end(); ++it)
            self->m_online.insert(it.key(), it->isOnline);
        self->redraw();
    });
    redraw();
}

ChatListScreen::~ChatListScreen() = default;

QString ChatListScreen::cacheKey(const QString& base, const std::optional<QString>& userId)
{
    return userId ? base + QLatin1Char('_') + *userId : base;
}

std::optional<QString> ChatListScreen::me() const
{
    return m_chat->signedInUserId();
}

bool ChatListScreen::canMakeGroups() const
{
    return RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician"));
}

QWidget* ChatListScreen::buildEmpty(QWidget* parent, bool desktop)
{
    auto* box = new QWidget(parent);
    auto* c = new QVBoxLayout(box);
    c->addStretch(1);
    auto* icon = new QLabel(box);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("chat_bubble_outline"), desktop ? AppColors::primary : QColor(0xBD, 0xBD, 0xBD), desktop ? 40 : 72));
    icon->setAlignment(Qt::AlignCenter);
    if (desktop) {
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
    connect(back, &IconButton::clicked, this, [this] { if (PageNavigator* p = pages()) p->pop(); });
    top->addWidget(back);
    auto* title = text(QStringLiteral("Mesajlar"), 19, 600, Qt::white, bar);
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
    topBox->setLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    barColumn->addWidget(topBox);
    column->addWidget(bar);
    // The search band, its lower corners rounded.
    auto* band = new QFrame(page);
    band->setObjectName(QStringLiteral("searchBand"));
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
        QWidget* fab;
        QWidget* page;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
                fab->move(page->width() - 72, page->height() - 72);
                fab->raise();
            }
            return false;
        }
    };
    auto* k = new Keeper;
    k->setParent(page);
    k->fab = fab;
    k->page = page;
    page->installEventFilter(k);
    return page;
}

QWidget* ChatListScreen::buildDesktop()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("chatDesktop"));
    content->setStyleSheet(QStringLiteral("QWidget#chatDesktop { background:#F5F5F5; }"));
    auto* column = Box::column(content, {24, 24, 24, 24}, 16);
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
    lc->addWidget(buildArea(list, true), 1);
    column->addWidget(list, 1);
    scroll->setWidget(content);
    return scroll;
}

// The conversations in a stack: the spinner while they load, the list, the empty note.
QStackedWidget* ChatListScreen::buildArea(QWidget* parent, bool desktop)
{
    m_area = new QStackedWidget(parent);
    auto* spinBox = new QWidget(m_area);
    (new QVBoxLayout(spinBox))->addWidget(m_spinner = new LoadingIndicator(30, spinBox), 0, Qt::AlignCenter);
    m_list = new QListView(m_area);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new ConversationDelegate(desktop, m_list));
    m_list->setModel(m_model);
    m_list->setMouseTracking(true);
    if (desktop)
        m_list->setMinimumHeight(420);
    else
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_area->addWidget(spinBox);
    m_area->addWidget(m_list);
    m_area->addWidget(buildEmpty(m_area, desktop));
    return m_area;
}

bool ChatListScreen::isShowingSpinner() const
{
    return m_loading && !m_cacheRead;
}

QList<ChatConversation> ChatListScreen::filteredConversations() const
{
    QList<ChatConversation> out;
    for (const ChatConversation& c : m_conversations)
        if (ChatFormat::matchesSearch(c, m_query))
            out.append(c);
    return out;
}

QString ChatListScreen::titleOf(const ChatConversation& c) const
{
    if (m_titles.contains(c.id))
        return m_titles.value(c.id);
    if (c.type == ChatConversationType::group && c.name)
        return *c.name;
    return QStringLiteral("Konuşma");
}

bool ChatListScreen::isUserOnline(const ChatConversation& c) const
{
    const std::optional<QString> other = ChatFormat::otherMemberOf(c, me());
    return other && m_online.value(*other, false);
}

void ChatListScreen::redraw()
{
    const QList<ChatConversation> shown = filteredConversations();
    QList<ConversationListModel::Row> rows;
    const QDateTime now = FirmTime::now();
    for (const ChatConversation& c : shown)
        rows.append({c, titleOf(c), ChatFormat::conversationSubtitle(c), ChatFormat::conversationTime(c, now),
                     c.unreadCount(), isUserOnline(c)});
    m_model->setRows(rows);
    if (m_count)
        m_count->setText(QStringLiteral("%1 Sohbet").arg(shown.size()));
    const bool searching = !m_query.isEmpty();
    m_emptyTitle->setText(searching ? QStringLiteral("Arama sonucu bulunamadı") : QStringLiteral("Henüz konuşma yok"));
    if (isDesktop())
        m_emptyText->setText(searching ? QStringLiteral("Farklı bir arama terimi deneyin")
                                       : QStringLiteral("Yeni bir sohbet başlatmak için yukarıdaki butonu kullanın"));
    else
        m_emptyText->setText(searching ? QString()
                                       : QStringLiteral("Yeni bir konuşma başlatmak için\nsağ alttaki butona tıklayın"));
    m_emptyText->setVisible(!m_emptyText->text().isEmpty());
    m_area->setCurrentIndex(isShowingSpinner() ? 0 : (shown.isEmpty() ? 2 : 1));
    // On the desktop an empty list reads the cache once more after the frame.
    if (isDesktop() && m_conversations.isEmpty() && !m_cacheRead && !m_cacheReadScheduled) {
        m_cacheReadScheduled = true;
        QPointer<ChatListScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_conversations.isEmpty() && !self->m_cacheRead)
                QCoro::connect(self->loadConversationsFromCache(), self.data(), [] {});
        });
    }
}

void ChatListScreen::setConversations(const QList<ChatConversation>& list)
{
    m_conversations = list;
}

void ChatListScreen::loadCache()
{
    const std::optional<QString> user = me();
    try {
        if (const std::optional<QString> raw = m_preferences->getText(cacheKey(kTitlesCache, user)))
            m_titles = readTextMap(*raw);
        if (const std::optional<QString> raw = m_preferences->getText(cacheKey(kNamesCache, user)))
            m_userNames = readTextMap(*raw);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading cache"), e);
    }
    redraw();
}

void ChatListScreen::saveCache()
{
    const std::optional<QString> user = me();
    if (!m_preferences->setText(cacheKey(kTitlesCache, user), textMapJson(m_titles)) ||
        !m_preferences->setText(cacheKey(kNamesCache, user), textMapJson(m_userNames)))
        Logger::error(QStringLiteral("Error saving cache"));
}

void ChatListScreen::saveConversationsCache(const QList<ChatConversation>& list)
{
    const QString json = QString::fromUtf8(QJsonDocument(conversationsJson(list)).toJson(QJsonDocument::Compact));
    if (!m_preferences->setText(cacheKey(kListCache, me()), json))
        Logger::error(QStringLiteral("Error saving conversations cache"));
}

OwnedTask<void> ChatListScreen::loadConversationsFromCache()
{
    try {
        const std::optional<QString> raw = m_preferences->getText(cacheKey(kListCache, me()));
        if (raw && !raw->isEmpty()) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(raw->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isArray())
                throw AppException(QStringLiteral("invalid JSON"));
            QList<ChatConversation> list;
            for (const QJsonValue& v : doc.array())
                list.append(ChatConversation::fromJson(v.toObject()));
            setConversations(list);
            m_loading = false;
            m_cacheRead = true;
            m_cacheReadScheduled = false;
            redraw();
            QCoro::connect(preloadTitles(list), this, [] {});
            Logger::info(QStringLiteral("Loaded %1 conversations from cache").arg(list.size()));
        } else {
            m_cacheRead = true;
            m_cacheReadScheduled = false;
            redraw();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading conversations from cache"), e);
        m_cacheRead = true;
        m_loading = false;
        redraw();
    }
    co_return;
}

OwnedTask<void> ChatListScreen::loadTask()
{
    loadCache();
    co_await loadConversationsFromCache();
    QCoro::connect(loadConversations(), this, [] {});
}

void ChatListScreen::refresh()
{
    QCoro::connect(loadConversations(), this, [] {});
}

OwnedTask<void> ChatListScreen::loadConversations()
{
    if (m_conversations.isEmpty()) {
        m_loading = true;
        redraw();
    }
    bool failed = false;
    try {
        co_await m_chat->getConversations();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading conversations"), e);
        failed = true;
    }
    if (!failed)
        co_return;
    if (m_conversations.isEmpty()) {
        m_loading = false;
        redraw();
        co_await loadConversationsFromCache();
        if (m_conversations.isEmpty())
            SnackBar::warning(this,
                              QStringLiteral("Konuşmalar yüklenirken bir hata oluştu. Offline modda çalışıyorsunuz."));
    } else {
        SnackBar::warning(this, QStringLiteral("İnternet bağlantısı yok. Cache'den gösteriliyor."), 2000);
    }
}

OwnedTask<void> ChatListScreen::preloadTitles(QList<ChatConversation> list)
{
    for (const ChatConversation& c : list) {
        if (m_titles.contains(c.id))
            continue;
        QString title;
        if (c.type == ChatConversationType::group && c.name) {
            title = *c.name;
        } else {
            const std::optional<QString> other = ChatFormat::otherMemberOf(c, me());
            if (!other) {
                // A plain conversation row (a realtime delivery ahead of the
                // first full list) names no members: it shows "Konuşma" for
                // now, and the next full list names it; stored, the
                // placeholder would stay for good.
                continue;
            } else if (m_userNames.contains(*other)) {
                title = m_userNames.value(*other);
            } else {
                const QString fallback = QStringLiteral("User ") + other->left(8);
                try {
                    const std::optional<User> u = co_await m_users->getUser(*other);
                    if (u) {
                        m_userNames.insert(*other, u->name);
                        title = u->name;
                    } else {
                        title = fallback;
                    }
                } catch (const std::exception& e) {
                    Logger::error(QStringLiteral("Error getting user name"), e);
                    title = fallback;
                }
            }
        }
        m_titles.insert(c.id, title);
    }
    redraw();
    saveCache();
}

// --- opening -------------------------------------------------------------------

void ChatListScreen::openConversation(const ChatConversation& conversation)
{
    QCoro::connect(openTask(conversation), this, [] {});
}

OwnedTask<void> ChatListScreen::openTask(ChatConversation c)
{
    ChatScreenArgs args;
    args.conversationId = c.id;
    args.conversationTitle = titleOf(c);
    args.isGroup = c.type == ChatConversationType::group;
    if (!args.isGroup) {
        args.otherUserId = ChatFormat::otherMemberOf(c, me());
        if (args.otherUserId && m_userNames.contains(*args.otherUserId))
            args.otherUserName = m_userNames.value(*args.otherUserId);
    }
    QCoro::connect(m_chat->markAsRead(c.id), this, [] {});
    if (isDesktop()) {
        if (RouteProvider* routes = this->routes()) {
            QVariantMap data{{QStringLiteral("selectedConversationId"), args.conversationId},
                             {QStringLiteral("conversationTitle"), args.conversationTitle},
                             {QStringLiteral("isGroup"), args.isGroup}};
            data.insert(QStringLiteral("otherUserId"), args.otherUserId ? QVariant(*args.otherUserId) : QVariant());
            data.insert(QStringLiteral("otherUserName"), args.otherUserName ? QVariant(*args.otherUserName) : QVariant());
            routes->navigateTo(ManagerRoute::chat, ScreenTypes::conversation, data);
        }
        co_return;
    }
    PageNavigator* navigator = pages();
    if (!navigator)
        co_return;
    co_await pushAndWait(navigator, new ModernChatScreen(args, ScreenContext::page(context().services)));
    co_await loadConversationsFromCache();
    refresh();
}

void ChatListScreen::openOptions(const ChatConversation& conversation)
{
    QPointer<ChatListScreen> self(this);
    auto* sheet = new ConversationOptionsSheet(conversation, titleOf(conversation), *m_chat, [self] {
        if (self)
            self->refresh();
    }, this);
    sheet->present();
}

void ChatListScreen::startNewConversation()
{
    QCoro::connect(newConversationTask(), this, [] {});
}

OwnedTask<void> ChatListScreen::newConversationTask()
{
    auto* dialog = new NewConversationDialog(context(), this);
    const std::optional<QString> id = co_await dialog->run();
    if (!id)
        co_return;
    auto find = [&]() -> std::optional<ChatConversation> {
        for (const ChatConversation& c : m_conversations)
            if (c.id == *id)
                return c;
        return std::nullopt;
    };
    if (isDesktop()) {
        co_await loadConversations();
        if (const auto c = find())
            openConversation(*c);
        else if (!m_conversations.isEmpty())
            openConversation(m_conversations.first());
        co_return;
    }
    std::optional<ChatConversation> c = find();
    if (!c) {
        co_await loadConversations();
        c = find();
    }
    if (c)
        openConversation(*c);
}

void ChatListScreen::startNewGroup()
{
    if (!canMakeGroups())
        return;
    QCoro::connect(newGroupTask(), this, [] {});
}

OwnedTask<void> ChatListScreen::newGroupTask()
{
    // Pushed as a page in both forms; on the desktop over the frame's window.
    PageNavigator* navigator = pages();
    auto* page = new GroupManagementScreen(ScreenContext::page(context().services));
    QVariant result;
    if (navigator) {
        result = co_await pushAndWait(navigator, page);
    } else {
        result = co_await page->runAsWindow(this);
    }
    if (result.toBool())
        refresh();
}

bool ChatListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && m_list) {
        if (const PullToRefresh* pull = PullToRefresh::of(m_list); pull && watched == pull->indicator())
            m_hold->stop();
    }
    // A long press opens the options.
    if (m_list && watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_hold->setProperty("fired", false);
            m_hold->setProperty("at", static_cast<QMouseEvent*>(event)->position().toPoint());
            m_hold->start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_hold->stop();
        }
    }
    return Screen::eventFilter(watched, event);
}

void ChatListScreen::onFirstFrame()
{
    // The surroundings' first change right after opening.
    if (m_conversations.isEmpty() && !m_loading)
        QCoro::connect(loadConversationsFromCache(), this, [] {});
}

void ChatListScreen::onLeave()
{
    m_chat->getConversationsStream().cancel(m_listListener);
    m_presence->getPresenceStream().cancel(m_presenceListener);
}
