/*
 * Generates whole issue and maintenance forms through their PDF services and reads the saved files
 * back. Builder functions give a fully filled elevator, technician, customer, issue and
 * maintenance; a test changes a copy, passes it to saveIssue or saveMaintenance, and checks the
 * returned bytes by text, word position or colour. The save helpers set the dialog's answer first,
 * because the services write to the path it returns. Expected amounts, dates and file names follow
 * from the builders' values, so a change there reaches many tests.
 */
#include "documents/export_fixture.h"
#include "documents/service_form_fixtures.h"
#include "documents/issue_pdf_service.h"
#include "documents/maintenance_pdf_service.h"
#include "documents/photo_backend.h"
#include "documents/photo_fetcher.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"

#include <QJsonArray>

namespace service_forms_test {

using docs_test::pdfPageCount;
using docs_test::pdfText;

// Carries its own building name and address. They fill the form's header when no building is
// passed, which the maintenance edge cases rely on.
Elevator elevator()
{
    Elevator e;
    e.id = QStringLiteral("el-7");
    e.buildingName = QStringLiteral("Gökçe Sitesi B Blok");
    e.address = QStringLiteral("Bağdat Cad. No: 210, Kadıköy");
    e.province = QStringLiteral("İstanbul");
    e.district = QStringLiteral("Kadıköy");
    e.serialNumber = QStringLiteral("34-KDK-0107");
    e.brand = QStringLiteral("Orvis");
    e.model = QStringLiteral("M2");
    e.type = ElevatorType::passenger;
    e.capacity = 630;
    e.numberOfStops = 8;
    e.speed = 1.0;
    e.hasGear = true;
    e.hasMotor = true;
    e.ropeSize = QStringLiteral("8 mm");
    return e;
}

User technician()
{
    User u;
    u.name = QStringLiteral("Mehmet Öztürk");
    u.phone = QStringLiteral("0533 444 55 66");
    u.email = QStringLiteral("mehmet@qorinasansor.com.tr"); // a technician's address is printed whatever its domain
    return u;
}

// The address is outside the firm's domain, so the form prints it after the phone with " / "
// between them. The issue test swaps in one of the firm's own to see both disappear.
Customer customer()
{
    Customer c;
    c.fullName = QStringLiteral("Şule Çelik");
    c.phone = QStringLiteral("0532 000 11 22");
    c.email = QStringLiteral("sule.celik@example.com");
    return c;
}

Issue resolvedIssue()
{
    Issue i;
    // Longer than eight characters on purpose: the form number and the file name use just the
    // first eight, "9b1c2d3e".
    i.id = QStringLiteral("9b1c2d3e-aaaa-bbbb");
    // The form is expected to find "Kapı Arızası" between the dashes. A title without a dash gives
    // "Belirtilmemiş" instead, as the edge cases show.
    i.title = QStringLiteral("Gökçe Sitesi - Kapı Arızası - Kat 3");
    i.description = QStringLiteral("Kabin kapısı 3. katta kapanmıyor.");
    i.reportTime = FirmTime::wallTime(QDate(2026, 12, 14), QTime(9, 41));
    i.isUrgent = true;
    i.status = IssueStatus::resolved;
    // The first item is unsuitable and solved at once, so the totals are +2, -1 and *1 although
    // there are just three items.
    i.checklistItems = QList<ChecklistItem>{checklistItem(QStringLiteral("Kapı kilidi"), false, true, true),
                                            checklistItem(QStringLiteral("Kapı fotoseli"), true, false, false),
                                            checklistItem(QStringLiteral("Kabin aydınlatması"), true, false, false)};
    // One part of each kind: priced (3 x 12.50 = 37.50), free, and without a name (2 x 40 = 80),
    // which prints as "Bilinmeyen malzeme".
    i.parts = QList<IssuePart>{{QStringLiteral("Kapı kilit kontağı"), 3, 12.5},
                               {QStringLiteral("Fotosel kablosu"), 1, 0},
                               {QString(), 2, 40}};
    // 117.50 is the sum of the parts above, 37.50 + 0 + 80, and with the labour of 100 the form
    // must show 217.50. Keep the three in step when changing a part.
    i.laborCost = 100;
    i.partsCost = 117.5;
    i.isManagerApproved = true;
    i.resolution = QStringLiteral("Kilit kontakları değiştirildi, kapı ayarı yapıldı.");
    return i;
}

// Completed and periodic, with every text filled, so that an edge case can take away one thing at
// a time. Of its two checklist items one is suitable and one is not.
Maintenance completedMaintenance()
{
    Maintenance m;
    m.id = QStringLiteral("5e6f7a8b-cccc-dddd");
    m.status = MaintenanceStatus::COMPLETED;
    m.date = FirmTime::wallTime(QDate(2026, 12, 3), QTime(10, 0));
    m.isPeriodic = true;
    m.description = QStringLiteral("Aralık ayı periyodik bakımı.");
    m.checklist = {checklistItem(QStringLiteral("Fren kontrolü"), true, false, false),
                   checklistItem(QStringLiteral("Halat kontrolü"), false, true, false)};
    // Three shapes of a part: a quantity without a unit prints as "2 ad.", one with a unit as "12
    // m", and the last has a name alone.
    m.replacedParts = QJsonArray{QJsonObject{{"name", "Yağ keçesi"}, {"quantity", 2}},
                                 QJsonObject{{"name", "Halat"}, {"quantity", 12}, {"unit", "m"}},
                                 QJsonObject{{"name", "Kabin ampulü"}}};
    m.notes = QStringLiteral("Makine dairesi temizlendi.");
    m.nextMaintenanceNotes = QStringLiteral("Halatlar bir sonraki bakımda yeniden ölçülecek.");
    return m;
}

// The title doubles as the id, so the related issues stay distinct without further arguments. The
// report time is fixed and appears as "Bildirim: 03.12.2026 11:20".
Issue relatedIssue(const QString& title, IssueStatus status, const QString& description)
{
    Issue i;
    i.id = title;
    i.title = title;
    i.status = status;
    i.description = description;
    i.reportTime = FirmTime::wallTime(QDate(2026, 12, 3), QTime(11, 20));
    return i;
}

// The left edge of the first word with the text on the page, or -1.
double xOf(const QList<docs_test::PdfWord>& words, const QString& text)
{
    for (const auto& w : words)
        if (w.text == text)
            return w.box.left();
    return -1;
}
// The top edge of the first word that equals the text, or -1. Values grow down the page, so a
// smaller one stands higher.
double yOf(const QList<docs_test::PdfWord>& words, const QString& text)
{
    for (const auto& w : words)
        if (w.text == text)
            return w.box.top();
    return -1;
}

// The "-" placeholders of the body (the company lines above it hold dashes of their own).
int bodyDashes(const QList<docs_test::PdfWord>& words)
{
    // "Bilgileri" belongs to the heading of the elevator section, which opens the body, so a dash
    // below it is in a box and not in the company lines. Words must equal "-" exactly: the
    // checklist's "[-]" and "-1" do not count, but the dash in front of a replaced part's name
    // would, so callers empty the parts first.
    const double top = yOf(words, QStringLiteral("Bilgileri"));
    int n = 0;
    for (const auto& w : words)
        n += w.text == QStringLiteral("-") && w.box.top() > top;
    return n;
}

// Uses EXPECT, so one run reports every missing text, each with the full page text to compare
// against.
void expectAll(const QString& text, const QStringList& expected)
{
    for (const QString& e : expected)
        EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n---\n" << text.toStdString();
}
void expectNone(const QString& text, const QStringList& absent)
{
    for (const QString& a : absent)
        EXPECT_FALSE(text.contains(a)) << a.toStdString();
}

class ServiceForms : public ExportFixture {
protected:
    void SetUp() override
    {
        // The override replaces the fixture's own SetUp, so that one must be called here. The
        // company identity is shared by the whole process and is set back to the defaults, since a
        // value left by another test would change the printed header and perhaps which addresses
        // count as the firm's.
        ExportFixture::SetUp();
        CompanyIdentity::setCurrent(CompanyIdentity::defaults());
    }
    // Saves the form under the given name in the test folder and returns the bytes read back from
    // disk. The service must report the very path the dialog answered. The log of the run is
    // captured in any case and handed out when the caller passes a pointer.
    QByteArray saveIssue(const Issue& issue, const std::optional<Customer>& c, const std::optional<User>& t,
                         const QString& file, QStringList* log = nullptr)
    {
        dialog.answer = root.filePath(file);
        std::optional<QString> path;
        const QStringList lines = docs_test::logLinesWhile(
            [&] { path = test::waitFor(IssuePdfService::generateIssuePdf(issue, elevator(), c, {}, t, env)); });
        if (log)
            *log = lines;
        EXPECT_EQ(path, root.filePath(file));
        return docs_test::readFile(root.filePath(file));
    }
    // The counterpart for maintenance, always with the same elevator and technician. The fetcher
    // stays the caller's and may be null when there is no media to load.
    QByteArray saveMaintenance(const Maintenance& m, const std::optional<Building>& b,
                               const std::optional<QList<Issue>>& related, QList<MaintenanceMedia> media,
                               PhotoFetcher* fetcher, const QString& file, QStringList* log = nullptr)
    {
        dialog.answer = root.filePath(file);
        std::optional<QString> path;
        const QStringList lines = docs_test::logLinesWhile([&] {
            path = test::waitFor(MaintenancePdfService::generateMaintenancePdf(m, elevator(), b, media, related,
                                                                               technician(), env, fetcher));
        });
        if (log)
            *log = lines;
        EXPECT_EQ(path, root.filePath(file));
        return docs_test::readFile(root.filePath(file));
    }
};

TEST_F(ServiceForms, TheIssueFormHoldsItsSectionsInOrder)
{
    QStringList log;
    Customer hidden = customer();
    // The firm's own domain in mixed case, so the address must be recognised whatever its
    // capitals.
    hidden.email = QStringLiteral("SULE@QorinAsansor.com.tr");
    const QByteArray pdf = saveIssue(resolvedIssue(), hidden, technician(), QStringLiteral("ariza.pdf"), &log);
    ASSERT_EQ(pdfPageCount(pdf), 1);
    // Made of the first eight characters of the id and the creation time 15.12.2026 10:30, the
    // same moment as in the footer. The issue was reported on 14.12.2026 at 09:41, so a mix-up of
    // the two times would show here.
    EXPECT_EQ(dialog.asked.last().proposedName, QStringLiteral("Ariza_Raporu_9b1c2d3e_15_12_2026_10_30.pdf"));
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Issue PDF generated successfully: "
                                            "Ariza_Raporu_9b1c2d3e_15_12_2026_10_30.pdf at ") +
                             root.filePath(QStringLiteral("ariza.pdf"))))
        << log.join('\n').toStdString();

    const QString text = pdfText(pdf);
    expectAll(text, {QStringLiteral("Asansör Arıza Formu"), QStringLiteral("No: 9b1c2d3e"),
                     QStringLiteral("Gökçe Sitesi B Blok"), QStringLiteral("Bağdat Cad. No: 210, Kadıköy"),
                     QStringLiteral("Şule Çelik"), QStringLiteral("0532 000 11 22"), QStringLiteral("İstanbul / Kadıköy"),
                     QStringLiteral("34-KDK-0107"), QStringLiteral("Orvis M2"), QStringLiteral("İnsan"),
                     QStringLiteral("8 mm"), QStringLiteral("Arıza Özeti"), QStringLiteral("Arıza Açıklaması:"),
                     QStringLiteral("Kabin kapısı 3. katta kapanmıyor."), QStringLiteral("Arıza Çözüldü"),
                     QStringLiteral("14.12.2026 09:41"), QStringLiteral("Mehmet Öztürk"),
                     QStringLiteral("0533 444 55 66"), QStringLiteral("mehmet@qorinasansor.com.tr"),
                     QStringLiteral("Kapı Arızası"), QStringLiteral("ACİL"), QStringLiteral("Kontrol Listesi (3)"),
                     QStringLiteral("+2 Uygun"), QStringLiteral("-1 Uygun Degil"), QStringLiteral("*1 Cozuldu"),
                     QStringLiteral("[*] Kapı kilidi"), QStringLiteral("Değiştirilen Malzemeler"),
                     QStringLiteral("Kapı kilit kontağı"), QStringLiteral("Bilinmeyen malzeme"),
                     QStringLiteral("Maliyet Bilgisi"), QStringLiteral("Onaylandı"), QStringLiteral("100.00 ₺"),
                     QStringLiteral("117.50 ₺"), QStringLiteral("217.50 ₺"), QStringLiteral("* KDV dahil değildir"),
                     QStringLiteral("Arıza Çözüm Açıklaması"),
                     QStringLiteral("Kilit kontakları değiştirildi, kapı ayarı yapıldı."),
                     QStringLiteral("Oluşturulma: 15.12.2026 10:30"), QStringLiteral("Sayfa 1 / 1")});
    // the customer's address in the firm's own domain is not printed, nor the separator before it
    expectNone(text, {QStringLiteral("SULE@"), QStringLiteral("0532 000 11 22 /")});
    // Both come from the cable, the one part with a price of 0: its unit price and its line total.
    EXPECT_EQ(text.count(QStringLiteral("Ücretsiz")), 2);

    const QList<docs_test::PdfWord> words = docs_test::pdfWords(pdf);
    // elevator data and summary side by side, then checklist, parts and costs side by side, then the notes
    EXPECT_LT(xOf(words, QStringLiteral("Asansör")), 100);
    EXPECT_GT(xOf(words, QStringLiteral("Özeti")), 300);
    // Equal tops, within a point, mean that the two sections share a row; the strict comparisons
    // below put one row under another.
    EXPECT_NEAR(yOf(words, QStringLiteral("Bilgileri")), yOf(words, QStringLiteral("Özeti")), 1);
    EXPECT_LT(yOf(words, QStringLiteral("Bilgileri")), yOf(words, QStringLiteral("Kontrol")));
    EXPECT_LT(yOf(words, QStringLiteral("Kontrol")), yOf(words, QStringLiteral("Malzemeler")));
    EXPECT_NEAR(yOf(words, QStringLiteral("Malzemeler")), yOf(words, QStringLiteral("Maliyet")), 1);
    EXPECT_LT(yOf(words, QStringLiteral("Malzemeler")), yOf(words, QStringLiteral("Çözüm")));
    // a part's row: quantity, unit price and line total left to right, in the left half
    const double qty = xOf(words, QStringLiteral("3")), unit = xOf(words, QStringLiteral("12.50")),
                 total = xOf(words, QStringLiteral("37.50"));
    // Whole words are compared, so the "3" of the quantity is not confused with the "3." in the
    // description.
    EXPECT_LT(qty, unit);
    EXPECT_LT(unit, total);
    EXPECT_LT(total, 300);
    EXPECT_NEAR(yOf(words, QStringLiteral("12.50")), yOf(words, QStringLiteral("37.50")), 1);

    const QImage page = docs_test::renderPage(pdf, 1, 80, QStringLiteral("issue_service_form"));
    EXPECT_FALSE(page.isNull());
}

