/*
 * Shows the active issues as a searchable, filtered and sorted list: table or grid on the desktop,
 * cards on a small screen. The store reads rows from the backend and fills m_model through
 * m_loadTarget, the presenter draws the model, and its clicks come back here to open or delete an
 * issue. All reads take their key from m_filters, which the filter controls and the date range
 * share, so a change there has to be followed by a reload. The constructor relies on its order:
 * list view, model with its declared values, presenter, page layout, saved state, first read.
 */
#include "screens/issues/active_issues_screen.h"

#include "components/app_dialog.h"
#include "components/card_menu.h"
#include "components/card_painting.h"
#include "components/danger_dialog.h"
#include "components/list_screen.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/list_page.h"
#include "components/list_presenter.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "components/state_page.h"
#include "layouts/page_navigator.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "providers/lists/issue_building_names.h"
#include "providers/lists/open_issue_store.h"
#include "services/issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace IR = IssueListRules;
using namespace IssueViews;

namespace {

// Opaque base colours. The fainter shades for borders and button backgrounds are made from them
// with CardPaint::tint where they are drawn.
const QColor kIssueGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kIssueRed = QColor::fromRgba(0xFFD32F2F);

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. The return after it covers a value outside the listed ones and falls back to the icon of
// a faulty issue.
QString issueStatusIcon(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return QStringLiteral("report_problem");
    case IssueStatus::inProgress:
        return QStringLiteral("engineering");
    case IssueStatus::paused:
        return QStringLiteral("pause");
    case IssueStatus::pendingApproval:
        return QStringLiteral("approval");
    case IssueStatus::resolved:
        return QStringLiteral("check_circle");
    }
    return QStringLiteral("report_problem");
}

} // namespace

// ---------------------------------------------------------------- creation

ActiveIssuesScreen::ActiveIssuesScreen(ActiveIssuesDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps)),
      m_store(new OpenIssueStore({m_deps.backend, m_deps.issues, m_deps.elevators}, this))
{
    setObjectName(QStringLiteral("activeIssuesScreen"));

    ListScreenView::Options o = issueListOptions(isDesktop());
    o.searchHint = QStringLiteral("Arıza ara (Başlık, Açıklama, Bina Adı, Asansör ID, Teknisyen)...");
    o.withRefresh = false;
    o.icon = QStringLiteral("warning");
    o.title = QStringLiteral("Aktif Arızalar");
    o.countText = [](int n) { return QStringLiteral("%1 Arıza").arg(n); };
    o.empty = {QStringLiteral("warning"), QStringLiteral("Arıza Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun arıza bulunamadı.")};
    // The options are moved into the view, so o must be complete here and not be used afterwards.
    m_list = new ListScreenView(std::move(o));

    // Creates m_model and its columns, which the presenter below takes, so it can't move further
    // down.
    declareList();
    m_views = new ListPresenter<Issue>(
        m_model, m_list,
        {.id = [](const Issue& i) { return i.id.value_or(QString()); },
         .open = [this](Issue i) { openIssue(i); },
         .cellClicked = [this](Issue i, const QString& key) {
             // The actions column exists in every row, also where its cell is empty, so the
             // permission is asked again on the click before the dialog opens.
             if (key == QLatin1String("actions") && mayDelete(i))
                 showDeleteConfirmationDialog(i);
         },
         .tableName = QStringLiteral("issueTable"),
         .gridName = QStringLiteral("issueGrid"),
         .grid = {.cardHeight = 220, .columns = 2, .wideColumns = 3, .wideAbove = 1200},
         .groupedName = QStringLiteral("issueGroups"),
         .mobileName = QStringLiteral("issueCards"),
         .mobile = {.cardHeight = 136, .columns = 1, .wideColumns = 1},
         .ascendingTip = QStringLiteral("Artan"),
         .descendingTip = QStringLiteral("Azalan"),
         .adjustState = [this](ListScreenView::State& state) { adjustListState(state, isDesktop()); },
         .afterRedraw = [this] { showBody(); }},
        this);
    // Both layouts fetch their card views from m_views to set painters and click handlers, so the
    // presenter has to exist by now.
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_model, &ListModelCore::saveRequested, this, &ActiveIssuesScreen::saveState);
    connect(m_model, &ListModelCore::reloadRequested, this, &ActiveIssuesScreen::reloadList);
    // the names' reads show in the list's state
    connect(m_store->names(), &IssueBuildingNames::started, m_model, [this] { m_model->changed(); });
    // a change elsewhere may move any issue: the filters' choices are read again too
    connect(m_store, &OpenIssueStore::reloadWanted, this, [this] {
        // The key is built when the signal arrives, so the read uses the filters of that moment. A
        // page the user has already left starts no read.
        if (!hasLeft())
            QCoro::connect(m_store->load(OpenIssueStore::keyOf(m_filters), false, true), this, [] {});
    });

    try {
        // A missing service is thrown to the catch just below: the restore and the first read are
        // skipped, but the page still opens and shows the error with its retry.
        if (!m_store->service())
            throw std::runtime_error("Arıza servisi yok");
        // Only the desktop restores the kept state, and it does so before setupStream so that the
        // first read already uses the restored filters.
        if (isDesktop())
            restoreKeptState(restoredViewState(), QStringLiteral("ActiveIssuesScreen"));
        setupStream();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error in initState: ") + Logger::errorText(e));
        // declareList left the model loading. Without setLoading(false) the desktop would stay on
        // its loading page, which outranks the error set here.
        m_model->setError(QStringLiteral("Başlatma hatası: ") + Logger::errorText(e));
        m_model->setLoading(false);
    }
    // Outside the try, so the search field is bound and the page drawn after a failed start too.
    m_views->bindSearch(m_search);
    m_model->changed();
}

