#pragma once

// The navigation entry a desktop screen opened in. A screen that opens newer
// entries of its own route (a detail) reads and writes its view state there,
// not in whichever entry of the route is newest by then.
//
//   m_ownEntry = OwnEntry(this);                          // in the constructor
//   if (const auto saved = m_ownEntry.state()) m_model->restore(*saved);
//   m_ownEntry.save(m_model->save(), true, QStringLiteral("XScreen"));

#include <QString>
#include <QVariantMap>

#include <optional>

class Screen;

class OwnEntry {
public:
    OwnEntry() = default;
    // The entry current now (desktop screens with routes; else none).
    explicit OwnEntry(const Screen* screen);

    const std::optional<QString>& id() const { return m_id; }
    // The entry's saved state; none kept: the current entry's. None off the desktop.
    std::optional<QVariantMap> state() const;
    // `state` into the entry; none kept: into the current one when
    // `orCurrent`. A failure is logged as "<who>: Error saving state".
    void save(const QVariantMap& state, bool orCurrent, const QString& who) const;

private:
    const Screen* m_screen = nullptr;
    std::optional<QString> m_id;
};
