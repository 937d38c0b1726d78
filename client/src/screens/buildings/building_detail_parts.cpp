#include "screens/buildings/building_detail_parts.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "models/building.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


QString partsRgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

class PartsClickFilter : public QObject {
public:
    PartsClickFilter(QWidget* target, std::function<void()> action) : QObject(target), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton && widget && widget->rect().contains(mouse->position().toPoint())) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

QLabel* partsBadge(const QString& icon, const QColor& colour, const QString& text)
{
    QLabel* badge = AppTypography::labelSmall().withWeight(600).withColor(colour).label(text);
    badge->setObjectName(QStringLiteral("periodicBadge"));
    badge->setProperty("icon", icon);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 2px 8px; }")
                             .arg(partsRgba(colour, 0.12)));
    return badge;
}

} // namespace

namespace BuildingDetailParts {

QWidget* scrollPage(QWidget* content, QWidget* parent)
{
    return verticalScrollArea(content, parent);
}

QWidget* greyPage(QWidget* body)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("buildingDetailPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#buildingDetailPage { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* row = Box::row(page, {0, 0, 0, 0});
    auto* centred = new QWidget;
    centred->setMaximumWidth(1200);
    auto* column = Box::column(centred, {0, 0, 0, 0});
    column->addWidget(body);
    row->addWidget(centred, 1);
    return page;
}

QLabel* statusChip(const Building& building)
{
    const bool active = building.status == QLatin1String("active") && building.isActive;
    const QColor colour = active ? Shades::green700 : Shades::red700;
    QLabel* chip = AppTypography::labelSmall().withWeight(600).withColor(colour).label(
        active ? QStringLiteral("✓ Aktif") : QStringLiteral("✕ Pasif"));
    chip->setObjectName(QStringLiteral("buildingStatusChip"));
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 3px 8px; }")
                            .arg(partsRgba(colour, 0.12)));
    return chip;
}

QPushButton* chipButton(const QString& name, const QString& icon, const QString& text)
{
    auto* b = new QPushButton(AppIcons::icon(icon, AppColors::primary, 16), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                    "padding: 3px 10px; font-weight: 600; }")
                         .arg(partsRgba(AppColors::primary, 0.08), AppColors::primary.name()));
    return b;
}

QLabel* greyItalic(const QString& text)
{
    QLabel* label = AppTypography::bodyMedium().withColor(Shades::grey500).label(text);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QWidget* emptyLine(const QString& icon, const QString& text)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 6, 0, 6});
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, Shades::grey500, 20));
    line->addWidget(glyph);
    line->addWidget(AppTypography::bodyMedium().withColor(Shades::grey500).label(text), 1);
    return row;
}

QWidget* emptyBlock(const QString& title, const QString& text)
{
    auto* box = new QWidget;
    auto* column = Box::column(box, {0, 12, 0, 12});
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(QStringLiteral("elevator"), Shades::grey500, 48));
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* head = AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(title);
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    QLabel* body = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(text);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    return box;
}

QWidget* groupTitle(const QString& text)
{
    QLabel* bar = AppTypography::bodyMedium().withWeight(700).withColor(AppColors::white).label(text);
    bar->setObjectName(QStringLiteral("blockTitleBar"));
    bar->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 6px 10px; }")
                           .arg(AppColors::primary.name()));
    return bar;
}

QWidget* chipRow(const QList<std::pair<QString, QColor>>& chips)
{
    // chips that do not fit go to the next line, so a phone keeps the card's width
    auto* row = new QWidget;
    auto* line = new FlowLayout(row, 4, 4);
    line->setContentsMargins(0, 0, 0, 0);
    for (const auto& [text, colour] : chips) {
        QLabel* chip = AppTypography::labelSmall().withColor(colour).label(text);
        chip->setObjectName(QStringLiteral("elevatorChip"));
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 2px 6px; }")
                                .arg(partsRgba(colour, 0.1)));
        line->addWidget(chip);
    }
    return row;
}

