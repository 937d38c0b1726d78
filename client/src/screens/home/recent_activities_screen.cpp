#include "screens/home/recent_activities_screen.h"

#include "components/filter_widgets.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "components/snack_bar.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/home/activity_cards.h"
#include "screens/home/activity_filter_dialog.h"
#include "screens/home/notification_detail_dialog.h"
#include "services/manager_notification_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kFeedLoadFailure = QStringLiteral("Bildirimler yüklenirken bir hata oluştu.");
constexpr int kFeedFailureSnackMs = 3000;

// Fills a box without reporting the change.
void feedSetChoices(QComboBox* box, const QList<std::pair<QVariant, QString>>& items, const QVariant& current)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const auto& [value, label] : items)
        box->addItem(label, value);
    int index = 0;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i) == current) {
            index = i;
            break;
        }
    box->setCurrentIndex(index);
}

std::optional<QString> feedChoiceOf(const QComboBox* box, int index)
{
    const QVariant value = box->itemData(index);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QVariant feedValueOf(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

QToolButton* feedSwitchHalf(const QString& icon, const QString& tip)
{
    auto* button = new QToolButton;
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 36);
    button->setProperty("switchIcon", icon);
    return button;
}

} // namespace

RecentActivitiesScreen::RecentActivitiesScreen(ManagerNotificationService& feed, const ScreenContext& context,
                                               QWidget* parent)
    : RecentActivitiesScreen(feed, context, Options{}, parent)
{
}

RecentActivitiesScreen::RecentActivitiesScreen(ManagerNotificationService& feed, const ScreenContext& context,
                                               Options options, QWidget* parent)
    : Screen(context, parent), m_feed(feed), m_options(std::move(options))
{
    setObjectName(QStringLiteral("recentActivitiesScreen"));
    if (!m_options.clock)
        m_options.clock = systemClock();
    m_searchDebounce = new QTimer(this);
    m_searchDebounce->setSingleShot(true);
    m_searchDebounce->setInterval(m_options.searchDebounce);
    connect(m_searchDebounce, &QTimer::timeout, this, [this] {
        m_currentFilter.searchTerm =
            m_pendingSearch.isEmpty() ? std::nullopt : std::optional<QString>(m_pendingSearch);
        redraw();
        startLoad();
    });

    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();

    m_feed.clearCache();
    restoreStateFromNavigation();
    startLoad();

    // The scroll trigger follows whichever list is shown.
    for (QScrollBar* bar : {m_tableScroll ? m_tableScroll->verticalScrollBar() : nullptr,
                            m_gridView ? m_gridView->verticalScrollBar() : nullptr,
                            m_cardList ? m_cardList->verticalScrollBar() : nullptr}) {
        if (!bar)
            continue;
        connect(bar, &QScrollBar::valueChanged, this, &RecentActivitiesScreen::scrollListener);
        connect(bar, &QScrollBar::rangeChanged, this, &RecentActivitiesScreen::scrollListener);
    }
    if (m_searchField) {
        connect(m_searchField, &QLineEdit::textChanged, this, [this] { saveStateToNavigation(); });
        connect(m_searchField, &QLineEdit::cursorPositionChanged, this, [this] { saveStateToNavigation(); });
    }
    redraw();
}

RecentActivitiesScreen::~RecentActivitiesScreen() = default;

// ---------------------------------------------------------------- loading

void RecentActivitiesScreen::startLoad() { QCoro::connect(loadActivities(), this, [] {}); }

bool RecentActivitiesScreen::keepsRow(const ManagerActivityItem& item) const
{
    // Block entries stay out of the feed, except when they are what the
    // entity filter asks for.
    return item.entityType != QLatin1String("block") || m_currentFilter.entityType == QStringLiteral("block");
}

