// The kit's wizard header under the styles its wizards give it: the bar's
// share, each marker's tones by its place, the lines between the circles,
// and how the markers share the row.
#include "layouts/icon_widgets.h"
#include "components/stepper.h"
#include "theme/app_colors.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Checks a wizard header by reading back its style sheets, properties and layout cells. The three
// colours differ from each other, so a marker given the tone of another place cannot match by
// chance. circles() builds the style shared by most cases; a test then adds the steps, calls
// show() with the zero-based current step, and inspects the bar, titles, circles and lines.
const QColor kCurrent(0x10, 0x20, 0x30);
const QColor kPassed(0x40, 0x50, 0x60);
const QColor kAhead(0x70, 0x80, 0x90);

// The colour triples run current, passed, ahead. The checks depend on the sizes set here: the 40
// pixel circle gives the 20 pixel corner radius, and with the joint width of 32 it gives the 32 by
// 40 joint.
StepperHeaderStyle circles(bool jointAtCircles, bool spread)
{
    return {.barTrack = Qt::gray,
            .barFill = Qt::black,
            .spread = spread,
            .circle = 40,
            .iconSize = 20,
            .jointWidth = 32,
            .jointAtCircles = jointAtCircles,
            .fill = {kCurrent, kPassed, kAhead},
            .icon = {Qt::white, Qt::white, Qt::black},
            .title = {kCurrent, kPassed, kAhead},
            .jointReached = Qt::white,
            .jointAhead = Qt::darkGray,
            .titleWeight = 600,
            .titlePixelSize = 12};
}

// One header goes through all the cases in turn, so each show() must also replace the tones left
// by the one before: step 2 is ahead in the first case, current in the second and passed in the
// third.
TEST(StepperHeader, EachMarkerTakesTheTonesOfItsPlace)
{
    StepperHeader header(circles(true, false));
    for (const char* title : {"Müşteri", "Yapı", "Asansör", "Fotoğraf"})
        header.addStep(QString::fromUtf8(title), QStringLiteral("person"));
    const struct {
        int current;
        QList<QColor> tones;
        QList<bool> reached;
    } cases[] = {
        {0, {kCurrent, kAhead, kAhead, kAhead}, {true, false, false, false}},
        {2, {kPassed, kPassed, kCurrent, kAhead}, {true, true, true, false}},
        {3, {kPassed, kPassed, kPassed, kCurrent}, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        header.show(c.current);
        EXPECT_EQ(header.bar()->maximum(), 4);
        // The bar counts from one while the steps count from zero: current 0 of 4 shows 1, and
        // current 3 shows 4, a full bar.
        EXPECT_EQ(header.bar()->value(), c.current + 1);
        for (int i = 0; i < 4; ++i) {
            const QString tone = AppColors::css(c.tones[i]);
            EXPECT_TRUE(header.title(i)->styleSheet().contains("color: " + tone + ";")) << c.current << " " << i;
            EXPECT_TRUE(header.title(i)->styleSheet().contains(c.reached[i] ? "font-weight: 600;" : "font-weight: 400;"))
                << c.current << " " << i;
            EXPECT_TRUE(header.title(i)->styleSheet().contains("font-size: 12px;"));
            EXPECT_EQ(header.title(i)->property("reached").toBool(), c.reached[i]);
            // The fill and title triples hold the same colours, so one expected tone serves for
            // the circle and its title.
            EXPECT_TRUE(header.circle(i)->styleSheet().contains("background: " + tone + ";")) << c.current << " " << i;
            EXPECT_TRUE(header.circle(i)->styleSheet().contains("border-radius: 20px;"));
        }
        // the line before a reached step is lit
        const QList<QFrame*> lines = header.row()->findChildren<QFrame*>(QStringLiteral("stepMarkerLine"));
        ASSERT_EQ(lines.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i]->styleSheet(),
                      QStringLiteral("background: %1;").arg(AppColors::css(i + 1 <= c.current ? QColor(Qt::white)
                                                                                              : QColor(Qt::darkGray))))
                << c.current << " " << i;
    }
    // titles alone: the kit's small label type, no circles
    StepperHeader titles({.title = {kCurrent, kPassed, kAhead}});
    titles.addStep(QStringLiteral("Müşteri"), QString());
    titles.addStep(QStringLiteral("Yapı"), QString());
    // This style sets neither a title weight nor a pixel size, so the reached title takes weight
    // 700 instead of the 600 above, and no font size is written.
    titles.show(1);
    EXPECT_FALSE(titles.circle(0));
    EXPECT_FALSE(titles.title(0)->styleSheet().contains("font-size"));
    EXPECT_TRUE(titles.title(1)->styleSheet().contains("font-weight: 700;"));
}

