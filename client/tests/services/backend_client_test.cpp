/*
 * Drives a BackendClient against a TestBackend and checks table queries, sign-in and token
 * refresh, file storage and server functions. Rows and users are put in place through the server
 * object, by SQL or createUser, so the client code under test is not what prepares its own data.
 * Its calls return coroutine tasks, and test::waitFor turns such a task into a plain result or
 * lets its exception through. Session tests follow one session in three places: the client's
 * memory, the shared storage object and the auth events. The last test swaps the backend for a
 * canned peer whose answers can be delayed or sent in pieces.
 */
#include "canned_http_server.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/session_storage.h"
#include "services/core/storage_bucket.h"
#include "support/transfer_timeout.h"
#include "support/wait_for.h"

#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include <functional>

namespace {

using backend::testing::TestBackend;
using backend::testing::TestUser;

// GoogleTest builds a new fixture for each test, so rows, users and sessions made in one test are
// not seen by the next. That is why tests can compare a whole table with a fixed list.
class BackendClientTest : public ::testing::Test {
protected:
    // Member order matters: members are initialised from top to bottom, makeClient() reads server
    // and storage, and createUser() needs server. Moving client above either of them would use an
    // object that does not exist yet. Destruction runs the other way, so the client goes before
    // the server it talks to.
    TestBackend server;
    std::shared_ptr<MemorySessionStorage> storage = std::make_shared<MemorySessionStorage>();
    std::unique_ptr<BackendClient> client = makeClient();
    TestUser manager = server.createUser(QStringLiteral("manager"), {}, {}, QStringLiteral("Ayşe Yönetici"));

    // Every client made here shares the one storage object, which lets a second call play the part
    // of a restarted program. The first option is false by default; the automatic-refresh test
    // sets it to true and gets a renewal nobody asked for, which would upset tests that count auth
    // events.
    std::unique_ptr<BackendClient> makeClient(BackendClientOptions options = {false, true})
    {
        return std::make_unique<BackendClient>(server.baseUrl(), QString::fromLatin1(server.anonKey()), options,
                                               storage);
    }

    // Waits until the sign-in has finished, so queries made afterwards through the same client run
    // with this user's session. Refused credentials come out as an AuthException and end a test
    // that does not catch it.
    BackendSession signIn(BackendClient& c, const TestUser& user)
    {
        return test::waitFor(c.auth().signInWithPassword(user.email, user.password));
    }

    // Writes straight to the database, whoever is signed in, and returns the new row's id as text.
    // Values travel as text and the casts in the statement turn them into numbers, flags and ids,
    // so "5" for floors is stored as 5. An empty managerId is stored as NULL.
    QString insertBuilding(const QString& name, const char* district, const char* floors, bool active,
                           const QString& managerId = {})
    {
        // A null pointer becomes a parameter without a value, which is SQL NULL, while an empty
        // string would be stored as a real, empty value. The null tests depend on this difference:
        // Beta has no district and Gamma has no floor count.
        const auto param = [](const char* v) { return v ? backend::PgParam(QByteArray(v)) : backend::PgParam(); };
        return QString::fromUtf8(
            server
                .sql("INSERT INTO public.buildings (name, district, number_of_floors, is_active, manager_id) "
                     "VALUES ($1, $2, $3::int, $4::boolean, $5::uuid) RETURNING id",
                     {name.toUtf8(), param(district), param(floors), QByteArray(active ? "true" : "false"),
                      managerId.isEmpty() ? backend::PgParam() : backend::PgParam(managerId.toUtf8())})
                .scalar());
    }

