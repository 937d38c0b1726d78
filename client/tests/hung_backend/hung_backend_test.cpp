// The backend program itself hung (its process stopped where it stands, its
// port still taking connections) under the main screens' loads and saves,
// then continued. Each wait the user sees ends within the time-out in the
// sentence that says the server did not answer in time, never a false reason
// and never zeros for figures, and the next load after the backend goes on
// shows the data again.
#include "home/home_world.h"
#include "services/connectivity_helper_service.h"

#include "components/busy_button.h"
#include "components/connectivity_banner.h"
#include "layouts/desktop_sidebar.h"
#include "layouts/icon_widgets.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "models/city_data_helper.h"
#include "screens/home/manager_dashboard_view.h"
#include "screens/home/manager_home_screen.h"
#include "screens/home/technician_home_screen.h"
#include "screens/chat/modern_chat_screen.h"
#include "screens/maintenance_run/maintenance_completion_confirmation_screen.h"
#include "screens/maintenance_run/maintenance_start_screen.h"
#include "components/pull_to_refresh.h"
#include "screens/manager/building_detail_screen.h"
#include "screens/manager/edit_building_screen.h"
#include "services/building_service.h"
#include "services/core/backend_errors.h"
#include "support/fake_connectivity.h"
#include "support/manual_timers.h"
#include "support/painted_texts.h"
#include "support/transfer_timeout.h"
#include "support/widget_finders.h"
#include "ui/pull_gesture.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QScrollArea>

using namespace home_test;

namespace {

struct HungWorld : HomeWorld {
    // the device's network is up whatever the test machine's name look-ups say
    test::FakeConnectivity connectivity;

