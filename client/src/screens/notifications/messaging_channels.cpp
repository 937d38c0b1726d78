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

// Texts that say the same of either channel are built from its name; the
// rest stand side by side, the SMS panel's first.
MessagingChannel channelOf(SystemSettingsState::Channel channel)
{
    const bool sms = channel == SystemSettingsState::Channel::Sms;
    const auto either = [sms](QString forSms, QString forEmail) { return sms ? forSms : forEmail; };
    MessagingChannel c;
    c.channel = channel;
    c.name = either(QStringLiteral("SMS"), QStringLiteral("E-posta"));
    const QString& n = c.name;
    const QString logName = either(QStringLiteral("SMS"), QStringLiteral("Email"));
    c.masterKey = either(QStringLiteral("sms_sending_enabled"), QStringLiteral("email_sending_enabled"));
    c.pageTitle = either(QStringLiteral("SMS İşlemleri"), QStringLiteral("E-Posta İşlemleri"));
    c.icon = either(QStringLiteral("sms"), QStringLiteral("email"));
    c.kinds = messagingKinds(either(QStringLiteral("sms_"), QStringLiteral("email_")), sms);
    c.statisticsAction = either(QStringLiteral("getSmsStatistics"), QStringLiteral("getEmailStatistics"));
    c.enabledMember = either(QStringLiteral("smsEnabledCount"), QStringLiteral("emailEnabledCount"));
    c.disabledMember = either(QStringLiteral("smsDisabledCount"), QStringLiteral("emailDisabledCount"));
    c.desktopStatisticsTitle = QStringLiteral("%1 Gönderim İstatistikleri").arg(n);
    c.mobileStatisticsTitle = QStringLiteral("%1 İstatistikleri").arg(n);
    c.desktopOnTile = QStringLiteral("%1 Aktif Müşteriler").arg(n);
    c.desktopOffTile = QStringLiteral("%1 Kapalı Müşteriler").arg(n);
    c.desktopOnCaption = QStringLiteral("%1 bildirimleri açık").arg(n);
    c.desktopOffCaption = QStringLiteral("%1 bildirimleri kapalı").arg(n);
    c.mobileOnTile = QStringLiteral("%1 Aktif").arg(n);
    c.mobileOffTile = QStringLiteral("%1 Kapalı").arg(n);
    c.scenariosHeading = QStringLiteral("%1 Gönderim Senaryoları").arg(n);
    c.desktopReasonsHeading = QStringLiteral("%1 gönderilmeme durumları:").arg(n);
    c.mobileReasonsHeading = QStringLiteral("%1 Gönderilmeme Durumları:").arg(n);
    const QStringList switchedOff{QStringLiteral("• Ana %1 ayarı kapalı ise").arg(n),
                                  QStringLiteral("• İlgili %1 türü kapalı ise").arg(n),
                                  QStringLiteral("• Müşterinin %1 bildirimi kapalı ise").arg(n)};
    c.desktopReasons = switchedOff
                       + (sms ? QStringList{QStringLiteral("• Müşterinin telefon numarası kayıtlı değilse"),
                                            QStringLiteral("• Telefon numarası geçerli formatta değilse")}
                              : QStringList{QStringLiteral("• Müşterinin e-posta adresi kayıtlı değilse"),
                                            QStringLiteral("• E-posta adresi geçerli formatta değilse")});
    c.mobileReasons = switchedOff
                      + QStringList{either(QStringLiteral("• Telefon numarası kayıtlı değilse"),
                                           QStringLiteral("• E-posta adresi kayıtlı değilse"))};
    c.settingsTitle = QStringLiteral("%1 Ayarları").arg(n);
    c.masterLabel = QStringLiteral("%1 Gönderimi").arg(n);
    c.desktopOn = QStringLiteral("%1 gönderimi etkinleştirildi").arg(n);
    c.desktopOff = QStringLiteral("%1 gönderimi devre dışı").arg(n);
    c.mobileOn = QStringLiteral("%1 gönderimi aktif").arg(n);
    c.mobileOff = QStringLiteral("%1 gönderimi kapalı").arg(n);
    c.note = either(QStringLiteral("SMS gönderimi kapatıldığında, sistemdeki hiçbir SMS gönderilmeyecektir. Bu ayar, sözleşme "
                                   "oluşturma gibi işlemlerde müşterilere bilgi SMS'i gönderilmesini etkiler."),
                    QStringLiteral("E-posta gönderimi kapatıldığında, sistemdeki hiçbir e-posta gönderilmeyecektir. Ayrıca, "
                                   "müşterilerin profil ayarlarında \"E-posta Bildirimleri\" seçeneği kapalıysa, o müşterilere "
                                   "e-posta gönderilmez."));
    c.typeListAction = either(QStringLiteral("getAllSmsTypeConfigurations"), QStringLiteral("getAllEmailTypeConfigurations"));
    c.typeSetAction = either(QStringLiteral("setSmsTypeConfiguration"), QStringLiteral("setEmailTypeConfiguration"));
    c.typeMember = either(QStringLiteral("smsType"), QStringLiteral("emailType"));
    c.typeUpdated = QStringLiteral("%1 türü ayarı güncellendi").arg(n);
    c.typeFailed = QStringLiteral("%1 türü ayarı güncellenemedi: ").arg(n);
    c.typeFailedThrown = QStringLiteral("%1 türü ayarı güncellenirken hata oluştu: ").arg(n);
    c.loadFailed = QStringLiteral("%1 ayarları yüklenirken hata oluştu: ").arg(n);
    c.desktopTestTitle = QStringLiteral("%1 Test Aracı").arg(n);
    c.recipientMember = either(QStringLiteral("phoneNumber"), QStringLiteral("email"));
    c.recipientDesktopLabel = either(QStringLiteral("Telefon Numarası"), QStringLiteral("E-posta Adresi"));
    c.recipientMobileLabel = either(QStringLiteral("Telefon"), QStringLiteral("E-posta"));
    c.recipientIcon = either(QStringLiteral("phone"), QStringLiteral("email"));
    c.recipientPlaceholder = either(QStringLiteral("05XXXXXXXXX"), QStringLiteral("test@example.com"));
    c.testDataKey = either(QStringLiteral("sms_test_data"), QStringLiteral("email_test_data"));
    c.testDataDescription = either(QStringLiteral("SMS test screen test data"), QStringLiteral("Email test screen test data"));
    c.apiHeading = QStringLiteral("%1 API Bilgileri").arg(n);
    c.desktopWarning = either(QStringLiteral("UYARI: Test butonlarına tıklandığında gerçek SMS API'si kullanılır ve ücret tahakkuk eder."),
                              QStringLiteral("UYARI: Test butonlarına tıklandığında gerçek E-posta API'si kullanılır."));
    c.mobileWarning = QStringLiteral("Test butonları gerçek %1 gönderir").arg(n);
    if (sms)
        c.providerRows = {{QStringLiteral("API Sağlayıcı:"), QStringLiteral("TopluSms (api.toplusms.example)")},
                          {QStringLiteral("API Endpoint:"), QStringLiteral("https://api.toplusms.example/v1/sms/send-json")},
                          {QStringLiteral("Method:"), QStringLiteral("JSON POST")},
                          {QStringLiteral("Başlık (Sender):"), QStringLiteral("QORIN Asansör")},
                          {QStringLiteral("İYS Durumu:"), QStringLiteral("BIREYSEL (Aktif)")}};
    else
        c.providerRows = {{QStringLiteral("API Sağlayıcı:"), QStringLiteral("Resend (api.resend.example)")},
                          {QStringLiteral("API Endpoint:"), QStringLiteral("https://api.resend.example/emails")},
                          {QStringLiteral("Method:"), QStringLiteral("JSON POST")},
                          {QStringLiteral("Gönderen:"), QStringLiteral("QORIN Asansör <bildirim@qorinasansor.example>")},
                          {QStringLiteral("Format:"), QStringLiteral("HTML + Text")}};
    c.invalidRecipient = either(QStringLiteral("Lütfen geçerli bir test telefon numarası girin"),
                                QStringLiteral("Lütfen geçerli bir test e-posta adresi girin"));
    c.confirmTitle = QStringLiteral("Test %1 Gönder").arg(n);
    c.confirmText = either(QStringLiteral("%1 numarasına test SMS'i gönderilecek. Onaylıyor musunuz?"),
                           QStringLiteral("%1 adresine test e-postası gönderilecek. Onaylıyor musunuz?"));
    c.testSent = either(QStringLiteral("Test SMS'i başarıyla gönderildi!"), QStringLiteral("Test e-postası başarıyla gönderildi!"));
    c.testFailed = QStringLiteral("%1 gönderilemedi").arg(n);
    c.logMasterThrown = QStringLiteral("Error updating %1 sending enabled").arg(logName);
    c.logTypeThrown = QStringLiteral("Error updating %1 type configuration").arg(logName);
    c.logTestThrown = QStringLiteral("Error sending test %1").arg(logName);
    c.logLoadFailed = either(QStringLiteral("Error loading SMS settings"), QStringLiteral("Error loading email settings"));
    c.logTypesDefault = QStringLiteral("Could not load %1 type configurations, using defaults: ").arg(logName);
    c.logStatistics = QStringLiteral("Could not load %1 statistics: ").arg(logName);
    return c;
}

} // namespace

MessagingChannel MessagingChannel::sms()
{
    return channelOf(SystemSettingsState::Channel::Sms);
}

MessagingChannel MessagingChannel::email()
{
    return channelOf(SystemSettingsState::Channel::Email);
}
