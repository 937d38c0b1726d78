#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>

namespace backend {

// Makes chosen edge-function actions fail, so tests can drive the program's
// fallback paths. Empty (off) unless a test fills it; not reachable over HTTP.
class FaultInjection {
public:
    struct Fault {
        QString message;
        int status = 500;
        std::chrono::milliseconds delay{0};  // the answer waits this long
        bool fails = true;                   // false: answered normally after the delay
    };

    // action "*" fails every action of the function. With a delay the failure
    // comes only after it: a function that hangs and never does its work.
    void failAction(const QString& function, const QString& action, QString message = QStringLiteral("Injected failure"),
                    int status = 500, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // The action answers as usual, but only after delay (a slow or hanging function).
    void delayAction(const QString& function, const QString& action, std::chrono::milliseconds delay);
    void clear(const QString& function, const QString& action);
    void clearAll();
    std::optional<Fault> faultFor(const QString& function, const QString& action) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, Fault> m_faults;  // key "function/action"
};

} // namespace backend