QCoro::Task<void> RecentActivitiesScreen::loadActivities()
{
    if (m_isLoading) {
        // The rows of the running load belong to the previous filter: load
        // once more when it ends, so the rows follow the controls.
        m_reloadPending = true;
        co_return;
    }
    QPointer<RecentActivitiesScreen> self(this);
    m_reloadPending = false;
    m_isLoading = true;
    m_offset = 0;
    m_activities.clear();
    redraw();
    std::exception_ptr failure;
    try {
        const ActivityFilter filter = m_currentFilter;
        const QList<ManagerActivityItem> rows = co_await m_feed.getFilteredActivities(kPageSize, 0, filter);
        if (!self)
            co_return;
        QList<ManagerActivityItem> kept;
        for (const ManagerActivityItem& row : rows)
            if (keepsRow(row))
                kept.append(row);
        m_activities = kept;
        m_isLoading = false;
        m_hasMore = rows.size() == kPageSize;
        m_offset = static_cast<int>(rows.size());
        applySorting();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        Logger::error(QStringLiteral("Aktiviteler yüklenirken hata oluştu"), failure);
        m_isLoading = false;
        m_hasMore = false;
        redraw();
        showLoadFailure(QStringLiteral("Yeniden Dene"));
    }
    if (m_reloadPending)
        startLoad();
}

QCoro::Task<void> RecentActivitiesScreen::loadMoreActivities()
{
    if (m_isLoading || !m_hasMore)
        co_return;
    QPointer<RecentActivitiesScreen> self(this);
    m_isLoading = true;
    redraw();
    std::exception_ptr failure;
    try {
        const ActivityFilter filter = m_currentFilter;
        const QList<ManagerActivityItem> rows = co_await m_feed.getFilteredActivities(kPageSize, m_offset, filter);
        if (!self)
            co_return;
        if (rows.isEmpty()) {
            m_hasMore = false;
        } else {
            for (const ManagerActivityItem& row : rows)
                if (keepsRow(row))
                    m_activities.append(row);
            m_offset += static_cast<int>(rows.size());
            m_hasMore = rows.size() == kPageSize;
        }
        m_isLoading = false;
        applySorting();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        Logger::error(QStringLiteral("Daha fazla aktivite yüklenirken hata oluştu"), failure);
        m_isLoading = false;
        m_hasMore = false;
        redraw();
        showLoadFailure(QStringLiteral("Yenile"));
    }
    if (m_reloadPending)
        startLoad();
}

void RecentActivitiesScreen::showLoadFailure(const QString& action)
{
    QPointer<RecentActivitiesScreen> self(this);
    SnackBar::show(this, kFeedLoadFailure, SnackKind::error, kFeedFailureSnackMs,
                   SnackAction{action, [self] {
                                   if (self)
                                       self->startLoad();
                               }});
}

QCoro::Task<void> RecentActivitiesScreen::onRefresh() { co_await loadActivities(); }

QCoro::Task<void> RecentActivitiesScreen::applyFilter(ActivityFilter filter)
{
    m_currentFilter = filter;
    redraw();
    saveStateToNavigation();
    co_await loadActivities();
}

QCoro::Task<void> RecentActivitiesScreen::resetFilters()
{
    m_searchDebounce->stop();
    m_currentFilter = ActivityFilter();
    if (m_searchField) {
        m_updatingControls = true;
        m_searchField->clear();
        m_updatingControls = false;
    }
    if (m_searchBar)
        m_searchBar->setText(QString());
    m_sortBy = ActivitySort::date;
    m_sortAscending = false;
    redraw();
    co_await loadActivities();
}

void RecentActivitiesScreen::scrollListener()
{
    QScrollBar* bar = scrollBar();
    if (!bar || sender() != bar)
        return;
    if (bar->value() == bar->maximum() && !m_isLoading && m_hasMore)
        QCoro::connect(loadMoreActivities(), this, [] {});
}

// ------------------------------------------------------------ sort, search

void RecentActivitiesScreen::applySorting()
{
    const ActivitySort key = m_sortBy;
    const auto less = [key](const ManagerActivityItem& a, const ManagerActivityItem& b) {
        switch (key) {
        case ActivitySort::date:
            return a.createdAt < b.createdAt;
        case ActivitySort::title:
            return a.title < b.title;
        case ActivitySort::notificationType:
            return a.notificationType < b.notificationType;
        case ActivitySort::entityType:
            return a.entityType < b.entityType;
        }
        return false;
    };
    if (m_sortAscending)
        std::stable_sort(m_activities.begin(), m_activities.end(), less);
    else
        std::stable_sort(m_activities.begin(), m_activities.end(),
                         [&less](const ManagerActivityItem& a, const ManagerActivityItem& b) { return less(b, a); });
    redraw();
}

