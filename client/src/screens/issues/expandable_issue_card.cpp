/*
 * Shows one issue as a card whose header opens to reveal building, address, description and action
 * buttons. build() creates the widgets once; after that showTexts() fills in what comes with the
 * issue, while update() recomputes what also depends on the building or the QR session. The
 * building is read when the card opens, through the issue's elevator, and is held until setIssue()
 * brings another elevator. Buttons lead to the detail page, the map, a route or the start of work,
 * and that last task is written to outlive the card.
 */
#include "screens/issues/expandable_issue_card.h"

#include "components/busy_button.h"
#include "components/expandable_card_parts.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "models/elevator.h"
#include "providers/lists/issue_list_rules.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "theme/shades.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ExpandableIssueCard::ExpandableIssueCard(Issue issue, ExpandableIssueCardDeps deps, QString address, QString district,
                                         QString serial, QWidget* parent)
    : ExpandableCard(QStringLiteral("expandableIssueCard"),
                     {.header = QStringLiteral("issueCardHeader"),
                      .details = QStringLiteral("issueCardDetails"),
                      .durationMs = 250},
                     parent)
    , m_issue(std::move(issue))
    , m_deps(std::move(deps))
    , m_address(std::move(address))
    , m_district(std::move(district))
    , m_serial(std::move(serial))
{
    setProperty("card", true);
    setStyleSheet(QStringLiteral("#expandableIssueCard { background: white; border-radius: 12px; border: 1px solid #EEEEEE; }"));
    // Has to come first: showTexts() and update() write into labels and buttons that build()
    // creates.
    build();
    showTexts();
    update();
}

ExpandableIssueCard::~ExpandableIssueCard() = default;

void ExpandableIssueCard::setIssue(Issue issue, QString address, QString district, QString serial)
{
    // Another elevator is another building: read again, now when the card is open.
    const bool moved = issue.elevatorId != m_issue.elevatorId;
    // Assigned after moved was computed, since the old elevator id is lost here, and before
    // loadBuilding(), which reads the new id from m_issue.
    m_issue = std::move(issue);
    if (moved) {
        // With the same elevator the building is kept and not read again. A closed card only drops
        // it; the next opening reads the new one. If a read for the old elevator is still running,
        // loadBuilding() returns at once and that read starts the new one when it ends.
        m_building.reset();
        if (isExpanded())
            QCoro::connect(loadBuilding(), this, [] {});
    }
    m_address = std::move(address);
    m_district = std::move(district);
    m_serial = std::move(serial);
    showTexts();
    update();
}

void ExpandableIssueCard::showTexts()
{
    m_title->setText(m_issue.buildingName.isEmpty() ? QStringLiteral("Yapı bilgisi yok") : m_issue.buildingName);
    m_time->setText(IssueListRules::timeText(m_issue.reportTime));
    QString both = m_issue.buildingName.isEmpty() ? QStringLiteral("Bina bilgisi yok") : m_issue.buildingName;
    if (!m_serial.isEmpty())
        both += QStringLiteral(" - ") + m_serial;
    // Name "A" with serial "S1" gives "A - S1", and the serial alone gives "Bina bilgisi yok -
    // S1". With neither, one general text replaces the building placeholder.
    if (m_issue.buildingName.isEmpty() && m_serial.isEmpty())
        both = QStringLiteral("Bilgi yok");
    m_buildingRow->setText(both);
    m_addressRow->setText(m_address);
    m_districtRow->setText(m_district);
    m_serialRow->setText(m_serial);
    m_descriptionText->setText(m_issue.description);
    m_descriptionBox->setVisible(!m_issue.description.isEmpty());
}

// ------------------------------------------------------------------- texts

QString ExpandableIssueCard::statusText() const
{
    // Urgency changes the text of a faulty issue only; an urgent paused one still reads
    // "Duraklatıldı".
    switch (m_issue.status) {
    case IssueStatus::faulty:
        return m_issue.isUrgent ? QStringLiteral("Arızalı - ACİL") : QStringLiteral("Arızalı");
    case IssueStatus::inProgress:
        return QStringLiteral("Devam Ediyor");
    case IssueStatus::paused:
        return QStringLiteral("Duraklatıldı");
    case IssueStatus::pendingApproval:
        return QStringLiteral("Onay Bekliyor");
    case IssueStatus::resolved:
        return QStringLiteral("Çözüldü");
    }
    return {};
}

