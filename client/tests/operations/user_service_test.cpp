/*
 * Drives the Supabase user service directly, with no cache in front, through reading, account
 * changes and building assignments. Much of it turns on one distinction: a refusal by an edge
 * function is an answer and ends the matter, while a server failure lets the service try its next
 * way. Overrides and faults produce the one or the other, the call log shows which way was taken,
 * and SQL shows what was written. The caller is a manager unless a test signs in someone else.
 */
#include "operations_fixture.h"

#include "services/supabase/supabase_user_service.h"
#include "utils/phone_auth_helper.h"

using namespace ops_test;

namespace {

class UserServiceTest : public OperationsTest {
protected:
    SupabaseUserService users{*client, edge};
    TestUser manager = createUser("manager", {}, {}, {}, "Merve Yönetici");

    void SetUp() override { signIn(manager); }

    // Keeps the list's order, so comparing the names also checks the sorting unless a test sorts
    // them first.
    QStringList namesOf(const QList<User>& list)
    {
        QStringList names;
        for (const User& u : list)
            names.append(u.name);
        return names;
    }

    // An empty id makes a building without a technician. It is passed as a default PgParam,
    // because PostgreSQL cannot cast an empty text to uuid.
    QString buildingWith(const QString& technicianId)
    {
        return sqlText(
            "INSERT INTO public.buildings (name, primary_technician_id) VALUES ('Bina', $1::uuid) RETURNING id",
            {technicianId.isEmpty() ? backend::PgParam() : backend::PgParam(technicianId.toUtf8())});
    }
};

// Puts the same id to three reads. Having no such user is an empty result, not an error.
TEST_F(UserServiceTest, OneUserAndOneTechnician)
{
    const TestUser technician = createUser("technician", {}, {}, {}, "Tolga Teknisyen");
    // The manager is a user but no technician. "bina-1" is not a uuid at all and must end like an
    // unknown id, without a failure.
    const struct {
        const char* name;
        QString id;
        bool asUser;
        bool asTechnician;
    } cases[] = {
        {"technician", technician.id, true, true},
        {"manager", manager.id, true, false},
        {"unknown id", "00000000-0000-4000-8000-000000000000", false, false},
        {"not an id", "bina-1", false, false},
    };
    for (const auto& c : cases) {
        const std::optional<User> user = test::waitFor(users.getUser(c.id));
        EXPECT_EQ(bool(user), c.asUser) << c.name;
        // Dereferenced only when present; two of the cases have no user.
        if (user) {
            EXPECT_EQ(user->id, c.id) << c.name;
        }
        EXPECT_EQ(bool(test::waitFor(users.getProfile(c.id))), c.asUser) << c.name;
        EXPECT_EQ(bool(test::waitFor(users.getTechnician(c.id))), c.asTechnician) << c.name;
    }
}

// Shows what makes the service leave the function for the table: a 500 does, while a refusal or an
// incomplete row does not.
TEST_F(UserServiceTest, UsersByRoleFallBackToTheTable)
{
    createUser("technician", {}, {}, {}, "Ali");
    createUser("technician", {}, {}, {}, "Veli");
    createUser("buildingManager", {}, {}, {}, "Müşteri");
    EXPECT_EQ(namesOf(test::waitFor(users.getUsersByRole(UserRole::technician))), (QStringList{"Ali", "Veli"}));

    // a refusal, with 200 or 400, is final: its words, no table read
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction("customer-operations", "getUsersByRole", "Liste verilemez", status);
        // Cleared for each status, so the count covers this one read.
        calls.clear();
        EXPECT_EQ(errorOf([&] { test::waitFor(users.getUsersByRole(UserRole::technician)); }), "Liste verilemez");
        EXPECT_EQ(calls.count("/rest/v1/profiles"), 0);
    }

    // With 500 the function has given no answer, so the profiles are read from the table, exactly
    // once.
    server.faults().failAction("customer-operations", "getUsersByRole", "Fonksiyon hatası", 500);
    calls.clear();
    QStringList fallback = namesOf(test::waitFor(users.getUsersByRole(UserRole::technician)));
    // The table's order is not part of this check, so both sides are compared sorted.
    fallback.sort();
    EXPECT_EQ(fallback, (QStringList{"Ali", "Veli"}));
    EXPECT_EQ(calls.count("/rest/v1/profiles"), 1);
    // The fault has to go first, or it would hide the reply set up next.
    server.faults().clearAll();

    // an object without e-mail is listed with an empty one: the function's answer stands
    answerWith("customer-operations", "getUsersByRole",
               {{"success", true}, {"users", QJsonArray{QJsonObject{{"id", "x"}, {"name", "Eksik"}}}}});
    calls.clear();
    EXPECT_EQ(namesOf(test::waitFor(users.getUsersByRole(UserRole::technician))), QStringList{"Eksik"});
    EXPECT_EQ(calls.count("/rest/v1/profiles"), 0);
}

