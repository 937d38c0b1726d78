/*
 * Checks the texts a service form shows, by filling `Issue`, `Maintenance` and `User` values by
 * hand and comparing whole row lists with the expected Turkish labels, values and colours.
 * Comparing complete lists also fixes the order of the rows and which ones drop out when a value
 * is unset. Later checks in a test reuse the same object after changing a few fields, so moving an
 * assertion above or below such a change alters what it tests.
 */
#include "documents/service_form_content.h"

#include "utils/firm_time.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace ServiceFormContent;

TEST(ServiceFormContent, NumbersNamesAndMoney)
{
    // An identifier is cut to a short form number: a1b2c3d4-e5f6 gives a1b2c3d4, while one of
    // exactly eight characters stays whole.
    EXPECT_EQ(formNumber(std::nullopt), "unknown");
    EXPECT_EQ(formNumber(QString("12345678")), "12345678");
    EXPECT_EQ(formNumber(QString("a1b2c3d4-e5f6")), "a1b2c3d4");
    // The colon and the slash each become an underscore, since neither may stand in a file name on
    // Windows. Day, month, year, hour and minute follow with leading zeros, so 14:05 ends as
    // 14_05.
    EXPECT_EQ(ServiceFormFrame::fileName("Ariza_Raporu_", "ab:cd/ef", FirmTime::wallTime(QDate(2026, 12, 15), QTime(14, 5))),
              "Ariza_Raporu_ab_cd_ef_15_12_2026_14_05.pdf");
    EXPECT_EQ(moneyText(12.5), "12.50 ₺");
    EXPECT_EQ(moneyText(0), "0.00 ₺");
}

TEST(ServiceFormContent, IssueFormRows)
{
    Issue issue;
    issue.title = "Arıza: Moda Sitesi - Kapı - Kat 3";
    issue.reportTime = FirmTime::wallTime(QDate(2026, 11, 3), QTime(8, 7));
    issue.status = IssueStatus::resolved;
    issue.isUrgent = true;
    issue.parts = QList<IssuePart>{IssuePart{"Kapı kontağı", 3, 12.5}, IssuePart{"", 1, 0}};
    User tech;
    tech.name = "Oya Teknisyen";
    tech.phone = "0532";
    const QList<InfoRow> rows = issueSummaryRows(issue, tech);
    EXPECT_EQ(rows, (QList<InfoRow>{{"Durum", "Arıza Çözüldü", Colours::green},
                                    {"Bildirim Zamanı", "03.11.2026 08:07"},
                                    {"Teknisyen", "Oya Teknisyen"},
                                    {"Teknisyen Tel", "0532"},
                                    {"Kategori", "Kapı"},
                                    {"Aciliyet", "ACİL", Colours::red}}));
    // The category is the second piece of the title when split at the dashes, with surrounding
    // spaces trimmed. A title without a second piece, the empty one included, gets the text for
    // unspecified.
    const struct {
        const char* title;
        const char* category;
    } categories[] = {{"Arıza", "Belirtilmemiş"}, {"A - B", "B"}, {"A -  B  - C", "B"}, {"", "Belirtilmemiş"}};
    for (const auto& c : categories) {
        Issue titled;
        titled.title = QString::fromUtf8(c.title);
        EXPECT_EQ(titled.shownCategory(), QString::fromUtf8(c.category)) << c.title;
    }

    issue.isUrgent = false;
    // Of the six rows above, the two technician rows and the urgency row go, which leaves status,
    // report time and category.
    EXPECT_EQ(issueSummaryRows(issue, std::nullopt).size(), 3) << "no technician, not urgent";
    // The line total is quantity times unit price, 3 × 12.50 = 37.50. A zero price reads as free
    // in both money columns, and an empty name gets a fallback text.
    EXPECT_EQ(issuePartRows(issue),
              (QList<PartRow>{{"Kapı kontağı", "3 ad.", "12.50 ₺", "37.50 ₺"},
                              {"Bilinmeyen malzeme", "1 ad.", "Ücretsiz", "Ücretsiz"}}));
    // The material cost comes from `partsCost`, not from adding up `parts`: it is still 0.00 here
    // although the list above comes to 37.50.
    EXPECT_EQ(issueCostRows(issue),
              (QList<InfoRow>{{"Yönetici Onayı", "Onay Bekleniyor", Colours::orange},
                              {"İşçilik Ücreti", "0.00 ₺"},
                              {"Malzeme Bedeli", "0.00 ₺"},
                              {"Toplam", "0.00 ₺", Colours::brand}}));
    issue.isManagerApproved = true;
    issue.laborCost = 100;
    issue.partsCost = 37.5;
    issue.status = IssueStatus::paused;
    EXPECT_EQ(issueCostRows(issue)[0].value, "Onaylandı");
    EXPECT_EQ(issueCostRows(issue)[3].value, "137.50 ₺");
    EXPECT_FALSE(issueNotes(issue));
    // An empty resolution counts the same as an unset one, so neither yields a note.
    issue.resolution = "";
    EXPECT_FALSE(issueNotes(issue));
    issue.resolution = "Kontak değişti";
    EXPECT_EQ(issueNotes(issue), "Kontak değişti");
}

