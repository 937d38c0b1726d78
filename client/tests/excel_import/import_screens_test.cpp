// The two import screens and the system-tools menu, driven as a manager
// through the real backend with the demo firm: choose a workbook, read the
// preview, import, read the outcome and what the database then holds; the
// screenshots of each form.
#include "home/home_world.h"
#include "import_workbooks.h"

#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "providers/technician_provider.h"
#include "screens/import/excel_bulk_import_screen.h"
#include "screens/import/excel_multi_import_screen.h"
#include "screens/import/system_tools_modules_screen.h"
#include "screens/manager/active_buildings_screen.h"
#include "screens/manager/building_pages.h"
#include "services/interfaces/i_user_service.h"
#include "models/city_data_helper.h"
#include "components/app_bars.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace home_test;
using namespace import_test;

namespace {

// Answers the screens' file choice without a dialog on the display. It registers itself as the
// shared dialog on construction and clears that on destruction, so two of them must not overlap:
// the end of one would leave the other unregistered. An empty path is a cancelled choice.
struct ChosenWorkbook : OpenFileDialog {
    std::optional<QString> path;
    QStringList extensions;
    ChosenWorkbook() { OpenFileDialog::setShared(this); }
    ~ChosenWorkbook() override { OpenFileDialog::setShared(nullptr); }
    // The parameters are taken by value, so they stay valid for as long as the coroutine runs. The
    // path is copied out, not used up: each later choice gives the same answer until a test sets
    // another path or resets it.
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString, QStringList ext) override
    {
        extensions = ext;
        co_return path;
    }
};

// A signed-in backend with a province list, a temporary folder for the workbooks and the answering
// dialog. Tests declare it before their screens, so a screen is destroyed first, while the
// registry and routes it was given still exist.
struct ScreenWorld : HomeWorld {
    QTemporaryDir dir;
    ChosenWorkbook picker;
    explicit ScreenWorld(const QString& role = "manager")
    {
        signIn(role);
        // The province list has to be in place before a preview is made, because the districts of
        // the rows are looked up in it.
        CityDataHelper::setDataFile(importCityFile());
    }
    // The name given here is what the import screens later show as the chosen file. The header row
    // is writeWorkbook's default one; a test that needs a further column calls writeWorkbook
    // itself.
    QString workbook(const QString& name, const QList<Row>& rows)
    {
        const QString path = dir.filePath(name);
        writeWorkbook(path, rows);
        return path;
    }
    // Builds either form of a screen. The desktop form is tied to the shared routes and to the
    // given route; the page form ignores the route and gets only the registry.
    template <typename S>
    std::unique_ptr<S> open(bool desktop, ManagerRoute route)
    {
        auto s = std::make_unique<S>(desktop ? ScreenContext::desktopScreen(&routes, route, &b.registry)
                                             : ScreenContext::page(&b.registry));
        s->resize(desktop ? 1280 : 412, desktop ? 1400 : 1600);
        // The lookup helpers below skip widgets that are not visible, so a screen that was not
        // shown would seem to have no buttons or texts.
        s->show();
        return s;
    }
};

// Gives n rows numbered upwards from "from": screenRows(4, 60) makes 60, 61, 62 and 63. The number
// ends up in the building's name, which lets a test find its own buildings in the database. The
// rows share one technician.
QList<Row> screenRows(int n, int from = 1)
{
    QList<Row> rows;
    for (int i = from; i < from + n; ++i)
        rows.append(cleanRow(i, "BURAK ŞAHİN"));
    return rows;
}

// Returns the first visible button of that object name, or null. A hidden button counts as absent,
// which is how the tests check that an action is not offered; a test must be sure of the button
// before it clicks.
QPushButton* button(QWidget* w, const char* name)
{
    for (QPushButton* b : w->findChildren<QPushButton*>(QString::fromLatin1(name)))
        if (b->isVisible())
            return b;
    return nullptr;
}

// Reads a figure from the dynamic properties of the visible frame whose label matches, not from
// painted text. Without such a frame the result is a fixed marker that equals no figure, so the
// comparison fails readably instead of crashing.
QString statValue(QWidget* w, const QString& label)
{
    for (QFrame* f : w->findChildren<QFrame*>())
        if (f->isVisible() && f->property("statLabel").toString() == label)
            return f->property("statValue").toString();
    return "<none>";
}

// Collects the texts of the visible labels only, so what sits in a collapsed or hidden part of a
// screen is not reported.
QStringList shown(QWidget* w)
{
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            texts.append(l->text());
    return texts;
}

// Compares whole label texts, not parts of them: a label "3 kayıt" would not be found by asking
// for "kayıt".
bool showsText(QWidget* w, const QString& text) { return shown(w).contains(text); }

