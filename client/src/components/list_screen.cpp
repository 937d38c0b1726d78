/*
 * Builds the frame around a paged list, in a desktop or a small-screen layout that the constructor
 * picks once from m_options.desktop. Pointers such as m_filterGrid and m_mobileStack belong to one
 * layout, and many methods test them to learn which one is there. Callers plug in their table,
 * grid, grouped or mobile list and then describe the data through setState, which fills the texts
 * and picks the page of the stacked layout. User input leaves as signals: typing goes through
 * searchEdit and the debounce timer, scrolling through watchScroll and checkEnd to nearEnd. A
 * click on the view switch changes nothing by itself; the new mode shows when setState brings it.
 */
#include "components/list_screen.h"

#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/scroll_end.h"
#include "layouts/page_scaffold.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/text_limits.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A white card with round corners, painted rather than styled: a style sheet
// on the card would restyle everything it holds (the filters, the table).
class WhiteCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // Replaces QFrame's painting without calling it, so a frame shape set on the card would not be
    // drawn.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), AppSpacing::borderRadiusM, AppSpacing::borderRadiusM);
    }
};

// The card comes back without a parent; the layout that takes it in becomes responsible for its
// lifetime.
QFrame* whiteCard(const char* name)
{
    auto* card = new WhiteCard;
    card->setObjectName(QString::fromLatin1(name));
    // the screen paints the card's shadow (paintEvent)
    return card;
}

// The half has no icon yet. Its icon name is kept in the "switchIcon" property, and restyleSwitch
// draws it in the colour that fits the current mode.
QToolButton* switchHalf(const QString& icon, const QString& tip, const char* name)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 36);
    button->setProperty("switchIcon", icon);
    return button;
}

// The control becomes a child of the returned box, so deleting the box deletes the control too.
// setFilters relies on this when it replaces the filters.
QWidget* labelledControl(const ListFilterControl& filter)
{
    auto* box = new QWidget;
    auto* column = Box::column(box, {0, 0, 0, 0}, 6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    if (!filter.icon.isEmpty())
        heading->addWidget(new IconView(filter.icon, AppColors::primary, 16));
    heading->addWidget(AppTypography::labelMedium().withWeight(600).withColor(AppColors::textPrimary).label(filter.caption));
    heading->addStretch(1);
    column->addLayout(heading);
    column->addWidget(filter.control);
    return box;
}

} // namespace

// The order matters: options was moved from, so the body reads m_options; the timer exists before
// the search handlers that use it; setState comes last because it writes to widgets that the build
// step creates.
ListScreenView::ListScreenView(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("listScreen"));
    // A click on a list (its views take no focus) brings the keys here.
    setFocusPolicy(Qt::ClickFocus);
    // setState calls countText and loadingText without testing them, and calling an empty
    // std::function throws, so both get a default here.
    if (!m_options.countText)
        m_options.countText = [](int count) { return QString::number(count); };
    if (!m_options.loadingText)
        m_options.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 yüklendi").arg(shown).arg(total); };
    // Starting a running QTimer restarts it, so each keystroke pushes the single shot back and
    // searchChanged comes once, after the typing pauses.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(m_options.searchDebounce);
    // The text is read when the timer fires, not when the key was pressed, so the signal carries
    // what the field holds at that moment.
    connect(m_debounce, &QTimer::timeout, this, [this] { emit searchChanged(searchText()); });
    if (m_options.desktop)
        buildDesktop();
    else
        buildMobile();
    // Brings the new widgets in line with the initial state. No table or list is plugged in yet,
    // so callers have to run setState again after adding theirs.
    setState(m_state);
}

ListScreenView::~ListScreenView() = default;

// ---------------------------------------------------------------- desktop

