// A technician renews only the contracts he reads (those of the buildings in
// his care), with a PDF he stored himself, on the edge action and the
// procedure alike; a manager renews any, with a PDF of his own too.
#include "access_firm.h"

#include <QUuid>

using namespace access_test;

TEST(RenewalRights, ATechnicianRenewsOnlyHisBuildingsContractsWithHisOwnFile)
{
    AccessFirm f;
    const QString contractA = f.value("INSERT INTO public.contracts (title, building_id, customer_id, status) VALUES "
                                      "('A', $1::uuid, $2::uuid, 'active') RETURNING id",
                                      {f.buildingA.toUtf8(), f.customerA.id.toUtf8()});
    const QString contractB = f.value("INSERT INTO public.contracts (title, building_id, customer_id, status) VALUES "
                                      "('B', $1::uuid, $2::uuid, 'active') RETURNING id",
                                      {f.buildingB.toUtf8(), f.customerB.id.toUtf8()});
    const auto upload = [&f](const Session& s) {
        const QString key = "2026-12/contract_renewal_" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".pdf";
        Headers headers = f.b.headersFor(s);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/pdf")));
        const Response r = f.b.request("POST", "/storage/v1/object/contracts/" + key, "%PDF-1.4 yenileme", headers);
        EXPECT_EQ(r.status, 200) << bodyOf(r);
        return key;
    };
    const QString techFile = upload(f.techSession);
    const QString otherFile = upload(f.otherTechSession);
    enum class Way { Action, Procedure };
    const struct {
        const char* name;
        const Session& who;
        Way way;
        QString contract;
        QString file;
        QString error;  // empty: staged
    } cases[] = {
        {"technician renews another building's contract", f.techSession, Way::Action, contractB, techFile,
         "Sözleşme bulunamadı"},
        {"technician renews it through the procedure", f.techSession, Way::Procedure, contractB, techFile,
         "Sözleşme bulunamadı"},
        {"technician without buildings renews A's contract", f.otherTechSession, Way::Action, contractA, otherFile,
         "Sözleşme bulunamadı"},
        {"technician renews with a colleague's file", f.techSession, Way::Action, contractA, otherFile,
         "Sözleşme PDF dosyası sunucuda bulunamadı"},
        {"technician renews it through the procedure with a colleague's file", f.techSession, Way::Procedure,
         contractA, otherFile, "Sözleşme PDF dosyası sunucuda bulunamadı"},
        {"technician renews his building's contract", f.techSession, Way::Action, contractA, techFile, {}},
        {"manager renews with a technician's file", f.managerSession, Way::Procedure, contractB, otherFile,
         "Sözleşme PDF dosyası sunucuda bulunamadı"},
        {"manager renews any contract with a file of his own", f.managerSession, Way::Procedure, contractB,
         upload(f.managerSession), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QJsonObject reply;
        if (c.way == Way::Action) {
            reply = f.action(c.who, "contract-operations", "renewAndStageContract",
                             {{"sessionId", session}, {"originalContractId", c.contract},
                              {"newStartDate", "2027-01-01T00:00:00.000"}, {"newEndDate", "2027-12-31T00:00:00.000"},
                              {"newMonthlyFee", 1500}, {"contractDetails", QJsonObject{}}, {"pdfPath", c.file}})
                        .json()
                        .toObject();
        } else {
            reply = f.rpc(c.who, "stage_contract_renewal",
                          {{"session_id", session}, {"original_contract_id", c.contract},
                           {"new_start_date", "2027-01-01T00:00:00"}, {"new_end_date", "2027-12-31T00:00:00"},
                           {"new_monthly_fee", 1500}, {"new_title", "Yenileme"}, {"contract_details", QJsonObject{}},
                           {"pdf_path", c.file}})
                        .json()
                        .toObject();
        }
        EXPECT_EQ(reply.value("success").toBool(), c.error.isEmpty()) << QJsonDocument(reply).toJson().toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(reply.value("error").toString(), c.error);
        }
        EXPECT_EQ(f.value("SELECT count(*) FROM internal.contract_renewal_stagings WHERE session_id = $1::uuid",
                          {session.toUtf8()}),
                  c.error.isEmpty() ? "1" : "0");
    }
}

