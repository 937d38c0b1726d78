#include "e2e/e2e_at_elevator.h"

#include <QJsonDocument>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QThread>
#include <QUrl>

namespace {

using namespace e2e;

// A photo of the finished work, for the maintenance's media.
QString workPhoto(E2eWorld& world)
{
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(120, 130, 140));
    const QString path = world.folder.path() + QStringLiteral("/work.jpg");
    return photo.save(path, "JPG") ? path : QString();
}

// The technician's day at one elevator, in the small-screen form: he scans
// the label, runs the periodic maintenance to completion with a photo, and
// the maintenance stands completed in his name with its photo on the backend.
TEST(TechnicianDay, ScansTheLabelAndCompletesAMaintenanceWithAPhoto)
{
    AtTheElevator at;
    ASSERT_TRUE(at.arrive(QStringLiteral("technician_day")));
    auto& run = at.run;
    const QString& elevatorId = at.elevatorId;
    const DemoAccount& technician = at.technician;
    E2eWorld& world = at.world;
    const QString photo = workPhoto(world);
    ASSERT_FALSE(photo.isEmpty());
    auto maintenance = at.onSiteButton(QStringLiteral("maintenanceButton"));
    ASSERT_TRUE(maintenance);
    run->click(*maintenance);
    auto start = buttonWithText(*run, QStringLiteral("Periyodik Bakım Başlat"));
    ASSERT_TRUE(start) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("maintenance_actions"));
    run->click(*start);
    // a refusal shows only for a moment
    QThread::msleep(1500);
    const QString afterStart = run->screen().texts();
    auto firstBox = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("runMark_suitable"); });
    ASSERT_TRUE(firstBox) << afterStart.toStdString();
    run->shot(QStringLiteral("maintenance_running"));
    EXPECT_GT(markEverythingSuitable(*run, *firstBox), 0);

    // a photo from the gallery
    auto addMedia = scrollTo(*run, *firstBox, [](const Shown& w) { return w.name == QLatin1String("runAddMedia"); });
    run->shot(QStringLiteral("checklist_marked"));
    ASSERT_TRUE(addMedia) << run->screen().texts().toStdString();
    run->click(*addMedia);
    auto gallery = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("source_galleryPhoto"); });
    ASSERT_TRUE(gallery) << run->screen().texts().toStdString();
    run->click(*gallery);
    ASSERT_TRUE(chooseFile(*run, photo)) << run->screen().texts().toStdString();
    ASSERT_TRUE(run->waitForText(QStringLiteral("Medya (1/10)"))) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("maintenance_photo"));

    // completion and its confirmation, once the photo's notice no longer covers the button
    ASSERT_TRUE(run->waitFor([](const Screen& s) { return !s.withText(QStringLiteral("Fotoğraf başarıyla eklendi")); }));
    auto complete = scrollTo(*run, *firstBox, [](const Shown& w) { return w.text.contains(QLatin1String("BAKIMI TAMAMLA")) && w.enabled; });
    ASSERT_TRUE(complete) << run->screen().texts().toStdString();
    run->click(*complete);
    QThread::msleep(1000);
    const QString afterComplete = run->screen().texts();
    auto confirm = buttonWithText(*run, QStringLiteral("Bakımı Tamamla"));
    ASSERT_TRUE(confirm) << afterComplete.toStdString();
    run->settle();
    run->shot(QStringLiteral("maintenance_confirmation"));
    run->click(*confirm);
    ASSERT_TRUE(run->waitFor([](const Screen& s) { return !s.named(QStringLiteral("runAddMedia")) && !s.withText(QStringLiteral("Bakımı Tamamla")); }))
        << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("after_completion"));

    // the completion is written when the confirmation page has gone
    const QByteArray thisMonths =
        "FROM public.maintenances m LEFT JOIN auth.users u ON u.id = m.technician_id "
        "WHERE m.elevator_id = $1 AND m.maintenance_month = firm.month_of(now()) "
        "AND m.maintenance_year = firm.year_of(now())";
    const backend::PgParams keys{elevatorId.toUtf8(), technician.email.toUtf8()};
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() &&
           world.server.sql("SELECT m.status " + thisMonths + " AND u.email = lower($2)", keys).scalar() != "completed")
        QThread::msleep(300);
    const backend::PgResult done =
        world.server.sql("SELECT m.status, coalesce(cardinality(m.photos), 0), u.email = lower($2) " + thisMonths, keys);
    ASSERT_EQ(done.rows(), 1);
    EXPECT_EQ(done.text(0, 0), QStringLiteral("completed"));
    EXPECT_EQ(done.text(0, 1), QStringLiteral("1")) << "the photo";
    EXPECT_EQ(done.text(0, 2), QStringLiteral("t"));
}

