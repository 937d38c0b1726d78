#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// Key-value preferences kept on the device (remembered sessions, onboarding,
// QR session, chat caches). Reads give none for an absent key or a value of
// another kind; writes report whether the value was stored.
class Preferences {
public:
    virtual ~Preferences() = default;

    std::optional<QString> getText(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<QStringList> getTextList(const QString& key) const;

    bool setText(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setTextList(const QString& key, const QStringList& value);

    virtual bool remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;

    // The program's preferences; QSettings in the user's configuration folder
    // unless replaced.
    static Preferences& instance();
    // Before the first use of instance(): services keep the reference.
    static void setInstance(std::shared_ptr<Preferences> preferences);

protected:
    // An invalid QVariant for an absent key.
    virtual QVariant readValue(const QString& key) const = 0;
    virtual bool writeValue(const QString& key, const QVariant& value) = 0;
};

// Preferences in a QSettings file.
class SettingsPreferences : public Preferences {
public:
    // The default file of the application's organisation and name.
    SettingsPreferences();
    // An INI file of its own.
    explicit SettingsPreferences(const QString& filePath);
    ~SettingsPreferences() override;

    bool remove(const QString& key) override;
    bool contains(const QString& key) const override;

protected:
    QVariant readValue(const QString& key) const override;
    bool writeValue(const QString& key, const QVariant& value) override;

private:
    bool flush();

    std::unique_ptr<QSettings> m_settings;
};

// Preferences held in memory, for tests; writes can be made to fail.
class MemoryPreferences : public Preferences {
public:
    bool remove(const QString& key) override;
    bool contains(const QString& key) const override;

    void setFailWrites(bool fail) { m_failWrites = fail; }
    const QHash<QString, QVariant>& values() const { return m_values; }

protected:
    QVariant readValue(const QString& key) const override;
    bool writeValue(const QString& key, const QVariant& value) override;

private:
    QHash<QString, QVariant> m_values;
    bool m_failWrites = false;
};
