/*
 * Draws one contract as a page of cards and keeps it current while background reads and user
 * actions change the member fields behind it. The constructor makes the page, then startLoads
 * draws the bare record at once and launches the loads, which run as coroutines. A load writes its
 * own fields and calls rebuild, which posts a single redrawNow to the event loop. redrawNow makes
 * new cards from the fields, as a two-column grid on desktop or one column on small screens, so
 * the widgets hold no state worth keeping, except the change timeline, which moves from card to
 * card. A new record arriving through onArgumentsChanged resets the loaded state and starts the
 * same cycle again.
 */
#include "screens/contracts/contract_details_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/app_dialog.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "models/user.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "screens/contracts/contract_changes_timeline.h"
#include "screens/contracts/contract_details_rules.h"
#include "services/cache/data_cache_service.h"
#include "services/contract_change_service.h"
#include "services/contract_service.h"
#include "services/edge_function_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/storage_service.h"
#include "services/user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "components/app_bars.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace Rules = ContractDetailsRules;

namespace {

// "₺1.234,50": the currency form of the contract screens.
QString contractDetailsMoney(double amount)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toCurrencyString(amount, QStringLiteral("₺"), 2);
}

// Gives a widget a click handler without subclassing it. The filter is a child of the widget it
// watches, so it lives exactly as long as that widget and nobody has to keep or delete it.
class ContractDetailsClick : public QObject {
public:
    ContractDetailsClick(QWidget* widget, std::function<void()> handler) : QObject(widget), m_handler(std::move(handler))
    {
        widget->installEventFilter(this);
        widget->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The base class returns false, so the widget still receives the release after the handler
        // ran. A child that accepts mouse events, such as a push button in a card's header, keeps
        // its clicks to itself; a click on a plain label is ignored by the label, travels up to
        // the card and reaches this filter there.
        if (event->type() == QEvent::MouseButtonRelease)
            m_handler();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

// Appends below whatever the card already holds, so a caller that wants something above the rows,
// like the header's status chip, must add it before calling this. All rows of one call share the
// icon and the object name.
void contractDetailsAddRows(DetailCard* card, const QList<Rules::Row>& rows, const QString& icon)
{
    for (const Rules::Row& row : rows) {
        auto* r = new InfoRow(icon, row.label, row.value);
        r->setObjectName(QStringLiteral("contractInfoRow"));
        card->rows()->addWidget(r);
    }
}

} // namespace

// The new filter is owned by the widget. A second call on the same widget would install a second
// filter and both handlers would run, so it is called once on each newly built card.
void onContractDetailsClick(QWidget* widget, std::function<void()> handler)
{
    new ContractDetailsClick(widget, std::move(handler));
}

// The name serves as both object name and style sheet selector: "contractHeaderCard" gives
// "#contractHeaderCard { ... }". The id selector keeps the white background and the rounding on
// the card itself instead of passing them on to its child widgets, so the name must also be a
// valid style sheet id.
void nameContractDetailsCard(DetailCard* card, const QString& name)
{
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(name));
}

ContractDetailsScreen::ContractDetailsScreen(Contract contract, ContractDetailsDeps deps, const ScreenContext& context,
                                             QWidget* parent)
    : Screen(context, parent), m_contract(std::move(contract)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("contractDetailsScreen"));
    // The page has to exist before startLoads, which draws into m_page straight away. The menu is
    // also built here, once, but its manager check is a lambda, so the role is looked up when the
    // check is called and not when the screen is made.
    m_page = new DetailPage({.name = QStringLiteral("contractDetails"),
                             .desktop = isDesktop(),
                             .loading = [] { return new LoadingIndicator; },
                             .appBar = detailAppBar(QStringLiteral("Sözleşme"), menu()),
                             .plainScroll = true},
                            this);
    startLoads();
}

