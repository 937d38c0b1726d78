/*
 * Shows rows of TableCell values in a table that filters, sorts, pages and hides columns.
 * DataTableModel keeps two lists of source row numbers, the accepted rows and their sorted order,
 * and reports only as many rows as its limit allows. DataTableView shares out the column widths,
 * turns clicks into signals and asks the model for more rows near the end of scrolling.
 * DataTableDelegate paints the cells it reads through cellRole. ColumnChooserDialog edits a map of
 * column keys in the form setColumnVisibility() takes, where a missing key means shown.
 */
#include "components/data_table.h"

#include "layouts/display_text.h"

#include "layouts/box_layouts.h"
#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

#include <algorithm>

// An invalid colour is allowed: the delegate then uses textPrimary.
TableCell TableCell::plain(const QString& text, const QColor& color, bool bold)
{
    TableCell cell;
    cell.text = text;
    cell.color = color;
    cell.bold = bold;
    return cell;
}

// Here `color` belongs to the dot alone; the delegate writes the text in textPrimary.
TableCell TableCell::dot(const QString& text, const QColor& dotColor)
{
    TableCell cell;
    cell.kind = Kind::dot;
    cell.text = text;
    cell.color = dotColor;
    return cell;
}

TableCell TableCell::status(const QString& text, const QColor& fill, const QColor& textColor)
{
    TableCell cell;
    cell.kind = Kind::status;
    cell.text = text;
    cell.fill = fill;
    cell.color = textColor;
    return cell;
}

// One colour serves both icon and text. If it is invalid they part: the icon falls back to
// primary, the text to textPrimary.
TableCell TableCell::withIcon(const QString& icon, const QString& text, const QColor& color)
{
    TableCell cell;
    cell.kind = Kind::icon;
    cell.icon = icon;
    cell.text = text;
    cell.color = color;
    return cell;
}

DataTableModel::DataTableModel(QList<TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
    // m_visible holds indexes into m_columns in display order; at first that is all of them.
    for (int i = 0; i < m_columns.size(); ++i)
        m_visible.append(i);
}

int DataTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return std::min(m_limit, filteredCount());
}

int DataTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_visible.size()) + (m_rowNumbers ? 1 : 0);
}

// Translates a model column into its description, or null for the "#" column and for columns out
// of range. With row numbers on and the second of three columns hidden, m_visible is {0, 2}, so
// model column 2 gives m_visible[1], the third column. Callers in this code take null to mean the
// "#" column.
const TableColumn* DataTableModel::columnAt(int modelColumn) const
{
    const int offset = m_rowNumbers ? 1 : 0;
    if (modelColumn < offset || modelColumn - offset >= m_visible.size())
        return nullptr;
    return &m_columns[m_visible[modelColumn - offset]];
}

// The reverse of columnAt(): -1 for a key that is unknown or hidden. The result goes stale when
// visibility or row numbers change.
int DataTableModel::modelColumnOf(const QString& key) const
{
    const int offset = m_rowNumbers ? 1 : 0;
    for (int i = 0; i < m_visible.size(); ++i)
        if (m_columns[m_visible[i]].key == key)
            return i + offset;
    return -1;
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TableColumn* spec = columnAt(index.column());
    // Answered before the cell is built, since alignment depends on the column alone.
    if (role == Qt::TextAlignmentRole)
        return QVariant(int(spec ? spec->alignment : Qt::Alignment(Qt::AlignCenter)));
    if (role != Qt::DisplayRole && role != cellRole && role != Qt::ToolTipRole)
        return {};
    // cell() takes a source row and an index into m_columns, so both view numbers are translated
    // first. The "#" column counts shown rows from the offset: offset 50 and row 0 give 51,
    // whatever the sort order.
    TableCell value = spec ? cell(sourceRow(index.row()), m_visible[index.column() - (m_rowNumbers ? 1 : 0)])
                           : TableCell::plain(QString::number(m_numberOffset + index.row() + 1),
                                              m_numberColor.isValid() ? m_numberColor : AppColors::textSecondary,
                                              m_numberBold);
    // the whole text on a hover, for a cell too narrow for it
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return value.text;
    return QVariant::fromValue(value);
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const TableColumn* column = columnAt(section);
    if (role == Qt::DisplayRole)
        return column ? column->title : QStringLiteral("#");
    if (role == Qt::TextAlignmentRole)
        return QVariant(int(column ? column->alignment : Qt::Alignment(Qt::AlignCenter)));
    // The same icon is served in two forms: a ready QIcon for Qt's own header drawing, and the
    // icon name with its colour as #rrggbb, without alpha, under headerIconRole.
    if ((role == headerIconRole || role == Qt::DecorationRole) && column && !column->headerIcon.isEmpty()) {
        const QColor color = column->headerIconColor.isValid() ? column->headerIconColor : AppColors::textSecondary;
        if (role == Qt::DecorationRole)
            return AppIcons::icon(column->headerIcon, color, 18);
        return QStringList{column->headerIcon, color.name()};
    }
    return {};
}

