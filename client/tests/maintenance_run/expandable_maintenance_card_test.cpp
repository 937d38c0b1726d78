// The technician's maintenance card: the status rules of stored visits and
// placeholders, the title and period texts, and through the real local backend
// the building read at the first opening, the map buttons, the route links and
// what "Detay" opens.
#include "maintenance_run/maintenance_run_world.h"

#include "navigation/navigation_record.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "theme/app_colors.h"
#include "screens/maintenance_run/expandable_maintenance_card.h"
#include "utils/firm_time.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace run_test;

namespace {

// Takes the place of the device's link opener: it notes each address it is asked to open and
// refuses the first `failFirst` of them. canOpen agrees to everything, so a refusal comes from
// open alone.
struct MaintCardOpener : UrlOpener {
    QList<QUrl> opened;
    int failFirst = 0;
    bool canOpen(const QUrl&) const override { return true; }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        // The address is appended first, so the size counts this attempt too: with failFirst 1 the
        // first call gives 1 > 1 and is refused, the second gives 2 > 1 and succeeds. Clearing the
        // list starts the count anew.
        return opened.size() > failFirst;
    }
};

// The id decides what the card is: the tests use the prefix "pending_" for placeholders and other
// ids for stored visits. Tests that read from the backend replace the elevator id "e1" with a real
// one.
ExpandableMaintenanceCardEntry maintCardEntry(const QString& id, MaintenanceStatus status,
                                              std::optional<LabelColor> label = std::nullopt, bool offSeason = false)
{
    ExpandableMaintenanceCardEntry e;
    e.maintenance.id = id;
    e.maintenance.elevatorId = QStringLiteral("e1");
    e.maintenance.status = status;
    e.maintenance.date = FirmTime::wallTime(QDate(2026, 12, 1), QTime(0, 0));
    e.buildingName = QStringLiteral("Güneş Apt.");
    e.elevatorName = QStringLiteral("A Blok");
    e.labelColor = label;
    e.isOffSeason = offSeason;
    return e;
}

} // namespace