    // A row without a "name" adds an empty string instead of being skipped, so the list is as long
    // as the result and a missing column shows up in the comparison.
    static QStringList names(const QJsonArray& rows)
    {
        QStringList out;
        for (const QJsonValue& row : rows)
            out.append(row.toObject().value(QStringLiteral("name")).toString());
        return out;
    }
};

// In a URL query a bare "&" would end the parameter, "+" may be read as a space and "#" would
// start the fragment. The name is found again only if these and the Turkish letters are
// percent-encoded.
const QString kSpecialName = QStringLiteral("Ünlü Apt. & Şişli+1 #2");
// Comma and brackets are the marks that build an in-list, so this value has to be quoted there;
// unquoted it would fall apart into "Delta" and "Kat (2)".
const QString kCommaName = QStringLiteral("Delta, Kat (2)");

TEST_F(BackendClientTest, TableReadsWithEachBuilderFeature)
{
    insertBuilding("Alpha", "Konak", "5", true, manager.id);
    insertBuilding("Beta", nullptr, "12", true);
    insertBuilding("Gamma", "Buca", nullptr, false);
    insertBuilding(kCommaName, "Bornova", "8", true);
    insertBuilding(kSpecialName, "Karşıyaka", "3", true);
    signIn(*client, manager);

    using Build = std::function<void(QueryBuilder&)>;
    // build adds filters and orders to a query that already selects "name". expected lists the
    // names in result order when build asks for an order.
    struct Case {
        const char* name;
        Build build;
        QStringList expected;
    };
    // Floor counts are Alpha 5, Beta 12, Gamma NULL, Delta 8 and the special name 3. Comparing
    // with NULL is never true in SQL, so neq on district drops Beta, and gte or lt on floors drops
    // Gamma. order() sorts descending unless told otherwise: 12, 8, 5, 3, then NULL. With two
    // orders the inactive Gamma comes first, as false sorts before true, and the active names
    // follow in descending order. The combined filters keep 5 and 8, because lt 12 shuts out Beta.
    const Case cases[] = {
        {"ascending by name", [](QueryBuilder& q) { q.order("name", true); },
         {"Alpha", "Beta", kCommaName, "Gamma", kSpecialName}},
        {"eq", [](QueryBuilder& q) { q.eq("district", "Konak"); }, {"Alpha"}},
        {"eq with reserved and Turkish characters", [](QueryBuilder& q) { q.eq("name", kSpecialName); }, {kSpecialName}},
        {"eq on a flag", [](QueryBuilder& q) { q.eq("is_active", false); }, {"Gamma"}},
        {"neq leaves out nulls", [](QueryBuilder& q) { q.neq("district", "Konak").order("name", true); },
         {kCommaName, "Gamma", kSpecialName}},
        {"in with a value holding a comma and brackets",
         [](QueryBuilder& q) { q.inList("name", {"Alpha", kCommaName}).order("name", true); }, {"Alpha", kCommaName}},
        {"not in", [](QueryBuilder& q) { q.notInList("name", {"Alpha", kCommaName, kSpecialName}).order("name", true); },
         {"Beta", "Gamma"}},
        {"gte", [](QueryBuilder& q) { q.gte("number_of_floors", 8).order("name", true); }, {"Beta", kCommaName}},
        {"lt", [](QueryBuilder& q) { q.lt("number_of_floors", 5); }, {kSpecialName}},
        {"lte", [](QueryBuilder& q) { q.lte("number_of_floors", 5).order("name", true); }, {"Alpha", kSpecialName}},
        {"is null", [](QueryBuilder& q) { q.isNull("district"); }, {"Beta"}},
        {"order without direction: descending, nulls last", [](QueryBuilder& q) { q.order("number_of_floors"); },
         {"Beta", kCommaName, "Alpha", kSpecialName, "Gamma"}},
        {"ascending, nulls first", [](QueryBuilder& q) { q.order("number_of_floors", true, true); },
         {"Gamma", kSpecialName, "Alpha", kCommaName, "Beta"}},
        {"two orders", [](QueryBuilder& q) { q.order("is_active", true).order("name"); },
         {"Gamma", kSpecialName, kCommaName, "Beta", "Alpha"}},
        {"limit", [](QueryBuilder& q) { q.order("number_of_floors").limit(2); }, {"Beta", kCommaName}},
        {"filters combine", [](QueryBuilder& q) { q.eq("is_active", true).gte("number_of_floors", 5).lt("number_of_floors", 12); },
         {"Alpha", kCommaName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // build changes the query it is given, so each case starts from a new one; a shared query
        // would pile up the filters of earlier cases.
        QueryBuilder query = client->from("buildings").select("name");
        c.build(query);
        QStringList got = names(test::waitFor(query.rows()));
        QStringList expected = c.expected;
        // The built request itself tells whether an order was asked for, so a case needs no flag
        // of its own. The unordered cases above expect one row each; sorting starts to matter once
        // one of them expects more.
        if (query.request().order.isEmpty()) { // unordered reads compare as sets
            got.sort();
            expected.sort();
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(BackendClientTest, EmbedsCountsAndSingleRows)
{
    const QString alpha = insertBuilding("Alpha", "Konak", "5", true, manager.id);
    insertBuilding("Beta", nullptr, "12", true);
    insertBuilding("Gamma", "Buca", nullptr, false);
    signIn(*client, manager);

    // The select text names the foreign key to follow from buildings to profiles and calls the
    // result "manager". A building points to one profile, so the embedded value is an object and
    // not an array, and single() likewise returns the row itself.
    const QJsonObject embedded = test::waitFor(client->from("buildings")
                                                   .select("id, name, manager:profiles!buildings_manager_id_fkey(name, role)")
                                                   .eq("id", alpha)
                                                   .single());
    EXPECT_EQ(embedded["name"], "Alpha");
    EXPECT_EQ(embedded["manager"].toObject()["name"], "Ayşe Yönetici");
    EXPECT_EQ(embedded["manager"].toObject()["role"], "manager");

    // The count covers all rows that pass the filter, here Alpha and Beta, while limit(1) cuts
    // only the returned data. Hence 2 for the count and 1 for the array size.
    const QueryResult counted =
        test::waitFor(client->from("buildings").select("id").eq("is_active", true).exactCount().limit(1).execute());
    EXPECT_EQ(counted.count, 2);
    EXPECT_EQ(counted.data.toArray().size(), 1);

    struct Case {
        const char* name;
        const char* filterValue; // buildings with this district ("" for any active one)
        int rows;
    };
    // A null filterValue adds no district filter, which leaves the two active rows, Alpha and
    // Beta. No building lies in Bornova, and Konak holds only Alpha.
    const Case cases[] = {{"no row", "Bornova", 0}, {"one row", "Konak", 1}, {"two rows", nullptr, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same query object is run by single() and then by maybeSingle(), so the first run
        // must leave its filters in place for the second.
        QueryBuilder query = client->from("buildings").select("name").eq("is_active", true);
        if (c.filterValue)
            query.eq("district", c.filterValue);
        if (c.rows == 1) {
            EXPECT_EQ(test::waitFor(query.single())["name"], "Alpha");
            EXPECT_EQ(test::waitFor(query.maybeSingle()).value()["name"], "Alpha");
            continue;
        }
        // single() wants exactly one row and refuses none and two alike. ADD_FAILURE is reached
        // only when nothing was thrown; an exception of another type leaves the test body and
        // fails it too.
        try {
            test::waitFor(query.single());
            ADD_FAILURE() << "single() accepted " << c.rows << " rows";
        } catch (const PostgrestException& e) {
            EXPECT_EQ(e.code(), "PGRST116");
            EXPECT_EQ(e.status(), 406);
        }
        // Here the two calls part ways: for maybeSingle() no row is a normal, empty result, while
        // two rows remain an error with the same code as from single().
        if (c.rows == 0) {
            EXPECT_FALSE(test::waitFor(query.maybeSingle()).has_value());
        } else {
            try {
                test::waitFor(query.maybeSingle());
                ADD_FAILURE() << "maybeSingle() accepted two rows";
            } catch (const PostgrestException& e) {
                EXPECT_EQ(e.code(), "PGRST116");
            }
        }
    }
}

TEST_F(BackendClientTest, WritesReturnWhatWasWrittenAndErrorsCarryTheirCode)
{
    const QString building = insertBuilding("Alpha", "Konak", "5", true);
    signIn(*client, manager);

    // Both rows go out in one insert. The explicit null for floor_count keeps the two objects on
    // the same set of keys. The first returned row is then taken to be "A Blok", whose id the
    // update and upsert below need.
    const QJsonArray inserted = test::waitFor(
        client->from("blocks")
            .insert(QJsonArray{QJsonObject{{"building_id", building}, {"name", "A Blok"}, {"floor_count", QJsonValue::Null}},
                               QJsonObject{{"building_id", building}, {"name", "B Blok"}, {"floor_count", 4}}})
            .select("id, name, floor_count")
            .rows());
    ASSERT_EQ(inserted.size(), 2);
    const QString blockA = inserted[0].toObject()["id"].toString();

    // without select() the write returns nothing
    const QueryResult minimal = test::waitFor(
        client->from("blocks").insert(QJsonObject{{"building_id", building}, {"name", "C Blok"}}).execute());
    EXPECT_TRUE(minimal.data.isNull());

    const QJsonArray updated =
        test::waitFor(client->from("blocks").update({{"floor_count", 9}}).eq("id", blockA).select("floor_count").rows());
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].toObject()["floor_count"], 9);

    // The conflict column is "id" and blockA already exists, so the row is changed instead of
    // added. The read further down confirms it by finding one renamed A block and no third row.
    const QJsonArray upserted = test::waitFor(client->from("blocks")
                                                  .upsert(QJsonObject{{"id", blockA}, {"building_id", building},
                                                                      {"name", "A Blok (yeni)"}},
                                                          "id")
                                                  .select("name, floor_count")
                                                  .rows());
    ASSERT_EQ(upserted.size(), 1);
    EXPECT_EQ(upserted[0].toObject()["name"], "A Blok (yeni)");

    test::waitFor(client->from("blocks").remove().eq("name", "C Blok").execute());
    // The whole table is read without a filter: "C Blok" must be gone, and "B Blok" must have
    // survived the update, the upsert and the delete.
    EXPECT_EQ(names(test::waitFor(client->from("blocks").select("name").order("name", true).rows())),
              (QStringList{"A Blok (yeni)", "B Blok"}));

    try {
        test::waitFor(client->from("blocks").select("no_such_column").rows());
        ADD_FAILURE() << "an unknown column was accepted";
    } catch (const PostgrestException& e) {
        EXPECT_FALSE(e.code().isEmpty());
        EXPECT_TRUE(e.message().contains("no_such_column")) << e.toString().toStdString();
        EXPECT_EQ(e.status(), 400);
    }
}

TEST_F(BackendClientTest, SignInPersistsTheSessionAndSignOutEndsIt)
{
    // The spy is attached before signing in, so SignedIn is events[0] and the later sign-out is
    // events[1]. Attached after it, both indexes and the counts would be off by one.
    QSignalSpy events(&client->auth(), &AuthClient::authStateChanged);
    const BackendSession session = signIn(*client, manager);
    EXPECT_EQ(session.user.id, manager.id);
    EXPECT_EQ(session.user.email, manager.email);
    EXPECT_EQ(session.user.appMetadata["role"], "manager");
    // An assertion and not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(session.expiresAt);
    // expiresAt is in seconds since the epoch. The session is expected to last 3600 seconds, with
    // 5 seconds allowed either way for the time between issuing the token and this check.
    EXPECT_NEAR(double(*session.expiresAt), double(QDateTime::currentSecsSinceEpoch() + 3600), 5);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::SignedIn);

    // a second client over the same storage finds the session
    {
        std::unique_ptr<BackendClient> restarted = makeClient();
        // The session must be there as soon as the client is constructed, before any request.
        // getUser() then shows that the server still accepts it.
        ASSERT_TRUE(restarted->auth().currentSession());
        EXPECT_EQ(restarted->auth().currentSession()->refreshToken, session.refreshToken);
        EXPECT_EQ(test::waitFor(restarted->auth().getUser()).id, manager.id);
    }

    test::waitFor(client->auth().signOut());
    EXPECT_FALSE(client->auth().currentSession());
    // Sign-out has to clear the stored copy as well as the one in memory, or the next client over
    // this storage would start with a dead session.
    EXPECT_FALSE(storage->read(client->auth().storageKey()));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1][0].value<AuthChangeEvent>(), AuthChangeEvent::SignedOut);
    // the backend revoked the session's refresh token
    const auto refused = server.request("POST", "/auth/v1/token?grant_type=refresh_token",
                                        QJsonDocument(QJsonObject{{"refresh_token", session.refreshToken}}).toJson(),
                                        {{"apikey", server.anonKey()}, {"Content-Type", "application/json"}});
    // The old refresh token was kept in the local session copy and sent without the client, so the
    // refusal comes from the server and not from the client's own cleared state. The client, asked
    // to refresh now, reports a missing session instead.
    EXPECT_EQ(refused.status, 400);
    EXPECT_THROW(test::waitFor(client->auth().refreshSession()), AuthSessionMissingException);

    try {
        test::waitFor(client->auth().signInWithPassword(manager.email, "wrong password"));
        ADD_FAILURE() << "a wrong password signed in";
    } catch (const AuthException& e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.message(), "Invalid login credentials");
        EXPECT_EQ(e.errorCode(), "invalid_credentials");
    }
    // A failed sign-in must not leave a partial session behind.
    EXPECT_FALSE(client->auth().currentSession());
}

TEST_F(BackendClientTest, RefreshRotatesAndARefusedTokenEndsTheSession)
{
    const BackendSession first = signIn(*client, manager);
    // Attached after the sign-in, so the first event recorded is the refresh.
    QSignalSpy events(&client->auth(), &AuthClient::authStateChanged);
    const std::optional<BackendSession> second = test::waitFor(client->auth().refreshSession());
    ASSERT_TRUE(second);
    EXPECT_NE(second->refreshToken, first.refreshToken);
    EXPECT_EQ(client->auth().currentSession()->accessToken, second->accessToken);
    // The new refresh token must reach the storage too: the old one has been exchanged, and a
    // restarted client would otherwise read a token that is no longer current.
    EXPECT_EQ(QJsonDocument::fromJson(storage->read(client->auth().storageKey())->toUtf8())["refresh_token"],
              second->refreshToken);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::TokenRefreshed);

