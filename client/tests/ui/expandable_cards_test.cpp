// The list cards that open in place, each as the user meets it: a tap on the
// header opens the details to their full height and a second tap closes
// them; a tap elsewhere or with the other button leaves the card as it is.
// Pictures of each card closed and open go to the build folder's
// "screenshots/cards".
#include "screens/buildings/expandable_building_card.h"
#include "screens/contracts/contract_card.h"
#include "screens/issues/expandable_issue_card.h"
#include "screens/maintenance_run/expandable_maintenance_card.h"
#include "screens/technicians/expandable_elevator_card.h"
#include "support/picture_checks.h"
#include "theme/app_theme.h"
#include "ui/ui_test_helpers.h"
#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using uitest::settle;
using uitest::waitUntil;

namespace {

// The moment the tests fix as now, so dates built from it mean the same on every run. Counted from
// 10 December 2026, the contract below runs from 1 September 2026 to 28 June 2027, and the issue
// was reported at 09:00 that day.
const QDateTime kNow = FirmTime::wallTime(QDate(2026, 12, 10), QTime(10, 0));

Customer cardManager()
{
    Customer m;
    m.fullName = QStringLiteral("Ayşe Aydın");
    m.phone = QStringLiteral("0532 111 22 33");
    return m;
}

Building cardBuilding()
{
    Building b;
    b.id = QStringLiteral("b1");
    b.name = QStringLiteral("Moda Sitesi");
    b.address = QStringLiteral("Caferağa Mah. Moda Cad. No: 12");
    b.district = QStringLiteral("Kadıköy");
    b.province = QStringLiteral("İstanbul");
    b.latitude = 40.98;
    b.longitude = 29.02;
    b.isConfirmed = true;
    b.manager = cardManager();
    return b;
}

// One kind of card with its type erased, so that one loop can run them all. The two functions
// belong together: expanded casts to the type that make built, so hand it only a card from the
// same case.
struct CardCase {
    const char* name;
    // Each call builds a new card without a parent; the layout in CardSheet gives it one, and with
    // it an owner.
    std::function<QFrame*()> make;
    std::function<bool(QFrame*)> expanded;
};

template <typename Card>
CardCase cardCase(const char* name, std::function<Card*()> make)
{
    // The inner lambda keeps its own copy of make, which is gone as a parameter once this returns.
    // The cast back to Card is unchecked, so Card must be the card's real type.
    return {name, [make] { return static_cast<QFrame*>(make()); },
            [](QFrame* c) { return static_cast<Card*>(c)->isExpanded(); }};
}

// The header and the details by their names: "<name>CardHeader", "<name>CardDetails".
QWidget* cardPart(const CardCase& c, QFrame* card, const char* part)
{
    // For the case "issue" and the part "Header" this looks for "issueCardHeader" at any depth
    // under the card. It gives null when no widget has that name.
    return card->findChild<QWidget*>(QString::fromLatin1(c.name) + QStringLiteral("Card") + QString::fromLatin1(part));
}

// A case's name serves as the start of the widget names cardPart() looks for, as the trace of a
// failed check and as the start of the picture's file name. It must match the card's own object
// names, and two cases with one name would overwrite each other's pictures.
QList<CardCase> cardCases()
{
    return {
        cardCase<ExpandableBuildingCard>("building", [] {
            const Building b = cardBuilding();
            return new ExpandableBuildingCard(b, {b.name, b.address, b.district, b.province},
                                              BuildingViewRules::PeriodicSummary{1, 3}, false, QStringLiteral("Ali Usta"),
                                              [] {}, {});
        }),
        cardCase<ExpandableElevatorCard>("elevator", [] {
            Elevator e;
            e.buildingId = QStringLiteral("b1");
            e.buildingName = QStringLiteral("Moda Sitesi");
            e.serialNumber = QStringLiteral("E-000000101");
            e.address = QStringLiteral("Moda Cad. No: 12");
            e.district = QStringLiteral("Kadıköy");
            e.labelColor = LabelColor::green;
            return new ExpandableElevatorCard(e, [] {}, cardBuilding(), {});
        }),
        cardCase<ExpandableContractCard>("contract", [] {
            Contract c;
            c.id = QStringLiteral("c1");
            c.title = QStringLiteral("Moda Sitesi Bakım Sözleşmesi");
            c.documentNumber = QStringLiteral("KRT-1");
            c.customerName = QStringLiteral("Ayşe Aydın");
            c.buildingName = QStringLiteral("Moda Sitesi");
            c.status = QStringLiteral("active");
            c.contractStartDate = kNow.addDays(-100);
            c.contractEndDate = kNow.addDays(200);
            c.monthlyMaintenanceFee = 1500;
            c.hasWarranty = true;
            return new ExpandableContractCard(c, {.empty = false, .hasWarranty = true, .text = QStringLiteral("Garantili")}, [] {}, kNow);
        }),
        cardCase<ExpandableIssueCard>("issue", [] {
            Issue i;
            i.id = QStringLiteral("i1");
            i.elevatorId = QStringLiteral("e1");
            i.buildingName = QStringLiteral("Moda Sitesi");
            i.description = QStringLiteral("Kapı kapanmıyor");
            i.status = IssueStatus::faulty;
            i.reportTime = kNow.addSecs(-3600);
            return new ExpandableIssueCard(i, {}, QStringLiteral("Moda Cad. No: 12"), QStringLiteral("Kadıköy"),
                                           QStringLiteral("E-000000101"));
        }),
        cardCase<ExpandableMaintenanceCard>("maintenance", [] {
            ExpandableMaintenanceCardEntry e;
            e.maintenance.id = QStringLiteral("m1");
            e.maintenance.elevatorId = QStringLiteral("e1");
            e.maintenance.status = MaintenanceStatus::IN_PROGRESS;
            e.maintenance.isPeriodic = true;
            e.maintenance.maintenanceMonth = 12;
            e.maintenance.maintenanceYear = 2026;
            e.maintenance.notes = QStringLiteral("Yağlama yapılacak");
            e.maintenance.date = kNow;
            e.buildingName = QStringLiteral("Moda Sitesi");
            e.elevatorName = QStringLiteral("A Blok");
            e.address = QStringLiteral("Moda Cad. No: 12");
            e.district = QStringLiteral("Kadıköy");
            e.serialNumber = QStringLiteral("E-000000101");
            e.sequenceNumber = 2;
            return new ExpandableMaintenanceCard(e, {});
        }),
    };
}

// A grey sheet the width of a phone with the card on it.
struct CardSheet {
    // Owns the card through its layout: the card goes when the sheet does, so the three pointers
    // below are good only as long as this struct is.
    QWidget sheet;
    QFrame* card = nullptr;
    QWidget* header = nullptr;
    QWidget* details = nullptr;

