#include "screens/issues/issue_history_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/issues/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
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

// The one cache slot of every history screen.
struct IssueHistoryCache {
    std::optional<QList<Issue>> issues;
    std::optional<QDateTime> time;
    ResolvedIssueFilter loadedWith;
};
IssueHistoryCache& issueHistoryCache()
{
    static IssueHistoryCache cache;
    return cache;
}

QString historyTechnicianText(const Issue& i)
{
    return i.technicianName && !i.technicianName->isEmpty() ? *i.technicianName : QStringLiteral("Bilinmeyen");
}

QList<RowTableModel<Issue>::Column> issueHistoryColumns()
{
    using C = RowTableModel<Issue>::Column;
    TableColumn photos{"photos", QString(), 0, 60};
    photos.alignment = Qt::AlignCenter;
    TableColumn cost{"cost", HR::columnDisplayName("cost"), 6};
    cost.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {{"building", HR::columnDisplayName("building"), 12}, [](const Issue& i) { return TableCell::plain(i.buildingName); }},
        {{"elevator", HR::columnDisplayName("elevator"), 10},
         [](const Issue& i) { return TableCell::plain(i.elevatorId.isEmpty() ? QStringLiteral("-") : i.elevatorId); }},
        {{"issue", HR::columnDisplayName("issue"), 14}, [](const Issue& i) { return TableCell::plain(i.title); }},
        {{"date", HR::columnDisplayName("date"), 12}, [](const Issue& i) { return TableCell::plain(HR::dateCell(i), QColor(), true); }},
        {{"status", HR::columnDisplayName("status"), 6},
         [](const Issue&) { return TableCell::plain(QStringLiteral("Çözüldü"), kHistoryGreen, true); }},
        {{"technician", HR::columnDisplayName("technician"), 10},
         [](const Issue& i) { return TableCell::plain(historyTechnicianText(i)); }},
        {{"duration", HR::columnDisplayName("duration"), 6},
         [](const Issue& i) { return TableCell::plain(IssueListRules::shortDuration(i)); }},
        {{"urgency", HR::columnDisplayName("urgency"), 6},
         [](const Issue& i) {
             return i.isUrgent ? TableCell::plain(QStringLiteral("Acil"), kHistoryRed, true)
                               : TableCell::plain(QStringLiteral("Normal"), kHistoryGrey);
         }},
        {{"category", HR::columnDisplayName("category"), 8},
         [](const Issue& i) { return TableCell::plain(i.category ? *i.category : QStringLiteral("-")); }},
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
}

