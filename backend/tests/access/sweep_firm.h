#pragma once

// A firm whose customer A and technician (the primary technician of A's
// building) own one of every record, each carrying a marker text that must
// not reach anyone the row rules keep from it; the sweeps call every edge
// action and procedure against those records as nobody, as each role (a
// manager, another technician, customer B) and as a deactivated account of
// each role, with arguments aimed at them, and again with made-up ones in
// place of what the caller may not see.
#include "access_firm.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace access_test {

struct SweepFirm : AccessFirm {
    QString value(const QByteArray& sql, const PgParams& params = {}) { return AccessFirm::value(sql, params); }

    const QString contractA = value("INSERT INTO public.contracts (title, status, customer_id, building_id, "
                                    "monthly_maintenance_fee) VALUES ('Sözleşme A-gizli', 'active', $1::uuid, "
                                    "$2::uuid, 1500) RETURNING id",
                                    {customerA.id.toUtf8(), buildingA.toUtf8()});
    const QString issueA = value("INSERT INTO public.issues (elevator_id, title, description, technician_id, status) "
                                 "VALUES ('E-A', 'Arıza A-gizli', 'A-gizli', $1::uuid, 'inProgress') RETURNING id",
                                 {tech.id.toUtf8()});
    const QString maintenanceA = value("INSERT INTO public.maintenances (elevator_id, technician_id, status, "
                                       "description) VALUES ('E-A', $1::uuid, 'inProgress', 'Bakım A-gizli') "
                                       "RETURNING id",
                                       {tech.id.toUtf8()});
    const QString noteA = value("INSERT INTO public.technician_notes (technician_id, title, content) VALUES "
                                "($1::uuid, 'Not A-gizli', 'A-gizli') RETURNING id",
                                {tech.id.toUtf8()});
    const QString notificationA = value("INSERT INTO public.notifications (user_id, type, title, message) VALUES "
                                        "($1::uuid, 'general', 'Bildirim A-gizli', 'A-gizli') RETURNING id",
                                        {customerA.id.toUtf8()});
    const QString blockA = value("INSERT INTO public.blocks (building_id, name) VALUES ($1::uuid, 'Blok A-gizli') "
                                 "RETURNING id",
                                 {buildingA.toUtf8()});
    const QString conversationA = value("INSERT INTO public.chat_conversations (created_by, name, type) VALUES "
                                        "($1::uuid, 'Sohbet A-gizli', 'group') RETURNING id",
                                        {manager.id.toUtf8()});
    const QString messageA = [this] {
        b.sql("INSERT INTO public.chat_conversation_participants (conversation_id, user_id) VALUES ($1::uuid, $2::uuid), "
              "($1::uuid, $3::uuid)",
              {conversationA.toUtf8(), manager.id.toUtf8(), tech.id.toUtf8()});
        return value("INSERT INTO public.chat_messages (conversation_id, sender_id, content) VALUES ($1::uuid, "
                     "$2::uuid, 'Mesaj A-gizli') RETURNING id",
                     {conversationA.toUtf8(), tech.id.toUtf8()});
    }();
    const QString elevatorPhotoA = value("INSERT INTO public.elevator_photos (elevator_id, photo_url, uploaded_by, "
                                         "description) VALUES ('E-A', 'u', $1::uuid, 'Foto A-gizli') RETURNING id",
                                         {tech.id.toUtf8()});
    const QString issuePhotoA = value("INSERT INTO public.issue_photos (issue_id, photo_url, uploaded_by, description) "
                                      "VALUES ($1::uuid, 'u', $2::uuid, 'Foto A-gizli') RETURNING id",
                                      {issueA.toUtf8(), tech.id.toUtf8()});

    // A deactivated account of each role, its sessions revived and its ban
    // lifted as though neither had come: its profile alone must refuse it.
    TestUser passiveManager = b.createUser("manager", {}, {}, "Eski Müdür");
    TestUser passiveTech = b.createUser("technician", {}, {}, "Eski Usta");
    TestUser passiveCustomer = b.createUser("buildingManager", {}, {}, "Eski Yönetici");
    Session passiveManagerSession = b.signIn(passiveManager);
    Session passiveTechSession = b.signIn(passiveTech);
    Session passiveCustomerSession = b.signIn(passiveCustomer);
    // a contract whose end has passed: a job that runs when anyone asks would expire it
    const QString endedContract = value("INSERT INTO public.contracts (title, status, customer_id, building_id, "
                                        "contract_end_date) VALUES ('Sözleşme A-gizli biten', 'active', $1::uuid, "
                                        "$2::uuid, now() - interval '2 days') RETURNING id",
                                        {customerA.id.toUtf8(), buildingA.toUtf8()});

