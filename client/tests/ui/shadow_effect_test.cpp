#include "theme/shadow_effect.h"

#include "layouts/page_navigator.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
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

// A white card with a shadow and a line of black text, and inside it a
// second shadowed card with its own text.
QWidget* shadowedCard(const QString& text, QWidget* inner = nullptr)
{
    auto* card = new QWidget;
    card->setAutoFillBackground(true);
    QPalette white = card->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    card->setPalette(white);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    auto* label = new QLabel(text);
    QFont big = label->font();
    big.setPixelSize(28);
    big.setBold(true);
    label->setFont(big);
    label->setObjectName(text);
    column->addWidget(label);
    if (inner)
        column->addWidget(inner);
    auto* shadow = new ShadowEffect(card);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(shadow);
    return card;
}

// The window's own pixels, as the screen shows them (not a fresh render).
QImage onScreen(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int darkPixels(const QImage& image, const QRect& rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    return dark;
}

// A page of shadowed cards (one inside the other) slides in as the home does
// after the sign-in, and is then scrolled off and back by moves as a scroll
// area's contents are: wherever it stands, the window shows each card's text
// at the card's place, the inner card's too, without anything repainting it.
TEST(ShadowEffect, CardsAreDrawnWholeWhereverTheyMoveOnTheWindow)
{
    PageNavigator pages;
    pages.resize(420, 420);
    pages.QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    pages.push(new QLabel("login"));
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(shadowedCard(QStringLiteral("Outer"), shadowedCard(QStringLiteral("Inner"))));
    column->addStretch(1);
    pages.replace(page);
    pages.slideIn(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->pos() == QPoint(0, 0); }, test::kPatienceMs));

    const auto expectTexts = [&](const char* where) {
        SCOPED_TRACE(where);
        QImage shown;
        for (const char* name : {"Outer", "Inner"}) {
            auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_TRUE(label);
            const QRect at = QRect(label->mapTo(&pages, QPoint(0, 0)), label->size()).intersected(pages.rect());
            EXPECT_TRUE(QTest::qWaitFor([&] { shown = onScreen(pages); return darkPixels(shown, at) > 40; }, test::kPatienceMs))
                << name << " shows no text at " << at.x() << "," << at.y();
        }
    };
    expectTexts("after the slide");
    for (int y : {-60, -120, -80, -40})
        page->move(0, y);
    expectTexts("after moves");
}

// A white sheet with cards of one width stacked down it, each shadowed,
// tall enough that the effect makes the tallest from its ends.
struct TallSheet {
    QWidget sheet;
    QList<QWidget*> cards;

    explicit TallSheet(const QList<QRect>& places)
    {
        int bottom = 0;
        for (const QRect& r : places)
            bottom = std::max(bottom, r.bottom());
        sheet.resize(240, bottom + 60);
        sheet.setAutoFillBackground(true);
        QPalette white = sheet.palette();
        white.setColor(QPalette::Window, Qt::white);
        sheet.setPalette(white);
        for (const QRect& r : places) {
            auto* card = new QWidget(&sheet);
            card->setGeometry(r);
            cards.append(card);
        }
    }
    static void fill(QWidget* w, QColor color)
    {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, color);
        w->setPalette(p);
    }
    static void shade(QWidget* w)
    {
        auto* shadow = new ShadowEffect(w);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 4);
        shadow->setColor(Qt::black);
        w->setGraphicsEffect(shadow);
    }
    QImage picture() { return sheet.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The shade of the column of pixels left of a card, rows [from, to).
QList<int> sideShades(const QImage& image, int x, int from, int to)
{
    QList<int> shades;
    for (int y = from; y < to; ++y)
        shades.append(shade(image, x, y));
    return shades;
}

// A card that grows with its rows (a list of thousands) is shaded as a short
// one is: the same corners at both ends and the same side all the way down;
// a tall shaded group whose middle is empty still has no shade beside the gap.
TEST(ShadowEffect, ATallCardIsShadedAsAShortOneAndAGappedGroupAsItIs)
{
    TallSheet scene({QRect(40, 40, 160, 600), QRect(40, 40, 160, 6000)});
    // the two cards drawn one at a time, at one place
    for (QWidget* c : scene.cards) {
        TallSheet::fill(c, Qt::white);
        TallSheet::shade(c);
        c->hide();
    }
    scene.cards[0]->show();
    const QImage shortOne = scene.picture();
    scene.cards[0]->hide();
    scene.cards[1]->show();
    const QImage tallOne = scene.picture();
    for (int x : {20, 30, 36, 39, 120}) {
        SCOPED_TRACE(x);
        // the upper corner and its shade, whole
        EXPECT_EQ(sideShades(tallOne, x, 0, 300), sideShades(shortOne, x, 0, 300));
        // the lower end, counted from each card's foot
        EXPECT_EQ(sideShades(tallOne, x, 6040 - 300, 6040 + 50), sideShades(shortOne, x, 640 - 300, 640 + 50));
    }
    for (int x : {20, 30, 36, 39}) {
        // the side: the short card's middle, down the whole tall card
        const int side = shade(shortOne, x, 340);
        EXPECT_GT(shade(shortOne, 36, 340), 0);
        for (int y = 300; y < 5700; y += 97)
            ASSERT_EQ(shade(tallOne, x, y), side) << x << "," << y;
    }
    EXPECT_EQ(tallOne.pixel(120, 3000), qRgb(255, 255, 255)) << "the card itself";

    // a group without a background: its two cards, far apart, have shades of
    // their own and the gap between them none
    TallSheet gapped({QRect(40, 40, 160, 5000)});
    QWidget* group = gapped.cards[0];
    for (const int top : {0, 4800}) {
        auto* card = new QWidget(group);
        card->setGeometry(0, top, 160, 200);
        TallSheet::fill(card, Qt::white);
    }
    TallSheet::shade(group);
    const QImage groupPicture = gapped.picture();
    EXPECT_GT(shade(groupPicture, 36, 140), 0) << "beside the upper card";
    EXPECT_GT(shade(groupPicture, 36, 4940), 0) << "beside the lower card";
    EXPECT_EQ(shade(groupPicture, 36, 2540), 0) << "beside the gap";
}

} // namespace
