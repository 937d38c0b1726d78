// Buttons that start a request: busy from the tap until the request ends, and
// a second tap meanwhile sends nothing. First the kit's helper on each kind of
// button, then screens on the real backend with its answers held back.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/toggle_switch.h"
#include "screens/auth/auth_pages.h"
#include "screens/chat/chat_options.h"
#include "screens/contact/contact_info_screen.h"
#include "services/message_template_service.h"
#include "screens/notifications/messaging_operations_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/profile/customer_profile_screen.h"
#include "screens/qr/qr_print_screen.h"
#include "platform/core/file_facilities.h"
#include "services/cache/data_cache_service.h"
#include "services/chat/chat_service.h"
#include "services/contact_service.h"
#include "services/edge_function_service.h"
#include "services/elevator_photo_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "documents/document_assets.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/notification_service.h"
#include "services/user_settings_service.h"
#include "support/held_replies.h"
#include "support/widget_finders.h"
#include "widgets/elevator_maintenance_toggle_dialog.h"
#include "widgets/elevator_photos_section.h"
#include "widgets/elevator_price_update_dialog.h"

#include <QCoroSignal>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace home_test;

namespace {

// A request the test ends: it waits for `done`.
class Gate : public QObject {
    Q_OBJECT
public:
    // Goes up inside the call to request(), so a test can read it straight after a click without
    // waiting for events.
    int started = 0;
    // A QCoro task runs at once up to its first suspension: the call counts itself, then waits for
    // the next done(). The signal is not remembered, so an emit before the call ends nothing, and
    // each started request needs an emit after it.
    QCoro::Task<void> request()
    {
        ++started;
        co_await qCoro(this, &Gate::done);
    }
signals:
    void done();
};

// Searches the button's children at any depth. isVisibleTo asks whether the spinner would show if
// the button did, so the answer doesn't depend on the window being exposed. A button with no
// spinner and one whose spinner is hidden both give false.
bool spinnerShown(QAbstractButton* button)
{
    for (CircularProgress* spinner : button->findChildren<CircularProgress*>())
        if (spinner->isVisibleTo(button))
            return true;
    return false;
}

} // namespace

