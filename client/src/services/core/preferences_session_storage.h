#pragma once

#include "services/core/session_storage.h"

#include <QString>

#include <memory>

class QSettings;

// The session in the device preferences (QSettings of the program, or a given
// file). The file is kept readable by its owner only, since it holds tokens.
class PreferencesSessionStorage : public ISessionStorage {
public:
    PreferencesSessionStorage();
    explicit PreferencesSessionStorage(const QString& filePath);
    ~PreferencesSessionStorage() override;

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    void restrictFile();

    std::unique_ptr<QSettings> m_settings;
};
