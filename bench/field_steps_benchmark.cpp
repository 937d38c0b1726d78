// The technician's field steps in the built program itself, as he meets
// them: the program in its own process under a private X server, in the
// small-screen form, signed in as a demo technician, the device's position
// given at once (QORIN_DEVICE_POSITION), against the local backend with the
// demo firm. Each round is timed from the tap (an X input event) to what the
// step shows, read through the program's UI probe (it looks every 150 ms, so
// a figure is good to about 0.2 s):
//  - ScanToOnSitePage: the scanner's picture taken, at the building's door,
//    to the elevator's on-site page with its buttons;
//  - FarAwayRefusal: the same scan 5 km away to "Konum Çok Uzak";
//  - MaintenanceCompletion: "Bakımı Tamamla" on the completion page (every
//    item suitable) to "Bakım başarıyla tamamlandı";
//  - ResolutionSubmit: "ÇÖZÜMÜ TAMAMLA" on an issue's resolution page to
//    "Arıza çözümü onaya gönderildi.".
// The way to each tap (the scanner, the checklist, the notes) and the check
// that each round's writes are on the backend are outside the timing. Each
// benchmark prints every round and the rounds' median and max.
//
// Run: bench/field_steps.sh (builds with -DCMAKE_BUILD_TYPE=Release, starts
//      the local backend with its demo data, runs this program, stops it).
#include "e2e/e2e_field_steps.h"

#include "demo_accounts.h"
#include "documents/qr_label_pdf.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <iostream>
#include <functional>
#include <memory>