// No digits are picked out and no spaces dropped: "05321112233" misses a profile stored as "0532
// 111 22 33".
TEST_F(UserServiceTest, UsersByPhoneMatchTheTextExactly)
{
    createUser("buildingManager", {{"phone", "0532 111 22 33"}}, {}, {}, "Boşluklu");
    EXPECT_TRUE(test::waitFor(users.getUsersByPhone("05321112233")).isEmpty());
    EXPECT_EQ(namesOf(test::waitFor(users.getUsersByPhone("0532 111 22 33"))), (QStringList{"Boşluklu"}));
}

// The sources answer in different orders, and the test uses that to tell them apart.
TEST_F(UserServiceTest, TechniciansComeFromTheFirstSourceThatAnswers)
{
    createUser("technician", {}, {}, {}, "Ahmet");
    createUser("technician", {}, {}, {}, "Zeynep");
    // Listed by role but not among the technicians who can be given work.
    createUser("technician", {{"is_active", false}}, {}, {}, "Pasif");

    // the procedure: the active ones, those who may be given new work, as the table answers
    EXPECT_EQ(namesOf(test::waitFor(users.getTechnicians())), (QStringList{"Ahmet", "Zeynep"}));
    // by role: every technician, for the technician list's "Pasif" and "Tümü"
    EXPECT_EQ(namesOf(test::waitFor(users.getUsersByRole(UserRole::technician))), (QStringList{"Ahmet", "Pasif", "Zeynep"}));

    // the procedure fails: the active technicians of the table, name descending
    server.sql("REVOKE EXECUTE ON FUNCTION public.get_technicians_only() FROM authenticated");
    calls.clear();
    // Z before A shows that the table answered and not the procedure. Pasif is missing, as this
    // read takes active technicians too.
    EXPECT_EQ(namesOf(test::waitFor(users.getTechnicians())), (QStringList{"Zeynep", "Ahmet"}));
    // The table had rows to give, so the edge function was not reached.
    EXPECT_EQ(calls.count("/functions/v1/"), 0);
}

// A building manager gets the technicians of his own buildings, with their
// name and phone and without their e-mail, and no other technician.
TEST_F(UserServiceTest, ABuildingManagerGetsTheTechniciansOfHisBuildingsOnly)
{
    const TestUser own = createUser("technician", {{"phone", "05331112233"}}, {}, {}, "Kendi Teknisyeni");
    const TestUser other = createUser("technician", {}, {}, {}, "Başka Teknisyen");
    const TestUser buildingManager = createUser("buildingManager", {}, {}, {}, "Bina Yöneticisi");
    // Makes the building manager responsible for the first technician's building. RETURNING is
    // there because sqlText() reads a value back.
    sqlText("UPDATE public.buildings SET manager_id = $1::uuid WHERE id = $2::uuid RETURNING id",
            {buildingManager.id.toUtf8(), buildingWith(own.id).toUtf8()});
    // This building has a technician but no manager, so its technician must stay out of the list.
    buildingWith(other.id);
    signIn(buildingManager);
    const QList<User> seen = test::waitFor(users.getTechnicians());
    ASSERT_EQ(namesOf(seen), QStringList{"Kendi Teknisyeni"});
    EXPECT_EQ(seen.first().phone, "05331112233");
    EXPECT_EQ(seen.first().email, "");
}

// An odd value costs a log line, not the row, and does not make the source count as failed.
TEST_F(UserServiceTest, TechniciansWhoseRowsHoldOddValuesAreListedWithDefaultsWithoutAskingElsewhere)
{
    const TestUser nameless = createUser("technician");
    // Made NULL in the table itself, so the procedure returns a profile without a name.
    server.sql("UPDATE public.profiles SET name = NULL WHERE id = $1::uuid", {nameless.id.toUtf8()});
    LogCapture log;
    calls.clear();
    const QList<User> listed = test::waitFor(users.getTechnicians());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, nameless.id);
    EXPECT_EQ(listed.first().name, "");
    // The log names the row by its position in the answer and by its id.
    EXPECT_TRUE(log.contains("Error parsing RPC technician profile 0: " + nameless.id));
    EXPECT_EQ(calls.paths().size(), 1) << "only the procedure is asked";
}

