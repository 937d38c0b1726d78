#include "services/core/preferences_session_storage.h"

#include <QFile>
#include <QSettings>

PreferencesSessionStorage::PreferencesSessionStorage() : m_settings(std::make_unique<QSettings>()) {}

PreferencesSessionStorage::PreferencesSessionStorage(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

PreferencesSessionStorage::~PreferencesSessionStorage() = default;

std::optional<QString> PreferencesSessionStorage::read(const QString& key)
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void PreferencesSessionStorage::write(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
    restrictFile();
}

void PreferencesSessionStorage::remove(const QString& key)
{
    m_settings->remove(key);
    m_settings->sync();
}

void PreferencesSessionStorage::restrictFile()
{
    QFile::setPermissions(m_settings->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
