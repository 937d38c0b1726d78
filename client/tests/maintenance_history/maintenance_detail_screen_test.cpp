// The maintenance detail on the demo firm through the real local backend:
// its sections, the PDF service form, the manual completion of a paused
// maintenance (and the backend's refusals of it), the paused checklist, the
// media and the linked issues.
#include "home/home_world.h"

#include "components/app_dialog.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "documents/document_assets.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "screens/maintenance/maintenance_detail_screen.h"
#include "screens/maintenance/maintenance_pages.h"
#include "services/interfaces/i_maintenance_service.h"
#include "components/app_bars.h"
#include "components/media_viewer.h"

#include <QDir>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace home_test;

namespace {

// Stands in for the system's save dialog and answers without user input: a path in `folder` under
// the name the export offers, or nullopt when `cancel` is set, which is how a dismissed dialog
// looks to the caller. The first and last arguments are ignored.
struct ScriptedPdfSave : SaveFileDialog {
    QString folder;
    bool cancel = false;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString name, QStringList) override
    {
        if (cancel)
            co_return std::nullopt;
        co_return folder + "/" + name;
    }
};

// A HomeWorld with what the detail screen needs on top: a folder for exported files, the scripted
// save dialog and a navigator for the small-screen case. The dependencies it hands out point back
// into it (`&save`, `this`), so it has to outlive the screens; the tests declare it first, and a
// desktop screen held by unique_ptr is thus destroyed before it.
struct DetailWorld : HomeWorld {
    QTemporaryDir dir;
    ScriptedPdfSave save;
    PageNavigator navigator;
    QStringList openedIssues;

    DetailWorld()
    {
        // The asset root is set through a static call and so outlasts this object; the destructor
        // puts it back to an empty path so that the next test does not inherit it.
        // QORIN_SOURCE_DIR has to be set, otherwise the root becomes just "/client".
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        save.folder = dir.path();
    }
    ~DetailWorld() { DocumentAssets::setRoot(QString()); }

    // For queries that yield one value: it reads row 0, column 0. An SQL NULL is expected to come
    // out as an empty string, which compares equal to QString().
    QString text(const QByteArray& sql) { return b.server.sql(sql).text(0, 0); }
    MaintenanceDetailDeps deps()
    {
        // Built anew on each call with the user of that moment, so signIn has to come before
        // desktop() or page().
        MaintenanceDetailDeps d = maintenanceDetailDeps(b.registry);
        d.currentUser = auth->currentUser();
        d.exports.dialog = &save;
        // Replaces the real issue page: the id is recorded, and the stub carries the object name
        // by which a test recognises it on top of the navigator.
        d.issuePage = [this](const QString& id) {
            openedIssues.append(id);
            return stubPage(QStringLiteral("IssueDetailScreen"));
        };
        return d;
    }
    std::unique_ptr<MaintenanceDetailScreen> desktop(const QString& id)
    {
        // The route comes first, so that the current entry of the stack belongs to this detail
        // when the screen is built; the scroll position is later looked up under that entry's id.
        routes.navigateToMaintenanceDetail(id);
        auto screen = std::make_unique<MaintenanceDetailScreen>(
            id, deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::maintenance, &b.registry));
        screen->resize(1500, 1100);
        screen->show();
        return screen;
    }
    MaintenanceDetailScreen* page(const QString& id)
    {
        auto* screen = new MaintenanceDetailScreen(id, deps(), ScreenContext::page(&b.registry));
        // A stub list lies under the detail, as when a user comes from the history, so the detail
        // is not the navigator's bottom page.
        navigator.push(stubPage(QStringLiteral("list")));
        navigator.push(screen);
        navigator.resize(430, 1500);
        // The qualified call runs QWidget's own show(), whatever PageNavigator declares under that
        // name.
        navigator.QWidget::show();
        return screen;
    }
    // Without ORDER BY any paused row may come back. Tests take the id once and keep it, since the
    // same query no longer finds the row after its status changes.
    QString pausedId() { return text("SELECT id::text FROM public.maintenances WHERE status = 'paused' LIMIT 1"); }
};