// The dialog is a window of its own, so it is looked for among the application's top-level
// widgets. Null means that none is open, which makes the function usable as a wait condition.
AppDialog* successDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<AppDialog*>(top); d && d->isVisible() && d->objectName() == "importSuccessDialog")
            return d;
    return nullptr;
}

// Lets events run in three rounds with a short pause after each, since handling one round can
// queue further layout or paint work. Only the given widget is grabbed; a dialog open in its own
// window is not in the picture.
void screenShot(QWidget* w, const QString& name)
{
    for (int i = 0; i < 3; ++i) {
        uitest::settle();
        QTest::qWait(20);
    }
    w->grab().save(shotPath(name));
}

} // namespace

// Follows one workbook through the whole run: choice, preview as summary and as table, import,
// outcome, and the return to the empty screen. It also checks that a building list already open
// picks up the new buildings.
TEST(ExcelBulkImportScreen, PreviewImportAndResultOnTheDesktop)
{
    ScreenWorld w;
    QList<Row> rows = screenRows(3);
    // Findings are reported by sheet row, and row 1 holds the headers. Index 2 is therefore sheet
    // row 4, the number expected in the warning below.
    rows[2]["GARANTİ"] = Cell{};
    rows[1]["TELEFON"] = Cell::text("05421000022"); // a registered demo customer
    w.picker.path = w.workbook("tek.xlsx", rows);
    auto s = w.open<ExcelBulkImportScreen>(true, ManagerRoute::excelBulkImport);
    ASSERT_TRUE(button(s.get(), "importChooseButton"));
    EXPECT_EQ(button(s.get(), "importChooseButton")->text(), "Dosya Seç");
    button(s.get(), "importChooseButton")->click();
    // Waits for both the preview and the end of loading, so the checks that follow read a finished
    // screen.
    ASSERT_TRUE(waitUntil([&] { return s->preview().has_value() && !s->isLoading(); }));
    EXPECT_EQ(w.picker.extensions, QStringList{"xlsx"});
    EXPECT_TRUE(showsText(s.get(), "tek.xlsx"));
    EXPECT_EQ(statValue(s.get(), "Toplam Kayıt"), "3");
    EXPECT_EQ(statValue(s.get(), "Müşteri"), "3");
    // The three rows name the same technician, who is counted once.
    EXPECT_EQ(statValue(s.get(), "Teknisyen"), "1");
    EXPECT_EQ(statValue(s.get(), "Uyarılar"), "1");
    EXPECT_TRUE(showsText(s.get(), "• Satır 4: Garanti bilgisi eksik"));
    EXPECT_TRUE(showsText(s.get(), "Önemli Müşteri Bilgileri"));
    EXPECT_TRUE(showsText(s.get(), "05421000022 - 1 yapı (Excel'de)"));
    ASSERT_TRUE(button(s.get(), "importStartButton"));
    // A warning alone does not stop an import; only critical findings take the start button away.
    EXPECT_TRUE(button(s.get(), "importStartButton")->isEnabled());
    screenShot(s.get(), "excel_bulk_import_desktop_summary.png");

    button(s.get(), "importTableToggle")->click();
    EXPECT_TRUE(s->showTabularView());
    auto* table = s->findChild<QTableWidget*>("importPreviewTable");
    ASSERT_TRUE(table && table->isVisible());
    EXPECT_EQ(table->rowCount(), 3);
    // The first column carries the sheet row, so the first record reads 2, not 1.
    EXPECT_EQ(table->item(0, 0)->text(), "2");
    EXPECT_EQ(table->item(0, 5)->text(), "₺1500.00");
    // Column 8 holds the state of each row. Index 2 is the row whose warranty was emptied above.
    EXPECT_EQ(table->item(2, 8)->text(), "Uyarı");
    EXPECT_EQ(table->item(0, 7)->text(), "Marka: Kone, Model: MonoSpace, Kapasite: 630kg, Hız: 1.6m/s, Halat: 8mm, Dişli: EVET");
    EXPECT_FALSE(button(s.get(), "importStartButton")); // the table view offers no import
    // The chosen view is part of the state the screen hands out for its route, which is what lets
    // a later screen open in the same view.
    EXPECT_EQ(s->viewState().value("show_tabular_view").toBool(), true);
    screenShot(s.get(), "excel_bulk_import_desktop_table.png");
    // The start button belongs to the summary, so the test has to go back there before it can
    // import.
    button(s.get(), "importSummaryToggle")->click();

    // the building list is open beside the import, read before it
    TechnicianProvider technicians(w.b.registry.get<IUserService>());
    BuildingListDeps listDeps = buildingListDeps(w.b.registry);
    // The list keeps using this provider by pointer. Being declared before the list, it is
    // destroyed after it.
    listDeps.technicians = &technicians;
    ActiveBuildingsScreen list(listDeps, false, ScreenContext::page(&w.b.registry));
    list.resize(412, 880);
    list.show();
    // Counts the listed buildings by the name prefix of the test rows. The result is held in one
    // local list so that both iterators belong to the same container.
    const auto listed = [&list] {
        const QList<Building> rows = list.filteredBuildings();
        return std::count_if(rows.begin(), rows.end(), [](const Building& b) { return b.name.startsWith("Deneme Apartmanı"); });
    };
    // The list must have loaded the demo buildings first. Otherwise the zero checked next would
    // only mean that nothing had arrived yet.
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading() && !list.filteredBuildings().isEmpty(); }));
    EXPECT_EQ(listed(), 0);

    // The demo firm already owns buildings, so the import is measured as a difference and not as a
    // total.
    const qint64 before = w.count("SELECT count(*) FROM public.buildings");
    button(s.get(), "importStartButton")->click();
    // Checked right after the click, with no wait between: the screen must mark itself as
    // importing within the click itself.
    EXPECT_TRUE(s->isImporting());
    ASSERT_TRUE(waitUntil([&] { return successDialog() != nullptr; }, 60000));
    EXPECT_TRUE(s->importResult()->success);
    EXPECT_TRUE(showsText(successDialog(), "3 kayıt başarıyla içe aktarıldı."));
    EXPECT_TRUE(showsText(s.get(), "Import Başarılı"));
    screenShot(s.get(), "excel_bulk_import_desktop_result.png");
    // Confirming the dialog puts the screen back to its start: preview and outcome are both
    // dropped and the choose button returns.
    successDialog()->action("Tamam")->click();
    EXPECT_FALSE(s->preview().has_value());
    EXPECT_FALSE(s->importResult().has_value());
    EXPECT_TRUE(button(s.get(), "importChooseButton"));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings") - before, 3);
    EXPECT_TRUE(waitUntil([&] { return listed() == 3; })) << "the open list shows what was imported, unrefreshed";
    // The second row carried the number of a registered customer, so its building must hang on the
    // profile with that number.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings b JOIN public.profiles p ON p.id = b.manager_id "
                      "WHERE b.name = 'Deneme Apartmanı 2' AND p.phone = '05421000022'"),
              1);
}

