#pragma once

// A control found by its object name whether it is shown or not: a test that
// checks a line or a chip is hidden must first know it is there.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace test {

// The child of that type and object name under root; a missing one fails the test.
template <typename W>
W* childNamed(const QObject* root, const QString& objectName)
{
    W* child = root->findChild<W*>(objectName);
    if (!child)
        ADD_FAILURE() << "no child named " << objectName.toStdString();
    return child;
}

} // namespace test
