// The issue detail on the demo firm through the real local backend: both
// layouts and what each role sees, the PDF service form, the start of the
// repair at the elevator, the cost correction of an approved issue (and the
// backend's refusals on every path), a failed load, the maintenance source,
// the media and the look-ups made once per opening.
#include "home/home_world.h"

#include "documents_reports/document_reading.h"

#include "components/detail_card.h"
#include "layouts/snack_bar.h"
#include "documents/document_assets.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "platform/core/preferences.h"
#include "providers/qr_session_provider.h"
#include "screens/issues/issue_cost_dialog.h"
#include "screens/issues/issue_detail_pages.h"
#include "screens/issues/issue_detail_screen.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/issue_service.h"
#include "services/interfaces/i_issue_service.h"
#include "components/app_bars.h"
#include "components/media_viewer.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace home_test;

namespace {

const QString kReported = QStringLiteral("f0000000-0000-4000-8000-000000000001");   // tech3's, E-000000113
const QString kInProgress = QStringLiteral("f0000000-0000-4000-8000-000000000002"); // found in a maintenance
const QString kPending = QStringLiteral("f0000000-0000-4000-8000-000000000004");    // waits for approval
const QString kResolved = QStringLiteral("f0000000-0000-4000-8000-000000000005");   // approved, hasan's building
const QString kUnassigned = QStringLiteral("f0000000-0000-4000-8000-000000000007"); // no technician, E-000000116

struct IdPdfSave : SaveFileDialog {
    QString folder;
    bool cancel = false;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString name, QStringList) override
    {
        if (cancel)
            co_return std::nullopt;
        co_return folder + "/" + name;
    }
};

struct IssueDetailWorld : HomeWorld {
    QTemporaryDir dir;
    IdPdfSave save;
    MemoryPreferences prefs;
    std::unique_ptr<QrSessionProvider> session;
    PageNavigator navigator;
    QStringList openedMaintenances;

    IssueDetailWorld()
    {
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        save.folder = dir.path();
        QrSessionProvider::Deps deps;
        deps.preferences = &prefs;
        deps.functions = &b.registry.get<EdgeFunctionService>();
        session = std::make_unique<QrSessionProvider>(deps);
    }
    ~IssueDetailWorld()
    {
        navigator.hide();
        DocumentAssets::setRoot(QString());
    }

    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    QString issueColumn(const QString& id, const char* column)
    {
        return text("SELECT " + QByteArray(column) + "::text FROM public.issues WHERE id = $1::uuid", {id.toUtf8()});
    }
    IssueDetailDeps deps()
    {
        IssueDetailDeps d = issueDetailDeps(b.registry);
        d.auth = auth.get();
        d.qrSession = session.get();
        d.exports.dialog = &save;
        d.maintenancePage = [this](const QString& id) {
            openedMaintenances.append(id);
            return stubPage(QStringLiteral("MaintenanceDetailScreen"));
        };
        return d;
    }
    std::unique_ptr<IssueDetailScreen> desktop(const QString& id, bool underBuildings = false)
    {
        if (underBuildings)
            routes.navigateToBuildingIssueDetail(id);
        else
            routes.navigateToIssueDetail(id);
        auto screen = std::make_unique<IssueDetailScreen>(
            id, false, deps(),
            ScreenContext::desktopScreen(&routes, underBuildings ? ManagerRoute::buildings : ManagerRoute::issues, &b.registry));
        screen->resize(1500, 1200);
        screen->show();
        return screen;
    }
    IssueDetailScreen* page(const QString& id, bool onSite = false)
    {
        auto* screen = new IssueDetailScreen(id, onSite, deps(), ScreenContext::page(&b.registry));
        navigator.push(stubPage(QStringLiteral("list")));
        navigator.push(screen);
        navigator.resize(430, 1600);
        navigator.QWidget::show();
        return screen;
    }
    // The session a scan of the elevator leaves, with or without issue work.
    void scanned(const QString& elevator, bool issueWork)
    {
        // the scan opens the session on the backend too (the label's code and the location were checked there)
        b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                     {auth->currentUser()->id.toUtf8(), elevator.toUtf8()});
        session->validateSession(elevator, QString("Bina"), QString("Asansör"), auth->currentUser()->name,
                                 auth->currentUser()->id);
        if (issueWork)
            session->startIssueSession();
    }
};