// The card of the desktop grid.
void paintHistoryDesktopCard(QPainter* p, const QRect& card, const Issue& i)
{
    const QRect inner = card.adjusted(16, 14, -16, -12);
    p->save();
    p->setClipRect(card);
    drawIssueSquare(p, QRect(inner.left(), inner.top(), 34, 34), QStringLiteral("warning"), AppColors::primary, 30, true);
    drawIssuePill(p, QRect(inner.left(), inner.top() + 5, inner.width(), 24), QStringLiteral("Çözüldü"), kHistoryGreen, true);
    int y = inner.top() + 42;
    drawIssueText(p, QRect(inner.left(), y, inner.width(), 22), IssueListRules::cardBuildingName(i), AppColors::textPrimary,
                  15, 700);
    y += 24;
    const auto line = [&](const QString& icon, const QString& text, const QColor& color = AppColors::textSecondary) {
        if (y > inner.bottom() - 16)
            return;
        drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 18), icon, kHistoryGrey, text, color, 12);
        y += 19;
    };
    if (!i.elevatorId.isEmpty())
        line(QStringLiteral("elevator"), QStringLiteral("Asansör: ") + i.elevatorId);
    line(QStringLiteral("warning"), QStringLiteral("Arıza: ") + (i.title.isEmpty() ? i.description : i.title));
    if (i.technicianId && i.technicianName && !i.technicianId->isEmpty() && !i.technicianName->isEmpty())
        line(QStringLiteral("engineering"), QStringLiteral("Teknisyen: ") + *i.technicianName);
    line(QStringLiteral("category"), QStringLiteral("Tür: ") + IssueListRules::typeText(i.title));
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
    p->fillPath(path, issueTint(AppColors::primary, 26));
    p->setFont(f);
    p->setPen(AppColors::primary);
    p->drawText(badge, Qt::AlignCenter, QString::number(number));
    const int pill = drawIssuePill(p, QRect(inner.left(), inner.top(), inner.width(), 24), QStringLiteral("Çözüldü"),
                                   kHistoryGreen, true);
    const int textWidth = inner.width() - 44 - pill;
    drawIssueText(p, QRect(inner.left() + 36, inner.top(), textWidth, 22), i.buildingName, AppColors::textPrimary, 14, 600);
    int y = inner.top() + 24;
    if (!i.elevatorId.isEmpty()) {
        drawIssueText(p, QRect(inner.left() + 36, y, textWidth, 18), QStringLiteral("Asansör: ") + i.elevatorId, kHistoryGrey, 12);
        y += 20;
    } else {
        y += 4;
    }
    const auto line = [&](const QString& icon, const QString& text) {
        drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 20), icon, kHistoryGrey, text, AppColors::textSecondary, 13);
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
        drawIssueText(p, QRect(x + 18, whenY, 60, 20), QStringLiteral("Acil"), kHistoryRed, 13, 600);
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
    p->setPen(QPen(issueTint(kHistoryGreen, 110), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(border);
    const QRect inner = card.adjusted(14, 12, -14, -10);
    const QRect square(inner.left(), inner.top(), 44, 44);
    drawIssueSquare(p, square, QStringLiteral("check_circle"), kHistoryGreen, 30, false);
    if (i.isUrgent) {
        p->setPen(Qt::NoPen);
        p->setBrush(kHistoryRed);
        p->drawEllipse(QRect(square.right() - 8, square.top() - 2, 10, 10));
    }
    const int left = inner.left() + 56;
    const int width = inner.right() - left;
    int y = inner.top();
    drawIssueText(p, QRect(left, y, width, 36), i.title, AppColors::textPrimary, 14, 600, 2);
    y += 38;
    const auto line = [&](const QString& icon, const QString& text) {
        drawIssueIconLine(p, QRect(left, y, width, 18), icon, kHistoryGrey, text, AppColors::textSecondary, 12);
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
        drawIssueText(p, QRect(inner.left(), y, inner.width(), 18), text, color, 12);
        y += 19;
    };
    if (!i.description.isEmpty())
        below(QStringLiteral("Açıklama: ") + i.description, AppColors::textSecondary);
    if (i.resolution && !i.resolution->isEmpty())
        below(QStringLiteral("Çözüm: ") + *i.resolution, kHistoryDarkGreen);
    if (i.images && !i.images->isEmpty() && y <= inner.bottom() - 14) {
        drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("photo_camera"), kHistoryGrey,
                          QString::number(i.images->size()) + QStringLiteral(" fotoğraf"), AppColors::textSecondary, 12);
        y += 19;
    }
    const double total = i.totalCost();
    if (total > 0 && y <= inner.bottom() - 14)
        drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("payments"), kHistoryGrey,
                          QStringLiteral("Maliyet: ") + HR::costText(total), AppColors::textSecondary, 12);
}

} // namespace

// ---------------------------------------------------------------- creation

IssueHistoryScreen::IssueHistoryScreen(IIssueService& issues, const ScreenContext& context,
                                       std::function<QWidget*(const QString&)> detailPage, QWidget* parent)
    : Screen(context, parent), m_issues(issues), m_detailPage(std::move(detailPage))
{
    setObjectName(QStringLiteral("issueHistoryScreen"));
    for (const QString& key : HR::columnKeys())
        m_columnVisibility.insert(key, true);

    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Arıza ara (Başlık, Açıklama, Bina Adı, Çözüm, Teknisyen)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.refreshInPanel = true;
    o.icon = QStringLiteral("history");
    o.title = QStringLiteral("Arıza Geçmişi");
    o.accent = AppColors::success; // resolved issues read green
    o.countText = [](int n) { return QStringLiteral("%1 Çözülmüş Arıza").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 arıza yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("history"), QStringLiteral("Geçmiş Arıza Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun çözülmüş arıza bulunamadı.")};
    o.mobileSearchHint = QStringLiteral("Arıza Ara...");
    m_list = new ListScreenView(std::move(o));
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::resetRequested, this, &IssueHistoryScreen::resetFilters);
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { loadResolvedIssues(true); });
    connect(m_list, &ListScreenView::modeRequested, this,
            [this](ListScreenView::Mode mode) { setListView(mode != ListScreenView::Mode::grid); });
    connect(m_list, &ListScreenView::nearEnd, this, [this] {
        if (isDesktop() && !m_isListView)
            showMore();
    });

    bindViewState();
    if (isDesktop()) {
        m_restoring = true;
        const StateReader saved = restoredViewState();
        if (!saved.isEmpty()) {
            if (!m_state.restore(saved))
                Logger::error(QStringLiteral("IssueHistoryScreen: Error restoring state"), QStringLiteral("wrong type"));
            else
                Logger::info(QStringLiteral("IssueHistoryScreen: State restored from navigation"));
        }
        m_list->setSearchText(m_filters.search);
        m_restoring = false;
    }
    // Take over the cache, whatever its age.
    const IssueHistoryCache& cache = issueHistoryCache();
    if (cache.issues) {
        m_resolvedIssues = *cache.issues;
        m_loadedWith = cache.loadedWith;
        m_isLoading = false;
        m_hasCachedData = true;
    }
    redraw();
    loadResolvedIssues(false, m_hasCachedData);
}