QWidget* historyRow(const QString& icon, const QColor& colour, const QString& title, const QStringList& lines,
                    QWidget* trailing)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("historyRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = Box::row(row, {0, 4, 0, 4}, 10);
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, colour, 22));
    line->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* head = AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(QString());
    head->setText(head->fontMetrics().elidedText(title, Qt::ElideRight, 260));
    head->setProperty("fullText", title);
    texts->addWidget(head);
    for (const QString& text : lines)
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(text));
    line->addLayout(texts, 1);
    if (trailing) {
        line->addWidget(trailing);
    } else {
        auto* chevron = new QLabel;
        chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), Shades::grey500, 20));
        line->addWidget(chevron);
    }
    return row;
}

void onClick(QWidget* widget, QObject* context, std::function<void()> action)
{
    QPointer<QObject> guard(context);
    widget->installEventFilter(new PartsClickFilter(widget, [guard, action] {
        if (guard)
            action();
    }));
}

QWidget* periodicCard(const BuildingViewRules::PeriodicView& view, bool coloured)
{
    using BuildingViewRules::PeriodicState;
    auto* card = new DetailCard(QStringLiteral("Periyodik Bakım Bilgisi"), QStringLiteral("calendar_month"));
    card->setObjectName(QStringLiteral("periodicCard"));
    switch (view.state) {
    case PeriodicState::notLoaded:
        card->addHeaderWidget(new CircularProgress(16, AppColors::primary));
        card->rows()->addWidget(new CircularProgress(20, AppColors::primary), 0, Qt::AlignHCenter);
        return card;
    case PeriodicState::noElevators:
        card->addHeaderWidget(partsBadge(QStringLiteral("info"), Shades::grey500, QStringLiteral("Asansör Yok")));
        card->rows()->addWidget(greyItalic(QStringLiteral("Bu binada asansör bulunmuyor")));
        return card;
    case PeriodicState::noneEligible:
        card->addHeaderWidget(partsBadge(QStringLiteral("info"), Shades::grey500, QStringLiteral("Bakımda Asansör Yok")));
        card->rows()->addWidget(greyItalic(QStringLiteral("Bakım kapsamında asansör bulunmuyor")));
        return card;
    case PeriodicState::counted:
        break;
    }
    card->addHeaderWidget(view.complete ? partsBadge(QStringLiteral("check_circle"), Shades::green700, QStringLiteral("Tamamlandı"))
                                        : partsBadge(QStringLiteral("pending"), Shades::orange700,
                                                     QString::number(view.remaining)));
    const auto tint = [coloured](bool on, const QColor& colour) {
        return InfoRow::Options{coloured && on ? colour : QColor(), false};
    };
    card->addRows({{coloured ? QString() : QStringLiteral("calendar_today"), QStringLiteral("Periyodik Bakım Ayı"),
                    view.periodLabel},
                   {coloured ? QString() : QStringLiteral("elevator"), QStringLiteral("Toplam Asansör Sayısı"),
                    QString::number(view.eligible)},
                   {coloured ? QString() : QStringLiteral("check_circle"), QStringLiteral("Tamamlanan Bakımlar"),
                    QString::number(view.maintained), tint(view.maintained > 0, Shades::green700)},
                   {coloured ? QString() : QStringLiteral("pending"), QStringLiteral("Kalan Bakımlar"),
                    QString::number(view.remaining), tint(view.remaining > 0, Shades::orange700)},
                   {coloured ? QString() : QStringLiteral("info"), QStringLiteral("Bakım Durumu"),
                    view.complete ? QStringLiteral("Tüm Bakımlar Tamamlandı") : QStringLiteral("Devam Ediyor"),
                    tint(true, view.complete ? Shades::green700 : Shades::orange700)}});
    return card;
}

} // namespace BuildingDetailParts
