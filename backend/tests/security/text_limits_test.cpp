// Every text has a length a person has, on every path that writes it: the
// table interface, a procedure, an edge action and the workbook import refuse
// a name, a note, a message, a phone, an identity or a tax number past its
// rule with the same Turkish reason, and store nothing of it; at the limit it
// is stored. Rows kept from before with longer texts stay workable.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// A fresh random id for each call. It serves as row key, staging session, PDF key and the local
// part of an email, so repeated writes in one test don't collide on any of these.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A small firm for one test: a manager and a technician with sessions, a customer, a building and
// a chat. Members are initialised in the order they are declared, and later ones use earlier ones:
// the sessions need the users, the building needs the technician, the conversation needs both, and
// all need b. Moving a member above one it uses would read an object not yet constructed.
struct LimitFirm {
    TestBackend b;
    TestUser managerUser = b.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser technicianUser = b.createUser("technician", {}, {}, "Ali Usta");
    Session manager = b.signIn(managerUser);
    Session technician = b.signIn(technicianUser);
    TestUser customerUser = b.createUser("buildingManager", {}, {}, "Ayşe Kaya");
    // Calls value() while the firm is still being constructed, which works because value() touches
    // only b, and b is already complete.
    QString building = value("INSERT INTO public.buildings (name, primary_technician_id) VALUES ('Çınar', $1::uuid) "
                             "RETURNING id::text",
                             {technicianUser.id.toUtf8()});
    // Runs once, on the spot, as the initialiser. Both users are entered as participants before
    // the id is handed out, so the chat message case has a conversation its sender belongs to. $1
    // is used twice, so three parameters fill two rows.
    QString conversation = [this] {
        const QString id = value("INSERT INTO public.chat_conversations (type, created_by) VALUES ('one_to_one', $1::uuid) "
                                 "RETURNING id::text",
                                 {managerUser.id.toUtf8()});
        b.sql("INSERT INTO public.chat_conversation_participants (conversation_id, user_id) "
              "VALUES ($1::uuid, $2::uuid), ($1::uuid, $3::uuid)",
              {id.toUtf8(), managerUser.id.toUtf8(), technicianUser.id.toUtf8()});
        return id;
    }();

    // Runs the statement and gives the first column of its first row, which is how the inserts
    // above get their ids through RETURNING and how the counts below are read.
    QString value(const QByteArray& sql, const backend::PgParams& params = {}) { return b.sql(sql, params).text(0, 0); }
    // Calls an edge function with the action and its data in one envelope, signed in as the
    // session given.
    Response function(const Session& s, const char* name, const char* action, const QJsonObject& data)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
        return b.request("POST", QStringLiteral("/functions/v1/") + QLatin1String(name), body, b.headersFor(s));
    }
    // Writes through the table interface. The row is the whole body, so a PATCH changes just the
    // columns named in it, and the caller puts the filter that picks the row in the path.
    Response table(const Session& s, const QByteArray& method, const QString& path, const QJsonObject& row)
    {
        return b.request(method, "/rest/v1/" + path, QJsonDocument(row).toJson(QJsonDocument::Compact), b.headersFor(s));
    }
    // A contract PDF in the contracts bucket, as the wizard uploads it first.
    QString uploadPdf(const Session& s)
    {
        const QString key = "2026-12/" + newId() + ".pdf";
        Headers headers = b.headersFor(s);
        headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/pdf"));
        // A failed upload is recorded but the key is still returned: the fatal ASSERT macros can't
        // be used in a function that returns a value.
        EXPECT_EQ(b.request("POST", "/storage/v1/object/contracts/" + key, "%PDF-1.4", headers).status, 200);
        return key;
    }
    Response rpc(const Session& s, const QString& name, const QJsonObject& args)
    {
        return b.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(QJsonDocument::Compact),
                         b.headersFor(s));
    }
    // What the firm's tables hold, as one text (a staging whose commit was
    // refused stays for the wizard to clean up or send again).
    QString state()
    {
        // Buildings are hashed as well as counted, because a refused rename would leave the count
        // unchanged. The ORDER BY keeps the hash the same for the same rows, and the coalesce
        // keeps a building without an address in it, since joining a NULL would make the whole
        // entry NULL and string_agg would skip it. The other tables are only counted, enough for
        // the writes here that would add rows to them.
        return value("SELECT concat_ws('|', (SELECT count(*) FROM public.profiles), (SELECT count(*) FROM auth.users), "
                     "(SELECT count(*) FROM public.buildings), "
                     "(SELECT md5(string_agg(name || '/' || coalesce(address, ''), ',' ORDER BY id)) FROM public.buildings), "
                     "(SELECT count(*) FROM public.elevators), (SELECT count(*) FROM public.technician_notes), "
                     "(SELECT count(*) FROM public.chat_messages), (SELECT count(*) FROM public.contracts))");
    }
};

