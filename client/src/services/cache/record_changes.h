#pragma once

#include <QFlags>
#include <QObject>

#include <functional>

// What the user just wrote of the records the lists hold (an import, a
// create, a transfer). Announced, the lists' kept copies and the cached reads
// are no longer served, and every list on show that holds such records reads
// again, so what was just added shows without a manual refresh.
class RecordChanges : public QObject {
    Q_OBJECT
public:
    enum Kind {
        buildings = 0x1,
        elevators = 0x2,
        contracts = 0x4,
        customers = 0x8,
        technicians = 0x10,
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    static RecordChanges& instance();
    static void announce(Kinds kinds);
    // `reread` runs, on `context`, whenever records of `kinds` change.
    static void follow(QObject* context, Kinds kinds, std::function<void()> reread);

signals:
    void changed(RecordChanges::Kinds kinds);

private:
    RecordChanges() = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RecordChanges::Kinds)
