// The elevator list's Excel and PDF exports on the demo firm: the whole
// filtered list in its order, the file name, the title and footer lines, and
// what an empty list, a cancelled save dialog and "İptal" leave behind.
#include "home/home_world.h"

#include "components/progress_dialog.h"
#include "documents/document_assets.h"
#include "layouts/snack_bar.h"
#include "documents_reports/document_reading.h"
#include "documents_reports/xlsx_reader.h"
#include "platform/core/file_facilities.h"
#include "screens/manager/elevator_list_screen.h"
#include "screens/manager/manager_pages.h"
#include "utils/firm_time.h"

#include <QPushButton>
#include <QTemporaryDir>

using namespace home_test;

namespace {

// The save dialog's answer: a path in a folder of the test, or a cancel.
struct ScriptedSave : SaveFileDialog {
    QString folder;
    bool cancel = false;
    // Every name the export suggested, so its size also tells how often the dialog was asked.
    QStringList proposed;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString name, QStringList) override
    {
        // Recorded before the cancel is looked at, so a cancelled question counts too.
        proposed.append(name);
        if (cancel)
            co_return std::nullopt;
        co_return folder + "/" + name;
    }
};

// A loaded list whose exports save into a temporary folder. The screen holds a bare pointer to
// `save`, which therefore has to outlive it; the destructor takes the screen down first, then
// empties the cache.
struct ExportWorld : HomeWorld {
    QTemporaryDir dir;
    ScriptedSave save;
    std::unique_ptr<ElevatorListScreen> screen;

    ExportWorld()
    {
        // The asset root is a static setting, so the destructor sets it again after the test.
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        ElevatorListStore::copy().forget();
        signIn("manager");
        save.folder = dir.path();
        ElevatorListDeps deps = elevatorListDeps(b.registry);
        deps.exports.dialog = &save;
        screen = std::make_unique<ElevatorListScreen>(deps, std::nullopt, true, ScreenContext::page(&b.registry));
        screen->resize(1400, 900);
        screen->show();
        // GoogleTest's ASSERT macros cannot be used in a constructor. After a timeout the failure
        // is noted, but the test body still runs.
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->isRefreshing(); }, test::kPatienceMs));
    }
    ~ExportWorld()
    {
        screen->leave();
        screen.reset();
        ElevatorListStore::copy().forget();
        DocumentAssets::setRoot(QString());
    }
    // Empty when no message is on screen, which the cancelled export relies on.
    QString snack() const
    {
        SnackBar* bar = SnackBar::currentIn(screen.get());
        return bar ? bar->message() : QString();
    }
};

} // namespace

TEST(ElevatorListExports, ExcelHoldsTheWholeFilteredListInItsOrder)
{
    ExportWorld w;
    // Highest fee first differs from the default order, so a file written in the default order
    // would not match, and the sort has to appear in the file name.
    w.screen->chooseSort(ElevatorSort::fee);
    w.screen->toggleSortDirection();
    const QList<Elevator> shown = w.screen->filteredRows();
    ASSERT_GT(shown.size(), 1);
    test::waitFor(w.screen->exportToExcel());
    ASSERT_EQ(w.save.proposed.size(), 1);
    const QString expectedName = "Asansorler_Sıralama Ücret (Azalan)_" + FirmTime::today().toString("dd_MM_yyyy") + ".xlsx";
    EXPECT_EQ(w.save.proposed.first(), expectedName);
    const QString path = w.dir.path() + "/" + expectedName;
    EXPECT_EQ(w.snack(), "Excel başarıyla kaydedildi: " + path);
    const xlsx::Workbook book = xlsx::read(path);
    const xlsx::Sheet& sheet = book.sheet("Sheet1");
    EXPECT_EQ(sheet.text("A1"), "Asansör Adı");
    EXPECT_EQ(sheet.text("K1"), "Bakım Durumu");
    // One heading row comes on top, so three elevators make four rows and elevator i stands in row
    // i + 2.
    ASSERT_EQ(sheet.rowCount(), shown.size() + 1);
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(sheet.text(QString("A%1").arg(i + 2)), ElevatorListRules::displayName(shown[i]));
        EXPECT_EQ(sheet.text(QString("B%1").arg(i + 2)), shown[i].buildingName);
    }
}

