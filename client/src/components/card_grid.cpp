/*
 * Shows the rows of a list model as painted cards, in a wrapping grid or a single column. The
 * model holds an item count plus an optional tile row after the last item, and announces a longer
 * list as inserted rows instead of a reset. The view derives one card width from its viewport;
 * resizes, model resets and option changes go through layoutCards, which passes that width on
 * before it lays out. The delegate reads the width, gap and column count back from the view, so
 * both work from the same options. A left click on a card ends in the click taker or in
 * cardClicked.
 */
#include "components/card_grid.h"

#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

namespace {

// The kit's card: white, corners 12, an outline that turns to the brand
// colour under the pointer; the loading tile shows a ring and "Yükleniyor...".
class KitCardDelegate : public QStyledItemDelegate {
public:
    KitCardDelegate(CardGridView* view, CardGridView::CardPainter painter)
        : QStyledItemDelegate(view), m_view(view), m_painter(std::move(painter))
    {
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The index plays no part: all cards share one size, which the view's uniform item sizes
        // rely on.
        return {m_view->cardWidth(), m_view->options().cardHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Each cell gives up half the gap on every side, so with a gap of 12 two neighbours leave
        // 6 + 6 = 12 between them. A single column has no neighbours beside it and uses the list
        // margin there.
        const int half = m_view->options().gap / 2;
        const int side = m_view->columns() <= 1 ? m_view->options().listMargin : half;
        const QRect card = option.rect.adjusted(side, half, -side, -half);
        const bool hovered = option.state & QStyle::State_MouseOver;
        const bool loading = index.data(CardListModel::loadingRole).toBool();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(card), 12, 12);
        painter->fillPath(shape, hovered && !loading ? AppColors::withOpacity(AppColors::primary, 3) : AppColors::white);
        painter->setPen(QPen(hovered && !loading ? AppColors::withOpacity(AppColors::primary, 35) : AppColors::border, 1));
        painter->drawPath(shape);
        if (loading) {
            // the ring only while the rows are read; the text says what is to come
            const bool busy = index.data(CardListModel::busyRole).toBool();
            if (busy) {
                const QPoint centre(card.center().x(), card.center().y() - 12);
                painter->setPen(QPen(AppColors::primary, 3, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
                // o'clock: this one starts at the top and covers three quarters of the circle.
                painter->drawArc(QRect(centre.x() - 13, centre.y() - 13, 26, 26), 90 * 16, 270 * 16);
            }
            painter->setFont(AppTypography::bodySmall().font());
            painter->setPen(AppColors::textSecondary);
            painter->drawText(QRect(card.left(), card.center().y() + (busy ? 10 : -11), card.width(), 22),
                              Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        } else if (m_painter) {
            m_painter(painter, card, index.row(), hovered);
        }
        painter->restore();
    }

private:
    CardGridView* m_view;
    CardGridView::CardPainter m_painter;
};

} // namespace

int CardListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent (a row) has no children. With 20 items and a tile the
    // count is 21 and the tile is row 20.
    return parent.isValid() ? 0 : m_count + (m_loadingTile ? 1 : 0);
}

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const bool loading = isLoadingRow(index.row());
    if (role == loadingRole)
        return loading;
    if (role == busyRole)
        return loading && m_tileBusy;
    if (role == Qt::DisplayRole)
        return loading ? QVariant(m_tileText) : QVariant(titleAt(index.row()));
    return {};
}

void CardListModel::setTile(const QString& text, bool busy)
{
    if (text == m_tileText && busy == m_tileBusy)
        return;
    m_tileText = text;
    m_tileBusy = busy;
    // The tile's row number equals m_count. With no tile shown, the text and ring state are just
    // kept for the next one.
    if (m_loadingTile)
        emit dataChanged(index(m_count), index(m_count));
}

void CardListModel::replaceRows(int newCount, bool withLoadingTile, bool sameStart, const std::function<void()>& store)
{
    // With `sameStart` the new count must not be below m_count, because the steps further down
    // only grow the list or refresh it in place. `store` swaps the subclass's rows and runs once
    // on either path.
    if (!sameStart) {
        beginResetModel();
        store();
        m_count = newCount;
        m_loadingTile = withLoadingTile;
        endResetModel();
        return;
    }
    const int old = m_count;
    if (m_loadingTile && !withLoadingTile) {
        beginRemoveRows({}, old, old);
        m_loadingTile = false;
        endRemoveRows();
    }
    if (newCount > old) {
        // A tile that stays is pushed down by the insertion: going from 20 to 40 items announces
        // rows 20 to 39, and the tile moves from row 20 to row 40. Rows and count change between
        // the begin and end calls, as Qt's models require.
        beginInsertRows({}, old, newCount - 1);
        store();
        m_count = newCount;
        endInsertRows();
    } else {
        // The count is unchanged here, so m_count needs no update; rows with the same keys may
        // carry new values and are repainted.
        store();
        if (newCount > 0)
            emit dataChanged(index(0), index(newCount - 1));
    }
    if (withLoadingTile && !m_loadingTile) {
        beginInsertRows({}, m_count, m_count);
        m_loadingTile = true;
        endInsertRows();
    }
}

CardGridView::CardGridView(Options options, QAbstractItemModel* model, QWidget* parent)
    : QListView(parent), m_options(options)
{
    setModel(model);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    // Cards are laid out in batches as they come into sight.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    // The view marks the card under the pointer from hover events, and the delegate's outline
    // depends on that mark.
    viewport()->setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    applyMode();
    connect(model, &QAbstractItemModel::modelReset, this, &CardGridView::layoutCards);
}

void CardGridView::applyMode()
{
    // Either count above one selects the wrapping mode, even while the present width gives a
    // single column.
    if (m_options.columns > 1 || m_options.wideColumns > 1) {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        // The delegate paints the gap inside each cell, so the view adds none of its own.
        setSpacing(0);
    } else {
        setViewMode(QListView::ListMode);
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        // An empty grid size clears the one set in icon mode, so the delegate's size hint decides
        // again.
        setGridSize(QSize());
    }
}

void CardGridView::setOptions(Options options)
{
    m_options = options;
    applyMode();
    layoutCards();
}

int CardGridView::layoutWidth() const
{
    int width = viewport()->width();
    if (viewMode() != QListView::IconMode || verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded)
        return width;
    // A wrapping view lays its cells out in the area left after the style's
    // scroll bar extent, whether or not the bar shows; a themed bar's extent
    // counts its margins and can exceed the bar's real width.
    int frame = 0;
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)) {
        QStyleOption option;
        option.initFrom(this);
        frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    }
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return std::min(width, maximumViewportSize().width() - extent - frame);
}