    SweepFirm()
    {
        for (const TestUser* u : {&passiveManager, &passiveTech, &passiveCustomer})
            b.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {u->id.toUtf8()});
        b.sql("UPDATE auth.users SET banned_until = NULL WHERE id IN ($1::uuid, $2::uuid, $3::uuid)",
              {passiveManager.id.toUtf8(), passiveTech.id.toUtf8(), passiveCustomer.id.toUtf8()});
        b.sql("UPDATE auth.sessions SET revoked_at = NULL WHERE user_id IN ($1::uuid, $2::uuid, $3::uuid)",
              {passiveManager.id.toUtf8(), passiveTech.id.toUtf8(), passiveCustomer.id.toUtf8()});
        b.sql("UPDATE auth.refresh_tokens SET revoked = false, revoked_at = NULL "
              "WHERE user_id IN ($1::uuid, $2::uuid, $3::uuid)",
              {passiveManager.id.toUtf8(), passiveTech.id.toUtf8(), passiveCustomer.id.toUtf8()});
        b.sql("UPDATE public.profiles SET phone = '05551110001', identity_number = '11223344556', "
              "customer_code = 'MA-0001' WHERE id = $1::uuid",
              {customerA.id.toUtf8()});
        b.sql("UPDATE public.profiles SET building_ids = ARRAY[$1] WHERE id = $2::uuid",
              {buildingA.toUtf8(), customerA.id.toUtf8()});
        b.sql("UPDATE public.profiles SET building_ids = ARRAY[$1] WHERE id = $2::uuid",
              {buildingB.toUtf8(), customerB.id.toUtf8()});
        b.sql("INSERT INTO public.device_tokens (user_id, token) VALUES ($1::uuid, 'jeton-A-gizli')",
              {customerA.id.toUtf8()});
        b.sql("INSERT INTO public.elevator_persistent_issues (elevator_id, checklist_item_title) VALUES ('E-A', 'Kalıcı A-gizli')");
        b.sql("INSERT INTO public.periodic_maintenance_configs (elevator_id) VALUES ('E-A')");
        b.sql("UPDATE public.buildings SET tax_number = '9990001112' WHERE id = $1::uuid", {buildingA.toUtf8()});
    }

    // Texts of A's records that nobody outside A's and the firm's rules may learn.
    QStringList markersOfA() const
    {
        return {QStringLiteral("A-gizli"), QStringLiteral("05551110001"), QStringLiteral("11223344556"),
                QStringLiteral("MA-0001"), QStringLiteral("9990001112"), customerA.email, QStringLiteral("A Apt"),
                QStringLiteral("Yönetici A")};
    }

    // Every table of the database but the migrations' own record.
    QStringList tables()
    {
        if (m_tables.isEmpty()) {
            const backend::PgResult rows = b.sql(
                "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) FROM pg_class c "
                "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') "
                "AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') "
                "AND NOT (n.nspname = 'internal' AND c.relname = 'schema_migrations') ORDER BY 1");
            for (int i = 0; i < rows.rows(); ++i)
                m_tables.append(rows.text(i, 0));
        }
        return m_tables;
    }
    // Everything a call could have changed, as one digest: every row of every
    // table (the firm's, the accounts and their sessions, stored objects, the
    // outbox, the logs, the server's own), but for the tables left out.
    QString digest(const QStringList& leftOut = {})
    {
        QByteArray sql = "SELECT md5(concat_ws('|'";
        for (const QString& table : tables())
            if (!leftOut.contains(table))
                sql += ", (SELECT md5(coalesce(string_agg(t::text, ',' ORDER BY t::text), '')) FROM " + table.toUtf8() +
                       " t)";
        return value(sql + "))");
    }
    // Every row of every table as JSON, by table: what a manager's call changed is read from two of these.
    QHash<QString, QSet<QString>> snapshot()
    {
        QByteArray sql = "SELECT x.tbl, x.row FROM (";
        QStringList parts;
        for (const QString& table : tables())
            parts.append("SELECT '" + table + "' AS tbl, to_jsonb(t)::text AS row FROM " + table + " t");
        sql += parts.join(" UNION ALL ").toUtf8() + ") x";
        const backend::PgResult rows = b.sql(sql);
        QHash<QString, QSet<QString>> out;
        for (int i = 0; i < rows.rows(); ++i)
            out[rows.text(i, 0)].insert(rows.text(i, 1));
        return out;
    }
    // The rows of a table, each as text.
    QSet<QString> rowsOf(const QString& table)
    {
        const backend::PgResult rows = b.sql("SELECT t::text FROM " + table.toUtf8() + " t");
        QSet<QString> out;
        for (int i = 0; i < rows.rows(); ++i)
            out.insert(rows.text(i, 0));
        return out;
    }

