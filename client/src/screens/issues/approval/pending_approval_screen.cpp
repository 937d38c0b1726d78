/*
 * Connects the issue feed to a list model and draws the result as a table, grid, groups or
 * small-screen list. A list delivered by the store is cut down to the pending issues and becomes
 * the model's rows; the model filters them with m_filters, and a redraw refreshes m_filtered and
 * ends in showBody. The chosen filters reach m_filters through the model's aspects, while setDates
 * writes the two dates directly. The constructor's order matters: the model must exist before the
 * presenter, the presenter before the desktop or small-screen body, and the saved state is read
 * back before the first load.
 */
#include "screens/issues/approval/pending_approval_screen.h"

#include "components/app_dialog.h"
#include "components/card_painting.h"
#include "components/list_screen.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/detail_sections.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "components/list_filter_dialog.h"
#include "components/list_presenter.h"
#include "components/pull_to_refresh.h"
#include "components/state_page.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_stack_manager.h"
#include "providers/route_provider.h"
#include "providers/lists/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
#include "providers/lists/issue_feed_store.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace AR = ApprovalRules;
using namespace IssueViews;

namespace {

// fromRgba reads the top byte as alpha, so the leading FF is needed for an opaque colour.
const QColor kPendingGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kPendingRed = QColor::fromRgba(0xFFD32F2F);
const QColor kPendingGreen = QColor::fromRgba(0xFF388E3C);
// Also the start value of m_mobileCardHeight, so the first showBody in list view finds nothing to
// change.
constexpr int kPendingListItemHeight = 120;

// The key in each column also names it in the saved view state. After a key is renamed, an older
// saved state no longer matches it, and the column counts as one the state lacked, which means it
// is shown.
QList<ListColumn<Issue>> pendingTableColumns()
{
    TableColumn actions{"actions", AR::columnDisplayName("actions"), 0, 110};
    actions.ownClick = true;
    actions.alignment = Qt::AlignCenter;
    return {
        {.table = {"building", AR::columnDisplayName("building"), 2},
         .cell = [](const Issue& i) { return TableCell::plain(i.buildingName); }},
        {.table = {"issue", AR::columnDisplayName("issue"), 2}, .cell = [](const Issue& i) { return TableCell::plain(i.title); }},
        {.table = {"date", AR::columnDisplayName("date"), 2},
         .cell = [](const Issue& i) { return TableCell::plain(IssueListRules::timeText(i.reportTime), QColor(), true); }},
        {.table = {"technician", AR::columnDisplayName("technician"), 2}, .cell = issueTechnicianCell},
        {.table = {"urgency", AR::columnDisplayName("urgency"), 1},
         .cell = [](const Issue& i) { return issueUrgencyCell(i, kPendingGrey); }},
        {.table = {"category", AR::columnDisplayName("category"), 1}, .cell = issueCategoryCell},
        {.table = actions,
         .cell = [](const Issue&) { return TableCell::status(QStringLiteral("Onayla"), kPendingGreen, Qt::white); }},
    };
}

} // namespace

// ---------------------------------------------------------------- creation

