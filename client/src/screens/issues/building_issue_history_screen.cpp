#include "screens/issues/building_issue_history_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/pull_to_refresh.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/elevator.h"
#include "providers/route_provider.h"
#include "screens/issues/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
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
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace IssueViews;
namespace BHR = IssueHistoryRules;

const QColor kBuildingHistoryGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kBuildingHistoryRed = QColor::fromRgba(0xFFD32F2F);
const QColor kBuildingHistoryOrange = QColor::fromRgba(0xFFF57C00);
const QColor kBuildingHistoryGreen = QColor::fromRgba(0xFF388E3C);

} // namespace

namespace {

// The card of the desktop grid and of the small-screen cards.
void paintBuildingHistoryCard(QPainter* p, const QRect& card, const Issue& i, const QString& elevatorName)
{
    const QRect inner = card.adjusted(14, 12, -14, -10);
    QPainterPath border;
    border.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->setPen(QPen(issueTint(AppColors::primary, 26), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(border);
    if (i.isUrgent)
        drawIssueSquare(p, QRect(inner.left(), inner.top(), 34, 34), QStringLiteral("warning"), kBuildingHistoryRed, 30, true);
    else
        drawIssueSquare(p, QRect(inner.left(), inner.top(), 34, 34), QStringLiteral("build_circle"), AppColors::primary, 30, true);
    drawIssuePill(p, QRect(inner.left(), inner.top() + 5, inner.width(), 24), QStringLiteral("Çözüldü"), kBuildingHistoryGreen,
                  true);
    int y = inner.top() + 42;
    drawIssueText(p, QRect(inner.left(), y, inner.width(), 36), i.title, AppColors::textPrimary, 14, 600, 2);
    y += 38;
    const auto line = [&](const QString& icon, const QString& text) {
        if (y > inner.bottom() - 14)
            return;
        drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 18), icon, kBuildingHistoryGrey, text, kBuildingHistoryGrey, 12);
        y += 19;
    };
    line(QStringLiteral("calendar_today"), IssueListRules::timeText(BHR::filterDate(i)));
    line(QStringLiteral("elevator"), QStringLiteral("Asansör: ") + elevatorName);
    if (i.technicianName && !i.technicianName->isEmpty())
        line(QStringLiteral("engineering"), QStringLiteral("Teknisyen: ") + *i.technicianName);
}

// The compact item of the small-screen list.
void paintBuildingHistoryItem(QPainter* p, const QRect& card, const Issue& i, const QString& elevatorName)
{
    const QColor tone = i.isUrgent ? kBuildingHistoryRed : kBuildingHistoryOrange;
    QPainterPath border;
    border.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->setPen(QPen(issueTint(tone, 77), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(border);
    const QRect inner = card.adjusted(12, 10, -12, -10);
    drawIssueSquare(p, QRect(inner.left(), inner.center().y() - 20, 40, 40),
                    i.isUrgent ? QStringLiteral("warning") : QStringLiteral("build"), tone, 30, false);
    const QDateTime when = BHR::filterDate(i);
    const int right = 118;
    const int left = inner.left() + 52;
    const int width = inner.width() - 52 - right - 8;
    drawIssueText(p, QRect(left, inner.top() + 4, width, 22), i.title, AppColors::textPrimary, 14, 600);
    drawIssueIconLine(p, QRect(left, inner.top() + 30, width, 18), QStringLiteral("elevator"), kBuildingHistoryGrey, elevatorName,
                      kBuildingHistoryGrey, 12);
    const QRect side(inner.right() - right, inner.top(), right, inner.height());
    QFont f = p->font();
    f.setPixelSize(12);
    p->setFont(f);
    p->setPen(AppColors::textPrimary);
    p->drawText(QRect(side.left(), side.top(), side.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                IssueListRules::timeText(when));
    p->setPen(kBuildingHistoryGrey);
    p->drawText(QRect(side.left(), side.top() + 18, side.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                when.toString(QStringLiteral("HH:mm")));
    const QRect chip(side.right() - 26, side.top() + 38, 26, 20);
    QPainterPath chipPath;
    chipPath.addRoundedRect(chip, 10, 10);
    p->fillPath(chipPath, issueTint(kBuildingHistoryGreen, 40));
    p->drawPixmap(chip.adjusted(6, 3, -6, -3), AppIcons::pixmap(QStringLiteral("check"), kBuildingHistoryGreen, 14));
}

} // namespace

BuildingIssueHistoryScreen::BuildingIssueHistoryScreen(QString buildingId, IIssueService& issues,
                                                       IElevatorService* elevators, const ScreenContext& context,
                                                       std::function<QWidget*(const QString&)> detailPage, QWidget* parent)
    : Screen(context, parent), m_buildingId(std::move(buildingId)), m_service(issues), m_elevators(elevators),
      m_detailPage(std::move(detailPage))
{
    setObjectName(QStringLiteral("buildingIssueHistoryScreen"));
    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Arıza ara (Başlık, Açıklama, Teknisyen)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.withRefresh = false;
    o.icon = QStringLiteral("build_circle");
    o.title = QStringLiteral("Yapı Arızaları");
    o.countText = [](int n) { return QStringLiteral("Toplam %1 arıza").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 arıza yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("check_circle"), QStringLiteral("Çözülmüş arıza bulunamadı"), QString()};
    o.mobileSearchHint = QStringLiteral("Arıza Ara...");
    o.mobileEmpty = QStringLiteral("Arıza kaydı bulunamadı");
    o.mobileEmptyFiltered = QStringLiteral("Arıza kaydı bulunamadı");
    m_list = new ListScreenView(std::move(o));
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::resetRequested, this, &BuildingIssueHistoryScreen::resetFilters);
    connect(m_list, &ListScreenView::modeRequested, this,
            [this](ListScreenView::Mode mode) { setListView(mode != ListScreenView::Mode::grid); });

    m_state.text(QStringLiteral("searchText"), m_filters.search);
    m_state.flag(QStringLiteral("showUrgentOnly"), m_filters.urgentOnly);
    const auto date = [this](const QString& key, std::optional<QDateTime>& field) {
        m_state.add({key, [&field] { return field ? QVariant(field->toString(Qt::ISODateWithMs)) : QVariant(); },
                     [&field](const QVariant& v) {
                         if (v.metaType().id() != QMetaType::QString)
                             return false;
                         // Text that does not parse gives no date.
                         const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
                         field = parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
                         return true;
                     }});
    };
    date(QStringLiteral("startDate"), m_filters.startDate);
    date(QStringLiteral("endDate"), m_filters.endDate);
    m_state.optionalText(QStringLiteral("selectedElevator"), m_filters.elevatorId);
    m_state.optionalText(QStringLiteral("selectedTechnician"), m_filters.technicianName);
    m_state.optionalText(QStringLiteral("categoryFilter"), m_filters.category);
    m_state.text(QStringLiteral("sortBy"), m_filters.sortBy);
    m_state.flag(QStringLiteral("sortAscending"), m_filters.ascending);
    m_state.flag(QStringLiteral("isListView"), m_isListView);
    m_state.integer(QStringLiteral("displayedIssueCount"), m_displayedCount);
    m_state.scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_state.add({QStringLiteral("buildingId"), [this] { return QVariant(m_buildingId); },
                 [](const QVariant&) { return true; }});
    restoreState();
    redraw();
    loadResolvedIssues();
}

void BuildingIssueHistoryScreen::restoreState()
{
    if (!isDesktop())
        return;
    const StateReader saved = restoredViewState();
    // Screens of the buildings route share one state map: only this building's is taken.
    if (saved.isEmpty() || saved.text(QStringLiteral("buildingId")).value_or(QString()) != m_buildingId)
        return;
    Logger::info(QStringLiteral("BuildingIssueHistoryScreen: State restored from navigation"));
    if (!m_state.restore(saved))
        Logger::error(QStringLiteral("BuildingIssueHistoryScreen: Error restoring state: wrong type"));
    m_list->setSearchText(m_filters.search);
}

void BuildingIssueHistoryScreen::onFirstFrame()
{
    m_state.applyScroll();
}

QVariantMap BuildingIssueHistoryScreen::viewState() const
{
    return isDesktop() ? m_state.save() : QVariantMap{};
}

// ------------------------------------------------------------------ loading

void BuildingIssueHistoryScreen::loadResolvedIssues()
{
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> BuildingIssueHistoryScreen::load()
{
    QPointer<BuildingIssueHistoryScreen> self(this);
    const LoadGate::Ticket ticket = m_gate.begin();
    m_isLoading = true;
    redraw();
    try {
        const QList<Issue> answer = co_await m_service.getIssuesByBuilding(m_buildingId);
        if (!self || hasLeft() || !m_gate.isCurrent(ticket))
            co_return;
        Logger::info(QStringLiteral("BuildingIssueHistoryScreen - Yapı arızaları yüklendi: %1 adet").arg(answer.size()));
        m_issues = BHR::buildingResolved(answer);
        Logger::info(QStringLiteral("BuildingIssueHistoryScreen - Çözülmüş arızalar: %1 adet").arg(m_issues.size()));
        m_error.reset();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Arıza geçmişi yüklenirken hata: ") + Logger::errorText(e));
        if (!self || hasLeft() || !m_gate.isCurrent(ticket))
            co_return;
        m_error = Logger::errorText(e);
        showError(QStringLiteral("Hata: ") + *m_error);
    }
    m_gate.end(ticket);
    m_isLoading = false;
    redraw();
    askNames(m_issues);
}

void BuildingIssueHistoryScreen::askNames(const QList<Issue>& issues)
{
    for (const Issue& issue : issues)
        if (!issue.elevatorId.isEmpty() && !m_elevatorNames.contains(issue.elevatorId) && !m_asking.contains(issue.elevatorId))
            QCoro::connect(lookUpElevator(issue.elevatorId), this, [] {});
}

QCoro::Task<void> BuildingIssueHistoryScreen::lookUpElevator(QString elevatorId)
{
    if (!m_elevators)
        co_return;
    QPointer<BuildingIssueHistoryScreen> self(this);
    m_asking.insert(elevatorId);
    ++m_lookups;
    try {
        const Elevator elevator = co_await m_elevators->getElevator(elevatorId);
        if (!self)
            co_return;
        m_elevatorNames.insert(elevatorId, elevator.name);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Asansör verisi alınamadı: ") + elevatorId, e);
        if (!self)
            co_return;
    }
    m_asking.remove(elevatorId);
    if (!hasLeft())
        redraw();
}

QString BuildingIssueHistoryScreen::elevatorName(const QString& elevatorId) const
{
    const QString name = m_elevatorNames.value(elevatorId);
    return name.isEmpty() ? QStringLiteral("Yükleniyor...") : name;
}

// ---------------------------------------------------------------- controls

QList<Issue> BuildingIssueHistoryScreen::filteredIssues() const
{
    return BHR::buildingFiltered(m_issues, m_filters);
}

void BuildingIssueHistoryScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    m_displayedCount = kPage;
    redraw();
}

void BuildingIssueHistoryScreen::chooseUrgentOnly(bool urgentOnly)
{
    m_filters.urgentOnly = urgentOnly;
    redraw();
}

void BuildingIssueHistoryScreen::chooseCategory(const std::optional<QString>& category)
{
    m_filters.category = category;
    redraw();
}

void BuildingIssueHistoryScreen::chooseSort(const QString& sortBy)
{
    m_filters.sortBy = sortBy;
    m_displayedCount = kPage;
    redraw();
}

void BuildingIssueHistoryScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    redraw();
}

void BuildingIssueHistoryScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    redraw();
}

void BuildingIssueHistoryScreen::resetFilters()
{
    // The sort, its direction and the view mode stay.
    m_filters.startDate.reset();
    m_filters.endDate.reset();
    m_filters.urgentOnly = false;
    m_filters.category = QStringLiteral("all");
    m_filters.elevatorId.reset();
    m_filters.technicianName.reset();
    m_filters.search.clear();
    m_displayedCount = kPage;
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    redraw();
}

void BuildingIssueHistoryScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
}