// No technician exists here. An empty answer from the procedure sends the read on to the table,
// and an empty table on to the function. The function's empty list is final, which leaves one
// request to each of the two counted paths.
TEST_F(UserServiceTest, NoTechniciansAnywhereEndsAtTheFunctionsEmptyList)
{
    calls.clear();
    EXPECT_TRUE(test::waitFor(users.getTechnicians()).isEmpty());
    EXPECT_EQ(calls.count("getTechnicianProfiles"), 0) << "the function is named in the body, not the path";
    EXPECT_EQ(calls.count("/functions/v1/customer-operations"), 1);
    EXPECT_EQ(calls.count("/rest/v1/profiles"), 1) << "no legacy read after the function answered";
}

// There are no technicians in the table, so the read gets as far as the function, whose reply is
// replaced here.
TEST_F(UserServiceTest, UnreadableProfilesAreLoggedWithoutTheirSecrets)
{
    answerWith("customer-operations", "getTechnicianProfiles",
               {{"success", true},
                {"technicians", QJsonArray{QJsonObject{{"id", "t-gizli"},
                                                       {"name", "E-postasız"},
                                                       {"password", "gizli-sifre-1"},
                                                       {"token", "gizli-jeton-2"}}}}});
    LogCapture log;
    EXPECT_EQ(namesOf(test::waitFor(users.getTechnicians())), QStringList{"E-postasız"});
    EXPECT_TRUE(log.contains("Error parsing technician profile 0 from Edge Function: t-gizli"));
    EXPECT_TRUE(log.contains("Profile data: "));
    // Searches all captured lines, not just the one with the profile data, since the values must
    // appear nowhere in the log.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains("gizli-sifre-1")) << line.toStdString();
        EXPECT_FALSE(line.contains("gizli-jeton-2")) << line.toStdString();
    }
}

// Signed out, the function refuses the caller: an answer, so the legacy read
// of every profile does not follow.
TEST_F(UserServiceTest, WithoutASessionTheFunctionsRefusalEndsTheTechnicianRead)
{
    test::waitFor(client->auth().signOut());
    server.faults().failAction("customer-operations", "getTechnicianProfiles", "yok", 500);
    LogCapture log;
    // Cleared after signing out, so that the sign-out's own request is not counted.
    calls.clear();
    // The failure is logged and the caller gets an empty list; nothing is thrown.
    EXPECT_TRUE(test::waitFor(users.getTechnicians()).isEmpty());
    EXPECT_TRUE(log.contains("Error in optimized getTechnicians"));
    EXPECT_FALSE(log.contains("No active session or user found"));
    EXPECT_EQ(calls.count("/rest/v1/profiles"), 1) << "the direct read only, no legacy read";
}

// Inactive managers are left out. This read has no other source, so an unsuccessful reply goes
// straight to the caller.
TEST_F(UserServiceTest, ActiveBuildingManagersAndTheirFailures)
{
    createUser("buildingManager", {}, {}, {}, "Aktif Müşteri");
    createUser("buildingManager", {{"is_active", false}}, {}, {}, "Pasif Müşteri");
    EXPECT_EQ(namesOf(test::waitFor(users.getActiveBuildingManagers())), (QStringList{"Aktif Müşteri"}));

    // Without an error text a fixed sentence is used; the next reply brings its own and that one
    // is shown.
    answerWith("customer-operations", "getActiveBuildingManagers", {{"success", false}});
    EXPECT_EQ(errorOf([&] { test::waitFor(users.getActiveBuildingManagers()); }),
              "Exception: Failed to get active building managers");
    answerWith("customer-operations", "getActiveBuildingManagers", {{"success", false}, {"error", "Yetki yok"}});
    EXPECT_EQ(errorOf([&] { test::waitFor(users.getActiveBuildingManagers()); }), "Exception: Yetki yok");
}

// The two checks settle failures differently: an e-mail whose check fails reads as not existing, a
// phone whose check fails as taken.
TEST_F(UserServiceTest, ExistenceChecks)
{
    createUser("buildingManager", {{"phone", "05321112233"}}, "var@test.local");
    EXPECT_TRUE(test::waitFor(users.checkIfUserExists("var@test.local")));
    EXPECT_FALSE(test::waitFor(users.checkIfUserExists("yok@test.local")));
    EXPECT_TRUE(test::waitFor(users.checkProfileExistsByPhone("05321112233")));
    EXPECT_FALSE(test::waitFor(users.checkProfileExistsByPhone("05329998877")));

    calls.clear();
    // An empty number is answered with false at once, without a request.
    EXPECT_FALSE(test::waitFor(users.checkProfileExistsByPhone("")));
    EXPECT_EQ(calls.paths().size(), 0);

    // The address does exist, as the first check showed; the false comes from the failed call.
    server.faults().failAction("customer-operations", "checkEmailExists", "yok", 500);
    EXPECT_FALSE(test::waitFor(users.checkIfUserExists("var@test.local")));
    // a backend that cannot answer: the phone counts as taken
    test::waitFor(client->auth().signOut());
    // No profile has this number. Signed out, the service cannot find that out and answers true.
    EXPECT_TRUE(test::waitFor(users.checkProfileExistsByPhone("05329998877")));
}

