#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Where the backend client keeps the signed-in session between runs.
class ISessionStorage {
public:
    virtual ~ISessionStorage() = default;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// Keeps nothing beyond the process (a client that does not persist sessions).
class MemorySessionStorage : public ISessionStorage {
public:
    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    QHash<QString, QString> m_values;
};