    explicit CardSheet(const CardCase& c)
    {
        AppTheme::install(*qApp, qEnvironmentVariable("QORIN_SOURCE_DIR") + QStringLiteral("/client/assets/fonts"));
        sheet.setAutoFillBackground(true);
        QPalette grey = sheet.palette();
        grey.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
        sheet.setPalette(grey);
        auto* column = new QVBoxLayout(&sheet);
        column->setContentsMargins(16, 16, 16, 16);
        card = c.make();
        column->addWidget(card);
        // Takes the spare height under the card. Without it the card, alone in the column, could
        // be stretched down the sheet even while closed.
        column->addStretch(1);
        sheet.resize(400, 720);
        sheet.show();
        header = cardPart(c, card, "Header");
        details = cardPart(c, card, "Details");
    }

    // The null checks come first, so a missing part gives false at once. The tests assert this
    // before they tap, since the other steps use header and details unchecked.
    bool shown() const { return header && details && waitUntil([this] { return header->isVisible(); }); }
    // A tap on the header, then the details at their full height.
    bool openByTap() const
    {
        // The same tap closes an open card, so call this only on a closed one.
        QTest::mouseClick(header, Qt::LeftButton);
        // Being visible isn't enough, since details still growing are visible too; a maximum
        // height at Qt's own no-limit value is taken as the end of the growth.
        return waitUntil([this] { return details->isVisible() && details->maximumHeight() == QWIDGETSIZE_MAX; });
    }
    QImage picture(const QString& name)
    {
        settle();
        const QImage image = sheet.grab().toImage();
        // The qualified name finds the namespace picture, not this method: a name before :: is
        // looked up among types and namespaces only. A blank image fails the test without stopping
        // it, so the file is still written to look at.
        EXPECT_TRUE(picture::notBlank(image)) << name.toStdString();
        const QString dir = qEnvironmentVariable("QORIN_BUILD_DIR") + QStringLiteral("/screenshots/cards");
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
        return image;
    }
};

} // namespace

TEST(ExpandableCards, ATapOnTheHeaderOpensAndClosesTheDetails)
{
    FirmTime::FixedNow now(kNow);
    for (const CardCase& c : cardCases()) {
        SCOPED_TRACE(c.name);
        CardSheet s(c);
        ASSERT_TRUE(s.shown());
        EXPECT_FALSE(s.details->isVisible());

        // The other button and a tap beside the header do nothing.
        QTest::mouseClick(s.header, Qt::RightButton);
        // Two pixels above the card's bottom edge, in the middle of its width: on a card 100 high
        // that is y = 98. The click goes straight to the card, whatever child lies at that point.
        QTest::mouseClick(s.card, Qt::LeftButton, {}, QPoint(s.card->width() / 2, s.card->height() - 2));
        EXPECT_FALSE(c.expanded(s.card));
        EXPECT_FALSE(s.details->isVisible());

        ASSERT_TRUE(s.openByTap());
        EXPECT_TRUE(c.expanded(s.card));
        EXPECT_GT(s.details->height(), 40);
        // A tap inside the open details keeps them open.
        QTest::mouseClick(s.details, Qt::LeftButton, {}, QPoint(s.details->width() / 2, 2));
        // A click the details don't take goes up to the card as their parent, so the card has to
        // tell it from a tap on its header.
        EXPECT_TRUE(c.expanded(s.card));

        QTest::mouseClick(s.header, Qt::LeftButton);
        // The state turns within the click itself, while the details may take a while to close;
        // hence the plain check here and the wait after it.
        EXPECT_FALSE(c.expanded(s.card));
        ASSERT_TRUE(waitUntil([&] { return s.details->isHidden(); }));

        // Opened again, it grows to its full height once more.
        ASSERT_TRUE(s.openByTap());
    }
}

TEST(ExpandableCards, PicturesClosedAndOpen)
{
    FirmTime::FixedNow now(kNow);
    for (const CardCase& c : cardCases()) {
        SCOPED_TRACE(c.name);
        CardSheet s(c);
        ASSERT_TRUE(s.shown());
        // Kept for the comparison after the tap, which is by content: a tap that changed nothing
        // on the sheet would leave two equal images.
        const QImage closed = s.picture(QString::fromLatin1(c.name) + QStringLiteral("_closed"));
        ASSERT_TRUE(s.openByTap());
        // open, the card is taller than closed
        EXPECT_NE(s.picture(QString::fromLatin1(c.name) + QStringLiteral("_open")), closed);
    }
}
