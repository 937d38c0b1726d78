/*
 * Builds the cards of detail screens out of nested box layouts, with the looks set by style sheets
 * and typography helpers. DetailCard keeps an outer column of header, divider and rows, and its
 * add functions append to the rows or insert around the divider. InfoRow puts a label and a value
 * side by side; both card kinds use it, PlainCard with its own options. Widgets are mostly created
 * without a parent and get one when their layout is installed on the card, so the card then owns
 * them. The value label measures and paints its own text when a word is wider than the line.
 */
#include "components/detail_card.h"

#include <QEvent>

#include "layouts/box_layouts.h"
#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shadow_effect.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A row's value breaks inside a word too long for its line (an e-mail address
// on a phone): a plain label asks for the word's whole width, which widens the
// page past the screen and cuts every row at its edge.
class RowValueLabel : public QLabel {
public:
    explicit RowValueLabel(const QString& text) : QLabel(text) { setProperty("breaksWords", true); }

    // The width is capped at eight average characters, so a layout may shrink the label below its
    // longest word: with an average of 7 px the minimum is at most 56 px. The height is left as
    // QLabel gives it.
    QSize minimumSizeHint() const override
    {
        QSize size = QLabel::minimumSizeHint();
        size.setWidth(std::min(size.width(), fontMetrics().averageCharWidth() * 8));
        return size;
    }
    // Must take the same branch as paintEvent() for the same width, or the row would be given a
    // height that does not match the text drawn. Both therefore test the width inside the contents
    // margins.
    int heightForWidth(int width) const override
    {
        const int inner = width - contentsMargins().left() - contentsMargins().right();
        if (wordsFit(inner))
            return QLabel::heightForWidth(width);
        // Rounded up, since line heights are fractional and truncating could cut the bottom of the
        // last line.
        return int(std::ceil(layOut(inner, nullptr))) + contentsMargins().top() + contentsMargins().bottom();
    }

protected:
    // QLabel does the drawing as long as each word fits. Otherwise the text is laid out again here
    // and drawn with the palette's text colour, which the painter does not take from the label's
    // style by itself.
    void paintEvent(QPaintEvent* event) override
    {
        const QRect area = contentsRect();
        if (wordsFit(area.width())) {
            QLabel::paintEvent(event);
            return;
        }
        QTextLayout layout;
        const qreal height = layOut(area.width(), &layout);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        qreal top = area.top();
        // Centres the block when there is room to spare: 30 px of text in a 40 px area starts 5 px
        // down. Text taller than the area starts at its top instead of above it.
        if (alignment() & Qt::AlignVCenter)
            top += std::max<qreal>(0, (area.height() - height) / 2);
        layout.draw(&painter, QPointF(area.left(), top));
    }

private:
    // Looks at single words, not at the whole text, because ordinary wrapping already copes with a
    // long text of short words. Empty text has no words and counts as fitting, so it stays with
    // QLabel.
    bool wordsFit(int width) const
    {
        const QFontMetrics metrics = fontMetrics();
        static const QRegularExpression space(QStringLiteral("\\s+"));
        for (const QString& word : text().split(space, Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > width)
                return false;
        return true;
    }
    // Lines of the text in the given width, breaking at words where it can;
    // their height.
    qreal layOut(int width, QTextLayout* into) const
    {
        // With no layout passed in, a local one serves just to measure the height. A caller that
        // wants to draw passes its own, which has to outlive this call.
        QTextLayout local;
        QTextLayout& layout = into ? *into : local;
        layout.setText(text());
        layout.setFont(font());
        // Carries over the horizontal alignment alone, so a right-aligned value stays at the right
        // when it is broken; the vertical part is handled in paintEvent().
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal y = 0;
        layout.beginLayout();
        // createLine() returns an invalid line once the text is used up, which ends the loop. Each
        // line is placed below the previous one, so y ends as the total height.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width can be zero or negative when the label is narrower than its margins; at
            // least one pixel is kept.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }
};

} // namespace

DetailCard::DetailCard(const QString& title, const QString& icon, QWidget* parent) : QFrame(parent), m_icon(icon), m_tint(AppColors::primary)
{
    setObjectName(QStringLiteral("detailCard"));
    // screens name their cards for lookups: the look goes by a property
    setProperty("detailCard", true);
    setAttribute(Qt::WA_StyledBackground, true);
    // Selects by property because QLabel is a QFrame too: a bare QFrame rule would also give the
    // labels inside the card the white background and rounded corners.
    setStyleSheet(QStringLiteral("QFrame[detailCard=\"true\"] { background: white; border-radius: 12px; }"));
    auto* shadow = new ShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(AppColors::shadowColor);
    setGraphicsEffect(shadow);

    auto* outer = m_outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);
    m_header = new QHBoxLayout;
    m_header->setSpacing(12);
    m_iconBox = new IconBox(icon, AppColors::primary, AppColors::withOpacity(AppColors::primary, 10), 36, 20, 8);
    m_header->addWidget(m_iconBox);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = AppTypography::titleMedium().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(title);
    m_subtitle = AppTypography::bodySmall().label(QString());
    // Hidden until setSubtitle() gives it some text, so a card without a subtitle has just the
    // title beside its icon.
    m_subtitle->hide();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    // The stretch of 1 lets the titles take the free width, which pushes widgets added later to
    // the end of the header.
    m_header->addLayout(titles, 1);
    outer->addLayout(m_header);
    m_divider = new QFrame;
    m_divider->setObjectName(QStringLiteral("detailCardDivider"));
    m_divider->setFixedHeight(1);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    outer->addWidget(m_divider);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    outer->addLayout(m_rows);
}