// Writes ---------------------------------------------------------------------------

User newTechnician(const QString& email)
{
    // Password, phone and identity number stay empty here; each test sets those its case is about.
    User user;
    user.email = email;
    user.name = QStringLiteral("Yeni Teknisyen");
    user.role = UserRole::technician;
    return user;
}

// A new account takes its own password; without one, neither its identity
// number nor its phone opens it: the backend makes a random one, sent by SMS
// where an SMS can go out and otherwise handed back once.
TEST_F(UserServiceTest, NewAccountsStartWithTheirOwnPasswordOrARandomOneBySms)
{
    // The first of four accounts: its own password, then none with no SMS possible, none with a
    // gateway, and none without a phone.
    User own = newTechnician("kendi@test.local");
    own.password = "kendi-sifresi";
    own.identityNumber = "12345678901";
    own.phone = "05321110001";
    calls.clear();
    test::waitFor(users.addUser(own));
    EXPECT_EQ(calls.paths().size(), 1) << "a created account needs no further call";
    // An account with a phone signs in with an address derived from that phone, not with the
    // e-mail it was given.
    EXPECT_TRUE(passwordWorks(PhoneAuthHelper::phoneToAuthEmail(own.phone), "kendi-sifresi"));

    // no SMS reaches a phone from this backend: the password comes back once, the outbox holds none
    User bare = newTechnician("sifresiz@test.local");
    bare.identityNumber = "12345678902";
    bare.phone = "05321110002";
    const NewAccount shown = test::waitFor(users.addUser(bare));
    const QString address = PhoneAuthHelper::phoneToAuthEmail(bare.phone);
    // The identity number and the phone are known to others, so neither may open the account.
    EXPECT_FALSE(passwordWorks(address, bare.identityNumber));
    EXPECT_FALSE(passwordWorks(address, bare.phone));
    EXPECT_FALSE(shown.initialPasswordSent);
    // An ASSERT, because the password is dereferenced below.
    ASSERT_TRUE(shown.initialPassword.has_value());
    EXPECT_EQ(sqlText("SELECT count(*) FROM internal.outbox WHERE recipient = '05321110002'"), "0");
    EXPECT_TRUE(passwordWorks(address, *shown.initialPassword));

    // with a gateway taking the SMS, it goes by SMS alone
    sqlText("INSERT INTO internal.outbox_gateways (channel, name) VALUES ('sms', 'test') RETURNING channel");
    // The gateway row registered just above is what makes the backend send the password instead of
    // handing it back.
    User texted = newTechnician("sms@test.local");
    texted.identityNumber = "12345678904";
    texted.phone = "05321110004";
    const NewAccount sent = test::waitFor(users.addUser(texted));
    EXPECT_TRUE(sent.initialPasswordSent);
    EXPECT_EQ(sent.initialPasswordPhone, "05321110004");
    // Sent and handed back exclude each other: once the SMS is out, the caller does not get to see
    // the password.
    EXPECT_FALSE(sent.initialPassword.has_value());
    const QString sms = sqlText("SELECT body FROM internal.outbox WHERE recipient = '05321110004'");
    // Takes the text after the phrase up to the next full stop, so "Geçici şifreniz Xy7. ..."
    // would give "Xy7". If the phrase is missing the result is empty, and the next line prints the
    // SMS.
    const QString secret = sms.section(QStringLiteral("Geçici şifreniz "), 1).section(QLatin1Char('.'), 0, 0);
    ASSERT_FALSE(secret.isEmpty()) << sms.toStdString();
    EXPECT_TRUE(passwordWorks(PhoneAuthHelper::phoneToAuthEmail(texted.phone), secret));

    // nobody can be told a password: refused in the backend's words
    User unreachable = newTechnician("ulasilamaz@test.local");
    // An identity number but neither password nor phone.
    unreachable.identityNumber = "12345678903";
    EXPECT_TRUE(errorOf([&] { test::waitFor(users.addUser(unreachable)); }).contains("cep telefonu"));
    // The refusal leaves no account behind.
    EXPECT_EQ(sqlText("SELECT count(*) FROM auth.users WHERE email = 'ulasilamaz@test.local'"), "0");
}

