/*
 * Declares the screen for a technician's maintenance list, together with the bundle of services
 * and callbacks it is constructed from. The loaded rows sit in one data object, while the search
 * text and three optional filters are held beside it. The shown and the virtual lists are each
 * cached next to a key string, so cache and key belong together and a change to what they depend
 * on has to reach both. Asynchronous work is exposed as owned tasks, and the read-only accessors
 * give callers the loading flags, counters and widgets.
 */
#pragma once

#include "layouts/screen.h"
#include "models/user.h"
#include "screens/maintenance_run/expandable_maintenance_card.h"
#include "screens/maintenance_run/technician_maintenance_list_data.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class CommonFilterDropdown;
class CustomSearchBar;
class IElevatorService;
class IMaintenanceService;
class MaintenanceService;
class PeriodicControlService;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class ServiceLocator;

// The service pointers are plain and start as null, and nothing in the struct deletes them, so the
// services must outlive the screen that receives it. The std::function members start empty, and
// calling an empty one throws std::bad_function_call.
struct MaintenanceSelectionDeps {
    MaintenanceService* maintenances = nullptr;
    IMaintenanceService* rawRows = nullptr; // keeps the nested elevator objects of its answers
    IElevatorService* elevators = nullptr;
    PeriodicControlService* periodic = nullptr;
    std::function<std::optional<User>()> signedInUser;
    std::function<void(const QString& userId)> triggerLocationUpdate;
    // Pages pushed over the list ("MaintenanceDetailScreen", "elevator/ElevatorDetailScreen").
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    ExpandableMaintenanceCardDeps cards;
    std::function<QDateTime()> now; // none: the clock

    static MaintenanceSelectionDeps fromRegistry(ServiceLocator& registry);
};

// The technician's maintenance list of the month: extra visits, stored
// periodic visits and one placeholder per elevator still to be done, under a
// search field and three filters, with the month's figures on top.
class MaintenanceSelectionScreen : public Screen {
    Q_OBJECT
public:
    // In seconds: 300 is five minutes. The qint64 type matches what QDateTime::secsTo returns, so
    // the two compare without a conversion.
    static constexpr qint64 reuseSeconds = 300;

    explicit MaintenanceSelectionScreen(MaintenanceSelectionDeps deps, const ScreenContext& context = ScreenContext::page(),
                                        QWidget* parent = nullptr);
    ~MaintenanceSelectionScreen() override;

    OwnedTask<void> loadData();
    OwnedTask<void> loadMorePeriodicMaintenances();
    // The entry is passed by value, so a coroutine body keeps its own copy across suspensions even
    // if the list it came from is replaced meanwhile.
    OwnedTask<void> selectMaintenance(Maintenance entry);

    // The list as shown, memoised on filters, search and list sizes.
    const QList<Maintenance>& filteredMaintenances();
    // The filters are optionals, so having no filter stays distinct from filtering on an empty
    // string.
    void setStatusFilter(std::optional<QString> value);
    void setDistrictFilter(std::optional<QString> value);
    void setLabelFilter(std::optional<LabelColor> value);
    // As the debounced search does: completes the details, then applies.
    OwnedTask<void> applySearch(QString query);

    // This is a reference to the live member, not a snapshot: its contents change with the next
    // load.
    const TechnicianMaintenanceListData& data() const { return m_data; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    int fullLoads() const { return m_fullLoads; }
    int changeEvents() const { return m_changeEvents; }
    QString rateText() const;
    QStringList districtChoices() const;

    // Views (tests).
    CustomSearchBar* searchBar() const { return m_search; }
    // The list is copied but the cards are not, so a pointer kept from here can dangle once its
    // card is deleted.
    QList<ExpandableMaintenanceCard*> cards() const { return m_cards; }
    QWidget* emptyView() const { return m_emptyView; }
    QLabel* emptyTitle() const { return m_emptyTitle; }

protected:
    void onFirstFrame() override;

private:
    OwnedTask<void> fetchBuildingNames(QList<Maintenance> entries);
    OwnedTask<void> ensureSearchDataLoaded();
    OwnedTask<void> handleChange(QString technicianId, QList<Maintenance> eventRows);
    void setupSubscription(const QString& technicianId, const QList<Maintenance>& periodicList);
    void cancelSubscription();
    QList<Maintenance> periodicForFilter();
    const QList<Maintenance>& allVirtual();
    bool matches(const Maintenance& m, const QString& q) const;
    void dropMemo();
    void redraw();
    void rebuildList();
    QWidget* buildSummaryCard();
    QDateTime now() const;
    void onScroll();

    MaintenanceSelectionDeps m_deps;
    TechnicianMaintenanceListData m_data;
    // True from construction, so the screen already reports loading before any load has begun.
    bool m_isLoading = true;
    bool m_isLoadingMore = false;
    std::optional<QDateTime> m_lastLoadTime;
    int m_fullLoads = 0;
    int m_changeEvents = 0;
    quint64 m_subscription = 0;
    // Shared ownership lets a holder of an earlier list keep it alive after this member has moved
    // on to another one.
    std::shared_ptr<QList<Maintenance>> m_subscribedList; // the load's periodic list with its pages

    QString m_searchQuery;
    std::optional<QString> m_selectedStatus;
    std::optional<QString> m_selectedDistrict;
    std::optional<LabelColor> m_selectedLabel;
    // An empty optional means not computed yet, which differs from a computed result that has no
    // entries.
    std::optional<QList<Maintenance>> m_filteredCache;
    QString m_filteredKey;
    std::optional<QList<Maintenance>> m_virtualCache;
    QString m_virtualKey;

    CustomSearchBar* m_search = nullptr;
    QTimer* m_searchDebounce = nullptr;
    CommonFilterDropdown* m_districtBox = nullptr;
    CommonFilterDropdown* m_statusBox = nullptr;
    CommonFilterDropdown* m_labelBox = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_emptyView = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptySubtitle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QWidget* m_moreRow = nullptr;
    QList<ExpandableMaintenanceCard*> m_cards;
    QString m_shownKey;
};