private:
    QStringList m_tables;
};

enum class SweepCaller {
    Anonymous,
    Manager,
    OtherTechnician,
    OtherCustomer,
    PassiveManager,
    PassiveTechnician,
    PassiveCustomer
};

inline constexpr SweepCaller kSweepCallers[] = {SweepCaller::Anonymous,      SweepCaller::Manager,
                                                SweepCaller::OtherTechnician, SweepCaller::OtherCustomer,
                                                SweepCaller::PassiveManager, SweepCaller::PassiveTechnician,
                                                SweepCaller::PassiveCustomer};

inline const char* nameOf(SweepCaller c)
{
    switch (c) {
    case SweepCaller::Anonymous: return "anonymous";
    case SweepCaller::Manager: return "manager";
    case SweepCaller::OtherTechnician: return "technician";
    case SweepCaller::OtherCustomer: return "building manager";
    case SweepCaller::PassiveManager: return "deactivated manager";
    case SweepCaller::PassiveTechnician: return "deactivated technician";
    case SweepCaller::PassiveCustomer: return "deactivated building manager";
    }
    return "";
}

// A gtest name for the caller.
inline std::string testNameOf(SweepCaller c)
{
    std::string name;
    bool upper = true;
    for (const char* p = nameOf(c); *p; ++p) {
        if (*p == ' ') {
            upper = true;
            continue;
        }
        name += upper ? char(std::toupper(*p)) : *p;
        upper = false;
    }
    return name;
}

inline Headers headersOf(SweepFirm& f, SweepCaller c)
{
    switch (c) {
    case SweepCaller::Anonymous: return f.b.anonHeaders();
    case SweepCaller::Manager: return f.b.headersFor(f.managerSession);
    case SweepCaller::OtherTechnician: return f.b.headersFor(f.otherTechSession);
    case SweepCaller::OtherCustomer: return f.b.headersFor(f.customerBSession);
    case SweepCaller::PassiveManager: return f.b.headersFor(f.passiveManagerSession);
    case SweepCaller::PassiveTechnician: return f.b.headersFor(f.passiveTechSession);
    case SweepCaller::PassiveCustomer: return f.b.headersFor(f.passiveCustomerSession);
    }
    return {};
}

// What of A's records an answer may not show to each caller: all of it to
// nobody, to another customer and to a deactivated account; to another
// technician (the staff read the registry) what stays his colleague's own, or
// a conversation's he is not in; nothing to a manager.
inline QStringList markersFor(SweepFirm& f, SweepCaller c)
{
    if (c == SweepCaller::Manager)
        return {};
    if (c != SweepCaller::OtherTechnician)
        return f.markersOfA();
    return {QStringLiteral("Not A-gizli"), QStringLiteral("Mesaj A-gizli"), QStringLiteral("Sohbet A-gizli"),
            QStringLiteral("jeton-A-gizli"), QStringLiteral("Bildirim A-gizli")};
}

// The values that name A's records (and A's account, phone and codes) which
// the caller may not see, each with a made-up one of its kind that names
// nothing: an answer must not differ between the two.
inline QList<QPair<QString, QString>> hiddenOf(SweepFirm& f, SweepCaller c)
{
    const auto madeUp = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    static const QString ids[] = {madeUp(), madeUp(), madeUp(), madeUp(), madeUp(), madeUp(), madeUp(),
                                  madeUp(), madeUp(), madeUp(), madeUp(), madeUp(), madeUp(), madeUp()};
    QList<QPair<QString, QString>> own = {{f.noteA, ids[0]},          {f.conversationA, ids[1]},
                                          {f.messageA, ids[2]},       {f.notificationA, ids[3]},
                                          {QStringLiteral("jeton-A-gizli"), QStringLiteral("jeton-yok")}};
    if (c == SweepCaller::Manager)
        return {};
    if (c == SweepCaller::OtherTechnician)
        return own;
    return own + QList<QPair<QString, QString>>{{f.customerA.id, ids[4]},
                                                {f.tech.id, ids[5]},
                                                {f.buildingA, ids[6]},
                                                {f.issueA, ids[7]},
                                                {f.maintenanceA, ids[8]},
                                                {f.contractA, ids[9]},
                                                {f.blockA, ids[10]},
                                                {f.elevatorPhotoA, ids[11]},
                                                {f.issuePhotoA, ids[12]},
                                                {f.endedContract, ids[13]},
                                                {QStringLiteral("E-A"), QStringLiteral("E-YOK")},
                                                {QStringLiteral("kodA"), QStringLiteral("kodYok")},
                                                {QStringLiteral("05551110001"), QStringLiteral("05559998877")},
                                                {QStringLiteral("11223344556"), QStringLiteral("99887766554")},
                                                {QStringLiteral("MA-0001"), QStringLiteral("MA-9999")},
                                                {QStringLiteral("9990001112"), QStringLiteral("9990009998")},
                                                {f.customerA.email, QStringLiteral("kimse.yok@test.local")}};
}

