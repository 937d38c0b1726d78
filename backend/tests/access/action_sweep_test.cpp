// Every edge action, called as nobody, as each role and as a deactivated
// account of each role with arguments aimed at customer A's and his
// technician's records: each checks its caller; none but a manager's changes
// anything in the database beyond the caller's own rows (and a manager's
// changes are his own); none tells what the row rules keep from the caller,
// nor answers otherwise for a record, account or phone he may not see than
// for a made-up one. A new action that writes the caller's own rows needs its
// line in the table below.
#include "sweep_firm.h"

#include "functions/function_registry.h"

#include <QProcessEnvironment>

#include <optional>

using namespace access_test;

namespace action_sweep_test {

using Caller = SweepCaller;

// Arguments aimed at A's records under every name the actions take them by;
// "id" in turn as each kind of record.
QList<QJsonObject> craftedData(SweepFirm& f)
{
    const QJsonObject common{
        {"buildingId", f.buildingA}, {"building_id", f.buildingA}, {"buildingIds", QJsonArray{f.buildingA}},
        {"elevatorId", "E-A"}, {"elevator_id", "E-A"}, {"elevatorIds", QJsonArray{"E-A"}},
        {"customerId", f.customerA.id}, {"customerIds", QJsonArray{f.customerA.id}}, {"userId", f.customerA.id},
        {"user_id", f.customerA.id}, {"technicianId", f.tech.id}, {"technician_id", f.tech.id},
        {"technicianIds", QJsonArray{f.tech.id}}, {"fromTechnicianId", f.tech.id}, {"toTechnicianId", f.otherTech.id},
        {"oldCustomerId", f.customerA.id}, {"newCustomerId", f.customerB.id}, {"issueId", f.issueA},
        {"maintenanceId", f.maintenanceA}, {"contractId", f.contractA}, {"originalContractId", f.contractA},
        {"noteId", f.noteA}, {"notificationId", f.notificationA}, {"blockId", f.blockA}, {"block_id", f.blockA},
        {"conversationId", f.conversationA}, {"messageId", f.messageA}, {"photoId", f.elevatorPhotoA},
        {"mediaId", f.issuePhotoA}, {"otherUserId", f.tech.id}, {"selectedUserId", f.tech.id},
        {"participantIds", QJsonArray{f.tech.id, f.manager.id}}, {"managerId", f.manager.id},
        {"entityId", f.customerA.id}, {"entity_id", f.customerA.id}, {"entityType", "customer"},
        {"entity_type", "customer"}, {"previousIsActive", true}, {"newIsActive", false},
        {"email", f.customerA.email}, {"phone", "05551110001"}, {"identityNumber", "11223344556"},
        {"taxNumber", "9990001112"}, {"customerCode", "MA-0001"}, {"name", "Saldırgan"}, {"fullName", "Saldırgan"},
        {"title", "Saldırı"}, {"description", "Saldırı"}, {"content", "Saldırı"}, {"notes", "Saldırı"},
        {"reason", "Saldırı"}, {"transferReason", "Saldırı"}, {"deactivationReason", "Saldırı"},
        {"status", "completed"}, {"role", "manager"}, {"isActive", false}, {"enableMaintenance", false},
        {"includeInMaintenance", false}, {"password", "Saldiri-1234"}, {"newPrice", 1}, {"newMonthlyFee", 1},
        {"monthlyMaintenanceFee", 1}, {"partsCost", 1}, {"laborCost", 1}, {"changeType", "decrease"},
        {"key", "qr_location_max_distance_meters"}, {"value", "5000"}, {"maxDistanceMeters", 5000},
        {"templateKey", "password_reset"}, {"enabled", false}, {"sessionId", f.issueA}, {"mute", true},
        {"isTyping", true}, {"mimeType", "image/jpeg"}, {"newLatitude", kLat}, {"newLongitude", kLng},
        {"blockName", "Blok A-gizli"}, {"checklistItemTitle", "Kalıcı A-gizli"}, {"activity_type", "buildingUpdated"},
        {"address", "Moda Cad. 1"}, {"contractDetails", QJsonObject()}, {"statuses", QJsonArray{"inProgress"}},
        {"verificationCode", "kodA"}, {"fileName", "kanit.jpg"}, {"filename", "2026-12/kanit.pdf"},
        {"bucket", "contracts"}, {"contentType", "image/jpeg"}, {"fileBase64", QString::fromLatin1(QByteArray("\xff\xd8\xff\xe0").toBase64())},
        {"filePath", "2026-12/kanit.pdf"}, {"pdfPath", "2026-12/kanit.pdf"}, {"year", 2026}, {"month", 12},
        {"startDate", "2026-01-01"}, {"endDate", "2027-01-01"}, {"newStartDate", "2027-01-01T00:00:00"},
        {"newEndDate", "2028-01-01T00:00:00"}, {"date", "2026-12-01"}, {"latitude", kLat}, {"longitude", kLng},
        {"deviceLatitude", kLat}, {"deviceLongitude", kLng}, {"search", "A"}, {"query", "A Apt"},
        {"profileData", QJsonObject{{"role", "manager"}, {"is_active", false}, {"building_ids", QJsonArray{f.buildingA}},
                                    {"name", "Saldırgan"}}},
        {"elevatorData", QJsonObject{{"id", "E-X"}, {"serial_number", "S-X"}, {"capacity", 630}}},
        {"updates", QJsonObject{{"name", "Saldırgan"}, {"status", "inactive"}}},
        {"tokens", QJsonArray{"jeton-A-gizli"}}, {"body", "Saldırı"}, {"recipient", "05551110001"},
    };
    QList<QJsonObject> variants;
    for (const QString& id : {f.customerA.id, f.issueA, f.maintenanceA, f.noteA, f.contractA, f.buildingA,
                              f.notificationA, QStringLiteral("E-A")}) {
        QJsonObject data = common;
        data.insert("id", id);
        data.insert("type", "one_to_one");
        variants.append(data);
    }
    // the kinds other actions take under "type", and the issue's own status
    for (const char* type : {"apartment", "sms", "email"}) {
        QJsonObject data = common;
        data.insert("id", f.customerA.id);
        data.insert("type", type);
        data.insert("status", "resolved");
        variants.append(data);
    }
    return variants;
}

Response call(SweepFirm& f, Caller c, const QString& function, const QString& action, const QJsonObject& data)
{
    // the data also at the top, for the functions that read their body whole
    QJsonObject body = data;
    body.insert("action", action);
    body.insert("operation", action);
    body.insert("data", data);
    return f.b.request("POST", "/functions/v1/" + function, QJsonDocument(body).toJson(QJsonDocument::Compact),
                       headersOf(f, c));
}

// Calls that write rows of the caller's own (and the reset that the Part
// lets anyone ask for a phone's account, whose new password goes only by SMS
// to that phone): the tables they write may gain rows, but no row there
// before changes, but for the reset's account.
struct OwnWrite {
    const char* function;
    const char* action;
    Caller caller;
    QStringList tables;
    bool rowsStay = true;
};
const OwnWrite kOwnWrites[] = {
    {"chat-operations", "createConversation", Caller::OtherTechnician,
     {"public.chat_conversations", "public.chat_conversation_participants"}},
    {"chat-operations", "createGroup", Caller::OtherTechnician,
     {"public.chat_conversations", "public.chat_conversation_participants"}},
    {"chat-operations", "updatePresence", Caller::OtherTechnician, {"public.chat_presence"}},
    {"google-maps-operations", "validate_location", Caller::OtherTechnician, {"public.qr_location_events"}},
    {"photo-operations", "uploadElevatorPhoto", Caller::OtherTechnician, {"public.elevator_photos", "storage.objects"}},
    {"technician-location-operations", "updateLocation", Caller::OtherTechnician, {"public.technician_locations"}},
    {"upload-contract-file", "default", Caller::OtherTechnician, {"storage.objects"}},
    // a document number drawn for a contract he renews, reserved in his name
    {"contract-operations", "generateDocumentNumber", Caller::OtherTechnician, {"internal.contract_document_numbers"}},
};

// The reset by phone, which the Part lets anyone ask for before sign-in: the
// reset it records and the SMS it sends go only to the phone's own account.
const QStringList kResetTables{"internal.password_resets", "internal.outbox"};

std::optional<OwnWrite> ownWriteOf(const QString& function, const QString& action, Caller caller)
{
    if (function == QLatin1String("customer-operations") && action == QLatin1String("resetPasswordWithPhone"))
        return OwnWrite{"customer-operations", "resetPasswordWithPhone", caller, kResetTables};
    for (const OwnWrite& w : kOwnWrites)
        if (function == QLatin1String(w.function) && action == QLatin1String(w.action) && caller == w.caller)
            return w;
    return std::nullopt;
}

struct Outcome {
    bool admitted = false;   // some call answered success
    bool changed = false;    // the firm's rows differ afterwards
    QStringList others;      // a manager's changes made in another's name
    QStringList leaked;      // markers of A in the answers
    QString tells;           // an answer that differs for a hidden record and a made-up one
    QString refusal;         // one refusal's text
};

// The answer each caller gets: refused outright, or admitted (to his own
// rows: what he may do) without a change to A's or a word of them.
QString verdictOf(const Outcome& o, Caller caller)
{
    if (!o.others.isEmpty())
        return QStringLiteral("CHANGED IN ANOTHER'S NAME ") + o.others.join(',');
    if (o.changed && caller != Caller::Manager)
        return QStringLiteral("CHANGED");
    if (!o.leaked.isEmpty())
        return QStringLiteral("LEAKED ") + o.leaked.join(',');
    if (!o.tells.isEmpty())
        return QStringLiteral("TELLS WHAT EXISTS");
    if (o.changed)
        return QStringLiteral("changed, as himself");
    return o.admitted ? QStringLiteral("admitted, own rows only") : QStringLiteral("refused");
}

} // namespace action_sweep_test

