#include "theme/shadow_effect.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <cstdlib>

namespace {

// A white sheet with one opaque card; the card's shadow darkens the sheet.
struct ShadowedCard {
    QWidget sheet;
    QWidget* card = nullptr;

    ShadowedCard(QPointF offset, qreal blur)
    {
        sheet.resize(200, 160);
        sheet.setAutoFillBackground(true);
        QPalette white = sheet.palette();
        white.setColor(QPalette::Window, Qt::white);
        sheet.setPalette(white);
        card = new QWidget(&sheet);
        card->setGeometry(60, 50, 80, 60);
        card->setAutoFillBackground(true);
        QPalette red = card->palette();
        red.setColor(QPalette::Window, Qt::red);
        card->setPalette(red);
        auto* shadow = new ShadowEffect(card);
        shadow->setBlurRadius(blur);
        shadow->setOffset(offset);
        shadow->setColor(Qt::black);
        card->setGraphicsEffect(shadow);
    }

    QImage picture() { return sheet.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

int shade(const QImage& image, int x, int y) { return 255 - qGreen(image.pixel(x, y)); }

// The shadow spreads both ways along rows and columns, falls off evenly on
// the sides the offset does not move it to and lies heavier on the side it
// does; the card itself and the sheet far away stay as they are.
TEST(ShadowEffect, BlursAlongRowsAndColumnsAndFollowsTheOffset)
{
    const struct {
        const char* name;
        QPointF offset;
        bool downwards; // else to the right
    } cases[] = {
        {"a card lifted off the sheet: the shadow falls down", {0, 4}, true},
        {"a light from the left: the shadow falls right", {4, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowedCard scene(c.offset, 12);
        const QImage image = scene.picture();
        // the card (left 60, top 50, 80 x 60) is drawn over its shadow
        EXPECT_EQ(image.pixel(100, 80), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255)) << "far from the card";
        EXPECT_EQ(image.pixel(197, 157), qRgb(255, 255, 255));
        // three pixels off each edge, at the middle of the edge
        const int above = shade(image, 100, 46), below = shade(image, 100, 113);
        const int left = shade(image, 56, 80), right = shade(image, 143, 80);
        for (int side : {above, below, left, right})
            EXPECT_GT(side, 5) << "a shadow on every side";
        if (c.downwards) {
            EXPECT_GT(below, above);
            EXPECT_NEAR(left, right, 1);
        } else {
            EXPECT_GT(right, left);
            EXPECT_NEAR(above, below, 1);
        }
        // mirrored across the axis the offset does not cross, pixel for pixel
        int worst = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb mirror = c.downwards ? image.pixel(199 - x, y) : image.pixel(x, 159 - y);
                worst = std::max(worst, std::abs(qGreen(image.pixel(x, y)) - qGreen(mirror)));
            }
        EXPECT_LE(worst, 1);
        // it fades out going away from the card
        int previous = 256;
        for (int step = 1; step <= 24; step += 3) {
            const int now = c.downwards ? shade(image, 56 - step, 80) : shade(image, 100, 46 - step);
            EXPECT_LE(now, previous) << step;
            previous = now;
        }
        EXPECT_EQ(previous, 0) << "no shade past the blur";
    }
}

} // namespace