    // the backend revokes every token of the session (as after a sign-out elsewhere)
    server.sql("UPDATE auth.refresh_tokens SET revoked = true");
    // A refused refresh both throws to the caller and ends the session: memory and storage are
    // emptied and SignedOut is sent, so listeners learn of it even if they did not start the
    // refresh.
    EXPECT_THROW(test::waitFor(client->auth().refreshSession()), AuthException);
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_FALSE(storage->read(client->auth().storageKey()));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1][0].value<AuthChangeEvent>(), AuthChangeEvent::SignedOut);
}

TEST_F(BackendClientTest, ConcurrentRefreshesShareOneRequest)
{
    // A reused refresh token is refused at once, so two refreshes of one token
    // succeed only when the client sends one request for both.
    TestBackend::Options options;
    // With no reuse period, sending the same token a second time fails, which turns a duplicate
    // request into a visible error. The option is passed when a server is constructed, so this
    // test runs its own server beside the fixture's.
    options.refreshReuseSeconds = 0;
    TestBackend strict(options);
    const TestUser user = strict.createUser(QStringLiteral("technician"));
    BackendClient strictClient(strict.baseUrl(), QString::fromLatin1(strict.anonKey()), {false, false});
    test::waitFor(strictClient.auth().signInWithPassword(user.email, user.password));
    // Attached after the sign-in, whose own request would otherwise be counted and make the
    // expected total 2.
    QSignalSpy sent(&strictClient, &BackendClient::requestSent);

    std::optional<BackendSession> a;
    std::optional<BackendSession> b;
    // QCoro tasks start running when they are called, not when they are awaited. Both refreshes
    // are therefore under way before the first co_await; awaiting the first before calling the
    // second would run them one after the other and test nothing shared. The lambda captures by
    // reference and is kept in a named variable, so its captures outlive the suspended coroutine.
    auto runBoth = [&]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<BackendSession>> first = strictClient.auth().refreshSession();
        QCoro::Task<std::optional<BackendSession>> second = strictClient.auth().refreshSession();
        a = co_await std::move(first);
        b = co_await std::move(second);
    };
    test::waitFor(runBoth());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->accessToken, b->accessToken);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(strictClient.auth().currentSession());
}

