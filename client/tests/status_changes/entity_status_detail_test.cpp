// The entity status detail screen built from rows with and without their
// keys: which sections show, with which texts, in both forms.
#include "home/home_world.h"

#include "screens/status_changes/entity_status_detail_screen.h"
#include "support/picture_checks.h"
#include "theme/app_theme.h"
#include "utils/firm_time.h"
#include "components/app_bars.h"

#include <QJsonDocument>
#include <QLabel>

using home_test::shotPath;

namespace {

// Text that is no valid JSON gives an empty object without an error, so a typing mistake in a row
// looks like a row without keys.
QJsonObject detailRow(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

QString labelText(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(none)");
}

// The screen gets this as its clock, so a row without changed_at shows 20/03/2025 14:30 on
// whatever day the test runs.
const QDateTime kDetailNow = FirmTime::wallTime(QDate(2025, 3, 20), QTime(14, 30));

std::unique_ptr<EntityStatusDetailScreen> detailScreen(const char* json, bool activation, bool desktop)
{
    AppTheme::install(*qApp, qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client/assets/fonts");
    const ScreenContext context = desktop ? ScreenContext{true, nullptr, ManagerRoute::reports, nullptr}
                                          : ScreenContext::page();
    auto s = std::make_unique<EntityStatusDetailScreen>(detailRow(json), activation, context, nullptr,
                                                        [] { return kDetailNow; });
    // The size goes with the chosen form, wide for the desktop frame and phone-like for the page.
    // Settling after show() lets the layout finish before widths and texts are read.
    s->resize(desktop ? 1300 : 412, desktop ? 900 : 860);
    s->show();
    uitest::settle();
    return s;
}

// The second elevator has no serial number, no manufacturer and a zero fee, which brings out the
// fallback texts. The deactivation reason is there for both sides, so its absence on an activation
// is the screen's choice and not the row's.
const char* const kFullBuilding = R"({"id": 12, "entity_type": "building", "building_name": "Moda Sitesi",
    "changed_at": "2025-03-05T09:15:00Z", "province": "İstanbul", "district": "Kadıköy",
    "customer_name": "Ayşe Yılmaz", "customer_phone": "0532 111 22 33", "customer_email": "ayse@example.com",
    "technician_name": "Mehmet Usta", "block_count": 2, "activated_elevator_count": 2, "fee": 5250,
    "deactivation_reason": "Sözleşme bitti", "additional_note": "Yeni yönetim",
    "elevators": [{"serial_number": "KON-1", "manufacturer": "Kone", "model": "MonoSpace", "monthly_maintenance_fee": 2750},
                  {"model": "Gen2", "monthly_maintenance_fee": 0}]})";

} // namespace

