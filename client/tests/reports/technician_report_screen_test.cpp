// The technician report screen and the reports hub on the demo firm through
// the real local backend, signed in as a manager: opening, "Getir",
// generation, the yearly view, failures of the backend, the pickers, the
// exports and the saved view state; and what the database then holds.
#include "home/home_world.h"
#include "documents_reports/xlsx_reader.h"

#include "components/brand_dialog.h"
#include "components/progress_dialog.h"
#include "layouts/snack_bar.h"
#include "documents/document_assets.h"
#include "layouts/page_navigator.h"
#include "layouts/screen_builders.h"
#include "platform/core/file_facilities.h"
#include "screens/reports/reports_modules_screen.h"
#include "documents/technician_report_rules.h"
#include "screens/reports/technician_report_screen.h"
#include "support/picture_checks.h"
#include "support/widget_finders.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "components/app_bars.h"
#include "widgets/replaced_parts_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QTemporaryDir>

using namespace home_test;
namespace Rules = TechnicianReportRules;

namespace {

// Takes the place of the system's save dialog and answers at once with the proposed name inside
// the test's folder, so an export runs to its end without a user.
struct ReportSavePicker : SaveFileDialog {
    QString folder;
    bool cancel = false;
    std::function<void()> whileOpen; // what the user does while the dialog is up
    QStringList proposed;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString name, QStringList) override
    {
        proposed.append(name);
        // The callback runs before the answer is given, while the export is still waiting for its
        // path. A test can therefore reach the progress dialog from here.
        if (whileOpen)
            whileOpen();
        // An empty optional is the answer of a user who closes the dialog without choosing a
        // place.
        if (cancel)
            co_return std::nullopt;
        co_return folder + "/" + name;
    }
};

// Adds to the home world what the report screen needs: a manager signed in, a temporary folder
// that receives the exports, and the shared file services pointed at it. Screens hold pointers to
// its routes and registry, so declare a screen after the world; it is then destroyed first.
struct ReportWorld : HomeWorld {
    QTemporaryDir dir;
    ReportSavePicker save;
    // The paths are built from dir, so dir has to stay declared above this member: members are
    // initialised in the order of their declaration.
    FixedWellKnownFolders folders{dir.filePath("documents"), dir.filePath("tmp"), dir.filePath("downloads")};

    ReportWorld()
    {
        // The path to the assets comes from the environment, so QORIN_SOURCE_DIR has to name the
        // source tree when the tests run.
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        save.folder = dir.path();
        SaveFileDialog::setShared(&save);
        WellKnownFolders::setShared(&folders);
        signIn("manager");
    }
    // The shared pointers refer to members of this object. The body of a destructor runs before
    // the members are destroyed, so clearing them here leaves no pointer to a dead picker for the
    // next test.
    ~ReportWorld()
    {
        WellKnownFolders::setShared(nullptr);
        SaveFileDialog::setShared(nullptr);
        DocumentAssets::setRoot(QString());
    }

    // Pass false when the test has already navigated to the route itself, as the test of the saved
    // view state does.
    std::unique_ptr<TechnicianReportScreen> desktop(bool navigate = true)
    {
        if (navigate)
            routes.navigateTo(ManagerRoute::technicianReport);
        auto s = std::make_unique<TechnicianReportScreen>(
            ScreenContext::desktopScreen(&routes, ManagerRoute::technicianReport, &b.registry));
        s->resize(1500, 1000);
        s->show();
        // The screen loads its start data after it is shown, so callers get it once that load is
        // over. EXPECT is used because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(waitUntil([&] { return !s->isLoading(); }));
        return s;
    }
    // The page as the hub pushes it on a small screen.
    std::unique_ptr<PageNavigator> page(TechnicianReportScreen** screen)
    {
        auto nav = std::make_unique<PageNavigator>();
        nav->resize(412, 860);
        nav->push(stubPage("ReportsModulesScreen"));
        *screen = new TechnicianReportScreen(ScreenContext::page(&b.registry));
        nav->push(*screen);
        // The qualified call picks the show of QWidget itself.
        nav->QWidget::show();
        EXPECT_TRUE(waitUntil([&] { return !(*screen)->isLoading(); }));
        return nav;
    }
    // Loading, fetching, generating and exporting each have their own flag. A generation is
    // followed by a reload, so a wait on one flag alone could end between the two steps.
    static bool idle(const TechnicianReportScreen& s)
    {
        return !s.isLoading() && !s.isLoadingReports() && !s.isGenerating() && !s.isExporting();
    }
    // A wait that runs out is recorded as a failure but does not stop the test, so the checks
    // after it still run.
    void settled(const TechnicianReportScreen& s) { EXPECT_TRUE(waitUntil([&] { return idle(s); })); }
    // Without a message bar the result is an empty string, so comparing with an empty string
    // checks that no message is shown.
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    // Call this before a step whose message is checked; otherwise a bar left from an earlier step
    // could satisfy the check.
    void clearSnack(QWidget* w)
    {
        if (SnackBar* bar = SnackBar::currentIn(w))
            bar->dismiss();
    }
    // The month before the current one: the demo firm holds its reports.
    static QDate previousMonth() { return FirmTime::today().addMonths(-1); }
    // Counts in the database rather than in the screen, so an expected number does not come from
    // the code being tested.
    int reportsOf(const QDate& month)
    {
        return int(count("SELECT count(*) FROM public.technician_monthly_reports WHERE report_year = " +
                         QByteArray::number(month.year()) + " AND report_month = " + QByteArray::number(month.month())));
    }
    // The picture is only stored under its name; no test here compares it with another one.
    void shot(QWidget* w, const QString& name)
    {
        uitest::settle();
        w->grab().save(shotPath(name));
    }
};

