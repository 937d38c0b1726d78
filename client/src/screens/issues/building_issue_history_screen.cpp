/*
 * Shows the solved issues of one building, as a table or card grid on the desktop and as cards or
 * compact items on a small screen. load() brings the rows from the store into the model, the model
 * narrows them with m_filters, the presenter draws them with the paint functions and column cells
 * below, and showBody() then picks the loading page, the error page or the list. Filtering works
 * on the rows already loaded, without a new request. The constructor depends on its order: list,
 * model, presenter, body views, restored state, and last the first draw and the first load.
 */
#include "screens/issues/building_issue_history_screen.h"

#include "components/app_dialog.h"
#include "components/card_painting.h"
#include "components/list_screen.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/list_filter_dialog.h"
#include "components/list_presenter.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_navigator.h"
#include "providers/route_provider.h"
#include "providers/lists/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
#include "providers/lists/building_issue_store.h"
#include "services/interfaces/i_issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using namespace IssueViews;
namespace BHR = IssueHistoryRules;

// The values are read as AARRGGBB, so the leading FF is the alpha: 0xFF9E9E9E is an opaque grey of
// 158, 158, 158. Dropping it would give a fully transparent colour, because fromRgba() keeps the
// alpha it is given.
const QColor kBuildingHistoryGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kBuildingHistoryRed = QColor::fromRgba(0xFFD32F2F);
const QColor kBuildingHistoryOrange = QColor::fromRgba(0xFFF57C00);
const QColor kBuildingHistoryGreen = QColor::fromRgba(0xFF388E3C);

// The card of the desktop grid and of the small-screen cards.
void paintBuildingHistoryCard(QPainter* p, const QRect& card, const Issue& i, const QString& elevatorName)
{
    // All content is placed from this inset rectangle. At the grid's card height of 185 it is 163
    // high (185 - 12 - 10), and at the small-screen height of 150 it is 128, so new content has to
    // fit the smaller one too.
    const QRect inner = card.adjusted(14, 12, -14, -10);
    p->setBrush(Qt::NoBrush);
    // The half-pixel inset puts the border on pixel centres, so a one pixel line stays sharp and
    // inside the card instead of spreading over two pixel rows.
    CardPaint::outlined(p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, CardPaint::tint(AppColors::primary, 26), QColor());
    if (i.isUrgent)
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 34, 34), QStringLiteral("warning"), 8, kBuildingHistoryRed, 30, true);
    else
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 34, 34), QStringLiteral("build_circle"), 8, AppColors::primary, 30, true);
    // The label is fixed and not read from the issue, which holds because the rows come from the
    // store's resolved() call. Showing open issues here would need a real status.
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 5, inner.width(), 24), QStringLiteral("Çözüldü"), kBuildingHistoryGreen, 51);
    int y = inner.top() + 42;
    // The title may take two lines in its 36 pixels. The step of 38 after it is the same for a
    // one-line title, so the rows below start 80 pixels under the inner top on every card.
    CardPaint::text(p, QRect(inner.left(), y, inner.width(), 36), i.title, AppColors::textPrimary, 14, QFont::DemiBold, 2);
    y += 38;
    const auto row = [](const QString& icon, const QString& text) { return issueCardRow(icon, text, kBuildingHistoryGrey); };
    // The technician name is tested for presence before it is dereferenced. A missing or empty
    // name gives a row with empty text, so the label "Teknisyen: " does not stand there without a
    // name.
    CardPaint::rows(p, inner.left(), y, inner.width(),
                    {row(QStringLiteral("calendar_today"), IssueListRules::timeText(BHR::filterDate(i))),
                     row(QStringLiteral("elevator"), QStringLiteral("Asansör: ") + elevatorName),
                     row(QStringLiteral("engineering"), i.technicianName && !i.technicianName->isEmpty()
                                                            ? QStringLiteral("Teknisyen: ") + *i.technicianName
                                                            : QString())},
                    inner.bottom() - 14);
}

