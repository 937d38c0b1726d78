/*
 * Shows the signed-in technician the open issues assigned to them, as expandable cards below a
 * search and filter header. setupStream fills m_assigned from two sources: a full load, which also
 * collects elevator addresses, districts and serial numbers in m_facts, and a live subscription
 * whose lists replace m_assigned as they arrive. Changes of data or filters end in redraw, which
 * picks one of four pages and keeps existing cards by issue id. The widgets must be built before
 * the first redraw, and a subscription still open is cancelled when the screen goes.
 */
#include "screens/issues/assigned_issues_screen.h"

#include "layouts/box_layouts.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_scaffold.h"
#include "models/elevator.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "screens/issues/issue_list_views.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace IR = IssueListRules;

namespace {

const QColor kAssignedRed = QColor::fromRgba(0xFFD32F2F);
const QColor kAssignedBlue = QColor::fromRgba(0xFF1976D2);

// The equal stretches above and below keep the icon and text in the middle of whatever height the
// page has.
QWidget* assignedCentred(const QString& icon, const QColor& color, const QString& text)
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, color, 64));
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* label = AppTypography::bodyLarge().withColor(AppColors::textSecondary).label(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    column->addStretch(1);
    return view;
}

} // namespace

AssignedIssuesScreen::AssignedIssuesScreen(AssignedIssuesDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("assignedIssuesScreen"));
    m_service = m_deps.issues;
    // A service handed in wins; one is created only when there is none but a backend is given.
    // With neither, m_service stays null and setupStream shows an error.
    if (!m_service && m_deps.backend)
        m_service = keptByItsTasks<IssueService>(*m_deps.backend);
    // The cards get the same service as the screen, whichever way it was obtained. This has to
    // happen before the first card is created in redraw.
    m_deps.card.issues = m_service;
    // Read once: without a signed-in user the id stays empty, and setupStream stops at its first
    // check.
    if (m_deps.auth && m_deps.auth->currentUser())
        m_technicianId = m_deps.auth->currentUser()->id;
    // setupStream redraws straight away and touches the button, the boxes and the page stack, so
    // they have to exist first.
    build();
    setupStream();
}

AssignedIssuesScreen::~AssignedIssuesScreen()
{
    if (m_subscribed && m_service)
        m_service->issueStream()->cancel(m_subscription);
}

// ------------------------------------------------------------------ loading

void AssignedIssuesScreen::setupStream()
{
    // Everything below relies on this check: takeList and loadWithLegacyMethod read the id without
    // testing it again.
    if (!m_technicianId) {
        m_error = QStringLiteral("Teknisyen bilgisi bulunamadı");
        m_isLoading = false;
        redraw();
        return;
    }
    try {
        // Thrown so that a missing service takes the same path as a failing one, through the catch
        // below to the error page.
        if (!m_service)
            throw std::runtime_error("Arıza servisi yok");
        // Retry, refresh and pull all come through here again; without the cancel each of them
        // would add another listener.
        if (m_subscribed)
            m_service->issueStream()->cancel(m_subscription);
        // Cleared before anything else can throw, so the destructor never cancels a subscription
        // that is already cancelled.
        m_subscribed = false;
        m_error.reset();
        // Has to be set before the load starts, because the load may take its shortcut and clear
        // the flag again at once.
        m_isLoading = true;
        redraw();
        QCoro::connect(loadWithLegacyMethod(), this, [] {});
        QPointer<AssignedIssuesScreen> self(this);
        // The listener holds the screen weakly and does nothing once it is gone.
        m_subscription = m_service->issueStream()->listen(this, [self](const QList<Issue>& issues) {
            if (self)
                self->takeList(issues);
        });
        m_subscribed = true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("AssignedIssuesScreen - Error setting up stream"), e);
        m_error = Logger::errorText(e);
        m_isLoading = false;
        redraw();
    }
}

// Leaves m_isLoading as it is: a list that arrives during the full load is stored, but the loading
// page stays until that load ends and puts its own result in place.
void AssignedIssuesScreen::takeList(const QList<Issue>& issues)
{
    QList<Issue> open;
    for (const Issue& issue : issues)
        if (IR::isOpenAssigned(issue, *m_technicianId))
            open.append(issue);
    m_assigned = IR::assignedOrder(open);
    redraw();
}

