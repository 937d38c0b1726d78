#include "screens/issues/issue_history_screen.h"

#include "components/app_dialog.h"
#include "components/card_painting.h"
#include "components/list_screen.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/list_presenter.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/issues/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
#include "services/lists/issue_history_store.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <algorithm>

namespace {

namespace HR = IssueHistoryRules;
using namespace IssueViews;

const QColor kHistoryGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kHistoryRed = QColor::fromRgba(0xFFD32F2F);
const QColor kHistoryGreen = QColor::fromRgba(0xFF388E3C);
const QColor kHistoryDarkGreen = QColor::fromRgba(0xFF2E7D32);

QList<ListColumn<Issue>> issueHistoryColumns()
{
    TableColumn photos{"photos", QString(), 0, 60};
    photos.alignment = Qt::AlignCenter;
    TableColumn cost{"cost", HR::columnDisplayName("cost"), 6};
    cost.alignment = Qt::AlignRight | Qt::AlignVCenter;
    QList<RowTableModel<Issue>::Column> cells{
        {{"building", HR::columnDisplayName("building"), 12}, [](const Issue& i) { return TableCell::plain(i.buildingName); }},
        {{"elevator", HR::columnDisplayName("elevator"), 10},
         [](const Issue& i) { return TableCell::plain(i.elevatorId.isEmpty() ? QStringLiteral("-") : i.elevatorId); }},
        {{"issue", HR::columnDisplayName("issue"), 14}, [](const Issue& i) { return TableCell::plain(i.title); }},
        {{"date", HR::columnDisplayName("date"), 12}, [](const Issue& i) { return TableCell::plain(HR::dateCell(i), QColor(), true); }},
        {{"status", HR::columnDisplayName("status"), 6},
         [](const Issue&) { return TableCell::plain(QStringLiteral("Çözüldü"), kHistoryGreen, true); }},
        {{"technician", HR::columnDisplayName("technician"), 10},
         issueTechnicianCell},
        {{"duration", HR::columnDisplayName("duration"), 6},
         [](const Issue& i) { return TableCell::plain(IssueListRules::shortDuration(i)); }},
        {{"urgency", HR::columnDisplayName("urgency"), 6},
         [](const Issue& i) { return issueUrgencyCell(i, kHistoryGrey, false); }},
        {{"category", HR::columnDisplayName("category"), 8},
         issueCategoryCell},
        {photos,
         [](const Issue& i) {
             const qsizetype n = i.images ? i.images->size() : 0;
             return n == 0 ? TableCell::plain(QStringLiteral("-"))
                           : TableCell::withIcon(QStringLiteral("photo_camera"), QString::number(n), kHistoryGrey);
         }},
        {cost,
         [](const Issue& i) {
             const double total = i.totalCost();
             return total > 0 ? TableCell::plain(HR::costText(total), AppColors::primary, true)
                              : TableCell::plain(QStringLiteral("Ücretsiz"), kHistoryGrey);
         }},
    };
    QList<ListColumn<Issue>> list;
    for (const auto& c : std::as_const(cells))
        // The cost stays shown: the column choice leaves it out.
        list.append({.table = c.spec, .cell = c.cell, .chooserTitle = HR::columnDisplayName(c.spec.key),
                     .inChooser = c.spec.key != QLatin1String("cost")});
    return list;
}

// The card of the desktop grid.
void paintHistoryDesktopCard(QPainter* p, const QRect& card, const Issue& i)
{
    const QRect inner = card.adjusted(16, 14, -16, -12);
    p->save();
    p->setClipRect(card);
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 34, 34), QStringLiteral("warning"), 8, AppColors::primary, 30, true);
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 5, inner.width(), 24), QStringLiteral("Çözüldü"), kHistoryGreen, 51);
    int y = inner.top() + 42;
    CardPaint::text(p, QRect(inner.left(), y, inner.width(), 22), IssueListRules::cardBuildingName(i), AppColors::textPrimary, 15, QFont::Bold);
    y += 24;
    const auto line = [&](const QString& icon, const QString& text, const QColor& color = AppColors::textSecondary) {
        if (y > inner.bottom() - 16)
            return;
        CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 18), icon, kHistoryGrey, text, color, 12);
        y += 19;
    };
    if (!i.elevatorId.isEmpty())
        line(QStringLiteral("elevator"), QStringLiteral("Asansör: ") + i.elevatorId);
    line(QStringLiteral("warning"), QStringLiteral("Arıza: ") + (i.title.isEmpty() ? i.description : i.title));
    if (i.technicianId && i.technicianName && !i.technicianId->isEmpty() && !i.technicianName->isEmpty())
        line(QStringLiteral("engineering"), QStringLiteral("Teknisyen: ") + *i.technicianName);
    line(QStringLiteral("category"), QStringLiteral("Tür: ") + i.shownCategory());
    if (i.startTime && i.endTime)
        line(QStringLiteral("timer"), QStringLiteral("Süre: ") + IssueListRules::longDuration(*i.startTime, *i.endTime));
    if (i.images && !i.images->isEmpty())
        line(QStringLiteral("photo_camera"), QString::number(i.images->size()) + QStringLiteral(" fotoğraf"));
    if (!i.description.isEmpty() && i.description != i.title)
        line(QStringLiteral("description"), i.description);
    const double total = i.totalCost();
    line(QStringLiteral("payments"), QStringLiteral("Ücret: ") + (total > 0 ? HR::costText(total) : QStringLiteral("Ücretsiz")));
    if (i.resolution && !i.resolution->isEmpty())
        line(QStringLiteral("check_circle"), QStringLiteral("Çözüm: ") + *i.resolution, kHistoryDarkGreen);
    p->restore();
}

