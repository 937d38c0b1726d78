// The kit's card pieces as the screens grow them: plain cards and their
// rows, the painted cards' text placement, icon lines and rounded boxes, and
// a filter dialog's drop-down over an optional value.
#include "components/card_painting.h"
#include "components/detail_card.h"
#include "components/filter_widgets.h"
#include "theme/app_colors.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The first and last columns of `image` with a pixel darker than mid-grey.
std::pair<int, int> inkColumns(const QImage& image)
{
    // Stays -1 when no pixel is dark, so a blank image gives {-1, -1} and callers can tell it from
    // ink in column 0.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                // Set once, while last is overwritten by each later inked column; this relies on
                // the scan going left to right.
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel settles the column; the break leaves the row loop and the scan
                // moves on to the next x.
                break;
            }
    return {first, last};
}

QImage blank(int width, int height)
{
    // QImage does not initialise its pixels, so without the fill inkColumns would read leftovers
    // as ink.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(InfoRow, AValueIsWeightedSpacedAndSelectableAsItsOptionsSay)
{
    // A row gives only the options it changes. The fourth one sets boldWeight without valueBold
    // and still expects Medium: the weight counts only once bold is asked for.
    const struct {
        const char* name;
        InfoRow::Options options;
        int weight;
        bool selectable;
        int spacing;
    } cases[] = {
        {"a detail row", {}, QFont::Medium, true, 8},
        {"a bold value", {.valueColor = Qt::red, .valueBold = true}, QFont::DemiBold, true, 8},
        {"a bolder value", {.valueBold = true, .boldWeight = QFont::Bold}, QFont::Bold, true, 8},
        {"the weight without bold", {.boldWeight = QFont::Bold}, QFont::Medium, true, 8},
        {"a tappable card's row",
         {.valueBold = true, .boldWeight = QFont::Bold, .selectable = false, .spacing = 3},
         QFont::Bold,
         false,
         3},
    };
    for (const auto& c : cases) {
        InfoRow row(QStringLiteral("info"), QStringLiteral("Bina"), QStringLiteral("Moda Sitesi"), c.options);
        EXPECT_EQ(row.valueLabel()->font().weight(), c.weight) << c.name;
        EXPECT_EQ(row.valueLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse), c.selectable) << c.name;
        // The cast is unchecked, so InfoRow has to keep a QHBoxLayout as its own layout.
        EXPECT_EQ(static_cast<QHBoxLayout*>(row.layout())->spacing(), c.spacing) << c.name;
        EXPECT_EQ(row.value(), QStringLiteral("Moda Sitesi"));
    }
}

// A card that counts the taps that reach it.
class TapCard : public PlainCard {
public:
    using PlainCard::PlainCard;
    int taps = 0;

protected:
    // Counts the release and then lets PlainCard handle it as usual. A release on a child widget
    // arrives here only if the child ignores it, since Qt then offers it to the parent.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        ++taps;
        PlainCard::mouseReleaseEvent(event);
    }
};