QString RecentActivitiesScreen::searchText() const
{
    if (m_searchField)
        return m_searchField->text();
    return m_searchBar ? m_searchBar->text() : QString();
}

void RecentActivitiesScreen::setSearchText(const QString& text)
{
    if (m_updatingControls)
        return;
    if (m_searchField && m_searchField->text() != text) {
        m_updatingControls = true;
        m_searchField->setText(text);
        m_updatingControls = false;
    }
    m_pendingSearch = text;
    startSearchTimer();
}

void RecentActivitiesScreen::startSearchTimer()
{
    m_searchDebounce->stop();
    m_searchDebounce->start();
}

void RecentActivitiesScreen::clearSearch()
{
    m_searchDebounce->stop();
    if (m_searchField) {
        m_updatingControls = true;
        m_searchField->clear();
        m_updatingControls = false;
    }
    m_currentFilter.searchTerm = std::nullopt;
    redraw();
    startLoad();
}

// -------------------------------------------------------- filter controls

void RecentActivitiesScreen::chooseCategory(const std::optional<QString>& category)
{
    m_selectedCategory = category;
    if (category) {
        const ActivityLabels::Category* chosen = ActivityLabels::category(*category);
        if (m_currentFilter.notificationType && (!chosen || !chosen->contains(*m_currentFilter.notificationType)))
            m_currentFilter.notificationType = std::nullopt;
    } else {
        m_currentFilter.notificationType = std::nullopt;
    }
    redraw();
    saveStateToNavigation();
    startLoad();
}

void RecentActivitiesScreen::chooseNotificationType(const std::optional<QString>& type)
{
    m_currentFilter = m_currentFilter.copyWith({.notificationType = type, .clearNotificationType = !type});
    redraw();
    saveStateToNavigation();
    startLoad();
}

void RecentActivitiesScreen::chooseEntityType(const std::optional<QString>& entityType)
{
    m_currentFilter = m_currentFilter.copyWith({.entityType = entityType, .clearEntityType = !entityType});
    redraw();
    saveStateToNavigation();
    startLoad();
}

void RecentActivitiesScreen::chooseSort(ActivitySort sort)
{
    m_sortBy = sort;
    applySorting();
}

void RecentActivitiesScreen::toggleSortDirection()
{
    m_sortAscending = !m_sortAscending;
    applySorting();
}

void RecentActivitiesScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
}

void RecentActivitiesScreen::showFilterDialog()
{
    QPointer<RecentActivitiesScreen> self(this);
    auto* dialog = new ActivityFilterDialog(
        m_currentFilter,
        [self](const ActivityFilter& filter) {
            if (self)
                QCoro::connect(self->applyFilter(filter), self.data(), [] {});
        },
        [self] {
            if (self)
                QCoro::connect(self->resetFilters(), self.data(), [] {});
        },
        m_options.clock, this);
    dialog->openAndForget();
}