// The numbered item of the small-screen list.
void paintHistoryListItem(QPainter* p, const QRect& card, const Issue& i, int number)
{
    const QRect inner = card.adjusted(14, 12, -14, -10);
    QFont f = p->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    const QRect badge(inner.left(), inner.top(), 28, 24);
    QPainterPath path;
    path.addRoundedRect(badge, 6, 6);
    p->fillPath(path, CardPaint::tint(AppColors::primary, 26));
    p->setFont(f);
    p->setPen(AppColors::primary);
    p->drawText(badge, Qt::AlignCenter, QString::number(number));
    const int pill = CardPaint::pill(p, QRect(inner.left(), inner.top(), inner.width(), 24), QStringLiteral("Çözüldü"), kHistoryGreen, 51);
    const int textWidth = inner.width() - 44 - pill;
    CardPaint::text(p, QRect(inner.left() + 36, inner.top(), textWidth, 22), i.buildingName, AppColors::textPrimary, 14, QFont::DemiBold);
    int y = inner.top() + 24;
    if (!i.elevatorId.isEmpty()) {
        CardPaint::text(p, QRect(inner.left() + 36, y, textWidth, 18), QStringLiteral("Asansör: ") + i.elevatorId, kHistoryGrey, 12, QFont::Normal);
        y += 20;
    } else {
        y += 4;
    }
    const auto line = [&](const QString& icon, const QString& text) {
        CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 20), icon, kHistoryGrey, text, AppColors::textSecondary, 13);
        y += 21;
    };
    line(QStringLiteral("warning"), i.title);
    const QString when = IssueListRules::timeText(HR::filterDate(i));
    const int whenY = y;
    line(QStringLiteral("calendar_today"), when);
    if (i.isUrgent) {
        QFont m = p->font();
        m.setPixelSize(13);
        const int x = inner.left() + 22 + QFontMetrics(m).horizontalAdvance(when) + 14;
        p->drawPixmap(QRect(x, whenY + 2, 16, 16), AppIcons::pixmap(QStringLiteral("priority_high"), kHistoryRed, 16));
        CardPaint::text(p, QRect(x + 18, whenY, 60, 20), QStringLiteral("Acil"), kHistoryRed, 13, QFont::DemiBold);
    }
    if (i.technicianName && !i.technicianName->isEmpty())
        line(QStringLiteral("engineering"), *i.technicianName);
    if (i.images && !i.images->isEmpty())
        line(QStringLiteral("photo_camera"), QString::number(i.images->size()) + QStringLiteral(" fotoğraf"));
}