void ContractDetailsScreen::startLoads()
{
    // The timeline starts without a parent. It gets one when buildChangesCard adds it to a card,
    // so it must be created before the first redraw below.
    if (context().services)
        m_timeline = new ContractChangesTimeline(context().service<ContractChangeService>(), m_contract.id);
    // Drawn directly and not through rebuild, so the screen has content before any load has
    // answered. Until then the fee row shows the contract's own fee, the warranty row says it is
    // loading and, on the first opening, the creator row is empty.
    redrawNow();
    // Without services the screen shows just the record it was given; no load starts, so isSettled
    // does not turn true.
    if (!context().services)
        return;
    // The loads are independent and may finish in any order. Their continuations are empty because
    // a load stores its result in the members itself and asks for the redraw.
    QCoro::connect(loadWarrantySummary(), this, [] {});
    QCoro::connect(loadCreatorName(), this, [] {});
    QCoro::connect(loadCustomerAndBuildingInfo(), this, [] {});
    QCoro::connect(loadTotalMonthlyFee(), this, [] {});
    QCoro::connect(loadElevators(), this, [] {});
    QCoro::connect(loadPhotos(), this, [] {});
}

void ContractDetailsScreen::onArgumentsChanged(const QVariantMap& args)
{
    const std::optional<Contract> given = NavigationRecords::unwrap<Contract>(args.value(QStringLiteral("contract")));
    // Arguments without a usable contract leave the shown record and its loaded data untouched.
    if (!given)
        return;
    m_contract = *given;
    // Clearing these flags makes isSettled false until the new loads end. Customer and building
    // info are not cleared, so their cards go on showing the earlier values until a new reply
    // replaces them.
    m_creatorLoaded = m_infoLoaded = m_feeLoaded = m_elevatorsLoaded = m_elevatorListFailed = false;
    m_warrantySummary.reset();
    m_totalFee.reset();
    m_elevatorCount.reset();
    m_elevators.clear();
    m_photos.clear();
    m_photosLoaded = false;
    // a fresh history (it holds the change just made); the old one leaves with the old content
    if (m_timeline && !m_timeline->parent())
        delete m_timeline.data();
    // A timeline that already sits in a card is deleted with that card, so only the pointer is
    // dropped here. If there are no services, startLoads makes no new one, and the cleared pointer
    // keeps the old history out of the next card.
    m_timeline.clear();
    startLoads();
}

ContractDetailsScreen::~ContractDetailsScreen()
{
    // A timeline that was never placed in a card has no parent and would leak, so it is deleted by
    // hand. Once parented, Qt's child cleanup owns it and a delete here is not needed. The
    // QPointer reads null if it is already gone.
    if (m_timeline && !m_timeline->parent())
        delete m_timeline.data();
}

// Settled means finished, not successful: the creator, fee, warranty and elevator loads also mark
// themselves done after a failure they caught. The warranty has no flag of its own; its optional
// counts as loaded once it holds a value, even an empty object.
bool ContractDetailsScreen::isSettled() const
{
    // loaded, and shown: the redraw of the last load is posted, not done at once
    return m_creatorLoaded && m_infoLoaded && m_warrantySummary && m_feeLoaded && m_elevatorsLoaded && m_photosLoaded &&
           (!m_timeline || m_timeline->isLoaded()) && !m_redrawPosted;
}

bool ContractDetailsScreen::isManager() const { return RoleUtils::hasRole(QStringLiteral("manager")); }

bool ContractDetailsScreen::isStaff() const
{
    return RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician"));
}

StorageService& ContractDetailsScreen::storage() const
{
    return m_deps.storage ? *m_deps.storage : context().service<StorageService>();
}

// Saved view state (desktop) ---------------------------------------------------

void ContractDetailsScreen::onFirstFrame()
{
    if (!isDesktop())
        return;
    // Looks the position up under the same "contractId" key that viewState saves with, so the two
    // must change together.
    if (const std::optional<double> offset =
            savedDetailScroll(restoredViewState(), {.idKey = QStringLiteral("contractId"), .id = m_contract.id, .idRequired = true,
                                                    .screen = QStringLiteral("ContractDetailsScreen")}))
        m_page->restoreScroll(*offset);
}

QVariantMap ContractDetailsScreen::viewState() const
{
    // Small screens save no view state, matching onFirstFrame, which restores none there.
    if (!isDesktop())
        return {};
    return detailScrollState(QStringLiteral("contractId"), m_contract.id, m_page->scrollOffset(), false);
}

// Loads -------------------------------------------------------------------------