// Reads all issues, keeps the technician's open ones and looks up the elevators whose details the
// issues don't carry. After a wait the screen may be gone, so members are touched only once `self`
// has been checked.
OwnedTask<void> AssignedIssuesScreen::loadWithLegacyMethod()
{
    QPointer<AssignedIssuesScreen> self(this);
    // Shortcut for a repeated call: a non-empty list from a recent load is shown again without a
    // read. An empty list is always read anew, however recent the last load.
    if (m_lastLoad && !m_assigned.isEmpty() && m_lastLoad->secsTo(FirmTime::now()) < kReloadSeconds) {
        m_isLoading = false;
        redraw();
        co_return;
    }
    // Copied into locals because the coroutine can outlive the screen; the shared pointer also
    // keeps the service alive while its answer is awaited.
    std::shared_ptr<IssueService> service = m_service;
    IElevatorService* elevators = m_deps.card.elevators;
    const QString technician = *m_technicianId;
    try {
        // Counts the loads that got past the shortcut, including those that fail afterwards.
        ++m_fullLoads;
        const QList<Issue> all = co_await service->getAllIssues();
        if (!self)
            co_return;
        QList<Issue> open;
        for (const Issue& issue : all)
            if (IR::isOpenAssigned(issue, technician))
                open.append(issue);
        QStringList missing;
        for (const Issue& issue : std::as_const(open)) {
            // All three values must be there. An issue with address and district but no serial
            // number goes to the lookup, and none of its values are taken from the issue here.
            if (issue.elevatorAddress && issue.elevatorDistrict && issue.elevatorSerialNumber) {
                m_facts.address.insert(issue.elevatorId, *issue.elevatorAddress);
                m_facts.district.insert(issue.elevatorId, *issue.elevatorDistrict);
                m_facts.serial.insert(issue.elevatorId, *issue.elevatorSerialNumber);
            } else {
                missing.append(issue.elevatorId);
            }
        }
        if (!missing.isEmpty() && elevators) {
            // Every read starts at once; the load goes on when all have answered.
            std::vector<QCoro::Task<Elevator>> reads;
            reads.reserve(static_cast<std::size_t>(missing.size()));
            for (const QString& id : std::as_const(missing))
                reads.push_back(elevators->getElevatorById(id));
            // Gathered in a local list first, because the screen may disappear between two
            // answers; m_facts is filled after the check below.
            QList<std::pair<QString, Elevator>> answers;
            for (std::size_t i = 0; i < reads.size(); ++i) {
                // Caught per elevator, so one failed read costs only its own details. That
                // elevator's cards fall back to what the issue carries or to a waiting text.
                try {
                    answers.append({missing[static_cast<qsizetype>(i)], co_await std::move(reads[i])});
                } catch (const std::exception& e) {
                    Logger::warning(QStringLiteral("AssignedIssuesScreen - elevator read failed: ") + Logger::errorText(e));
                }
            }
            if (!self)
                co_return;
            for (const auto& [id, elevator] : std::as_const(answers)) {
                m_facts.address.insert(id, elevator.address);
                m_facts.district.insert(id, elevator.district);
                m_facts.serial.insert(id, elevator.serialNumber);
            }
        }
        // Facts are in place before the list is swapped in, so the redraw can already show and
        // filter by them. m_facts is added to and never emptied here, so details from earlier
        // loads remain.
        m_assigned = IR::assignedOrder(open);
        m_isLoading = false;
        // Set only after success, so a failed load does not feed the shortcut and the next call
        // reads again.
        m_lastLoad = FirmTime::now();
        redraw();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        // The earlier list stays in m_assigned, but the error page covers it until the next
        // setupStream clears the error.
        m_error = Logger::errorText(e);
        m_isLoading = false;
        redraw();
    }
}

// Moves the last load into the past, so the shortcut can expire without waiting: after
// ageLastLoad(60) the load counts as 60 seconds older. Does nothing before the first successful
// load.
void AssignedIssuesScreen::ageLastLoad(int seconds)
{
    if (m_lastLoad)
        m_lastLoad = m_lastLoad->addSecs(-seconds);
}

// ---------------------------------------------------------------- filters

QList<Issue> AssignedIssuesScreen::filteredIssues() const
{
    // Computed anew on each call. The facts are passed along because an elevator's details may be
    // known only from the lookup and not from the issue.
    return IR::assignedFiltered(m_assigned, m_filters, m_facts);
}