namespace {

using e2e::Screen;
using e2e::Shown;

constexpr int kRounds = 5;

struct FieldSetup {
    QString envFile, url, anon;
    QList<DemoLogin> accounts;
    std::unique_ptr<backend::PgConnection> db;
    std::unique_ptr<e2e::XServer> x;
    QTemporaryDir device;  // the technician's "device": settings and the remembered session
    QTemporaryDir folder;
    DemoLogin technician;
    e2e::ElevatorAtHand elevator;
    QString label;
    std::unique_ptr<e2e::ProgramRun> run;
    bool far = false;  // where the running program's device is
    std::optional<Shown> tap;  // the button a step's way led to
};

FieldSetup& setup()
{
    static FieldSetup s;
    return s;
}

e2e::FirmSql firmSql()
{
    return [](const QByteArray& statement, const backend::PgParams& params) { return setup().db->exec(statement, params); };
}

QByteArray post(const QString& path, const QJsonObject& body, const QByteArray& token = {})
{
    static QNetworkAccessManager net;
    QNetworkRequest request(QUrl(setup().url + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", setup().anon.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? setup().anon.toUtf8() : token));
    QNetworkReply* reply = net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return reply->readAll();
}

// The elevator's label as the manager prints it, as a picture for the scanner.
QString labelPicture(const QString& elevatorId)
{
    const auto manager = std::find_if(setup().accounts.begin(), setup().accounts.end(),
                                      [](const DemoLogin& a) { return a.role == QLatin1String("manager"); });
    if (manager == setup().accounts.end())
        return {};
    const QJsonObject session = QJsonDocument::fromJson(post(QStringLiteral("/auth/v1/token?grant_type=password"),
        {{QStringLiteral("email"), manager->email}, {QStringLiteral("password"), manager->password}})).object();
    const QByteArray token = session.value(QStringLiteral("access_token")).toString().toUtf8();
    const QJsonObject reply = QJsonDocument::fromJson(post(QStringLiteral("/functions/v1/elevator-operations"),
        {{QStringLiteral("action"), QStringLiteral("generateQRCode")},
         {QStringLiteral("data"), QJsonObject{{QStringLiteral("elevatorId"), elevatorId}}}}, token)).object();
    const QString payload = reply.value(QStringLiteral("qrData")).toString();
    const QString path = setup().folder.path() + QStringLiteral("/label.png");
    return !payload.isEmpty() && QrLabelPdf::image(payload, 10).save(path) ? path : QString();
}

bool isHome(const Screen& s)
{
    return s.named(QStringLiteral("technicianHome")) && !s.named(QStringLiteral("appBarBack")) &&
           !s.named(QStringLiteral("qrScanDialog"));
}

// The program at the building's door (or 5 km away), signed in, at the
// technician's home; empty, or what went wrong.
QString programAt(bool far)
{
    FieldSetup& s = setup();
    if (s.run && s.far == far && !s.run->finished())
        return {};
    s.run.reset();
    const bool first = !QFileInfo::exists(s.device.path() + QStringLiteral("/program"));
    const QString position = far ? QStringLiteral("QORIN_DEVICE_POSITION=%1,%2,10")
                                       .arg(s.elevator.latitude + 0.045, 0, 'f', 6).arg(s.elevator.longitude, 0, 'f', 6)
                                 : s.elevator.devicePosition;
    s.run = std::make_unique<e2e::ProgramRun>(
        *s.x, e2e::ProgramOptions{s.envFile, {QStringLiteral("--small-screen")}, qEnvironmentVariable("BENCH_SHOTS"),
                                  s.device.path(), {position}});
    s.far = far;
    if (!s.run->start())
        return s.run->error();
    if (first) {
        const QString error = e2e::signInSteps(*s.run, s.technician.phone, s.technician.password, true);
        if (!error.isEmpty())
            return error;
    } else if (!e2e::dismissUpdateNotice(*s.run)) {
        return QStringLiteral("no update notice: ") + s.run->screen().texts();
    }
    if (!s.run->waitFor(isHome))
        return QStringLiteral("no home: ") + s.run->screen().texts();
    s.run->settle();
    return {};
}

double seconds(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

// Every round's figure, and the rounds' median and max as counters.
struct Rounds {
    const char* step;
    QList<double> figures;

    void add(benchmark::State& state, double s)
    {
        state.SetIterationTime(s);
        figures.append(s);
        std::cerr << step << " round " << figures.size() << ": " << int(s * 1000) << " ms\n";
    }
    void report(benchmark::State& state)
    {
        if (figures.isEmpty())
            return;
        QList<double> sorted = figures;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        state.counters["median_ms"] = median * 1000;
        state.counters["max_ms"] = sorted.last() * 1000;
    }
};

// Ends the benchmark with what went wrong and what the program showed.
void skip(benchmark::State& state, const QString& what)
{
    static std::string message;  // the benchmark keeps the pointer
    e2e::ProgramRun* run = setup().run.get();
    message = (what + QStringLiteral(": ") + (run ? run->screen().texts() + QLatin1Char('\n') + run->log() : QString())).toStdString();
    state.SkipWithError(message.c_str());
}

// From the home to the elevator's on-site page through the scanner, untimed.
QString toOnSitePage(e2e::ProgramRun& run)
{
    if (const QString error = e2e::scannerOnTheLabel(run, setup().label); !error.isEmpty())
        return error;
    run.key(QStringLiteral("Return"));
    return e2e::enabledNamed(run, QStringLiteral("maintenanceButton")) ? QString() : QStringLiteral("no on-site page");
}

// Back to the home (a session left open is ended by the next scan's question).
QString toHome(e2e::ProgramRun& run)
{
    for (int back = 0; back < 6; ++back) {
        const Screen now = run.settle();
        if (isHome(now))
            return {};
        if (auto bar = now.named(QStringLiteral("appBarBack")))
            run.click(*bar);
        else
            run.key(QStringLiteral("Escape"));
    }
    return isHome(run.settle()) ? QString() : QStringLiteral("no way back to the home");
}

// One step: the way to its tap (untimed), the tap, what it shows when done,
// and the way back to the home; each an error text or empty.
struct FieldStep {
    Rounds rounds;
    bool far = false;
    std::function<QString(e2e::ProgramRun&)> toTheTap;
    std::function<void(e2e::ProgramRun&)> tap;
    std::function<bool(const Screen&)> done;
    std::function<QString(e2e::ProgramRun&)> back = toHome;
    // what the backend must hold after the step (SQL giving true), checked untimed
    QByteArray written = {};
};

// Whether the statement turns true within half a minute.
bool holds(const QByteArray& statement)
{
    QDeadlineTimer deadline(30000);
    do {
        if (setup().db->exec(statement, {setup().elevator.id.toUtf8()}).text(0, 0) == QLatin1String("t"))
            return true;
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    return false;
}

void runStep(benchmark::State& state, FieldStep step)
{
    if (const QString error = programAt(step.far); !error.isEmpty())
        return skip(state, error);
    e2e::ProgramRun& run = *setup().run;
    if (const QString error = toHome(run); !error.isEmpty())
        return skip(state, error);
    for (auto _ : state) {
        try {
            if (const QString error = step.toTheTap(run); !error.isEmpty())
                return skip(state, error);
        } catch (const std::exception& e) {
            return skip(state, QString::fromUtf8(e.what()));
        }
        QElapsedTimer clock;
        clock.start();
        step.tap(run);
        if (!run.waitFor(step.done))
            return skip(state, QStringLiteral("the step did not end"));
        step.rounds.add(state, seconds(clock));
        if (!step.written.isEmpty() && !holds(step.written))
            return skip(state, QStringLiteral("the step's writes are not on the backend"));
        if (const QString error = step.back(run); !error.isEmpty())
            return skip(state, error);
    }
    step.rounds.report(state);
}

void pressReturn(e2e::ProgramRun& run) { run.key(QStringLiteral("Return")); }

QString scannerOnTheLabel(e2e::ProgramRun& run) { return e2e::scannerOnTheLabel(run, setup().label); }

void BM_ScanToOnSitePage(benchmark::State& state)
{
    runStep(state, {.rounds = {"scan"}, .toTheTap = scannerOnTheLabel, .tap = pressReturn, .done = [](const Screen& s) {
                        return s.find([](const Shown& w) { return w.name == QLatin1String("maintenanceButton") && w.enabled; })
                            .has_value();
                    }});
}
BENCHMARK(BM_ScanToOnSitePage)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);

// The refusal's "Tamam", and the scanner gone.
QString closeRefusal(e2e::ProgramRun& run)
{
    auto ok = run.waitForWidget([](const Shown& w) { return w.text == QLatin1String("Tamam") && w.enabled; });
    if (!ok)
        return QStringLiteral("no \"Tamam\"");
    run.click(*ok);
    return run.waitFor(isHome) ? QString() : QStringLiteral("the scanner stayed");
}

void BM_FarAwayRefusal(benchmark::State& state)
{
    runStep(state, {.rounds = {"refusal"}, .far = true, .toTheTap = scannerOnTheLabel, .tap = pressReturn,
                    .done = [](const Screen& s) { return s.withText(QStringLiteral("Konum Çok Uzak")).has_value(); },
                    .back = closeRefusal});
}
BENCHMARK(BM_FarAwayRefusal)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void clickKept(e2e::ProgramRun& run) { run.click(*setup().tap); }

// The periodic maintenance run with every item suitable, up to its completion page.
QString toCompletionPage(e2e::ProgramRun& run)
{
    // this month's periodic maintenance (the firm's month) is due again
    const backend::PgParams elevator{setup().elevator.id.toUtf8()};
    setup().db->exec("DELETE FROM public.maintenances m WHERE m.elevator_id = $1 AND m.is_periodic "
                     "AND internal.periodic_year(m.maintenance_year, m.date) = "
                     "  extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')::int "
                     "AND internal.periodic_month(m.maintenance_month, m.date) = "
                     "  extract(month FROM now() AT TIME ZONE 'Europe/Istanbul')::int", elevator);
    setup().db->exec("UPDATE public.periodic_maintenance_configs SET last_completed_month = NULL, "
                     "last_completed_year = NULL WHERE elevator_id = $1", elevator);
    if (const QString error = toOnSitePage(run); !error.isEmpty())
        return error;
    run.click(*e2e::enabledNamed(run, QStringLiteral("maintenanceButton")));
    auto start = e2e::buttonWithText(run, QStringLiteral("Periyodik Bakım Başlat"));
    if (!start)
        return QStringLiteral("no start");
    run.click(*start);
    auto firstBox = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("runMark_suitable"); });
    if (!firstBox)
        return QStringLiteral("no checklist");
    e2e::markEverythingSuitable(run, *firstBox);
    auto complete = e2e::scrollTo(run, *firstBox, [](const Shown& w) {
        return w.text.contains(QLatin1String("BAKIMI TAMAMLA")) && w.enabled;
    });
    if (!complete)
        return QStringLiteral("no \"BAKIMI TAMAMLA\"");
    run.click(*complete);
    setup().tap = e2e::buttonWithText(run, QStringLiteral("Bakımı Tamamla"));
    return setup().tap ? QString() : QStringLiteral("no confirmation page");
}

void BM_MaintenanceCompletion(benchmark::State& state)
{
    runStep(state, {.rounds = {"completion"}, .toTheTap = toCompletionPage, .tap = clickKept, .done = [](const Screen& s) {
                        // the notice, or the home it shows over
                        return s.withText(QStringLiteral("Bakım başarıyla tamamlandı")) || isHome(s);
                    },
                    .written = "SELECT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.elevator_id = $1 AND m.is_periodic "
                               "AND m.status = 'completed' AND m.end_time > now() - interval '1 minute')"});
}
BENCHMARK(BM_MaintenanceCompletion)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);

// A fault of the elevator waiting for him, up to its resolution page with the notes written.
QString toResolutionPage(e2e::ProgramRun& run)
{
    const QString issue = setup().db->exec(
        "INSERT INTO public.issues (elevator_id, title, description, building_name, status, severity, technician_id) "
        "SELECT e.id, 'Kapı kapanmıyor', 'Kat kapısı kilitlenmiyor', b.name, 'faulty', 'high', u.id "
        "FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id, auth.users u "
        "WHERE e.id = $1 AND u.email = lower($2) RETURNING id::text",
        {setup().elevator.id.toUtf8(), setup().technician.email.toUtf8()}).text(0, 0);
    if (const QString error = toOnSitePage(run); !error.isEmpty())
        return error;
    run.click(*e2e::enabledNamed(run, QStringLiteral("issueButton")));
    auto entry = run.waitForWidget([&](const Shown& w) { return w.name == QStringLiteral("issue:") + issue; });
    if (!entry)
        return QStringLiteral("no issue on the page");
    // the new fault is the only one to put into work: the earlier ones wait for approval
    auto fix = e2e::buttonWithText(run, QStringLiteral("Arızayı Gider"));
    if (!fix)
        return QStringLiteral("no \"Arızayı Gider\"");
    run.click(*fix);
    // the notes and the button come below the issue's checklist
    auto page = run.waitForText(QStringLiteral("Arıza Bilgileri"));
    if (!page)
        return QStringLiteral("no resolution page");
    auto notes = e2e::scrollTo(run, *page, [](const Shown& w) {
        return w.name == QLatin1String("resolveNotesField") && w.rect.height() >= 20;
    });
    if (!notes || !run.typeInto(*notes, QStringLiteral("Kapi kontagi degistirildi")))
        return QStringLiteral("no notes field");
    setup().tap = e2e::scrollTo(run, *page, [](const Shown& w) {
        return w.name == QLatin1String("resolveSubmit") && w.enabled && w.rect.height() >= 20;
    });
    return setup().tap ? QString() : QStringLiteral("no \"ÇÖZÜMÜ TAMAMLA\"");
}

void BM_ResolutionSubmit(benchmark::State& state)
{
    runStep(state, {.rounds = {"resolution"}, .toTheTap = toResolutionPage, .tap = clickKept, .done = [](const Screen& s) {
                        // the notice, or the elevator's issue page it shows over
                        return s.withText(QStringLiteral("Arıza çözümü onaya gönderildi.")) ||
                               s.named(QStringLiteral("reportButton"));
                    },
                    .written = "SELECT NOT EXISTS (SELECT 1 FROM public.issues i WHERE i.elevator_id = $1 "
                               "AND i.status IN ('faulty', 'inProgress'))"});
}
BENCHMARK(BM_ResolutionSubmit)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Driver: BENCH_ENV_FILE (the backend's program environment), BENCH_ACCOUNTS
    // (its demo accounts file), BENCH_DATABASE (the firm's database).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FieldSetup& s = setup();
    s.envFile = qEnvironmentVariable("BENCH_ENV_FILE");
    s.accounts = readDemoAccounts(qEnvironmentVariable("BENCH_ACCOUNTS"));
    s.url = envValue(s.envFile, QStringLiteral("SUPABASE_URL"));
    s.anon = envValue(s.envFile, QStringLiteral("SUPABASE_ANON_KEY"));
    if (s.url.isEmpty() || s.accounts.isEmpty() || qEnvironmentVariableIsEmpty("BENCH_DATABASE")) {
        std::cerr << "set BENCH_ENV_FILE, BENCH_ACCOUNTS and BENCH_DATABASE (bench/field_steps.sh does)\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QORIN_BUILD_DIR"))
        qputenv("QORIN_BUILD_DIR", QFile::encodeName(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath()));
    s.db = std::make_unique<backend::PgConnection>(qgetenv("BENCH_DATABASE"));
    // the first technician with an elevator due this month, at its building
    for (const DemoLogin& a : s.accounts) {
        if (a.role != QLatin1String("technician"))
            continue;
        s.elevator = e2e::elevatorToMaintain(firmSql(), a.email);
        if (!s.elevator.id.isEmpty()) {
            s.technician = a;
            break;
        }
    }
    if (s.elevator.id.isEmpty() || (s.label = labelPicture(s.elevator.id)).isEmpty()) {
        std::cerr << "no elevator to maintain this month, or no label for it\n";
        return 3;
    }
    s.x = std::make_unique<e2e::XServer>();
    if (!s.x->running()) {
        std::cerr << "no X server: " << s.x->error().toStdString() << "\n";
        return 3;
    }
    std::cerr << "technician " << s.technician.email.toStdString() << " at elevator " << s.elevator.id.toStdString() << "\n";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!qEnvironmentVariableIsEmpty("BENCH_PROGRAM_LOG") && s.run) {
        QFile log(qEnvironmentVariable("BENCH_PROGRAM_LOG"));
        if (log.open(QIODevice::WriteOnly))
            log.write(s.run->log(1 << 30).toUtf8());
    }
    s.run.reset();
    s.x.reset();
    return 0;
}
