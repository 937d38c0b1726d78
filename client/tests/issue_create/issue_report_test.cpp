// The report of a fault at the elevator through the real local backend: the
// form's checks, the issue each role files (technicians name themselves), the
// emergency tick that forces the high severity, the duplicate and refusal
// answers, and an elevator that could not be read, which gets no issue.
#include "issue_create/issue_create_world.h"

#include "components/busy_button.h"
#include "layouts/loading_indicators.h"
#include "components/form_fields.h"
#include "components/issue_severity_picker.h"
#include "screens/issues/issue_report_screen.h"
#include "services/core/service_locator.h"
#include "services/create_check.h"
#include "support/first_answers.h"
#include "support/transfer_timeout.h"
#include "support/widget_finders.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QComboBox>
#include <QRadioButton>

using namespace issue_create_test;

namespace {

struct ReportWorld : CreateWorld {
    QString elevatorId;
    QString buildingName;
    std::function<std::optional<User>()> signedIn;

    explicit ReportWorld(const QString& role = QStringLiteral("technician"), bool heldInFront = false)
        : CreateWorld(role, heldInFront)
    {
        // a building manager reports at one of his own elevators
        const QString owner = role == QLatin1String("buildingManager") ? auth->currentUser()->id : QString();
        const backend::PgResult r = b.server.sql(
            "SELECT e.id::text, b.name FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
            "WHERE e.is_active AND ($1 = '' OR b.manager_id::text = $1) ORDER BY e.id LIMIT 1",
            {owner.toUtf8()});
        elevatorId = r.text(0, 0);
        buildingName = r.text(0, 1);
        signedIn = [this] { return auth->currentUser(); };
    }
    ReportIssueScreen* open(const QString& elevator, const QString& name, const QString& building)
    {
        ReportIssueDeps d = ReportIssueDeps::fromRegistry(b.registry);
        d.signedInUser = signedIn;
        auto* screen = new ReportIssueScreen(elevator, name, building, d, ScreenContext::page(&b.registry));
        screen->resize(430, 900);
        navigator.push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->elevatorReadable().has_value(); }));
        uitest::settle();
        return screen;
    }
    static void fill(ReportIssueScreen* s, const QString& category, const QString& description)
    {
        s->categoryField()->setValue(category.isEmpty() ? QVariant() : QVariant(category));
        s->descriptionField()->setText(description);
    }
    // The page may be gone afterwards.
    static void submit(ReportIssueScreen* s)
    {
        QPointer<ReportIssueScreen> alive(s);
        s->submitButton()->click();
        EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isBusy() || !alive->isVisible(); }));
    }
};

} // namespace

TEST(ReportIssueScreen, ChecksTheCategoryAndTheDescriptionAsTyped)
{
    ReportWorld w;
    ReportIssueScreen* s = w.open(w.elevatorId, "A Blok", w.buildingName);
    const qint64 before = w.issuesOf(w.elevatorId);
    struct Case {
        const char* name;
        QString category;
        QString description;
        QString categoryError;
        QString descriptionError;
    };
    const QList<Case> cases{
        {"nothing", "", "", "Lütfen bir kategori seçin", "Lütfen arıza açıklaması girin"},
        {"nine characters", "Kapı Arızası", "123456789", "", "Açıklama en az 10 karakter olmalıdır"},
        {"no category", "", "Kapı kapanmıyor", "Lütfen bir kategori seçin", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportWorld::fill(s, c.category, c.description);
        ReportWorld::submit(s);
        EXPECT_EQ(s->categoryField()->errorText(), c.categoryError);
        EXPECT_EQ(s->descriptionField()->errorText(), c.descriptionError);
        EXPECT_EQ(w.navigator.currentWidget(), s);
    }
    EXPECT_EQ(w.issuesOf(w.elevatorId), before);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + s->issueId().toUtf8() + "'"), 0);
}

