// Generated numbers at their edges, through the calls the program makes: the
// customer form (customer-operations generateCustomerCode, then
// createOrUpdateCustomer), the workbook import (bulk-import-operations) and
// the new-contract wizard's staging (stage_new_contract, commit). A firm with
// 999 customers gets CUST1000 next, one at CUST9999 gets CUST10000; elevator
// identifiers and document numbers grow past their padding the same way; a
// number written ahead of its sequence is never handed out again; parallel
// creations never share one.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Without braces the text fits JSON ids, uuid casts, mail addresses and storage paths as it is,
// and its first characters serve as short suffixes.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Members are built in the order they are declared: the users need the backend, and each session
// signs in a user declared above it, so the sessions must stay below the users.
struct CounterFirm {
    TestBackend b;
    TestUser managerUser = b.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser technicianUser = b.createUser("technician", {}, {}, "Ali Usta");
    Session manager = b.signIn(managerUser);
    Session technician = b.signIn(technicianUser);
    // Counts the phone numbers given out in this firm, so that each customer made by the helpers
    // below has his own.
    int phones = 0;

    // Reads the first column of the first row as text, so a query passed here should yield one
    // value, and counts are compared as strings such as "0".
    QString value(const QByteArray& sql, const backend::PgParams& params = {}) { return b.sql(sql, params).text(0, 0); }
    // Only the body is handed back, not the HTTP status. An answer that is no JSON object turns
    // into an empty one, whose "success" equals neither true nor false, so a broken reply fails
    // both kinds of check.
    QJsonObject function(const Session& s, const char* name, const char* action, const QJsonObject& data)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
        return b.request("POST", QStringLiteral("/functions/v1/") + QLatin1String(name), body, b.headersFor(s))
            .json()
            .toObject();
    }
    // A procedure's text answer (a JSON string).
    QString rpcText(const Session& s, const QString& name)
    {
        const Response r = rpc(s, name);
        // A helper that returns a value can't use ASSERT, which needs a void function. A failure
        // is therefore recorded here and the run goes on.
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        // The parser takes only an object or an array at the top level, so the bare string is put
        // in brackets first: "CUST1003" in quotes becomes an array of one, and element 0 is the
        // code.
        return QJsonDocument::fromJson("[" + r.body + "]").array().at(0).toString();
    }
    // With no arguments the body is still an empty object, so a procedure without parameters gets
    // valid JSON. The whole response is returned because callers also read the status and the raw
    // body.
    Response rpc(const Session& s, const QString& name, const QJsonObject& args = {})
    {
        return b.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(QJsonDocument::Compact),
                         b.headersFor(s));
    }
    // The count is raised before use and padded to seven digits: the first call gives 05320000001,
    // the second 05320000002.
    QString phone() { return QStringLiteral("0532%1").arg(++phones, 7, 10, QLatin1Char('0')); }

    // The firm's customers hold CUST001 ... CUST<n>, as n customers made one by one would.
    void holdCustomers(int n)
    {
        // Both inserts derive the id from the same text, 'held-' and the number, so profile g
        // belongs to user g without any id being read back. An md5 has 32 hex digits, which the
        // uuid cast accepts.
        b.sql("INSERT INTO auth.users (id, email) SELECT md5('held-' || g)::uuid, 'held' || g || '@firma.local' "
              "FROM generate_series(1, $1::int) g",
              {QByteArray::number(n)});
        // lpad also cuts a text that is longer than its width: 7 becomes 007, but 1000 would
        // become 100. The codes are therefore distinct for n up to 999, the number the test asks
        // for.
        b.sql("INSERT INTO public.profiles (id, email, name, role, customer_code) "
              "SELECT md5('held-' || g)::uuid, 'held' || g || '@firma.local', 'Müşteri ' || g, 'buildingManager', "
              "'CUST' || lpad(g::text, 3, '0') FROM generate_series(1, $1::int) g",
              {QByteArray::number(n)});
    }

    // The customer form: a code from the server, then the customer with it.
    QString customerByForm()
    {
        // The first call only draws a code. No customer exists until the second call sends that
        // code back.
        const QJsonObject drawn = function(manager, "customer-operations", "generateCustomerCode", {});
        EXPECT_EQ(drawn.value("success"), true) << QJsonDocument(drawn).toJson().toStdString();
        const QString code = drawn.value("code").toString();
        const QJsonObject made = function(manager, "customer-operations", "createOrUpdateCustomer",
                                          {{"fullName", "Form Müşterisi"}, {"email", newId() + "@musteri.com"},
                                           {"phone", phone()}, {"customerCode", code}});
        EXPECT_EQ(made.value("success"), true) << QJsonDocument(made).toJson().toStdString();
        // The server has to keep the code it was sent. If it drew another one here, each number
        // expected after this would be off by one.
        EXPECT_EQ(made.value("customerCode").toString(), code);
        return code;
    }
    // The workbook import: one row, a new customer.
    QString customerByImport()
    {
        // The random part makes the name unique, because the query at the end finds the new
        // customer through his building's name.
        const QString building = "İthal Apt " + newId().left(8);
        // The technician is the firm's "Ali Usta" written in Turkish capitals, and the dates are
        // month first, as 12/31/2026 shows. The row holds no customer code, so the import must
        // draw one.
        const QJsonObject row{{"buildingName", building}, {"managerName", "İthal Müşteri"}, {"phone", phone()},
                              {"technicianName", "ALİ USTA"}, {"contractStartDate", "01/01/2026"},
                              {"contractEndDate", "12/31/2026"}, {"totalPrice", 1000}, {"unitPrice", 1000},
                              {"blockName", "A"}, {"elevatorSerial", "S-" + newId().left(6)}, {"address", "Adres"},
                              {"province", "İZMİR"}, {"district", "Bornova"}};
        const QJsonObject reply =
            function(manager, "bulk-import-operations", "importExcelData", {{"excelData", QJsonArray{row}}});
        EXPECT_EQ(reply.value("processedRecords").toInt(), 1) << QJsonDocument(reply).toJson().toStdString();
        // The code is read from the tables, not from the reply: manager_id leads from the building
        // to the profile the import made.
        return value("SELECT p.customer_code FROM public.buildings bu JOIN public.profiles p ON p.id = bu.manager_id "
                     "WHERE bu.name = $1",
                     {building.toUtf8()});
    }
    // The new-contract wizard: staged, then committed, with a new customer.
    QJsonObject staged(const QString& customer, const QString& elevatorId, const QString& pdf)
    {
        // The keys are the arguments of stage_new_contract, since this object is posted as the
        // body. The caller chooses the customer, elevator and file, which it needs again later.
        // Neither a customer code nor a document number is in it, so both must come from the
        // server.
        return {{"session_id", newId()},
                {"customer", QJsonObject{{"id", customer}, {"fullName", "Sözleşme Müşterisi"},
                                         {"email", newId() + "@musteri.com"}, {"phone", phone()}}},
                {"building", QJsonObject{{"id", newId()}, {"name", "Sözleşme Apt"}, {"address", "Adres"},
                                         {"province", "İZMİR"}, {"district", "Bornova"}}},
                {"elevators", QJsonArray{QJsonObject{{"id", elevatorId}, {"serialNumber", "S-1"}, {"manufacturer", "Kone"},
                                                     {"capacityKg", 630}, {"floorsServed", 5},
                                                     {"monthlyMaintenanceFee", 1000}}}},
                {"contract", QJsonObject{{"id", newId()}, {"title", "Sözleşme"}, {"startDate", "2026-01-01T00:00:00"},
                                         {"endDate", "2027-01-01T00:00:00"}, {"pdfPath", pdf}}}};
    }
    // The order matters: the file is uploaded under the path the contract names, an elevator
    // identifier is drawn, then everything is staged and at last committed.
    QString customerByStaging()
    {
        const QString pdf = "2026-12/" + newId() + ".pdf";
        Headers headers = b.headersFor(technician);
        headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/pdf"));
        EXPECT_EQ(b.request("POST", "/storage/v1/object/contracts/" + pdf, "%PDF-1.4", headers).status, 200);
        const QString customer = newId();
        // Drawn anew on each call, so repeated runs in one firm don't bring the same elevator
        // twice.
        const QString elevator = rpcText(technician, "generate_elevator_id");
        const QJsonObject stage = staged(customer, elevator, pdf);
        const Response staging = rpc(technician, "stage_new_contract", stage);
        EXPECT_EQ(staging.json()["success"], true) << staging.body.toStdString();
        // The commit gets nothing but the session id, so whatever it writes comes from what was
        // staged under that id.
        const Response committed =
            rpc(technician, "commit_staged_contract", {{"session_id", stage.value("session_id")}});
        EXPECT_EQ(committed.json()["success"], true) << committed.body.toStdString();
        // The customer's id was chosen above, so his profile can be found without the reply naming
        // the code.
        return value("SELECT customer_code FROM public.profiles WHERE id = $1::uuid", {customer.toUtf8()});
    }
};

} // namespace