// Polls the application's top-level widgets until a visible D with this object name turns up, and
// gives null when the wait runs out, so callers assert the result before using it. The visibility
// check keeps a dialog that was closed but not yet deleted from being taken for a newly opened one
// of the same name.
template <typename D>
D* openWidget(const char* name)
{
    D* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible() && d->objectName() == QLatin1String(name))
                found = d;
        return found != nullptr;
    });
    return found;
}

// No snack bar gives an empty string, so a missing message fails the comparison instead of
// dereferencing null.
QString snackText(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

void detailShot(QWidget* w, const QString& name)
{
    // Four rounds of settling plus 30 ms each give delayed layout and painting at least 120 ms
    // before the grab; no expectation depends on the picture.
    for (int i = 0; i < 4; ++i) {
        uitest::settle();
        QTest::qWait(30);
    }
    w->grab().save(shotPath(name));
}

// Collects one property of each descendant of that object name, at whatever depth. A widget
// without the property adds an empty string, so it still shows up in the compared list. `root`
// must not be null.
QStringList texts(QWidget* root, const char* name, const char* property)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>(QLatin1String(name)))
        out.append(w->property(property).toString());
    return out;
}

} // namespace

// A completed maintenance on the desktop: what its cards show, the header's
// PDF action writing the service form (or being cancelled), and its own entry
// keeping the scroll position.
TEST(MaintenanceDetail, DesktopSectionsAndThePdfServiceForm)
{
    DetailWorld w;
    w.signIn("manager");
    // The row needs at least one replaced part, or there would be nothing for the parts card to
    // show.
    const QString id = w.text("SELECT id::text FROM public.maintenances WHERE status = 'completed' AND "
                              "jsonb_array_length(replaced_parts) > 0 ORDER BY date DESC LIMIT 1");
    ASSERT_FALSE(id.isEmpty());
    auto screen = w.desktop(id);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    EXPECT_EQ(screen->rowValue("Bakım Özeti", "Durum"), QStringLiteral("Tamamlandı"));
    EXPECT_EQ(screen->rowValue("Bakım Özeti", "Kategori"), QStringLiteral("Periyodik Bakım"));
    // The expected name is read from the database, so the check holds for whichever row the query
    // above picked.
    EXPECT_EQ(screen->rowValue("Bakım Özeti", "Teknisyen"),
              w.text("SELECT p.name FROM public.profiles p JOIN public.maintenances m ON m.technician_id = p.id "
                     "WHERE m.id = '" + id.toUtf8() + "'"));
    EXPECT_FALSE(screen->findChild<QPushButton*>("manualCompleteButton"));
    EXPECT_FALSE(screen->rowValue("Asansör Bilgileri", "İl/İlçe").isEmpty());
    // The manager is reached over the maintenance's elevator and that elevator's building, not
    // from the maintenance row itself.
    EXPECT_EQ(screen->rowValue("Yönetici Bilgileri", "Ad Soyad"),
              w.text("SELECT c.name FROM public.profiles c JOIN public.buildings b ON b.manager_id = c.id "
                     "JOIN public.elevators e ON e.building_id = b.id JOIN public.maintenances m ON m.elevator_id = e.id "
                     "WHERE m.id = '" + id.toUtf8() + "'"));
    ASSERT_TRUE(screen->card("Kontrol Listesi (6)"));
    EXPECT_EQ(texts(screen->card("Kontrol Listesi (6)"), "mdChip", "text"), QStringList{"6 Uygun"});
    EXPECT_EQ(texts(screen->card("Değiştirilen Malzemeler"), "partRow", "name"), QStringList{"Kapı kilit kontağı"});
    EXPECT_EQ(texts(screen->card("Değiştirilen Malzemeler"), "partRow", "quantity"), QStringList{"1 ad."});
    ASSERT_TRUE(screen->card("Bakım Sonucu Tespit"));
    detailShot(screen.get(), "maintenance_detail_desktop.png");

    // the header's PDF action, registered after the first frame
    ASSERT_TRUE(waitUntil([&] { return w.routes.hasMaintenancePdfExport(); }));
    w.routes.executeMaintenancePdfExport();
    // Both conditions are needed: the exporting flag is also false before the export starts, and a
    // file in the folder does not yet mean that the export has finished. Rendering gets a longer
    // limit of 60000.
    ASSERT_TRUE(waitUntil([&] { return !screen->isExportingPdf() && !QDir(w.dir.path()).isEmpty(); }, 60000));
    const QStringList files = QDir(w.dir.path()).entryList({"*.pdf"});
    ASSERT_EQ(files.size(), 1);
    // The name carries the first eight characters of the id: 1a2b3c4d-... gives
    // "Bakim_Raporu_1a2b3c4d_", and what follows is left open.
    EXPECT_TRUE(files.first().startsWith("Bakim_Raporu_" + id.left(8) + "_"));
    EXPECT_TRUE(snackText(screen.get()).startsWith("PDF başarıyla kaydedildi:\n"));
    // From here on chooseSavePath answers nullopt; the second export is awaited directly, so its
    // message is there without polling.
    w.save.cancel = true;
    test::waitFor(screen->exportToPdf());
    EXPECT_EQ(snackText(screen.get()), QStringLiteral("PDF kaydetme işlemi iptal edildi"));

    // the scroll position goes into this detail's own entry; leaving removes the header action
    const QString entry = *w.routes.currentEntryId();
    screen->scrollArea()->verticalScrollBar()->setValue(120);
    // Read back because a scroll bar clamps to its range: if the content can scroll by only 80,
    // setting 120 leaves 80, and that is the value to be saved.
    const int kept = screen->scrollArea()->verticalScrollBar()->value();
    // The route moves on before the screen leaves, so by then the current entry is the history's.
    // leave() therefore has to write to the entry the detail was opened under; the last check
    // makes sure nothing landed in the new one.
    w.routes.navigateToMaintenanceHistory();
    screen->leave();
    EXPECT_FALSE(w.routes.hasMaintenancePdfExport());
    const QVariantMap saved = *w.routes.stack().stateOfEntry(entry);
    EXPECT_EQ(saved.value("maintenanceId").toString(), id);
    EXPECT_DOUBLE_EQ(saved.value("scrollOffset").toDouble(), kept);
    EXPECT_FALSE(w.routes.getCurrentNavigationState().value_or(QVariantMap()).contains("maintenanceId"));
}