OwnedTask<void> ContractDetailsScreen::loadCustomerAndBuildingInfo()
{
    // One run at a time. The same flag makes makeRecordCardOpen show a spinner in the desktop
    // customer and building cards, which is why a redraw is requested right after it is set.
    if (m_isLoadingInfo)
        co_return;
    m_isLoadingInfo = true;
    rebuild();
    EdgeFunctionService& functions = context().service<EdgeFunctionService>();
    // A contract without a customer id skips this request and only the building is read.
    if (m_contract.customerId) {
        const QJsonObject body{{"action", "getUser"}, {"data", QJsonObject{{"userId", *m_contract.customerId}}}};
        // The two requests run one after the other. A refused customer reply is logged and the
        // building is still asked for.
        const QJsonObject reply = co_await functions.callFunction(QStringLiteral("customer-operations"), body);
        // Both conditions are needed: a missing "success" reads as false, and a success without a
        // user object would otherwise store an empty object over what the card shows now. On
        // failure the earlier value stays.
        if (reply.value("success").toBool() && reply.value("user").isObject())
            m_customerInfo = reply.value("user").toObject();
        else
            Logger::error(QStringLiteral("Error loading customer info"), reply.value("error").toString());
    }
    const QJsonObject body{{"action", "getBuildingDetails"},
                           {"data", QJsonObject{{"buildingId", m_contract.buildingId}}}};
    const QJsonObject reply = co_await functions.callFunction(QStringLiteral("building-operations"), body);
    if (reply.value("success").toBool() && reply.value("building").isObject())
        m_buildingInfo = reply.value("building").toObject();
    else
        Logger::error(QStringLiteral("Error loading building info"), reply.value("error").toString());
    m_isLoadingInfo = false;
    m_infoLoaded = true;
    rebuild();
}

OwnedTask<void> ContractDetailsScreen::loadCreatorName()
{
    const QString createdBy = m_contract.createdBy;
    // The raw text is set first, so a redraw during the request already has something to show, and
    // it remains the result when the value is not a user id, the user is not found or the request
    // throws. A found user named X with role label Y turns it into "X (Y)".
    m_creatorName = createdBy;
    if (Rules::isCreatorId(createdBy)) {
        try {
            const std::optional<User> user = co_await context().service<UserService>().getUser(createdBy);
            if (user)
                m_creatorName = user->name + QStringLiteral(" (") + Rules::roleLabel(user->role) + QStringLiteral(")");
        } catch (...) {
            Logger::error(QStringLiteral("Error loading creator name"), std::current_exception());
        }
    }
    m_creatorLoaded = true;
    rebuild();
}

OwnedTask<void> ContractDetailsScreen::loadWarrantySummary()
{
    QJsonObject summary;
    try {
        // Contracts in the new specs format carry enough to work the summary out locally, with no
        // request. Others ask the service, and if either way throws, a fallback is built from the
        // contract itself.
        if (m_contract.usesNewElevatorSpecsFormat()) {
            summary = m_contract.warrantySummary().toJson();
        } else {
            const ContractWarrantyOverview overview =
                co_await context().service<ContractService>().getContractWarrantySummary(m_contract.id);
            summary = overview.toJson();
        }
    } catch (...) {
        Logger::error(QStringLiteral("ContractDetailsScreen - Error getting warranty summary"), std::current_exception());
        summary = Rules::fallbackWarrantySummary(m_contract);
    }
    if (summary.isEmpty())
        Logger::error(QStringLiteral("ContractDetailsScreen - Warranty summary error"), QStringLiteral("no summary"));
    // Stored even when empty: the card reads an unset optional as still loading, so leaving it
    // unset would keep the loading text on screen for good.
    m_warrantySummary = summary;
    rebuild();
}

// Tries the sources in order: a total that needs no backend, the total from the elevator specs,
// the total worked out from the linked elevators, and last the contract's own fee. With an own fee
// of 1000 and a specs total of 1500, 1500 is stored; with a specs total of 0 the elevators decide;
// if reading them throws, it is 1000.
OwnedTask<void> ContractDetailsScreen::loadTotalMonthlyFee()
{
    double total = m_contract.monthlyMaintenanceFee;
    try {
        // Tests whether there is a value, not its size, so a direct total of 0 is taken as the
        // answer and no request is made.
        if (const std::optional<double> direct = Rules::totalFeeWithoutBackend(m_contract)) {
            total = *direct;
        } else {
            ContractService& contracts = context().service<ContractService>();
            double fromSpecs = 0;
            try {
                fromSpecs = co_await contracts.calculateTotalMonthlyFeeFromSpecs(m_contract.id);
            } catch (...) {
                // A failed specs request becomes 0 and so falls through to the elevators, just
                // like a total of 0. The next request stands after this handler and not in it
                // because C++ does not allow co_await inside a catch block.
                fromSpecs = 0;
            }
            if (fromSpecs > 0) {
                total = fromSpecs;
            } else {
                const QList<Elevator> elevators = co_await contracts.getElevatorsByContract(m_contract.id);
                total = Rules::totalFeeOfElevators(m_contract, elevators);
            }
        }
    } catch (...) {
        Logger::error(QStringLiteral("Error calculating total monthly fee"), std::current_exception());
        total = m_contract.monthlyMaintenanceFee;
    }
    m_totalFee = total;
    m_feeLoaded = true;
    rebuild();
}

