/*
 * Checks that message templates, their previews with SMS metrics, and the system settings flags
 * survive reading, writing and copying. The first three types are read with fromJson, written back
 * with toJson and compared as whole objects, so a lost or renamed key fails the test. Rows with a
 * missing key or a wrong kind must end in an AppException. The settings state is changed through
 * copies, each compared with the state it came from.
 */
#include "models/message_template.h"
#include "models/system_settings_state.h"
#include "utils/app_exception.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
// A complete row with its null keys written out, because the round trip compares it with the
// output of toJson key by key. The timestamps carry milliseconds and a Z for the same reason:
// "2025-01-01T10:00:00Z" would be the same moment but a different text.
const char* const templateRowText =
    R"({"id":"t1","template_key":"maintenance_start","message_type":"sms","category":"maintenance",
        "title":"Bakım başladı","description":null,"sms_content":"Sayın {name}, bakım başladı.",
        "email_subject":null,"email_html":null,"email_text":null,
        "available_placeholders":{"name":"Müşteri adı"},"example_data":null,
        "created_at":"2025-01-01T10:00:00.000Z","updated_at":"2025-01-02T10:00:00.000Z",
        "created_by":"u1","updated_by":null})";

QJsonObject templateRow()
{
    return QJsonDocument::fromJson(QByteArray(templateRowText)).object();
}
} // namespace

TEST(MessageTemplate, RowRoundTripAndEquality)
{
    const MessageTemplate t = MessageTemplate::fromJson(templateRow());
    EXPECT_EQ(t.exampleData, std::nullopt);
    EXPECT_EQ(t.smsContent, "Sayın {name}, bakım başladı.");
    EXPECT_EQ(t.toJson(), templateRow());
    // An absent value is written as an explicit null. The isNull check would fail for a key left
    // out, since that reads as undefined.
    EXPECT_TRUE(t.toJson().value("example_data").isNull());
    EXPECT_TRUE(t.toString().startsWith("MessageTemplate(id: t1, templateKey: maintenance_start, "));

    const MessageTemplate twin = MessageTemplate::fromJson(templateRow());
    EXPECT_EQ(t, twin);
    // Equal templates must hash alike, or they could not be found again in a QSet or QHash.
    EXPECT_EQ(qHash(t), qHash(twin));

    // Just a text inside the nested placeholder map differs, so equality has to look into the map
    // and not stop at the plain fields.
    QJsonObject changed = templateRow();
    changed["available_placeholders"] = QJsonObject{{"name", "Ad"}};
    EXPECT_NE(MessageTemplate::fromJson(changed), t);
}

