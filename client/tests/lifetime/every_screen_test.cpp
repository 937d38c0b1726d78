// Every screen of the program, as the desktop frame's builder table and the
// root view's pages name them, opened on the demo firm with the backend's
// answers held back and left at several moments: before its first answer,
// between its answers, and while a save it started waits. Nothing may touch
// the gone screen (the AddressSanitizer run of this test tells; without it a
// freed screen written to crashes here often enough), and the program goes on.
#include "lifetime_world.h"

#include "app/elevator_app.h"
#include "layouts/page_navigator.h"
#include "layouts/screen.h"
#include "models/technician_note.h"
#include "navigation/navigation_record.h"
#include "services/contracts/contract_form_provider.h"
#include "providers/technician_provider.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "services/building_service.h"
#include "services/issue_service.h"
#include "services/interfaces/i_contract_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_user_service.h"

#include <QAbstractButton>
#include <QDialog>
#include <QJsonObject>
#include <QTimer>

using namespace lifetime_test;

namespace {

enum class Form { desktop, page };

struct ScreenCase {
    Form form;
    QString role;
    QString name;
};

// Who opens a page: the building managers' own pages their role, the rest
// the technician (the small screen's user); the desktop is the manager's.
QString pageRole(const QString& name)
{
    static const QStringList buildingManager{
        "BuildingAdminHomeScreen",       "CustomerBuildingsScreen",          "CustomerBuildingDetailScreen",
        "CustomerIssueHistoryScreen",    "CustomerMaintenanceHistoryScreen", "ProfileScreen",
        "ReportIssueScreen",
    };
    return buildingManager.contains(name) ? QStringLiteral("buildingManager") : QStringLiteral("technician");
}

// The splash and the first-start pages own the program's start, not a screen's work.
bool isStartPage(const QString& name)
{
    return name == QLatin1String("SplashScreen") || name == QLatin1String(SplashScreen::onboardingScreen);
}

// The buttons that start a save: their texts, as the screens write them.
bool startsASave(const QAbstractButton* button)
{
    static const QStringList words{"Kaydet", "Güncelle", "Gönder", "Tamamla", "Onayla", "Oluştur",
                                   "Ekle",   "Ata",      "Bildir", "Yenile",  "Değiştir", "ÇÖZ", "TAMAMLA"};
    const QString text = button->text();
    for (const QString& w : words)
        if (text.contains(w))
            return true;
    return false;
}

struct EveryScreenWorld : LeaveWorld {
    EveryScreenWorld(Form form, const QString& role) : m_form(form)
    {
        app = startProgram(form == Form::desktop ? AppForm::desktop : AppForm::smallScreen,
                           form == Form::desktop ? QSize(1400, 900) : QSize(412, 880), account(role));
        app->navigator()->pushAndRemoveAll(stubPage(QStringLiteral("start")));
        quiet();
        builders = ScreenBuilders::withServices(b.registry);
        readArguments();
        // A question a screen asks meanwhile is answered "no", as a user leaving would.
        QObject::connect(&dialogs, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d != underTest)
                    d->reject();
        });
        dialogs.start(10);
    }
    ~EveryScreenWorld()
    {
        dialogs.stop();
        settleAll();
        app.reset();
    }

    // Until every answer the program waits for has come and none follows.
    void quiet()
    {
        waitUntil([&] { return held().inFlight() == 0; });
        b.settle();
    }

    // The demo firm's records and ids under every argument key a screen
    // reads: of the signed-in user's own building where the role has one.
    void readArguments()
    {
        const QByteArray me = app->authProvider().currentUser()->id.toUtf8();
        const auto row = [this](const QByteArray& sql, const backend::PgParams& params = {}) {
            return QJsonDocument::fromJson(text(sql, params).toUtf8()).object();
        };
        QString buildingId = text("SELECT id::text FROM public.buildings WHERE status = 'active' AND (manager_id = $1::uuid "
                                  "OR primary_technician_id = $1::uuid) ORDER BY name LIMIT 1",
                                  {me});
        if (buildingId.isEmpty())
            buildingId = text("SELECT b.id::text FROM public.buildings b WHERE b.status = 'active' AND b.manager_id IS NOT "
                              "NULL AND EXISTS (SELECT 1 FROM public.elevators e WHERE e.building_id = b.id) ORDER BY b.name LIMIT 1");
        const QByteArray building = buildingId.toUtf8();
        const QString elevatorId =
            text("SELECT id FROM public.elevators WHERE building_id = $1::uuid ORDER BY is_active DESC, id LIMIT 1", {building});
        Building buildingRecord;
        Elevator elevatorRecord;
        try {
            buildingRecord = test::waitFor(b.registry.get<BuildingService>().getBuilding(buildingId, false));
        } catch (const std::exception&) {
            buildingRecord = Building::fromJson(row("SELECT to_jsonb(b)::text FROM public.buildings b WHERE id = $1::uuid", {building}));
        }
        try {
            elevatorRecord = test::waitFor(b.registry.get<IElevatorService>().getElevator(elevatorId));
        } catch (const std::exception&) {
            elevatorRecord = Elevator::fromJson(row("SELECT to_jsonb(e)::text FROM public.elevators e WHERE id = $1", {elevatorId.toUtf8()}));
        }
        QString issueId = text("SELECT id::text FROM public.issues WHERE elevator_id IN (SELECT id FROM public.elevators WHERE "
                               "building_id = $1::uuid) ORDER BY id LIMIT 1",
                               {building});
        if (issueId.isEmpty())
            issueId = text("SELECT id::text FROM public.issues ORDER BY id LIMIT 1");
        const QJsonObject issueRow = row("SELECT to_jsonb(i)::text FROM public.issues i WHERE id = $1::uuid", {issueId.toUtf8()});
        const QJsonObject contractRow =
            row("SELECT to_jsonb(c)::text FROM public.contracts c WHERE building_id = $1::uuid ORDER BY id LIMIT 1", {building});
        const QString customerId = text("SELECT coalesce(manager_id::text, '') FROM public.buildings WHERE id = $1::uuid", {building});
        const QJsonObject customerRow = row("SELECT to_jsonb(p)::text FROM public.profiles p WHERE id = $1::uuid", {customerId.toUtf8()});
        QString technicianId = text("SELECT id::text FROM public.profiles WHERE id = $1::uuid AND role = 'technician'", {me});
        if (technicianId.isEmpty())
            technicianId = text("SELECT id::text FROM public.profiles WHERE role = 'technician' AND is_active ORDER BY name LIMIT 1");
        const QJsonObject noteRow = row("SELECT to_jsonb(n)::text FROM public.technician_notes n ORDER BY id LIMIT 1");
        const QJsonObject statusRow = row("SELECT to_jsonb(h)::text FROM public.entity_status_history h ORDER BY id LIMIT 1");
        args = {
            {"elevator", NavigationRecords::wrap(elevatorRecord)},
            {"building", NavigationRecords::wrap(buildingRecord)},
            {"issue", NavigationRecords::wrap(Issue::fromJson(issueRow))},
            {"statusChange", statusRow.toVariantMap()},
            {"elevatorId", elevatorId},
            {"elevatorName", elevatorRecord.name},
            {"buildingId", buildingId},
            {"buildingName", buildingRecord.name},
            {"issueId", issueId},
            {"customerId", customerId},
            {"managerId", text("SELECT id::text FROM public.profiles WHERE role = 'manager' ORDER BY name LIMIT 1")},
            {"technicianId", technicianId},
            {"originalTechnicianId", technicianId},
            {"maintenanceId", text("SELECT id::text FROM public.maintenances WHERE elevator_id = $1 ORDER BY id LIMIT 1",
                                   {elevatorId.toUtf8()})},
            {"notificationId", text("SELECT id::text FROM public.notifications WHERE user_id = $1::uuid ORDER BY id LIMIT 1", {me})},
            {"conversationId", text("SELECT conversation_id::text FROM public.chat_conversation_participants WHERE user_id = "
                                    "$1::uuid ORDER BY conversation_id LIMIT 1",
                                    {me})},
            {"hasMaintenancePermission", true},
            {"canPerformMaintenance", true},
        };
        if (!customerRow.isEmpty())
            args.insert("customer", NavigationRecords::wrap(Customer::fromJson(customerRow)));
        if (!contractRow.isEmpty()) {
            const QStringList elevators = column("SELECT elevator_id FROM public.contract_elevator_links WHERE contract_id = '" +
                                                 contractRow.value("id").toString().toUtf8() + "'::uuid");
            args.insert("contract", NavigationRecords::wrap(Contract::fromJson(contractRow, elevators)));
        }
        if (!noteRow.isEmpty())
            args.insert("note", NavigationRecords::wrap(TechnicianNote::fromJson(noteRow)));
        // a technician's record as the managers' screens read it
        TechnicianProvider technicians(b.registry.get<IUserService>());
        try {
            test::waitFor(technicians.loadTechnicians(true));
            if (const std::optional<Technician> t = technicians.getTechnicianById(technicianId))
                args.insert("technician", NavigationRecords::wrap(*t));
        } catch (const std::exception&) {
        }
        quiet();
    }

    // The screen as the frame or the root view builds it, shown as it shows it.
    QWidget* open(const QString& name)
    {
        try {
            underTest = build(name);
        } catch (const std::exception& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.what();
            underTest = nullptr;
        }
        return underTest;
    }
    QWidget* build(const QString& name)
    {
        b.cache().clearAll();
        if (m_form == Form::page) {
            QVariantMap pageArgs = args;
            auto* form = new ContractFormProvider;
            pageArgs.insert(ContractWizardStep::formKey(), QVariant::fromValue<QObject*>(form));
            QWidget* page = app->createPage(name, pageArgs);
            if (!page) {
                delete form;
                return nullptr;
            }
            form->setParent(page);
            app->navigator()->push(page);
            return page;
        }
        ScreenBuild build;
        build.args = StateReader(args);
        build.context = ScreenContext::desktopScreen(&routes, ManagerRoute::dashboard, &b.registry);
        build.issues = keptByItsTasks<IssueService>(b.registry.get<IIssueService>());
        build.contractForm = std::shared_ptr<QObject>(new ContractFormProvider, [](QObject* f) { f->deleteLater(); });
        build.host = app.get();
        QWidget* screen = builders->build(name, build);
        if (!screen)
            return nullptr;
        // the frame keeps the build's facade and form as long as the screen
        QObject::connect(screen, &QObject::destroyed, [issues = build.issues, form = build.contractForm]() mutable {
            issues.reset();
            form.reset();
        });
        screen->resize(1100, 800);
        screen->show();
        return screen;
    }

    // Away from the screen as the frame or the page stack goes: it is told,
    // then deleted while the answers still wait.
    void leaveScreen(QPointer<QWidget> screen)
    {
        QPointer<QWidget> gone(screen);
        if (!screen) {
            // it went by itself (a page that hands over to another)
        } else if (m_form == Form::page && app->navigator()->top() == screen) {
            app->navigator()->pop();
        } else {
            if (auto* s = qobject_cast<Screen*>(screen))
                s->leave();
            screen->hide();
            screen->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return gone.isNull();
        })) << "the screen was deleted";
        // the stack holds its start page again
        if (m_form == Form::page) {
            while (app->navigator()->top() && app->navigator()->top()->objectName() != QLatin1String("start") &&
                   app->navigator()->canPop())
                app->navigator()->pop();
            if (!app->navigator()->top() || app->navigator()->top()->objectName() != QLatin1String("start"))
                app->navigator()->pushAndRemoveAll(stubPage(QStringLiteral("start")));
        }
    }

    // Let go the screen's answers one at a time: how many it took.
    int answersOfALoad(int most)
    {
        int n = 0;
        while (n < most && nextHeld()) {
            held().releaseOne();
            ++n;
        }
        return n;
    }

    std::unique_ptr<ElevatorApp> app;
    std::shared_ptr<ScreenBuilders> builders;
    QVariantMap args;
    QTimer dialogs;
    // the screen now opened (a page may be a dialog of its own)
    QPointer<QWidget> underTest;

