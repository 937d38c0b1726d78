/*
 * Builds the look of the application and puts it in place. install() registers the fonts, takes
 * palette, default font and style sheet from theme(), sets them on the application and adds a
 * filter for wheel events. The style sheet is a text with @ names, which are filled in from
 * AppColors and AppSpacing. The shadow functions and repolish() act on single widgets or on a
 * painter, as the screens call them.
 */
#include "theme/app_theme.h"

#include "theme/app_colors.h"
#include "theme/app_fonts.h"
#include "theme/app_spacing.h"
#include "theme/app_typography.h"
#include "theme/shadow_effect.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

QString themeStyleSheet()
{
    using namespace AppColors;
    const QString primaryCss = css(primary);
    // Border and padding of an input add up to 12 px in each state: 1 + 11 at rest, 2 + 10 with
    // the focus. Change one without the other and the text jumps when the focus arrives. The error
    // state needs its own :focus rule, because "QLineEdit:focus" is more specific than the plain
    // error selector and would bring back the primary border.
    QString sheet = QStringLiteral(R"(
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit {
    background: white; color: @text; border: 1px solid @border; border-radius: @rs px;
    padding: 11px; selection-background-color: @primary; selection-color: white;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus {
    border: 2px solid @primary; padding: 10px;
}
*[error="true"] { border: 1px solid @error; padding: 11px; }
*[error="true"]:focus { border: 2px solid @error; padding: 10px; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { background: white; border: 1px solid @border; selection-background-color: @tint; selection-color: @text; outline: 0; }

QPushButton {
    background: @primary; color: white; border: none; border-radius: @rs px;
    min-width: 56px; min-height: 44px; padding: 0px 12px; font-size: 14px; font-weight: 600;
}
QPushButton:hover { background: @primaryHover; }
QPushButton:pressed { background: @primaryPressed; }
QPushButton:disabled { background: @disabledFill; color: @disabledText; }
QPushButton[variant="outlined"] { background: transparent; color: @primary; border: 1px solid @primary; }
QPushButton[variant="text"] { background: transparent; color: @primary; border: none; }
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover { background: @tint; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled { color: @disabledText; border-color: @disabledFill; background: transparent; }
QPushButton[variant="field"] {
    background: white; color: @text; border: 1px solid @border; border-radius: @rs px;
    text-align: left; padding: 8px 12px; font-weight: 400;
}
QPushButton[variant="field"]:hover { border-color: @primary; background: white; }
QPushButton[variant="field"]:disabled { background: @background; color: @textSecondary; }

QToolButton { background: transparent; border: none; border-radius: 8px; padding: 6px; }
QToolButton:hover { background: rgba(0, 0, 0, 15); }
QToolButton[variant="onPrimary"]:hover { background: rgba(255, 255, 255, 38); }
QToolButton::menu-indicator { image: none; width: 0px; }

QMenu { background: white; border: 1px solid @border; border-radius: @rm px; padding: 6px 0px; }
QMenu::item { padding: 10px 20px 10px 12px; color: @text; font-size: 14px; }
QMenu::item:selected { background: @tint; }
QMenu::icon { padding-left: 12px; }
QMenu::separator { height: 1px; background: @border; margin: 4px 0px; }

QProgressBar { background: @background; border: none; border-radius: 2px; max-height: 4px; text-align: center; }
QProgressBar::chunk { background: @primary; border-radius: 2px; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(0, 0, 0, 60); border-radius: 3px; min-height: 32px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 60); border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QFrame[card="true"] { background: white; border-radius: @rm px; }
QDialog { background: white; }
QToolTip { background: #616161; color: white; border: none; padding: 4px 8px; }

QTableView { background: white; border: none; gridline-color: transparent; selection-background-color: transparent; outline: 0; }
QHeaderView::section { background: white; color: @text; border: none; border-bottom: 1px solid @border; padding: 0px 8px; font-size: 12px; font-weight: 700; }
QCheckBox, QRadioButton { color: @text; spacing: 8px; }
)");
    // The order matters: names are replaced one after another in the whole text, so a longer name
    // must come before the one it starts with. With @primary first, "@primaryHover" would become
    // "#97001fHover"; @textSecondary and @text are such a pair too. The radius names include the "
    // px" after them, so "@rs px" becomes "8px" without a space. The tint is 8 % of 255, 20.4
    // rounded to 20: "rgba(151, 0, 31, 20)".
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("@primaryHover"), css(primary.lighter(118))},
        {QStringLiteral("@primaryPressed"), css(primary.darker(120))},
        {QStringLiteral("@primary"), primaryCss},
        {QStringLiteral("@tint"), css(withOpacity(primary, 8))},
        {QStringLiteral("@textSecondary"), css(textSecondary)},
        {QStringLiteral("@text"), css(textPrimary)},
        {QStringLiteral("@border"), css(border)},
        {QStringLiteral("@error"), css(error)},
        {QStringLiteral("@background"), css(background)},
        {QStringLiteral("@disabledFill"), css(withOpacity(primary, 50))},
        {QStringLiteral("@disabledText"), css(withOpacity(white, 90))},
        {QStringLiteral("@rs px"), QString::number(AppSpacing::borderRadiusS) + QStringLiteral("px")},
        {QStringLiteral("@rm px"), QString::number(AppSpacing::borderRadiusM) + QStringLiteral("px")},
    };
    for (const auto& [name, value] : values)
        sheet.replace(name, value);
    return sheet;
}

// The wheel over a form moves the form: a drop-down or a spin box under the
// pointer takes the wheel only once the user has put the focus on it, so a
// value never changes unseen while the page scrolls past it.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees events before their receivers do. False lets an
    // event go on as usual, true ends it here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget check also makes the static_cast below valid.
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        QWidget* value = nullptr;
        // The wheel may reach a child, such as the line edit inside a spin box, so the search
        // climbs from the receiver to the box around it.
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
                value = w;
                break;
            }
            // Stops at the window after testing it. The open list of a drop-down is a popup window
            // of its own, so the search ends there and the list still scrolls.
            if (w->isWindow())
                break;
        }
        if (!value || value->hasFocus())
            return false;
        // Looks for the nearest scroll area around the box, within the same window.
        for (QWidget* w = value->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
                auto* wheel = static_cast<QWheelEvent*>(event);
                const QPointF at = area->viewport()->mapFromGlobal(wheel->globalPosition());
                // Same deltas, buttons and phase as the original, but with the position in the
                // viewport's coordinates, since the old one was relative to another widget.
                QWheelEvent moved(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                                  wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
                // This event passes the filter again, but the search then starts at the viewport,
                // above the box, and so does not find the same box a second time.
                QCoreApplication::sendEvent(area->viewport(), &moved);
                break;
            }
        // Also reached when no scroll area was found: the box still must not see the wheel.
        return true;
    }
};

} // namespace

