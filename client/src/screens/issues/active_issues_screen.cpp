#include "screens/issues/active_issues_screen.h"

#include "screens/issues/issue_list_views.h"

#include <utility>

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/date_picker_dialog.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/issue_service.h"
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
#include <QMenu>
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

namespace IR = IssueListRules;
using namespace IssueViews;

namespace {

const QColor kIssueGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kIssueRed = QColor::fromRgba(0xFFD32F2F);
const QString kIssuePlaceholderBuilding = QStringLiteral("Error loading building info");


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

QList<RowTableModel<Issue>::Column> issueTableColumns(const std::function<bool(const Issue&)>& deletable)
{
    using C = RowTableModel<Issue>::Column;
    QList<C> list{
        {{"building", IR::columnDisplayName("building"), 2}, [](const Issue& i) { return TableCell::plain(i.buildingName); }},
        {{"issue", IR::columnDisplayName("issue"), 2}, [](const Issue& i) { return TableCell::plain(i.title); }},
        {{"date", IR::columnDisplayName("date"), 2},
         [](const Issue& i) { return TableCell::plain(IR::timeText(i.reportTime), QColor(), true); }},
        {{"status", IR::columnDisplayName("status"), 1},
         [](const Issue& i) { return TableCell::plain(IR::statusText(i.status), IR::statusColor(i.status), true); }},
        {{"technician", IR::columnDisplayName("technician"), 2},
         [](const Issue& i) {
             return TableCell::plain(i.technicianName && !i.technicianName->isEmpty() ? *i.technicianName
                                                                                      : QStringLiteral("Bilinmeyen"));
         }},
        {{"duration", IR::columnDisplayName("duration"), 1}, [](const Issue& i) { return TableCell::plain(IR::shortDuration(i)); }},
        {{"urgency", IR::columnDisplayName("urgency"), 1},
         [](const Issue& i) {
             return i.isUrgent ? TableCell::plain(QStringLiteral("Acil"), kIssueRed, true)
                               : TableCell::plain(QStringLiteral("Normal"), kIssueGrey, true);
         }},
        {{"category", IR::columnDisplayName("category"), 1},
         [](const Issue& i) { return TableCell::plain(i.category ? *i.category : QStringLiteral("-")); }},
    };
    TableColumn actions{"actions", IR::columnDisplayName("actions"), 0, 80};
    actions.ownClick = true;
    actions.alignment = Qt::AlignCenter;
    list.append({actions, [deletable](const Issue& i) {
                     return deletable(i) ? TableCell::withIcon(QStringLiteral("delete_outline"), QString(), kIssueRed)
                                         : TableCell();
                 }});
    return list;
}

} // namespace

// ---------------------------------------------------------------- creation

ActiveIssuesScreen::ActiveIssuesScreen(ActiveIssuesDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("activeIssuesScreen"));
    for (const QString& key : IR::columnKeys())
        m_columnVisibility.insert(key, true);

    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Arıza ara (Başlık, Açıklama, Bina Adı, Asansör ID, Teknisyen)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.withRefresh = false;
    o.icon = QStringLiteral("warning");
    o.title = QStringLiteral("Aktif Arızalar");
    o.countText = [](int n) { return QStringLiteral("%1 Arıza").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 arıza yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("warning"), QStringLiteral("Arıza Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun arıza bulunamadı.")};
    o.mobileSearchHint = QStringLiteral("Arıza Ara...");
    m_list = new ListScreenView(std::move(o));
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::resetRequested, this, &ActiveIssuesScreen::resetFilters);
    connect(m_list, &ListScreenView::modeRequested, this,
            [this](ListScreenView::Mode mode) { setListView(mode != ListScreenView::Mode::grid); });
    connect(m_list, &ListScreenView::nearEnd, this, [this] {
        // The table pages itself; the card grid grows here.
        if (isDesktop() && !m_isListView)
            showMore();
    });

    try {
        m_service = m_deps.issues;
        if (!m_service) {
            if (!m_deps.backend)
                throw std::runtime_error("Arıza servisi yok");
            m_service = std::make_shared<IssueService>(*m_deps.backend);
        }
        bindViewState();
        if (isDesktop()) {
            m_restoring = true;
            const StateReader saved = restoredViewState();
            if (!saved.isEmpty()) {
                if (!m_state.restore(saved))
                    Logger::error(QStringLiteral("ActiveIssuesScreen: Error restoring state"),
                                  QStringLiteral("wrong type"));
                Logger::info(QStringLiteral("ActiveIssuesScreen: State restored from navigation"));
            }
            m_list->setSearchText(m_filters.search);
            m_restoring = false;
        }
        setupStream();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error in initState: ") + Logger::errorText(e));
        m_error = QStringLiteral("Başlatma hatası: ") + Logger::errorText(e);
        m_isLoading = false;
    }
    redraw();
}

ActiveIssuesScreen::~ActiveIssuesScreen()
{
    try {
        if (m_subscribed && m_service)
            m_service->issueStream()->cancel(m_subscription);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error cancelling subscription: ") + Logger::errorText(e));
    }
}

void ActiveIssuesScreen::onFirstFrame()
{
    m_state.applyScroll();
}

