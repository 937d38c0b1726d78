#include "components/media_viewer.h"
#include "components/network_image.h"
#include "components/video_player.h"
#include "utils/logger.h"

#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {


MediaItem video(QString duration = "01:05")
{
    return {.isVideo = true, .url = "file:///nowhere.mp4", .durationText = duration, .sizeText = "2.0 MB"};
}

TEST(MediaViewer, EmptyListShowsItsTextAndNoGrid)
{
    MediaViewerWidget grid({}, 3, {}, false);
    ASSERT_NE(grid.findChild<QLabel*>("mediaEmpty"), nullptr);
    EXPECT_EQ(grid.findChild<QLabel*>("mediaEmpty")->text(), "Henüz medya eklenmedi");
    EXPECT_TRUE(grid.tiles().isEmpty());
}

TEST(MediaViewer, GridOfSquareTiles)
{
    MediaViewerWidget grid({video(), video(), video(), video()}, 3, {}, true);
    grid.resize(316, grid.heightForWidth(316));
    grid.show();
    ASSERT_EQ(grid.tiles().size(), 4);
    EXPECT_EQ(grid.tiles()[0]->size(), QSize(100, 100));
    EXPECT_EQ(grid.tiles()[3]->pos(), QPoint(0, 108));
    EXPECT_EQ(grid.heightForWidth(316), 208);
    EXPECT_NE(grid.tiles()[0]->findChild<QWidget*>("mediaDetails"), nullptr);
    EXPECT_EQ(grid.tiles()[0]->findChild<QPushButton*>("mediaDelete"), nullptr); // no delete action given
}

TEST(MediaViewer, BadgeShowsTheDurationOnlyWhenKnown)
{
    MediaItemWidget known(video("01:05"), {}, false);
    EXPECT_EQ(known.findChild<QLabel*>("mediaDuration")->text(), "01:05");
    MediaItemWidget unknown(video(""), {}, false);
    EXPECT_EQ(unknown.findChild<QLabel*>("mediaDuration"), nullptr);
}

TEST(MediaViewer, DeleteConfirmation)
{
    struct Case {
        MediaItem media;
        QString title;
        QString text;
    };
    const QList<Case> cases{
        {video(), "Video Sil", "Bu videoyı silmek istediğinize emin misiniz?"},
        {{.url = "file:///x.jpg", .sizeText = "Bilinmeyen boyut"}, "Fotoğraf Sil",
         "Bu fotoğrafyı silmek istediğinize emin misiniz?"},
    };
    for (const Case& c : cases) {
        QList<QString> deleted;
        MediaItemWidget tile(c.media, [&](const MediaItem& m) { deleted.append(m.url); }, false);
        tile.show();
        QDialog* dialog = tile.showDeleteDialog();
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(dialog->findChild<QLabel*>("mediaDeleteText")->text(), c.text);
        QTest::mouseClick(dialog->findChild<QPushButton*>("mediaDeleteCancel"), Qt::LeftButton);
        EXPECT_TRUE(deleted.isEmpty());

        dialog = tile.showDeleteDialog();
        bool closedFirst = false;
        QObject::connect(dialog, &QDialog::finished, [&] { closedFirst = deleted.isEmpty(); });
        QTest::mouseClick(dialog->findChild<QPushButton*>("mediaDeleteConfirm"), Qt::LeftButton);
        EXPECT_EQ(deleted, QList<QString>{c.media.url});
        EXPECT_TRUE(closedFirst); // the dialog closes before the action runs
    }
}

TEST(MediaViewer, InformationOfTheFullScreenPage)
{
    const auto noVideo = [] { return std::unique_ptr<VideoPlayerBackend>(); };
    FullScreenMediaViewer plain({.url = "file:///x.jpg", .sizeText = "12.0 KB"});
    EXPECT_FALSE(plain.hasInfoButton()); // no description: no information button

    MediaItem described = video("");
    described.description = "Kapı motoru";
    described.componentType = "motor";
    described.uploadedAt = QDateTime(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC);
    FullScreenMediaViewer page(described, [] { throw std::runtime_error("no player in this test"); return std::unique_ptr<VideoPlayerBackend>(); });
    EXPECT_TRUE(page.hasInfoButton());
    const QList<std::pair<QString, QString>> expected{
        {"Tür", "Video"}, {"Boyut", "2.0 MB"}, {"Açıklama", "Kapı motoru"}, {"Bileşen", "motor"},
        {"Yükleme Tarihi", "5/3/2025"}};
    EXPECT_EQ(page.infoRows(), expected); // no "Süre" without a duration
    QDialog* dialog = page.showInfoDialog();
    EXPECT_EQ(dialog->windowTitle(), "Video Bilgileri");
    dialog->close();
    Q_UNUSED(noVideo);
}

