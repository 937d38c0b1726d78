#include "services/core/session_storage.h"

std::optional<QString> MemorySessionStorage::read(const QString& key)
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void MemorySessionStorage::write(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void MemorySessionStorage::remove(const QString& key)
{
    m_values.remove(key);
}