void DetailCard::setTitleColor(const QColor& color)
{
    AppTypography::titleMedium().withColor(color).withWeight(QFont::DemiBold).applyTo(m_title);
}

// The icon box is rebuilt instead of recoloured. The tint is remembered so that setIcon() can
// build the next box in the same colour.
void DetailCard::setIconTint(const QColor& color)
{
    m_tint = color;
    auto* replacement = new IconBox(m_icon, color, AppColors::withOpacity(color, 10), 36, 20, 8);
    delete m_header->replaceWidget(m_iconBox, replacement);  // the old icon's layout item is ours to free
    // replaceWidget() takes the old box out of the layout but does not delete it; without this it
    // would remain a child of the card.
    delete m_iconBox;
    m_iconBox = replacement;
}

void DetailCard::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    // Stored before the call below, which builds the new box from m_icon.
    m_icon = icon;
    setIconTint(m_tint);
}

void DetailCard::setAccent(const QColor& color)
{
    setTitleColor(color);
    setIconTint(color);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::withOpacity(color, 30))));
}

void DetailCard::setSubtitle(const QString& text, const QColor& color)
{
    AppTypography::bodySmall().withColor(color).applyTo(m_subtitle);
    m_subtitle->setText(text);
    m_subtitle->setVisible(!text.isEmpty());
}

void DetailCard::addHeaderWidget(QWidget* widget) { m_header->addWidget(widget); }

// The divider's index is looked up on each call, so widgets keep the order of the calls: the first
// goes in at 1 and moves the divider to 2, the second goes in at 2.
void DetailCard::addAboveDivider(QWidget* widget) { m_outer->insertWidget(m_outer->indexOf(m_divider), widget); }

QString DetailCard::title() const { return m_title->text(); }

void DetailCard::setTitle(const QString& title) { m_title->setText(title); }

void DetailCard::addRows(const QList<InfoRowSpec>& rows)
{
    for (const InfoRowSpec& row : rows)
        m_rows->addWidget(new InfoRow(row.icon, row.label, row.value, row.options));
}

InfoRow::InfoRow(const QString& icon, const QString& label, const QString& value, Options options, QWidget* parent)
    : QWidget(parent)
{
    m_layout = Box::row(this, {0, options.margin, 0, options.margin}, options.spacing);
    // A bold label leaves out the icon whatever noIcon says, and labelWeight is not used for it.
    if (options.boldLabel)
        m_label = AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(QFont::Bold).label(label);
    else {
        if (!options.noIcon)
            m_layout->addWidget(new IconView(icon, AppColors::primary, 18));
        m_label = AppTypography::bodyMedium().withColor(AppColors::textSecondary).withWeight(options.labelWeight).label(label);
    }
    // a long label wraps rather than widen the row past a phone's width
    m_label->setWordWrap(true);
    // Label and value get opposite stretches, here and where the value is added, so just one of
    // them takes the spare width.
    m_layout->addWidget(m_label, options.labelTakesRoom ? 1 : 0);
    // An explicit valueWeight wins over valueBold: 600 with valueBold set gives 600. With
    // valueWeight 0, valueBold gives boldWeight, and neither gives medium.
    const int weight = options.valueWeight > 0 ? options.valueWeight : options.valueBold ? options.boldWeight : QFont::Medium;
    m_value = new RowValueLabel(value);
    AppTypography::bodyMedium()
        .withColor(options.valueColor.isValid() ? options.valueColor : AppColors::textPrimary)
        .withWeight(weight)
        .applyTo(m_value);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setWordWrap(true);
    if (options.selectable)
        m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_layout->addWidget(m_value, options.labelTakesRoom ? 0 : 1);
}

// Runs when the card itself gets a new parent, and looks up the whole chain, since the effect may
// sit on a distant ancestor. Moving the card out again does not bring the shadow back.
bool DetailCard::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange && graphicsEffect()) {
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
            if (p->graphicsEffect()) {
                // QWidget deletes the effect it held, so no pointer to the shadow may be kept
                // elsewhere.
                setGraphicsEffect(nullptr);
                break;
            }
    }
    return QFrame::event(event);
}