ActiveIssuesScreen::~ActiveIssuesScreen() = default;

void ActiveIssuesScreen::onFirstFrame()
{
    // The scroll position waits for the first frame because a page that has not been laid out has
    // no real scroll range in the constructor.
    m_model->state().applyScroll();
}

void ActiveIssuesScreen::onLeave() {}

// ------------------------------------------------------------------ loading

void ActiveIssuesScreen::setupStream()
{
    // Clears an earlier error and redraws first, so a retry doesn't keep showing the old message
    // while the new read runs.
    try {
        m_model->setError(std::nullopt);
        m_model->changed();
        // The read is not awaited: the method goes on to follow() while rows may still be on their
        // way. The empty callback is there only because nothing is left to do here once the read
        // ends.
        QCoro::connect(m_store->load(OpenIssueStore::keyOf(m_filters), true, true), this, [] {});
        m_store->follow();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error setting up stream: ") + Logger::errorText(e));
        m_model->setError(QStringLiteral("Stream kurulum hatası: ") + Logger::errorText(e));
        m_model->setLoading(false);
        m_model->changed();
    }
}

void ActiveIssuesScreen::forceRefresh()
{
    // Reads the same way as setupStream but doesn't call follow() again. It serves the pull, the
    // refresh entry and the button of the empty page.
    m_model->setError(std::nullopt);
    m_model->changed();
    QCoro::connect(m_store->load(OpenIssueStore::keyOf(m_filters), true, true), this, [] {});
}

void ActiveIssuesScreen::reloadList()
{
    // The server filters, searches and sorts: a change reads the first range again.
    QCoro::connect(m_store->load(OpenIssueStore::keyOf(m_filters), false, false), this, [] {});
}

// Goes through the whole setup and not just a read, because a start that failed early, for example
// without a service, never reached follow().
void ActiveIssuesScreen::retry() { setupStream(); }

bool ActiveIssuesScreen::isFetchingNames() const { return m_store->names()->isFetching(); }
const QHash<QString, QString>& ActiveIssuesScreen::buildingNameCache() const { return m_store->names()->names(); }
IssueService* ActiveIssuesScreen::issueService() const { return m_store->service(); }

// -------------------------------------------------------------- saved state

