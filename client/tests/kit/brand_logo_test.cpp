// The logo read ahead on a pool thread is the one drawn, and only for the file
// it was read from.
#include "components/brand_logo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmapCache>
#include <QTemporaryDir>

namespace {

// A folder with assets/images/logo.png of one colour.
void writeLogo(const QTemporaryDir& root, const QColor& colour)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("assets/images")));
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(root.filePath(QString::fromLatin1(BrandLogo::assetPath))));
}

QColor drawnCentre()
{
    BrandLogo logo(40, false);
    return logo.grab().toImage().pixelColor(20, 20);
}

struct RootReset {
    ~RootReset()
    {
        BrandLogo::setAssetRoot(QString());
        QPixmapCache::clear();
    }
};

} // namespace

TEST(BrandLogo, APreloadedLogoIsDrawnOnlyForTheFileItWasReadFrom)
{
    RootReset reset;
    QTemporaryDir red, blue;
    writeLogo(red, Qt::red);
    writeLogo(blue, Qt::blue);

    QPixmapCache::clear();
    BrandLogo::setAssetRoot(red.path());
    BrandLogo::preload();
    EXPECT_EQ(drawnCentre(), QColor(Qt::red));

    // read ahead for one folder, drawn from another: the other's logo
    QPixmapCache::clear();
    BrandLogo::preload();
    BrandLogo::setAssetRoot(blue.path());
    EXPECT_EQ(drawnCentre(), QColor(Qt::blue));

    // and without a read ahead the file is read where it is drawn
    QPixmapCache::clear();
    BrandLogo::setAssetRoot(red.path());
    EXPECT_EQ(drawnCentre(), QColor(Qt::red));
}