TEST_F(BackendClientTest, AutomaticRefreshRenewsASessionAboutToRunOut)
{
    TestBackend::Options options;
    options.accessTokenSeconds = 20; // inside the refresh margin from the start
    TestBackend shortLived(options);
    const TestUser user = shortLived.createUser(QStringLiteral("technician"));
    auto shared = std::make_shared<MemorySessionStorage>();
    {
        // This client has automatic refresh off, so the short-lived session is stored as it was
        // issued. It is destroyed at the end of the block and leaves only the storage to the next
        // client.
        BackendClient first(shortLived.baseUrl(), QString::fromLatin1(shortLived.anonKey()), {false, true}, shared);
        test::waitFor(first.auth().signInWithPassword(user.email, user.password));
    }
    const QString stored = *shared->read(QStringLiteral("sb-127-auth-token"));

    // Automatic refresh is on here and nobody calls refreshSession(). The renewal needs the
    // server's answer, which is handled while events.wait() runs the event loop, so a spy attached
    // after construction still sees it.
    BackendClient restarted(shortLived.baseUrl(), QString::fromLatin1(shortLived.anonKey()), {true, true}, shared);
    QSignalSpy events(&restarted.auth(), &AuthClient::authStateChanged);
    ASSERT_TRUE(events.wait(test::kPatienceMs));
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::TokenRefreshed);
    // The stored text must differ from the one saved before the restart, which shows that the
    // renewed session was written back and not just kept in memory.
    EXPECT_NE(*shared->read(QStringLiteral("sb-127-auth-token")), stored);
}

