/*
 * Shows the resolved issues as a searchable list, with a table and a card grid on the desktop and
 * cards on the small screen. The constructor builds in a fixed order: the model with its columns
 * and filters, the presenter over it, the page around both, and then the first load. Each load
 * goes through the store under a key made from m_filters, and the answer reaches the model through
 * m_loadTarget. Filter, search and sort changes come back from the model as reload requests, so
 * the same path serves them. After a redraw the presenter calls showBody, which picks the page to
 * show.
 */
#include "screens/issues/issue_history_screen.h"

#include "components/app_dialog.h"
#include "components/card_painting.h"
#include "components/list_columns.h"
#include "components/list_screen.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/list_presenter.h"
#include "components/pull_to_refresh.h"
#include "components/state_page.h"
#include "layouts/page_navigator.h"
#include "providers/route_provider.h"
#include "providers/lists/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
#include "providers/lists/issue_history_store.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <QCoroTimer>

#include <algorithm>

namespace {

namespace HR = IssueHistoryRules;
using namespace IssueViews;

// fromRgba reads the number as alpha, red, green, blue; the leading FF makes these colours opaque.
const QColor kHistoryGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kHistoryRed = QColor::fromRgba(0xFFD32F2F);
const QColor kHistoryGreen = QColor::fromRgba(0xFF388E3C);
const QColor kHistoryDarkGreen = QColor::fromRgba(0xFF2E7D32);

// The ids double as keys for columnDisplayName, so a renamed id also needs its entry in that rule.
QList<ListColumn<Issue>> issueHistoryColumns()
{
    const auto title = [](const char* key) { return HR::columnDisplayName(QString::fromLatin1(key)); };
    // The photo column has a blank header, and the chooserTitle given further down names it where
    // columns are chosen.
    TableColumn photos{"photos", QString(), 0, 60};
    photos.alignment = Qt::AlignCenter;
    TableColumn cost{"cost", title("cost"), 6};
    // Right alignment lines the amounts up at their last digits.
    cost.alignment = Qt::AlignRight | Qt::AlignVCenter;
    ListColumns<Issue> c;
    c.add("building", title("building"), 12, [](const Issue& i) { return TableCell::plain(i.buildingName); });
    c.add("elevator", title("elevator"), 10,
          [](const Issue& i) { return TableCell::plain(i.elevatorId.isEmpty() ? QStringLiteral("-") : i.elevatorId); });
    c.add("issue", title("issue"), 14, [](const Issue& i) { return TableCell::plain(i.title); });
    c.add("date", title("date"), 12, [](const Issue& i) { return TableCell::plain(HR::dateCell(i), QColor(), true); });
    // The cell ignores its issue and gives each row the resolved text, so this table fits only a
    // list that holds nothing but resolved issues.
    c.add("status", title("status"), 6,
          [](const Issue&) { return TableCell::plain(QStringLiteral("Çözüldü"), kHistoryGreen, true); });
    c.add("technician", title("technician"), 10, issueTechnicianCell);
    c.add("duration", title("duration"), 6, [](const Issue& i) { return TableCell::plain(IssueListRules::shortDuration(i)); });
    c.add("urgency", title("urgency"), 6, [](const Issue& i) { return issueUrgencyCell(i, kHistoryGrey, false); });
    c.add("category", title("category"), 8, issueCategoryCell);
    c.add(
        photos,
        [](const Issue& i) {
            // A missing image list and an empty one both count as 0 and show "-"; three images
            // show the camera icon with "3".
            const qsizetype n = i.images ? i.images->size() : 0;
            return n == 0 ? TableCell::plain(QStringLiteral("-"))
                          : TableCell::withIcon(QStringLiteral("photo_camera"), QString::number(n), kHistoryGrey);
        },
        {.chooserTitle = title("photos")});
    // The cost stays shown: the column choice leaves it out.
    c.add(
        cost,
        [](const Issue& i) {
            // Only an amount above zero is written as a cost; a total of 0 reads as free of
            // charge.
            const double total = i.totalCost();
            return total > 0 ? TableCell::plain(HR::costText(total), AppColors::primary, true)
                             : TableCell::plain(QStringLiteral("Ücretsiz"), kHistoryGrey);
        },
        {.inChooser = false});
    return c;
}

// The card of the desktop grid.
void paintHistoryDesktopCard(QPainter* p, const QRect& card, const Issue& i)
{
    const QRect inner = card.adjusted(16, 14, -16, -12);
    // The clip set next stops long rows from painting over neighbouring cards. The matching
    // restore at the end removes it again, so a return added in between would leave the painter
    // clipped to this card.
    p->save();
    p->setClipRect(card);
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 34, 34), QStringLiteral("warning"), 8, AppColors::primary, 30, true);
    // The pill is centred on the icon square: it starts 5 lower and is 24 high, so its middle lies
    // at 5 + 12 = 17, half of the square's 34.
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 5, inner.width(), 24), QStringLiteral("Çözüldü"), kHistoryGreen, 51);
    const IssueCardTexts t = issueCardTexts(i);
    const double total = i.totalCost();
    // A value that is missing is passed as an empty text, so a prefix such as "Asansör: " does not
    // stand before nothing. The description is passed only when it differs from the title, which
    // keeps a card from saying the same sentence twice.
    CardPaint::rows(p, inner.left(), inner.top() + 42, inner.width(),
                    {{.text = IssueListRules::cardBuildingName(i), .color = AppColors::textPrimary, .pixelSize = 15,
                      .weight = QFont::Bold, .height = 22, .advance = 24},
                     issueCardRow(QStringLiteral("elevator"), i.elevatorId.isEmpty() ? QString() : QStringLiteral("Asansör: ") + i.elevatorId),
                     issueCardRow(QStringLiteral("warning"), t.fault), issueCardRow(QStringLiteral("engineering"), t.technician),
                     issueCardRow(QStringLiteral("category"), t.category), issueCardRow(QStringLiteral("timer"), t.duration),
                     issueCardRow(QStringLiteral("photo_camera"), t.photos),
                     issueCardRow(QStringLiteral("description"), i.description != i.title ? i.description : QString()),
                     issueCardRow(QStringLiteral("payments"),
                                  QStringLiteral("Ücret: ") + (total > 0 ? HR::costText(total) : QStringLiteral("Ücretsiz"))),
                     issueCardRow(QStringLiteral("check_circle"),
                                  i.resolution && !i.resolution->isEmpty() ? QStringLiteral("Çözüm: ") + *i.resolution : QString(),
                                  kHistoryDarkGreen)},
                    inner.bottom() - 16);
    p->restore();
}

