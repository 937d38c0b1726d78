// The work pages' media piece on the local backend: what a pick and a removal
// tell the page, in which order the page is made busy, idle and redrawn under
// each of its parameters, and which store a removal deletes from.
#include "infra/infra_fixture.h"
#include "support/test_photos.h"

#include "components/detail_card.h"
#include "layouts/snack_bar.h"
#include "components/work_media.h"
#include "services/edge_function_service.h"
#include "services/media_upload_service.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QUrl>

using namespace infra_test;

namespace {

// The source the user chooses: none is a closed choice.
class ChoosingPicker : public ScriptedPicker {
public:
    // Empty until a test sets it, which by itself means a closed choice. Each call returns a copy,
    // so one setting answers repeated picks.
    std::optional<MediaSource> source;
    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override { co_return source; }
};

// Everything one case needs, made anew for each so that calls, rows and events do not carry over.
// The order of the members matters: they are built from top to bottom and destroyed in reverse,
// and the later ones refer to the earlier ones, as the service does to the functions and the
// picker. Moving one up could hand out a reference to something not yet built.
struct WorkMediaWorld {
    TestBackend server;
    SignedIn program{server};
    EdgeFunctionService functions{program.client};
    ChoosingPicker picker;
    MediaUploadService service{functions, &picker};
    Folders folders;
    TestUser manager = program.as("manager");
    QString maintenanceId;
    QWidget page;
    // The page's own list: picks and removals get its address and change it in place.
    QList<MaintenanceMedia> media;
    // "busy", "idle" and "redraw", each with the message shown at that moment
    QStringList events;

    // One statement inserts a building, an elevator in it and a maintenance of that elevator, each
    // taking its parent's new id. The last id comes back as text and is the owner of the media in
    // the tests.
    WorkMediaWorld()
    {
        maintenanceId = QString::fromUtf8(
            server
                .sql("WITH b AS (INSERT INTO public.buildings (name) VALUES ('Lale') RETURNING id), "
                     "e AS (INSERT INTO public.elevators (building_id) SELECT id FROM b RETURNING id) "
                     "INSERT INTO public.maintenances (elevator_id) SELECT id FROM e RETURNING id::text")
                .scalar());
        page.resize(430, 800);
        page.show();
    }
    // Gives an empty string when no bar is up. The cast is there because this method is const
    // while the lookup takes a plain widget pointer.
    QString shown() const
    {
        const SnackBar* bar = SnackBar::currentIn(const_cast<QWidget*>(&page));
        return bar ? bar->message() : QString();
    }
    // Storing the message beside the step shows which came first: "busy|" means no bar was up yet,
    // while "idle|Fotoğraf silindi" means the message was already there when the page became idle.
    void note(const QString& what) { events.append(what + QLatin1Char('|') + shown()); }
    // The hooks capture this world by pointer, so it must outlive the operation; the tests see to
    // that by waiting for the task within the world's scope.
    std::function<void(bool)> busyHook()
    {
        return [this](bool on) { note(on ? QStringLiteral("busy") : QStringLiteral("idle")); };
    }
    std::function<void()> redrawHook()
    {
        return [this] { note(QStringLiteral("redraw")); };
    }
    WorkMedia::Pick pick(WorkMedia::Redraw redraws, int limit = 10)
    {
        return {.service = &service,
                .media = &media,
                .description = QStringLiteral("Maintenance media"),
                .ownerId = maintenanceId,
                .uploaderId = manager.id,
                .limit = limit,
                .setBusy = busyHook(),
                .redraw = redrawHook(),
                .redraws = redraws};
    }
    // Counts the calls that reached the server, so 0 shows that nothing was sent, which an
    // unchanged list alone would not prove.
    int uploads() const { return int(server.functionCalls("media-operations", "uploadMaintenanceMedia").size()); }
    // A photo of the maintenance, stored in the backend.
    MaintenanceMedia stored()
    {
        // The photo goes through a real pick instead of a bare insert, so its record has the id
        // and address a later removal works with. No busy hook is passed and the redraw does
        // nothing, which keeps the event list empty for the test that follows.
        picker.source = MediaSource::galleryPhoto;
        picker.files.push_back(PickedMedia{test::writePhoto(folders.temporary + "/kapi.png"), true});
        test::waitFor(WorkMedia::pick(&page, {.service = &service,
                                              .media = &media,
                                              .description = QStringLiteral("Maintenance media"),
                                              .ownerId = maintenanceId,
                                              .uploaderId = manager.id,
                                              .redraw = [] {}}));
        // The success message of this pick must go, or the first event of the removal would read
        // "busy|" followed by the old text.
        if (SnackBar* bar = SnackBar::currentIn(&page))
            bar->dismiss();
        // An empty record stands for a failed pick; the caller notices by checking the size of the
        // list.
        return media.isEmpty() ? MaintenanceMedia{} : media.last();
    }
};

} // namespace

