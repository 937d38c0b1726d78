#pragma once

// The copy of a list's last load that every screen of the list shares for the
// program's life. The one rule of the lists the program keeps: the next screen
// shows the copy at once; the copy is served while it is younger than its
// limit (30 minutes unless the list says otherwise); a refresh takes its stamp
// away, so that the copy stays on show until the reload replaces it.
//
//   static ListSnapshot<ElevatorListData>& copy() { static ListSnapshot<ElevatorListData> s; return s; }
//   if (copy().isFresh(now)) ...;          // served
//   copy().keep(data, now);                // a load's answer
//   copy().unstamp();                      // "Yenile"

#include <QDateTime>

#include <chrono>
#include <optional>
#include <utility>

class ListSnapshots {
public:
    static constexpr std::chrono::seconds kLimit{1800};

    // Every list's copy gone (a new firm's database in a test).
    static void forgetAll();
    // No list's copy served any more; each stays on show until its reload.
    static void unstampAll();

    ListSnapshots(const ListSnapshots&) = delete;
    ListSnapshots& operator=(const ListSnapshots&) = delete;

    const std::optional<QDateTime>& time() const { return m_time; }
    // Stamped less than the limit before `now`.
    bool isFresh(const QDateTime& now) const { return m_time && m_time->secsTo(now) < m_limit.count(); }
    std::chrono::seconds limit() const { return m_limit; }
    // No longer served; the copy stays for the next screen to show.
    void unstamp() { m_time.reset(); }
    void stamp(const QDateTime& now) { m_time = now; }
    // As if stamped `seconds` earlier (tests).
    void age(int seconds)
    {
        if (m_time)
            m_time = m_time->addSecs(-seconds);
    }
    virtual void forget() = 0;

protected:
    explicit ListSnapshots(std::chrono::seconds limit);
    virtual ~ListSnapshots();
    std::optional<QDateTime> m_time;

private:
    std::chrono::seconds m_limit;
};

template <typename T>
class ListSnapshot final : public ListSnapshots {
public:
    explicit ListSnapshot(std::chrono::seconds limit = kLimit) : ListSnapshots(limit) {}

    bool has() const { return m_data.has_value(); }
    const T& data() const { return *m_data; }
    T& data() { return *m_data; }
    const std::optional<T>& held() const { return m_data; }
    // The copy of a load, stamped `now`.
    void keep(T data, const QDateTime& now)
    {
        m_data = std::move(data);
        m_time = now;
    }
    void forget() override
    {
        m_data.reset();
        m_time.reset();
    }

private:
    std::optional<T> m_data;
};
