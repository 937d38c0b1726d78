/*
 * Loads the customers, shows them and keeps a copy that outlives the store. start shows that copy
 * and follows the change stream; load fetches, or for a fresh copy puts a silent fetch on the
 * event loop. Both ways end in setCustomers, then keepCopy, then hydrateCustomerJoins, which fills
 * in missing buildings and passes through the first two again. Because the list may be left while
 * a coroutine waits, inView is asked anew after the waits, before rows are touched.
 */
#include "providers/lists/customer_list_store.h"

#include "models/building.h"
#include "providers/lists/customer_list_rules.h"
#include "services/customer_service.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

// One copy for the whole program, made on first use. Every store shares it, which is how a newly
// opened list has rows before its first fetch.
ListSnapshot<QList<Customer>>& CustomerListStore::copy()
{
    static ListSnapshot<QList<Customer>> instance;
    return instance;
}

CustomerListStore::CustomerListStore(Deps deps, QObject* parent) : ListStore(parent), m_deps(std::move(deps))
{
    // The service needs all three parts. Without one of them m_service stays null: start then
    // shows just the copy, and load and hydrateCustomerJoins return early. The members are read
    // here because the parameter has been moved from.
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = std::make_unique<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);
}

// Defined here, where CustomerService is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
CustomerListStore::~CustomerListStore() = default;

QDateTime CustomerListStore::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

void CustomerListStore::setCustomers(QList<Customer> customers)
{
    // The districts first: the redraw fills the district drop-down from them.
    m_districts = CustomerListRules::districtsOf(customers);
    m_customers = std::move(customers);
    emit changed();
}

void CustomerListStore::keepCopy()
{
    // A list of customers is never replaced by an empty one.
    if (m_customers.isEmpty() && copy().has() && !copy().data().isEmpty())
        return;
    copy().keep(m_customers, now());
}

void CustomerListStore::start()
{
    if (copy().has()) {
        setCustomers(copy().data());
        setLoading(false);
        m_showingCachedData = true;
    }
    if (!m_service)
        return;
    // The stream may call back late, so the store is held by a QPointer, which turns null when the
    // store is destroyed.
    QPointer<CustomerListStore> self(this);
    m_service->customerStream().listen(this, [self](const QList<Customer>& list) {
        if (!self || !self->inView())
            return;
        self->setCustomers(list);
        self->keepCopy();
        // The rows are shown and copied first, so the list does not wait for the buildings;
        // hydration then draws it a second time.
        QCoro::connect(self->hydrateCustomerJoins(list), self.data(), [] {});
    });
}

void CustomerListStore::scheduleSilentRefresh()
{
    if (m_silentRefreshScheduled)
        return;
    m_silentRefreshScheduled = true;
    QPointer<CustomerListStore> self(this);
    // A delay of 0 runs the load from the event loop, after the load that asked for it has
    // returned. The flag stays up until the new load ends, so calls in between do not pile up.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // The force flag is needed: without it load would find the copy still fresh, schedule
        // another silent refresh and never reach the backend.
        QCoro::connect(self->load(false, true, true), self.data(), [self] {
            if (self)
                self->m_silentRefreshScheduled = false;
        });
    });
}

OwnedTask<void> CustomerListStore::refresh()
{
    copy().unstamp();
    co_await load(true, true, false);
}