IssueHistoryScreen::~IssueHistoryScreen() = default;

void IssueHistoryScreen::dropCache()
{
    issueHistoryCache() = IssueHistoryCache{};
}

bool IssueHistoryScreen::hasCache()
{
    return issueHistoryCache().issues.has_value();
}

void IssueHistoryScreen::setCacheTime(const QDateTime& time)
{
    issueHistoryCache().time = time;
}

void IssueHistoryScreen::onFirstFrame()
{
    m_state.applyScroll();
}

// ------------------------------------------------------------------ loading

void IssueHistoryScreen::loadResolvedIssues(bool forceRefresh, bool silent)
{
    QCoro::connect(load(forceRefresh, silent), this, [] {});
}

QCoro::Task<void> IssueHistoryScreen::load(bool forceRefresh, bool silent)
{
    const IssueHistoryCache& cache = issueHistoryCache();
    const bool fresh = cache.time && cache.time->secsTo(QDateTime::currentDateTime()) < kCacheSeconds;
    const bool filled = cache.issues && !cache.issues->isEmpty();
    const ResolvedIssueFilter wanted = HR::serverFilter(m_filters);
    if (filled && m_resolvedIssues.isEmpty()) {
        m_resolvedIssues = *cache.issues;
        m_loadedWith = cache.loadedWith;
        m_isLoading = false;
        redraw();
    }
    // A fresh list serves only filters it can answer.
    if (fresh && !m_resolvedIssues.isEmpty() && !forceRefresh && m_loadedWith && HR::covers(*m_loadedWith, wanted)) {
        m_error.reset();
        redraw();
        co_return;
    }
    if (!silent && !filled) {
        m_isLoading = true;
        m_error.reset();
    }
    m_isRefreshing = true;
    redraw();
    QPointer<IssueHistoryScreen> self(this);
    const LoadGate::Ticket ticket = m_gate.begin();
    ++m_backendLoads;
    try {
        QList<Issue> answer = HR::newestFirst(co_await m_issues.getResolvedIssuesFiltered(wanted));
        if (!self || hasLeft())
            co_return;
        if (m_gate.isCurrent(ticket)) {
            // Only the newest load speaks for the filters on screen.
            m_resolvedIssues = answer;
            m_loadedWith = wanted;
            m_error.reset();
            if (!silent)
                m_isLoading = false;
            IssueHistoryCache& c = issueHistoryCache();
            c.issues = m_resolvedIssues;
            c.time = QDateTime::currentDateTime();
            c.loadedWith = wanted;
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueHistoryScreen - Error loading resolved issues: ") + Logger::errorText(e));
        if (!self || hasLeft())
            co_return;
        if (m_gate.isCurrent(ticket)) {
            m_error = Logger::errorText(e);
            m_isLoading = false;
        }
    }
    if (m_gate.isCurrent(ticket)) {
        m_gate.end(ticket);
        m_isRefreshing = false;
        m_isLoading = false;
    }
    redraw();
}

QCoro::Task<void> IssueHistoryScreen::refreshData()
{
    loadResolvedIssues();
    // The refresh mark stays for 500 ms even when the cache answers at once.
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));
}

void IssueHistoryScreen::reloadWhenNeeded()
{
    // The loaded list was asked for with narrower filters: it lacks rows the
    // new filters let through.
    if (m_loadedWith && !HR::covers(*m_loadedWith, HR::serverFilter(m_filters)))
        loadResolvedIssues(true, true);
}

// -------------------------------------------------------------- saved state