// A paused maintenance: a manager completes it by hand after confirming the
// saved run data, which the backend then holds; the dialog counts the real
// checklist lines; "İptal" changes nothing.
TEST(MaintenanceDetail, ManagerCompletesAPausedMaintenanceByHand)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.pausedId();
    // Four keys, but two checklist lines: the names starting with "__" hold parts and notes, which
    // leaves "Fren" and "Kapı". With one photo and the note "x" this gives the dialog's "2 madde",
    // "1" and "Var". The paused state is cleared so that the lines can come from the current state
    // alone.
    w.b.server.sql("UPDATE public.maintenances SET current_checklist_state = $2::jsonb, paused_checklist_state = NULL, "
                   "current_photos = ARRAY['https://example.invalid/a.jpg'] WHERE id = $1::uuid",
                   {id.toUtf8(),
                    QByteArray(R"({"__replacedParts": [{"name": "Kontak", "quantity": 1}], "__currentNotes": "x",
                                   "Fren": {"isSuitable": true}, "Kapı": {"isUnsuitable": true, "isSolved": true,
                                   "solutionNotes": "Ayarlandı"}})")});
    auto screen = w.desktop(id);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    EXPECT_EQ(screen->rowValue("Bakım Özeti", "Durum"), QStringLiteral("Duraklatıldı"));
    auto* button = screen->findChild<QPushButton*>("manualCompleteButton");
    ASSERT_TRUE(button);
    // the paused run's lines are what the checklist shows
    ASSERT_TRUE(screen->card("Kontrol Listesi (2)"));
    detailShot(screen.get(), "maintenance_detail_desktop_paused.png");

    button->click();
    AppDialog* dialog = openWidget<AppDialog>("manualCompletionDialog");
    ASSERT_TRUE(dialog);
    QStringList lines;
    for (QLabel* l : dialog->findChildren<QLabel*>("completionLine"))
        lines.append(l->text());
    EXPECT_EQ(lines, (QStringList{"Kontrol Listesi: 2 madde", "Fotoğraf: 1", "Not: Var"}));
    detailShot(dialog, "maintenance_detail_manual_completion_dialog.png");
    dialog->action(QStringLiteral("İptal"))->click();
    uitest::settle();
    EXPECT_EQ(w.text("SELECT status FROM public.maintenances WHERE id = '" + id.toUtf8() + "'"), QStringLiteral("paused"));

    // The button is looked up again instead of reusing the pointer from before the dialog, which a
    // rebuild of the screen would leave dangling.
    screen->findChild<QPushButton*>("manualCompleteButton")->click();
    dialog = openWidget<AppDialog>("manualCompletionDialog");
    ASSERT_TRUE(dialog);
    dialog->action(QStringLiteral("Tamamla"))->click();
    // Completion and the reload after it run asynchronously. The null check stands first because
    // the screen may hold no maintenance while loading, and isSettled makes sure the rows read
    // below are the reloaded ones.
    ASSERT_TRUE(waitUntil([&] {
        return screen->maintenance() && screen->maintenance()->status == MaintenanceStatus::COMPLETED && screen->isSettled();
    }));
    EXPECT_EQ(w.text("SELECT status FROM public.maintenances WHERE id = '" + id.toUtf8() + "'"),
              QStringLiteral("completed"));
    // The same two lines that the dialog counted; the "__" entries must not become checklist
    // items.
    EXPECT_EQ(w.text("SELECT jsonb_array_length(checklist_json) FROM public.maintenances WHERE id = '" + id.toUtf8() + "'"),
              QStringLiteral("2"));
    // `->0->>'name'` is NULL when the array has no first element, so this expects that the saved
    // "Kontak" does not appear among the replaced parts.
    EXPECT_EQ(w.text("SELECT replaced_parts->0->>'name' FROM public.maintenances WHERE id = '" + id.toUtf8() + "'"),
              QString());
    EXPECT_EQ(screen->rowValue("Bakım Özeti", "Durum"), QStringLiteral("Tamamlandı"));
    EXPECT_FALSE(screen->findChild<QPushButton*>("manualCompleteButton"));
    screen->leave();
}

