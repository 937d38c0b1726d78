#pragma once

#include "navigation/state_reader.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QScrollBar;

// The saved view state of a screen, declared once: each key with the field or
// control it belongs to. save() builds the map of every key in declaration
// order; restore() reads a saved map back:
//   - a key that is absent or null leaves its field as it is;
//   - a key of the wrong type (text where a flag belongs) stops the restore:
//     keys before it keep their restored values, the rest stay untouched;
//   - an enumeration saved by a name that is not one of its values restores
//     the enumeration's default.
// A scroll position is remembered and applied by applyScroll() once the
// content exists (the screen's onFirstFrame), clamped to the scroll range.
//
//   m_state.text("searchQuery", [this] { return m_query; }, [this](QString q) { m_query = q; });
//   m_state.optionalText("selectedDistrict", m_district);            // a field bound by reference
//   m_state.enumeration<ElevatorSort>("sortBy", m_sortBy, sortNames(), ElevatorSort::name);
//   m_state.lineEdit("searchQuery", m_searchField);                   // a control
//   m_state.scroll("scrollOffset", [this] { return view->scrollBar(); });
//   ...
//   QVariantMap viewState() const override { return m_state.save(); }
//   constructor: m_state.restore(restoredViewState());
class ViewStateBinding {
public:
    // How one key is written and read back; `read` returns false on a value
    // of the wrong type.
    struct Entry {
        QString key;
        std::function<QVariant()> write;
        std::function<bool(const QVariant& value)> read;
    };

    void add(Entry entry) { m_entries.append(std::move(entry)); }

    void text(const QString& key, std::function<QString()> get, std::function<void(const QString&)> set);
    void text(const QString& key, QString& field);
    void optionalText(const QString& key, std::optional<QString>& field);
    void flag(const QString& key, bool& field);
    void integer(const QString& key, int& field);
    void optionalInteger(const QString& key, std::optional<int>& field);
    void real(const QString& key, double& field);
    // A map of text to flags (column visibility); every saved value must be a flag.
    void flagMap(const QString& key, QVariantMap& field);

    // Saved by its name; `names` lists every value with its name.
    template <typename E>
    void enumeration(const QString& key, E& field, QList<std::pair<E, QString>> names, E fallback)
    {
        add({key,
             [&field, names] {
                 for (const auto& [value, name] : names)
                     if (value == field)
                         return QVariant(name);
                 return QVariant();
             },
             [&field, names, fallback](const QVariant& value) {
                 if (value.metaType().id() != QMetaType::QString)
                     return false;
                 field = fallback;
                 for (const auto& [candidate, name] : names)
                     if (name == value.toString()) {
                         field = candidate;
                         break;
                     }
                 return true;
             }});
    }

    // Controls: the text of a field, the item data of a drop-down (an item
    // with that data is chosen; none: the drop-down stays), a check state.
    void lineEdit(const QString& key, QLineEdit* field);
    void comboData(const QString& key, QComboBox* box);
    void checked(const QString& key, QAbstractButton* button);
    // The vertical scroll position of whichever view `bar` gives at the time.
    void scroll(const QString& key, std::function<QScrollBar*()> bar);

    QVariantMap save() const;
    // True when every present key was read; false when a key of the wrong type stopped it.
    bool restore(const StateReader& state);
    bool restore(const QVariantMap& state) { return restore(StateReader(state)); }
    QStringList keys() const;

    // The restored scroll position, applied to the bar of the time; clamped.
    // Nothing when none was restored, it was not above 0, or no view is shown.
    void applyScroll();
    std::optional<double> pendingScroll() const { return m_pendingScroll; }

private:
    QList<Entry> m_entries;
    QString m_scrollKey;
    std::function<QScrollBar*()> m_scrollBar;
    std::optional<double> m_pendingScroll;
};