QString snackText(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

void idShot(QWidget* w, const QString& name)
{
    for (int i = 0; i < 4; ++i) {
        uitest::settle();
        QTest::qWait(30);
    }
    w->grab().save(shotPath(name));
}

QStringList texts(QWidget* root, const char* name, const char* property)
{
    QStringList out;
    if (!root)
        return out;
    for (QWidget* w : root->findChildren<QWidget*>(QLatin1String(name)))
        out.append(w->property(property).toString());
    return out;
}

QStringList labelTexts(QWidget* root, const char* name)
{
    QStringList out;
    if (!root)
        return out;
    for (QLabel* l : root->findChildren<QLabel*>(QLatin1String(name)))
        out.append(l->text());
    return out;
}

} // namespace

// A resolved, approved issue on the desktop: the cards of both columns, the
// header's PDF action writing the service form (or being cancelled), and the
// scroll position kept in this detail's own entry.
TEST(IssueDetail, DesktopSectionsAndThePdfServiceForm)
{
    IssueDetailWorld w;
    w.signIn("manager");
    w.b.server.sql("UPDATE public.issues SET title = 'Arıza: Çankaya Konutları - Elektrik', "
                   "checklist_items = $2::jsonb WHERE id = $1::uuid",
                   {kResolved.toUtf8(),
                    R"([{"title": "Kabin butonu", "is_suitable": true}, {"title": "Kapı kilidi", "is_suitable": true},
                        {"title": "Fren", "is_suitable": true}])"});
    auto screen = w.desktop(kResolved);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    EXPECT_EQ(screen->rowValue("Arıza Özeti", "Durum"), QStringLiteral("Arıza Çözüldü"));
    EXPECT_EQ(screen->rowValue("Arıza Özeti", "Kategori"), QStringLiteral("Elektrik"));
    EXPECT_EQ(screen->rowValue("Arıza Özeti", "Teknisyen"), QStringLiteral("Mehmet Çelik"));
    EXPECT_FALSE(screen->rowValue("Arıza Özeti", "Bitiş").isEmpty());
    EXPECT_EQ(screen->rowValue("Asansör Bilgileri", "Bina"), QStringLiteral("Çankaya Konutları"));
    EXPECT_EQ(screen->rowValue("Yönetici Bilgileri", "Ad Soyad"), QStringLiteral("Hasan Öztürk"));
    // three suitable items: the desktop has the one chip, titled with the count
    ASSERT_TRUE(screen->card("Kontrol Listesi (3)"));
    EXPECT_EQ(texts(screen->card("Kontrol Listesi (3)"), "idChip", "text"), QStringList{"3 Uygun"});
    const auto chipsBelowDivider = [](QWidget* card) {
        return card->findChild<QWidget*>("checklistChips")->y() > card->findChild<QWidget*>("detailCardDivider")->y();
    };
    EXPECT_TRUE(chipsBelowDivider(screen->card("Kontrol Listesi (3)")));
    EXPECT_EQ(screen->rowValue("Maliyet Bilgileri", "İşçilik Ücreti"), QStringLiteral("600.00 ₺"));
    EXPECT_EQ(screen->rowValue("Maliyet Bilgileri", "Malzeme Bedeli"), QStringLiteral("450.00 ₺"));
    EXPECT_EQ(screen->rowValue("Maliyet Bilgileri", "Toplam"), QStringLiteral("1050.00 ₺"));
    EXPECT_EQ(labelTexts(screen->card("Maliyet Bilgileri"), "costPaymentText"), QStringList{"Ödeme Durumu: Ücretli"});
    EXPECT_TRUE(screen->card("Maliyet Bilgileri")->findChild<QWidget*>("costApprovalBox"));
    EXPECT_TRUE(screen->card("Maliyet Bilgileri")->findChild<QPushButton*>("updateCostsButton"));
    EXPECT_EQ(labelTexts(screen->card("Medya Dosyaları"), "idEmptyText"), QStringList{"Fotoğraf veya video eklenmemiş."});
    idShot(screen.get(), "issue_detail_desktop.png");

    // the header's PDF action, registered after the first frame
    ASSERT_TRUE(waitUntil([&] { return w.routes.hasIssuePdfExport(); }));
    w.routes.executeIssuePdfExport();
    ASSERT_TRUE(waitUntil([&] { return !screen->isExportingPdf() && !QDir(w.dir.path()).isEmpty(); }, 60000));
    const QStringList files = QDir(w.dir.path()).entryList({"*.pdf"});
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith("Ariza_Raporu_f0000000_"));
    EXPECT_TRUE(snackText(screen.get()).startsWith("PDF başarıyla kaydedildi:\n"));
    w.save.cancel = true;
    test::waitFor(screen->exportToPdf());
    EXPECT_EQ(snackText(screen.get()), QStringLiteral("PDF kaydetme işlemi iptal edildi"));
    EXPECT_FALSE(screen->isExportingPdf());

    // the scroll position goes into this detail's own entry; leaving removes the header action
    const QString entry = *w.routes.currentEntryId();
    screen->scrollArea()->verticalScrollBar()->setValue(80);
    const int kept = screen->scrollArea()->verticalScrollBar()->value();
    w.routes.navigateToActiveIssues();
    screen->leave();
    EXPECT_FALSE(w.routes.hasIssuePdfExport());
    const QVariantMap saved = *w.routes.stack().stateOfEntry(entry);
    EXPECT_EQ(saved.value("issueId").toString(), kResolved);
    EXPECT_DOUBLE_EQ(saved.value("scrollOffset").toDouble(), kept);
    EXPECT_TRUE(saved.contains("lastRefreshTime"));
    EXPECT_FALSE(w.routes.getCurrentNavigationState().value_or(QVariantMap()).contains("issueId"));
}