void ActiveIssuesScreen::declareList()
{
    m_model = new ListModel<Issue>({.pageSize = kPage}, this);
    // The target wraps the model, so the model comes first. The store gets a plain pointer to the
    // target, whose ownership stays with this screen's member, and a test that tells it whether
    // the user has left.
    m_loadTarget = std::make_unique<ListModelTarget<Issue>>(*m_model);
    m_store->bind(m_loadTarget.get(), [this] { return hasLeft(); });
    m_model->setColumns(listColumns());
    // Every saved key, in the order the restore reads them. Only the search
    // asks for a save at once; the rest is written on leaving. The backend
    // filters, searches and sorts, so each change reads the list again.
    const IssueListValues values = declareIssueListValues(
        m_model, m_filters, {.filters = true, .searchAndSort = true}, [this]() -> const QList<Issue>& { return choiceRows(); });
    takeValues(values);
    // Kept apart because chooseUrgentOnly and the desktop's filter row address this value
    // directly.
    m_urgent = values.urgent;
    // The status is not kept between visits.
    m_status = m_model->enumeration<IssueStatus>(
        {.name = QStringLiteral("status"), .icon = QStringLiteral("warning"), .caption = QStringLiteral("Durum"), .saves = false,
         .reloads = true, .choices = [] {
             // Offers three of the five statuses that issueStatusIcon knows; pendingApproval and
             // resolved can't be picked here. The enumerator's int is the value of the choice.
             QList<ListChoice> items;
             for (IssueStatus s : {IssueStatus::faulty, IssueStatus::inProgress, IssueStatus::paused})
                 items.append({int(s), IR::statusText(s), {}});
             return items;
         }},
        m_filters.status, {}, IssueStatus::faulty);
    // Only the screen's own columns are taken; the others keep their flag.
    declareViews(false, ColumnRestore::mergeKnown);
    // The reset saves the state (emptying the field is a change of the search) and reads again.
    m_model->setResetPolicy({.reloads = true});
    // Builds the key anew for each further page, so offset and limit apply to the filters in force
    // at that time. reloadList reads from the start after a change, which keeps pages of two
    // different filters from being mixed.
    m_model->setPageLoader([this](int offset, int limit) -> QCoro::Task<RowPage<Issue>> {
        return m_store->nextPage(OpenIssueStore::keyOf(m_filters), offset, limit);
    });
    // Loading until the first answer fills the list.
    m_model->setLoading(true);
}

// Each column's key also selects its display name, and the cell functions work on the issue alone,
// except for actions, which needs the current user's rights.
QList<ListColumn<Issue>> ActiveIssuesScreen::listColumns()
{
    QList<ListColumn<Issue>> list{
        {.table = {"building", IR::columnDisplayName("building"), 2}, .cell = [](const Issue& i) { return TableCell::plain(i.buildingName); }},
        {.table = {"issue", IR::columnDisplayName("issue"), 2}, .cell = [](const Issue& i) { return TableCell::plain(i.title); }},
        {.table = {"date", IR::columnDisplayName("date"), 2},
         .cell = [](const Issue& i) { return TableCell::plain(IR::timeText(i.reportTime), QColor(), true); }},
        {.table = {"status", IR::columnDisplayName("status"), 1},
         .cell = [](const Issue& i) { return TableCell::plain(IR::statusText(i.status), IR::statusColor(i.status), true); }},
        {.table = {"technician", IR::columnDisplayName("technician"), 2},
         .cell = issueTechnicianCell},
        {.table = {"duration", IR::columnDisplayName("duration"), 1}, .cell = [](const Issue& i) { return TableCell::plain(IR::shortDuration(i)); }},
        {.table = {"urgency", IR::columnDisplayName("urgency"), 1},
         .cell = [](const Issue& i) { return issueUrgencyCell(i, kIssueGrey); }},
        {.table = {"category", IR::columnDisplayName("category"), 1},
         .cell = issueCategoryCell},
    };
    // The key "actions" is compared in the presenter's cellClicked handler, so renaming it here
    // means renaming it there. The column takes its own clicks, which keeps a click on the bin
    // from being handled as opening the row.
    TableColumn actions{"actions", IR::columnDisplayName("actions"), 0, 80};
    actions.ownClick = true;
    actions.alignment = Qt::AlignCenter;
    // The permission is checked for each row: a user may be allowed to delete one issue and get an
    // empty cell for the next.
    list.append({.table = actions, .cell = [this](const Issue& i) {
                     return mayDelete(i) ? TableCell::withIcon(QStringLiteral("delete_outline"), QString(), kIssueRed)
                                         : TableCell();
                 }});
    return list;
}

