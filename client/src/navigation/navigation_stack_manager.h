#pragma once

#include "navigation/navigation_entry.h"

#include <QList>
#include <QObject>

#include <optional>

// The browser-like stack of the manager desktop: every opened screen is one
// entry, back steps along it, and each entry carries the screen's saved view
// state. At most 50 entries; only a sign-out clears it (reset), so the next
// user never meets the previous one's screens or filters. Every change emits
// changed() synchronously, after the change.
class NavigationStackManager : public QObject {
    Q_OBJECT
public:
    static constexpr int maxEntries = 50;

    // The one stack of the program.
    static NavigationStackManager& instance();

    // Tests make their own; the program uses instance().
    explicit NavigationStackManager(QObject* parent = nullptr);

    const QList<NavigationEntry>& entries() const { return m_entries; }
    int currentIndex() const { return m_currentIndex; }
    const NavigationEntry* currentEntry() const;
    bool canGoBack() const { return m_currentIndex > 0; }

    void push(ManagerRoute route, const QVariantMap& state, const QVariantMap& screenData = {},
              const QString& screenType = ScreenTypes::list);
    // The entries from index on give way to one new entry, which becomes the
    // current one (a form's save replacing the form and the detail it came from).
    void replaceFrom(int index, ManagerRoute route, const QVariantMap& state, const QVariantMap& screenData,
                     const QString& screenType);
    bool jumpTo(int index);
    std::optional<NavigationEntry> goBack();
    // Newest entry of the route whose screen type is "list".
    std::optional<int> findLastIndexOfScreenType(ManagerRoute route) const;
    // Newest entry of the route, whatever its screen type.
    std::optional<int> findLastIndexOfRoute(ManagerRoute route) const;
    // Merge: given keys win, other keys stay.
    void updateCurrentState(const QVariantMap& state);
    void updateStateForRoute(ManagerRoute route, const QVariantMap& state);
    // The same for the entry of that id; false when the stack no longer holds it.
    bool updateStateForEntry(const QString& entryId, const QVariantMap& state);
    // The state of the entry of that id, or none when the stack no longer holds it.
    std::optional<QVariantMap> stateOfEntry(const QString& entryId) const;
    QString getStackSummary() const;
    // Every entry goes; the stack starts again with the given one.
    void reset(ManagerRoute route, const QVariantMap& state);

signals:
    void changed();

private:
    void mergeState(int index, const QVariantMap& state);

    QList<NavigationEntry> m_entries;
    int m_currentIndex = -1;
};
