#pragma once

#include <QList>

// A range of a list read from the server in the list's order, with the count
// of every row of the list.
template <typename Row>
struct RowPage {
    QList<Row> rows;
    int total = 0;
};
