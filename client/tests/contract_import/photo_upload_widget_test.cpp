// The contract photo component: picking within the limit of 10, moving by a
// drop on another tile, removing, clearing after the question, and what it
// shows at the limit. The owner's list is the only list: the component
// reports new lists and shows what it is given back.
#include "home/home_world.h"

#include "layouts/snack_bar.h"
#include "platform/core/media_picker.h"
#include "support/test_photos.h"
#include "widgets/contract_photo_upload_widget.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

using namespace home_test;

namespace {

// Replaces the device's picker: chooseImages hands out the list the test put in next, or throws
// when fail is set, and the single-choice calls answer with nothing. PickerScope installs it for
// the widget to find, and PhotoOwner takes what the widget reports, so a test sets next, runs the
// pick and reads the owner's list.
struct ListPicker : MediaPicker {
    QList<PickedMedia> next;
    bool fail = false;
    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PickedMedia>> chooseImage(bool) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PickedMedia>> chooseVideo(bool, int) override { co_return std::nullopt; }
    QCoro::Task<QList<PickedMedia>> chooseImages() override
    {
        // Thrown inside a coroutine, the exception surfaces where the widget awaits the task, not
        // at the call.
        if (fail)
            throw AppException("kamera yok");
        co_return next;
    }
};

// The owner: stores what the component reports and gives it back.
struct PhotoOwner {
    QStringList photos;
    int reports = 0;
    std::unique_ptr<ContractPhotoUploadWidget> widget;
    explicit PhotoOwner(QStringList start = {}) : photos(std::move(start))
    {
        // The callback holds this and goes through widget, which is set only once the constructor
        // has returned. So the owner must stay where it was built, and it relies on the widget
        // making no report while it is being constructed.
        widget = std::make_unique<ContractPhotoUploadWidget>(photos, [this](const QStringList& list) {
            photos = list;
            ++reports;
            // Closes the circle: the widget shows a new list only after it is handed back.
            // setPhotos must not report in turn, or the two would call each other without end.
            widget->setPhotos(list);
        });
        widget->resize(600, 500);
        // isVisible() is false for a widget whose window was never shown, so the visibility checks
        // depend on this.
        widget->show();
    }
};

// Real photos, as a picker hands them over.
QStringList names(const QString& prefix, int count)
{
    // One directory for the whole process, so the same prefix and number always give the same
    // path. That lets a test compare the owner's list with a later call: names("held", 2) is
    // held1.jpg and held2.jpg each time.
    static QTemporaryDir dir;
    QStringList list;
    for (int i = 1; i <= count; ++i) {
        const QString path = dir.filePath(QStringLiteral("%1%2.jpg").arg(prefix).arg(i));
        if (!QFile::exists(path))
            test::writePhoto(path);
        list.append(path);
    }
    return list;
}

QList<PickedMedia> picked(const QStringList& paths)
{
    QList<PickedMedia> out;
    for (const QString& p : paths)
        out.append(PickedMedia{p, false});
    return out;
}

// Taking the picker out in the destructor leaves no pointer to a dead object behind, even when an
// ASSERT ends the test early.
struct PickerScope {
    ListPicker picker;
    PickerScope() { MediaPicker::setShared(&picker); }
    ~PickerScope() { MediaPicker::setShared(nullptr); }
};

} // namespace

TEST(ContractPhotoUpload, PickingAddsUpToTenAndSaysHowManyWhenThereIsNoRoom)
{
    AppTheme::install(*qApp, QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client/assets/fonts");
    PickerScope scope;
    struct Case {
        int held;
        int picking;
        int expected;
        QString snack;
    };
    // In the second case 8 are held and 5 picked: there is room for 2, so the first two are taken,
    // the list ends at 10 and the message names the 2 that were added.
    const QList<Case> cases{
        {0, 3, 3, {}},
        {8, 5, 10, "Maksimum 10 fotoğraf ekleyebilirsiniz. 2 fotoğraf eklendi."},
        {0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // A new owner for each case, so a message shown in one cannot be read in the next.
        PhotoOwner owner(names("held", c.held));
        scope.picker.next = picked(names("new", c.picking));
        test::waitFor(owner.widget->pickMultiplePhotos());
        EXPECT_EQ(owner.photos.size(), c.expected) << c.held << "+" << c.picking;
        EXPECT_EQ(owner.reports, c.picking == 0 ? 0 : 1) << "an empty pick changes nothing";
        // With 8 held, index 8 must be new1.jpg, the first picked file. An empty pick has no such
        // entry to compare.
        if (c.picking > 0) {
            EXPECT_EQ(owner.photos.mid(c.held, 1), names("new", 1)) << "picked files follow the held ones";
        }
        // No bar at all reads as an empty string, which matches the cases that expect no message.
        SnackBar* bar = SnackBar::currentIn(owner.widget.get());
        EXPECT_EQ(bar ? bar->message() : QString(), c.snack);
    }

    // one file among the chosen that is no photo: none is taken, and the file is named
    {
        QTemporaryDir dir;
        PhotoOwner owner(names("held", 2));
        QStringList chosen = names("new", 2);
        // The broken file sits between two good ones, so taking photos one by one until the first
        // bad one would show up as a report.
        chosen.insert(1, test::writeBrokenPhoto(dir.filePath("sozlesme.jpg"), test::BrokenPhoto::pdfNamedJpeg));
        scope.picker.next = picked(chosen);
        test::waitFor(owner.widget->pickMultiplePhotos());
        EXPECT_EQ(owner.reports, 0);
        EXPECT_EQ(owner.photos, names("held", 2));
        SnackBar* bar = SnackBar::currentIn(owner.widget.get());
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->message(), "Fotoğraflar seçilirken hata oluştu: sozlesme.jpg: Seçilen dosya bir fotoğraf değil.");
    }

    // a failing picker changes nothing and says why
    PhotoOwner owner(names("held", 2));
    // Set last, because the scope is shared by the whole test and the flag is not reset.
    scope.picker.fail = true;
    test::waitFor(owner.widget->pickMultiplePhotos());
    EXPECT_EQ(owner.reports, 0);
    SnackBar* bar = SnackBar::currentIn(owner.widget.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), "Fotoğraflar seçilirken hata oluştu: kamera yok");
}

