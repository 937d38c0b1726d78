#pragma once

// What the tables of procedure cases by role share: a call as a role or as
// nobody, what counts as a refusal, and the procedures still without a case.
#include "access_firm.h"

#include <QSet>
#include <QStringList>

namespace access_test {

// Refused: an error status, or an answer of success false.
inline bool procedureRefused(const Response& r)
{
    if (r.status >= 400)
        return true;
    const QJsonValue answer = r.json();
    return answer.toObject().value("success") == false;
}

// As the signed-in user of the session, or with the anonymous key alone when there is none.
inline Response callProcedure(AccessFirm& f, const Session* who, const QString& name, const QJsonObject& args)
{
    return f.b.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(QJsonDocument::Compact),
                       who ? f.b.headersFor(*who) : f.b.anonHeaders());
}

enum class Rights { Owner, Caller };

// The procedures of the API schema a signed-in caller may run with the given
// rights that have no case and are not set aside, by name. Trigger functions
// are left out: the database runs them only as triggers.
inline QString proceduresWithoutCases(AccessFirm& f, Rights rights, const QSet<QString>& covered,
                                      const QStringList& setAside = {})
{
    const QStringList known = QStringList(covered.values()) + setAside;
    return f.value("SELECT coalesce(string_agg(p.proname, ', ' ORDER BY p.proname), '') FROM pg_proc p "
                   "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public' "
                   "AND p.prosecdef = $2::boolean AND p.prorettype <> 'trigger'::regtype "
                   "AND has_function_privilege('authenticated', p.oid, 'EXECUTE') "
                   "AND NOT (p.proname = ANY($1::text[]))",
                   {("{" + known.join(',') + "}").toUtf8(), rights == Rights::Owner ? "true" : "false"});
}

} // namespace access_test