// A player that counts how many exist and can be told to fail.
class FakePlayer : public VideoPlayerBackend {
public:
    static inline int alive = 0;
    static inline bool failOpen = false;
    FakePlayer() { ++alive; }
    ~FakePlayer() override { --alive; }
    QWidget* createSurface(QWidget* parent) override { return new QLabel("frames", parent); }
    void open(const QString&) override
    {
        if (failOpen)
            throw std::runtime_error("cannot open");
    }
    void pause() override { paused = true; }
    void play() override { paused = false; }
    void seek(double) override {}
    bool isPaused() const override { return paused; }
    bool paused = false;
};

VideoBackendFactory fakePlayers()
{
    return [] { return std::unique_ptr<VideoPlayerBackend>(new FakePlayer); };
}

TEST(VideoPlayer, StartsPausedAndRetriesLeaveOnePlayer)
{
    FakePlayer::failOpen = true;
    LogCapture log;
    {
        PlatformVideoPlayerWidget player("file:///v.mp4", fakePlayers());
        EXPECT_EQ(player.status(), PlatformVideoPlayerWidget::Status::failed);
        EXPECT_EQ(FakePlayer::alive, 0);
        EXPECT_TRUE(log.contains("[ERROR] Error initializing desktop video player"));
        EXPECT_TRUE(log.contains("[ERROR] Error initializing video player"));
        FakePlayer::failOpen = false;
        auto* retry = player.findChild<QPushButton*>("videoRetry");
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(retry, Qt::LeftButton);
        player.initializePlayer();
        EXPECT_EQ(player.status(), PlatformVideoPlayerWidget::Status::ready);
        EXPECT_EQ(FakePlayer::alive, 1);
        EXPECT_TRUE(player.player()->isPaused());
        emit player.player()->failed("decoder error"); // a failure after opening shows the error view
        QCoreApplication::processEvents();
        EXPECT_EQ(player.status(), PlatformVideoPlayerWidget::Status::failed);
        EXPECT_EQ(FakePlayer::alive, 0);
        player.initializePlayer();
        EXPECT_EQ(FakePlayer::alive, 1);
    }
    EXPECT_EQ(FakePlayer::alive, 0); // removing the view releases the player
}

// Two seconds of grey frames in the plain YUV4MPEG2 form, which libmpv reads.
QString writeTestVideo(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("test.y4m");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    constexpr int width = 160, height = 120;
    file.write("YUV4MPEG2 W160 H120 F10:1 Ip A1:1 C420jpeg\n");
    for (int frame = 0; frame < 20; ++frame) {
        file.write("FRAME\n");
        file.write(QByteArray(width * height, char(40 + frame * 8)));
        file.write(QByteArray(width * height / 2, char(128)));
    }
    return path;
}

TEST(VideoPlayer, MpvPlaysAVideoAndReportsAMissingFile)
{
    QTemporaryDir dir;
    PlatformVideoPlayerWidget player(QUrl::fromLocalFile(writeTestVideo(dir)).toString());
    player.resize(320, 240);
    player.show();
    ASSERT_EQ(player.status(), PlatformVideoPlayerWidget::Status::ready);
    double duration = 0;
    QObject::connect(player.player(), &VideoPlayerBackend::positionChanged,
                     [&](double, double length) { duration = length; });
    EXPECT_TRUE(uitest::waitUntil([&] { return duration > 1.5; })); // the file opened and was read
    EXPECT_TRUE(player.player()->isPaused());
    EXPECT_EQ(player.status(), PlatformVideoPlayerWidget::Status::ready);

    PlatformVideoPlayerWidget missing(QUrl::fromLocalFile(dir.filePath("yok.mp4")).toString());
    missing.show();
    EXPECT_TRUE(uitest::waitUntil([&] { return missing.status() == PlatformVideoPlayerWidget::Status::failed; }));
}

TEST(NetworkImage, LoadsFromItsAddressOrShowsTheError)
{
    QTemporaryDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = dir.filePath("foto.png");
    ASSERT_TRUE(picture.save(path));
    NetworkImage image(QUrl::fromLocalFile(path), {.errorText = "Fotoğraf yüklenemedi", .logPrefix = "Error loading image: "});
    ASSERT_TRUE(uitest::waitUntil([&] { return image.status() != NetworkImage::Status::loading; }));
    EXPECT_EQ(image.status(), NetworkImage::Status::ready);
    EXPECT_EQ(image.image().size(), QSize(40, 20));
    // The second view of the same address comes from memory at once.
    NetworkImage again(QUrl::fromLocalFile(path), {});
    EXPECT_EQ(again.status(), NetworkImage::Status::ready);

    LogCapture log;
    const QUrl missing = QUrl::fromLocalFile(dir.filePath("yok.png"));
    NetworkImage broken(missing, {.errorText = "Fotoğraf yüklenemedi", .logPrefix = "Error loading image: "});
    ASSERT_TRUE(uitest::waitUntil([&] { return broken.status() != NetworkImage::Status::loading; }));
    EXPECT_EQ(broken.status(), NetworkImage::Status::failed);
    EXPECT_TRUE(log.contains("[ERROR] Error loading image: " + missing.toString()));
}

} // namespace
