/*
 * Builds the white, shadowed panels and the scrolling background of the profile pages. The panel
 * functions start from the same frame and differ in what they lay inside it. The frames are
 * returned without a parent, so the caller has to place them in a layout that takes them over.
 */
#include "screens/profile/profile_panels.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QFrame* whiteProfilePanel()
{
    auto* frame = new QFrame;
    // The style is bound to this object name so that it applies to the frame alone and is not
    // inherited by the labels and fields inside.
    frame->setObjectName(QStringLiteral("profilePanel"));
    frame->setStyleSheet(QStringLiteral("#profilePanel { background: white; border-radius: %1px; }")
                             .arg(AppSpacing::borderRadiusM));
    AppTheme::applyShadow(frame);
    return frame;
}
} // namespace

// body must not be null, as it is written without a check. It receives the column that already
// holds the header, so the caller's rows follow below it.
QFrame* ProfilePanels::panel(const QString& icon, const QString& title, const QColor& color, QVBoxLayout** body)
{
    QFrame* frame = whiteProfilePanel();
    auto* column = Box::column(frame, {24, 20, 24, 24}, 16);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconBox(icon, color, AppColors::withOpacity(color, 10), 40, 22, AppSpacing::borderRadiusS));
    header->addWidget(AppTypography::titleMedium().withWeight(700).withColor(color).label(title), 1);
    column->addLayout(header);
    *body = column;
    return frame;
}

QFrame* ProfilePanels::progressPanel()
{
    QFrame* frame = whiteProfilePanel();
    auto* column = Box::column(frame, {24, 32, 24, 32});
    column->addWidget(new LoadingIndicator(30), 0, Qt::AlignCenter);
    return frame;
}

QFrame* ProfilePanels::messagePanel(const QString& text, QWidget** label)
{
    QFrame* frame = whiteProfilePanel();
    auto* column = Box::column(frame, {24, 24, 24, 24});
    QLabel* message = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(text);
    message->setWordWrap(true);
    column->addWidget(message);
    // label may be null when the caller never changes the text. Otherwise it receives the QLabel
    // as a QWidget, which the caller can cast back.
    if (label)
        *label = message;
    return frame;
}

QWidget* ProfilePanels::scrollingSurface(QWidget* content, QWidget* parent)
{
    // Replaces any object name the content had; the style sheet below needs it to colour the
    // content as well as the scroll area.
    content->setObjectName(QStringLiteral("profileSurface"));
    QScrollArea* scroll = verticalScrollArea(content, parent);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #profileSurface { background: %1; }")
                              .arg(AppColors::css(AppColors::background)));
    return scroll;
}
