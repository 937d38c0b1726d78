#pragma once

#include "layouts/screen.h"
#include "models/activity_filter.h"
#include "models/manager_activity_item.h"
#include "screens/home/activity_labels.h"
#include "screens/home/activity_table.h"
#include "layouts/view_state_binding.h"
#include "components/list_screen.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <optional>

class ActivityCardModel;
class CustomSearchBar;
class ListScreenView;
class ManagerNotificationService;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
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
    bool isLoading() const { return m_loads.isLoading(); }
    bool hasMore() const { return m_hasMore; }
    int offset() const { return m_offset; }
    const ActivityFilter& currentFilter() const { return m_currentFilter; }
    const std::optional<QString>& selectedCategory() const { return m_selectedCategory; }
    ActivitySort sortBy() const { return m_sortBy; }
    bool sortAscending() const { return m_sortAscending; }
    bool isListView() const { return m_isListView; }
    QString searchText() const;

    // Loading.
    OwnedTask<void> loadActivities();
    OwnedTask<void> loadMoreActivities();
    OwnedTask<void> onRefresh();
    OwnedTask<void> applyFilter(ActivityFilter filter);
    OwnedTask<void> resetFilters();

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
    ListScreenView* listView() const { return m_list; }
    QScrollBar* scrollBar() const;
    ActivityTable::Model* tableModel() const { return m_tableModel; }
    QWidget* loadingRow() const;
    QWidget* emptyState() const;
    QWidget* shownActivitiesView() const;
    QComboBox* categoryBox() const { return m_categoryBox; }
    QComboBox* typeBox() const { return m_typeBox; }
    QComboBox* entityBox() const { return m_entityBox; }
    QComboBox* sortBox() const { return m_sortBox; }
    QToolButton* directionButton() const { return m_directionButton; }
    QLineEdit* searchField() const;
    CustomSearchBar* searchBar() const;
    QToolButton* filterButton() const { return m_filterButton; }
    QLabel* countBadge() const;

    // The saved view state in its keys.
    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void buildDesktop();
    void buildSmallScreen();
    void bindViewState();
    void fillTypeChoices();
    void applySorting();
    void redraw();
    void saveStateToNavigation();
    void restoreStateFromNavigation();
    bool keepsRow(const ManagerActivityItem& item) const;
    void loadFailed(LoadGate::Ticket ticket, const QString& log, const QString& action);
    void startLoad();
    void searchSettled(const QString& text);

    ManagerNotificationService& m_feed;
    Options m_options;

    QList<ManagerActivityItem> m_activities;
    LoadGate m_loads;
    bool m_hasMore = true;
    ActivityFilter m_currentFilter;
    int m_offset = 0;
    bool m_isListView = true;
    std::optional<QString> m_selectedCategory;
    ActivitySort m_sortBy = ActivitySort::date;
    bool m_sortAscending = false;
    bool m_restoring = false;
    ViewStateBinding m_state;

    ListScreenView* m_list = nullptr;
    QComboBox* m_categoryBox = nullptr;
    QComboBox* m_typeBox = nullptr;
    QComboBox* m_entityBox = nullptr;
    QComboBox* m_sortBox = nullptr;
    QToolButton* m_directionButton = nullptr;
    ActivityTable::Model* m_tableModel = nullptr;
    ActivityCardModel* m_gridModel = nullptr;
    // Small screen.
    QToolButton* m_filterButton = nullptr;
    ActivityCardModel* m_cardModel = nullptr;
};
