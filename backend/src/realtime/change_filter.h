#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace backend {
class SchemaCache;
}

namespace backend::realtime {

// One entry of a join's config.postgres_changes: which changes of which
// table, optionally narrowed by a filter "column=op.value" (eq, neq, lt, lte,
// gt, gte, in.(a,b)).
struct ChangeBinding {
    int id = 0;               // the number the join reply gives it; events name it in "ids"
    QString event;            // "*", INSERT, UPDATE or DELETE
    QString eventAsSent;      // the join reply repeats the client's own spelling
    QString schema;
    QString table;
    QString filter;           // as given ("" for none)
    QString column;
    QString op;
    QStringList values;       // one value, or the list of in.(...)

    // The entry as the join reply lists it.
    QJsonObject toJson() const;
    bool wants(const QString& type) const { return event == QLatin1String("*") || event == type; }
    // Whether a row passes the filter (always, without one).
    bool matches(const QJsonObject& row) const;
};

// Reads one entry; a malformed one gives a reason for the join's error reply.
std::optional<ChangeBinding> parseBinding(const QJsonValue& entry, QString* reason);

// The hosted service's words for changes it cannot follow.
QString subscribeFailure(const ChangeBinding& binding);
// Why the table or filter cannot be followed, or nothing when it can.
std::optional<QString> bindingProblem(const ChangeBinding& binding, const SchemaCache& schema);

} // namespace backend::realtime