// Reads two different things: how many elevators the building has, and which elevators are linked
// to this contract. Each has its own try block, so a failure of the first does not keep the second
// from being read.
OwnedTask<void> ContractDetailsScreen::loadElevators()
{
    try {
        // The facade is a local of the coroutine, so it stays alive in the coroutine's frame while
        // the request is awaited.
        ElevatorService facade(context().service<DataCacheService>(), context().service<IElevatorService>());
        const QList<Elevator> building = co_await facade.getBuildingElevators(m_contract.buildingId);
        m_elevatorCount = int(building.size());
    } catch (...) {
        Logger::error(QStringLiteral("Error getting elevator count"), std::current_exception());
        m_elevatorCount = 0;
    }
    try {
        const QList<Elevator> linked = co_await context().service<ContractService>().getElevatorsByContract(m_contract.id);
        m_elevators = linked;
    } catch (...) {
        Logger::error(QStringLiteral("Error building elevator list"), std::current_exception());
        // Tells a list that could not be read from a contract with no linked elevators;
        // m_elevators alone looks the same in both cases.
        m_elevatorListFailed = true;
    }
    m_elevatorsLoaded = true;
    rebuild();
}

// Status ------------------------------------------------------------------------

QList<DetailMenuEntry> ContractDetailsScreen::menu()
{
    // the backend lets only managers change a status: nobody else gets an entry it would refuse
    return {{QStringLiteral("status"), QStringLiteral("Durum Güncelle"), QStringLiteral("update"), [this] { return isManager(); },
             [this] { showStatusUpdateDialog(); }},
            {QStringLiteral("download"), QStringLiteral("İndir"), QStringLiteral("download"), {},
             [this] { QCoro::connect(downloadContract(), this, [] {}); }},
            {QStringLiteral("share"), QStringLiteral("Paylaş"), QStringLiteral("share"), {},
             [this] { QCoro::connect(shareContract(), this, [] {}); }}};
}

void ContractDetailsScreen::handleMenuSelection(const QString& value) { runDetailMenu(menu(), value); }

void ContractDetailsScreen::showStatusUpdateDialog()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Durumu Güncelle"), .width = 360}, this);
    dialog->setObjectName(QStringLiteral("statusUpdateDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    struct Choice {
        QString status;
        QString label;
        QString icon;
        QColor color;
    };
    const QList<Choice> choices{{QStringLiteral("active"), QStringLiteral("Aktif"), QStringLiteral("check_circle"), AppColors::success},
                                {QStringLiteral("expired"), QStringLiteral("Süresi Dolmuş"), QStringLiteral("event_busy"), AppColors::error},
                                {QStringLiteral("cancelled"), QStringLiteral("İptal Edildi"), QStringLiteral("cancel"), QColor(0x75, 0x75, 0x75)}};
    // The dialog's handler runs later, when the screen may already be gone, so it goes through a
    // guarded pointer and does nothing if that has become null.
    QPointer<ContractDetailsScreen> self(this);
    for (const Choice& c : choices) {
        auto* row = new QPushButton(AppIcons::icon(c.icon, c.color, 22), QStringLiteral("  ") + c.label);
        row->setObjectName(QStringLiteral("status_") + c.status);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; border: none; border-radius: 8px; "
                                          "background: transparent; } QPushButton:hover { background: %1; }")
                               .arg(AppColors::withOpacity(c.color, 10).name(QColor::HexArgb)));
        // Copied out because c refers to an element of the local choices list, which is destroyed
        // when this method returns, long before a click arrives.
        const QString status = c.status;
        connect(row, &QPushButton::clicked, dialog, [dialog, self, status] {
            dialog->accept();
            if (self)
                QCoro::connect(self->updateStatus(status), self.data(), [] {});
        });
        column->addWidget(row);
    }
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->openAndForget();
}

