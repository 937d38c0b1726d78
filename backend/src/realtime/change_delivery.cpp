/*
 * Works out which subscribers may see a database change and builds the JSON texts for them.
 * prepare looks up the table's catalogue facts and decides how the row is checked. deliverChanges
 * gathers the checks of all callers, runs them under those callers' identities and notes in seen
 * the row each may read; deliveriesOf then matches these rows against the bindings and writes the
 * texts. Targets with the same role and claims count as one caller and share checks and texts. A
 * caller without a row in seen gets nothing.
 */
#include "realtime/change_delivery.h"

#include "db/caller_session.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <mutex>
#include <optional>

namespace backend::realtime {

namespace {

// One row rule that governs reading, which means a rule for SELECT or for all commands.
struct ReadPolicy {
    bool permissive = true;
    QString qual;         // empty: none given
    QStringList roles;    // "public" for every role
};

// What the catalogue says about reading the table, read once per change.
struct TableAccess {
    QByteArray qualifiedName;  // "schema"."table", quoted
    QByteArray alias;          // the table's own name, quoted
    bool rowSecurity = false;
    QList<ReadPolicy> policies;
    QJsonArray columns;        // [{name, type}]
    QStringList primaryKey;
    QByteArray readSource;     // where its rows are read from: its reader in logic, else the table
    QSet<QByteArray> readers;  // the database roles that may read the table at all
};

std::optional<TableAccess> readTableAccess(PgConnection& db, const QString& schema, const QString& table)
{
    // The code below reads the six result columns by position: row security, columns, rules,
    // primary key, whether a reader exists, and the roles with a read grant. A reader is a
    // function in logic without arguments that returns a set of the row type of the public table
    // with the same name. The key columns come in index order, and role number 0 in a rule stands
    // for everyone.
    static const QByteArray sql =
        "SELECT c.relrowsecurity, "
        "  (SELECT coalesce(json_agg(json_build_object('name', a.attname, 'type', t.typname) ORDER BY a.attnum), '[]') "
        "     FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "     WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped)::text, "
        "  (SELECT coalesce(json_agg(json_build_object('permissive', p.polpermissive, "
        "          'qual', pg_get_expr(p.polqual, p.polrelid), "
        "          'roles', (SELECT json_agg(CASE WHEN r = 0 THEN 'public' ELSE pg_get_userbyid(r)::text END) "
        "                    FROM unnest(p.polroles) r))), '[]') "
        "     FROM pg_policy p WHERE p.polrelid = c.oid AND p.polcmd IN ('r', '*'))::text, "
        "  (SELECT coalesce(json_agg(a.attname ORDER BY array_position(i.indkey::int2[], a.attnum)), '[]') "
        "     FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
        "     WHERE i.indrelid = c.oid AND i.indisprimary)::text, "
        "  EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace pn ON pn.oid = p.pronamespace "
        "     WHERE pn.nspname = 'logic' AND n.nspname = 'public' AND p.proname = c.relname AND p.proretset "
        "       AND p.pronargs = 0 AND p.prorettype = c.reltype), "
        "  (SELECT coalesce(json_agg(r.rolname), '[]') FROM pg_roles r "
        "     WHERE r.rolname IN ('anon', 'authenticated', 'service_role') "
        "       AND has_table_privilege(r.oid, c.oid, 'SELECT'))::text "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')";
    const PgResult r = db.exec(sql, {schema.toUtf8(), table.toUtf8()});
    // Views and unknown names give no row, as only ordinary and partitioned tables match; nothing
    // of their changes is delivered.
    if (r.rows() != 1)
        return std::nullopt;
    TableAccess access;
    access.qualifiedName = quoteIdentifier(schema) + "." + quoteIdentifier(table);
    access.alias = quoteIdentifier(table);
    // With a reader, public.items is read from logic."items"(), otherwise from "public"."items".
    access.readSource = r.value(0, 4) == "t" ? "logic." + quoteIdentifier(table) + "()" : access.qualifiedName;
    access.rowSecurity = r.value(0, 0) == "t";
    access.columns = QJsonDocument::fromJson(r.value(0, 1)).array();
    for (const QJsonValue& p : QJsonDocument::fromJson(r.value(0, 2)).array()) {
        ReadPolicy policy;
        policy.permissive = p["permissive"].toBool();
        policy.qual = p["qual"].toString();
        for (const QJsonValue& role : p["roles"].toArray())
            policy.roles.append(role.toString());
        access.policies.append(policy);
    }
    for (const QJsonValue& column : QJsonDocument::fromJson(r.value(0, 3)).array())
        access.primaryKey.append(column.toString());
    for (const QJsonValue& role : QJsonDocument::fromJson(r.value(0, 5)).array())
        access.readers.insert(role.toString().toUtf8());
    return access;
}

// The row rules of the table for one database role, as one condition on a
// row of the table's type: the permissive rules or'ed, the restrictive and'ed.
QByteArray readCondition(const TableAccess& access, const QByteArray& role)
{
    // Without row security each row passes this condition; the table grant is checked separately,
    // in readCheck.
    if (!access.rowSecurity)
        return "true";
    QList<QByteArray> permissive, restrictive;
    for (const ReadPolicy& p : access.policies) {
        // Rules for other roles are left out altogether. Membership of one role in another is not
        // followed here: the role's own name or "public" has to be listed.
        if (!p.roles.contains(QLatin1String("public")) && !p.roles.contains(QString::fromLatin1(role)))
            continue;
        // a rule without a condition lets no row through here
        const QByteArray condition = p.qual.isEmpty() ? QByteArray("false") : "(" + p.qual.toUtf8() + ")";
        (p.permissive ? permissive : restrictive).append(condition);
    }
    // Restrictive rules only narrow what permissive ones let through, so without a permissive rule
    // no row is readable, as in PostgreSQL itself.
    if (permissive.isEmpty())
        return "false";
    // Permissive rules a and b with a restrictive rule c give "((a) OR (b)) AND (c)". The outer
    // brackets are needed because AND binds tighter than OR.
    QByteArray out = "(" + permissive.join(" OR ") + ")";
    for (const QByteArray& r : restrictive)
        out += " AND " + r;
    return out;
}

// Whether the caller may read the row as it stood in the change: one row
// with true or false. The conditions come from the catalogue (the
// migrations' own rules), never from a request.
PgStatement readCheck(const TableAccess& access, const QJsonObject& row, const Identity& caller)
{
    // Tests the row's values from the change, not the stored row, so it also works for a row that
    // is already deleted. The alias is the table's own name, so that rules which write
    // table.column still resolve. current_user must be the caller's role, so the statement has to
    // run through runAsCallers.
    return {"SELECT has_table_privilege(current_user, $2::regclass, 'SELECT') AND EXISTS (SELECT 1 FROM "
            "jsonb_populate_record(NULL::" + access.qualifiedName + ", $1::jsonb) AS " + access.alias +
                " WHERE " + readCondition(access, caller.databaseRole()) + ")",
            {QJsonDocument(row).toJson(QJsonDocument::Compact), access.qualifiedName}};
}

// The current row with that key as the caller sees it: no row when they may not.
PgStatement readBack(const TableAccess& access, const QJsonObject& key)
{
    // A key of columns a and b is compared as a pair, (t.a, t.b) = (SELECT k.a, k.b ...).
    // jsonb_populate_record gives the JSON values the column types first. The primary key must not
    // be empty, or the statement would not parse; prepare sees to that.
    QList<QByteArray> columns;
    for (const QString& column : access.primaryKey)
        columns.append(access.alias + "." + quoteIdentifier(column));
    QList<QByteArray> keyColumns;
    for (const QString& column : access.primaryKey)
        keyColumns.append("k." + quoteIdentifier(column));
    return {"SELECT to_jsonb(" + access.alias + ")::text FROM " + access.readSource + " AS " + access.alias +
                " WHERE (" + columns.join(", ") + ") = (SELECT " + keyColumns.join(", ") +
                " FROM jsonb_populate_record(NULL::" + access.qualifiedName + ", $1::jsonb) AS k)",
            {QJsonDocument(key).toJson(QJsonDocument::Compact)}};
}

} // namespace

