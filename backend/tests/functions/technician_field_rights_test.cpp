// What technicians may read and change through the calls of their own
// pages, and how the technicians' building lists follow a building that
// moves to another primary technician, on every path that moves it.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Each test builds its own firm of users, signed-in sessions and buildings, acts on it as one of
// those users, then reads the database with plain SQL to see what really changed. Requests go out
// either as named actions of the edge functions or as PATCH requests on the tables, and both run
// against the same TestBackend. The members are initialised in the order they are declared, so the
// backend must come first, the users before their sessions, and the buildings last because
// creating one needs the ids of the customer and a technician. A refused request is judged twice,
// by its reply and by the stored rows staying as they were.
struct FieldFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager");
    TestUser ahmetUser = backend.createUser("technician", {}, {}, "Ahmet Usta");
    TestUser mehmetUser = backend.createUser("technician", {}, {}, "Mehmet Usta");
    TestUser customerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session ahmet = backend.signIn(ahmetUser);
    Session mehmet = backend.signIn(mehmetUser);
    Session customer = backend.signIn(customerUser);
    QString gul = building("Gül Apartmanı", ahmetUser.id);
    QString lale = building("Lale Sitesi", ahmetUser.id);
    QString nar = building("Nar Plaza", mehmetUser.id);

    // Stores who serves a building in both places the tests compare: primary_technician_id on the
    // building and building_ids on the technician's profile. The building manager is customerUser
    // for each building made here.
    QString building(const QString& name, const QString& technician)
    {
        const QString id = sql("INSERT INTO public.buildings (name, manager_id, primary_technician_id) "
                               "VALUES ($1, $2::uuid, $3::uuid) RETURNING id::text",
                               {name.toUtf8(), customerUser.id.toUtf8(), technician.toUtf8()});
        // The fixture fills the list itself, so the starting state is complete before a test moves
        // anything. RETURNING 1 gives the UPDATE a value for scalar() to read.
        sql("UPDATE public.profiles SET building_ids = building_ids || $2::text WHERE id = $1::uuid RETURNING 1",
            {technician.toUtf8(), id.toUtf8()});
        return id;
    }
    QString sql(const QByteArray& statement, const backend::PgParams& params = {})
    {
        return QString::fromUtf8(backend.sql(statement, params).scalar());
    }
    // Gives the names in the technician's list as one comma-joined string in name order, so a test
    // compares a single value. An id without a building row drops out, an id listed twice shows
    // its name once, and an empty list gives an empty string.
    QString listOf(const TestUser& user)
    {
        // The cast to text[] around the subquery makes ANY search the elements of the one stored
        // array; without it PostgreSQL would compare the id with whole rows of the subquery.
        // coalesce is there because string_agg over no rows is NULL.
        return sql("SELECT coalesce(string_agg(b.name, ',' ORDER BY b.name), '') FROM public.buildings b "
                   "WHERE b.id::text = ANY ((SELECT building_ids FROM public.profiles WHERE id = $1::uuid)::text[])",
                   {user.id.toUtf8()});
    }
    // Returns only the JSON object of the reply and drops the HTTP status, so callers judge by
    // "success". A reply that is no object becomes an empty one, which reads as success false.
    QJsonObject call(const Session& s, const QString& function, const QString& action, const QJsonObject& data = {})
    {
        QJsonObject body{{"action", action}};
        // Empty data is left out of the body altogether, so an action without arguments is sent
        // with its name alone.
        if (!data.isEmpty())
            body.insert("data", data);
        return backend.request("POST", "/functions/v1/" + function, QJsonDocument(body).toJson(QJsonDocument::Compact),
                               backend.headersFor(s))
            .json()
            .toObject();
    }
    // Works on a table rather than an action, and keeps the whole Response because here the status
    // is what tells an accepted write (200) from a refused one.
    Response rest(const Session& s, const QByteArray& method, const QString& path, const QJsonObject& body)
    {
        Headers headers = backend.headersFor(s);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        // Asks for the changed rows to be sent back in the reply.
        headers.append(qMakePair(QByteArray("Prefer"), QByteArray("return=representation")));
        return backend.request(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }
    // Sorts the values so that a comparison doesn't depend on the order of the reply. A row
    // without the key adds an empty string instead of being skipped, so it still upsets the
    // comparison.
    static QStringList names(const QJsonArray& rows, const char* key = "name")
    {
        QStringList out;
        for (const QJsonValue& r : rows)
            out << r.toObject().value(QLatin1String(key)).toString();
        out.sort();
        return out;
    }
};

} // namespace