TEST(Counters, TheThousandthCustomerOnEveryPathGetsFourDigitsAndTheNextKeepsCounting)
{
    CounterFirm f;
    f.holdCustomers(999);
    // setval with two arguments marks the value as used, so the next draw is 1000, not 999.
    f.b.sql("SELECT setval('internal.customer_code_seq', 999)");
    // each path in turn, from the edge on: none hands out CUST100 again
    EXPECT_EQ(f.customerByForm(), "CUST1000");
    // The four calls share one sequence and each must take exactly one number from it. A path that
    // drew twice, or kept its own count, would break the line after it.
    EXPECT_EQ(f.customerByImport(), "CUST1001");
    EXPECT_EQ(f.customerByStaging(), "CUST1002");
    // This draws a number without making a customer, so CUST1003 belongs to no profile.
    EXPECT_EQ(f.rpcText(f.manager, "generate_customer_code"), "CUST1003");

    // ten thousand
    f.b.sql("SELECT setval('internal.customer_code_seq', 9998)");
    // From 9998 the first draw is the last one with four digits, and the import then crosses to
    // five.
    EXPECT_EQ(f.customerByForm(), "CUST9999");
    EXPECT_EQ(f.customerByImport(), "CUST10000");
    EXPECT_EQ(f.customerByStaging(), "CUST10001");
    // All codes minus the distinct ones is the number of repeats, counted over the 999 held
    // customers and those made here.
    EXPECT_EQ(f.value("SELECT count(*) - count(DISTINCT customer_code) FROM public.profiles "
                      "WHERE customer_code IS NOT NULL"),
              "0");
}