TEST(ReportIssueScreen, FilesTheIssueAsEachRoleReportsIt)
{
    struct Case {
        const char* name;
        QString role;
        QString building;
        QString description;
        std::optional<IssueSeverity> severity; // none: the opening MEDIUM
        bool urgent;
        QString storedBuilding;
        QString storedSeverity;
        bool namesTechnician;
    };
    const QList<Case> cases{
        {"technician, low", "technician", "Güneş Apt", "Kapı kapanmıyor", IssueSeverity::LOW, false, "Güneş Apt", "low", true},
        {"technician, ten spaces, medium", "technician", "Güneş Apt", "          ", std::nullopt, false, "Güneş Apt", "medium",
         true},
        {"manager, low then urgent, no building", "manager", "", "Motor çok ısınıyor", IssueSeverity::LOW, true,
         "Belirtilmemiş", "high", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportWorld w(c.role);
        ReportIssueScreen* s = w.open(w.elevatorId, "", c.building);
        EXPECT_TRUE(test::showsText(s, "Bina: " + c.building));
        EXPECT_TRUE(test::showsText(s, "Asansör: " + w.elevatorId)) << "the id stands in for a missing name";
        ReportWorld::fill(s, "Motor Arızası", c.description);
        if (c.severity)
            s->severityPicker()->radio(*c.severity)->click();
        if (c.urgent) {
            s->urgencyBox()->checkBox()->click();
            auto* severityOptions = s->findChild<QWidget*>("reportIssueSeverityOptions");
            ASSERT_TRUE(severityOptions);
            EXPECT_TRUE(severityOptions->isHidden());
            w.shot(s, "report_issue_urgent.png");
            s->urgencyBox()->checkBox()->click();
            EXPECT_FALSE(severityOptions->isHidden());
            EXPECT_EQ(s->selectedSeverity(), *c.severity) << "unticking brings the choice back";
            s->urgencyBox()->checkBox()->click();
        } else if (c.severity == IssueSeverity::LOW) {
            w.shot(s, "report_issue_page.png");
        }
        const QString id = s->issueId();
        QPointer<ReportIssueScreen> alive(s);
        ReportWorld::submit(s);
        ASSERT_TRUE(waitUntil([&] { return w.navigator.currentWidget()->objectName() == "home"; }))
            << (alive ? snackOf(alive).toStdString() : std::string());
        const backend::PgResult r = w.b.server.sql(
            "SELECT title, building_name, description, severity, is_urgent::text, fault_category, status, "
            "coalesce(technician_id::text, ''), coalesce(technician_name, ''), coalesce(detected_by::text, ''), "
            "(reported_at IS NOT NULL)::text FROM public.issues WHERE id = $1::uuid",
            {id.toUtf8()});
        ASSERT_EQ(r.rows(), 1);
        EXPECT_EQ(r.text(0, 0), c.storedBuilding + " - Motor Arızası Bildirimi");
        EXPECT_EQ(r.text(0, 1), c.storedBuilding);
        EXPECT_EQ(r.text(0, 2), c.description) << "not trimmed";
        EXPECT_EQ(r.text(0, 3), c.storedSeverity);
        // the urgent flag is written as the high severity
        EXPECT_EQ(r.text(0, 5), QStringLiteral("Motor Arızası"));
        EXPECT_EQ(r.text(0, 6), QStringLiteral("reported"));
        const User me = *w.auth->currentUser();
        EXPECT_EQ(r.text(0, 7), c.namesTechnician ? me.id : QString());
        EXPECT_EQ(r.text(0, 8), c.namesTechnician ? me.name : QString());
        EXPECT_EQ(r.text(0, 9), c.namesTechnician ? me.id : QString());
        EXPECT_EQ(r.text(0, 10), QStringLiteral("true"));
    }
}

TEST(ReportIssueScreen, RefusalsAndDuplicatesKeepTheFormAndStoreNothing)
{
    struct Case {
        const char* name;
        QString role;
        bool signedIn;
        bool duplicate; // the report's id is stored already
        QString snack;
    };
    const QList<Case> cases{
        {"nobody signed in", "technician", false, false, "Kullanıcı bilgisi bulunamadı"},
        {"building manager", "buildingManager", true, false, "Hata: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportWorld w(c.role);
        if (!c.signedIn)
            w.signedIn = [] { return std::optional<User>(); };
        ReportIssueScreen* s = w.open(w.elevatorId, "A Blok", w.buildingName);
        if (c.duplicate)
            w.b.addRow("issues", {{"id", s->issueId()}, {"elevator_id", w.elevatorId}, {"title", "Önceki"}, {"status", "reported"}});
        const qint64 before = w.issuesOf(w.elevatorId);
        ReportWorld::fill(s, "Kapı Arızası", "Kapı kapanmıyor");
        ReportWorld::submit(s);
        ASSERT_TRUE(waitUntil([&] { return !snackOf(s).isEmpty(); }));
        EXPECT_TRUE(snackOf(s).startsWith(c.snack)) << snackOf(s).toStdString();
        EXPECT_EQ(w.navigator.currentWidget(), s);
        EXPECT_EQ(s->descriptionField()->text(), "Kapı kapanmıyor");
        EXPECT_TRUE(s->submitButton()->isEnabled());
        EXPECT_EQ(w.issuesOf(w.elevatorId), before);
    }
    // the table path refuses a building manager's issue as the edge action does
    ReportWorld w(QStringLiteral("buildingManager"));
    const backend::testing::Response direct = w.b.server.request(
        "POST", "/rest/v1/issues", QJsonDocument(QJsonObject{{"elevator_id", w.elevatorId}, {"title", "x"}}).toJson(),
        w.b.server.headersFor(w.b.server.signIn(w.b.server.createUser("buildingManager"))));
    EXPECT_GE(direct.status, 400) << direct.body.toStdString();
}

TEST(ReportIssueScreen, NoIssueForAnElevatorThatCouldNotBeRead)
{
    struct Case {
        const char* name;
        QString elevatorId;
        QString elevatorName;
        bool buttonEnabled;
    };
    const QString missing = QStringLiteral("00000000-0000-4000-8000-00000000abcd");
    const QList<Case> cases{
        {"unknown elevator", missing, "A Blok", true},
        {"the opener's stand-in name", missing, "Error: Elevator Not Found", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportWorld w;
        ReportIssueScreen* s = w.open(c.elevatorId, c.elevatorName, "Güneş Apt");
        EXPECT_EQ(s->elevatorReadable(), false);
        EXPECT_TRUE(test::showsText(s, "Asansör bilgileri yüklenemedi. Bu asansör için arıza bildirilemez."));
        EXPECT_FALSE(s->findChild<QLabel*>("elevatorUnreadable")->isHidden());
        EXPECT_TRUE(test::showsText(s, "Asansör: " + c.elevatorId));
        EXPECT_EQ(s->submitButton()->isEnabled(), c.buttonEnabled);
        ReportWorld::fill(s, "Kapı Arızası", "Kapı kapanmıyor");
        if (c.buttonEnabled) {
            ReportWorld::submit(s);
            ASSERT_TRUE(waitUntil([&] { return !snackOf(s).isEmpty(); }));
            EXPECT_EQ(snackOf(s), "Asansör bilgileri yüklenemedi. Bu asansör için arıza bildirilemez.");
        } else {
            QCoro::waitFor(s->submitIssue());
            w.shot(s, "report_issue_unreadable.png");
        }
        EXPECT_EQ(w.navigator.currentWidget(), s);
        EXPECT_EQ(w.issuesOf(c.elevatorId), 0);
        EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + s->issueId().toUtf8() + "'"), 0);
    }
}

// While the report is on its way the button says so, and takes no second tap.
TEST(ReportIssueScreen, TheButtonSaysItIsSendingUntilTheAnswerComes)
{
    ReportWorld w(QStringLiteral("technician"), true);
    ReportIssueScreen* s = w.open(w.elevatorId, "A Blok", w.buildingName);
    EXPECT_EQ(s->submitButton()->text(), "Arıza Bildir");
    ReportWorld::fill(s, "Kapı Arızası", "Kapı kapanmıyor");
    w.b.held->hold();
    QTest::mouseClick(s->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.b.held->heldCount() > 0; }));
    EXPECT_EQ(s->submitButton()->text(), "Gönderiliyor...");
    EXPECT_TRUE(s->submitButton()->spinner()->isVisible());
    EXPECT_FALSE(s->submitButton()->isEnabled());
    w.shot(s, "report_issue_sending.png");
    QTest::mouseClick(s->submitButton(), Qt::LeftButton);
    w.b.held->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return w.navigator.currentWidget()->objectName() == "home"; }));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE description = 'Kapı kapanmıyor'"), 1);
}

