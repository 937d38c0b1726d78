// The issue detail's derived texts and the cost arithmetic, as tables of cases.
#include "screens/issues/issue_detail_rules.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace IDR = IssueDetailRules;

namespace {

Issue issueRow(const char* json) { return Issue::fromJson(QJsonDocument::fromJson(json).object()); }

ChecklistItem item(std::optional<bool> suitable, std::optional<bool> unsuitable, std::optional<bool> solved,
                   std::optional<bool> notApplicable)
{
    ChecklistItem i;
    i.title = QStringLiteral("Fren");
    i.isSuitable = suitable;
    i.isUnsuitable = unsuitable;
    i.isSolved = solved;
    i.isNotApplicable = notApplicable;
    return i;
}

MaintenanceMedia medium(MediaType type, const QString& url)
{
    MaintenanceMedia m;
    m.mediaType = type;
    m.photoUrl = url;
    return m;
}

} // namespace

TEST(IssueDetailRules, CategoryAndTechnicianTexts)
{
    // the stored fault category first, then the one the title names
    const struct {
        const char* title;
        std::optional<QString> stored;
        const char* category;
    } cases[] = {
        {"Arıza: Moda Sitesi - Kapı", std::nullopt, "Kapı"},
        {"Arıza: Moda - Sitesi - Kapı", std::nullopt, "Sitesi"},
        {"Kapı geç kapanıyor", std::nullopt, "Belirtilmemiş"},
        {"A -  ", std::nullopt, ""},
        {"Kapı geç kapanıyor", QStringLiteral("Elektrik"), "Elektrik"},
        {"Arıza: Moda Sitesi - Kapı", QStringLiteral(" Mekanik "), "Mekanik"},
        {"Arıza: Moda Sitesi - Kapı", QStringLiteral("  "), "Kapı"},
    };
    for (const auto& c : cases) {
        Issue issue;
        issue.title = QString::fromUtf8(c.title);
        issue.category = c.stored;
        EXPECT_EQ(issue.shownCategory(), QString::fromUtf8(c.category)) << c.title;
    }

    EXPECT_EQ(IDR::lookupFailedText(QStringLiteral("abcdef-123")), QStringLiteral("Atanmadı (abcde...)"));
    EXPECT_TRUE(IDR::isGreyTechnicianText(QStringLiteral("Atanmadı")));
    EXPECT_TRUE(IDR::isGreyTechnicianText(QStringLiteral("Yükleniyor...")));
    // the failed look-up's text is shown in the brand colour
    EXPECT_FALSE(IDR::isGreyTechnicianText(IDR::lookupFailedText(QStringLiteral("abcdef"))));
    EXPECT_FALSE(IDR::isGreyTechnicianText(QStringLiteral("Ahmet Kaya")));
}

TEST(IssueDetailRules, ChecklistItemStateFirstMatchDecides)
{
    const struct {
        ChecklistItem item;
        const char* text;
        QRgb color;
    } cases[] = {
        {item(true, true, true, std::nullopt), "Uygun Değil (Çözüldü)", 0xFF2196F3},
        {item(true, std::nullopt, std::nullopt, true), "Uygun", 0xFF4CAF50},
        {item(std::nullopt, true, false, true), "Uygun Değil", 0xFFF44336},
        {item(false, false, std::nullopt, true), "Mevcut Değil", 0xFF1976D2},
        {item(std::nullopt, std::nullopt, true, std::nullopt), "Değerlendirilmedi", 0xFF757575},
    };
    for (const auto& c : cases) {
        const IDR::ItemState s = IDR::itemState(c.item);
        EXPECT_EQ(s.text, QString::fromUtf8(c.text));
        EXPECT_EQ(s.color.rgba(), c.color) << c.text;
    }
}

