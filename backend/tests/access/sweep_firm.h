#pragma once

// A firm whose customer A and technician (the primary technician of A's
// building) own one of every record, each carrying a marker text that must
// not reach anyone the row rules keep from it; the sweeps call every edge
// action and procedure against those records as nobody, as customer B and as
// another technician, with arguments aimed at them.
#include "access_firm.h"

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

    SweepFirm()
    {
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

    // Everything a call could have changed, as one digest: every row of the
    // firm's tables, the accounts, stored objects, the outbox and the logs,
    // but for the tables left out.
    QString digest(const QStringList& leftOut = {})
    {
        QByteArray sql = "SELECT md5(concat_ws('|'";
        const backend::PgResult tables = b.sql(
            "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'r' "
            "AND (n.nspname IN ('public', 'storage') OR (n.nspname = 'auth' AND c.relname IN ('users'))"
            "     OR (n.nspname = 'internal' AND c.relname IN ('outbox', 'activity_log', 'password_resets', "
            "         'contract_creation_stagings', 'contract_renewal_stagings'))) "
            "AND c.relname NOT IN ('schema_migrations') ORDER BY 1");
        for (int i = 0; i < tables.rows(); ++i)
            if (!leftOut.contains(tables.text(i, 0)))
                sql += ", (SELECT md5(coalesce(string_agg(t::text, ',' ORDER BY t::text), '')) FROM " +
                       tables.value(i, 0) + " t)";
        return value(sql + "))");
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
};

enum class SweepCaller { Anonymous, OtherCustomer, OtherTechnician };

inline const char* nameOf(SweepCaller c)
{
    return c == SweepCaller::Anonymous ? "anonymous" : c == SweepCaller::OtherCustomer ? "building manager" : "technician";
}

inline Headers headersOf(SweepFirm& f, SweepCaller c)
{
    return c == SweepCaller::Anonymous       ? f.b.anonHeaders()
           : c == SweepCaller::OtherCustomer ? f.b.headersFor(f.customerBSession)
                                             : f.b.headersFor(f.otherTechSession);
}

// What of A's records an answer may not show to each caller: all of it to
// nobody and to another customer; to another technician (the staff read the
// registry) what stays his colleague's own, or a conversation's he is not in.
inline QStringList markersFor(SweepFirm& f, SweepCaller c)
{
    if (c != SweepCaller::OtherTechnician)
        return f.markersOfA();
    return {QStringLiteral("Not A-gizli"), QStringLiteral("Mesaj A-gizli"), QStringLiteral("Sohbet A-gizli"),
            QStringLiteral("jeton-A-gizli"), QStringLiteral("Bildirim A-gizli")};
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
