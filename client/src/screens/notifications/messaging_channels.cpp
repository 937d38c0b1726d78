#include "screens/notifications/messaging_operations_screen.h"

// The texts and backend names of the two outbound channels.
namespace {

QList<MessagingKind> messagingKinds(const QString& prefix, bool withCostUpdate)
{
    struct Row {
        const char* key;
        const char* desktopLabel;
        const char* mobileLabel;
        const char* desktop;
        const char* mobile;
    };
    static const Row rows[] = {
        {"periodic_maintenance_start", "Periyodik Bakım Başlangıç", nullptr, "Periyodik bakım başlatıldığında gönderilir",
         "Periyodik bakım başlatıldığında"},
        {"periodic_maintenance_complete", "Periyodik Bakım Tamamlama", nullptr,
         "Periyodik bakım tamamlandığında gönderilir", "Periyodik bakım tamamlandığında"},
        {"single_maintenance_start", "Tek Bakım Başlangıç", nullptr, "Tek bakım başlatıldığında gönderilir",
         "Tek bakım başlatıldığında"},
        {"single_maintenance_complete", "Tek Bakım Tamamlama", nullptr, "Tek bakım tamamlandığında gönderilir",
         "Tek bakım tamamlandığında"},
        {"issue_start", "Arıza Başlangıç", nullptr, "Arıza giderme başlatıldığında gönderilir", "Arıza giderme başlatıldığında"},
        {"issue_complete", "Arıza Tamamlama", nullptr, "Arıza giderme tamamlandığında gönderilir",
         "Arıza giderme tamamlandığında"},
        {"issue_approval", "Arıza Onaylama", nullptr, "Manager arızayı onayladığında maliyet bilgisi ile gönderilir",
         "Arıza maliyet onayında"},
        {"issue_cost_update", "Arıza Ücreti Güncellendi", nullptr, "Arıza maliyeti güncellendiğinde gönderilir",
         "Arıza maliyeti güncellendiğinde"},
        {"new_customer_contract", "Yeni Müşteri Sözleşmesi", nullptr, "Yeni müşteri sözleşmesi oluşturulduğunda gönderilir",
         "Yeni müşteri sözleşmesi oluşturulduğunda"},
        {"existing_customer_new_building", "Mevcut Müşteri Yeni Bina", nullptr,
         "Mevcut müşteriye yeni bina eklendiğinde gönderilir", "Mevcut müşteriye yeni bina eklendiğinde"},
        {"existing_customer_new_elevator", "Sözleşme Dışı Asansör", "Sözleşme Dış Asansör",
         "Sözleşme dışı asansör eklendiğinde gönderilir", "Sözleşme dışı asansör eklendiğinde"},
        {"contract_renewal", "Sözleşme Yenileme", nullptr, "Sözleşme yenilendiğinde gönderilir", "Sözleşme yenilendiğinde"},
    };
    QList<MessagingKind> kinds;
    for (const Row& r : rows) {
        const QString key = QString::fromLatin1(r.key);
        if (!withCostUpdate && key == QLatin1String("issue_cost_update"))
            continue;
        const QString desktopLabel = QString::fromUtf8(r.desktopLabel);
        // the e-mail panel names the outside-contract kind alike in both forms
        const QString mobileLabel = r.mobileLabel && withCostUpdate ? QString::fromUtf8(r.mobileLabel) : desktopLabel;
        kinds.append({prefix + key, desktopLabel, mobileLabel, QString::fromUtf8(r.desktop), QString::fromUtf8(r.mobile)});
    }
    return kinds;
}

} // namespace