TEST(StepperHeader, TheMarkersShareTheRowAsTheStyleSays)
{
    // The lines' place and the sharing of the row come from circles(); the fit of the titles is
    // put into a copy of the style in the loop, which is why the last two rows start from the same
    // style.
    const struct {
        const char* name;
        StepperHeaderStyle style;
        bool spread;
        bool linesAtCircles;
        bool titlesFitText;
    } cases[] = {
        {"at the start, short lines at the circles", circles(true, false), false, true, false},
        {"at the start, lines in the middle of the row", circles(false, false), false, false, false},
        {"an equal share each", circles(false, true), true, false, false},
        {"titles as wide as their text", circles(false, true), true, false, true},
    };
    for (const auto& c : cases) {
        StepperHeaderStyle style = c.style;
        style.titleFitsText = c.titlesFitText;
        StepperHeader header(style);
        for (int i = 0; i < 3; ++i)
            header.addStep(QStringLiteral("Adım %1").arg(i), QStringLiteral("person"));
        header.show(0);
        // The cast is unchecked: it relies on the row being laid out by a QHBoxLayout, as the
        // stretch checks below need.
        auto* row = static_cast<QHBoxLayout*>(header.row()->layout());
        // three markers, two lines, and a closing stretch unless they share the row
        ASSERT_EQ(row->count(), c.spread ? 5 : 6) << c.name;
        // When the markers share the row the last item is the third marker, at index 4; otherwise
        // it is the stretch at index 5.
        EXPECT_EQ(row->itemAt(row->count() - 1)->spacerItem() != nullptr, !c.spread) << c.name;
        // Markers sit at the even indexes 0, 2 and 4 and lines at 1 and 3, so i / 2 gives the
        // step.
        for (int i = 0; i < 5; i += 2) {
            QLayoutItem* cell = row->itemAt(i);
            ASSERT_TRUE(cell->widget()) << c.name;
            EXPECT_EQ(row->stretch(i), c.spread ? 1 : 0) << c.name;
            // circles and short lines line up at the top; otherwise the cells fill the row
            EXPECT_EQ(cell->alignment(), c.linesAtCircles ? Qt::AlignTop : Qt::Alignment()) << c.name;
            // the title under its circle: centred at its text's width, or as wide as the cell
            auto* column = static_cast<QVBoxLayout*>(cell->widget()->layout());
            EXPECT_EQ(column->itemAt(1)->widget(), header.title(i / 2)) << c.name;
            EXPECT_EQ(column->itemAt(1)->alignment(), c.titlesFitText ? Qt::AlignHCenter : Qt::Alignment()) << c.name;
        }
        QLayoutItem* joint = row->itemAt(1);
        ASSERT_TRUE(joint->widget()) << c.name;
        if (c.linesAtCircles) {
            EXPECT_EQ(joint->widget()->size(), QSize(32, 40)) << c.name;
            auto* line = joint->widget()->findChild<QFrame*>(QStringLiteral("stepMarkerLine"));
            ASSERT_TRUE(line) << c.name;
            // The 2 pixel line is centred in the 40 pixel height: (40 - 2) / 2 = 19.
            EXPECT_EQ(line->geometry(), QRect(0, 19, 32, 2)) << c.name;
        } else {
            // Here the row's item is the line itself, with no holder around it, so its vertical
            // place comes from the item's alignment.
            EXPECT_EQ(joint->widget()->objectName(), QStringLiteral("stepMarkerLine")) << c.name;
            EXPECT_EQ(joint->alignment(), Qt::AlignVCenter) << c.name;
        }
    }
}

TEST(StepperHeader, TheBarTakesItsHeightAndCorners)
{
    for (const int radius : {0, 3}) {
        StepperHeader header({.barHeight = 6, .barRadius = radius, .barTrack = kAhead, .barFill = kCurrent});
        header.addStep(QStringLiteral("Müşteri"), QString());
        header.show(0);
        EXPECT_EQ(header.bar()->maximumHeight(), 6);
        const QString sheet = header.bar()->styleSheet();
        EXPECT_TRUE(sheet.contains("QProgressBar { background: " + AppColors::css(kAhead) + ";")) << radius;
        EXPECT_TRUE(sheet.contains("QProgressBar::chunk { background: " + AppColors::css(kCurrent) + ";")) << radius;
        // A radius of 3 is written twice, once for the bar and once for its chunk; a radius of 0
        // must leave that rule out of both.
        EXPECT_EQ(sheet.count("border-radius: 3px;"), radius > 0 ? 2 : 0);
    }
}

} // namespace