OwnedTask<void> CustomerListStore::load(bool allowRetry, bool forceRefresh, bool silent)
{
    const bool cacheHolds = copy().has() && !copy().data().isEmpty();
    if (!forceRefresh && copy().isFresh(now())) {
        if (m_customers.isEmpty() && cacheHolds) {
            setCustomers(copy().data());
            setLoading(false);
        }
        scheduleSilentRefresh();
        co_return;
    }
    // Comes after the branch for a fresh copy, so a store without a service can still show that
    // copy.
    if (!inView() || !m_service)
        co_return;
    setRefreshing(true);
    // The loading state is meant for an empty list; rows already on show stay visible while the
    // fetch runs.
    if (!silent)
        setLoading(m_customers.isEmpty());
    try {
        // A forced load (the silent refresh, "Yenile") reaches the backend past the facade's copy.
        if (forceRefresh)
            m_service->clearAllCustomerCache();
        QList<Customer> fetched = co_await m_service->getCustomers();
        if (fetched.isEmpty() && allowRetry) {
            Logger::warning(QStringLiteral("CustomerListScreen: Empty response, clearing caches and retrying..."));
            m_service->clearAllCustomerCache();
            try {
                fetched = co_await m_service->getCustomers();
            } catch (...) {
                // A failed retry is only logged. fetched is still the empty first answer, so the
                // code below decides between the copy and an empty list, not the outer catch.
                Logger::error(QStringLiteral("CustomerListScreen: Retry after cache clear failed"), std::current_exception());
            }
        }
        m_showingCachedData = false;
        // Asked again and not taken from cacheHolds, because the shared copy may have changed
        // while the fetch was waiting.
        const bool keepCached = fetched.isEmpty() && copy().has() && !copy().data().isEmpty();
        if (inView()) {
            if (keepCached)
                Logger::warning(QStringLiteral("CustomerListScreen: Empty response, keeping cached customers"));
            setCustomers(keepCached ? copy().data() : fetched);
            if (!silent)
                setLoading(false);
        }
        if (!keepCached) {
            if (!inView()) {
                // Closed during the fetch: the copy for the next opening is still written.
                copy().keep(fetched, now());
            } else {
                // Needs setCustomers to have run above, since keepCopy stores m_customers and not
                // fetched.
                keepCopy();
                QCoro::connect(hydrateCustomerJoins(fetched), this, [] {});
            }
        }
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        if (inView()) {
            // Without usable rows in the copy the error goes to the user through failed, even for
            // a silent load. With them the rows are shown and the error is only logged.
            if (!copy().has() || copy().data().isEmpty()) {
                emit failed(QStringLiteral("Hata: ") + error);
                if (!silent)
                    setLoading(false);
            } else {
                Logger::warning(QStringLiteral("CustomerListScreen: Error loading customers, using cached data: ") + error);
                setCustomers(copy().data());
                if (!silent)
                    setLoading(false);
            }
            emit changed();
        }
    }
    if (inView())
        setRefreshing(false);
}

// The list is taken by value on purpose: the coroutine keeps its own copy across the waits, where
// a reference could outlive the caller's list.
OwnedTask<void> CustomerListStore::hydrateCustomerJoins(QList<Customer> customers)
{
    // One run at a time; a call during a run returns at once and is not queued.
    if (m_isHydrating || !m_service)
        co_return;
    QList<Customer> missing;
    for (const Customer& c : std::as_const(customers))
        if (c.buildings.isEmpty())
            missing.append(c);
    if (missing.isEmpty())
        co_return;
    m_isHydrating = true;
    QList<Customer> completed;
    QList<Customer> oneByOne;
    constexpr qsizetype kAtOnce = 2000;
    // 4,500 customers without buildings go out as 2,000, 2,000 and 500. A part that fails is
    // logged and skipped, and the next one is still asked.
    for (qsizetype start = 0; start < missing.size(); start += kAtOnce) {
        const QList<Customer> part = missing.mid(start, kAtOnce);
        QStringList ids;
        for (const Customer& c : part)
            ids.append(c.id);
        std::optional<QHash<QString, QList<Building>>> found;
        QString failure;
        try {
            found = co_await m_service->getBuildingsOfCustomers(ids);
        } catch (...) {
            failure = Logger::errorText(std::current_exception());
        }
        if (!failure.isEmpty()) {
            for (const Customer& c : part)
                Logger::warning(
                    QStringLiteral("CustomerListScreen: Failed to hydrate buildings for %1: %2").arg(c.id, failure));
            continue;
        }
        // No value means the backend cannot answer for many at once, so the part is put aside for
        // single requests. An empty hash is a real answer: no buildings.
        if (!found) {
            oneByOne.append(part);
            continue;
        }
        for (const Customer& c : part) {
            const QList<Building> buildings = found->value(c.id);
            if (!buildings.isEmpty()) {
                Customer copy = c;
                copy.buildings = buildings;
                completed.append(copy);
            }
        }
    }
    for (const Customer& c : std::as_const(oneByOne)) {
        try {
            const QList<Building> buildings = co_await m_service->getCustomerBuildings(c.id);
            if (!buildings.isEmpty()) {
                Customer copy = c;
                copy.buildings = buildings;
                completed.append(copy);
            }
        } catch (...) {
            Logger::warning(QStringLiteral("CustomerListScreen: Failed to hydrate buildings for %1: %2")
                                .arg(c.id, Logger::errorText(std::current_exception())));
        }
    }
    // Each request above has its own try, so a failed one does not leave the flag up and block
    // later runs.
    m_isHydrating = false;
    if (completed.isEmpty() || !inView())
        co_return;
    // Starts from the rows on show now, not from the parameter: the stream may have set a newer
    // list during the waits, and its other rows have to stay.
    QList<Customer> updated = m_customers;
    for (const Customer& done : std::as_const(completed)) {
        auto it = std::find_if(updated.begin(), updated.end(), [&done](const Customer& c) { return c.id == done.id; });
        if (it != updated.end())
            *it = done;
        else
            updated.append(done);
    }
    setCustomers(updated);
    keepCopy();
}
