#include "screens/status_changes/status_change_widgets.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace StatusChangeWidgets {

QFrame* card(const QString& objectName, int radius, int padding, QVBoxLayout** column)
{
    auto* frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: %2px; }").arg(objectName).arg(radius));
    AppTheme::applyShadow(frame, 2);
    auto* layout = Box::column(frame, {padding, padding, padding, padding}, 12);
    *column = layout;
    return frame;
}

QWidget* titleLine(const QString& icon, const QString& title, const QColor& color, int size)
{
    auto* line = new QWidget;
    auto* row = Box::row(line, {0, 0, 0, 0}, 8);
    if (!icon.isEmpty())
        row->addWidget(new IconView(icon, color, size + 4));
    row->addWidget(AppTypography::titleMedium().withSize(size).withWeight(700).withColor(color).label(title), 1);
    return line;
}

QLabel* chip(const QString& text, const QColor& color, const QColor& fill, int size)
{
    QLabel* label = AppTypography::bodySmall().withSize(size).withWeight(600).withColor(color).label(text);
    label->setStyleSheet(label->styleSheet() + QStringLiteral("background: %1; border-radius: 10px; padding: 2px 8px;")
                                                   .arg(AppColors::css(fill.isValid() ? fill : AppColors::withOpacity(color, 12))));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QWidget* tintedBox(const QString& objectName, const QString& text, const QColor& color)
{
    auto* box = new QFrame;
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                           .arg(objectName, AppColors::css(AppColors::withOpacity(color, 8)),
                                AppColors::css(AppColors::withOpacity(color, 25))));
    auto* layout = Box::column(box, {12, 10, 12, 10});
    QLabel* label = AppTypography::bodyMedium().withColor(color).label(text);
    label->setWordWrap(true);
    label->setObjectName(objectName + QStringLiteral("Text"));
    layout->addWidget(label);
    return box;
}

QWidget* labelledValue(const QString& icon, const QString& label, const QString& value, const QColor& iconColor,
                       const QColor& valueColor, bool centred)
{
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("statusLabelledValue"));
    item->setProperty("label", label);
    item->setProperty("value", value);
    QLabel* caption = AppTypography::bodySmall().withColor(kGrey).label(label);
    QLabel* shown = AppTypography::bodyMedium().withWeight(600).withColor(valueColor).label(value);
    shown->setWordWrap(true);
    if (centred) {
        auto* column = Box::column(item, {0, 0, 0, 0}, 4);
        column->addWidget(new IconView(icon, iconColor, 22), 0, Qt::AlignHCenter);
        caption->setAlignment(Qt::AlignCenter);
        shown->setAlignment(Qt::AlignCenter);
        column->addWidget(caption);
        column->addWidget(shown);
        return item;
    }
    auto* row = Box::row(item, {0, 4, 0, 4}, 12);
    row->addWidget(new IconView(icon, iconColor, 20), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(caption);
    column->addWidget(shown);
    row->addLayout(column, 1);
    return item;
}

QWidget* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #EEEEEE; border: none;"));
    return line;
}

} // namespace StatusChangeWidgets