QVariantMap ActiveIssuesScreen::viewState() const { return keptViewState(*this); }

void ActiveIssuesScreen::saveState() { reportViewState(*this, QStringLiteral("ActiveIssuesScreen: Error saving state")); }

// ---------------------------------------------------------------- controls

QList<Issue> ActiveIssuesScreen::filteredIssues() const { return m_model->filteredRows(); }

// These three set a declared value of the model, and the model itself then asks for the reload
// through reloadRequested. None of them calls reloadList.
void ActiveIssuesScreen::chooseStatus(IssueStatus status) { m_status->set(status); }
void ActiveIssuesScreen::chooseTechnician(const std::optional<QString>& technicianId) { m_technician->set(technicianId); }
void ActiveIssuesScreen::chooseUrgentOnly(bool urgentOnly) { m_urgent->set(urgentOnly); }

void ActiveIssuesScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    // The dates are not declared values of the model, so the redraw and the reload are requested
    // by hand. The redraw comes first, so the new range shows before the rows arrive. Passing
    // nullopt twice clears the range, as the small screen's date chip does.
    m_filters.startDate = start;
    m_filters.endDate = end;
    m_model->changed();
    reloadList();
}

const QList<Issue>& ActiveIssuesScreen::loadedIssues() const { return m_model->rows(); }
// The rows from which the filter choices are built. The store's own set is preferred; until it has
// one, the loaded rows stand in. The result is a reference into the store or the model, so it
// should not be held across a reload.
const QList<Issue>& ActiveIssuesScreen::choiceRows() const
{
    return m_store->choiceRows() ? *m_store->choiceRows() : m_model->rows();
}

// An issue without an id can't be opened and is ignored. The desktop changes the route, while the
// small screen pushes a page from the detailPage factory; if the one it needs is missing, nothing
// happens.
void ActiveIssuesScreen::openIssue(const Issue& issue)
{
    if (!issue.id)
        return;
    if (isDesktop()) {
        if (routes())
            routes()->navigateToIssueDetail(*issue.id);
        // Returns even without a route provider, so the desktop never falls through to the pushed
        // page.
        return;
    }
    if (PageNavigator* navigator = pages(); navigator && m_deps.detailPage)
        navigator->push(m_deps.detailPage(*issue.id), [](const QVariant&) {});
}

// Without an auth provider the check runs as if nobody were logged in. The rule itself lives in
// IssueListRules and looks at both the user and the issue.
bool ActiveIssuesScreen::mayDelete(const Issue& issue) const
{
    return IR::mayDelete(m_deps.auth ? m_deps.auth->currentUser() : std::nullopt, issue);
}

void ActiveIssuesScreen::handleMenuAction(const QString& value)
{
    if (value != QLatin1String("refresh"))
        return;
    // While an error is shown, refreshing means starting over with setupStream; otherwise a new
    // read is enough.
    if (m_model->error())
        retry();
    else
        forceRefresh();
}

// Decides both whether the card shows its menu button and what the menu holds. For a faulty issue
// a technician gets view and resolve, a manager view and delete, and others only view. A paused
// issue gives an empty list and so no button.
QStringList ActiveIssuesScreen::cardMenuEntries(const Issue& issue) const
{
    if (issue.status != IssueStatus::faulty && issue.status != IssueStatus::inProgress)
        return {};
    QStringList entries{QStringLiteral("view")};
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    if (user && user->role == UserRole::technician)
        entries.append(QStringLiteral("resolve"));
    if (user && user->role == UserRole::manager)
        entries.append(QStringLiteral("delete"));
    return entries;
}