// Each kind of button the screens use: busy with its spinner from the tap,
// a second tap or key starts nothing, idle again at the end. Whether the
// button is enabled stays the request's to say: one that leaves its button
// disabled finds it so.
TEST(BusyRequest, EveryKindOfButtonIsBusyFromTheTapAndTakesNoSecondOne)
{
    const struct {
        const char* name;
        std::function<QAbstractButton*()> make;
        // True for requests that disable their own button while they run, which makes the expected
        // end state a disabled button instead of an enabled one.
        bool requestDisablesIt;
    } cases[] = {
        {"push button", [] { return new QPushButton(QStringLiteral("Kaydet")); }, false},
        {"busy button", [] { return filledBusyButton(QStringLiteral("Gönder"), Qt::darkGreen); }, false},
        {"busy button with an icon", [] { return filledBusyButton(QStringLiteral("Gönder"), Qt::darkGreen, QStringLiteral("send")); }, false},
        {"tool button", [] { return new QToolButton; }, false},
        {"icon button", [] { return new IconButton(QStringLiteral("refresh"), Qt::black, QStringLiteral("Yenile"), 24); }, false},
        {"push button its request leaves disabled", [] { return new QPushButton(QStringLiteral("Tamamla")); }, true},
        {"busy button its request leaves disabled", [] { return filledBusyButton(QStringLiteral("Onayla"), Qt::darkGreen); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout hands the button to host, so each case's button is destroyed with host at the
        // end of its round. The gate is declared later and goes first, which is why every request
        // is ended before the round closes.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        QAbstractButton* button = c.make();
        layout->addWidget(button);
        Gate gate;
        const bool disables = c.requestDisablesIt;
        startsRequest(button, [&gate, button, disables]() -> QCoro::Task<void> {
            // Connected before gate.request() starts to wait, and Qt calls slots in the order of
            // connection. So done() disables the button first and ends the request after that, and
            // the end of the busy state meets a button that is already disabled. Single shot,
            // because every request makes its own connection.
            if (disables)
                QObject::connect(&gate, &Gate::done, button, [button] { button->setEnabled(false); }, Qt::SingleShotConnection);
            return gate.request();
        });
        host.resize(240, 80);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        QTest::mouseClick(button, Qt::LeftButton);
        // No wait between the click and these checks: the request has to start, and the spinner
        // has to show, within the tap itself.
        EXPECT_EQ(gate.started, 1);
        EXPECT_TRUE(requestRunning(button));
        EXPECT_TRUE(spinnerShown(button)) << "busy from the tap";
        // Three ways to press a button are tried while the request waits: the mouse, the Space key
        // and click() from code. The count has to stay at 1 after all of them.
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        button->click();
        EXPECT_EQ(gate.started, 1) << "a second tap while the request runs starts nothing";

        emit gate.done();
        // Waited for, as the end of the request may need a turn of the event loop to reach the
        // button.
        ASSERT_TRUE(uitest::waitUntil([&] { return !requestRunning(button); }));
        EXPECT_FALSE(spinnerShown(button));
        EXPECT_EQ(button->isEnabled(), !disables) << "as the request left it";
        // A disabled button takes no clicks, so only the others are tapped again. That second
        // request is ended too, since the gate and the button are about to go out of scope while
        // it would still be waiting.
        if (!disables) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(gate.started, 2) << "a tap after the request starts the next one";
            emit gate.done();
            ASSERT_TRUE(uitest::waitUntil([&] { return !requestRunning(button); }));
        }
    }
}

// A tapped frame (a sheet's option, say) that starts a request is busy the same
// way: no second tap while it runs, taps again afterwards.
TEST(BusyRequest, ATappedFrameIsBusyUntilItsRequestEnds)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* frame = new ClickableFrame;
    // The frame has no content to give it a size, and mouseClick aims at the centre of the widget.
    frame->setMinimumSize(200, 48);
    layout->addWidget(frame);
    Gate gate;
    startsRequest(frame, [&gate] { return gate.request(); });
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    QTest::mouseClick(frame, Qt::LeftButton);
    EXPECT_EQ(gate.started, 1);
    EXPECT_TRUE(requestRunning(frame));
    bool spinning = false;
    // The same search as in spinnerShown, written out here because that helper takes a
    // QAbstractButton.
    for (CircularProgress* spinner : frame->findChildren<CircularProgress*>())
        spinning = spinning || spinner->isVisibleTo(frame);
    EXPECT_TRUE(spinning) << "busy from the tap";
    QTest::mouseClick(frame, Qt::LeftButton);
    EXPECT_EQ(gate.started, 1) << "a second tap while the request runs starts nothing";
    emit gate.done();
    ASSERT_TRUE(uitest::waitUntil([&] { return !requestRunning(frame); }));
    QTest::mouseClick(frame, Qt::LeftButton);
    EXPECT_EQ(gate.started, 2);
    // Ends the second request as well, so that nothing still waits on the gate when it is
    // destroyed at the end of the test.
    emit gate.done();
    ASSERT_TRUE(uitest::waitUntil([&] { return !requestRunning(frame); }));
}

// A button whose screen goes while its request runs goes with it, quietly.
TEST(BusyRequest, TheScreenGoingWhileItsRequestRunsEndsQuietly)
{
    // Outlives the host, so done() can still be emitted after the button is gone.
    Gate gate;
    auto* host = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Kaydet"), host);
    startsRequest(button, [&gate] { return gate.request(); });
    host->show();
    button->click();
    // Makes sure the request is really under way; otherwise deleting the host would prove nothing.
    ASSERT_EQ(gate.started, 1);
    // Takes the button, its child, along while the request is suspended. The emit that follows
    // resumes the request with no button left to restore. The test passes when that neither
    // crashes nor touches the deleted button.
    delete host;
    emit gate.done();
    // Lets events that were posted by the ending request run inside this test rather than in a
    // later one.
    QCoreApplication::processEvents();
}

