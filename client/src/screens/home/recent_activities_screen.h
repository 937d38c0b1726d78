#pragma once

#include "layouts/screen.h"
#include "models/activity_filter.h"
#include "models/manager_activity_item.h"
#include "screens/home/activity_labels.h"
#include "screens/home/activity_table.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <optional>

class ActivityCardModel;
class ActivityCardView;
class CustomSearchBar;
class ManagerNotificationService;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QScrollBar;
class QStackedLayout;
class QTimer;
class QToolButton;

// The full feed of the firm's activities, 20 rows a page as the list is
// scrolled to its end, narrowed by type, entity type, search text and (on the
// small screen) a date range, sorted locally. On the desktop it keeps its
// search, type and entity type in the navigation entry of its route.
class RecentActivitiesScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    struct Options {
        std::chrono::milliseconds searchDebounce{500};
        ClockFn clock = systemClock();
    };

    RecentActivitiesScreen(ManagerNotificationService& feed, const ScreenContext& context, QWidget* parent = nullptr);
    RecentActivitiesScreen(ManagerNotificationService& feed, const ScreenContext& context, Options options,
                           QWidget* parent = nullptr);
    ~RecentActivitiesScreen() override;

    // State.
    const QList<ManagerActivityItem>& activities() const { return m_activities; }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    int offset() const { return m_offset; }
    const ActivityFilter& currentFilter() const { return m_currentFilter; }
    const std::optional<QString>& selectedCategory() const { return m_selectedCategory; }
    ActivitySort sortBy() const { return m_sortBy; }
    bool sortAscending() const { return m_sortAscending; }
    bool isListView() const { return m_isListView; }
    QString searchText() const;

    // Loading.
    QCoro::Task<void> loadActivities();
    QCoro::Task<void> loadMoreActivities();
    QCoro::Task<void> onRefresh();
    QCoro::Task<void> applyFilter(ActivityFilter filter);
    QCoro::Task<void> resetFilters();

    // The controls' handlers.
    void setSearchText(const QString& text);
    void clearSearch();
    void chooseCategory(const std::optional<QString>& category);
    void chooseNotificationType(const std::optional<QString>& type);
    void chooseEntityType(const std::optional<QString>& entityType);
    void chooseSort(ActivitySort sort);
    void toggleSortDirection();
    void setListView(bool listView);
    void showFilterDialog();
    // A tap on an activity of the table or the small-screen list.
    void openNotificationDetail(int index);
    // A tap on a card of the desktop grid.
    void openGridActivity(int index);

    // Views (tests and the screen's own wiring).
    QScrollBar* scrollBar() const;
    ActivityTable::Model* tableModel() const { return m_tableModel; }
    DataTableView* tableView() const { return m_tableView; }
    QWidget* loadingRow() const { return m_loadingRow; }
    ActivityCardView* gridView() const { return m_gridView; }
    ActivityCardView* cardList() const { return m_cardList; }
    QWidget* emptyState() const { return m_emptyState; }
    QWidget* shownActivitiesView() const;
    QComboBox* categoryBox() const { return m_categoryBox; }
    QComboBox* typeBox() const { return m_typeBox; }
    QComboBox* entityBox() const { return m_entityBox; }
    QComboBox* sortBox() const { return m_sortBox; }
    QToolButton* directionButton() const { return m_directionButton; }
    QLineEdit* searchField() const { return m_searchField; }
    CustomSearchBar* searchBar() const { return m_searchBar; }
    QToolButton* filterButton() const { return m_filterButton; }
    QLabel* countBadge() const { return m_countBadge; }

    // The saved view state in its keys.
    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void buildDesktop();
    void buildSmallScreen();
    QWidget* buildDesktopFiltersCard();
    QWidget* buildDesktopActivitiesPanel();
    QWidget* filterBox(const QString& icon, const QString& label, QWidget* control);
    void fillTypeChoices();
    void applySorting();
    void redraw();
    void scrollListener();
    void startSearchTimer();
    void saveStateToNavigation(std::optional<ManagerRoute> forceRoute = std::nullopt);
    void restoreStateFromNavigation();
    bool keepsRow(const ManagerActivityItem& item) const;
    void showLoadFailure(const QString& action);
    void startLoad();

    ManagerNotificationService& m_feed;
    Options m_options;

    QList<ManagerActivityItem> m_activities;
    bool m_isLoading = false;
    bool m_hasMore = true;
    bool m_reloadPending = false;
    ActivityFilter m_currentFilter;
    int m_offset = 0;
    bool m_isListView = true;
    std::optional<QString> m_selectedCategory;
    ActivitySort m_sortBy = ActivitySort::date;
    bool m_sortAscending = false;
    std::optional<double> m_restoredScroll;
    bool m_updatingControls = false;
    bool m_restoring = false;
    QString m_pendingSearch;

    QTimer* m_searchDebounce = nullptr;
    // Desktop.
    QLineEdit* m_searchField = nullptr;
    QAction* m_clearSearch = nullptr;
    QComboBox* m_categoryBox = nullptr;
    QComboBox* m_typeBox = nullptr;
    QComboBox* m_entityBox = nullptr;
    QComboBox* m_sortBox = nullptr;
    QToolButton* m_directionButton = nullptr;
    QToolButton* m_gridButton = nullptr;
    QToolButton* m_listButton = nullptr;
    QWidget* m_filterControls = nullptr;
    QLabel* m_countBadge = nullptr;
    QStackedLayout* m_panelStack = nullptr;
    QScrollArea* m_tableScroll = nullptr;
    ActivityTable::Model* m_tableModel = nullptr;
    DataTableView* m_tableView = nullptr;
    QWidget* m_loadingRow = nullptr;
    QLabel* m_loadingText = nullptr;
    ActivityCardModel* m_gridModel = nullptr;
    ActivityCardView* m_gridView = nullptr;
    QWidget* m_emptyState = nullptr;
    // Small screen.
    CustomSearchBar* m_searchBar = nullptr;
    QToolButton* m_filterButton = nullptr;
    ActivityCardModel* m_cardModel = nullptr;
    ActivityCardView* m_cardList = nullptr;
    QStackedLayout* m_listStack = nullptr;
    QLabel* m_emptyText = nullptr;
};