PendingApprovalScreen::PendingApprovalScreen(PendingApprovalDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("pendingApprovalScreen"));
    m_ownEntry = OwnEntry(this);
    m_cards = new PendingApprovalCard(m_deps.card, this);
    m_store = new IssueFeedStore(m_deps.issues, this);
    // The handlers use m_model, which declareList creates further down; this works because the
    // store is started only at the end of the constructor.
    connect(m_store, &IssueFeedStore::arrived, this, [this](const QList<Issue>& issues, bool read) {
        if (hasLeft())
            return;
        // Only a list that answers a read ends the loading state; other lists just replace the
        // rows. The flag goes off before the rows are set, so anything that redraws on new rows
        // already finds it off.
        if (read)
            m_model->setLoading(false);
        applyList(issues);
    });
    connect(m_store, &IssueFeedStore::broke, this, [this](const QString& message, bool read) {
        if (hasLeft())
            return;
        // The rows are left alone, so a list loaded earlier is still in the model behind the
        // error.
        m_model->setError(message);
        if (read)
            m_model->setLoading(false);
    });

    ListScreenView::Options o = issueListOptions(isDesktop());
    o.searchHint = QStringLiteral("Arıza ara (Başlık, Açıklama, Bina Adı, Teknisyen, Kategori)...");
    o.withRefresh = false;
    o.icon = QStringLiteral("list");
    o.title = QStringLiteral("Arıza Listesi");
    o.accent = AppColors::primary;
    o.countText = [](int n) { return QStringLiteral("%1 arıza bulundu").arg(n); };
    // The small screen shows buildEmptyView instead, with the same two texts; change them
    // together.
    o.empty = {QStringLiteral("check_circle"), QStringLiteral("Onay Bekleyen Arıza Yok"),
               QStringLiteral("Teknisyenler herhangi bir arızayı çözdüğünde burada görünecektir")};
    m_list = new ListScreenView(std::move(o));

    declareList();
    // Opening a row and clicking a cell both end in handleIssueApproval, whatever the column, so
    // the button cell needs no handler of its own. An issue without an id gets an empty string as
    // its key here.
    m_views = new ListPresenter<Issue>(
        m_model, m_list,
        {.id = [](const Issue& i) { return i.id.value_or(QString()); },
         .open = [this](Issue i) { handleIssueApproval(i); },
         .cellClicked = [this](Issue i, const QString&) { handleIssueApproval(i); },
         .tableName = QStringLiteral("pendingTable"),
         .gridName = QStringLiteral("pendingGrid"),
         .grid = {.cardHeight = 400, .columns = 2, .wideColumns = 3, .wideAbove = 1200},
         .groupedName = QStringLiteral("pendingGroups"),
         .mobileName = QStringLiteral("pendingCards"),
         .mobile = {.cardHeight = kPendingListItemHeight, .columns = 1, .wideColumns = 1},
         .wireReset = false,
         .ascendingTip = QStringLiteral("Artan"),
         .descendingTip = QStringLiteral("Azalan"),
         .adjustState = [this](ListScreenView::State& state) {
             adjustListState(state, isDesktop());
             // The search text is tested on its own beside the filter count: with no filter chosen
             // and "motor" typed in the search, the list still counts as filtered.
             state.filtered = AR::activeFilterCount(m_filters) > 0 || !m_filters.search.isEmpty();
         },
         .afterRedraw = [this] { showBody(); }},
        this);
    // Both builders take views from m_views, so the presenter has to exist by now.
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // Goes through resetFilters rather than straight to the model, because a reset here also
    // returns to the list view.
    connect(m_list, &ListScreenView::resetRequested, this, &PendingApprovalScreen::resetFilters);
    connect(m_model, &ListModelCore::saveRequested, this, &PendingApprovalScreen::saveState);

    // Restored before the load below, so the first list to arrive is already filtered by the saved
    // values.
    restoreState();
    m_views->bindSearch(m_search);
    loadPendingIssues();
}

PendingApprovalScreen::~PendingApprovalScreen() = default;

void PendingApprovalScreen::onFirstFrame()
{
    // a list that still loads has no scroll position: it opens at the top
    m_model->state().applyScroll();
}

void PendingApprovalScreen::onLeave()
{
    saveState();
}

// ------------------------------------------------------------------ loading

void PendingApprovalScreen::loadPendingIssues()
{
    // Both flags are set before the store starts: a list or failure delivered during start() can
    // then end the loading state without being overwritten here. Also run by the retry button, the
    // app bar, the pull gesture and the closing of an approval page.
    m_model->setLoading(true);
    m_model->setError(std::nullopt);
    m_model->changed();
    try {
        m_store->start();
    } catch (const std::exception& e) {
        // Catches only what start() throws itself; a read that fails later arrives through the
        // store's broke signal.
        m_model->setError(Logger::errorText(e));
        m_model->setLoading(false);
    }
}

// Issues that are not pending are dropped before they become rows, so the technician and category
// choices, which are built from the rows, offer only values found among pending issues.
void PendingApprovalScreen::applyList(const QList<Issue>& issues) { m_model->setRows(AR::pendingInLoadOrder(issues)); }

// -------------------------------------------------------------- the list