// The status is taken by value so that it is stored in the coroutine's frame; a reference could
// dangle once the coroutine is suspended.
OwnedTask<void> ContractDetailsScreen::updateStatus(QString status)
{
    // On desktop this replaces the cards with the loading view at the next redraw. Small screens
    // keep their cards, because redrawNow checks the flag only for desktop.
    m_isLoading = true;
    rebuild();
    try {
        const bool done = co_await context().service<ContractService>().changeContractStatus(m_contract.id, status);
        // The flag must be cleared on every way out, here and in the catch block, or the desktop
        // page would stay on its loading view.
        m_isLoading = false;
        rebuild();
        if (done) {
            SnackBar::success(this, QStringLiteral("Sözleşme durumu güncellendi"));
            // On a small screen the contract is a pushed page, so a successful change closes it
            // and passes true back. The desktop frame keeps the screen open.
            if (!isDesktop() && pages())
                pages()->pop(true);
        } else {
            SnackBar::error(this, QStringLiteral("Sözleşme durumu güncellenemedi"));
        }
    } catch (...) {
        Logger::error(QStringLiteral("Error updating contract status"), std::current_exception());
        m_isLoading = false;
        m_errorMessage = Logger::errorText(std::current_exception());
        rebuild();
        SnackBar::error(this, QStringLiteral("Hata: ") + *m_errorMessage);
    }
}

// Rendering ---------------------------------------------------------------------

void ContractDetailsScreen::rebuild()
{
    // loads finishing together redraw once, and never inside the handler of
    // a button that the redraw replaces
    if (m_redrawPosted)
        return;
    // Set until the posted redraw runs. If three loads finish before the event loop gets to the
    // timer, the first posts the redraw and the other two return above; the one redraw shows all
    // three results.
    m_redrawPosted = true;
    QPointer<ContractDetailsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before drawing, so a rebuild requested while the cards are being made posts
        // another redraw and is not lost.
        self->m_redrawPosted = false;
        self->redrawNow();
    });
}

void ContractDetailsScreen::redrawNow()
{
    if (isDesktop() && m_isLoading)
        m_page->showLoading();
    else if (isDesktop()) {
        // The new cards are built before showGrid replaces the old ones. The order matters for the
        // timeline: buildChangesCard moves it into the new card first, so it is no longer a child
        // of the old card when that goes.
        QList<DetailCell> cells{{buildHeader(), 0, 0},
                                    {buildContractInfoCard(true), 0, 1},
                                    {buildCustomerCard(true), 1, 0},
                                    {buildBuildingCard(true), 1, 1},
                                    {buildChangesCard(true), 2, 0, 2},
                                    {buildElevatorCard(true), 3, 0, 2}};
        // The photos card is optional; a null pointer means the grid simply has no such row.
        if (QWidget* photos = buildPhotosCard())
            cells.append({photos, 4, 0, 2});
        m_page->showGrid(cells, 2, {.margins = {20, 20, 20, 20}});
    } else {
        QList<QWidget*> cards{buildHeader(), buildContractActionCard(), buildDownloadCard(), buildChangesCard(false),
                              buildContractInfoCard(false), buildCustomerCard(false), buildBuildingCard(false),
                              buildElevatorCard(false)};
        if (QWidget* photos = buildPhotosCard())
            cards.append(photos);
        cards.append(buildSpecialTermsCard());
        m_page->showColumns({DetailColumn{cards}}, {.margins = {12, 12, 12, 12}, .cardSpacing = 12, .maxWidth = 1200});
    }
}

QScrollArea* ContractDetailsScreen::scrollArea() const { return m_page->scrollArea(); }