// The compact item of the small-screen list.
void paintBuildingHistoryItem(QPainter* p, const QRect& card, const Issue& i, const QString& elevatorName)
{
    // One tone serves both the border and the icon. An issue that is not urgent is orange here,
    // while the larger card above uses the primary colour for it.
    const QColor tone = i.isUrgent ? kBuildingHistoryRed : kBuildingHistoryOrange;
    p->setBrush(Qt::NoBrush);
    CardPaint::outlined(p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, CardPaint::tint(tone, 77), QColor());
    const QRect inner = card.adjusted(12, 10, -12, -10);
    CardPaint::iconSquare(p, QRect(inner.left(), inner.center().y() - 20, 40, 40), i.isUrgent ? QStringLiteral("warning") : QStringLiteral("build"), 10, tone, 30, false);
    const QDateTime when = BHR::filterDate(i);
    // The right column is reserved for the date, time and check mark. The 52 on the left is the 40
    // pixel icon plus a gap of 12. A card 360 wide has an inner width of 336, which leaves the
    // title 336 - 52 - 118 - 8 = 158 pixels.
    const int right = 118;
    const int left = inner.left() + 52;
    const int width = inner.width() - 52 - right - 8;
    CardPaint::text(p, QRect(left, inner.top() + 4, width, 22), i.title, AppColors::textPrimary, 14, QFont::DemiBold);
    CardPaint::iconText(p, QRect(left, inner.top() + 30, width, 18), QStringLiteral("elevator"), kBuildingHistoryGrey, elevatorName,
                      kBuildingHistoryGrey, 12);
    const QRect side(inner.right() - right, inner.top(), right, inner.height());
    // A copy of the painter's current font with a new pixel size. Both lines of the side column
    // are drawn with it, and just the pen changes between them.
    QFont f = p->font();
    f.setPixelSize(12);
    p->setFont(f);
    p->setPen(AppColors::textPrimary);
    p->drawText(QRect(side.left(), side.top(), side.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                IssueListRules::timeText(when));
    p->setPen(kBuildingHistoryGrey);
    // The time is in 24-hour form with leading zeros, such as 09:05. An invalid date-time formats
    // to an empty string, so nothing is drawn for it.
    p->drawText(QRect(side.left(), side.top() + 18, side.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                when.toString(QStringLiteral("HH:mm")));
    // The chip starts 38 pixels down, two below the date and time lines of 18 each. Its corner
    // radius of 10 is half its height of 20, which makes the ends fully round.
    const QRect chip(side.right() - 26, side.top() + 38, 26, 20);
    QPainterPath chipPath;
    chipPath.addRoundedRect(chip, 10, 10);
    p->fillPath(chipPath, CardPaint::tint(kBuildingHistoryGreen, 40));
    // The insets turn the 26 by 20 chip into a 14 by 14 target, the size asked of the icon. Change
    // the chip size, the insets and the icon size together, or the check mark is stretched.
    p->drawPixmap(chip.adjusted(6, 3, -6, -3), AppIcons::pixmap(QStringLiteral("check"), kBuildingHistoryGreen, 14));
}

} // namespace

// buildingId is copied into m_buildingId and then moved into the store. Members are initialised in
// the order the class declares them, not in the order of this list, so m_buildingId has to be
// declared before m_store; otherwise it would copy a string that was already moved from.
BuildingIssueHistoryScreen::BuildingIssueHistoryScreen(QString buildingId, IIssueService& issues,
                                                       IElevatorService* elevators, const ScreenContext& context,
                                                       std::function<QWidget*(const QString&)> detailPage, QWidget* parent)
    : Screen(context, parent), m_buildingId(buildingId),
      m_store(new BuildingIssueStore(std::move(buildingId), issues, elevators, this)), m_detailPage(std::move(detailPage))
{
    setObjectName(QStringLiteral("buildingIssueHistoryScreen"));
    ListScreenView::Options o = issueListOptions(isDesktop());
    o.searchHint = QStringLiteral("Arıza ara (Başlık, Açıklama, Teknisyen)...");
    o.withRefresh = false;
    o.icon = QStringLiteral("build_circle");
    o.title = QStringLiteral("Yapı Arızaları");
    o.countText = [](int n) { return QStringLiteral("Toplam %1 arıza").arg(n); };
    o.empty = {QStringLiteral("check_circle"), QStringLiteral("Çözülmüş arıza bulunamadı"), QString()};
    o.mobileEmpty = QStringLiteral("Arıza kaydı bulunamadı");
    o.mobileEmptyFiltered = QStringLiteral("Arıza kaydı bulunamadı");
    m_list = new ListScreenView(std::move(o));

    // Creates m_model and the search value, which the presenter and bindSearch() below take as
    // pointers, so it has to run before them.
    declareList();
    // An issue without an id gets an empty key here, and openIssue() ignores it. The card lambdas
    // ask for the elevator name at paint time, so a name that arrives late shows at the next
    // repaint without new rows.
    m_views = new ListPresenter<Issue>(
        m_model, m_list,
        {.id = [](const Issue& i) { return i.id.value_or(QString()); },
         .open = [this](Issue i) { openIssue(i); },
         .tableName = QStringLiteral("buildingHistoryTable"),
         .gridName = QStringLiteral("buildingHistoryGrid"),
         .grid = {.cardHeight = 185, .columns = 4, .wideColumns = 4},
         .gridCard = [this](QPainter* p, const QRect& card, const Issue& issue, int, bool) {
             paintBuildingHistoryCard(p, card, issue, elevatorName(issue.elevatorId));
         },
         .gridPaged = false,
         .mobileName = QStringLiteral("buildingHistoryCards"),
         .mobile = {.cardHeight = 150, .columns = 1, .wideColumns = 1},
         .mobileCard = [this](QPainter* p, const QRect& card, const Issue& issue, int, bool listView) {
             (listView ? paintBuildingHistoryItem : paintBuildingHistoryCard)(p, card, issue, elevatorName(issue.elevatorId));
         },
         // The direction button shows its arrow only.
         .ascendingTip = QString(),
         .descendingTip = QString(),
         .adjustState = [this](ListScreenView::State& state) {
             // The desktop shows its own loading page.
             state.loading = !isDesktop() && m_model->isLoading();
         },
         .afterRedraw = [this] { showBody(); }},
        this);
    // The views have to exist before the first redraw: showBody() runs after each one and uses the
    // body stack, and on a small screen the date line, without a null check.
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    restoreState();
    // A change in the store redraws the rows, which read their elevator names again through
    // elevatorName(). With the model as context object, Qt drops the connection when the model is
    // destroyed.
    connect(m_store, &ListStore::changed, m_model, [this] {
        if (!hasLeft())
            m_model->changed();
    });
    m_views->bindSearch(m_search);
    // Draws once before the load starts. The model was declared as loading, so the user sees the
    // loading state and not an empty history.
    m_model->changed();
    loadResolvedIssues();
}

// Declares the values the user can change and ties them to fields of m_filters, the struct that
// the filter function reads. The keys are the names under which the view state is kept, so
// renaming one cuts it off from state saved under the old name.
void BuildingIssueHistoryScreen::declareList()
{
    m_model = new ListModel<Issue>({.pageSize = kPage}, this);
    m_model->setColumns(listColumns());
    // Every saved key, in the order the restore reads them; nothing asks for
    // a save before leaving.
    m_search = m_model->text({.key = QStringLiteral("searchText"), .saves = false, .resetsPage = true}, m_filters.search);
    m_urgent = m_model->value<bool>({.key = QStringLiteral("showUrgentOnly"), .name = QStringLiteral("urgency"),
                                     .icon = QStringLiteral("priority_high"), .caption = QStringLiteral("Aciliyet"),
                                     .saves = false, .choices = issueUrgencyChoices},
                                    m_filters.urgentOnly, issueUrgencyCodec());
    // Text that does not parse gives no date.
    m_model->instant({.key = QStringLiteral("startDate"), .saves = false}, m_filters.startDate, false);
    m_model->instant({.key = QStringLiteral("endDate"), .saves = false}, m_filters.endDate, false);
    m_model->optionalText({.key = QStringLiteral("selectedElevator"), .saves = false}, m_filters.elevatorId);
    m_model->optionalText({.key = QStringLiteral("selectedTechnician"), .saves = false}, m_filters.technicianName);
    m_category = m_model->optionalText(
        {.key = QStringLiteral("categoryFilter"), .name = QStringLiteral("category"), .icon = QStringLiteral("category"),
         .caption = QStringLiteral("Kategori"), .saves = false,
         .choices = [] { return QList<ListChoice>{{QStringLiteral("all"), QStringLiteral("Tümü"), {}}}; }},
        m_filters.category);
    // A reset puts back the key of the single choice declared above, "all", and does not leave the
    // optional without a value.
    m_category->setResetValue(QStringLiteral("all"));
    // The reset leaves the sort, its direction and the view mode.
    m_sort = m_model->text(
        {.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .saves = false, .resetsPage = true,
         .resettable = false,
         .choices = [] {
             return QList<ListChoice>{{QStringLiteral("date"), QStringLiteral("Tarihe Göre"), {}},
                                      {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre"), {}},
                                      {QStringLiteral("elevator"), QStringLiteral("Asansöre Göre"), {}},
                                      {QStringLiteral("urgency"), QStringLiteral("Aciliyete Göre"), {}}};
         },
         .blankWhenUnknown = true},
        m_filters.sortBy);
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .saves = false, .resettable = false},
                                m_filters.ascending);
    m_model->listView({.key = QStringLiteral("isListView")});
    m_model->paging({.key = QStringLiteral("displayedIssueCount")});
    // The scroll bar is reached through a lambda, so it is looked up when it is needed and not
    // while the model is being declared.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    // The state is kept together with the building it belongs to. restoreState() passes the same
    // key and id, so the two key strings must stay equal.
    keepRecordId(QStringLiteral("buildingId"), m_buildingId);
    m_model->setResetPolicy({.save = ListModelCore::ResetPolicy::Save::never});
    // m_filters is captured through the screen and read at each call, not copied. That is why code
    // such as setDates() can write to it directly and then needs just a changed() to bring the
    // list up to date.
    m_model->setFiltered([this](const QList<Issue>& rows) { return BHR::buildingFiltered(rows, m_filters); });
    // Loading until the first answer.
    m_model->setLoading(true);
}