void ActiveIssuesScreen::onLeave() {}

// ------------------------------------------------------------------ loading

void ActiveIssuesScreen::setupStream()
{
    try {
        if (m_subscribed && m_service)
            m_service->issueStream()->cancel(m_subscription);
        m_subscribed = false;
        m_isLoading = true;
        m_error.reset();
        redraw();
        QCoro::connect(immediateDataFetch(), this, [] {});
        QPointer<ActiveIssuesScreen> self(this);
        m_listenSeq = m_fetchSeq;
        m_firstStreamPending = true;
        m_subscription = m_service->issueStream()->listen(
            this,
            [self](const QList<Issue>& issues) {
                // The list a deletion brings is the facade's own; the screen
                // takes the deletion into its list itself (deleteIssue).
                if (!self || self->hasLeft() || self->m_deleting)
                    return;
                const bool first = std::exchange(self->m_firstStreamPending, false);
                if (first && self->m_appliedSeq > self->m_listenSeq)
                    return; // read before a newer list that is already shown
                self->m_issuesLoaded = issues;
                self->redraw();
                self->scheduleNames(self->m_issuesLoaded);
            },
            [](const QString& error) { Logger::error(QStringLiteral("ActiveIssuesScreen - Stream error: ") + error); });
        m_subscribed = true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error setting up stream: ") + Logger::errorText(e));
        m_error = QStringLiteral("Stream kurulum hatası: ") + Logger::errorText(e);
        m_isLoading = false;
        redraw();
    }
}

void ActiveIssuesScreen::forceRefresh()
{
    m_isLoading = true;
    m_error.reset();
    redraw();
    QCoro::connect(immediateDataFetch(), this, [] {});
}

void ActiveIssuesScreen::retry()
{
    m_error.reset();
    m_isLoading = true;
    setupStream();
}

QCoro::Task<void> ActiveIssuesScreen::immediateDataFetch()
{
    QPointer<ActiveIssuesScreen> self(this);
    std::shared_ptr<IssueService> service = m_service;
    const int seq = ++m_fetchSeq;
    try {
        QList<Issue> issues = co_await service->getAllIssues();
        if (!self || self->hasLeft())
            co_return;
        if (seq < m_appliedSeq)
            co_return; // a newer read is shown already
        m_appliedSeq = seq;
        m_issuesLoaded = issues;
        m_isLoading = false;
        redraw();
        scheduleNames(issues);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error in immediate fetch: ") + Logger::errorText(e));
        if (!self || self->hasLeft())
            co_return;
        m_error = QStringLiteral("Veri yüklenirken hata: ") + Logger::errorText(e);
        m_isLoading = false;
        redraw();
    }
}

void ActiveIssuesScreen::scheduleNames(const QList<Issue>& issues)
{
    // After the frame that shows the list.
    QPointer<ActiveIssuesScreen> self(this);
    QTimer::singleShot(0, this, [self, issues] {
        if (self)
            QCoro::connect(self->fetchBuildingNames(issues), self.data(), [] {});
    });
}

QCoro::Task<void> ActiveIssuesScreen::fetchBuildingNames(QList<Issue> issues)
{
    if (m_fetchingNames || !m_deps.elevators)
        co_return;
    QStringList ids;
    for (const Issue& issue : issues)
        if (issue.buildingName.isEmpty() && !m_nameCache.contains(issue.elevatorId) && !ids.contains(issue.elevatorId))
            ids.append(issue.elevatorId);
    if (ids.isEmpty())
        co_return;
    QPointer<ActiveIssuesScreen> self(this);
    IElevatorService* elevators = m_deps.elevators;
    m_fetchingNames = true;
    redraw();
    QList<Issue> updates;
    QHash<QString, QString> found;
    for (const QString& id : std::as_const(ids)) {
        try {
            const Elevator elevator = co_await elevators->getElevatorById(id);
            // A failed read answers a placeholder: its text is no building's name.
            if (elevator.buildingName.isEmpty() || elevator.buildingName == kIssuePlaceholderBuilding)
                continue;
            found.insert(id, elevator.buildingName);
            for (const Issue& issue : std::as_const(issues))
                if (issue.elevatorId == id && issue.buildingName.isEmpty())
                    updates.append(issue.copyWith({.buildingName = elevator.buildingName}));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("ActiveIssuesScreen - Error fetching elevator data for elevator ") + id +
                          QStringLiteral(": ") + Logger::errorText(e));
        }
    }
    if (!self)
        co_return;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        m_nameCache.insert(it.key(), it.value());
    if (!updates.isEmpty() && !hasLeft()) {
        for (const Issue& update : std::as_const(updates)) {
            const auto at = std::find_if(m_issuesLoaded.begin(), m_issuesLoaded.end(),
                                         [&update](const Issue& i) { return i.id == update.id; });
            if (at != m_issuesLoaded.end())
                *at = update;
        }
    }
    m_fetchingNames = false;
    if (!hasLeft())
        redraw();
}

// -------------------------------------------------------------- saved state

void ActiveIssuesScreen::bindViewState()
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
                     // Only the screen's own columns are taken; the others keep their flag.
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