// "Kategori" is the fault category the issue stores (as its list shows),
// on the screen and in its PDF service form, whatever its title says.
TEST(IssueDetail, TheCategoryIsTheStoredFaultCategoryOnTheScreenAndInThePdf)
{
    IssueDetailWorld w;
    w.signIn("manager");
    w.b.server.sql("UPDATE public.issues SET title = 'Asansör katlar arasında durdu', fault_category = 'Elektrik' "
                   "WHERE id = $1::uuid",
                   {kResolved.toUtf8()});
    auto screen = w.desktop(kResolved);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    EXPECT_EQ(screen->rowValue("Arıza Özeti", "Kategori"), QStringLiteral("Elektrik"));

    ASSERT_TRUE(waitUntil([&] { return w.routes.hasIssuePdfExport(); }));
    w.routes.executeIssuePdfExport();
    ASSERT_TRUE(waitUntil([&] { return !screen->isExportingPdf() && !QDir(w.dir.path()).isEmpty(); }, 60000));
    const QStringList files = QDir(w.dir.path()).entryList({"*.pdf"});
    ASSERT_EQ(files.size(), 1);
    const QString pdf = w.dir.filePath(files.first());
    QString line;
    for (const QString& l : documents_test::pageText(pdf, 1, true).split('\n'))
        if (l.contains("Kategori"))
            line = l;
    EXPECT_TRUE(line.contains("Elektrik")) << line.toStdString();
    documents_test::pageImage(pdf, 1, "issue_service_form_category");
}

