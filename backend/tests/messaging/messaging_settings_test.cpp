// The messaging settings on the backend: templates (read, change, preview,
// test message into the outbox), the kind and master switches and what the
// sending honours, the customer counts, the technicians list and the
// managers' sending log; each refusal also on the table and procedure paths.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace messaging_test {

// Each test builds its own firm, so changed templates, switches and outbox rows don't carry over
// between tests. Members are initialised in declaration order: the users need the backend and the
// sessions need their users, so a reorder would use members that aren't constructed yet.
struct MessagingFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager", {}, {}, QStringLiteral("Müdür Bey"));
    TestUser otherManagerUser = backend.createUser("manager");
    // The technicians list test compares this name and expects one technician, so a second one
    // added here would break it.
    TestUser techUser = backend.createUser("technician", {}, {}, QStringLiteral("Ali Usta"));
    // The only customer of the firm. The statistics test counts him as enabled for both SMS and
    // e-mail, so creating another one here shifts its counts.
    TestUser customerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session otherManager = backend.signIn(otherManagerUser);
    Session tech = backend.signIn(techUser);
    Session customer = backend.signIn(customerUser);

    // Posts the action and its data as one JSON envelope and keeps only the reply's body. The HTTP
    // status is dropped, so tests judge by the "success" field. A body that isn't a JSON object
    // becomes an empty one, whose "success" is undefined and equals neither true nor false, so
    // both kinds of check fail on it.
    QJsonObject act(const Session& s, const QString& function, const QString& action, const QJsonObject& data)
    {
        const QByteArray body =
            QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
        return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(s)).json().toObject();
    }
    QJsonObject templates(const Session& s, const QString& action, const QJsonObject& data)
    {
        return act(s, "message-template-operations", action, data);
    }
    QJsonObject config(const Session& s, const QString& action, const QJsonObject& data)
    {
        return act(s, "system-configuration-operations", action, data);
    }
    // Returns the whole response, unlike the action helpers, because a refused procedure is
    // recognised by its HTTP status and not by a "success" field.
    Response rpc(const Session& s, const QString& name, const QJsonObject& args)
    {
        return backend.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(QJsonDocument::Compact),
                               backend.headersFor(s));
    }
    // Takes the first column of the first row as text, so counts are compared with strings such as
    // "12". It runs without a user's session and shows what is stored: the log test counts 2 rows
    // here while a manager's own request returns 1.
    QString value(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return backend.sql(sql, params).text(0, 0);
    }
};

