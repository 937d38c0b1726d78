/*
 * Shows one elevator as a card with a header and fold-out details, including its maintenance state
 * for the current month. The constructor calls build(), which creates every row from the
 * elevator's own data. The building is a separate, optional piece: it comes with the constructor,
 * through offerBuilding(), or from loadBuilding() when the card is opened. Each of these ways
 * stores it in m_building and passes it to offerPlace(), and the route methods read it from there.
 */
#include "screens/technicians/expandable_elevator_card.h"

#include "components/expandable_card_parts.h"
#include "enums/elevator_type.h"
#include "services/interfaces/i_building_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shadow_effect.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "theme/shades.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ECP = ExpandableCardParts;

namespace {

// Placeholder text that build() compares with the manager fields to decide whether their rows
// appear. The match is exact, so an empty string counts as a given value.
const QString kNotGiven = QStringLiteral("Belirtilmemiş");

} // namespace

ExpandableElevatorCard::ExpandableElevatorCard(Elevator elevator, std::function<void()> onTap,
                                               std::optional<Building> building, ExpandableElevatorCardDeps deps,
                                               QWidget* parent)
    : ExpandableCard(QStringLiteral("expandableElevatorCard"),
                     {.header = QStringLiteral("elevatorCardHeader"),
                      .details = QStringLiteral("elevatorCardDetails"),
                      .arrowSize = 22,
                      .raise = Raise{.closedBlur = 12, .closedDrop = 3, .openBlur = 24, .openDrop = 8}},
                     parent)
    , m_elevator(std::move(elevator))
    , m_onTap(std::move(onTap))
    , m_building(std::move(building))
    , m_deps(std::move(deps))
{
    // Comes after the member initialisers because build() reads m_elevator and m_building.
    build();
}

ExpandableElevatorCard::~ExpandableElevatorCard() = default;

// The first matching rule wins. A red or yellow label excludes the elevator before
// includeInMaintenance is looked at; the text is the same in all three cases and just the colour
// tells them apart. After that come the month plan and the last maintenance. Example for a planned
// March: last done in February, or in March a year earlier, gives due; done this March gives
// completed.
ExpandableElevatorCard::Status ExpandableElevatorCard::maintenanceStatus(const Elevator& e, const QDateTime& now)
{
    const QString excluded = QStringLiteral("Bakıma Dahil Değil");
    const QString due = QStringLiteral("Periyodik Bakım Gerekli");
    if (e.labelColor == LabelColor::red)
        return {excluded, Shades::red500};
    if (e.labelColor == LabelColor::yellow)
        return {excluded, Shades::amber500};
    if (!e.includeInMaintenance)
        return {excluded, Shades::grey500};
    // The date is read from now without conversion, so callers need to pass a time already in the
    // firm's zone.
    const QDate today = now.date();
    if (!e.isMaintenanceMonth(today.month()))
        return {QStringLiteral("Bakım Ayı Değil"), Shades::blueGrey500};
    if (!e.lastMaintenance)
        return {due, Shades::grey500};
    // Converted before comparing because the month can differ between zones. If the firm's zone
    // were three hours ahead of UTC, a stamp of 22:30 UTC on the last day of March would count as
    // April.
    const QDate last = e.lastMaintenance->toTimeZone(FirmTime::zone()).date();
    if (last.month() != today.month() || last.year() != today.year())
        return {due, Shades::grey500};
    return {QStringLiteral("Bakım Tamamlandı"), Shades::green500};
}

// A custom label wins if it is set and not empty; otherwise the name is built from the serial
// number.
QString ExpandableElevatorCard::elevatorName(const Elevator& e)
{
    if (e.rawCustomLabel && !e.rawCustomLabel->isEmpty())
        return *e.rawCustomLabel;
    return QStringLiteral("Asansör ") + DisplayUtils::getDisplayValue(e.serialNumber);
}

QColor ExpandableElevatorCard::labelColor(LabelColor label)
{
    switch (label) {
    case LabelColor::red:
        return Shades::red500;
    case LabelColor::blue:
        return Shades::blue500;
    case LabelColor::green:
        return Shades::green500;
    case LabelColor::yellow:
        return Shades::amber500;
    }
    // Reached by a value outside the four cases. With no default in the switch, compilers can warn
    // when a new enumerator is left out.
    return Shades::grey500;
}