QWidget* ContractDetailsScreen::buildHeader()
{
    auto* card = new DetailCard(m_contract.title, QStringLiteral("description"));
    nameContractDetailsCard(card, QStringLiteral("contractHeaderCard"));
    // The button is shown on both layouts and only when the rule allows it. Its text and its
    // action come from the same group of methods, so the three have to agree on which contract
    // state they serve.
    if (shouldShowContractActionButton()) {
        auto* button = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), contractActionButtonText());
        button->setObjectName(QStringLiteral("contractActionButton"));
        button->setMinimumHeight(36);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 6px 14px; "
                                             "font-weight: 600; }")
                                  .arg(AppColors::primary.name()));
        connect(button, &QPushButton::clicked, this, [this] { handleContractAction(); });
        card->addHeaderWidget(button);
    }
    // One colour drives the icon, the text and, at low opacity, the chip's background, so a status
    // looks the same in all three.
    const QColor color = Rules::statusColor(m_contract);
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("contractStatusChip"));
    auto* chipRow = Box::row(chip, {10, 4, 12, 4}, 6);
    auto* chipIcon = new QLabel;
    chipIcon->setObjectName(QStringLiteral("contractStatusIcon"));
    // A pixmap does not reveal which icon it came from, so the name is kept as a property that can
    // be read back. The chip's statusColor property does the same for its colour.
    chipIcon->setProperty("iconName", Rules::statusIcon(m_contract));
    chipIcon->setPixmap(AppIcons::pixmap(Rules::statusIcon(m_contract), color, 16));
    chipRow->addWidget(chipIcon);
    QLabel* chipText = AppTypography::labelMedium().withColor(color).withWeight(QFont::DemiBold).label(m_contract.statusDisplay());
    chipText->setObjectName(QStringLiteral("contractStatusText"));
    chipRow->addWidget(chipText);
    chip->setStyleSheet(QStringLiteral("QFrame#contractStatusChip { background: %1; border-radius: 14px; }")
                            .arg(AppColors::withOpacity(color, 20).name(QColor::HexArgb)));
    chip->setProperty("statusColor", color.name());
    auto* chipLine = new QHBoxLayout;
    chipLine->addWidget(chip);
    // The stretch takes the rest of the line, so the chip keeps the width of its content and stays
    // on the left.
    chipLine->addStretch(1);
    card->rows()->addLayout(chipLine);
    // The creation time is moved to the firm's time zone before it is cut to a date, because the
    // day can differ: in a zone three hours ahead of UTC, 31 May 22:30 UTC is shown as 01.06.
    const QList<Rules::Row> rows{{QStringLiteral("Belge No"), m_contract.documentNumber},
                                 {QStringLiteral("Oluşturan"), m_creatorName},
                                 {QStringLiteral("Oluşturma Tarihi"),
                                  m_contract.createdAt.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy"))}};
    contractDetailsAddRows(card, rows, QStringLiteral("info_outline"));
    card->rows()->addStretch(1);
    return card;
}

QWidget* ContractDetailsScreen::buildContractInfoCard(bool desktop)
{
    auto* card = new DetailCard(QStringLiteral("Sözleşme Bilgileri"), QStringLiteral("description"));
    nameContractDetailsCard(card, QStringLiteral("contractInfoCard"));
    // Only the desktop card carries these buttons; on small screens download and share are reached
    // through the menu, and download also through its own card.
    if (desktop) {
        if (shouldShowUpdateDatesButton()) {
            QPushButton* dates = detailHeaderButton(QStringLiteral("Tarihleri Güncelle"), QStringLiteral("edit_calendar"),
                                                    AppColors::warning);
            dates->setObjectName(QStringLiteral("updateDatesButton"));
            connect(dates, &QPushButton::clicked, this, [this] { showUpdateDatesDialog(); });
            card->addHeaderWidget(dates);
        }
        QPushButton* pdf = detailHeaderButton(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), AppColors::primary);
        pdf->setObjectName(QStringLiteral("pdfButton"));
        startsRequest(pdf, [this] { return downloadContract(); });
        card->addHeaderWidget(pdf);
        QPushButton* share = detailHeaderButton(QStringLiteral("Paylaş"), QStringLiteral("share"), AppColors::success);
        share->setObjectName(QStringLiteral("shareButton"));
        startsRequest(share, [this] { return shareContract(); });
        card->addHeaderWidget(share);
    }
    // while the total has no value the contract's own fee stands in
    const double fee = m_totalFee.value_or(m_contract.monthlyMaintenanceFee);
    QList<Rules::Row> rows;
    // The second row is the fee plus 20 percent: 1000 gives ₺1.000,00 and ₺1.200,00. The rate is
    // written in the factor and in the label of both layouts, so a change has to touch all four
    // places.
    if (desktop) {
        rows = {{QStringLiteral("Aylık Toplam B. Ü. (KDV Hariç)"), contractDetailsMoney(fee)},
                {QStringLiteral("Aylık Toplam B. Ü. (KDV Dahil %20)"), contractDetailsMoney(fee * 1.2)}};
    } else {
        rows = {{QStringLiteral("Aylık Tutar (KDV Hariç)"), contractDetailsMoney(fee)},
                {QStringLiteral("Aylık Tutar (+%20 KDV)"), contractDetailsMoney(fee * 1.2)}};
    }
    rows.append({QStringLiteral("KDV Dahil"), Rules::vatIncludedDisplay(m_contract)});
    rows.append({QStringLiteral("Başlangıç Tarihi"), Rules::startDateDisplay(m_contract)});
    rows.append({QStringLiteral("Bitiş Tarihi"), Rules::endDateDisplay(m_contract)});
    if (!m_warrantySummary) {
        rows.append({QStringLiteral("Garanti"), QStringLiteral("Yükleniyor...")});
    } else {
        // Taken once, so that all warranty rows are judged against the same moment.
        const QDateTime now = FirmTime::now();
        rows.append(desktop ? Rules::desktopWarrantyRows(*m_warrantySummary, m_contract, now)
                            : Rules::mobileWarrantyRows(*m_warrantySummary, m_contract, now));
    }
    contractDetailsAddRows(card, rows, QStringLiteral("info_outline"));
    card->rows()->addStretch(1);
    return card;
}

