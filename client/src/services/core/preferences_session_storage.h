#pragma once

#include "services/core/session_storage.h"

#include <QString>

#include <memory>

class Preferences;

// The signed-in session in device preferences. By default a preferences file
// of its own in the program's configuration folder, kept readable by its owner
// only, since it holds the refresh token.
class PreferencesSessionStorage : public ISessionStorage {
public:
    PreferencesSessionStorage();
    // The given preferences; filePath, when given, is the file kept owner-only.
    explicit PreferencesSessionStorage(std::shared_ptr<Preferences> preferences, QString filePath = {});
    ~PreferencesSessionStorage() override;

    static QString defaultFilePath();

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    std::shared_ptr<Preferences> m_preferences;
    QString m_filePath;
};
