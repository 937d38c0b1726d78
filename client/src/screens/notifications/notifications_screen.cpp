/*
 * Shows a user's notifications as cards that can be tapped to mark them read or swiped away to
 * delete them. A shared stream delivers whole lists; the screen keeps this user's entries, puts
 * them in the model and switches a stack between loading, message and list pages. The view turns
 * mouse events into a tap or a swipe and exposes the current offset, which the delegate reads
 * while painting. The service requests are coroutines that may finish after the page has closed,
 * so they check that it still exists before showing a result.
 */
#include "screens/notifications/notifications_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/card_painting.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "services/notification_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A lower bound, not the fixed height: sizeHint goes above it when the font needs more room.
constexpr int kNotificationCardHeight = 96;

// Paints straight from the model's records instead of through data(). It holds plain pointers to
// the model and the view and is a child of the view, so the model must stay alive as long as rows
// are painted.
class NotificationCardDelegate : public QStyledItemDelegate {
public:
    NotificationCardDelegate(NotificationListModel* model, NotificationListView* view)
        : QStyledItemDelegate(view), m_model(model), m_view(view)
    {
    }
    // The message's two lines in the font they are drawn in; the time goes under them.
    static int messageHeight(const QFont& base)
    {
        QFont f = base;
        f.setPixelSize(13);
        // With a line spacing of 16 this gives 32 pixels. The size of 13 and the two lines must
        // match the arguments paint() passes for the message, or the time row would overlap it or
        // drift away.
        return 2 * QFontMetrics(f).lineSpacing();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // slot margins 12, card padding 20, title 22, message, gap 4, time 16
        return {option.rect.width(), std::max(kNotificationCardHeight, 12 + 20 + 22 + messageHeight(option.font) + 4 + 16)};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppNotification& n = m_model->at(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Leaves 12 pixels at the sides and 6 above and below, which puts 12 pixels between
        // neighbouring cards. That vertical total is the slot margin counted in sizeHint.
        const QRect slot = option.rect.adjusted(12, 6, -12, -6);
        // swipingRow is -1 when no row is pressed, which matches no painted row, so resting cards
        // get offset 0.
        const int offset = m_view->swipingRow() == index.row() ? m_view->swipeOffset() : 0;
        // The strip fills the unmoved slot and is painted first; the card is then drawn over it,
        // shifted left, and uncovers the strip as it travels. The delete icon is fully visible
        // after about 40 pixels.
        if (offset < 0) {
            QPainterPath strip;
            strip.addRoundedRect(slot, 10, 10);
            p->fillPath(strip, QColor(0xD3, 0x2F, 0x2F));
            const QRect icon(slot.right() - 40, slot.center().y() - 12, 24, 24);
            p->drawPixmap(icon, AppIcons::pixmap(QStringLiteral("delete"), AppColors::white, 24));
        }
        const QRect card = slot.translated(offset, 0);
        QPainterPath shape;
        shape.addRoundedRect(card, 10, 10);
        p->fillPath(shape, n.isRead ? AppColors::white : QColor(0xFF, 0xF7, 0xF8));
        p->setPen(QPen(AppColors::border, 1));
        // The outline is drawn before a brush is set for the circle. In the other order drawPath
        // would also fill the card with the tint.
        p->drawPath(shape);
        // Read state shows in three places: the ink of the icon and its circle, the card's
        // background, and the bold title of an unread entry.
        const QColor ink = n.isRead ? QColor(Qt::gray) : AppColors::primary;
        QColor tint = ink;
        tint.setAlphaF(0.2);
        const QRect circle(card.left() + 14, card.center().y() - 20, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(tint);
        p->drawEllipse(circle);
        p->drawPixmap(circle.adjusted(9, 9, -9, -9), AppIcons::pixmap(NotificationsScreen::iconOf(n.type), ink, 22));
        const int left = circle.right() + 14;
        // The vertical positions must add up to sizeHint. With a 32 pixel message the row is 106
        // high and the card 94: the title starts at 10, the message covers 32 to 63 and the time
        // 67 to 82, inside the 10 pixel padding.
        const QRect text(left, card.top() + 10, card.right() - left - 12, card.height() - 20);
        CardPaint::text(p, QRect(text.left(), text.top(), text.width(), 20), n.title, AppColors::textPrimary, 15, !n.isRead);
        const QRect message(text.left(), text.top() + 22, text.width(), messageHeight(p->font()));
        CardPaint::text(p, message, n.message, AppColors::textSecondary, 13, false, 2);
        CardPaint::text(p, QRect(text.left(), message.bottom() + 4, text.width(), 16),
                        NotificationsScreen::relativeTime(n.createdAt, FirmTime::now()),
                        AppColors::textSecondary, 12);
        p->restore();
    }

private:
    NotificationListModel* m_model;
    NotificationListView* m_view;
};

} // namespace

QVariant NotificationListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index or a row past the end gives an empty QVariant.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AppNotification& n = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return n.title;
    // The id is available under UserRole to code that holds only an index.
    if (role == Qt::UserRole)
        return n.id;
    return {};
}