void RecentActivitiesScreen::openNotificationDetail(int index)
{
    if (index < 0 || index >= m_activities.size())
        return;
    saveStateToNavigation();
    auto* dialog = new NotificationDetailDialog(m_activities[index].id, routes(), this);
    QPointer<RecentActivitiesScreen> self(this);
    connect(dialog, &QDialog::finished, this, [self] {
        if (self)
            self->saveStateToNavigation();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void RecentActivitiesScreen::openGridActivity(int index)
{
    if (index < 0 || index >= m_activities.size() || !routes())
        return;
    routes()->navigateToNotificationDetail(m_activities[index].id);
}

// ------------------------------------------------------------ saved state

QVariantMap RecentActivitiesScreen::viewState() const
{
    QScrollBar* bar = scrollBar();
    return {
        {QStringLiteral("search_text"), m_searchField ? m_searchField->text() : QString()},
        {QStringLiteral("scroll_position"), bar ? double(bar->value()) : 0.0},
        {QStringLiteral("notification_type"), feedValueOf(m_currentFilter.notificationType)},
        {QStringLiteral("entity_type"), feedValueOf(m_currentFilter.entityType)},
        {QStringLiteral("offset"), m_offset},
    };
}

void RecentActivitiesScreen::saveStateToNavigation(std::optional<ManagerRoute> forceRoute)
{
    if (!isDesktop() || !routes() || hasLeft() || m_restoring)
        return;
    routes()->updateStateForRoute(forceRoute.value_or(routes()->currentRoute()), viewState());
}

void RecentActivitiesScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    const std::optional<QVariantMap> saved = routes()->getStateForRoute(ManagerRoute::recentActivities);
    if (!saved)
        return;
    const StateReader state(*saved);
    const std::optional<QString> search = state.text(QStringLiteral("search_text"));
    m_restoredScroll = state.real(QStringLiteral("scroll_position"));
    std::optional<QString> type = state.text(QStringLiteral("notification_type"));
    const std::optional<QString> entity = state.text(QStringLiteral("entity_type"));
    if (type && ActivityLabels::typesWithoutCategory().contains(*type)) {
        type.reset();
        m_selectedCategory.reset();
    }
    if (search && m_searchField) {
        m_updatingControls = true;
        m_restoring = true;
        m_searchField->setText(*search);
        m_restoring = false;
        m_updatingControls = false;
    }
    if (type || entity || (search && !search->isEmpty())) {
        ActivityFilter filter;
        filter.notificationType = type;
        filter.entityType = entity;
        if (search && !search->isEmpty())
            filter.searchTerm = search;
        m_currentFilter = filter;
        if (type)
            m_selectedCategory = ActivityLabels::categoryOf(*type);
    }
}

void RecentActivitiesScreen::onFirstFrame()
{
    if (!m_restoredScroll)
        return;
    if (QScrollBar* bar = scrollBar())
        bar->setValue(std::clamp(static_cast<int>(*m_restoredScroll), bar->minimum(), bar->maximum()));
}

// ------------------------------------------------------------------ views

QScrollBar* RecentActivitiesScreen::scrollBar() const
{
    if (isDesktop()) {
        if (!m_panelStack || m_panelStack->currentWidget() == m_emptyState)
            return nullptr;
        return m_isListView ? m_tableScroll->verticalScrollBar() : m_gridView->verticalScrollBar();
    }
    return m_cardList ? m_cardList->verticalScrollBar() : nullptr;
}

QWidget* RecentActivitiesScreen::shownActivitiesView() const
{
    if (m_panelStack)
        return m_panelStack->currentWidget();
    return m_listStack ? m_listStack->currentWidget() : nullptr;
}

void RecentActivitiesScreen::buildDesktop()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    setStyleSheet(QStringLiteral("#recentActivitiesScreen { background: %1; }").arg(AppColors::css(AppColors::background)));
    column->addWidget(buildDesktopFiltersCard());
    column->addWidget(buildDesktopActivitiesPanel(), 1);
}

QWidget* RecentActivitiesScreen::filterBox(const QString& icon, const QString& label, QWidget* control)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new IconView(icon, AppColors::primary, 16));
    heading->addWidget(AppTypography::labelMedium().withWeight(600).withColor(AppColors::textPrimary).label(label));
    heading->addStretch(1);
    column->addLayout(heading);
    column->addWidget(control);
    return box;
}

