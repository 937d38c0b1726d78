#pragma once

#include "models/row_page.h"
#include "utils/load_gate.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A list on show as a store loads into it: its rows, its loading and
// refreshing flags, its error and the gate that drops superseded loads. The
// kit's list model is one (ListModelTarget, components/list_model.h); the
// store knows no views.
template <typename Row>
class ListTarget {
public:
    virtual ~ListTarget() = default;
    virtual bool hasRows() const = 0;
    virtual int pageSize() const = 0;
    virtual LoadGate& gate() = 0;
    virtual void setLoading(bool loading) = 0;
    virtual void setRefreshing(bool refreshing) = 0;
    virtual void setError(std::optional<QString> error) = 0;
    // The first range of a new list, with the count of every row.
    virtual void setPage(RowPage<Row> page) = 0;
    virtual void changed() = 0;
    // The rows held now, in their order.
    virtual QList<Row> heldRows() const = 0;
    // The rows held and those of a range on its way.
    virtual int readExtent() const = 0;
    // Each held row through `edit` (its place and the count stay).
    virtual void editRows(const std::function<void(Row&)>& edit) = 0;
    // The held rows `drop` picks leave the list, and its count with them.
    virtual void removeRows(const std::function<bool(const Row&)>& drop) = 0;
};
