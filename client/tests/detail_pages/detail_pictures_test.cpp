// Pictures of the detail pages into the build folder's "screenshots/details",
// in each form and for each role that opens them, on the demo firm dated
// from one fixed day: the screen as it shows and its whole scrolled content.
// Two runs of one build give the same pictures but for spinners and the
// records' generated ids, so a change to the pages can be looked at page by
// page against the pictures of the build before it.
#include "home/home_world.h"
#include "support/picture_checks.h"

#include "app/elevator_app.h"
#include "layouts/page_navigator.h"
#include "layouts/screen_builders.h"
#include "models/contract.h"
#include "models/customer.h"
#include "navigation/navigation_record.h"
#include "services/building_service.h"
#include "services/core/backend_client.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/issue_service.h"
#include "utils/firm_time.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScrollArea>

using namespace home_test;

namespace {

// Also decides how a screen comes and goes: on the desktop it is built alone through
// ScreenBuilders and deleted by hand, as a page it is pushed on the program's navigator and
// popped.
enum class Form { desktop, page };

// The day the firm is seeded from and the program's clock stands at.
const QDateTime kDay = QDateTime::fromString(QStringLiteral("2026-12-10T11:00:00+03:00"), Qt::ISODate);

// One picture to take. The variant ends the file name, so it must differ within a list: prefix
// "small_manager" and variant "contract" write small_manager_contract.png, and a second "contract"
// would overwrite it.
struct Shot {
    QString page;    // the registered name
    QString variant; // the shot's name
    QVariantMap args;
    QStringList mustShow;
};

struct PictureWorld : HomeWorld {
    PictureWorld(Form form, const QString& role) : HomeWorld(false, {}, kDay), m_form(form)
    {
        app = startProgram(form == Form::desktop ? AppForm::desktop : AppForm::smallScreen,
                           form == Form::desktop ? QSize(1340, 860) : QSize(412, 880), account(role));
        // With the stub as the sole page on the stack, close() pops back to the same start before
        // the next shot.
        app->navigator()->pushAndRemoveAll(stubPage(QStringLiteral("start")));
        builders = ScreenBuilders::withServices(b.registry);
        quiet();
    }
    // The program goes while the builders are still held. Left to the members' own destruction,
    // which runs in reverse order of declaration, the builders would be let go before it.
    ~PictureWorld()
    {
        quiet();
        app.reset();
    }

    QString text(const QByteArray& sql) { return b.server.sql(sql).text(0, 0); }
    QJsonObject row(const QByteArray& sql) { return QJsonDocument::fromJson(text(sql).toUtf8()).object(); }

    // No request on its way for a while, then the entrance animations.
    void quiet()
    {
        // Counts checks in a row without a request, so six of them make about 600 ms. A request
        // seen puts it back to 0, because an answer may start the next request: five calm checks
        // and a busy one mean six more. Running out of patience ends the loop without failing the
        // test.
        int calm = 0;
        QElapsedTimer patience;
        patience.start();
        while (calm < 6 && patience.elapsed() < test::kPatienceMs) {
            QTest::qWait(100);
            calm = BackendClient::requestsInFlight() == 0 ? calm + 1 : 0;
        }
        QTest::qWait(1300);
    }

    QVariantMap building()
    {
        Building record = test::waitFor(b.registry.get<BuildingService>().getBuilding(kBuilding, false));
        return {{"building", NavigationRecords::wrap(record)}};
    }
    QVariantMap elevator(const QString& id)
    {
        return {{"elevator", NavigationRecords::wrap(test::waitFor(b.registry.get<IElevatorService>().getElevator(id)))}};
    }
    // The argument is the body of a WHERE clause and may join several conditions; of the rows that
    // match, the latest by date is taken.
    QVariantMap maintenance(const QByteArray& where)
    {
        return {{"maintenanceId", text("SELECT id::text FROM public.maintenances WHERE " + where + " ORDER BY date DESC LIMIT 1")}};
    }
    QVariantMap contract()
    {
        const QJsonObject c = row(QByteArray("SELECT to_jsonb(c)::text FROM public.contracts c WHERE id = '") + kContract + "'");
        // Contract::fromJson takes the linked elevators beside the contract's own row, so they are
        // read from the link table, sorted to come in the same order in each run.
        const QStringList elevators =
            column(QByteArray("SELECT elevator_id FROM public.contract_elevator_links WHERE contract_id = '") + kContract +
                   "' ORDER BY 1");
        return {{"contract", NavigationRecords::wrap(Contract::fromJson(c, elevators))}};
    }
    // The first building manager's customer record.
    QVariantMap customer()
    {
        const QJsonObject c = row("SELECT to_jsonb(p)::text FROM public.profiles p WHERE name = '" +
                                  account(QStringLiteral("buildingManager")).name.toUtf8() + "'");
        return {{"customer", NavigationRecords::wrap(Customer::fromJson(c))}, {"technicianId", QString()}};
    }