QVariantMap ActiveIssuesScreen::viewState() const
{
    return isDesktop() ? m_state.save() : QVariantMap{};
}

void ActiveIssuesScreen::saveState()
{
    if (!isDesktop() || m_restoring || !routes() || hasLeft())
        return;
    try {
        viewStateChanged();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen: Error saving state"), e);
    }
}

// ---------------------------------------------------------------- controls

QList<Issue> ActiveIssuesScreen::filteredIssues() const
{
    return IR::filtered(m_issuesLoaded, m_filters);
}

void ActiveIssuesScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ActiveIssuesScreen::chooseStatus(IssueStatus status)
{
    m_filters.status = status;
    redraw();
}

void ActiveIssuesScreen::chooseTechnician(const std::optional<QString>& technicianId)
{
    m_filters.technicianId = technicianId;
    redraw();
}

void ActiveIssuesScreen::chooseUrgentOnly(bool urgentOnly)
{
    m_filters.urgentOnly = urgentOnly;
    redraw();
}

void ActiveIssuesScreen::chooseCategory(const std::optional<QString>& category)
{
    m_filters.category = category;
    redraw();
}

void ActiveIssuesScreen::chooseSort(const QString& sortBy)
{
    m_filters.sortBy = sortBy;
    m_displayedCount = kPage;
    redraw();
}

void ActiveIssuesScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    redraw();
}

void ActiveIssuesScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    redraw();
}

void ActiveIssuesScreen::resetFilters()
{
    m_filters = IR::Filters{};
    m_groupByBuilding = false;
    m_displayedCount = kPage;
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    redraw();
    // Emptying the field saves the state, as every change of the search does.
    saveState();
}

void ActiveIssuesScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
}

void ActiveIssuesScreen::toggleGroupByBuilding()
{
    m_groupByBuilding = !m_groupByBuilding;
    m_displayedCount = kPage;
    redraw();
}

void ActiveIssuesScreen::setColumnVisible(const QString& key, bool visible)
{
    if (!m_columnVisibility.contains(key))
        return;
    m_columnVisibility.insert(key, visible);
    redraw();
}

void ActiveIssuesScreen::showMore()
{
    if (m_displayedCount >= filteredIssues().size())
        return;
    m_displayedCount += kPage;
    redraw();
}

void ActiveIssuesScreen::openIssue(const Issue& issue)
{
    if (!issue.id)
        return;
    if (isDesktop()) {
        if (routes())
            routes()->navigateToIssueDetail(*issue.id);
        return;
    }
    if (PageNavigator* navigator = pages(); navigator && m_deps.detailPage)
        navigator->push(m_deps.detailPage(*issue.id), [](const QVariant&) {});
}

bool ActiveIssuesScreen::mayDelete(const Issue& issue) const
{
    return IR::mayDelete(m_deps.auth ? m_deps.auth->currentUser() : std::nullopt, issue);
}

void ActiveIssuesScreen::handleMenuAction(const QString& value)
{
    if (value != QLatin1String("refresh"))
        return;
    if (m_error)
        retry();
    else
        forceRefresh();
}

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

void ActiveIssuesScreen::chooseCardMenuEntry(const Issue& issue, const QString& value)
{
    if (value == QLatin1String("view")) {
        // "Detaylar" opens the issue, as a tap on the card does.
        openIssue(issue);
    } else if (value == QLatin1String("resolve")) {
        if (PageNavigator* navigator = pages(); navigator && m_deps.resolvePage)
            navigator->push(m_deps.resolvePage(issue), [](const QVariant&) {});
    } else if (value == QLatin1String("delete")) {
        showDeleteConfirmationDialog(issue);
    }
}

// ----------------------------------------------------------------- deletion

AppDialog* ActiveIssuesScreen::showDeleteConfirmationDialog(const Issue& issue)
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    if (!user || user->role != UserRole::manager) {
        SnackBar::error(this, QStringLiteral("Bu işlem için yetkiniz bulunmamaktadır."), 4000);
        return nullptr;
    }
    auto* dialog = new AppDialog({.title = QStringLiteral("Arızayı Sil"),
                                  .icon = QStringLiteral("delete_forever"),
                                  .iconColor = kIssueRed,
                                  .width = 460},
                                 this);
    dialog->setObjectName(QStringLiteral("deleteIssueDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* question = AppTypography::bodyLarge().withWeight(500).withColor(AppColors::textPrimary).label(
        QStringLiteral("\"") + issue.title + QStringLiteral("\" başlıklı arızayı silmek istediğinizden emin misiniz?"));
    question->setObjectName(QStringLiteral("deleteQuestion"));
    question->setWordWrap(true);
    column->addWidget(question);
    QLabel* note = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Bu işlem geri alınamaz ve arıza ile ilgili tüm veriler (notlar, fotoğraflar, bakım bağlantıları) "
                       "kalıcı olarak silinecektir."));
    note->setWordWrap(true);
    column->addWidget(note);
    auto* warning = new QFrame;
    warning->setObjectName(QStringLiteral("deleteWarning"));
    warning->setStyleSheet(QStringLiteral("#deleteWarning { background: rgba(211,47,47,0.08); border: 1px solid "
                                          "rgba(211,47,47,0.5); border-radius: 8px; }"));
    auto* warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(10, 8, 10, 8);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("warning"), kIssueRed, 18));
    warningRow->addWidget(icon, 0, Qt::AlignTop);
    QLabel* warningText = AppTypography::bodySmall().withColor(kIssueRed).label(
        QStringLiteral("Dikkat: Bu arıza ") + IR::statusText(issue.status) +
        QStringLiteral(" durumunda. Sadece Arızalı veya Devam Eden durumundaki arızalar silinebilir."));
    warningText->setObjectName(QStringLiteral("deleteWarningText"));
    warningText->setWordWrap(true);
    warningRow->addWidget(warningText, 1);
    column->addWidget(warning);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<ActiveIssuesScreen> self(this);
    QPushButton* remove = dialog->addAction(QStringLiteral("Sil"), AppDialog::ActionStyle::danger, [self, dialog, issue] {
        dialog->accept();
        if (self)
            QCoro::connect(self->deleteIssue(issue), self.data(), [] {});
    });
    remove->setIcon(AppIcons::icon(QStringLiteral("delete"), AppColors::white, 18));
    dialog->openAndForget();
    return dialog;
}

