/*
 * Builds the whole header once, in the constructor, from the Options it gets; the class has no
 * setter for a later name, mail or unread count. One row holds the icon, the texts and the chat
 * button, and the caller's own row goes under it. badgeText() reads back the label the constructor
 * made.
 */
#include "components/common_header.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// 99 still shows as "99" and 100 as "99+", so the positive counts the constructor passes take
// three characters at most.
QString CommonHeader::badgeFor(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

CommonHeader::CommonHeader(Options options, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("commonHeader"));
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the rounded corners off the child widgets.
    setStyleSheet(QStringLiteral("#commonHeader { background: %1; border-bottom-left-radius: 12px; "
                                 "border-bottom-right-radius: 12px; }")
                      .arg(AppColors::css(AppColors::primary)));
    setMinimumHeight(100);
    auto* column = Box::column(this, {20, 18, 20, 18}, 12);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new IconBox(options.icon, AppColors::white, AppColors::withOpacity(AppColors::white, 20), 52, 28, 26, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(TextStyle(14, 400, 0, 1.3, AppColors::withOpacity(AppColors::white, 90))
                         .label(QStringLiteral("Hoş Geldiniz,"), this));
    // Only an absent name falls back to the role title; a name that is set but empty shows as
    // empty.
    const QString name = options.userName.value_or(options.roleTitle);
    QLabel* nameLabel = AppTypography::headlineSmall().withWeight(700).withColor(AppColors::white).label(name, this);
    nameLabel->setObjectName(QStringLiteral("headerName"));
    texts->addWidget(nameLabel);
    if (options.email) {
        auto* mailRow = new QHBoxLayout;
        mailRow->setSpacing(6);
        mailRow->addWidget(new IconView(QStringLiteral("mail"), AppColors::withOpacity(AppColors::white, 80), 14, this));
        // a long address ends in an ellipsis on the small screen instead of being cut
        auto* mail = new ElidedLabel(*options.email, 1, this);
        mail->setObjectName(QStringLiteral("headerEmail"));
        mail->setFont(TextStyle(13, 400, 0, 1.3).font());
        mail->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::withOpacity(AppColors::white, 80))));
        mail->setMinimumWidth(0);
        mailRow->addWidget(mail, 1);
        texts->addLayout(mailRow);
    }
    row->addLayout(texts, 1);

    if (options.onMessagesPressed) {
        // The holder has no layout, so button and badge can overlap; the badge is created second
        // and therefore lies on top.
        auto* holder = new QWidget(this);
        holder->setFixedSize(48, 48);
        m_messages = new IconButton(QStringLiteral("chat"), AppColors::white, QStringLiteral("Mesajlar"), 26, holder);
        m_messages->setOnPrimary(true);
        m_messages->move(4, 6);
        connect(m_messages, &IconButton::clicked, this, options.onMessagesPressed);
        if (options.unreadMessageCount > 0) {
            m_badge = TextStyle(10, 700, 0, 1.2, AppColors::white).label(badgeFor(options.unreadMessageCount), holder);
            m_badge->setObjectName(QStringLiteral("unreadBadge"));
            m_badge->setAlignment(Qt::AlignCenter);
            m_badge->setStyleSheet(QStringLiteral("background: #F44336; border: 2px solid %1; border-radius: 10px; padding: 0px 4px;")
                                       .arg(AppColors::css(AppColors::primary)));
            m_badge->adjustSize();
            m_badge->setMinimumWidth(20);
            m_badge->setFixedHeight(20);
            // Keeps the badge's right edge on the holder's: a badge 30 px wide goes to x = 18, a
            // narrower one than 20 px counts as 20 and goes to x = 28. The width is known only
            // after adjustSize(), which needs font and padding set first.
            m_badge->move(48 - std::max(20, m_badge->width()), 0);
        }
        row->addWidget(holder, 0, Qt::AlignTop);
    }
    column->addLayout(row);
    if (options.bottomRow)
        column->addWidget(options.bottomRow);
}

std::optional<QString> CommonHeader::badgeText() const
{
    if (!m_badge)
        return std::nullopt;
    return m_badge->text();
}