// The reason a refused write gives: the table interface's message, an action's error.
QString reasonOf(const Response& r)
{
    // A reply with neither field gives an empty text, so the comparison with the expected reason
    // fails instead of passing by accident.
    const QJsonObject body = r.json().toObject();
    return body.contains("message") ? body.value("message").toString() : body.value("error").toString();
}

} // namespace

// Asks the database's own catalogue instead of keeping a list of columns here. The first query
// looks for text, JSON and text array columns with no row in internal.text_limits, leaving out
// views; the second looks for limited tables without the trigger. Each joins what it finds into
// one text, so a failure names every offender at once.
TEST(TextLimits, EveryTextColumnOfTheProgramsTablesHasALimitAndItsGuard)
{
    TestBackend b;
    // a column added later without a limit shows here by name
    const QString unlimited =
        QString::fromUtf8(b.sql("SELECT coalesce(string_agg(c.table_name || '.' || c.column_name, ', '), '') "
                                "FROM information_schema.columns c JOIN information_schema.tables t "
                                "  ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                                "WHERE c.table_schema = 'public' AND t.table_type = 'BASE TABLE' "
                                "  AND (c.data_type IN ('text', 'character varying', 'json', 'jsonb') "
                                "       OR (c.data_type = 'ARRAY' AND c.udt_name = '_text')) "
                                "  AND NOT EXISTS (SELECT 1 FROM internal.text_limits l "
                                "                  WHERE l.table_name = c.table_name AND l.column_name = c.column_name)")
                              .scalar());
    EXPECT_EQ(unlimited, QString()) << "add them to internal.text_limits and run internal.install_text_limits()";
    // The trigger has the same name on each table, so the name alone would be satisfied by any one
    // of them; tgrelid ties it to the table in question.
    const QString unguarded = QString::fromUtf8(
        b.sql("SELECT coalesce(string_agg(DISTINCT l.table_name, ', '), '') FROM internal.text_limits l "
              "WHERE NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgname = 'zz_text_limits' "
              "                  AND g.tgrelid = ('public.' || quote_ident(l.table_name))::regclass)")
            .scalar());
    EXPECT_EQ(unguarded, QString());
    // and a guard knows every column its table has now
    b.sql("ALTER TABLE public.blocks ADD COLUMN note_for_test text");
    // The new column has no row in internal.text_limits, so installing must fail rather than pass
    // over it. This comes last because the first query above would report the column too.
    EXPECT_ANY_THROW(b.sql("SELECT internal.install_text_limits()"));
}