QCoro::Task<void> ActiveIssuesScreen::deleteIssue(Issue issue)
{
    QPointer<ActiveIssuesScreen> self(this);
    std::shared_ptr<IssueService> service = m_service;
    const QString userId = m_deps.auth && m_deps.auth->currentUser() ? m_deps.auth->currentUser()->id : QString();
    m_isLoading = true;
    redraw();
    const QString id = issue.id.value_or(QString());
    m_deleting = true;
    try {
        co_await service->deleteIssueWithCascade(id, userId);
        if (!self || hasLeft())
            co_return;
        m_deleting = false;
        // The facade's stream carries its own list without the issue; the
        // screen's list may hold more (a later read) or the facade none (its
        // first read failed): the issue leaves the screen's list either way,
        // the rest and the looked-up building names stay.
        m_issuesLoaded.erase(std::remove_if(m_issuesLoaded.begin(), m_issuesLoaded.end(),
                                            [&id](const Issue& i) { return i.id == id; }),
                             m_issuesLoaded.end());
        SnackBar::success(this, QStringLiteral("\"") + issue.title + QStringLiteral("\" arızası başarıyla silindi."), 3000);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error deleting issue: ") + Logger::errorText(e));
        if (!self || hasLeft())
            co_return;
        m_deleting = false;
        SnackBar::error(this, QStringLiteral("Arıza silinirken hata oluştu: ") + Logger::errorText(e), 5000);
    }
    m_isLoading = false;
    redraw();
}

// -------------------------------------------------------------------- views


QRect ActiveIssuesScreen::cardDeleteRect(const QRect& card)
{
    return QRect(card.right() - 16 - 32, card.top() + 16, 32, 32);
}

QRect ActiveIssuesScreen::cardMenuRect(const QRect& card)
{
    return QRect(card.right() - 12 - 32, card.top() + 60, 32, 32);
}