void BuildingIssueHistoryScreen::showMore()
{
    if (m_displayedCount >= filteredIssues().size())
        return;
    m_displayedCount += kPage;
    redraw();
}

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

QComboBox* BuildingIssueHistoryScreen::filterBox(const QString& name) const
{
    if (name == QLatin1String("urgency"))
        return m_urgencyBox;
    if (name == QLatin1String("category"))
        return m_categoryBox;
    if (name == QLatin1String("sort"))
        return m_sortBox;
    return nullptr;
}

QWidget* BuildingIssueHistoryScreen::shownBody() const
{
    return m_bodyStack ? m_bodyStack->currentWidget() : nullptr;
}

QWidget* BuildingIssueHistoryScreen::buildErrorView()
{
    // A failed first load is no empty history: its error and a retry.
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), kBuildingHistoryRed, 56));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_errorText = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QString());
    m_errorText->setObjectName(QStringLiteral("buildingHistoryErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    column->addWidget(m_errorText);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Yeniden Dene"));
    retry->setObjectName(QStringLiteral("buildingHistoryRetry"));
    connect(retry, &QPushButton::clicked, this, &BuildingIssueHistoryScreen::loadResolvedIssues);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

void BuildingIssueHistoryScreen::buildDesktop()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    layout->addWidget(host);
    m_loadingView = issueLoadingView(QString());
    m_errorView = buildErrorView();
    m_bodyStack->addWidget(m_loadingView);
    m_bodyStack->addWidget(m_errorView);
    m_bodyStack->addWidget(m_list);

    m_dateButton = new FilterBoxButton;
    m_dateButton->setObjectName(QStringLiteral("dateRange"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { showDateRangeDialog(); });
    m_urgencyBox = new QComboBox;
    m_urgencyBox->setObjectName(QStringLiteral("urgency"));
    connect(m_urgencyBox, &QComboBox::activated, this,
            [this](int i) { chooseUrgentOnly(m_urgencyBox->itemData(i).toString() == QLatin1String("urgent")); });
    m_categoryBox = new QComboBox;
    m_categoryBox->setObjectName(QStringLiteral("category"));
    connect(m_categoryBox, &QComboBox::activated, this,
            [this](int i) { chooseCategory(m_categoryBox->itemData(i).toString()); });
    m_sortBox = new QComboBox;
    m_sortBox->setObjectName(QStringLiteral("sort"));
    connect(m_sortBox, &QComboBox::activated, this, [this](int i) { chooseSort(m_sortBox->itemData(i).toString()); });
    m_directionButton = issueToolButton(QStringLiteral("sortDirection"), QString());
    connect(m_directionButton, &QToolButton::clicked, this, &BuildingIssueHistoryScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(6);
    sortLine->addWidget(m_sortBox, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), m_dateButton},
                        {QStringLiteral("priority_high"), QStringLiteral("Aciliyet"), m_urgencyBox},
                        {QStringLiteral("category"), QStringLiteral("Kategori"), m_categoryBox},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    using C = RowTableModel<Issue>::Column;
    const QList<C> columns{
        {{"elevator", QStringLiteral("Asansör"), 12}, [this](const Issue& i) { return TableCell::plain(elevatorName(i.elevatorId)); }},
        {{"issue", QStringLiteral("Arıza"), 18}, [](const Issue& i) { return TableCell::plain(i.title); }},
        {{"date", QStringLiteral("Tarih & Saat"), 12},
         [](const Issue& i) { return TableCell::plain(IssueListRules::timeText(BHR::filterDate(i)), QColor(), true); }},
        {{"status", QStringLiteral("Durum"), 6},
         [](const Issue&) { return TableCell::plain(QStringLiteral("Çözüldü"), kBuildingHistoryGreen, true); }},
        {{"technician", QStringLiteral("Teknisyen"), 12},
         [](const Issue& i) {
             return TableCell::plain(i.technicianName && !i.technicianName->isEmpty() ? *i.technicianName
                                                                                      : QStringLiteral("Bilinmeyen"));
         }},
        {{"urgency", QStringLiteral("Aciliyet"), 6},
         [](const Issue& i) {
             return i.isUrgent ? TableCell::plain(QStringLiteral("Acil"), kBuildingHistoryRed, true)
                               : TableCell::plain(QStringLiteral("Normal"), kBuildingHistoryOrange, true);
         }},
    };
    m_tableModel = new RowTableModel<Issue>(columns, this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("buildingHistoryTable"));
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) { openIssue(m_tableModel->row(row)); });
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int, int) {
        if (m_list->state().mode != ListScreenView::Mode::table)
            return;
        m_displayedCount = std::max(m_displayedCount, m_tableModel->shownLimit());
        ListScreenView::State state = m_list->state();
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
        m_list->setState(state);
    });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_gridView = new CardGridView({.cardHeight = 185, .columns = 4, .wideColumns = 4}, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("buildingHistoryGrid"));
    m_gridView->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Issue* issue = m_gridModel->rowAt(row))
            paintBuildingHistoryCard(p, card, *issue, elevatorName(issue->elevatorId));
    });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Issue* issue = m_gridModel->rowAt(row))
            openIssue(*issue);
    });
    m_list->setGrid(m_gridView);
}

void BuildingIssueHistoryScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Yapı Arıza Geçmişi"),
                                     .onRefresh = [this] { loadResolvedIssues(); },
                                     .backgroundColor = AppColors::primary});
    appBar->setObjectName(QStringLiteral("buildingHistoryAppBar"));
    m_viewButton = issueToolButton(QStringLiteral("viewMode"), QString());
    connect(m_viewButton, &QToolButton::clicked, this, [this] { setListView(!m_isListView); });
    m_filterButton = issueToolButton(QStringLiteral("filterButton"), QStringLiteral("Filtreleme Seçenekleri"));
    m_filterButton->setIcon(AppIcons::icon(QStringLiteral("filter_list"), Qt::white, 22));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    m_filterBadge = new QLabel(m_filterButton);
    m_filterBadge->setObjectName(QStringLiteral("filterBadge"));
    m_filterBadge->setAlignment(Qt::AlignCenter);
    m_filterBadge->setGeometry(20, 0, 16, 16);
    m_filterBadge->setStyleSheet(QStringLiteral("QLabel { background: #E53935; color: white; border-radius: 8px; "
                                                "font-size: 10px; font-weight: bold; }"));
    m_filterBadge->hide();
    m_list->addMobileSearchTool(m_viewButton);
    m_list->addMobileSearchTool(m_filterButton);
    m_dateLine = AppTypography::bodySmall().withColor(AppColors::white).label(QString());
    m_dateLine->setObjectName(QStringLiteral("dateLine"));
    m_dateLine->hide();
    m_list->addMobileHeaderRow(m_dateLine);
    m_list->setMobileLoadingView(issueLoadingView(QString()));

    m_mobileModel = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_mobileList = new CardGridView({.cardHeight = 150, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("buildingHistoryCards"));
    m_mobileList->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        const Issue* issue = m_mobileModel->rowAt(row);
        if (!issue)
            return;
        if (m_isListView)
            paintBuildingHistoryItem(p, card, *issue, elevatorName(issue->elevatorId));
        else
            paintBuildingHistoryCard(p, card, *issue, elevatorName(issue->elevatorId));
    });
    connect(m_mobileList, &CardGridView::cardClicked, this, [this](int row) {
        if (const Issue* issue = m_mobileModel->rowAt(row))
            openIssue(*issue);
    });
    m_list->setMobileList(m_mobileList);
    // the shown list can be pulled; the load's own loading view follows
    new PullToRefresh(m_mobileList, {[this] { loadResolvedIssues(); }, [this] { return m_isLoading; }, QColor()});

    m_errorView = buildErrorView();
    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    m_bodyStack->addWidget(m_list);
    m_bodyStack->addWidget(m_errorView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, host));
}

