#include "screens/issues/approval/pending_approval_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/icon_widgets.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_stack_manager.h"
#include "providers/route_provider.h"
#include "screens/issues/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
#include "services/interfaces/i_issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace AR = ApprovalRules;
using namespace IssueViews;

namespace {

const QColor kPendingGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kPendingRed = QColor::fromRgba(0xFFD32F2F);
const QColor kPendingGreen = QColor::fromRgba(0xFF388E3C);
constexpr int kPendingListItemHeight = 120;

QList<RowTableModel<Issue>::Column> pendingTableColumns()
{
    using C = RowTableModel<Issue>::Column;
    QList<C> list{
        {{"building", AR::columnDisplayName("building"), 2}, [](const Issue& i) { return TableCell::plain(i.buildingName); }},
        {{"issue", AR::columnDisplayName("issue"), 2}, [](const Issue& i) { return TableCell::plain(i.title); }},
        {{"date", AR::columnDisplayName("date"), 2},
         [](const Issue& i) { return TableCell::plain(IssueListRules::timeText(i.reportTime), QColor(), true); }},
        {{"technician", AR::columnDisplayName("technician"), 2},
         [](const Issue& i) {
             return TableCell::plain(i.technicianName && !i.technicianName->isEmpty() ? *i.technicianName
                                                                                      : QStringLiteral("Bilinmeyen"));
         }},
        {{"urgency", AR::columnDisplayName("urgency"), 1},
         [](const Issue& i) {
             return i.isUrgent ? TableCell::plain(QStringLiteral("Acil"), kPendingRed, true)
                               : TableCell::plain(QStringLiteral("Normal"), kPendingGrey, true);
         }},
        {{"category", AR::columnDisplayName("category"), 1},
         [](const Issue& i) { return TableCell::plain(i.category ? *i.category : QStringLiteral("-")); }},
    };
    TableColumn actions{"actions", AR::columnDisplayName("actions"), 0, 110};
    actions.ownClick = true;
    actions.alignment = Qt::AlignCenter;
    list.append({actions, [](const Issue&) { return TableCell::status(QStringLiteral("Onayla"), kPendingGreen, Qt::white); }});
    return list;
}

std::optional<QDateTime> pendingDateOf(const QVariant& v, bool& ok)
{
    ok = v.metaType().id() == QMetaType::QString;
    if (!ok)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    ok = parsed.isValid();
    return ok ? std::optional<QDateTime>(parsed) : std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- creation

PendingApprovalScreen::PendingApprovalScreen(PendingApprovalDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("pendingApprovalScreen"));
    for (const QString& key : AR::columnKeys())
        m_columnVisibility.insert(key, true);
    if (isDesktop() && routes())
        m_ownEntry = routes()->currentEntryId();
    m_cards = new PendingApprovalCard(m_deps.card, this);

    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Arıza ara (Başlık, Açıklama, Bina Adı, Teknisyen, Kategori)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.withRefresh = false;
    o.icon = QStringLiteral("list");
    o.title = QStringLiteral("Arıza Listesi");
    o.accent = AppColors::primary;
    o.countText = [](int n) { return QStringLiteral("%1 arıza bulundu").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 arıza yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("check_circle"), QStringLiteral("Onay Bekleyen Arıza Yok"),
               QStringLiteral("Teknisyenler herhangi bir arızayı çözdüğünde burada görünecektir")};
    o.mobileSearchHint = QStringLiteral("Arıza Ara...");
    m_list = new ListScreenView(std::move(o));
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::resetRequested, this, &PendingApprovalScreen::resetFilters);
    connect(m_list, &ListScreenView::modeRequested, this,
            [this](ListScreenView::Mode mode) { setListView(mode != ListScreenView::Mode::grid); });
    connect(m_list, &ListScreenView::nearEnd, this, &PendingApprovalScreen::onScroll);

    bindViewState();
    restoreState();
    loadPendingIssues();
}

PendingApprovalScreen::~PendingApprovalScreen()
{
    if (m_subscribed && m_deps.issues)
        m_deps.issues->issueStream()->cancel(m_subscription);
}

void PendingApprovalScreen::onFirstFrame()
{
    // a list that still loads has no scroll position: it opens at the top
    m_state.applyScroll();
}

void PendingApprovalScreen::onLeave()
{
    saveState();
}

// ------------------------------------------------------------------ loading

