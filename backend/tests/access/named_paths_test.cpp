// Every file a request names is checked to be the caller's and its record's:
// a staged contract's PDF is one its stager stored and no contract's yet, a
// contract's file is no other customer's, a medium names a file of its own
// issue, and removing it removes only that.
#include "staged_contract.h"

using namespace access_test;

namespace {

// Lists each contract with its file in a fixed order, so two readings can be compared as text.
// Coalesce keeps a contract without a file visible as "id=", where string_agg would skip a null.
const QByteArray kContractFiles = "SELECT string_agg(id || '=' || coalesce(file_path, ''), ',' ORDER BY id) "
                                  "FROM public.contracts";

} // namespace

// The first half tries to attach customer A's file to other contracts by several routes; the
// second stages one unused file twice and commits both.
TEST(NamedPaths, AStagedContractNamesOnlyAFileItsStagerStoredThatIsNoContractsYet)
{
    AccessFirm f;
    // The manager stores this file, which matters below: he passes the check on who stored it,
    // while the technician does not.
    const QString fileA = storePdf(f, f.managerSession, "2026-11/a.pdf", "%PDF-1.4 A'nın sözleşmesi");
    f.b.sql("INSERT INTO public.contracts (title, status, customer_id, building_id, file_path) "
            "VALUES ('A', 'active', $1::uuid, $2::uuid, $3)",
            {f.customerA.id.toUtf8(), f.buildingA.toUtf8(), fileA.toUtf8()});
    // Contract B starts without a file, so it can serve as the target of the two update cases.
    const QString contractB = f.value("INSERT INTO public.contracts (title, status, customer_id, building_id) "
                                      "VALUES ('B', 'active', $1::uuid, $2::uuid) RETURNING id",
                                      {f.customerB.id.toUtf8(), f.buildingB.toUtf8()});
    // Joins the number of stagings to the contract list, so a refused request that leaves a
    // staging behind is noticed as well as a changed contract.
    const QByteArray state = "SELECT (SELECT count(*) FROM internal.contract_creation_stagings) || '|' || "
                             "(" + kContractFiles + ")";
    const struct {
        const char* name;
        // The staging cases each use a new session id and a phone number of their own, so none can
        // be refused as a repeat of an earlier one.
        std::function<Response()> attack;
        QString error;
    } attacks[] = {
        {"a technician stages a new customer's contract on A's file",
         [&] { return f.rpc(f.techSession, "stage_new_contract", stagedContract(newUuid(), newCustomer("05321110001"), fileA)); },
         "Sözleşme PDF dosyası sunucuda bulunamadı"},
        {"the same under the bucket's name", [&] {
             // The bucket's name in front makes a different text for the same file. The answer
             // must be the same as for the plain path.
             return f.rpc(f.techSession, "stage_new_contract",
                          stagedContract(newUuid(), newCustomer("05321110002"), "contracts/" + fileA));
         },
         "Sözleşme PDF dosyası sunucuda bulunamadı"},
        {"the manager who stored A's file stages another customer's contract on it", [&] {
             // He stored the file himself, so the refusal now comes from the contract that already
             // holds it, and the message differs from the technician's.
             return f.rpc(f.managerSession, "stage_new_contract",
                          stagedContract(newUuid(), newCustomer("05321110003"), fileA));
         },
         "Bu PDF dosyası başka bir sözleşmeye ait"},
        {"B's contract is given A's file through the table",
         [&] { return f.table(f.managerSession, "PATCH", "contracts?id=eq." + contractB, {{"file_path", fileA}}); },
         "Bu PDF dosyası başka bir sözleşmeye ait"},
        {"the same through the import's action", [&] {
             return f.action(f.managerSession, "contract-operations", "updateContractFilePath",
                             {{"contractId", contractB}, {"filePath", fileA}});
         },
         "Bu PDF dosyası başka bir sözleşmeye ait"},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.name);
        const QString before = f.value(state);
        const Response r = a.attack();
        const QJsonObject answer = r.json().toObject();
        // Refusals come in two shapes: an answer with success false and the text under "error", or
        // a status of 400 or more with the text under "message". Either way the text must match
        // exactly.
        const bool refused = answer.value("success") == false ? answer.value("error").toString() == a.error
                                                              : r.status >= 400 && answer.value("message") == a.error;
        EXPECT_TRUE(refused) << bodyOf(r);
        // Compared with a reading taken just before this request, so a leftover is blamed on the
        // case that caused it.
        EXPECT_EQ(f.value(state), before);
    }
    Headers asB = f.b.headersFor(f.customerBSession);
    // Customer B is turned away from the very path that customer A opens on the next line, so the
    // refusal is not simply a missing file.
    EXPECT_GE(f.b.request("GET", "/storage/v1/object/contracts/" + fileA, {}, asB).status, 400);
    EXPECT_EQ(f.b.request("GET", "/storage/v1/object/contracts/" + fileA, {}, f.b.headersFor(f.customerASession)).status,
              200);

    // one file staged twice makes one contract: the second commit is refused
    const QString shared = storePdf(f, f.techSession, "2026-12/ortak.pdf");
    const QString first = newUuid(), second = newUuid();
    const QJsonObject secondCustomer = newCustomer("05321110005", "İkinci Müşteri");
    // Both stagings succeed because staging does not yet claim the file. The claim is settled at
    // commit, where the first one wins.
    ASSERT_EQ(f.rpc(f.techSession, "stage_new_contract", stagedContract(first, newCustomer("05321110004"), shared))
                  .json()["success"],
              true);
    ASSERT_EQ(f.rpc(f.techSession, "stage_new_contract", stagedContract(second, secondCustomer, shared)).json()["success"],
              true);
    const Response committed = f.rpc(f.techSession, "commit_staged_contract", {{"session_id", first}});
    EXPECT_EQ(committed.json()["success"], true) << bodyOf(committed);
    const Response again = f.rpc(f.techSession, "commit_staged_contract", {{"session_id", second}});
    EXPECT_EQ(again.json()["error"], "Bu PDF dosyası başka bir sözleşmeye ait") << bodyOf(again);
    // The refused commit must not leave its new customer behind, so nothing of the second contract
    // is half made.
    EXPECT_EQ(f.value("SELECT count(*) FROM public.profiles WHERE id = $1::uuid",
                      {secondCustomer["id"].toString().toUtf8()}),
              "0");
    EXPECT_EQ(f.value("SELECT count(*) FROM public.contracts WHERE file_path = $1", {shared.toUtf8()}), "1");
}