// Each path is tried twice, with a text exactly at the limit and then one character longer. The
// first shows the path works, so the refusal of the second can only be due to the length.
TEST(TextLimits, TextsPastTheirLimitsAreRefusedWithTheSameReasonOnEveryPath)
{
    LimitFirm f;
    struct Case {
        const char* name;
        // Sends the given text in one field, with the rest of the request valid. The lambdas hold
        // the firm by reference, so the cases must not outlive it.
        std::function<Response(const QString& text)> write;
        int limit;  // characters, or 0 for a rule of digits (the texts below)
        QString reason;
    };
    const std::vector<Case> cases{
        {"a building's name on the table", [&](const QString& text) {
             // Renames the existing building, so a wrongly stored name would show only in the hash
             // of state(), not in a count.
             return f.table(f.manager, "PATCH", "buildings?id=eq." + f.building, {{"name", text}});
         }, 150, "Bina adı en fazla 150 karakter olabilir (151 karakter girildi)"},
        {"a building's address through building-operations", [&](const QString& text) {
             // A new id on each call makes the two tries two separate buildings, so the second
             // can't be refused for repeating the first.
             return f.function(f.manager, "building-operations", "createBuilding",
                               {{"id", newId()}, {"name", "Yeni Apt"}, {"address", text}, {"managerId", f.customerUser.id}});
         }, 500, "Adres en fazla 500 karakter olabilir (501 karakter girildi)"},
        {"a technician's note through technician-notes-operations", [&](const QString& text) {
             return f.function(f.technician, "technician-notes-operations", "createNote",
                               {{"technicianId", f.technicianUser.id}, {"title", "Not"}, {"content", text}});
         }, 5000, "Not en fazla 5.000 karakter olabilir (5.001 karakter girildi)"},
        {"a chat message through chat-operations", [&](const QString& text) {
             return f.function(f.manager, "chat-operations", "sendMessage",
                               {{"conversationId", f.conversation}, {"content", text}});
         }, 10000, "Mesaj en fazla 10.000 karakter olabilir (10.001 karakter girildi)"},
        {"a new customer's name through the wizard's staging", [&](const QString& text) {
             // Staging and commit are two calls joined by this id, so it is made once and used in
             // both.
             const QString session = newId();
             // one phone per person: each try is a new customer with a number of its own
             static int tries = 0;
             // The counter is padded to two digits behind a nine-digit prefix: the first try gets
             // 05324445501, the second 05324445502. Both have the eleven digits the phone rule
             // asks for, so the name is the only thing that can be refused.
             const QString phone = QString("053244455%1").arg(++tries, 2, 10, QChar('0'));
             const Response staged = f.rpc(
                 f.technician, "stage_new_contract",
                 {{"session_id", session},
                  {"customer", QJsonObject{{"id", newId()}, {"fullName", text}, {"email", newId() + "@musteri.com"},
                                           {"phone", phone}}},
                  {"building", QJsonObject{{"id", newId()}, {"name", "Yeni Apt"}, {"address", "Adres"},
                                           {"province", "İZMİR"}, {"district", "Bornova"}}},
                  {"elevators", QJsonArray{QJsonObject{{"id", "E-" + newId().left(8)}, {"serialNumber", "S-1"}, {"manufacturer", "Kone"},
                                                       {"capacityKg", 630}, {"floorsServed", 5},
                                                       {"monthlyMaintenanceFee", 1000}}}},
                  {"contract", QJsonObject{{"id", newId()}, {"title", "Sözleşme"}, {"startDate", "2026-01-01T00:00:00"},
                                           {"endDate", "2027-01-01T00:00:00"}, {"pdfPath", f.uploadPdf(f.technician)}}}});
             // The refusal may come at either step. If staging didn't succeed, its reply is
             // returned, since that one carries the reason; otherwise the commit's reply decides.
             if (staged.json().toObject().value("success") != true)
                 return staged;
             return f.rpc(f.technician, "commit_staged_contract", {{"session_id", session}});
         }, 100, "Ad soyad en fazla 100 karakter olabilir (101 karakter girildi)"},
    };
    // The cases share one firm, and what the accepted writes store stays there for the cases that
    // follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The letter ş takes two bytes in UTF-8, so 150 of them are 300 bytes. A limit that
        // counted bytes would refuse this text, and one that counts characters takes it.
        const Response at = c.write(QString(c.limit, QChar(u'ş')));
        EXPECT_TRUE(at.status >= 200 && at.status < 300) << at.body.left(300).toStdString();
        // Compared with false and not with true, because a reply without a success field, such as
        // an empty one from the table interface, must pass as well.
        EXPECT_NE(at.json().toObject().value("success"), false) << at.body.left(300).toStdString();
        // Taken after the accepted write, so that the text stored at the limit is part of what
        // must stay unchanged.
        const QString before = f.state();
        const Response over = c.write(QString(c.limit + 1, QChar(u'ş')));
        EXPECT_NE(over.json().toObject().value("success"), true) << over.body.left(300).toStdString();
        // Only the end is compared, which leaves room for a path that puts words of its own before
        // the reason.
        EXPECT_TRUE(reasonOf(over).endsWith(c.reason)) << over.body.left(300).toStdString();
        EXPECT_EQ(f.state(), before);
    }
}

