#pragma once

// A control found the way the user finds it: by the text it shows, its tip,
// or, for a field without a text of its own, its object name. The finders of
// what is shown count only what is visible in the window, as for the user.

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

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

// The child of that type and object name under root, shown or not (a test that
// checks a control is hidden must first know it is there); a missing one fails
// the test.
template <typename W>
W* childNamed(const QObject* root, const QString& objectName)
{
    W* child = root->findChild<W*>(objectName);
    if (!child)
        ADD_FAILURE() << "no child named " << objectName.toStdString();
    return child;
}

// The finders for a screen held by any pointer (raw or owning), so a test
// names a screen's controls once, in a line each.
template <typename W>
W* shown(const auto& screen, const char* name)
{
    return shownChild<W>(&*screen, name);
}

// ... shown or not, and none when it is missing: for a test that checks
// whether it is there or shown.
template <typename W>
W* named(const auto& screen, const char* name)
{
    return (&*screen)->template findChild<W*>(name);
}

} // namespace test