TEST(ExpandableMaintenanceCard, StatusFollowsLabelSeasonAndVisitState)
{
    struct Case {
        const char* id;
        MaintenanceStatus status;
        std::optional<LabelColor> label;
        bool offSeason;
        const char* text;
        QRgb color;
        const char* icon;
        bool labelLine;
        bool offSeasonLine;
    };
    // Some statuses have no colour of their own and use the app's primary colour. Reading it from
    // AppColors keeps those cases valid when the theme changes.
    const QRgb primary = AppColors::primary.rgb();
    // For a placeholder a red or yellow label decides text and colour even off season. A green one
    // does not and leaves the choice to the season, and without either the maintenance is due. The
    // two extra lines do not follow that precedence, so the first case shows both.
    const Case cases[] = {
        {"pending_e1", MaintenanceStatus::PENDING, LabelColor::red, true, "Bakıma Dahil Değil", 0xFFD32F2F, "warning", true, true},
        {"pending_e1", MaintenanceStatus::PENDING, LabelColor::yellow, false, "Bakıma Dahil Değil", 0xFFFFA000, "warning", true, false},
        {"pending_e1", MaintenanceStatus::PENDING, LabelColor::green, true, "Bakım Ayı Değil", 0xFF607D8B, "event_busy", false, true},
        {"pending_e1", MaintenanceStatus::PENDING, std::nullopt, false, "Periyodik Bakım Gerekli", 0xFF9E9E9E, "calendar_month", false, false},
        // Label and season lines belong to placeholders only.
        {"m1", MaintenanceStatus::PENDING, LabelColor::red, true, "Beklemede", primary, "assignment", false, false},
        {"m1", MaintenanceStatus::ASSIGNED, std::nullopt, false, "Atandı", primary, "assignment", false, false},
        {"m1", MaintenanceStatus::IN_PROGRESS, std::nullopt, false, "Devam Ediyor", 0xFF1976D2, "engineering", false, false},
        {"m1", MaintenanceStatus::PAUSED, std::nullopt, false, "Duraklatıldı", 0xFFF57C00, "pause", false, false},
        {"m1", MaintenanceStatus::COMPLETED, std::nullopt, false, "Tamamlandı", 0xFF388E3C, "check_circle", false, false},
        {"m1", MaintenanceStatus::CANCELLED, std::nullopt, false, "İptal Edildi", primary, "assignment", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.text);
        ExpandableMaintenanceCard card(maintCardEntry(c.id, c.status, c.label, c.offSeason), {});
        EXPECT_EQ(card.statusText(), QString::fromUtf8(c.text));
        EXPECT_EQ(card.statusChip()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(card.statusColor().rgb(), c.color);
        EXPECT_EQ(card.statusIcon(), c.icon);
        // An absent line is a null pointer, not a hidden widget, so a caller must check it before
        // reading its text.
        EXPECT_EQ(card.labelLine() != nullptr, c.labelLine);
        EXPECT_EQ(card.offSeasonLine() != nullptr, c.offSeasonLine);
    }
    ExpandableMaintenanceCard red(maintCardEntry("pending_e1", MaintenanceStatus::PENDING, LabelColor::red), {});
    EXPECT_TRUE(red.labelLine()->text().contains("Kırmızı etiketli, bakıma dahil değil"));
    ExpandableMaintenanceCard yellow(maintCardEntry("pending_e1", MaintenanceStatus::PENDING, LabelColor::yellow), {});
    EXPECT_TRUE(yellow.labelLine()->text().contains("Sarı etiketli, bakıma dahil değil"));
}

TEST(ExpandableMaintenanceCard, TitlePeriodNumberAndNotes)
{
    struct Case {
        const char* building;
        const char* elevator;
        bool periodic;
        std::optional<int> month;
        std::optional<int> year;
        std::optional<int> number;
        const char* title;
        const char* buildingRow;
        const char* period; // none: no period row
    };
    // Title and building row treat a missing elevator name differently: the title ends after the
    // dash, the row names the gap. Month 13 becomes "Bilinmeyen", a missing year leaves the month
    // alone, and a missing month or a visit that is not periodic gives no period row.
    const Case cases[] = {
        {"Güneş Apt.", "A Blok", true, 3, 2026, 4, "Güneş Apt. - A Blok", "Güneş Apt. - A Blok", "Mart 2026"},
        {"", "A Blok", true, 13, 2026, std::nullopt, "Bina bilgisi yok - A Blok", "Bina bilgisi yok - A Blok", "Bilinmeyen 2026"},
        {"Güneş Apt.", "", true, 12, std::nullopt, 1, "Güneş Apt. - ", "Güneş Apt. - Asansör bilgisi yok", "Aralık"},
        {"Güneş Apt.", "A Blok", false, 5, 2026, 2, "Güneş Apt. - A Blok", "Güneş Apt. - A Blok", nullptr},
        {"Güneş Apt.", "A Blok", true, std::nullopt, 2026, 2, "Güneş Apt. - A Blok", "Güneş Apt. - A Blok", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ExpandableMaintenanceCardEntry e = maintCardEntry("m1", MaintenanceStatus::ASSIGNED);
        e.buildingName = QString::fromUtf8(c.building);
        e.elevatorName = QString::fromUtf8(c.elevator);
        e.maintenance.isPeriodic = c.periodic;
        e.maintenance.maintenanceMonth = c.month;
        e.maintenance.maintenanceYear = c.year;
        e.sequenceNumber = c.number;
        ExpandableMaintenanceCard card(e, {});
        EXPECT_EQ(card.titleText(), QString::fromUtf8(c.title));
        EXPECT_EQ(card.buildingRow()->text(), QString::fromUtf8(c.buildingRow));
        // Asserts rather than expects, because the check below reads through the pointer.
        ASSERT_EQ(card.periodRow() != nullptr, c.period != nullptr);
        if (c.period) {
            EXPECT_EQ(card.periodRow()->text(), QString::fromUtf8(c.period));
        }
        // The badge exists in every case and needs both a periodic visit and a number to show. The
        // card itself is never shown, so isVisible would be false throughout; isVisibleTo asks
        // about the badge's state within the card.
        EXPECT_EQ(card.numberBadge()->isVisibleTo(&card), c.periodic && c.number.has_value());
        EXPECT_EQ(card.notesBox(), nullptr);
    }
    ExpandableMaintenanceCardEntry noted = maintCardEntry("m1", MaintenanceStatus::ASSIGNED);
    noted.maintenance.notes = QStringLiteral("Kapı sensörü kontrol edilecek");
    EXPECT_NE(ExpandableMaintenanceCard(noted, {}).notesBox(), nullptr);
    noted.maintenance.notes = QString();
    EXPECT_EQ(ExpandableMaintenanceCard(noted, {}).notesBox(), nullptr);
}

// Through the backend: the building is read once, at the first opening; the
// map buttons wait for confirmed coordinates; the route stops at the first
// link that opens; "Detay" opens the visit, or the elevator for a placeholder.
TEST(ExpandableMaintenanceCard, ReadsTheBuildingOnceAndOpensRouteAndDetail)
{
    RunWorld w;
    const QString elevator = w.text("SELECT id FROM public.elevators ORDER BY id LIMIT 1");
    const QString building = w.text("SELECT building_id::text FROM public.elevators WHERE id = $1", {elevator.toUtf8()});
    // The coordinates are there from the start and the confirmation is withheld, so the first part
    // of the test turns on that flag.
    w.b.server.sql("UPDATE public.buildings SET latitude = 38.4237, longitude = 27.1428, is_confirmed = false "
                   "WHERE id::text = $1",
                   {building.toUtf8()});
    // The notice after opening a route names the building as the backend stores it, not the "Güneş
    // Apt." of the entry, so the name is read here.
    const QString buildingName = w.text("SELECT name FROM public.buildings WHERE id::text = $1", {building.toUtf8()});

    QStringList opened;
    QList<QVariantMap> openedArgs;
    ExpandableMaintenanceCardDeps deps;
    deps.elevators = &w.b.registry.get<IElevatorService>();
    deps.buildings = &w.b.registry.get<IBuildingService>();
    // Records screen and arguments in step, so the last entries of both lists belong to the same
    // opening.
    deps.page = [&](const QString& screen, const QVariantMap& args) {
        opened << screen;
        openedArgs << args;
        return stubPage(screen);
    };
    MaintCardOpener opener;
    opener.failFirst = 1;
    deps.urls = &opener;

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    ExpandableMaintenanceCardEntry placeholderEntry = maintCardEntry("pending_" + elevator, MaintenanceStatus::PENDING);
    placeholderEntry.maintenance.elevatorId = elevator;
    auto* placeholder = new ExpandableMaintenanceCard(placeholderEntry, deps);
    column->addWidget(placeholder);
    ExpandableMaintenanceCardEntry visitEntry = maintCardEntry("m-42", MaintenanceStatus::IN_PROGRESS);
    visitEntry.maintenance.elevatorId = elevator;
    auto* visit = new ExpandableMaintenanceCard(visitEntry, deps);
    column->addWidget(visit);
    column->addStretch(1);
    w.navigator.push(page);
    uitest::settle();

    // Not confirmed: the buttons stay disabled and do nothing.
    visit->toggleExpansion();
    // This opening has to come before the update that confirms the building, as the checks below
    // rely on the unconfirmed data read here.
    ASSERT_TRUE(waitUntil([&] { return visit->building().has_value() && !visit->isLoadingBuilding(); }));
    EXPECT_FALSE(visit->mapButton()->isEnabled());
    EXPECT_FALSE(visit->routeButton()->isEnabled());
    // Called directly, past the disabled button: the method itself must refuse to open anything
    // for unconfirmed coordinates.
    visit->openRoute();
    EXPECT_TRUE(opener.opened.isEmpty());

    // Opened, closed, opened again: one read.
    w.b.server.sql("UPDATE public.buildings SET is_confirmed = true WHERE id::text = $1", {building.toUtf8()});
    placeholder->toggleExpansion();
    ASSERT_TRUE(waitUntil([&] { return placeholder->building().has_value() && !placeholder->isLoadingBuilding(); }));
    // Closes the card and opens it again. The settling afterwards gives a second read time to show
    // up, which makes the count of 1 meaningful.
    placeholder->toggleExpansion();
    placeholder->toggleExpansion();
    uitest::settle();
    EXPECT_EQ(placeholder->buildingLoads(), 1);
    EXPECT_TRUE(placeholder->isExpanded());
    EXPECT_TRUE(placeholder->mapButton()->isEnabled());
    // Whether the building has a manager depends on the backend's data, so the check compares the
    // two instead of fixing one answer.
    EXPECT_EQ(placeholder->managerRows()->isVisibleTo(placeholder), placeholder->building()->manager.has_value());

    placeholder->openRoute();
    // Two attempts: the directions link is refused, the plain map link is accepted, and the links
    // after it are not tried. The checks below fix the order of the links as well.
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened[0].toString(),
              "https://www.google.com/maps/dir/?api=1&destination=38.4237,27.1428&travelmode=driving");
    EXPECT_EQ(opener.opened[1].toString(), "https://www.google.com/maps?q=38.4237,27.1428&z=17");
    EXPECT_EQ(snackText(placeholder), buildingName + " için rota açıldı");
    // More than the number of links, so all are refused. The list is cleared to count from zero;
    // the four entries that follow are the whole chain of fallbacks, after which the failure
    // notice appears.
    opener.failFirst = 100;
    opener.opened.clear();
    placeholder->openRoute();
    EXPECT_EQ(opener.opened.size(), 4);
    EXPECT_EQ(snackText(placeholder), "Harita uygulaması açılamadı");

    // "Detay": the placeholder opens its elevator's read-only detail, the visit its detail.
    placeholder->detailButton()->click();
    ASSERT_TRUE(waitUntil([&] { return opened.contains("elevator/ElevatorDetailScreen"); }));
    // The elevator travels as a wrapped record in the page's arguments, so it has to be unwrapped
    // before its id can be compared.
    const std::optional<Elevator> shown =
        NavigationRecords::unwrap<Elevator>(openedArgs.last().value(QStringLiteral("elevator")));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->id, elevator);
    w.navigator.pop();
    visit->detailButton()->click();
    ASSERT_TRUE(waitUntil([&] { return opened.contains("MaintenanceDetailScreen"); }));
    EXPECT_EQ(openedArgs.last().value("maintenanceId").toString(), "m-42");
    // Compared as a QVariant and not through toBool, which would also give false if the argument
    // were missing.
    EXPECT_EQ(openedArgs.last().value("isDesktop"), QVariant(false));
    w.navigator.pop();

    // The list's own callback takes the place of the default.
    QString tapped;
    ExpandableMaintenanceCardEntry tapEntry = visitEntry;
    tapEntry.onTap = [&](const Maintenance& m) { tapped = m.id; };
    ExpandableMaintenanceCard tapCard(tapEntry, deps);
    // The count taken before the tap must not change: with a callback set, the default page is not
    // even created.
    const int before = opened.size();
    tapCard.detailButton()->click();
    EXPECT_EQ(tapped, "m-42");
    EXPECT_EQ(opened.size(), before);
}