TEST(TextLimits, ACustomersNumbersFollowTheirRulesOnTheFormTheTableAndTheImport)
{
    LimitFirm f;
    const TestUser& customer = f.customerUser;
    // Sends a customer who is valid except for the fields passed in, so the reason in the reply
    // belongs to those fields.
    const auto form = [&](const QJsonObject& fields) {
        QJsonObject data{{"fullName", "Yeni Müşteri"}, {"email", newId() + "@musteri.com"}, {"phone", "05321112233"}};
        // insert() replaces a key that is already there: a phone passed in takes the place of the
        // default one instead of standing beside it.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            data.insert(it.key(), it.value());
        return f.function(f.manager, "customer-operations", "createOrUpdateCustomer", data);
    };
    struct Case {
        const char* name;
        std::function<Response()> write;
        QString reason;
    };
    // Each text breaks one rule. The very long ones must get the same short reason as a near miss,
    // and the ten-digit phone is an ordinary number without its leading zero.
    const std::vector<Case> cases{
        {"a 5,000-digit phone on the form", [&] { return form({{"phone", QString(5000, QLatin1Char('5'))}}); },
         "Telefon numarası 11 haneli olmalıdır"},
        {"a 100,000-character identity number on the form",
         [&] { return form({{"identityNumber", QString(100000, QLatin1Char('1'))}}); }, "TC Kimlik No 11 haneli olmalıdır"},
        {"a 10,003-character name on the form", [&] { return form({{"fullName", QString(10003, QLatin1Char('A'))}}); },
         "Ad soyad en fazla 100 karakter olabilir (10.003 karakter girildi)"},
        {"a phone of ten digits on the table",
         [&] { return f.table(f.manager, "PATCH", "profiles?id=eq." + customer.id, {{"phone", "5321112233"}}); },
         "Telefon numarası 11 haneli olmalıdır"},
        {"an identity number with a letter on the table", [&] {
             // Ten digits and a letter make eleven characters, so the length is right and the rule
             // about digits has to answer.
             return f.table(f.manager, "PATCH", "profiles?id=eq." + customer.id, {{"identity_number", "1234567890A"}});
         }, "TC Kimlik No sadece rakam içerebilir"},
        {"a tax number of eleven digits on the table", [&] {
             // Eleven digits would be the right length for an identity number, but a tax number
             // has ten.
             return f.table(f.manager, "PATCH", "buildings?id=eq." + f.building, {{"tax_number", "12345678901"}});
         }, "Vergi No 10 haneli olmalıdır"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // state() only counts profiles, so their phone, identity number and name are added here;
        // without them a PATCH that was refused yet stored would go unnoticed.
        const QString before = f.state() + f.value("SELECT string_agg(concat_ws('/', phone, identity_number, name), ',' "
                                                   "ORDER BY id) FROM public.profiles");
        const Response r = c.write();
        // Here the whole reason must match, with nothing before it.
        EXPECT_EQ(reasonOf(r), c.reason) << r.body.left(300).toStdString();
        EXPECT_EQ(f.state() + f.value("SELECT string_agg(concat_ws('/', phone, identity_number, name), ',' ORDER BY id) "
                                      "FROM public.profiles"),
                  before);
    }
    // written as people write them: blanks and brackets around eleven digits, the import's 9123 for "none"
    EXPECT_EQ(f.table(f.manager, "PATCH", "profiles?id=eq." + customer.id,
                      {{"phone", "0 (532) 111 22 33"}, {"identity_number", "9123"}, {"tax_number", "1234567890"}})
                  .status,
              204);

    // the workbook import says why of the row, and the others go on
    const auto row = [](const QString& building, const QString& manager, const QString& phone) {
        // Only the building, the manager and the phone vary. The technician is the firm's Ali Usta
        // in Turkish capitals, with the dotted İ, and the dates are written month first, as
        // 12/31/2026 shows.
        return QJsonObject{{"buildingName", building}, {"managerName", manager}, {"phone", phone},
                           {"technicianName", "ALİ USTA"}, {"contractStartDate", "01/01/2026"},
                           {"contractEndDate", "12/31/2026"}, {"totalPrice", 1000}, {"unitPrice", 1000},
                           {"blockName", "A"}, {"elevatorSerial", "S-9"}, {"address", "Adres"}};
    };
    // The two bad rows come before the good one, so the good one is stored only if the import
    // carries on after a refusal. Each row has its own phone, so none is refused for sharing a
    // number.
    const Response imported = f.function(
        f.manager, "bulk-import-operations", "importExcelData",
        {{"excelData", QJsonArray{row(QString(151, QLatin1Char('B')), "Uzun Bina", "05325556677"),
                                  row("Kısa Apt", QString(101, QLatin1Char('M')), "05325556688"),
                                  row("Doğru Apt", "Doğru Müşteri", "05325556699")}}});
    const QJsonObject reply = imported.json().toObject();
    EXPECT_EQ(reply.value("processedRecords").toInt(), 1) << imported.body.toStdString();
    // The list is turned back into text and searched, so the check doesn't depend on how an entry
    // is built around the reason.
    const QString errors = QJsonDocument(reply.value("errors").toArray()).toJson();
    EXPECT_TRUE(errors.contains("Bina adı en fazla 150 karakter olabilir (151 karakter girildi)")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Ad soyad en fazla 100 karakter olabilir (101 karakter girildi)")) << errors.toStdString();
    // The one building is Doğru Apt. Kısa Apt has a valid name but its manager's is too long, so
    // the row must leave no building behind either.
    EXPECT_EQ(f.value("SELECT count(*) FROM public.buildings WHERE name IN ('Kısa Apt', 'Doğru Apt') "
                      "OR length(name) > 150"),
              "1");
    EXPECT_EQ(f.value("SELECT count(*) FROM public.profiles WHERE length(name) > 100"), "0");
}

TEST(TextLimits, ARowKeptFromBeforeWithALongerTextStaysWorkable)
{
    LimitFirm f;
    // stored before the limits came (as the owner, past the guard)
    f.b.sql("ALTER TABLE public.buildings DISABLE TRIGGER zz_text_limits");
    f.b.sql("UPDATE public.buildings SET name = repeat('x', 10003) WHERE id = $1::uuid", {f.building.toUtf8()});
    f.b.sql("ALTER TABLE public.buildings ENABLE TRIGGER zz_text_limits");
    // The PATCH doesn't touch the name, so its 10,003 characters must not block a new address.
    const Response other = f.table(f.manager, "PATCH", "buildings?id=eq." + f.building, {{"address", "Yeni Adres"}});
    EXPECT_EQ(other.status, 204) << other.body.toStdString();
    // One character more than the stored 10,003, so the name does change and the limit applies
    // again: an old long text may stay, but may not be replaced by another long one.
    const Response same = f.table(f.manager, "PATCH", "buildings?id=eq." + f.building, {{"name", QString(10004, 'x')}});
    EXPECT_EQ(reasonOf(same), "Bina adı en fazla 150 karakter olabilir (10.004 karakter girildi)");
    // A name within the limit gets the row out of its old state by an ordinary edit.
    const Response shorter = f.table(f.manager, "PATCH", "buildings?id=eq." + f.building, {{"name", "Çınar Sitesi"}});
    EXPECT_EQ(shorter.status, 204);
}

