#include "e2e/e2e_steps.h"

#include <QImage>

#include <algorithm>

// What the X server shows of the program's screens: every text the program
// lists as wholly on screen shows as ink on its card, not as one flat colour
// (a card left as the grey of its shadow, a band of an earlier frame).

namespace {

using namespace e2e;

// Text in any of the cards' colours spans well over this much brightness;
// a block of one colour, or of a shadow's soft grey, stays far below it.
constexpr int kInkSpread = 48;

int brightnessSpread(const QImage& picture, const QRect& rect)
{
    const QRect inside = rect.intersected(picture.rect());
    int low = 255, high = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            low = std::min(low, qGray(row[x]));
            high = std::max(high, qGray(row[x]));
        }
    }
    return high - low;
}

// The screen once it has settled, looked at as the X server shows it: each
// flat text fails, and so does each of `expected` (a text or a widget's
// name) that is not among the texts looked at.
void expectDrawnWhole(ProgramRun& run, const QString& name, const QStringList& expected)
{
    SCOPED_TRACE(name.toStdString());
    const Screen screen = run.settle();
    const QImage picture = run.picture();
    run.shot(name);
    ASSERT_FALSE(picture.isNull()) << "no picture of the X screen";
    QStringList looked;
    for (const Shown& w : screen.all()) {
        if (w.text.trimmed().isEmpty() || !w.whole || w.rect.width() < 8 || w.rect.height() < 8 ||
            !picture.rect().contains(w.rect))
            continue;
        looked << w.text << w.name;
        const int spread = brightnessSpread(picture, w.rect);
        EXPECT_GE(spread, kInkSpread) << "\"" << w.text.left(60).toStdString() << "\" (" << w.cls.toStdString() << " "
                                      << w.name.toStdString() << ") at " << w.rect.x() << "," << w.rect.y() << " "
                                      << w.rect.width() << "x" << w.rect.height() << " shows as one flat colour";
    }
    for (const QString& text : expected)
        EXPECT_TRUE(looked.contains(text)) << "\"" << text.toStdString() << "\" is not on screen: "
                                           << screen.texts().toStdString();
}

bool named(const Shown& w, const char* name) { return w.name == QLatin1String(name); }

const QStringList kDashboard{QStringLiteral("headerTitle"), QStringLiteral("Son İşlemler"), QStringLiteral("Aylık Özet"),
                             QStringLiteral("Aktif Yapılar")};

// A manager signs in on the desktop: the dashboard's header, figures,
// activities and monthly summary come whole after the home's slide, and so
// do the page headers of the sidebar's pages; started again, the remembered
// session's home (built while the splash waits) comes whole too.
TEST(PaintedScreens, TheManagersDashboardAndPagesDrawWholeAfterSignInAndOnARememberedStart)
{
    E2eWorld world;
    const DemoAccount& manager = world.account(QStringLiteral("manager"));
    const QString home = world.folder.path() + QStringLiteral("/manager_home");
    {
        auto run = world.start(QStringLiteral("paint_manager_sign_in"), {}, {}, home);
        ASSERT_TRUE(run);
        const QString error = signInSteps(*run, manager.phone, manager.password, true);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(run->waitForText(QStringLiteral("Aylık Özet"))) << run->screen().texts().toStdString();
        expectDrawnWhole(*run, QStringLiteral("dashboard"), kDashboard);

        for (const QString& entry : {QStringLiteral("Müşteriler"), QStringLiteral("Asansörler"), QStringLiteral("Yapılar")}) {
            auto item = run->waitForWidget([&](const Shown& w) { return w.cls == QLatin1String("ClickableFrame") && w.name == entry; });
            ASSERT_TRUE(item) << entry.toStdString();
            run->click(*item);
            ASSERT_TRUE(run->waitForWidget([&](const Shown& w) { return named(w, "headerTitle") && w.text != QLatin1String("Dashboard"); }))
                << entry.toStdString() << ": " << run->screen().texts().toStdString();
            expectDrawnWhole(*run, entry, {QStringLiteral("headerTitle")});
        }
    }

    auto again = world.start(QStringLiteral("paint_manager_remembered"), {}, {}, home);
    ASSERT_TRUE(again);
    // the update check's notice comes over whatever shows 3 s after the start
    // (the splash, or the dashboard when it came first): closed before the look
    ASSERT_TRUE(dismissUpdateNotice(*again)) << again->screen().texts().toStdString();
    ASSERT_TRUE(again->waitForText(QStringLiteral("Aylık Özet"))) << again->screen().texts().toStdString() << "\n"
                                                                   << again->log().toStdString();
    expectDrawnWhole(*again, QStringLiteral("dashboard"), kDashboard);
}

