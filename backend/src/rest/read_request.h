#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace backend::rest {

// One step of a JSON path after a column: "->key" (JSON) or "->>key" (text);
// a key of digits is an array index.
struct JsonStep {
    QString key;
    bool asText = false;
};
using JsonPath = QList<JsonStep>;

// One entry of a select text: a column, "*", count(), or an embedded relation.
struct SelectItem {
    enum class Kind { Column, Star, Count, Embed };
    Kind kind = Kind::Column;
    QString name;     // column, or relation (table, foreign key column or constraint)
    JsonPath path;    // of a column: data->a->>b
    QString alias;    // JSON key when given
    QString cast;     // "::type" of a column
    QString hint;     // "!hint" of an embed
    bool inner = false;
    QList<SelectItem> children;
};

// A filter tree: leaves "column op value", and and/or groups.
struct Condition {
    enum class Kind { Leaf, And, Or };
    Kind kind = Kind::Leaf;
    bool negate = false;
    QString column;
    JsonPath path;
    // eq, neq, gt, gte, lt, lte, like, ilike, match, imatch, in, is, isdistinct, cs, cd, ov,
    // and the text searches fts, plfts, phfts, wfts
    QString op;
    QString config;       // of a text search: fts(turkish)
    QString value;        // for in: unused
    QStringList values;   // for in
    QList<Condition> children;
};

struct OrderTerm {
    QString column;
    JsonPath path;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

// Filters, order and range that apply at one level of the select tree.
struct NodeOptions {
    QList<Condition> filters;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};

struct Preferences {
    enum class Return { Minimal, Representation, HeadersOnly };
    Return returning = Return::Minimal;
    bool returnGiven = false;
    bool countExact = false;
    enum class Resolution { None, MergeDuplicates, IgnoreDuplicates };
    Resolution resolution = Resolution::None;
    bool missingDefault = false;
};

// A parsed table request. Names are as written; the planner checks them.
struct TableRequest {
    QString table;
    QList<SelectItem> select;                 // "*" when no select was given
    QHash<QString, NodeOptions> options;      // key: embed path ("" is the table itself, "a.b" nested)
    Preferences prefer;
    bool singleObject = false;
    bool csv = false;                          // Accept: text/csv
    QStringList onConflict;
    QStringList columns;                       // ?columns= for inserts
};

} // namespace backend::rest