TEST(ServiceFormContent, MaintenanceFormRows)
{
    Maintenance m;
    m.date = FirmTime::wallTime(QDate(2026, 11, 20), QTime(10, 0));
    m.status = MaintenanceStatus::COMPLETED;
    m.isPeriodic = true;
    // One entry for each fallback: a missing unit becomes "ad.", a missing quantity leaves the
    // amount blank, and a missing name gets the unknown-material text.
    m.replacedParts = QJsonArray{QJsonObject{{"name", "Yağ"}, {"quantity", 2}, {"unit", "lt"}},
                                 QJsonObject{{"name", "Conta"}, {"quantity", 3}}, QJsonObject{{"name", "Kayış"}},
                                 QJsonObject{}};
    User tech;
    tech.name = "Tolga";
    tech.email = "tolga@example.com";
    EXPECT_EQ(maintenanceSummaryRows(m, tech), (QList<InfoRow>{{"Durum", "Tamamlandı"},
                                                               {"Planlanan Tarih", "20.11.2026"},
                                                               {"Teknisyen", "Tolga"},
                                                               {"Teknisyen Mail", "tolga@example.com"},
                                                               {"Kategori", "Periyodik Bakım"}}));
    m.isPeriodic = false;
    EXPECT_EQ(maintenanceSummaryRows(m, std::nullopt).last().value, "Ek Bakım");
    EXPECT_EQ(maintenancePartRows(m), (QList<ReplacedRow>{{"- Yağ", "2 lt"},
                                                          {"- Conta", "3 ad."},
                                                          {"- Kayış", ""},
                                                          {"- Bilinmeyen malzeme", ""}}));

    EXPECT_EQ(relatedIssuesTitle(std::nullopt), "Bakım Sonucu Tespit Edilen Arızalar (0)");
    Issue open;
    open.title = "Kapı";
    open.status = IssueStatus::inProgress;
    open.reportTime = FirmTime::wallTime(QDate(2026, 11, 20), QTime(11, 30));
    const QList<IssueCard> cards = relatedIssueCards(QList<Issue>{open});
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].badge, "İşlemde");
    EXPECT_EQ(cards[0].colour, Colours::orange);
    EXPECT_EQ(cards[0].reported, "Bildirim: 20.11.2026 11:30");
    // These badges are worded apart from the summary rows: a resolved issue reads "Çözüldü" here
    // but "Arıza Çözüldü" there.
    const struct {
        IssueStatus status;
        const char* badge;
    } badges[] = {{IssueStatus::faulty, "Açık"}, {IssueStatus::paused, "Duraklatıldı"},
                  {IssueStatus::pendingApproval, "Onay Bekliyor"}, {IssueStatus::resolved, "Çözüldü"}};
    for (const auto& b : badges)
        EXPECT_EQ(relatedIssueBadge(b.status), QString::fromUtf8(b.badge));
}
