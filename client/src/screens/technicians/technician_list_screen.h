#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/technician.h"
#include "providers/lists/technician_list_rules.h"
#include "screens/technicians/technician_screen_deps.h"
#include "providers/lists/technician_list_store.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

#include <optional>

class AppDialog;
class ProgressDialog;
class QDialog;

// The managers' list of all technicians with four figures of the current
// month (due, completed, left out, buildings: the store's, kept for every
// list under the list cache rule); search, status filter, sort, the table (plain or
// grouped by status) with its column choice, the card grid, the small-screen
// list and the exports.
class TechnicianListScreen : public Screen, public ListScreenHandles<Technician> {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    TechnicianListScreen(TechnicianScreenDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~TechnicianListScreen() override;

    // The class-wide figures and load times.
    static void clearScreenCache();
    static void ageScreenCache(int seconds);
    static const TechnicianListRules::Statistics& statistics() { return TechnicianListStore::statistics(); }

    QList<Technician> filteredTechnicians() const;
    const TechnicianListRules::Filters& filters() const { return m_filters; }
    bool isStatisticsLoading() const { return statistics().loading; }
    bool isBusy() const { return m_store->isLoading(); }
    // The rows and the figures are the store's.
    TechnicianListStore& store() const { return *m_store; }

    void setSearch(const QString& text);
    void chooseStatus(TechnicianStatusFilter status);
    void chooseSort(TechnicianSort sort);
    void toggleSortDirection();
    void openTechnician(const Technician& technician);
    void addTechnician();
    QDialog* showColumnVisibilityDialog();
    AppDialog* showFilterDialog();

    OwnedTask<void> exportToExcel();
    OwnedTask<void> exportToPdf();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    QDateTime now() const;
    void declareList();
    QList<ListColumn<Technician>> listColumns() const;
    OwnedTask<void> exportList(bool excel);
    void saveState();
    void showTechnicians();
    void buildDesktop();
    void buildSmallScreen();

    TechnicianScreenDeps m_deps;
    TechnicianListRules::Filters m_filters;
    TechnicianListStore* m_store = nullptr;

    // The list: its declared values and its views (the rows are the provider's).
    ListValue<QString>* m_search = nullptr;
    ListValue<TechnicianStatusFilter>* m_status = nullptr;
    ListValue<TechnicianSort>* m_sort = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
};