// A visit its technician's device left marked as running (a crash): the
// manager closes it by hand too, warned that it still looks running.
TEST(MaintenanceDetail, ManagerCompletesAVisitLeftRunningByHand)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.pausedId();
    // The id was fetched while the row was still paused; only the status is changed, so the rest
    // of the visit's data stays as it was.
    w.b.server.sql("UPDATE public.maintenances SET status = 'inProgress' WHERE id = $1::uuid", {id.toUtf8()});
    auto screen = w.desktop(id);
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }));
    EXPECT_EQ(screen->rowValue("Bakım Özeti", "Durum"), QStringLiteral("Devam Ediyor"));
    auto* button = screen->findChild<QPushButton*>("manualCompleteButton");
    ASSERT_TRUE(button);
    button->click();
    AppDialog* dialog = openWidget<AppDialog>("manualCompletionDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->findChild<QLabel*>("stillRunningNote"));
    detailShot(dialog, "maintenance_detail_manual_completion_running.png");
    dialog->action(QStringLiteral("Tamamla"))->click();
    ASSERT_TRUE(waitUntil([&] {
        return screen->maintenance() && screen->maintenance()->status == MaintenanceStatus::COMPLETED && screen->isSettled();
    }));
    // One string checks two things: the status, and that closing the visit by hand also gave it an
    // end time.
    EXPECT_EQ(w.text("SELECT status || '|' || (end_time IS NOT NULL)::text FROM public.maintenances WHERE id = '" +
                     id.toUtf8() + "'"),
              QStringLiteral("completed|true"));
    EXPECT_FALSE(screen->findChild<QPushButton*>("manualCompleteButton"));
    screen->leave();
}