TEST_F(ServiceForms, IssueFormEdgeCases)
{
    // A case names one change to the full issue and the texts that must appear or disappear
    // because of it. The name goes into the trace, so a failure tells which case it was.
    struct Case {
        const char* name;
        std::function<void(Issue&)> change;
        bool withTechnician;
        QStringList present, absent;
    };
    const Case cases[] = {
        {"no id",
         [](Issue& i) { i.id.reset(); },
         true,
         {QStringLiteral("No: unknown")},
         {}},
        {"short id, no description, not urgent, no technician",
         [](Issue& i) {
             // Shorter than eight characters, so the id is printed whole. The other changes remove
             // a row or a heading altogether rather than leave it empty, while the status row
             // stays.
             i.id = QStringLiteral("ab12");
             i.description.clear();
             i.isUrgent = false;
         },
         false,
         {QStringLiteral("No: ab12"), QStringLiteral("Durum")},
         {QStringLiteral("Arıza Açıklaması:"), QStringLiteral("Aciliyet"), QStringLiteral("Teknisyen")}},
        {"no parts, no costs, no notes, not approved, no checklist",
         [](Issue& i) {
             // The optional fields are emptied together. The status and the missing approval each
             // bring a waiting text, and the two differ by a few letters, so both are listed.
             // Costs that are not set must not read "Ücretsiz", which is kept for a part priced at
             // 0.
             i.parts.reset();
             i.laborCost.reset();
             i.partsCost.reset();
             i.isManagerApproved = false;
             // Set but empty, while the bare issue below has no resolution at all: both kinds of
             // missing text pass through the form.
             i.resolution = QString();
             i.checklistItems.reset();
             i.status = IssueStatus::pendingApproval;
         },
         true,
         {QStringLiteral("Onay Bekleniyor"), QStringLiteral("Onay Bekliyor")},
         {QStringLiteral("Kontrol Listesi"), QStringLiteral("Ücretsiz"), QStringLiteral("KDV dahil değildir\n-")}},
        {"a title without a dash",
         [](Issue& i) { i.title = QStringLiteral("Kapı arızası"); },
         true,
         {QStringLiteral("Belirtilmemiş")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh issue for each case, so that one case's changes do not reach the next.
        Issue issue = resolvedIssue();
        c.change(issue);
        const QByteArray pdf = saveIssue(issue, customer(), c.withTechnician ? std::optional(technician()) : std::nullopt,
                                         QStringLiteral("edge.pdf"));
        const QString text = pdfText(pdf);
        expectAll(text, c.present);
        expectNone(text, c.absent);
    }
    // nothing priced: the three amounts are zero, and the empty parts and notes boxes show "-"
    Issue bare = resolvedIssue();
    bare.id.reset();
    bare.parts.reset();
    bare.laborCost.reset();
    bare.partsCost.reset();
    bare.resolution.reset();
    bare.checklistItems.reset();
    const QByteArray pdf = saveIssue(bare, std::nullopt, std::nullopt, QStringLiteral("bare.pdf"));
    // The word that replaces a missing id on the form goes into the file name too.
    EXPECT_TRUE(dialog.asked.last().proposedName.startsWith(QStringLiteral("Ariza_Raporu_unknown_")));
    const QString text = pdfText(pdf);
    // Labour, parts and total. The count is of substrings, and "100.00 ₺" contains "0.00 ₺" as
    // well, so it holds only while the labour cost is unset.
    EXPECT_EQ(text.count(QStringLiteral("0.00 ₺")), 3);
    const QList<docs_test::PdfWord> words = docs_test::pdfWords(pdf);
    // One dash for the parts box and one for the notes box. An absent checklist leaves no box
    // behind, so it adds none.
    EXPECT_EQ(bodyDashes(words), 2);
    // the parts and costs boxes follow the first row directly and stand at least 120 points tall
    EXPECT_GT(yOf(words, QStringLiteral("Çözüm")) - yOf(words, QStringLiteral("Malzemeler")), 120);
}

TEST_F(ServiceForms, TheMaintenanceFormWithRelatedIssuesPartsNotesAndPhotos)
{
    PhotoBackend b;
    // The backend is declared before the fetcher, which works through the backend's client and so
    // must be destroyed first. What store returns is used as the photo's address below.
    b.signIn(QStringLiteral("manager"));
    PhotoFetcher fetcher(b.client);
    const QString red = b.store(QStringLiteral("issue-photos"), QStringLiteral("m1/1.png"),
                                PhotoBackend::picture({60, 40}, Qt::red));
    // One picture is wider than tall and the other taller than wide, and each has a plain colour
    // that can be found again in the rendered page.
    const QString blue = b.store(QStringLiteral("issue-photos"), QStringLiteral("m1/2.png"),
                                 PhotoBackend::picture({40, 60}, Qt::blue));
    const QList<MaintenanceMedia> media{{.photoUrl = red, .mediaType = MediaType::photo},
                                        {.photoUrl = blue, .mediaType = MediaType::photo}};
    Building building;
    // The maintenance form takes its customer from the building's manager; there is no separate
    // customer argument as on the issue form.
    building.manager = customer();
    QString longText;
    // Thirty numbered words, too many for two lines of a card, so the cut can be seen by which
    // numbers are left.
    for (int n = 1; n <= 30; ++n)
        longText += QStringLiteral("Cümle%1 ").arg(n);
    // The second issue has no description, so a card with nothing under its title is drawn as
    // well.
    const QList<Issue> related{relatedIssue(QStringLiteral("Kapı sensörü arızası"), IssueStatus::inProgress, longText),
                               relatedIssue(QStringLiteral("Kabin fanı"), IssueStatus::resolved, QString())};
    QStringList log;
    const QByteArray pdf = saveMaintenance(completedMaintenance(), building, related, media, &fetcher,
                                           QStringLiteral("bakim.pdf"), &log);
    EXPECT_EQ(dialog.asked.last().proposedName, QStringLiteral("Bakim_Raporu_5e6f7a8b_15_12_2026_10_30.pdf"));
    EXPECT_FALSE(log.filter(QStringLiteral("[INFO] Maintenance PDF generated successfully: Bakim_Raporu_5e6f7a8b_"))
                     .isEmpty());
    // The second page exists for the photos alone; the checks below read it, hence the assertion.
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const QString first = pdfText(pdf, 1);
    expectAll(first, {QStringLiteral("Asansör Bakım Formu"), QStringLiteral("No: 5e6f7a8b"), QStringLiteral("Şule Çelik"),
                      QStringLiteral("0532 000 11 22 / sule.celik@example.com"), QStringLiteral("Bakım Özeti"),
                      QStringLiteral("Bakım Açıklaması:"), QStringLiteral("Aralık ayı periyodik bakımı."),
                      QStringLiteral("Tamamlandı"), QStringLiteral("03.12.2026"), QStringLiteral("Mehmet Öztürk"),
                      QStringLiteral("Periyodik Bakım"), QStringLiteral("Kontrol Listesi (2)"),
                      QStringLiteral("Bakım Sonucu Tespit Edilen Arızalar (2)"), QStringLiteral("Kapı sensörü arızası"),
                      QStringLiteral("İşlemde"), QStringLiteral("Çözüldü"), QStringLiteral("Bildirim: 03.12.2026 11:20"),
                      QStringLiteral("- Yağ keçesi"), QStringLiteral("2 ad."), QStringLiteral("12 m"),
                      QStringLiteral("- Kabin ampulü"), QStringLiteral("Notlar"), QStringLiteral("Teknisyen Notları"),
                      QStringLiteral("Makine dairesi temizlendi."), QStringLiteral("Sonraki Bakım İçin Notlar"),
                      QStringLiteral("Halatlar bir sonraki bakımda yeniden ölçülecek."), QStringLiteral("Sayfa 1 / 2")});
    // no prices on the maintenance form, and no times of the visit
    expectNone(first, {QStringLiteral("₺"), QStringLiteral("Maliyet"), QStringLiteral("Başlangıç")});
    // the long description stops after its second line
    EXPECT_TRUE(first.contains(QStringLiteral("Cümle1 ")));
    // The last word must be cut off while the first is kept. The space after "Cümle1" above keeps
    // it from matching "Cümle10" to "Cümle19".
    EXPECT_FALSE(first.contains(QStringLiteral("Cümle30")));

    const QList<docs_test::PdfWord> words = docs_test::pdfWords(pdf);
    // issues found on the left, replaced parts on the right; the notes in two columns below them
    EXPECT_LT(xOf(words, QStringLiteral("Tespit")), 300);
    EXPECT_GT(xOf(words, QStringLiteral("Malzemeler")), 300);
    // "Makine" opens the technician's notes and "Halatlar" those for the next visit. The "Halat"
    // of the checklist and of the parts is a different word, so it does not disturb the search.
    EXPECT_LT(xOf(words, QStringLiteral("Makine")), 300);
    EXPECT_GT(xOf(words, QStringLiteral("Halatlar")), 300);
    EXPECT_NEAR(yOf(words, QStringLiteral("Makine")), yOf(words, QStringLiteral("Halatlar")), 1);
    // the badge stands on the card's title line, right of it
    EXPECT_NEAR(yOf(words, QStringLiteral("İşlemde")), yOf(words, QStringLiteral("sensörü")), 2);

    const QString second = pdfText(pdf, 2);
    expectAll(second, {QStringLiteral("Fotoğraflar (2)"), QStringLiteral("Sayfa 2 / 2"),
                       QStringLiteral("Asansör Bakım Formu")});
    docs_test::renderPage(pdf, 1, 80, QStringLiteral("maintenance_service_form"));
    const QImage photos = docs_test::renderPage(pdf, 2, 40, QStringLiteral("maintenance_service_form_photos"));
    // The whole page is searched, as the point here is that both pictures came through the fetcher
    // and were drawn, not where they stand.
    int reds = 0, blues = 0;
    for (int y = 0; y < photos.height(); ++y)
        for (int x = 0; x < photos.width(); ++x) {
            const QColor c = photos.pixelColor(x, y);
            reds += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            blues += c.blue() > 200 && c.red() < 60;
        }
    EXPECT_GT(reds, 100);
    EXPECT_GT(blues, 100);
}

// Covers what the maintenance form shows when its optional inputs are missing, both as nullopt and
// as an empty value.
TEST_F(ServiceForms, MaintenanceFormEdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(Maintenance&)> change;
        std::optional<Building> building;
        std::optional<QList<Issue>> related;
        QStringList present, absent;
    };
    // A default building has no manager, so the form has a building but no customer. The first
    // case passes no building at all; neither may print the customer's name.
    Building withoutManager;
    const Case cases[] = {
        {"no building, no related issues, empty notes, no checklist, extra visit",
         [](Maintenance& m) {
             // One note is absent and the other set but empty, and the form must accept both.
             // Without a periodic flag the visit reads "Ek Bakım", and the missing description
             // takes its heading with it.
             m.notes.reset();
             m.nextMaintenanceNotes = QString();
             m.checklist.clear();
             m.isPeriodic = false;
             m.description.reset();
             m.replacedParts.reset();
         },
         std::nullopt,
         std::nullopt,
         {QStringLiteral("Bakım Sonucu Tespit Edilen Arızalar (0)"), QStringLiteral("Ek Bakım"),
          QStringLiteral("Gökçe Sitesi B Blok")},
         {QStringLiteral("Şule Çelik"), QStringLiteral("Kontrol Listesi"), QStringLiteral("Bakım Açıklaması:"),
          QStringLiteral("Periyodik")}},
        {"a building without a manager, an empty list of related issues, a short id",
         [](Maintenance& m) { m.id = QStringLiteral("12345678"); },
         withoutManager,
         QList<Issue>{},
         {QStringLiteral("(0)"), QStringLiteral("No: 12345678")},
         {QStringLiteral("Şule Çelik")}},
    };
    // Missing and empty lists of related issues must look the same: the section stays, with a
    // count of (0).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Maintenance m = completedMaintenance();
        c.change(m);
        // No media and a null fetcher, so no photo page follows and one page is expected.
        const QByteArray pdf = saveMaintenance(m, c.building, c.related, {}, nullptr, QStringLiteral("edge.pdf"));
        EXPECT_EQ(pdfPageCount(pdf), 1);
        const QString text = pdfText(pdf);
        expectAll(text, c.present);
        expectNone(text, c.absent);
    }
    // the first case's empty boxes: issues, parts and both notes columns show "-"
    Maintenance bare = completedMaintenance();
    bare.notes.reset();
    bare.nextMaintenanceNotes.reset();
    // An empty array instead of no value, the other way to have no parts. It also keeps the dashes
    // in front of part names out of the count.
    bare.replacedParts = QJsonArray();
    const QByteArray pdf = saveMaintenance(bare, std::nullopt, std::nullopt, {}, nullptr, QStringLiteral("bare.pdf"));
    // Issues, parts and the two notes columns. The checklist is still filled here, but its "[-]"
    // and "-1" are other words than "-".
    EXPECT_EQ(bodyDashes(docs_test::pdfWords(pdf)), 4);
}