TEST(PlainCard, ItsLookFollowsItsStyleWhateverTheScreenNamesIt)
{
    const QColor tint(0xFF, 0xEE, 0xDD);
    const QColor frame(0x20, 0x40, 0xC0);
    const struct {
        const char* name;
        PlainCard::Style style;
        // Empty means the name is left alone; the named rows check that a screen's own object name
        // does not cost the card its colours.
        QString objectName;
        QColor inside;
        QColor edge;
    } cases[] = {
        {"plain", {}, QString(), AppColors::white, AppColors::border},
        {"tinted and framed", {.tint = tint, .frame = frame}, QString(), tint, frame},
        {"named by its screen", {.tint = tint, .frame = frame}, QStringLiteral("qrStatsCard"), tint, frame},
        {"square corners", {.tint = tint, .frame = frame, .radius = 0}, QStringLiteral("x"), tint, frame},
    };
    for (const auto& c : cases) {
        PlainCard card(c.style);
        if (!c.objectName.isEmpty())
            card.setObjectName(c.objectName);
        // The size fixes the sample points: at 120 by 80, (60, 40) is the centre and (60, 0) lies
        // on the top edge, far from both corners. The one-to-one match between widget and image
        // coordinates holds at a device pixel ratio of 1.
        card.resize(120, 80);
        // grab() renders the widget without it being shown.
        const QImage shot = card.grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(60, 40)), c.inside) << c.name;
        EXPECT_EQ(QColor(shot.pixel(60, 0)), c.edge) << c.name;
        // a rounded corner leaves its very corner out, a square one frames it
        EXPECT_EQ(QColor(shot.pixel(0, 0)) == c.edge, c.style.radius == 0) << c.name;
    }
    const struct {
        const char* name;
        PlainCard::Style style;
    } columns[] = {
        {"the on-site pages' column", {}},
        {"a column of its own", {.margins = {20, 24, 20, 24}, .spacing = 16, .shadow = true}},
    };
    // The expected values are read back from the style itself, so the first row checks the
    // defaults without repeating their numbers here.
    for (const auto& c : columns) {
        PlainCard card(c.style);
        EXPECT_EQ(card.column()->contentsMargins(), c.style.margins) << c.name;
        EXPECT_EQ(card.column()->spacing(), c.style.spacing) << c.name;
        // A card without a shadow must carry no effect at all, not a disabled one.
        EXPECT_EQ(card.graphicsEffect() != nullptr, c.style.shadow) << c.name;
    }
}

TEST(PlainCard, ARowIsNamedByItsLabelAndLeavesTheTapToItsCard)
{
    TapCard card({.tint = AppColors::white, .frame = AppColors::white});
    QLabel* value = card.addRow(QStringLiteral("Bina"), QStringLiteral("Moda Sitesi"));
    // The third argument colours the value, and a coloured value is expected in Bold where the
    // plain one above stays Medium.
    QLabel* coloured = card.addRow(QStringLiteral("Durum"), QStringLiteral("Tamamlandı"), Qt::darkGreen);
    card.resize(300, 120);
    // Showing the card runs its layout, which gives the labels their places; mouseClick without a
    // position aims at the centre of the widget.
    card.show();
    EXPECT_EQ(value->objectName(), QStringLiteral("row:Bina"));
    EXPECT_EQ(value->text(), QStringLiteral("Moda Sitesi"));
    EXPECT_EQ(value->font().weight(), QFont::Medium);
    EXPECT_EQ(coloured->font().weight(), QFont::Bold);
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("row:Durum")), coloured);
    // The click goes to the label, not the card. A label that accepted the mouse, as one with
    // selectable text does, would keep the tap and leave the count short of 2.
    QTest::mouseClick(value, Qt::LeftButton);
    QTest::mouseClick(coloured, Qt::LeftButton);
    EXPECT_EQ(card.taps, 2);
}

