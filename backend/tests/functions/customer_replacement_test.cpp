// A new customer in an older one's place (every building and contract moves,
// the old customer is deactivated, all or nothing) and the uniqueness checks
// of the customer forms: what each answers and changes, and that the
// procedure path refuses whom the action refuses.
#include "support/backend_testing.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace customer_replacement_test {

// Calls the edge action and keeps only the body. Refusals are read from its "success" and "error",
// so the status is dropped.
QJsonObject replacementCall(TestBackend& backend, const Session& session, const QString& action, const QJsonObject& data)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/customer-operations", body, backend.headersFor(session))
        .json()
        .toObject();
}

// Goes to the database procedure directly, past the edge action, so the caller's rights have to be
// checked there as well. Its arguments are named with underscores, unlike the action's.
Response replacementProcedure(TestBackend& backend, const Session& session, const QJsonObject& args)
{
    Headers headers = backend.headersFor(session);
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return backend.request("POST", "/rest/v1/rpc/transfer_customer_data",
                           QJsonDocument(args).toJson(QJsonDocument::Compact), headers);
}

QString replacementDump(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Ayşe has two buildings with a contract each; Can is the successor.
struct ReplacementFirm {
    // The order of the members matters: the buildings at the end are inserted while the firm is
    // being built, through building() and text(), which use the backend and Ayşe's id declared
    // above them.
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser technicianUser = backend.createUser("technician", {}, {}, "Ali Usta");
    TestUser ayse = backend.createUser("buildingManager", {}, {}, "Ayşe Kaya",
                                       {{"phone", "0532 111 22 33"}, {"identity_number", "10000000146"}});
    TestUser can = backend.createUser("buildingManager", {}, {}, "Can Demir");
    Session manager = backend.signIn(managerUser);
    Session technician = backend.signIn(technicianUser);
    Session customer = backend.signIn(ayse);
    QString cinar = building("Çınar", ayse.id);
    QString lale = building("Lale", ayse.id);

    ReplacementFirm()
    {
        // A contract names the customer itself, besides its building, so moving the buildings
        // alone would leave the contracts with Ayşe.
        for (const QString& b : {cinar, lale})
            backend.sql("INSERT INTO public.contracts (building_id, customer_id, status) VALUES ($1::uuid, $2::uuid, 'active')",
                        {b.toUtf8(), ayse.id.toUtf8()});
        // The profile keeps its own list of buildings next to manager_id. It is filled here so
        // that the tests can see the transfer empty one list and fill the other.
        backend.sql("UPDATE public.profiles SET building_ids = ARRAY[$2, $3] WHERE id = $1::uuid",
                    {ayse.id.toUtf8(), cinar.toUtf8(), lale.toUtf8()});
    }
    QString building(const QString& name, const QString& managerId)
    {
        return text("INSERT INTO public.buildings (name, manager_id) VALUES ($1, $2::uuid) RETURNING id::text",
                    {name.toUtf8(), managerId.toUtf8()});
    }
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return backend.sql(sql, params).text(0, 0); }
    // Buildings and contracts in one text, so "2/2" is everything Ayşe starts with and "0/0" is
    // nothing. The two are counted by different columns, manager_id and customer_id.
    QString owned(const QString& customerId)
    {
        return text("SELECT count(*)::text || '/' || (SELECT count(*) FROM public.contracts WHERE customer_id = $1::uuid) "
                    "FROM public.buildings WHERE manager_id = $1::uuid",
                    {customerId.toUtf8()});
    }
    // Active flag, status and number of listed buildings, such as "true active 2". cardinality
    // gives 0 for an empty array, where array_length would give null and turn the whole text into
    // null.
    QString activity(const QString& id)
    {
        return text("SELECT is_active::text || ' ' || status || ' ' || cardinality(building_ids) FROM public.profiles "
                    "WHERE id = $1::uuid",
                    {id.toUtf8()});
    }
};

} // namespace customer_replacement_test

using namespace customer_replacement_test;

TEST(CustomerReplacement, MovesEveryBuildingAndContractAndDeactivatesTheOldCustomer)
{
    ReplacementFirm f;
    const QJsonObject reply = replacementCall(f.backend, f.manager, "transferCustomerData",
                                              {{"oldCustomerId", f.ayse.id}, {"newCustomerId", f.can.id}});
    ASSERT_TRUE(reply.value("success").toBool()) << replacementDump(reply).toStdString();
    EXPECT_EQ(reply.value("transferredBuildings").toInt(), 2);
    EXPECT_EQ(reply.value("oldCustomerName").toString(), "Ayşe Kaya");
    EXPECT_EQ(reply.value("newCustomerName").toString(), "Can Demir");
    // Both accounts are checked, since rows that were copied and not moved would give "2/2" twice.
    EXPECT_EQ(f.owned(f.can.id), "2/2");
    EXPECT_EQ(f.owned(f.ayse.id), "0/0");
    EXPECT_EQ(f.activity(f.ayse.id), "false inactive 0");
    EXPECT_EQ(f.activity(f.can.id), "true active 2");
}