// Tries to create an account over an existing one, first by its e-mail and then by its phone, with
// a password that must never open it.
TEST_F(UserServiceTest, CreationNeverTakesOverAnExistingAccount)
{
    const TestUser other = createUser("manager", {{"phone", "05321112233"}}, "mevcut@test.local");
    User sameEmail = newTechnician(other.email);
    sameEmail.password = "ele-gecirme";
    // the backend's refusal is the answer
    EXPECT_TRUE(errorOf([&] { test::waitFor(users.addUser(sameEmail)); }).contains("already exists"));

    User samePhone = newTechnician("baska@test.local");
    samePhone.password = "ele-gecirme";
    samePhone.phone = "05321112233";
    // Fails the first creation call, so the service takes its second way. The phone check there
    // has to stop it.
    failFirstCalls("customer-operations", "createUser", 1, "Geçici hata");
    EXPECT_EQ(errorOf([&] { test::waitFor(users.addUser(samePhone)); }),
              "Exception: A user account with this phone number already exists: 05321112233");

    // The old password still works and the new one does not, so neither attempt touched the
    // account's credentials.
    EXPECT_TRUE(passwordWorks(other.email, other.password));
    EXPECT_FALSE(passwordWorks(other.email, "ele-gecirme"));
    EXPECT_EQ(profileRow(other.id).value("role").toString(), "manager");
    // The second attempt was stopped before a sign-in account was made for the new address.
    EXPECT_EQ(sqlText("SELECT count(*) FROM auth.users WHERE email = 'baska@test.local'"), "0");
}

// The first call fails with a 500 and the account is created on a later way, so the profile has to
// be just as complete as usual.
TEST_F(UserServiceTest, LastCreationPathWritesTheProfileItself)
{
    failFirstCalls("customer-operations", "createUser", 1, "Geçici hata");
    User user = newTechnician("son.yol@test.local");
    user.password = "son-yol-sifre";
    // The list holds plain texts, so an id that is no uuid is kept as given.
    user.buildingIds = {"b-1"};
    test::waitFor(users.addUser(user));
    const QString id = sqlText("SELECT id FROM auth.users WHERE email = 'son.yol@test.local'");
    const QJsonObject row = profileRow(id);
    // No title was set on the user, so this is the value filled in for a technician.
    EXPECT_EQ(row.value("title").toString(), "Tekniker");
    EXPECT_EQ(row.value("role").toString(), "technician");
    // Fields left empty on the user are stored as NULL, not as empty text.
    EXPECT_TRUE(row.value("phone").isNull());
    EXPECT_TRUE(row.value("identity_number").isNull());
    EXPECT_EQ(row.value("building_ids").toArray(), QJsonArray{"b-1"});
    // Without a phone the account signs in with its real e-mail.
    EXPECT_TRUE(passwordWorks("son.yol@test.local", "son-yol-sifre"));

    // a refusal of the first call is final: no other way is tried
    answerWith("customer-operations", "createUser", {{"success", false}, {"error", "Hata"}});
    User missing = newTechnician("kimliksiz@test.local");
    missing.password = "sifre-123";
    calls.clear();
    EXPECT_EQ(errorOf([&] { test::waitFor(users.addUser(missing)); }), "Hata");
    // One request in all: after the refusal there is neither a check nor a second creation.
    EXPECT_EQ(calls.paths().size(), 1);
}

// First the plain change, then the same user changed while the first call fails.
TEST_F(UserServiceTest, AccountChangesAndTheirFallback)
{
    const TestUser technician = createUser("technician", {}, "tekniker@test.local", {}, "Eski Ad");
    // Dereferenced unchecked: the technician was created just above and is readable by the
    // manager.
    User changed = *test::waitFor(users.getUser(technician.id));
    changed.name = "Yeni Ad";
    changed.phone = "05321112233";
    test::waitFor(users.updateUser(changed));
    EXPECT_EQ(profileRow(technician.id).value("name").toString(), "Yeni Ad");

    // the second try goes with the caller's own role, then the profile of the user being changed
    failFirstCalls("customer-operations", "updateUser", 1, "Geçici hata");
    changed.name = "Üçüncü Ad";
    // A new e-mail has to arrive in two places, the profile and the sign-in account.
    changed.email = "tekniker.yeni@test.local";
    changed.certificateNumber = "SRT-9";
    test::waitFor(users.updateUser(changed));
    const QJsonObject row = profileRow(technician.id);
    EXPECT_EQ(row.value("name").toString(), "Üçüncü Ad");
    EXPECT_EQ(row.value("certificate_number").toString(), "SRT-9");
    EXPECT_EQ(row.value("email").toString(), "tekniker.yeni@test.local");
    // The new address opens the account with the old password, so the change moved the address and
    // left the password.
    EXPECT_TRUE(passwordWorks("tekniker.yeni@test.local", technician.password));
    const QJsonObject own = profileRow(manager.id);
    // The fallback writes a profile by id. Were the caller's used instead, the new e-mail and
    // certificate would land on the manager.
    EXPECT_EQ(own.value("email").toString(), manager.email) << "the manager's own profile is left alone";
    EXPECT_TRUE(own.value("certificate_number").isNull());
}