void IssueHistoryScreen::bindViewState()
{
    m_state.text(QStringLiteral("searchText"), m_filters.search);
    m_state.flag(QStringLiteral("showUrgentOnly"), m_filters.urgentOnly);
    const auto date = [this](const QString& key, std::optional<QDateTime>& field) {
        m_state.add({key, [&field] { return field ? QVariant(field->toString(Qt::ISODateWithMs)) : QVariant(); },
                     [&field](const QVariant& v) {
                         if (v.metaType().id() != QMetaType::QString)
                             return false;
                         const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
                         if (!parsed.isValid())
                             return false;
                         field = parsed;
                         return true;
                     }});
    };
    date(QStringLiteral("startDate"), m_filters.startDate);
    date(QStringLiteral("endDate"), m_filters.endDate);
    m_state.optionalText(QStringLiteral("selectedElevator"), m_filters.elevatorId);
    m_state.optionalText(QStringLiteral("selectedTechnician"), m_filters.technicianId);
    m_state.optionalText(QStringLiteral("categoryFilter"), m_filters.category);
    m_state.text(QStringLiteral("sortBy"), m_filters.sortBy);
    m_state.flag(QStringLiteral("sortAscending"), m_filters.ascending);
    m_state.flag(QStringLiteral("isListView"), m_isListView);
    m_state.flag(QStringLiteral("groupByBuilding"), m_groupByBuilding);
    m_state.add({QStringLiteral("columnVisibility"), [this] { return QVariant(m_columnVisibility); },
                 [this](const QVariant& v) {
                     if (v.metaType().id() != QMetaType::QVariantMap)
                         return false;
                     const QVariantMap saved = v.toMap();
                     for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
                         if (!m_columnVisibility.contains(it.key()))
                             continue;
                         if (it.value().metaType().id() != QMetaType::Bool)
                             return false;
                         m_columnVisibility.insert(it.key(), it.value().toBool());
                     }
                     return true;
                 }});
    m_state.integer(QStringLiteral("displayedIssueCount"), m_displayedCount);
    m_state.scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
}

QVariantMap IssueHistoryScreen::viewState() const
{
    return isDesktop() ? m_state.save() : QVariantMap{};
}

void IssueHistoryScreen::saveState()
{
    if (!isDesktop() || m_restoring || !routes() || hasLeft())
        return;
    try {
        viewStateChanged();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueHistoryScreen: Error saving state"), e);
    }
}

// ---------------------------------------------------------------- controls

QList<Issue> IssueHistoryScreen::filteredIssues() const
{
    return HR::filtered(m_resolvedIssues, m_filters);
}

void IssueHistoryScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void IssueHistoryScreen::chooseTechnician(const std::optional<QString>& technicianId)
{
    m_filters.technicianId = technicianId;
    redraw();
    reloadWhenNeeded();
}

void IssueHistoryScreen::chooseUrgentOnly(bool urgentOnly)
{
    m_filters.urgentOnly = urgentOnly;
    redraw();
    reloadWhenNeeded();
}

void IssueHistoryScreen::chooseCategory(const std::optional<QString>& category)
{
    m_filters.category = category;
    redraw();
    reloadWhenNeeded();
}

void IssueHistoryScreen::chooseSort(const QString& sortBy)
{
    m_filters.sortBy = sortBy;
    m_displayedCount = kPage;
    redraw();
}

void IssueHistoryScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    redraw();
}

void IssueHistoryScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    redraw();
    reloadWhenNeeded();
}

void IssueHistoryScreen::resetFilters()
{
    m_filters = HR::Filters{};
    m_groupByBuilding = false;
    m_displayedCount = kPage;
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    redraw();
    saveState();
    reloadWhenNeeded();
}

void IssueHistoryScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
}

void IssueHistoryScreen::toggleGroupByBuilding()
{
    m_groupByBuilding = !m_groupByBuilding;
    m_displayedCount = kPage;
    redraw();
}

void IssueHistoryScreen::setColumnVisible(const QString& key, bool visible)
{
    if (!m_columnVisibility.contains(key))
        return;
    m_columnVisibility.insert(key, visible);
    redraw();
}

void IssueHistoryScreen::showMore()
{
    if (m_displayedCount >= filteredIssues().size())
        return;
    m_displayedCount += kPage;
    redraw();
}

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