void NotificationListModel::setRows(QList<AppNotification> rows)
{
    // The reset calls must enclose the assignment so that attached views drop what they remember
    // about the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// An out-of-range row is ignored without a signal. The range given to beginRemoveRows includes
// both ends, so one row is passed as (row, row), and the call must come before the list changes.
void NotificationListModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

NotificationListView::NotificationListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One row's size is used for all of them. This holds because sizeHint depends on the font and
    // width, not on the notification.
    setUniformItemSizes(true);
    setMouseTracking(false);
    viewport()->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::background.name()));
}

// The three mouse handlers do not call QListView's own, so its clicked and pressed signals do not
// come from these events; users of the view connect to tapped and swipedAway. A press on empty
// space stores row -1, which makes the following move and release do nothing.
void NotificationListView::mousePressEvent(QMouseEvent* event)
{
    m_row = indexAt(event->position().toPoint()).row();
    m_pressX = int(event->position().x());
    m_offset = 0;
    m_dragged = false;
}

void NotificationListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_row < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const int dx = int(event->position().x()) - m_pressX;
    // More than 8 pixels sideways in either direction rules out a tap until the next press, even
    // if the pointer comes back. At exactly 8 it still counts as a tap.
    if (std::abs(dx) > 8)
        m_dragged = true;
    // A pull of 50 to the left gives -50, while 30 to the right gives 0: the card stays put, yet
    // the gesture is no longer a tap.
    m_offset = std::min(0, dx); // end to start only
    viewport()->update();
}

void NotificationListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The outcome is worked out before the swipe state is cleared, and the state is cleared before
    // a signal goes out. A slot may remove the row at once, and the card moving up into its index
    // must not be painted with the old offset.
    const int row = m_row;
    // With a distance of 120, an offset of -120 takes the card away. At -119 the card returns to
    // its place and neither signal is sent.
    const bool away = m_offset <= -kDismissDistance;
    const bool tap = !m_dragged && row >= 0 && indexAt(event->position().toPoint()).row() == row;
    m_row = -1;
    m_offset = 0;
    viewport()->update();
    if (away)
        emit swipedAway(row);
    else if (tap)
        emit tapped(row);
}

// Picks the first limit the age falls under, testing from seconds up to years. A creation time
// later than now gives a negative age and therefore "biraz önce".
QString NotificationsScreen::relativeTime(const QDateTime& created, const QDateTime& now)
{
    const double s = double(created.msecsTo(now)) / 1000.0;
    const double m = s / 60, h = m / 60, d = h / 24, months = d / 30, y = d / 365;
    // Rounds to the nearest whole number: 90 seconds is 1.5 minutes and reads "2 dakika", and 44.6
    // minutes reads "45 dakika" although the limit is 45.
    const auto n = [](double v) { return QString::number(qint64(std::llround(v))); };
    QString amount;
    if (s < 45)
        amount = QStringLiteral("biraz");
    else if (s < 90)
        amount = QStringLiteral("bir dakika");
    else if (m < 45)
        amount = n(m) + QStringLiteral(" dakika");
    else if (m < 90)
        amount = QStringLiteral("bir saat");
    else if (h < 24)
        amount = n(h) + QStringLiteral(" saat");
    else if (h < 48)
        amount = QStringLiteral("bir gün");
    else if (d < 30)
        amount = n(d) + QStringLiteral(" gün");
    else if (d < 60)
        amount = QStringLiteral("bir ay");
    else if (d < 365)
        amount = n(months) + QStringLiteral(" ay");
    else if (y < 2)
        amount = QStringLiteral("bir yıl");
    else
        amount = n(y) + QStringLiteral(" yıl");
    return amount + QStringLiteral(" önce");
}