// The spinner takes the arrow's place while the info loads. Users who are not managers get neither
// arrow nor click, so the arrow appears only on cards that really open something.
void ContractDetailsScreen::makeRecordCardOpen(DetailCard* card, std::function<void()> open)
{
    if (m_isLoadingInfo) {
        card->addHeaderWidget(new LoadingIndicator(18));
    } else if (isManager()) {
        auto* arrow = new QLabel;
        arrow->setObjectName(QStringLiteral("cardArrow"));
        arrow->setPixmap(AppIcons::pixmap(QStringLiteral("arrow_forward_ios"), AppColors::textSecondary, 16));
        card->addHeaderWidget(arrow);
    }
    // managers open the record, also while it loads
    if (isManager())
        onContractDetailsClick(card, std::move(open));
}

QWidget* ContractDetailsScreen::buildCustomerCard(bool desktop)
{
    auto* card = new DetailCard(QStringLiteral("Müşteri Bilgileri"), QStringLiteral("person"));
    nameContractDetailsCard(card, QStringLiteral("customerInfoCard"));
    if (desktop)
        makeRecordCardOpen(card, [this] { QCoro::connect(navigateToCustomerDetail(), this, [] {}); });
    contractDetailsAddRows(card, Rules::customerRows(m_customerInfo, m_contract), QStringLiteral("person_outline"));
    card->rows()->addStretch(1);
    return card;
}

QWidget* ContractDetailsScreen::buildBuildingCard(bool desktop)
{
    auto* card = new DetailCard(QStringLiteral("Bina Bilgileri"), QStringLiteral("business"));
    nameContractDetailsCard(card, QStringLiteral("buildingInfoCard"));
    if (desktop)
        makeRecordCardOpen(card, [this] { QCoro::connect(navigateToBuildingDetail(), this, [] {}); });
    contractDetailsAddRows(card, Rules::buildingRows(m_buildingInfo, m_contract, desktop), QStringLiteral("location_on"));
    card->rows()->addStretch(1);
    return card;
}

QWidget* ContractDetailsScreen::buildChangesCard(bool desktop)
{
    auto* card = new DetailCard(QStringLiteral("Sözleşme Değişiklikleri"), QStringLiteral("history"));
    nameContractDetailsCard(card, QStringLiteral("contractChangesCard"));
    // The key joins layout, contract id and last update, so it changes when a newer version of the
    // same contract is shown. Id 42 on desktop gives "contract_changes_desktop_42_" followed by
    // the update time.
    card->setProperty("timelineKey", (desktop ? QStringLiteral("contract_changes_desktop_") : QStringLiteral("contract_changes_")) +
                                         m_contract.id + QLatin1Char('_') +
                                         DateTimeUtils::toIso(m_contract.updatedAt));
    // one timeline per screen: moved into each redrawn card, so a redraw does
    // not read the history again
    if (m_timeline)
        card->rows()->addWidget(m_timeline);
    return card;
}