TEST(IssueDetailRules, ElevatorLinesLeaveOutEmptyPlaces)
{
    Elevator e;
    e.buildingName = QStringLiteral("Moda Sitesi");
    e.capacity = 9123;
    e.brand = QString();
    e.model = QStringLiteral("X1");
    const auto value = [](const QList<std::pair<QString, QString>>& lines, const QString& label) -> std::optional<QString> {
        for (const auto& [l, v] : lines)
            if (l == label)
                return v;
        return std::nullopt;
    };
    const struct {
        const char* province;
        const char* district;
        const char* address;
        std::optional<const char*> place;
        bool addressRow;
    } cases[] = {
        {"İstanbul", "Kadıköy", "Moda Cd. 1", "İstanbul / Kadıköy", true},
        {"İstanbul", "", "", "İstanbul", false},
        {"", "Kadıköy", "", "Kadıköy", false},
        {"", "", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        e.province = QString::fromUtf8(c.province);
        e.district = QString::fromUtf8(c.district);
        e.address = QString::fromUtf8(c.address);
        const auto lines = IDR::elevatorLines(e);
        EXPECT_EQ(value(lines, "İl/İlçe"), c.place ? std::optional<QString>(QString::fromUtf8(*c.place)) : std::nullopt);
        EXPECT_EQ(value(lines, "Adres").has_value(), c.addressRow);
    }
    const auto lines = IDR::elevatorLines(e);
    EXPECT_EQ(value(lines, "Kapasite"), QStringLiteral("Bilinmiyor"));
    EXPECT_EQ(value(lines, "Marka/Model"), QStringLiteral(" X1"));
    EXPECT_EQ(value(lines, "Halat Ölçüsü"), QStringLiteral("Belirtilmemiş"));
    EXPECT_EQ(lines.first().first, QStringLiteral("Bina"));
}

TEST(IssueDetailRules, MediaAreCountedOnceByKindAndAddress)
{
    const QList<MaintenanceMedia> media = IDR::distinctMedia({medium(MediaType::photo, "a"), medium(MediaType::photo, "a"),
                                                              medium(MediaType::video, "a"), medium(MediaType::photo, "b")});
    ASSERT_EQ(media.size(), 3);
    EXPECT_EQ(IDR::photoCount(media), 2);
    EXPECT_EQ(IDR::videoCount(media), 1);
    EXPECT_EQ(IDR::distinctAddresses({"x", "y", "x"}), (QStringList{"x", "y"}));

    const struct {
        int photos, videos;
        const char* title;
        const char* subtitle;
        bool video;
    } cases[] = {
        {3, 1, "Medya Dosyaları", "3 fotoğraf, 1 video", true},
        {2, 0, "Fotoğraflar", "2 fotoğraf", false},
        {0, 1, "Videolar", "1 video", true},
        {0, 0, "Medya Dosyaları", "", false},
    };
    for (const auto& c : cases) {
        const IDR::MediaHeader h = IDR::mediaHeader(c.photos, c.videos);
        EXPECT_EQ(h.title, QString::fromUtf8(c.title));
        EXPECT_EQ(h.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(h.hasVideo, c.video);
    }
}

TEST(IssueDetailRules, PartLinesAndWhenTheCostSectionShows)
{
    const struct {
        const char* line;
        const char* text;
    } lines[] = {
        {R"({"name": "Kapı kontağı", "quantity": 2, "price": 150, "unit": "ad."})",
         "- Kapı kontağı (2 ad.) (Birim Fiyat: 150.00 ₺)"},
        {R"({"name": "  ", "price": "x"})", "- Bilinmeyen malzeme (Birim Fiyat: -)"},
        {R"({"name": "Yağ", "quantity": 2.5, "unit": " ", "price": 10})", "- Yağ (2.5 ad.) (Birim Fiyat: 10.00 ₺)"},
        {R"({"name": "Halat", "quantity": 3, "unit": "m"})", "- Halat (3 m) (Birim Fiyat: -)"},
    };
    for (const auto& c : lines)
        EXPECT_EQ(IDR::partLineText(QJsonDocument::fromJson(c.line).object()), QString::fromUtf8(c.text));

    const struct {
        const char* row;
        bool shows;
    } sections[] = {
        {R"({"status": "resolved"})", false},
        {R"({"status": "resolved", "labor_cost": 0})", true},
        {R"({"status": "resolved", "is_manager_approved": true})", true},
        {R"({"status": "resolved", "replaced_parts_notes": "[{\"name\": \"A\"}]"})", true},
        {R"({"status": "resolved", "replaced_parts_notes": "kontak değişti"})", false},
        {R"({"status": "PendingApproval", "labor_cost": 100, "is_manager_approved": true})", false},
    };
    for (const auto& c : sections)
        EXPECT_EQ(IDR::showsCostSection(issueRow(c.row)), c.shows) << c.row;
}

TEST(IssueDetailRules, PaymentTextAndWhoMayEdit)
{
    const struct {
        const char* row;
        const char* text;
    } cases[] = {
        {R"({"status": "resolved", "payment_status": "free", "labor_cost": 100})", "Ücret alınmayacak"},
        {R"({"status": "resolved", "payment_status": "paid", "labor_cost": 0, "parts_cost": 0})", "Ücret alınmayacak"},
        {R"({"status": "resolved"})", "Ücret alınmayacak"},
        {R"({"status": "resolved", "payment_status": "unpaid", "parts_cost": 1})", "Ücretli"},
        {R"({"status": "resolved", "total_cost": 5})", "Ücretli"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IDR::paymentStatusText(issueRow(c.row)), QString::fromUtf8(c.text)) << c.row;

    const Issue approved = issueRow(R"({"status": "resolved", "is_manager_approved": true})");
    const Issue unapproved = issueRow(R"({"status": "resolved", "is_manager_approved": false})");
    const auto userOf = [](UserRole role) {
        User u;
        u.role = role;
        return std::optional<User>(u);
    };
    EXPECT_TRUE(IDR::canEditResolvedCosts(approved, userOf(UserRole::manager)));
    EXPECT_FALSE(IDR::canEditResolvedCosts(approved, userOf(UserRole::buildingManager)));
    EXPECT_FALSE(IDR::canEditResolvedCosts(approved, userOf(UserRole::technician)));
    EXPECT_FALSE(IDR::canEditResolvedCosts(approved, std::nullopt));
    EXPECT_FALSE(IDR::canEditResolvedCosts(unapproved, userOf(UserRole::manager)));
}

TEST(IssueDetailRules, EditablePartsTheirTotalAndTheirJson)
{
    // the issue's own parts: quantities as decimals, unit "ad."
    const Issue used = issueRow(R"({"status": "resolved", "parts_used": [{"name": "Kontak", "quantity": 2, "price": 150}]})");
    EXPECT_EQ(IDR::collectEditableParts(used),
              (QList<IDR::EditablePart>{{QStringLiteral("Kontak"), 2.0, 150.0, QStringLiteral("ad.")}}));
    // notes without prices are the issue's parts: unreadable numbers count as 0, the unit is "ad."
    const Issue notes = issueRow(R"({"status": "resolved", "replaced_parts_notes": "[{\"quantity\": \"x\", \"unit\": \"m\"}]"})");
    EXPECT_EQ(IDR::collectEditableParts(notes), (QList<IDR::EditablePart>{{QString(), 0, 0, QStringLiteral("ad.")}}));

    const QList<IDR::EditablePart> parts{{QStringLiteral("Kapı \"A\""), 2, 150, QStringLiteral("ad.")},
                                         {QStringLiteral("Yağ"), 2.5, 100, QStringLiteral("ad.")}};
    EXPECT_DOUBLE_EQ(IDR::partsCostOf(parts), 550);
    EXPECT_EQ(IDR::partsJson(parts),
              QStringLiteral(R"([{"name":"Kapı \"A\"","quantity":2.0,"price":150.0,"unit":"ad."},)"
                             R"({"name":"Yağ","quantity":2.5,"price":100.0,"unit":"ad."}])"));
    EXPECT_EQ(IDR::partsJson({}), QStringLiteral("[]"));

    const struct {
        const char* text;
        double fallback;
        double value;
    } numbers[] = {{"2,5", 1, 2.5}, {" 150 ", 0, 150}, {"abc", 1, 1}, {"", 0, 0}, {"1.5", 0, 1.5}, {"inf", 0, 0},
                   {"1.250,50", 0, 1250.5}};
    for (const auto& c : numbers)
        EXPECT_DOUBLE_EQ(IDR::readDecimal(QString::fromUtf8(c.text), c.fallback), c.value) << c.text;
    EXPECT_EQ(IDR::decimalText(150), QStringLiteral("150.0"));
    EXPECT_EQ(IDR::decimalText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(IDR::money(150), QStringLiteral("150.00 ₺"));
}

// A saved priced list is what the section and the next dialog read, also
// when the issue still carries the technician's parts.
TEST(IssueDetailRules, TheSavedPartsWinOverTheTechniciansParts)
{
    const Issue edited = issueRow(R"({"status": "resolved", "is_manager_approved": true, "parts_cost": 250,
        "parts_used": [{"name": "Eski", "quantity": 1, "price": 450}],
        "replaced_parts_notes": "[{\"name\":\"Kontak\",\"quantity\":2.5,\"price\":100.0,\"unit\":\"ad.\"}]"})");
    ASSERT_EQ(IDR::partLines(edited).size(), 1);
    EXPECT_EQ(IDR::partLineText(IDR::partLines(edited).first()), QStringLiteral("- Kontak (2.5 ad.) (Birim Fiyat: 100.00 ₺)"));
    EXPECT_EQ(IDR::collectEditableParts(edited),
              (QList<IDR::EditablePart>{{QStringLiteral("Kontak"), 2.5, 100, QStringLiteral("ad.")}}));
    EXPECT_DOUBLE_EQ(IDR::shownPartsCost(edited), 250);

    // every part removed: no lines and no material cost, not the old parts' sum
    const Issue emptied = issueRow(R"({"status": "resolved", "is_manager_approved": true, "parts_cost": 0,
        "parts_used": [{"name": "Eski", "quantity": 1, "price": 450}], "replaced_parts_notes": "[]"})");
    EXPECT_TRUE(IDR::partLines(emptied).isEmpty());
    EXPECT_DOUBLE_EQ(IDR::shownPartsCost(emptied), 0);

    // without a saved list the issue's parts stand
    const Issue plain = issueRow(R"({"status": "resolved", "parts_used": [{"name": "Eski", "quantity": 2, "price": 450}]})");
    EXPECT_DOUBLE_EQ(IDR::shownPartsCost(plain), 900);
    EXPECT_EQ(IDR::partLineText(IDR::partLines(plain).first()), QStringLiteral("- Eski (2 ad.) (Birim Fiyat: 450.00 ₺)"));
}

TEST(IssueDetailRules, TheDialogsNoteStartsFromTheRemarksOrTheOldTotal)
{
    EXPECT_EQ(IDR::initialNote(issueRow(R"({"manager_remarks": "Garanti"})")), QStringLiteral("Garanti"));
    EXPECT_EQ(IDR::initialNote(issueRow(R"({"labor_cost": 100, "parts_cost": 50})")),
              QStringLiteral("Ücret güncellendi - eski toplam: 150.00 ₺"));
    EXPECT_EQ(IDR::initialNote(issueRow(R"({"manager_remarks": "", "total_cost": 80})")),
              QStringLiteral("Ücret güncellendi - eski toplam: 80.00 ₺"));
}