void ActiveIssuesScreen::buildErrorView()
{
    m_errorView = new QWidget;
    auto* errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), QColor::fromRgba(0xFFE57373), 64));
    errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorText = AppTypography::bodyLarge().withColor(AppColors::textPrimary).label(QString());
    m_errorText->setObjectName(QStringLiteral("issueErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto* retryButton = new QPushButton(QStringLiteral("Yeniden Dene"));
    retryButton->setObjectName(QStringLiteral("issueRetry"));
    retryButton->setProperty("filled", true);
    connect(retryButton, &QPushButton::clicked, this, &ActiveIssuesScreen::retry);
    errorColumn->addWidget(retryButton, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
}

QWidget* ActiveIssuesScreen::shownBody() const
{
    if (m_bodyStack)
        return m_bodyStack->currentWidget();
    return nullptr;
}

void ActiveIssuesScreen::buildDesktop()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    layout->addWidget(host);

    m_loadingView = issueLoadingView(QString());
    buildErrorView();
    m_bodyStack->addWidget(m_loadingView);
    m_bodyStack->addWidget(m_errorView);
    m_bodyStack->addWidget(m_list);

    const auto box = [this](const QString& name) {
        auto* b = new QComboBox;
        b->setObjectName(name);
        m_boxes.insert(name, b);
        return b;
    };
    QComboBox* status = box(QStringLiteral("status"));
    connect(status, &QComboBox::activated, this, [this, status](int i) {
        const QVariant v = status->itemData(i);
        if (v.isValid())
            chooseStatus(static_cast<IssueStatus>(v.toInt()));
    });
    m_dateButton = new FilterBoxButton;
    m_dateButton->setObjectName(QStringLiteral("dateRange"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { showDateRangeDialog(); });
    QComboBox* technician = box(QStringLiteral("technician"));
    connect(technician, &QComboBox::activated, this, [this, technician](int i) {
        const QVariant v = technician->itemData(i);
        chooseTechnician(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    QComboBox* urgency = box(QStringLiteral("urgency"));
    connect(urgency, &QComboBox::activated, this,
            [this, urgency](int i) { chooseUrgentOnly(urgency->itemData(i).toString() == QLatin1String("urgent")); });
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
    connect(m_directionButton, &QToolButton::clicked, this, &ActiveIssuesScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(6);
    sortLine->addWidget(sort, 1);
    sortLine->addWidget(m_directionButton);
    for (QWidget* w : std::initializer_list<QWidget*>{status, m_dateButton, technician, urgency, category, sort})
        w->setCursor(Qt::PointingHandCursor);
    m_list->setFilters({{QStringLiteral("warning"), QStringLiteral("Durum"), status},
                        {QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), m_dateButton},
                        {QStringLiteral("engineering"), QStringLiteral("Teknisyen"), technician},
                        {QStringLiteral("priority_high"), QStringLiteral("Aciliyet"), urgency},
                        {QStringLiteral("category"), QStringLiteral("Kategori"), category},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    m_groupButton = issueToolButton(QStringLiteral("groupByBuilding"), QStringLiteral("Yapıya Göre Grupla"));
    connect(m_groupButton, &QToolButton::clicked, this, &ActiveIssuesScreen::toggleGroupByBuilding);
    m_columnsButton = issueToolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    m_columnsButton->setIcon(AppIcons::icon(QStringLiteral("view_column"), AppColors::primary, 22));
    connect(m_columnsButton, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(m_groupButton);
    m_list->addPanelTool(m_columnsButton);

    m_tableModel = new RowTableModel<Issue>(issueTableColumns([this](const Issue& i) { return mayDelete(i); }), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("issueTable"));
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) { openIssue(m_tableModel->row(row)); });
    connect(m_tableView, &DataTableView::cellClicked, this, [this](int row, const QString& key) {
        if (key == QLatin1String("actions") && mayDelete(m_tableModel->row(row)))
            showDeleteConfirmationDialog(m_tableModel->row(row));
    });
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int, int) { syncShownCount(); });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_gridView = new CardGridView({.cardHeight = 220, .columns = 2, .wideColumns = 3, .wideAbove = 1200}, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("issueGrid"));
    m_gridView->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        const Issue* issue = m_gridModel->rowAt(row);
        if (!issue)
            return;
        const Issue& i = *issue;
        const QRect inner = card.adjusted(16, 16, -16, -16);
        drawIssueSquare(p, QRect(inner.left(), inner.top(), 36, 36), QStringLiteral("warning"), AppColors::primary, 30, true);
        int right = inner.right();
        if (mayDelete(i)) {
            const QRect del = cardDeleteRect(card);
            QPainterPath path;
            path.addRoundedRect(del, 8, 8);
            p->fillPath(path, issueTint(kIssueRed, 26));
            p->drawPixmap(del.adjusted(7, 7, -7, -7), AppIcons::pixmap(QStringLiteral("delete_outline"), kIssueRed, 18));
            right = del.left() - 8;
        }
        drawIssuePill(p, QRect(inner.left(), inner.top() + 6, right - inner.left(), 24), IR::statusText(i.status),
                      IR::statusColor(i.status), true);
        int y = inner.top() + 46;
        const auto line = [&](const QString& icon, const QString& text) {
            drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 20), icon, kIssueGrey, text, AppColors::textSecondary, 13);
            y += 22;
        };
        drawIssueText(p, QRect(inner.left(), y, inner.width(), 22), IR::cardBuildingName(i), AppColors::textPrimary, 15, 600);
        y += 26;
        line(QStringLiteral("warning"), QStringLiteral("Arıza: ") + (i.title.isEmpty() ? i.description : i.title));
        if (i.technicianId && i.technicianName && !i.technicianId->isEmpty() && !i.technicianName->isEmpty())
            line(QStringLiteral("engineering"), QStringLiteral("Teknisyen: ") + *i.technicianName);
        line(QStringLiteral("category"), QStringLiteral("Tür: ") + IR::typeText(i.title));
        if (i.startTime && i.endTime)
            line(QStringLiteral("timer"), QStringLiteral("Süre: ") + IR::longDuration(*i.startTime, *i.endTime));
        if (!i.description.isEmpty() && i.description != i.title && y < inner.bottom() - 20)
            line(QStringLiteral("description"), i.description);
        if (i.resolution && !i.resolution->isEmpty() && y < inner.bottom() - 20)
            line(QStringLiteral("check_circle"), QStringLiteral("Çözüm: ") + *i.resolution);
    });
    m_gridView->setClickTaker([this](int row, const QPoint& at) {
        const Issue* issue = m_gridModel->rowAt(row);
        const QRect card(QPoint(0, 0), m_gridView->cardRect(row).size());
        if (!issue || !mayDelete(*issue) || !cardDeleteRect(card).contains(at))
            return false;
        showDeleteConfirmationDialog(*issue);
        return true;
    });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Issue* issue = m_gridModel->rowAt(row))
            openIssue(*issue);
    });
    m_list->setGrid(m_gridView);

    m_grouped = new GroupedTableView;
    m_grouped->setObjectName(QStringLiteral("issueGroups"));
    connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
        if (group < m_groupRows.size() && row < m_groupRows[group].size())
            openIssue(m_groupRows[group][row]);
    });
    m_list->setGrouped(m_grouped);
}

void ActiveIssuesScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems({.showRefresh = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Aktif Arızalar"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    appBar->setObjectName(QStringLiteral("activeIssuesAppBar"));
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
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("issueMobileEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(AppIcons::pixmap(QStringLiteral("search_off"), kIssueGrey, 64));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    QLabel* emptyTitle = AppTypography::titleMedium().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Arıza bulunamadı"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    QLabel* emptyHint = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Farklı bir durum filtresi seçmeyi deneyebilirsiniz"));
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setWordWrap(true);
    emptyColumn->addWidget(emptyHint);
    auto* emptyRefresh = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Yenile"));
    emptyRefresh->setObjectName(QStringLiteral("emptyRefresh"));
    emptyRefresh->setProperty("filled", true);
    connect(emptyRefresh, &QPushButton::clicked, this, &ActiveIssuesScreen::forceRefresh);
    emptyColumn->addWidget(emptyRefresh, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_list->setMobileEmptyView(empty);

    m_mobileModel = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_mobileList = new CardGridView({.cardHeight = 136, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("issueCards"));
    m_mobileList->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        const Issue* issue = m_mobileModel->rowAt(row);
        if (!issue)
            return;
        const Issue& i = *issue;
        const QRect inner = card.adjusted(14, 12, -14, -12);
        if (m_isListView) {
            // The compact item: number, building, status; title; time and urgency; technician.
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
            const int pill = drawIssuePill(p, QRect(inner.left(), inner.top(), inner.width(), 24), IR::statusText(i.status),
                                           IR::statusColor(i.status), true);
            drawIssueText(p, QRect(inner.left() + 36, inner.top(), inner.width() - 44 - pill, 24), i.buildingName,
                          AppColors::textPrimary, 14, 600);
            int y = inner.top() + 28;
            drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("warning"), kIssueGrey, i.title,
                              AppColors::textSecondary, 13);
            y += 22;
            const QString when = IR::timeText(i.reportTime);
            drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("calendar_today"), kIssueGrey,
                              when, AppColors::textSecondary, 13);
            if (i.isUrgent) {
                QFont m = p->font();
                m.setPixelSize(13);
                const int x = inner.left() + 22 + QFontMetrics(m).horizontalAdvance(when) + 14;
                p->drawPixmap(QRect(x, y + 2, 16, 16), AppIcons::pixmap(QStringLiteral("priority_high"), kIssueRed, 16));
                drawIssueText(p, QRect(x + 18, y, 60, 20), QStringLiteral("Acil"), kIssueRed, 13, 600);
            }
            y += 22;
            if (i.technicianName && !i.technicianName->isEmpty())
                drawIssueIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("engineering"), kIssueGrey,
                                  *i.technicianName, AppColors::textSecondary, 13);
            return;
        }
        // The card: urgency border, icon, texts, the status icon and the menu.
        QPainterPath border;
        border.addRoundedRect(QRectF(card).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        p->setPen(i.isUrgent ? QPen(issueTint(kIssueRed, 77), 1.5) : QPen(issueTint(kIssueGrey, 90), 0.5));
        p->setBrush(Qt::NoBrush);
        p->drawPath(border);
        if (i.isUrgent)
            drawIssueSquare(p, QRect(inner.left(), inner.top(), 44, 44), QStringLiteral("priority_high"), kIssueRed, 26, false);
        else
            drawIssueSquare(p, QRect(inner.left(), inner.top(), 44, 44), QStringLiteral("warning"), AppColors::primary, 26, false);
        const QColor statusColor = IR::statusColor(i.status);
        drawIssueSquare(p, QRect(inner.right() - 36, inner.top(), 36, 36), issueStatusIcon(i.status), statusColor, 51, false);
        const bool menu = !cardMenuEntries(i).isEmpty();
        if (menu)
            p->drawPixmap(cardMenuRect(card).adjusted(6, 6, -6, -6), AppIcons::pixmap(QStringLiteral("more_vert"), kIssueGrey, 20));
        const int left = inner.left() + 56;
        const int width = inner.width() - 56 - 48;
        QString building = i.buildingName;
        if (building.isEmpty())
            building = m_nameCache.value(i.elevatorId);
        if (building.isEmpty())
            building = QStringLiteral("Bina bilgisi yok");
        int y = inner.top();
        drawIssueText(p, QRect(left, y, width, 22), building, AppColors::textPrimary, 15, 700);
        y += 22;
        drawIssueText(p, QRect(left, y, width, 36), i.title.isEmpty() ? i.description : i.title, AppColors::textSecondary,
                      13, 400, 2);
        y += 38;
        const QString day = QLocale(QLocale::Turkish, QLocale::Turkey).toString(i.reportTime, QStringLiteral("dd MMMM yyyy"));
        drawIssueIconLine(p, QRect(left, y, width / 2 - 4, 18), QStringLiteral("elevator"), kIssueGrey,
                          QStringLiteral("ID: ") + i.elevatorId, AppColors::textSecondary, 12);
        drawIssueIconLine(p, QRect(left + width / 2, y, width / 2, 18), QStringLiteral("calendar_today"), kIssueGrey, day,
                          AppColors::textSecondary, 12);
        y += 20;
        if (i.technicianId && !i.technicianId->isEmpty())
            drawIssueIconLine(p, QRect(left, y, width, 18), QStringLiteral("engineering"), kIssueGrey,
                              QStringLiteral("Teknisyen: ") +
                                  (i.technicianName && !i.technicianName->isEmpty() ? *i.technicianName : *i.technicianId),
                              AppColors::textSecondary, 12);
    });
    m_mobileList->setClickTaker([this](int row, const QPoint& at) {
        const Issue* issue = m_mobileModel->rowAt(row);
        const QRect card(QPoint(0, 0), m_mobileList->cardRect(row).size());
        if (m_isListView || !issue || cardMenuEntries(*issue).isEmpty() || !cardMenuRect(card).contains(at))
            return false;
        const Issue chosen = *issue;
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString& entry : cardMenuEntries(chosen)) {
            const QString label = entry == QLatin1String("view")      ? QStringLiteral("Detaylar")
                                  : entry == QLatin1String("resolve") ? QStringLiteral("Çözüm Ekle")
                                                                      : QStringLiteral("Sil");
            QAction* action = menu->addAction(label);
            if (entry == QLatin1String("delete"))
                action->setIcon(AppIcons::icon(QStringLiteral("delete"), kIssueRed, 18));
            connect(action, &QAction::triggered, this, [this, chosen, entry] { chooseCardMenuEntry(chosen, entry); });
        }
        menu->popup(m_mobileList->viewport()->mapToGlobal(m_mobileList->cardRect(row).topLeft() + at));
        return true;
    });
    connect(m_mobileList, &CardGridView::cardClicked, this, [this](int row) {
        if (const Issue* issue = m_mobileModel->rowAt(row))
            openIssue(*issue);
    });
    m_list->setMobileList(m_mobileList);
    // Only the shown list can be pulled; the indicator turns through the
    // pause after the refresh while the list gives way to the loading view.
    PullToRefresh::Options pull;
    pull.start = [this] { forceRefresh(); };
    pull.holdMs = 500;
    new PullToRefresh(m_mobileList, pull);

    buildErrorView();

    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    m_bodyStack->addWidget(m_errorView);
    m_bodyStack->addWidget(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, host));
}