void PendingApprovalScreen::loadPendingIssues()
{
    m_isLoading = true;
    m_error.reset();
    redraw();
    try {
        if (!m_deps.issues)
            throw std::runtime_error("Arıza servisi yok");
        if (m_subscribed)
            m_deps.issues->issueStream()->cancel(m_subscription);
        m_subscribed = false;
        QCoro::connect(fetchAll(), this, [] {});
        QPointer<PendingApprovalScreen> self(this);
        m_subscription = m_deps.issues->issueStream()->listen(
            this,
            [self](const QList<Issue>& issues) {
                if (self && !self->hasLeft())
                    self->applyList(issues);
            },
            [self](const QString& error) {
                if (!self || self->hasLeft())
                    return;
                Logger::error(QStringLiteral("PendingApprovalScreen: stream error: ") + error);
                self->m_error = error;
                self->redraw();
            });
        m_subscribed = true;
    } catch (const std::exception& e) {
        m_error = Logger::errorText(e);
        m_isLoading = false;
        redraw();
    }
}

QCoro::Task<void> PendingApprovalScreen::fetchAll()
{
    QPointer<PendingApprovalScreen> self(this);
    IIssueService* service = m_deps.issues;
    const int seq = ++m_loadSeq;
    try {
        const QList<Issue> issues = co_await service->getAllIssues();
        if (!self || self->hasLeft() || seq != self->m_loadSeq)
            co_return;
        m_isLoading = false;
        applyList(issues);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PendingApprovalScreen: Error loading issues"), e);
        if (!self || self->hasLeft() || seq != self->m_loadSeq)
            co_return;
        m_error = Logger::errorText(e);
        m_isLoading = false;
        redraw();
    }
}

void PendingApprovalScreen::applyList(const QList<Issue>& issues)
{
    m_pending = AR::pendingInLoadOrder(issues);
    m_filtered = AR::filtered(m_pending, m_filters);
    redraw();
}

void PendingApprovalScreen::applyFilters()
{
    m_filtered = AR::filtered(m_pending, m_filters);
    m_displayedCount = kPage;
    redraw();
    saveState();
}

// -------------------------------------------------------------- saved state

void PendingApprovalScreen::bindViewState()
{
    m_state.text(QStringLiteral("searchQuery"), m_filters.search);
    m_state.optionalText(QStringLiteral("selectedUrgency"), m_filters.urgency);
    m_state.optionalText(QStringLiteral("selectedTechnicianId"), m_filters.technicianId);
    const auto date = [this](const QString& key, std::optional<QDateTime>& field) {
        m_state.add({key, [&field] { return field ? QVariant(field->toString(Qt::ISODateWithMs)) : QVariant(); },
                     [&field](const QVariant& v) {
                         bool ok = false;
                         const std::optional<QDateTime> parsed = pendingDateOf(v, ok);
                         if (ok)
                             field = parsed;
                         return ok;
                     }});
    };
    date(QStringLiteral("startDate"), m_filters.startDate);
    date(QStringLiteral("endDate"), m_filters.endDate);
    m_state.optionalText(QStringLiteral("selectedCategory"), m_filters.category);
    m_state.text(QStringLiteral("sortBy"), m_filters.sortBy);
    m_state.flag(QStringLiteral("sortAscending"), m_filters.ascending);
    m_state.flag(QStringLiteral("isListView"), m_isListView);
    m_state.flag(QStringLiteral("groupByBuilding"), m_groupByBuilding);
    m_state.add({QStringLiteral("columnVisibility"), [this] { return QVariant(m_columnVisibility); },
                 [this](const QVariant& v) {
                     if (v.metaType().id() != QMetaType::QVariantMap)
                         return false;
                     const QVariantMap saved = v.toMap();
                     for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
                         if (it.value().metaType().id() != QMetaType::Bool)
                             return false;
                     // the saved keys, then each of the screen's own keys it lacked, shown
                     QVariantMap columns = saved;
                     for (const QString& key : AR::columnKeys())
                         if (!columns.contains(key))
                             columns.insert(key, true);
                     m_columnVisibility = columns;
                     return true;
                 }});
    m_state.integer(QStringLiteral("displayedIssueCount"), m_displayedCount);
    m_state.scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
}