void ListScreenView::buildDesktop()
{
    // The side margins here (24 + 24) and those of the filter card (20 + 20) appear again as 48
    // and 40 in resizeEvent; change them together.
    auto* column = Box::column(this, {24, 20, 24, 20}, 16);
    m_desktopColumn = column;

    QFrame* card = whiteCard("listFiltersCard");
    m_filterCard = card;
    auto* cardColumn = Box::column(card, {20, 16, 20, 18}, 14);
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(new IconView(QStringLiteral("filter_list"), AppColors::primary, 22));
    title->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(m_options.filterTitle));
    title->addStretch(1);
    if (m_options.withViewSwitch) {
        auto* viewSwitch = new QFrame;
        viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
        viewSwitch->setStyleSheet(QStringLiteral("#viewSwitch { border: 1px solid %1; border-radius: 8px; }")
                                      .arg(AppColors::css(AppColors::border)));
        auto* halves = Box::row(viewSwitch, {0, 0, 0, 0}, 0);
        m_gridButton = switchHalf(QStringLiteral("grid_view"), QStringLiteral("Kart Görünümü"), "gridViewButton");
        m_listButton = switchHalf(QStringLiteral("view_list"), QStringLiteral("Liste Görünümü"), "listViewButton");
        // Only a request: the highlighted half stays as it is until setState is called with the
        // new mode.
        connect(m_gridButton, &QToolButton::clicked, this, [this] { emit modeRequested(Mode::grid); });
        connect(m_listButton, &QToolButton::clicked, this, [this] { emit modeRequested(Mode::table); });
        halves->addWidget(m_gridButton);
        halves->addWidget(m_listButton);
        title->addWidget(viewSwitch);
    }
    for (const ListAction& action : m_options.actions) {
        auto* button = new QPushButton(action.text);
        button->setObjectName(QStringLiteral("listAction"));
        button->setProperty("variant", QStringLiteral("outlined"));
        // setState reads this property back to decide whether the button stays enabled during a
        // load.
        button->setProperty("whileLoading", action.whileLoading);
        if (!action.icon.isEmpty())
            button->setIcon(AppIcons::icon(action.icon, AppColors::primary, 18));
        button->setCursor(Qt::PointingHandCursor);
        // The lambda holds its own copy of the callback, so it does not depend on the loop's
        // reference into m_options.actions. An empty callback makes the click do nothing.
        const auto run = action.run;
        connect(button, &QPushButton::clicked, this, [run] {
            if (run)
                run();
        });
        m_actionButtons.append(button);
        title->addWidget(button);
    }
    // The two places that call this have opposite conditions on refreshInPanel, so at most one
    // button is made and m_refreshButton points to it.
    const auto makeRefresh = [this] {
        auto* refresh = new IconButton(QStringLiteral("refresh"), AppColors::primary, QStringLiteral("Yenile"));
        refresh->setObjectName(QStringLiteral("refreshList"));
        connect(refresh, &IconButton::clicked, this, &ListScreenView::refreshRequested);
        m_refreshButton = refresh;
        return refresh;
    };
    if (m_options.withRefresh && !m_options.refreshInPanel)
        title->addWidget(makeRefresh());
    if (m_options.withReset) {
        m_resetButton = new QPushButton(QStringLiteral("Filtreleri Temizle"));
        m_resetButton->setObjectName(QStringLiteral("resetFilters"));
        m_resetButton->setProperty("variant", QStringLiteral("outlined"));
        m_resetButton->setIcon(AppIcons::icon(QStringLiteral("clear_all"), AppColors::primary, 18));
        m_resetButton->setCursor(Qt::PointingHandCursor);
        connect(m_resetButton, &QPushButton::clicked, this, &ListScreenView::resetRequested);
        title->addWidget(m_resetButton);
    }
    cardColumn->addLayout(title);

    m_searchField = new QLineEdit;
    m_searchField->setMaxLength(TextLimits::search);
    m_searchField->setObjectName(QStringLiteral("listSearch"));
    m_searchField->setPlaceholderText(m_options.searchHint);
    m_searchField->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 20),
                             QLineEdit::LeadingPosition);
    m_clearSearch = m_searchField->addAction(AppIcons::icon(QStringLiteral("clear"), AppColors::textSecondary, 18),
                                             QLineEdit::TrailingPosition);
    m_clearSearch->setToolTip(QStringLiteral("Temizle"));
    m_clearSearch->setVisible(false);
    // The clear button applies at once; typing waits for the pause.
    connect(m_clearSearch, &QAction::triggered, this, [this] {
        // clear() emits textChanged before it returns, so the handler below sees the flag and
        // passes it to searchEdit as immediate. It must be false again before the next keystroke,
        // or typing would skip the pause.
        m_clearing = true;
        m_searchField->clear();
        m_clearing = false;
    });
    // textChanged also fires for text set by code. The clear button follows every change, but a
    // change made by setSearchText is not reported as a user edit.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        if (!m_settingSearch)
            searchEdit(text, m_clearing);
    });
    cardColumn->addWidget(m_searchField);
    m_filterHost = new QWidget;
    m_filterHost->setObjectName(QStringLiteral("listFilterControls"));
    m_filterGrid = new QGridLayout(m_filterHost);
    m_filterGrid->setContentsMargins(0, 0, 0, 0);
    m_filterGrid->setHorizontalSpacing(16);
    m_filterGrid->setVerticalSpacing(12);
    // Stays hidden until setFilters has something to put in it, so the card shows no gap for an
    // empty row.
    m_filterHost->hide();
    cardColumn->addWidget(m_filterHost);
    column->addWidget(card);

    QFrame* panel = whiteCard("listResultsPanel");
    m_resultsPanel = panel;
    auto* panelColumn = Box::column(panel, {16, 14, 16, 12}, 10);
    m_panelHeading = new QWidget;
    m_panelHeading->setObjectName(QStringLiteral("listPanelHeading"));
    auto* heading = Box::row(m_panelHeading, {0, 0, 0, 0}, 10);
    // Without a valid accent the heading and badge use the primary colour, while the empty state's
    // icon falls back to a faded text colour instead.
    const QColor accent = m_options.accent.isValid() ? m_options.accent : AppColors::primary;
    if (!m_options.icon.isEmpty())
        heading->addWidget(new IconView(m_options.icon, accent, 22));
    heading->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(m_options.title));
    heading->addStretch(1);
    // Tools get a row of their own inside the heading, so those added later by addPanelTool still
    // land between the title and the refresh button, progress ring and count.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    m_toolRow = tools;
    heading->addLayout(tools);
    if (m_options.withRefresh && m_options.refreshInPanel)
        heading->addWidget(makeRefresh());
    m_refreshingRing = new CircularProgress(16, AppColors::primary);
    m_refreshingRing->setObjectName(QStringLiteral("listRefreshingRing"));
    m_refreshingRing->hide();
    heading->addWidget(m_refreshingRing);
    m_refreshingNote = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Veriler güncelleniyor..."));
    m_refreshingNote->setObjectName(QStringLiteral("listRefreshing"));
    m_refreshingNote->hide();
    heading->addWidget(m_refreshingNote);
    m_countBadge = AppTypography::labelMedium().withWeight(600).withColor(accent).label(QString());
    m_countBadge->setObjectName(QStringLiteral("listCount"));
    m_countBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; padding: 4px 12px; }")
                                    .arg(AppColors::css(AppColors::withOpacity(accent, 10))));
    heading->addWidget(m_countBadge);
    panelColumn->addWidget(m_panelHeading);

    auto* body = new QWidget;
    // setState selects pages by widget pointer, not by index, so grid and grouped views can be
    // added later, in any order, without upsetting the choice.
    m_panelStack = new QStackedLayout(body);
    auto* tableContent = new QWidget;
    tableContent->setObjectName(QStringLiteral("listTableContent"));
    m_tableColumn = Box::column(tableContent, {0, 0, 0, 0}, 0);
    m_loadingRow = loadingLine(m_loadingRing, m_loadingText, "listLoadingRow");
    // The loading row goes in first; setTable later inserts the table at index 0, which puts it
    // above this row.
    m_tableColumn->addWidget(m_loadingRow);
    m_tableColumn->addStretch(1);
    m_tableScroll = verticalScrollArea(tableContent, body);
    m_tableScroll->setObjectName(QStringLiteral("listTableScroll"));
    m_tableScroll->setStyleSheet(QStringLiteral("QScrollArea, #listTableContent { background: white; }"));
    m_panelStack->addWidget(m_tableScroll);
    watchScroll(m_tableScroll);

    m_emptyState = new QWidget;
    m_emptyState->setObjectName(QStringLiteral("listEmptyState"));
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->addStretch(1);
    m_emptyIcon = new IconView(m_options.empty.icon,
                               m_options.accent.isValid() ? m_options.accent
                                                          : AppColors::withOpacity(AppColors::textSecondary, 50),
                               72);
    empty->addWidget(m_emptyIcon, 0, Qt::AlignCenter);
    m_emptyTitle = AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(m_options.empty.title);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyTitle);
    m_emptyHint = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(m_options.empty.hint);
    m_emptyHint->setObjectName(QStringLiteral("listEmptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    empty->addWidget(m_emptyHint);
    empty->addStretch(1);
    m_panelStack->addWidget(m_emptyState);
    // The panel exists only when a text was given. Without it, setState shows the normal list page
    // during the first load.
    if (!m_options.loadingPanelText.isEmpty()) {
        m_loadingPanel = loadingNote({m_options.loadingPanelText});
        m_loadingPanel->setObjectName(QStringLiteral("listLoadingPanel"));
        m_panelStack->addWidget(m_loadingPanel);
    }
    panelColumn->addWidget(body, 1);
    column->addWidget(panel, 1);
}

// For the desktop layout, which creates m_filterHost. The old boxes are deleted with the controls
// inside them before the new ones are wrapped, so each call needs new control widgets, and
// pointers to earlier ones are no longer valid.
void ListScreenView::setFilters(const QList<ListFilterControl>& filters)
{
    qDeleteAll(m_filterBoxes);
    m_filterBoxes.clear();
    for (const ListFilterControl& filter : filters)
        m_filterBoxes.append(labelledControl(filter));
    m_filterHost->setVisible(!m_filterBoxes.isEmpty());
    placeFilters();
}

// Lays the existing boxes out again for the current width. With five boxes and narrowColumns at 2,
// the narrow form puts the fifth (i = 4) at row 2, column 0; the wide form puts all five in one
// row.
void ListScreenView::placeFilters()
{
    if (!m_filterGrid)
        return;
    for (QWidget* box : m_filterBoxes)
        m_filterGrid->removeWidget(box);
    // QGridLayout keeps its column count and stretches after widgets leave. Going from five
    // columns to two without this reset would leave three empty columns still taking width.
    for (int c = 0; c < m_filterGrid->columnCount(); ++c)
        m_filterGrid->setColumnStretch(c, 0);
    // The lower bound of 1 keeps the divisor below from being zero when narrowColumns is 0.
    const int columns = m_wide ? std::max<int>(1, static_cast<int>(m_filterBoxes.size())) : std::max(1, m_options.narrowColumns);
    for (int i = 0; i < m_filterBoxes.size(); ++i)
        m_filterGrid->addWidget(m_filterBoxes[i], i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        m_filterGrid->setColumnStretch(c, 1);
}

void ListScreenView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The small-screen layout has no filter card and nothing to rearrange by width.
    if (!m_filterCard)
        return;
    // The width the card's content has: the screen less its margins and the card's.
    const int available = event->size().width() - 48 - 40;
    // The limit itself still counts as narrow. With wideAbove at 1000, a screen 1088 wide leaves
    // 1088 - 88 = 1000 and stays narrow, and 1089 turns wide. Filters are placed again only when
    // this answer changes, not on each resize step.
    const bool wide = available > m_options.wideAbove;
    if (wide != m_wide) {
        m_wide = wide;
        placeFilters();
    }
}

// A shadow lies outside the card's own rectangle, where the card cannot paint, so the parent draws
// it. Children are painted after their parent, which puts the cards on top.
void ListScreenView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_options.desktop)
        return;
    QPainter painter(this);
    QList<QWidget*> cards = m_topCards;
    cards << m_filterCard << m_resultsPanel;
    // A hidden card is skipped, or its shadow would remain with no card above it.
    for (QWidget* card : std::as_const(cards))
        if (card && card->isVisible())
            AppTheme::paintShadow(painter, card->geometry(), AppSpacing::borderRadiusM, 2);
}

