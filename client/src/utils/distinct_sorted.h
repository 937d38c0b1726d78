#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>

// The texts `of` reads from the rows (a member or a function), each once, in
// sorted order: what a district filter offers.
template <typename Row, typename Of>
QStringList distinctSorted(const QList<Row>& rows, Of of)
{
    QSet<QString> seen;
    QStringList out;
    for (const Row& row : rows) {
        const QString text = std::invoke(of, row);
        if (!seen.contains(text)) {
            seen.insert(text);
            out.append(text);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}
