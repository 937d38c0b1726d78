/*
 * Builds a modal dialog from its options: a header, a body for the content, an optional footer and
 * a row of buttons at the bottom. The header comes as a coloured band or plain, but both ways end
 * in the same m_header and m_column, so the later calls work alike for both. Callers fill the
 * dialog through setContent or contentColumn, setFooter and addAction, and replaced widgets are
 * deleted once the event loop runs again. A dialog that is not dismissible turns away Escape and
 * close events, except while a button's handler runs. A small tinted frame for use in layouts
 * stands at the end.
 */
#include "components/app_dialog.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_typography.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

AppDialog::AppDialog(Options options, QWidget* parent) : QDialog(parent), m_options(std::move(options))
{
    setWindowTitle(m_options.title);
    setModal(true);
    setObjectName(QStringLiteral("appDialog"));
    setStyleSheet(QStringLiteral("QDialog#appDialog { background: white; border-radius: %1px; }")
                      .arg(AppSpacing::borderRadiusL));
    if (!m_options.dismissible)
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    // the width is capped to the window it opens over when it shows
    if (m_options.width > 0)
        setFixedWidth(m_options.width);
    else
        setMinimumWidth(320);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    // Without a band the header, body and buttons share the outer layout; with one, body and
    // buttons get a column of their own, so that their margins do not narrow the band.
    QVBoxLayout* column = outer;
    if (m_options.brandBand) {
        // the band runs edge to edge; the rest keeps the usual margins
        outer->setContentsMargins(0, 0, 0, 0);
        auto* band = new QFrame(this);
        band->setObjectName(QStringLiteral("appDialogBand"));
        band->setStyleSheet(QStringLiteral("QFrame#appDialogBand { background: %1; border-top-left-radius: %2px;"
                                           " border-top-right-radius: %2px; }")
                                .arg(AppColors::css(AppColors::primary))
                                .arg(AppSpacing::borderRadiusL));
        m_header = band;
        outer->addWidget(band);
        column = new QVBoxLayout;
        column->setContentsMargins(m_options.flushContent ? QMargins() : QMargins(24, 16, 24, 16));
        outer->addLayout(column, 1);
    } else {
        outer->setContentsMargins(24, 24, 24, 16);
        m_header = new QWidget(this);
        outer->addWidget(m_header);
    }
    column->setSpacing(m_options.flushContent ? 0 : 16);
    m_column = column;

    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(m_options.brandBand ? QMargins(20, 14, 12, 14) : QMargins());
    m_headerRow->setSpacing(8);
    const QColor iconColor = m_options.brandBand ? AppColors::white : m_options.iconColor;
    // On the band the icon stays at the top, beside the first line of a title that wraps.
    if (!m_options.icon.isEmpty())
        m_headerRow->addWidget(new IconView(m_options.icon, iconColor, m_options.iconSize, m_header), 0,
                               m_options.brandBand ? Qt::AlignTop : Qt::Alignment());
    TextStyle titleStyle = AppTypography::titleLarge().withWeight(m_options.brandBand ? 700 : 600);
    // A size of 0 keeps the style's own size; the same goes for the subtitle.
    if (m_options.titleSize > 0)
        titleStyle = titleStyle.withSize(m_options.titleSize);
    // On the band the title is white even when a title colour is given.
    if (m_options.brandBand)
        titleStyle = titleStyle.withColor(AppColors::white);
    else if (m_options.titleColor.isValid())
        titleStyle = titleStyle.withColor(m_options.titleColor);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = titleStyle.label(m_options.title, m_header);
    m_title->setWordWrap(true);
    titles->addWidget(m_title);
    TextStyle subtitleStyle = AppTypography::bodySmall().withColor(
        m_options.brandBand ? AppColors::withOpacity(AppColors::white, 85) : AppColors::textSecondary);
    if (m_options.subtitleSize > 0)
        subtitleStyle = subtitleStyle.withSize(m_options.subtitleSize);
    m_subtitle = subtitleStyle.label(m_options.subtitle, m_header);
    m_subtitle->setObjectName(QStringLiteral("appDialogSubtitle"));
    // The label is always made and only hidden when empty, so setSubtitle can bring it in later.
    m_subtitle->setVisible(!m_options.subtitle.isEmpty());
    titles->addWidget(m_subtitle);
    m_headerRow->addLayout(titles, 1);
    if (m_options.closeButton) {
        m_close = new IconButton(QStringLiteral("close"), headerInk(), QStringLiteral("Kapat"), 24, m_header);
        m_close->setOnPrimary(m_options.brandBand);
        connect(m_close, &IconButton::clicked, this, &QDialog::reject);
        m_headerRow->addWidget(m_close, 0, Qt::AlignTop);
    }

    m_body = new QVBoxLayout;
    m_body->setSpacing(0);
    // The body takes the spare height, which keeps the buttons at the bottom.
    column->addLayout(m_body, 1);

    m_actionRow = new QHBoxLayout;
    m_actionRow->setSpacing(8);
    m_actionRow->addStretch(1);
    // Must stay the column's last item: setFooter finds its place by counting back from it.
    column->addLayout(m_actionRow);
}