// The export refuses an issue that is not resolved; a first load that fails
// keeps the placeholder, shows the error view on a page and refuses the export.
TEST(IssueDetail, RefusedExportsAndAFailedLoad)
{
    IssueDetailWorld w;
    w.signIn("manager");
    auto pending = w.desktop(kPending);
    ASSERT_TRUE(waitUntil([&] { return pending->isSettled(); }));
    EXPECT_FALSE(pending->card("Maliyet Bilgileri"));
    test::waitFor(pending->exportToPdf());
    EXPECT_EQ(snackText(pending.get()), QStringLiteral("Sadece çözümlenmiş arızalar için PDF oluşturulabilir"));
    pending.reset();

    IssueDetailScreen* missing = w.page(QStringLiteral("0f000000-0000-4000-8000-0000000000ff"));
    ASSERT_TRUE(waitUntil([&] { return missing->isSettled() && missing->errorMessage().has_value(); }));
    EXPECT_EQ(missing->appBar()->title(), QStringLiteral("Yükleniyor..."));
    auto* error = missing->findChild<QLabel*>("issueDetailErrorText");
    ASSERT_TRUE(error);
    // the function's refusal, in its own words
    EXPECT_EQ(error->text(),
              QStringLiteral("Arıza yüklenirken hata oluştu: Arıza bilgileri getirilirken bir hata oluştu: Arıza bulunamadı"));
    EXPECT_EQ(snackText(missing), error->text());
    ASSERT_TRUE(missing->findChild<QPushButton*>("issueDetailRetry"));
    idShot(&w.navigator, "issue_detail_small_error.png");
    test::waitFor(missing->exportToPdf());
    EXPECT_EQ(snackText(missing), QStringLiteral("Arıza bilgileri yüklenemedi"));
    // "Tekrar Dene" loads again (and fails again)
    missing->findChild<QPushButton*>("issueDetailRetry")->click();
    ASSERT_TRUE(waitUntil([&] { return missing->isSettled(); }));
    EXPECT_TRUE(missing->errorMessage().has_value());
}