// The cards of a month as the technician sees them, closed and one opened.
TEST(ExpandableMaintenanceCard, Screenshot)
{
    RunWorld w;
    const QString elevator = w.text("SELECT id FROM public.elevators ORDER BY id LIMIT 1");
    // The opened card's map button is enabled only with confirmed coordinates, so they are put in
    // place before any card reads the building.
    w.b.server.sql("UPDATE public.buildings b SET latitude = 38.4237, longitude = 27.1428, is_confirmed = true "
                   "FROM public.elevators e WHERE e.building_id = b.id AND e.id = $1",
                   {elevator.toUtf8()});
    ExpandableMaintenanceCardDeps deps;
    deps.elevators = &w.b.registry.get<IElevatorService>();
    deps.buildings = &w.b.registry.get<IBuildingService>();

    auto* page = new QWidget;
    // The name ties the style to this one widget; a rule without a selector would pass the grey
    // background on to the cards.
    page->setObjectName(QStringLiteral("maintenanceCardPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#maintenanceCardPage { background: #F5F5F5; }"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    // Takes the entry by value and puts in a real elevator id, so all the cards share one building
    // and the caller's entry stays unchanged.
    auto add = [&](ExpandableMaintenanceCardEntry e) {
        e.maintenance.elevatorId = elevator;
        e.address = QStringLiteral("Kazım Dirik Mah. 372. Sok. No: 8");
        e.district = QStringLiteral("Bornova");
        e.serialNumber = QStringLiteral("35-BRN-0142");
        auto* card = new ExpandableMaintenanceCard(e, deps);
        column->addWidget(card);
        return card;
    };
    ExpandableMaintenanceCardEntry running = maintCardEntry("m1", MaintenanceStatus::IN_PROGRESS);
    running.maintenance.isPeriodic = true;
    running.maintenance.maintenanceMonth = 12;
    running.maintenance.maintenanceYear = 2026;
    running.maintenance.notes = QStringLiteral("Kapı sensörü geçen ay değişti, kontrol edilecek.");
    running.sequenceNumber = 1;
    ExpandableMaintenanceCard* open = add(running);
    ExpandableMaintenanceCardEntry due = maintCardEntry("pending_x", MaintenanceStatus::PENDING);
    due.maintenance.isPeriodic = true;
    due.sequenceNumber = 2;
    due.buildingName = QStringLiteral("Çınar Sitesi Yönetimi Çok Uzun Bir Bina Adı");
    add(due);
    ExpandableMaintenanceCardEntry red = maintCardEntry("pending_y", MaintenanceStatus::PENDING, LabelColor::red, true);
    red.maintenance.isPeriodic = true;
    red.sequenceNumber = 3;
    add(red);
    add(maintCardEntry("pending_z", MaintenanceStatus::PENDING, std::nullopt, true));
    add(maintCardEntry("m2", MaintenanceStatus::COMPLETED));
    column->addStretch(1);
    w.navigator.push(page);
    // Several rounds of event handling with short waits, so that late layout and paint steps can
    // finish before the window is grabbed.
    for (int i = 0; i < 4; ++i) {
        uitest::settle();
        QTest::qWait(30);
    }
    w.navigator.grab().save(shotPath("maintenance_card_list.png"));
    open->toggleExpansion();
    ASSERT_TRUE(waitUntil([&] { return open->building().has_value() && !open->isLoadingBuilding(); }));
    // The building has arrived, but the card may still be changing its size; the pause lets it
    // come to rest before the second picture.
    QTest::qWait(400);
    for (int i = 0; i < 4; ++i) {
        uitest::settle();
        QTest::qWait(30);
    }
    EXPECT_TRUE(open->mapButton()->isEnabled());
    w.navigator.grab().save(shotPath("maintenance_card_open.png"));
}