TEST(ElevatorListExports, PdfTitleAndFooterNameTheFilters)
{
    ExportWorld w;
    // No filter is touched, so title and footer have to name the default sort, by name and
    // ascending.
    test::waitFor(w.screen->exportToPdf());
    ASSERT_EQ(w.save.proposed.size(), 1);
    const QString path = w.dir.path() + "/" + w.save.proposed.first();
    EXPECT_EQ(w.snack(), "PDF başarıyla kaydedildi: " + path);
    const QString text = documents_test::allText(path);
    EXPECT_TRUE(text.contains("Asansörler Listesi (Sıralama: İsim (Artan))")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("Toplam Asansör Sayısı: %1").arg(w.screen->filteredRows().size())));
    EXPECT_TRUE(text.contains("Filtreler: Sıralama: İsim (Artan)"));
    documents_test::pageImage(path, 1, "elevator_list_pdf");
}

TEST(ElevatorListExports, EmptyListCancelledDialogAndCancelledProgressWriteNothing)
{
    ExportWorld w;
    // `dialogs` is the number of save dialogs expected. An empty list is reported before any is
    // asked, so 0; a cancelled one was asked, so 1.
    struct Case {
        const char* what;
        std::function<void(ExportWorld&)> arrange;
        bool excel;
        QString snack;
        int dialogs;
    } cases[] = {
        {"empty list, Excel", [](ExportWorld& x) { x.screen->setSearch("zzzz-yok"); }, true,
         "Çıktı alınacak asansör bulunamadı", 0},
        {"empty list, PDF", [](ExportWorld& x) { x.screen->setSearch("zzzz-yok"); }, false,
         "Çıktı alınacak asansör bulunamadı", 0},
        {"save dialog cancelled, Excel", [](ExportWorld& x) { x.save.cancel = true; }, true,
         "Excel kaydetme iptal edildi", 1},
        {"save dialog cancelled, PDF", [](ExportWorld& x) { x.save.cancel = true; }, false,
         "PDF kaydetme iptal edildi", 1},
    };
    for (const Case& c : cases) {
        // All leftovers of the case before are cleared first; arrange() has to come after, since
        // it sets the very search or cancel that this undoes.
        w.screen->resetFilters();
        w.save.cancel = false;
        w.save.proposed.clear();
        c.arrange(w);
        test::waitFor(c.excel ? w.screen->exportToExcel() : w.screen->exportToPdf());
        EXPECT_EQ(w.snack(), c.snack) << c.what;
        EXPECT_EQ(w.save.proposed.size(), c.dialogs) << c.what;
        // The folder is shared by all cases, so it has to be empty after each one.
        EXPECT_TRUE(QDir(w.dir.path()).isEmpty()) << c.what;
    }

    // "İptal" in the progress dialog: no save dialog, no file, no message.
    w.screen->resetFilters();
    w.save.proposed.clear();
    // The last case's message is taken away, so that any message found at the end comes from this
    // export.
    if (SnackBar* bar = SnackBar::currentIn(w.screen.get()))
        bar->dismiss();
    // A QCoro task runs at once up to its first wait, so the progress dialog is already there when
    // the call returns. The task is kept and finished only after the cancel.
    auto task = w.screen->exportToExcel();
    ASSERT_TRUE(w.screen->exportProgress());
    w.screen->exportProgress()->cancel();
    test::waitFor(std::move(task));
    EXPECT_TRUE(w.save.proposed.isEmpty());
    EXPECT_TRUE(QDir(w.dir.path()).isEmpty());
    EXPECT_TRUE(w.snack().isEmpty());
}