// The small-screen history card.
void paintHistoryCard(QPainter* p, const QRect& card, const Issue& i)
{
    QPainterPath border;
    border.addRoundedRect(QRectF(card).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    p->setPen(QPen(CardPaint::tint(kHistoryGreen, 110), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(border);
    const QRect inner = card.adjusted(14, 12, -14, -10);
    const QRect square(inner.left(), inner.top(), 44, 44);
    CardPaint::iconSquare(p, square, QStringLiteral("check_circle"), square.width() / 4, kHistoryGreen, 30, false);
    if (i.isUrgent) {
        p->setPen(Qt::NoPen);
        p->setBrush(kHistoryRed);
        p->drawEllipse(QRect(square.right() - 8, square.top() - 2, 10, 10));
    }
    const int left = inner.left() + 56;
    const int width = inner.right() - left;
    int y = inner.top();
    CardPaint::text(p, QRect(left, y, width, 36), i.title, AppColors::textPrimary, 14, QFont::DemiBold, 2);
    y += 38;
    const auto line = [&](const QString& icon, const QString& text) {
        CardPaint::iconText(p, QRect(left, y, width, 18), icon, kHistoryGrey, text, AppColors::textSecondary, 12);
        y += 19;
    };
    line(QStringLiteral("business"), IssueListRules::cardBuildingName(i));
    if (!i.elevatorId.isEmpty())
        line(QStringLiteral("elevator"), QStringLiteral("Asansör: ") + i.elevatorId);
    if (i.technicianId && i.technicianName && !i.technicianId->isEmpty() && !i.technicianName->isEmpty())
        line(QStringLiteral("engineering"), QStringLiteral("Teknisyen: ") + *i.technicianName);
    if (i.category && !i.category->isEmpty())
        line(QStringLiteral("category"), QStringLiteral("Tür: ") + *i.category);
    if (i.startTime && i.endTime)
        line(QStringLiteral("timer"), QStringLiteral("Süre: ") + IssueListRules::longDuration(*i.startTime, *i.endTime));
    y = std::max(y, square.bottom() + 6);
    const auto below = [&](const QString& text, const QColor& color) {
        if (y > inner.bottom() - 14)
            return;
        CardPaint::text(p, QRect(inner.left(), y, inner.width(), 18), text, color, 12, QFont::Normal);
        y += 19;
    };
    if (!i.description.isEmpty())
        below(QStringLiteral("Açıklama: ") + i.description, AppColors::textSecondary);
    if (i.resolution && !i.resolution->isEmpty())
        below(QStringLiteral("Çözüm: ") + *i.resolution, kHistoryDarkGreen);
    if (i.images && !i.images->isEmpty() && y <= inner.bottom() - 14) {
        CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("photo_camera"), kHistoryGrey,
                          QString::number(i.images->size()) + QStringLiteral(" fotoğraf"), AppColors::textSecondary, 12);
        y += 19;
    }
    const double total = i.totalCost();
    if (total > 0 && y <= inner.bottom() - 14)
        CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("payments"), kHistoryGrey,
                          QStringLiteral("Maliyet: ") + HR::costText(total), AppColors::textSecondary, 12);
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

    declareList();
    m_views = new ListPresenter<Issue>(
        m_model, m_list,
        {.id = [](const Issue& i) { return i.id.value_or(QString()); },
         .open = [this](Issue i) { openIssue(i); },
         .tableName = QStringLiteral("historyTable"),
         .gridName = QStringLiteral("historyGrid"),
         .grid = {.cardHeight = 248, .columns = 4, .wideColumns = 4},
         .gridPainter = [this](QPainter* p, const QRect& card, int row, bool) {
             if (const Issue* issue = m_views->gridModel()->rowAt(row))
                 paintHistoryDesktopCard(p, card, *issue);
         },
         .groupedName = QStringLiteral("historyGroups"),
         .mobileName = QStringLiteral("historyCards"),
         .mobile = {.cardHeight = 178, .columns = 1, .wideColumns = 1},
         .mobilePainter = [this](QPainter* p, const QRect& card, int row, bool) {
             const Issue* issue = m_views->mobileModel()->rowAt(row);
             if (!issue)
                 return;
             if (m_model->isListView())
                 paintHistoryListItem(p, card, *issue, row + 1);
             else
                 paintHistoryCard(p, card, *issue);
         },
         .ascendingTip = QStringLiteral("Artan"),
         .descendingTip = QStringLiteral("Azalan"),
         .adjustState = [this](ListScreenView::State& state) { adjustListState(state, isDesktop()); },
         .afterRedraw = [this] { showBody(); }},
        this);
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { loadResolvedIssues(true); });
    connect(m_model, &ListModelCore::saveRequested, this, &IssueHistoryScreen::saveState);
    connect(m_model, &ListModelCore::reloadRequested, this, &IssueHistoryScreen::reloadList);

    if (isDesktop()) {
        const StateReader saved = restoredViewState();
        if (!saved.isEmpty()) {
            if (!m_model->restore(saved))
                Logger::error(QStringLiteral("IssueHistoryScreen: Error restoring state"), QStringLiteral("wrong type"));
            else
                Logger::info(QStringLiteral("IssueHistoryScreen: State restored from navigation"));
        }
    }
    m_views->bindSearch(m_search);
    // Take over the cache read with these filters, whatever its age.
    m_hasCachedData = takeCache();
    m_model->changed();
    loadResolvedIssues(false, m_hasCachedData);
}

