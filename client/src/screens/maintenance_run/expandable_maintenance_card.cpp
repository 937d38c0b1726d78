/*
 * Draws one maintenance entry as an expandable card and opens its detail, map and route. The
 * constructor takes the entry, builds the widgets once and then calls update(), which repaints
 * whatever depends on status, header width or the loaded building. Opening the card starts
 * loadBuilding(), which reads the elevator, then its building, and calls update() again so the
 * place and manager rows can fill. The actions share m_elevator and m_building with that load, and
 * their pages come from the page function in m_deps, which may be empty.
 */
#include "screens/maintenance_run/expandable_maintenance_card.h"

#include "layouts/screen_host.h"
#include "components/expandable_card_parts.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "screens/maintenance_run/technician_maintenance_list_data.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/core/service_locator.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "theme/shades.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {


// The label is rich text so that the word "info" can be set in the Material Icons font, which
// draws it as a glyph. Because of that the message has to be HTML-escaped: a "<" in it would
// otherwise be read as markup.
QLabel* maintCardInfoLine(const QString& text, const QColor& color)
{
    auto* line = new QLabel;
    line->setTextFormat(Qt::RichText);
    const QString icon = QStringLiteral("<span style=\"font-family:'Material Icons'; font-size:14px;\">info</span>");
    line->setText(icon + QStringLiteral(" ") + text.toHtmlEscaped());
    line->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 12px; }").arg(color.name()));
    return line;
}

} // namespace

// The page function keeps a plain pointer to the host that is current at this call, so that host
// has to outlive every card holding these deps. With no current host, page stays empty and
// openDetail() returns without opening anything.
ExpandableMaintenanceCardDeps ExpandableMaintenanceCardDeps::fromRegistry(ServiceLocator& registry)
{
    ExpandableMaintenanceCardDeps deps;
    deps.elevators = &registry.get<IElevatorService>();
    deps.buildings = &registry.get<IBuildingService>();
    if (ScreenHost* app = ScreenHost::current())
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    return deps;
}

ExpandableMaintenanceCard::ExpandableMaintenanceCard(ExpandableMaintenanceCardEntry entry,
                                                     ExpandableMaintenanceCardDeps deps, QWidget* parent)
    : ExpandableCard(QStringLiteral("expandableMaintenanceCard"),
                     {.header = QStringLiteral("maintenanceCardHeader"),
                      .details = QStringLiteral("maintenanceCardDetails"),
                      .curve = QEasingCurve::InOutQuad,
                      .raise = Raise{.openDrop = 1}},
                     parent)
    , m_entry(std::move(entry))
    , m_deps(std::move(deps))
{
    setProperty("card", true);
    setStyleSheet(QStringLiteral(
        "#expandableMaintenanceCard { background: white; border-radius: 12px; border: 1px solid #EEEEEE; }"));
    // build() has to come first: update() writes through m_title, m_chip, m_icon and m_number,
    // which are null until build() creates them.
    build();
    update();
}

ExpandableMaintenanceCard::~ExpandableMaintenanceCard() = default;

bool ExpandableMaintenanceCard::isVirtual() const
{
    return TechnicianMaintenanceListData::isVirtual(m_entry.maintenance);
}

// ------------------------------------------------------------------- texts