// The small-screen history card.
void paintHistoryCard(QPainter* p, const QRect& card, const Issue& i)
{
    // The urgent dot below sets a red brush and this function does not save the painter, so the
    // brush is cleared before the outline is drawn.
    p->setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the inset of 0.75 keeps its outer half within the card.
    CardPaint::outlined(p, QRectF(card).adjusted(0.75, 0.75, -0.75, -0.75), 12, CardPaint::tint(kHistoryGreen, 110), QColor());
    const QRect inner = card.adjusted(14, 12, -14, -10);
    const QRect square(inner.left(), inner.top(), 44, 44);
    CardPaint::iconSquare(p, square, QStringLiteral("check_circle"), square.width() / 4, kHistoryGreen, 30, false);
    if (i.isUrgent) {
        p->setPen(Qt::NoPen);
        p->setBrush(kHistoryRed);
        // The dot sits on the top right corner of the square. With the square at 0, its right edge
        // is 43, so the dot covers 35 to 44 and begins 2 above the top: it sticks out slightly on
        // both sides.
        p->drawEllipse(QRect(square.right() - 8, square.top() - 2, 10, 10));
    }
    // The text column starts after the 44 wide square and a gap of 12.
    const int left = inner.left() + 56;
    const int width = inner.right() - left;
    int y = inner.top();
    // The title always takes a height of 36, enough for two lines, and the step of 38 adds a gap
    // of 2. The rows below therefore start at the same height under a short title and a long one.
    CardPaint::text(p, QRect(left, y, width, 36), i.title, AppColors::textPrimary, 14, QFont::DemiBold, 2);
    y += 38;
    const IssueCardTexts t = issueCardTexts(i);
    // rows returns the height it reached, which depends on how many rows there were; the
    // full-width block below continues from it.
    y = CardPaint::rows(p, left, y, width,
                        {issueCardRow(QStringLiteral("business"), IssueListRules::cardBuildingName(i)),
                         issueCardRow(QStringLiteral("elevator"), i.elevatorId.isEmpty() ? QString() : QStringLiteral("Asansör: ") + i.elevatorId),
                         issueCardRow(QStringLiteral("engineering"), t.technician),
                         issueCardRow(QStringLiteral("category"),
                                      i.category && !i.category->isEmpty() ? QStringLiteral("Tür: ") + *i.category : QString()),
                         issueCardRow(QStringLiteral("timer"), t.duration)});
    const double total = i.totalCost();
    // These rows use the whole width and must clear both the text column and the icon square. With
    // the card's inner top at 0, the square ends at 43, so they start at 49 or lower: a y of 38
    // gives 49, a y of 80 stays 80. Unlike the desktop card, this one passes no text for a cost of
    // zero.
    CardPaint::rows(p, inner.left(), std::max(y, square.bottom() + 6), inner.width(),
                    {issueCardRow(QString(), i.description.isEmpty() ? QString() : QStringLiteral("Açıklama: ") + i.description),
                     issueCardRow(QString(), i.resolution && !i.resolution->isEmpty() ? QStringLiteral("Çözüm: ") + *i.resolution : QString(),
                                  kHistoryDarkGreen),
                     issueCardRow(QStringLiteral("photo_camera"), t.photos),
                     issueCardRow(QStringLiteral("payments"), total > 0 ? QStringLiteral("Maliyet: ") + HR::costText(total) : QString())},
                    inner.bottom() - 14);
}

} // namespace