TEST(NamedPaths, AMediumNamesAFileOfItsOwnIssueAndTakesOnlyThatWithIt)
{
    AccessFirm f;
    // Each issue has its own technician and elevator, so each upload below is made by the person
    // assigned to that issue.
    const QString issueA = f.value("INSERT INTO public.issues (elevator_id, title, technician_id) VALUES ('E-A', "
                                   "'Kapı', $1::uuid) RETURNING id",
                                   {f.tech.id.toUtf8()});
    const QString issueB = f.value("INSERT INTO public.issues (elevator_id, title, technician_id) VALUES ('E-B', "
                                   "'Fren', $1::uuid) RETURNING id",
                                   {f.otherTech.id.toUtf8()});
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + "fotoğraf";
    // Goes through the real upload action, so the stored addresses have the form the server itself
    // gives them. Both issues use the same file name.
    const auto upload = [&](const Session& s, const QString& issue) {
        const Response r = f.action(s, "media-operations", "uploadIssueMedia",
                                    {{"issueId", issue}, {"fileName", "kanit.jpg"}, {"contentType", "image/jpeg"},
                                     {"fileBase64", QString::fromLatin1(jpeg.toBase64())}});
        EXPECT_EQ(r.json()["success"], true) << bodyOf(r);
    };
    upload(f.techSession, issueA);
    upload(f.otherTechSession, issueB);
    const QString urlB = f.value("SELECT photo_url FROM public.issue_photos WHERE issue_id = $1::uuid", {issueB.toUtf8()});
    const QString mediumA = f.value("SELECT id FROM public.issue_photos WHERE issue_id = $1::uuid", {issueA.toUtf8()});
    // An empty address would turn the foreign-file case and the final download into checks of
    // nothing, so the test stops here.
    ASSERT_FALSE(urlB.isEmpty());

    const QByteArray rows = "SELECT string_agg(issue_id || photo_url, ',' ORDER BY photo_url) FROM public.issue_photos";
    // The three addresses are a real file of another issue, a file on another host, and one that
    // begins in the issue's own folder but leaves it through "..". A plain comparison of the
    // beginning would accept the last.
    for (const QString& address : {urlB, QStringLiteral("https://baska.example/izle.jpg"),
                                   f.b.baseUrl() + "/storage/v1/object/public/issue-photos/issues/" + issueA + "/../x.jpg"}) {
        SCOPED_TRACE(address.toStdString());
        const QString before = f.value(rows);
        // The technician writes to his own issue, which leaves the address as the only thing wrong
        // with the row.
        const Response r = f.table(f.techSession, "POST", "issue_photos",
                                   {{"issue_id", issueA}, {"photo_url", address}, {"media_type", "image"}});
        EXPECT_TRUE(tableRefusedWith(r, "Medya adresi bu kaydın dosyalarından biri değil")) << bodyOf(r);
        EXPECT_EQ(f.value(rows), before);
    }

    // a medium made to name B's file (as no caller can): its removal leaves B's file
    f.b.sql("UPDATE public.issue_photos SET photo_url = $1 WHERE id = $2::uuid", {urlB.toUtf8(), mediumA.toUtf8()});
    // The medium is his and the removal succeeds, although the row now carries the address of B's
    // file.
    const Response removed = f.action(f.techSession, "media-operations", "deleteIssueMedia", {{"mediaId", mediumA}});
    EXPECT_EQ(removed.json()["success"], true) << bodyOf(removed);
    // Only the path part of the stored address is requested, and without any session headers, as
    // the file lies under the public route.
    EXPECT_EQ(f.b.request("GET", QUrl(urlB).path()).status, 200) << "B's photo is still there";

    // a group names no address of its own either
    const Response group = f.action(f.techSession, "chat-operations", "createGroup",
                                    {{"name", "Ekip"}, {"participantIds", QJsonArray{f.otherTech.id}},
                                     {"avatarUrl", "https://baska.example/izle.png"}});
    EXPECT_TRUE(refusedWith(group, "Grup resmi adresle verilemez")) << bodyOf(group);
    // The refusal comes before anything is kept: no conversation remains without its picture.
    EXPECT_EQ(f.value("SELECT count(*) FROM public.chat_conversations"), "0");
}