QString ExpandableMaintenanceCard::statusText() const
{
    // A placeholder's stored status is ignored; its text comes from the elevator's label and
    // season. The label wins: a red elevator that is also off season reads "Bakıma Dahil Değil".
    // An entry without a label colour fails both comparisons and goes on to the season test.
    if (isVirtual()) {
        if (m_entry.labelColor == LabelColor::red || m_entry.labelColor == LabelColor::yellow)
            return QStringLiteral("Bakıma Dahil Değil");
        if (m_entry.isOffSeason)
            return QStringLiteral("Bakım Ayı Değil");
        return QStringLiteral("Periyodik Bakım Gerekli");
    }
    switch (m_entry.maintenance.status) {
    case MaintenanceStatus::PENDING:
        return QStringLiteral("Beklemede");
    case MaintenanceStatus::ASSIGNED:
        return QStringLiteral("Atandı");
    case MaintenanceStatus::IN_PROGRESS:
        return QStringLiteral("Devam Ediyor");
    case MaintenanceStatus::PAUSED:
        return QStringLiteral("Duraklatıldı");
    case MaintenanceStatus::COMPLETED:
        return QStringLiteral("Tamamlandı");
    case MaintenanceStatus::CANCELLED:
        return QStringLiteral("İptal Edildi");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a newly
    // added status. A value outside the cases gives an empty chip.
    return {};
}

QColor ExpandableMaintenanceCard::statusColor() const
{
    // Same order as in statusText(): label first, then season. Keep the two and statusIcon() in
    // step, or the chip's text, colour and icon will tell different stories.
    if (isVirtual()) {
        if (m_entry.labelColor == LabelColor::red)
            return Shades::red700;
        if (m_entry.labelColor == LabelColor::yellow)
            return Shades::amber700;
        return m_entry.isOffSeason ? Shades::blueGrey500 : Shades::grey500;
    }
    switch (m_entry.maintenance.status) {
    case MaintenanceStatus::IN_PROGRESS:
        return Shades::blue700;
    case MaintenanceStatus::PAUSED:
        return Shades::orange700;
    case MaintenanceStatus::COMPLETED:
        return Shades::green700;
    // PENDING, ASSIGNED and CANCELLED share the primary colour here and the "assignment" icon in
    // statusIcon(); only their texts tell them apart.
    default:
        return AppColors::primary;
    }
}

QString ExpandableMaintenanceCard::statusIcon() const
{
    if (isVirtual()) {
        if (m_entry.labelColor == LabelColor::red || m_entry.labelColor == LabelColor::yellow)
            return QStringLiteral("warning");
        return m_entry.isOffSeason ? QStringLiteral("event_busy") : QStringLiteral("calendar_month");
    }
    switch (m_entry.maintenance.status) {
    case MaintenanceStatus::IN_PROGRESS:
        return QStringLiteral("engineering");
    case MaintenanceStatus::PAUSED:
        return QStringLiteral("pause");
    case MaintenanceStatus::COMPLETED:
        return QStringLiteral("check_circle");
    default:
        return QStringLiteral("assignment");
    }
}

QString ExpandableMaintenanceCard::titleText() const
{
    const QString building = m_entry.buildingName.isEmpty() ? QStringLiteral("Bina bilgisi yok") : m_entry.buildingName;
    return building + QStringLiteral(" - ") + m_entry.elevatorName;
}

QString ExpandableMaintenanceCard::monthName(int month)
{
    static const char* const names[] = {"Ocak",    "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                        "Temmuz",  "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    // Months count from 1 and the table from 0: 3 reads names[2], "Mart". The range test must stay
    // ahead of the lookup, since 0 or 13 would index outside the table.
    if (month < 1 || month > 12)
        return QStringLiteral("Bilinmeyen");
    return QString::fromUtf8(names[month - 1]);
}

// ------------------------------------------------------------------- views

void ExpandableMaintenanceCard::build()
{
    using namespace ExpandableCardParts;
    const Maintenance& m = m_entry.maintenance;
    QHBoxLayout* row = headerRow();
    auto* iconBox = new QWidget;
    iconBox->setFixedSize(50, 50);
    m_icon = new QLabel(iconBox);
    m_icon->setGeometry(0, 6, 44, 44);
    m_icon->setAlignment(Qt::AlignCenter);
    m_number = new QLabel(iconBox);
    // The badge overlaps the icon's corner. The icon covers x 0 to 44 and y 6 to 50, the badge x
    // 30 to 50 and y 0 to 20, so they share 14 by 14 pixels. The badge is created second and
    // therefore lies on top.
    m_number->setGeometry(30, 0, 20, 20);
    m_number->setAlignment(Qt::AlignCenter);
    // A number alone is not enough: a visit that is not periodic hides the badge even if the list
    // numbered it.
    m_number->setVisible(m.isPeriodic && m_entry.sequenceNumber.has_value());
    if (m_entry.sequenceNumber)
        m_number->setText(QString::number(*m_entry.sequenceNumber));
    row->addWidget(iconBox, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(QString());
    m_title->setObjectName(QStringLiteral("maintenanceCardTitle"));
    // A plain label asks for at least the width of its text. This explicit minimum lets the title
    // shrink with the header, and update() then cuts the text to fit.
    m_title->setMinimumWidth(1);
    texts->addWidget(m_title);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* calendar = new QLabel;
    calendar->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), Shades::grey500, 14));
    line->addWidget(calendar);
    line->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        m.date.toString(QStringLiteral("dd.MM.yyyy"))));
    line->addSpacing(4);
    m_chip = new QLabel;
    m_chip->setObjectName(QStringLiteral("maintenanceCardStatus"));
    line->addWidget(m_chip);
    line->addStretch(1);
    texts->addLayout(line);
    // These lines are chosen once, as the entry does not change after construction. Otherwise
    // labelLine() and offSeasonLine() stay null. A placeholder that is both labelled and off
    // season gets both lines, although its chip names only the label.
    if (isVirtual() && m_entry.labelColor == LabelColor::red)
        m_labelLine = maintCardInfoLine(QStringLiteral("Kırmızı etiketli, bakıma dahil değil"), Shades::red700);
    else if (isVirtual() && m_entry.labelColor == LabelColor::yellow)
        m_labelLine = maintCardInfoLine(QStringLiteral("Sarı etiketli, bakıma dahil değil"), Shades::amber800);
    if (m_labelLine)
        texts->addWidget(m_labelLine);
    if (isVirtual() && m_entry.isOffSeason) {
        m_offSeasonLine = maintCardInfoLine(QStringLiteral("Sezon dışında, bakıma dahil değil"), Shades::blueGrey500);
        texts->addWidget(m_offSeasonLine);
    }
    row->addLayout(texts, 1);
    setArrowColor(statusColor());
    row->addWidget(arrow());

    QVBoxLayout* details = detailsColumn();
    // Unlike titleText(), this row also puts a text in place of a missing elevator name.
    const QString both =
        (m_entry.buildingName.isEmpty() ? QStringLiteral("Bina bilgisi yok") : m_entry.buildingName) +
        QStringLiteral(" - ") +
        (m_entry.elevatorName.isEmpty() ? QStringLiteral("Asansör bilgisi yok") : m_entry.elevatorName);
    const ElevatorRows rows = addElevatorRows();
    m_buildingRow = rows.both;
    m_buildingRow->setText(both);
    rows.address->setText(m_entry.address);
    rows.district->setText(m_entry.district);
    rows.serial->setText(m_entry.serialNumber);
    addManagerRows();
    // A period needs the month; the year is optional. Month 3 with year 2025 gives "Mart 2025",
    // without a year just "Mart". In other cases the row is not created and periodRow() stays
    // null.
    if (m.isPeriodic && m.maintenanceMonth) {
        QString period = monthName(*m.maintenanceMonth);
        if (m.maintenanceYear)
            period += QStringLiteral(" ") + QString::number(*m.maintenanceYear);
        details->addWidget(
            detailRow(QStringLiteral("event_repeat"), QStringLiteral("Periyodik Bakım Dönemi"), m_periodRow, period));
    }
    if (m.notes && !m.notes->isEmpty()) {
        QLabel* text = nullptr;
        m_notesBox = addNoteBox(QStringLiteral("maintenanceCardNotes"), QString(), QStringLiteral("Notlar"), text);
        text->setText(*m.notes);
    }
    addPlaceActions({.names = QStringLiteral("maintenanceCard%1"), .mapColor = Shades::blue700, .routeColor = Shades::green700});
    connect(detailButton(), &QPushButton::clicked, this, &ExpandableMaintenanceCard::detail);
    connect(mapButton(), &QPushButton::clicked, this, &ExpandableMaintenanceCard::showOnMap);
    connect(routeButton(), &QPushButton::clicked, this, &ExpandableMaintenanceCard::openRoute);
}