// Counts all assigned issues, not the filtered ones: with five assigned and a search that leaves
// two, the summary still counts over five.
int AssignedIssuesScreen::urgentIssues() const
{
    return static_cast<int>(std::count_if(m_assigned.begin(), m_assigned.end(), [](const Issue& i) { return i.isUrgent; }));
}

int AssignedIssuesScreen::inProgressIssues() const
{
    return static_cast<int>(std::count_if(m_assigned.begin(), m_assigned.end(),
                                          [](const Issue& i) { return i.status == IssueStatus::inProgress; }));
}

void AssignedIssuesScreen::setSearch(const QString& text)
{
    m_filters.search = text;
    redraw();
}

// An empty value lifts the filter.
void AssignedIssuesScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_filters.district = district;
    redraw();
}

void AssignedIssuesScreen::chooseStatus(const std::optional<QString>& status)
{
    m_filters.status = status;
    redraw();
}

void AssignedIssuesScreen::toggleUrgentOnly()
{
    m_filters.urgentOnly = !m_filters.urgentOnly;
    redraw();
}

// Refreshes the cards in place, so none of them is rebuilt for a changed session.
void AssignedIssuesScreen::qrSessionChanged()
{
    for (ExpandableIssueCard* card : std::as_const(m_cards))
        card->refresh();
}

// ------------------------------------------------------------------ views

QWidget* AssignedIssuesScreen::shownBody() const
{
    // Null until build has created the stack.
    return m_stack ? m_stack->currentWidget() : nullptr;
}

// Looked up by the visible caption, such as "Toplam"; an unknown caption gives null. The labels
// are replaced whenever redraw rebuilds the list, so don't keep the pointer across a redraw.
QLabel* AssignedIssuesScreen::summaryCount(const QString& label) const
{
    return m_summaryCounts.value(label);
}