QString AppDialog::subtitle() const { return m_subtitle->text(); }

void AppDialog::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void AppDialog::addHeaderWidget(QWidget* widget)
{
    // The header takes ownership of the widget. Without a close icon the index is -1, which
    // appends.
    widget->setParent(m_header);
    // the close icon stays last
    m_headerRow->insertWidget(m_close ? m_headerRow->indexOf(m_close) : -1, widget, 0, Qt::AlignTop);
}

QColor AppDialog::headerInk() const { return m_options.brandBand ? AppColors::white : AppColors::textSecondary; }

void AppDialog::setContent(QWidget* content)
{
    // The old content is deleted later, not at once, so the swap may be started by a signal from
    // inside it. The new content must not be null.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    content->setParent(this);
    m_body->addWidget(content);
}

QVBoxLayout* AppDialog::contentColumn(int spacing)
{
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0});
    // A negative spacing keeps the one Box::column has set.
    if (spacing >= 0)
        column->setSpacing(spacing);
    setContent(content);
    return column;
}

// Null takes the footer away.
void AppDialog::setFooter(QWidget* footer)
{
    if (m_footer) {
        // Taken out of the column at once, because deleteLater leaves the widget alive until the
        // event loop runs.
        m_column->removeWidget(m_footer);
        m_footer->deleteLater();
    }
    m_footer = footer;
    if (!footer)
        return;
    footer->setParent(this);
    // above the action row, the column's last item
    m_column->insertWidget(m_column->count() - 1, footer);
}

QPushButton* AppDialog::addAction(const QString& text, ActionStyle style, std::function<void()> handler)
{
    auto* button = new QPushButton(text, this);
    button->setCursor(Qt::PointingHandCursor);
    // Otherwise QDialog could take the button as its default, and Enter in a field would press it.
    button->setAutoDefault(false);
    switch (style) {
    case ActionStyle::text:
        button->setProperty("variant", QStringLiteral("text"));
        break;
    case ActionStyle::filled:
        break;
    case ActionStyle::danger:
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                                  .arg(AppColors::css(AppColors::error)));
        break;
    }
    connect(button, &QPushButton::clicked, this, [this, handler = std::move(handler)] {
        // Lets a close from inside the handler pass closeEvent when the dialog is not dismissible.
        // The flag falls when the handler returns, so a close put off until later is refused
        // again. The click alone does not close the dialog; that is up to the handler.
        m_closingByCode = true;
        if (handler)
            handler();
        m_closingByCode = false;
    });
    m_actionRow->addWidget(button);
    m_actions.append(button);
    return button;
}

void AppDialog::setTitle(const QString& title)
{
    if (m_title)
        m_title->setText(title);
    setWindowTitle(title);
}

QString AppDialog::title() const { return m_title->text(); }

// The first button added with exactly this text, null if there is none.
QPushButton* AppDialog::action(const QString& text) const
{
    for (QPushButton* button : m_actions)
        if (button->text() == text)
            return button;
    return nullptr;
}

// Returns at once while the dialog stays open. It deletes itself on closing, so a pointer kept by
// the caller must not be used after that.
void AppDialog::openAndForget()
{
    setAttribute(Qt::WA_DeleteOnClose);
    open();
}

namespace {

// The room a dialog leaves at each side of a narrow window.
constexpr int kDialogSideRoom = 12;

} // namespace

void AppDialog::showEvent(QShowEvent* event)
{
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (over && over->width() > 0) {
        // In a window 360 wide the room is 336: a width of 480 is cut to 336, one of 300 stays.
        // Without a parent the widths set in the constructor hold.
        const int room = over->width() - 2 * kDialogSideRoom;
        if (m_options.width > 0)
            setFixedWidth(std::min(m_options.width, room));
        else
            setMaximumWidth(std::max(room, 0));
    }
    // Called after the width is set, because QDialog places the dialog over its parent here.
    QDialog::showEvent(event);
}

void AppDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers Escape with reject(), so the key is stopped before it gets there.
    if (event->key() == Qt::Key_Escape && !m_options.dismissible) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AppDialog::closeEvent(QCloseEvent* event)
{
    if (!m_options.dismissible && !m_closingByCode) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

TintedBox::TintedBox(const QColor& color, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tintedBox"));
    // The rule goes by object name because labels are QFrames too: a rule for QFrame alone would
    // give fill and border to the texts inside. The two colours fill %1 and %2 in one call, and
    // the next arg takes %3.
    setStyleSheet(QStringLiteral("QFrame#tintedBox { background: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(AppColors::css(AppColors::withOpacity(color, 10)),
                           AppColors::css(AppColors::withOpacity(color, 30)))
                      .arg(AppSpacing::borderRadiusS));
    m_rows = Box::column(this, {12, 12, 12, 12}, 8);
}