// At the elevator the technician reports a fault: it stands on the backend
// for that elevator, in his name, with what he wrote.
TEST(TechnicianDay, ScansTheLabelAndReportsAFault)
{
    AtTheElevator at;
    ASSERT_TRUE(at.arrive(QStringLiteral("technician_fault")));
    auto& run = at.run;
    run->click(*at.onSiteButton(QStringLiteral("issueButton")));
    auto report = buttonWithText(*run, QStringLiteral("Arıza Bildir"));
    ASSERT_TRUE(report) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("issue_actions"));
    run->click(*report);
    ASSERT_TRUE(run->waitForText(QStringLiteral("Arıza Bildirimi Oluştur"))) << run->screen().texts().toStdString();
    const Screen form = run->settle();
    run->shot(QStringLiteral("issue_report"));

    // the category: the first of the list, by keyboard
    auto category = form.find([](const Shown& w) { return w.cls == QLatin1String("QComboBox"); });
    ASSERT_TRUE(category) << form.texts().toStdString();
    run->click(*category);
    run->key(QStringLiteral("Down"));
    run->key(QStringLiteral("Return"));
    // plain letters: the X tool's typing of letters outside the keyboard map
    // can drop one now and then
    const QString description = QStringLiteral("Kabin kapisi kapanirken takiliyor, sesli calisiyor.");
    auto text = form.find([](const Shown& w) { return w.cls == QLatin1String("QPlainTextEdit") || w.cls == QLatin1String("QTextEdit"); });
    ASSERT_TRUE(text) << form.texts().toStdString();
    ASSERT_TRUE(run->typeInto(*text, description));
    auto submit = run->settle().find([](const Shown& w) {
        return w.text.trimmed() == QStringLiteral("Arıza Bildir") && w.cls != QLatin1String("QLabel") && w.enabled;
    });
    ASSERT_TRUE(submit) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("issue_filled"));
    run->click(*submit);
    const bool reported = run->waitForText(QStringLiteral("Arıza bildirimi başarıyla oluşturuldu")).has_value();
    run->shot(QStringLiteral("issue_reported"));
    ASSERT_TRUE(reported) << run->screen().texts().toStdString() << "\n" << run->log().toStdString();

    const backend::PgResult issue = at.world.server.sql(
        "SELECT i.description, coalesce(i.fault_category, '') <> '' AND i.title LIKE '%' || i.fault_category || '%', "
        "u.email = lower($2) AND i.detected_by = u.id::text "
        "FROM public.issues i LEFT JOIN auth.users u ON u.id = i.technician_id WHERE i.elevator_id = $1",
        {at.elevatorId.toUtf8(), at.technician.email.toUtf8()});
    ASSERT_EQ(issue.rows(), 1);
    EXPECT_EQ(issue.text(0, 0), description);
    EXPECT_EQ(issue.text(0, 1), QStringLiteral("t")) << "the category";
    EXPECT_EQ(issue.text(0, 2), QStringLiteral("t")) << "the reporter";
}

} // namespace