// ---------------------------------------------------------------- creation

IssueHistoryScreen::IssueHistoryScreen(IIssueService& issues, const ScreenContext& context,
                                       std::function<QWidget*(const QString&)> detailPage, QWidget* parent)
    : Screen(context, parent), m_store(new IssueHistoryStore(issues, this)), m_detailPage(std::move(detailPage))
{
    setObjectName(QStringLiteral("issueHistoryScreen"));

    ListScreenView::Options o = issueListOptions(isDesktop());
    o.searchHint = QStringLiteral("Arıza ara (Başlık, Açıklama, Bina Adı, Çözüm, Teknisyen)...");
    o.refreshInPanel = true;
    o.icon = QStringLiteral("history");
    o.title = QStringLiteral("Arıza Geçmişi");
    o.accent = AppColors::success; // resolved issues read green
    o.countText = [](int n) { return QStringLiteral("%1 Çözülmüş Arıza").arg(n); };
    o.empty = {QStringLiteral("history"), QStringLiteral("Geçmiş Arıza Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun çözülmüş arıza bulunamadı.")};
    m_list = new ListScreenView(std::move(o));

    // Has to run before the presenter is made, as it creates m_model and the filter values that
    // the desktop controls use later.
    declareList();
    // An issue without an id gets an empty string as its key here, and openIssue ignores a click
    // on it.
    m_views = new ListPresenter<Issue>(
        m_model, m_list,
        {.id = [](const Issue& i) { return i.id.value_or(QString()); },
         .open = [this](Issue i) { openIssue(i); },
         .tableName = QStringLiteral("historyTable"),
         .gridName = QStringLiteral("historyGrid"),
         .grid = {.cardHeight = 248, .columns = 4, .wideColumns = 4},
         .gridCard = [](QPainter* p, const QRect& card, const Issue& issue, int, bool) {
             paintHistoryDesktopCard(p, card, issue);
         },
         .groupedName = QStringLiteral("historyGroups"),
         .mobileName = QStringLiteral("historyCards"),
         .mobile = {.cardHeight = 178, .columns = 1, .wideColumns = 1},
         .mobileCard = [](QPainter* p, const QRect& card, const Issue& issue, int row, bool listView) {
             // The small screen has two looks: the compact list item and the history card. Only
             // the list item is numbered, from 1, so row 0 shows as 1.
             if (listView)
                 paintIssueListItem(p, card, issue, row + 1,
                                    {.pill = QStringLiteral("Çözüldü"), .pillColor = kHistoryGreen, .nameHeight = 22,
                                     .elevatorLine = true, .advance = 21, .when = HR::filterDate(issue), .photos = true});
             else
                 paintHistoryCard(p, card, issue);
         },
         .ascendingTip = QStringLiteral("Artan"),
         .descendingTip = QStringLiteral("Azalan"),
         .adjustState = [this](ListScreenView::State& state) { adjustListState(state, isDesktop()); },
         .afterRedraw = [this] { showBody(); }},
        this);
    // The layout is chosen once, while the screen is built. The presenter has to exist by now,
    // because buildSmallScreen attaches the pull gesture to its mobile list.
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { loadResolvedIssues(true); });
    connect(m_model, &ListModelCore::saveRequested, this, &IssueHistoryScreen::saveState);
    connect(m_model, &ListModelCore::reloadRequested, this, &IssueHistoryScreen::reloadList);

    // The restore comes before the cache is asked, so that the key below is made from the restored
    // filters. Only the desktop restores a kept view here.
    if (isDesktop())
        restoreKeptState(restoredViewState(), QStringLiteral("IssueHistoryScreen"));
    m_views->bindSearch(m_search);
    // Take over the cache read with these filters, whatever its age.
    if (std::optional<RowPage<Issue>> copy = m_store->takeCopy(HR::listKey(m_filters))) {
        // The copy is moved into the model, and the loading state set in declareList is ended by
        // hand because no load has answered yet. The flag then makes the load at the end silent.
        m_model->setPage(std::move(*copy));
        m_model->setLoading(false);
        m_hasCachedData = true;
    }
    // Called with or without a cached copy, so the page is brought up to date before the load
    // starts: with the rows, or with the loading view.
    m_model->changed();
    // Not forced in either case. After a cache hit the call is (false, true) and the rows stay in
    // place while it runs; without one it is (false, false).
    loadResolvedIssues(false, m_hasCachedData);
}