TEST_F(BackendClientTest, PasswordAndEmailChange)
{
    signIn(*client, manager);
    QSignalSpy events(&client->auth(), &AuthClient::authStateChanged);
    const QString newEmail = QStringLiteral("yeni.%1").arg(manager.email);
    // Address and password change in one call. The current user must show the new address without
    // a new sign-in, and a single UserUpdated event covers both changes.
    const BackendUser changed =
        test::waitFor(client->auth().updateUser({.email = newEmail, .password = QStringLiteral("Yeni-Parola-2025")}));
    EXPECT_EQ(changed.email, newEmail);
    EXPECT_EQ(client->auth().currentUser()->email, newEmail);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::UserUpdated);

    test::waitFor(client->auth().signOut());
    // The old pair must fail and the new pair must lead to the same user id, so the account was
    // changed and not replaced.
    EXPECT_THROW(test::waitFor(client->auth().signInWithPassword(manager.email, manager.password)), AuthException);
    EXPECT_EQ(test::waitFor(client->auth().signInWithPassword(newEmail, "Yeni-Parola-2025")).user.id, manager.id);
    // This client has never signed in, so there is no user to update. The temporary lives until
    // the end of the whole expression, long enough for waitFor to finish with it.
    EXPECT_THROW(test::waitFor(BackendClient(server.baseUrl(), "anon", {false, false}).auth().updateUser({})),
                 AuthSessionMissingException);
}