    HungWorld()
        : HomeWorld(false,
                    [this](startup_test::StartupBackend& backend) {
                        backend.registry.registerOwned<ConnectivityHelperService>(
                            std::make_shared<ConnectivityHelperService>(connectivity));
                    },
                    std::nullopt, {}, true)
    {
        CityDataHelper::setDataFile(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client/assets/data/turkey_cities.json");
        ConnectivityPlatform::setShared(&connectivity);
        Preferences::setInstance(b.preferences);
    }
    ~HungWorld()
    {
        b.process->goOn();
        Preferences::setInstance(nullptr);
        ConnectivityPlatform::setShared(nullptr);
    }

    backend::testing::BackendProcess& process() { return *b.process; }
    QString text(const QByteArray& sql) { return b.server.sql(sql).text(0, 0); }
};

// Every text the program's windows paint now, the painted cards' and rows' included.
QString shownTexts()
{
    QStringList all;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            all += painted::texts(top);
    return all.join(QLatin1Char(' '));
}

// What the user reads once the wait ended: the no-answer sentence of a
// hung server, and none of the other reasons a failure can give.
void expectToldTheServerDidNotAnswer(const QString& shown)
{
    EXPECT_TRUE(shown.contains(QStringLiteral("Sunucu zamanında yanıt vermedi"))) << shown.toStdString();
    for (const QString& wrong : {NoAnswerText::unreachable, QStringLiteral("İnternet"), QStringLiteral("Exception"),
                                 QStringLiteral("bulunamadı"), QStringLiteral("required")})
        EXPECT_FALSE(shown.contains(wrong)) << wrong.toStdString() << " in " << shown.toStdString();
}

// Every connectivity banner on screen names the late server.
void expectBannersSayLate(QWidget* window)
{
    for (ConnectivityBanner* banner : window->findChildren<ConnectivityBanner*>()) {
        if (!banner->isVisible())
            continue;
        EXPECT_EQ(banner->state(), ConnectivityBanner::State::offline);
        EXPECT_TRUE(painted::texts(banner->warningCard()).join(' ').contains(ConnectivityBanner::lateTitle));
    }
}

struct ManagerCase {
    const char* name;
    // Brings the screen to where its wait starts (the backend answering).
    std::function<void(ManagerHomeScreen&)> prepare;
    // The user's gesture that waits for the backend.
    std::function<void(ManagerHomeScreen&)> act;
    // The data shown again (after the backend went on and the gesture was made again).
    std::function<bool(ManagerHomeScreen&)> shownAgain;
};

} // namespace

// The manager's dashboard, his lists and a building save, each made while
// the backend program hangs: the wait ends in the sentence, the dashboard's
// cards say their figures are unread rather than 0, and once the backend goes
// on the same gesture shows the data again.
TEST(HungBackend, TheManagersLoadsAndSavesEndInTheServerNotAnsweringAndRecover)
{
    HungWorld w;
    const test::ShortTransferTimeout timeout(std::chrono::milliseconds(1500));
    std::unique_ptr<ElevatorApp> app = w.startProgram(AppForm::desktop, QSize(1400, 900), w.account("manager"));
    // the signed-in manager's home, as the login page opens it
    app->navigator()->pushAndRemoveAll(app->createPage(QStringLiteral("ManagerHomeScreen")));
    auto* home = qobject_cast<ManagerHomeScreen*>(app->navigator()->top());
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] { return !home->dashboard()->cardValue(2).isEmpty(); }));
    MasterDesktopLayout* frame = home->frame();
    const auto sidebar = [frame](const QString& entry) {
        return [frame, entry](ManagerHomeScreen&) {
            QTest::mouseClick(frame->sidebar()->entry(entry), Qt::LeftButton);
        };
    };
    const auto leaveTo = [frame](const QString& entry) {
        return [frame, entry](ManagerHomeScreen&) {
            QTest::mouseClick(frame->sidebar()->entry(entry), Qt::LeftButton);
            (void)waitUntil([] { return BackendClient::requestsInFlight() == 0; });
        };
    };
    const QString buildingId = w.text("SELECT id::text FROM public.buildings WHERE status = 'active' ORDER BY name LIMIT 1");
    // the list's count of its rows, and not nought
    const auto counts = [](const QString& noun) {
        return [noun](ManagerHomeScreen&) {
            const QRegularExpression count(QStringLiteral("\\b[1-9][0-9]* ") + noun + QStringLiteral("\\b"),
                                           QRegularExpression::UseUnicodePropertiesOption);
            return count.match(shownTexts()).hasMatch();
        };
    };
    const auto form = [frame] { return qobject_cast<EditBuildingScreen*>(frame->body()); };

    const ManagerCase cases[] = {
        {"the dashboard's refresh", leaveTo("Dashboard"),
         [&](ManagerHomeScreen& h) {
             w.b.cache().clearAll();
             uitest::pullToRefresh(h.dashboard()->scrollArea(), [] {});
         },
         [](ManagerHomeScreen& h) { return h.dashboard()->cardValue(2).toInt() > 0; }},
        {"the customer list", leaveTo("Dashboard"), sidebar("Müşteriler"), counts("Müşteri")},
        {"the building list", leaveTo("Dashboard"), sidebar("Yapılar"), counts("Yapı")},
        {"the elevator list", leaveTo("Dashboard"), sidebar("Asansörler"), counts("Asansör")},
        {"the maintenance list", leaveTo("Dashboard"), sidebar("Bakım Geçmişi"), counts("Bakım")},
        {"a building save",
         [&](ManagerHomeScreen&) {
             const Building stored = test::waitFor(w.b.registry.get<BuildingService>().getBuilding(buildingId, false));
             app->routeProvider().navigateToBuildingDetail(stored);
             ASSERT_TRUE(waitUntil([&] {
                 auto* detail = qobject_cast<BuildingDetailScreen*>(frame->body());
                 return detail && !detail->isLoadingData();
             }));
             qobject_cast<BuildingDetailScreen*>(frame->body())->editBuilding();
             ASSERT_TRUE(waitUntil([&] {
                 return form() && form()->selectedDistrict().has_value() && BackendClient::requestsInFlight() == 0;
             }));
             QLineEdit* name = test::shownChild<QLineEdit>(form(), "name");
             name->selectAll();
             QTest::keyClicks(name, QStringLiteral("Yeni Ad 7"));
         },
         [&](ManagerHomeScreen&) { QTest::mouseClick(test::shownChild<BusyButton>(form(), "saveButton"), Qt::LeftButton); },
         // saved: the form gives way to the building's detail with its new name
         [&](ManagerHomeScreen&) {
             auto* detail = qobject_cast<BuildingDetailScreen*>(frame->body());
             return detail && detail->building().name == QStringLiteral("Yeni Ad 7") &&
                    w.text("SELECT name FROM public.buildings WHERE id = '" + buildingId.toUtf8() + "'") ==
                        QStringLiteral("Yeni Ad 7");
         }},
    };
    for (const ManagerCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*home);
        w.process().hang();
        c.act(*home);
        ASSERT_TRUE(waitUntil([&] { return shownTexts().contains(QStringLiteral("Sunucu zamanında")); }))
            << shownTexts().toStdString();
        expectToldTheServerDidNotAnswer(shownTexts());
        expectBannersSayLate(app.get());
        if (std::string_view(c.name) == "the dashboard's refresh") {
            for (int card = 0; card < home->dashboard()->cards().size(); ++card) {
                if (!home->dashboard()->cardValue(card).isEmpty()) {
                    EXPECT_EQ(home->dashboard()->cardValue(card), QStringLiteral("—")) << card;
                }
            }
        }
        app->grab().save(shotPath(QStringLiteral("hung_backend_%1.png").arg(QString::fromUtf8(c.name).replace(' ', '_'))));

        w.process().goOn();
        // what the hung backend had taken lands now; the next load reads afresh
        ASSERT_TRUE(waitUntil([] { return BackendClient::requestsInFlight() == 0; }));
        c.prepare(*home);
        c.act(*home);
        EXPECT_TRUE(waitUntil([&] { return c.shownAgain(*home); })) << shownTexts().toStdString();
        EXPECT_TRUE(waitUntil([] { return !shownTexts().contains(QStringLiteral("Sunucu zamanında")); }))
            << shownTexts().toStdString();
    }
}