// Colours the badge and, for an issue that is not urgent, the card's icon.
QColor ExpandableIssueCard::statusColor() const
{
    switch (m_issue.status) {
    case IssueStatus::faulty:
        return AppColors::primary;
    case IssueStatus::inProgress:
        return Shades::blue700;
    case IssueStatus::paused:
        return Shades::orange700;
    case IssueStatus::pendingApproval:
        return Shades::purple700;
    case IssueStatus::resolved:
        return Shades::green700;
    }
    return AppColors::primary;
}

QString ExpandableIssueCard::cardIcon() const
{
    return m_issue.isUrgent ? QStringLiteral("priority_high") : QStringLiteral("build");
}

QColor ExpandableIssueCard::cardIconColor() const
{
    // Urgency wins over status here: an urgent resolved issue has a primary-coloured icon beside a
    // green badge.
    return m_issue.isUrgent ? AppColors::primary : statusColor();
}

// True only for an active session on this issue's own elevator that carries the issue permission.
// A session on "E1" gives false for an issue on "E2". The session is fetched at each call and not
// stored, so the start button reflects it as of the last update().
bool ExpandableIssueCard::mayStartWork() const
{
    if (!m_deps.qrSession)
        return false;
    const IssueCardQrSession s = m_deps.qrSession();
    return s.active && s.elevatorId && *s.elevatorId == m_issue.elevatorId && s.hasIssuePermission;
}

// ------------------------------------------------------------------- views

void ExpandableIssueCard::build()
{
    QHBoxLayout* row = headerRow();
    m_icon = CardTile::make(cardIcon(), cardIconColor());
    row->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(QString());
    m_title->setObjectName(QStringLiteral("issueCardTitle"));
    texts->addWidget(m_title);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("issueCardStatus"));
    line->addWidget(m_badge);
    auto* clock = new QLabel;
    clock->setPixmap(AppIcons::pixmap(QStringLiteral("schedule"), Shades::grey500, 14));
    line->addWidget(clock);
    m_time = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    line->addWidget(m_time);
    line->addStretch(1);
    texts->addLayout(line);
    row->addLayout(texts, 1);
    row->addWidget(arrow());

    QVBoxLayout* details = detailsColumn();
    const ElevatorRows rows = addElevatorRows();
    // The row pointers are kept because showTexts() rewrites them each time setIssue() runs.
    m_buildingRow = rows.both;
    m_buildingRow->setObjectName(QStringLiteral("issueCardBuilding"));
    m_addressRow = rows.address;
    m_districtRow = rows.district;
    m_serialRow = rows.serial;
    addManagerRows();
    m_descriptionBox = addNoteBox(QStringLiteral("issueCardDescription"), QStringLiteral("description"),
                                  QStringLiteral("Açıklama"), m_descriptionText);
    addPlaceActions({.names = QStringLiteral("issueCard%1"), .mapColor = Shades::blue700, .routeColor = Shades::green700});
    m_startButton = ExpandableCardParts::actionButton(QStringLiteral("issueCardStart"), QStringLiteral("play_arrow"),
                               QStringLiteral("Arıza Gidermeyi Başlat"), AppColors::primary);
    details->addWidget(m_startButton);
    connect(detailButton(), &QPushButton::clicked, this, &ExpandableIssueCard::openDetail);
    connect(mapButton(), &QPushButton::clicked, this, &ExpandableIssueCard::showOnMap);
    // Route and start return tasks and go through startsRequest(); detail and map are plain slots.
    startsRequest(routeButton(), [this] { return openRoute(); });
    startsRequest(m_startButton, [this] { return startWork(); });
}

// Inside this class the name update() means this method and not QWidget::update(). It can be
// called at any time after build(), since it derives everything from the current members.
void ExpandableIssueCard::update()
{
    const QColor status = statusColor();
    m_badge->setText(statusText());
    // One status colour in three strengths: full for the text, 0.15 for the background and 0.5 for
    // the border.
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; "
                                          "padding: 1px 6px; font-size: 11px; font-weight: 600; }")
                               .arg(status.name(), ExpandableCardParts::rgba(status, 0.15), ExpandableCardParts::rgba(status, 0.5)));
    CardTile::paint(m_icon, cardIcon(), cardIconColor());
    // m_building is still empty before the first read, during it and after a failed one; both
    // calls receive it in that state too.
    offerPlace(m_building);
    showManager(m_building);
    m_startButton->setVisible(m_issue.status == IssueStatus::faulty && mayStartWork());
}