void ExpandableMaintenanceCard::update()
{
    const QColor status = statusColor();
    const QString title = titleText();
    m_title->setToolTip(title);
    // The full title is elided afresh each time from titleText(), never from the already cut
    // label, so it grows back when the header widens. The floor of 200 pixels keeps a label that
    // has no real width yet from being cut to almost nothing; the tooltip keeps the whole title.
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, qMax(m_title->width(), 200)));
    m_chip->setText(statusText());
    m_chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; "
                                         "padding: 1px 6px; font-size: 11px; font-weight: 600; }")
                              .arg(status.name(), ExpandableCardParts::rgba(status, 0.15)));
    CardTile::paint(m_icon, statusIcon(), status);
    m_number->setStyleSheet(QStringLiteral("QLabel { background: white; color: %1; border: 1.5px solid %1; "
                                           "border-radius: 10px; font-size: 10px; font-weight: 700; }")
                                .arg(status.name()));
    // m_building is empty until loadBuilding() succeeds, so both calls are repeated here on each
    // update to pick up the building once it is there.
    offerPlace(m_building);
    showManager(m_building);
}

// The title is cut to the header's width.
bool ExpandableMaintenanceCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header() && event->type() == QEvent::Resize)
        update();
    return ExpandableCard::eventFilter(watched, event);
}