// The values are the strings made by cardMenuEntries; one that is not handled here does nothing.
void ActiveIssuesScreen::chooseCardMenuEntry(const Issue& issue, const QString& value)
{
    if (value == QLatin1String("view")) {
        // "Detaylar" opens the issue, as a tap on the card does.
        openIssue(issue);
    } else if (value == QLatin1String("resolve")) {
        // The resolve page is given the whole issue, unlike the detail page, which gets only the
        // id.
        if (PageNavigator* navigator = pages(); navigator && m_deps.resolvePage)
            navigator->push(m_deps.resolvePage(issue), [](const QVariant&) {});
    } else if (value == QLatin1String("delete")) {
        showDeleteConfirmationDialog(issue);
    }
}

// ----------------------------------------------------------------- deletion

AppDialog* ActiveIssuesScreen::showDeleteConfirmationDialog(const Issue& issue)
{
    // The role is checked here as well, whichever table cell, card or menu led to it. A refusal
    // shows a message and returns nullptr, so callers have to expect no dialog.
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    if (!user || user->role != UserRole::manager) {
        SnackBar::error(this, QStringLiteral("Bu işlem için yetkiniz bulunmamaktadır."), 4000);
        return nullptr;
    }
    // The answer may come after the screen is gone. The QPointer is then null and the confirmation
    // does nothing. The issue is captured by value, so a reload while the dialog is open can't
    // change which one is deleted.
    QPointer<ActiveIssuesScreen> self(this);
    return openDangerDialog(
        this, {.objectName = QStringLiteral("deleteIssueDialog"), .title = QStringLiteral("Arızayı Sil"),
               .icon = QStringLiteral("delete_forever"),
               .question = QStringLiteral("\"") + issue.title + QStringLiteral("\" başlıklı arızayı silmek istediğinizden emin misiniz?"),
               .note = QStringLiteral("Bu işlem geri alınamaz ve arıza ile ilgili tüm veriler (notlar, fotoğraflar, bakım bağlantıları) "
                                      "kalıcı olarak silinecektir."),
               .warning = QStringLiteral("Dikkat: Bu arıza ") + IR::statusText(issue.status) +
                          QStringLiteral(" durumunda. Sadece Arızalı veya Devam Eden durumundaki arızalar silinebilir."),
               .yes = QStringLiteral("Sil"), .yesIcon = QStringLiteral("delete"),
               .confirmed = [self, issue] {
                   if (self)
                       QCoro::connect(self->deleteIssue(issue), self.data(), [] {});
               }});
}

// Takes the issue by value because the coroutine goes on after its caller has returned, when a
// reference could point to nothing. It takes no row out of the model itself; the store does the
// removal.
OwnedTask<void> ActiveIssuesScreen::deleteIssue(Issue issue)
{
    const QString userId = m_deps.auth && m_deps.auth->currentUser() ? m_deps.auth->currentUser()->id : QString();
    try {
        co_await m_store->remove(issue.id.value_or(QString()), userId);
        // The user may have left during the wait, in which case no message is shown.
        if (hasLeft())
            co_return;
        SnackBar::success(this, QStringLiteral("\"") + issue.title + QStringLiteral("\" arızası başarıyla silindi."), 3000);
    } catch (const std::exception& e) {
        // Logged before the hasLeft check, so a failure is recorded even when nobody is there to
        // see the message.
        Logger::error(QStringLiteral("Error deleting issue: ") + Logger::errorText(e));
        if (hasLeft())
            co_return;
        SnackBar::error(this, QStringLiteral("Arıza silinirken hata oluştu: ") + Logger::errorText(e), 5000);
    }
}

// -------------------------------------------------------------------- views


QRect ActiveIssuesScreen::cardDeleteRect(const QRect& card)
{
    // Used for painting and for hit testing, so both agree. QRect::right() is left plus width
    // minus one: a card 300 wide at x 0 has right 299, so the button starts at 299 - 16 - 32 = 251
    // and its last column is 282.
    return QRect(card.right() - 16 - 32, card.top() + 16, 32, 32);
}

QRect ActiveIssuesScreen::cardMenuRect(const QRect& card)
{
    // Shared by the painter and the tap handler. The top offset of 60 puts the button below the
    // status icon, which covers 12 to 47 from the card's top.
    return QRect(card.right() - 12 - 32, card.top() + 60, 32, 32);
}