void DataTableModel::setShowRowNumbers(bool show)
{
    if (show == m_rowNumbers)
        return;
    // Turning the "#" column on or off shifts the other model columns by one, so a full reset is
    // sent. The view lays out its columns again on modelReset.
    beginResetModel();
    m_rowNumbers = show;
    endResetModel();
}

void DataTableModel::setColumnVisibility(const QVariantMap& visibility)
{
    beginResetModel();
    m_visible.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        // A key missing from the map gives an invalid QVariant and leaves the column shown; only a
        // value that converts to false hides it. The order remains that of m_columns.
        const QVariant shown = visibility.value(m_columns[i].key);
        if (!shown.isValid() || shown.toBool())
            m_visible.append(i);
    }
    endResetModel();
}

QVariantMap DataTableModel::columnVisibility() const
{
    QVariantMap map;
    for (int i = 0; i < m_columns.size(); ++i)
        map.insert(m_columns[i].key, m_visible.contains(i));
    return map;
}

// Call between beginRowsReset() and endRowsReset(), as refresh() does: it replaces the row lists
// that the model's answers rest on.
void DataTableModel::rebuildOrder()
{
    const int count = sourceCount();
    m_filtered.clear();
    m_filtered.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        if (accepts(i))
            m_filtered.push_back(i);
    sortFiltered();
}

void DataTableModel::sortFiltered()
{
    // From the source order each time, so equal rows keep their source order
    // whatever the sort before was.
    m_order = m_filtered;
    if (hasSort())
        std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return lessThan(a, b); });
}

// Takes over a finished order without running accepts() or a sort. Both lists get it, so a later
// sortFiltered() treats this order, not the source order, as the one that equal rows keep.
void DataTableModel::useOrder(std::vector<int> order)
{
    m_filtered = order;
    m_order = std::move(order);
}

void DataTableModel::endRowsReset()
{
    endResetModel();
    // Sent after the reset has ended, so a listener that queries the model finds it in its new
    // state.
    emit shownCountChanged(shownCount(), filteredCount());
}

void DataTableModel::refresh()
{
    beginRowsReset();
    rebuildOrder();
    endRowsReset();
}

// Reuses m_filtered and skips accepts(). When the source rows or the filter have changed,
// refresh() is needed instead, or the old selection of rows stays.
void DataTableModel::refreshSort()
{
    beginRowsReset();
    sortFiltered();
    endRowsReset();
}

// Announces just the difference, so views keep their scroll position instead of being reset. With
// 120 filtered rows and a limit of 50, a count of 100 inserts rows 50 to 99; a further 150 inserts
// only 100 to 119. Negative counts become 0.
void DataTableModel::setShownLimit(int count)
{
    count = std::max(0, count);
    const int before = rowCount();
    const int after = std::min(count, filteredCount());
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        // rowCount() reads m_limit, so it must change between the begin and end calls: views
        // expect the old count before and the new one after.
        m_limit = count;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_limit = count;
        endRemoveRows();
    } else {
        // The number of rows stays the same, but the limit is kept, as it may exceed the filtered
        // count now and matter once more rows pass the filter.
        m_limit = count;
    }
    emit shownCountChanged(shownCount(), filteredCount());
}

bool DataTableModel::showMore()
{
    if (!hasMore())
        return false;
    setShownLimit(m_limit + m_pageSize);
    return true;
}

// Splits a text into one or two lines for the given width. The text stays on one line when it fits
// or the cell is too low for two; otherwise it breaks at the last space that fits, and the second
// line is elided if still too long.
QStringList DataTableText::lines(const QString& fullText, const QFontMetrics& metrics, int width, bool twoLinesFit)
{
    // only what two lines can show is measured, however long the text
    const QString text = DisplayText::visiblePart(fullText, width, 2);
    if (!twoLinesFit || metrics.horizontalAdvance(text) <= width)
        return {DisplayText::elided(metrics, text, width)};
    const int cut = DisplayText::fittingLength(metrics, text, width);
    // A word is never split across the lines: with no space that fits, the
    // text is cut on one line.
    const int space = int(text.left(cut + 1).lastIndexOf(QLatin1Char(' ')));
    if (space <= 0)
        return {DisplayText::elided(metrics, text, width)};
    return {text.left(space), DisplayText::elided(metrics, text.mid(space).trimmed(), width)};
}