// What each role sees of the same resolved issue on the small screen: the
// end time and the manager's card are not for the building manager; only a
// manager may correct the costs; the menu offers the form for a resolved issue.
TEST(IssueDetail, SmallScreenForEachRole)
{
    const struct {
        const char* role;
        int index;
        bool endRow;
        bool managerCard;
        bool costButton;
    } cases[] = {
        {"manager", 0, true, true, true},
        {"technician", 1, true, true, false},
        {"buildingManager", 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        IssueDetailWorld w;
        w.signIn(c.role, c.index);
        // one unsuitable item: the small screen counts it with the header, above the divider
        w.b.server.sql("UPDATE public.issues SET checklist_items = $2::jsonb WHERE id = $1::uuid",
                       {kResolved.toUtf8(), R"([{"title": "Kabin butonu", "is_suitable": true},
                                                 {"title": "Kapı kilidi", "is_unsuitable": true}])"});
        IssueDetailScreen* screen = w.page(kResolved);
        ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
        EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Butonlar yanıt vermiyor"));
        QWidget* checklist = screen->card("Kontrol Listesi (2)");
        ASSERT_TRUE(checklist);
        EXPECT_EQ(texts(checklist, "idChip", "text"), (QStringList{"1 Uygun", "1 Uygun Değil"}));
        EXPECT_LT(checklist->findChild<QWidget*>("checklistChips")->y(),
                  checklist->findChild<QWidget*>("detailCardDivider")->y());
        EXPECT_EQ(!screen->rowValue("Arıza Özeti", "Bitiş").isEmpty(), c.endRow);
        EXPECT_EQ(screen->card("Yönetici Bilgileri") != nullptr, c.managerCard);
        ASSERT_TRUE(screen->card("Maliyet Bilgileri"));
        EXPECT_EQ(screen->card("Maliyet Bilgileri")->findChild<QPushButton*>("updateCostsButton") != nullptr, c.costButton);
        EXPECT_EQ(screen->menuItems(), (QList<std::pair<QString, QString>>{{"export_pdf", "PDF Olarak İndir"}}));
        EXPECT_FALSE(screen->showsRepairBar());
        if (QString(c.role) == "manager")
            idShot(&w.navigator, "issue_detail_small_manager.png");
    }
}

// The repair bar shows only to a technician who reached a faulty issue from
// the on-site actions with a session on its elevator that allows issue work;
// pressing it starts the work on the backend. A start the backend refuses
// (another technician's issue) changes nothing on any path.
TEST(IssueDetail, TheRepairStartsAtTheElevator)
{
    const struct {
        const char* name;
        bool onSite;
        bool sameElevator;
        bool issueWork;
        bool faulty;
        bool shows;
    } cases[] = {
        {"from a list", false, true, true, true, false},
        {"session on another elevator", true, false, true, true, false},
        {"session without issue work", true, true, false, true, false},
        {"issue already in work", true, true, true, false, false},
        {"all hold", true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IssueDetailWorld w;
        w.signIn("technician");
        if (!c.faulty)
            w.b.server.sql("UPDATE public.issues SET status = 'inProgress' WHERE id = $1::uuid", {kUnassigned.toUtf8()});
        w.scanned(c.sameElevator ? QStringLiteral("E-000000116") : QStringLiteral("E-000000103"), c.issueWork);
        IssueDetailScreen* screen = w.page(kUnassigned, c.onSite);
        ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
        EXPECT_EQ(screen->showsRepairBar(), c.shows);
        EXPECT_EQ(screen->findChild<QPushButton*>("startRepairButton") != nullptr, c.shows);
        if (!c.shows)
            continue;
        idShot(&w.navigator, "issue_detail_small_repair_bar.png");
        screen->findChild<QPushButton*>("startRepairButton")->click();
        ASSERT_TRUE(waitUntil([&] { return screen->currentIssue().status == IssueStatus::inProgress; }));
        EXPECT_EQ(w.issueColumn(kUnassigned, "status"), QStringLiteral("inProgress"));
        EXPECT_FALSE(w.issueColumn(kUnassigned, "start_time").isEmpty());
        EXPECT_EQ(snackText(screen), QStringLiteral("Arıza giderme işlemi başlatıldı"));
        ASSERT_TRUE(waitUntil([&] { return !screen->findChild<QPushButton*>("startRepairButton"); }));
        EXPECT_EQ(screen->rowValue("Arıza Özeti", "Durum"), QStringLiteral("Çözüm Süreci Devam Ediyor"));
    }

    // another technician's issue: the edge action, the table and the procedure all say no
    IssueDetailWorld w;
    w.signIn("technician");
    w.scanned(QStringLiteral("E-000000113"), true);
    IssueDetailScreen* screen = w.page(kReported, true);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    ASSERT_TRUE(screen->showsRepairBar());
    test::waitFor(screen->startIssueResolution());
    // the backend's own reason follows the sentence
    EXPECT_TRUE(snackText(screen).startsWith(QStringLiteral("Hata: Arıza durumu güncellenirken bir hata oluştu: ")))
        << snackText(screen).toStdString();
    EXPECT_EQ(screen->currentIssue().status, IssueStatus::faulty);
    BackendClient& client = w.b.registry.get<BackendClient>();
    test::waitFor(client.from("issues").update({{"status", "inProgress"}}).eq("id", kReported).execute());
    EXPECT_THROW(test::waitFor(client.rpc("direct_update_issue_status", {{"issue_id", kReported},
                                                                         {"new_status", "inProgress"},
                                                                         {"new_updated_at", QJsonValue()},
                                                                         {"new_start_time", QJsonValue()}})),
                 std::exception);
    EXPECT_EQ(w.issueColumn(kReported, "status"), QStringLiteral("reported"));
}

// A manager corrects an approved issue's costs: the dialog starts from the
// stored issue, every amount that is no number counts as 0 (a new part's
// quantity as 1), and after saving the section shows the parts as saved,
// not the technician's parts the issue still carries.
TEST(IssueDetail, TheCostCorrectionStoresAndShowsTheEditedParts)
{
    IssueDetailWorld w;
    w.signIn("manager");
    w.b.server.sql("UPDATE public.issues SET parts_used = $2::jsonb, manager_remarks = NULL WHERE id = $1::uuid",
                   {kResolved.toUtf8(), R"([{"name": "Çağrı butonu kartı", "quantity": 1, "price": 450}])"});
    IssueDetailScreen* screen = w.page(kResolved);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    EXPECT_EQ(labelTexts(screen->card("Maliyet Bilgileri"), "costPartLine"),
              QStringList{"- Çağrı butonu kartı (1 ad.) (Birim Fiyat: 450.00 ₺)"});

    // "Vazgeç" after edits stores nothing
    QCoro::connect(screen->openCostUpdateDialog(), screen, [] {});
    ASSERT_TRUE(waitUntil([&] { return screen->costDialog() && screen->costDialog()->isVisible(); }));
    IssueCostDialog* dialog = screen->costDialog();
    dialog->labourField()->setText("9999");
    dialog->action("Vazgeç")->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->costDialog() || !screen->costDialog()->isVisible(); }));
    uitest::settle();
    EXPECT_EQ(w.issueColumn(kResolved, "labor_cost"), QStringLiteral("600"));

    QCoro::connect(screen->openCostUpdateDialog(), screen, [] {});
    ASSERT_TRUE(waitUntil([&] { return screen->costDialog() && screen->costDialog()->isVisible(); }));
    dialog = screen->costDialog();
    EXPECT_EQ(dialog->labourField()->text(), QStringLiteral("600.0"));
    EXPECT_EQ(dialog->noteField()->toPlainText(), QStringLiteral("Ücret güncellendi - eski toplam: 1050.00 ₺"));
    EXPECT_EQ(dialog->paymentBox()->currentText(), QStringLiteral("Ödendi"));
    ASSERT_EQ(dialog->rowFields(0).size(), 3);
    EXPECT_EQ(dialog->rowFields(0)[1]->text(), QStringLiteral("1.0"));
    EXPECT_EQ(dialog->totalText("Parça Tutarı"), QStringLiteral("450.00 ₺"));
    // letters in the labour field count as 0
    dialog->labourField()->setText("abc");
    EXPECT_EQ(dialog->totalText("İşçilik"), QStringLiteral("0.00 ₺"));
    // a part without a name is not added and keeps what was typed
    dialog->newQuantityField()->setText("3");
    dialog->pressAdd();
    EXPECT_EQ(dialog->parts().size(), 1);
    EXPECT_EQ(dialog->newQuantityField()->text(), QStringLiteral("3"));
    const struct {
        const char* name;
        const char* quantity;
        const char* price;
        double expectedQuantity;
    } added[] = {{"Kontak", "2,5", "100", 2.5}, {"Vida", "çok", "5", 1}};
    for (const auto& a : added) {
        dialog->newNameField()->setText(QString::fromUtf8(a.name));
        dialog->newQuantityField()->setText(QString::fromUtf8(a.quantity));
        dialog->newPriceField()->setText(QString::fromUtf8(a.price));
        dialog->pressAdd();
        EXPECT_DOUBLE_EQ(dialog->parts().last().quantity, a.expectedQuantity) << a.name;
        EXPECT_TRUE(dialog->newNameField()->text().isEmpty());
    }
    EXPECT_EQ(dialog->totalText("Parça Tutarı"), QStringLiteral("705.00 ₺"));
    // an unreadable quantity of an existing row counts as 0
    dialog->rowFields(2)[1]->setText("x");
    EXPECT_EQ(dialog->totalText("Parça Tutarı"), QStringLiteral("700.00 ₺"));
    dialog->pressDelete(2);
    dialog->pressDelete(0);
    dialog->labourField()->setText("700,5");
    dialog->paymentBox()->setCurrentIndex(dialog->paymentBox()->findText("Ödenmedi"));
    EXPECT_EQ(dialog->totalText("Toplam"), QStringLiteral("950.50 ₺"));
    idShot(dialog, "issue_cost_dialog.png");
    dialog->action("Kaydet")->click();
    ASSERT_TRUE(waitUntil([&] { return snackText(screen) == QStringLiteral("Maliyet bilgileri güncellendi"); }));
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled() && !screen->isUpdatingCosts(); }));

    EXPECT_EQ(w.issueColumn(kResolved, "labor_cost"), QStringLiteral("700.5"));
    EXPECT_EQ(w.issueColumn(kResolved, "parts_cost"), QStringLiteral("250"));
    EXPECT_EQ(w.issueColumn(kResolved, "total_cost"), QStringLiteral("950.5"));
    EXPECT_EQ(w.issueColumn(kResolved, "payment_status"), QStringLiteral("unpaid"));
    EXPECT_EQ(w.issueColumn(kResolved, "manager_remarks"), QStringLiteral("Ücret güncellendi - eski toplam: 1050.00 ₺"));
    EXPECT_EQ(w.issueColumn(kResolved, "replaced_parts_notes"),
              QStringLiteral(R"([{"name":"Kontak","quantity":2.5,"price":100.0,"unit":"ad."}])"));
    // the section reads what was saved
    EXPECT_EQ(labelTexts(screen->card("Maliyet Bilgileri"), "costPartLine"),
              QStringList{"- Kontak (2.5 ad.) (Birim Fiyat: 100.00 ₺)"});
    EXPECT_EQ(screen->rowValue("Maliyet Bilgileri", "Malzeme Bedeli"), QStringLiteral("250.00 ₺"));
    EXPECT_EQ(screen->rowValue("Maliyet Bilgileri", "Toplam"), QStringLiteral("950.50 ₺"));
    EXPECT_EQ(labelTexts(screen->card("Maliyet Bilgileri"), "costPaymentText"), QStringList{"Ödeme Durumu: Ücretli"});
    idShot(&w.navigator, "issue_detail_small_costs_saved.png");

    // the next dialog starts from the saved parts
    QCoro::connect(screen->openCostUpdateDialog(), screen, [] {});
    ASSERT_TRUE(waitUntil([&] { return screen->costDialog() && screen->costDialog()->isVisible(); }));
    EXPECT_EQ(screen->costDialog()->parts(),
              (QList<IssueDetailRules::EditablePart>{{QStringLiteral("Kontak"), 2.5, 100, QStringLiteral("ad.")}}));
    screen->costDialog()->action("Vazgeç")->click();
}