void PendingApprovalScreen::restoreState()
{
    if (!isDesktop() || !routes())
        return;
    std::optional<QVariantMap> saved =
        m_ownEntry ? routes()->stack().stateOfEntry(*m_ownEntry) : routes()->getCurrentNavigationState();
    if (!saved || saved->isEmpty())
        return;
    m_restoring = true;
    if (!m_state.restore(*saved))
        Logger::error(QStringLiteral("PendingApprovalScreen: Error restoring state"),
                      QStringLiteral("a saved value of the wrong type"));
    Logger::info(QStringLiteral("PendingApprovalScreen: State restored"));
    m_list->setSearchText(m_filters.search);
    m_restoring = false;
}

QVariantMap PendingApprovalScreen::savedState() const
{
    QVariantMap state = m_state.save();
    if (!state.value(QStringLiteral("scrollOffset")).isValid())
        state.insert(QStringLiteral("scrollOffset"), 0.0);
    return state;
}

void PendingApprovalScreen::saveState()
{
    // only the desktop keeps the view, and only in the screen's own entry:
    // an approval opened from here is a newer entry of the same route
    if (!isDesktop() || m_restoring || !routes() || !m_ownEntry)
        return;
    try {
        routes()->updateStateForEntry(*m_ownEntry, savedState());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PendingApprovalScreen: Error saving state"), e);
    }
}

// ---------------------------------------------------------------- controls

void PendingApprovalScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    applyFilters();
}

void PendingApprovalScreen::chooseUrgency(const std::optional<QString>& urgency)
{
    m_filters.urgency = urgency;
    applyFilters();
}

void PendingApprovalScreen::chooseTechnician(const std::optional<QString>& technicianId)
{
    m_filters.technicianId = technicianId;
    applyFilters();
}

void PendingApprovalScreen::chooseCategory(const std::optional<QString>& category)
{
    m_filters.category = category;
    applyFilters();
}

void PendingApprovalScreen::chooseSort(const QString& sortBy)
{
    m_filters.sortBy = sortBy;
    applyFilters();
}

void PendingApprovalScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    applyFilters();
}

void PendingApprovalScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    applyFilters();
}

void PendingApprovalScreen::resetFilters()
{
    m_filters = AR::PendingFilters{};
    m_groupByBuilding = false;
    m_isListView = true;
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    applyFilters();
}

void PendingApprovalScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
    saveState();
}

void PendingApprovalScreen::toggleGroupByBuilding()
{
    m_groupByBuilding = !m_groupByBuilding;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void PendingApprovalScreen::setColumnVisible(const QString& key, bool visible)
{
    m_columnVisibility.insert(key, visible);
    redraw();
    saveState();
}

void PendingApprovalScreen::onScroll()
{
    if (!isDesktop() || m_displayedCount >= AR::filtered(m_pending, m_filters).size())
        return;
    m_displayedCount += kPage;
    redraw();
}

void PendingApprovalScreen::handleIssueApproval(const Issue& issue)
{
    const bool maintenance = AR::isMaintenanceIssue(issue);
    if (isDesktop()) {
        if (!routes() || !issue.id)
            return;
        saveState();
        if (maintenance)
            routes()->navigateToApproveMaintenanceIssue(*issue.id, issue);
        else
            routes()->navigateToApproveIssue(*issue.id, issue);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.approvalPage)
        return;
    QPointer<PendingApprovalScreen> self(this);
    navigator->push(m_deps.approvalPage(issue), [self](const QVariant&) {
        if (self)
            self->loadPendingIssues();
    });
}

// -------------------------------------------------------------------- views

QWidget* PendingApprovalScreen::shownBody() const
{
    return m_bodyStack ? m_bodyStack->currentWidget() : nullptr;
}

QWidget* PendingApprovalScreen::buildEmptyView()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("pendingEmpty"));
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto* circle = new QLabel;
    circle->setFixedSize(96, 96);
    circle->setAlignment(Qt::AlignCenter);
    circle->setStyleSheet(QStringLiteral("background: #E8F5E9; border-radius: 48px;"));
    circle->setPixmap(AppIcons::pixmap(QStringLiteral("check_circle"), kPendingGreen, 56));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    QLabel* title = AppTypography::titleMedium().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Onay Bekleyen Arıza Yok"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* hint = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Teknisyenler herhangi bir arızayı çözdüğünde burada görünecektir"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    return empty;
}