// A report sent again finds the row its first send stored: after an answer
// that came too late (the program gave up and went to the table), after one
// that was lost (the connection broke and the report went again), and when
// the user taps again after a failure; a refusal stores nothing and goes
// nowhere else.
TEST(ReportIssueScreen, AReportSentAgainFindsTheRowItsFirstSendStored)
{
    enum class Answer { late, lost, storedBefore, refused };
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {{"late answer", Answer::late},
                 {"lost answer", Answer::lost},
                 {"stored by an earlier send", Answer::storedBefore},
                 {"refusal", Answer::refused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportWorld w(QStringLiteral("technician"), true);
        const test::ShortTransferTimeout patience(std::chrono::milliseconds(1500));
        ReportIssueScreen* s = w.open(w.elevatorId, "A Blok", w.buildingName);
        const QByteArray id = s->issueId().toUtf8();
        const qint64 before = w.issuesOf(w.elevatorId);
        if (c.answer == Answer::storedBefore)
            w.b.addRow("issues", {{"id", s->issueId()}, {"elevator_id", w.elevatorId}, {"title", "İlk gönderim"},
                                  {"status", "reported"}});
        if (c.answer == Answer::refused)
            w.b.server.faults().failAction("issue-operations", "createIssue", "Bu asansöre arıza bildirilemez", 400);
        const QString function = QStringLiteral("POST /functions/v1/issue-operations");
        if (c.answer == Answer::late)
            w.b.held->holdAnswersTo(function);
        if (c.answer == Answer::lost)
            w.b.held->loseAnswersTo(function);
        w.b.held->clearSeen();
        ReportWorld::fill(s, "Kapı Arızası", "Kapı kapanmıyor");
        QPointer<ReportIssueScreen> alive(s);
        QTest::mouseClick(s->submitButton(), Qt::LeftButton);
        if (c.answer == Answer::late) {
            // the program gives up on the function and goes to the table
            ASSERT_TRUE(waitUntil([&] { return w.b.held->seen().contains("POST /rest/v1/issues"); }));
            w.b.held->releaseAll();
        }
        if (c.answer == Answer::refused) {
            ASSERT_TRUE(waitUntil([&] { return !snackOf(s).isEmpty(); }));
            EXPECT_TRUE(snackOf(s).startsWith("Hata: ")) << snackOf(s).toStdString();
            EXPECT_TRUE(snackOf(s).contains("Bu asansöre arıza bildirilemez")) << snackOf(s).toStdString();
            EXPECT_FALSE(w.b.held->seen().contains("POST /rest/v1/issues")) << "a refusal goes to no table";
            EXPECT_EQ(w.issuesOf(w.elevatorId), before);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return w.navigator.currentWidget()->objectName() == "home"; }))
            << (alive ? snackOf(alive).toStdString() : std::string());
        EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + id + "'::uuid"), 1);
        EXPECT_EQ(w.issuesOf(w.elevatorId), before + 1);
    }
}