QWidget* ActiveIssuesScreen::buildErrorView()
{
    return issueErrorPage({.iconColor = QColor::fromRgba(0xFFE57373), .textName = QStringLiteral("issueErrorText"),
                           .retryName = QStringLiteral("issueRetry")},
                          m_errorText, this, [this] { retry(); });
}

// Sets up the desktop page, then gives the grid its painter and a click handler for the delete
// button, which is only painted on the card and is not a widget.
void ActiveIssuesScreen::buildDesktop()
{
    buildDesktopBody(this, [this] { return buildErrorView(); }, [this] { showDateRangeDialog(); });
    setDesktopFilters({.filters = {m_status, m_technician, m_urgent, m_category}, .dateAt = 1});
    CardGridView* grid = m_views->gridView();
    grid->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        const Issue* issue = m_views->gridModel()->rowAt(row);
        // The row may no longer exist in the model when the card is painted.
        if (!issue)
            return;
        const Issue& i = *issue;
        const QRect inner = card.adjusted(16, 16, -16, -16);
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 36, 36), QStringLiteral("warning"), 9, AppColors::primary, 30, true);
        // Right limit of the status pill, moved when there is a delete button. In a card 300 wide
        // at x 0 the pill runs from 16 to 283, a width of 267; with the button the limit becomes
        // 251 - 8 = 243 and the width 227.
        int right = inner.right();
        if (mayDelete(i)) {
            const QRect del = cardDeleteRect(card);
            QPainterPath path;
            path.addRoundedRect(del, 8, 8);
            p->fillPath(path, CardPaint::tint(kIssueRed, 26));
            p->drawPixmap(del.adjusted(7, 7, -7, -7), AppIcons::pixmap(QStringLiteral("delete_outline"), kIssueRed, 18));
            right = del.left() - 8;
        }
        CardPaint::pill(p, QRect(inner.left(), inner.top() + 6, right - inner.left(), 24), IR::statusText(i.status), IR::statusColor(i.status), 51);
        const IssueCardTexts t = issueCardTexts(i);
        const auto line = [](const QString& icon, const QString& text) { return issueCardRow(icon, text, AppColors::textSecondary, 13, 20, 22); };
        // A description that only repeats the title and a missing solution are passed as empty
        // texts. The last argument is the top of a 22 pixel line that ends on the inner edge: in a
        // card 220 high at y 0 the inner bottom is 203, which gives 182.
        CardPaint::rows(p, inner.left(), inner.top() + 46, inner.width(),
                        {{.text = IR::cardBuildingName(i), .color = AppColors::textPrimary, .pixelSize = 15,
                          .weight = QFont::DemiBold, .height = 22, .advance = 26},
                         line(QStringLiteral("warning"), t.fault), line(QStringLiteral("engineering"), t.technician),
                         line(QStringLiteral("category"), t.category), line(QStringLiteral("timer"), t.duration),
                         line(QStringLiteral("description"), i.description != i.title ? i.description : QString()),
                         line(QStringLiteral("check_circle"),
                             i.resolution && !i.resolution->isEmpty() ? QStringLiteral("Çözüm: ") + *i.resolution : QString())},
                        inner.bottom() - 21);
    });
    grid->setClickTaker([this, grid](int row, const QPoint& at) {
        const Issue* issue = m_views->gridModel()->rowAt(row);
        // The click position is relative to the card, so the card's rectangle is moved to the
        // origin before the delete area is worked out. Returning false leaves the click to the
        // grid, which keeps it working for the rest of the card.
        const QRect card(QPoint(0, 0), grid->cardRect(row).size());
        if (!issue || !mayDelete(*issue) || !cardDeleteRect(card).contains(at))
            return false;
        showDeleteConfirmationDialog(*issue);
        return true;
    });
}