TEST(CardPaint, AOneLineTextGoesWhereItsAlignmentPutsIt)
{
    // Starts at x = 10 so that text placed against the image instead of the rectangle shows up.
    // QRect::right() is 10 + 300 - 1 = 309, which leaves 10 free columns on either side of the
    // 320.
    const QRect rect(10, 0, 300, 30);
    const struct {
        const char* name;
        Qt::Alignment align;
    } cases[] = {
        {"left", Qt::AlignLeft | Qt::AlignVCenter},
        {"centre", Qt::AlignCenter},
        {"right", Qt::AlignRight | Qt::AlignVCenter},
    };
    // Filled in the order of the cases; the checks below rely on 0 being left, 1 centre and 2
    // right.
    QList<std::pair<int, int>> spans;
    for (const auto& c : cases) {
        QImage image = blank(320, 30);
        QPainter p(&image);
        CardPaint::text(&p, rect, QStringLiteral("Kontrol"), Qt::black, 14, QFont::DemiBold, 1, c.align);
        p.end();
        spans.append(inkColumns(image));
        // Also catches a text that drew nothing, since -1 is below 10.
        ASSERT_GE(spans.last().first, rect.left()) << c.name;
        ASSERT_LE(spans.last().second, rect.right()) << c.name;
    }
    // The distance between the outer columns, one less than the number of columns covered. The
    // comparison allows one pixel, because a fractional start can tip an edge pixel over the
    // mid-grey limit.
    const int width = spans[0].second - spans[0].first;
    // the same text each time, only moved
    for (const auto& s : spans)
        EXPECT_NEAR(s.second - s.first, width, 1);
    // Two pixels of play on each side leave room for the blank margin a glyph carries within its
    // advance.
    EXPECT_LE(spans[0].first, rect.left() + 2);
    EXPECT_GE(spans[2].second, rect.right() - 2);
    // Ink in columns 130 to 189, for instance, gives 130 - 10 = 120 on the left and 309 - 189 =
    // 120 on the right.
    const int leftGap = spans[1].first - rect.left();
    const int rightGap = rect.right() - spans[1].second;
    EXPECT_NEAR(leftGap, rightGap, 2);
    // the default stays the left
    QImage image = blank(320, 30);
    QPainter p(&image);
    CardPaint::text(&p, rect, QStringLiteral("Kontrol"), Qt::black, 14, QFont::DemiBold);
    p.end();
    // Compared exactly, with no tolerance: leaving out the last two arguments must amount to the
    // same call as the first case.
    EXPECT_EQ(inkColumns(image), spans[0]);
}

TEST(CardPaint, AnIconLinePutsItsTextSixPixelsAfterAnIconOfItsSize)
{
    for (const int size : {12, 14, 16}) {
        // The icon alone, drawn with an empty text, is the baseline that the full line is compared
        // with below.
        QImage icon = blank(200, 24);
        QPainter p(&icon);
        CardPaint::iconText(&p, QRect(0, 0, 200, 24), QStringLiteral("person"), size, QString(), Qt::black, 12,
                            QFont::Normal);
        p.end();
        const auto [iconFirst, iconLast] = inkColumns(icon);
        // Proves that the icon left ink; without this, the upper bound on iconLast would pass on
        // an empty image.
        ASSERT_GE(iconFirst, 0) << size;
        EXPECT_LT(iconLast, size) << size;

        QImage line = blank(200, 24);
        QPainter q(&line);
        CardPaint::iconText(&q, QRect(0, 0, 200, 24), QStringLiteral("person"), size, QStringLiteral("Teknisyen"),
                            Qt::black, 12, QFont::Normal);
        q.end();
        // what the text adds to the icon alone
        int textFirst = -1;
        // The outer condition ends the scan at the first differing column, since the break only
        // leaves the inner loop. If the text adds nothing, textFirst stays -1 and fails the lower
        // bound.
        for (int x = 0; x < line.width() && textFirst < 0; ++x)
            for (int y = 0; y < line.height(); ++y)
                if (line.pixel(x, y) != icon.pixel(x, y)) {
                    textFirst = x;
                    break;
                }
        // For an icon of 14 the text may begin in columns 20 to 22: the icon, the gap of six, and
        // up to two pixels of blank glyph margin.
        EXPECT_GE(textFirst, size + 6) << size;
        EXPECT_LE(textFirst, size + 8) << size;
    }
}

