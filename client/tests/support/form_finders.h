#pragma once

// A form's controls found the way the user finds them, by the names they
// carry: a numbered run of them (one per block, per elevator), what a
// drop-down offers besides its line for no choice, and a shown line's text.

#include "components/form_fields.h"
#include "support/widget_finders.h"

#include <QComboBox>
#include <QList>
#include <QStringList>

namespace test {

// The shown children named pattern.arg(0), pattern.arg(1), ... up to the first one not shown.
template <typename W>
QList<W*> shownRun(QWidget* root, const QString& pattern)
{
    QList<W*> run;
    while (W* next = shownChild<W>(root, pattern.arg(run.size())))
        run.append(next);
    return run;
}

// The texts of the choices a drop-down offers, without its line for none.
inline QStringList offeredChoices(EnumDropdown* dropdown)
{
    QStringList texts;
    const QComboBox* box = dropdown->comboBox();
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).isValid())
            texts.append(box->itemText(i));
    return texts;
}

// The text of the shown label of that object name; empty when none is shown.
inline QString shownText(QWidget* root, const QString& objectName)
{
    const QLabel* label = shownChild<QLabel>(root, objectName);
    return label ? label->text() : QString();
}

} // namespace test
