#include "screens/onsite/onsite_kit.h"

#include "components/busy_button.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_scaffold.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "widgets/app_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QScrollArea>
#include <QVBoxLayout>

namespace OnSiteKit {

Card::Card(const QColor& tint, const QColor& frame, QWidget* parent) : QFrame(parent)
{
    // a property, not the name: screens name their cards for lookups
    setProperty("onSiteCard", true);
    setStyleSheet(QStringLiteral("QFrame[onSiteCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppColors::css(tint.isValid() ? tint : AppColors::white),
                           AppColors::css(frame.isValid() ? frame : AppColors::border)));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(8);
}

QLabel* Card::addHeader(const QString& icon, const QString& title, const QColor& color)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (!icon.isEmpty())
        row->addWidget(new IconView(icon, color, 22));
    QLabel* label = AppTypography::titleMedium().withColor(color).withWeight(QFont::Bold).label(title);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    m_column->addLayout(row);
    return label;
}

QLabel* Card::addText(const QString& text, const QColor& color, bool italic, bool bold)
{
    QLabel* label = AppTypography::bodyMedium()
                        .withColor(color.isValid() ? color : AppColors::textPrimary)
                        .withItalic(italic)
                        .withWeight(bold ? QFont::Bold : QFont::Normal)
                        .label(text);
    label->setWordWrap(true);
    m_column->addWidget(label);
    return label;
}

QLabel* Card::addRow(const QString& label, const QString& value, const QColor& valueColor)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(label));
    QLabel* shown = AppTypography::bodyMedium()
                        .withColor(valueColor.isValid() ? valueColor : AppColors::textPrimary)
                        .withWeight(valueColor.isValid() ? QFont::Bold : QFont::Medium)
                        .label(value);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setWordWrap(true);
    shown->setObjectName(QStringLiteral("row:") + label);
    line->addWidget(shown, 1);
    m_column->addWidget(row);
    return shown;
}

void Card::addDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    m_column->addWidget(line);
}

BusyButton* actionButton(const QString& text, const QString& icon, const QColor& color)
{
    auto* button = new BusyButton(text, BusyButton::Spinner::replacesIcon);
    button->setButtonIcon(AppIcons::icon(icon, AppColors::white, 20));
    button->setSpinnerColor(AppColors::white);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                         "font-weight: 600; padding: 0 12px; }"
                                         "QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }")
                              .arg(AppColors::css(color)));
    return button;
}

Page makePage(QWidget* owner, const QString& title, std::function<void()> refresh,
              std::function<QCoro::Task<void>()> load)
{
    Page page;
    CustomAppBar::Options bar;
    bar.title = title;
    bar.onRefresh = std::move(refresh);
    page.bar = new CustomAppBar(bar);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("onSiteSurface"));
    holder->setStyleSheet(QStringLiteral("#onSiteSurface { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(12, 12, 12, 12);
    auto* inner = new QWidget;
    inner->setMaximumWidth(1200);
    page.content = new QVBoxLayout(inner);
    page.content->setContentsMargins(0, 0, 0, 0);
    page.content->setSpacing(12);
    centre->addWidget(inner, 1);
    QScrollArea* scroll = verticalScrollArea(holder, nullptr);
    page.widget = new PageScaffold(page.bar, scroll);
    // the whole body pulls, whatever it shows (the loading view too)
    if (load)
        new PullToRefresh(scroll, {.run = std::move(load)});
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page.widget);
    return page;
}

void clear(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        else if (QLayout* l = item->layout())
            l->deleteLater();
        delete item;
    }
}

QWidget* loadingView()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 40, 0, 40);
    column->addWidget(new ElevatorLoadingIndicator(32), 0, Qt::AlignCenter);
    return holder;
}

} // namespace OnSiteKit