QComboBox* IssueHistoryScreen::filterBox(const QString& name) const
{
    if (name == QLatin1String("technician"))
        return m_technicianBox;
    if (name == QLatin1String("urgency"))
        return m_urgencyBox;
    if (name == QLatin1String("category"))
        return m_categoryBox;
    if (name == QLatin1String("sort"))
        return m_sortBox;
    return nullptr;
}

QWidget* IssueHistoryScreen::shownBody() const
{
    return m_bodyStack ? m_bodyStack->currentWidget() : nullptr;
}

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    layout->addWidget(host);
    m_loadingView = issueLoadingView(QString());
    m_errorView = buildErrorView(true);
    m_bodyStack->addWidget(m_loadingView);
    m_bodyStack->addWidget(m_errorView);
    m_bodyStack->addWidget(m_list);

    const auto box = [](const QString& name) {
        auto* b = new QComboBox;
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    m_dateButton = new FilterBoxButton;
    m_dateButton->setObjectName(QStringLiteral("dateRange"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { showDateRangeDialog(); });
    m_technicianBox = box(QStringLiteral("technician"));
    connect(m_technicianBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_technicianBox->itemData(i);
        chooseTechnician(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    m_urgencyBox = box(QStringLiteral("urgency"));
    connect(m_urgencyBox, &QComboBox::activated, this,
            [this](int i) { chooseUrgentOnly(m_urgencyBox->itemData(i).toString() == QLatin1String("urgent")); });
    m_categoryBox = box(QStringLiteral("category"));
    connect(m_categoryBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_categoryBox->itemData(i);
        chooseCategory(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    m_sortBox = box(QStringLiteral("sort"));
    connect(m_sortBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_sortBox->itemData(i);
        if (v.isValid())
            chooseSort(v.toString());
    });
    m_directionButton = issueToolButton(QStringLiteral("sortDirection"), QString());
    connect(m_directionButton, &QToolButton::clicked, this, &IssueHistoryScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(6);
    sortLine->addWidget(m_sortBox, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), m_dateButton},
                        {QStringLiteral("engineering"), QStringLiteral("Teknisyen"), m_technicianBox},
                        {QStringLiteral("priority_high"), QStringLiteral("Aciliyet"), m_urgencyBox},
                        {QStringLiteral("category"), QStringLiteral("Kategori"), m_categoryBox},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    m_groupButton = issueToolButton(QStringLiteral("groupByBuilding"), QStringLiteral("Yapıya Göre Grupla"));
    connect(m_groupButton, &QToolButton::clicked, this, &IssueHistoryScreen::toggleGroupByBuilding);
    m_columnsButton = issueToolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    m_columnsButton->setIcon(AppIcons::icon(QStringLiteral("view_column"), AppColors::primary, 22));
    connect(m_columnsButton, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(m_groupButton);
    m_list->addPanelTool(m_columnsButton);

    m_tableModel = new RowTableModel<Issue>(issueHistoryColumns(), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("historyTable"));
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) { openIssue(m_tableModel->row(row)); });
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int, int) { syncShownCount(); });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_gridView = new CardGridView({.cardHeight = 248, .columns = 4, .wideColumns = 4}, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("historyGrid"));
    m_gridView->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Issue* issue = m_gridModel->rowAt(row))
            paintHistoryDesktopCard(p, card, *issue);
    });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Issue* issue = m_gridModel->rowAt(row))
            openIssue(*issue);
    });
    m_list->setGrid(m_gridView);

    m_grouped = new GroupedTableView;
    m_grouped->setObjectName(QStringLiteral("historyGroups"));
    connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
        if (group < m_groupRows.size() && row < m_groupRows[group].size())
            openIssue(m_groupRows[group][row]);
    });
    m_list->setGrouped(m_grouped);
}

void IssueHistoryScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Arıza Geçmişi"),
                                     .onRefresh = [this] { QCoro::connect(refreshData(), this, [] {}); }});
    appBar->setObjectName(QStringLiteral("issueHistoryAppBar"));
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

    m_dateChip = new QFrame;
    m_dateChip->setObjectName(QStringLiteral("dateChip"));
    m_dateChip->setStyleSheet(QStringLiteral("#dateChip { background: rgba(255,255,255,0.2); border-radius: 14px; }"));
    auto* chipRow = new QHBoxLayout(m_dateChip);
    chipRow->setContentsMargins(10, 2, 4, 2);
    chipRow->setSpacing(6);
    auto* chipIcon = new QLabel;
    chipIcon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), Qt::white, 16));
    chipRow->addWidget(chipIcon);
    m_dateChipText = AppTypography::bodySmall().withColor(AppColors::white).label(QString());
    m_dateChipText->setObjectName(QStringLiteral("dateChipText"));
    chipRow->addWidget(m_dateChipText);
    auto* chipClose = issueToolButton(QStringLiteral("dateChipClose"), QString());
    chipClose->setFixedSize(24, 24);
    chipClose->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 16));
    // Clears the dates only; the list loaded under them stays until the next load.
    connect(chipClose, &QToolButton::clicked, this, [this] {
        m_filters.startDate.reset();
        m_filters.endDate.reset();
        redraw();
        reloadWhenNeeded();
    });
    chipRow->addWidget(chipClose);
    chipRow->addStretch(1);
    m_dateChip->hide();
    m_list->addMobileHeaderRow(m_dateChip);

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

    m_mobileModel = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_mobileList = new CardGridView({.cardHeight = 178, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("historyCards"));
    m_mobileList->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        const Issue* issue = m_mobileModel->rowAt(row);
        if (!issue)
            return;
        if (m_isListView)
            paintHistoryListItem(p, card, *issue, row + 1);
        else
            paintHistoryCard(p, card, *issue);
    });
    connect(m_mobileList, &CardGridView::cardClicked, this, [this](int row) {
        if (const Issue* issue = m_mobileModel->rowAt(row))
            openIssue(*issue);
    });
    m_list->setMobileList(m_mobileList);
    // Only the shown list can be pulled: a load (the cache may answer it)
    // and the pause after it.
    PullToRefresh::Options pull;
    pull.start = [this] { QCoro::connect(refreshData(), this, [] {}); };
    pull.busy = [this] { return m_isLoading || m_isRefreshing; };
    pull.holdMs = 500;
    new PullToRefresh(m_mobileList, pull);

    m_errorView = buildErrorView(false);
    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    m_bodyStack->addWidget(m_list);
    m_bodyStack->addWidget(m_errorView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, host));
}

QString IssueHistoryScreen::dateRangeText() const
{
    if (!m_filters.startDate && !m_filters.endDate)
        return QStringLiteral("Tarih seçin");
    return (m_filters.startDate ? IssueListRules::dayText(*m_filters.startDate) : QStringLiteral("Başlangıç")) +
           QStringLiteral(" - ") +
           (m_filters.endDate ? IssueListRules::dayText(*m_filters.endDate) : QStringLiteral("Bitiş"));
}