MessagingChannel MessagingChannel::sms()
{
    MessagingChannel c;
    c.channel = SystemSettingsState::Channel::Sms;
    c.name = QStringLiteral("SMS");
    c.masterKey = QStringLiteral("sms_sending_enabled");
    c.pageTitle = QStringLiteral("SMS İşlemleri");
    c.icon = QStringLiteral("sms");
    c.kinds = messagingKinds(QStringLiteral("sms_"), true);
    c.statisticsAction = QStringLiteral("getSmsStatistics");
    c.enabledMember = QStringLiteral("smsEnabledCount");
    c.disabledMember = QStringLiteral("smsDisabledCount");
    c.desktopStatisticsTitle = QStringLiteral("SMS Gönderim İstatistikleri");
    c.mobileStatisticsTitle = QStringLiteral("SMS İstatistikleri");
    c.desktopOnTile = QStringLiteral("SMS Aktif Müşteriler");
    c.desktopOffTile = QStringLiteral("SMS Kapalı Müşteriler");
    c.desktopOnCaption = QStringLiteral("SMS bildirimleri açık");
    c.desktopOffCaption = QStringLiteral("SMS bildirimleri kapalı");
    c.mobileOnTile = QStringLiteral("SMS Aktif");
    c.mobileOffTile = QStringLiteral("SMS Kapalı");
    c.scenariosHeading = QStringLiteral("SMS Gönderim Senaryoları");
    c.desktopReasonsHeading = QStringLiteral("SMS gönderilmeme durumları:");
    c.mobileReasonsHeading = QStringLiteral("SMS Gönderilmeme Durumları:");
    c.desktopReasons = {QStringLiteral("• Ana SMS ayarı kapalı ise"), QStringLiteral("• İlgili SMS türü kapalı ise"),
                        QStringLiteral("• Müşterinin SMS bildirimi kapalı ise"),
                        QStringLiteral("• Müşterinin telefon numarası kayıtlı değilse"),
                        QStringLiteral("• Telefon numarası geçerli formatta değilse")};
    c.mobileReasons = {QStringLiteral("• Ana SMS ayarı kapalı ise"), QStringLiteral("• İlgili SMS türü kapalı ise"),
                       QStringLiteral("• Müşterinin SMS bildirimi kapalı ise"),
                       QStringLiteral("• Telefon numarası kayıtlı değilse")};
    c.settingsTitle = QStringLiteral("SMS Ayarları");
    c.masterLabel = QStringLiteral("SMS Gönderimi");
    c.desktopOn = QStringLiteral("SMS gönderimi etkinleştirildi");
    c.desktopOff = QStringLiteral("SMS gönderimi devre dışı");
    c.mobileOn = QStringLiteral("SMS gönderimi aktif");
    c.mobileOff = QStringLiteral("SMS gönderimi kapalı");
    c.note = QStringLiteral("SMS gönderimi kapatıldığında, sistemdeki hiçbir SMS gönderilmeyecektir. Bu ayar, sözleşme "
                            "oluşturma gibi işlemlerde müşterilere bilgi SMS'i gönderilmesini etkiler.");
    c.typeListAction = QStringLiteral("getAllSmsTypeConfigurations");
    c.typeSetAction = QStringLiteral("setSmsTypeConfiguration");
    c.typeMember = QStringLiteral("smsType");
    c.typeUpdated = QStringLiteral("SMS türü ayarı güncellendi");
    c.typeFailed = QStringLiteral("SMS türü ayarı güncellenemedi: ");
    c.typeFailedThrown = QStringLiteral("SMS türü ayarı güncellenirken hata oluştu: ");
    c.loadFailed = QStringLiteral("SMS ayarları yüklenirken hata oluştu: ");
    c.desktopTestTitle = QStringLiteral("SMS Test Aracı");
    c.recipientMember = QStringLiteral("phoneNumber");
    c.recipientDesktopLabel = QStringLiteral("Telefon Numarası");
    c.recipientMobileLabel = QStringLiteral("Telefon");
    c.recipientIcon = QStringLiteral("phone");
    c.recipientPlaceholder = QStringLiteral("05XXXXXXXXX");
    c.testDataKey = QStringLiteral("sms_test_data");
    c.testDataDescription = QStringLiteral("SMS test screen test data");
    c.apiHeading = QStringLiteral("SMS API Bilgileri");
    c.desktopWarning = QStringLiteral("UYARI: Test butonlarına tıklandığında gerçek SMS API'si kullanılır ve ücret tahakkuk eder.");
    c.mobileWarning = QStringLiteral("Test butonları gerçek SMS gönderir");
    c.providerRows = {{QStringLiteral("API Sağlayıcı:"), QStringLiteral("TopluSms (api.toplusms.example)")},
                      {QStringLiteral("API Endpoint:"), QStringLiteral("https://api.toplusms.example/v1/sms/send-json")},
                      {QStringLiteral("Method:"), QStringLiteral("JSON POST")},
                      {QStringLiteral("Başlık (Sender):"), QStringLiteral("QORIN Asansör")},
                      {QStringLiteral("İYS Durumu:"), QStringLiteral("BIREYSEL (Aktif)")}};
    c.invalidRecipient = QStringLiteral("Lütfen geçerli bir test telefon numarası girin");
    c.confirmTitle = QStringLiteral("Test SMS Gönder");
    c.confirmText = QStringLiteral("%1 numarasına test SMS'i gönderilecek. Onaylıyor musunuz?");
    c.testSent = QStringLiteral("Test SMS'i başarıyla gönderildi!");
    c.testFailed = QStringLiteral("SMS gönderilemedi");
    c.logMasterThrown = QStringLiteral("Error updating SMS sending enabled");
    c.logTypeThrown = QStringLiteral("Error updating SMS type configuration");
    c.logTestThrown = QStringLiteral("Error sending test SMS");
    c.logLoadFailed = QStringLiteral("Error loading SMS settings");
    c.logTypesDefault = QStringLiteral("Could not load SMS type configurations, using defaults: ");
    c.logStatistics = QStringLiteral("Could not load SMS statistics: ");
    return c;
}