IssueHistoryScreen::~IssueHistoryScreen() = default;

void IssueHistoryScreen::onFirstFrame()
{
    // The kept scroll position waits for the first frame, when the views have been laid out and
    // have a range to scroll in.
    m_model->state().applyScroll();
}

// ------------------------------------------------------------------ loading

void IssueHistoryScreen::loadResolvedIssues(bool forceRefresh, bool silent)
{
    // The key is made at the moment of the call, so later filter changes do not alter a load
    // already under way. The callback is empty because the rows arrive through the target bound in
    // declareList, not as a result of the task.
    QCoro::connect(m_store->load(HR::listKey(m_filters), forceRefresh, silent), this, [] {});
}

OwnedTask<void> IssueHistoryScreen::refreshData()
{
    // The load is started but not awaited, so this task ends after its pause even if the answer
    // takes longer.
    loadResolvedIssues();
    // The refresh mark stays for 500 ms even when the cache answers at once.
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));
}

// Serves the model's reload requests as well as setDates. It passes true for both forceRefresh and
// silent, whereas the first load forces nothing.
void IssueHistoryScreen::reloadList()
{
    // The server filters, searches and sorts: a change reads the list again.
    loadResolvedIssues(true, true);
}

const QList<Issue>& IssueHistoryScreen::choiceRows() const
{
    // The store's own rows for the choices come first. Until it has some, the loaded rows stand
    // in, and these offer only values that occur under the current filters. The result is a
    // reference, so read it at once and do not keep it across a load.
    return m_store->choiceRows() ? *m_store->choiceRows() : m_model->rows();
}

// -------------------------------------------------------------- saved state