namespace {

void drawCellText(QPainter* painter, const QRect& content, Qt::Alignment alignment, const QString& text,
                  const QFontMetrics& metrics)
{
    const int line = metrics.lineSpacing();
    const QStringList shown = DataTableText::lines(text, metrics, content.width(), content.height() >= 2 * line);
    if (shown.size() == 1) {
        painter->drawText(content, int(alignment) | Qt::TextSingleLine, shown.first());
        return;
    }
    const int flags = int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter) | Qt::TextSingleLine;
    // Puts the seam between the lines at the middle. In a cell 50 px high from y = 0, center() is
    // 24; with a line of 16 the top is 9, the lines cover 9 to 40, and 9 px stay free above and
    // below.
    const int top = content.center().y() - line + 1;
    painter->drawText(QRect(content.left(), top, content.width(), line), flags, shown.first());
    painter->drawText(QRect(content.left(), top + line, content.width(), line), flags, shown.last());
}

} // namespace

void DataTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The painter is shared by the cells, so pen, brush, font and render hints are put back at the
    // end.
    painter->save();
    const QRect rect = option.rect;
    // Runs for each cell of the hovered row, so the tints join into one band; the bottom lines
    // below join in the same way.
    if (index.row() == m_hoverRow)
        painter->fillRect(rect, AppColors::withOpacity(AppColors::primary, 5));
    painter->setPen(AppColors::border);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    const TableCell cell = index.data(DataTableModel::cellRole).value<TableCell>();
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    QFont font = AppTypography::bodySmall().font();
    if (cell.bold)
        font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    // the "#" column is narrow: past a hundred rows its number keeps all its digits
    const auto* table = qobject_cast<const DataTableModel*>(index.model());
    // A null column while row numbers are on is the "#" column. For another kind of model the cast
    // gives null and the inset stays 10.
    const int inset = table && table->showsRowNumbers() && !table->columnAt(index.column()) ? 2 : 10;
    QRect content = rect.adjusted(inset, 0, -inset, 0);
    const QColor text = cell.color.isValid() ? cell.color : AppColors::textPrimary;

    switch (cell.kind) {
    case TableCell::Kind::plain:
        painter->setPen(text);
        drawCellText(painter, content, alignment, cell.text, metrics);
        break;
    case TableCell::Kind::dot: {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(cell.color.isValid() ? cell.color : AppColors::primary);
        painter->drawEllipse(QRectF(content.left(), content.center().y() - 4, 8, 8));
        // 8 px of dot and 8 px of gap. Dot and icon cells are drawn from the left and ignore the
        // column's alignment.
        content.setLeft(content.left() + 16);
        painter->setPen(AppColors::textPrimary);
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(cell.text, Qt::ElideRight, content.width()));
        break;
    }
    case TableCell::Kind::status: {
        painter->setRenderHint(QPainter::Antialiasing);
        // The 20 px are 10 of padding at each end of the pill. In a content width of 100 the text
        // is elided to 80; a text of 60 gives a pill of 80. The final width is capped so that the
        // pill never leaves the cell.
        const QString shown = metrics.elidedText(cell.text, Qt::ElideRight, content.width() - 20);
        const int width = std::min(content.width(), metrics.horizontalAdvance(shown) + 20);
        QRect pill(content.left(), content.center().y() - 12, width, 24);
        if (alignment & Qt::AlignHCenter)
            pill.moveLeft(content.center().x() - width / 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(cell.fill.isValid() ? cell.fill : AppColors::background);
        painter->drawRoundedRect(pill, 12, 12);
        painter->setPen(cell.color.isValid() ? cell.color : AppColors::textPrimary);
        painter->drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, shown);
        break;
    }
    case TableCell::Kind::icon: {
        const QPixmap icon = AppIcons::pixmap(cell.icon, cell.color.isValid() ? cell.color : AppColors::primary, 16);
        painter->drawPixmap(content.left(), content.center().y() - 8, icon);
        // 16 px of icon and a gap of 6.
        content.setLeft(content.left() + 22);
        painter->setPen(text);
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(cell.text, Qt::ElideRight, content.width()));
        break;
    }
    }
    painter->restore();
}

namespace {

// The style elides a title to the whole section and then draws it inside the
// theme's padding, so a title a little too long lost its end and its ellipsis.
class DataTableHeader : public QHeaderView {
public:
    static constexpr int padding = 8; // the theme's, on each side