// "Kayıtlı" only where the import then attaches the row to that customer: a
// building manager with the number; a technician's number is no customer's.
TEST(ExcelBulkImportScreen, KayitliMarksExactlyTheCustomersTheImportAttachesTo)
{
    ScreenWorld w;
    const QString customerPhone = "05421000021";   // a demo building manager
    const QString technicianPhone = "05331000011"; // a demo technician
    const QString customer =
        w.b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1 AND role = 'buildingManager'",
                       {customerPhone.toUtf8()})
            .text(0, 0);
    // The id is pasted into a uuid cast further down, and an empty text is not a valid uuid.
    ASSERT_FALSE(customer.isEmpty());
    QList<Row> rows = screenRows(2);
    rows[0]["TELEFON"] = Cell::text(customerPhone);
    rows[1]["TELEFON"] = Cell::text(technicianPhone);
    rows[1]["YÖNETİCİ"] = Cell::text("YENİ YÖNETİCİ");
    w.picker.path = w.workbook("kayitli.xlsx", rows);
    auto s = w.open<ExcelBulkImportScreen>(true, ManagerRoute::excelBulkImport);
    button(s.get(), "importChooseButton")->click();
    ASSERT_TRUE(waitUntil([&] { return s->preview().has_value() && !s->isLoading(); }));
    // For each number the preview's data and the visible line must agree: present in both for the
    // customer, absent from both for the technician.
    const struct {
        QString phone;
        bool registered;
    } cases[] = {{customerPhone, true}, {technicianPhone, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone.toStdString());
        EXPECT_EQ(s->preview()->customerInfoMap.contains(c.phone), c.registered);
        EXPECT_EQ(showsText(s.get(), c.phone + " - 1 yapı (Excel'de)"), c.registered) << "listed only when registered";
    }
    EXPECT_TRUE(showsText(s.get(), "Kayıtlı"));
    screenShot(s.get(), "excel_bulk_import_registered.png");

    // Only one of the two rows carries the customer's number, so this count must grow by exactly
    // one.
    const qint64 managedBefore =
        w.count("SELECT count(*) FROM public.buildings WHERE manager_id = '" + customer.toUtf8() + "'::uuid");
    button(s.get(), "importStartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return s->importResult().has_value(); }, 60000));
    // the registered row went to that customer; the other was never given to the technician
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE manager_id = '" + customer.toUtf8() + "'::uuid"),
              managedBefore + 1);
    // Looks for buildings managed by a profile that has this number but another role. A customer
    // profile with the same number would not be counted.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings b JOIN public.profiles p ON p.id = b.manager_id "
                      "WHERE p.phone = '" + technicianPhone.toUtf8() + "' AND p.role <> 'buildingManager'"),
              0);
}