void IssueHistoryScreen::declareList()
{
    m_model = new ListModel<Issue>({.pageSize = kPage}, this);
    m_loadTarget = std::make_unique<ListModelTarget<Issue>>(*m_model);
    // The store gets a bare pointer to the target, which m_loadTarget owns, so the target must not
    // be replaced while the store is in use. The second argument lets the store ask whether this
    // screen has been left.
    m_store->bind(m_loadTarget.get(), [this] { return hasLeft(); });
    m_model->setColumns(issueHistoryColumns());
    // Every saved key, in the order the restore reads them; the backend
    // filters, searches and sorts, so each change reads the list again.
    const IssueListValues values = declareIssueListValues(
        m_model, m_filters, {.filters = true, .searchAndSort = true}, [this]() -> const QList<Issue>& { return choiceRows(); });
    // The members point at the values declared on the model; the filter controls and
    // chooseTechnician work through them.
    takeValues(values);
    m_urgent = values.urgent;
    declareViews(false, ColumnRestore::mergeKnown);
    m_model->setResetPolicy({.reloads = true});
    // The key is made for each page read, so further pages follow the filters as they are then,
    // not as they were when the loader was set. The lambda returns the store's task without
    // co_await, so it is no coroutine itself and its capture need not outlive the call.
    m_model->setPageLoader([this](int offset, int limit) -> QCoro::Task<RowPage<Issue>> {
        return m_store->nextPage(HR::listKey(m_filters), offset, limit);
    });
    // Loading until the cache or the first answer fills the list.
    m_model->setLoading(true);
}

QVariantMap IssueHistoryScreen::viewState() const { return keptViewState(*this); }

void IssueHistoryScreen::saveState() { reportViewState(*this, QStringLiteral("IssueHistoryScreen: Error saving state")); }

// ---------------------------------------------------------------- controls

QList<Issue> IssueHistoryScreen::filteredIssues() const { return m_model->filteredRows(); }

// Goes through the declared value instead of writing to m_filters, so the model learns of the
// change and asks for the reload itself. chooseUrgentOnly works the same way.
void IssueHistoryScreen::chooseTechnician(const std::optional<QString>& technicianId) { m_technician->set(technicianId); }
void IssueHistoryScreen::chooseUrgentOnly(bool urgentOnly) { m_urgent->set(urgentOnly); }

// The dates are written straight into m_filters, past the declared values, so this method has to
// notify the model and start the reload on its own. An empty optional leaves that end of the range
// open; two of them clear the range.
void IssueHistoryScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    m_model->changed();
    reloadList();
}

const QList<Issue>& IssueHistoryScreen::resolvedIssues() const { return m_model->rows(); }
// Counts both a refresh and a reading of rows, so a caller need not tell the two apart.
bool IssueHistoryScreen::isRefreshing() const { return m_model->isRefreshing() || m_model->isReadingRows(); }
void IssueHistoryScreen::openIssue(const Issue& issue)
{
    // Without an id there is no detail to ask for, so the click does nothing.
    if (!issue.id)
        return;
    // The route provider takes precedence, and the return keeps the detail from being pushed a
    // second time. With neither a provider nor a navigator and page factory, nothing opens.
    if (routes()) {
        routes()->navigateToIssueDetail(*issue.id);
        return;
    }
    // A pushed page has no route provider: the detail opens over it.
    if (PageNavigator* navigator = pages(); navigator && m_detailPage)
        navigator->push(m_detailPage(*issue.id), [](const QVariant&) {});
}

// -------------------------------------------------------------------- views

QWidget* IssueHistoryScreen::buildErrorView(bool desktop)
{
    // One builder for both layouts: the desktop gets a title and a card 600 wide, the small screen
    // no title and a width of 0.
    const StatePageParts error = statePage(
        {.name = QStringLiteral("historyError"), .icon = QStringLiteral("error_outline"), .iconColor = kHistoryRed,
         .title = desktop ? QStringLiteral("Hata Oluştu") : QString(),
         .titleStyle = AppTypography::titleLarge().withWeight(700).withColor(AppColors::textPrimary),
         .textName = QStringLiteral("historyErrorText"),
         .textStyle = AppTypography::bodyMedium().withColor(desktop ? AppColors::textSecondary : AppColors::textPrimary),
         .button = QStringLiteral("Yeniden Dene"), .buttonName = QStringLiteral("historyRetry"),
         .buttonIcon = QStringLiteral("refresh"), .buttonFilled = false, .cardName = QStringLiteral("historyErrorCard"),
         .cardWidth = desktop ? 600 : 0, .cardMargins = {32, 28, 32, 28}, .spacing = 12});
    // No text is given to the page above; the label is kept so that the message of a failed load
    // can be put in later.
    m_errorText = error.text;
    connect(error.button, &QPushButton::clicked, this, [this] { loadResolvedIssues(); });
    return error.page;
}