void AssignedIssuesScreen::build()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Atanmış Arızalar"), .onRefresh = [this] { setupStream(); }});
    appBar->setObjectName(QStringLiteral("assignedIssuesAppBar"));

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("assignedHeader"));
    header->setStyleSheet(QStringLiteral("#assignedHeader { background: %1; border-bottom-left-radius: 12px; "
                                         "border-bottom-right-radius: 12px; }")
                              .arg(AppColors::css(AppColors::primary)));
    auto* headerColumn = Box::column(header, {16, 8, 16, 14}, 10);
    CustomSearchBar::Options search;
    search.hintText = QStringLiteral("Arıza Ara...");
    search.onChanged = [this](const QString& text) { setSearch(text); };
    m_search = new CustomSearchBar(search);
    m_search->field()->setClearButtonEnabled(true);
    headerColumn->addWidget(m_search);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    m_districtBox = new QComboBox;
    m_districtBox->setObjectName(QStringLiteral("district"));
    m_districtBox->setPlaceholderText(QStringLiteral("İlçe"));
    // activated fires only for a choice made by the user. redraw refills this box each time, and a
    // signal that also reacted to that would call chooseDistrict and redraw again without end.
    // "Tümü" carries an invalid QVariant, which becomes no filter.
    connect(m_districtBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_districtBox->itemData(i);
        chooseDistrict(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    m_statusBox = new QComboBox;
    m_statusBox->setObjectName(QStringLiteral("status"));
    m_statusBox->setPlaceholderText(QStringLiteral("Durum"));
    setComboChoices(m_statusBox,
                    {{QVariant(), QStringLiteral("Tümü")},
                     {QStringLiteral("faulty"), QStringLiteral("Arızalı")},
                     {QStringLiteral("in_progress"), QStringLiteral("Devam Ediyor")}},
                    QVariant());
    // With no entry selected the box shows its placeholder "Durum" instead of "Tümü".
    m_statusBox->setCurrentIndex(-1);
    connect(m_statusBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_statusBox->itemData(i);
        chooseStatus(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    // Not a checkable button: its look is set in redraw from m_filters.urgentOnly, so the two
    // cannot drift apart.
    m_urgentButton = new QToolButton;
    m_urgentButton->setObjectName(QStringLiteral("urgentOnly"));
    m_urgentButton->setFixedSize(40, 40);
    m_urgentButton->setIconSize(QSize(22, 22));
    m_urgentButton->setCursor(Qt::PointingHandCursor);
    connect(m_urgentButton, &QToolButton::clicked, this, &AssignedIssuesScreen::toggleUrgentOnly);
    controls->addWidget(m_districtBox, 1);
    controls->addWidget(m_statusBox, 1);
    controls->addWidget(m_urgentButton);
    headerColumn->addLayout(controls);

    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    m_loadingView = IssueViews::issueLoadingView(QStringLiteral("Arızalar yükleniyor..."));

    m_errorView = new QWidget;
    auto* error = new QVBoxLayout(m_errorView);
    error->addStretch(1);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), kAssignedRed, 64));
    error->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorLabel = AppTypography::bodyLarge().withColor(AppColors::textPrimary).label(QString());
    m_errorLabel->setObjectName(QStringLiteral("assignedErrorText"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    error->addWidget(m_errorLabel);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Tekrar Dene"));
    retry->setObjectName(QStringLiteral("assignedRetry"));
    retry->setProperty("filled", true);
    connect(retry, &QPushButton::clicked, this, &AssignedIssuesScreen::setupStream);
    error->addWidget(retry, 0, Qt::AlignHCenter);
    error->addStretch(1);

    auto* listContent = new QWidget;
    m_listColumn = Box::column(listContent, {16, 16, 16, 16}, 10);
    m_listView = verticalScrollArea(listContent, this);
    m_listView->setObjectName(QStringLiteral("assignedList"));
    // Only the list pulls; the indicator goes on turning behind the loading view.
    PullToRefresh::Options pull;
    pull.start = [this] { setupStream(); };
    // Tied to the loading flag, not to the end of setupStream, which returns while the load is
    // still waiting.
    pull.busy = [this] { return m_isLoading; };
    new PullToRefresh(m_listView, pull);

    m_emptyView = assignedCentred(QStringLiteral("assignment"), QColor::fromRgba(0xFF9E9E9E),
                                  QStringLiteral("Size atanmış arıza bulunmuyor"));
    // redraw switches between these four by pointer, so their order in the stack has no meaning
    // there.
    for (QWidget* w : {m_loadingView, m_errorView, m_listView, m_emptyView})
        m_stack->addWidget(w);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("assignedPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#assignedPage { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* pageColumn = Box::column(page, {0, 0, 0, 0}, 0);
    auto* centred = new QWidget;
    // Caps header and list together at 1200, so they keep the same width on a wide window.
    centred->setMaximumWidth(1200);
    auto* centredColumn = Box::column(centred, {0, 0, 0, 0}, 0);
    centredColumn->addWidget(header);
    centredColumn->addWidget(bodyHost, 1);
    auto* centring = new QHBoxLayout;
    centring->addWidget(centred, 1);
    pageColumn->addLayout(centring, 1);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, page));
}

// Offers each known district once. The values come from a hash table keyed by elevator, so they
// repeat and have no order: elevators in Kadıköy, Beşiktaş and Kadıköy give two entries, sorted
// below "Tümü".
void AssignedIssuesScreen::fillDistricts()
{
    QStringList districts;
    for (const QString& d : std::as_const(m_facts.district))
        if (!districts.contains(d))
            districts.append(d);
    std::sort(districts.begin(), districts.end());
    QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& d : std::as_const(districts))
        items.append({d, d});
    setComboChoices(m_districtBox, items, m_filters.district ? QVariant(*m_filters.district) : QVariant());
    // Without a chosen district the box goes back to its placeholder, even after the user picked
    // "Tümü".
    if (!m_filters.district)
        m_districtBox->setCurrentIndex(-1);
}