TEST_F(BackendClientTest, StorageUploadAndDownload)
{
    signIn(*client, manager);
    StorageBucket contracts = client->storage("contracts");
    // The slash separates a folder from the file name, while the space, "#" and Turkish letters
    // need encoding in a URL path. The key must come back from upload() unencoded.
    const QString key = QStringLiteral("2025-06/sözleşme #1.pdf");
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(3000, 'x');
    // The options are the cache time, whether an existing object may be overwritten, and the
    // content type. "3600" is stored as "max-age=3600", as the SQL below reads back.
    EXPECT_EQ(test::waitFor(contracts.upload(key, pdf, {"3600", false, "application/pdf"})), key);
    EXPECT_EQ(test::waitFor(contracts.download(key)), pdf);
    EXPECT_EQ(server.sql("SELECT cache_control FROM storage.objects WHERE name = $1", {key.toUtf8()}).scalar(),
              "max-age=3600");
    // its signed address names it once encoded ("#" and all) and reads it without the user
    const QString address = test::waitFor(contracts.createSignedUrl(key, 60));
    // Slashes stay as they are, "ö" becomes %C3%B6 and "#" becomes %23. Encoding twice would turn
    // each "%" into %25 and miss the object.
    ASSERT_TRUE(address.startsWith(server.baseUrl() + "/storage/v1/object/sign/contracts/2025-06/s%C3%B6zle%C5%9Fme%20%231.pdf?token="))
        << address.toStdString();
    // request() takes a path, so the base address is cut off. No key or bearer is passed along;
    // the token in the address alone grants the read.
    EXPECT_EQ(server.request("GET", address.mid(server.baseUrl().size())).body, pdf);

    // an existing object is replaced only when overwriting is allowed
    EXPECT_THROW(test::waitFor(contracts.upload(key, "%PDF-1.4 other")), StorageException);
    EXPECT_EQ(test::waitFor(contracts.upload(key, "%PDF-1.4 other", {"3600", true, "application/pdf"})), key);
    EXPECT_EQ(test::waitFor(contracts.download(key)), "%PDF-1.4 other");

    struct Case {
        const char* name;
        std::function<QCoro::Task<QByteArray>()> run;
        int status;
    };
    const TestUser customer = server.createUser(QStringLiteral("buildingManager"));
    // A key that climbs out with ".." is refused as malformed with 400, which keeps it apart from
    // the 404 of an object that is merely absent.
    const Case cases[] = {
        {"missing object", [&] { return contracts.download("2025-06/none.pdf"); }, 404},
        {"a key leaving its folder", [&] { return contracts.download("../secrets"); }, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            test::waitFor(c.run());
            ADD_FAILURE() << "no failure";
        } catch (const StorageException& e) {
            EXPECT_EQ(e.status(), c.status) << e.toString().toStdString();
        }
    }
    // a customer may not write contracts
    test::waitFor(client->auth().signOut());
    // The bucket object made during the manager's session is used again below, so it has to send
    // the token of whoever is signed in now. The key is new, so the 403 cannot come from an
    // existing object.
    signIn(*client, customer);
    try {
        test::waitFor(contracts.upload("2025-06/x.pdf", "%PDF-1.4 x", {"3600", false, "application/pdf"}));
        ADD_FAILURE() << "a customer wrote a contract file";
    } catch (const StorageException& e) {
        EXPECT_EQ(e.status(), 403) << e.toString().toStdString();
    }
}

