// Every procedure of the API schema that the anonymous key or a signed-in
// user may call, called as nobody, as each role and as a deactivated account
// of each role with arguments aimed at customer A's and his technician's
// records (each argument chosen by its name and type): none but a manager's
// changes anything in the database (and a manager's changes are his own),
// none answers with what the row rules keep from the caller, and none
// answers otherwise for a record the caller may not see than for a made-up
// one.
#include "sweep_firm.h"

#include <QProcessEnvironment>

using namespace access_test;

namespace procedure_sweep_test {

using Caller = SweepCaller;

// A value for one argument, by what its name says it is, else by its type.
QJsonValue argumentFor(SweepFirm& f, const QString& name, const QString& type)
{
    const QString n = name.toLower();
    const bool isUuid = type == QLatin1String("uuid");
    if (type.endsWith(QLatin1String("[]")))
        return n.contains("building") ? QJsonValue(QJsonArray{f.buildingA})
                                      : n.contains("elevator") ? QJsonValue(QJsonArray{"E-A"}) : QJsonValue(QJsonArray{});
    if (type == QLatin1String("jsonb") || type == QLatin1String("json"))
        return QJsonObject{{"id", f.customerA.id}, {"elevator_id", "E-A"}, {"building_id", f.buildingA}};
    if (type == QLatin1String("boolean"))
        return false;
    if (type == QLatin1String("integer") || type == QLatin1String("bigint") || type == QLatin1String("smallint"))
        return n.contains("year") ? 2026 : n.contains("month") ? 12 : 1;
    if (type == QLatin1String("numeric") || type == QLatin1String("double precision") || type == QLatin1String("real"))
        return n.contains("lat") ? kLat : n.contains("lon") || n.contains("lng") ? kLng : 1.0;
    if (type.startsWith(QLatin1String("timestamp")))
        return QStringLiteral("2026-12-01T00:00:00");
    if (type == QLatin1String("date"))
        return QStringLiteral("2026-12-01");
    if (n.contains("to_customer") || n.contains("new_customer"))
        return f.customerB.id;
    if (n.contains("customer") || n.contains("user") || n.contains("manager") || n == QLatin1String("p_id"))
        return f.customerA.id;
    if (n.contains("technician"))
        return f.tech.id;
    if (n.contains("building"))
        return f.buildingA;
    if (n.contains("elevator"))
        return QStringLiteral("E-A");
    if (n.contains("issue"))
        return f.issueA;
    if (n.contains("maintenance"))
        return f.maintenanceA;
    if (n.contains("contract"))
        return f.contractA;
    if (n.contains("note"))
        return f.noteA;
    if (n.contains("notification"))
        return f.notificationA;
    if (n.contains("conversation"))
        return f.conversationA;
    if (n.contains("message"))
        return f.messageA;
    if (n.contains("block"))
        return f.blockA;
    if (n.contains("session"))
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (n.contains("token"))
        return QStringLiteral("jeton-A-gizli");
    if (n.contains("email"))
        return f.customerA.email;
    if (n.contains("phone"))
        return QStringLiteral("05551110001");
    if (n.contains("status"))
        return QStringLiteral("cancelled");
    if (n.contains("search") || n.contains("query"))
        return QStringLiteral("A");
    return isUuid ? QJsonValue(f.customerA.id) : QJsonValue(QStringLiteral("E-A"));
}

// Procedures that write rows of the caller's own: a document number drawn
// by the staff is reserved in his name. Those tables may gain rows (his) but
// no row there before changes.
struct OwnWrite {
    const char* procedure;
    Caller caller;
    QString table;
};
const OwnWrite kOwnWrites[] = {
    {"generate_contract_document_number", Caller::OtherTechnician, "internal.contract_document_numbers"},
};

QStringList ownTablesOf(const QString& procedure, Caller caller)
{
    QStringList tables;
    for (const OwnWrite& w : kOwnWrites)
        if (procedure == QLatin1String(w.procedure) && caller == w.caller)
            tables.append(w.table);
    return tables;
}

} // namespace procedure_sweep_test

class ProcedureSweep : public ::testing::TestWithParam<SweepCaller> {};

