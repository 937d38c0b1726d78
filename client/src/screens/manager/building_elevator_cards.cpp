/*
 * Builds the elevator part of a building's page: a titled card with either an empty message or one
 * framed group per block. The section function at the end is the entry point; it hands each group
 * to the group builder, which lays out fixed-height tiles in a grid on desktop or full-width cards
 * in a column on mobile. The section's settings travel down by reference, while each tile or card
 * keeps its own copy of its elevator and of the open callback, which a click runs with that
 * elevator. The widgets show the data as it was when they were built.
 */
#include "screens/manager/building_elevator_cards.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "models/elevator.h"
#include "screens/manager/building_detail_rules.h"
#include "providers/lists/elevator_list_rules.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using ElevatorOpen = std::function<void(const Elevator&)>;

QLabel* beCentredNote(const QString& text, bool italic)
{
    QLabel* label = AppTypography::bodyMedium().withColor(Shades::grey500).withItalic(italic).label(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The fixed height keeps tiles in a grid row level whatever their text. A line added here has to
// fit within those 200 pixels, as the tile does not grow.
QWidget* desktopElevatorCard(const Elevator& e, const ElevatorOpen& open)
{
    auto* tile = new ClickableFrame;
    tile->setObjectName(QStringLiteral("elevatorTile"));
    tile->setFixedHeight(200);
    QColor border = AppColors::primary;
    border.setAlphaF(0.2);
    // The colour is written with its alpha, since the plain name() would drop it and give a solid
    // border. An alpha of 0.2 becomes 51 of 255, so the text starts with #33 followed by the red,
    // green and blue digits.
    tile->setStyleSheet(QStringLiteral("#elevatorTile { background: white; border: 1px solid %1; border-radius: 10px; }")
                            .arg(border.name(QColor::HexArgb)));
    auto* column = Box::column(tile, {12, 10, 12, 10}, 6);
    auto* top = new QHBoxLayout;
    // The icon and dot are placed by hand because they overlap, which a row layout would not
    // allow. The dot spans x 24 to 34 and the icon is 28 wide from x 0, so they share 4 pixels.
    // The dot is created second and is therefore drawn on top; its radius of 5 is half its size,
    // making it a circle.
    auto* iconHost = new QWidget;
    iconHost->setFixedSize(34, 30);
    auto* icon = new IconView(QStringLiteral("elevator"), AppColors::primary, 28, iconHost);
    icon->move(0, 2);
    auto* dot = new QLabel(iconHost);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(ElevatorListRules::labelColor(e.labelColor).name()));
    dot->move(24, 0);
    top->addWidget(iconHost);
    top->addStretch(1);
    top->addWidget(e.includeInMaintenance ? detailChip(QString(), QStringLiteral("Bakımda"), Shades::green500, 11)
                                          : detailChip(QString(), QStringLiteral("Bakım Dışında"), Shades::red500, 11));
    column->addLayout(top);
    // The name is held to one line and shortened when too long, so it cannot push the lines below
    // it out of the fixed height.
    auto* name = new ElidedLabel(BuildingDetailRules::elevatorDisplayName(e), 1);
    name->setObjectName(QStringLiteral("elevatorName"));
    AppTypography::titleSmall().withColor(AppColors::textPrimary).applyTo(name);
    column->addWidget(name);
    // Adds one line with an icon and text to the tile. An invalid colour, as a default QColor()
    // is, stands for the secondary text colour, so callers name a colour just where it carries
    // meaning. The object name lets a line be found later.
    const auto line = [column](const QString& icon, const QString& text, const QColor& color, const QString& object) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new IconView(icon, color.isValid() ? color : AppColors::textSecondary, 16));
        QLabel* label = AppTypography::bodySmall().withColor(color.isValid() ? color : AppColors::textSecondary).label(text);
        label->setObjectName(object);
        row->addWidget(label, 1);
        column->addLayout(row);
    };
    // Trimming removes the joining space when the brand or the model comes back empty.
    line(QStringLiteral("precision_manufacturing"),
         (DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(e.model)).trimmed(),
         QColor(), QStringLiteral("brandModel"));
    line(QStringLiteral("fingerprint"), QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(e.serialNumber),
         QColor(), QStringLiteral("serialLine"));
    line(QStringLiteral("label"), QStringLiteral("Etiket: ") + displayName(e.labelColor), ElevatorListRules::labelColor(e.labelColor),
         QStringLiteral("labelLine"));
    // Both branches add a line under the same object name, so the tile keeps its number of lines;
    // the colour tells a recorded date from none. The date is taken in the firm's zone, as the day
    // may differ from the one in UTC.
    if (e.lastMaintenance)
        line(QStringLiteral("home_repair_service"), e.lastMaintenance->toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy")),
             Shades::green500, QStringLiteral("lastMaintenance"));
    else
        line(QStringLiteral("home_repair_service"), QStringLiteral("Henüz bakım yapılmadı"), Shades::red500,
             QStringLiteral("lastMaintenance"));
    column->addStretch(1);
    // The elevator and callback are captured by value because the click comes long after this
    // function has returned, when the references it was given may no longer be valid.
    QObject::connect(tile, &ClickableFrame::clicked, tile, [open, e] { open(e); });
    return tile;
}