MessagingChannel MessagingChannel::email()
{
    MessagingChannel c;
    c.channel = SystemSettingsState::Channel::Email;
    c.name = QStringLiteral("E-posta");
    c.masterKey = QStringLiteral("email_sending_enabled");
    c.pageTitle = QStringLiteral("E-Posta İşlemleri");
    c.icon = QStringLiteral("email");
    c.kinds = messagingKinds(QStringLiteral("email_"), false);
    c.statisticsAction = QStringLiteral("getEmailStatistics");
    c.enabledMember = QStringLiteral("emailEnabledCount");
    c.disabledMember = QStringLiteral("emailDisabledCount");
    c.desktopStatisticsTitle = QStringLiteral("E-posta Gönderim İstatistikleri");
    c.mobileStatisticsTitle = QStringLiteral("E-posta İstatistikleri");
    c.desktopOnTile = QStringLiteral("E-posta Aktif Müşteriler");
    c.desktopOffTile = QStringLiteral("E-posta Kapalı Müşteriler");
    c.desktopOnCaption = QStringLiteral("E-posta bildirimleri açık");
    c.desktopOffCaption = QStringLiteral("E-posta bildirimleri kapalı");
    c.mobileOnTile = QStringLiteral("E-posta Aktif");
    c.mobileOffTile = QStringLiteral("E-posta Kapalı");
    c.scenariosHeading = QStringLiteral("E-posta Gönderim Senaryoları");
    c.desktopReasonsHeading = QStringLiteral("E-posta gönderilmeme durumları:");
    c.mobileReasonsHeading = QStringLiteral("E-posta Gönderilmeme Durumları:");
    c.desktopReasons = {QStringLiteral("• Ana E-posta ayarı kapalı ise"), QStringLiteral("• İlgili E-posta türü kapalı ise"),
                        QStringLiteral("• Müşterinin E-posta bildirimi kapalı ise"),
                        QStringLiteral("• Müşterinin e-posta adresi kayıtlı değilse"),
                        QStringLiteral("• E-posta adresi geçerli formatta değilse")};
    c.mobileReasons = {QStringLiteral("• Ana E-posta ayarı kapalı ise"), QStringLiteral("• İlgili E-posta türü kapalı ise"),
                       QStringLiteral("• Müşterinin E-posta bildirimi kapalı ise"),
                       QStringLiteral("• E-posta adresi kayıtlı değilse")};
    c.settingsTitle = QStringLiteral("E-posta Ayarları");
    c.masterLabel = QStringLiteral("E-posta Gönderimi");
    c.desktopOn = QStringLiteral("E-posta gönderimi etkinleştirildi");
    c.desktopOff = QStringLiteral("E-posta gönderimi devre dışı");
    c.mobileOn = QStringLiteral("E-posta gönderimi aktif");
    c.mobileOff = QStringLiteral("E-posta gönderimi kapalı");
    c.note = QStringLiteral("E-posta gönderimi kapatıldığında, sistemdeki hiçbir e-posta gönderilmeyecektir. Ayrıca, "
                            "müşterilerin profil ayarlarında \"E-posta Bildirimleri\" seçeneği kapalıysa, o müşterilere "
                            "e-posta gönderilmez.");
    c.typeListAction = QStringLiteral("getAllEmailTypeConfigurations");
    c.typeSetAction = QStringLiteral("setEmailTypeConfiguration");
    c.typeMember = QStringLiteral("emailType");
    c.typeUpdated = QStringLiteral("E-posta türü ayarı güncellendi");
    c.typeFailed = QStringLiteral("E-posta türü ayarı güncellenemedi: ");
    c.typeFailedThrown = QStringLiteral("E-posta türü ayarı güncellenirken hata oluştu: ");
    c.loadFailed = QStringLiteral("E-posta ayarları yüklenirken hata oluştu: ");
    c.desktopTestTitle = QStringLiteral("E-posta Test Aracı");
    c.recipientMember = QStringLiteral("email");
    c.recipientDesktopLabel = QStringLiteral("E-posta Adresi");
    c.recipientMobileLabel = QStringLiteral("E-posta");
    c.recipientIcon = QStringLiteral("email");
    c.recipientPlaceholder = QStringLiteral("test@example.com");
    c.testDataKey = QStringLiteral("email_test_data");
    c.testDataDescription = QStringLiteral("Email test screen test data");
    c.apiHeading = QStringLiteral("E-posta API Bilgileri");
    c.desktopWarning = QStringLiteral("UYARI: Test butonlarına tıklandığında gerçek E-posta API'si kullanılır.");
    c.mobileWarning = QStringLiteral("Test butonları gerçek E-posta gönderir");
    c.providerRows = {{QStringLiteral("API Sağlayıcı:"), QStringLiteral("Resend (api.resend.example)")},
                      {QStringLiteral("API Endpoint:"), QStringLiteral("https://api.resend.example/emails")},
                      {QStringLiteral("Method:"), QStringLiteral("JSON POST")},
                      {QStringLiteral("Gönderen:"), QStringLiteral("QORIN Asansör <bildirim@qorinasansor.example>")},
                      {QStringLiteral("Format:"), QStringLiteral("HTML + Text")}};
    c.invalidRecipient = QStringLiteral("Lütfen geçerli bir test e-posta adresi girin");
    c.confirmTitle = QStringLiteral("Test E-posta Gönder");
    c.confirmText = QStringLiteral("%1 adresine test e-postası gönderilecek. Onaylıyor musunuz?");
    c.testSent = QStringLiteral("Test e-postası başarıyla gönderildi!");
    c.testFailed = QStringLiteral("E-posta gönderilemedi");
    c.logMasterThrown = QStringLiteral("Error updating Email sending enabled");
    c.logTypeThrown = QStringLiteral("Error updating Email type configuration");
    c.logTestThrown = QStringLiteral("Error sending test Email");
    c.logLoadFailed = QStringLiteral("Error loading email settings");
    c.logTypesDefault = QStringLiteral("Could not load Email type configurations, using defaults: ");
    c.logStatistics = QStringLiteral("Could not load Email statistics: ");
    return c;
}
