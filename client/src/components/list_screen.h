#pragma once

#include "components/data_table.h"
#include "utils/load_gate.h"

#include <QColor>

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class CardGridView;
class IconView;
class PullToRefresh;
class CustomSearchBar;
class GroupedTableView;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class QAbstractScrollArea;
class QScrollArea;
class QScrollBar;
class QStackedLayout;
class QTimer;
class QToolButton;
class QVBoxLayout;

// A labelled control of the desktop filter card: an icon and a caption above
// the control (a drop-down, a row of a drop-down and a direction button, ...).
struct ListFilterControl {
    QString icon;
    QString caption;
    QWidget* control = nullptr;
};

// A button of the filter card's header (exports): disabled while a load runs
// when `whileLoading` is false.
struct ListAction {
    QString text;
    QString icon;
    std::function<void()> run;
    bool whileLoading = false;
};

// The scaffold every list screen stands on. On the desktop: a filter card
// (title, table / card switch, export buttons, refresh, "Filtreleri Temizle",
// a search field with debounce, the labelled filter controls in one row above
// `wideAbove` pixels and in rows of `narrowColumns` below) over a results
// panel (icon, title, tools, count badge) that shows the table (inside a page
// scroll, with the loading row), the card grid, the grouped table or the empty
// state. On the small screen: a filter header (search above a row of
// drop-downs) over a lazily built card list, or the empty text.
//
// The scaffold holds no rows: the screen keeps its data, filters and sort, and
// tells the scaffold what to show with setState(). See components/SCREEN_KIT.md.
class ListScreenView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { table, grid, grouped };

    struct Empty {
        QString icon = QStringLiteral("inbox");
        QString title;
        QString hint;
    };

    struct Options {
        bool desktop = true;
        // Filter card.
        QString filterTitle = QStringLiteral("Filtreler ve Arama");
        QString searchHint;
        std::chrono::milliseconds searchDebounce{500};
        bool withViewSwitch = true;
        bool withRefresh = true;
        // The refresh button in the results panel's heading (after its tools)
        // instead of the filter card's.
        bool refreshInPanel = false;
        bool withReset = true;
        QList<ListAction> actions;
        int wideAbove = 1000;
        int narrowColumns = 2;
        // Results panel.
        QString icon;
        QString title;
        // The panel's icon, count badge and empty-state icon in this colour
        // (invalid: the brand colour, the empty icon grey).
        QColor accent;
        // The badge of the panel from the filtered count ("12 Asansör").
        std::function<QString(int count)> countText;
        // The loading row from the shown and the full count; default "n / total yüklendi".
        std::function<QString(int shown, int total)> loadingText;
        // Desktop: while the first load runs with nothing to show, the whole
        // results panel is this centred grey text (empty: the panel as is).
        QString loadingPanelText;
        Empty empty;
        // Scrolled to within this distance of the end: nearEnd(). 0: only at the very end.
        int pagingDistance = DataTableView::pagingDistance;
        // Small screen.
        QString mobileSearchHint;
        int mobileHeaderHeight = 130;
        // The empty text of the small-screen list, by whether a filter is applied.
        QString mobileEmpty;
        QString mobileEmptyFiltered;
        // An icon above the small-screen empty text, and a hint line below it
        // shown while a filter is applied.
        QString mobileEmptyIcon;
        int mobileEmptyIconSize = 64;
        QString mobileEmptyHint;
    };

    // What the panel shows now.
    struct State {
        int shown = 0;     // rows built
        int total = 0;     // rows passing the filters
        bool loading = false;
        // Rows remain past the shown view's end: reaching it asks for them
        // (nearEnd), and the table ends in the loading row.
        bool hasMore = false;
        // The next rows are being read: the loading row's ring turns (under
        // the grouped table the row shows only then).
        bool reading = false;
        bool refreshing = false; // "Veriler güncelleniyor..." beside the badge
        bool filtered = false;   // a filter is applied (small-screen empty text)
        Mode mode = Mode::table;
        // The last load failed: with no rows to show, its sentence stands in
        // place of the empty text and no count is given.
        QString failure;
    };
    // The title over a failed load's sentence.
    static inline const QString failureTitle = QStringLiteral("Liste okunamadı");

    explicit ListScreenView(Options options, QWidget* parent = nullptr);
    ~ListScreenView() override;

    const Options& options() const { return m_options; }
    bool isDesktop() const { return m_options.desktop; }

    // Desktop parts.
    void setFilters(const QList<ListFilterControl>& filters);
    // A table inside the page scroll; the table takes its content's height.
    void setTable(DataTableView* table);
    void setGrid(CardGridView* grid);
    void setGrouped(GroupedTableView* grouped);
    // A tool button of the panel heading, before the count badge.
    void addPanelTool(QWidget* tool);
    // A flat 36 px tool button for addPanelTool (grouping, column choice).
    static QToolButton* panelToolButton(const QString& name, const QString& tip);
    // Opens the column choice over `parent`; each toggle reaches onChanged
    // while the parent lives. Deleted once closed.
    static ColumnChooserDialog* openColumnChooser(QWidget* parent, const QList<TableColumn>& columns,
                                                  const QVariantMap& visibility,
                                                  std::function<void(const QVariantMap&)> onChanged);
    // A card above the filter card (a screen's summary figures), in the
    // page's margins and with the cards' shadow.
    void addTopCard(QWidget* card);
    // Small-screen parts.
    void setMobileFilters(const QList<QWidget*>& dropdowns);
    void setMobileList(CardGridView* list);
    // A tool at the right of the small-screen search bar (a filter button).
    void addMobileSearchTool(QWidget* tool);
    // A row under the small-screen search bar (a chip of the chosen dates).
    void addMobileHeaderRow(QWidget* row);
    // The small-screen views of the loading and the empty list in place of
    // the empty text (the loading view shows while State::loading).
    void setMobileLoadingView(QWidget* view);
    // Centred grey lines, one under the other: a loading view's text.
    static QWidget* loadingNote(const QStringList& lines);
    void setMobileEmptyView(QWidget* view);
    // Small screen: pulling the list, or the empty or loading view in its
    // place, down from its top runs `start`. The indicator turns while
    // `busy` holds (by default: while State::loading or refreshing is set).
    PullToRefresh* setMobilePullToRefresh(std::function<void()> start, std::function<bool()> busy = {});
    PullToRefresh* mobilePullToRefresh() const { return m_mobilePull; }

    void setState(const State& state);
    const State& state() const { return m_state; }

    // The search text; setSearchText fills the field without reporting it.
    QString searchText() const;
    void setSearchText(const QString& text);
    // Stops a pending debounce (reset, clear).
    void cancelPendingSearch();

    // Views (screens and tests).
    QLineEdit* searchField() const { return m_searchField; }
    CustomSearchBar* searchBar() const { return m_searchBar; }
    QWidget* filterCard() const { return m_filterCard; }
    bool filtersWide() const { return m_wide; }
    QList<QPushButton*> actionButtons() const { return m_actionButtons; }
    QToolButton* gridButton() const { return m_gridButton; }
    QToolButton* listButton() const { return m_listButton; }
    QWidget* refreshButton() const { return m_refreshButton; }
    QPushButton* resetButton() const { return m_resetButton; }
    QLabel* countBadge() const { return m_countBadge; }
    QLabel* refreshingNote() const { return m_refreshingNote; }
    QWidget* loadingRow() const { return m_loadingRow; }
    QLabel* loadingText() const { return m_loadingText; }
    QWidget* loadingRing() const { return m_loadingRing; }
    // The loading row under the grouped table (shown while rows are read).
    QWidget* groupedLoadingRow() const { return m_groupedLoadingRow; }
    QWidget* emptyState() const { return m_emptyState; }
    QLabel* mobileEmptyText() const { return m_mobileEmpty; }
    QLabel* mobileEmptyIcon() const { return m_mobileEmptyIcon; }
    QLabel* mobileEmptyHint() const { return m_mobileEmptyHint; }
    QScrollArea* tableScroll() const { return m_tableScroll; }
    DataTableView* table() const { return m_table; }
    CardGridView* grid() const { return m_grid; }
    GroupedTableView* grouped() const { return m_grouped; }
    CardGridView* mobileList() const { return m_mobileList; }
    // The view shown in the panel (or the small-screen stack).
    QWidget* shownView() const;
    // The scroll bar of the shown rows; none while the empty state shows.
    QScrollBar* scrollBar() const;