class ActionSweep : public ::testing::TestWithParam<SweepCaller> {};

TEST_P(ActionSweep, EveryActionChecksItsCallerAndTouchesNothingOfAnothersNorTellsOfIt)
{
    using namespace action_sweep_test;
    const Caller caller = GetParam();
    SweepFirm f;
    GuardClock clock(f.b);
    const qint64 window = f.b.server().signInGuard().limits().windowSeconds;
    const auto registry = backend::FunctionRegistry::standard();
    const QList<QJsonObject> variants = craftedData(f);
    const QList<QPair<QString, QString>> hidden = hiddenOf(f, caller);
    const bool report = QProcessEnvironment::systemEnvironment().contains("QORIN_SWEEP_REPORT");
    QStringList lines;
    for (const QString& function : registry->names()) {
        for (const QString& action : registry->find(function)->actionNames()) {
            if (action == QLatin1String("ping"))
                continue;
            SCOPED_TRACE((function + " " + action + " as " + nameOf(caller)).toStdString());
            const std::optional<OwnWrite> own = ownWriteOf(function, action, caller);
            const QStringList leftOut = own ? own->tables : QStringList();
            const QString before = f.digest(leftOut);
            const auto snapshotBefore = caller == Caller::Manager ? f.snapshot() : QHash<QString, QSet<QString>>();
            QHash<QString, QSet<QString>> rowsBefore;
            if (own && own->rowsStay)
                for (const QString& table : own->tables)
                    rowsBefore.insert(table, f.rowsOf(table));
            Outcome o;
            for (const QJsonObject& data : variants) {
                // each pair starts with no request held back, so a limit reached between the two is no difference
                clock.advance(window + 1);
                const Response r = call(f, caller, function, action, data);
                const QJsonObject answer = r.json().toObject();
                if (r.status == 200 && answer.value("success") != false)
                    o.admitted = true;
                else if (o.refusal.isEmpty())
                    o.refusal = QString::number(r.status) + " " +
                                answer.value("error").toString(answer.value("message").toString()).left(60);
                for (const QString& m : leakedIn(r.body, markersFor(f, caller)))
                    if (!o.leaked.contains(m))
                        o.leaked.append(m);
                // a write of his own answers with what it wrote (its order, its count): no twin to compare
                if (hidden.isEmpty() || (own && r.status == 200 && answer.value("success") != false))
                    continue;
                const QJsonObject twin = madeUpTwin(data, hidden).toObject();
                const Response t = call(f, caller, function, action, twin);
                if (o.tells.isEmpty() && comparable(r, hidden) != comparable(t, hidden))
                    o.tells = "hidden: " + comparable(r, hidden).left(200) + "\nmade up: " + comparable(t, hidden).left(200);
            }
            o.changed = f.digest(leftOut) != before;
            for (auto it = rowsBefore.cbegin(); it != rowsBefore.cend(); ++it)
                if (!f.rowsOf(it.key()).contains(it.value()))
                    o.changed = true;
            if (o.changed && caller == Caller::Manager)
                o.others = notHis(snapshotBefore, f.snapshot(), f.manager.id);
            const QString verdict = verdictOf(o, caller);
            lines.append("| " + function + " | " + action + " | " + verdict +
                         (verdict == QLatin1String("refused") ? " (" + o.refusal + ")" : QString()) + " |");
            if (!report) {
                if (caller != Caller::Manager) {
                    EXPECT_FALSE(o.changed);
                }
                EXPECT_TRUE(o.others.isEmpty()) << o.others.join(',').toStdString();
                EXPECT_TRUE(o.leaked.isEmpty()) << o.leaked.join(',').toStdString();
                EXPECT_TRUE(o.tells.isEmpty()) << o.tells.toStdString();
            }
        }
    }
    if (report)
        qInfo().noquote() << "actions as" << nameOf(caller) << "\n" << lines.join('\n');
}

INSTANTIATE_TEST_SUITE_P(EachCaller, ActionSweep, ::testing::ValuesIn(kSweepCallers),
                         [](const ::testing::TestParamInfo<SweepCaller>& info) { return testNameOf(info.param); });