TEST(MessagingTemplates, SeededKindsReadPreviewAndChange)
{
    MessagingFirm f;
    // The two channels differ by one because the cost update has no e-mail template. The switches
    // test relies on the same gap when it expects that e-mail kind to be refused.
    EXPECT_EQ(f.value("SELECT count(*) FROM public.message_templates WHERE message_type = 'sms'"), "12");
    EXPECT_EQ(f.value("SELECT count(*) FROM public.message_templates WHERE message_type = 'email'"), "11");
    EXPECT_EQ(f.value("SELECT count(*) FROM public.message_templates WHERE template_key = 'email_issue_cost_update'"), "0");

    const QJsonObject read = f.templates(f.manager, "getMessageTemplate", {{"templateKey", "sms_issue_start"}});
    ASSERT_EQ(read.value("success"), true) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(read.value("template").toObject().value("message_type"), "sms");
    EXPECT_TRUE(read.value("template").toObject().value("available_placeholders").toObject().contains("customerName"));

    // The updates are keyed by column name. The new text keeps one placeholder for the preview to
    // fill and adds "şş", which checks that Turkish letters survive storage and gives the SMS
    // metrics something to detect.
    const QJsonObject changed = f.templates(
        f.manager, "updateMessageTemplate",
        {{"templateKey", "sms_issue_start"}, {"updates", QJsonObject{{"sms_content", "Merhaba {{customerName}} şş"}}}});
    ASSERT_EQ(changed.value("success"), true) << QJsonDocument(changed).toJson().toStdString();
    // Joining both columns checks the text and the author at once. In SQL a null operand makes the
    // whole concatenation null, so a missing updated_by fails the comparison too.
    EXPECT_EQ(f.value("SELECT sms_content || '|' || updated_by FROM public.message_templates WHERE template_key = 'sms_issue_start'"),
              "Merhaba {{customerName}} şş|" + f.managerUser.id);

    // No data is passed, so the customer's name comes from the backend's own sample values. The
    // expected content is built from the text stored above, which shows that the preview reads the
    // changed template and not the seeded one.
    const QJsonObject preview = f.templates(f.manager, "previewMessage", {{"templateKey", "sms_issue_start"}});
    ASSERT_EQ(preview.value("success"), true);
    const QJsonObject p = preview.value("preview").toObject();
    EXPECT_EQ(p.value("content"), "Merhaba Ahmet Yılmaz şş");
    EXPECT_EQ(p.value("messageType"), "sms");
    EXPECT_EQ(p.value("smsMetrics").toObject().value("hasTurkishChars"), true);
    // The cost is a string in the reply; comparing it with the number 0.15 would fail.
    EXPECT_EQ(p.value("smsMetrics").toObject().value("estimatedCost"), "0.15");

    // The same action on an e-mail template fills a subject and leaves the SMS metrics out
    // altogether, instead of sending them empty.
    const QJsonObject email = f.templates(f.manager, "previewMessage", {{"templateKey", "email_contract_renewal"}});
    EXPECT_TRUE(email.value("preview").toObject().value("subject").toString().contains("Güneş Sitesi"));
    EXPECT_FALSE(email.value("preview").toObject().contains("smsMetrics"));
}

TEST(MessagingTemplates, RefusalsOfTheActionsAndTheTable)
{
    MessagingFirm f;
    // The sessions are held as pointers into the firm, which must be declared first and outlive
    // the table.
    struct Case {
        const char* name;
        const Session* session;
        QString action;
        QJsonObject data;
        // Left empty where the wording isn't fixed, as in the role refusals; the loop then only
        // requires that some error text is present.
        QString error;
    } cases[] = {
        {"technician reads", &f.tech, "getMessageTemplate", {{"templateKey", "sms_issue_start"}}, {}},
        {"customer previews", &f.customer, "previewMessage", {{"templateKey", "sms_issue_start"}}, {}},
        {"technician tests", &f.tech, "sendTestMessage",
         {{"templateKey", "sms_issue_start"}, {"recipient", "05321234567"}}, {}},
        {"unknown key", &f.manager, "getMessageTemplate", {{"templateKey", "sms_nothing"}}, "Template not found: sms_nothing"},
        {"other channel's column", &f.manager, "updateMessageTemplate",
         {{"templateKey", "sms_issue_start"}, {"updates", QJsonObject{{"email_html", "x"}}}},
         "email_html cannot be changed on this template"},
        {"column outside the texts", &f.manager, "updateMessageTemplate",
         {{"templateKey", "email_issue_start"}, {"updates", QJsonObject{{"template_key", "x"}}}},
         "template_key cannot be changed on this template"},
        {"value not a text", &f.manager, "updateMessageTemplate",
         {{"templateKey", "email_issue_start"}, {"updates", QJsonObject{{"email_subject", 5}}}},
         "email_subject must be a text"},
        {"bad phone", &f.manager, "sendTestMessage", {{"templateKey", "sms_issue_start"}, {"recipient", "05XXXXXXXXX"}},
         "Geçersiz telefon numarası: 05XXXXXXXXX"},
        {"bad address", &f.manager, "sendTestMessage", {{"templateKey", "email_issue_start"}, {"recipient", "ali@"}},
         "Geçersiz e-posta adresi: ali@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject reply = f.templates(*c.session, c.action, c.data);
        EXPECT_EQ(reply.value("success"), false) << QJsonDocument(reply).toJson().toStdString();
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(reply.value("error").toString(), c.error);
        }
    }
    // Three of the cases ask for a test message: one from a technician, one with a bad phone and
    // one with a bad address. None of them may leave a row behind, so the check is made before
    // anything is sent in this test.
    EXPECT_EQ(f.value("SELECT count(*) FROM internal.outbox"), "0");
    // the table path: a technician neither sees nor changes a template
    const Response seen = f.backend.request("GET", "/rest/v1/message_templates?select=id", {}, f.backend.headersFor(f.tech));
    EXPECT_EQ(seen.json().toArray().size(), 0);
    // The response is left unread on purpose of the check below: what decides is the stored text,
    // whatever status the request came back with.
    f.backend.request("PATCH", "/rest/v1/message_templates?template_key=eq.sms_issue_start",
                      R"({"sms_content":"hacked"})", f.backend.headersFor(f.tech));
    EXPECT_NE(f.value("SELECT sms_content FROM public.message_templates WHERE template_key = 'sms_issue_start'"), "hacked");
}