IssueHistoryScreen::~IssueHistoryScreen() = default;

void IssueHistoryScreen::onFirstFrame()
{
    m_model->state().applyScroll();
}

// ------------------------------------------------------------------ loading

void IssueHistoryScreen::loadResolvedIssues(bool forceRefresh, bool silent)
{
    QCoro::connect(load(forceRefresh, silent), this, [] {});
}

bool IssueHistoryScreen::takeCache()
{
    const auto& copy = IssueHistoryStore::copy();
    if (!copy.has() || !(copy.data().key == HR::listKey(m_filters)))
        return false;
    m_model->setPage({copy.data().rows, copy.data().total});
    m_choiceRows = copy.data().choiceRows;
    m_loadedWith = copy.data().key;
    m_model->setLoading(false);
    return true;
}

OwnedTask<void> IssueHistoryScreen::load(bool forceRefresh, bool silent)
{
    const auto& copy = IssueHistoryStore::copy();
    const HR::ListKey wanted = HR::listKey(m_filters);
    // A fresh list serves only the filters, search and sort it was read with.
    if (copy.isFresh(FirmTime::now()) && !forceRefresh && m_loadedWith && *m_loadedWith == wanted &&
        copy.data().key == wanted) {
        m_model->setError(std::nullopt);
        m_model->changed();
        co_return;
    }
    if (!silent && m_model->rows().isEmpty()) {
        m_model->setLoading(true);
        m_model->setError(std::nullopt);
    }
    m_model->setRefreshing(true);
    m_model->changed();
    LoadGate& gate = m_model->gate();
    const LoadGate::Ticket ticket = gate.begin();
    try {
        // the first range, with the count of all and the filters' choices
        IssueListRead read = co_await m_store->firstPage(wanted, kPage);
        if (hasLeft())
            co_return;
        if (gate.isCurrent(ticket)) {
            // Only the newest load speaks for the filters on screen.
            m_loadedWith = wanted;
            m_choiceRows = read.choiceRows;
            m_model->setError(std::nullopt);
            m_model->setPage({read.issues, read.total});
            if (!silent)
                m_model->setLoading(false);
            IssueHistoryStore::shown(wanted, read, FirmTime::now());
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueHistoryScreen - Error loading resolved issues: ") + Logger::errorText(e));
        if (hasLeft())
            co_return;
        if (gate.isCurrent(ticket)) {
            m_model->setError(Logger::errorText(e));
            m_model->setLoading(false);
        }
    }
    if (gate.isCurrent(ticket)) {
        gate.end(ticket);
        m_model->setRefreshing(false);
        m_model->setLoading(false);
    }
    m_model->changed();
}

OwnedTask<void> IssueHistoryScreen::refreshData()
{
    loadResolvedIssues();
    // The refresh mark stays for 500 ms even when the cache answers at once.
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));
}

void IssueHistoryScreen::reloadList()
{
    // The server filters, searches and sorts: a change reads the list again.
    loadResolvedIssues(true, true);
}

const QList<Issue>& IssueHistoryScreen::choiceRows() const { return m_choiceRows ? *m_choiceRows : m_model->rows(); }

// -------------------------------------------------------------- saved state

void IssueHistoryScreen::declareList()
{
    m_model = new ListModel<Issue>({.pageSize = kPage}, this);
    m_model->setColumns(issueHistoryColumns());
    // Every saved key, in the order the restore reads them; the backend
    // filters, searches and sorts, so each change reads the list again.
    const IssueListValues values = declareIssueListValues(
        m_model, m_filters, {.filters = true, .searchAndSort = true}, [this]() -> const QList<Issue>& { return choiceRows(); });
    takeValues(values);
    m_urgent = values.urgent;
    declareViews(false, ColumnRestore::mergeKnown);
    m_model->setResetPolicy({.reloads = true});
    m_model->setPageLoader([this](int offset, int limit) -> QCoro::Task<RowPage<Issue>> {
        return m_store->nextPage(m_loadedWith.value_or(HR::listKey(m_filters)), offset, limit);
    });
    // Loading until the cache or the first answer fills the list.
    m_model->setLoading(true);
}

QVariantMap IssueHistoryScreen::viewState() const { return keptViewState(*this); }

void IssueHistoryScreen::saveState() { reportViewState(*this, QStringLiteral("IssueHistoryScreen: Error saving state")); }

// ---------------------------------------------------------------- controls

