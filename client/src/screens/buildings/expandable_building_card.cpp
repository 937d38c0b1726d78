/*
 * Fills an expandable card with one building: a header with name, place, technician and
 * maintenance chip, and a details part with captioned rows and three buttons. The content is made
 * in build, which the constructor calls once the fields are in place, while the route handling
 * comes from the ExpandableCard base. Confirmed coordinates are the condition shared by several
 * parts: they choose the wording of place and address and decide whether the map and route buttons
 * are enabled.
 */
#include "screens/buildings/expandable_building_card.h"

#include "components/busy_button.h"
#include "components/expandable_card_parts.h"
#include "screens/buildings/building_view_rules.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// build reads the building, the technician name and the detail callback from the fields, so it
// runs after they have been moved in. The texts, the summary and the excluded flag are passed
// straight to it.
ExpandableBuildingCard::ExpandableBuildingCard(Building building, Texts texts,
                                               std::optional<BuildingViewRules::PeriodicSummary> summary, bool excluded,
                                               std::optional<QString> technicianName, std::function<void()> onDetail,
                                               ExpandableBuildingCardDeps deps, QWidget* parent)
    : ExpandableCard(QStringLiteral("expandableBuildingCard"),
                     {.header = QStringLiteral("buildingCardHeader"),
                      .details = QStringLiteral("buildingCardDetails"),
                      .curve = QEasingCurve::InOutQuad,
                      .raise = Raise{}},
                     parent)
    , m_building(std::move(building))
    , m_technicianName(std::move(technicianName))
    , m_onDetail(std::move(onDetail))
    , m_deps(std::move(deps))
{
    setStyleSheet(QStringLiteral("#expandableBuildingCard { background: white; border-radius: 12px; }"));
    build(texts, summary, excluded);
}

ExpandableBuildingCard::~ExpandableBuildingCard() = default;

bool ExpandableBuildingCard::coordinatesConfirmed() const
{
    return BuildingViewRules::coordinatesConfirmed(m_building);
}