// Can be shared by several connections, as the mutex guards the map and is not held during a
// catalogue query. A table that was not found is remembered too, as an entry without access.
class TableAccessCache {
public:
    // The table's catalogue facts, read again after a second or when the schema was reloaded.
    std::optional<TableAccess> get(PgConnection& db, const QString& schema, const QString& table)
    {
        const QString key = schema + QLatin1Char('.') + table;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Time and generation are taken before the query. If the schema is reloaded while the
        // query runs, the entry carries the old generation and the next call reads again.
        const quint64 generation = PgConnection::preparedGenerationNow();
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_entries.constFind(key);
            // An entry read at 5000 ms serves up to and including 6000 ms, and less long if the
            // generation changes.
            if (it != m_entries.cend() && now - it->readAtMs <= 1000 && it->generation == generation)
                return it->access;
        }
        // read outside the lock: the other connections go on with their checks meanwhile
        Entry entry{readTableAccess(db, schema, table), now, generation};
        std::lock_guard lock(m_mutex);
        // Two connections may have read the same table at once. The read that began later stays in
        // the map; the other result still goes to its own caller.
        const auto it = m_entries.constFind(key);
        if (it == m_entries.cend() || it->readAtMs <= entry.readAtMs)
            m_entries.insert(key, entry);
        return entry.access;
    }