// The report's controls as the manager finds them; none while not shown.
using test::shown;
// The parameter is generic so that these finders take both the owning pointer of the desktop tests
// and the raw pointer of the page test. They return null for a control that is not shown, so check
// the result before reading through it where the control may be missing.
QPushButton* generateButton(const auto& s) { return shown<QPushButton>(s, "reportGenerateButton"); }
QPushButton* fetchButton(const auto& s) { return shown<QPushButton>(s, "reportFetchButton"); }
QPushButton* periodButton(const auto& s) { return shown<QPushButton>(s, "reportPeriodButton"); }
QPushButton* monthlyButton(const auto& s) { return shown<QPushButton>(s, "reportMonthlyButton"); }
QComboBox* technicianBox(const auto& s) { return shown<QComboBox>(s, "reportTechnicianList"); }
QPushButton* pdfButton(const auto& s) { return shown<QPushButton>(s, "reportPdfButton"); }
QPushButton* excelButton(const auto& s) { return shown<QPushButton>(s, "reportExcelButton"); }
// Whether the report area shows the prompt to generate or fetch in place of reports.
bool showsPrompt(const auto& s) { return shown<QWidget>(s, "reportPrompt") != nullptr; }

QStringList cardNames(const auto& screen)
{
    QStringList names;
    // The type of screen depends on the template argument, so the compiler needs the word template
    // here to read the angle bracket as the start of an argument list.
    for (QWidget* card : screen->template findChildren<QWidget*>("reportCard"))
        names.append(card->property("technicianName").toString());
    return names;
}

// The value a card row shows, by its label.
QString rowValue(QWidget* card, const QString& label)
{
    // The first row with the label wins. A missing row gives a text of its own, so it cannot be
    // mistaken for a row with an empty value.
    for (QWidget* row : card->findChildren<QWidget*>("reportRow"))
        if (row->property("label").toString() == label)
            return row->property("value").toString();
    return "(no row)";
}

