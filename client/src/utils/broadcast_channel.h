#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A broadcast channel: each value, error or the end reaches the listeners of
// that moment only; nothing is kept for a later listener. A listener is dropped
// when it is cancelled or when its context object is destroyed, so a screen
// that goes away stops receiving without unsubscribing by hand.
template <typename T>
class BroadcastChannel {
public:
    using ValueFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(const QString&)>;
    using DoneFn = std::function<void()>;

    BroadcastChannel() = default;
    BroadcastChannel(const BroadcastChannel&) = delete;
    BroadcastChannel& operator=(const BroadcastChannel&) = delete;

    // Runs right after a listener arrives while there was none (the first
    // listener, or the first after all had gone).
    void setOnListen(std::function<void()> handler) { m_onListen = std::move(handler); }

    // Returns an id for cancel(). On a closed channel the listener only hears
    // the end, at once, and 0 is returned.
    quint64 listen(QObject* context, ValueFn onValue, ErrorFn onError = {}, DoneFn onDone = {})
    {
        if (m_closed) {
            if (onDone)
                onDone();
            return 0;
        }
        const bool first = !hasListeners();
        auto entry = std::make_shared<Entry>();
        entry->id = ++m_nextId;
        entry->context = context;
        entry->bound = context != nullptr;
        entry->onValue = std::move(onValue);
        entry->onError = std::move(onError);
        entry->onDone = std::move(onDone);
        m_entries.push_back(entry);
        if (first && m_onListen)
            m_onListen();
        return entry->id;
    }

    void cancel(quint64 id)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                m_entries.erase(it);
                return;
            }
        }
    }

    bool hasListeners()
    {
        prune();
        return !m_entries.empty();
    }
    int listenerCount()
    {
        prune();
        return int(m_entries.size());
    }
    bool isClosed() const { return m_closed; }

    void add(const T& value)
    {
        if (m_closed)
            return;
        for (const auto& entry : snapshot())
            if (entry->live() && entry->onValue)
                entry->onValue(value);
    }

    void addError(const QString& error)
    {
        if (m_closed)
            return;
        for (const auto& entry : snapshot())
            if (entry->live() && entry->onError)
                entry->onError(error);
    }

    // Ends every listener's stream; values added later are dropped.
    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        const auto entries = snapshot();
        m_entries.clear();
        for (const auto& entry : entries) {
            if (entry->live() && entry->onDone) {
                entry->active = false;
                entry->onDone();
            }
        }
    }

private:
    struct Entry {
        quint64 id = 0;
        QPointer<QObject> context;
        bool bound = false;
        bool active = true;
        ValueFn onValue;
        ErrorFn onError;
        DoneFn onDone;

        bool live() const { return active && (!bound || context); }
    };

    void prune()
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if ((*it)->bound && !(*it)->context) {
                (*it)->active = false;
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Listeners added or cancelled by a listener take effect with the next delivery.
    std::vector<std::shared_ptr<Entry>> snapshot()
    {
        prune();
        return m_entries;
    }

    std::vector<std::shared_ptr<Entry>> m_entries;
    std::function<void()> m_onListen;
    quint64 m_nextId = 0;
    bool m_closed = false;
};