void ExpandableMaintenanceCard::expansionToggled(bool open)
{
    // Both directions repaint, but only opening loads. The continuation is empty because
    // loadBuilding() calls update() itself and logs its own errors.
    update();
    if (open)
        QCoro::connect(loadBuilding(), this, [] {});
}

// ---------------------------------------------------------------- actions

OwnedTask<void> ExpandableMaintenanceCard::loadBuilding()
{
    // Repeated openings cost nothing once the building is there or while a read is running. A
    // failed read leaves m_building empty, so the next opening tries again.
    if (m_building || m_loadingBuilding || !m_deps.elevators || !m_deps.buildings)
        co_return;
    QPointer<ExpandableMaintenanceCard> self(this);
    // The card can be destroyed during either wait, and getBuilding() is called before self is
    // tested. Everything used up to that test must therefore be a local copy, not a member.
    IElevatorService* elevators = m_deps.elevators;
    IBuildingService* buildings = m_deps.buildings;
    const QString elevatorId = m_entry.maintenance.elevatorId;
    m_loadingBuilding = true;
    // Counts started reads, not successful ones: a failure followed by a second opening gives 2.
    ++m_buildingLoads;
    try {
        const Elevator elevator = co_await elevators->getElevator(elevatorId);
        const Building building = co_await buildings->getBuilding(elevator.buildingId);
        if (!self)
            co_return;
        // Both are stored only after both reads succeeded, so a failed building read does not
        // leave an elevator behind from here.
        m_elevator = elevator;
        m_building = building;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading building for maintenance card"), e);
        if (!self)
            co_return;
    }
    // Reached after success and after a logged failure alike; if it were skipped on failure, the
    // guard at the top would block every later attempt.
    m_loadingBuilding = false;
    update();
}

void ExpandableMaintenanceCard::detail()
{
    // The list's callback replaces the card's own navigation entirely; openDetail() runs only
    // without one.
    if (m_entry.onTap) {
        m_entry.onTap(m_entry.maintenance);
        return;
    }
    QCoro::connect(openDetail(), this, [] {});
}

OwnedTask<void> ExpandableMaintenanceCard::openDetail()
{
    if (!m_deps.page)
        co_return;
    QPointer<ExpandableMaintenanceCard> self(this);
    if (!isVirtual()) {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->push(m_deps.page(QStringLiteral("MaintenanceDetailScreen"),
                                        {{QStringLiteral("maintenanceId"), m_entry.maintenance.id},
                                         {QStringLiteral("isDesktop"), false}}),
                            [](const QVariant&) {});
        co_return;
    }
    // A placeholder is not stored: its elevator's read-only detail opens.
    if (!m_elevator && m_deps.elevators) {
        IElevatorService* elevators = m_deps.elevators;
        const QString elevatorId = m_entry.maintenance.elevatorId;
        try {
            const Elevator elevator = co_await elevators->getElevator(elevatorId);
            if (!self)
                co_return;
            m_elevator = elevator;
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error loading elevator for maintenance card"), e);
            if (self)
                SnackBar::error(this, QStringLiteral("Asansör bilgisi alınamadı"));
            co_return;
        }
    }
    if (!m_elevator)
        co_return;
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(m_deps.page(QStringLiteral("elevator/ElevatorDetailScreen"),
                                    {{QStringLiteral("elevator"), NavigationRecords::wrap(*m_elevator)}}),
                        [](const QVariant&) {});
}

void ExpandableMaintenanceCard::showOnMap()
{
    if (!m_building)
        return;
    std::function<QWidget*(const QString&)> map;
    // The lambda holds its own copy of the page function, so it does not depend on the card's
    // members when it is called.
    if (const auto page = m_deps.page)
        map = [page](const QString& id) {
            return page(QStringLiteral("ElevatorMapScreenMobile"), {{QStringLiteral("buildingId"), id}});
        };
    openMapPage(map, m_building->id);
}

QList<QUrl> ExpandableMaintenanceCard::routeLinks() const
{
    return ExpandableCard::routeLinks(m_deps, m_building);
}

// The button waits for a confirmed position: so does a call.
void ExpandableMaintenanceCard::openRoute()
{
    if (ExpandableCardParts::hasConfirmedPosition(m_building))
        ExpandableCard::openRoute(m_deps, m_building);
}