// The table sits with the loading row inside m_tableScroll, so it is told which area scrolls it.
// Index 0 keeps the loading row below the last table row.
void ListScreenView::setTable(DataTableView* table)
{
    m_table = table;
    m_tableColumn->insertWidget(0, table);
    table->setScrollHost(m_tableScroll);
}

// The grid is a scroll area itself, so it becomes a page directly and is watched directly, with no
// outer area as the table has.
void ListScreenView::setGrid(CardGridView* grid)
{
    m_grid = grid;
    m_panelStack->addWidget(grid);
    watchScroll(grid);
}

// The grouped view gets its own scroll area and its own loading row, since a widget can have only
// one parent. setState copies the loading text from the table's row to this one.
void ListScreenView::setGrouped(GroupedTableView* grouped)
{
    m_grouped = grouped;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("listGroupedContent"));
    auto* column = Box::column(content, {0, 0, 0, 0}, 0);
    column->addWidget(grouped);
    m_groupedLoadingRow = loadingLine(m_groupedLoadingRing, m_groupedLoadingText, "listGroupedLoadingRow");
    m_groupedLoadingRow->hide();
    column->addWidget(m_groupedLoadingRow);
    column->addStretch(1);
    m_groupedScroll = verticalScrollArea(content, nullptr);
    m_groupedScroll->setObjectName(QStringLiteral("listGroupedScroll"));
    m_groupedScroll->setStyleSheet(QStringLiteral("QScrollArea, #listGroupedContent { background: white; }"));
    m_panelStack->addWidget(m_groupedScroll);
    watchScroll(m_groupedScroll);
}