// The backend decides: only a manager completes by hand, and only a paused
// or running maintenance; a technician sees no button.
TEST(MaintenanceDetail, ManualCompletionIsRefusedToTechniciansAndForMaintenancesNotPaused)
{
    DetailWorld w;
    const QString paused = w.pausedId();
    const QString completed = w.text("SELECT id::text FROM public.maintenances WHERE status = 'completed' LIMIT 1");
    const QString owner = w.text("SELECT p.phone FROM public.profiles p JOIN public.maintenances m ON "
                                 "m.technician_id = p.id WHERE m.id = '" + paused.toUtf8() + "'");
    // Finds which of the three demo technicians owns the paused maintenance by comparing phone
    // numbers. Signing in as the owner means that the refusal is about the role and not about
    // someone else's maintenance.
    int technicianIndex = 0;
    for (int i = 0; i < 3; ++i)
        if (w.account("technician", i).phone == owner)
            technicianIndex = i;
    // Each case breaks one condition: a technician on a maintenance whose status would allow it,
    // then a manager on one whose status does not.
    const struct {
        const char* role;
        int index;
        QString id;
        const char* message;
    } cases[] = {{"technician", technicianIndex, paused, "Sadece yöneticiler bakımı manuel tamamlayabilir"},
                 {"manager", 0, completed, "Sadece devam eden veya duraklatılmış bakımlar manuel tamamlanabilir"}};
    for (const auto& c : cases) {
        w.signIn(c.role, c.index);
        IMaintenanceService& service = w.b.registry.get<IMaintenanceService>();
        try {
            // A refusal arrives as an exception out of waitFor; getting past this line means the
            // backend accepted the call. ADD_FAILURE does not end the test, so the second case
            // still runs.
            test::waitFor(service.completeMaintenanceManually(c.id));
            ADD_FAILURE() << c.role << " completed by hand";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << e.what();
        }
        test::waitFor(w.auth->logout());
    }
    EXPECT_EQ(w.text("SELECT status FROM public.maintenances WHERE id = '" + paused.toUtf8() + "'"), QStringLiteral("paused"));

    // The loop ended logged out, and page() takes the signed-in user when it builds the
    // dependencies.
    w.signIn("technician", technicianIndex);
    MaintenanceDetailScreen* page = w.page(paused);
    ASSERT_TRUE(waitUntil([&] { return page->isSettled(); }));
    EXPECT_EQ(page->rowValue("Bakım Özeti", "Durum"), QStringLiteral("Duraklatıldı"));
    EXPECT_FALSE(page->findChild<QPushButton*>("manualCompleteButton"));
    // no PDF entry for a maintenance that is not completed
    EXPECT_TRUE(page->menuItems().isEmpty());
    // Called directly although the menu offers no entry, which shows that the export checks the
    // status itself and does not rely on the hidden menu item.
    test::waitFor(page->exportToPdf());
    EXPECT_EQ(snackText(page), QStringLiteral("Sadece tamamlanmış bakımlar için PDF oluşturulabilir"));
}