// On desktop the widgets join the header in list order. Otherwise they go at index 0 of the rows,
// above rows that were added earlier. An empty list returns at once and leaves no empty strip.
void DetailCard::addActions(const QList<QWidget*>& actions, bool desktop)
{
    if (actions.isEmpty())
        return;
    if (desktop) {
        for (QWidget* w : actions)
            addHeaderWidget(w);
        return;
    }
    auto* host = new QWidget;
    auto* flow = new FlowLayout(host, 8, 8);
    flow->setContentsMargins(0, 0, 0, 4);
    for (QWidget* w : actions)
        flow->addWidget(w);
    m_rows->insertWidget(0, host);
}

void DetailCard::addParagraph(const QString& caption, const QString& text)
{
    m_rows->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(600).label(caption));
    QLabel* body = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(text);
    body->setWordWrap(true);
    m_rows->addWidget(body);
}

QLabel* DetailCard::addNote(const QString& text, const Note& note)
{
    if (!note.icon.isEmpty())
        m_rows->addWidget(new IconView(note.icon, note.iconColor.isValid() ? note.iconColor : QColor(0xBD, 0xBD, 0xBD),
                                       note.iconSize),
                          0, Qt::AlignCenter);
    QLabel* label = AppTypography::bodyMedium()
                        .withColor(note.color.isValid() ? note.color : AppColors::textSecondary)
                        .withItalic(note.italic)
                        .label(text);
    label->setObjectName(note.name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, note.margin, 0, note.margin);
    m_rows->addWidget(label);
    return label;
}

QWidget* DetailCard::addSpinner(int size, const QString& name, int margin)
{
    auto* holder = new QWidget;
    holder->setObjectName(name);
    auto* line = new QHBoxLayout(holder);
    // A negative margin leaves the layout's default margins alone, while 0 really removes them.
    if (margin >= 0)
        line->setContentsMargins(0, margin, 0, margin);
    line->addWidget(new CircularProgress(size, AppColors::primary), 0, Qt::AlignCenter);
    m_rows->addWidget(holder);
    return holder;
}

void DetailCard::addDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    m_rows->addWidget(line);
}

QString InfoRow::label() const { return m_label->text(); }
QString InfoRow::value() const { return m_value->text(); }

void InfoRow::setValueWidget(QWidget* widget)
{
    // The label is hidden, not deleted, so value() still returns the original text and
    // valueLabel() stays valid.
    m_value->hide();
    m_layout->addWidget(widget, 1, Qt::AlignRight);
}

void InfoRow::addTrailingWidget(QWidget* widget) { m_layout->addWidget(widget); }

PlainCard::PlainCard(Style style, QWidget* parent)
    : QFrame(parent)
{
    setProperty("plainCard", true);
    setAttribute(Qt::WA_StyledBackground, true);
    // The property selector keeps the frame and background off the labels in the card, which are
    // QFrames as well.
    setStyleSheet(
        QStringLiteral("QFrame[plainCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(AppColors::css(style.tint.isValid() ? style.tint : AppColors::white),
                 AppColors::css(style.frame.isValid() ? style.frame : AppColors::border))
            .arg(style.radius));
    if (style.shadow) {
        auto* effect = new ShadowEffect(this);
        effect->setBlurRadius(18);
        effect->setOffset(0, 3);
        effect->setColor(QColor(0, 0, 0, 28));
        setGraphicsEffect(effect);
    }
    m_column = Box::column(this, style.margins, style.spacing);
}

QLabel* PlainCard::addHeader(const QString& icon, const QString& title, const QColor& color)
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

QLabel* PlainCard::addText(const QString& text, const QColor& color, bool italic, bool bold)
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

// A valid valueColor decides both colour and weight: the value is then bold, otherwise medium in
// the primary text colour.
QLabel* PlainCard::addRow(const QString& label, const QString& value, const QColor& valueColor)
{
    // the layout's own spacing, and no selection: cards that open on a tap keep the tap
    auto* row = new InfoRow(QString(), label, value,
                            {.valueColor = valueColor,
                             .valueBold = valueColor.isValid(),
                             .noIcon = true,
                             .boldWeight = QFont::Bold,
                             .selectable = false,
                             .spacing = -1});
    // Lets a lookup by object name find the value: the label "Durum" gives "row:Durum". Rows with
    // equal labels share a name.
    row->valueLabel()->setObjectName(QStringLiteral("row:") + label);
    m_column->addWidget(row);
    return row->valueLabel();
}

void PlainCard::addDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    m_column->addWidget(line);
}

// The button has no parent yet; it belongs to the caller until it is placed in a layout, for
// example through addHeaderWidget().
QPushButton* detailHeaderButton(const QString& text, const QString& icon, const QColor& color)
{
    auto* button = new QPushButton(text);
    if (!icon.isEmpty())
        button->setIcon(AppIcons::icon(icon, color, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px; "
                                         "padding: 4px 10px; background: white; }"
                                         "QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }")
                              .arg(AppColors::css(color)));
    return button;
}