namespace {

// An elevator of the demo firm in service, with another one in its building.
QString elevatorWithNeighbour(HomeWorld& w)
{
    // The subquery counts the elevator itself too, so more than 1 means at least one neighbour: a
    // lone elevator counts 1 and is passed over, a pair counts 2 and qualifies. The order by id
    // makes the pick the same on each call as long as the data stays the same.
    return w.b.server.sql("SELECT e.id FROM public.elevators e WHERE e.is_active AND e.include_in_maintenance "
                          "AND e.status <> 'outOfService' AND (SELECT count(*) FROM public.elevators o "
                          "WHERE o.building_id = e.building_id AND o.is_active AND o.include_in_maintenance) > 1 "
                          "ORDER BY e.id LIMIT 1")
        .text(0, 0);
}

Elevator elevatorOf(HomeWorld& w, const QString& id) { return test::waitFor(w.b.registry.get<IElevatorService>().getElevator(id)); }

// The question a tap asked (a dialog besides the tapped one's own), answered with its yes.
void answerTheQuestion(const QString& yes, const QWidget* own = nullptr)
{
    // Polls the top-level windows, because the question may open only after the click has
    // returned. With own left null no dialog is excluded, which suits a tapped widget that isn't
    // in a dialog itself.
    AppDialog* question = nullptr;
    uitest::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible() && d != own)
                question = d;
        return question != nullptr;
    });
    // A gtest ASSERT leaves only this helper. The test that called it goes on with the failure
    // recorded, and the yes is not pressed.
    ASSERT_TRUE(question) << "no question after the tap";
    answer(question, yes);
}

// A dialog open besides the tapped one's own window.
bool aDialogIsOpen(const QWidget* own)
{
    // Looks once, without waiting. The window of the tapped widget is left out, as it may be a
    // dialog itself and stays open during the request.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<AppDialog*>(w) && w->isVisible() && w != own)
            return true;
    return false;
}

} // namespace