QString ExpandableElevatorCard::typeText(ElevatorType type) { return displayName(type); }

// Meant to run once per card: a second call would add the widgets and the m_rows entries again.
void ExpandableElevatorCard::build()
{
    const QColor label = labelColor(m_elevator.labelColor);
    setStyleSheet(QStringLiteral("#expandableElevatorCard { background: white; border-radius: 16px; }"));
    QHBoxLayout* head = headerRow();
    auto* square = new QLabel;
    square->setObjectName(QStringLiteral("elevatorLabelSquare"));
    square->setFixedSize(44, 44);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(AppIcons::pixmap(QStringLiteral("elevator"), Qt::white, 24));
    square->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }").arg(label.name()));
    auto* glow = new ShadowEffect(square);
    glow->setBlurRadius(10);
    glow->setOffset(0, 2);
    // Alpha 90 of 255 makes the glow about 35 percent opaque, in the label's own colour.
    glow->setColor(QColor(label.red(), label.green(), label.blue(), 90));
    square->setGraphicsEffect(glow);
    head->addWidget(square);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = AppTypography::titleMedium().withWeight(600).label(QString());
    name->setObjectName(QStringLiteral("elevatorCardName"));
    // The label is created empty so that its own font can measure the text. Names wider than 240
    // pixels end in an ellipsis, and the tooltip keeps the full name.
    name->setText(name->fontMetrics().elidedText(elevatorName(m_elevator), Qt::ElideRight, 240));
    name->setToolTip(elevatorName(m_elevator));
    names->addWidget(name);
    auto* place = new QHBoxLayout;
    place->setSpacing(4);
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(QStringLiteral("business"), Shades::grey500, 14));
    place->addWidget(glyph);
    QLabel* building = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    building->setObjectName(QStringLiteral("elevatorCardBuilding"));
    // Cut at 220 pixels; the full building name is in the first detail row.
    building->setText(building->fontMetrics().elidedText(m_elevator.buildingName, Qt::ElideRight, 220));
    place->addWidget(building, 1);
    names->addLayout(place);
    head->addLayout(names, 1);
    QLabel* arrowBox = arrow();
    arrowBox->setFixedSize(32, 32);
    arrowBox->setAlignment(Qt::AlignCenter);
    arrowBox->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(ECP::rgba(label, 0.12)));
    setArrowColor(label);
    head->addWidget(arrowBox);

    QVBoxLayout* details = detailsColumn();
    // Worked out at build time, so the text and colour reflect the moment the card was created.
    const Status status = maintenanceStatus(m_elevator, FirmTime::now());
    auto* statusRow = new QHBoxLayout;
    auto* statusIcon = new QLabel;
    statusIcon->setFixedSize(36, 36);
    statusIcon->setAlignment(Qt::AlignCenter);
    statusIcon->setPixmap(AppIcons::pixmap(QStringLiteral("build"), status.color, 20));
    // A radius of 18 is half of the 36-pixel side, which makes the square a circle.
    statusIcon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 18px; }").arg(ECP::rgba(status.color, 0.15)));
    statusRow->addWidget(statusIcon);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(0);
    statusTexts->addWidget(AppTypography::labelSmall().withColor(AppColors::textSecondary).label(QStringLiteral("Bakım Durumu")));
    m_status = AppTypography::bodyMedium().withWeight(600).withColor(status.color).label(status.text);
    m_status->setObjectName(QStringLiteral("elevatorCardStatus"));
    statusTexts->addWidget(m_status);
    statusRow->addLayout(statusTexts, 1);
    details->addLayout(statusRow);

    // Puts the row on screen and records its caption and value in m_rows, so that list keeps the
    // order shown.
    const auto addRow = [&](const QString& icon, const QString& caption, const QString& value) {
        QLabel* v = nullptr;
        details->addWidget(ECP::detailRow(icon, caption, v, value));
        m_rows.append({caption, value});
    };
    addRow(QStringLiteral("business"), QStringLiteral("Bina"), m_elevator.buildingName);
    addRow(QStringLiteral("qr_code"), QStringLiteral("Seri No"), DisplayUtils::getDisplayValue(m_elevator.serialNumber));
    addRow(QStringLiteral("location_on"), QStringLiteral("Adres"), m_elevator.address);
    addRow(QStringLiteral("location_city"), QStringLiteral("İlçe"), m_elevator.district);
    addRow(QStringLiteral("precision_manufacturing"), QStringLiteral("Marka/Model"),
           DisplayUtils::getDisplayValue(m_elevator.brand) + QStringLiteral(" ") + DisplayUtils::getDisplayValue(m_elevator.model));
    addRow(QStringLiteral("category"), QStringLiteral("Tip"), typeText(m_elevator.type));
    addRow(QStringLiteral("fitness_center"), QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(m_elevator.capacity));
    addRow(QStringLiteral("layers"), QStringLiteral("Kat Sayısı"), DisplayUtils::getDisplayValueForStops(m_elevator.numberOfStops));
    addRow(QStringLiteral("speed"), QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(m_elevator.speed));
    // Each manager row depends on its own field: a known name with a contact not given adds the
    // name row alone.
    if (m_elevator.managerName != kNotGiven || m_elevator.managerContact != kNotGiven) {
        if (m_elevator.managerName != kNotGiven)
            addRow(QStringLiteral("person"), QStringLiteral("Yapı Yöneticisi"), m_elevator.managerName);
        if (m_elevator.managerContact != kNotGiven)
            addRow(QStringLiteral("phone"), QStringLiteral("Telefon"), m_elevator.managerContact);
    }
    addPlaceActions({.names = QStringLiteral("elevator%1Button"), .mapColor = Shades::blue500, .routeColor = Shades::green500});
    connect(detailButton(), &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a card made without a tap handler ignores the
        // click.
        if (m_onTap)
            m_onTap();
    });
    connect(mapButton(), &QPushButton::clicked, this, &ExpandableElevatorCard::showOnMap);
    connect(routeButton(), &QPushButton::clicked, this, &ExpandableElevatorCard::openRoute);
    // Covers a building given at construction. If there is none yet, offerPlace() is called again
    // once one arrives.
    offerPlace(m_building);
}

