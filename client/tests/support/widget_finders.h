#pragma once

// A control found the way the user finds it: by the text it shows, its tip,
// or, for a field without a text of its own, its object name. Only what is
// visible in the window counts, as for the user.

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace test {

// The visible button (push or tool) showing exactly that text under root.
inline QAbstractButton* buttonNamed(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == text && button->isVisibleTo(root->window()))
            return button;
    return nullptr;
}

inline QAbstractButton* buttonWithTip(QWidget* root, const QString& tip)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->toolTip() == tip && button->isVisibleTo(root->window()))
            return button;
    return nullptr;
}

// Whether a visible label under root shows exactly that text.
inline bool showsText(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(root->window()))
            return true;
    return false;
}

// The visible child of that type and object name; nullptr when none is shown.
template <typename W>
W* shownChild(QWidget* root, const QString& objectName)
{
    for (W* child : root->findChildren<W*>(objectName))
        if (child->isVisibleTo(root->window()))
            return child;
    return nullptr;
}

} // namespace test