// Without the desktop heading the tool is not taken over and stays with the caller.
void ListScreenView::addPanelTool(QWidget* tool)
{
    if (m_toolRow)
        m_toolRow->addWidget(tool);
}

// The button has no parent yet; adding it through addPanelTool gives it one.
QToolButton* ListScreenView::panelToolButton(const QString& name, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(22, 22));
    return b;
}

// open() returns at once, so the result arrives through onChanged. The dialog deletes itself when
// closed, so the returned pointer is good only until then.
ColumnChooserDialog* ListScreenView::openColumnChooser(QWidget* parent, const QList<TableColumn>& columns,
                                                       const QVariantMap& visibility,
                                                       std::function<void(const QVariantMap&)> onChanged)
{
    // The callback may run after the parent is gone, and the QPointer turns null in that case.
    // With a null parent it is null from the start, so onChanged is not called at all.
    QPointer<QWidget> owner(parent);
    auto* dialog = new ColumnChooserDialog(
        QStringLiteral("Sütun Görünürlüğü"), columns, visibility,
        [owner, onChanged](const QVariantMap& shown) {
            if (owner && onChanged)
                onChanged(shown);
        },
        parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// The number of cards added so far is the insert position, so the first goes to index 0, the
// second to 1, and the filter card moves down below them. m_topCards holds plain pointers that
// paintEvent reads, so a card must live as long as the screen.
void ListScreenView::addTopCard(QWidget* card)
{
    if (!m_desktopColumn)
        return;
    m_desktopColumn->insertWidget(static_cast<int>(m_topCards.size()), card);
    m_topCards.append(card);
}

// ----------------------------------------------------------- small screen

void ListScreenView::buildMobile()
{
    // Replaces the name given in the constructor. The style sheet below selects by this name, so
    // the two must match.
    setObjectName(QStringLiteral("listPageBody"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#listPageBody { background: %1; }").arg(AppColors::css(AppColors::background)));
    m_mobileColumn = Box::column(this, {0, 0, 0, 0}, 0);

    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("listFilterHeader"));
    strip->setStyleSheet(QStringLiteral("#listFilterHeader { background: %1; border-bottom-left-radius: 12px; "
                                        "border-bottom-right-radius: 12px; }")
                             .arg(AppColors::css(AppColors::primary)));
    m_mobileHeader = strip;
    auto* stripColumn = Box::column(strip, {16, 8, 16, 14}, 10);
    m_mobileSearchRow = new QHBoxLayout;
    m_mobileSearchRow->setSpacing(10);
    CustomSearchBar::Options search;
    search.hintText = m_options.mobileSearchHint;
    // Clearing the text here arrives as an ordinary edit, so it waits for the pause like typing
    // does, unlike the desktop clear button.
    search.onChanged = [this](const QString& text) {
        if (!m_settingSearch)
            searchEdit(text, false);
    };
    m_searchBar = new CustomSearchBar(search);
    m_mobileSearchRow->addWidget(m_searchBar, 1);
    stripColumn->addLayout(m_mobileSearchRow);
    m_mobileStripColumn = stripColumn;
    m_mobileColumn->addWidget(strip);

    auto* stackHost = new QWidget;
    m_mobileStack = new QStackedLayout(stackHost);
    // Both branches set m_mobileEmpty, so setState can write the message without asking which form
    // was built. m_mobileEmptyBox and the hint exist only in the second.
    if (m_options.mobileEmptyIcon.isEmpty()) {
        m_mobileEmpty = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
        m_mobileEmpty->setObjectName(QStringLiteral("listEmptyText"));
        m_mobileEmpty->setAlignment(Qt::AlignCenter);
        m_mobileStack->addWidget(m_mobileEmpty);
    } else {
        // icon, title and the filtered hint, centred as one block
        m_mobileEmptyBox = new QWidget;
        m_mobileEmptyBox->setObjectName(QStringLiteral("listEmptyView"));
        auto* column = Box::column(m_mobileEmptyBox, {24, 24, 24, 24}, 12);
        column->addStretch(1);
        QColor faded = AppColors::textSecondary;
        faded.setAlphaF(0.5);
        const int size = m_options.mobileEmptyIconSize;
        m_mobileEmptyIcon = new QLabel;
        m_mobileEmptyIcon->setObjectName(QStringLiteral("listEmptyIcon"));
        m_mobileEmptyIcon->setPixmap(AppIcons::pixmap(m_options.mobileEmptyIcon, faded, size));
        m_mobileEmptyIcon->setFixedSize(size, size);
        column->addWidget(m_mobileEmptyIcon, 0, Qt::AlignHCenter);
        m_mobileEmpty = AppTypography::titleMedium().withColor(AppColors::textSecondary).label(QString());
        m_mobileEmpty->setObjectName(QStringLiteral("listEmptyText"));
        m_mobileEmpty->setAlignment(Qt::AlignCenter);
        m_mobileEmpty->setWordWrap(true);
        column->addWidget(m_mobileEmpty);
        m_mobileEmptyHint = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(m_options.mobileEmptyHint);
        m_mobileEmptyHint->setObjectName(QStringLiteral("listEmptyHint"));
        m_mobileEmptyHint->setAlignment(Qt::AlignCenter);
        m_mobileEmptyHint->setWordWrap(true);
        m_mobileEmptyHint->hide();
        column->addWidget(m_mobileEmptyHint);
        column->addStretch(1);
        m_mobileStack->addWidget(m_mobileEmptyBox);
    }
    m_mobileColumn->addWidget(stackHost, 1);
}

void ListScreenView::addMobileSearchTool(QWidget* tool)
{
    if (m_mobileSearchRow)
        m_mobileSearchRow->addWidget(tool);
}

// Rows stack below the search row in the order of the calls. setMobileFilters also appends its row
// at the end, so the call order decides the order on screen.
void ListScreenView::addMobileHeaderRow(QWidget* row)
{
    if (m_mobileStripColumn)
        m_mobileStripColumn->addWidget(row);
}

// While state.loading is set this view covers the list, even one that already has rows. Without it
// the list page itself stays up during a load.
void ListScreenView::setMobileLoadingView(QWidget* view)
{
    if (!m_mobileStack)
        return;
    m_mobileLoadingView = view;
    m_mobileStack->addWidget(view);
}

// Takes the place of the built-in empty page. setState goes on writing the empty and failure texts
// to the built-in label, so this view has to bring its own.
void ListScreenView::setMobileEmptyView(QWidget* view)
{
    if (!m_mobileStack)
        return;
    m_mobileEmptyView = view;
    m_mobileStack->addWidget(view);
}

// Returns null on the desktop layout. A second call deletes the earlier object, so pointers from
// before must not be kept.
PullToRefresh* ListScreenView::setMobilePullToRefresh(std::function<void()> start, std::function<bool()> busy)
{
    if (!m_mobileStack)
        return nullptr;
    delete m_mobilePull;
    PullToRefresh::Options o;
    o.start = std::move(start);
    // The default reads m_state each time it is asked, so it follows later setState calls.
    o.busy = busy ? std::move(busy) : std::function<bool()>([this] { return m_state.loading || m_state.refreshing; });
    // on the stack's host: the list, its empty view and its loading view alike
    m_mobilePull = new PullToRefresh(m_mobileStack->parentWidget(), o);
    return m_mobilePull;
}

// Replaces the whole filter row on each call and does nothing on the desktop layout.
void ListScreenView::setMobileFilters(const QList<QWidget*>& dropdowns)
{
    if (!m_mobileHeader)
        return;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("listFilterRow"));
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* line = Box::row(row, {0, 0, 0, 0}, 12);
    for (QWidget* dropdown : dropdowns)
        line->addWidget(dropdown);
    line->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("listFilterScroll"));
    scroll->setWidget(row);
    // The row fills the strip when the dropdowns fit, and scrolls sideways when they are wider
    // than the screen.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(44);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #listFilterRow { background: transparent; }"));
    // Deleted only after the dropdowns have been added to the new row. A dropdown passed in again
    // has changed parent by now and so survives its old row.
    delete m_mobileFilterRow;
    m_mobileFilterRow = scroll;
    static_cast<QVBoxLayout*>(m_mobileHeader->layout())->addWidget(scroll);
}

// The stretches above and below centre the lines as one block. The caller has to give the widget a
// parent or add it to a stack.
QWidget* ListScreenView::loadingNote(const QStringList& lines)
{
    auto* note = new QWidget;
    auto* column = new QVBoxLayout(note);
    column->addStretch(1);
    for (const QString& line : lines) {
        QLabel* label = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(line);
        label->setObjectName(QStringLiteral("listLoadingLine"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->addStretch(1);
    return note;
}

// Inserting the list does not bring it to the front; the next setState does, if there are rows or
// a load is running.
void ListScreenView::setMobileList(CardGridView* list)
{
    m_mobileList = list;
    m_mobileStack->insertWidget(0, list);
    watchScroll(list);
}

// ----------------------------------------------------------------- state

void ListScreenView::setState(const State& state)
{
    // Stored first because restyleSwitch, checkEnd and the default pull-to-refresh test read
    // m_state, not the argument.
    m_state = state;
    // A running load counts as having rows, so the empty message does not flash up before the
    // first result. A failure therefore takes over the page only when nothing is held and no load
    // runs: with total 40 and a failure text, the list stays in view.
    const bool withRows = state.total > 0 || state.shown > 0 || state.loading;
    const bool failed = !withRows && !state.failure.isEmpty();
    if (!m_options.desktop) {
        // A failure comes first, then the text for a filtered list if one was set, then the plain
        // empty text.
        m_mobileEmpty->setText(failed ? state.failure
                               : state.filtered && !m_options.mobileEmptyFiltered.isEmpty() ? m_options.mobileEmptyFiltered
                                                                                           : m_options.mobileEmpty);
        if (m_mobileEmptyHint)
            m_mobileEmptyHint->setVisible(state.filtered && !m_options.mobileEmptyHint.isEmpty());
        QWidget* empty = m_mobileEmptyView  ? m_mobileEmptyView
                         : m_mobileEmptyBox ? m_mobileEmptyBox
                                            : static_cast<QWidget*>(m_mobileEmpty);
        // Until setMobileList has been called, the empty page shows even when the state reports
        // rows.
        QWidget* shownMobile = withRows && m_mobileList ? static_cast<QWidget*>(m_mobileList) : empty;
        if (state.loading && m_mobileLoadingView)
            shownMobile = m_mobileLoadingView;
        m_mobileStack->setCurrentWidget(shownMobile);
        return;
    }
    m_countBadge->setText(m_options.countText(state.total));
    // a list that could not be read has no count: "0" would be a false figure
    m_countBadge->setVisible(!failed);
    const QString icon = failed ? QStringLiteral("cloud_off") : m_options.empty.icon;
    // setState may run often with the same outcome, so the icon is set again only when its name
    // changes.
    if (m_emptyIcon->iconName() != icon)
        m_emptyIcon->setIcon(icon, m_options.accent.isValid() ? m_options.accent
                                                              : AppColors::withOpacity(AppColors::textSecondary, 50), 72);
    m_emptyTitle->setText(failed ? failureTitle : m_options.empty.title);
    m_emptyHint->setText(failed ? state.failure : m_options.empty.hint);
    m_refreshingNote->setVisible(state.refreshing);
    m_refreshingRing->setVisible(state.refreshing);
    // The row stays as long as more pages exist and only the ring comes and goes with reading. The
    // grouped view's row differs: it shows only during a read.
    m_loadingRow->setVisible(state.hasMore);
    m_loadingRing->setVisible(state.reading);
    m_loadingText->setText(m_options.loadingText(state.shown, state.total));
    if (m_groupedLoadingRow) {
        m_groupedLoadingRow->setVisible(state.hasMore && state.reading);
        m_groupedLoadingText->setText(m_loadingText->text());
    }
    for (QPushButton* button : m_actionButtons)
        button->setEnabled(!state.loading || button->property("whileLoading").toBool());
    // The empty state is the default, which also covers a failure. A load with nothing held yet
    // shows the loading panel if there is one, with the heading hidden; otherwise it counts as
    // having rows and goes by mode.
    QWidget* shown = m_emptyState;
    const bool firstLoad = state.loading && state.total == 0 && state.shown == 0;
    m_panelHeading->setVisible(!(firstLoad && m_loadingPanel));
    if (firstLoad && m_loadingPanel) {
        shown = m_loadingPanel;
    } else if (withRows) {
        switch (state.mode) {
        case Mode::table:
            shown = m_tableScroll;
            break;
        case Mode::grid:
            // A mode whose view was not plugged in falls back to the table page.
            shown = m_grid ? static_cast<QWidget*>(m_grid) : m_tableScroll;
            break;
        case Mode::grouped:
            shown = m_groupedScroll ? static_cast<QWidget*>(m_groupedScroll) : m_tableScroll;
            break;
        }
    }
    m_panelStack->setCurrentWidget(shown);
    restyleSwitch();
}

void ListScreenView::restyleSwitch()
{
    if (!m_gridButton)
        return;
    // The switch has two halves for three modes, so grouped lights up the list half.
    const bool list = m_state.mode != Mode::grid;
    for (QToolButton* half : {m_gridButton, m_listButton}) {
        // True for the half that matches the mode. In table mode list is true, so the list button
        // gives true == true and the grid button false == true. In grid mode list is false, and
        // the grid button gives false == false.
        const bool current = (half == m_listButton) == list;
        half->setIcon(AppIcons::icon(half->property("switchIcon").toString(),
                                     current ? AppColors::white : AppColors::textSecondary, 20));
        half->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 7px; background: %1; }")
                                .arg(current ? AppColors::css(AppColors::primary) : QStringLiteral("transparent")));
        half->setProperty("current", current);
    }
}

QString ListScreenView::searchText() const
{
    if (m_searchField)
        return m_searchField->text();
    return m_searchBar ? m_searchBar->text() : QString();
}

// The flag keeps both search handlers from reporting this as a user edit, so no signal follows
// from the change itself. A pause already running is not stopped and would send this new text;
// cancelPendingSearch ends it.
void ListScreenView::setSearchText(const QString& text)
{
    m_settingSearch = true;
    if (m_searchField)
        m_searchField->setText(text);
    if (m_searchBar)
        m_searchBar->setText(text);
    m_settingSearch = false;
}

// For the dropped edit searchEdited has already gone out, but searchChanged will not follow.
void ListScreenView::cancelPendingSearch() { m_debounce->stop(); }

// searchEdited goes out on every edit, searchChanged only once the text settles, or at once when
// the edit is immediate or the debounce is 0 or less.
void ListScreenView::searchEdit(const QString& text, bool immediate)
{
    emit searchEdited(text);
    if (immediate || m_options.searchDebounce.count() <= 0) {
        // Stops the pause left from earlier typing, so typing and then clearing gives one
        // searchChanged, not a second one when the timer fires.
        m_debounce->stop();
        emit searchChanged(text);
    } else {
        m_debounce->start();
    }
}

// The stack that exists tells which layout was built.
QWidget* ListScreenView::shownView() const
{
    if (m_panelStack)
        return m_panelStack->currentWidget();
    return m_mobileStack ? m_mobileStack->currentWidget() : nullptr;
}

// Null means that nothing on view can be paged: a built-in empty page, or a page that is not a
// scroll area, such as the loading panel.
QScrollBar* ListScreenView::scrollBar() const
{
    QWidget* shown = shownView();
    if (!shown || shown == m_emptyState || shown == m_mobileEmpty || shown == m_mobileEmptyBox)
        return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(shown))
        return area->verticalScrollBar();
    return nullptr;
}

// Each scrollable page gets its own watcher, owned by the screen.
void ListScreenView::watchScroll(QAbstractScrollArea* area)
{
    auto* end = new ScrollEndWatch(area, m_options.pagingDistance, this);
    connect(end, &ScrollEndWatch::endReached, this, [this, area] {
        // Pages that are not on view keep their scroll bars and watchers, so an end reported by
        // one of them is ignored here. The position 0 has no effect because atEnd is true.
        if (area->verticalScrollBar() == scrollBar())
            checkEnd(scrollBar(), 0, true);
    });
}

// With pagingDistance at 200 and a maximum of 1000, positions from 800 on ask for more.
// state.reading is not tested, so nearEnd can come again while a page is being read, and the
// receiver has to expect repeats.
void ListScreenView::checkEnd(QScrollBar* bar, int position, bool atEnd)
{
    if (!bar || bar != scrollBar() || !m_state.hasMore || m_state.loading)
        return;
    if (atEnd || position >= bar->maximum() - m_options.pagingDistance)
        emit nearEnd();
}

void ListScreenView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = scrollBar();
    if (!bar) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_End:
        // At the maximum the bar would not move and no scroll change would follow, so the check is
        // made directly. This also covers a list too short to scroll, where value and maximum are
        // both 0.
        if (bar->value() >= bar->maximum())
            checkEnd(bar, bar->value()); // already there: ask again
        else
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    // Other keys return before accept(), so the base class can let them travel on to the parent.
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Hands the ring and the label back through the reference arguments, since the table and the
// grouped view each keep their own pair. The fixed height stops the row from changing size when
// the ring appears.
QWidget* ListScreenView::loadingLine(QWidget*& ring, QLabel*& text, const char* name)
{
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(name));
    row->setFixedHeight(56);
    auto* line = new QHBoxLayout(row);
    line->addStretch(1);
    ring = new CircularProgress(20, AppColors::primary);
    ring->setObjectName(QStringLiteral("listLoadingRing"));
    ring->hide();
    line->addWidget(ring);
    text = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    text->setObjectName(QStringLiteral("listLoadingText"));
    line->addWidget(text);
    line->addStretch(1);
    return row;
}
