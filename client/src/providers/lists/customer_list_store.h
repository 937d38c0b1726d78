#pragma once

#include "models/customer.h"
#include "services/cache/list_snapshot.h"
#include "providers/lists/list_store.h"
#include "utils/clock.h"

#include <QStringList>

#include <functional>
#include <memory>

class CustomerService;
class DataCacheService;
class EdgeFunctionService;
class ICustomerService;

// The customer list's rows: every customer, the buildings of those that came
// without them, and the change stream. A copy is kept for the next list (a
// list of customers is never replaced by an empty one); a fresh copy is shown
// and fetched again once, silently; an empty answer is asked again once past
// the facade's copy.
class CustomerListStore : public ListStore {
    Q_OBJECT
public:
    struct Deps {
        ICustomerService* customers = nullptr;
        EdgeFunctionService* functions = nullptr;
        DataCacheService* cache = nullptr;
        ClockFn clock;
        // Whether the list is still on show: a load answering after it was left only writes the copy.
        std::function<bool()> inView;
    };

    explicit CustomerListStore(Deps deps, QObject* parent = nullptr);
    ~CustomerListStore() override;

    static ListSnapshot<QList<Customer>>& copy();

    const QList<Customer>& customers() const { return m_customers; }
    const QStringList& districts() const { return m_districts; }
    bool isShowingCachedData() const { return m_showingCachedData; }
    bool isHydrating() const { return m_isHydrating; }

    // The copy on show, when there is one, and the change stream followed.
    void start();
    OwnedTask<void> load(bool allowRetry = true, bool forceRefresh = false, bool silent = false);
    OwnedTask<void> refresh();
    // Every customer of `customers` without buildings gets them: in one
    // request per 2,000 customers, or one after the other where the backend
    // answers only for one customer at a time.
    OwnedTask<void> hydrateCustomerJoins(QList<Customer> customers);

private:
    QDateTime now() const;
    bool inView() const { return !m_deps.inView || m_deps.inView(); }
    void keepCopy() override;
    void setCustomers(QList<Customer> customers);
    void scheduleSilentRefresh();

    Deps m_deps;
    std::unique_ptr<CustomerService> m_service;
    QList<Customer> m_customers;
    QStringList m_districts;
    bool m_silentRefreshScheduled = false;
    bool m_isHydrating = false;
    bool m_showingCachedData = false;
};
