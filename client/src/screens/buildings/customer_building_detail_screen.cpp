/*
 * Shows one building to its manager as a column of cards and refreshes it by reading the building,
 * its blocks and its elevators together. The constructor makes the fixed widgets and then starts
 * loadBuilding, which switches to the loading view, awaits the three reads and stores their
 * results only if all of them succeeded. The cards are made in redraw alone: it discards the old
 * ones and builds new ones from the fields, so a change of state has to be followed by a call to
 * it. Technicians arrive separately from their provider and also end in redraw.
 */
#include "screens/buildings/customer_building_detail_screen.h"

#include "components/detail_card.h"
#include "components/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/simple_views.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "providers/technician_provider.h"
#include "screens/buildings/building_detail_parts.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace BVR = BuildingViewRules;
namespace BDP = BuildingDetailParts;

// build has to run before loadBuilding, because the load calls redraw and that uses m_stack
// without a null check. The building handed in supplies the title of the app bar and the id for
// the load.
CustomerBuildingDetailScreen::CustomerBuildingDetailScreen(Building building, CustomerBuildingDetailDeps deps,
                                                           QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_building(std::move(building)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("customerBuildingDetailScreen"));
    // Both pointers are dereferenced, so the service is made only when both are there. Without it
    // loadBuilding reports a failure instead of reading.
    if (m_deps.elevators && m_deps.cache)
        m_elevatorService = std::make_unique<ElevatorService>(*m_deps.cache, *m_deps.elevators);
    build();
    QCoro::connect(loadBuilding(), this, [] {});
}

// Defined here because destroying the unique_ptr needs the full ElevatorService type, of which the
// header has only a forward declaration.
CustomerBuildingDetailScreen::~CustomerBuildingDetailScreen() = default;

// Asks for the technicians only if the provider has not loaded them yet. If the building is still
// loading when they arrive, redraw merely keeps the loading view, and the redraw at the end of the
// load picks them up.
void CustomerBuildingDetailScreen::onFirstFrame()
{
    if (m_deps.technicians && !m_deps.technicians->isLoaded()) {
        QPointer<CustomerBuildingDetailScreen> self(this);
        QCoro::connect(m_deps.technicians->loadTechnicians(true), this, [self](bool) {
            if (self)
                self->redraw();
        });
    }
}

// Worked out at each call from the elevators held and today's date from FirmTime, so there is no
// stored result to invalidate when a reload replaces m_elevators. Before the first successful load
// the optional passed on is empty.
BVR::PeriodicView CustomerBuildingDetailScreen::periodic() const
{
    return BVR::periodicView(m_elevators, FirmTime::today(), BVR::Eligibility::includedInService);
}

std::optional<BVR::TechnicianContact> CustomerBuildingDetailScreen::technician() const
{
    return BVR::technicianOf(m_building, m_deps.technicians ? m_deps.technicians->technicians() : QList<Technician>{});
}

// Once a load has succeeded its count wins, even when it is zero: with 3 recorded on the building
// and an empty block list loaded, the card shows 0. Until then it shows the recorded 3.
int CustomerBuildingDetailScreen::blockCount() const
{
    // the blocks loaded, not the groups: the group of elevators without a block is no block
    return m_loadedBlocks ? *m_loadedBlocks : m_building.numberOfBlocks;
}

// Serves the first load and pull to refresh alike. On failure the fields keep their earlier
// values, so a failed refresh brings the previous cards back together with an error message.
OwnedTask<void> CustomerBuildingDetailScreen::loadBuilding()
{
    // The screen can be destroyed while this coroutine is suspended. From the first await until
    // self has been checked, only locals may be touched.
    QPointer<CustomerBuildingDetailScreen> self(this);
    m_loading = true;
    redraw();
    const QString id = m_building.id;
    std::optional<QString> failure;
    Building loaded;
    QList<Block> blocks;
    QList<Elevator> elevators;
    if (!m_deps.buildings || !m_deps.blocks || !m_elevatorService) {
        failure = QStringLiteral("Bina servisleri yok");
    } else {
        // All three calls are made before the first await, so no read has to wait for the result
        // of another before it is requested.
        auto details = m_deps.buildings->getBuildingDetails(id);
        auto blockRead = m_deps.blocks->getBuildingBlocks(id, true);
        auto elevatorRead = m_elevatorService->getBuildingElevators(id);
        // Each await has its own try, so one failure does not skip the remaining awaits, and the
        // first error text is the one kept. If blocks and elevators both fail, the message carries
        // the error of the blocks.
        try {
            loaded = co_await std::move(details);
        } catch (...) {
            failure = Logger::errorText(std::current_exception());
        }
        try {
            blocks = co_await std::move(blockRead);
        } catch (...) {
            if (!failure)
                failure = Logger::errorText(std::current_exception());
        }
        try {
            elevators = co_await std::move(elevatorRead);
        } catch (...) {
            if (!failure)
                failure = Logger::errorText(std::current_exception());
        }
    }
    if (!self)
        co_return;
    // Cleared ahead of both redraw calls below; while it is set, redraw stops at the loading view
    // and does not reach the cards.
    m_loading = false;
    if (failure) {
        redraw();
        SnackBar::info(this, QStringLiteral("Bina bilgileri yüklenirken hata oluştu: ") + *failure);
        co_return;
    }
    // These fields change together with no await in between. elevatorSection dereferences m_groups
    // after testing only m_elevators, so one must not be set without the other.
    m_elevators = elevators;
    m_groups = BVR::groupByBlock(blocks, elevators);
    m_loadedBlocks = int(blocks.size());
    m_building = loaded;
    redraw();
}