// A technician's home on the small screen: the figures and the action tiles
// come whole after the sign-in without the pointer passing over them, and
// the lower tiles after the wheel brings them up.
TEST(PaintedScreens, TheTechniciansHomeDrawsItsTilesWholeWithoutHover)
{
    E2eWorld world;
    auto run = world.start(QStringLiteral("paint_technician"), {QStringLiteral("--small-screen")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("technician"))));
    ASSERT_TRUE(run->waitForWidget([](const Shown& w) { return named(w, "technicianHome"); })) << run->screen().texts().toStdString();
    ASSERT_TRUE(run->waitForWidget([](const Shown& w) { return named(w, "statValue"); })) << run->screen().texts().toStdString();
    expectDrawnWhole(*run, QStringLiteral("home"),
                     {QStringLiteral("statisticsTitle"), QStringLiteral("QR Kod Tarayıcı"), QStringLiteral("Yapı Haritası")});

    auto home = run->screen().named(QStringLiteral("technicianHome"));
    ASSERT_TRUE(home);
    run->scroll(*home, 10);
    expectDrawnWhole(*run, QStringLiteral("home_scrolled"),
                     {QStringLiteral("Bakım"), QStringLiteral("Arıza"), QStringLiteral("Sözleşme"), QStringLiteral("Tüm Modüller")});
}

bool isCell(const Shown& w, int row)
{
    return w.cls == QLatin1String("ItemViewCell") && w.name == QStringLiteral("%1:0").arg(row);
}

bool holdsChecklist(const Screen& screen)
{
    return std::any_of(screen.all().begin(), screen.all().end(),
                       [](const Shown& w) { return w.text.startsWith(QStringLiteral("Kontrol Listesi (")); });
}

// A building manager opens a done maintenance (its checklist among its
// cards) from his history and goes down its detail with the wheel: each step
// shows every card whole, no band of an earlier step over it.
TEST(PaintedScreens, AMaintenanceDetailDrawsWholeWhileTheWheelScrollsIt)
{
    E2eWorld world;
    auto run = world.start(QStringLiteral("paint_maintenance_detail"), {QStringLiteral("--small-screen")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("buildingManager"))));
    ASSERT_TRUE(run->waitForText(QStringLiteral("Bakım Geçmişi"))) << run->screen().texts().toStdString();
    run->click(*run->settle().withText(QStringLiteral("Bakım Geçmişi")));
    // the newest are still to come; the first done one holds a checklist
    bool opened = false;
    for (int row = 0; row < 5 && !opened; ++row) {
        ASSERT_TRUE(run->waitForWidget([&](const Shown& w) { return isCell(w, row); })) << run->screen().texts().toStdString();
        run->click(*run->settle().find([&](const Shown& w) { return isCell(w, row); }));
        ASSERT_TRUE(run->waitForText(QStringLiteral("Bakım Özeti"))) << run->screen().texts().toStdString();
        opened = holdsChecklist(run->settle());
        if (!opened)
            run->click(*run->screen().named(QStringLiteral("appBarBack")));
    }
    ASSERT_TRUE(opened) << "no done maintenance among the first rows";
    auto content = run->screen().named(QStringLiteral("maintenanceDetailContent"));
    ASSERT_TRUE(content);
    expectDrawnWhole(*run, QStringLiteral("detail"), {QStringLiteral("Bakım Özeti")});

    // down to the end, a few notches at a time, as a reader goes
    QString before = run->screen().texts();
    int moved = 0;
    for (int step = 1; step <= 12; ++step) {
        run->scroll(*content, 3);
        const QString now = run->settle().texts();
        if (now == before)
            break;  // at the end
        ++moved;
        before = now;
        expectDrawnWhole(*run, QStringLiteral("detail_step_%1").arg(step), {});
    }
    EXPECT_GE(moved, 3) << "the wheel hardly moved the detail";
}

} // namespace