// Every answer is lost, the report's and its check's, on the action and on
// the table write after it: the screen says it is checking, then that the
// result is not known yet (never to try again), and keeps the form; the
// report was stored once, and pressing again finds it and stores none.
TEST(ReportIssueScreen, AReportWhoseAnswersWereAllLostSaysSoAndPressingAgainStoresNone)
{
    ReportWorld w(QStringLiteral("technician"), true);
    ReportIssueScreen* s = w.open(w.elevatorId, "A Blok", w.buildingName);
    const QByteArray id = s->issueId().toUtf8();
    const qint64 before = w.issuesOf(w.elevatorId);
    ReportWorld::fill(s, "Kapı Arızası", "Kapı kapanmıyor, iki kez denendi");
    for (const char* request : {"POST /functions/v1/issue-operations", "POST /rest/v1/issues"})
        w.b.held->holdAnswersTo(QString::fromLatin1(request));
    QStringList shown;
    QObject::connect(w.b.held.get(), &test::HeldReplies::requestPassed, s, [&] { shown.append(snackOf(s)); });
    QTest::mouseClick(s->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(test::loseAnswersWhile(
        *w.b.held, [&] { return w.b.calls("issue-operations", "createIssue"); }, [&] { return s->isBusy(); }));
    EXPECT_TRUE(shown.contains(CreateCheck::checking)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(CreateCheck::isUnknownText(snackOf(s))) << snackOf(s).toStdString();
    EXPECT_FALSE(snackOf(s).contains("tekrar deneyin")) << snackOf(s).toStdString();
    EXPECT_EQ(s->descriptionField()->text(), "Kapı kapanmıyor, iki kez denendi") << "the form is kept";
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + id + "'::uuid"), 1);

    QTest::mouseClick(s->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.navigator.currentWidget()->objectName() == "home"; }));
    EXPECT_EQ(w.issuesOf(w.elevatorId), before + 1) << "pressing again stored a second report";
}