private:
    Form m_form;
};

// The screens of both registrations, in name order; a shard is every
// of-th of a form's and role's screens, so that ctest runs them side by side.
struct Shard {
    Form form;
    QString role;
    int index;
    int of;
};

void PrintTo(const Shard& s, std::ostream* out)
{
    *out << (s.form == Form::desktop ? "desktop, " : "pages, ") << s.role.toStdString() << ", " << s.index << " of " << s.of;
}

std::string shardName(const testing::TestParamInfo<Shard>& info)
{
    const Shard& s = info.param;
    return (s.form == Form::desktop ? std::string("desktop_") : std::string("page_")) + s.role.toStdString() + "_" +
           std::to_string(s.index);
}

class EveryScreenLeftMidWork : public testing::TestWithParam<Shard> {};

// Every answer count of a load at which the screen is left: none, the
// first, the middle one, the last but one.
QList<int> leavingMoments(int answers)
{
    QList<int> moments{0};
    for (int k : {1, answers / 2, answers - 1})
        if (k > 0 && k < answers && !moments.contains(k))
            moments.append(k);
    return moments;
}

QStringList casesOf(EveryScreenWorld& w, const Shard& shard)
{
    QStringList names = shard.form == Form::desktop ? w.builders->names() : w.app->pageNames();
    names.sort();
    QStringList mine;
    int i = 0;
    for (const QString& name : names) {
        if (isStartPage(name))
            continue;
        if (shard.form == Form::page && pageRole(name) != shard.role)
            continue;
        if (i++ % shard.of == shard.index)
            mine.append(name);
    }
    return mine;
}

} // namespace