TEST_F(ServiceForms, CancelledAndFailedGenerations)
{
    dialog.answer = std::nullopt;
    // Starts with a value, so an empty result must come from the service and not from the initial
    // state.
    std::optional<QString> path = QStringLiteral("unset");
    QStringList log = docs_test::logLinesWhile([&] {
        path = test::waitFor(MaintenancePdfService::generateMaintenancePdf(completedMaintenance(), elevator(), {}, {},
                                                                           {}, {}, env));
    });
    EXPECT_FALSE(path.has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Maintenance PDF generation cancelled by user")));
    // A cancelled dialog must not lead to a copy in the downloads folder.
    EXPECT_FALSE(QDir(downloads()).exists());

    log = docs_test::logLinesWhile(
        [&] { path = test::waitFor(IssuePdfService::generateIssuePdf(resolvedIssue(), elevator(), {}, {}, {}, env)); });
    EXPECT_FALSE(path.has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Issue PDF generation cancelled by user")));

    // without the font asset no form is made, and the caller hears of it
    DocumentAssets::setRoot(root.filePath(QStringLiteral("no-assets")));
    // The dialog would now accept a path, so the missing file at the end is due to the failed
    // generation and not to the cancelled answer from above.
    dialog.answer = root.filePath(QStringLiteral("never.pdf"));
    log = docs_test::logLinesWhile([&] {
        EXPECT_THROW(test::waitFor(IssuePdfService::generateIssuePdf(resolvedIssue(), elevator(), {}, {}, {}, env)),
                     AppException);
        EXPECT_THROW(test::waitFor(MaintenancePdfService::generateMaintenancePdf(completedMaintenance(), elevator(),
                                                                                 {}, {}, {}, {}, env)),
                     AppException);
    });
    // Exactly one line per service: the error is logged once and then still reaches the caller as
    // an exception.
    EXPECT_EQ(log.filter(QStringLiteral("[ERROR] Error generating issue PDF: ")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("[ERROR] Error generating maintenance PDF: ")).size(), 1);
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("never.pdf"))));
}

} // namespace service_forms_test