private:
    struct Entry {
        std::optional<TableAccess> access;
        qint64 readAtMs = 0;
        quint64 generation = 0;
    };
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;  // by "schema.table"
};

std::shared_ptr<TableAccessCache> newTableAccessCache() { return std::make_shared<TableAccessCache>(); }

namespace {

QJsonObject keyOf(const QJsonObject& row, const QStringList& primaryKey)
{
    QJsonObject key;
    // A column the row lacks is left out of the key, since inserting an undefined value into a
    // QJsonObject adds nothing.
    for (const QString& column : primaryKey)
        key.insert(column, row.value(column));
    return key;
}

// Identifies a reader by role and claims text. Claims are compared as text, so the same claims
// written differently count as two callers and are checked twice.
QByteArray callerKey(const Identity& identity)
{
    return identity.databaseRole() + ' ' + identity.claimsJson;
}

} // namespace

// Keeps all targets of one caller in the same group, so that each caller's checks still run once
// when the groups are worked on apart.
QList<QList<ChangeTarget>> splitByCaller(const QList<ChangeTarget>& targets, int parts)
{
    constexpr int kFewestCallers = 4;
    QHash<QByteArray, int> groupOf;
    QList<QByteArray> callers;
    for (const ChangeTarget& target : targets) {
        const QByteArray who = callerKey(target.identity);
        if (!groupOf.contains(who)) {
            groupOf.insert(who, 0);
            callers.append(who);
        }
    }
    // Rounds up to one group per four callers, but at most parts: 10 callers give (10 + 3) / 4 = 3
    // groups, or 2 when parts is 2. A parts of zero or less counts as 1.
    const int groups =
        std::clamp(int((callers.size() + kFewestCallers - 1) / kFewestCallers), 1, std::max(1, parts));
    // Callers are dealt out in turn, so 10 callers in 3 groups make 4, 3 and 3. Groups are even in
    // callers, not in targets.
    for (qsizetype i = 0; i < callers.size(); ++i)
        groupOf[callers[i]] = int(i % groups);
    QList<QList<ChangeTarget>> out(groups);
    for (const ChangeTarget& target : targets)
        out[groupOf.value(callerKey(target.identity))].append(target);
    // Only an empty target list leaves an empty group behind; the result is then an empty list.
    out.removeIf([](const QList<ChangeTarget>& group) { return group.isEmpty(); });
    return out;
}