QWidget* RecentActivitiesScreen::buildDesktopFiltersCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("feedFiltersCard"));
    card->setStyleSheet(QStringLiteral("#feedFiltersCard { background: white; border-radius: %1px; }")
                            .arg(AppSpacing::borderRadiusM));
    AppTheme::applyShadow(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(14);

    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(new IconView(QStringLiteral("filter_list"), AppColors::primary, 22));
    title->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary)
                         .label(QStringLiteral("Filtreler ve Arama")));
    title->addStretch(1);

    auto* viewSwitch = new QFrame;
    viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    viewSwitch->setStyleSheet(QStringLiteral("#viewSwitch { border: 1px solid %1; border-radius: 8px; }")
                                  .arg(AppColors::css(AppColors::border)));
    auto* halves = new QHBoxLayout(viewSwitch);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    m_gridButton = feedSwitchHalf(QStringLiteral("grid_view"), QStringLiteral("Kart Görünümü"));
    m_gridButton->setObjectName(QStringLiteral("gridViewButton"));
    m_listButton = feedSwitchHalf(QStringLiteral("view_list"), QStringLiteral("Liste Görünümü"));
    m_listButton->setObjectName(QStringLiteral("listViewButton"));
    connect(m_gridButton, &QToolButton::clicked, this, [this] { setListView(false); });
    connect(m_listButton, &QToolButton::clicked, this, [this] { setListView(true); });
    halves->addWidget(m_gridButton);
    halves->addWidget(m_listButton);
    title->addWidget(viewSwitch);

    auto* refresh = new IconButton(QStringLiteral("refresh"), AppColors::primary, QStringLiteral("Yenile"));
    refresh->setObjectName(QStringLiteral("refreshFeed"));
    connect(refresh, &IconButton::clicked, this, [this] { QCoro::connect(onRefresh(), this, [] {}); });
    title->addWidget(refresh);

    auto* reset = new QPushButton(QStringLiteral("Filtreleri Temizle"));
    reset->setObjectName(QStringLiteral("resetFilters"));
    reset->setProperty("variant", QStringLiteral("outlined"));
    reset->setIcon(AppIcons::icon(QStringLiteral("clear_all"), AppColors::primary, 18));
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QPushButton::clicked, this, [this] { QCoro::connect(resetFilters(), this, [] {}); });
    title->addWidget(reset);
    column->addLayout(title);

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("feedSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Bildirim ara (Başlık, Mesaj)..."));
    m_searchField->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 20),
                             QLineEdit::LeadingPosition);
    m_clearSearch = m_searchField->addAction(AppIcons::icon(QStringLiteral("clear"), AppColors::textSecondary, 18),
                                             QLineEdit::TrailingPosition);
    m_clearSearch->setToolTip(QStringLiteral("Temizle"));
    m_clearSearch->setVisible(false);
    connect(m_clearSearch, &QAction::triggered, this, &RecentActivitiesScreen::clearSearch);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        setSearchText(text);
    });
    column->addWidget(m_searchField);

    m_categoryBox = new QComboBox;
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    connect(m_categoryBox, &QComboBox::activated, this,
            [this](int index) { chooseCategory(feedChoiceOf(m_categoryBox, index)); });
    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("typeBox"));
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        if (m_selectedCategory)
            chooseNotificationType(feedChoiceOf(m_typeBox, index));
    });
    m_entityBox = new QComboBox;
    m_entityBox->setObjectName(QStringLiteral("entityBox"));
    connect(m_entityBox, &QComboBox::activated, this,
            [this](int index) { chooseEntityType(feedChoiceOf(m_entityBox, index)); });
    m_sortBox = new QComboBox;
    m_sortBox->setObjectName(QStringLiteral("sortBox"));
    for (const ActivitySort sort : ActivitySorts::all())
        m_sortBox->addItem(ActivitySorts::label(sort), int(sort));
    connect(m_sortBox, &QComboBox::activated, this,
            [this](int index) { chooseSort(static_cast<ActivitySort>(m_sortBox->itemData(index).toInt())); });
    m_directionButton = new QToolButton;
    m_directionButton->setObjectName(QStringLiteral("sortDirection"));
    m_directionButton->setCursor(Qt::PointingHandCursor);
    m_directionButton->setIconSize(QSize(20, 20));
    m_directionButton->setFixedSize(40, 40);
    connect(m_directionButton, &QToolButton::clicked, this, &RecentActivitiesScreen::toggleSortDirection);

    auto* categoryAndType = new QWidget;
    auto* pair = new QHBoxLayout(categoryAndType);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(12);
    pair->addWidget(filterBox(QStringLiteral("category"), QStringLiteral("İşlem Kategorisi"), m_categoryBox), 1);
    pair->addWidget(filterBox(QStringLiteral("label"), QStringLiteral("İşlem Tipi"), m_typeBox), 1);
    QWidget* entity = filterBox(QStringLiteral("business"), QStringLiteral("Varlık Tipi"), m_entityBox);
    auto* sortRow = new QWidget;
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(8);
    sortLine->addWidget(m_sortBox, 1);
    sortLine->addWidget(m_directionButton);
    QWidget* sort = filterBox(QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow);

    m_filterControls = new QWidget;
    m_filterControls->setObjectName(QStringLiteral("feedFilterControls"));
    auto* grid = new QGridLayout(m_filterControls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    column->addWidget(m_filterControls);
    // Over 1000 wide one row of three parts, else two rows.
    const auto place = [grid, categoryAndType, entity, sort](bool wide) {
        for (QWidget* w : {categoryAndType, entity, sort})
            grid->removeWidget(w);
        for (int c = 0; c < 3; ++c)
            grid->setColumnStretch(c, 0);
        if (wide) {
            grid->addWidget(categoryAndType, 0, 0);
            grid->addWidget(entity, 0, 1);
            grid->addWidget(sort, 0, 2);
            for (int c = 0; c < 3; ++c)
                grid->setColumnStretch(c, 1);
        } else {
            grid->addWidget(categoryAndType, 0, 0);
            grid->addWidget(entity, 0, 1);
            grid->addWidget(sort, 1, 0);
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 1);
        }
        grid->setProperty("wide", wide);
    };
    place(true);
    struct Relayout : QObject {
        std::function<void(bool)> place;
        QWidget* card = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize) {
                const bool wide = card->width() > 1000;
                if (card->property("feedWide").toBool() != wide) {
                    card->setProperty("feedWide", wide);
                    place(wide);
                }
            }
            return false;
        }
    };
    auto* relayout = new Relayout;
    relayout->setParent(card);
    relayout->place = place;
    relayout->card = card;
    card->setProperty("feedWide", true);
    card->installEventFilter(relayout);
    return card;
}