// The same arguments with every hidden value put in place of its made-up one.
inline QJsonValue madeUpTwin(const QJsonValue& v, const QList<QPair<QString, QString>>& hidden)
{
    if (v.isString()) {
        for (const auto& [real, fake] : hidden)
            if (v.toString() == real)
                return fake;
        return v;
    }
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(madeUpTwin(item, hidden));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), madeUpTwin(it.value(), hidden));
        return out;
    }
    return v;
}

// An answer with what may rightly differ between a call and its twin put
// aside: the hidden values and their made-up ones, ids and instants made
// anew by each call, and numbers drawn from counters.
inline QString comparable(const Response& r, const QList<QPair<QString, QString>>& hidden)
{
    QString text = QString::number(r.status) + QLatin1Char(' ') + QString::fromUtf8(r.body);
    for (qsizetype i = 0; i < hidden.size(); ++i) {
        text.replace(hidden[i].first, QStringLiteral("<%1>").arg(i));
        text.replace(hidden[i].second, QStringLiteral("<%1>").arg(i));
    }
    static const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    static const QRegularExpression instant(
        QStringLiteral("\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}(:?\\d{2})?)?"));
    static const QRegularExpression counter(QStringLiteral("\\b(E-\\d{9}|CUST\\d{3,}|[A-Z]{2,4}-\\d{4}-\\d{3,})\\b"));
    text.replace(uuid, QStringLiteral("<uuid>"));
    text.replace(instant, QStringLiteral("<instant>"));
    text.replace(counter, QStringLiteral("<counter>"));
    return text;
}

// Columns that name who made a change: a manager's changes must name him (or nobody).
inline const QStringList& actorColumns()
{
    static const QStringList columns{"created_by", "updated_by", "uploaded_by", "staged_by", "sender_id",
                                     "resolved_by", "reserved_by", "paused_by", "deleted_by", "changed_by",
                                     "assigned_by", "actor_id", "performed_by", "requested_by", "reported_by"};
    return columns;
}

// Rows new or changed between two snapshots whose author columns name
// another than the actor (a new row's, or a changed row's where they
// changed), as "table: column=value".
inline QStringList notHis(const QHash<QString, QSet<QString>>& before, const QHash<QString, QSet<QString>>& after,
                          const QString& actor)
{
    QStringList found;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QSet<QString> old = before.value(it.key());
        QHash<QString, QJsonObject> oldById;
        for (const QString& row : old) {
            const QJsonObject o = QJsonDocument::fromJson(row.toUtf8()).object();
            if (o.contains("id"))
                oldById.insert(o.value("id").toVariant().toString(), o);
        }
        QStringList columns = actorColumns();
        // the activity log names its author as user_id
        if (it.key() == QLatin1String("internal.activity_log"))
            columns.append(QStringLiteral("user_id"));
        for (const QString& row : it.value()) {
            if (old.contains(row))
                continue;
            const QJsonObject o = QJsonDocument::fromJson(row.toUtf8()).object();
            const QJsonObject was = oldById.value(o.value("id").toVariant().toString());
            for (const QString& column : columns) {
                const QJsonValue v = o.value(column);
                if (v.isString() && !v.toString().isEmpty() && v.toString() != actor && v != was.value(column))
                    found.append(it.key() + ": " + column + "=" + v.toString());
            }
        }
    }
    return found;
}

// Which markers of A an answer holds.
inline QStringList leakedIn(const QByteArray& body, const QStringList& markers)
{
    QStringList found;
    const QString text = QString::fromUtf8(body);
    for (const QString& m : markers)
        if (text.contains(m))
            found.append(m);
    return found;
}

} // namespace access_test