// Takes one screen through three outcomes in turn: findings that block the import, a choice that
// is cancelled, and a file whose preview fails.
TEST(ExcelBulkImportScreen, CriticalFindingsFailuresAndACancelledChoice)
{
    ScreenWorld w;
    QList<Row> rows = screenRows(5, 50);
    // Four of the five rows name technicians the firm does not have. That gives four critical
    // findings, of which the summary spells out three and folds the last into "... ve 1 hata
    // daha".
    for (int i = 0; i < 4; ++i)
        rows[i]["PERSONEL"] = Cell::text(QStringLiteral("Bilinmeyen %1").arg(i));
    w.picker.path = w.workbook("kritik.xlsx", rows);
    auto s = w.open<ExcelBulkImportScreen>(true, ManagerRoute::excelBulkImport);
    button(s.get(), "importChooseButton")->click();
    ASSERT_TRUE(waitUntil([&] { return s->preview().has_value() && !s->isLoading(); }));
    EXPECT_EQ(statValue(s.get(), "Kritik Hatalar"), "4");
    EXPECT_TRUE(showsText(s.get(), "... ve 1 hata daha"));
    EXPECT_FALSE(button(s.get(), "importStartButton"));
    screenShot(s.get(), "excel_bulk_import_desktop_critical.png");

    // a cancelled choice drops the preview and keeps the file shown
    w.picker.path.reset();
    // Once a file is shown, further choices go through the change button instead of the choose
    // button.
    button(s.get(), "importChangeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
    EXPECT_FALSE(s->preview().has_value());
    EXPECT_TRUE(showsText(s.get(), "kritik.xlsx"));

    // an old workbook fails its preview; "Kapat" clears the message
    w.picker.path = w.dir.filePath("eski.xls");
    // Leaves an empty file on disk. The path exists and has no content, so nothing but its ending
    // marks it as the old format.
    QFile(w.picker.path.value()).open(QIODevice::WriteOnly);
    button(s.get(), "importChangeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return s->errorMessage().has_value() && !s->isLoading(); }));
    EXPECT_TRUE(s->errorMessage()->startsWith("Önizleme oluşturma hatası: Eski Excel formatı (.XLS)"))
        << s->errorMessage()->toStdString();
    screenShot(s.get(), "excel_bulk_import_desktop_error.png");
    button(s.get(), "importErrorClose")->click();
    EXPECT_FALSE(s->errorMessage().has_value());
}

// Numbers typed with a decimal comma are read, or their row is refused by
// name; each building gets its province and the district as the province
// list spells them, or its row is refused by name. Mended, the same
// workbook imports.
TEST(ExcelBulkImportScreen, RowsWithUnreadableNumbersOrUnknownPlacesAreNamedAndMendedOnesImport)
{
    ScreenWorld w;
    // The sheet rows are 2 to 5 and the buildings are numbered 60 to 63, so a finding for row 3
    // concerns building 61.
    QList<Row> rows = screenRows(4, 60);
    // Read with a decimal comma this is 10.8, a readable number but no whole count of stops, so
    // the row is refused.
    rows[0]["DURAK SAYISI"] = Cell::text("10,8");
    rows[1]["İLÇE"] = Cell::text("Merkez");
    rows[2]["İLÇE"] = Cell::text("Atlantis");
    rows[3]["İLÇE"] = Cell::text("kadıköy");
    // Here the dot groups thousands and the comma starts the decimals: 1.250,50 is read as
    // 1250.50, shown that way in the table and stored as 1250.5.
    rows[3]["BİRİM FİYATI"] = Cell::text("1.250,50");
    w.picker.path = w.workbook("yerler.xlsx", rows);
    auto s = w.open<ExcelBulkImportScreen>(true, ManagerRoute::excelBulkImport);
    button(s.get(), "importChooseButton")->click();
    ASSERT_TRUE(waitUntil([&] { return s->preview().has_value() && !s->isLoading(); }));
    // Three rows are refused. The fourth passes, since a district written in small letters still
    // matches the province list.
    EXPECT_EQ(statValue(s.get(), "Kritik Hatalar"), "3");
    for (const char* line : {"• Satır 2: Durak sayısı tam sayı olmalı (10,8)",
                             "• Satır 3: Merkez ilçesi birden fazla ilde var, İL kolonunda il belirtin",
                             "• Satır 4: İlçe bulunamadı (Atlantis)"})
        EXPECT_TRUE(showsText(s.get(), QString::fromUtf8(line))) << line << "\n" << shown(s.get()).join(" | ").toStdString();
    EXPECT_FALSE(button(s.get(), "importStartButton"));
    screenShot(s.get(), "excel_bulk_import_places_refused.png");
    // The table stays available while the import is blocked, and its last column tells the good
    // row from the refused ones.
    button(s.get(), "importTableToggle")->click();
    auto* table = s->findChild<QTableWidget*>("importPreviewTable");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->item(3, 5)->text(), "₺1250.50");
    EXPECT_EQ(table->item(3, 8)->text(), "OK");
    EXPECT_EQ(table->item(0, 8)->text(), "Hata");
    button(s.get(), "importSummaryToggle")->click();

    // mended: whole stops, the province of "Merkez" in an İL column, a known district
    rows[0]["DURAK SAYISI"] = Cell::text("10");
    // The province settles which "Merkez" is meant. It too may be written in small letters; the
    // database then holds KARAMAN.
    rows[1]["İL"] = Cell::text("karaman");
    rows[2]["İLÇE"] = Cell::text("Çankaya");
    w.picker.path = w.dir.filePath("yerler2.xlsx");
    // The default headers have no İL column, so it is added here for the province to reach the
    // sheet.
    writeWorkbook(*w.picker.path, rows, excelImportHeaders() + QStringList{"İL"});
    button(s.get(), "importChangeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return s->preview().has_value() && !s->isLoading(); }));
    EXPECT_EQ(statValue(s.get(), "Kritik Hatalar"), "0") << shown(s.get()).join(" | ").toStdString();
    ASSERT_TRUE(button(s.get(), "importStartButton"));
    button(s.get(), "importStartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return successDialog() != nullptr; }, 60000));
    // Each text reads province/district/stops/fee. Building 60 keeps the place of the clean row
    // and has the mended 10 stops; the others keep the clean row's 8. Only building 63 has a fee
    // other than 1500.
    const struct {
        const char* building;
        const char* place;
    } stored[] = {{"Deneme Apartmanı 60", "İZMİR/KARŞIYAKA/10/1500"},
                  {"Deneme Apartmanı 61", "KARAMAN/MERKEZ/8/1500"},
                  {"Deneme Apartmanı 62", "ANKARA/ÇANKAYA/8/1500"},
                  {"Deneme Apartmanı 63", "İSTANBUL/KADIKÖY/8/1250.5"}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.building);
        EXPECT_EQ(w.b.server.sql("SELECT b.province || '/' || b.district || '/' || e.floors_served || '/' || "
                                 "e.monthly_maintenance_fee FROM public.buildings b "
                                 "JOIN public.elevators e ON e.building_id = b.id WHERE b.name = $1",
                                 {QByteArray(c.building)})
                      .text(0, 0),
                  QString::fromUtf8(c.place));
    }
}

// The first screen is left and destroyed before the second is built, so the table view can only
// come back through something that outlives a screen. The preview does not come back with it.
TEST(ExcelBulkImportScreen, TheViewModeSurvivesLeavingTheDesktopRoute)
{
    ScreenWorld w;
    w.routes.navigateToExcelBulkImport();
    auto first = w.open<ExcelBulkImportScreen>(true, ManagerRoute::excelBulkImport);
    first->setShowTabularView(true);
    first->leave();
    // Destroyed after leave(), so leaving is done while the screen still exists.
    first.reset();
    auto second = w.open<ExcelBulkImportScreen>(true, ManagerRoute::excelBulkImport);
    EXPECT_TRUE(waitUntil([&] { return second->showTabularView(); }));
    EXPECT_FALSE(second->preview().has_value());
}

TEST(ExcelBulkImportScreen, SmallScreenPageAndTheManagersOnlyRule)
{
    {
        // The block ends the manager's world before the technician's begins. The shared dialog is
        // cleared when a world goes, and must be cleared before the next one registers its own.
        ScreenWorld w;
        w.picker.path = w.workbook("kucuk.xlsx", screenRows(2, 70));
        auto s = w.open<ExcelBulkImportScreen>(false, ManagerRoute::excelBulkImport);
        ASSERT_TRUE(s->findChild<AppBarBase*>());
        EXPECT_EQ(s->findChild<AppBarBase*>()->title(), "Excel Tek Asansörlü Yapı Aktarımı");
        screenShot(s.get(), "excel_bulk_import_small_empty.png");
        button(s.get(), "importChooseButton")->click();
        ASSERT_TRUE(waitUntil([&] { return s->preview().has_value() && !s->isLoading(); }));
        screenShot(s.get(), "excel_bulk_import_small_preview.png");
    }
    // A signed-in user who is no manager gets the refusal text in place of the choose button, so
    // no import can be begun from the screen.
    ScreenWorld w("technician");
    auto s = w.open<ExcelBulkImportScreen>(false, ManagerRoute::excelBulkImport);
    EXPECT_TRUE(showsText(s.get(), "Bu işlem için yönetici yetkisi gereklidir"));
    EXPECT_FALSE(button(s.get(), "importChooseButton"));
    auto m = w.open<ExcelMultiImportScreen>(false, ManagerRoute::excelMultiImport);
    EXPECT_TRUE(showsText(m.get(), "Bu işlem için yönetici yetkisi gereklidir"));
}

// One sheet row can describe several elevators of a building through comma-separated lists. The
// test follows two such rows from the preview to the stored elevators.
TEST(ExcelMultiImportScreen, BuildingsWithElevatorsImportInOneRequest)
{
    ScreenWorld w;
    Row first = cleanRow(1, "BURAK ŞAHİN");
    first["APARTMAN ADI"] = Cell::text("Lale Sitesi");
    first["ADET"] = Cell::number(2);
    first["BLOK"] = Cell::text("A,B");
    first["ASANSÖR KİMLİK"] = Cell::text("L1,L2");
    // In a list column the comma separates and the dot marks decimals: "1,1.6" gives the first
    // elevator 1 and the second 1.6.
    first["HIZ"] = Cell::text("1,1.6");
    first["GARANTİ"] = Cell{};
    Row second = cleanRow(2, "BURAK ŞAHİN");
    second["APARTMAN ADI"] = Cell::text("Gül Apartmanı");
    second["TELEFON"] = Cell::text("05421000023");
    w.picker.path = w.workbook("coklu.xlsx", {first, second});
    auto s = w.open<ExcelMultiImportScreen>(true, ManagerRoute::excelMultiImport);
    button(s.get(), "importChooseButton")->click();
    ASSERT_TRUE(waitUntil([&] { return s->preview().has_value() && !s->isLoading(); }));
    // Two elevators from the first row and one from the second.
    EXPECT_EQ(statValue(s.get(), "Asansör"), "3");
    EXPECT_EQ(statValue(s.get(), "Blok"), "3");
    EXPECT_TRUE(showsText(s.get(), "Uyarılar Var"));
    // Looked up in the preview itself, because the visible list stops after five warnings and this
    // one is the sixth.
    EXPECT_TRUE(s->preview()->warnings.contains("Satır 2: GARANTİ boş, bitiş tarihi olmadan garantili aktarılacak"));
    EXPECT_TRUE(showsText(s.get(), "... ve 1 uyarı daha")); // five list columns short, then the warranty
    EXPECT_TRUE(showsText(s.get(), "Yapılar ve Asansörler"));
    EXPECT_TRUE(showsText(s.get(), "2 asansör - KARŞIYAKA"));
    // One building is open at a time. Opening another closes the first, and toggling the open one
    // again leaves none open, given as -1.
    s->toggleBuilding(0);
    EXPECT_EQ(s->expandedBuildingIndex(), 0);
    EXPECT_TRUE(showsText(s.get(), "A BLOK - L1"));
    // The speed of the second elevator, L2, taken from the second entry of the list.
    EXPECT_TRUE(showsText(s.get(), "Hız: 1.6 m/s"));
    EXPECT_TRUE(showsText(s.get(), "Dişli: Var"));
    s->toggleBuilding(1);
    EXPECT_EQ(s->expandedBuildingIndex(), 1);
    EXPECT_TRUE(showsText(s.get(), "Mevcut Müşteri"));
    screenShot(s.get(), "excel_multi_import_desktop_preview.png");
    s->toggleBuilding(1);
    EXPECT_EQ(s->expandedBuildingIndex(), -1);

    const qint64 elevators = w.count("SELECT count(*) FROM public.elevators");
    button(s.get(), "importStartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return successDialog() != nullptr; }, 60000));
    EXPECT_TRUE(showsText(successDialog(), "3 asansör oluşturuldu."));
    screenShot(s.get(), "excel_multi_import_desktop_result.png");
    successDialog()->action("Tamam")->click();
    EXPECT_FALSE(s->preview().has_value());
    EXPECT_EQ(w.count("SELECT count(*) FROM public.elevators") - elevators, 3);
    // The identifiers from the list column are stored as the serial numbers, one for each
    // elevator.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                      "WHERE b.name = 'Lale Sitesi' AND e.serial_number IN ('L1', 'L2')"),
              2);
}

// Every row asks for zero elevators and is refused. This screen lists five findings before it
// folds the rest, so seven leave "... ve 2 hata daha".
TEST(ExcelMultiImportScreen, CriticalErrorsHideTheImportAndTheBuildings)
{
    ScreenWorld w;
    QList<Row> rows;
    for (int i = 0; i < 7; ++i) {
        Row r = cleanRow(i, "BURAK ŞAHİN");
        r["ADET"] = Cell::number(0);
        rows.append(r);
    }
    w.picker.path = w.workbook("hatali.xlsx", rows);
    auto s = w.open<ExcelMultiImportScreen>(false, ManagerRoute::excelMultiImport);
    button(s.get(), "importChooseButton")->click();
    ASSERT_TRUE(waitUntil([&] { return s->preview().has_value() && !s->isLoading(); }));
    EXPECT_TRUE(showsText(s.get(), "Kritik Hatalar Var"));
    EXPECT_TRUE(showsText(s.get(), "... ve 2 hata daha"));
    EXPECT_FALSE(button(s.get(), "importStartButton"));
    EXPECT_FALSE(showsText(s.get(), "Yapılar ve Asansörler"));
    ASSERT_TRUE(s->findChild<AppBarBase*>());
    EXPECT_EQ(s->findChild<AppBarBase*>()->title(), "Excel Çok Asansörlü Yapı Aktarımı");
    screenShot(s.get(), "excel_multi_import_small_critical.png");
}

// The run both screens share keeps each screen's own ways: which part of the
// chosen path names the file, whether a failed preview can be closed, and
// whether a new choice drops the outcome of a failed import.
TEST(ExcelImportScreens, EachKeepsItsOwnFileNameErrorBoxAndOutcome)
{
    const struct {
        const char* screen;
        bool multi;
        QString windowsName; // of "C:\\Belgeler\\yok.xlsx"
        bool unixNameOnly;   // "/…/yok.xlsx" shows as "yok.xlsx"
        // Whether the box of a failed preview has a close button.
        bool closableError;
        // Whether a later choice, even a cancelled one, removes the failed outcome from the
        // screen.
        bool choiceDropsOutcome;
    } cases[] = {
        {"bulk", false, "C:\\Belgeler\\yok.xlsx", true, true, true},
        {"multi", true, "yok.xlsx", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // A fresh world for each case, so that no file, message or outcome of one screen reaches
        // the other.
        ScreenWorld w;
        std::unique_ptr<ImportScreenBase> s;
        if (c.multi)
            s = w.open<ExcelMultiImportScreen>(true, ManagerRoute::excelMultiImport);
        else
            s = w.open<ExcelBulkImportScreen>(true, ManagerRoute::excelBulkImport);
        // Reads the label by its object name, since the text it holds is what differs between the
        // screens.
        const auto fileName = [&] {
            auto* label = s->findChild<QLabel*>("importFileName");
            return label && label->isVisible() ? label->text() : QString("<none>");
        };

        w.picker.path = "C:\\Belgeler\\yok.xlsx";
        button(s.get(), "importChooseButton")->click();
        ASSERT_TRUE(waitUntil([&] { return s->errorMessage().has_value() && !s->isLoading(); }));
        // The name is shown although the preview failed. The bulk screen shortens a path at "/"
        // and leaves this one whole; the multi screen shortens it at the backslash.
        EXPECT_EQ(fileName(), c.windowsName);
        EXPECT_EQ(button(s.get(), "importErrorClose") != nullptr, c.closableError);

        const QString missing = w.dir.filePath("yok.xlsx");
        w.picker.path = missing;
        button(s.get(), "importChangeButton")->click();
        ASSERT_TRUE(waitUntil([&] { return s->errorMessage().has_value() && !s->isLoading(); }));
        EXPECT_EQ(fileName(), c.unixNameOnly ? QString("yok.xlsx") : missing);

        // the workbook goes between its preview and its import: the import fails
        const QString goes = w.workbook("gider.xlsx", screenRows(1, 90));
        w.picker.path = goes;
        button(s.get(), "importChangeButton")->click();
        ASSERT_TRUE(waitUntil([&] { return !s->errorMessage() && !s->isLoading(); }));
        ASSERT_TRUE(button(s.get(), "importStartButton"));
        // The import reads the workbook from disk again instead of using the preview, so removing
        // the file now makes the import itself fail.
        ASSERT_TRUE(QFile::remove(goes));
        button(s.get(), "importStartButton")->click();
        ASSERT_TRUE(waitUntil([&] { return s->importResult().has_value() && !s->isImporting(); }, 60000));
        EXPECT_FALSE(s->importResult()->success);
        EXPECT_TRUE(showsText(s.get(), "Import Başarısız"));

        // The choice is cancelled on purpose: no new preview or error can then be the reason why
        // the outcome goes or stays.
        w.picker.path.reset();
        button(s.get(), "importChangeButton")->click();
        ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
        EXPECT_EQ(s->importResult().has_value(), !c.choiceDropsOutcome);
        EXPECT_EQ(showsText(s.get(), "Import Başarısız"), !c.choiceDropsOutcome);
    }
}

TEST(SystemToolsModulesScreen, GroupsOpenOneAtATimeAndEntriesMoveTheDesktop)
{
    ScreenWorld w;
    auto s = w.open<SystemToolsModulesScreen>(true, ManagerRoute::systemTools);
    // Entries are recognised by their title property, and those of a closed group are skipped as
    // not visible.
    auto visibleEntries = [&] {
        QStringList titles;
        for (QWidget* c : s->findChildren<QWidget*>())
            if (c->isVisible() && c->property("moduleTitle").isValid())
                titles.append(c->property("moduleTitle").toString());
        return titles;
    };
    // With no group open one entry is still visible: the notification entry stands outside the
    // groups and stays in the later lists too.
    EXPECT_EQ(visibleEntries(), QStringList{"Bildirim Gönder"});
    s->toggleGroup(1);
    uitest::settle();
    EXPECT_EQ(visibleEntries(), (QStringList{"Koordinat Durumları", "QR Kod İşlem Geçmişi", "Bildirim Gönder"}));
    s->toggleGroup(0);
    uitest::settle();
    EXPECT_EQ(s->expandedGroupIndex(), std::optional<int>(0));
    // Opening group 0 closes group 1. The four entries are the three of group 0 and the
    // notification entry.
    EXPECT_EQ(visibleEntries().size(), 4);
    screenShot(s.get(), "system_tools_desktop.png");
    s->toggleGroup(0);
    EXPECT_FALSE(s->expandedGroupIndex().has_value());

    // Only the second and third entries of the group are opened here; the first needs a manager's
    // id and is tested on the small-screen form below.
    const QList<std::pair<int, ManagerRoute>> moves{{1, ManagerRoute::excelBulkImport},
                                                    {2, ManagerRoute::excelMultiImport}};
    for (const auto& [index, route] : moves) {
        s->openModule(SystemToolsModulesScreen::groups()[0].modules[index]);
        EXPECT_EQ(w.routes.currentRoute(), route);
    }
    s->openModule(SystemToolsModulesScreen::groups()[2].modules[0]);
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::smsOperations);
    s->openModule(SystemToolsModulesScreen::notificationModule());
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::sendTechnicianNotification);
}

// On a small screen an entry pushes a page instead of changing the desktop route. The test records
// which pages are asked for and with which manager id.
TEST(SystemToolsModulesScreen, PagesOnSmallScreensAndTheContractImportChecks)
{
    ScreenWorld w;
    QStringList pushed;
    PageNavigator nav;
    nav.resize(412, 860);
    auto* s = new SystemToolsModulesScreen(
        ScreenContext::page(&w.b.registry),
        [&](const QString& screen, const QVariantMap& args) {
            pushed.append(screen + (args.contains("managerId") ? ":" + args.value("managerId").toString() : ""));
            return stubPage(screen);
        },
        [&]() -> std::optional<QString> { return w.b.client->auth().currentUser()->id; });
    nav.push(s);
    // The qualified name makes sure that QWidget's own show runs, whatever PageNavigator declares
    // under that name.
    nav.QWidget::show();
    s->toggleGroup(0);
    screenShot(&nav, "system_tools_small.png");
    s->openModule(SystemToolsModulesScreen::groups()[0].modules[1]);
    // No id follows the name: this screen is opened without a managerId argument.
    EXPECT_EQ(pushed, QStringList{"ExcelBulkImportScreen"});
    nav.pop();
    s->openModule(SystemToolsModulesScreen::groups()[0].modules[0]);
    // Stops the test here if the second page was not pushed, since the next line reads that
    // element.
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_EQ(pushed[1], "CustomerSelectionImportScreen:" + w.b.client->auth().currentUser()->id);
    nav.pop();

    // a technician, and a manager without a session, are stopped with a message
    test::waitFor(w.auth->logout());
    w.signIn("technician");
    s->openModule(SystemToolsModulesScreen::groups()[0].modules[0]);
    // Without a message bar the left side is an empty text, which fails the comparison instead of
    // following a null pointer.
    EXPECT_EQ(SnackBar::currentIn(s) ? SnackBar::currentIn(s)->message() : QString(),
              "Bu işlem için yönetici yetkisi gereklidir");
    s->openModule(SystemToolsModulesScreen::groups()[2].modules[0]); // the others still open
    // Two pages from before and this one. The refused attempt therefore pushed nothing.
    EXPECT_EQ(pushed.size(), 3);
}