// Collects the non-empty label texts inside the content widget; labels that carry only a pixmap
// have no text and drop out. The app bar lies outside m_content and is not covered.
QStringList CustomerBuildingDetailScreen::shownTexts() const
{
    QStringList texts;
    if (!m_content)
        return texts;
    for (const QLabel* label : m_content->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// Creates the parts that outlive a redraw: the app bar, the loading view and the scroll page,
// whose column redraw empties and refills.
void CustomerBuildingDetailScreen::build()
{
    auto* appBar = new CustomAppBar({.title = m_building.name});
    appBar->setObjectName(QStringLiteral("customerBuildingDetailAppBar"));
    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new ElevatorLoadingIndicator(32), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("customerBuildingDetailContent"));
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(16, 16, 16, 16);
    m_contentColumn->setSpacing(12);
    m_scroll = BDP::scrollPage(m_content, this);
    PullToRefresh::Options pull;
    // Pulling runs the same load as the constructor, so the cards give way to the loading view
    // until it ends.
    pull.run = [this] { return loadBuilding(); };
    new PullToRefresh(m_scroll, pull);
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_scroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, BDP::greyPage(bodyHost)));
}

// While a load runs this only raises the loading view and leaves the old cards in place; otherwise
// it rebuilds them all. The scroll page is raised last, when its column is complete.
void CustomerBuildingDetailScreen::redraw()
{
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    BDP::clear(m_contentColumn);
    m_contentColumn->addWidget(buildingCard());
    m_contentColumn->addWidget(BDP::periodicCard(periodic(), false));
    m_contentColumn->addWidget(technicianCard());
    m_contentColumn->addWidget(elevatorSection());
    // Takes up the spare height, so that a short page keeps its cards at the top.
    m_contentColumn->addStretch(1);
    m_stack->setCurrentWidget(m_scroll);
}

QWidget* CustomerBuildingDetailScreen::buildingCard()
{
    const Building& b = m_building;
    auto* card = new DetailCard(b.name, QStringLiteral("business"));
    card->setObjectName(QStringLiteral("customerDetailBuildingCard"));
    card->addHeaderWidget(BDP::statusChip(b));
    QList<InfoRowSpec> rows{
        {QStringLiteral("apartment"), QStringLiteral("Bina Tipi"), BVR::buildingTypeName(b.type)},
        {QStringLiteral("location_city"), QStringLiteral("İl/İlçe"), b.province + QStringLiteral("/") + b.district},
        {QStringLiteral("location_on"), QStringLiteral("Adres"), b.address},
        {QStringLiteral("domain"), QStringLiteral("Blok Sayısı"), QString::number(blockCount())}};
    // The tax rows are optional: a missing value and an empty string both leave the row out.
    if (b.taxNumber && !b.taxNumber->isEmpty())
        rows.append({QStringLiteral("receipt"), QStringLiteral("Vergi No"), *b.taxNumber});
    if (b.taxOffice && !b.taxOffice->isEmpty())
        rows.append({QStringLiteral("account_balance"), QStringLiteral("Vergi Dairesi"), *b.taxOffice});
    card->addRows(rows);
    return card;
}

// With no contact the card holds one grey line instead of rows. With a contact but no phone number
// the phone row stays and says that none was given.
QWidget* CustomerBuildingDetailScreen::technicianCard()
{
    auto* card = new DetailCard(QStringLiteral("Teknisyen Bilgileri"), QStringLiteral("engineering"));
    card->setObjectName(QStringLiteral("customerDetailTechnicianCard"));
    const std::optional<BVR::TechnicianContact> contact = technician();
    if (!contact) {
        card->rows()->addWidget(BDP::greyItalic(QStringLiteral("Bu binaya henüz teknisyen atanmamış")));
        return card;
    }
    card->addRows({{QStringLiteral("person"), QStringLiteral("Teknisyen"), contact->name},
                   {QStringLiteral("phone"), QStringLiteral("Telefon"),
                    contact->phone.isEmpty() ? QStringLiteral("Belirtilmemiş") : contact->phone},
                   {QStringLiteral("verified"), QStringLiteral("Durum"), QStringLiteral("Birincil Teknisyen")}});
    return card;
}