void PendingApprovalScreen::declareList()
{
    m_model = new ListModel<Issue>({.pageSize = kPage}, this);
    m_model->setColumns(pendingTableColumns());
    // Every saved key, in the order the restore reads them; each filter's
    // change shows the first page and saves the state.
    const ListAspect::Options saved{.resetsPage = true};
    // Fills the options shared by the choice filters and the sort; they start from `saved`, so a
    // new choice leads back to the first page.
    const auto with = [saved](QString key, QString name, QString icon, QString caption,
                              std::function<QList<ListChoice>()> choices) {
        ListAspect::Options o = saved;
        o.key = std::move(key);
        o.name = std::move(name);
        o.icon = std::move(icon);
        o.caption = std::move(caption);
        o.choices = std::move(choices);
        // a chosen value no pending issue carries still filters; no entry shows
        o.blankWhenUnknown = o.name != QLatin1String("urgency");
        return o;
    };
    // Each aspect is tied to its field of m_filters, the one struct that the filter function below
    // reads.
    m_search = m_model->text({.key = QStringLiteral("searchQuery"), .resetsPage = true}, m_filters.search);
    m_urgency = m_model->optionalText(with(QStringLiteral("selectedUrgency"), QStringLiteral("urgency"),
                                           QStringLiteral("priority_high"), QStringLiteral("Aciliyet"),
                                           [] {
                                               // The invalid QVariant stands for no urgency chosen.
                                               // The order counts: showFilterDialog puts its icons
                                               // on entries 1 and 2, so a new entry belongs at the
                                               // end or the indexes there must move with it.
                                               return QList<ListChoice>{{QVariant(), QStringLiteral("Tümü"), {}},
                                                                        {QStringLiteral("urgent"), QStringLiteral("Acil"), {}},
                                                                        {QStringLiteral("normal"), QStringLiteral("Normal"), {}}};
                                           }),
                                      m_filters.urgency);
    // The choices come from a function, not a fixed list, so they follow the rows after each load.
    m_technician = m_model->optionalText(with(QStringLiteral("selectedTechnicianId"), QStringLiteral("technician"),
                                              QStringLiteral("engineering"), QStringLiteral("Teknisyen"),
                                              [this] { return issueTechnicianChoices(m_model->rows()); }),
                                         m_filters.technicianId);
    // The dates have no resetsPage because setDates returns to the first page itself.
    m_model->instant({.key = QStringLiteral("startDate")}, m_filters.startDate);
    m_model->instant({.key = QStringLiteral("endDate")}, m_filters.endDate);
    m_category = m_model->optionalText(
        with(QStringLiteral("selectedCategory"), QStringLiteral("category"), QStringLiteral("category"),
             QStringLiteral("Kategori"),
             [this] { return ListChoices::texts(QStringLiteral("Tümü"), IssueListRules::categoryChoices(m_model->rows())); }),
        m_filters.category);
    ListAspect::Options sort = with(QStringLiteral("sortBy"), QStringLiteral("sort"), QString(), QString(), [] {
        // Adds sorting by urgency to the shared sort choices. The key "urgency" ends up in
        // m_filters.sortBy, which is handed to AR::filtered with the other filters.
        QList<ListChoice> items = issueSortChoices();
        items.append({QStringLiteral("urgency"), QStringLiteral("Aciliyete Göre"), {}});
        return items;
    });
    m_sort = m_model->text(sort, m_filters.sortBy);
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .resetsPage = true}, m_filters.ascending);
    // the saved column keys, then each of the screen's own keys it lacked, shown
    declareViews(true, ColumnRestore::replaceAndShowMissing);
    m_model->setFiltered([this](const QList<Issue>& rows) { return AR::filtered(rows, m_filters); });
    // Qt calls slots in the order they were connected. This connection is made before the
    // presenter exists, so m_filtered is already fresh when a slot connected later to the same
    // signal runs.
    connect(m_model, &ListModelCore::redrawRequested, this, [this] { m_filtered = m_model->filteredRows(); });
    // Loading until the first list.
    m_model->setLoading(true);
}

void PendingApprovalScreen::restoreState()
{
    // Without a saved state the defaults of m_filters stay in force.
    if (const std::optional<QVariantMap> saved = m_ownEntry.state())
        restoreKeptState(StateReader(*saved), QStringLiteral("PendingApprovalScreen"));
}

QVariantMap PendingApprovalScreen::savedState() const
{
    // A missing key gives an invalid QVariant, so a model that saved no scroll position gets 0.0
    // and the key is present in the result either way.
    QVariantMap state = m_model->save();
    if (!state.value(QStringLiteral("scrollOffset")).isValid())
        state.insert(QStringLiteral("scrollOffset"), 0.0);
    return state;
}

// Restoring sets the values one after another, and a save in the middle could replace the entry
// with a half-read state; the isRestoring test prevents that.
void PendingApprovalScreen::saveState()
{
    // only the desktop keeps the view, and only in the screen's own entry:
    // an approval opened from here is a newer entry of the same route
    if (!m_model->isRestoring())
        m_ownEntry.save(savedState(), false, QStringLiteral("PendingApprovalScreen"));
}