TEST(CardPaint, ABoxsCornersFollowItsRadius)
{
    const struct {
        const char* name;
        bool round;
        // The circle's row passes 0 here, so its empty corner has to come from the round flag and
        // not from a radius.
        int radius;
        bool cornerFilled;
    } cases[] = {
        {"square corners", false, 0, true},
        {"the default corners", false, 10, false},
        {"small corners", false, 4, true},
        {"a circle", true, 0, false},
    };
    for (const auto& c : cases) {
        QImage image = blank(40, 40);
        QPainter p(&image);
        CardPaint::iconSquare(&p, QRect(0, 0, 40, 40), QString(), 8, Qt::black, 255, c.round, c.radius);
        // The centre of pixel (2, 2) is at 2.5. With radius 10 it lies 7.5 * 1.41 = 10.6 from the
        // arc's centre, so outside; with radius 4 it is 1.5 * 1.41 = 2.1, so inside.
        p.end();
        // two pixels in from the corner: inside a 4-pixel rounding, outside a 10-pixel one
        EXPECT_EQ(qGray(image.pixel(2, 2)) < 128, c.cornerFilled) << c.name;
        // The middle must be dark in each case, or a box that was not painted would pass as one
        // with empty corners.
        EXPECT_LT(qGray(image.pixel(20, 20)), 128) << c.name;
    }
    QImage image = blank(40, 40);
    QPainter p(&image);
    // The box covers pixels 5 to 34. Of the three samples, (6, 6) falls outside the 8-pixel
    // rounding, (20, 6) is just inside the top edge and (3, 20) lies left of the box.
    CardPaint::roundedFill(&p, QRect(5, 5, 30, 30), Qt::black, 8);
    p.end();
    EXPECT_GT(qGray(image.pixel(6, 6)), 128);
    EXPECT_LT(qGray(image.pixel(20, 6)), 128);
    EXPECT_GT(qGray(image.pixel(3, 20)), 128);
}

TEST(OptionalChoiceBox, ShowsTheCurrentValueAndHandsOnEachPick)
{
    // Each pair is the value handed on, then the text shown.
    const QList<std::pair<QString, QString>> technicians{{"t1", "Ahmet Kaya"}, {"t2", "Ayşe Demir"}};
    const struct {
        const char* name;
        std::optional<QString> current;
        QString shown;
    } cases[] = {
        {"none is all", std::nullopt, "Tümü"},
        {"a known value", QStringLiteral("t2"), "Ayşe Demir"},
        {"a value no choice holds", QStringLiteral("gone"), "Tümü"},
    };
    for (const auto& c : cases) {
        QObject context;
        // Two layers: the outer optional tells whether the callback ran at all, the inner one is
        // what it was given, where nullopt stands for all.
        std::optional<std::optional<QString>> picked;
        // The box is made without a parent, so the test owns it; the context object only bounds
        // the life of the callback.
        std::unique_ptr<QComboBox> box(optionalChoiceBox(QStringLiteral("technicianChoice"), QStringLiteral("Teknisyen Seçin"),
                                                         technicians, c.current, &context,
                                                         [&picked](std::optional<QString> v) { picked = v; }));
        EXPECT_EQ(box->objectName(), QStringLiteral("technicianChoice"));
        EXPECT_EQ(box->placeholderText(), QStringLiteral("Teknisyen Seçin"));
        // The two technicians and the "Tümü" entry, which sits at index 0 and shifts the
        // technicians to 1 and 2.
        EXPECT_EQ(box->count(), 3) << c.name;
        EXPECT_EQ(box->currentText(), c.shown) << c.name;
        // Selecting the current value while the box is built must not count as a pick.
        EXPECT_FALSE(picked) << c.name;
        // Emitting the signal by hand leaves the current index where it was. In the "t2" case that
        // is 2, yet "t1" is expected, so the pick has to follow the index in the signal.
        emit box->activated(1);
        ASSERT_TRUE(picked) << c.name;
        EXPECT_EQ(*picked, std::optional<QString>("t1")) << c.name;
        emit box->activated(0);
        // The outer optional is set here; it is the value inside that is empty.
        EXPECT_EQ(*picked, std::nullopt) << c.name;
    }
    // a pick after the dialog is gone reaches nobody
    std::optional<std::optional<QString>> picked;
    auto context = std::make_unique<QObject>();
    std::unique_ptr<QComboBox> box(optionalChoiceBox(QStringLiteral("x"), QString(), technicians, std::nullopt, context.get(),
                                                     [&picked](std::optional<QString> v) { picked = v; }));
    // Destroyed before the box on purpose: Qt drops a connection when its context object goes, so
    // the signal below finds no receiver.
    context.reset();
    emit box->activated(2);
    EXPECT_FALSE(picked);
}

} // namespace