// The technician's home, his maintenance completion ("Bakımı Tamamla") and
// a chat text, each while the backend program hangs. The home and the
// completion end in the sentence (the running maintenance's banner names the
// late server); the text waits in the conversation, said to wait, not to
// have failed. Once the backend goes on the home reads its figures again,
// the completion is stored once and the text is sent once.
TEST(HungBackend, TheTechniciansHomeCompletionAndChatTextSayTheServerDidNotAnswerAndRecover)
{
    HungWorld w;
    test::ManualTimers probes;
    w.b.client->reachability().setTimers(probes.factory());
    const test::ShortTransferTimeout timeout(std::chrono::milliseconds(1500));
    const backend::seed::DemoAccount technician = w.account("technician");
    std::unique_ptr<ElevatorApp> app = w.startProgram(AppForm::smallScreen, QSize(412, 880), technician);
    PageNavigator* pages = app->navigator();
    pages->pushAndRemoveAll(app->createPage(QStringLiteral("TechnicianHomeScreen")));
    auto* home = qobject_cast<TechnicianHomeScreen*>(pages->top());
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] { return home->data().statisticsTime.has_value() && BackendClient::requestsInFlight() == 0; }));
    const QByteArray technicianId = w.text("SELECT id::text FROM public.profiles WHERE phone = '" + technician.phone.toUtf8() + "'").toUtf8();

    // the home's pull
    {
        SCOPED_TRACE("the home's pull");
        auto* pull = home->findChild<PullToRefresh*>();
        ASSERT_TRUE(pull);
        w.b.cache().clearAll();
        w.process().hang();
        uitest::pullToRefresh(pull->host(), [] {});
        ASSERT_TRUE(waitUntil([&] { return shownTexts().contains(QStringLiteral("Sunucu zamanında")); }))
            << shownTexts().toStdString();
        expectToldTheServerDidNotAnswer(shownTexts());
        app->grab().save(shotPath(QStringLiteral("hung_backend_technician_home.png")));
        w.process().goOn();
        ASSERT_TRUE(waitUntil([] { return BackendClient::requestsInFlight() == 0; }));
        // a new fault of his meanwhile: the next pull shows it
        const int before = home->data().activeIssueCount;
        w.b.server.sql("INSERT INTO public.issues (elevator_id, title, description, status, technician_id) "
                       "SELECT id, 'yeni', 'Kapı kapanmıyor', 'faulty', $1::uuid FROM public.elevators ORDER BY id LIMIT 1",
                       {technicianId});
        w.b.cache().clearAll();
        uitest::pullToRefresh(pull->host(), [] {});
        EXPECT_TRUE(waitUntil([&] { return home->data().activeIssueCount == before + 1; }));
        EXPECT_TRUE(waitUntil([] { return !shownTexts().contains(QStringLiteral("Sunucu zamanında")); }))
            << shownTexts().toStdString();
    }

    // the maintenance completion
    {
        SCOPED_TRACE("the maintenance completion");
        const QString elevator = w.text("SELECT id FROM public.elevators ORDER BY id LIMIT 1");
        const QString id = w.text("INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic) "
                                  "VALUES ('" + elevator.toUtf8() + "', now(), 'assigned', '" + technicianId +
                                  "'::uuid, false) RETURNING id::text");
        // no place to check the technician's position against
        w.b.server.sql("UPDATE public.buildings b SET latitude = NULL, longitude = NULL FROM public.elevators e "
                       "WHERE e.id = $1 AND b.id = e.building_id", {elevator.toUtf8()});
        auto* run = new MaintenanceStartScreen(id, false, MaintenanceRunDeps::fromRegistry(w.b.registry),
                                               ScreenContext::page(&w.b.registry));
        pages->push(run);
        ASSERT_TRUE(waitUntil([&] { return run->isLoaded() && !run->isLoading(); }));
        for (const QString& title : run->runState().titles()) {
            QCheckBox* box = run->markBox(title, MaintenanceRunState::Mark::suitable);
            ASSERT_TRUE(box) << title.toStdString();
            box->click();
            ASSERT_TRUE(waitUntil([&] { return run->runState().markOf(title).has_value(); }));
        }
        ASSERT_TRUE(waitUntil([] { return BackendClient::requestsInFlight() == 0; }));
        QTest::mouseClick(run->findChild<QPushButton*>("runAction"), Qt::LeftButton);
        MaintenanceCompletionConfirmationScreen* done = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (done = qobject_cast<MaintenanceCompletionConfirmationScreen*>(pages->top())); }));
        uitest::settle();
        w.process().hang();
        QTest::mouseClick(done->findChild<QPushButton*>("doneConfirm"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return shownTexts().contains(QStringLiteral("Sunucu zamanında")); }))
            << shownTexts().toStdString();
        expectToldTheServerDidNotAnswer(shownTexts());
        expectBannersSayLate(app.get());
        app->grab().save(shotPath(QStringLiteral("hung_backend_completion.png")));
        answer(openDialog(), QStringLiteral("Tamam"));
        w.process().goOn();
        ASSERT_TRUE(waitUntil([] { return BackendClient::requestsInFlight() == 0; }));
        ASSERT_EQ(pages->top(), done) << "the page stays for another try";
        QTest::mouseClick(done->findChild<QPushButton*>("doneConfirm"), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return pages->top() == home; })) << shownTexts().toStdString();
        EXPECT_EQ(w.text("SELECT status FROM public.maintenances WHERE id = '" + id.toUtf8() + "'"), "completed");
    }

    // a chat text
    {
        SCOPED_TRACE("a chat text");
        const backend::testing::Session session = w.b.server.signIn(
            {QString(), technician.email, technician.password, technician.role, technician.name});
        const QString managerId = w.text("SELECT id::text FROM public.profiles WHERE role = 'manager' ORDER BY name LIMIT 1");
        const QJsonObject body{{"action", "createConversation"},
                               {"data", QJsonObject{{"otherUserId", managerId}, {"type", "one_to_one"}}}};
        const QString conversation =
            w.b.server.request("POST", "/functions/v1/chat-operations", QJsonDocument(body).toJson(QJsonDocument::Compact),
                               w.b.server.headersFor(session))
                .json().toObject().value("conversation").toObject().value("id").toString();
        ASSERT_FALSE(conversation.isEmpty());
        auto* chat = new ModernChatScreen({conversation, QStringLiteral("Konuşma"), managerId, QStringLiteral("Yönetici"), false},
                                          ScreenContext::page(&w.b.registry));
        pages->push(chat);
        ASSERT_TRUE(waitUntil([&] { return !chat->isLoading() && BackendClient::requestsInFlight() == 0; }));
        w.process().hang();
        auto* field = chat->findChild<QPlainTextEdit*>("chatInput");
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("Kapi kilitli"));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return chat->waitingRows().size() == 1; })) << shownTexts().toStdString();
        EXPECT_TRUE(waitUntil([] { return shownTexts().contains(QStringLiteral("Gönderilmeyi bekliyor")); }))
            << shownTexts().toStdString();
        EXPECT_FALSE(shownTexts().contains(QStringLiteral("gönderilemedi"))) << shownTexts().toStdString();
        app->grab().save(shotPath(QStringLiteral("hung_backend_chat.png")));
        w.process().goOn();
        const QByteArray stored = "SELECT count(*) FROM public.chat_messages WHERE conversation_id = '" +
                                  conversation.toUtf8() + "' AND content = 'Kapi kilitli'";
        // the program's own look finds the server back, and the text goes out
        EXPECT_TRUE(waitUntil([&] {
            probes.fireAll();
            return chat->waitingRows().isEmpty() && w.text(stored) == "1";
        }))
            << w.text(stored).toStdString() << " " << shownTexts().toStdString();
        EXPECT_EQ(w.text(stored), "1");
    }
}
