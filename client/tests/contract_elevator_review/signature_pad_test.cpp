// The signing page and its pad: strokes by mouse and by a pen on a tablet,
// the cropped transparent PNG it returns, the refusal of an empty pad, and
// the page pushed on the page stack as the review steps open it.
#include "layouts/icon_widgets.h"
#include "components/signature_pad.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "ui/ui_test_helpers.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabletEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Decodes what toPngBase64() returns. loadFromData is told to expect PNG, and on bytes it cannot
// read it leaves the image null, so a caller can test isNull() to tell a real export from rubbish.
QImage signatureImageOf(const QString& base64)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
    return image;
}

const QPointingDevice* signatureTestPen()
{
    // Static, because the tablet events carry a pointer to the device and not a copy. It has to
    // outlive each event, and press, move and release must name the same pen to belong to one
    // stroke.
    static const QPointingDevice pen(QStringLiteral("test pen"), 4242, QInputDevice::DeviceType::Stylus,
                                     QPointingDevice::PointerType::Pen,
                                     QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &pen;
}

// Delivers one pen event straight to the pad and returns after the pad has handled it, so a test
// sees the effect at once. The left button counts as down for press and move. A release carries no
// button at all.
void signatureTablet(QWidget* pad, QEvent::Type type, QPointF at)
{
    QTabletEvent event(type, signatureTestPen(), at, pad->mapToGlobal(at), 0.6, 0, 0, 0, 0, 0, Qt::NoModifier,
                       type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton,
                       type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    QApplication::sendEvent(pad, &event);
}

} // namespace

TEST(SignaturePad, ExportIsCroppedToTheStrokesWithATransparentBackground)
{
    struct Case {
        const char* what;
        QList<QPolygonF> strokes;
        QSize size;
    };
    // Each size is the bounding box of the points plus 3 pixels on each side. The dot has a box of
    // 0 x 0 and gives 6 x 6. The line spans 100 x 40 and gives 106 x 46. The two strokes span x 30
    // to 200 and y 30 to 90 together, so 176 x 66: the crop surrounds all strokes, not the last
    // one.
    const QList<Case> cases{
        {"a single dot", {QPolygonF{QPointF(50, 40)}}, QSize(6, 6)},
        {"one line", {QPolygonF{QPointF(10, 20), QPointF(110, 60)}}, QSize(106, 46)},
        {"two strokes apart", {QPolygonF{QPointF(30, 30), QPointF(40, 35)}, QPolygonF{QPointF(200, 90)}}, QSize(176, 66)},
    };
    for (const Case& c : cases) {
        SignaturePad pad;
        pad.resize(400, 200);
        for (const QPolygonF& s : c.strokes)
            pad.addStroke(s);
        const std::optional<QString> png = pad.toPngBase64();
        // Must stop the test here, since the next lines dereference the optional.
        ASSERT_TRUE(png) << c.what;
        EXPECT_FALSE(png->contains(',')) << "no data-URL prefix";
        const QImage image = signatureImageOf(*png);
        EXPECT_EQ(image.size(), c.size) << c.what;
        EXPECT_TRUE(image.hasAlphaChannel()) << c.what;
        // The corner lies in the 3 pixel margin, left of and above the points, so it shows the
        // background and not ink.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.what << ": the pad's white is not exported";
        // Size and a transparent corner would also hold for an image with nothing drawn on it, so
        // at least one pixel must have some opacity.
        bool inked = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked = inked || qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << c.what;
    }
}

TEST(SignaturePad, MouseAndPenStrokesAreRecordedOnceEach)
{
    SignaturePad pad;
    pad.resize(400, 200);
    pad.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));

    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(&pad, QPoint(60, 40));
    QTest::mouseMove(&pad, QPoint(100, 50));
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_EQ(pad.strokes().size(), 1);
    // Only a lower bound for the mouse: how many of the moves become points is left open. The pen
    // stroke below is held to an exact count.
    EXPECT_GE(pad.strokes()[0].points.size(), 2);

    signatureTablet(&pad, QEvent::TabletPress, QPointF(150, 100));
    signatureTablet(&pad, QEvent::TabletMove, QPointF(180, 120));
    signatureTablet(&pad, QEvent::TabletMove, QPointF(220, 130));
    signatureTablet(&pad, QEvent::TabletRelease, QPointF(220, 130));
    uitest::settle();
    // an accepted pen event makes no mouse stroke beside its own
    ASSERT_EQ(pad.strokes().size(), 2);
    EXPECT_EQ(pad.strokes()[1].device, QInputDevice::DeviceType::Stylus);
    // Press, move and move give three points. The release repeats the position of the last move
    // and adds no fourth one.
    EXPECT_EQ(pad.strokes()[1].points.size(), 3);
    EXPECT_EQ(pad.strokes()[1].points.last(), QPointF(220, 130));

    // The box needs both strokes: the mouse supplies the left and top edge at 20, the pen the
    // right edge at 220 and the bottom at 130.
    const QImage image = signatureImageOf(*pad.toPngBase64());
    EXPECT_EQ(image.size(), QSize(206, 116)); // 20..220 x 20..130 plus 3 on each side

    pad.clear();
    EXPECT_TRUE(pad.isEmpty());
    // A cleared pad exports nothing at all, not an empty string or a blank image, so callers have
    // to check the optional before using it.
    EXPECT_FALSE(pad.toPngBase64());
}