QString NotificationsScreen::iconOf(NotificationType type)
{
    switch (type) {
    case NotificationType::issueStatusChanged: return QStringLiteral("sync");
    case NotificationType::maintenanceReminder: return QStringLiteral("build");
    case NotificationType::periodicControlReminder: return QStringLiteral("fact_check");
    case NotificationType::issueApproved: return QStringLiteral("check_circle");
    case NotificationType::issueRejected: return QStringLiteral("cancel");
    case NotificationType::maintenanceCompleted: return QStringLiteral("task_alt");
    case NotificationType::maintenanceStarted: return QStringLiteral("play_circle_fill");
    case NotificationType::newIssueAssigned: return QStringLiteral("assignment");
    case NotificationType::other: return QStringLiteral("notifications");
    case NotificationType::buildingAdded: return QStringLiteral("business_center");
    case NotificationType::buildingRemoved: return QStringLiteral("delete_forever");
    case NotificationType::coordinateUpdated: return QStringLiteral("my_location");
    case NotificationType::customerCreated: return QStringLiteral("person_add");
    case NotificationType::customerUpdated: return QStringLiteral("person_outline");
    case NotificationType::technicianAssigned: return QStringLiteral("engineering");
    case NotificationType::technicianCreated: return QStringLiteral("add_circle");
    case NotificationType::maintenanceScheduled: return QStringLiteral("calendar_today");
    case NotificationType::maintenanceRescheduled: return QStringLiteral("event_repeat");
    case NotificationType::maintenanceCancelled: return QStringLiteral("event_busy");
    case NotificationType::systemUpdate: return QStringLiteral("system_update");
    case NotificationType::documentExpiration: return QStringLiteral("warning_amber");
    case NotificationType::contractCreated: return QStringLiteral("note_add");
    case NotificationType::contractUpdated: return QStringLiteral("edit_document");
    case NotificationType::contractExpiring: return QStringLiteral("schedule");
    case NotificationType::contractRenewed: return QStringLiteral("refresh");
    case NotificationType::contractExpired: return QStringLiteral("warning");
    case NotificationType::contractExpiringSoon: return QStringLiteral("schedule");
    }
    // Reached by a value that matches no case; it gets the same bell as NotificationType::other.
    return QStringLiteral("notifications");
}