namespace {

// One change on its way through the checks.
struct PendingChange {
    // Points into the list given to deliverChanges, which has to outlive this struct.
    const QJsonObject* change = nullptr;
    QString schema, table, type;
    std::optional<TableAccess> access;  // none: nothing of it is delivered
    // Chooses the kind of check: true fetches the current row by key, false tests the row the
    // change carries.
    bool readsBack = false;
    QJsonObject changed;  // the row as the change carries it
    QJsonObject key;
    // per caller: the row they may see (read back for rows sent by key), or none
    QHash<QByteArray, std::optional<QJsonObject>> seen;
};

void prepare(PgConnection& db, TableAccessCache& cache, PendingChange& pending)
{
    const QJsonObject& change = *pending.change;
    pending.schema = change.value("schema").toString();
    pending.table = change.value("table").toString();
    pending.type = change.value("type").toString();
    const bool deleted = pending.type == QLatin1String("DELETE");
    try {
        pending.access = cache.get(db, pending.schema, pending.table);
    } catch (const std::exception& e) {
        // A failed statement leaves an open transaction unusable, so it is reset before the next
        // change uses the connection.
        db.resetTransaction();
        qWarning("realtime: a change of %s.%s was not delivered: %s", qPrintable(pending.schema),
                 qPrintable(pending.table), e.what());
        pending.access.reset();
        return;
    }
    if (!pending.access)
        return;
    const TableAccess& access = *pending.access;
    // A deleted row can no longer be fetched, so a DELETE goes by its old_record even when it
    // carries a key.
    const bool byKey = change.contains("key") && !deleted;
    // Without a primary key the row cannot be found again, so nothing of this change is delivered.
    if (byKey && access.primaryKey.isEmpty()) {
        pending.access.reset();
        return;
    }
    pending.changed = deleted ? change.value("old_record").toObject() : change.value("record").toObject();
    // a table with a reader is read back through it, so its hidden columns stay hidden
    const bool viaReader = access.readSource != access.qualifiedName && !deleted && !access.primaryKey.isEmpty();
    pending.readsBack = byKey || viaReader;
    // For a table with a reader, an INSERT that carries its full record is still read back, with
    // the key taken from that record.
    pending.key = byKey ? change.value("key").toObject() : keyOf(pending.changed, access.primaryKey);
}

QList<ChangeDelivery> deliveriesOf(const PendingChange& pending, const QList<ChangeTarget>& targets)
{
    QList<ChangeDelivery> out;
    if (!pending.access)
        return out;
    const QJsonObject& change = *pending.change;
    const QString& type = pending.type;
    QHash<QByteArray, QByteArray> dataTexts;
    for (const ChangeTarget& target : targets) {
        const QByteArray who = callerKey(target.identity);
        // A caller without an entry reads as none here, the same as one whose check failed.
        const std::optional<QJsonObject>& row = pending.seen.value(who);
        if (!row)
            continue;
        QJsonArray ids;
        // The filter is tested on the row this caller sees, so it cannot match on a column the
        // reader hides from them.
        for (const ChangeBinding& binding : target.bindings)
            if (binding.schema == pending.schema && binding.table == pending.table && binding.wants(type) &&
                binding.matches(*row))
                ids.append(binding.id);
        // A target gets at most one text per change, with the ids of all its matching bindings,
        // and none when nothing matches.
        if (ids.isEmpty())
            continue;
        // the data part is the same for every target that sees the same row
        auto text = dataTexts.find(who);
        if (text == dataTexts.end()) {
            QJsonObject data{{"schema", pending.schema},
                             {"table", pending.table},
                             {"commit_timestamp", change.value("commit_timestamp")},
                             {"type", type},
                             {"columns", pending.access->columns},
                             {"errors", QJsonValue::Null}};
            // An INSERT carries record, a DELETE old_record, and an UPDATE both.
            if (type != QLatin1String("DELETE"))
                data.insert("record", *row);
            if (type != QLatin1String("INSERT"))
                // as the hosted service sends it for tables with row rules: the key only
                data.insert("old_record",
                            keyOf(type == QLatin1String("DELETE") ? *row : change.value("old_record").toObject(),
                                  pending.access->primaryKey));
            text = dataTexts.insert(who, QJsonDocument(data).toJson(QJsonDocument::Compact));
        }
        // The ids differ from target to target, so they are joined on outside the cached part:
        // {"data":{...},"ids":[1,2]}.
        out.append({target.channel, "{\"data\":" + text.value() + ",\"ids\":" + jsonText(ids) + "}"});
    }
    return out;
}

} // namespace