QWidget* ContractDetailsScreen::buildSpecialTermsCard()
{
    // No value means there is nothing to list, and the method returns null in place of an empty
    // card.
    const std::optional<QStringList> terms = Rules::specialTerms(m_contract);
    if (!terms)
        return nullptr;
    auto* card = new DetailCard(QStringLiteral("Özel Şartlar"), QStringLiteral("article"));
    nameContractDetailsCard(card, QStringLiteral("specialTermsCard"));
    for (const QString& term : *terms) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("specialTermRow"));
        auto* line = Box::row(row, {0, 2, 0, 2}, 8);
        auto* dot = new QLabel;
        dot->setFixedSize(6, 6);
        dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 3px; }").arg(AppColors::primary.name()));
        // Aligned to the top so that the dot stays beside the first line when a long term wraps.
        line->addWidget(dot, 0, Qt::AlignTop | Qt::AlignHCenter);
        QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(term);
        text->setObjectName(QStringLiteral("specialTermText"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        card->rows()->addWidget(row);
    }
    return card;
}

QWidget* ContractDetailsScreen::buildContractActionCard()
{
    // The class of the contract decides the card: closed gives none, renewable offers the renewal,
    // and the remaining classes lead to the newest contract. Users who are neither manager nor
    // technician get no card either.
    const Rules::ContractClass kind = Rules::classOf(m_contract);
    if (!isStaff() || kind == Rules::ContractClass::closed)
        return nullptr;
    const bool renew = kind == Rules::ContractClass::renewable;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("contractActionCard"));
    // The selector names this one frame because QLabel is a QFrame too; a plain QFrame rule would
    // draw the border around the card's icon and texts as well.
    card->setStyleSheet(QStringLiteral("QFrame#contractActionCard { background: white; border: 1px solid %1; "
                                       "border-radius: 12px; } QFrame#contractActionCard:hover { background: #FBF2F4; }")
                            .arg(AppColors::withOpacity(AppColors::primary, 30).name(QColor::HexArgb)));
    auto* row = Box::row(card, {14, 12, 14, 12}, 12);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(renew ? QStringLiteral("refresh") : QStringLiteral("description"), AppColors::primary, 26));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(AppTypography::titleSmall().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(
        renew ? QStringLiteral("Sözleşmeyi Yenile") : QStringLiteral("Güncel sözleşmeye git")));
    QLabel* subtitle = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        renew ? QStringLiteral("Yeni dönem tarihlerini ve ücretini belirleyin.")
              : QStringLiteral("Bu sözleşmeyi devralan en güncel sözleşmeyi açın."));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    if (!renew && m_isNavigatingToLatest) {
        row->addWidget(new LoadingIndicator(18));
    } else {
        auto* arrow = new QLabel;
        arrow->setPixmap(AppIcons::pixmap(QStringLiteral("arrow_forward_ios"), AppColors::primary, 16));
        row->addWidget(arrow);
    }
    // Whether to renew is fixed when the card is built, while m_isNavigatingToLatest is read at
    // the click. A second click is therefore ignored as soon as the flag is set, even if the
    // redraw that swaps the arrow for a spinner is still waiting.
    onContractDetailsClick(card, [this, renew] {
        if (renew)
            QCoro::connect(checkAndNavigateToRenewalScreen(), this, [] {});
        else if (!m_isNavigatingToLatest)
            QCoro::connect(navigateToLatestContract(), this, [] {});
    });
    return card;
}

QWidget* ContractDetailsScreen::buildDownloadCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("downloadCard"));
    card->setStyleSheet(QStringLiteral("QFrame#downloadCard { background: white; border: 1px solid #E0E0E0; "
                                       "border-radius: 12px; } QFrame#downloadCard:hover { background: #FAFAFA; }"));
    auto* row = Box::row(card, {14, 12, 14, 12}, 12);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("download"), AppColors::primary, 26));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).withWeight(QFont::DemiBold).label(
        QStringLiteral("Sözleşme Dosyası")));
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("PDF dosyasını indirmek için tıklayın")));
    row->addLayout(texts, 1);
    // The spinner shows the state at the time of the redraw, so a change of m_isDownloading
    // becomes visible only after a rebuild.
    if (m_isDownloading) {
        row->addWidget(new LoadingIndicator(18));
    } else {
        auto* arrow = new QLabel;
        arrow->setPixmap(AppIcons::pixmap(QStringLiteral("arrow_forward_ios"), AppColors::textSecondary, 16));
        row->addWidget(arrow);
    }
    onContractDetailsClick(card, [this] { QCoro::connect(downloadContract(), this, [] {}); });
    return card;
}