QList<Issue> IssueHistoryScreen::filteredIssues() const { return m_model->filteredRows(); }

void IssueHistoryScreen::chooseTechnician(const std::optional<QString>& technicianId) { m_technician->set(technicianId); }
void IssueHistoryScreen::chooseUrgentOnly(bool urgentOnly) { m_urgent->set(urgentOnly); }

void IssueHistoryScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    m_model->changed();
    reloadList();
}

const QList<Issue>& IssueHistoryScreen::resolvedIssues() const { return m_model->rows(); }
bool IssueHistoryScreen::isRefreshing() const { return m_model->isRefreshing() || m_model->isReadingRows(); }
void IssueHistoryScreen::openIssue(const Issue& issue)
{
    if (!issue.id)
        return;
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
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("historyError"));
    auto* outer = new QVBoxLayout(view);
    outer->addStretch(1);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("historyErrorCard"));
    if (desktop) {
        card->setMaximumWidth(600);
        card->setStyleSheet(QStringLiteral("#historyErrorCard { background: white; border-radius: 16px; }"));
    }
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), kHistoryRed, 64));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    if (desktop) {
        QLabel* title = AppTypography::titleLarge().withWeight(700).withColor(AppColors::textPrimary).label(
            QStringLiteral("Hata Oluştu"));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
    }
    m_errorText = AppTypography::bodyMedium().withColor(desktop ? AppColors::textSecondary : AppColors::textPrimary).label(QString());
    m_errorText->setObjectName(QStringLiteral("historyErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    column->addWidget(m_errorText);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Yeniden Dene"));
    retry->setObjectName(QStringLiteral("historyRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { loadResolvedIssues(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return view;
}

void IssueHistoryScreen::buildDesktop()
{
    buildDesktopBody(this, [this] { return buildErrorView(true); }, [this] { showDateRangeDialog(); });
    const ListFilterControl technician = m_views->control(m_technician);
    const ListFilterControl urgency = m_views->control(m_urgent);
    const ListFilterControl category = m_views->control(m_category);
    const ListFilterControl sort = m_views->sortControl(m_sort, m_ascending);
    for (QWidget* w : {technician.control, urgency.control, category.control, static_cast<QWidget*>(m_views->box(m_sort))})
        w->setCursor(Qt::PointingHandCursor);
    m_list->setFilters({{QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), m_dateButton}, technician, urgency,
                        category, sort});
    addIssueListTools(m_views);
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
    m_mobileEmpty = new QWidget;
    m_mobileEmpty->setObjectName(QStringLiteral("historyMobileEmpty"));
    auto* emptyColumn = new QVBoxLayout(m_mobileEmpty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(AppIcons::pixmap(QStringLiteral("history"), QColor(0xBD, 0xBD, 0xBD), 64));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    QLabel* emptyTitle = AppTypography::titleMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Geçmiş arıza bulunamadı"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    m_mobileEmptyHint = AppTypography::bodySmall().withColor(kHistoryGrey).label(
        QStringLiteral("Filtreleri değiştirerek daha fazla sonuç görebilirsiniz"));
    m_mobileEmptyHint->setAlignment(Qt::AlignCenter);
    m_mobileEmptyHint->setWordWrap(true);
    emptyColumn->addWidget(m_mobileEmptyHint);
    emptyColumn->addStretch(1);
    m_list->setMobileEmptyView(m_mobileEmpty);

    // Only the shown list can be pulled: a load (the cache may answer it)
    // and the pause after it.
    PullToRefresh::Options pull;
    pull.start = [this] { QCoro::connect(refreshData(), this, [] {}); };
    pull.busy = [this] { return m_model->isLoading() || m_model->isRefreshing(); };
    pull.holdMs = 500;
    new PullToRefresh(m_views->mobileList(), pull);

    buildMobileBody(this, appBar, buildErrorView(false), false);
}

// The page around the list: the error and loading pages, and the controls
// that are not declared values.
void IssueHistoryScreen::showBody()
{
    if (!isDesktop()) {
        m_mobileEmptyHint->setVisible(!m_filters.search.isEmpty() || activeFilterCount() > 0);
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
    return openIssueFilterDialogOf(this, m_filters, choiceRows(),
                                   {.objectName = QStringLiteral("historyFilterDialog"),
                                    .technicianPlaceholder = false,
                                    .scrolls = false,
                                    .textButton = true});
}

QDialog* IssueHistoryScreen::showColumnVisibilityDialog()
{
    // Every column but the cost, which stays shown.
    return m_views->openColumnChooser(this);
}
