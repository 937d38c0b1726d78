/*
 * Checks the system settings and the firm's contact details against the backend that AssetBackend
 * provides, reading and writing as users of different roles. For settings, a single value may fall
 * back to the table when the function gives no answer, while the whole setting may not. For the
 * contact, either the stored row is usable and taken as it is, or the defaults replace all of it.
 * The tests change the stored rows directly by SQL and then read through the services.
 */
#include "asset_backend.h"

#include "services/contact_service.h"
#include "services/supabase/supabase_system_configuration_service.h"
#include "support/wait_for.h"
#include "utils/app_exception.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    // Writes the row or overwrites it, so a test can set the same key again and again. jsonValue
    // has to be JSON text: R"("750")" stores a text and "1000" stores a number.
    void setStored(const QString& key, const QByteArray& jsonValue)
    {
        b.server.sql("INSERT INTO public.system_configurations (key, value) VALUES ($1, $2::jsonb) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     {key.toUtf8(), jsonValue});
    }

    AssetBackend b;
    SupabaseSystemConfigurationService settings{b.client, b.functions};
};

} // namespace

TEST_F(ConfigurationTest, SmsSwitchReadsOnlyTrueAsOn)
{
    b.signIn("technician");
    EXPECT_FALSE(test::waitFor(settings.isSmsSendingEnabled())); // no row
    // the text "true" in any case, the flag true (as the backend stores it) or a number but 0
    const struct {
        QByteArray stored;
        bool enabled;
    } cases[] = {{R"("TRUE")", true}, {R"("true")", true}, {R"("yes")", false}, {R"("1")", false},
                 {"true", true},      {"false", false},    {"1", true},         {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        setStored("sms_sending_enabled", c.stored);
        EXPECT_EQ(test::waitFor(settings.isSmsSendingEnabled()), c.enabled);
    }
}

TEST_F(ConfigurationTest, ValueFromTheFunctionElseTheTable)
{
    b.signIn("technician");
    setStored("qr_location_max_distance_meters", R"("750")");
    EXPECT_EQ(test::waitFor(settings.getConfigurationValue("qr_location_max_distance_meters")), QString("750"));
    // The function answered, so the table was not needed.
    EXPECT_EQ(b.tableReads("system_configurations"), 0);

    // a refusal, with 200 or 400, is final: its words, and no table read
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        b.failAction("system-configuration-operations", "getSystemConfiguration", "Bakımda", status);
        EXPECT_EQ(failureMessage(settings.getConfigurationValue("qr_location_max_distance_meters")), "Bakımda");
        EXPECT_EQ(b.tableReads("system_configurations"), 0);
    }
    // no answer: the table answers
    b.failAction("system-configuration-operations", "getSystemConfiguration", "Bakımda", 503);
    EXPECT_EQ(test::waitFor(settings.getConfigurationValue("qr_location_max_distance_meters")), QString("750"));
    // The fallback finds no row for this key, which gives an empty result and not a failure.
    EXPECT_FALSE(test::waitFor(settings.getConfigurationValue("no_such_setting")));
    // One table read for each of the two calls above, the one that found nothing included.
    EXPECT_EQ(b.tableReads("system_configurations"), 2);

    // a success without the configuration: none, and no table read
    b.server.faults().clearAll();
    b.answerAction("system-configuration-operations", "getSystemConfiguration", {{"success", true}});
    b.server.clearRequests();
    // The value is still stored, so the empty result shows that the function's success was
    // believed and not checked against the table.
    EXPECT_FALSE(test::waitFor(settings.getConfigurationValue("qr_location_max_distance_meters")));
    EXPECT_EQ(b.tableReads("system_configurations"), 0);

    // a stored number is read as its text on either path
    b.restoreFunction("system-configuration-operations");
    setStored("qr_location_max_distance_meters", "1000");
    EXPECT_EQ(test::waitFor(settings.getConfigurationValue("qr_location_max_distance_meters")), QString("1000"));
    const std::optional<QJsonObject> raw =
        test::waitFor(settings.getSystemConfiguration("qr_location_max_distance_meters"));
    ASSERT_TRUE(raw);
    // The whole setting keeps the number as a number; turning it into text is done by
    // getConfigurationValue.
    EXPECT_EQ(raw->value("value"), 1000);
    EXPECT_EQ(raw->value("configuration").toObject().value("key"), "qr_location_max_distance_meters");
}