signals:
    // The search text after the debounce (at once with a debounce of 0).
    void searchChanged(const QString& text);
    // Every edit of the search text, before the debounce.
    void searchEdited(const QString& text);
    void refreshRequested();
    void resetRequested();
    void modeRequested(ListScreenView::Mode mode);
    // The user brought the shown view to its end while rows remain (a move
    // within pagingDistance of it, or a wheel or End at it): the next rows.
    void nearEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Home, End, Page Up and Page Down move the shown view (its own views
    // take no focus); End at the end asks for the next rows again.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildDesktop();
    void buildMobile();
    void placeFilters();
    // The end of a view scrolled by `area` (components/scroll_end.h), while it is the shown one.
    void watchScroll(QAbstractScrollArea* area);
    // nearEnd when `bar`, moved to `position`, is at its end (or `atEnd` says it is).
    void checkEnd(QScrollBar* bar, int position, bool atEnd = false);
    static QWidget* loadingLine(QWidget*& ring, QLabel*& text, const char* name);
    void searchEdit(const QString& text, bool immediate);
    void restyleSwitch();

    Options m_options;
    State m_state;
    QTimer* m_debounce = nullptr;
    bool m_settingSearch = false;
    bool m_clearing = false;
    // Desktop.
    QVBoxLayout* m_desktopColumn = nullptr;
    QList<QWidget*> m_topCards;
    QWidget* m_filterCard = nullptr;
    QWidget* m_resultsPanel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QAction* m_clearSearch = nullptr;
    QWidget* m_filterHost = nullptr;
    QGridLayout* m_filterGrid = nullptr;
    QList<QWidget*> m_filterBoxes;
    bool m_wide = true;
    QList<QPushButton*> m_actionButtons;
    QToolButton* m_gridButton = nullptr;
    QToolButton* m_listButton = nullptr;
    QWidget* m_refreshButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QLayout* m_toolRow = nullptr;
    QLabel* m_countBadge = nullptr;
    QLabel* m_refreshingNote = nullptr;
    QWidget* m_refreshingRing = nullptr;
    QStackedLayout* m_panelStack = nullptr;
    QScrollArea* m_tableScroll = nullptr;
    QVBoxLayout* m_tableColumn = nullptr;
    DataTableView* m_table = nullptr;
    QWidget* m_loadingRow = nullptr;
    QWidget* m_loadingRing = nullptr;
    QWidget* m_groupedLoadingRow = nullptr;
    QWidget* m_groupedLoadingRing = nullptr;
    QLabel* m_groupedLoadingText = nullptr;
    QWidget* m_panelHeading = nullptr;
    QWidget* m_loadingPanel = nullptr;
    QLabel* m_loadingText = nullptr;
    CardGridView* m_grid = nullptr;
    QScrollArea* m_groupedScroll = nullptr;
    GroupedTableView* m_grouped = nullptr;
    QWidget* m_emptyState = nullptr;
    IconView* m_emptyIcon = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    // Small screen.
    QVBoxLayout* m_mobileColumn = nullptr;
    CustomSearchBar* m_searchBar = nullptr;
    QWidget* m_mobileHeader = nullptr;
    QHBoxLayout* m_mobileSearchRow = nullptr;
    QWidget* m_mobileFilterRow = nullptr;
    QStackedLayout* m_mobileStack = nullptr;
    PullToRefresh* m_mobilePull = nullptr;
    CardGridView* m_mobileList = nullptr;
    QLabel* m_mobileEmpty = nullptr;
    QWidget* m_mobileEmptyBox = nullptr;
    QLabel* m_mobileEmptyIcon = nullptr;
    QLabel* m_mobileEmptyHint = nullptr;
    QVBoxLayout* m_mobileStripColumn = nullptr;
    QWidget* m_mobileLoadingView = nullptr;
    QWidget* m_mobileEmptyView = nullptr;
};