    // The technician with the most buildings, on his own page.
    QVariantMap technician()
    {
        // PostgreSQL's array_length is NULL for an empty array, and NULLs come first in a
        // descending sort, so without coalesce a technician with no buildings would win. The name
        // settles a tie between equal counts.
        return {{"technicianId", text("SELECT id::text FROM public.profiles WHERE role = 'technician' "
                                      "ORDER BY coalesce(array_length(building_ids, 1), 0) DESC, name LIMIT 1")}};
    }

    // The page as the frame or the page stack builds it, settled.
    QWidget* open(const Shot& shot)
    {
        // The page has to load its own data, not find what the shot before it left in the cache.
        b.cache().clearAll();
        if (m_form == Form::page) {
            QWidget* page = app->createPage(shot.page, shot.args);
            if (page)
                app->navigator()->push(page);
            quiet();
            return page;
        }
        ScreenBuild build;
        build.args = StateReader(shot.args);
        build.context = ScreenContext::desktopScreen(&routes, ManagerRoute::dashboard, &b.registry);
        build.issues = keptByItsTasks<IssueService>(b.registry.get<IIssueService>());
        build.host = app.get();
        QWidget* screen = builders->build(shot.page, build);
        if (screen) {
            // The build goes out of scope when open() returns, so the connection holds its own
            // copy of the issue service's pointer until the screen is destroyed. The lambda is
            // mutable because reset() changes that copy.
            QObject::connect(screen, &QObject::destroyed, [issues = build.issues]() mutable { issues.reset(); });
            screen->resize(1340, 860);
            screen->show();
        }
        quiet();
        return screen;
    }
    void close(QWidget* screen)
    {
        if (m_form == Form::page) {
            app->navigator()->pop();
        } else {
            // No page stack holds a desktop screen, so it is left, hidden and deleted here; a
            // widget that is no Screen just skips leave(). deleteLater() waits for the event loop,
            // which quiet() runs, so the pointer must not be used after close().
            if (auto* s = qobject_cast<Screen*>(screen))
                s->leave();
            screen->hide();
            screen->deleteLater();
        }
        quiet();
    }

    // The screen as it shows, and the whole content of its largest scroll area.
    void picture(QWidget* screen, const QString& name, const QStringList& mustShow)
    {
        // On the small screen the whole program window is drawn, but the texts are looked for in
        // the page alone. The checks are EXPECTs, so after a failed one take() still closes the
        // screen.
        QWidget* shown = m_form == Form::page ? static_cast<QWidget*>(app.get()) : screen;
        const QImage view = picture::drawn(*shown);
        EXPECT_TRUE(picture::notBlank(view)) << name.toStdString();
        EXPECT_TRUE(picture::shows(screen, mustShow)) << name.toStdString();
        EXPECT_TRUE(view.save(path(name + ".png")));
        QScrollArea* largest = nullptr;
        // Largest means the tallest content, not the tallest frame: of contents 900 and 2400 high
        // the second wins, and on a tie the first one found stays. Areas that are not visible are
        // passed over.
        for (QScrollArea* area : screen->findChildren<QScrollArea*>())
            if (area->isVisible() && area->widget() &&
                (!largest || area->widget()->height() > largest->widget()->height()))
                largest = area;
        if (largest) {
            // Grabbing the content widget rather than the scroll area also draws what is scrolled
            // out of view. A screen without such an area gets no "_full" picture.
            EXPECT_TRUE(largest->widget()->grab().toImage().save(path(name + "_full.png")));
        }
    }
    static QString path(const QString& file)
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + QStringLiteral("/screenshots/details");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + file;
    }

    void take(const QString& prefix, const QList<Shot>& shots)
    {
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.variant.toStdString());
            QWidget* screen = open(shot);
            // ASSERT_TRUE returns from take() alone and needs it to be void: a screen that is null
            // ends the list, and the shots after it are not taken.
            ASSERT_TRUE(screen);
            picture(screen, prefix + QLatin1Char('_') + shot.variant, shot.mustShow);
            close(screen);
        }
    }

    static constexpr const char* kBuilding = "b0000000-0000-4000-8000-000000000001";
    static constexpr const char* kContract = "d0000000-0000-4000-8000-000000000001";
    std::unique_ptr<ElevatorApp> app;
    std::shared_ptr<ScreenBuilders> builders;

private:
    Form m_form;
};

const QStringList kBuildingTexts{"Yönetici Bilgileri", "Teknisyen Bilgileri"};
const QStringList kMaintenanceTexts{"Bakım Özeti", "Asansör Bilgileri"};
const QStringList kIssueTexts{"Arıza Özeti", "Notlar"};
const QStringList kContractTexts{"Sözleşme Bilgileri", "Bina Bilgileri"};