TEST(EntityStatusDetailScreen, TheSectionsFollowTheRowAndItsSide)
{
    // The elevators field is the expected result of showsElevators(), not whether the row has a
    // list: the elevator row has one and still expects false, while a row without a type counts as
    // a building and expects true. 09:15 UTC shows as 12:15, and " Gen2" keeps the space that
    // follows the missing manufacturer.
    const struct {
        const char* name;
        const char* row;
        bool activation;
        bool elevators;
        QStringList shown;
        QStringList hidden;
    } cases[] = {
        {"a full activation", kFullBuilding, true, true,
         {"Aktivasyon İşlemi", "05/03/2025 12:15", "Moda Sitesi", "İstanbul / Kadıköy", "Ayşe Yılmaz", "Aktif Asansör", "₺5.250,00",
          "Ek Not", "Aktive Edilen Asansörler", "KON-1", "Kone MonoSpace", " Gen2", "₺2.750,00", "KDV Dahil: ₺3.300,00",
          "Bilinmeyen Asansör", "₺0,00"},
         {"Deaktivasyon Sebebi"}},
        {"the same row as a deactivation", kFullBuilding, false, true,
         {"Deaktivasyon İşlemi", "Deaktivasyon Sebebi", "Sözleşme bitti", "Deaktive Edilen Asansörler"}, {"Aktif Asansör"}},
        {"an elevator row with a list", R"({"entity_type": "elevator", "elevators": [{"serial_number": "X"}]})", true, false,
         {"Asansör", "-", "- / -", "₺0,00", "20/03/2025 14:30"}, {"Aktive Edilen Asansörler", "Ek Not"}},
        {"a row without a type", R"({"elevators": [{"serial_number": "X"}], "additional_note": ""})", false, true,
         {"Bina", "X"}, {"Ek Not", "Deaktivasyon Sebebi"}},
        {"an unknown type and an empty reason", R"({"entity_type": "garage", "deactivation_reason": ""})", false, false,
         {"garage", "Deaktivasyon Sebebi"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = detailScreen(c.row, c.activation, true);
        EXPECT_EQ(s->showsElevators(), c.elevators);
        EXPECT_FALSE(s->findChild<AppBarBase*>()) << "the desktop frame gives the header";
        // The texts are matched whole, so "Asansör" is not satisfied by a longer text that
        // contains it.
        const QStringList texts = picture::shownTexts(s.get());
        for (const QString& t : c.shown)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString();
        // Empty and missing differ by field: an empty additional note hides its section, an empty
        // deactivation reason still shows its heading, and a missing reason hides it.
        for (const QString& t : c.hidden)
            EXPECT_FALSE(texts.contains(t)) << t.toStdString();
    }
    auto full = detailScreen(kFullBuilding, true, true);
    // with elevators the customer card takes two thirds beside the elevator card
    QWidget* customer = full->findChild<QWidget*>("statusDetailCustomerCard");
    QWidget* lift = full->findChild<QWidget*>("statusDetailElevatorCard");
    // Stops here if a card is missing, as the widths below are read through these pointers.
    ASSERT_TRUE(customer && lift);
    // The tolerance leaves room for spacing and whole-pixel widths around the two-to-one split.
    EXPECT_NEAR(double(customer->width()) / lift->width(), 2.0, 0.2);
    full->grab().save(shotPath("entity_status_detail_desktop_full.png"));
    auto plain = detailScreen(R"({"entity_type": "block", "building_name": "Çankaya Konutları", "fee": 1200})", false, true);
    EXPECT_EQ(plain->findChild<QWidget*>("statusDetailCustomerCard")->width(),
              plain->findChild<QWidget*>("statusDetailBuildingCard")->width())
        << "without elevators the two cards share the row";
}

TEST(EntityStatusDetailScreen, TheSmallScreenPageHasItsBarAndFormatsFeesItsWay)
{
    auto s = detailScreen(kFullBuilding, true, false);
    ASSERT_TRUE(s->findChild<AppBarBase*>());
    EXPECT_EQ(s->findChild<AppBarBase*>()->title(), "Aktivasyon Detayları");
    const QStringList texts = picture::shownTexts(s.get());
    // The row's total keeps the Turkish grouping, but the fee of an elevator is plain here: 2750
    // gives "₺2750.00" and, with the 20% tax, "₺3300.00". A zero fee reads "Ücretsiz" where the
    // desktop form writes "₺0,00".
    for (const char* t : {"Konum", "İstanbul / Kadıköy", "Aktif Edilen Asansör", "Ücret", "₺5.250,00", "₺2750.00",
                          "KDV Dahil: ₺3300.00", "Ücretsiz", "KDV Dahil: Ücretsiz"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // This is the desktop wording of the count; the page says "Aktif Edilen Asansör".
    EXPECT_FALSE(texts.contains("Aktif Asansör"));
    s->grab().save(shotPath("entity_status_detail_small_full.png"));
    // The row does carry a count of 3, so the missing text below comes from the side of the change
    // and not from a lack of data.
    auto d = detailScreen(R"({"building_name": "Bağdat Apartmanı", "activated_elevator_count": 3})", false, false);
    EXPECT_EQ(d->findChild<AppBarBase*>()->title(), "Deaktivasyon Detayları");
    EXPECT_FALSE(picture::shownTexts(d.get()).contains("Aktif Edilen Asansör")) << "never on a deactivation";
    EXPECT_EQ(labelText(d.get(), "statusDetailTitle"), "Bağdat Apartmanı");
}