    explicit DataTableHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // A section of 120 leaves 104 for the title; an icon of 16 takes another 18, which leaves
        // 86. Only the option's text is shortened, the model keeps the full title.
        int width = sectionSize(logicalIndex) - 2 * padding;
        if (!option->icon.isNull())
            width -= style()->pixelMetric(QStyle::PM_SmallIconSize, option, this) + 2;
        option->text = fontMetrics().elidedText(option->text, Qt::ElideRight, std::max(0, width));
    }
};

} // namespace

DataTableView::DataTableView(DataTableModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
    , m_delegate(new DataTableDelegate(this))
{
    // Set before the horizontalHeader() calls below, because their settings belong to the header
    // object and would be lost with a replaced one.
    setHorizontalHeader(new DataTableHeader(this));
    setModel(model);
    setItemDelegate(m_delegate);
    // Without tracking, move events arrive only while a button is held and the hover band would
    // not follow the pointer.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes scroll bar values pixels instead of rows; checkPaging() compares them with a distance
    // in pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(headerHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (const TableColumn* spec = m_model->columnAt(section); spec && spec->sortable)
            emit sortRequested(spec->key);
    });
    // Connected after setModel(), so Qt's own reset handling runs first and the header already has
    // the new sections when layoutColumns() sizes them. The hover is dropped because its row
    // number may now mean another row.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        setHover(-1);
        layoutColumns();
        fitHeight();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, &DataTableView::fitHeight);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DataTableView::fitHeight);
    layoutColumns();
}

// Hands scrolling over to an outer area: the table takes its full height and the host moves it.
// The host must not be null. Its range is watched besides its value, since a page can change size
// without being scrolled.
void DataTableView::setScrollHost(QScrollArea* host)
{
    m_host = host;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    connect(host->verticalScrollBar(), &QScrollBar::valueChanged, this, &DataTableView::checkPaging);
    connect(host->verticalScrollBar(), &QScrollBar::rangeChanged, this, &DataTableView::checkPaging);
    fitHeight();
}

// Without a host the height is left to the layout and the table scrolls itself. With one it must
// follow each change in the row count, hence the connections to the reset, insert and remove
// signals.
void DataTableView::fitHeight()
{
    if (!m_host)
        return;
    setFixedHeight(headerHeight + m_model->rowCount() * rowHeight + 2 * frameWidth());
}

// Gives the "#" and fixed columns their widths first, then shares the rest by flex weight, where a
// weight below 1 counts as 1. If the fixed widths already fill the viewport, the flexible columns
// get 0.
void DataTableView::layoutColumns()
{
    const int columns = m_model->columnCount();
    const int available = viewport()->width();
    int fixed = 0, flex = 0;
    for (int c = 0; c < columns; ++c) {
        const TableColumn* spec = m_model->columnAt(c);
        if (!spec)
            fixed += DataTableModel::numberColumnWidth;
        else if (spec->fixedWidth > 0)
            fixed += spec->fixedWidth;
        else
            flex += std::max(1, spec->flex);
    }
    const int free = std::max(0, available - fixed);
    int used = 0, flexSeen = 0;
    for (int c = 0; c < columns; ++c) {
        const TableColumn* spec = m_model->columnAt(c);
        int width = 0;
        if (!spec) {
            width = DataTableModel::numberColumnWidth;
        } else if (spec->fixedWidth > 0) {
            width = spec->fixedWidth;
        } else {
            // With 100 px free and three columns of weight 1, the running totals are 33, 66 and
            // 100, so the widths become 33, 33 and 34. Rounding each share alone would leave 1 px
            // over.
            flexSeen += std::max(1, spec->flex);
            // Cumulative rounding: the widths add up to the free width exactly.
            width = (flex ? free * flexSeen / flex : 0) - used;
            used += width;
        }
        horizontalHeader()->resizeSection(c, width);
    }
}

void DataTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    layoutColumns();
}

void DataTableView::setHover(int row)
{
    // Most moves stay within a row, so they end here without a repaint. Otherwise only the old and
    // the new row are redrawn, across the full width; -1 stands for no row.
    if (row == m_delegate->hoverRow())
        return;
    const int old = m_delegate->hoverRow();
    m_delegate->setHoverRow(row);
    const int width = viewport()->width();
    for (int r : {old, row})
        if (r >= 0)
            viewport()->update(QRect(0, rowViewportPosition(r), width, rowHeight));
}

void DataTableView::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    setHover(index.isValid() ? index.row() : -1);
    viewport()->setCursor(index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DataTableView::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
    // No move event follows once the pointer is outside, so the last band would stay.
    setHover(-1);
}

void DataTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // The "#" column has no description and counts as a click on the row. The row sent is the
    // shown one, not the source row.
    const TableColumn* spec = m_model->columnAt(index.column());
    if (spec && spec->ownClick)
        emit cellClicked(index.row(), spec->key);
    else
        emit rowClicked(index.row());
}

void DataTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    checkPaging();
}

// Loads the next page when the table's end is within pagingDistance of what is in view. It is
// reached from the table's own scrolling and from the host's scroll bar.
void DataTableView::checkPaging()
{
    if (!m_pagesByScroll || !m_model->hasMore())
        return;
    int remaining = 0;
    if (m_host && m_host->widget()) {
        // The table's end inside the page, against the end of what is in view.
        const int tableBottom = mapTo(m_host->widget(), QPoint(0, height())).y();
        // With the table ending at 1200, a scroll value of 300 and a viewport of 800, the view
        // ends at 1100 and 100 px remain. The result is negative when the table ends above the
        // lower edge of the view, which also loads more.
        const int viewBottom = m_host->verticalScrollBar()->value() + m_host->viewport()->height();
        remaining = tableBottom - viewBottom;
    } else {
        remaining = verticalScrollBar()->maximum() - verticalScrollBar()->value();
    }
    // The new rows make the table taller; when that changes the host's scroll range, this check
    // runs again, until the end is far enough away or no rows are left.
    if (remaining <= pagingDistance)
        m_model->showMore();
}

ColumnChooserDialog::ColumnChooserDialog(const QString& title, const QList<TableColumn>& columns,
                                         const QVariantMap& visibility,
                                         std::function<void(const QVariantMap&)> onChanged, QWidget* parent)
    : QDialog(parent)
    , m_visibility(visibility)
    , m_onChanged(std::move(onChanged))
{
    setWindowTitle(title);
    auto* page = Box::column(this, {20, 20, 20, 16}, 16);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("view_column"), AppColors::primary, 24));
    head->addWidget(icon);
    head->addWidget(AppTypography::titleLarge().withColor(AppColors::textPrimary).label(title, this), 1);
    page->addLayout(head);

    auto* chips = new QWidget(this);
    chips->setFixedWidth(400);
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const TableColumn& column : columns) {
        auto* chip = new QToolButton(chips);
        // toggle() finds the chip by this name.
        chip->setObjectName(column.key);
        chip->setText(column.title);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setCursor(Qt::PointingHandCursor);
        const QVariant value = m_visibility.value(column.key);
        paintChip(chip, !value.isValid() || value.toBool());
        // A copy of the key, because the click handler outlives the loop's reference to the
        // column.
        const QString key = column.key;
        connect(chip, &QToolButton::clicked, this, [this, key, chip] {
            // Each click updates the dialog's own map and passes on the whole of it at once;
            // closing the dialog by another way does not undo it.
            const bool on = !shown(key);
            m_visibility.insert(key, on);
            paintChip(chip, on);
            if (m_onChanged)
                m_onChanged(m_visibility);
        });
        flow->addWidget(chip);
    }
    page->addWidget(chips);
    auto* close = new QPushButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, [this] {
        // Runs for this button only, before the dialog is accepted; Escape or the window's close
        // control does not come through here.
        if (m_onCloseButton)
            m_onCloseButton();
        accept();
    });
    page->addWidget(close, 0, Qt::AlignRight);
}

bool ColumnChooserDialog::shown(const QString& key) const
{
    const QVariant value = m_visibility.value(key);
    return !value.isValid() || value.toBool();
}

// Changes the look alone; the caller sets m_visibility itself.
void ColumnChooserDialog::paintChip(QToolButton* chip, bool on)
{
    const QColor ink = on ? AppColors::primary : AppColors::textSecondary;
    chip->setIcon(AppIcons::icon(on ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"), ink, 18));
    chip->setIconSize(QSize(18, 18));
    chip->setProperty("shown", on);
    chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: %2; background: %3; border: 1px solid %4;"
                                       " border-radius: 16px; padding: 5px 12px 5px 8px; }")
                            .arg(AppColors::css(ink), on ? QStringLiteral("600") : QStringLiteral("400"),
                                 on ? AppColors::css(AppColors::withOpacity(AppColors::primary, 10))
                                    : QStringLiteral("transparent"),
                                 AppColors::css(on ? AppColors::withOpacity(AppColors::primary, 40) : AppColors::border)));
}

void ColumnChooserDialog::toggle(const QString& key)
{
    // Goes through click(), so the map, the chip and the callback change just as for a press by
    // hand. An unknown key does nothing.
    if (auto* chip = findChild<QToolButton*>(key))
        chip->click();
}