// The commit takes the staged PDF only while it is still the stager's stored
// file and no contract's: two renewals of one customer's contracts staged on
// one file make one contract, and a file removed after the staging makes
// none. A refused commit leaves the contracts as they were, through the
// procedure and the edge action alike.
TEST(RenewalRights, TheCommitTakesOnlyAFileStillTheStagersAndNoContractsYet)
{
    AccessFirm f;
    const auto contract = [&f](const char* title) {
        return f.value("INSERT INTO public.contracts (title, building_id, customer_id, status) VALUES "
                       "($1, $2::uuid, $3::uuid, 'active') RETURNING id",
                       {title, f.buildingA.toUtf8(), f.customerA.id.toUtf8()});
    };
    const auto upload = [&f](const QString& key) {
        Headers headers = f.b.headersFor(f.managerSession);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/pdf")));
        const Response r = f.b.request("POST", "/storage/v1/object/contracts/" + key, "%PDF-1.4 yenileme", headers);
        EXPECT_EQ(r.status, 200) << bodyOf(r);
    };
    const auto stage = [&f](const QString& original, const QString& file) {
        const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject reply =
            f.action(f.managerSession, "contract-operations", "renewAndStageContract",
                     {{"sessionId", session}, {"originalContractId", original},
                      {"newStartDate", "2027-01-01T00:00:00.000"}, {"newEndDate", "2027-12-31T00:00:00.000"},
                      {"newMonthlyFee", 1500}, {"contractDetails", QJsonObject{}}, {"pdfPath", file}})
                .json()
                .toObject();
        EXPECT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().toStdString();
        return session;
    };
    // through the procedure, or the edge action beside it
    const auto commit = [&f](const QString& session, bool viaAction) {
        if (viaAction)
            return f.action(f.managerSession, "contract-operations", "commitStagedRenewal", {{"sessionId", session}})
                .json()
                .toObject();
        return f.rpc(f.managerSession, "commit_staged_renewal", {{"session_id", session}}).json().toObject();
    };
    const auto contracts = [&f] {
        return f.value("SELECT string_agg(id::text || status || coalesce(file_path, ''), ',' ORDER BY id) "
                       "FROM public.contracts");
    };

    for (const bool viaAction : {false, true}) {
        const QString path = viaAction ? "action" : "procedure";
        SCOPED_TRACE(path.toStdString());
        const QString shared = "2026-12/yenileme_ortak_" + path + ".pdf";
        upload(shared);
        const QString first = stage(contract("Birinci"), shared);
        const QString second = stage(contract("İkinci"), shared);
        EXPECT_TRUE(commit(first, viaAction).value("success").toBool());
        const QString afterFirst = contracts();
        const QJsonObject refused = commit(second, viaAction);
        EXPECT_FALSE(refused.value("success").toBool());
        EXPECT_EQ(refused.value("error").toString(), "Bu PDF dosyası başka bir sözleşmeye ait");
        EXPECT_EQ(contracts(), afterFirst);

        const QString removed = "2026-12/yenileme_silinen_" + path + ".pdf";
        upload(removed);
        const QString third = stage(contract("Üçüncü"), removed);
        const Response gone = f.b.request("DELETE", "/storage/v1/object/contracts/" + removed, {},
                                          f.b.headersFor(f.managerSession));
        ASSERT_LT(gone.status, 300) << bodyOf(gone);
        const QString beforeThird = contracts();
        const QJsonObject missing = commit(third, viaAction);
        EXPECT_FALSE(missing.value("success").toBool());
        EXPECT_EQ(missing.value("error").toString(), "Sözleşme PDF dosyası sunucuda bulunamadı");
        EXPECT_EQ(contracts(), beforeThird);
    }
}

// A stored contract file is replaced only by whoever stored it or by a
// manager, through upload-contract-file as through the storage interface.
TEST(RenewalRights, AContractFileIsReplacedOnlyByItsUploaderOrAManager)
{
    AccessFirm f;
    const auto store = [&f](const Session& s, const QString& key, const QByteArray& bytes, bool action) {
        if (action) {
            const QJsonObject body{{"bucket", "contracts"}, {"filename", key},
                                   {"fileBase64", QString::fromLatin1(bytes.toBase64())}};
            return f.b.request("POST", "/functions/v1/upload-contract-file",
                               QJsonDocument(body).toJson(QJsonDocument::Compact), f.b.headersFor(s));
        }
        Headers headers = f.b.headersFor(s);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/pdf")));
        headers.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
        return f.b.request("POST", "/storage/v1/object/contracts/" + key, bytes, headers);
    };
    const auto size = [&f](const QString& key) {
        return f.value("SELECT size::text FROM storage.objects WHERE bucket_id = 'contracts' AND name = $1",
                       {key.toUtf8()});
    };
    const QString managers = "2026-12/imzali_sozlesme.pdf";
    ASSERT_LT(store(f.managerSession, managers, "%PDF-1.4 imzali", true).status, 300);
    const QString techs = "2026-12/teknisyen_taslak.pdf";
    ASSERT_LT(store(f.techSession, techs, "%PDF-1.4 taslak", true).status, 300);
    const struct {
        const char* name;
        const Session& who;
        QString key;
        bool action;
        bool replaced;
    } cases[] = {
        {"technician over the manager's file, by the action", f.techSession, managers, true, false},
        {"technician over the manager's file, by the storage interface", f.techSession, managers, false, false},
        {"another technician over a colleague's file", f.otherTechSession, techs, false, false},
        {"technician over his own file", f.techSession, techs, true, true},
        {"manager over a technician's file", f.managerSession, techs, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = size(c.key);
        const QByteArray bytes = "%PDF-1.4 yeni içerik " + QByteArray(before.toInt(), 'x');
        const Response r = store(c.who, c.key, bytes, c.action);
        EXPECT_EQ(size(c.key) != before, c.replaced) << bodyOf(r);
        if (!c.replaced) {
            EXPECT_TRUE(r.status >= 400 || r.json()["success"] == false) << bodyOf(r);
        }
    }
}