void PendingApprovalScreen::buildDesktop()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    layout->addWidget(host);

    m_loadingView = issueLoadingView(QString());
    // the error card: at most 600 wide, centred
    m_errorView = new QWidget;
    auto* errorOuter = new QVBoxLayout(m_errorView);
    errorOuter->addStretch(1);
    auto* errorCard = new QFrame;
    errorCard->setObjectName(QStringLiteral("pendingErrorCard"));
    errorCard->setMaximumWidth(600);
    errorCard->setStyleSheet(QStringLiteral("#pendingErrorCard { background: white; border-radius: 16px; }"));
    auto* errorColumn = new QVBoxLayout(errorCard);
    errorColumn->setContentsMargins(32, 32, 32, 32);
    errorColumn->setSpacing(12);
    auto* errorIcon = new QLabel;
    errorIcon->setFixedSize(80, 80);
    errorIcon->setAlignment(Qt::AlignCenter);
    errorIcon->setStyleSheet(QStringLiteral("background: #FFEBEE; border-radius: 40px;"));
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), kPendingRed, 44));
    errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
    QLabel* errorTitle = AppTypography::titleLarge().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Hata Oluştu"));
    errorTitle->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorTitle);
    m_errorText = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_errorText->setObjectName(QStringLiteral("pendingErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Yeniden Dene"));
    retry->setObjectName(QStringLiteral("pendingRetry"));
    retry->setProperty("filled", true);
    connect(retry, &QPushButton::clicked, this, &PendingApprovalScreen::loadPendingIssues);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    auto* errorRow = new QHBoxLayout;
    errorRow->addStretch(1);
    errorRow->addWidget(errorCard, 4);
    errorRow->addStretch(1);
    errorOuter->addLayout(errorRow);
    errorOuter->addStretch(1);

    m_bodyStack->addWidget(m_loadingView);
    m_bodyStack->addWidget(m_errorView);
    m_bodyStack->addWidget(m_list);

    const auto box = [this](const QString& name) {
        auto* b = new QComboBox;
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        m_boxes.insert(name, b);
        return b;
    };
    QComboBox* urgency = box(QStringLiteral("urgency"));
    connect(urgency, &QComboBox::activated, this, [this, urgency](int i) {
        const QVariant v = urgency->itemData(i);
        chooseUrgency(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    m_dateButton = new FilterBoxButton;
    m_dateButton->setObjectName(QStringLiteral("dateRange"));
    m_dateButton->setCursor(Qt::PointingHandCursor);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { showDateRangeDialog(); });
    QComboBox* technician = box(QStringLiteral("technician"));
    connect(technician, &QComboBox::activated, this, [this, technician](int i) {
        const QVariant v = technician->itemData(i);
        chooseTechnician(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    QComboBox* category = box(QStringLiteral("category"));
    connect(category, &QComboBox::activated, this, [this, category](int i) {
        const QVariant v = category->itemData(i);
        chooseCategory(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    QComboBox* sort = box(QStringLiteral("sort"));
    connect(sort, &QComboBox::activated, this, [this, sort](int i) {
        const QVariant v = sort->itemData(i);
        if (v.isValid())
            chooseSort(v.toString());
    });
    m_directionButton = issueToolButton(QStringLiteral("sortDirection"), QString());
    connect(m_directionButton, &QToolButton::clicked, this, &PendingApprovalScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(6);
    sortLine->addWidget(sort, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("priority_high"), QStringLiteral("Aciliyet"), urgency},
                        {QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), m_dateButton},
                        {QStringLiteral("engineering"), QStringLiteral("Teknisyen"), technician},
                        {QStringLiteral("category"), QStringLiteral("Kategori"), category},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    m_groupButton = issueToolButton(QStringLiteral("groupByBuilding"), QStringLiteral("Yapıya Göre Grupla"));
    connect(m_groupButton, &QToolButton::clicked, this, &PendingApprovalScreen::toggleGroupByBuilding);
    m_columnsButton = issueToolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    m_columnsButton->setIcon(AppIcons::icon(QStringLiteral("view_column"), AppColors::primary, 22));
    connect(m_columnsButton, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(m_groupButton);
    m_list->addPanelTool(m_columnsButton);

    m_tableModel = new RowTableModel<Issue>(pendingTableColumns(), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("pendingTable"));
    connect(m_tableView, &DataTableView::rowClicked, this,
            [this](int row) { handleIssueApproval(m_tableModel->row(row)); });
    connect(m_tableView, &DataTableView::cellClicked, this, [this](int row, const QString&) {
        handleIssueApproval(m_tableModel->row(row));
    });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_gridView = new CardGridView({.cardHeight = 400, .columns = 2, .wideColumns = 3, .wideAbove = 1200}, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("pendingGrid"));
    m_cards->install(m_gridView, m_gridModel, [this](const Issue& issue) { handleIssueApproval(issue); });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Issue* issue = m_gridModel->rowAt(row))
            handleIssueApproval(*issue);
    });
    m_list->setGrid(m_gridView);

    m_grouped = new GroupedTableView;
    m_grouped->setObjectName(QStringLiteral("pendingGroups"));
    connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
        if (group < m_groupRows.size() && row < m_groupRows[group].size())
            handleIssueApproval(m_groupRows[group][row]);
    });
    m_list->setGrouped(m_grouped);
}

void PendingApprovalScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Onay Bekleyen Arızalar"),
                                     .onRefresh = [this] { loadPendingIssues(); }});
    appBar->setObjectName(QStringLiteral("pendingAppBar"));
    const IssueMobileTools tools = issueMobileTools();
    m_viewButton = tools.viewButton;
    m_filterButton = tools.filterButton;
    m_filterBadge = tools.filterBadge;
    m_dateChip = tools.dateChip;
    m_dateChipText = tools.dateChipText;
    connect(m_viewButton, &QToolButton::clicked, this, [this] { setListView(!m_isListView); });
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    connect(tools.dateChipClose, &QToolButton::clicked, this, [this] { setDates(std::nullopt, std::nullopt); });
    m_list->addMobileSearchTool(m_viewButton);
    m_list->addMobileSearchTool(m_filterButton);
    m_list->addMobileHeaderRow(m_dateChip);
    m_list->setMobileLoadingView(issueLoadingView(QStringLiteral("Arızalar yükleniyor...")));
    m_list->setMobileEmptyView(buildEmptyView());

    m_mobileModel = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_mobileList = new CardGridView({.cardHeight = kPendingListItemHeight, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("pendingCards"));
    m_cards->install(m_mobileList, m_mobileModel, [this](const Issue& issue) { handleIssueApproval(issue); });
    // the compact item replaces the card painter while the list view is chosen
    m_mobileList->setCardPainter([this](QPainter* p, const QRect& card, int row, bool hovered) {
        const Issue* issue = m_mobileModel->rowAt(row);
        if (!issue)
            return;
        if (!m_isListView) {
            PendingApprovalCard::paint(p, card, *issue, m_cards->dataFor(*issue), hovered);
            return;
        }
        const Issue& i = *issue;
        const QRect inner = card.adjusted(14, 12, -14, -12);
        QFont f = p->font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        const QRect number(inner.left(), inner.top(), 28, 24);
        QPainterPath path;
        path.addRoundedRect(number, 6, 6);
        p->fillPath(path, issueTint(AppColors::primary, 26));
        p->setFont(f);
        p->setPen(AppColors::primary);
        p->drawText(number, Qt::AlignCenter, QString::number(row + 1));
        const int pill = drawIssuePill(p, QRect(inner.left(), inner.top(), inner.width(), 24),
                                       QStringLiteral("Onay Bekliyor"), QColor::fromRgba(0xFF7B1FA2), true);
        drawIssueText(p, QRect(inner.left() + 36, inner.top(), inner.width() - 44 - pill, 24), i.buildingName,
                      AppColors::textPrimary, 14, 700);
        int y = inner.top() + 28;
        drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("warning"), kPendingGrey, i.title,
                          AppColors::textSecondary, 13);
        y += 22;
        const QString when = IssueListRules::timeText(i.reportTime);
        drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("calendar_today"), kPendingGrey,
                          when, AppColors::textSecondary, 13);
        if (i.isUrgent) {
            QFont m = p->font();
            m.setPixelSize(13);
            const int x = inner.left() + 22 + QFontMetrics(m).horizontalAdvance(when) + 14;
            p->drawPixmap(QRect(x, y + 2, 16, 16), AppIcons::pixmap(QStringLiteral("priority_high"), kPendingRed, 16));
            drawIssueText(p, QRect(x + 18, y, 60, 20), QStringLiteral("Acil"), kPendingRed, 13, 700);
        }
        y += 22;
        if (i.technicianName && !i.technicianName->isEmpty())
            drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("engineering"), kPendingGrey,
                              *i.technicianName, AppColors::textSecondary, 13);
    });
    // a list item opens on any tap; a card only through its button
    m_mobileList->setClickTaker([this](int row, const QPoint& at) {
        const Issue* issue = m_mobileModel->rowAt(row);
        if (!issue)
            return false;
        if (m_isListView) {
            handleIssueApproval(*issue);
            return true;
        }
        const QRect card(QPoint(0, 0), m_mobileList->cardRect(row).size());
        const PendingApprovalCard::Data& data = m_cards->dataFor(*issue);
        if (!(data.error && !data.loading) && PendingApprovalCard::approveRect(card).contains(at))
            handleIssueApproval(*issue);
        return true;
    });
    m_list->setMobileList(m_mobileList);
    // the shown list can be pulled; its indicator stays for half a second
    PullToRefresh::Options pull;
    pull.start = [this] { loadPendingIssues(); };
    pull.holdMs = 500;
    new PullToRefresh(m_mobileList, pull);

    m_errorView = new QWidget;
    m_errorView->setObjectName(QStringLiteral("pendingMobileError"));
    auto* errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), kPendingRed, 64));
    errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorText = AppTypography::bodyLarge().withColor(AppColors::textPrimary).label(QString());
    m_errorText->setObjectName(QStringLiteral("pendingErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto* retry = new QPushButton(QStringLiteral("Yeniden Dene"));
    retry->setObjectName(QStringLiteral("pendingRetry"));
    retry->setProperty("filled", true);
    connect(retry, &QPushButton::clicked, this, &PendingApprovalScreen::loadPendingIssues);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);

    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    m_bodyStack->addWidget(m_errorView);
    m_bodyStack->addWidget(m_list);
    auto* page = new QWidget;
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    host->setMaximumWidth(1200);
    pageRow->addWidget(host);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, page));
}