TEST(ContractPhotoUpload, MovingRemovingAndClearingReportWholeNewLists)
{
    PhotoOwner owner({"A", "B", "C", "D"});
    struct Move {
        int from;
        int to;
        QStringList expected;
    };
    // The target is the index after the move. For 0 to 2, taking A out leaves B, C, D, and putting
    // it in at 2 gives B, C, A, D.
    const QList<Move> moves{{0, 2, {"B", "C", "A", "D"}}, {3, 1, {"A", "D", "B", "C"}}, {3, 0, {"D", "A", "B", "C"}}};
    for (const Move& m : moves) {
        // Each move starts from the same list, so both the owner and the widget are reset;
        // assigning directly adds no report.
        owner.photos = {"A", "B", "C", "D"};
        owner.widget->setPhotos(owner.photos);
        owner.widget->wrap()->dropDragged(m.from, m.to);
        EXPECT_EQ(owner.photos, m.expected) << m.from << "->" << m.to;
    }
    const int before = owner.reports;
    owner.widget->wrap()->dropDragged(1, 1);
    owner.widget->wrap()->dropDragged(1, -1);
    owner.widget->reorderPhotos(0, 9);
    owner.widget->removePhoto(7);
    EXPECT_EQ(owner.reports, before) << "drops on itself, outside the tiles and out-of-range indices change nothing";

    // The last move left D, A, B, C, so removing index 0 takes D away.
    owner.widget->removePhoto(0);
    EXPECT_EQ(owner.photos, (QStringList{"A", "B", "C"}));

    // clearing asks first
    auto clear = owner.widget->clearAllPhotos();
    // The task has started and waits at its dialog, so the answer has to be given before waitFor;
    // waiting first would leave nobody to press the button.
    answer(openDialog(), "İptal");
    test::waitFor(std::move(clear));
    EXPECT_EQ(owner.photos.size(), 3);
    auto confirmed = owner.widget->clearAllPhotos();
    answer(openDialog(), "Temizle");
    test::waitFor(std::move(confirmed));
    EXPECT_TRUE(owner.photos.isEmpty());
    EXPECT_TRUE(owner.widget->emptyState()->isVisible());
    EXPECT_FALSE(owner.widget->tileArea()->isVisible());
}

TEST(ContractPhotoUpload, AtTheLimitTheAddControlsGoAndTheTilesStopGrowing)
{
    AppTheme::install(*qApp, QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client/assets/fonts");
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        QImage image(300, 400, QImage::Format_RGB32);
        // Hues run from 0 to 324 in steps of 36, inside the range fromHsv accepts, so each page
        // gets its own colour.
        image.fill(QColor::fromHsv(i * 36, 120, 230));
        files.append(dir.filePath(QStringLiteral("page%1.jpg").arg(i)));
        image.save(files.last(), "JPG");
    }
    // The limit counts entries and not loadable pictures, so this one still belongs to the 10 of
    // 10.
    files[3] = dir.filePath("broken.jpg"); // no such file: a broken-image tile
    QWidget window;
    window.resize(420, 700);
    // The window owns the widget and deletes it, hence the plain pointer. The report callback is
    // empty because this test only sets lists from outside.
    auto* widget = new ContractPhotoUploadWidget(files, {}, 10, &window);
    widget->setGeometry(10, 10, 400, 680);
    window.show();
    // Lets the pending layout work run before sizes and visibility are read.
    QApplication::processEvents();
    EXPECT_EQ(widget->counterLabel()->text(), "Fotoğraflar (10/10)");
    EXPECT_FALSE(widget->headerAddButton()->isVisible());
    EXPECT_FALSE(widget->addTile()->isVisible());
    // The tile area may take 40 percent of the window's 700, which is 280; the extra 1 allows for
    // rounding.
    EXPECT_LE(widget->tileArea()->height(), int(700 * 0.4) + 1);
    // One child per photo, the one that cannot be loaded included.
    EXPECT_EQ(widget->wrap()->children().size(), 10);
    window.grab().save(shotPath("contract_photo_upload_full.png"));

    // Going back below the limit must bring both add controls back, so their visibility has to
    // follow each new list.
    widget->setPhotos(files.mid(0, 2));
    QApplication::processEvents();
    EXPECT_EQ(widget->counterLabel()->text(), "Fotoğraflar (2/10)");
    EXPECT_TRUE(widget->headerAddButton()->isVisible());
    EXPECT_TRUE(widget->addTile()->isVisible());
    window.grab().save(shotPath("contract_photo_upload_two.png"));
    widget->setPhotos({});
    QApplication::processEvents();
    window.grab().save(shotPath("contract_photo_upload_empty.png"));
}