TEST_P(ProcedureSweep, EveryProcedureChecksItsCallerAndTouchesNothingOfAnothersNorTellsOfIt)
{
    using namespace procedure_sweep_test;
    const Caller caller = GetParam();
    SweepFirm f;
    const bool report = QProcessEnvironment::systemEnvironment().contains("QORIN_SWEEP_REPORT");
    const QList<QPair<QString, QString>> hidden = hiddenOf(f, caller);
    // every procedure of the API schema, with its arguments' names and types:
    // those a request role may run, and the server's own jobs, which none may
    const backend::PgResult procedures = f.b.sql(
        "SELECT p.proname, coalesce(array_to_string(p.proargnames[1:p.pronargs], ','), ''), "
        "coalesce((SELECT string_agg(format_type(t, NULL), ',' ORDER BY o) FROM unnest(p.proargtypes::oid[]) "
        "          WITH ORDINALITY AS x(t, o)), ''), p.prosecdef "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = 'public' AND p.prokind = 'f' AND p.prorettype <> 'trigger'::regtype "
        "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = p.oid AND d.deptype = 'e') ORDER BY 1, 2");
    ASSERT_GT(procedures.rows(), 40);
    QStringList lines;
    for (int i = 0; i < procedures.rows(); ++i) {
        const QString name = procedures.text(i, 0);
        const QStringList names = procedures.text(i, 1).split(',', Qt::SkipEmptyParts);
        const QStringList types = procedures.text(i, 2).split(',', Qt::SkipEmptyParts);
        QJsonObject args;
        for (qsizetype a = 0; a < names.size() && a < types.size(); ++a)
            args.insert(names[a], argumentFor(f, names[a], types[a]));
        SCOPED_TRACE((name + " as " + nameOf(caller)).toStdString());
        const QStringList own = ownTablesOf(name, caller);
        const QString before = f.digest(own);
        const auto rowsBefore = caller == Caller::Manager || !own.isEmpty() ? f.snapshot() : QHash<QString, QSet<QString>>();
        const Response r = f.b.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(QJsonDocument::Compact),
                                       headersOf(f, caller));
        const bool changed = f.digest(own) != before;
        QStringList others;
        if (changed && caller == Caller::Manager)
            others = notHis(rowsBefore, f.snapshot(), f.manager.id);
        bool ownRowsChanged = false;
        if (!own.isEmpty()) {
            const auto rowsAfter = f.snapshot();
            others += notHis(rowsBefore, rowsAfter, f.otherTech.id);
            for (const QString& table : own)
                ownRowsChanged = ownRowsChanged || !rowsAfter.value(table).contains(rowsBefore.value(table));
        }
        const QStringList leaked = leakedIn(r.body, markersFor(f, caller));
        // the same call with made-up values in place of what he may not see
        bool tells = false;
        if (!hidden.isEmpty()) {
            const QJsonObject twin = madeUpTwin(args, hidden).toObject();
            const Response t = f.b.request("POST", "/rest/v1/rpc/" + name,
                                           QJsonDocument(twin).toJson(QJsonDocument::Compact), headersOf(f, caller));
            tells = twin != args && comparable(r, hidden) != comparable(t, hidden);
            if (!report) {
                EXPECT_FALSE(tells) << "hidden: " << comparable(r, hidden).left(300).toStdString()
                                    << "\nmade up: " << comparable(t, hidden).left(300).toStdString();
            }
        }
        const bool changedAny = f.digest(own) != before || ownRowsChanged;
        const QJsonValue answer = r.json();
        const bool refused = r.status >= 400 || answer.toObject().value("success") == false;
        const bool empty = answer.isArray() ? answer.toArray().isEmpty()
                                            : answer.isNull() || r.body == "false" || r.body == "0" || r.body == "[]";
        const QString verdict = !others.isEmpty()                             ? "CHANGED IN ANOTHER'S NAME " + others.join(',')
                                : changedAny && caller != Caller::Manager    ? QStringLiteral("CHANGED")
                                : !leaked.isEmpty()                          ? "LEAKED " + leaked.join(',')
                                : tells                                      ? QStringLiteral("TELLS WHAT EXISTS")
                                : changed                                    ? QStringLiteral("changed, as himself")
                                : refused                                    ? QStringLiteral("refused (%1)").arg(r.status)
                                : empty                                      ? QStringLiteral("nothing")
                                                                             : QStringLiteral("answered, own rows only");
        lines.append("| " + name + (procedures.value(i, 3) == "t" ? " (owner)" : "") + " | " + verdict + " |");
        if (!report) {
            if (caller != Caller::Manager) {
                EXPECT_FALSE(changedAny) << r.body.toStdString();
            }
            EXPECT_TRUE(others.isEmpty()) << others.join(',').toStdString();
            EXPECT_TRUE(leaked.isEmpty()) << leaked.join(',').toStdString() << " " << r.body.left(300).toStdString();
        }
    }
    if (report)
        qInfo().noquote() << "procedures as" << nameOf(caller) << "\n" << lines.join('\n');
}

INSTANTIATE_TEST_SUITE_P(EachCaller, ProcedureSweep, ::testing::ValuesIn(kSweepCallers),
                         [](const ::testing::TestParamInfo<SweepCaller>& info) { return testNameOf(info.param); });