// Waits for a visible top-level window that has both the type and the object name. The result is
// null when the wait runs out, so callers assert it before use.
template <typename D>
D* openTopDialog(const char* name)
{
    D* found = nullptr;
    waitUntil([&] {
        // The visible check matters where a test opens a dialog of the same name twice: the closed
        // one may still exist. The loop does not stop at a match, so with two visible ones the
        // last is taken.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible() && d->objectName() == QLatin1String(name))
                found = d;
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST(TechnicianReportScreen, OpensOnTheActivationDateWithEveryTechnicianAndLoadsNoReport)
{
    ReportWorld w;
    // an inactive technician is listed, after the active ones
    const QString inactive = w.b.server.sql("SELECT id::text FROM public.profiles WHERE role = 'technician' ORDER BY name LIMIT 1")
                                 .text(0, 0);
    // This has to happen before the screen opens, because the screen reads its technicians while
    // opening. The technician is the first in the database's order of names, so finding him last
    // below shows that being active outranks the name.
    w.b.server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {inactive.toUtf8()});
    auto s = w.desktop();
    // The activation date is the earliest contract date, where a contract without a start date
    // counts with its creation time. It is written as UTC in ISO form so that the same parser can
    // read it.
    const QString first = w.b.server.sql("SELECT to_char(min(coalesce(contract_start_date, created_at)) AT TIME ZONE 'UTC', "
                                         "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') FROM public.contracts").text(0, 0);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(s->activationDate(), DateTimeUtils::parseIso(first).value());

    const int technicians = int(w.count("SELECT count(*) FROM public.profiles WHERE role = 'technician'"));
    ASSERT_EQ(s->technicians().size(), technicians);
    EXPECT_EQ(s->technicians().last().id, inactive);
    EXPECT_FALSE(s->technicians().last().isActive);
    EXPECT_TRUE(s->technicians().first().isActive);
    EXPECT_FALSE(s->selectedTechnician());
    ASSERT_TRUE(technicianBox(s));
    // The box has one entry more than there are technicians, for the choice of all at index 0. A
    // technician at position n of the list is therefore entry n + 1, and the last one has the
    // index that equals their number.
    EXPECT_EQ(technicianBox(s)->count(), technicians + 1);
    EXPECT_EQ(technicianBox(s)->itemText(0), "Tüm Teknisyenler");

    // nothing is loaded until asked; the prompt names the monthly view
    EXPECT_EQ(w.b.calls("report-operations", "getReportsByMonth"), 0);
    EXPECT_TRUE(s->reports().isEmpty());
    EXPECT_TRUE(showsPrompt(s));
    EXPECT_TRUE(picture::shownTexts(s.get()).contains("Aylık rapor görüntülemek için \"Rapor Getir\" butonuna tıklayın."));
    const QDate today = FirmTime::today();
    EXPECT_EQ(periodButton(s)->text(), Rules::monthTitle(today.year(), today.month()));
    // The period of the current month ends today and not on the month's last day.
    EXPECT_EQ(s->periodText(), QDate(today.year(), today.month(), 1).toString("dd.MM.yyyy") + " - " +
                                   today.toString("dd.MM.yyyy"));
    EXPECT_TRUE(generateButton(s)->isEnabled());
    EXPECT_EQ(generateButton(s)->toolTip(), "Aylık rapor oluştur");
    EXPECT_EQ(generateButton(s)->text(), "Aylık Oluştur");
    EXPECT_FALSE(pdfButton(s)) << "no export panel without reports";
    w.shot(s.get(), "technician_report_desktop_prompt.png");

    // choosing a technician loads nothing
    technicianBox(s)->setCurrentIndex(technicians);
    // Setting the index from code does not emit activated, which QComboBox keeps for a choice by
    // the user, so the test emits it to complete the choice.
    emit technicianBox(s)->activated(technicians);
    ASSERT_TRUE(waitUntil([&] { return s->selectedTechnician().has_value(); }));
    EXPECT_EQ(s->selectedTechnician()->id, inactive);
    EXPECT_TRUE(s->findChild<QLabel*>("reportInactiveTag"));
    // The action for one technician's month must stay unasked; the choice only prepares the next
    // fetch.
    EXPECT_EQ(w.b.calls("report-operations", "getTechnicianReportByMonth"), 0);
}

TEST(TechnicianReportScreen, GetirShowsTheMonthsReportsAndSaysWhenThereAreNone)
{
    ReportWorld w;
    auto s = w.desktop();
    // Stepping back a month keeps the day where it can and otherwise takes the last day of the
    // shorter month, so 31 March gives 28 or 29 February and never skips a month.
    const QDate previous = ReportWorld::previousMonth();
    const int stored = w.reportsOf(previous);
    ASSERT_GT(stored, 0) << "the demo firm holds last month's reports";

    // a past month: its reports load at once, generation is refused
    s->takePickedMonth(previous.year(), previous.month(), false);
    w.settled(*s);
    EXPECT_EQ(s->reports().size(), stored);
    EXPECT_EQ(cardNames(s).size(), stored);
    EXPECT_EQ(s->startDate(), QDate(previous.year(), previous.month(), 1));
    // A past month runs to its last day, in contrast to the current month, which ends today.
    EXPECT_EQ(s->endDate(), QDate(previous.year(), previous.month(), previous.daysInMonth()));
    EXPECT_TRUE(picture::shownTexts(s.get()).contains(QStringLiteral("%1 teknisyen raporu").arg(stored)));
    EXPECT_FALSE(generateButton(s)->isEnabled());
    EXPECT_TRUE(generateButton(s)->toolTip().startsWith("Sadece güncel ay için rapor oluşturulabilir."));
    ASSERT_TRUE(pdfButton(s));
    // The method is called directly because the button is disabled. It has to refuse on its own as
    // well, with a message and without a request to the backend.
    test::waitFor(s->generateReport());
    EXPECT_TRUE(w.snack(s.get()).startsWith("Sadece güncel ay (")) << w.snack(s.get()).toStdString();
    EXPECT_EQ(w.b.calls("report-operations", "generateMonthlyReports"), 0);

    // one technician's month
    const TechnicianMonthlyReport sample = s->reports().first();
    // The sample was copied out of the list, since the fetch that follows replaces the reports it
    // came from.
    s->chooseTechnician(sample.technicianId);
    fetchButton(s)->click();
    w.settled(*s);
    ASSERT_EQ(s->reports().size(), 1);
    EXPECT_EQ(s->reports().first().technicianId, sample.technicianId);
    // The single card carries the name stored in the report, which ties what is shown to what was
    // loaded.
    EXPECT_EQ(cardNames(s), QStringList{sample.technicianName});

    // a month without reports: for the technician, then for everybody
    const QDate empty = previous.addMonths(-1);
    // The message checks below make sense only if this month really has no report, so the test
    // stops here otherwise.
    ASSERT_EQ(w.reportsOf(empty), 0);
    s->takePickedMonth(empty.year(), empty.month(), false);
    w.settled(*s);
    EXPECT_TRUE(s->reports().isEmpty());
    // The choice of technician outlives the change of month, so this is the wording for one
    // technician. The wording for everybody appears only after the choice has been reset and
    // fetched again.
    EXPECT_EQ(w.snack(s.get()), "Seçilen ay için teknisyen raporu bulunamadı. Rapor oluşturabilirsiniz.");
    EXPECT_TRUE(showsPrompt(s));
    s->chooseTechnician(std::nullopt);
    fetchButton(s)->click();
    w.settled(*s);
    EXPECT_EQ(w.snack(s.get()), "Seçilen ay için rapor bulunamadı. Rapor oluşturabilirsiniz.");
}

TEST(TechnicianReportScreen, GeneratingTheCurrentMonthStoresItReloadsAndThenSaysSo)
{
    ReportWorld w;
    auto s = w.desktop();
    const QDate today = FirmTime::today();
    const int active = int(w.count("SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active"));
    // Starting from none makes the count after the generation show what the generation wrote.
    ASSERT_EQ(w.reportsOf(today), 0);

    generateButton(s)->click();
    // The flag has to be set by the time the click returns. That is why it is read without
    // waiting, and it is also what keeps a second click from starting another run.
    EXPECT_TRUE(s->isGenerating());
    EXPECT_FALSE(generateButton(s)->isEnabled()) << "busy while it runs";
    w.settled(*s);
    EXPECT_EQ(w.snack(s.get()), "Rapor başarıyla oluşturuldu.");
    // One row is stored for each active technician; an inactive one gets none.
    EXPECT_EQ(w.reportsOf(today), active);
    EXPECT_EQ(s->reports().size(), active) << "reloaded after the generation";
    // No month was loaded before in this world, so one call means the generation reloaded the
    // month exactly once.
    EXPECT_EQ(w.b.calls("report-operations", "getReportsByMonth"), 1);
    EXPECT_EQ(w.b.server.sql("SELECT (value->>'month')::int FROM public.system_configurations "
                             "WHERE key = 'last_monthly_report_generation'").text(0, 0).toInt(),
              today.month());
    // the cards show the stored figures
    QWidget* card = s->findChildren<QWidget*>("reportCard").value(0);
    ASSERT_TRUE(card);
    const QString name = card->property("technicianName").toString();
    // The figure is read from the stored JSON, so the card is compared with what the generation
    // wrote and not with a new count of buildings.
    const QString buildings = w.b.server.sql("SELECT report_data->'current_status'->>'total_buildings' FROM "
                                             "public.technician_monthly_reports WHERE technician_name = $1 AND "
                                             "report_year = $2::int AND report_month = $3::int",
                                             {name.toUtf8(), QByteArray::number(today.year()),
                                              QByteArray::number(today.month())}).text(0, 0);
    EXPECT_EQ(rowValue(card, "Toplam Yapı"), buildings);
    w.shot(s.get(), "technician_report_desktop_monthly.png");

    // one technician: only his report is generated again
    const User chosen = s->technicians().first();
    s->chooseTechnician(chosen.id);
    // The reload that follows is narrowed to the chosen technician too, which is why one report
    // remains on the screen below.
    test::waitFor(s->generateReport());
    EXPECT_EQ(w.b.calls("report-operations", "generateTechnicianMonthlyReport"), 1);
    // The arguments of the recorded request are read to make sure that the chosen technician was
    // sent, not just that the action was called.
    EXPECT_EQ(w.b.server.functionCalls("report-operations", "generateTechnicianMonthlyReport")
                  .first()["data"].toObject()["technicianId"].toString(),
              chosen.id);
    ASSERT_EQ(s->reports().size(), 1);
    EXPECT_EQ(s->reports().first().technicianId, chosen.id);

    // a failing generation says so and loads nothing
    w.b.server.faults().failAction("report-operations", "generateMonthlyReports", "Function down", 200);
    s->chooseTechnician(std::nullopt);
    // Earlier steps have already loaded this month, so the check compares with the count taken
    // here rather than with zero.
    const int loads = w.b.calls("report-operations", "getReportsByMonth");
    test::waitFor(s->generateReport());
    EXPECT_EQ(w.snack(s.get()), "Rapor oluşturulurken bir hata oluştu.");
    EXPECT_EQ(w.b.calls("report-operations", "getReportsByMonth"), loads);
    EXPECT_FALSE(s->isGenerating());
    // A failure has to release the button again, or the user could not try a second time.
    EXPECT_TRUE(generateButton(s)->isEnabled());
}

// The cards' figures are the Excel export's: "Yeni Bakım Ücret" of each
// technician on the card and in the summary, the summary the first sheet.
TEST(TechnicianReportScreen, TheCardsShowTheFiguresOfTheExcelExportWhichOpensOnItsSummary)
{
    ReportWorld w;
    auto s = w.desktop();
    test::waitFor(s->generateReport());
    w.settled(*s);
    ASSERT_FALSE(s->reports().isEmpty());
    // The folder must be empty before the export, because the test counts the files in it and
    // opens the first one.
    for (const QString& f : QDir(w.dir.path()).entryList(QDir::Files))
        QFile::remove(w.dir.filePath(f));
    test::waitFor(s->exportToExcel());
    const QStringList written = QDir(w.dir.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const xlsx::Workbook book = xlsx::read(w.dir.filePath(written.first()));
    ASSERT_FALSE(book.sheetNames().isEmpty());
    EXPECT_EQ(book.sheetNames().first(), "Özet") << "the first sheet holds the data";
    const xlsx::Sheet& summary = book.sheet("Özet");
    QHash<QString, double> exported; // the sheet's "Yeni Bakım Ücret": a number
    // Row 1 holds the headings, so the data starts at row 2. Column B gives the technician's name
    // and column E the fee.
    for (int row = 2; row <= summary.rowCount(); ++row) {
        const std::optional<xlsx::Cell> fee = summary.at(QString("E%1").arg(row));
        // Asking for a number matters: a fee written as text would look the same in the sheet but
        // could not be summed there.
        ASSERT_TRUE(fee && fee->number) << "row " << row;
        exported.insert(summary.text(QString("B%1").arg(row)), fee->value);
    }
    const qint64 year = s->reports().first().reportYear;
    const qint64 month = s->reports().first().reportMonth;
    int cards = 0;
    bool someFee = false;
    for (QWidget* card : s->findChildren<QWidget*>("reportCard")) {
        const QString name = card->property("technicianName").toString();
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(exported.contains(name));
        // The number from the sheet goes through the same formatting as the card, so the two are
        // compared with the two decimals a user sees.
        EXPECT_EQ(rowValue(card, "Yeni Bakım Ücret"), Rules::amount(exported.value(name)));
        // each figure as the database holds it, by the report's definitions
        const QByteArray id = w.b.server.sql("SELECT id::text FROM public.profiles WHERE role = 'technician' AND name = $1",
                                             {name.toUtf8()}).text(0, 0).toUtf8();
        // This is a subselect that yields the technician's buildings. It is placed after IN in the
        // queries below, so they all agree on which buildings are his.
        const QByteArray his = "(SELECT internal.technician_building_ids('" + id + "'::uuid))";
        // BETWEEN includes both of its ends. Taking one microsecond, the finest step of a
        // PostgreSQL timestamp, off the end keeps a contract made at that very moment out of this
        // month.
        const QByteArray inMonth = " BETWEEN firm.month_start(" + QByteArray::number(year) + ", " + QByteArray::number(month) +
                                   ") AND firm.month_end(" + QByteArray::number(year) + ", " + QByteArray::number(month) +
                                   ") - interval '1 microsecond'";
        const auto number = [&](const QByteArray& sql) { return w.b.server.sql(sql).text(0, 0).toDouble(); };
        // The source of a contract is not asked here, so imported contracts add to the fee, while
        // the two counts below separate them.
        const double newFees = number("SELECT coalesce(sum(monthly_maintenance_fee), 0) FROM public.contracts WHERE building_id IN " +
                                      his + " AND created_at" + inMonth);
        EXPECT_EQ(rowValue(card, "Yeni Bakım Ücret"), Rules::amount(newFees)) << "new, renewed and imported contracts' fees";
        EXPECT_EQ(rowValue(card, "Yeni Sözleşme"),
                  QString::number(qint64(number("SELECT count(*) FROM public.contracts WHERE building_id IN " + his +
                                                " AND contract_source <> 'import' AND created_at" + inMonth))));
        EXPECT_EQ(rowValue(card, "Import Sözleşme"),
                  QString::number(qint64(number("SELECT count(*) FROM public.contracts WHERE building_id IN " + his +
                                                " AND contract_source = 'import' AND created_at" + inMonth))));
        // The totals have no limit in time: they count what is active now. They can match the
        // report because it was generated a moment ago for the current month.
        EXPECT_EQ(rowValue(card, "Toplam Yapı"),
                  QString::number(qint64(number("SELECT count(*) FROM public.buildings WHERE is_active AND id IN " + his))));
        EXPECT_EQ(rowValue(card, "Toplam Asansör"),
                  QString::number(qint64(
                      number("SELECT count(*) FROM public.elevators WHERE is_active AND building_id IN " + his))));
        // This sum comes from the fees of the elevators, whereas the new fee above comes from the
        // fees of the contracts.
        EXPECT_EQ(rowValue(card, "Toplam Aylık Ücret"),
                  Rules::amount(number("SELECT coalesce(sum(monthly_maintenance_fee), 0) FROM public.elevators "
                                       "WHERE is_active AND building_id IN " + his)));
        // If every fee were zero, the comparisons above would hold without proving much, so at
        // least one technician must have a fee.
        someFee = someFee || newFees != 0;
        ++cards;
    }
    EXPECT_EQ(cards, s->reports().size());
    EXPECT_TRUE(someFee) << "this month's new contract gives one technician a fee";
}

TEST(TechnicianReportScreen, AFailingBackendShowsTheLoadErrorAndNotThatNoReportWasFound)
{
    ReportWorld w;
    auto s = w.desktop();
    const QDate previous = ReportWorld::previousMonth();
    s->takePickedMonth(previous.year(), previous.month(), false);
    w.settled(*s);
    const int shown = int(s->reports().size());
    ASSERT_GT(shown, 0);
    // The id is copied now, because each case below replaces the list it is read from.
    const QString technician = s->reports().first().technicianId;
    const struct {
        const char* name;
        bool yearly;
        bool oneTechnician;
        const char* action;
        const char* message;
    } cases[] = {
        {"the month of everybody", false, false, "getReportsByMonth", "Raporlar yüklenirken bir hata oluştu"},
        {"one technician's month", false, true, "getTechnicianReportByMonth", "Raporlar yüklenirken bir hata oluştu"},
        {"the year of everybody", true, false, "getReportsByMonth", "Yıllık raporlar yüklenirken bir hata oluştu"},
        {"one technician's year", true, true, "getTechnicianReports", "Yıllık raporlar yüklenirken bir hata oluştu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault of the case before is removed first, since the load that prepares this case
        // must succeed.
        w.b.server.faults().clearAll();
        s->chooseView(c.yearly);
        s->chooseTechnician(c.oneTechnician ? std::optional<QString>(technician) : std::nullopt);
        test::waitFor(s->loadReports());
        // A good load comes first so that there is something to lose: keeping an empty list
        // through a failure would show nothing.
        const qsizetype before = s->reports().size();
        ASSERT_GT(before, 0);
        // The bar is cleared so that the message checked below can only come from the failing
        // load.
        w.clearSnack(s.get());
        w.b.server.faults().failAction("report-operations", c.action, "Function down", 500);
        test::waitFor(s->loadReports());
        // The monthly and the yearly view of everybody ask the same backend action, so the message
        // has to follow the view and not the action that failed.
        EXPECT_EQ(w.snack(s.get()), c.message);
        EXPECT_EQ(s->reports().size(), before) << "what was shown stays";
        EXPECT_FALSE(s->isLoadingReports());
        EXPECT_TRUE(fetchButton(s)->isEnabled());
    }
    w.b.server.faults().clearAll();
}

TEST(TechnicianReportScreen, TheYearAsksItsTwelveMonthsInOrderOrOneTechniciansReports)
{
    ReportWorld w;
    auto s = w.desktop();
    const QDate today = FirmTime::today();
    test::waitFor(s->generateReport()); // this month beside the demo firm's last month
    w.settled(*s);
    s->chooseView(true);
    EXPECT_TRUE(s->reports().isEmpty()) << "a switch of view empties the content";
    // With the content emptied there is no report to take a first month from, so the year starts
    // in January. After the load it would start at the earliest month that has a report.
    EXPECT_EQ(s->startDate(), QDate(today.year(), 1, 1));
    EXPECT_EQ(s->endDate(), today);
    EXPECT_EQ(generateButton(s)->text(), "Yıllık Oluştur");
    EXPECT_EQ(periodButton(s)->text(), QStringLiteral("%1 Yılı").arg(today.year()));

    // The reload after the generation has already called this action. Only the calls beyond this
    // list belong to the year, which is why it is cut off below.
    const QList<QJsonObject> before = w.b.server.functionCalls("report-operations", "getReportsByMonth");
    fetchButton(s)->click();
    EXPECT_FALSE(fetchButton(s)->isEnabled()) << "disabled for the whole load";
    w.settled(*s);
    const QList<QJsonObject> calls = w.b.server.functionCalls("report-operations", "getReportsByMonth").mid(before.size());
    ASSERT_EQ(calls.size(), 12);
    // All twelve months are asked, including those after today. The calls are recorded in order,
    // so call number m - 1 has to carry month m.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(calls[m - 1]["data"].toObject()["month"].toInt(), m);
        EXPECT_EQ(calls[m - 1]["data"].toObject()["year"].toInt(), today.year());
    }
    const int ofYear = int(w.count("SELECT count(*) FROM public.technician_monthly_reports WHERE report_year = " +
                                   QByteArray::number(today.year())));
    EXPECT_EQ(s->reports().size(), ofYear);
    // Names are counted once each, because the screen groups the months of one technician under
    // one name.
    const int names = int(w.count("SELECT count(DISTINCT technician_name) FROM public.technician_monthly_reports "
                                  "WHERE report_year = " + QByteArray::number(today.year())));
    EXPECT_EQ(s->yearlyReportsByTechnician().size(), names);
    EXPECT_TRUE(picture::shownTexts(s.get()).contains(QStringLiteral("%1 teknisyen, %2 aylık rapor").arg(names).arg(ofYear)));
    EXPECT_TRUE(picture::shownTexts(s.get()).contains(QStringLiteral("%1 Yılı Raporu").arg(today.year())));
    w.shot(s.get(), "technician_report_desktop_yearly.png");

    // the breakdown of one technician, month by month
    auto* button = s->findChild<QPushButton*>("reportBreakdownButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Aylık");
    button->click();
    auto* breakdown = openTopDialog<BrandDialog>("yearlyBreakdownDialog");
    ASSERT_TRUE(breakdown);
    EXPECT_EQ(breakdown->subtitle(), QStringLiteral("%1 Yılı Aylık Dağılım").arg(today.year()));
    uitest::settle();
    breakdown->grab().save(shotPath("technician_report_yearly_breakdown.png"));
    // The breakdown is closed through its own button before the test goes on with the screen
    // behind it.
    breakdown->findChild<QPushButton*>("yearlyBreakdownClose")->click();

    // one technician: one request, that year only
    const User chosen = s->technicians().first();
    s->chooseTechnician(chosen.id);
    // The backend has an action for all reports of one technician, so his year must not add to the
    // calls by month.
    const int monthCalls = w.b.calls("report-operations", "getReportsByMonth");
    test::waitFor(s->loadReports());
    EXPECT_EQ(w.b.calls("report-operations", "getTechnicianReports"), 1);
    EXPECT_EQ(w.b.calls("report-operations", "getReportsByMonth"), monthCalls);
    ASSERT_EQ(s->yearlyReportsByTechnician().size(), 1);
    EXPECT_EQ(s->yearlyReportsByTechnician().first().first, chosen.name);
    // That action is not limited to a year in its name or its answer as far as the screen can rely
    // on, so each report left on the screen is checked for its year.
    for (const TechnicianMonthlyReport& r : s->reports())
        EXPECT_EQ(r.reportYear, today.year());
}

// The month picker offers the months from the activation to today's, and the
// month before today's (last year's December in January) loads as a past
// month whose period runs to its last day; at the days where months, years
// and a leap day end.
TEST(TechnicianReportScreen, ThePickersOfferTheMonthsFromActivationToNow)
{
    // The first days of 2027 step back into December of the year before. 31 March 2027 has no
    // counterpart in February, so its previous month is found through 28 February.
    const QDate days[] = {QDate(2026, 12, 29), QDate(2027, 1, 1), QDate(2027, 1, 31), QDate(2027, 2, 28),
                          QDate(2028, 2, 29),  QDate(2027, 3, 1), QDate(2027, 3, 31)};
    bool shots = true;
    for (const QDate& today : days) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        // The clock is set before the world is built, so that the firm's data and the screen see
        // the same day. Being declared first, it is also released last.
        FirmTime::FixedNow clock(FirmTime::wallTime(today, QTime(10, 0)));
        ReportWorld w;
        auto s = w.desktop();
        EXPECT_EQ(periodButton(s)->text(), Rules::monthTitle(today.year(), today.month()));
        EXPECT_EQ(s->periodText(), QDate(today.year(), today.month(), 1).toString("dd.MM.yyyy") + " - " +
                                       today.toString("dd.MM.yyyy"));
        QTest::mouseClick(periodButton(s), Qt::LeftButton);
        auto* picker = openTopDialog<AppDialog>("monthPickerDialog");
        ASSERT_TRUE(picker);
        for (int m = 1; m <= 12; ++m) {
            auto* cell = picker->findChild<QPushButton*>(QStringLiteral("monthCell_%1").arg(m));
            ASSERT_TRUE(cell);
            // The picker opens on the year of today, so comparing the month numbers is enough to
            // find the future months.
            if (m > today.month()) {
                EXPECT_FALSE(cell->isEnabled()) << "a future month " << m;
            } else if (QDate(today.year(), m, 1) >= s->activationDate().date().addDays(1 - s->activationDate().date().day())) {
                // The activation date is moved to the first of its month, for example the 15th
                // back by 14 days. Without that, the activation month itself would not be checked.
                EXPECT_TRUE(cell->isEnabled()) << m;
            }
        }
        if (shots)
            picker->grab().save(shotPath("technician_report_month_picker.png"));
        // a past month: the warning, then its reports load
        const QDate previous = today.addMonths(-1);
        auto* years = picker->findChild<QComboBox*>("pickerYearBox");
        ASSERT_TRUE(years);
        const int index = years->findData(previous.year());
        // findData returns -1 for a year that is not offered, so this stops the test before an
        // invalid index is chosen. On a day in January the year needed here is last year.
        ASSERT_GE(index, 0);
        years->setCurrentIndex(index);
        emit years->activated(index);
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("monthCell_%1").arg(previous.month())), Qt::LeftButton);
        // The count is taken after the month has been picked and before "Tamam", so the one call
        // found below comes from confirming.
        const int loads = w.b.calls("report-operations", "getReportsByMonth");
        QTest::mouseClick(picker->action("Tamam"), Qt::LeftButton);
        // The warning is read right after the click, before waiting for the load, so that no
        // message of the load can take its place.
        EXPECT_EQ(w.snack(s.get()), "Geçmiş ay seçildi. Bu ay için sadece mevcut raporları görüntüleyebilirsiniz. "
                                    "Rapor oluşturmak için güncel ayı seçin.");
        w.settled(*s);
        // The picked month is kept as midnight on its first day in the firm's time, whatever day
        // it is today.
        EXPECT_EQ(s->selectedDate(), FirmTime::wallTime(QDate(previous.year(), previous.month(), 1), QTime(0, 0)));
        EXPECT_EQ(s->periodText(), QDate(previous.year(), previous.month(), 1).toString("dd.MM.yyyy") + " - " +
                                       QDate(previous.year(), previous.month(), previous.daysInMonth()).toString("dd.MM.yyyy"));
        EXPECT_EQ(periodButton(s)->text(), Rules::monthTitle(previous.year(), previous.month()));
        EXPECT_EQ(w.b.calls("report-operations", "getReportsByMonth"), loads + 1);

        // the year picker: the activation year gives the activation month,
        // today's year runs to today
        s->chooseView(true);
        QTest::mouseClick(periodButton(s), Qt::LeftButton);
        auto* yearPicker = openTopDialog<AppDialog>("yearPickerDialog");
        ASSERT_TRUE(yearPicker);
        const int activationYear = s->activationDate().date().year();
        auto* entry = yearPicker->findChild<ClickableFrame*>(QStringLiteral("yearEntry_%1").arg(activationYear));
        ASSERT_TRUE(entry);
        auto* thisYear = yearPicker->findChild<ClickableFrame*>(QStringLiteral("yearEntry_%1").arg(today.year()));
        ASSERT_TRUE(thisYear);
        // The years end on both sides: none before the activation and none after today's.
        EXPECT_FALSE(yearPicker->findChild<ClickableFrame*>(QStringLiteral("yearEntry_%1").arg(activationYear - 1)));
        EXPECT_FALSE(yearPicker->findChild<ClickableFrame*>(QStringLiteral("yearEntry_%1").arg(today.year() + 1)));
        emit thisYear->clicked();
        w.settled(*s);
        // Only the year of the start is checked, since loaded reports can move the start from
        // January to their earliest month.
        EXPECT_EQ(s->startDate().year(), today.year());
        EXPECT_EQ(s->endDate(), today);
        QTest::mouseClick(periodButton(s), Qt::LeftButton);
        // The second opening is looked up anew, because the pointers to the first dialog and its
        // entries must not be used after a choice has closed it.
        yearPicker = openTopDialog<AppDialog>("yearPickerDialog");
        ASSERT_TRUE(yearPicker);
        entry = yearPicker->findChild<ClickableFrame*>(QStringLiteral("yearEntry_%1").arg(activationYear));
        ASSERT_TRUE(entry);
        emit entry->clicked();
        w.settled(*s);
        // Choosing the activation year lands on the activation month and not on January, which
        // would lie before the activation in most cases.
        EXPECT_EQ(s->selectedDate().date(), QDate(activationYear, s->activationDate().date().month(), 1));
        shots = false;
    }
}

