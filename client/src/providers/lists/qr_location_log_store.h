#pragma once

#include "models/qr_location_event.h"
#include "models/user.h"
#include "providers/lists/list_store.h"

#include <QDate>
#include <QJsonObject>
#include <QList>

#include <optional>

class BackendClient;

// What the managers' QR location log is narrowed by; the backend applies it.
struct QrLocationLogFilters {
    static constexpr double kDefaultThresholdKm = 1.0;

    std::optional<QDate> start;
    std::optional<QDate> end;
    std::optional<QString> technician;
    double thresholdKm = kDefaultThresholdKm;

    // How many are set (0 to 3), as the small-screen badge shows.
    int activeCount() const;
    // The events request's data (the days in the firm's zone, the threshold in metres).
    QJsonObject requestData() const;
};

// The log's events, a range of a page at a time, and the period's figures
// the backend counts over every scan of the filters; the technicians the
// filter offers. A first range starts afresh under the filters it is given,
// and the next ranges keep to them; an answer to older filters is dropped.
class QrLocationLogStore : public ListStore {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    explicit QrLocationLogStore(BackendClient& client, QObject* parent = nullptr);

    // The first range of the events under `filters`.
    OwnedTask<void> loadFirst(QrLocationLogFilters filters);
    // The next range, when fewer than the period's scans are held.
    OwnedTask<void> loadMore();
    // The technicians of the filter (none when they cannot be read).
    OwnedTask<void> loadUsers();

    bool isLoadingMore() const { return m_loadingMore; }
    const QList<QRLocationEvent>& events() const { return m_events; }
    // The period's scans on the backend (all of them, not only those held), and the valid ones.
    int total() const { return m_total; }
    int validCount() const { return m_validCount; }
    const QList<User>& technicians() const { return m_technicians; }

signals:
    // The held events changed (a first range, or one more at their end).
    void eventsChanged();

private:
    // the events request for the range from `offset`
    QJsonObject rangeRequest(int offset) const;
    // One range's reply read: its events, and the period's figures into the store.
    QList<QRLocationEvent> readRange(const QJsonObject& answer, int offset);

    BackendClient& m_client;
    QrLocationLogFilters m_filters;
    bool m_loadingMore = false;
    QList<QRLocationEvent> m_events;
    int m_total = 0;
    int m_validCount = 0;
    QList<User> m_technicians;
    int m_loads = 0;
};