QString PendingApprovalScreen::dateRangeText() const
{
    if (!m_filters.startDate && !m_filters.endDate)
        return QStringLiteral("Tarih seçin");
    return (m_filters.startDate ? IssueListRules::dayText(*m_filters.startDate) : QStringLiteral("Başlangıç")) +
           QStringLiteral(" - ") +
           (m_filters.endDate ? IssueListRules::dayText(*m_filters.endDate) : QStringLiteral("Bitiş"));
}

void PendingApprovalScreen::fillDesktopFilters()
{
    setComboChoices(m_boxes[QStringLiteral("urgency")],
                    {{QVariant(), QStringLiteral("Tümü")},
                     {QStringLiteral("urgent"), QStringLiteral("Acil")},
                     {QStringLiteral("normal"), QStringLiteral("Normal")}},
                    m_filters.urgency ? QVariant(*m_filters.urgency) : QVariant());
    m_dateButton->setText(dateRangeText() + QStringLiteral("  ▾"));
    QList<std::pair<QVariant, QString>> technicians{{QVariant(), QStringLiteral("Tümü")}};
    for (const auto& [id, name] : IssueListRules::technicianChoices(m_pending, true))
        technicians.append({id, name});
    QComboBox* technician = m_boxes[QStringLiteral("technician")];
    setComboChoices(technician, technicians, m_filters.technicianId ? QVariant(*m_filters.technicianId) : QVariant());
    // a chosen technician no pending issue carries still filters; no entry shows
    if (m_filters.technicianId && technician->findData(*m_filters.technicianId) < 0)
        technician->setCurrentIndex(-1);
    QList<std::pair<QVariant, QString>> categories{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& c : IssueListRules::categoryChoices(m_pending))
        categories.append({c, c});
    QComboBox* category = m_boxes[QStringLiteral("category")];
    setComboChoices(category, categories, m_filters.category ? QVariant(*m_filters.category) : QVariant());
    if (m_filters.category && category->findData(*m_filters.category) < 0)
        category->setCurrentIndex(-1);
    QComboBox* sort = m_boxes[QStringLiteral("sort")];
    setComboChoices(sort,
                    {{QStringLiteral("date"), QStringLiteral("Tarihe Göre")},
                     {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre")},
                     {QStringLiteral("building"), QStringLiteral("Yapıya Göre")},
                     {QStringLiteral("urgency"), QStringLiteral("Aciliyete Göre")}},
                    m_filters.sortBy);
    if (sort->findData(m_filters.sortBy) < 0)
        sort->setCurrentIndex(-1);
    m_directionButton->setIcon(AppIcons::icon(m_filters.ascending ? QStringLiteral("arrow_upward")
                                                                  : QStringLiteral("arrow_downward"),
                                              AppColors::primary, 20));
    m_directionButton->setToolTip(m_filters.ascending ? QStringLiteral("Artan") : QStringLiteral("Azalan"));
    m_groupButton->setIcon(AppIcons::icon(m_groupByBuilding ? QStringLiteral("folder") : QStringLiteral("folder_open"),
                                          AppColors::primary, 22));
    m_groupButton->setToolTip(m_groupByBuilding ? QStringLiteral("Grubu Kaldır") : QStringLiteral("Yapıya Göre Grupla"));
    m_groupButton->setVisible(m_isListView);
    m_columnsButton->setVisible(m_isListView);
}

void PendingApprovalScreen::redraw()
{
    const int total = int(m_filtered.size());
    ListScreenView::State state;
    state.total = total;
    if (!isDesktop()) {
        m_bodyStack->setCurrentWidget(m_error ? m_errorView : static_cast<QWidget*>(m_list));
        m_errorText->setText(QStringLiteral("Hata: ") + m_error.value_or(QString()));
        state.loading = m_isLoading;
        state.shown = total;
        state.filtered = AR::activeFilterCount(m_filters) > 0 || !m_filters.search.isEmpty();
        const int height = m_isListView ? kPendingListItemHeight : PendingApprovalCard::kHeight;
        if (m_mobileCardHeight != height)
            m_mobileList->setCardHeight(m_mobileCardHeight = height);
        m_mobileModel->setRows(m_filtered);
        m_mobileList->viewport()->update();
        m_viewButton->setIcon(AppIcons::icon(m_isListView ? QStringLiteral("grid_view") : QStringLiteral("view_list"),
                                             Qt::white, 22));
        m_viewButton->setToolTip(m_isListView ? QStringLiteral("Kart Görünümü") : QStringLiteral("Liste Görünümü"));
        issueShowFilterCount(m_filterBadge, AR::activeFilterCount(m_filters));
        m_dateChip->setVisible(m_filters.startDate || m_filters.endDate);
        m_dateChipText->setText(dateRangeText());
        m_list->setState(state);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        m_bodyStack->setCurrentWidget(m_errorView);
    } else if (m_isLoading) {
        m_bodyStack->setCurrentWidget(m_loadingView);
    } else {
        m_bodyStack->setCurrentWidget(m_list);
    }
    const bool grouped = m_isListView && m_groupByBuilding;
    state.mode = !m_isListView ? ListScreenView::Mode::grid : grouped ? ListScreenView::Mode::grouped
                                                                        : ListScreenView::Mode::table;
    const int shown = std::min(m_displayedCount, total);
    m_tableModel->setColumnVisibility(m_columnVisibility);
    if (state.mode == ListScreenView::Mode::table) {
        m_tableModel->setRows(m_filtered);
        m_tableModel->setShownLimit(m_displayedCount);
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
    } else if (state.mode == ListScreenView::Mode::grid) {
        m_gridModel->setRows(m_filtered.mid(0, shown), shown < total);
        m_gridView->viewport()->update();
        state.shown = shown;
    } else {
        QList<Issue> rows = m_filtered.mid(0, shown);
        QList<RowGroup<Issue>> groups = groupRows<Issue>(rows, [](const Issue& i) { return i.buildingName; });
        std::stable_sort(groups.begin(), groups.end(), [](const RowGroup<Issue>& a, const RowGroup<Issue>& b) {
            return QString::compare(a.key, b.key, Qt::CaseSensitive) < 0;
        });
        m_groupRows.clear();
        for (const RowGroup<Issue>& g : groups)
            m_groupRows.append(g.rows);
        m_grouped->setGroups<Issue>(
            groups, pendingTableColumns(),
            [](const RowGroup<Issue>& g) {
                return GroupedTableView::Header{QStringLiteral("business"), g.key, QString(),
                                                QStringLiteral("%1 arıza").arg(g.rows.size())};
            },
            m_columnVisibility);
        for (int g = 0; g < m_grouped->groupCount(); ++g)
            connect(m_grouped->table(g), &DataTableView::cellClicked, this, [this, g](int row, const QString&) {
                if (g < m_groupRows.size() && row < m_groupRows[g].size())
                    handleIssueApproval(m_groupRows[g][row]);
            });
        state.shown = shown;
    }
    fillDesktopFilters();
    m_list->setState(state);
}

// ------------------------------------------------------------------ dialogs

AppDialog* PendingApprovalScreen::showDateRangeDialog()
{
    QPointer<PendingApprovalScreen> self(this);
    return openIssueDateRangeDialog(this, {m_filters.startDate, m_filters.endDate}, [self](const WorkingDates& dates) {
        if (self)
            self->setDates(dates.first, dates.second);
    });
}

AppDialog* PendingApprovalScreen::showFilterDialog()
{
    struct Working {
        std::optional<QString> urgency;
        std::optional<QString> technician;
        std::optional<QString> category;
    };
    auto working = std::make_shared<Working>(Working{m_filters.urgency, m_filters.technicianId, m_filters.category});
    auto dates = std::make_shared<WorkingDates>(m_filters.startDate, m_filters.endDate);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("pendingFilterDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto heading = [column](const QString& text) {
        column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(text));
    };
    const auto dropdown = [&](const QString& name, const QString& hint, QList<std::pair<QVariant, QString>> items,
                              std::optional<QString> Working::*field) {
        auto* box = new QComboBox;
        box->setObjectName(name);
        box->setToolTip(hint);
        box->setPlaceholderText(hint);
        setComboChoices(box, items, (*working).*field ? QVariant(*((*working).*field)) : QVariant());
        connect(box, &QComboBox::activated, dialog, [working, box, field](int i) {
            const QVariant v = box->itemData(i);
            (*working).*field = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        });
        column->addWidget(box);
        return box;
    };
    heading(QStringLiteral("Aciliyet"));
    QComboBox* urgency = dropdown(QStringLiteral("urgency"), QStringLiteral("Aciliyet Seçin"),
                                  {{QVariant(), QStringLiteral("Tümü")},
                                   {QStringLiteral("urgent"), QStringLiteral("Acil")},
                                   {QStringLiteral("normal"), QStringLiteral("Normal")}},
                                  &Working::urgency);
    urgency->setItemIcon(1, AppIcons::icon(QStringLiteral("priority_high"), kPendingRed, 18));
    urgency->setItemIcon(2, AppIcons::icon(QStringLiteral("remove"), kPendingGrey, 18));
    const QList<std::pair<QString, QString>> technicians = IssueListRules::technicianChoices(m_pending, true);
    if (!technicians.isEmpty()) {
        heading(QStringLiteral("Teknisyen"));
        QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tümü")}};
        for (const auto& [id, name] : technicians)
            items.append({id, name});
        dropdown(QStringLiteral("technician"), QStringLiteral("Teknisyen Seçin"), items, &Working::technician);
    }
    const QStringList categories = IssueListRules::categoryChoices(m_pending);
    if (!categories.isEmpty()) {
        heading(QStringLiteral("Kategori"));
        QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tümü")}};
        for (const QString& c : categories)
            items.append({c, c});
        dropdown(QStringLiteral("category"), QStringLiteral("Kategori Seçin"), items, &Working::category);
    }
    heading(QStringLiteral("Tarih Aralığı"));
    addIssueDateSection(dialog, column, dates);
    dialog->setContent(verticalScrollArea(content, dialog));
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<PendingApprovalScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [self, dialog, working, dates] {
        dialog->accept();
        if (!self)
            return;
        self->m_filters.urgency = working->urgency;
        self->m_filters.technicianId = working->technician;
        self->m_filters.category = working->category;
        self->setDates(dates->first, dates->second);
    });
    dialog->openAndForget();
    return dialog;
}

QDialog* PendingApprovalScreen::showColumnVisibilityDialog()
{
    QList<TableColumn> specs;
    // the screen's columns in their order, then keys a saved map brought along
    QStringList keys = AR::columnKeys();
    for (auto it = m_columnVisibility.constBegin(); it != m_columnVisibility.constEnd(); ++it)
        if (!keys.contains(it.key()))
            keys.append(it.key());
    for (const QString& key : keys)
        specs.append({key, AR::columnDisplayName(key), 1});
    QPointer<PendingApprovalScreen> self(this);
    return ListScreenView::openColumnChooser(this, specs, m_columnVisibility, [self](const QVariantMap& visibility) {
        if (!self)
            return;
        for (auto it = visibility.constBegin(); it != visibility.constEnd(); ++it)
            self->m_columnVisibility.insert(it.key(), it.value().toBool());
        self->redraw();
        self->saveState();
    });
}