TEST(TechnicianReportScreen, ExportsWriteTheirFilesAndACancelledSaveClaimsNothing)
{
    ReportWorld w;
    auto s = w.desktop();
    test::waitFor(s->exportToPdf());
    // Nothing has been fetched yet, so the export ends with this message before there is anything
    // to write.
    EXPECT_EQ(w.snack(s.get()), "Çıktı alınacak rapor bulunamadı");

    const QDate previous = ReportWorld::previousMonth();
    s->takePickedMonth(previous.year(), previous.month(), false);
    w.settled(*s);
    ASSERT_FALSE(s->reports().isEmpty());
    // The file name is the title with underscores for spaces, followed by today's date. For
    // October 2025 it begins with "Ekim_2025_Teknisyen_Raporu_".
    const QString base = Rules::exportTitle(false, s->selectedDate()).replace(' ', '_') + "_" +
                         FirmTime::today().toString("dd_MM_yyyy");

    const struct {
        const char* name;
        bool pdf;
        bool cancelDialog;
        bool pressCancel;
        QString file;     // written into the chosen folder; empty: none there
        QString message;  // the message afterwards; empty: none
    } cases[] = {
        {"PDF to the chosen place", true, false, false, base + ".pdf",
         "PDF dosyası başarıyla kaydedildi"},
        {"Excel to the chosen place", false, false, false, base + ".xlsx",
         "Excel dosyası başarıyla kaydedildi"},
        {"Excel with its save dialog closed", false, true, false, {}, {}},
        // the export runs on and writes its file; only its closing message is left out
        {"PDF with İptal pressed during the export", true, false, true, base + ".pdf", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the case before are removed, so the listing below holds this case's file alone.
        for (const QString& f : QDir(w.dir.path()).entryList(QDir::Files))
            QFile::remove(w.dir.filePath(f));
        w.clearSnack(s.get());
        w.save.cancel = c.cancelDialog;
        // The callback runs while the save dialog counts as open. The progress dialog already has
        // to exist at that moment, and cancelling it there comes before the file has its path.
        w.save.whileOpen = c.pressCancel ? std::function<void()>([&] {
            ASSERT_TRUE(s->exportProgress());
            EXPECT_EQ(s->exportProgress()->message(), "PDF dosyası oluşturuluyor...");
            s->exportProgress()->cancel();
        })
                                         : std::function<void()>();
        if (c.pdf)
            test::waitFor(s->exportToPdf());
        else
            test::waitFor(s->exportToExcel());
        // A case without a message expects an empty text, which is what the helper returns when no
        // bar is shown.
        EXPECT_EQ(w.snack(s.get()), c.message);
        const QStringList written = QDir(w.dir.path()).entryList(QDir::Files);
        if (c.file.isEmpty())
            EXPECT_TRUE(written.isEmpty()) << written.join(", ").toStdString();
        else
            EXPECT_EQ(written, QStringList{c.file});
        // However the export ends, by success, a closed dialog or a cancel, the progress dialog
        // must be gone and the flag cleared, or the next case could not start.
        EXPECT_FALSE(s->exportProgress());
        EXPECT_FALSE(s->isExporting());
    }
    EXPECT_TRUE(s->isVisible()) << "the page stays open";
}

TEST(TechnicianReportScreen, TheDesktopKeepsItsViewAndPeriodAcrossALeaveButNotTheTechnician)
{
    ReportWorld w;
    auto s = w.desktop();
    const QDate previous = ReportWorld::previousMonth();
    s->chooseView(true);
    // The last argument marks the choice as one of a year, and month 1 gives a date at the turn of
    // the year, where an error in the time zone would change the year.
    s->takePickedMonth(previous.year(), 1, true);
    w.settled(*s);
    s->chooseTechnician(s->technicians().first().id);
    // Leaving is what writes the view state to the route, so it has to come before the state is
    // read.
    s->leave();
    const std::optional<QVariantMap> saved = w.routes.getStateForRoute(ManagerRoute::technicianReport);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("selectedTechnicianId").toString(), s->technicians().first().id);
    EXPECT_EQ(saved->value("isYearlyView").toBool(), true);
    // The state is stored in UTC. Midnight of 1 January in the firm's time is 21:00 of the evening
    // before, so a selection of January 2026 is stored as 2025-12-31T21:00:00.000Z.
    EXPECT_EQ(saved->value("selectedDate").toString(), QStringLiteral("%1-12-31T21:00:00.000Z").arg(previous.year() - 1))
        << "the firm's new year";
    // The type is checked because an offset of 0 could just as well be stored as an integer.
    EXPECT_EQ(saved->value("scrollOffset").metaType().id(), QMetaType::Double);
    // The first screen is destroyed before the route is opened again, so what comes back can only
    // come from the saved state.
    s.reset();

    w.routes.navigateTo(ManagerRoute::reports);
    w.routes.navigateTo(ManagerRoute::technicianReport);
    auto back = w.desktop(false);
    EXPECT_TRUE(back->isYearlyView());
    EXPECT_EQ(back->selectedDate().date(), QDate(previous.year(), 1, 1));
    // The saved state does hold an id, as checked above, but opening the screen again does not
    // apply it.
    EXPECT_FALSE(back->selectedTechnician()) << "the technician choice starts as all technicians";
    EXPECT_TRUE(back->reports().isEmpty());
}