TEST(SignatureScreen, SavesRefusesAndCancelsOnThePageStack)
{
    PageNavigator navigator;
    navigator.resize(480, 800);
    auto* opener = new QWidget;
    // The opener has to be on the stack first: captureSignature() starts from it, and it is the
    // page that must be on top again afterwards.
    navigator.push(opener);
    navigator.setVisible(true);

    struct Case {
        const char* what;
        std::function<void(SignatureScreen*)> act;
        bool signedResult;
    };
    const QList<Case> cases{
        {"draw and save",
         [](SignatureScreen* s) {
             s->pad()->addStroke(QPolygonF{QPointF(10, 10), QPointF(90, 40)});
             s->saveButton()->click();
         },
         true},
        {"draw then cancel",
         [](SignatureScreen* s) {
             s->pad()->addStroke(QPolygonF{QPointF(10, 10), QPointF(90, 40)});
             s->cancelButton()->click();
         },
         false},
        {"draw then go back", [](SignatureScreen* s) {
             s->pad()->addStroke(QPolygonF{QPointF(10, 10)});
             s->backButton()->click();
         },
         false},
    };
    for (const Case& c : cases) {
        // Two levels with different meanings. The outer optional is empty until the capture has
        // ended, the inner one is empty when it ended without a signature. A single optional could
        // not tell a cancelled page from one still open.
        std::optional<std::optional<QString>> result;
        // The result arrives through a callback that writes to the local variable by reference, so
        // the loop waits for it before the variable goes out of scope.
        QCoro::connect(captureSignature(opener, QStringLiteral("Müşteri İmzası")), &navigator,
                       [&result](std::optional<QString> r) { result = r; });
        ASSERT_TRUE(uitest::waitUntil([&] { return qobject_cast<SignatureScreen*>(navigator.top()); })) << c.what;
        auto* screen = qobject_cast<SignatureScreen*>(navigator.top());
        c.act(screen);
        ASSERT_TRUE(uitest::waitUntil([&] { return result.has_value(); })) << c.what;
        // Cancel and back both end the capture with an empty inner value even though a stroke was
        // drawn. Only saving hands the strokes over.
        EXPECT_EQ(result->has_value(), c.signedResult) << c.what;
        if (c.signedResult) {
            EXPECT_FALSE(signatureImageOf(**result).isNull()) << c.what;
        }
        // By the time the caller has its result, the signing page is no longer on top.
        EXPECT_EQ(navigator.top(), opener) << c.what;
    }

    // an empty pad, also after "Temizle": the red message, the page stays
    std::optional<std::optional<QString>> result;
    QCoro::connect(captureSignature(opener, QStringLiteral("Teknisyen İmzası")), &navigator,
                   [&result](std::optional<QString> r) { result = r; });
    ASSERT_TRUE(uitest::waitUntil([&] { return qobject_cast<SignatureScreen*>(navigator.top()); }));
    auto* screen = qobject_cast<SignatureScreen*>(navigator.top());
    screen->saveButton()->click();
    // Looked up right after the click with no waiting, so the refusal has to be shown from within
    // the click itself.
    SnackBar* bar = SnackBar::currentIn(screen);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), QStringLiteral("Lütfen imza atın"));
    // A pad that was drawn on and then cleared must be refused like an untouched one.
    screen->pad()->addStroke(QPolygonF{QPointF(5, 5), QPointF(50, 50)});
    screen->clearButton()->click();
    screen->saveButton()->click();
    // The next two checks expect that nothing happened, so pending work gets its chance to run
    // first. Otherwise a late close or result would go unnoticed.
    uitest::settle();
    EXPECT_EQ(navigator.top(), screen);
    EXPECT_FALSE(result.has_value());
    // The refused saves left the capture pending. Cancelling ends it while the result variable
    // still exists, and shows that the page can still be left after a refusal.
    screen->cancelButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

TEST(SignatureCard, FollowsTheSignature)
{
    SignatureSection section;
    section.resize(400, 500);
    SignatureCard* card = section.customerCard();
    EXPECT_EQ(card->badge()->text(), QStringLiteral("Gerekli"));
    EXPECT_EQ(card->button()->text(), QStringLiteral("İmza Al"));
    SignaturePad pad;
    pad.addStroke(QPolygonF{QPointF(0, 0), QPointF(80, 30)});
    // Only the customer's signature is given. Its card must change label, button and preview,
    // while the technician's card keeps asking for one.
    section.setSignatures(pad.toPngBase64(), std::nullopt);
    EXPECT_EQ(card->badge()->text(), QStringLiteral("Tamamlandı"));
    EXPECT_EQ(card->button()->text(), QStringLiteral("İmzayı Güncelle"));
    EXPECT_FALSE(card->preview()->pixmap().isNull());
    EXPECT_EQ(section.technicianCard()->badge()->text(), QStringLiteral("Gerekli"));
}
