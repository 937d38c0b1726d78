#pragma once

#include "navigation/navigation_record.h"
#include "utils/app_exception.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A screen was handed an argument it cannot take: missing, or a record of
// another type than the screen's. The frame shows the message in place of the
// screen and logs it.
class ScreenArgumentError : public AppException {
public:
    using AppException::AppException;
};

// Typed reading of a saved view state or of screen data. Every getter gives
// nothing when the key is missing, null, or holds another kind of value, so a
// screen takes "each key it knows, only when present and not absent".
class StateReader {
public:
    StateReader() = default;
    explicit StateReader(QVariantMap values) : m_values(std::move(values)) {}

    const QVariantMap& values() const { return m_values; }
    bool isEmpty() const { return m_values.isEmpty(); }
    bool has(const QString& key) const { return NavigationRecords::isPresent(m_values.value(key)); }
    QVariant raw(const QString& key) const { return m_values.value(key); }

    std::optional<QString> text(const QString& key) const;
    std::optional<bool> flag(const QString& key) const;
    // Whole numbers; a real number with no fraction counts too.
    std::optional<int> integer(const QString& key) const;
    // Any number.
    std::optional<double> real(const QString& key) const;
    std::optional<QStringList> textList(const QString& key) const;
    std::optional<QVariantMap> map(const QString& key) const;
    // ISO-8601 text or a stored date-time.
    std::optional<QDateTime> dateTime(const QString& key) const;
    // A record put in by RouteProvider's shortcuts.
    template <typename R>
    std::optional<R> record(const QString& key) const
    {
        return NavigationRecords::unwrap<R>(m_values.value(key));
    }
    // The record the screen needs: a ScreenArgumentError naming the key and
    // both types when the value is missing or of another type.
    template <typename R>
    R requireRecord(const QString& key) const
    {
        const QVariant value = m_values.value(key);
        if (auto record = NavigationRecords::unwrap<R>(value))
            return *record;
        throw ScreenArgumentError(QStringLiteral("Ekran argümanı \"%1\" %2 değil (%3)")
                                      .arg(key, QString::fromLatin1(QMetaType::fromType<R>().name()),
                                           value.isValid() ? QString::fromLatin1(value.metaType().name())
                                                           : QStringLiteral("yok")));
    }
    // The id of a text, map or record value (empty when absent).
    QString idOf(const QString& key) const { return NavigationRecords::idOf(m_values.value(key)); }

private:
    QVariantMap m_values;
};