void ExpandableBuildingCard::build(const Texts& texts, const std::optional<BuildingViewRules::PeriodicSummary>& summary,
                                   bool excluded)
{
    // Asked once, so that the place line, the address row and the buttons agree.
    const bool confirmed = coordinatesConfirmed();
    QHBoxLayout* row = headerRow();
    row->addWidget(CardTile::make(QStringLiteral("business"), AppColors::primary, 0.1), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    QLabel* name = AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(texts.name);
    name->setObjectName(QStringLiteral("buildingCardName"));
    lines->addWidget(name);
    auto* place = new QHBoxLayout;
    place->setSpacing(4);
    auto* pin = new QLabel;
    pin->setPixmap(AppIcons::pixmap(QStringLiteral("location_on"), Shades::grey500, 14));
    place->addWidget(pin);
    // A confirmed building in Kadıköy, İstanbul gives "Kadıköy/İstanbul (Doğrulandı)".
    const QString placeText = texts.district + QStringLiteral("/") + texts.province +
                              (confirmed ? QStringLiteral(" (Doğrulandı)") : QStringLiteral(" (Bekliyor)"));
    // The label is created empty because shortening needs the metrics of its own font. A text
    // wider than 240 pixels ends in an ellipsis, and the tooltip and the fullText property keep it
    // whole.
    m_place = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_place->setObjectName(QStringLiteral("buildingCardPlace"));
    m_place->setText(m_place->fontMetrics().elidedText(placeText, Qt::ElideRight, 240));
    m_place->setToolTip(placeText);
    m_place->setProperty("fullText", placeText);
    place->addWidget(m_place, 1);
    lines->addLayout(place);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    // Without a technician name there is neither a label here nor a row in the details.
    if (m_technicianName) {
        QLabel* technician = AppTypography::labelSmall().withColor(QColor(0x61, 0x61, 0x61)).label(
            QStringLiteral("👤 ") + *m_technicianName);
        technician->setObjectName(QStringLiteral("buildingCardTechnician"));
        technician->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; border-radius: 6px; padding: 2px 6px; }"));
        chips->addWidget(technician);
    }
    // A missing summary offers no counts, so the chip for an unavailable summary is used and the
    // excluded flag has no effect.
    const BuildingViewRules::Chip chip =
        summary ? BuildingViewRules::maintenanceChip(summary->completed, summary->total, excluded)
                : BuildingViewRules::summaryUnavailableChip();
    m_chip = AppTypography::labelSmall().withWeight(600).withColor(chip.color).label(chip.text);
    m_chip->setObjectName(QStringLiteral("buildingCardChip"));
    m_chip->setProperty("icon", chip.icon);
    // Background and border derive from the chip's own colour at 0.1 and 0.4 opacity, so a new
    // chip colour needs no change here.
    m_chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 6px; "
                                         "padding: 2px 6px; }")
                              .arg(ExpandableCardParts::rgba(chip.color, 0.1), ExpandableCardParts::rgba(chip.color, 0.4)));
    auto* chipIcon = new QLabel;
    chipIcon->setPixmap(AppIcons::pixmap(chip.icon, chip.color, 14));
    chips->addWidget(chipIcon);
    chips->addWidget(m_chip);
    chips->addStretch(1);
    lines->addLayout(chips);
    row->addLayout(lines, 1);
    row->addWidget(arrow());

    QVBoxLayout* details = detailsColumn();
    // The rows are collected first and turned into widgets by the loop below, so detailRows
    // reports the same captions and values that the card was built from. There are two to five:
    // address and district always, one more for a technician, two more for a manager.
    m_rows.append({QStringLiteral("Adres"),
                   texts.address + (confirmed ? QStringLiteral(" (Konum Doğrulandı)")
                                              : QStringLiteral(" (Konum Doğrulama Bekliyor)"))});
    m_rows.append({QStringLiteral("İlçe/Şehir"), texts.district + QStringLiteral(" / ") + texts.province});
    if (m_technicianName)
        m_rows.append({QStringLiteral("Teknisyen"), *m_technicianName});
    if (m_building.manager) {
        m_rows.append({QStringLiteral("Yapı Yöneticisi"), m_building.manager->fullName});
        m_rows.append({QStringLiteral("Telefon"), m_building.manager->phone});
    }
    // The icon is looked up by caption, so these keys must match the captions above letter for
    // letter. QHash::value returns an empty name for a caption that is not listed.
    const QHash<QString, QString> icons{{QStringLiteral("Adres"), QStringLiteral("location_on")},
                                        {QStringLiteral("İlçe/Şehir"), QStringLiteral("map")},
                                        {QStringLiteral("Teknisyen"), QStringLiteral("engineering")},
                                        {QStringLiteral("Yapı Yöneticisi"), QStringLiteral("person")},
                                        {QStringLiteral("Telefon"), QStringLiteral("phone")}};
    for (const auto& [caption, value] : std::as_const(m_rows)) {
        QLabel* shown = nullptr;
        details->addWidget(ExpandableCardParts::detailRow({Shades::grey500, Shades::grey500, QColor(0x42, 0x42, 0x42)},
                                                          icons.value(caption), caption, shown, value));
    }
    // Keep this call ahead of the lines that enable and connect the three buttons.
    addPlaceActions({.names = QStringLiteral("buildingCard%1"), .mapColor = Shades::blue700, .routeColor = Shades::green700,
                     .disabledColors = QStringLiteral("background: #E0E0E0; color: #9E9E9E;")});
    // The std::function converts to false when it holds no callable; the button is then shown
    // disabled.
    detailButton()->setEnabled(bool(m_onDetail));
    mapButton()->setEnabled(confirmed);
    routeButton()->setEnabled(confirmed);
    connect(detailButton(), &QPushButton::clicked, this, [this] {
        if (m_onDetail)
            m_onDetail();
    });
    connect(mapButton(), &QPushButton::clicked, this, &ExpandableBuildingCard::showOnMap);
    // The route button hands startsRequest a callback that returns the task of openRoute, whereas
    // the map button is connected directly to its slot.
    startsRequest(routeButton(), [this] { return openRoute(); });
}

QList<std::pair<QString, QString>> ExpandableBuildingCard::detailRows() const
{
    return m_rows;
}

void ExpandableBuildingCard::showOnMap()
{
    openMapPage(m_deps.mapPage, m_building.id);
}

// The qualified name is required: this method hides the base one of the same name, and an
// unqualified call with these arguments would not compile.
QList<QUrl> ExpandableBuildingCard::routeLinks() const
{
    return ExpandableCard::routeLinks(m_deps, m_building);
}

// Nothing is awaited here. co_return alone makes this a coroutine, which lets it return the
// OwnedTask that the route button's callback passes on.
OwnedTask<void> ExpandableBuildingCard::openRoute()
{
    ExpandableCard::openRoute(m_deps, m_building);
    co_return;
}