TEST(MessagingTemplates, TestMessagesGoToTheOutboxFilledWithTheTestData)
{
    MessagingFirm f;
    // The same data serves both messages. The SMS text uses all three values, while the e-mail's
    // subject needs only the building's name.
    const QJsonObject data{{"customerName", "Ayşe"}, {"buildingName", "Lale Apt"}, {"newEndDate", "31.12.2025"}};
    const QJsonObject sms = f.templates(
        f.manager, "sendTestMessage", {{"templateKey", "sms_contract_renewal"}, {"recipient", "0532 123 45 67"}, {"testData", data}});
    ASSERT_EQ(sms.value("success"), true) << QJsonDocument(sms).toJson().toStdString();
    EXPECT_FALSE(sms.value("orderId").toString().isEmpty());
    const auto row = f.backend.sql("SELECT channel, recipient, body FROM internal.outbox ORDER BY id");
    // The rows are read by position below, so the test stops here unless there is exactly one.
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.text(0, 0), "sms");
    // The number is accepted with its spaces and stored as typed; this step doesn't normalise it.
    EXPECT_EQ(row.text(0, 1), "0532 123 45 67");
    // The whole seeded wording is compared, so editing that seeded template means editing this
    // line too.
    EXPECT_EQ(row.text(0, 2), "Sayın Ayşe, Lale Apt bakım sözleşmeniz 31.12.2025 tarihine kadar yenilenmiştir.");

    const QJsonObject email = f.templates(
        f.manager, "sendTestMessage", {{"templateKey", "email_issue_complete"}, {"recipient", "test@ornek.com"}, {"testData", data}});
    ASSERT_EQ(email.value("success"), true);
    // The SMS row is still in the outbox, so the e-mail is picked by its recipient.
    EXPECT_EQ(f.value("SELECT channel || '|' || subject FROM internal.outbox WHERE recipient = 'test@ornek.com'"),
              "email|Arıza giderildi: Lale Apt");
}