// Builds the app bar, the loading and empty pages, the card painter with its menu, and the pull to
// refresh. The page is put together last, from the finished parts.
void ActiveIssuesScreen::buildSmallScreen()
{
    // Goes through handleMenuAction and not straight to forceRefresh, so that the button retries
    // the whole setup while an error is shown.
    AppBarWithActions* appBar =
        listPageBar(QStringLiteral("Aktif Arızalar"), {.refresh = [this] { handleMenuAction(QStringLiteral("refresh")); }});
    appBar->setObjectName(QStringLiteral("activeIssuesAppBar"));
    addMobileTools(this, [this] { return activeFilterCount(); }, [this] { showFilterDialog(); },
                   [this] { setDates(std::nullopt, std::nullopt); });

    m_list->setMobileLoadingView(issueLoadingView(QStringLiteral("Arızalar yükleniyor...")));
    const StatePageParts empty = statePage({.name = QStringLiteral("issueMobileEmpty"), .icon = QStringLiteral("search_off"),
                                            .iconColor = kIssueGrey, .title = QStringLiteral("Arıza bulunamadı"),
                                            .text = QStringLiteral("Farklı bir durum filtresi seçmeyi deneyebilirsiniz"),
                                            .button = QStringLiteral("Yenile"), .buttonName = QStringLiteral("emptyRefresh"),
                                            .buttonIcon = QStringLiteral("refresh")});
    connect(empty.button, &QPushButton::clicked, this, &ActiveIssuesScreen::forceRefresh);
    m_list->setMobileEmptyView(empty.page);

    CardGridView* cards = m_views->mobileList();
    cards->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        const Issue* issue = m_views->mobileModel()->rowAt(row);
        if (!issue)
            return;
        const Issue& i = *issue;
        if (m_model->isListView()) {
            // The compact item.
            paintIssueListItem(p, card, i, row + 1, {IR::statusText(i.status), IR::statusColor(i.status)});
            return;
        }
        const QRect inner = card.adjusted(14, 12, -14, -12);
        // The card: urgency border, icon, texts, the status icon and the menu.
        QPainterPath border;
        // The inset of 0.75 is half of the widest pen, 1.5. A pen is centred on its path, so the
        // border of an urgent card stays inside the card and is not cut off.
        border.addRoundedRect(QRectF(card).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        p->setPen(i.isUrgent ? QPen(CardPaint::tint(kIssueRed, 77), 1.5) : QPen(CardPaint::tint(kIssueGrey, 90), 0.5));
        p->setBrush(Qt::NoBrush);
        p->drawPath(border);
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 44, 44),
                              i.isUrgent ? QStringLiteral("priority_high") : QStringLiteral("warning"), 11,
                              i.isUrgent ? kIssueRed : AppColors::primary, 26, false);
        const QColor statusColor = IR::statusColor(i.status);
        CardPaint::iconSquare(p, QRect(inner.right() - 36, inner.top(), 36, 36), issueStatusIcon(i.status), 9, statusColor, 51, false);
        // Asks the same function as the tap handler below, so the dots appear exactly where a menu
        // has entries.
        const bool menu = !cardMenuEntries(i).isEmpty();
        if (menu)
            p->drawPixmap(cardMenuRect(card).adjusted(6, 6, -6, -6), AppIcons::pixmap(QStringLiteral("more_vert"), kIssueGrey, 20));
        const int left = inner.left() + 56;
        // 56 is the 44 pixel icon plus a gap of 12, and 48 the 36 pixel status icon plus 12. A
        // card 360 wide has an inner width of 332 and leaves 228 for the texts.
        const int width = inner.width() - 56 - 48;
        // The name comes from the issue, else from the names cached by elevator id, else a fixed
        // text says there is none. value() returns an empty string for an unknown id and adds
        // nothing to the cache.
        QString building = i.buildingName;
        if (building.isEmpty())
            building = m_store->names()->names().value(i.elevatorId);
        if (building.isEmpty())
            building = QStringLiteral("Bina bilgisi yok");
        // y walks down the card: with the top at 0 the lines start at 12, 34, 72 and 92. The
        // technician's line ends at 110, within the card height of 136 set in the constructor, so
        // a further line needs that height checked.
        int y = inner.top();
        CardPaint::text(p, QRect(left, y, width, 22), building, AppColors::textPrimary, 15, QFont::Bold);
        y += 22;
        CardPaint::text(p, QRect(left, y, width, 36), i.title.isEmpty() ? i.description : i.title, AppColors::textSecondary, 13, QFont::Normal, 2);
        y += 38;
        // The locale is fixed, so the month is written in Turkish whatever the system's language
        // is.
        const QString day = QLocale(QLocale::Turkish, QLocale::Turkey).toString(i.reportTime, QStringLiteral("dd MMMM yyyy"));
        CardPaint::iconText(p, QRect(left, y, width / 2 - 4, 18), QStringLiteral("elevator"), kIssueGrey,
                          QStringLiteral("ID: ") + i.elevatorId, AppColors::textSecondary, 12);
        CardPaint::iconText(p, QRect(left + width / 2, y, width / 2, 18), QStringLiteral("calendar_today"), kIssueGrey, day,
                          AppColors::textSecondary, 12);
        y += 20;
        // The line appears only when a technician is assigned, which the id decides. The id also
        // stands in for a missing name.
        if (i.technicianId && !i.technicianId->isEmpty())
            CardPaint::iconText(p, QRect(left, y, width, 18), QStringLiteral("engineering"), kIssueGrey,
                              QStringLiteral("Teknisyen: ") +
                                  (i.technicianName && !i.technicianName->isEmpty() ? *i.technicianName : *i.technicianId),
                              AppColors::textSecondary, 12);
    });
    takeCardMenuTaps(this, cards, cardMenuRect, [this](int row) {
        const Issue* issue = m_views->mobileModel()->rowAt(row);
        QList<CardMenuEntry> entries;
        // The compact list and a missing row yield no entries, so issue is dereferenced only when
        // it is set. Each entry keeps its own copy of the issue, as the model may reload while the
        // menu is open. A new kind of entry needs its own label here, or it would read "Sil".
        for (const QString& entry : m_model->isListView() || !issue ? QStringList() : cardMenuEntries(*issue))
            entries.append({.label = entry == QLatin1String("view")      ? QStringLiteral("Detaylar")
                                     : entry == QLatin1String("resolve") ? QStringLiteral("Çözüm Ekle")
                                                                         : QStringLiteral("Sil"),
                            .icon = entry == QLatin1String("delete") ? QStringLiteral("delete") : QString(),
                            .iconColor = kIssueRed,
                            .chosen = [this, chosen = *issue, entry] { chooseCardMenuEntry(chosen, entry); }});
        return entries;
    });
    // Only the shown list can be pulled; the indicator turns through the
    // pause after the refresh while the list gives way to the loading view.
    new PullToRefresh(cards, {.start = [this] { forceRefresh(); }, .holdMs = 500});

    buildMobileBody(this, appBar, buildErrorView(), true);
}

