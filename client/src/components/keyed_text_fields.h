#pragma once

#include "components/form_field.h"
#include "navigation/state_reader.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// A form's text fields kept once under their keys, in their order: the form
// reaches a field by its key (also its object name, by which it is found),
// and its saved view state writes and reads every text in one go.
//
//   m_fields.add("fullName", new FormTextField({.label = "Ad Soyad *"}));
//   state = m_fields.texts();                  // {"fullName": "..."}
//   m_fields.restoreTexts(saved);              // the keys the state holds
class KeyedTextFields {
public:
    FormTextField* add(const QString& key, FormTextField* field)
    {
        field->setObjectName(key);
        m_keys.append(key);
        m_fields.append(field);
        return field;
    }

    // The field under that key; none for a key the form does not have.
    FormTextField* at(const QString& key) const
    {
        const qsizetype i = m_keys.indexOf(key);
        return i < 0 ? nullptr : m_fields.at(i);
    }
    QString text(const QString& key) const { return at(key)->text(); }
    const QList<FormTextField*>& all() const { return m_fields; }

    // Every field's text by its key.
    QVariantMap texts() const
    {
        QVariantMap out;
        for (qsizetype i = 0; i < m_keys.size(); ++i)
            out.insert(m_keys.at(i), m_fields.at(i)->text());
        return out;
    }

    // Each field whose key the saved state holds takes its text; a value that
    // is not a text empties the field, and a field whose key is missing keeps
    // what it has.
    void restoreTexts(const StateReader& saved) const
    {
        for (qsizetype i = 0; i < m_keys.size(); ++i)
            if (saved.values().contains(m_keys.at(i)))
                m_fields.at(i)->setText(saved.text(m_keys.at(i)).value_or(QString()));
    }

private:
    QStringList m_keys;
    QList<FormTextField*> m_fields;
};