// Brings the whole screen in line with the current fields. Loading outranks an error, an error
// outranks the empty page, and only then are the cards touched; the early returns leave them as
// they are, so opened cards survive a reload.
void AssignedIssuesScreen::redraw()
{
    fillDistricts();
    m_urgentButton->setIcon(AppIcons::icon(QStringLiteral("priority_high"), m_filters.urgentOnly ? kAssignedRed : Qt::white, 22));
    m_urgentButton->setStyleSheet(m_filters.urgentOnly
                                      ? QStringLiteral("QToolButton { background: rgba(211,47,47,0.2); border-radius: 8px; }")
                                      : QStringLiteral("QToolButton { background: rgba(255,255,255,0.15); border-radius: 8px; }"));
    if (m_isLoading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    const QList<Issue> shown = filteredIssues();
    if (shown.isEmpty()) {
        m_stack->setCurrentWidget(m_emptyView);
        return;
    }
    // A card of an issue still shown stays, with its opening and its building,
    // and takes the issue as it is now; the others go.
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        // Taking an item out of the layout leaves its widget alive. The old summary is deleted
        // here, the cards are sorted out below; deleting the item itself removes only the layout's
        // entry.
        if (QWidget* w = item->widget(); w && !qobject_cast<ExpandableIssueCard*>(w))
            w->deleteLater();
        delete item;
    }
    // Old cards by issue id. Cards whose issue has no id, or an id already seen, cannot be matched
    // and go.
    QHash<QString, ExpandableIssueCard*> kept;
    for (ExpandableIssueCard* card : std::as_const(m_cards)) {
        if (card->issue().id && !kept.contains(*card->issue().id))
            kept.insert(*card->issue().id, card);
        else
            card->deleteLater();
    }
    m_cards.clear();
    // The labels in it belong to the old summary, which is on its way out.
    m_summaryCounts.clear();
    m_summary = new QFrame;
    m_summary->setObjectName(QStringLiteral("assignedSummary"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    m_summary->setStyleSheet(QStringLiteral("#assignedSummary { background: white; border-radius: 12px; }"));
    auto* summaryColumn = Box::column(m_summary, {16, 12, 16, 12});
    summaryColumn->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Arıza Özeti")));
    auto* counts = new QHBoxLayout;
    const auto count = [this, counts](const QString& label, int number, const QColor& color, const QString& icon) {
        auto* cell = new QWidget;
        cell->setToolTip(label + QStringLiteral(": ") + QString::number(number));
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setSpacing(2);
        auto* glyph = new QLabel;
        glyph->setPixmap(AppIcons::pixmap(icon, color, 26));
        cellColumn->addWidget(glyph, 0, Qt::AlignHCenter);
        QLabel* value = AppTypography::titleLarge().withWeight(700).withColor(color).label(QString::number(number));
        value->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(value);
        m_summaryCounts.insert(label, value);
        counts->addWidget(cell, 1);
    };
    count(QStringLiteral("Toplam"), static_cast<int>(m_assigned.size()), AppColors::primary, QStringLiteral("assignment"));
    count(QStringLiteral("Acil"), urgentIssues(), kAssignedRed, QStringLiteral("priority_high"));
    count(QStringLiteral("Devam Eden"), inProgressIssues(), kAssignedBlue, QStringLiteral("engineering"));
    summaryColumn->addLayout(counts);
    m_listColumn->addWidget(m_summary);
    for (const Issue& issue : shown) {
        const QString id = issue.elevatorId;
        // Picks the text for one detail: the looked-up fact first, then the value the issue
        // carries, then the waiting text.
        const auto text = [](const QHash<QString, QString>& table, const QString& key,
                             const std::optional<QString>& carried, const QString& waiting) {
            const auto it = table.constFind(key);
            if (it != table.constEnd())
                return *it;
            return carried ? *carried : waiting;
        };
        QString address = text(m_facts.address, id, issue.elevatorAddress, QStringLiteral("Adres yükleniyor..."));
        QString district = text(m_facts.district, id, issue.elevatorDistrict, QStringLiteral("İlçe yükleniyor..."));
        QString serial = text(m_facts.serial, id, issue.elevatorSerialNumber, QStringLiteral("Yükleniyor..."));
        // take also removes the card from `kept`, so no card is used twice and the rest are those
        // no longer needed. With cards A, B, C and issues B, D shown, B is reused, D gets a new
        // card, and A and C are left for deletion.
        ExpandableIssueCard* card = issue.id ? kept.take(*issue.id) : nullptr;
        if (card)
            card->setIssue(issue, std::move(address), std::move(district), std::move(serial));
        else
            card = new ExpandableIssueCard(issue, m_deps.card, std::move(address), std::move(district), std::move(serial));
        // m_cards follows the order of the shown issues and is the list the next redraw looks
        // through for cards to keep.
        m_cards.append(card);
        m_listColumn->addWidget(card);
    }
    for (ExpandableIssueCard* card : std::as_const(kept)) // issues no longer shown
        card->deleteLater();
    // Takes up the spare height, so a few cards stay at the top instead of spreading over the
    // page.
    m_listColumn->addStretch(1);
    m_stack->setCurrentWidget(m_listView);
}