// Returns one list per change, in the order of changes. A change that fails or that nobody may see
// still has its place, with an empty list.
QList<QList<ChangeDelivery>> deliverChanges(PgConnection& db, const QList<QJsonObject>& changes,
                                            const QList<ChangeTarget>& targets, TableAccessCache* cache)
{
    // Used when no cache is passed: each thread then keeps its own between calls.
    thread_local TableAccessCache ownCache;
    TableAccessCache& access = cache ? *cache : ownCache;
    std::vector<PendingChange> pending(size_t(changes.size()));
    for (qsizetype i = 0; i < changes.size(); ++i) {
        pending[size_t(i)].change = &changes[i];
        prepare(db, access, pending[size_t(i)]);
    }
    // every caller's checks of every change, all in one round trip
    struct Check {
        QByteArray who;
        size_t change = 0;
    };
    std::vector<CallerStatements> callers;
    // checksOf[c][k] says what callers[c].statements[k] was asked for, and results are read with
    // the same two indexes. The lists must therefore grow together, which is why a caller without
    // checks is added to neither.
    std::vector<std::vector<Check>> checksOf;  // beside callers
    QSet<QByteArray> done;
    for (const ChangeTarget& target : targets) {
        const QByteArray who = callerKey(target.identity);
        if (done.contains(who))
            continue;
        done.insert(who);
        // Holds a pointer to the identity inside targets, so targets must stay unchanged until the
        // checks have run.
        CallerStatements statements{&target.identity, {}};
        std::vector<Check> checks;
        for (size_t i = 0; i < pending.size(); ++i) {
            PendingChange& p = pending[i];
            if (!p.access)
                continue;
            // Starts as "may see nothing"; only the service shortcut below or a passed check puts
            // a row in its place.
            p.seen.insert(who, std::nullopt);
            // a role the table is not granted to reads none of its rows
            if (!p.access->readers.contains(target.identity.databaseRole()))
                continue;
            // The service identity gets the carried row without a query. When the row has to be
            // read back it goes through the statements like the others, as the row is not at hand
            // yet.
            if (target.identity.isService() && !p.readsBack) {
                p.seen.insert(who, p.changed);
                continue;
            }
            statements.statements.push_back(p.readsBack ? readBack(*p.access, p.key)
                                                        : readCheck(*p.access, p.changed, target.identity));
            checks.push_back({who, i});
        }
        if (checks.empty())
            continue;
        callers.push_back(std::move(statements));
        checksOf.push_back(std::move(checks));
    }
    // Reads the answer by the kind of check. A read-back gives the row as JSON, or no row when it
    // is hidden or already gone; a condition check gives one row with "t" or "f". In the negative
    // cases seen stays at none.
    const auto take = [&](const Check& check, const PgResult& r) {
        PendingChange& p = pending[check.change];
        if (p.readsBack && r.rows() > 0)
            p.seen[check.who] = QJsonDocument::fromJson(r.scalar()).object();
        else if (!p.readsBack && r.scalar() == "t")
            p.seen[check.who] = p.changed;
    };
    if (!callers.empty()) {
        try {
            // The whole batch succeeds or throws together, so a single failing statement leads to
            // the repeat below.
            const auto results = runAsCallers(db, "GET", "/realtime/v1", callers);
            for (size_t c = 0; c < callers.size(); ++c)
                for (size_t k = 0; k < checksOf[c].size(); ++k)
                    take(checksOf[c][k], results[c][k]);
        } catch (const DbError&) {
            // one caller's failure must not cost the others their change:
            // each check runs on its own, and only the failing one gets nothing
            db.resetTransaction();
            // With 3 callers and 2 changes each, the one batch becomes 6 separate runs. This path
            // is slower and is taken only after a failure.
            for (size_t c = 0; c < callers.size(); ++c) {
                for (size_t k = 0; k < checksOf[c].size(); ++k) {
                    const Check& check = checksOf[c][k];
                    try {
                        // One caller with one statement is passed in, so the first result of the
                        // first caller is the answer to this check.
                        take(check, runAsCallers(db, "GET", "/realtime/v1",
                                                 {{callers[c].identity, {callers[c].statements[k]}}})
                                        .front()
                                        .front());
                    } catch (const DbError& one) {
                        // Clears the failed transaction, or the checks that follow would fail with
                        // it.
                        db.resetTransaction();
                        qWarning("realtime: a change of %s.%s was not delivered to a subscriber (%s): %s",
                                 qPrintable(pending[check.change].schema), qPrintable(pending[check.change].table),
                                 callers[c].identity->databaseRole().constData(), one.what());
                    }
                }
            }
        } catch (const std::exception& e) {
            // nothing is sent, but every part still reaches its sockets
            db.resetTransaction();
            // Without access, deliveriesOf returns an empty list, so the result keeps one entry
            // per change.
            for (PendingChange& p : pending)
                p.access.reset();
            qWarning("realtime: changes were not delivered: %s", e.what());
        }
    }
    QList<QList<ChangeDelivery>> out;
    out.reserve(changes.size());
    for (const PendingChange& p : pending) {
        try {
            out.append(deliveriesOf(p, targets));
        } catch (const std::exception& e) {
            qWarning("realtime: a change of %s.%s was not delivered: %s", qPrintable(p.schema), qPrintable(p.table),
                     e.what());
            // Holds the place of the failed change, so that later lists still line up with their
            // changes.
            out.append(QList<ChangeDelivery>{});
        }
    }
    return out;
}

QList<ChangeDelivery> deliverChange(PgConnection& db, const QJsonObject& change, const QList<ChangeTarget>& targets,
                                    TableAccessCache* cache)
{
    // One change in gives exactly one list out, even on failure, so front is valid here.
    return deliverChanges(db, {change}, targets, cache).front();
}

} // namespace backend::realtime