TEST_P(EveryScreenLeftMidWork, LeftBeforeBetweenAndAfterItsAnswersAndDuringASave)
{
    const Shard shard = GetParam();
    EveryScreenWorld w(shard.form, shard.role);
    const QStringList names = casesOf(w, shard);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // the whole load, answer by answer
        w.hold();
        QPointer<QWidget> screen = w.open(name);
        ASSERT_TRUE(screen) << "the registration builds the screen from the demo firm's arguments";
        const int answers = w.answersOfALoad(40);
        w.held().releaseAll();
        w.quiet();
        // a save started on the loaded screen, left while it waits
        QPointer<QAbstractButton> save;
        for (QAbstractButton* button : screen ? screen->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
            if (button->isVisible() && button->isEnabled() && startsASave(button)) {
                save = button;
                break;
            }
        if (save) {
            w.hold();
            save->click();
            w.nextHeld();
        }
        w.leaveScreen(screen);
        w.settleAll();

        for (const int k : leavingMoments(answers)) {
            SCOPED_TRACE(k);
            w.hold();
            screen = w.open(name);
            ASSERT_TRUE(screen);
            for (int i = 0; i < k && w.nextHeld(); ++i)
                w.held().releaseOne();
            w.nextHeld();
            w.leaveScreen(screen);
            w.settleAll();
        }
    }
    // the program goes on: a screen opens and loads as before
    QPointer<QWidget> again = w.open(names.first());
    ASSERT_TRUE(again);
    w.quiet();
    w.leaveScreen(again);
}

INSTANTIATE_TEST_SUITE_P(, EveryScreenLeftMidWork, testing::ValuesIn([] {
                             std::vector<Shard> shards;
                             const struct {
                                 Form form;
                                 const char* role;
                                 int of;
                             } groups[] = {{Form::desktop, "manager", 8},
                                           {Form::page, "technician", 10},
                                           {Form::page, "buildingManager", 1}};
                             for (const auto& g : groups)
                                 for (int i = 0; i < g.of; ++i)
                                     shards.push_back({g.form, QString::fromLatin1(g.role), i, g.of});
                             return shards;
                         }()),
                         shardName);