// The page around the list: the desktop's loading and error pages, the small
// screen's error page, and the controls that are not declared values.
void ActiveIssuesScreen::showBody()
{
    // Runs after each redraw of the presenter, so the date text follows m_filters without a signal
    // of its own. With only a start date the chip reads that day followed by " - Bitiş".
    if (!isDesktop()) {
        // The chip's text names both ends, whether or not it shows.
        showMobileBody(m_filters.startDate || m_filters.endDate,
                       (m_filters.startDate ? IR::dayText(*m_filters.startDate) : QStringLiteral("Başlangıç")) +
                           QStringLiteral(" - ") +
                           (m_filters.endDate ? IR::dayText(*m_filters.endDate) : QStringLiteral("Bitiş")));
        return;
    }
    // The loading page outranks an error.
    showDesktopBody({.errorPrefix = QStringLiteral("Hata: ")});
    showDateButton(m_filters.startDate, m_filters.endDate);
}

// ------------------------------------------------------------------ dialogs


AppDialog* ActiveIssuesScreen::showDateRangeDialog() { return openIssueDateRangeDialogOf(this); }

AppDialog* ActiveIssuesScreen::showFilterDialog()
{
    // Takes its choices from choiceRows, the same source as the declared filter values, so the
    // dialog offers what the desktop's filters offer.
    return openIssueFilterDialogOf(this, m_filters, choiceRows(), {.objectName = QStringLiteral("issueFilterDialog")});
}

QDialog* ActiveIssuesScreen::showColumnVisibilityDialog() { return m_views->openColumnChooser(this); }
