/*
 * Declares a Qt screen that keeps one customer's maintenance list in memory next to the search
 * text, the date bounds and the loading flags, and exposes that state through read-only accessors.
 * The setters, refreshData and selectDateRange are the public ways to act on it, while redrawing
 * and elevator lookups stay private. Refreshing, fetching and loading an elevator each return an
 * OwnedTask.
 */
#pragma once

#include "layouts/screen.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class AppDialog;
class CardGridView;
class CustomerService;
class IElevatorService;
class ListScreenView;
class QLabel;
template <typename Row>
class RowCardModel;

struct CustomerMaintenanceHistoryDeps {
    // The screen's own facade over the customer records.
    std::shared_ptr<CustomerService> customers;
    // A borrowed pointer: copying these deps shares ownership of the customers facade but not of
    // this service, which has to outlive its users.
    IElevatorService* elevators = nullptr;
    // Empty unless the caller sets it, and calling an empty std::function throws
    // std::bad_function_call.
    std::function<QWidget*(const QString& maintenanceId)> detailPage;
};

// The maintenance history a building manager sees for his own buildings:
// fetched once, newest first, narrowed by a search and a date range in
// memory, refreshed on demand; a card opens the maintenance detail.
class CustomerMaintenanceHistoryScreen : public Screen {
    Q_OBJECT
public:
    CustomerMaintenanceHistoryScreen(QString customerId, CustomerMaintenanceHistoryDeps deps,
                                     const ScreenContext& context, QWidget* parent = nullptr);
    ~CustomerMaintenanceHistoryScreen() override;

    // Newest first, the range and the search applied.
    QList<Maintenance> shownMaintenances() const;
    // This is a reference into the screen, so a caller that needs the list across a later change
    // must copy it.
    const std::optional<QList<Maintenance>>& maintenances() const { return m_maintenances; }
    bool isFetching() const { return m_fetching; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& failure() const { return m_failure; }
    const std::optional<QDate>& startDate() const { return m_startDate; }
    const std::optional<QDate>& endDate() const { return m_endDate; }
    int fetches() const { return m_fetches; }

    void setSearch(const QString& text);
    void setDateRange(std::optional<QDate> start, std::optional<QDate> end);
    OwnedTask<void> refreshData();
    AppDialog* selectDateRange();

    ListScreenView* listView() const { return m_list; }
    CardGridView* cards() const { return m_cards; }
    QWidget* rangeChip() const { return m_chip; }
    const QHash<QString, std::optional<Elevator>>& elevatorCache() const { return m_elevatorCache; }

private:
    OwnedTask<void> fetch();
    void redraw();
    void requestElevator(const QString& id);
    OwnedTask<void> loadElevator(QString id);

    QString m_customerId;
    CustomerMaintenanceHistoryDeps m_deps;
    QString m_searchText;
    std::optional<QDate> m_startDate;
    std::optional<QDate> m_endDate;
    // Nullopt and an empty list are two different states, so test for a value before reading the
    // rows.
    std::optional<QList<Maintenance>> m_maintenances;
    std::optional<QString> m_failure;
    bool m_isLoading = false;
    bool m_fetching = false;
    int m_fetches = 0;
    quint64 m_generation = 0;
    // A key can be present with no elevator as its value, so contains() and has_value() answer
    // different questions here.
    QHash<QString, std::optional<Elevator>> m_elevatorCache;
    QSet<QString> m_asked;

    ListScreenView* m_list = nullptr;
    RowCardModel<Maintenance>* m_model = nullptr;
    CardGridView* m_cards = nullptr;
    QWidget* m_chip = nullptr;
    QLabel* m_chipText = nullptr;
};