void IssueHistoryScreen::buildDesktop()
{
    buildDesktopBody(this, [this] { return buildErrorView(true); }, [this] { showDateRangeDialog(); });
    // These controls are the values taken over in declareList, so that call has to come before
    // this one.
    setDesktopFilters({.filters = {m_technician, m_urgent, m_category}, .handOnDates = false});
}

void IssueHistoryScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Arıza Geçmişi"),
                                     .onRefresh = [this] { QCoro::connect(refreshData(), this, [] {}); }});
    appBar->setObjectName(QStringLiteral("issueHistoryAppBar"));
    // The chip's close clears the dates only; the list loaded under them stays until the next load.
    addMobileTools(this, [this] { return activeFilterCount(); }, [this] { showFilterDialog(); },
                   [this] { setDates(std::nullopt, std::nullopt); });

    m_list->setMobileLoadingView(issueLoadingView(QString()));
    const StatePageParts empty = statePage(
        {.name = QStringLiteral("historyMobileEmpty"), .icon = QStringLiteral("history"), .iconColor = QColor(0xBD, 0xBD, 0xBD),
         .title = QStringLiteral("Geçmiş arıza bulunamadı"),
         .titleStyle = AppTypography::titleMedium().withColor(AppColors::textSecondary),
         .text = QStringLiteral("Filtreleri değiştirerek daha fazla sonuç görebilirsiniz"),
         .textStyle = AppTypography::bodySmall().withColor(kHistoryGrey)});
    m_mobileEmpty = empty.page;
    // Kept apart from the page because showBody shows or hides the hint on its own.
    m_mobileEmptyHint = empty.text;
    m_list->setMobileEmptyView(m_mobileEmpty);

    // Only the shown list can be pulled: a load (the cache may answer it)
    // and the pause after it.
    new PullToRefresh(m_views->mobileList(), {.start = [this] { QCoro::connect(refreshData(), this, [] {}); },
                                              .busy = [this] { return m_model->isLoading() || m_model->isRefreshing(); },
                                              .holdMs = 500});

    buildMobileBody(this, appBar, buildErrorView(false), false);
}

// The page around the list: the error and loading pages, and the controls
// that are not declared values.
void IssueHistoryScreen::showBody()
{
    if (!isDesktop()) {
        // The hint advises changing the filters, so it appears only when a search or a filter is
        // active. The label exists only on the small screen, and for that reason the desktop must
        // not reach this branch.
        m_mobileEmptyHint->setVisible(!m_filters.search.isEmpty() || activeFilterCount() > 0);
        // One set end of the range is enough for the dates to count as chosen.
        showMobileBody(m_filters.startDate || m_filters.endDate, issueDateRangeText(m_filters.startDate, m_filters.endDate));
        return;
    }
    // A list that reads again stays shown.
    showDesktopBody({.errorFirst = true, .loadingOnlyWhenEmpty = true});
    showDateButton(m_filters.startDate, m_filters.endDate);
}

// ------------------------------------------------------------------ dialogs

AppDialog* IssueHistoryScreen::showDateRangeDialog() { return openIssueDateRangeDialogOf(this); }

AppDialog* IssueHistoryScreen::showFilterDialog()
{
    // The choices come from choiceRows, not from the rows on screen: once the store has its own
    // rows, filtering by one technician does not remove the others from the dialog.
    return openIssueFilterDialogOf(this, m_filters, choiceRows(),
                                   {.objectName = QStringLiteral("historyFilterDialog"),
                                    .technicianPlaceholder = false,
                                    .scrolls = false,
                                    .textButton = true});
}

// The cost is left out through inChooser = false in issueHistoryColumns; nothing here filters the
// columns.
QDialog* IssueHistoryScreen::showColumnVisibilityDialog()
{
    // Every column but the cost, which stays shown.
    return m_views->openColumnChooser(this);
}