// The cost correction is a manager's, and only on a resolved issue: the edge
// action refuses the others and the program does not route around that
// refusal; the table refuses the same.
TEST(IssueDetail, CostCorrectionsTheBackendRefuses)
{
    IssueDetailWorld w;
    w.signIn("manager");
    IssueService issues(w.b.registry.get<IIssueService>());
    EXPECT_THROW(test::waitFor(issues.updateApprovedIssueCosts(kPending, QString("x"), PaymentStatus::paid, "[]", 1, 2)),
                 std::exception);
    EXPECT_EQ(w.issueColumn(kPending, "labor_cost"), QStringLiteral("1500"));
    EXPECT_EQ(w.issueColumn(kPending, "manager_remarks"), QString());

    IssueDetailWorld t;
    t.signIn("technician", 1);
    IssueService techIssues(t.b.registry.get<IIssueService>());
    EXPECT_THROW(test::waitFor(techIssues.updateApprovedIssueCosts(kResolved, QString("x"), PaymentStatus::free, "[]", 1, 2)),
                 std::exception);
    BackendClient& client = t.b.registry.get<BackendClient>();
    EXPECT_THROW(test::waitFor(client.from("issues").update({{"labor_cost", 1}}).eq("id", kResolved).execute()),
                 std::exception);
    EXPECT_EQ(t.issueColumn(kResolved, "labor_cost"), QStringLiteral("600"));
}