int CardGridView::cardWidth() const
{
    // For three columns a layout width of 987 gives (987 - 1) / 3 = 328, so a row takes 984
    // pixels; the exact share, 329, would fill all 987. A card is at least 120 wide, however
    // narrow the view.
    const int width = layoutWidth();
    if (columns() <= 1)
        return std::max(120, width);
    // A cell a pixel short of the exact share: the view wraps a row whose
    // cells fill the width to the last pixel.
    return std::max(120, (width - 1) / columns());
}

void CardGridView::setCardPainter(CardPainter painter) { setItemDelegate(new KitCardDelegate(this, std::move(painter))); }

void CardGridView::setCardDelegate(QStyledItemDelegate* delegate)
{
    // setItemDelegate takes no ownership; as a child the delegate is deleted with the view.
    delegate->setParent(this);
    setItemDelegate(delegate);
}

// This is the whole cell in viewport coordinates, gap included. The kit delegate's painter gets a
// smaller rectangle: with a gap of 12 in a grid it starts at (6, 6) inside this one.
QRect CardGridView::cardRect(int row) const { return visualRect(model()->index(row, 0)); }

void CardGridView::setCardHeight(int height)
{
    if (height == m_options.cardHeight)
        return;
    m_options.cardHeight = height;
    // uniform item sizes are cached by the view until it is reset
    reset();
    layoutCards();
}

void CardGridView::layoutCards()
{
    const int width = cardWidth();
    // A subclass may adapt its delegate to the new width here, so the call comes before the steps
    // that can ask for sizes.
    cardWidthChanged(width);
    if (viewMode() == QListView::IconMode)
        setGridSize(QSize(width, m_options.cardHeight));
    doItemsLayout();
}

void CardGridView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    layoutCards();
}

void CardGridView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A model without the loading role returns an invalid QVariant, which reads as false, so its
    // rows stay clickable.
    if (index.isValid() && !index.data(CardListModel::loadingRole).toBool()) {
        const QPoint inCard = event->position().toPoint() - cardRect(index.row()).topLeft();
        // A card with a control of its own (a delete or menu button) may take the click.
        bool taken = false;
        if (m_clickTaker)
            taken = m_clickTaker(index.row(), inCard);
        if (!taken)
            emit cardClicked(index.row());
    }
}