TEST(TechnicianReportScreen, TheSmallScreenPageStacksItsSectionsUnderItsOwnBar)
{
    ReportWorld w;
    TechnicianReportScreen* s = nullptr;
    auto nav = w.page(&s);
    const QStringList texts = picture::shownTexts(s);
    for (const char* t : {"Teknisyen Raporu", "Rapor Ayarları", "Rapor Türü", "Dönem Seçimi", "Teknisyen Seçimi", "İşlemler"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // one column: each section under the one before
    EXPECT_LT(monthlyButton(s)->mapTo(s, QPoint()).y(), periodButton(s)->mapTo(s, QPoint()).y());
    // mapTo turns a control's own corner into the coordinates of the screen, which makes controls
    // with different parents comparable.
    EXPECT_LT(periodButton(s)->mapTo(s, QPoint()).y(), technicianBox(s)->mapTo(s, QPoint()).y());
    EXPECT_LT(technicianBox(s)->mapTo(s, QPoint()).y(), generateButton(s)->mapTo(s, QPoint()).y());
    const auto middle = [s](QWidget* w) { return w->mapTo(s, w->rect().center()).y(); };
    // The middles are compared with a small tolerance, so the two buttons may differ slightly in
    // height and still count as one row.
    EXPECT_NEAR(middle(generateButton(s)), middle(fetchButton(s)), 3) << "generation and Getir side by side";
    EXPECT_LT(generateButton(s)->mapTo(s, QPoint()).x(), fetchButton(s)->mapTo(s, QPoint()).x());
    w.shot(nav.get(), "technician_report_small_prompt.png");

    const QDate previous = ReportWorld::previousMonth();
    s->takePickedMonth(previous.year(), previous.month(), false);
    w.settled(*s);
    ASSERT_FALSE(s->reports().isEmpty());
    ASSERT_TRUE(pdfButton(s));
    EXPECT_EQ(pdfButton(s)->mapTo(s, QPoint()).y(), excelButton(s)->mapTo(s, QPoint()).y());
    w.shot(nav.get(), "technician_report_small_monthly.png");

    // the parts button opens the month's replaced parts, compact on a small screen
    auto* parts = s->findChild<QPushButton*>("reportPartsButton");
    ASSERT_TRUE(parts);
    EXPECT_TRUE(parts->text().endsWith(" adet, ₺0.00") || parts->text().contains(" adet, ₺"));
    parts->click();
    auto* dialog = openTopDialog<ReplacedPartsDialog>("replacedPartsDialog");
    ASSERT_TRUE(dialog);
    // The dialog picks its layout from the small page, so it must not come up in its wide form.
    EXPECT_FALSE(dialog->isWide());
    dialog->reject();

    s->chooseView(true);
    test::waitFor(s->loadReports());
    w.settled(*s);
    auto* breakdown = s->findChild<QPushButton*>("reportBreakdownButton");
    ASSERT_TRUE(breakdown);
    // The small screen writes the label out, while the desktop shortens the same button to
    // "Aylık".
    EXPECT_EQ(breakdown->text(), "Aylık Dağılım");
    w.shot(nav.get(), "technician_report_small_yearly.png");
}

TEST(ReportsModulesScreen, TheHubLeadsToItsThreeScreensOnTheDesktopAndAsPages)
{
    ReportWorld w;
    // desktop: the frame's body table builds it for both routes
    std::shared_ptr<ScreenBuilders> builders = ScreenBuilders::withServices(w.b.registry);
    ASSERT_TRUE(builders->has("ReportsModulesScreen"));
    ASSERT_TRUE(builders->has("TechnicianReportScreen"));
    w.routes.navigateTo(ManagerRoute::reports, ScreenTypes::modules);
    ScreenBuild build;
    build.context = ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry);
    // The builder hands back a plain widget, and the owning pointer takes it over so that it is
    // freed with the test.
    std::unique_ptr<QWidget> built(builders->build("ReportsModulesScreen", build));
    auto* hub = qobject_cast<ReportsModulesScreen*>(built.get());
    ASSERT_TRUE(hub);
    hub->resize(1200, 700);
    hub->show();
    EXPECT_FALSE(hub->findChild<AppBarBase*>()) << "the desktop frame gives the header";
    const QStringList texts = picture::shownTexts(hub);
    for (const auto& e : ReportsModulesScreen::entries()) {
        EXPECT_TRUE(texts.contains(e.title));
        EXPECT_TRUE(texts.contains(e.description));
    }
    w.shot(hub, "reports_hub_desktop.png");

    const struct {
        int entry;
        ManagerRoute route;
        QString type;
    } moves[] = {{0, ManagerRoute::technicianReport, ScreenTypes::list},
                 {1, ManagerRoute::reports, ScreenTypes::contracts},
                 {2, ManagerRoute::reports, ScreenTypes::statusChanges}};
    // The last two entries stay on the reports route and differ only in their screen type, so the
    // route alone would not show where a click has led.
    for (const auto& m : moves) {
        SCOPED_TRACE(m.entry);
        emit qobject_cast<ClickableFrame*>(hub->entryCards()[m.entry])->clicked();
        EXPECT_EQ(w.routes.currentRoute(), m.route);
        ASSERT_TRUE(w.routes.stack().currentEntry());
        EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), m.type);
        // Each round starts from the hub again, so the entry checked next is the result of its own
        // click.
        w.routes.navigateTo(ManagerRoute::reports, ScreenTypes::modules);
    }
    // the technician report returns to its newest entry instead of adding one
    const qsizetype depth = w.routes.stack().entries().size();
    emit qobject_cast<ClickableFrame*>(hub->entryCards()[0])->clicked();
    // The first round above already opened the technician report. The second click goes back to
    // that entry, so the stack keeps its depth.
    EXPECT_EQ(w.routes.stack().entries().size(), depth);

    // small screen: the hub page pushes each screen's page
    PageNavigator nav;
    nav.resize(412, 860);
    nav.push(stubPage("ManagerHome"));
    QStringList pushed;
    // The page gets a builder of its own that records the name it is asked for and answers with a
    // stub, so the hub is tested without building the real screens.
    auto* page = new ReportsModulesScreen(ScreenContext::page(&w.b.registry), [&pushed](const QString& screen) {
        pushed.append(screen);
        return stubPage(screen);
    });
    nav.push(page);
    nav.QWidget::show();
    ASSERT_TRUE(page->findChild<AppBarBase*>());
    EXPECT_EQ(page->findChild<AppBarBase*>()->title(), "Belge ve Raporlar");
    w.shot(&nav, "reports_hub_small.png");
    for (int i = 0; i < 3; ++i) {
        emit qobject_cast<ClickableFrame*>(page->entryCards()[i])->clicked();
        // Three pages are open: the stub of the home page, the hub and the page just pushed. The
        // pop below returns to the hub, so every round finds the same depth.
        EXPECT_EQ(nav.depth(), 3);
        nav.pop();
    }
    EXPECT_EQ(pushed, (QStringList{"TechnicianReportScreen", "ContractsListScreen", "StatusChangesDashboard"}));
}