// The elevator cell looks its name up through the screen when the cell is asked for, because an
// issue carries the elevator's id and the store holds the name. The status cell ignores its issue
// and prints the same fixed text as the cards.
QList<ListColumn<Issue>> BuildingIssueHistoryScreen::listColumns()
{
    return {
        {.table = {"elevator", QStringLiteral("Asansör"), 12},
         .cell = [this](const Issue& i) { return TableCell::plain(elevatorName(i.elevatorId)); }},
        {.table = {"issue", QStringLiteral("Arıza"), 18}, .cell = [](const Issue& i) { return TableCell::plain(i.title); }},
        {.table = {"date", QStringLiteral("Tarih & Saat"), 12},
         .cell = [](const Issue& i) { return TableCell::plain(IssueListRules::timeText(BHR::filterDate(i)), QColor(), true); }},
        {.table = {"status", QStringLiteral("Durum"), 6},
         .cell = [](const Issue&) { return TableCell::plain(QStringLiteral("Çözüldü"), kBuildingHistoryGreen, true); }},
        {.table = {"technician", QStringLiteral("Teknisyen"), 12},
         .cell = issueTechnicianCell},
        {.table = {"urgency", QStringLiteral("Aciliyet"), 6},
         .cell = [](const Issue& i) { return issueUrgencyCell(i, kBuildingHistoryOrange); }},
    };
}