TEST_F(ConfigurationTest, WholeSettingAsTheFunctionGivesIt)
{
    b.signIn("technician");
    // An absent configuration is filled in as null, so a result has both keys. An error in the
    // reply outweighs success true and gives no result.
    struct {
        const char* name;
        QJsonObject reply;
        std::optional<QJsonObject> result;
    } const cases[] = {
        {"value without configuration",
         {{"success", true}, {"value", 500}},
         QJsonObject{{"configuration", QJsonValue()}, {"value", 500}}},
        {"refused", {{"success", false}}, std::nullopt},
        {"error", {{"success", true}, {"error", "Bakımda"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.answerAction("system-configuration-operations", "getSystemConfiguration", c.reply);
        EXPECT_EQ(test::waitFor(settings.getSystemConfiguration("qr_location_max_distance_meters")), c.result);
    }
    b.failAction("system-configuration-operations", "getSystemConfiguration");
    // Without an answer this read gives up with an empty result, where getConfigurationValue would
    // have gone on to the table.
    EXPECT_FALSE(test::waitFor(settings.getSystemConfiguration("qr_location_max_distance_meters")));
    EXPECT_EQ(b.tableReads("system_configurations"), 0);
}

TEST_F(ConfigurationTest, WritingTheSmsSwitch)
{
    b.signIn("manager");
    EXPECT_TRUE(test::waitFor(settings.setSmsSendingEnabled(false)));
    const QList<QJsonObject> sent = b.server.functionCalls("system-configuration-operations", "setSystemConfiguration");
    ASSERT_EQ(sent.size(), 1);
    // Comparing the whole object fixes the payload to these three keys. The switch goes out as the
    // text "false", not as a flag, and the description is empty but present.
    EXPECT_EQ(sent[0].value("data").toObject(),
              (QJsonObject{{"key", "sms_sending_enabled"}, {"value", "false"}, {"description", ""}}));
    EXPECT_EQ(b.sqlJson("SELECT value FROM public.system_configurations WHERE key = 'sms_sending_enabled'"), "false");
    EXPECT_TRUE(test::waitFor(settings.setSmsSendingEnabled(true)));
    EXPECT_TRUE(test::waitFor(settings.isSmsSendingEnabled()));

    b.failAction("system-configuration-operations", "setSystemConfiguration", "Yetki yok", 200);
    // The same refusal shows in two ways: the switch method swallows it and returns false, while
    // setConfigurationValue below fails with the words.
    EXPECT_FALSE(test::waitFor(settings.setSmsSendingEnabled(false)));
    EXPECT_EQ(failureMessage(settings.setConfigurationValue("sms_sending_enabled", "false")),
              "Failed to set configuration: Exception: Yetki yok");
    b.server.faults().clearAll();
    // A refusal that gives no reason can't be quoted, so the text names an invalid response
    // instead.
    b.answerAction("system-configuration-operations", "setSystemConfiguration", {{"success", false}});
    EXPECT_EQ(failureMessage(settings.setConfigurationValue("sms_sending_enabled", "false")),
              "Failed to set configuration: Exception: Invalid response from Edge Function");
    // The value is still the true written above; none of the refused calls got through.
    EXPECT_TRUE(test::waitFor(settings.isSmsSendingEnabled())); // unchanged
}

TEST_F(ConfigurationTest, OnlyManagersChangeSettings)
{
    b.signIn("technician");
    // No fault is set here: the refusal comes from the backend itself because of the role.
    EXPECT_FALSE(test::waitFor(settings.setSmsSendingEnabled(true)));
    // No row existed before, so the null shows that the attempt did not create one.
    EXPECT_TRUE(b.sqlJson("SELECT value FROM public.system_configurations WHERE key = 'sms_sending_enabled'").isNull());
}

namespace {

class ContactTest : public ::testing::Test {
protected:
    AssetBackend b;
    // The defaults passed in cover the phone and the email. The default address and hours expected
    // below are not given here and come from the service.
    ContactService contact{b.client, b.functions, ContactDefaults{"0216 555 00 00", "destek@firma.test"}};
};

} // namespace

TEST_F(ContactTest, StoredRowOrTheDefaultsAsAWhole)
{
    b.signIn("buildingManager");
    // the firm's row as set up holds empty texts
    EXPECT_EQ(test::waitFor(contact.getContactInfo()).phone, "");

    // The columns refuse nulls as set up, and the cases below need to store some.
    b.server.sql("ALTER TABLE public.company_contact ALTER COLUMN working_hours DROP NOT NULL, "
                 "ALTER COLUMN bank_accounts DROP NOT NULL");
    // The doubled backslash leaves \n for the SQL string, where the E prefix turns it into a line
    // break; the address check below expects that break.
    b.server.sql("UPDATE public.company_contact SET phone = '0212 444 00 00', email = 'bilgi@firma.test', "
                 "address = E'Kadıköy\\nİstanbul', working_hours = '09:00 - 17:00', "
                 "bank_accounts = '[{\"bank_name\": \"Ziraat\"}]'");
    ContactInfo info = test::waitFor(contact.getContactInfo());
    EXPECT_EQ(info.phone, "0212 444 00 00");
    EXPECT_EQ(info.address, "Kadıköy\nİstanbul");
    ASSERT_EQ(info.bankAccounts.size(), 1);
    EXPECT_EQ(info.bankAccounts[0].bankName, "Ziraat");
    // An account without an iban stays in the list with an empty text in its place.
    EXPECT_EQ(info.bankAccounts[0].iban, "");

    // Null accounts just mean an empty list and the rest of the row is kept, unlike null working
    // hours, which make the whole row unusable.
    b.server.sql("UPDATE public.company_contact SET bank_accounts = NULL");
    info = test::waitFor(contact.getContactInfo());
    EXPECT_EQ(info.email, "bilgi@firma.test");
    EXPECT_TRUE(info.bankAccounts.isEmpty());

    // The statements run one after another on the same row, so their order matters. The second
    // sets working_hours back to an empty text, which leaves the bad account as the sole reason
    // for the defaults.
    const struct {
        const char* name;
        QByteArray sql;
    } broken[] = {
        {"working hours null", "UPDATE public.company_contact SET working_hours = NULL"},
        {"an account that is not a map", "UPDATE public.company_contact SET working_hours = '', bank_accounts = '[1]'"},
        {"no row", "DELETE FROM public.company_contact"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        b.server.sql(c.sql);
        info = test::waitFor(contact.getContactInfo());
        // In the first two cases the row still holds a phone of its own. Seeing the default here
        // proves that the stored values and the defaults are not mixed.
        EXPECT_EQ(info.phone, "0216 555 00 00");
        EXPECT_EQ(info.email, "destek@firma.test");
        EXPECT_EQ(info.address, "İstanbul, Türkiye\nMerkez Ofis");
        EXPECT_EQ(info.workingHours, "Pazartesi - Cumartesi\n09:00 - 18:00");
        EXPECT_TRUE(info.bankAccounts.isEmpty());
    }
}

TEST_F(ContactTest, UpdateThroughTheFunction)
{
    b.signIn("manager");
    ContactInfo info;
    info.phone = "0212 444 00 00";
    info.email = "bilgi@firma.test";
    info.address = "Kadıköy";
    info.workingHours = "Hafta içi";
    test::waitFor(contact.updateContactInfo(info));
    const QList<QJsonObject> sent = b.server.functionCalls("system-configuration-operations", "updateContactInfo");
    ASSERT_EQ(sent.size(), 1);
    // No accounts are sent as an empty array. A missing key would read as Undefined and fail this
    // comparison.
    EXPECT_EQ(sent[0].value("data").toObject().value("bank_accounts"), QJsonArray());
    EXPECT_EQ(test::waitFor(contact.getContactInfo()).workingHours, "Hafta içi");

    info.bankAccounts = {BankAccount{"Ziraat", "TR00 0001"}};
    test::waitFor(contact.updateContactInfo(info));
    ASSERT_EQ(test::waitFor(contact.getContactInfo()).bankAccounts.size(), 1);

    b.answerAction("system-configuration-operations", "updateContactInfo", {{"success", false}});
    // The reply gives no reason, so just the start of the text is fixed.
    const QString refused = failureMessage(contact.updateContactInfo(info));
    EXPECT_TRUE(refused.startsWith("Failed to update contact info: ")) << refused.toStdString();
    b.answerAction("system-configuration-operations", "updateContactInfo", {{"success", false}, {"error", "Geçersiz"}});
    // The words are wrapped twice: the inner exception already carries the prefix, and the outer
    // failure puts it in front again.
    EXPECT_EQ(failureMessage(contact.updateContactInfo(info)),
              "Failed to update contact info: Exception: Failed to update contact info: Geçersiz");
}

TEST_F(ContactTest, OnlyManagersChangeTheContact)
{
    b.signIn("technician");
    ContactInfo info;
    info.phone = "1";
    EXPECT_THROW(test::waitFor(contact.updateContactInfo(info)), AppException);
    // The contact row starts with an empty phone, so an empty text here shows that "1" was not
    // written.
    EXPECT_EQ(b.sqlJson("SELECT to_jsonb(phone) FROM public.company_contact"), "");
}
