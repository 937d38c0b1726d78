/*
 * Feeds conversation rows to a Qt view and paints each of them by hand. The screen hands over
 * ready-made rows through setRows(); data() exposes them as roles, and paint() reads only those
 * roles, never the Row itself. The delegate has two layouts, a table row with proportional columns
 * and a compact two-line row, which share the avatar, fonts and badge drawing.
 */
#include "screens/chat/conversation_list_view.h"

#include "services/chat/chat_format.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"

#include <QPainter>

void ConversationListModel::setRows(QList<Row> rows)
{
    // The swap has to sit between these two calls: the reset tells views to drop their old
    // indexes, which could otherwise point past the new list.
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
        // An invalid QVariant marks a missing last message, which the delegate tells apart from an
        // empty text.
        return r.subtitle ? QVariant(*r.subtitle) : QVariant();
    case TimeRole:
        return r.time;
    case UnreadRole:
        return r.unread;
    case OnlineRole:
        // A group never reports itself online, even if its row carries the flag.
        return r.online && r.conversation.type == ChatConversationType::oneToOne;
    case GroupRole:
        return r.conversation.type == ChatConversationType::group;
    case NumberRole:
        // Counted from 1 by position in the current rows, so a conversation's number changes when
        // the list is filtered or reordered.
        return index.row() + 1;
    default:
        return {};
    }
}

void ConversationDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view shares this painter between items, so pen, brush, font and render hints are
    // restored at the end.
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
    // Centred vertically: in a 76 px row starting at y 0 the centre is 37, so the 56 px circle
    // starts at 9.
    const QRect avatar(x, r.center().y() - size / 2, size, size);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::primary);
    p->drawEllipse(avatar);
    if (group) {
        // A quarter inset on each side leaves half the circle: 56 px gives a 14 px inset and a 28
        // px icon, matching the requested pixmap size.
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
            // QRect::right() is the last pixel inside, hence the + 1: the dot's rectangle ends on
            // the same right and bottom pixels as the avatar's.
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
    // The placeholder is set apart from a real message by italics and a paler grey.
    subShown.setItalic(!subtitle.isValid());
    const QColor subColor = subtitle.isValid() ? AppColors::textSecondary : QColor(0xBD, 0xBD, 0xBD);
    auto drawBadge = [&](QPoint centre) {
        QFont f = base;
        f.setPixelSize(11);
        f.setBold(true);
        p->setFont(f);
        // At least as wide as it is high, so a short count gives a circle; a text 20 px wide gives
        // a 32 px pill.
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
        // For a row 800 px wide starting at 0, columnsStart is 56 and rest is 799 - 16 - 80 - 56 =
        // 647, so a unit is 71 px. The message column then starts at 269 and the time column at
        // 553. The lower bound keeps the unit positive when the fixed columns leave almost
        // nothing.
        const int unit = std::max(1, rest / 9);
        // The avatar takes its room from the title's share: the text starts after it, but the
        // column still ends at three units from columnsStart, less an 8 px gap.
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
        // The time is measured first and the title gets what is left, so a long title is elided
        // instead of running under the time.
        const int timeW = QFontMetrics(timeFont).horizontalAdvance(time) + 4;
        const QRect titleR(x, r.top() + 14, right - x - timeW - 8, 24);
        p->setFont(titleFont);
        p->setPen(AppColors::textPrimary);
        p->drawText(titleR, Qt::AlignVCenter, QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleR.width()));
        p->setFont(timeFont);
        p->setPen(unread > 0 ? AppColors::primary : AppColors::textSecondary);
        p->drawText(QRect(right - timeW, r.top() + 14, timeW, 24), Qt::AlignRight | Qt::AlignVCenter, time);
        // The message gives up 34 px for the badge. A 22 px badge centred 14 px from the right
        // edge starts 25 px before it, which leaves a small gap after the text.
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