TEST(CustomerReplacement, RefusalsChangeNothingOnEitherPath)
{
    struct Case {
        const char* name;
        bool asManager;   // else the technician
        bool viaProcedure;
        bool toTechnician; // the receiving account is no customer
        bool sameCustomer;
        // Part of the expected message, compared without regard to case, so the action and the
        // procedure may word the rest differently.
        const char* error;
    };
    const QList<Case> cases{
        {"technician, edge action", false, false, false, false, "not allowed"},
        {"technician, procedure", false, true, false, false, "Only managers"},
        {"receiving account is no customer", true, false, true, false, "not a customer"},
        {"same customer twice", true, false, false, true, "same"},
        {"receiving account is no customer, procedure", true, true, true, false, "not a customer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a firm of its own, so nothing one case changes can carry over into the
        // next.
        ReplacementFirm f;
        // The technician as receiver is looked at first, then Ayşe herself. With neither flag set
        // the receiver is Can, and the refusal then comes from who is calling.
        const QString to = c.toTechnician ? f.technicianUser.id : c.sameCustomer ? f.ayse.id : f.can.id;
        const QJsonObject args{{"old_customer_id", f.ayse.id}, {"new_customer_id", to}};
        const Session& as = c.asManager ? f.manager : f.technician;
        QJsonObject reply;
        if (c.viaProcedure)
            reply = replacementProcedure(f.backend, as, args).json().toObject();
        else
            reply = replacementCall(f.backend, as, "transferCustomerData", {{"oldCustomerId", f.ayse.id}, {"newCustomerId", to}});
        // A reply without "success" also reads as false here, so the check of the error text is
        // what shows that the right rule refused.
        EXPECT_FALSE(reply.value("success").toBool()) << replacementDump(reply).toStdString();
        EXPECT_TRUE(reply.value("error").toString().contains(QLatin1String(c.error), Qt::CaseInsensitive))
            << replacementDump(reply).toStdString();
        // Both contracts and both buildings are still hers, and her account is still active with
        // its list intact.
        EXPECT_EQ(f.owned(f.ayse.id), "2/2");
        EXPECT_EQ(f.activity(f.ayse.id), "true active 2");
    }
}

TEST(CustomerReplacement, OneBuildingThatCannotMoveUndoesTheWholeTransfer)
{
    ReplacementFirm f;
    // The second building moves nowhere: its move is refused half-way.
    f.backend.sql("CREATE OR REPLACE FUNCTION internal.refuse_lale() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                  "IF NEW.name = 'Lale' AND NEW.manager_id IS DISTINCT FROM OLD.manager_id THEN "
                  "RAISE EXCEPTION 'Lale is locked'; END IF; RETURN NEW; END $$");
    // The trigger raises only when Lale's manager changes. Çınar's move passes it, and so do
    // updates that leave the manager as he is. IS DISTINCT FROM also holds when one of the two is
    // null.
    f.backend.sql("CREATE TRIGGER refuse_lale BEFORE UPDATE ON public.buildings FOR EACH ROW EXECUTE FUNCTION internal.refuse_lale()");
    const QJsonObject reply = replacementCall(f.backend, f.manager, "transferCustomerData",
                                              {{"oldCustomerId", f.ayse.id}, {"newCustomerId", f.can.id}});
    EXPECT_FALSE(reply.value("success").toBool()) << replacementDump(reply).toStdString();
    // The trigger's own words must come through, which shows that the transfer got as far as the
    // buildings and wasn't turned down earlier for another reason.
    EXPECT_TRUE(reply.value("error").toString().contains("Lale is locked")) << replacementDump(reply).toStdString();
    // Çınar and the contracts could have moved by themselves, so finding all of them with Ayşe
    // shows that the steps share one transaction.
    EXPECT_EQ(f.owned(f.ayse.id), "2/2");
    EXPECT_EQ(f.owned(f.can.id), "0/0");
    EXPECT_EQ(f.activity(f.ayse.id), "true active 2");
}

TEST(CustomerUniqueness, AnswersWhetherAPhoneOrIdentityNumberIsTaken)
{
    ReplacementFirm f;
    struct Case {
        const char* action;
        const char* key;
        QString value;
        // Also decides whether a message is expected, as the reply carries one just when the value
        // is taken.
        bool exists;
    };
    const QList<Case> cases{
        {"validatePhoneUniqueness", "phone", "05321112233", true}, // stored with blanks
        {"validatePhoneUniqueness", "phone", "05329999999", false},
        {"validateIdentityNumberUniqueness", "identityNumber", "10000000146", true},
        {"validateIdentityNumberUniqueness", "identityNumber", "12345678950", false},
        {"validateIdentityNumberUniqueness", "identityNumber", "00000000000", false},
    };
    // Can now holds the number the last case asks for, and that case still expects it to count as
    // not taken. The update must run before the loop.
    f.backend.sql("UPDATE public.profiles SET identity_number = '00000000000' WHERE id = $1::uuid", {f.can.id.toUtf8()});
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.action, c.value).toStdString());
        // Managers and technicians must get the same answer to every question.
        for (const Session* as : {&f.manager, &f.technician}) {
            const QJsonObject reply = replacementCall(f.backend, *as, c.action, {{c.key, c.value}});
            ASSERT_TRUE(reply.value("success").toBool()) << replacementDump(reply).toStdString();
            EXPECT_EQ(reply.value("exists").toBool(), c.exists);
            EXPECT_EQ(reply.contains("message"), c.exists);
        }
    }
    // A building manager may not probe other people's numbers.
    const QJsonObject refused = replacementCall(f.backend, f.customer, "validatePhoneUniqueness", {{"phone", "05321112233"}});
    // The number asked for is Ayşe's own and she is the one asking, so the refusal depends on her
    // role and not on whose number it is.
    EXPECT_FALSE(refused.value("success").toBool());
    EXPECT_FALSE(refused.value("error").toString().isEmpty());
}