// A small screen returns early and starts from the default filters, sort and view mode. On the
// desktop this runs before the first draw, so the list does not first appear with the defaults.
void BuildingIssueHistoryScreen::restoreState()
{
    if (!isDesktop())
        return;
    restoreRecordState(restoredViewState(), QStringLiteral("buildingId"), m_buildingId,
                       QStringLiteral("BuildingIssueHistoryScreen"));
}

void BuildingIssueHistoryScreen::onFirstFrame()
{
    // The offset waits for the first frame because a Qt scroll bar clamps its value to its range,
    // and the range is not known until the content has been laid out.
    m_model->state().applyScroll();
}

QVariantMap BuildingIssueHistoryScreen::viewState() const { return keptViewState(*this); }

// ------------------------------------------------------------------ loading

void BuildingIssueHistoryScreen::loadResolvedIssues()
{
    // Lets plain callers such as the retry button, the refresh action and the pull gesture start
    // the coroutine. The continuation is empty because load() itself puts the result or the error
    // into the model.
    QCoro::connect(load(), this, [] {});
}

OwnedTask<void> BuildingIssueHistoryScreen::load()
{
    // The ticket marks this run, so that after the wait it can tell whether it is still the
    // current one. Loads may overlap, for example when a refresh is tapped while the first answer
    // is still on its way.
    LoadGate& gate = m_model->gate();
    const LoadGate::Ticket ticket = gate.begin();
    m_model->setLoading(true);
    try {
        QList<Issue> resolved = co_await m_store->resolved();
        // The user may have left, or a newer load may have started, while the coroutine was
        // suspended. An outdated run returns without touching the rows, the error or the loading
        // flag, which then belong to the newer run.
        if (hasLeft() || !gate.isCurrent(ticket))
            co_return;
        m_model->setRows(std::move(resolved));
        m_model->setError(std::nullopt);
    } catch (const std::exception& e) {
        // Logged before the ticket check, so the failure of an outdated load still reaches the log
        // although the screen does not show it.
        Logger::error(QStringLiteral("Arıza geçmişi yüklenirken hata: ") + Logger::errorText(e));
        if (hasLeft() || !gate.isCurrent(ticket))
            co_return;
        // The rows are left as they were. If a refresh fails with 8 rows loaded, the 8 rows stay
        // in view and the message from showError() tells of the failure; with no rows, showBody()
        // turns to the error page.
        m_model->setError(Logger::errorText(e));
        showError(QStringLiteral("Hata: ") + *m_model->error());
    }
    // Success and a current failure both arrive here. The loading flag has to be cleared before
    // changed(), because the redraw reads it to choose the page.
    gate.end(ticket);
    m_model->setLoading(false);
    m_model->changed();
    // Names are asked for after the redraw, so the issues appear at once with the placeholder name
    // and do not wait for the elevators.
    m_store->askNames(m_model->rows());
}