TEST_F(BackendClientTest, FunctionsAnswerOrFailWithTheirStatus)
{
    // No test user signs in here, so ping has to be answered without a user session.
    const FunctionResponse ping =
        test::waitFor(client->invokeFunction("building-operations", QJsonObject{{"action", "ping"}, {"data", QJsonObject()}}));
    EXPECT_EQ(ping.status, 200);
    EXPECT_TRUE(ping.data.isJsonObject());
    EXPECT_EQ(ping.data.json.toObject()["success"], true);

    struct Case {
        const char* function;
        QJsonObject body;
        QMap<QString, QString> headers;
        int status;
        const char* errorFragment;
    };
    // The three failures arise at different points: the function name is unknown, the function
    // rejects the action, or the bearer is refused. All must arrive as a FunctionException with a
    // JSON body.
    const Case cases[] = {
        {"no-such-function", {{"action", "ping"}}, {}, 404, "not found"},
        {"building-operations", {{"action", "noSuchAction"}}, {}, 400, "Unknown action"},
        // a caller's Authorization replaces the client's own bearer
        {"building-operations", {{"action", "ping"}}, {{"Authorization", "Bearer not.a.token"}}, 401, "Invalid token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorFragment);
        try {
            test::waitFor(client->invokeFunction(c.function, c.body, c.headers));
            ADD_FAILURE() << "no failure";
        } catch (const FunctionException& e) {
            EXPECT_EQ(e.status(), c.status);
            EXPECT_TRUE(e.details().isJsonObject());
            EXPECT_TRUE(e.toString().contains(c.errorFragment)) << e.toString().toStdString();
        }
    }
}

// A request is cut when nothing moves for the transfer time-out, not when it
// takes long: a slow answer that keeps coming arrives whole, a silent one is
// no answer (the user reads that the server did not answer in time).
TEST(BackendClientTransferTest, OnlyARequestThatMovesNothingForTheTimeOutIsCut)
{
    const test::ShortTransferTimeout timeout(std::chrono::milliseconds(600));
    CannedHttpServer peer;
    const QByteArray body = QByteArray(4000, 'x');
    peer.reply(200, "text/plain", body);
    struct Case {
        const char* name;
        int delayMs, pieces, gapMs;
        bool answered;
    };
    // The time-out is 600 ms. Thirteen pieces 200 ms apart end at 12 * 200 = 2400 ms, four
    // time-outs in total, yet no pause exceeds 200 ms, so the answer is whole. In the last case
    // the head and 2000 bytes leave at once and the rest would follow after 2400 ms, so the wait
    // is cut although a 200 status was already sent.
    const Case cases[] = {
        {"an answer inside the time-out", 100, 1, 0, true},
        {"an answer that keeps coming for four time-outs", 0, 13, 200, true},
        {"silence past the time-out", 2400, 1, 0, false},
        {"a pause past the time-out halfway through", 0, 2, 2400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case keeps the reachability left by an earlier one out of the
        // check at the end.
        BackendClient client(peer.url(), QStringLiteral("anon"), {false, false});
        // The peer is shared by all cases and keeps its settings, so both delay and trickle are
        // set every time, even when they are back to 0 and 1.
        peer.setReplyDelay(c.delayMs);
        peer.setTrickle(c.pieces, c.gapMs);
        HttpRequest request;
        request.method = "GET";
        request.path = QStringLiteral("/rest/v1/buildings");
        try {
            const HttpReply reply = test::waitFor(client.send(request));
            EXPECT_TRUE(c.answered);
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.body, body);
        } catch (const NetworkException& e) {
            // Reaching this handler is right only for the two silent cases; the matching check
            // after send() catches an answer that should have been cut.
            EXPECT_FALSE(c.answered);
            EXPECT_EQ(e.kind(), NetworkException::Kind::timedOut);
            EXPECT_EQ(e.toString(), NoAnswerText::timedOut);
            EXPECT_TRUE(isNoAnswer(e));
        }
        // a backend that does not answer in time reads as not there
        EXPECT_EQ(client.reachability().isReachable(), c.answered);
    }
}

} // namespace
