/*
 * Builds the pieces of a coloured list header: tool buttons, a count badge, the header frame and a
 * strip of filter chips. headerFilterButton combines a tool button with a badge and gives the
 * badge back through its out parameter. HeaderChips registers each chip's frame and label under
 * the chip's name in `add`, and setChip later finds both by that name.
 */
#include "components/list_header_tools.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/list_screen.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

// Created without a parent; the layout it is added to gives it one.
QToolButton* headerToolButton(const QString& name, const QString& icon, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(44, 44);
    b->setIcon(AppIcons::icon(icon, AppColors::white, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    b->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,38); border-radius: 12px; border: none; }"));
    return b;
}

QToolButton* headerPanelTool(const QString& name, const QString& icon, const QString& tip)
{
    QToolButton* b = ListScreenView::panelToolButton(name, tip);
    b->setIcon(AppIcons::icon(icon, Qt::white, 22));
    return b;
}

// `badge` is written unconditionally, so it must point to a real variable.
QToolButton* headerFilterButton(std::function<void()> open, QLabel** badge)
{
    QToolButton* button = headerToolButton(QStringLiteral("filterButton"), QStringLiteral("filter_list"),
                                           QStringLiteral("Filtreleme Seçenekleri"));
    QObject::connect(button, &QToolButton::clicked, button, std::move(open));
    *badge = headerFilterBadge(button);
    return button;
}

// The badge is a child placed by coordinates, not by a layout. At the default x of 28 its 16 px
// width ends at 44, the right edge of a headerToolButton, and the 8 px radius makes the square a
// circle.
QLabel* headerFilterBadge(QWidget* button, QPoint at, const QString& name)
{
    auto* badge = new QLabel(button);
    badge->setObjectName(name);
    badge->setAlignment(Qt::AlignCenter);
    badge->setGeometry(at.x(), at.y(), 16, 16);
    badge->setStyleSheet(QStringLiteral("QLabel { background: #F44336; color: white; border-radius: 8px; "
                                        "font-size: 10px; font-weight: bold; }"));
    badge->hide();
    return badge;
}

BrandHeader brandHeader(const QString& name, const QMargins& margins)
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    // The selector uses the object name, so the background and corners stay on this frame and do
    // not spread to the widgets inside it.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border-bottom-left-radius: 20px; "
                                        "border-bottom-right-radius: 20px; }")
                             .arg(name, AppColors::css(AppColors::primary)));
    auto* row = Box::row(frame, margins, 8);
    return {frame, row};
}

HeaderChips::HeaderChips(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_row = Box::row(this, {0, 0, 0, 0}, 8);
    // The stretch stays the last item and pushes the chips to the left; `add` relies on it being
    // there.
    m_row->addStretch(1);
}

// `name` must be unique within the strip: a repeated one would replace the earlier chip in both
// hashes, and setChip could no longer reach it.
QFrame* HeaderChips::add(const QString& name, const QString& icon, std::function<void()> onClose)
{
    auto* c = new QFrame;
    c->setObjectName(name);
    c->setStyleSheet(QStringLiteral("#%1 { background: rgba(255,255,255,26); border-radius: 12px; }").arg(name));
    auto* row = Box::row(c, {10, 4, 6, 4}, 6);
    row->addWidget(new IconView(icon, AppColors::withOpacity(AppColors::white, 90), 14));
    QLabel* text = AppTypography::bodySmall().withColor(AppColors::withOpacity(AppColors::white, 90)).label(QString());
    // a long text is cut rather than pushing the close button away
    text->setMinimumWidth(1);
    row->addWidget(text, 1);
    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QString(), 14);
    close->setObjectName(QStringLiteral("chipClose"));
    // The click only runs `onClose`; the chip stays visible until setChip is called with `shown`
    // false.
    connect(close, &IconButton::clicked, this, std::move(onClose));
    row->addWidget(close);
    c->hide();
    // Inserted just before the stretch: with two chips there the row counts 3 items, so the new
    // chip goes in at index 2.
    m_row->insertWidget(m_row->count() - 1, c);
    m_chips.insert(name, c);
    m_texts.insert(name, text);
    return c;
}

// `name` must have been added before, since the looked-up pointers are used without a null check.
// Hiding a chip leaves its old text in the label.
void HeaderChips::setChip(const QString& name, bool shown, const QString& text)
{
    if (shown)
        m_texts.value(name)->setText(text);
    m_chips.value(name)->setVisible(shown);
}