namespace AppTheme {

AppThemeData theme()
{
    using namespace AppColors;
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, textPrimary);
    palette.setColor(QPalette::Base, white);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Text, textPrimary);
    // Black at alpha 0x61 (97 of 255, about 38 %), the same value as AppTypography::inputHint().
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(0x61000000));
    palette.setColor(QPalette::Button, white);
    palette.setColor(QPalette::ButtonText, textPrimary);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::Link, primary);
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgba(0xFF616161));
    palette.setColor(QPalette::ToolTipText, white);
    palette.setColor(QPalette::Mid, border);
    // setColor() without a group sets all groups, so the disabled colours must come after the
    // general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, textSecondary);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, textSecondary);

    return {palette, AppTypography::bodyMedium().font(), themeStyleSheet()};
}

void install(QApplication& app, const QString& fontFolder)
{
    // Fonts come first, so that Poppins is already registered when the default font naming it is
    // set. An empty fontFolder means the default folder.
    AppFonts::load(fontFolder.isEmpty() ? AppFonts::defaultFolder() : fontFolder);
    const AppThemeData data = theme();
    // create() returns null for a style it doesn't know; the current style then stays. The
    // application takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(data.palette);
    QApplication::setFont(data.font);
    app.setStyleSheet(data.styleSheet);
    // Keeps a second install() from stacking another filter. The guard is a child of the
    // application and dies with it; the QPointer then turns null, and a later application gets a
    // new guard.
    static QPointer<WheelGuard> guard;
    if (!guard) {
        guard = new WheelGuard(&app);
        app.installEventFilter(guard);
    }
}

// Elevation 2 gives a blur radius of 12, an offset of 2 px down and black at alpha 31 (12 % of
// 255, rounded). The widget owns the effect, and setting it deletes an earlier one, so repeated
// calls don't add up.
void applyShadow(QWidget* widget, int elevation)
{
    auto* shadow = new ShadowEffect(widget);
    shadow->setBlurRadius(6.0 * elevation);
    shadow->setOffset(0, elevation);
    shadow->setColor(AppColors::withOpacity(AppColors::black, 12));
    widget->setGraphicsEffect(shadow);
}

// Call it before the card is painted: the rings are filled shapes and darken the card's own area
// as well.
void paintShadow(QPainter& painter, const QRect& card, int radius, int elevation)
{
    // Stacked rings out to the blur radius, shifted down by the elevation:
    // the shade falls off evenly from about 9 % black at the card's edge.
    const int spread = qMax(1, 3 * elevation);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // With elevation 1, spread is 3 and each ring has alpha 8. Three rings overlap in the first
    // pixel outside the shifted card, two in the second, one in the third. The integer division
    // reaches 0 once spread exceeds 24, as with elevation 9 (spread 27); qMax then keeps the rings
    // visible.
    painter.setBrush(QColor(0, 0, 0, qMax(1, 24 / spread)));
    const QRectF base = QRectF(card).translated(0, elevation);
    // The corner radius grows with the ring, so the corners stay concentric.
    for (int ring = spread; ring >= 1; --ring)
        painter.drawRoundedRect(base.adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
    painter.restore();
}

// Selectors such as [error="true"] are matched when a widget is polished, so a changed property
// shows only after this round trip.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace AppTheme