TEST(MessageTemplate, RequiredKeysAndKinds)
{
    // Each case spoils one key of a good row, so the throw can be traced to that key. Undefined
    // stands for a missing key and a default QJsonValue for an explicit null. The nullable keys
    // sms_content and example_data may be null, yet they still fail on a wrong kind.
    struct Case { const char* key; QJsonValue value; };
    const Case cases[] = {
        {"id", QJsonValue(QJsonValue::Undefined)},
        {"template_key", 5},
        {"message_type", QJsonValue()},
        {"category", QJsonValue(QJsonValue::Undefined)},
        {"title", true},
        {"available_placeholders", QJsonValue(QJsonValue::Undefined)},
        {"available_placeholders", QJsonArray()},
        {"created_at", "dün"},
        {"updated_at", QJsonValue(QJsonValue::Undefined)},
        {"sms_content", 3},
        {"example_data", "x"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage of the previous one out.
        QJsonObject row = templateRow();
        if (c.value.isUndefined())
            row.remove(c.key);
        else
            row[c.key] = c.value;
        EXPECT_THROW(MessageTemplate::fromJson(row), AppException) << c.key;
    }
}

TEST(SmsMetrics, NumbersAreTruncatedOtherKindsFail)
{
    // JSON has a single number kind, so counts may arrive as 160.0 or 70.9. The fraction is cut,
    // not rounded: 70.9 becomes 70, and 70 is also what toJson writes back.
    const auto m = SmsMetrics::fromJson(QJsonObject{{"characterCount", 160.0}, {"hasTurkishChars", true},
                                                    {"singleSmsLimit", 70.9}, {"messageCount", 3},
                                                    {"estimatedCost", "0.45 ₺"}});
    EXPECT_EQ(m.characterCount, 160);
    EXPECT_EQ(m.singleSmsLimit, 70);
    EXPECT_EQ(m.toJson().value("singleSmsLimit"), QJsonValue(70));
    EXPECT_EQ(SmsMetrics::fromJson(m.toJson()), m);

    // The written form serves as the good base, which the round trip above has just shown to be
    // readable.
    const QJsonObject good = m.toJson();
    struct Case { const char* key; QJsonValue value; };
    // No kind is converted to another: the text "160" is not a count, the text "true" is not a
    // flag, and the cost has to be text, so the number 0.45 fails.
    for (const Case& c : {Case{"characterCount", "160"}, Case{"hasTurkishChars", "true"},
                          Case{"estimatedCost", 0.45}, Case{"messageCount", QJsonValue()}}) {
        QJsonObject bad = good;
        bad[c.key] = c.value;
        EXPECT_THROW(SmsMetrics::fromJson(bad), AppException) << c.key;
    }
}

TEST(MessageTemplatePreview, OptionalMetrics)
{
    const auto email = MessageTemplatePreview::fromJson(
        QJsonObject{{"content", "<p>Merhaba</p>"}, {"subject", "Bakım"}, {"messageType", "email"}, {"usedData", QJsonObject()}});
    // An email preview has no metrics. The key may be missing on reading, but it is written as
    // null.
    EXPECT_EQ(email.smsMetrics, std::nullopt);
    EXPECT_TRUE(email.toJson().value("smsMetrics").isNull());

    const QJsonObject smsMap{{"content", "Merhaba"}, {"messageType", "sms"}, {"usedData", QJsonObject{{"name", "Ali"}}},
                             {"smsMetrics", QJsonObject{{"characterCount", 7}, {"hasTurkishChars", false},
                                                        {"singleSmsLimit", 160}, {"messageCount", 1},
                                                        {"estimatedCost", "0.15"}}}};
    const auto sms = MessageTemplatePreview::fromJson(smsMap);
    // ASSERT ends the test here, since the next line reads through the optional.
    ASSERT_TRUE(sms.smsMetrics.has_value());
    EXPECT_EQ(sms.smsMetrics->singleSmsLimit, 160);
    // The input has no subject, but toJson writes the key with null, so the expected map needs it
    // added before the two can be equal.
    QJsonObject expected = smsMap;
    expected["subject"] = QJsonValue();
    EXPECT_EQ(sms.toJson(), expected);
    EXPECT_EQ(MessageTemplatePreview::fromJson(sms.toJson()), sms);
    EXPECT_EQ(qHash(MessageTemplatePreview::fromJson(smsMap)), qHash(sms));
    EXPECT_TRUE(sms.toString().startsWith("MessageTemplatePreview(content: Merhaba, subject: null, messageType: sms, "
                                          "smsMetrics: SmsMetrics(characterCount: 7"));

    // The subject and metrics may be left out, but usedData may not, even when there is nothing to
    // put in it.
    EXPECT_THROW(MessageTemplatePreview::fromJson(QJsonObject{{"content", "x"}, {"messageType", "sms"}}), AppException);
}

TEST(SystemSettingsState, DefaultsCopiesAndConfigurations)
{
    const SystemSettingsState initial;
    EXPECT_FALSE(initial.smsSendingEnabled);
    EXPECT_FALSE(initial.emailSendingEnabled);
    EXPECT_TRUE(initial.smsIssueCostUpdateEnabled);
    EXPECT_EQ(SystemSettingsState::configurationKeys().size(), 25);
    // The two master switches for sending start off and the other flags start on. The expected
    // value comes from the ending of the key, so a new flag that starts off under another ending
    // would need a change here.
    for (const QString& key : SystemSettingsState::configurationKeys())
        EXPECT_EQ(*initial.flag(key), !key.endsWith("_sending_enabled")) << key.toStdString();

    const auto on = initial.copyWith({.smsSendingEnabled = true});
    EXPECT_TRUE(on.smsSendingEnabled);
    // False is a given value and not the same as leaving the field out: it switches the flag back
    // and restores the initial state.
    EXPECT_EQ(on.copyWith({.smsSendingEnabled = false}), initial);
    EXPECT_EQ(initial.withFlag("email_contract_renewal_enabled", false).emailContractRenewalEnabled, false);

    // The map mixes flags, texts and a number because all three are accepted. The text "false"
    // must switch a kind off, although it is not an empty text. The sending key is put in to show
    // that it is ignored, which is why the test starts from a state where sending is on.
    const QJsonObject configurations{{"sms_issue_start_enabled", "false"},
                                     {"sms_issue_complete_enabled", false},
                                     {"sms_issue_approval_enabled", "true"},
                                     {"sms_contract_renewal_enabled", 1},
                                     {"sms_sending_enabled", false}};
    const auto sms = on.withTypeConfigurations(SystemSettingsState::Channel::Sms, configurations);
    EXPECT_FALSE(sms.smsIssueStartEnabled);
    EXPECT_FALSE(sms.smsIssueCompleteEnabled);
    EXPECT_TRUE(sms.smsIssueApprovalEnabled);
    EXPECT_TRUE(sms.smsContractRenewalEnabled) << "a number but 0 is on, as the flag true and the text \"true\"";
    EXPECT_TRUE(sms.smsNewCustomerContractEnabled) << "a kind missing from the map stays on";
    EXPECT_TRUE(sms.smsSendingEnabled) << "the master switch is not a kind";
    // Setting these flags back must give the starting state again, which proves that no other
    // field was touched.
    EXPECT_EQ(sms.copyWith({.smsIssueStartEnabled = true, .smsIssueCompleteEnabled = true,
                            .smsContractRenewalEnabled = true}),
              on);

    // Both channels' keys are in the map, but just those of the chosen channel may take effect.
    const auto email = initial.withTypeConfigurations(SystemSettingsState::Channel::Email,
                                                      QJsonObject{{"email_issue_start_enabled", "false"},
                                                                  {"sms_issue_start_enabled", "false"}});
    EXPECT_FALSE(email.emailIssueStartEnabled);
    EXPECT_TRUE(email.smsIssueStartEnabled) << "the other channel keeps its flags";
}
