/*
 * Turns typed reads and writes into two untyped operations, readValue and writeValue, which each
 * store implements. The getters fetch a QVariant and accept it only when its type fits; the
 * setters pass their value straight on. The QSettings store spreads a list over sub-keys and syncs
 * after each change, so the returned bool reflects the file, while the memory store keeps the
 * variants as they are. One slot for the whole process holds the store in use, and it is filled on
 * first demand.
 */
#include "platform/core/preferences.h"

#include <QSettings>

namespace {

std::shared_ptr<Preferences>& preferencesInstanceSlot()
{
    static std::shared_ptr<Preferences> slot;
    return slot;
}

bool preferencesIsList(const QVariant& value)
{
    return value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList;
}

} // namespace

std::optional<QString> Preferences::getText(const QString& key) const
{
    const QVariant value = readValue(key);
    // QVariant turns a list of exactly one text into that text, so without the list check such a
    // list would pass for a plain text here.
    if (!value.isValid() || preferencesIsList(value))
        return std::nullopt;
    return value.toString();
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    const QVariant value = readValue(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // A settings file gives back the text it wrote.
    if (value.typeId() == QMetaType::QString) {
        if (value.toString() == QLatin1String("true"))
            return true;
        if (value.toString() == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    const QVariant value = readValue(key);
    // The number may come back as an integer or, once read from a file, as text: "12" gives 12,
    // while "12.5" or "abc" gives none.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> Preferences::getTextList(const QString& key) const
{
    const QVariant value = readValue(key);
    if (preferencesIsList(value))
        return value.toStringList();
    return std::nullopt;
}

bool Preferences::setText(const QString& key, const QString& value)
{
    return writeValue(key, value);
}

bool Preferences::setBool(const QString& key, bool value)
{
    return writeValue(key, value);
}

bool Preferences::setInt(const QString& key, qint64 value)
{
    return writeValue(key, value);
}

bool Preferences::setTextList(const QString& key, const QStringList& value)
{
    return writeValue(key, value);
}

Preferences& Preferences::instance()
{
    auto& slot = preferencesInstanceSlot();
    // An empty slot is filled with the QSettings store, so setting a null instance makes the next
    // call build a new one.
    if (!slot)
        slot = std::make_shared<SettingsPreferences>();
    return *slot;
}

void Preferences::setInstance(std::shared_ptr<Preferences> preferences)
{
    // The slot gives up its share of the former store, which is destroyed if nobody else holds it;
    // references taken from instance() earlier do not keep it alive.
    preferencesInstanceSlot() = std::move(preferences);
}

// A settings file writes a list of one text as that text and an empty list as
// an invalid value; lists are therefore kept as settings arrays (key/size,
// key/1/value, ...).
namespace {
const QString preferencesItemKey = QStringLiteral("value");
}

SettingsPreferences::SettingsPreferences() : m_settings(std::make_unique<QSettings>()) {}

SettingsPreferences::SettingsPreferences(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
SettingsPreferences::~SettingsPreferences() = default;

QVariant SettingsPreferences::readValue(const QString& key) const
{
    // The size entry marks a list. It exists even for an empty one (size 0), which therefore reads
    // as an empty list and not as an absent key.
    if (m_settings->contains(key + QStringLiteral("/size"))) {
        QStringList items;
        const int size = m_settings->beginReadArray(key);
        for (int i = 0; i < size; ++i) {
            m_settings->setArrayIndex(i);
            items.append(m_settings->value(preferencesItemKey).toString());
        }
        m_settings->endArray();
        return items;
    }
    return m_settings->value(key);
}

bool SettingsPreferences::writeValue(const QString& key, const QVariant& value)
{
    // Removes the plain value and the sub-keys of an earlier list. Otherwise a text written over a
    // list would leave key/size behind and readValue would still return the list, and a list cut
    // from three items to one would leave entries 2 and 3.
    m_settings->remove(key);
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList items = value.toStringList();
        m_settings->beginWriteArray(key, int(items.size()));
        for (int i = 0; i < items.size(); ++i) {
            m_settings->setArrayIndex(i);
            m_settings->setValue(preferencesItemKey, items.at(i));
        }
        m_settings->endArray();
    } else {
        m_settings->setValue(key, value);
    }
    return flush();
}

bool SettingsPreferences::remove(const QString& key)
{
    m_settings->remove(key);
    return flush();
}

bool SettingsPreferences::contains(const QString& key) const
{
    return m_settings->contains(key) || m_settings->contains(key + QStringLiteral("/size"));
}

bool SettingsPreferences::flush()
{
    // QSettings delays its writing; the sync forces it now, so that status() can report a failed
    // write to the caller.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QVariant MemoryPreferences::readValue(const QString& key) const
{
    return m_values.value(key);
}

bool MemoryPreferences::writeValue(const QString& key, const QVariant& value)
{
    // A refused write leaves the earlier value in place, so a read after the failure still gives
    // the old one.
    if (m_failWrites)
        return false;
    m_values.insert(key, value);
    return true;
}

bool MemoryPreferences::remove(const QString& key)
{
    if (m_failWrites)
        return false;
    m_values.remove(key);
    return true;
}

bool MemoryPreferences::contains(const QString& key) const
{
    return m_values.contains(key);
}