QString ActiveIssuesScreen::dateRangeText() const
{
    if (!m_filters.startDate && !m_filters.endDate)
        return QStringLiteral("Tarih seçin");
    return (m_filters.startDate ? IR::dayText(*m_filters.startDate) : QStringLiteral("Başlangıç")) + QStringLiteral(" - ") +
           (m_filters.endDate ? IR::dayText(*m_filters.endDate) : QStringLiteral("Bitiş"));
}

void ActiveIssuesScreen::fillDesktopFilters()
{
    setComboChoices(m_boxes[QStringLiteral("status")],
                    {{int(IssueStatus::faulty), IR::statusText(IssueStatus::faulty)},
                     {int(IssueStatus::inProgress), IR::statusText(IssueStatus::inProgress)},
                     {int(IssueStatus::paused), IR::statusText(IssueStatus::paused)}},
                    int(m_filters.status));
    m_dateButton->setText(dateRangeText() + QStringLiteral("  ▾"));
    QList<std::pair<QVariant, QString>> technicians{{QVariant(), QStringLiteral("Tümü")}};
    for (const auto& [id, name] : IR::technicianChoices(m_issuesLoaded, true))
        technicians.append({id, name});
    QComboBox* technician = m_boxes[QStringLiteral("technician")];
    setComboChoices(technician, technicians, m_filters.technicianId ? QVariant(*m_filters.technicianId) : QVariant());
    // A chosen technician no loaded issue carries stays in force, shown as no entry.
    if (m_filters.technicianId && technician->findData(*m_filters.technicianId) < 0)
        technician->setCurrentIndex(-1);
    setComboChoices(m_boxes[QStringLiteral("urgency")],
                    {{QVariant(), QStringLiteral("Tümü")}, {QStringLiteral("urgent"), QStringLiteral("Sadece Acil")}},
                    m_filters.urgentOnly ? QVariant(QStringLiteral("urgent")) : QVariant());
    QList<std::pair<QVariant, QString>> categories{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& c : IR::categoryChoices(m_issuesLoaded))
        categories.append({c, c});
    QComboBox* category = m_boxes[QStringLiteral("category")];
    setComboChoices(category, categories, m_filters.category ? QVariant(*m_filters.category) : QVariant());
    if (m_filters.category && category->findData(*m_filters.category) < 0)
        category->setCurrentIndex(-1);
    QComboBox* sort = m_boxes[QStringLiteral("sort")];
    setComboChoices(sort,
                    {{QStringLiteral("date"), QStringLiteral("Tarihe Göre")},
                     {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre")},
                     {QStringLiteral("building"), QStringLiteral("Yapıya Göre")}},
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

void ActiveIssuesScreen::syncShownCount()
{
    if (!m_tableModel || m_list->state().mode != ListScreenView::Mode::table)
        return;
    m_displayedCount = std::max(m_displayedCount, m_tableModel->shownLimit());
    ListScreenView::State state = m_list->state();
    state.shown = m_tableModel->shownCount();
    state.hasMore = m_tableModel->hasMore();
    m_list->setState(state);
}

void ActiveIssuesScreen::redraw()
{
    const QList<Issue> filtered = filteredIssues();
    const int total = static_cast<int>(filtered.size());
    ListScreenView::State state;
    state.total = total;
    if (!isDesktop()) {
        m_bodyStack->setCurrentWidget(m_error ? m_errorView : static_cast<QWidget*>(m_list));
        if (m_errorText)
            m_errorText->setText(QStringLiteral("Hata: ") + m_error.value_or(QString()));
        state.loading = m_isLoading;
        state.shown = total;
        m_mobileModel->setRows(filtered);
        m_mobileList->viewport()->update();
        m_viewButton->setIcon(AppIcons::icon(m_isListView ? QStringLiteral("grid_view") : QStringLiteral("view_list"),
                                             Qt::white, 22));
        m_viewButton->setToolTip(m_isListView ? QStringLiteral("Kart Görünümü") : QStringLiteral("Liste Görünümü"));
        issueShowFilterCount(m_filterBadge, activeFilterCount());
        m_dateChip->setVisible(m_filters.startDate || m_filters.endDate);
        m_dateChipText->setText(
            (m_filters.startDate ? IR::dayText(*m_filters.startDate) : QStringLiteral("Başlangıç")) + QStringLiteral(" - ") +
            (m_filters.endDate ? IR::dayText(*m_filters.endDate) : QStringLiteral("Bitiş")));
        m_list->setState(state);
        return;
    }
    if (m_isLoading) {
        m_bodyStack->setCurrentWidget(m_loadingView);
    } else if (m_error) {
        m_errorText->setText(QStringLiteral("Hata: ") + *m_error);
        m_bodyStack->setCurrentWidget(m_errorView);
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
        const QList<RowGroup<Issue>> groups =
            groupRows<Issue>(filtered.mid(0, shown), [](const Issue& i) { return i.buildingName; });
        m_groupRows.clear();
        for (const RowGroup<Issue>& g : groups)
            m_groupRows.append(g.rows);
        m_grouped->setGroups<Issue>(
            groups, issueTableColumns([this](const Issue& i) { return mayDelete(i); }),
            [](const RowGroup<Issue>& g) {
                return GroupedTableView::Header{QStringLiteral("business"), g.key, QString(),
                                                QStringLiteral("%1 arıza").arg(g.rows.size())};
            },
            m_columnVisibility);
        for (int g = 0; g < m_grouped->groupCount(); ++g)
            connect(m_grouped->table(g), &DataTableView::cellClicked, this, [this, g](int row, const QString& key) {
                if (key == QLatin1String("actions") && g < m_groupRows.size() && row < m_groupRows[g].size() &&
                    mayDelete(m_groupRows[g][row]))
                    showDeleteConfirmationDialog(m_groupRows[g][row]);
            });
        state.shown = shown;
    }
    fillDesktopFilters();
    m_list->setState(state);
}

// ------------------------------------------------------------------ dialogs


AppDialog* ActiveIssuesScreen::showDateRangeDialog()
{
    QPointer<ActiveIssuesScreen> self(this);
    return openIssueDateRangeDialog(this, {m_filters.startDate, m_filters.endDate}, [self](const WorkingDates& dates) {
        if (self)
            self->setDates(dates.first, dates.second);
    });
}

AppDialog* ActiveIssuesScreen::showFilterDialog()
{
    struct Working {
        bool urgent = false;
        std::optional<QString> technician;
    };
    auto working = std::make_shared<Working>(Working{m_filters.urgentOnly, m_filters.technicianId});
    auto dates = std::make_shared<WorkingDates>(m_filters.startDate,
                                                                                                m_filters.endDate);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("issueFilterDialog"));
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
    const QList<std::pair<QString, QString>> technicians = IR::technicianChoices(m_issuesLoaded, false);
    if (!technicians.isEmpty()) {
        divider();
        column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
            QStringLiteral("Teknisyen")));
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("technician"));
        box->setToolTip(QStringLiteral("Teknisyen Seçin"));
        box->setPlaceholderText(QStringLiteral("Teknisyen Seçin"));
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
    addIssueDateSection(dialog, column, dates);
    dialog->setContent(verticalScrollArea(content, dialog));
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<ActiveIssuesScreen> self(this);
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

QDialog* ActiveIssuesScreen::showColumnVisibilityDialog()
{
    QList<TableColumn> specs;
    for (const QString& key : IR::columnKeys())
        specs.append({key, IR::columnDisplayName(key), 1});
    QPointer<ActiveIssuesScreen> self(this);
    auto* dialog = new ColumnChooserDialog(
        QStringLiteral("Sütun Görünürlüğü"), specs, m_columnVisibility,
        [self](const QVariantMap& visibility) {
            if (!self)
                return;
            for (auto it = visibility.constBegin(); it != visibility.constEnd(); ++it)
                self->m_columnVisibility.insert(it.key(), it.value().toBool());
            self->redraw();
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