// Unlike the desktop tile, this card has no fixed height, so optional lines can be left out and
// the card shrinks.
QWidget* mobileElevatorCard(const Elevator& e, const ElevatorOpen& open)
{
    auto* card = new ClickableFrame;
    card->setObjectName(QStringLiteral("elevatorCard"));
    card->setStyleSheet(QStringLiteral("#elevatorCard { background: white; border: 1px solid #EEEEEE; border-radius: 10px; }"));
    auto* row = Box::row(card, {10, 10, 6, 10});
    auto* iconHost = new QWidget;
    iconHost->setFixedSize(40, 36);
    auto* icon = new IconView(QStringLiteral("elevator"), AppColors::primary, 30, iconHost);
    icon->move(0, 4);
    // The label colour carries its letter here, where the desktop tile spells the label out on a
    // line of its own. The badge is 16 wide at x 24, ending exactly at the host's width of 40, and
    // covers 6 pixels of the 30 wide icon.
    auto* letter = new QLabel(BuildingViewRules::labelLetter(e.labelColor), iconHost);
    letter->setAlignment(Qt::AlignCenter);
    letter->setFixedSize(16, 16);
    letter->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; font-size: 9px; font-weight: 700;")
                              .arg(ElevatorListRules::labelColor(e.labelColor).name()));
    letter->move(24, 0);
    row->addWidget(iconHost, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* name = AppTypography::titleSmall().withColor(AppColors::textPrimary).label(BuildingDetailRules::elevatorDisplayName(e));
    name->setObjectName(QStringLiteral("elevatorName"));
    column->addWidget(name);
    const QString brandModel =
        (DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(e.model)).trimmed();
    // With neither a brand nor a model to show, the line is skipped instead of leaving a blank
    // one.
    if (!brandModel.isEmpty())
        column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(brandModel));
    auto* last = new QHBoxLayout;
    last->setSpacing(4);
    // The icon and text are red whether or not a maintenance is recorded; here the wording alone
    // tells the two cases apart.
    last->addWidget(new IconView(QStringLiteral("calendar_today"), Shades::red500, 14));
    QLabel* lastText = AppTypography::bodySmall().withColor(Shades::red500).label(
        QStringLiteral("Son Bakım: ") +
        (e.lastMaintenance ? e.lastMaintenance->toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy"))
                           : QStringLiteral("Yapılmadı")));
    lastText->setObjectName(QStringLiteral("lastMaintenance"));
    last->addWidget(lastText, 1);
    column->addLayout(last);
    column->addWidget(AppTypography::bodySmall()
                          .withColor(e.includeInMaintenance ? Shades::green500 : Shades::red500)
                          .label(e.includeInMaintenance ? QStringLiteral("Bakım Kapsamında") : QStringLiteral("Bakım Dışında")));
    // The raw serial number decides, not its display form, so an elevator without one gets no
    // line. The desktop tile adds its serial line in both cases.
    if (!e.serialNumber.isEmpty()) {
        QLabel* serial = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(e.serialNumber));
        serial->setObjectName(QStringLiteral("serialLine"));
        column->addWidget(serial);
    }
    row->addLayout(column, 1);
    row->addWidget(new IconView(QStringLiteral("chevron_right"), Shades::grey500, 22), 0, Qt::AlignVCenter);
    QObject::connect(card, &ClickableFrame::clicked, card, [open, e] { open(e); });
    return card;
}