// The technician edits his own account, first to become a manager, then to switch himself off.
TEST_F(UserServiceTest, ARefusedRoleChangeIsNotReportedAsSaved)
{
    const TestUser technician = createUser("technician");
    signIn(technician);
    User self = *test::waitFor(users.getUser(technician.id));
    self.role = UserRole::manager;
    const QString failure = errorOf([&] { test::waitFor(users.updateUser(self)); });
    EXPECT_TRUE(failure.startsWith("Exception: Failed to update user: ")) << failure.toStdString();
    EXPECT_EQ(profileRow(technician.id).value("role").toString(), "technician");

    // The role is put back, so that the active flag is the one thing refused this time.
    self.role = UserRole::technician;
    self.isActive = false;
    // Any failure will do here; the marker stands for none at all.
    EXPECT_NE(errorOf([&] { test::waitFor(users.updateUser(self)); }), "<no failure>");
    EXPECT_TRUE(profileRow(technician.id).value("is_active").toBool());
}

// A refused account change is the answer: the change is not tried again and
// its contacts are not written through the profile instead, whatever the
// refusal's status.
TEST_F(UserServiceTest, ARefusedAccountChangeWritesNothingOnAnotherWay)
{
    const TestUser technician = createUser("technician", {}, "usta@test.local", {}, "Usta");
    // Registers the untouched function again, which takes away an override left by the case
    // before.
    const auto standardActions = [this] {
        server.server().registerFunction(*backend::FunctionRegistry::standard()->find("customer-operations"));
    };
    // who refers to the technician or the fixture's manager, both of which outlive the table.
    const struct {
        const char* name;
        const TestUser& who;
        std::function<void()> refuse;  // none: the backend's own rules refuse
        QString words;                 // empty: the backend's own
    } cases[] = {
        {"his own role, refused by the rules", technician, {}, {}},
        {"a refusal with 200", manager,
         [&] { answerWith("customer-operations", "updateUser", {{"success", false}, {"error", "Hesap kilitli"}}); },
         "Hesap kilitli"},
        {"a refusal with 400", manager,
         [&] {
             overrideAction("customer-operations", "updateUser", [](backend::FunctionCall&, const Handler&) -> QJsonObject {
                 throw backend::FunctionError("Hesap kilitli", 400);
             });
         },
         "Hesap kilitli"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs before the sign-in and the read, so each case begins with standard behaviour.
        standardActions();
        signIn(c.who);
        User changed = *test::waitFor(users.getUser(technician.id));
        // In the first case the technician asks to become a manager, which the backend refuses by
        // itself. In the others the manager's change would be allowed, and the override refuses
        // it.
        if (!c.refuse)
            changed.role = UserRole::manager;
        // These three fields are the ones a second way could still write through the profile, so
        // they are checked in the row afterwards.
        changed.phone = "05329998877";
        changed.email = "usta.yeni@test.local";
        changed.certificateNumber = "SRT-5";
        if (c.refuse)
            c.refuse();
        // The server's records go on from case to case, so numbers are taken before the change and
        // compared after it: one more account change, no more profile writes.
        const qsizetype changes = server.functionCalls("customer-operations", "updateUser").size();
        const qsizetype profileWrites = server.functionCalls("customer-operations", "updateProfile").size();

        const QString failure = errorOf([&] { test::waitFor(users.updateUser(changed)); });
        EXPECT_TRUE(failure.startsWith("Exception: Failed to update user: ")) << failure.toStdString();
        if (!c.words.isEmpty()) {
            EXPECT_EQ(failure, "Exception: Failed to update user: " + c.words);
        }
        EXPECT_EQ(server.functionCalls("customer-operations", "updateUser").size(), changes + 1);
        EXPECT_EQ(server.functionCalls("customer-operations", "updateProfile").size(), profileWrites);
        const QJsonObject row = profileRow(technician.id);
        EXPECT_EQ(row.value("role").toString(), "technician");
        EXPECT_NE(row.value("phone").toString(), "05329998877");
        EXPECT_EQ(row.value("email").toString(), "usta@test.local");
        // The technician was created without a certificate number, so any value here would come
        // from the refused change.
        EXPECT_TRUE(row.value("certificate_number").isNull());
    }
    standardActions();
}

// One assignment touches three rows: the building, the list of the technician who loses it and the
// list of the one who gets it.
TEST_F(UserServiceTest, APrimaryTechnicianTakesTheBuildingFromThePreviousOne)
{
    const TestUser previous = createUser("technician");
    const TestUser next = createUser("technician");
    const QString building = buildingWith(previous.id);
    // The second entry is there to show that just the one building leaves the list.
    server.sql("UPDATE public.profiles SET building_ids = ARRAY[$2, 'b-diger'] WHERE id = $1::uuid",
               {previous.id.toUtf8(), building.toUtf8()});
    // The new technician already has the building in his list, so adding it blindly would make a
    // second entry.
    server.sql("UPDATE public.profiles SET building_ids = ARRAY[$2] WHERE id = $1::uuid",
               {next.id.toUtf8(), building.toUtf8()});

    LogCapture log;
    test::waitFor(users.assignToBuildingAsPrimary(next.id, building));
    EXPECT_EQ(
        sqlText("SELECT primary_technician_id::text FROM public.buildings WHERE id = $1::uuid", {building.toUtf8()}),
        next.id);
    EXPECT_EQ(profileRow(previous.id).value("building_ids").toArray(), QJsonArray{"b-diger"});
    EXPECT_EQ(profileRow(next.id).value("building_ids").toArray(), QJsonArray{building}) << "no second entry";
    // The service reads the assignment back after writing and logs the outcome; this line stands
    // for a match.
    EXPECT_TRUE(log.contains("VERIFICATION PASSED! Assignment should be visible in the app."));

    // assigning again to the same technician changes nobody else's list
    calls.clear();
    // Now the building's current technician and the new one are the same, so taking it from the
    // former must not take it from him.
    test::waitFor(users.assignToBuildingAsPrimary(next.id, building));
    EXPECT_EQ(profileRow(next.id).value("building_ids").toArray(), QJsonArray{building});
}

// Goes through the assignment step by step, failing first the role check, then the building write,
// the profile write and finally the reading of the list.
TEST_F(UserServiceTest, AssignmentRefusalsAndHalfDoneWrites)
{
    const TestUser technician = createUser("technician");
    // Without a technician, so a name in this column later on comes from the assignment.
    const QString building = buildingWith({});
    calls.clear();
    EXPECT_EQ(errorOf([&] { test::waitFor(users.assignToBuildingAsPrimary(manager.id, building)); }),
              "Exception: Cannot assign non-technician user as building technician. User role: UserRole.manager");
    // The role is checked before the first write.
    EXPECT_EQ(calls.count("/functions/v1/building-operations"), 0) << "nothing is written for a manager";
    EXPECT_EQ(errorOf([&] {
                  test::waitFor(users.assignToBuildingAsPrimary("00000000-0000-4000-8000-000000000000", building));
              }),
              "Exception: User not found: 00000000-0000-4000-8000-000000000000");

    answerWith("building-operations", "updateBuildingTechnician", {{"success", false}, {"error", "Bina kilitli"}});
    const QString refused = errorOf([&] { test::waitFor(users.assignToBuildingAsPrimary(technician.id, building)); });
    // The message opens with the step that failed and ends in the backend's reason; what lies
    // between is not fixed here.
    EXPECT_TRUE(refused.startsWith("Exception: Failed to update building: ")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("Building update failed: Bina kilitli"));
    // Undoes the override, so that the building write succeeds in the next part.
    server.server().registerFunction(*backend::FunctionRegistry::standard()->find("building-operations"));

    // the profile side fails after the building side: nothing is undone
    failFirstCalls("customer-operations", "updateProfileById", 1, "Profil kilitli");
    const QString half = errorOf([&] { test::waitFor(users.assignToBuildingAsPrimary(technician.id, building)); });
    EXPECT_TRUE(half.startsWith("Exception: Failed to update technician profile: ")) << half.toStdString();
    // The building names the technician although the call failed: the two writes are separate, and
    // a failed second one does not take back the first.
    EXPECT_EQ(
        sqlText("SELECT primary_technician_id::text FROM public.buildings WHERE id = $1::uuid", {building.toUtf8()}),
        technician.id);
    // the building's own write already put it in his list (the backend keeps the lists with the buildings)
    EXPECT_EQ(profileRow(technician.id).value("building_ids").toArray(), QJsonArray{building});

    // without the technician's current list no list is written
    const QString other = buildingWith({});
    // Gives the list a known content, so that what the backend adds by itself can be told from it.
    server.sql("UPDATE public.profiles SET building_ids = ARRAY['b-eski'] WHERE id = $1::uuid",
               {technician.id.toUtf8()});
    overrideAction("customer-operations", "getUser", [](backend::FunctionCall& call, const Handler& original) {
        // Fails lookups that name an id and lets other getUser calls through.
        if (call.data.contains("id"))
            throw backend::FunctionError("Okunamadı", 500);
        return original(call);
    });
    const QString unread = errorOf([&] { test::waitFor(users.assignToBuildingAsPrimary(technician.id, other)); });
    EXPECT_TRUE(unread.startsWith("Exception: Failed to get current building_ids: ")) << unread.toStdString();
    // the program wrote no list; the backend's follows the building that moved
    EXPECT_EQ(profileRow(technician.id).value("building_ids").toArray(), (QJsonArray{"b-eski", other}));
}

// Removal has to clear both sides for the technician's own building and must not reach into a
// colleague's.
TEST_F(UserServiceTest, RemovingABuildingFromATechnician)
{
    const TestUser technician = createUser("technician");
    const TestUser colleague = createUser("technician");
    const QString held = buildingWith(technician.id);
    const QString foreign = buildingWith(colleague.id);
    // Sets the whole list anew, whatever inserting the building has put there.
    server.sql("UPDATE public.profiles SET building_ids = ARRAY[$2, 'b-diger'] WHERE id = $1::uuid",
               {technician.id.toUtf8(), held.toUtf8()});

    test::waitFor(users.removeFromBuilding(technician.id, held));
    EXPECT_EQ(profileRow(technician.id).value("building_ids").toArray(), QJsonArray{"b-diger"});
    // coalesce turns NULL into a word, so having no technician can be compared as text.
    EXPECT_EQ(sqlText("SELECT coalesce(primary_technician_id::text, 'none') FROM public.buildings WHERE id = $1::uuid",
                      {held.toUtf8()}),
              "none");

    // This building belongs to the colleague. Removing it from someone who does not hold it
    // changes neither his list nor the building.
    test::waitFor(users.removeFromBuilding(technician.id, foreign));
    EXPECT_EQ(profileRow(technician.id).value("building_ids").toArray(), QJsonArray{"b-diger"});
    EXPECT_EQ(
        sqlText("SELECT primary_technician_id::text FROM public.buildings WHERE id = $1::uuid", {foreign.toUtf8()}),
        colleague.id);

    // The manager exists, but an account that is no technician is treated as not found.
    EXPECT_EQ(errorOf([&] { test::waitFor(users.removeFromBuilding(manager.id, held)); }),
              "Exception: Technician not found");
}

// Here failures come back as an object with success false and an error; nothing is thrown.
TEST_F(UserServiceTest, BulkTransferBetweenTechnicians)
{
    const TestUser from = createUser("technician", {}, {}, {}, "Veren");
    const TestUser to = createUser("technician", {}, {}, {}, "Alan");
    const QString first = buildingWith(from.id);
    const QString second = buildingWith(from.id);
    const QString kept = buildingWith(from.id);
    server.sql("UPDATE public.profiles SET building_ids = ARRAY[$2, $3, $4] WHERE id = $1::uuid",
               {from.id.toUtf8(), first.toUtf8(), second.toUtf8(), kept.toUtf8()});
    // Two elevators in the first building and one in the second, which makes the three updated
    // elevators of the result.
    server.sql("INSERT INTO public.elevators (building_id) VALUES ($1::uuid), ($1::uuid), ($2::uuid)",
               {first.toUtf8(), second.toUtf8()});

    const QJsonObject result = test::waitFor(users.transferTechnicianBuildingsBulk({first, second}, from.id, to.id));
    // Compared as a whole, so an extra or missing key fails as well. Of three buildings two move:
    // one remains with the giver, two are with the receiver.
    EXPECT_EQ(result,
              (QJsonObject{{"success", true},
                           {"transferred_count", 2},
                           {"total_elevators_updated", 3},
                           {"from_technician_name", "Veren"},
                           {"from_remaining_buildings", 1},
                           {"to_technician_name", "Alan"},
                           {"to_total_buildings", 2}}));
    // Confirms in the table what the result claims.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.buildings WHERE primary_technician_id = $1::uuid", {to.id.toUtf8()}),
              "2");

    const struct {
        const char* name;
        QStringList ids;
        QString from, to;
        const char* error;
    } refused[] = {
        {"empty list", {}, from.id, to.id, "Exception: Building IDs list cannot be empty"},
        {"same technician", {kept}, from.id, from.id, "Exception: Source and target technicians cannot be the same"},
    };
    for (const auto& c : refused) {
        calls.clear();
        const QJsonObject r = test::waitFor(users.transferTechnicianBuildingsBulk(c.ids, c.from, c.to));
        EXPECT_EQ(r, (QJsonObject{{"success", false}, {"error", c.error}})) << c.name;
        // Both cases are settled from the arguments alone, before any request leaves the client.
        EXPECT_EQ(calls.paths().size(), 0) << c.name;
    }
    // The building is still held by the giver, so the receiver's role is the reason for the
    // refusal.
    const QJsonObject toManager = test::waitFor(users.transferTechnicianBuildingsBulk({kept}, from.id, manager.id));
    EXPECT_FALSE(toManager.value("success").toBool());
    EXPECT_TRUE(toManager.value("error").toString().contains("not an active technician"));
}

} // namespace