// What a manager opens, on the desktop and on the small screen alike.
QList<Shot> managerShots(PictureWorld& w, bool desktop)
{
    // The arguments are queried while the list is built, before the first screen opens. The flag
    // changes nothing but the headings expected on the elevator and technician pages, so it must
    // go with the world's form.
    return {{"BuildingDetailScreen", "building", w.building(), kBuildingTexts},
            {"ElevatorDetailScreen", "elevator", w.elevator("E-000000101"),
             {desktop ? "Asansör Bilgileri" : "Temel Bilgiler", "Teknik Özellikler"}},
            {"MaintenanceDetailScreen", "maintenance_done", w.maintenance("elevator_id = 'E-000000103' AND status = 'completed'"),
             kMaintenanceTexts},
            {"MaintenanceDetailScreen", "maintenance_paused", w.maintenance("status = 'paused'"), {"Manuel Tamamla"}},
            {"IssueDetailScreen", "issue_in_progress", {{"issueId", "f0000000-0000-4000-8000-000000000002"}}, kIssueTexts},
            {"IssueDetailScreen", "issue_pending_approval", {{"issueId", "f0000000-0000-4000-8000-000000000004"}}, kIssueTexts},
            {"IssueDetailScreen", "issue_resolved", {{"issueId", "f0000000-0000-4000-8000-000000000005"}}, {"Maliyet Bilgileri"}},
            {"ContractDetailsScreen", "contract", w.contract(), kContractTexts},
            {"CustomerDetailScreen", "customer", w.customer(), {"Müşteri Bilgileri", "Yapılar"}},
            {"TechnicianDetailScreen", "technician", w.technician(), {desktop ? "Teknisyen Bilgileri" : "Atanan Bina Sayısı"}}};
}

} // namespace

TEST(DetailPictures, AManagerOnTheDesktop)
{
    // Declared before the world, the fixed clock is also released after it, so start-up, screens
    // and teardown see the same day.
    FirmTime::FixedNow day(kDay);
    PictureWorld w(Form::desktop, QStringLiteral("manager"));
    w.take(QStringLiteral("desktop_manager"), managerShots(w, true));
}

TEST(DetailPictures, AManagerOnTheSmallScreen)
{
    FirmTime::FixedNow day(kDay);
    PictureWorld w(Form::page, QStringLiteral("manager"));
    w.take(QStringLiteral("small_manager"), managerShots(w, false));
}

TEST(DetailPictures, ATechnicianOnTheSmallScreen)
{
    FirmTime::FixedNow day(kDay);
    PictureWorld w(Form::page, QStringLiteral("technician"));
    // The same elevator is opened under two registered names; the variants "elevator" and
    // "elevator_record" keep their pictures in separate files.
    w.take(QStringLiteral("small_technician"),
           {{"BuildingDetailScreen", "building", w.building(), kBuildingTexts},
            {"ElevatorDetailScreen", "elevator", w.elevator("E-000000101"), {"Temel Bilgiler"}},
            {"elevator/ElevatorDetailScreen", "elevator_record", w.elevator("E-000000101"), {"Genel Bilgiler", "Teknik Bilgiler"}},
            {"MaintenanceDetailScreen", "maintenance_done", w.maintenance("elevator_id = 'E-000000103' AND status = 'completed'"),
             kMaintenanceTexts},
            {"IssueDetailScreen", "issue_in_progress", {{"issueId", "f0000000-0000-4000-8000-000000000002"}}, kIssueTexts},
            {"IssueDetailScreen", "issue_pending_approval", {{"issueId", "f0000000-0000-4000-8000-000000000004"}}, kIssueTexts},
            {"ContractDetailsScreen", "contract", w.contract(), kContractTexts},
            {"CustomerDetailScreen", "customer", w.customer(), {"Müşteri Bilgileri"}}});
}

TEST(DetailPictures, ABuildingManagerOnTheSmallScreen)
{
    FirmTime::FixedNow day(kDay);
    PictureWorld w(Form::page, QStringLiteral("buildingManager"));
    w.take(QStringLiteral("small_building_manager"),
           {{"elevator/ElevatorDetailScreen", "elevator_record", w.elevator("E-000000101"), {"Genel Bilgiler"}},
            {"MaintenanceDetailScreen", "maintenance_done", w.maintenance("elevator_id = 'E-000000103' AND status = 'completed'"),
             kMaintenanceTexts},
            {"IssueDetailScreen", "issue_in_progress", {{"issueId", "f0000000-0000-4000-8000-000000000002"}}, kIssueTexts},
            {"IssueDetailScreen", "issue_pending_approval", {{"issueId", "f0000000-0000-4000-8000-000000000004"}}, kIssueTexts},
            {"ContractDetailsScreen", "contract", w.contract(), {"Sözleşme Bilgileri"}}});
}