TEST(Counters, ElevatorIdsAndDocumentNumbersGrowPastTheirPadding)
{
    CounterFirm f;
    struct Case {
        const char* name;
        QByteArray sequence;
        qint64 at;  // the sequence's last value
        // A function, not a value, because the numbers may only be drawn after the loop has set
        // the sequence.
        std::function<QString()> draw;
        QStringList expected;
    };
    // The year is asked of the database in Istanbul time, because the expected numbers carry that
    // year. At 22:00 UTC on 31 December it is already the next year there.
    const QString year = f.value("SELECT extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')::int::text");
    // This procedure answers with an object, not a bare string, so rpcText doesn't fit.
    const auto documentNumber = [&f] {
        return f.rpc(f.technician, "generate_contract_document_number").json()["documentNumber"].toString();
    };
    // Each sequence starts one short of the last number its padding holds, so three draws cover
    // the last padded number, the first longer one and its successor: 9999, 10000, 10001.
    const std::vector<Case> cases{
        {"elevator id", "internal.elevator_id_seq", 999'999'998,
         [&f] { return f.rpcText(f.technician, "generate_elevator_id"); },
         {"E-999999999", "E-1000000000", "E-1000000001"}},
        {"document number", "internal.contract_document_number_seq", 9998, documentNumber,
         {"SZL-" + year + "-9999", "SZL-" + year + "-10000", "SZL-" + year + "-10001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast to regclass lets the sequence's name be passed as a parameter.
        f.b.sql("SELECT setval($1::regclass, $2::bigint)", {c.sequence, QByteArray::number(c.at)});
        QStringList drawn;
        for (int i = 0; i < c.expected.size(); ++i)
            drawn.append(c.draw());
        EXPECT_EQ(drawn, c.expected);
    }

    // the contract the wizard stages gets the next number when it brings none
    f.customerByStaging();
    // The loop left the document sequence at 10001, so the newest contract must hold 10002. This
    // check needs the document case to have drawn exactly three times.
    EXPECT_EQ(f.value("SELECT document_number FROM public.contracts ORDER BY created_at DESC LIMIT 1"),
              "SZL-" + year + "-10002");
}

TEST(Counters, ANumberWrittenAheadOfItsSequenceIsNeverHandedOutAgain)
{
    CounterFirm f;
    // a workbook's own customer code, an identifier a device made while the
    // server gave none, and an imported document number, all ahead of their
    // sequences: each sequence continues after them
    const QJsonObject made = f.function(f.manager, "customer-operations", "createOrUpdateCustomer",
                                        {{"fullName", "Kodlu Müşteri"}, {"email", "kodlu@musteri.com"},
                                         {"phone", f.phone()}, {"customerCode", "CUST5000"}});
    ASSERT_EQ(made.value("success"), true) << QJsonDocument(made).toJson().toStdString();
    // The customer above brought his code without drawing it, so 5001 shows that storing the code
    // moved the sequence.
    EXPECT_EQ(f.function(f.manager, "customer-operations", "generateCustomerCode", {}).value("code"), "CUST5001");

    const QString building = f.value("INSERT INTO public.buildings (name) VALUES ('Çınar') RETURNING id::text");
    f.b.sql("INSERT INTO public.elevators (id, building_id) VALUES ('E-734512345', $1::uuid)", {building.toUtf8()});
    // The digits after "E-" count as the number, and the next identifier is exactly one higher.
    EXPECT_EQ(f.rpcText(f.technician, "generate_elevator_id"), "E-734512346");

    // The imported number carries an old year, yet the count goes on after it. Only the ending is
    // compared, so the current year plays no part.
    f.b.sql("INSERT INTO public.contracts (document_number, title) VALUES ('SZL-2019-4321', 'Eski sözleşme')");
    EXPECT_TRUE(f.rpc(f.technician, "generate_contract_document_number").json()["documentNumber"].toString().endsWith(
        "-4322"));

    // a code two customers would share is refused, not stored twice
    const QJsonObject again = f.function(f.manager, "customer-operations", "createOrUpdateCustomer",
                                         {{"fullName", "İkinci"}, {"email", "ikinci@musteri.com"}, {"phone", f.phone()},
                                          {"customerCode", "CUST5000"}});
    // The mail address and the phone are new, so the code is the one value the two customers would
    // share.
    EXPECT_EQ(again.value("success"), false);
    EXPECT_EQ(f.value("SELECT count(*) FROM public.profiles WHERE customer_code = 'CUST5000'"), "1");
}

TEST(Counters, CustomersCreatedAtOnceNeverShareACode)
{
    CounterFirm f;
    // Sixty draws from here run from 991 to 1050, so the step from three digits to four falls
    // among the parallel calls.
    f.b.sql("SELECT setval('internal.customer_code_seq', 990)");
    // the form's two calls for 60 customers at once, over a program's few connections
    QNetworkAccessManager network;
    QStringList codes;
    int answered = 0;
    const int customers = 60;
    // Sends and returns at once. The callback runs later from the event loop on this same thread,
    // so the shared list and counter need no lock.
    const auto post = [&](const QJsonObject& body, std::function<void(const QJsonObject&)> then) {
        QNetworkRequest request(f.b.url("/functions/v1/customer-operations"));
        for (const auto& [name, value] : f.b.headersFor(f.manager))
            request.setRawHeader(name, value);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // The lambda copies the callback, which must outlive this call, and is bound to the reply,
        // which is deleted later because its own signal is still running.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, then] {
            then(QJsonDocument::fromJson(reply->readAll()).object());
            reply->deleteLater();
        });
    };
    for (int i = 0; i < customers; ++i) {
        // Taken in the loop and captured by copy, since the callbacks run after this variable is
        // gone.
        const QString phone = f.phone();
        post({{"action", "generateCustomerCode"}, {"data", QJsonObject{}}}, [&, phone](const QJsonObject& drawn) {
            const QString code = drawn.value("code").toString();
            post({{"action", "createOrUpdateCustomer"},
                  {"data", QJsonObject{{"fullName", "Aynı Anda"}, {"email", newId() + "@musteri.com"}, {"phone", phone},
                                       {"customerCode", code}}}},
                 [&, code](const QJsonObject& made) {
                     // Counted for refusals too, so the wait below ends in either case and the
                     // size of the list then shows how many creations succeeded.
                     ++answered;
                     if (made.value("success").toBool())
                         codes.append(code);
                 });
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == customers; }, kPatienceMs * 2)) << answered;
    EXPECT_EQ(codes.size(), customers);
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), customers);
    // 990 and 10 draws make 1000, 990 and 60 make 1050: the first four-digit code and the last one
    // must both have been given.
    EXPECT_TRUE(codes.contains("CUST1000") && codes.contains("CUST1050")) << codes.join(' ').toStdString();
}
