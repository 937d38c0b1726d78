// The one check every photo picker makes before a file is taken: the file is
// decoded, and what cannot be shown is refused with the reason the user reads.
#include "platform/core/media_picker.h"
#include "support/one_file_picker.h"
#include "support/test_photos.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using test::BrokenPhoto;

namespace {

// The tests compare these texts whole, so a change of wording in the check has to be made here
// too.
const QString kNoPhoto = QStringLiteral("Seçilen dosya bir fotoğraf değil.");
const QString kBroken = QStringLiteral("Seçilen fotoğraf bozuk, açılamıyor.");
const QString kEmpty = QStringLiteral("Seçilen dosya boş.");

} // namespace

TEST(PhotoCheck, APhotoMustDecodeWhole)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QString path;
        QString problem; // empty: taken
    } cases[] = {
        {"a JPEG", test::writePhoto(dir.filePath("kapi.jpg")), {}},
        {"a PNG", test::writePhoto(dir.filePath("kapi.png")), {}},
        {"a PNG named as a JPEG", [&] {
             // The file is written under its .png name and then renamed, so its suffix no longer
             // matches its content. The lambda runs while the table is built, so the row already
             // holds the final path. If the rename failed, the row would fail as a missing file.
             const QString png = test::writePhoto(dir.filePath("gercek.png"));
             QFile::rename(png, dir.filePath("gercek.jpg"));
             return dir.filePath("gercek.jpg");
         }(), {}},
        {"a large camera photo", test::writePhoto(dir.filePath("buyuk.jpg"), 3'000'000, QSize(4000, 3000)), {}},
        {"a PDF renamed .jpg", test::writeBrokenPhoto(dir.filePath("belge.jpg"), BrokenPhoto::pdfNamedJpeg), kNoPhoto},
        {"a JPEG cut short", test::writeBrokenPhoto(dir.filePath("yarim.jpg"), BrokenPhoto::cutJpeg), kBroken},
        {"a JPEG with scrambled picture data", test::writeBrokenPhoto(dir.filePath("karisik.jpg"), BrokenPhoto::garbledJpeg),
         kBroken},
        {"an empty file", test::writeBrokenPhoto(dir.filePath("bos.jpg"), BrokenPhoto::empty), kEmpty},
        {"a file that is not there", dir.filePath("yok.jpg"), QStringLiteral("Seçilen dosya bulunamadı.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        // A photo that is taken yields no value, which becomes an empty string and matches the {}
        // in its row.
        EXPECT_EQ(photoProblem(c.path).value_or(QString()), c.problem);
    }
}

// The pickers hand nothing over that the check refuses; the refusal names
// the file among several, and a picker's own copy of it is not left behind.
TEST(PhotoCheck, ThePickersRefuseWhatTheCheckRefuses)
{
    QTemporaryDir dir;
    test::OneFilePicker picker;
    picker.path = test::writeBrokenPhoto(dir.filePath("belge.jpg"), BrokenPhoto::pdfNamedJpeg);
    // Both sources have to refuse the same file, with and without image limits.
    for (const bool fromCamera : {false, true}) {
        try {
            // The refusal comes out of waitFor as an exception. If the pick returns instead, the
            // failure is recorded and the remaining picks still run.
            test::waitFor(MediaPicker::shared().pickImage(fromCamera));
            ADD_FAILURE() << "a PDF was taken as a photo";
        } catch (const PickedFileRefused& e) {
            EXPECT_EQ(e.message(), kNoPhoto);
        }
        try {
            test::waitFor(MediaPicker::shared().pickImageWithin(fromCamera, ImageLimits{1920, 1080, 85}));
            ADD_FAILURE() << "a PDF was taken as a photo";
        } catch (const PickedFileRefused& e) {
            EXPECT_EQ(e.message(), kNoPhoto);
        }
    }
    try {
        test::waitFor(MediaPicker::shared().pickMultipleImages());
        ADD_FAILURE() << "a PDF was taken as a photo";
    } catch (const PickedFileRefused& e) {
        // With several files the message starts with the bare file name, without its directory:
        // "belge.jpg: " and then the same text as for a single pick.
        EXPECT_EQ(e.message(), QStringLiteral("belge.jpg: ") + kNoPhoto);
    }
    // Five picks have refused this file by now, two for each source and one for several files.
    EXPECT_TRUE(QFile::exists(picker.path)); // the user's own file stays

    // The same picker goes on with a good file, so an earlier refusal must not affect a later
    // pick.
    picker.path = test::writePhoto(dir.filePath("iyi.jpg"));
    const std::optional<PickedMedia> good = test::waitFor(MediaPicker::shared().pickImage(false));
    // Stops here when nothing was picked, since the next line dereferences the result.
    ASSERT_TRUE(good);
    EXPECT_EQ(good->path, picker.path);
    // The photo path still names a good file, so the refusal for an empty file can only come from
    // the video path.
    picker.videoPath = test::writeBrokenPhoto(dir.filePath("bos.mp4"), BrokenPhoto::empty);
    try {
        test::waitFor(MediaPicker::shared().pickVideo(false, 20));
        ADD_FAILURE() << "an empty video was taken";
    } catch (const PickedFileRefused& e) {
        EXPECT_EQ(e.message(), kEmpty);
    }
}