// ---------------------------------------------------------------- controls

void PendingApprovalScreen::chooseUrgency(const std::optional<QString>& urgency) { m_urgency->set(urgency); }
void PendingApprovalScreen::chooseTechnician(const std::optional<QString>& technicianId) { m_technician->set(technicianId); }

// Writes both ends before telling the model, so a new range costs one change instead of two. Two
// empty values lift the date filter.
void PendingApprovalScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    // Must come before changed(): with 120 rows in pages of 50 the user may be on page 3, and a
    // range that leaves 20 rows has only one page.
    m_model->firstPage();
    m_model->changed();
    saveState();
}

void PendingApprovalScreen::resetFilters()
{
    // The view goes back to the list too.
    m_model->setListView(true);
    m_model->reset();
}

const QList<Issue>& PendingApprovalScreen::pendingIssues() const { return m_model->rows(); }
// The one way into an approval, for table, cards and small screen alike. On the desktop an issue
// without an id, or a screen without routes, opens nothing, since the route is built from the id.
void PendingApprovalScreen::handleIssueApproval(const Issue& issue)
{
    const bool maintenance = AR::isMaintenanceIssue(issue);
    if (isDesktop()) {
        if (!routes() || !issue.id)
            return;
        // Saved before navigating, so coming back finds the filters and view as they were left.
        saveState();
        if (maintenance)
            routes()->navigateToApproveMaintenanceIssue(*issue.id, issue);
        else
            routes()->navigateToApproveIssue(*issue.id, issue);
        return;
    }
    // The small screen makes no maintenance distinction here; approvalPage gets the issue and
    // decides on the page. The page's result is ignored: closing it reloads the list in any case.
    if (m_deps.approvalPage)
        pushPage(this, [&] { return m_deps.approvalPage(issue); }, [this](const QVariant&) { loadPendingIssues(); });
}

// -------------------------------------------------------------------- views

QWidget* PendingApprovalScreen::buildEmptyView()
{
    // fromRgb ignores the alpha byte, so six digits are enough for the circle's colour; fromRgba
    // would make the same number fully transparent.
    return statePage({.name = QStringLiteral("pendingEmpty"), .icon = QStringLiteral("check_circle"), .iconColor = kPendingGreen,
                      .iconSize = 56, .circle = 96, .circleColor = QColor::fromRgb(0xE8F5E9),
                      .title = QStringLiteral("Onay Bekleyen Arıza Yok"),
                      .text = QStringLiteral("Teknisyenler herhangi bir arızayı çözdüğünde burada görünecektir")})
        .page;
}

// The desktop's error card: at most 600 wide, centred.
QWidget* PendingApprovalScreen::buildDesktopErrorView()
{
    const StatePageParts error = statePage(
        {.icon = QStringLiteral("error_outline"), .iconColor = kPendingRed, .iconSize = 44, .circle = 80,
         .circleColor = QColor::fromRgb(0xFFEBEE), .title = QStringLiteral("Hata Oluştu"),
         .titleStyle = AppTypography::titleLarge().withWeight(700).withColor(AppColors::textPrimary),
         .textName = QStringLiteral("pendingErrorText"), .button = QStringLiteral("Yeniden Dene"),
         .buttonName = QStringLiteral("pendingRetry"), .buttonIcon = QStringLiteral("refresh"),
         .cardName = QStringLiteral("pendingErrorCard"), .cardWidth = 600, .cardStretch = 4,
         .cardMargins = {32, 32, 32, 32}, .spacing = 12});
    // The card is built without a message, which is known only once a load has failed; the label
    // is kept so the text can be set then.
    m_errorText = error.text;
    connect(error.button, &QPushButton::clicked, this, &PendingApprovalScreen::loadPendingIssues);
    return error.page;
}

void PendingApprovalScreen::buildDesktop()
{
    buildDesktopBody(this, [this] { return buildDesktopErrorView(); }, [this] { showDateRangeDialog(); });
    setDesktopFilters({.filters = {m_urgency, m_technician, m_category}, .dateAt = 1});
    m_cards->install(m_views->gridView(), m_views->gridModel(), [this](const Issue& issue) { handleIssueApproval(issue); });
}

void PendingApprovalScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Onay Bekleyen Arızalar"),
                                     .onRefresh = [this] { loadPendingIssues(); }});
    appBar->setObjectName(QStringLiteral("pendingAppBar"));
    addMobileTools(this, [this] { return AR::activeFilterCount(m_filters); }, [this] { showFilterDialog(); },
                   [this] { setDates(std::nullopt, std::nullopt); });
    m_list->setMobileLoadingView(issueLoadingView(QStringLiteral("Arızalar yükleniyor...")));
    m_list->setMobileEmptyView(buildEmptyView());

    CardGridView* cards = m_views->mobileList();
    // One view serves both small-screen looks. While the model is in list view the compact item is
    // painted; otherwise the full card with its button is. The row counts from 0, so the first
    // item is numbered 1.
    m_cards->install(cards, m_views->mobileModel(), [this](const Issue& issue) { handleIssueApproval(issue); },
                     {.shown = [this] { return m_model->isListView(); },
                      .paint = [](QPainter* p, const QRect& card, const Issue& issue, int row) {
                          paintIssueListItem(p, card, issue, row + 1,
                                             {QStringLiteral("Onay Bekliyor"), QColor::fromRgba(0xFF7B1FA2), QFont::Bold});
                      }});
    // the shown list can be pulled; its indicator stays for half a second
    new PullToRefresh(cards, {.start = [this] { loadPendingIssues(); }, .holdMs = 500});

    buildMobileBody(this, appBar, buildMobileErrorView(), true, 1200);
}

QWidget* PendingApprovalScreen::buildMobileErrorView()
{
    return issueErrorPage({.name = QStringLiteral("pendingMobileError"), .iconColor = kPendingRed,
                           .textName = QStringLiteral("pendingErrorText"), .retryName = QStringLiteral("pendingRetry")},
                          m_errorText, this, [this] { loadPendingIssues(); });
}

// The page around the list: the error and loading pages, the small screen's
// card height, tools and chip, and the date box.
void PendingApprovalScreen::showBody()
{
    if (!isDesktop()) {
        // One date is enough to show the range; the other end may stay open.
        showMobileBody(m_filters.startDate || m_filters.endDate, issueDateRangeText(m_filters.startDate, m_filters.endDate));
        const int height = m_model->isListView() ? kPendingListItemHeight : PendingApprovalCard::kHeight;
        // showBody runs after each redraw, so the height is passed on only when the look has
        // changed, from 120 to 380 or back, and is remembered in the same step.
        if (m_mobileCardHeight != height)
            m_views->mobileList()->setCardHeight(m_mobileCardHeight = height);
        return;
    }
    showDesktopBody({.errorFirst = true});
    showDateButton(m_filters.startDate, m_filters.endDate);
}

// ------------------------------------------------------------------ dialogs

AppDialog* PendingApprovalScreen::showDateRangeDialog() { return openIssueDateRangeDialogOf(this); }

AppDialog* PendingApprovalScreen::showFilterDialog()
{
    // A working copy shared by the date section and the applied callback. Dates picked in the
    // dialog reach m_filters only through setDates, so a dialog closed without applying leaves the
    // old range in place.
    auto dates = std::make_shared<WorkingDates>(m_filters.startDate, m_filters.endDate);
    // The callback holds the screen weakly, since it may run after the screen has been deleted.
    QPointer<PendingApprovalScreen> self(this);
    return openListFilterDialog(
        this, {.objectName = QStringLiteral("pendingFilterDialog"),
               .sections = {{.aspect = m_urgency, .heading = QStringLiteral("Aciliyet"), .hint = QStringLiteral("Aciliyet Seçin"),
                             .adorn = [](QComboBox* box) {
                                 // Entry 0 is "Tümü" and gets no icon; 1 is urgent and 2 normal,
                                 // in the order declareList gives them.
                                 box->setItemIcon(1, AppIcons::icon(QStringLiteral("priority_high"), kPendingRed, 18));
                                 box->setItemIcon(2, AppIcons::icon(QStringLiteral("remove"), kPendingGrey, 18));
                             }},
                            {.aspect = m_technician, .heading = QStringLiteral("Teknisyen"),
                             .hint = QStringLiteral("Teknisyen Seçin"), .whenChoices = true},
                            {.aspect = m_category, .heading = QStringLiteral("Kategori"),
                             .hint = QStringLiteral("Kategori Seçin"), .whenChoices = true}},
               .lines = false,
               .boldHeadings = true,
               .more = [dates](AppDialog* dialog, QVBoxLayout* column) { addIssueDateSection(dialog, column, dates); },
               .moreHeading = QStringLiteral("Tarih Aralığı"),
               .scrolls = true,
               .applied = [self, dates] {
                   if (self)
                       self->setDates(dates->first, dates->second);
               }});
}