// Builds the pages, starts the stream and then connects the gestures. Without a user id the
// constructor ends early with a message page, and there is neither an app bar nor any tap or swipe
// handling.
NotificationsScreen::NotificationsScreen(std::optional<QString> userId, NotificationService& notifications,
                                         const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_userId(std::move(userId)), m_notifications(notifications)
{
    setObjectName(QStringLiteral("notificationsScreen"));
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    m_stack = new QStackedWidget;
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    // The first page added to a QStackedWidget becomes the current one, so the loading indicator
    // shows until a list or message arrives.
    m_stack->addWidget(loading);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("notificationsMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppColors::textSecondary.name()));
    m_stack->addWidget(m_message);
    m_model = new NotificationListModel(this);
    m_list = new NotificationListView;
    m_list->setObjectName(QStringLiteral("notificationsList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new NotificationCardDelegate(m_model, m_list));
    m_stack->addWidget(m_list);

    // Must follow the creation of the message label, the model and the list, because the stream's
    // callbacks write to all three.
    initializeStream();
    if (!m_userId) {
        Logger::error(QStringLiteral("NotificationsScreen - Build called with null userId"));
        showMessage(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        layout->addWidget(m_stack, 1);
        return;
    }
    auto* markAll = new IconButton(QStringLiteral("done_all"), AppColors::white, QStringLiteral("Tümünü Okundu İşaretle"), 24);
    markAll->setObjectName(QStringLiteral("notificationsMarkAll"));
    markAll->setOnPrimary(true);
    startsRequest(markAll, [this] { return markAllAsRead(); });
    layout->addWidget(new CustomAppBar({.title = QStringLiteral("Bildirimler"), .actions = {markAll}}));
    layout->addWidget(m_stack, 1);

    connect(m_list, &NotificationListView::tapped, this, [this](int row) {
        // The record is passed by value, so the coroutine keeps its own copy if the model's rows
        // are replaced while the request runs.
        QCoro::connect(handleNotificationTap(m_model->at(row)), this, [] {});
    });
    connect(m_list, &NotificationListView::swipedAway, this, [this](int row) {
        // The id is copied first, because at() returns a reference into the list from which the
        // next call removes the row.
        const QString id = m_model->at(row).id;
        m_model->removeRowAt(row); // leaves the list at once
        // showList only runs when the stream delivers, so removing the last card has to switch to
        // the empty message here.
        if (m_model->rowCount() == 0)
            showMessage(QStringLiteral("Bildirim bulunmuyor"));
        QCoro::connect(deleteNotification(id), this, [] {});
    });
}

void NotificationsScreen::initializeStream()
{
    if (!m_userId) {
        Logger::error(QStringLiteral("NotificationsScreen - User ID is null"));
        return;
    }
    try {
        m_stream = m_notifications.getUserNotifications(*m_userId);
        // The callback compares against its own copy of the id, taken when listening starts.
        const QString userId = *m_userId;
        m_listener = m_stream->listen(
            this,
            [this, userId](const QList<AppNotification>& rows) {
                // the stream is shared: only this user's notifications are shown
                QList<AppNotification> own;
                for (const AppNotification& n : rows)
                    if (n.userId == userId)
                        own.append(n);
                showList(own);
            },
            [this](const QString& error) {
                Logger::error(QStringLiteral("NotificationsScreen - Stream error"), error);
                // The "Hata: " prefix is more than wording: bodyState recognises an error by it.
                showMessage(QStringLiteral("Hata: ") + error);
            });
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationsScreen - Error initializing stream"), e);
        m_stream.reset();
    }
}

void NotificationsScreen::showList(const QList<AppNotification>& rows)
{
    // The model is updated even for an empty list, so no old cards remain behind the message page.
    m_model->setRows(rows);
    if (rows.isEmpty())
        showMessage(QStringLiteral("Bildirim bulunmuyor"));
    else
        m_stack->setCurrentWidget(m_list);
}

void NotificationsScreen::showMessage(const QString& text)
{
    m_message->setText(text);
    m_stack->setCurrentWidget(m_message);
}

// Derives the state from the visible page instead of storing it. The message page serves two
// states, told apart by the "Hata: " prefix; the text for a missing user therefore reports
// "empty".
QString NotificationsScreen::bodyState() const
{
    if (m_stack->currentWidget() == m_list)
        return QStringLiteral("list");
    if (m_stack->currentWidget() == m_message)
        return m_message->text().startsWith(QStringLiteral("Hata: ")) ? QStringLiteral("error") : QStringLiteral("empty");
    return QStringLiteral("loading");
}

// The label keeps its last text while another page is showing, so read this together with
// bodyState.
QString NotificationsScreen::messageText() const { return m_message->text(); }

// An entry already read sends no request. Success changes nothing here: the card gets its read
// look when setRows next brings in a record marked as read.
OwnedTask<void> NotificationsScreen::handleNotificationTap(AppNotification notification)
{
    if (notification.isRead)
        co_return;
    // The page may be closed during the await. The guard is checked before showInfo, while the log
    // entry is written either way.
    QPointer<NotificationsScreen> self(this);
    try {
        co_await m_notifications.markAsRead(notification.id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationsScreen - Error handling notification tap"), e);
        if (self)
            showInfo(QStringLiteral("Bildirim işlenirken bir hata oluştu"));
    }
}

// The swipe has already taken the card out of the model, so what remains is the server request and
// a message with its result.
OwnedTask<void> NotificationsScreen::deleteNotification(QString notificationId)
{
    QPointer<NotificationsScreen> self(this);
    try {
        co_await m_notifications.deleteNotification(notificationId);
        if (self)
            showInfo(QStringLiteral("Bildirim silindi"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationsScreen - Error deleting notification"), e);
        if (self)
            showInfo(QStringLiteral("Bildirim silinirken bir hata oluştu"));
    }
}

OwnedTask<void> NotificationsScreen::markAllAsRead()
{
    // The button exists only when there is a user, but the method is public and dereferences the
    // id below.
    if (!m_userId)
        co_return;
    QPointer<NotificationsScreen> self(this);
    try {
        co_await m_notifications.markAllAsRead(*m_userId);
        if (self)
            showInfo(QStringLiteral("Tüm bildirimler okundu olarak işaretlendi"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationsScreen - Error marking all as read"), e);
        if (self)
            showInfo(QStringLiteral("Bildirimler işaretlenirken bir hata oluştu"));
    }
}