// Lets the owner have the start button re-evaluated after a change of the QR session; it reads no
// building.
void ExpandableIssueCard::refresh()
{
    update();
}

void ExpandableIssueCard::expansionToggled(bool open)
{
    update();
    // Opening again is cheap: loadBuilding() returns at once when the building is already held.
    if (open)
        QCoro::connect(loadBuilding(), this, [] {});
}

// ---------------------------------------------------------------- actions

OwnedTask<void> ExpandableIssueCard::loadBuilding()
{
    // Skips when the building is held, a read is running or a service is missing. A failed read
    // leaves m_building empty, so the next opening tries again.
    if (m_building || m_loadingBuilding || !m_deps.elevators || !m_deps.buildings)
        co_return;
    QPointer<ExpandableIssueCard> self(this);
    IElevatorService* elevators = m_deps.elevators;
    IBuildingService* buildings = m_deps.buildings;
    // Copied because setIssue() can replace m_issue during the waits; the copy is compared with
    // the current id afterwards.
    const QString elevatorId = m_issue.elevatorId;
    m_loadingBuilding = true;
    ++m_buildingLoads;
    update();
    std::optional<Building> read;
    try {
        // The issue knows only its elevator, so the building takes two reads, one after the other.
        // If either throws, read stays empty and the error is only logged.
        const Elevator elevator = co_await elevators->getElevator(elevatorId);
        read = co_await buildings->getBuilding(elevator.buildingId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading building for issue card"), e);
    }
    if (!self)
        co_return;
    // Must be cleared before the restart below, or the nested loadBuilding() would stop at its own
    // guard.
    m_loadingBuilding = false;
    // Started for "E1" while the card now shows "E2": the answer is dropped, and an open card
    // reads again for "E2". Without this the card would show the wrong building.
    if (m_issue.elevatorId != elevatorId) {
        // the issue moved to another elevator meanwhile: that one's building
        if (isExpanded())
            QCoro::connect(loadBuilding(), this, [] {});
        co_return;
    }
    m_building = std::move(read);
    update();
}

void ExpandableIssueCard::openDetail()
{
    // The button does nothing without an id or a page factory, and likewise when no navigator is
    // found.
    if (!m_issue.id || m_issue.id->isEmpty() || !m_deps.detailPage)
        return;
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(m_deps.detailPage(*m_issue.id), [](const QVariant&) {});
}

void ExpandableIssueCard::showOnMap()
{
    if (m_building)
        openMapPage(m_deps.mapPage, m_building->id);
}

QList<QUrl> ExpandableIssueCard::routeLinks() const
{
    return ExpandableCard::routeLinks(m_deps, m_building);
}

OwnedTask<void> ExpandableIssueCard::openRoute()
{
    // Nothing is awaited; the co_return makes this a coroutine, so it can be given to
    // startsRequest() like startWork().
    ExpandableCard::openRoute(m_deps, m_building);
    co_return;
}

OwnedTask<void> ExpandableIssueCard::startWork()
{
    if (!m_issue.id || !m_deps.issues)
        co_return;
    // The window is taken before the wait, because a card destroyed meanwhile can no longer be
    // asked for it. Without a parent it is null.
    QWidget* context = parentWidget() ? parentWidget()->window() : nullptr;
    co_await startWorkOn(m_deps.issues, *m_issue.id, QPointer<ExpandableIssueCard>(this), QPointer<QWidget>(context));
}

// Uses only its parameters and no member, so it can finish after the card is gone. The shared_ptr
// held by value keeps the service alive until then.
QCoro::Task<void> ExpandableIssueCard::startWorkOn(std::shared_ptr<IssueService> issues, QString issueId,
                                                   QPointer<ExpandableIssueCard> self, QPointer<QWidget> where)
{
    try {
        co_await issues->updateStatus(issueId);
        // Success is reported on the card, or on the window when the card has gone. m_issue is not
        // changed here; a new status shows when setIssue() brings it.
        if (self)
            SnackBar::info(self.data(), QStringLiteral("Arıza giderme başlatıldı"));
        else if (where)
            SnackBar::info(where, QStringLiteral("Arıza giderme başlatıldı"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error starting work on issue"), e);
        // A failure appears only on a card that still exists; otherwise the log entry is all that
        // remains.
        if (self)
            SnackBar::info(self.data(), QStringLiteral("Arıza başlatılırken hata oluştu: ") + Logger::errorText(e));
    }
}