// With onChange the redraw falls between busy and idle, and is left out when the list did not
// change. With atEnd it follows idle whether or not a file was added. A closed choice or a full
// list ends the pick before the page is made busy, so no event is recorded at all.
TEST(WorkMediaKit, APickTellsThePageWhatCameOfItInTheOrderItsRedrawAsks)
{
    using R = WorkMedia::Redraw;
    // "missing" hands over a path where no file was written, while "none" leaves the picker's
    // queue empty: the first ends in an error message, the second in silence.
    enum class File { photo, missing, none };
    const QString added = QStringLiteral("Fotoğraf başarıyla eklendi");
    // the page says what failed and why
    const QString failed = QStringLiteral("Medya eklenirken hata oluştu: Seçilen dosya bulunamadı.");
    const struct Case {
        const char* name;
        R redraws;
        std::optional<MediaSource> source;
        File file;
        int before;
        int limit;
        int after;
        int uploads;
        QStringList events;
        QString message;
    } cases[] = {
        {"a photo, redrawn as it is added", R::onChange, MediaSource::galleryPhoto, File::photo, 0, 10, 1, 1,
         {"busy|", "redraw|", "idle|" + added}, added},
        {"a photo, redrawn at the end", R::atEnd, MediaSource::cameraPhoto, File::photo, 0, 10, 1, 1,
         {"busy|", "idle|" + added, "redraw|" + added}, added},
        {"a file that cannot be read, redrawn on change: no redraw", R::onChange, MediaSource::galleryPhoto, File::missing,
         0, 10, 0, 0, {"busy|", "idle|" + failed}, failed},
        {"a file that cannot be read, redrawn at the end", R::atEnd, MediaSource::galleryPhoto, File::missing, 0, 10, 0, 0,
         {"busy|", "idle|" + failed, "redraw|" + failed}, failed},
        {"nothing picked, redrawn at the end", R::atEnd, MediaSource::galleryPhoto, File::none, 0, 10, 0, 0,
         {"busy|", "idle|", "redraw|"}, QString()},
        {"the choice closed: the page is left as it was", R::atEnd, std::nullopt, File::photo, 0, 10, 0, 0, {}, QString()},
        {"at a limit of its own nothing is asked", R::atEnd, MediaSource::galleryPhoto, File::photo, 2, 2, 2, 0, {},
         QStringLiteral("En fazla 2 medya ekleyebilirsiniz")},
        {"one under the limit still adds", R::onChange, MediaSource::galleryPhoto, File::photo, 1, 2, 2, 1,
         {"busy|", "redraw|", "idle|" + added}, added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkMediaWorld w;
        // These entries exist in the list alone, not in the backend, which is enough because the
        // limit goes by the list: with a limit of 2, one entry leaves room for a photo and two do
        // not.
        for (int i = 0; i < c.before; ++i)
            w.media.append(MaintenanceMedia{.entityId = w.maintenanceId, .photoUrl = QStringLiteral("eski.png")});
        w.picker.source = c.source;
        if (c.file == File::photo)
            w.picker.files.push_back(PickedMedia{test::writePhoto(w.folders.temporary + "/kapi.png"), true});
        else if (c.file == File::missing)
            w.picker.files.push_back(PickedMedia{w.folders.temporary + "/yok.png", false});
        test::waitFor(WorkMedia::pick(&w.page, w.pick(c.redraws, c.limit)));
        // The whole list is compared, so an extra call, a lost one or a changed order fails alike.
        EXPECT_EQ(w.events, c.events);
        EXPECT_EQ(w.shown(), c.message);
        EXPECT_EQ(w.media.size(), c.after);
        EXPECT_EQ(w.uploads(), c.uploads);
        // A new photo goes to the end of the list, so the last entry must carry the maintenance's
        // id.
        if (c.after > c.before) {
            EXPECT_EQ(w.media.last().entityId, w.maintenanceId);
        }
    }
}

// An unset or false forIssue deletes from the maintenance photos. True turns to the issues' store,
// which does not hold this photo, so the removal is refused and both the list entry and the row
// must stay.
TEST(WorkMediaKit, ARemovalDeletesFromTheStoreItNamesAndTellsThePageInItsOwnWords)
{
    using R = WorkMedia::Redraw;
    // Makes the message from the word for the kind of media: "Fotoğraf" becomes "Fotoğraf
    // silinemedi".
    const auto refused = [](const QString& kind) { return kind + QStringLiteral(" silinemedi"); };
    const struct Case {
        const char* name;
        R redraws;
        std::optional<bool> forIssue;
        SnackKind removedKind;
        bool removed;
        QStringList events;
        QString message;
        SnackKind kind;
        bool issuePage = false; // the resolution's words and log lines
        QStringList logged = {};
    } cases[] = {
        {"the record's own store, redrawn as it goes", R::onChange, std::nullopt, SnackKind::success, true,
         {"busy|", "redraw|", "idle|Fotoğraf silindi"}, "Fotoğraf silindi", SnackKind::success},
        {"the record's own store named, redrawn at the end", R::atEnd, false, SnackKind::warning, true,
         {"busy|", "idle|Fotoğraf silindi", "redraw|Fotoğraf silindi"}, "Fotoğraf silindi", SnackKind::warning},
        {"the issues' store keeps no maintenance photo: refused, no redraw", R::onChange, true, SnackKind::success, false,
         {"busy|", "idle|Fotoğraf silinemedi"}, "Fotoğraf silinemedi", SnackKind::error},
        {"refused, redrawn at the end all the same", R::atEnd, true, SnackKind::warning, false,
         {"busy|", "idle|Fotoğraf silinemedi", "redraw|Fotoğraf silinemedi"}, "Fotoğraf silinemedi", SnackKind::error},
        {"the resolution's removal logs the file", R::atEnd, false, SnackKind::warning, true,
         {"busy|", "idle|Fotoğraf silindi", "redraw|Fotoğraf silindi"}, "Fotoğraf silindi", SnackKind::warning, true,
         {"[INFO] Successfully removed media: %file"}},
        {"the resolution's refusal is logged in its words", R::atEnd, true, SnackKind::warning, false,
         {"busy|", "idle|Medya silinemedi: Silme işlemi başarısız oldu", "redraw|Medya silinemedi: Silme işlemi başarısız oldu"},
         "Medya silinemedi: Silme işlemi başarısız oldu", SnackKind::error, true,
         {"[ERROR] Failed to remove media", "Silme işlemi başarısız oldu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkMediaWorld w;
        // A copy, so the photo can still be named after its entry has left the list.
        const MaintenanceMedia photo = w.stored();
        ASSERT_EQ(w.media.size(), 1);
        // A second entry shows that a removal takes out the chosen item alone: the list goes from
        // 2 to 1, or stays at 2 when refused.
        w.media.append(MaintenanceMedia{.entityId = w.maintenanceId, .photoUrl = QStringLiteral("diger.png")});
        QStringList logged;
        // Set after stored(), so the lines logged by the upload are not counted. The sink writes
        // to a local list by reference and must therefore be taken off before this round of the
        // loop ends.
        Logger::setSink([&logged](const QString& line) { logged.append(line); });
        // The failure prefix is passed in each case but shows up only where prefixesRefusal is
        // set: the resolution's cases read "Medya silinemedi: Silme işlemi başarısız oldu", the
        // others the bare refusal. The same flag of the case switches on the log lines.
        test::waitFor(WorkMedia::remove(
            &w.page, {.service = &w.service,
                      .media = &w.media,
                      .item = photo,
                      .forIssue = c.forIssue,
                      .setBusy = w.busyHook(),
                      .redraw = w.redrawHook(),
                      .redraws = c.redraws,
                      .removedKind = c.removedKind,
                      .refused = c.issuePage ? std::function([](const QString&) { return QStringLiteral("Silme işlemi başarısız oldu"); })
                                             : std::function<QString(const QString&)>(refused),
                      .failedPrefix = QStringLiteral("Medya silinemedi: "),
                      .prefixesRefusal = c.issuePage,
                      .logsRemoval = c.issuePage,
                      .failureLog = c.issuePage ? QStringLiteral("Failed to remove media") : QString()}));
        Logger::setSink({});
        QStringList expected = c.logged;
        // The stored file's name is known only once the upload has run, so the expected line
        // carries a mark that is filled in here.
        expected.replaceInStrings(QStringLiteral("%file"), QUrl(photo.photoUrl).fileName());
        EXPECT_EQ(logged, expected);
        EXPECT_EQ(w.events, c.events);
        EXPECT_EQ(w.shown(), c.message);
        // Asserted first because the next line dereferences the bar.
        ASSERT_TRUE(SnackBar::currentIn(&w.page));
        // A refusal is shown as an error whatever removedKind asks for; that setting applies to a
        // successful removal.
        EXPECT_EQ(SnackBar::currentIn(&w.page)->kind(), c.kind);
        EXPECT_EQ(w.media.contains(photo), !c.removed);
        EXPECT_EQ(w.media.size(), c.removed ? 1 : 2);
        // Asks the database itself, so that a photo dropped from the list but left in the store,
        // or the reverse, is caught.
        const QByteArray left =
            w.server.sql("SELECT count(*)::text FROM public.maintenance_photos WHERE id = $1::uuid", {photo.id.toUtf8()}).scalar();
        EXPECT_EQ(left, c.removed ? "0" : "1");
    }
}

// Needs no backend, as the card is built from a list alone. The add button is there while the
// count is below the limit, so 2 of 3 has it and 3 of 3 does not; the notice needs both an empty
// list and the page's wish for it.
TEST(WorkMediaKit, TheCardOffersAddingUnderItsLimitAndAnEmptyNoticeWhereThePageWantsOne)
{
    const struct Case {
        const char* name;
        int count;
        int limit;
        bool emptyNotice;
        QString title;
        bool addButton;
        bool notice;
    } cases[] = {
        {"empty, with the notice", 0, 10, true, "Medya (0/10)", true, true},
        {"empty, without the notice", 0, 10, false, "Medya (0/10)", true, false},
        {"one under the limit", 2, 3, true, "Medya (2/3)", true, false},
        {"at the limit", 3, 3, true, "Medya (3/3)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<MaintenanceMedia> media;
        for (int i = 0; i < c.count; ++i)
            media.append(MaintenanceMedia{.photoUrl = QStringLiteral("yok.png")});
        // The card has no parent here, so the test owns it. The two callbacks do nothing, as no
        // button is pressed.
        std::unique_ptr<DetailCard> card(WorkMedia::card(
            media, {.names = QStringLiteral("run"), .addText = QStringLiteral("Ekle"), .limit = c.limit, .emptyNotice = c.emptyNotice},
            []() -> QCoro::Task<void> { co_return; }, [](const MaintenanceMedia&) {}));
        EXPECT_EQ(card->title(), c.title);
        // The given name is the prefix of the card's parts: "run" leads to "runMedia",
        // "runAddMedia" and "runMediaEmpty", by which the checks find them.
        EXPECT_EQ(card->property("section").toString(), QStringLiteral("runMedia"));
        auto* add = card->findChild<QPushButton*>(QStringLiteral("runAddMedia"));
        EXPECT_EQ(add != nullptr, c.addButton);
        if (add) {
            EXPECT_EQ(add->text(), QStringLiteral("Ekle"));
        }
        EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("runMediaEmpty")) != nullptr, c.notice);
    }
}
