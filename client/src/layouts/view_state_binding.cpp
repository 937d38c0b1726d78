#include "layouts/view_state_binding.h"

#include "utils/logger.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

using NavigationRecords::isNumber;
using NavigationRecords::isText;

void ViewStateBinding::text(const QString& key, std::function<QString()> get, std::function<void(const QString&)> set)
{
    add({key, [get] { return QVariant(get()); },
         [set](const QVariant& value) {
             if (!isText(value))
                 return false;
             set(value.toString());
             return true;
         }});
}

void ViewStateBinding::text(const QString& key, QString& field)
{
    text(key, [&field] { return field; }, [&field](const QString& value) { field = value; });
}

void ViewStateBinding::optionalText(const QString& key, std::optional<QString>& field)
{
    add({key, [&field] { return field ? QVariant(*field) : QVariant(); },
         [&field](const QVariant& value) {
             if (!isText(value))
                 return false;
             field = value.toString();
             return true;
         }});
}

void ViewStateBinding::flag(const QString& key, bool& field)
{
    add({key, [&field] { return QVariant(field); },
         [&field](const QVariant& value) {
             if (value.metaType().id() != QMetaType::Bool)
                 return false;
             field = value.toBool();
             return true;
         }});
}

void ViewStateBinding::integer(const QString& key, int& field)
{
    add({key, [&field] { return QVariant(field); },
         [&field](const QVariant& value) {
             if (!isNumber(value) || value.toDouble() != std::floor(value.toDouble()))
                 return false;
             field = value.toInt();
             return true;
         }});
}

void ViewStateBinding::optionalInteger(const QString& key, std::optional<int>& field)
{
    add({key, [&field] { return field ? QVariant(*field) : QVariant(); },
         [&field](const QVariant& value) {
             if (!isNumber(value) || value.toDouble() != std::floor(value.toDouble()))
                 return false;
             field = value.toInt();
             return true;
         }});
}

void ViewStateBinding::real(const QString& key, double& field)
{
    add({key, [&field] { return QVariant(field); },
         [&field](const QVariant& value) {
             if (!isNumber(value))
                 return false;
             field = value.toDouble();
             return true;
         }});
}

void ViewStateBinding::flagMap(const QString& key, QVariantMap& field)
{
    add({key, [&field] { return QVariant(field); },
         [&field](const QVariant& value) {
             if (value.metaType().id() != QMetaType::QVariantMap)
                 return false;
             const QVariantMap saved = value.toMap();
             for (const QVariant& flag : saved)
                 if (flag.metaType().id() != QMetaType::Bool)
                     return false;
             field = saved;
             return true;
         }});
}

void ViewStateBinding::lineEdit(const QString& key, QLineEdit* field)
{
    QPointer<QLineEdit> guard(field);
    add({key, [guard] { return QVariant(guard ? guard->text() : QString()); },
         [guard](const QVariant& value) {
             if (!isText(value))
                 return false;
             if (guard)
                 guard->setText(value.toString());
             return true;
         }});
}

void ViewStateBinding::comboData(const QString& key, QComboBox* box)
{
    QPointer<QComboBox> guard(box);
    add({key, [guard] { return guard ? guard->currentData() : QVariant(); },
         [guard](const QVariant& value) {
             if (guard) {
                 const int index = guard->findData(value);
                 if (index >= 0)
                     guard->setCurrentIndex(index);
             }
             return true;
         }});
}

void ViewStateBinding::checked(const QString& key, QAbstractButton* button)
{
    QPointer<QAbstractButton> guard(button);
    add({key, [guard] { return QVariant(guard && guard->isChecked()); },
         [guard](const QVariant& value) {
             if (value.metaType().id() != QMetaType::Bool)
                 return false;
             if (guard)
                 guard->setChecked(value.toBool());
             return true;
         }});
}

void ViewStateBinding::scroll(const QString& key, std::function<QScrollBar*()> bar)
{
    m_scrollKey = key;
    m_scrollBar = std::move(bar);
    add({key,
         [this] {
             QScrollBar* shown = m_scrollBar ? m_scrollBar() : nullptr;
             return QVariant(shown ? double(shown->value()) : 0.0);
         },
         [this](const QVariant& value) {
             if (!isNumber(value))
                 return false;
             m_pendingScroll = value.toDouble();
             return true;
         }});
}

QVariantMap ViewStateBinding::save() const
{
    QVariantMap state;
    for (const Entry& entry : m_entries)
        state.insert(entry.key, entry.write());
    return state;
}

bool ViewStateBinding::restore(const StateReader& state)
{
    for (const Entry& entry : m_entries) {
        if (!state.has(entry.key))
            continue;
        if (!entry.read(state.raw(entry.key))) {
            Logger::warning(QStringLiteral("Görünüm durumu geri yüklenemedi: \"%1\" beklenmeyen türde").arg(entry.key));
            return false;
        }
    }
    return true;
}

QStringList ViewStateBinding::keys() const
{
    QStringList list;
    for (const Entry& entry : m_entries)
        list.append(entry.key);
    return list;
}

void ViewStateBinding::applyScroll()
{
    const std::optional<double> offset = std::exchange(m_pendingScroll, std::nullopt);
    if (!offset || *offset <= 0 || !m_scrollBar)
        return;
    QScrollBar* bar = m_scrollBar();
    if (!bar)
        return;
    const int target = static_cast<int>(*offset);
    bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
    if (bar->maximum() >= target)
        return;
    // The content may still be laid out: follow the range for a moment until it holds the offset.
    auto* follow = new QObject(bar);
    QObject::connect(bar, &QScrollBar::rangeChanged, follow, [bar, target, follow](int, int maximum) {
        bar->setValue(std::min(target, maximum));
        if (maximum >= target)
            follow->deleteLater();
    });
    QTimer::singleShot(1000, follow, [follow] { follow->deleteLater(); });
}