QWidget* RecentActivitiesScreen::buildDesktopActivitiesPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("feedActivitiesPanel"));
    panel->setStyleSheet(QStringLiteral("#feedActivitiesPanel { background: white; border-radius: %1px; }")
                             .arg(AppSpacing::borderRadiusM));
    AppTheme::applyShadow(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new IconView(QStringLiteral("notifications"), AppColors::primary, 22));
    heading->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary)
                           .label(QStringLiteral("Bildirimler")));
    heading->addStretch(1);
    m_countBadge = AppTypography::labelMedium().withWeight(600).withColor(AppColors::primary).label(QString());
    m_countBadge->setObjectName(QStringLiteral("feedCount"));
    m_countBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; padding: 4px 12px; }")
                                    .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 10))));
    heading->addWidget(m_countBadge);
    column->addLayout(heading);

    auto* body = new QWidget;
    m_panelStack = new QStackedLayout(body);

    // Table view: header, rows and the loading row in one scrolling list.
    auto* tableContent = new QWidget;
    tableContent->setObjectName(QStringLiteral("feedTableContent"));
    auto* tableColumn = new QVBoxLayout(tableContent);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    m_tableModel = ActivityTable::makeModel(&ActivityLabels::notificationTypeLabel, this);
    m_tableView = ActivityTable::makeView(m_tableModel);
    connect(m_tableView, &DataTableView::rowClicked, this, &RecentActivitiesScreen::openNotificationDetail);
    tableColumn->addWidget(m_tableView);
    m_loadingRow = new QWidget;
    m_loadingRow->setObjectName(QStringLiteral("feedLoadingRow"));
    m_loadingRow->setFixedHeight(56);
    auto* loadingLine = new QHBoxLayout(m_loadingRow);
    loadingLine->addStretch(1);
    loadingLine->addWidget(new CircularProgress(20, AppColors::primary));
    m_loadingText = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_loadingText->setObjectName(QStringLiteral("feedLoadingText"));
    loadingLine->addWidget(m_loadingText);
    loadingLine->addStretch(1);
    tableColumn->addWidget(m_loadingRow);
    tableColumn->addStretch(1);
    m_tableScroll = verticalScrollArea(tableContent, body);
    m_tableScroll->setObjectName(QStringLiteral("feedTableScroll"));
    m_tableScroll->setStyleSheet(QStringLiteral("QScrollArea, #feedTableContent { background: white; }"));
    m_tableView->setScrollHost(m_tableScroll);
    m_panelStack->addWidget(m_tableScroll);

    m_gridModel = new ActivityCardModel(this);
    m_gridView = new ActivityCardView(ActivityCardStyle::grid, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("feedGrid"));
    connect(m_gridView, &ActivityCardView::activityClicked, this, &RecentActivitiesScreen::openGridActivity);
    m_panelStack->addWidget(m_gridView);

    m_emptyState = new QWidget;
    m_emptyState->setObjectName(QStringLiteral("feedEmptyState"));
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->addStretch(1);
    empty->addWidget(new IconView(QStringLiteral("notifications_none"), AppColors::withOpacity(AppColors::textSecondary, 50), 72),
                     0, Qt::AlignCenter);
    QLabel* none = AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary)
                       .label(QStringLiteral("Bildirim Bulunamadı"));
    none->setAlignment(Qt::AlignCenter);
    empty->addWidget(none);
    QLabel* hint = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                       .label(QStringLiteral("Arama kriterlerinize uygun bildirim bulunamadı."));
    hint->setAlignment(Qt::AlignCenter);
    empty->addWidget(hint);
    empty->addStretch(1);
    m_panelStack->addWidget(m_emptyState);
    column->addWidget(body, 1);
    return panel;
}