// The issue found in a maintenance (its link stored as well) shows that
// maintenance once; the media of the backend, each kind and address once;
// the technician's name and the media are asked for once per opening, not on
// the redraws and reloads that the observed holders cause.
TEST(IssueDetail, MaintenanceSourceMediaAndLookupsOncePerOpening)
{
    IssueDetailWorld w;
    w.signIn("manager");
    const QString techId = w.text("SELECT technician_id::text FROM public.issues WHERE id = $1::uuid", {kInProgress.toUtf8()});
    w.b.server.sql("UPDATE public.issues SET technician_name = NULL, images = ARRAY['https://example.invalid/l1.jpg', "
                   "'https://example.invalid/l2.jpg', 'https://example.invalid/l1.jpg'] WHERE id = $1::uuid",
                   {kInProgress.toUtf8()});
    for (const char* row : {"('https://example.invalid/p.jpg', 'image')", "('https://example.invalid/p.jpg', 'image')",
                            "('https://example.invalid/v.mp4', 'video')"})
        w.b.server.sql("INSERT INTO public.issue_photos (issue_id, photo_url, media_type) SELECT $1::uuid, u, t FROM (VALUES " +
                           QByteArray(row) + ") AS m(u, t)",
                       {kInProgress.toUtf8()});

    IssueDetailScreen* screen = w.page(kInProgress);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled() && screen->maintenanceLink().has_value(); }));
    EXPECT_EQ(screen->rowValue("Arıza Özeti", "Teknisyen"), QStringLiteral("Ahmet Kaya"));
    EXPECT_EQ(screen->currentIssue().technicianId, techId);
    EXPECT_EQ(screen->maintenanceLink()->linkType, LinkType::issueDetected);
    EXPECT_EQ(screen->rowValue("Bakım Kaynağı", "Tür"), QStringLiteral("Bakım Sırasında Tespit Edildi"));
    // one suitable item, one unmarked: no chips on the small screen
    ASSERT_TRUE(screen->card("Kontrol Listesi (2)"));
    EXPECT_TRUE(texts(screen->card("Kontrol Listesi (2)"), "idChip", "text").isEmpty());
    EXPECT_EQ(texts(screen->card("Kontrol Listesi (2)"), "checklistTile", "state"),
              (QStringList{"Değerlendirilmedi", "Uygun"}));
    // the small screen counts the backend's media only, each once
    ASSERT_TRUE(screen->card("Medya Dosyaları"));
    EXPECT_EQ(screen->card("Medya Dosyaları")->findChild<MediaViewerWidget*>()->tiles().size(), 2);
    idShot(&w.navigator, "issue_detail_small_in_progress.png");

    screen->card("Bakım Kaynağı")->findChild<QPushButton*>("viewMaintenanceButton")->click();
    ASSERT_TRUE(waitUntil([&] { return w.navigator.top()->objectName() == QStringLiteral("MaintenanceDetailScreen"); }));
    EXPECT_EQ(w.openedMaintenances, QStringList{screen->linkedMaintenance()->id});
    w.navigator.pop();

    // the holders change: the screen loads again, the look-ups are not repeated
    for (int i = 0; i < 3; ++i) {
        emit w.auth->changed();
        emit w.session->changed();
        ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    }
    EXPECT_EQ(screen->mediaRequests(), 1);
    EXPECT_EQ(screen->technicianLookups(), 1);
    EXPECT_EQ(screen->rowValue("Arıza Özeti", "Teknisyen"), QStringLiteral("Ahmet Kaya"));
    // the user's refresh asks for the media again
    auto* refresh = screen->appBar()->findChild<QAbstractButton*>("appBarRefresh");
    ASSERT_TRUE(refresh);
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled() && screen->mediaRequests() == 2; }));

    // the desktop counts the distinct legacy photos too, and shows the backend's media only
    auto desktop = w.desktop(kInProgress);
    ASSERT_TRUE(waitUntil([&] { return desktop->isSettled() && desktop->mediaRequests() == 1; }));
    ASSERT_TRUE(desktop->card("Medya Dosyaları"));
    EXPECT_EQ(desktop->card("Medya Dosyaları")->findChild<MediaViewerWidget*>()->tiles().size(), 2);
    EXPECT_EQ(texts(desktop->card("Kontrol Listesi (2)"), "idChip", "text"), QStringList{"1 Uygun"});
    idShot(desktop.get(), "issue_detail_desktop_in_progress.png");
}

// An issue with only legacy photo addresses: both layouts show them, the
// small screen every entry in three columns, the desktop each address once.
TEST(IssueDetail, LegacyPhotosOfOlderIssues)
{
    IssueDetailWorld w;
    w.signIn("manager");
    w.b.server.sql("UPDATE public.issues SET images = ARRAY['https://example.invalid/a.jpg', 'https://example.invalid/b.jpg', "
                   "'https://example.invalid/a.jpg'] WHERE id = $1::uuid",
                   {kResolved.toUtf8()});
    IssueDetailScreen* screen = w.page(kResolved);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    ASSERT_TRUE(screen->card("Fotoğraflar"));
    EXPECT_EQ(texts(screen->card("Fotoğraflar"), "legacyPhotoTile", "url").size(), 3);
    auto desktop = w.desktop(kResolved);
    ASSERT_TRUE(waitUntil([&] { return desktop->isSettled(); }));
    ASSERT_TRUE(desktop->card("Fotoğraflar"));
    EXPECT_EQ(texts(desktop->card("Fotoğraflar"), "legacyPhotoTile", "url"),
              (QStringList{"https://example.invalid/a.jpg", "https://example.invalid/b.jpg"}));
}