// Screens whose buttons, switches and tapped frames send a request, on the
// real backend with the answers held: the second tap while the first answer
// waits sends nothing more (nor asks its question again), and once the answer
// comes the button takes taps again.
TEST(BusyRequest, ASecondTapWhileTheAnswerIsHeldSendsNothing)
{
    struct Opened {
        // The widget that the test takes ownership of and deletes at the end of the case. It need
        // not be the direct parent of the tapped widget: the conversation case returns the host
        // that its sheet sits on.
        QWidget* screen = nullptr;
        QAbstractButton* button = nullptr;
        ClickableFrame* frame = nullptr;   // in place of a button
        // Empty when the tap sends its request directly. When set, it runs right after the first
        // tap only, so a question asked by the second tap would stay open and be noticed.
        std::function<void()> confirm;     // the question the tap asks, answered
    };
    struct Case {
        const char* name;
        const char* role;
        std::function<Opened(HomeWorld&)> open;
    };
    // Static, so the captureless lambdas below can use it, and the picture file stays on disk for
    // as long as the dialog may read it.
    static QTemporaryDir files;
    const Case cases[] = {
        {"notifications: mark all read", "buildingManager",
         [](HomeWorld& w) {
             const QString id = w.b.server.sql("SELECT id::text FROM auth.users WHERE email = lower($1)",
                                                {w.account("buildingManager").email.toUtf8()}).text(0, 0);
             auto* screen = new NotificationsScreen(id, w.b.registry.get<NotificationService>(), ScreenContext::page(&w.b.registry));
             screen->resize(420, 860);
             screen->show();
             uitest::waitUntil([&] { return !w.b.held->inFlight(); });
             return Opened{screen, screen->findChild<QAbstractButton*>(QStringLiteral("notificationsMarkAll"))};
         }},
        {"contact information: save", "manager",
         [](HomeWorld& w) {
             // The screen gets the service by reference and lives on after this lambda returns, so
             // the service can't be a local. Static storage keeps it alive until the case is over.
             static std::unique_ptr<ContactService> contacts;
             contacts = std::make_unique<ContactService>(w.b.registry.get<BackendClient>(), w.b.registry.get<EdgeFunctionService>());
             ScreenContext context;
             context.desktop = true;
             auto* screen = new ContactInfoScreen(*contacts, context);
             screen->resize(1200, 900);
             screen->show();
             uitest::waitUntil([screen] { return !screen->isBusy() && screen->hasRecord(); });
             test::shownChild<FormTextField>(screen, "contactPhone")->setText(QStringLiteral("0216 555 44 33"));
             return Opened{screen, screen->saveButton()};
         }},
        {"elevator photo: upload", "manager",
         [](HomeWorld& w) {
             QImage picture(48, 48, QImage::Format_RGB32);
             picture.fill(Qt::darkCyan);
             const QString path = files.filePath(QStringLiteral("kabin.png"));
             picture.save(path);
             auto* dialog = new ElevatorPhotoUploadDialog(elevatorWithNeighbour(w), w.b.registry.get<ElevatorPhotoService>(),
                                                          w.b.registry.get<EdgeFunctionService>(), {});
             dialog->choose(path);
             dialog->show();
             return Opened{dialog, dialog->uploadButton()};
         }},
        {"elevator photo: delete", "manager",
         [](HomeWorld& w) {
             const QString id = elevatorWithNeighbour(w);
             // Inserted before the section is built, so that its first load already finds a photo
             // and there is a delete button to tap.
             w.b.server.sql("INSERT INTO public.elevator_photos (elevator_id, photo_url) VALUES ($1, 'http://127.0.0.1:1/x.png')",
                            {id.toUtf8()});
             auto* section = new ElevatorPhotosSection(id, ScreenContext::page(&w.b.registry));
             section->resize(600, 500);
             section->show();
             uitest::waitUntil([section] { return !section->isLoading(); });
             return Opened{section, section->findChild<QAbstractButton*>(QStringLiteral("deletePhotoButton")), nullptr,
                           [] { answerTheQuestion(QStringLiteral("Sil")); }};
         }},
        {"elevator price: update", "manager",
         [](HomeWorld& w) {
             auto* dialog = new ElevatorPriceUpdateDialog(elevatorOf(w, elevatorWithNeighbour(w)),
                                                          w.b.registry.get<DataCacheService>(),
                                                          w.b.registry.get<IElevatorService>());
             dialog->priceField()->setText(QStringLiteral("4321"));
             dialog->reasonField()->setPlainText(QStringLiteral("Yıllık fiyat güncellemesi"));
             dialog->show();
             // The price dialog is passed as the one to leave out. It is visible as well, and the
             // search must not take it for the question.
             return Opened{dialog, dialog->submitButton(), nullptr,
                           [dialog] { answerTheQuestion(QStringLiteral("Onayla"), dialog); }};
         }},
        {"elevator: out of maintenance", "manager",
         [](HomeWorld& w) {
             auto* dialog = new ElevatorMaintenanceToggleDialog(elevatorOf(w, elevatorWithNeighbour(w)), true,
                                                                w.b.registry.get<IElevatorService>());
             dialog->reason()->setText(QStringLiteral("Bina boşaltıldı"));
             dialog->show();
             return Opened{dialog, dialog->confirmButton()};
         }},
        {"customer profile: SMS switch", "buildingManager",
         [](HomeWorld& w) {
             ServiceLocator& r = w.b.registry;
             auto* screen = new CustomerProfileScreen(*w.auth, {r.get<UserSettingsService>(), profileCustomerService(r),
                                                                 r.get<IAuthService>()});
             screen->show();
             // Both the settings and the customer have to be there before the switch is tapped, so
             // that the load and the tap's request don't mix.
             uitest::waitUntil([screen] { return screen->hasSettings() && screen->customer().has_value(); });
             return Opened{screen, screen->smsSwitch()};
         }},
        {"SMS operations: master switch", "manager",
         [](HomeWorld& w) {
             auto* screen = new SmsOperationsScreen({&w.b.registry.get<EdgeFunctionService>(),
                                                     &w.b.registry.get<MessageTemplateService>()},
                                                    w.b.registry.get<ISystemConfigurationService>(),
                                                    ScreenContext::desktopScreen(&w.routes, ManagerRoute::smsOperations, &w.b.registry));
             screen->resize(1200, 1400);
             screen->show();
             uitest::waitUntil([screen] { return !screen->isBusy(); });
             return Opened{screen, screen->findChild<QAbstractButton*>(QStringLiteral("messagingMasterSwitch"))};
         }},
        {"conversation options: notifications off", "manager",
         [](HomeWorld& w) {
             ChatService& chat = w.b.registry.get<ChatService>();
             const QList<ChatConversation> conversations = test::waitFor(chat.getConversations());
             auto* host = new QWidget;
             host->resize(420, 800);
             host->show();
             // value(0) gives a default conversation when the list is empty, instead of reading
             // past its end. The sheet gets the host as its parent, and the host is what the test
             // deletes.
             auto* sheet = new ConversationOptionsSheet(conversations.value(0), QStringLiteral("Saha Ekibi"), chat, [] {}, host);
             sheet->show();
             // the tiles are drawn again once the sheet knows whether the conversation is muted
             uitest::waitUntil([&] { return w.b.held->inFlight() == 0; });
             w.b.settle();
             ClickableFrame* mute = nullptr;
             // The tile is found by the text of a label inside it, after the redraw, since a
             // pointer taken earlier could belong to a tile that was replaced. If it never
             // appears, mute stays null and the test stops at its check of the tapped widget.
             uitest::waitUntil([&] {
                 for (ClickableFrame* tile : sheet->findChildren<ClickableFrame*>())
                     for (QLabel* label : tile->findChildren<QLabel*>())
                         if (label->text() == QStringLiteral("Bildirimleri Kapat"))
                             mute = tile;
                 return mute != nullptr;
             });
             return Opened{host, nullptr, mute};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has its own world. It is declared before the screen, so the screen is
        // destroyed first, while the services it uses still exist.
        HomeWorld w(true);
        w.signIn(QString::fromLatin1(c.role));
        const Opened opened = c.open(w);
        std::unique_ptr<QWidget> screen(opened.screen);
        // The cast gives both branches a common type, as a button and a frame convert only to
        // QWidget.
        QWidget* tapped = opened.button ? static_cast<QWidget*>(opened.button) : opened.frame;
        ASSERT_TRUE(tapped);
        // The requests that opening the screen sent have to be over. One still on its way would be
        // counted as if the tap had sent it.
        ASSERT_TRUE(uitest::waitUntil([&] { return tapped->isEnabled() && w.b.held->inFlight() == 0; }));
        QPointer<QWidget> still(tapped);  // a request may rebuild its screen when its answer comes
        // Read before the tap, because the tapped widget may be gone by the time the dialogs are
        // checked.
        const QWidget* own = tapped->window();

        test::HeldReplies& held = *w.b.held;
        // Holding starts before the tap, so that even a fast answer can't end the request before
        // the second tap.
        held.hold();
        const int before = held.requestCount();
        QTest::mouseClick(tapped, Qt::LeftButton);
        if (opened.confirm)
            opened.confirm();
        ASSERT_TRUE(uitest::waitUntil([&] { return held.heldCount() > 0; })) << "the tap sends its request";
        const QStringList sent = held.seen();
        // The baseline for the second tap. A tap may send more than one request, so the count is
        // compared with itself and not with a fixed number: from 12 before to 14 here is fine, but
        // it must then still be 14 after the second tap.
        const int afterFirst = held.requestCount();
        // a tapped sheet's option may give way to the sheet's own spinner
        if (still) {
            if (opened.button) {
                EXPECT_TRUE(spinnerShown(opened.button)) << "busy while the answer waits";
            }
            EXPECT_TRUE(requestRunning(still));
            QTest::mouseClick(still, Qt::LeftButton);
            if (opened.button)
                opened.button->click();
        }
        EXPECT_FALSE(aDialogIsOpen(own)) << "the second tap asked again";
        // Gives a request wrongly sent by the second tap the time to reach the counter; compared
        // at once, the count could match too early.
        w.b.settle();
        EXPECT_EQ(held.requestCount(), afterFirst) << "the second tap sent " << held.seen().join(", ").toStdString()
                                                   << " after " << sent.join(", ").toStdString();
        EXPECT_GT(afterFirst, before);

        held.releaseAll();
        // A tapped widget that was deleted when its screen was rebuilt counts as finished, since
        // no button is left that could be busy.
        EXPECT_TRUE(uitest::waitUntil([&] { return (!still || !requestRunning(still)) && held.inFlight() == 0; }))
            << "the button takes taps again once the answer came";
        if (still && opened.button) {
            EXPECT_FALSE(spinnerShown(opened.button));
        }
        w.b.settle();
    }
}

namespace {

// A share sheet that stays open until the test closes it.
class HeldShareSheet : public QObject, public ShareSheet {
    Q_OBJECT
public:
    // Counts the times the sheet was opened, raised before the wait so that it can be read while
    // the sheet is still open.
    int asked = 0;
    // Stays suspended until closed() and then reports true. As with the gate above, a close
    // emitted before the call is not remembered, so each opening needs its own.
    QCoro::Task<bool> shareFiles(QStringList, QString) override
    {
        ++asked;
        co_await qCoro(this, &HeldShareSheet::closed);
        co_return true;
    }
signals:
    void closed();
};

// Gives the first match that isn't hidden within the screen, by its text or its object name, so
// one table column can hold either. Null when there is none, which the caller has to check.
QAbstractButton* buttonIn(QWidget* screen, const QString& textOrName)
{
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(screen) && (b->text() == textOrName || b->objectName() == textOrName))
            return b;
    return nullptr;
}

} // namespace

// The QR label's share buttons, on a label read from the real backend: busy
// from the tap while the share sheet is open, a second tap opens no second
// sheet, and once the sheet closes the button shares again.
TEST(BusyRequest, TheQrLabelsShareTakesNoSecondTapWhileTheSheetIsOpen)
{
    const struct {
        const char* name;
        bool desktop;
        const char* button;   // its text, or its object name
    } cases[] = {
        {"desktop: Paylaş", true, "Paylaş"},
        {"small screen: QR Kodu Paylaş", false, "QR Kodu Paylaş"},
        {"small screen: the app bar's share", false, "qrShareAction"},
    };
    // Set through a static call, so once is enough for all cases; it is reset after the loop.
    DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeWorld w(true);
        w.signIn(QStringLiteral("manager"));
        // Declared before the screen and so destroyed after it. At the end of the round the screen
        // goes first, then the shared pointer is cleared, and only then does the sheet leave
        // scope.
        HeldShareSheet sheet;
        ShareSheet::setShared(&sheet);
        std::unique_ptr<QRPrintScreen> screen = std::make_unique<QRPrintScreen>(
            elevatorOf(w, elevatorWithNeighbour(w)),
            c.desktop ? ScreenContext::desktopScreen(&w.routes, ManagerRoute::qrPrint, &w.b.registry)
                      : ScreenContext::page(&w.b.registry));
        screen->resize(c.desktop ? 1300 : 420, c.desktop ? 900 : 860);
        screen->show();
        ASSERT_TRUE(uitest::waitUntil([&] { return screen->state() == QLatin1String("label"); })) << screen->state().toStdString();
        QAbstractButton* share = buttonIn(screen.get(), QString::fromUtf8(c.button));
        ASSERT_TRUE(share);

        QTest::mouseClick(share, Qt::LeftButton);
        // Waited for, unlike the spinner checks of the kit test, because the sheet may open some
        // time after the tap.
        ASSERT_TRUE(uitest::waitUntil([&] { return sheet.asked == 1; })) << "the tap opens the sheet";
        EXPECT_TRUE(requestRunning(share));
        EXPECT_TRUE(spinnerShown(share)) << "busy while the sheet is open";
        QTest::mouseClick(share, Qt::LeftButton);
        share->click();
        // A second sheet would not have to open within the click either, so the count is read only
        // after a pause.
        QTest::qWait(100);
        EXPECT_EQ(sheet.asked, 1) << "the second tap opened another sheet";

        emit sheet.closed();
        ASSERT_TRUE(uitest::waitUntil([&] { return !requestRunning(share); }));
        EXPECT_FALSE(spinnerShown(share));
        QTest::mouseClick(share, Qt::LeftButton);
        EXPECT_TRUE(uitest::waitUntil([&] { return sheet.asked == 2; })) << "a tap after the sheet closed shares again";
        // Closes the sheet of the second share, so that its request ends before the screen and the
        // sheet are taken down.
        emit sheet.closed();
        ASSERT_TRUE(uitest::waitUntil([&] { return !requestRunning(share); }));
        screen.reset();
        ShareSheet::setShared(nullptr);
    }
    DocumentAssets::setRoot(QString());
}

#include "busy_request_test.moc"