void RecentActivitiesScreen::buildSmallScreen()
{
    auto* appBar = new StandardAppBar(QStringLiteral("Son İşlemler"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("feedPageBody"));
    body->setStyleSheet(QStringLiteral("#feedPageBody { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("feedSearchStrip"));
    strip->setStyleSheet(QStringLiteral("#feedSearchStrip { background: %1; }").arg(AppColors::css(AppColors::primary)));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 8, 16, 14);
    stripRow->setSpacing(10);
    CustomSearchBar::Options search;
    search.hintText = QStringLiteral("İşlem Ara...");
    search.onChanged = [this](const QString& text) { setSearchText(text); };
    m_searchBar = new CustomSearchBar(search);
    stripRow->addWidget(m_searchBar, 1);
    m_filterButton = new QToolButton;
    m_filterButton->setObjectName(QStringLiteral("feedFilterButton"));
    m_filterButton->setToolTip(QStringLiteral("Filtrele"));
    m_filterButton->setCursor(Qt::PointingHandCursor);
    m_filterButton->setFixedSize(48, 48);
    m_filterButton->setIcon(AppIcons::icon(QStringLiteral("filter_list"), AppColors::white, 22));
    m_filterButton->setIconSize(QSize(22, 22));
    auto* dot = new QLabel(m_filterButton);
    dot->setObjectName(QStringLiteral("filterDot"));
    dot->setFixedSize(8, 8);
    dot->move(34, 6);
    dot->setStyleSheet(QStringLiteral("background: white; border-radius: 4px;"));
    dot->hide();
    connect(m_filterButton, &QToolButton::clicked, this, &RecentActivitiesScreen::showFilterDialog);
    stripRow->addWidget(m_filterButton);
    column->addWidget(strip);

    auto* stackHost = new QWidget;
    m_listStack = new QStackedLayout(stackHost);
    m_cardModel = new ActivityCardModel(this);
    m_cardList = new ActivityCardView(ActivityCardStyle::mobile, m_cardModel);
    m_cardList->setObjectName(QStringLiteral("feedCards"));
    connect(m_cardList, &ActivityCardView::activityClicked, this, &RecentActivitiesScreen::openNotificationDetail);
    m_listStack->addWidget(m_cardList);
    m_emptyText = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_emptyText->setObjectName(QStringLiteral("feedEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_listStack->addWidget(m_emptyText);
    column->addWidget(stackHost, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, body));
}

void RecentActivitiesScreen::fillTypeChoices()
{
    QList<std::pair<QVariant, QString>> categories{{QVariant(), QStringLiteral("Tüm kategoriler")}};
    for (const ActivityLabels::Category& c : ActivityLabels::categories())
        categories.append({c.key, c.label});
    feedSetChoices(m_categoryBox, categories, feedValueOf(m_selectedCategory));

    QList<std::pair<QVariant, QString>> types;
    const ActivityLabels::Category* chosen = m_selectedCategory ? ActivityLabels::category(*m_selectedCategory) : nullptr;
    if (!chosen) {
        types.append({QVariant(), QStringLiteral("Önce kategori seçin")});
    } else {
        types.append({QVariant(), QStringLiteral("Tüm işlem tipleri")});
        for (const auto& [key, label] : chosen->types)
            types.append({key, label});
    }
    feedSetChoices(m_typeBox, types, feedValueOf(m_currentFilter.notificationType));

    QList<std::pair<QVariant, QString>> entities{{QVariant(), QStringLiteral("Tüm varlık tipleri")}};
    for (const auto& [key, label] : ActivityLabels::entityTypeChoices())
        entities.append({key, label});
    feedSetChoices(m_entityBox, entities, feedValueOf(m_currentFilter.entityType));
}

void RecentActivitiesScreen::redraw()
{
    const bool withRows = !m_activities.isEmpty() || m_isLoading;
    if (isDesktop()) {
        m_countBadge->setText(QStringLiteral("%1 Bildirim").arg(m_activities.size()));
        m_tableModel->setRows(m_activities);
        m_loadingRow->setVisible(m_hasMore);
        m_loadingText->setText(QStringLiteral("%1 bildirim yüklendi").arg(m_activities.size()));
        m_gridModel->setActivities(m_activities, m_hasMore);
        QWidget* shown = !withRows ? m_emptyState : m_isListView ? static_cast<QWidget*>(m_tableScroll) : m_gridView;
        m_panelStack->setCurrentWidget(shown);
        fillTypeChoices();
        {
            const QSignalBlocker block(m_sortBox);
            m_sortBox->setCurrentIndex(m_sortBox->findData(int(m_sortBy)));
        }
        m_directionButton->setIcon(AppIcons::icon(
            m_sortAscending ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), AppColors::primary, 20));
        m_directionButton->setToolTip(m_sortAscending ? QStringLiteral("Artan Sıra") : QStringLiteral("Azalan Sıra"));
        for (QToolButton* half : {m_gridButton, m_listButton}) {
            const bool current = (half == m_listButton) == m_isListView;
            half->setIcon(AppIcons::icon(half->property("switchIcon").toString(),
                                         current ? AppColors::white : AppColors::textSecondary, 20));
            half->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 7px; background: %1; }")
                                    .arg(current ? AppColors::css(AppColors::primary) : QStringLiteral("transparent")));
            half->setProperty("current", current);
        }
        return;
    }
    m_cardModel->setActivities(m_activities, m_hasMore);
    const bool applied = m_currentFilter.isFilterApplied();
    m_emptyText->setText(applied ? QStringLiteral("Filtrelere uygun bildirim bulunamadı")
                                 : QStringLiteral("Henüz bildirim bulunmamaktadır"));
    m_listStack->setCurrentWidget(withRows ? static_cast<QWidget*>(m_cardList) : m_emptyText);
    m_filterButton->setProperty("applied", applied);
    m_filterButton->setStyleSheet(
        applied ? QStringLiteral("QToolButton { background: rgba(255,255,255,0.32); border: 2px solid white; border-radius: 12px; }")
                : QStringLiteral("QToolButton { background: rgba(255,255,255,0.15); border: 1px solid rgba(255,255,255,0.4); "
                                 "border-radius: 12px; }"));
    if (auto* dot = m_filterButton->findChild<QLabel*>(QStringLiteral("filterDot")))
        dot->setVisible(applied);
}
