#include "services/core/preferences_session_storage.h"

#include "platform/core/preferences.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

PreferencesSessionStorage::PreferencesSessionStorage()
    : PreferencesSessionStorage(std::make_shared<SettingsPreferences>(defaultFilePath()), defaultFilePath())
{
}

PreferencesSessionStorage::PreferencesSessionStorage(std::shared_ptr<Preferences> preferences, QString filePath)
    : m_preferences(std::move(preferences)), m_filePath(std::move(filePath))
{
}

PreferencesSessionStorage::~PreferencesSessionStorage() = default;

QString PreferencesSessionStorage::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("backend_session.ini"));
}

std::optional<QString> PreferencesSessionStorage::read(const QString& key)
{
    return m_preferences->getText(key);
}

void PreferencesSessionStorage::write(const QString& key, const QString& value)
{
    if (!m_filePath.isEmpty() && !QFile::exists(m_filePath)) {
        // create it owner-only before the first token goes in
        QFile file(m_filePath);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    if (!m_filePath.isEmpty())
        QFile::setPermissions(m_filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_preferences->setText(key, value);
}

void PreferencesSessionStorage::remove(const QString& key)
{
    m_preferences->remove(key);
}