QWidget* elevatorGroup(const BuildingViewRules::ElevatorGroup& g, const BuildingElevatorSection& s)
{
    const QString title = BuildingViewRules::groupTitle(g);
    auto* group = new QFrame;
    group->setObjectName(QStringLiteral("blockGroup"));
    group->setStyleSheet(QStringLiteral("#blockGroup { background: #FAFAFA; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(group);
    // The bottom margin on desktop keeps the last row of tiles off the frame's edge. The sides
    // stay at 0 so the coloured header can span the full width; the grid brings its own side
    // margins.
    column->setContentsMargins(0, 0, 0, s.desktop ? 12 : 0);
    column->setSpacing(8);
    auto* head = new QLabel(title);
    head->setObjectName(QStringLiteral("blockHeader"));
    // The second argument fills in more than one value. On desktop it sets the radius to 0px and
    // then adds two declarations that round the top corners by 10px to match the frame. They must
    // come after the general radius, which would otherwise reset them. On mobile it is a plain 8px
    // for all four corners.
    head->setStyleSheet(QStringLiteral("#blockHeader { background: %1; color: white; font-weight: 600; padding: 8px 12px; "
                                       "border-radius: %2; }")
                            .arg(AppColors::css(AppColors::primary),
                                 s.desktop ? QStringLiteral("0px; border-top-left-radius: 10px; "
                                                              "border-top-right-radius: 10px")
                                             : QStringLiteral("8px")));
    column->addWidget(head);
    // A block without elevators keeps its header and shows a note, so it still appears in the
    // list.
    if (g.elevators.isEmpty()) {
        QLabel* none = beCentredNote(QStringLiteral("Bu blokta asansör bulunmuyor"), true);
        none->setObjectName(QStringLiteral("emptyBlock"));
        none->setContentsMargins(8, 12, 8, 12);
        column->addWidget(none);
        return group;
    }
    if (s.desktop) {
        auto* gridHost = new QWidget;
        auto* grid = new QGridLayout(gridHost);
        grid->setContentsMargins(12, 4, 12, 0);
        grid->setSpacing(12);
        // Tiles fill the grid row by row: with three columns, index 4 goes to row 4 / 3 = 1 and
        // column 4 % 3 = 1. The column count must be at least 1, since both operations divide by
        // it.
        for (int i = 0; i < g.elevators.size(); ++i)
            grid->addWidget(desktopElevatorCard(g.elevators[i], s.open), i / s.gridColumns, i % s.gridColumns);
        // Equal stretch on each column, including those without a tile, keeps widths even. A
        // single elevator in three columns takes about a third of the width instead of the full
        // row.
        for (int c = 0; c < s.gridColumns; ++c)
            grid->setColumnStretch(c, 1);
        column->addWidget(gridHost);
    } else {
        for (const Elevator& e : g.elevators)
            column->addWidget(mobileElevatorCard(e, s.open));
    }
    return group;
}

} // namespace

QWidget* buildingElevatorSection(const BuildingElevatorSection& s)
{
    auto* card = new DetailCard(QStringLiteral("Asansörler"), QStringLiteral("elevator"));
    // The button is optional; without one the card gets no action area from here.
    if (s.add)
        card->addActions({s.add}, s.desktop);
    QVBoxLayout* r = card->rows();
    // A list that is not loaded and an empty one show the same message. The return comes before
    // the groups are looked at, so a building with blocks but no elevators shows this one message,
    // not a note per block.
    if (!s.elevators || s.elevators->isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("elevatorsEmpty"));
        auto* column = new QVBoxLayout(empty);
        column->addWidget(new IconView(QStringLiteral("elevator"), Shades::grey500, 56), 0, Qt::AlignCenter);
        column->addWidget(AppTypography::titleSmall().withColor(AppColors::textSecondary).label(
                              QStringLiteral("Asansör Bulunamadı")),
                          0, Qt::AlignCenter);
        column->addWidget(beCentredNote(QStringLiteral("Bu binada henüz asansör bulunmuyor."), false));
        r->addWidget(empty);
        return card;
    }
    r->setSpacing(16);
    // Groups are drawn in the order given, without sorting or filtering, so the caller decides
    // both the order and which elevators belong to which block.
    for (const BuildingViewRules::ElevatorGroup& g : s.groups)
        r->addWidget(elevatorGroup(g, s));
    r->addSpacing(16);
    return card;
}