void BuildingIssueHistoryScreen::fillDesktopFilters()
{
    const QString range = !m_filters.startDate && !m_filters.endDate
                              ? QStringLiteral("Tarih seçin")
                              : (m_filters.startDate ? IssueListRules::dayText(*m_filters.startDate) : QStringLiteral("Başlangıç")) +
                                    QStringLiteral(" - ") +
                                    (m_filters.endDate ? IssueListRules::dayText(*m_filters.endDate) : QStringLiteral("Bitiş"));
    m_dateButton->setText(range + QStringLiteral("  ▾"));
    setComboChoices(m_urgencyBox, {{QVariant(), QStringLiteral("Tümü")}, {QStringLiteral("urgent"), QStringLiteral("Sadece Acil")}},
                    m_filters.urgentOnly ? QVariant(QStringLiteral("urgent")) : QVariant());
    setComboChoices(m_categoryBox, {{QStringLiteral("all"), QStringLiteral("Tümü")}}, QStringLiteral("all"));
    setComboChoices(m_sortBox,
                    {{QStringLiteral("date"), QStringLiteral("Tarihe Göre")},
                     {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre")},
                     {QStringLiteral("elevator"), QStringLiteral("Asansöre Göre")},
                     {QStringLiteral("urgency"), QStringLiteral("Aciliyete Göre")}},
                    m_filters.sortBy);
    if (m_sortBox->findData(m_filters.sortBy) < 0)
        m_sortBox->setCurrentIndex(-1);
    m_directionButton->setIcon(AppIcons::icon(m_filters.ascending ? QStringLiteral("arrow_upward")
                                                                  : QStringLiteral("arrow_downward"),
                                              AppColors::primary, 20));
}

void BuildingIssueHistoryScreen::redraw()
{
    const QList<Issue> filtered = filteredIssues();
    const int total = static_cast<int>(filtered.size());
    ListScreenView::State state;
    state.total = total;
    const bool failed = m_error && m_issues.isEmpty() && !m_isLoading;
    if (m_errorText)
        m_errorText->setText(QStringLiteral("Hata: ") + m_error.value_or(QString()));
    if (!isDesktop()) {
        m_bodyStack->setCurrentWidget(failed ? m_errorView : static_cast<QWidget*>(m_list));
        state.loading = m_isLoading;
        state.shown = total;
        m_mobileModel->setRows(filtered);
        m_mobileList->viewport()->update();
        m_viewButton->setIcon(AppIcons::icon(m_isListView ? QStringLiteral("grid_view") : QStringLiteral("view_list"),
                                             Qt::white, 22));
        m_viewButton->setToolTip(m_isListView ? QStringLiteral("Kart Görünümü") : QStringLiteral("Liste Görünümü"));
        const int active = BHR::buildingFilterCount(m_filters);
        m_filterBadge->setText(QString::number(active));
        m_filterBadge->setVisible(active > 0);
        m_dateLine->setVisible(m_filters.startDate && m_filters.endDate);
        if (m_filters.startDate && m_filters.endDate)
            m_dateLine->setText(IssueListRules::dayText(*m_filters.startDate) + QStringLiteral(" - ") +
                                IssueListRules::dayText(*m_filters.endDate));
        m_list->setState(state);
        return;
    }
    m_bodyStack->setCurrentWidget(m_isLoading ? m_loadingView : failed ? m_errorView : static_cast<QWidget*>(m_list));
    state.mode = m_isListView ? ListScreenView::Mode::table : ListScreenView::Mode::grid;
    if (m_isListView) {
        m_tableModel->setRows(filtered);
        m_tableModel->setShownLimit(m_displayedCount);
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
    } else {
        m_gridModel->setRows(filtered);
        m_gridView->viewport()->update();
        state.shown = total;
    }
    fillDesktopFilters();
    m_list->setState(state);
}

// ------------------------------------------------------------------ dialogs

AppDialog* BuildingIssueHistoryScreen::showDateRangeDialog()
{
    auto dates = std::make_shared<WorkingDates>(m_filters.startDate, m_filters.endDate);
    auto* dialog = new AppDialog({.title = QStringLiteral("Tarih Aralığı"), .width = 360}, this);
    dialog->setObjectName(QStringLiteral("dateRangeDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QPushButton* startRow = issueDateRow(QStringLiteral("Başlangıç Tarihi"));
    startRow->setObjectName(QStringLiteral("startDateRow"));
    QPushButton* endRow = issueDateRow(QStringLiteral("Bitiş Tarihi"));
    endRow->setObjectName(QStringLiteral("endDateRow"));
    column->addWidget(startRow);
    column->addWidget(endRow);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<BuildingIssueHistoryScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [self, dialog, dates] {
        dialog->accept();
        if (self)
            self->setDates(dates->first, dates->second);
    });
    const auto show = [startRow, endRow, dates] {
        issueShowDate(startRow, dates->first);
        issueShowDate(endRow, dates->second);
    };
    issueBindDateRows(dialog, startRow, endRow, dates, show);
    show();
    dialog->openAndForget();
    return dialog;
}

AppDialog* BuildingIssueHistoryScreen::showFilterDialog()
{
    // Every change applies at once; closing undoes nothing.
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("buildingHistoryFilterDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Aciliyet Durumu")));
    auto* urgent = new QCheckBox(QStringLiteral("Sadece Acil Olanlar"));
    urgent->setObjectName(QStringLiteral("urgentOnly"));
    urgent->setChecked(m_filters.urgentOnly);
    QPointer<BuildingIssueHistoryScreen> self(this);
    connect(urgent, &QCheckBox::toggled, dialog, [self](bool on) {
        if (self)
            self->chooseUrgentOnly(on);
    });
    column->addWidget(urgent);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(line);
    column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Tarih Aralığı")));
    QPushButton* startRow = issueDateRow(QStringLiteral("Başlangıç Tarihi"));
    startRow->setObjectName(QStringLiteral("startDateRow"));
    QPushButton* endRow = issueDateRow(QStringLiteral("Bitiş Tarihi"));
    endRow->setObjectName(QStringLiteral("endDateRow"));
    column->addWidget(startRow);
    column->addWidget(endRow);
    auto dates = std::make_shared<WorkingDates>(m_filters.startDate, m_filters.endDate);
    const auto show = [self, startRow, endRow, dates] {
        issueShowDate(startRow, dates->first);
        issueShowDate(endRow, dates->second);
        if (self)
            self->setDates(dates->first, dates->second);
    };
    issueBindDateRows(dialog, startRow, endRow, dates, show);
    issueShowDate(startRow, dates->first);
    issueShowDate(endRow, dates->second);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Temizle"), AppDialog::ActionStyle::text, [self, dialog] {
        if (self) {
            self->m_filters.urgentOnly = false;
            self->setDates(std::nullopt, std::nullopt);
        }
        dialog->accept();
    });
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    dialog->openAndForget();
    return dialog;
}