// An empty name from the store counts as not yet known and is replaced by the loading text, so the
// callers can draw the result without a check of their own.
QString BuildingIssueHistoryScreen::elevatorName(const QString& elevatorId) const
{
    const QString name = m_store->elevatorName(elevatorId);
    return name.isEmpty() ? QStringLiteral("Yükleniyor...") : name;
}

int BuildingIssueHistoryScreen::elevatorLookups() const { return m_store->lookups(); }

// ---------------------------------------------------------------- controls

QList<Issue> BuildingIssueHistoryScreen::filteredIssues() const { return m_model->filteredRows(); }

void BuildingIssueHistoryScreen::chooseUrgentOnly(bool urgentOnly) { m_urgent->set(urgentOnly); }

// Writes straight into m_filters, so it has to call changed() itself. Either end may be absent:
// with a start alone the filter still receives it, but the small screen's date line stays hidden
// until both are set.
void BuildingIssueHistoryScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    m_model->changed();
}

const QList<Issue>& BuildingIssueHistoryScreen::loadedIssues() const { return m_model->rows(); }

// The desktop changes the route, while a small screen pushes a page made by the m_detailPage
// factory. Without an id, a route provider, a navigator or a factory, the tap does nothing. The
// callback for the pushed page is empty, so coming back does not reload the list.
void BuildingIssueHistoryScreen::openIssue(const Issue& issue)
{
    if (!issue.id)
        return;
    if (isDesktop()) {
        if (routes())
            routes()->navigateToBuildingIssueDetail(*issue.id);
        return;
    }
    if (PageNavigator* navigator = pages(); navigator && m_detailPage)
        navigator->push(m_detailPage(*issue.id), [](const QVariant&) {});
}

// -------------------------------------------------------------------- views

QWidget* BuildingIssueHistoryScreen::buildErrorView()
{
    // A failed first load is no empty history: its error and a retry.
    return issueErrorPage({.iconColor = kBuildingHistoryRed, .iconSize = 56, .largeText = false,
                           .textName = QStringLiteral("buildingHistoryErrorText"),
                           .retryName = QStringLiteral("buildingHistoryRetry"), .retryIcon = true, .retryFilled = false},
                          m_errorText, this, [this] { loadResolvedIssues(); });
}

void BuildingIssueHistoryScreen::buildDesktop()
{
    // The error view is passed as a function here, while the small screen builds it at once and
    // passes the widget. The same buildErrorView() serves both.
    buildDesktopBody(this, [this] { return buildErrorView(); }, [this] { showDateRangeDialog(); });
    setDesktopFilters({.filters = {m_urgent, m_category}, .hands = false, .handOnDates = false, .tools = false});
}

void BuildingIssueHistoryScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Yapı Arıza Geçmişi"),
                                     .onRefresh = [this] { loadResolvedIssues(); },
                                     .backgroundColor = AppColors::primary});
    appBar->setObjectName(QStringLiteral("buildingHistoryAppBar"));
    // This list shows its dates as a line, not as a chip.
    addMobileTools(this, [this] { return BHR::buildingFilterCount(m_filters); }, [this] { showFilterDialog(); }, {});
    // Starts empty and hidden. showBody() fills and shows it once both dates are set.
    m_dateLine = AppTypography::bodySmall().withColor(AppColors::white).label(QString());
    m_dateLine->setObjectName(QStringLiteral("dateLine"));
    m_dateLine->hide();
    m_list->addMobileHeaderRow(m_dateLine);
    m_list->setMobileLoadingView(issueLoadingView(QString()));

    // the shown list can be pulled; the load's own loading view follows
    new PullToRefresh(m_views->mobileList(), {[this] { loadResolvedIssues(); }, [this] { return m_model->isLoading(); }, QColor()});

    buildMobileBody(this, appBar, buildErrorView(), false);
}