// A building given to another technician leaves the previous one's list and
// joins the new one's, whether the edge action, the table interface or the
// bulk transfer moved it.
TEST(TechnicianFieldRights, TheListsFollowABuildingThatMoves)
{
    // Each case moves the same building, Gül, from Ahmet to Mehmet by another path; the checks
    // after the move are shared.
    struct Case {
        const char* name;
        std::function<void(FieldFirm&)> move;
    };
    const Case cases[] = {
        {"edge action",
         [](FieldFirm& f) {
             const QJsonObject r = f.call(f.manager, "building-operations", "updateBuildingTechnician",
                                          {{"buildingId", f.gul}, {"technicianId", f.mehmetUser.id}});
             EXPECT_TRUE(r.value("success").toBool()) << QJsonDocument(r).toJson().toStdString();
         }},
        {"table interface",
         [](FieldFirm& f) {
             const Response r = f.rest(f.manager, "PATCH", "/rest/v1/buildings?id=eq." + f.gul,
                                       {{"primary_technician_id", f.mehmetUser.id}});
             EXPECT_EQ(r.status, 200) << r.body.toStdString();
         }},
        {"bulk transfer",
         [](FieldFirm& f) {
             const QJsonObject r =
                 f.call(f.manager, "building-operations", "transferTechnicianBuildingsBulk",
                        {{"buildingIds", QJsonArray{f.gul}}, {"fromTechnicianId", f.ahmetUser.id},
                         {"toTechnicianId", f.mehmetUser.id}});
             // Ahmet starts with Gül and Lale, so giving up Gül leaves 1; Mehmet starts with Nar
             // and ends with 2.
             EXPECT_EQ(r.value("from_remaining_buildings").toInt(), 1) << QJsonDocument(r).toJson().toStdString();
             EXPECT_EQ(r.value("to_total_buildings").toInt(), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new firm for each case, because the move can't be repeated: in a used firm Gül would
        // already be Mehmet's.
        FieldFirm f;
        ASSERT_EQ(f.listOf(f.ahmetUser), "Gül Apartmanı,Lale Sitesi");
        c.move(f);
        EXPECT_EQ(f.listOf(f.ahmetUser), "Lale Sitesi");
        EXPECT_EQ(f.listOf(f.mehmetUser), "Gül Apartmanı,Nar Plaza");
        // The lists and the building's own column are separate records, so both have to show the
        // move.
        EXPECT_EQ(f.sql("SELECT primary_technician_id::text FROM public.buildings WHERE id = $1::uuid", {f.gul.toUtf8()}),
                  f.mehmetUser.id);
    }

    // A building left without a technician leaves the list too; a technician's
    // own write of who serves a building is refused and changes no list.
    FieldFirm f;
    // A default QJsonValue is JSON null, so technicianId is sent as an explicit null, which is not
    // the same as leaving the key out.
    EXPECT_TRUE(f.call(f.manager, "building-operations", "updateBuildingTechnician",
                       {{"buildingId", f.lale}, {"technicianId", QJsonValue()}})
                    .value("success")
                    .toBool());
    EXPECT_EQ(f.listOf(f.ahmetUser), "Gül Apartmanı");
    const Response refused =
        f.rest(f.ahmet, "PATCH", "/rest/v1/buildings?id=eq." + f.gul, {{"primary_technician_id", f.mehmetUser.id}});
    // The status of a refusal isn't fixed here beyond not being 200; the two lists below show that
    // nothing moved.
    EXPECT_NE(refused.status, 200);
    EXPECT_EQ(f.listOf(f.ahmetUser), "Gül Apartmanı");
    EXPECT_EQ(f.listOf(f.mehmetUser), "Nar Plaza");
}

// A technician's own profile: phone, e-mail and certificate number change;
// name and identity number stay the firm's, on the edge action and on the
// table alike. The whole record the profile screen sends passes when only
// those three differ.
TEST(TechnicianFieldRights, ATechnicianChangesOnlyHisPhoneEmailAndCertificate)
{
    FieldFirm f;
    // The stored row is given the same values as the record built next, so that a case differs
    // from it in the one field it names. If the identity number differed here, the phone case
    // would also ask for a forbidden change.
    f.sql("UPDATE public.profiles SET phone = '05321112233', identity_number = '10000000146', "
          "certificate_number = 'TSE-1' WHERE id = $1::uuid RETURNING 1",
          {f.ahmetUser.id.toUtf8()});
    const QJsonObject whole{{"id", f.ahmetUser.id},       {"email", f.ahmetUser.email}, {"name", "Ahmet Usta"},
                            {"role", "technician"},       {"phone", "05321112233"},     {"isActive", true},
                            {"identityNumber", "10000000146"}, {"certificateNumber", "TSE-1"}};
    // Copies the whole record and replaces one key, as insert overwrites an existing value.
    const auto with = [&whole](const QString& key, const QJsonValue& value) {
        QJsonObject o = whole;
        o.insert(key, value);
        return o;
    };
    struct Case {
        const char* name;
        QJsonObject data;
        bool allowed;
    };
    // The cases run against one firm and build on each other. The phone case stores 05559998877;
    // the certificate case then sends the old phone again with TSE-2; the e-mail case sends the
    // old phone and TSE-1 with the new address. The last case sends only an id and a phone,
    // because it is aimed at Mehmet's row.
    const Case cases[] = {
        {"the phone", with("phone", "05559998877"), true},
        {"the certificate number", with("certificateNumber", "TSE-2"), true},
        {"the e-mail", with("email", "ahmet.yeni@firma.test"), true},
        {"the name", with("name", "Başka Biri"), false},
        {"the identity number", with("identityNumber", "20000000010"), false},
        {"another technician's phone", QJsonObject{{"id", f.mehmetUser.id}, {"phone", "05550000000"}}, false},
    };
    // concat_ws skips NULL columns, so a profile with gaps still gives a string that can be
    // compared before and after.
    const QByteArray row = "SELECT concat_ws('/', name, phone, email, identity_number, certificate_number) "
                           "FROM public.profiles WHERE id = $1::uuid";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = f.sql(row, {f.ahmetUser.id.toUtf8()});
        // Mehmet's row is watched too, since the last case tries to write to it.
        const QString otherBefore = f.sql(row, {f.mehmetUser.id.toUtf8()});
        const QJsonObject r = f.call(f.ahmet, "customer-operations", "updateUser", c.data);
        EXPECT_EQ(r.value("success").toBool(), c.allowed) << QJsonDocument(r).toJson().toStdString();
        if (!c.allowed) {
            EXPECT_FALSE(r.value("error").toString().isEmpty());
            EXPECT_EQ(f.sql(row, {f.ahmetUser.id.toUtf8()}), before);
            EXPECT_EQ(f.sql(row, {f.mehmetUser.id.toUtf8()}), otherBefore);
        } else {
            // Here it is enough that the row changed; the exact values are checked once, after the
            // loop.
            EXPECT_NE(f.sql(row, {f.ahmetUser.id.toUtf8()}), before);
        }
    }
    // each case sent the whole record, so the last one's values stand
    EXPECT_EQ(f.sql(row, {f.ahmetUser.id.toUtf8()}), "Ahmet Usta/05321112233/ahmet.yeni@firma.test/10000000146/TSE-1");

    // the table path keeps the same rule
    const QString self = "/rest/v1/profiles?id=eq." + f.ahmetUser.id;
    // The table takes column names such as identity_number, where the action takes identityNumber.
    EXPECT_NE(f.rest(f.ahmet, "PATCH", self, {{"name", "Başka Biri"}}).status, 200);
    EXPECT_NE(f.rest(f.ahmet, "PATCH", self, {{"identity_number", "20000000010"}}).status, 200);
    EXPECT_EQ(f.rest(f.ahmet, "PATCH", self, {{"certificate_number", "TSE-3"}}).status, 200);
    // Only the certificate number has moved since the last check, so neither refused PATCH left a
    // trace.
    EXPECT_EQ(f.sql(row, {f.ahmetUser.id.toUtf8()}), "Ahmet Usta/05321112233/ahmet.yeni@firma.test/10000000146/TSE-3");
    // a manager still corrects the name
    EXPECT_TRUE(f.call(f.manager, "customer-operations", "updateUser", {{"id", f.ahmetUser.id}, {"name", "Ahmet Kaya"}})
                    .value("success")
                    .toBool());
    EXPECT_EQ(f.sql("SELECT name FROM public.profiles WHERE id = $1::uuid", {f.ahmetUser.id.toUtf8()}), "Ahmet Kaya");
}

// The buildings list's calls: a technician reads every active building of
// the firm ("Tüm Yapılar") and the technicians' names without their contact
// data; a manager reads everything; a building manager his own buildings and
// no technician list.
TEST(TechnicianFieldRights, TechniciansReadEveryActiveBuildingAndOnlyTheNamesOfTheOthers)
{
    FieldFirm f;
    // Mehmet gets a phone so that an empty phone in a technician's reply means it was withheld,
    // and the manager has a value to find.
    f.sql("UPDATE public.profiles SET phone = '05551234567' WHERE id = $1::uuid RETURNING 1", {f.mehmetUser.id.toUtf8()});
    // one more building, and an inactive one that nobody lists
    const QString erik = f.sql("INSERT INTO public.buildings (name, manager_id) VALUES ('Erik Evleri', $1::uuid) "
                               "RETURNING id::text",
                               {f.customerUser.id.toUtf8()});
    // Erik has no primary technician and stands only in Ahmet's list, so Mehmet seeing it shows
    // that his view isn't bound to his own buildings.
    f.sql("UPDATE public.profiles SET building_ids = building_ids || $2::text WHERE id = $1::uuid RETURNING 1",
          {f.ahmetUser.id.toUtf8(), erik.toUtf8()});
    f.sql("UPDATE public.buildings SET is_active = false WHERE id = $1::uuid RETURNING 1", {f.lale.toUtf8()});

    struct Case {
        const char* name;
        const Session* as;
        QStringList buildings;
    };
    // The four expectations are alike because customerUser manages each building of this firm.
    // Lale is missing from all of them as the inactive one, even for Ahmet, whose list still holds
    // its id.
    const Case cases[] = {
        {"Ahmet", &f.ahmet, {"Erik Evleri", "Gül Apartmanı", "Nar Plaza"}},
        {"Mehmet", &f.mehmet, {"Erik Evleri", "Gül Apartmanı", "Nar Plaza"}},
        {"the manager", &f.manager, {"Erik Evleri", "Gül Apartmanı", "Nar Plaza"}},
        {"the building manager", &f.customer, {"Erik Evleri", "Gül Apartmanı", "Nar Plaza"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject r = f.call(*c.as, "building-operations", "getActiveBuildings");
        EXPECT_TRUE(r.value("success").toBool());
        EXPECT_EQ(FieldFirm::names(r.value("buildings").toArray()), c.buildings);
    }

    const QJsonObject asTechnician = f.call(f.ahmet, "manager-operations", "getTechnicians");
    ASSERT_TRUE(asTechnician.value("success").toBool()) << QJsonDocument(asTechnician).toJson().toStdString();
    const QJsonArray seen = asTechnician.value("technicians").toArray();
    EXPECT_EQ(FieldFirm::names(seen), (QStringList{"Ahmet Usta", "Mehmet Usta"}));
    // toString gives an empty string for a missing key as well as an empty value, so the reply may
    // do either. The check covers the caller's own entry too.
    for (const QJsonValue& t : seen) {
        EXPECT_EQ(t.toObject().value("phone").toString(), "");
        EXPECT_EQ(t.toObject().value("email").toString(), "");
    }
    const QJsonObject asManager = f.call(f.manager, "manager-operations", "getTechnicians");
    QString phone;
    // Mehmet is picked by id; were he not in the reply, phone would stay empty and the comparison
    // below would fail.
    for (const QJsonValue& t : asManager.value("technicians").toArray())
        if (t.toObject().value("id").toString() == f.mehmetUser.id)
            phone = t.toObject().value("phone").toString();
    EXPECT_EQ(phone, "05551234567");
    const QJsonObject refused = f.call(f.customer, "manager-operations", "getTechnicians");
    EXPECT_FALSE(refused.value("success").toBool());
    EXPECT_FALSE(refused.value("error").toString().isEmpty());
}