// Tells three states apart: no list yet gives a progress indicator, an empty list gives a notice,
// and otherwise each group gets a card. An empty optional and an empty list mean different things
// here and must not be merged.
QWidget* CustomerBuildingDetailScreen::elevatorSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("customerDetailElevators"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!m_elevators) {
        column->addWidget(new ElevatorLoadingIndicator(32), 0, Qt::AlignHCenter);
        return section;
    }
    if (m_elevators->isEmpty()) {
        column->addWidget(new EmptyState(QStringLiteral("Bu binada henüz asansör bulunmuyor"), QStringLiteral("elevator")));
        return section;
    }
    // as_const keeps the range loop from detaching the implicitly shared QList, which could copy
    // all groups.
    for (const BVR::ElevatorGroup& group : std::as_const(*m_groups)) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("customerBlockCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#customerBlockCard { background: white; border-radius: 12px; }"));
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(0, 0, 0, 8);
        rows->setSpacing(0);
        rows->addWidget(BDP::groupTitle(BVR::groupTitle(group)));
        // A group can come without elevators; its card then shows the title and this notice, and
        // the loop below does not run.
        if (group.elevators.isEmpty()) {
            QLabel* none = BDP::greyItalic(QStringLiteral("Bu blokta asansör bulunmuyor"));
            none->setContentsMargins(12, 10, 12, 4);
            rows->addWidget(none);
        }
        for (qsizetype i = 0; i < group.elevators.size(); ++i) {
            // The divider goes above each row but the first, so three elevators get two lines.
            if (i > 0) {
                auto* divider = new QFrame;
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
                rows->addWidget(divider);
            }
            rows->addWidget(elevatorRow(group.elevators[i]));
        }
        column->addWidget(card);
    }
    return section;
}

QWidget* CustomerBuildingDetailScreen::elevatorRow(const Elevator& e)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("customerElevatorRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(12);
    auto* tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("elevator"), AppColors::primary, 24));
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(151,0,31,0.1); border-radius: 10px; }"));
    const QColor labelColour = BVR::labelColour(e.labelColor);
    // The dot is a child of the tile, placed by hand and not by a layout: 44 for the tile minus 16
    // for the dot gives x = 28, the top right corner. It needs its own style sheet because the
    // QLabel rule of the tile also reaches child labels. The radius of 8 is half its side, which
    // makes it round.
    auto* dot = new QLabel(BVR::labelLetter(e.labelColor), tile);
    dot->setObjectName(QStringLiteral("labelDot"));
    dot->setAlignment(Qt::AlignCenter);
    dot->setFixedSize(16, 16);
    dot->move(28, 0);
    dot->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; font-size: 9px; "
                                      "font-weight: 700; }")
                           .arg(labelColour.name()));
    line->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The name stands in when no custom label is set.
    texts->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(
        e.rawCustomLabel.value_or(e.name)));
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(BVR::elevatorTitle(e, false)));
    // needsMaintenance makes the date line both red and bold. Whether a date exists is decided
    // separately: a missing one is replaced by a fixed text, and a present one is written with
    // two-digit day and month, so 5 March begins with 05.03.
    const QColor dateColour = e.needsMaintenance ? QColor(0xD3, 0x2F, 0x2F) : AppColors::primary;
    QLabel* last = (e.needsMaintenance ? AppTypography::bodySmall().withWeight(700) : AppTypography::bodySmall())
                       .withColor(dateColour)
                       .label(QStringLiteral("📅 Son Bakım: ") +
                              (e.lastMaintenance ? e.lastMaintenance->toString(QStringLiteral("dd.MM.yyyy"))
                                                 : QStringLiteral("Yapılmadı")));
    texts->addWidget(last);
    texts->addWidget(
        AppTypography::labelSmall()
            .withColor(e.includeInMaintenance ? QColor(0x38, 0x8E, 0x3C) : QColor(0x9E, 0x9E, 0x9E))
            .label(e.includeInMaintenance ? QStringLiteral("Bakım Kapsamında") : QStringLiteral("Bakım Dışı")));
    line->addLayout(texts, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), QColor(0x9E, 0x9E, 0x9E), 22));
    line->addWidget(chevron);
    // The click handler holds its own copy, because e refers to an element of m_groups, and the
    // next load replaces that list.
    const Elevator elevator = e;
    BDP::onClick(row, this, [this, elevator] {
        // Navigator and page factory may both be absent; the click then does nothing.
        PageNavigator* navigator = pages();
        if (navigator && m_deps.page)
            navigator->push(m_deps.page(QStringLiteral("elevator/ElevatorDetailScreen"),
                                        {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)}}));
    });
    return row;
}