void IssueHistoryScreen::fillDesktopFilters()
{
    m_dateButton->setText(dateRangeText() + QStringLiteral("  ▾"));
    QList<std::pair<QVariant, QString>> technicians{{QVariant(), QStringLiteral("Tümü")}};
    for (const auto& [id, name] : IssueListRules::technicianChoices(m_resolvedIssues, true))
        technicians.append({id, name});
    setComboChoices(m_technicianBox, technicians, m_filters.technicianId ? QVariant(*m_filters.technicianId) : QVariant());
    if (m_filters.technicianId && m_technicianBox->findData(*m_filters.technicianId) < 0)
        m_technicianBox->setCurrentIndex(-1);
    setComboChoices(m_urgencyBox, {{QVariant(), QStringLiteral("Tümü")}, {QStringLiteral("urgent"), QStringLiteral("Sadece Acil")}},
                    m_filters.urgentOnly ? QVariant(QStringLiteral("urgent")) : QVariant());
    QList<std::pair<QVariant, QString>> categories{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& c : IssueListRules::categoryChoices(m_resolvedIssues))
        categories.append({c, c});
    setComboChoices(m_categoryBox, categories, m_filters.category ? QVariant(*m_filters.category) : QVariant());
    if (m_filters.category && m_categoryBox->findData(*m_filters.category) < 0)
        m_categoryBox->setCurrentIndex(-1);
    setComboChoices(m_sortBox,
                    {{QStringLiteral("date"), QStringLiteral("Tarihe Göre")},
                     {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre")},
                     {QStringLiteral("building"), QStringLiteral("Yapıya Göre")}},
                    m_filters.sortBy);
    if (m_sortBox->findData(m_filters.sortBy) < 0)
        m_sortBox->setCurrentIndex(-1);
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

void IssueHistoryScreen::syncShownCount()
{
    if (!m_tableModel || m_list->state().mode != ListScreenView::Mode::table)
        return;
    m_displayedCount = std::max(m_displayedCount, m_tableModel->shownLimit());
    ListScreenView::State state = m_list->state();
    state.shown = m_tableModel->shownCount();
    state.hasMore = m_tableModel->hasMore();
    m_list->setState(state);
}

void IssueHistoryScreen::redraw()
{
    const QList<Issue> filtered = filteredIssues();
    const int total = static_cast<int>(filtered.size());
    ListScreenView::State state;
    state.total = total;
    state.refreshing = m_isRefreshing;
    if (!isDesktop()) {
        m_bodyStack->setCurrentWidget(m_error ? m_errorView : static_cast<QWidget*>(m_list));
        m_errorText->setText(QStringLiteral("Hata: ") + m_error.value_or(QString()));
        state.loading = m_isLoading;
        state.shown = total;
        m_mobileModel->setRows(filtered);
        m_mobileList->viewport()->update();
        m_viewButton->setIcon(AppIcons::icon(m_isListView ? QStringLiteral("grid_view") : QStringLiteral("view_list"),
                                             Qt::white, 22));
        m_viewButton->setToolTip(m_isListView ? QStringLiteral("Kart Görünümü") : QStringLiteral("Liste Görünümü"));
        const int active = activeFilterCount();
        m_filterBadge->setText(QString::number(active));
        m_filterBadge->setVisible(active > 0);
        m_mobileEmptyHint->setVisible(!m_filters.search.isEmpty() || active > 0);
        m_dateChip->setVisible(m_filters.startDate || m_filters.endDate);
        m_dateChipText->setText(dateRangeText());
        m_list->setState(state);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        m_bodyStack->setCurrentWidget(m_errorView);
    } else if (m_isLoading && m_resolvedIssues.isEmpty()) {
        m_bodyStack->setCurrentWidget(m_loadingView);
    } else {
        m_bodyStack->setCurrentWidget(m_list);
    }
    const bool grouped = m_isListView && m_groupByBuilding;
    state.mode = !m_isListView ? ListScreenView::Mode::grid : grouped ? ListScreenView::Mode::grouped
                                                                        : ListScreenView::Mode::table;
    m_tableModel->setColumnVisibility(m_columnVisibility);
    const int shown = std::min(m_displayedCount, total);
    if (state.mode == ListScreenView::Mode::table) {
        m_tableModel->setRows(filtered);
        m_tableModel->setShownLimit(m_displayedCount);
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
    } else if (state.mode == ListScreenView::Mode::grid) {
        m_gridModel->setRows(filtered.mid(0, shown), shown < total);
        m_gridView->viewport()->update();
        state.shown = shown;
        state.hasMore = false; // the grid's own loading tile marks more
    } else {
        // Groups in plain code-unit order of the stored name.
        QList<RowGroup<Issue>> groups =
            groupRows<Issue>(filtered.mid(0, shown), [](const Issue& i) { return i.buildingName; });
        std::stable_sort(groups.begin(), groups.end(),
                         [](const RowGroup<Issue>& a, const RowGroup<Issue>& b) { return a.key < b.key; });
        m_groupRows.clear();
        for (const RowGroup<Issue>& g : groups)
            m_groupRows.append(g.rows);
        m_grouped->setGroups<Issue>(
            groups, issueHistoryColumns(),
            [](const RowGroup<Issue>& g) {
                return GroupedTableView::Header{QStringLiteral("business"), g.key, QString(),
                                                QStringLiteral("%1 arıza").arg(g.rows.size())};
            },
            m_columnVisibility);
        state.shown = shown;
    }
    fillDesktopFilters();
    m_list->setState(state);
}

// ------------------------------------------------------------------ dialogs

AppDialog* IssueHistoryScreen::showDateRangeDialog()
{
    auto dates = std::make_shared<WorkingDates>(m_filters.startDate, m_filters.endDate);
    auto* dialog = new AppDialog({.title = QStringLiteral("Tarih Aralığı Seçin"), .width = 360}, this);
    dialog->setObjectName(QStringLiteral("dateRangeDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QPushButton* startRow = issueDateRow(QStringLiteral("Başlangıç Tarihi"));
    startRow->setObjectName(QStringLiteral("startDateRow"));
    QPushButton* endRow = issueDateRow(QStringLiteral("Bitiş Tarihi"));
    endRow->setObjectName(QStringLiteral("endDateRow"));
    column->addWidget(startRow);
    column->addWidget(endRow);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPushButton* clear = dialog->addAction(QStringLiteral("Temizle"), AppDialog::ActionStyle::text, {});
    QPointer<IssueHistoryScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [self, dialog, dates] {
        dialog->accept();
        if (self)
            self->setDates(dates->first, dates->second);
    });
    const auto show = [startRow, endRow, clear, dates] {
        issueShowDate(startRow, dates->first);
        issueShowDate(endRow, dates->second);
        clear->setVisible(dates->first || dates->second);
    };
    connect(clear, &QPushButton::clicked, dialog, [dates, show] {
        *dates = {};
        show();
    });
    issueBindDateRows(dialog, startRow, endRow, dates, show);
    show();
    dialog->openAndForget();
    return dialog;
}

AppDialog* IssueHistoryScreen::showFilterDialog()
{
    struct Working {
        bool urgent = false;
        std::optional<QString> technician;
    };
    auto working = std::make_shared<Working>(Working{m_filters.urgentOnly, m_filters.technicianId});
    auto dates = std::make_shared<WorkingDates>(m_filters.startDate, m_filters.endDate);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("historyFilterDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* urgent = new QCheckBox(QStringLiteral("Sadece Acil Arızalar"));
    urgent->setObjectName(QStringLiteral("urgentOnly"));
    urgent->setChecked(working->urgent);
    connect(urgent, &QCheckBox::toggled, dialog, [working](bool on) { working->urgent = on; });
    column->addWidget(urgent);
    const auto divider = [column] {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(line);
    };
    const QList<std::pair<QString, QString>> technicians = IssueListRules::technicianChoices(m_resolvedIssues, false);
    if (!technicians.isEmpty()) {
        divider();
        column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
            QStringLiteral("Teknisyen")));
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("technician"));
        box->setToolTip(QStringLiteral("Teknisyen Seçin"));
        QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tümü")}};
        for (const auto& [id, name] : technicians)
            items.append({id, name});
        setComboChoices(box, items, working->technician ? QVariant(*working->technician) : QVariant());
        connect(box, &QComboBox::activated, dialog, [working, box](int i) {
            const QVariant v = box->itemData(i);
            working->technician = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        });
        column->addWidget(box);
    }
    divider();
    column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Tarih Aralığı")));
    QPushButton* startRow = issueDateRow(QStringLiteral("Başlangıç Tarihi"));
    startRow->setObjectName(QStringLiteral("startDateRow"));
    QPushButton* endRow = issueDateRow(QStringLiteral("Bitiş Tarihi"));
    endRow->setObjectName(QStringLiteral("endDateRow"));
    column->addWidget(startRow);
    column->addWidget(endRow);
    auto* clearDates = new QPushButton(AppIcons::icon(QStringLiteral("clear"), AppColors::primary, 18),
                                       QStringLiteral("Tarih Filtresini Temizle"));
    clearDates->setObjectName(QStringLiteral("clearDates"));
    clearDates->setProperty("variant", QStringLiteral("text"));
    column->addWidget(clearDates, 0, Qt::AlignLeft);
    const auto show = [startRow, endRow, clearDates, dates] {
        issueShowDate(startRow, dates->first);
        issueShowDate(endRow, dates->second);
        clearDates->setVisible(dates->first || dates->second);
    };
    connect(clearDates, &QPushButton::clicked, dialog, [dates, show] {
        *dates = {};
        show();
    });
    issueBindDateRows(dialog, startRow, endRow, dates, show);
    show();
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<IssueHistoryScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [self, dialog, working, dates] {
        dialog->accept();
        if (!self)
            return;
        self->m_filters.urgentOnly = working->urgent;
        self->m_filters.technicianId = working->technician;
        self->setDates(dates->first, dates->second);
    });
    dialog->openAndForget();
    return dialog;
}

QDialog* IssueHistoryScreen::showColumnVisibilityDialog()
{
    // Every column but the cost, which stays shown.
    QList<TableColumn> specs;
    for (const QString& key : HR::columnKeys())
        if (key != QLatin1String("cost"))
            specs.append({key, HR::columnDisplayName(key), 1});
    QPointer<IssueHistoryScreen> self(this);
    auto* dialog = new ColumnChooserDialog(
        QStringLiteral("Sütun Görünürlüğü"), specs, m_columnVisibility,
        [self](const QVariantMap& visibility) {
            if (!self)
                return;
            for (auto it = visibility.constBegin(); it != visibility.constEnd(); ++it)
                if (it.key() != QLatin1String("cost"))
                    self->m_columnVisibility.insert(it.key(), it.value().toBool());
            self->redraw();
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