// The page around the list: the loading page, the error page of a failed
// first load, and the controls that are not declared values.
void BuildingIssueHistoryScreen::showBody()
{
    const std::optional<QString>& error = m_model->error();
    const bool loading = m_model->isLoading();
    // This counts the loaded rows, not the filtered ones, so a filter that matches nothing does
    // not bring up the error page. During a retry the old error may still be set, and the loading
    // test keeps its page away until the answer is in.
    const bool failed = error && m_model->rows().isEmpty() && !loading;
    if (m_errorText)
        m_errorText->setText(QStringLiteral("Hata: ") + error.value_or(QString()));
    if (!isDesktop()) {
        // There is no switch to a loading page here: the list shows its own loading view, which
        // the presenter's adjustState turns on for small screens alone.
        m_bodyStack->setCurrentWidget(failed ? m_errorView : static_cast<QWidget*>(m_list));
        m_dateLine->setVisible(m_filters.startDate && m_filters.endDate);
        if (m_filters.startDate && m_filters.endDate)
            m_dateLine->setText(IssueListRules::dayText(*m_filters.startDate) + QStringLiteral(" - ") +
                                IssueListRules::dayText(*m_filters.endDate));
        return;
    }
    // On the desktop the loading page replaces the list during a reload too, even when rows are
    // present. adjustState keeps the list's own loading state off there, so the two do not
    // compete.
    m_bodyStack->setCurrentWidget(loading ? m_loadingView : failed ? m_errorView : static_cast<QWidget*>(m_list));
    showDateButton(m_filters.startDate, m_filters.endDate);
}

// ------------------------------------------------------------------ dialogs

AppDialog* BuildingIssueHistoryScreen::showDateRangeDialog()
{
    return openIssueDateRangeDialogOf(this, {.title = QStringLiteral("Tarih Aralığı"), .clearable = false, .spaced = false});
}

AppDialog* BuildingIssueHistoryScreen::showFilterDialog()
{
    // Every change applies at once; closing undoes nothing.
    QPointer<BuildingIssueHistoryScreen> self(this);
    // The callbacks hold the QPointer and not the raw screen, because the dialog may still call
    // them after the screen is gone; the pointer is null by then. The urgency section works on
    // m_urgent itself, while the dates need the extra rows added below.
    return openListFilterDialog(
        this, {.objectName = QStringLiteral("buildingHistoryFilterDialog"),
               .sections = {{.aspect = m_urgent, .heading = QStringLiteral("Aciliyet Durumu"),
                             .check = QStringLiteral("Sadece Acil Olanlar"), .checkName = QStringLiteral("urgentOnly")}},
               .boldHeadings = true,
               .more = [self](AppDialog* dialog, QVBoxLayout* column) {
                   const auto [startRow, endRow] = addIssueDateRows(column);
                   // The working dates are shared between this setup code and the change handler.
                   // The handler's copy of the shared pointer keeps them alive after this function
                   // returns.
                   auto dates = std::make_shared<WorkingDates>(self->m_filters.startDate, self->m_filters.endDate);
                   // Runs on a change of either date: it refreshes both rows and then passes the
                   // pair to the screen. The rows belong to the dialog, so they are updated even
                   // when the screen is gone. Capturing startRow and endRow, which are structured
                   // bindings, needs C++20.
                   issueBindDateRows(dialog, startRow, endRow, dates, [self, startRow, endRow, dates] {
                       issueShowDate(startRow, dates->first);
                       issueShowDate(endRow, dates->second);
                       if (self)
                           self->setDates(dates->first, dates->second);
                   });
                   // The handler above runs on changes, so the dates already chosen have to be
                   // written into the rows once here.
                   issueShowDate(startRow, dates->first);
                   issueShowDate(endRow, dates->second);
               },
               .moreHeading = QStringLiteral("Tarih Aralığı"),
               .immediate = true,
               .cancelText = QStringLiteral("Temizle"),
               .cancelRuns = [self] {
                   if (!self)
                       return;
                   // The urgency is cleared before setDates(), whose changed() then shows both
                   // changes in one redraw. The search text, the category and the sort stay as
                   // they are.
                   self->m_filters.urgentOnly = false;
                   self->setDates(std::nullopt, std::nullopt);
               }});
}
