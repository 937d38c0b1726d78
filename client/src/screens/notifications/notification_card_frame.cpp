#include "screens/notifications/notification_card_frame.h"

#include "layouts/box_layouts.h"
#include "screens/notifications/notification_detail_rules.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

NotificationCard::NotificationCard(const QString& title, const QString& icon, const QColor& accent, QWidget* parent)
    : DetailCard(title, icon, parent)
{
    setAccent(accent);
}

InfoRow* NotificationCard::addInfoRow(const QString& label, const QString& value, bool valueBold,
                                      const QColor& valueColor)
{
    InfoRow::Options options;
    options.boldLabel = true;
    options.valueBold = valueBold;
    options.valueColor = valueColor;
    auto* row = new InfoRow(QString(), label, value, options);
    rows()->addWidget(row);
    return row;
}

void NotificationCard::addTextBlock(const QString& heading, const QString& text, const QColor& color)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("notificationTextBlock"));
    auto* column = Box::column(block, {0, 4, 0, 4}, 4);
    column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(QFont::Bold).label(heading));
    QLabel* body = AppTypography::bodyMedium()
                       .withColor(color.isValid() ? color : AppColors::textPrimary)
                       .label(text);
    body->setObjectName(QStringLiteral("notificationTextBlockBody"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);
    rows()->addWidget(block);
}

void NotificationCard::makeTappable(const NotificationCardContext& context, NotificationTarget target,
                                    const QString& id)
{
    if (!context.manager)
        return;
    addHeaderWidget(new IconView(QStringLiteral("chevron_right"), AppColors::primary, 24));
    setCursor(Qt::PointingHandCursor);
    m_tap = [open = context.open, target, id] {
        if (open)
            open(target, id);
    };
}

void NotificationCard::tap()
{
    if (m_tap)
        m_tap();
}

void NotificationCard::mousePressEvent(QMouseEvent* event)
{
    // a tappable card takes the press so that the release comes back to it
    if (m_tap && event->button() == Qt::LeftButton)
        event->accept();
    else
        DetailCard::mousePressEvent(event);
}

void NotificationCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        tap();
        return;
    }
    DetailCard::mouseReleaseEvent(event);
}

NotificationListTile::NotificationListTile(const QString& title, QWidget* parent) : ClickableFrame(parent)
{
    setObjectName(QStringLiteral("notificationListTile"));
    setStyleSheet(QStringLiteral("#notificationListTile { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 3)),
                           AppColors::css(AppColors::withOpacity(AppColors::primary, 20))));
    setCursor(Qt::ArrowCursor);
    auto* column = Box::column(this, {12, 12, 12, 12}, 6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    m_title = new ElidedLabel(title, 2);
    AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(QFont::Bold).applyTo(m_title);
    head->addWidget(m_title, 1);
    column->addLayout(head);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(4);
    column->addLayout(m_lines);
}

void NotificationListTile::addLine(const QString& label, const QString& value, int valueLines)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label), 0, Qt::AlignTop);
    auto* shown = new ElidedLabel(value, valueLines);
    AppTypography::bodySmall().withColor(AppColors::primary).withWeight(QFont::Medium).applyTo(shown);
    shown->setAlignment(Qt::AlignRight);
    shown->setObjectName(QStringLiteral("notificationTileValue"));
    line->addWidget(shown, 1);
    m_lines->addLayout(line);
}

void NotificationListTile::addMark(const QString& icon, const QString& text, const QColor& color)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(new IconView(icon, color, 16));
    QLabel* label = AppTypography::bodySmall().withColor(color).withWeight(QFont::DemiBold).label(text);
    label->setObjectName(QStringLiteral("notificationTileMark"));
    line->addWidget(label);
    line->addStretch(1);
    m_lines->addLayout(line);
}

void NotificationListTile::makeTappable(const NotificationCardContext& context, NotificationTarget target,
                                        const QString& id)
{
    if (!context.manager)
        return;
    m_chevron = true;
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout())
        ->addWidget(new IconView(QStringLiteral("chevron_right"), AppColors::primary, 20), 0, Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    connect(this, &ClickableFrame::clicked, this, [open = context.open, target, id] {
        if (open)
            open(target, id);
    });
}

QString notificationText(const QJsonObject& map, const char* key)
{
    return NotificationDetailRules::plainText(map.value(QLatin1String(key)));
}

bool notificationHasText(const QJsonObject& map, const char* key)
{
    return NotificationDetailRules::hasValue(map, QString::fromLatin1(key));
}