TEST(MessagingSwitches, KindAndMasterSwitchesAreStoredAndRead)
{
    MessagingFirm f;
    // A new firm has no stored kind switches, and the reply lists stored ones only; it doesn't
    // fill in defaults for the other kinds.
    EXPECT_EQ(f.config(f.manager, "getAllSmsTypeConfigurations", {}).value("configurations").toObject().size(), 0);
    ASSERT_EQ(f.config(f.manager, "setSmsTypeConfiguration", {{"smsType", "sms_issue_start_enabled"}, {"enabled", false}})
                  .value("success"),
              true);
    ASSERT_EQ(f.config(f.manager, "setEmailTypeConfiguration", {{"emailType", "email_issue_start_enabled"}, {"enabled", true}})
                  .value("success"),
              true);
    // One switch was stored per channel. Comparing whole objects shows that neither list picks up
    // the other channel's switch, and that a switch stored as false is still listed.
    const QJsonObject sms = f.config(f.manager, "getAllSmsTypeConfigurations", {}).value("configurations").toObject();
    EXPECT_EQ(sms, (QJsonObject{{"sms_issue_start_enabled", false}}));
    const QJsonObject email = f.config(f.manager, "getAllEmailTypeConfigurations", {}).value("configurations").toObject();
    EXPECT_EQ(email, (QJsonObject{{"email_issue_start_enabled", true}}));

    // the e-mail master switch is kept as the flag; the SMS one as text
    EXPECT_EQ(f.config(f.manager, "setSystemConfiguration", {{"key", "email_sending_enabled"}, {"value", true}}).value("success"), true);
    EXPECT_EQ(f.value("SELECT jsonb_typeof(value) FROM public.system_configurations WHERE key = 'email_sending_enabled'"), "boolean");
    EXPECT_EQ(f.config(f.manager, "getSystemConfiguration", {{"key", "email_sending_enabled"}}).value("value"), true);

    // A configuration value may also be a whole object, and it must come back equal to what was
    // sent.
    const QJsonObject testData{{"phoneNumber", "05321234567"}, {"customerName", "Test"}};
    EXPECT_EQ(f.config(f.manager, "updateSystemConfiguration", {{"key", "sms_test_data"}, {"value", testData}, {"description", "SMS test screen test data"}})
                  .value("success"),
              true);
    EXPECT_EQ(f.config(f.manager, "getSystemConfiguration", {{"key", "sms_test_data"}}).value("value").toObject(), testData);

    // Each entry must be refused with an error text. The "unknown kind" entry uses the key of the
    // SMS master switch, so the kind action can't be used to set it, and the last entry shows that
    // the text "true" doesn't pass for a flag.
    struct Refusal {
        const char* name;
        const Session* session;
        QString action;
        QJsonObject data;
    } refusals[] = {
        {"technician kind switch", &f.tech, "setSmsTypeConfiguration", {{"smsType", "sms_issue_start_enabled"}, {"enabled", true}}},
        {"customer test data", &f.customer, "updateSystemConfiguration", {{"key", "sms_test_data"}, {"value", testData}}},
        {"unknown kind", &f.manager, "setSmsTypeConfiguration", {{"smsType", "sms_sending_enabled"}, {"enabled", true}}},
        {"no cost-update e-mail", &f.manager, "setEmailTypeConfiguration", {{"emailType", "email_issue_cost_update_enabled"}, {"enabled", true}}},
        {"enabled not a flag", &f.manager, "setSmsTypeConfiguration", {{"smsType", "sms_issue_start_enabled"}, {"enabled", "true"}}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const QJsonObject reply = f.config(*r.session, r.action, r.data);
        EXPECT_EQ(reply.value("success"), false);
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
    }
    // In LIKE an underscore matches any single character, so this pattern would also count
    // sms_sending_enabled. A result of 1 therefore means that only the switch set at the start is
    // stored; sms_test_data has another ending and isn't counted.
    EXPECT_EQ(f.value("SELECT count(*) FROM public.system_configurations WHERE key LIKE 'sms_%_enabled'"), "1");
}

// The resolution SMS follows the kind's template and both switches.
// The approval's SMS is the "Arıza Onaylama" kind: its switch and its
// template decide, not those of the repair's completion.
TEST(MessagingSwitches, ApprovalSmsHonoursItsOwnSwitchesAndTemplate)
{
    MessagingFirm f;
    // The issues below lead to this profile through their elevator and its building, whose
    // manager_id is this customer. The phone is set before the first approval.
    f.backend.sql("UPDATE public.profiles SET phone = '05320000001', name = 'Yönetici' WHERE id = $1::uuid",
                  {f.customerUser.id.toUtf8()});
    const QString building = f.value("INSERT INTO public.buildings (name, manager_id) VALUES ('Lale', $1::uuid) RETURNING id",
                                     {f.customerUser.id.toUtf8()});
    const QString elevator = f.value("INSERT INTO public.elevators (building_id, monthly_maintenance_fee, serial_number, status) "
                                     "VALUES ($1::uuid, 100, '1', 'operational') RETURNING id",
                                     {building.toUtf8()});
    // The short text makes the template recognisable in the outbox: with the building "Lale" it
    // becomes "Lale tamam", which a message built from the completion's template wouldn't match.
    f.templates(f.manager, "updateMessageTemplate",
                {{"templateKey", "sms_issue_approval"}, {"updates", QJsonObject{{"sms_content", "{{buildingName}} tamam"}}}});
    // The kind value is applied to the switch named by kindKey, and sms is the number of SMS rows
    // expected after the approval. The last case turns off the completion's switch and still
    // expects 1.
    struct Case {
        const char* name;
        QString master;
        QString kind;
        const char* kindKey;
        int sms;
    } cases[] = {{"both on", "true", "true", "sms_issue_approval_enabled", 1},
                 {"master off", "false", "true", "sms_issue_approval_enabled", 0},
                 {"kind off", "true", "false", "sms_issue_approval_enabled", 0},
                 {"the completion's kind off", "true", "false", "sms_issue_complete_enabled", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, otherwise the message of the first case would still be counted in
        // the second, which expects 0.
        f.backend.sql("DELETE FROM internal.outbox");
        f.config(f.manager, "setSystemConfiguration", {{"key", "sms_sending_enabled"}, {"value", c.master}});
        // Both kinds are switched on again before the case's own value is set. Without this the
        // approval switch turned off by the third case would stay off in the fourth, which would
        // then find 0 messages instead of 1.
        f.config(f.manager, "setSmsTypeConfiguration", {{"smsType", "sms_issue_approval_enabled"}, {"enabled", true}});
        f.config(f.manager, "setSmsTypeConfiguration", {{"smsType", "sms_issue_complete_enabled"}, {"enabled", true}});
        f.config(f.manager, "setSmsTypeConfiguration", {{"smsType", c.kindKey}, {"enabled", c.kind == "true"}});
        // Each case gets its own issue in PendingApproval, so no case depends on the state an
        // earlier approval left behind.
        const QString issue = f.value("INSERT INTO public.issues (elevator_id, title, description, status) "
                                      "VALUES ($1, 't', 'd', 'PendingApproval') RETURNING id",
                                      {elevator.toUtf8()});
        const QJsonObject reply =
            f.act(f.manager, "issue-operations", "approveIssue", {{"issueId", issue}, {"partsCost", 0}, {"laborCost", 0}});
        // The approval itself must succeed in every case; a switch that is off holds back the
        // message and not the approval.
        EXPECT_EQ(reply.value("success"), true);
        SCOPED_TRACE(QJsonDocument(reply).toJson().toStdString());
        EXPECT_EQ(f.value("SELECT count(*) FROM internal.outbox WHERE channel = 'sms'").toInt(), c.sms);
        // With no SMS expected there is no row to read a body from.
        if (c.sms) {
            EXPECT_EQ(f.value("SELECT body FROM internal.outbox WHERE channel = 'sms'"), "Lale tamam");
        }
    }
}

TEST(MessagingLists, StatisticsAndTechniciansForManagersOnly)
{
    MessagingFirm f;
    // A second customer with both notifications off. Together with the firm's own customer this
    // gives 1 enabled and 1 disabled per channel, out of five users: managers and technicians
    // aren't counted.
    f.backend.createUser("buildingManager", {}, {}, {}, {{"sms_notification", false}, {"email_notification", false}});
    const QJsonObject sms = f.act(f.manager, "customer-operations", "getSmsStatistics", {});
    EXPECT_EQ(sms.value("smsEnabledCount"), 1);
    EXPECT_EQ(sms.value("smsDisabledCount"), 1);
    const QJsonObject email = f.act(f.manager, "customer-operations", "getEmailStatistics", {});
    EXPECT_EQ(email.value("emailEnabledCount"), 1);
    EXPECT_EQ(email.value("emailDisabledCount"), 1);

    const QJsonArray techs = f.act(f.manager, "manager-operations", "getTechnicians", {}).value("technicians").toArray();
    // Stops the test before the first element is read from an empty list.
    ASSERT_EQ(techs.size(), 1);
    EXPECT_EQ(techs[0].toObject().value("id"), f.techUser.id);
    EXPECT_EQ(techs[0].toObject().value("name"), "Ali Usta");

    // Two actions by two sessions give four refusals. The explicit pairs give the list one element
    // type, which string literals of different lengths wouldn't do by themselves.
    for (const auto& [function, action] : {std::pair{"customer-operations", "getSmsStatistics"},
                                           std::pair{"customer-operations", "getEmailStatistics"}})
        for (const Session* s : {&f.tech, &f.customer}) {
            SCOPED_TRACE(std::string(action));
            EXPECT_EQ(f.act(*s, function, action, {}).value("success"), false);
        }
    // the roster: names for technicians, nothing for customers
    EXPECT_EQ(f.act(f.customer, "manager-operations", "getTechnicians", {}).value("success"), false);
}

TEST(MessagingLog, ManagersKeepOnlyTheirOwnLog)
{
    MessagingFirm f;
    // The manager's id is sent as an argument by the caller, so the procedure has to hold it
    // against the session. Here both belong to the same manager.
    const QJsonObject entry{{"p_manager_id", f.managerUser.id}, {"p_notification_type", "other"}, {"p_title", "Toplantı"},
                            {"p_message", "Saat 9"}, {"p_recipients", "all_technicians"}};
    ASSERT_EQ(f.rpc(f.manager, "log_manager_notification", entry).status, 200);
    // A copy in which insert replaces the id already there. It is accepted from the other manager
    // here and sent again below from the first one, where the session is the only difference.
    QJsonObject other = entry;
    other.insert("p_manager_id", f.otherManagerUser.id);
    ASSERT_EQ(f.rpc(f.otherManager, "log_manager_notification", other).status, 200);

    const QJsonArray mine = f.rpc(f.manager, "get_manager_notification_logs", {{"p_manager_id", f.managerUser.id}}).json().toArray();
    // Two entries are stored by now, one per manager, so a reply with both would fail here.
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].toObject().value("title"), "Toplantı");
    EXPECT_EQ(mine[0].toObject().value("recipients"), "all_technicians");

    // The technician's entries carry his own id, so they must be refused for his role and not for
    // a foreign id. The managers' entries test the opposite: the right role with another manager's
    // id.
    struct Refusal {
        const char* name;
        const Session* session;
        QString procedure;
        QJsonObject args;
    } refusals[] = {
        {"another manager's id", &f.manager, "log_manager_notification", other},
        {"technician logs", &f.tech, "log_manager_notification",
         QJsonObject{{"p_manager_id", f.techUser.id}, {"p_notification_type", "other"}, {"p_title", "x"}, {"p_message", "y"}, {"p_recipients", "all_technicians"}}},
        {"read another's log", &f.manager, "get_manager_notification_logs", {{"p_manager_id", f.otherManagerUser.id}}},
        {"technician reads", &f.tech, "get_manager_notification_logs", {{"p_manager_id", f.techUser.id}}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_GE(f.rpc(*r.session, r.procedure, r.args).status, 400);
    }
    // The two accepted entries and nothing more, so the refused calls stored no row.
    EXPECT_EQ(f.value("SELECT count(*) FROM public.manager_notification_logs"), "2");
    // the table path shows a manager his own rows only and takes no insert
    EXPECT_EQ(f.backend.request("GET", "/rest/v1/manager_notification_logs?select=id", {}, f.backend.headersFor(f.manager))
                  .json().toArray().size(),
              1);
    // The row carries the manager's own id, so a foreign owner can't be the reason for the
    // refusal.
    const Response insert = f.backend.request("POST", "/rest/v1/manager_notification_logs",
                                              QJsonDocument(QJsonObject{{"manager_id", f.managerUser.id}, {"notification_type", "other"},
                                                                        {"title", "x"}, {"recipients", "all_technicians"}})
                                                  .toJson(QJsonDocument::Compact),
                                              f.backend.headersFor(f.manager));
    EXPECT_GE(insert.status, 400);
}

} // namespace messaging_test