// The small-screen page: the title, the linked issue opening its detail, the
// media records over the legacy photos, and the checklist's details dialog.
TEST(MaintenanceDetail, SmallScreenLinkedIssuesMediaAndChecklistDetails)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.text("SELECT maintenance_id::text FROM public.issue_maintenance_links LIMIT 1");
    ASSERT_FALSE(id.isEmpty());
    // Both checklist columns get the same three lines. The second one is unsuitable and solved, so
    // it counts under two chips: three lines give four chips of 1 each. The old photo is there to
    // show that it stays hidden once media records exist.
    w.b.server.sql("UPDATE public.maintenances SET checklist_json = $2::jsonb, checklist = $2::jsonb, "
                   "photos = ARRAY['https://example.invalid/old.jpg'] WHERE id = $1::uuid",
                   {id.toUtf8(), QByteArray(R"([{"title": "KABİN ve AĞIRLIK TAMPON ARASI MESAFE", "is_suitable": true},
                       {"title": "KAT KAPILARI/FİŞ PRİZ/KİLİT", "is_unsuitable": true, "is_solved": true, "solution_notes": "Kontak değişti"},
                       {"title": "ALARM-DİAFON-ACİL AYDINLATMA", "is_not_applicable": true}])")});
    // Two photos and a video make the three tiles expected below; the legacy photo would have made
    // a fourth.
    for (const char* kind : {"photo", "photo", "video"})
        w.b.server.sql("INSERT INTO public.maintenance_photos (maintenance_id, photo_url, media_type, file_size) "
                       "VALUES ($1::uuid, 'https://example.invalid/m.jpg', $2, 2048)",
                       {id.toUtf8(), QByteArray(kind)});
    MaintenanceDetailScreen* page = w.page(id);
    ASSERT_TRUE(waitUntil([&] { return page->isSettled(); }));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Bakım Detayı (#") + id.left(8) + ")");
    ASSERT_TRUE(page->card("İlişkili Arızalar (1)"));
    EXPECT_EQ(page->rowValue("Bakım Özeti", "Durum"), QStringLiteral("Tamamlandı"));
    // the small-screen chips appear once a line is more than suitable
    EXPECT_EQ(texts(page->card("Kontrol Listesi (3)"), "mdChip", "text"),
              (QStringList{"1 Uygun", "1 Uygun Değil", "1 Çözüldü", "1 Mevcut Değil"}));
    DetailCard* media = page->card("Medya Dosyaları");
    ASSERT_TRUE(media);
    EXPECT_FALSE(page->card("Fotoğraflar (Eski Sistem)"));
    ASSERT_TRUE(media->findChild<MediaViewerWidget*>());
    EXPECT_EQ(media->findChild<MediaViewerWidget*>()->tiles().size(), 3);
    // value(0) gives an empty pair when the menu has no items, so the check fails without reading
    // out of range.
    EXPECT_EQ(page->menuItems().value(0).second, QStringLiteral("PDF Olarak İndir"));
    detailShot(&w.navigator, "maintenance_detail_small.png");

    // the two narrow columns show each name whole, on a second line where it needs one
    for (QWidget* tile : page->findChildren<QWidget*>("checklistTile")) {
        const QString name = tile->property("title").toString();
        // The label is found by its text, so an elided or altered name leaves this null and the
        // assertion names the tile.
        QLabel* title = nullptr;
        for (QLabel* l : tile->findChildren<QLabel*>())
            if (l->text() == name)
                title = l;
        ASSERT_TRUE(title) << name.toStdString();
        EXPECT_TRUE(title->wordWrap()) << name.toStdString();
        // heightForWidth is the height the wrapped text needs at the label's present width: a name
        // needing 40 pixels in a label 20 high would lose its second line and fail here.
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << name.toStdString();
        // no piece between the places a line may break is wider than the label
        for (const QString& word : name.split(QRegularExpression("[ /-]"), Qt::SkipEmptyParts))
            EXPECT_LE(title->fontMetrics().horizontalAdvance(word), title->width()) << word.toStdString();
    }

    for (QWidget* tile : page->findChildren<QWidget*>("checklistTile"))
        if (tile->property("title").toString() == "KAT KAPILARI/FİŞ PRİZ/KİLİT") {
            ASSERT_TRUE(tile->property("opens").toBool());
            // The signal is emitted directly, without a mouse event, so the tile need not be
            // scrolled into view. This is the line with a solution note, which the dialog has to
            // show.
            emit static_cast<ClickableFrame*>(tile)->clicked();
        }
    AppDialog* details = openWidget<AppDialog>("checklistItemDialog");
    ASSERT_TRUE(details);
    QStringList labels;
    for (QLabel* l : details->findChildren<QLabel*>())
        labels.append(l->text());
    EXPECT_TRUE(labels.contains("Uygun Değil (Çözüldü)"));
    EXPECT_TRUE(labels.contains("Çözüm Açıklaması:"));
    EXPECT_TRUE(labels.contains("Kontak değişti"));
    // The details are closed before going on to the issue row, so the dialog is not left open over
    // the page.
    details->action(QStringLiteral("Kapat"))->click();

    QWidget* row = page->findChild<QWidget*>("issueRow");
    ASSERT_TRUE(row);
    emit static_cast<ClickableFrame*>(row)->clicked();
    // Checked without waiting: the click has to request the page synchronously, and exactly once.
    ASSERT_EQ(w.openedIssues.size(), 1);
    EXPECT_EQ(w.openedIssues.first(), row->property("issueId").toString());
    EXPECT_EQ(w.navigator.top()->objectName(), QStringLiteral("IssueDetailScreen"));
}