// Loading on opening means a card that stays closed makes no request for its building. Opening
// again after a failed load tries once more.
void ExpandableElevatorCard::expansionToggled(bool open)
{
    if (open)
        QCoro::connect(loadBuilding(), this, [] {});
}

// Accepts a building found elsewhere, but does not replace one the card already has. Once it is
// stored, later openings skip the request.
void ExpandableElevatorCard::offerBuilding(const std::optional<Building>& building)
{
    if (!building || m_building)
        return;
    m_building = building;
    m_loadingBuilding = false;
    offerPlace(m_building);
}

OwnedTask<void> ExpandableElevatorCard::loadBuilding()
{
    if (m_building || m_loadingBuilding || !m_deps.buildings)
        co_return;
    QPointer<ExpandableElevatorCard> self(this);
    // Set before the wait, so closing and reopening the card during a load does not start a second
    // one. The catch clears it, otherwise one failure would block later tries.
    m_loadingBuilding = true;
    try {
        const Building building = co_await m_deps.buildings->getBuilding(m_elevator.buildingId);
        if (!self)
            co_return;
        m_building = building;
        m_loadingBuilding = false;
        offerPlace(m_building);
    } catch (...) {
        Logger::error(QStringLiteral("Error loading building for elevator card"), std::current_exception());
        if (self)
            m_loadingBuilding = false;
    }
}

// Needs just the building's id, so it does not depend on the building being loaded.
void ExpandableElevatorCard::showOnMap()
{
    openMapPage(m_deps.mapPage, m_elevator.buildingId);
}

QList<QUrl> ExpandableElevatorCard::routeLinks() const
{
    return ExpandableCard::routeLinks(m_deps, m_building);
}

// Does nothing until a building with both coordinates is there.
void ExpandableElevatorCard::openRoute()
{
    if (m_building && m_building->latitude && m_building->longitude)
        ExpandableCard::openRoute(m_deps, m_building);
}
