/*
 * Shows a customer's issue history as hand-painted cards behind a search field, with one stacked
 * area that switches between loading, empty, error and list views. request() reads the issues once
 * into m_loadedIssues, and shownIssues() derives the visible rows from that list, the search text
 * and the looked-up building names. State changes end in redraw(), which alone picks the stacked
 * view, so a method that changes a flag, the list or the query has to call it. The coroutines
 * check a QPointer after their own waits before they touch the screen again. Missing building
 * names are fetched after the first cards are drawn and then merged in by another redraw.
 */
#include "screens/issues/customer_issue_history_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/list_header_tools.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/elevator.h"
#include "providers/lists/issue_history_rules.h"
#include "providers/lists/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
#include "providers/lists/issue_building_names.h"
#include "services/customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

using namespace IssueViews;

const QColor kCustomerHistoryGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kCustomerHistoryRed = QColor::fromRgba(0xFFD32F2F);
const QColor kCustomerHistoryDarkGreen = QColor::fromRgba(0xFF2E7D32);

struct CustomerStatusLook {
    QString icon;
    QColor color;
};

// Chooses the icon and colour of the small square at the card's top right. Urgency plays no part
// here; the card's border and left icon carry it.
CustomerStatusLook customerStatusLook(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return {QStringLiteral("warning"), kCustomerHistoryRed};
    case IssueStatus::inProgress:
        return {QStringLiteral("engineering"), QColor::fromRgba(0xFF1976D2)};
    case IssueStatus::paused:
        return {QStringLiteral("pause_circle"), QColor::fromRgba(0xFFF57C00)};
    case IssueStatus::pendingApproval:
        return {QStringLiteral("pending_actions"), QColor::fromRgba(0xFF7B1FA2)};
    case IssueStatus::resolved:
        return {QStringLiteral("check_circle"), kCustomerHistoryDarkGreen};
    }
    // The switch has no default, so a compiler can warn when an enumerator is not handled. A value
    // outside the enum ends up here and gets the same look as faulty.
    return {QStringLiteral("warning"), kCustomerHistoryRed};
}

// Paints one card from top to bottom with a running y, so an absent category or description moves
// the later rows up. The heights used here fit the 176 px card height set in the constructor;
// change them together.
void paintCustomerIssueCard(QPainter* p, const QRect& card, const Issue& i)
{
    QPainterPath border;
    // A 2 px pen reaches 1 px to each side of its path. Drawing the path 1 px inside the card
    // keeps the urgent border within the card's rectangle.
    border.addRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
    p->setPen(i.isUrgent ? QPen(kCustomerHistoryRed, 2) : QPen(CardPaint::tint(AppColors::primary, 70), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(border);
    const QRect inner = card.adjusted(14, 12, -14, -10);
    if (i.isUrgent)
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 44, 44), QStringLiteral("priority_high"), 11, kCustomerHistoryRed, 30, false);
    else
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 44, 44), QStringLiteral("build"), 11, AppColors::primary, 26, false);
    const CustomerStatusLook look = customerStatusLook(i.status);
    CardPaint::iconSquare(p, QRect(inner.right() - 36, inner.top(), 36, 36), look.icon, 9, look.color, 36, false);
    // The text starts after the 44 px icon square and a 12 px gap. The width below also leaves out
    // the 36 px status square and 10 px before it.
    const int left = inner.left() + 56;
    const int width = inner.width() - 56 - 46;
    int y = inner.top();
    CardPaint::text(p, QRect(left, y, width, 36), i.title, AppColors::textPrimary, 14, QFont::DemiBold, 2);
    y += 38;
    const auto line = [&](const QString& icon, const QString& text) {
        CardPaint::iconText(p, QRect(left, y, width, 18), icon, kCustomerHistoryGrey, text, AppColors::textSecondary, 12);
        y += 19;
    };
    // shownIssues() has already filled in a looked-up name, so the placeholder means that none is
    // known, or not yet.
    line(QStringLiteral("business"), i.buildingName.isEmpty() ? QStringLiteral("Bina bilgisi yok") : i.buildingName);
    if (i.category)
        line(QStringLiteral("category"), *i.category);
    line(QStringLiteral("calendar_today"), i.reportTime.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    y = std::max(y + 2, inner.top() + 50);
    if (!i.description.isEmpty() && y < inner.bottom() - 14) {
        CardPaint::text(p, QRect(inner.left(), y, inner.width(), 36), QStringLiteral("Açıklama: ") + i.description, AppColors::textSecondary, 12, QFont::Normal, 2);
        y += 38;
    }
    // Drawn only if room is left. On a 176 px card inner.bottom() lies 153 below inner.top(), so
    // the limit is 139: after a category and a description y is 135 and the resolution still fits.
    if (i.resolution && !i.resolution->isEmpty() && y < inner.bottom() - 14)
        CardPaint::text(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("Çözüm: ") + *i.resolution, kCustomerHistoryDarkGreen, 12, QFont::Normal);
}

} // namespace

// m_names is built from m_deps.elevators and not from the parameter, which has been moved from by
// then. This relies on m_deps being declared before m_names in the class.
CustomerIssueHistoryScreen::CustomerIssueHistoryScreen(QString customerId, CustomerIssueHistoryDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_customerId(std::move(customerId)), m_deps(std::move(deps)),
      m_names(new IssueBuildingNames(m_deps.elevators, this))
{
    setObjectName(QStringLiteral("customerIssueHistoryScreen"));
    auto* appBar = new StandardAppBar(QStringLiteral("Arıza Geçmişi"));
    appBar->setObjectName(QStringLiteral("customerIssueHistoryAppBar"));

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("customerHistoryBody"));
    body->setStyleSheet(QStringLiteral("#customerHistoryBody { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* column = Box::column(body, {0, 0, 0, 0}, 0);
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("customerHistoryHeader"));
    header->setStyleSheet(QStringLiteral("#customerHistoryHeader { background: %1; border-bottom-left-radius: 20px; "
                                         "border-bottom-right-radius: 20px; }")
                              .arg(AppColors::css(AppColors::primary)));
    auto* headerRow = Box::row(header, {16, 8, 16, 16});
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("customerHistorySearch"));
    m_search->setPlaceholderText(QStringLiteral("Arıza Ara..."));
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), kCustomerHistoryGrey, 20), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // Filtering is local, so each change of the text costs a redraw and no request.
    connect(m_search, &QLineEdit::textChanged, this, &CustomerIssueHistoryScreen::setSearch);
    headerRow->addWidget(m_search, 1);
    auto* refreshButton = headerPanelTool(QStringLiteral("customerHistoryRefresh"), QStringLiteral("refresh"), QStringLiteral("Yenile"));
    refreshButton->setProperty("variant", QStringLiteral("onPrimary"));
    startsRequest(refreshButton, [this] { return refreshData(); });
    headerRow->addWidget(refreshButton);
    column->addWidget(header);

    auto* host = new QWidget;
    host->setMaximumWidth(1200);
    m_stack = new QStackedLayout(host);
    m_loadingView = issueLoadingView(QString());
    // The first widget added to a QStackedLayout becomes its current one, so the loading view
    // shows until redraw() chooses.
    m_stack->addWidget(m_loadingView);
    m_emptyView = new QWidget;
    m_emptyView->setObjectName(QStringLiteral("customerHistoryEmpty"));
    auto* emptyColumn = new QVBoxLayout(m_emptyView);
    QLabel* emptyText = AppTypography::bodyLarge().withColor(AppColors::textSecondary).label(QStringLiteral("Arıza kaydı bulunamadı"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    m_stack->addWidget(m_emptyView);
    m_errorView = new QWidget;
    m_errorView->setObjectName(QStringLiteral("customerHistoryError"));
    auto* errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), kCustomerHistoryRed, 56));
    errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorText = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QString());
    m_errorText->setObjectName(QStringLiteral("customerHistoryErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto* retryButton = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Yeniden Dene"));
    retryButton->setObjectName(QStringLiteral("customerHistoryRetry"));
    connect(retryButton, &QPushButton::clicked, this, &CustomerIssueHistoryScreen::retry);
    errorColumn->addWidget(retryButton, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorView);
    // The row key is the issue id; an issue without an id gets an empty key.
    m_model = new RowCardModel<Issue>([](const Issue& i) { return i.id.value_or(QString()); }, this);
    m_listView = new CardGridView({.cardHeight = 176, .columns = 1, .wideColumns = 1}, m_model);
    m_listView->setObjectName(QStringLiteral("customerHistoryCards"));
    // The painter looks the row up at paint time and draws nothing when the model has no such row.
    m_listView->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Issue* issue = m_model->rowAt(row))
            paintCustomerIssueCard(p, card, *issue);
    });
    connect(m_listView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Issue* issue = m_model->rowAt(row))
            openIssue(*issue);
    });
    m_stack->addWidget(m_listView);
    // The cards can be pulled, not the empty text; the indicator ends with
    // the refresh's pause, before the answer is in.
    PullToRefresh::Options pull;
    pull.start = [this] { QCoro::connect(refreshData(), this, [] {}); };
    // Equals the sleep in refreshData(); change both together, or the indicator no longer ends
    // with the pause.
    pull.holdMs = 300;
    new PullToRefresh(m_listView, pull);
    // At most 1200 wide, centred.
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(0, 8, 0, 0);
    centre->addStretch(1);
    // The 1:1000:1 stretch gives the host nearly the whole width until it reaches its maximum; the
    // side stretches share the rest. At 1600 px that is 1200 for the host and 200 on each side.
    centre->addWidget(host, 1000);
    centre->addStretch(1);
    column->addLayout(centre, 1);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, body));
    // Comes last because request() calls redraw(), which uses the stack and the views created
    // above.
    QCoro::connect(request(), this, [] {});
}

QWidget* CustomerIssueHistoryScreen::shownBody() const
{
    return m_stack->currentWidget();
}

// Names are put on copies and the held list keeps what the service returned. A name that arrives
// later therefore shows at the next redraw without a new request. Completion comes before the
// search, so customerSearch() receives the completed issues. Before a successful read the result
// is empty.
QList<Issue> CustomerIssueHistoryScreen::shownIssues() const
{
    if (!m_loadedIssues)
        return {};
    QList<Issue> issues;
    for (const Issue& issue : *m_loadedIssues) {
        if (issue.buildingName.isEmpty() && m_names->names().contains(issue.elevatorId))
            issues.append(issue.copyWith({.buildingName = m_names->names().value(issue.elevatorId)}));
        else
            issues.append(issue);
    }
    return IssueHistoryRules::customerSearch(issues, m_searchQuery);
}

// Text typed during a read is kept as well: redraw() stays on the loading view, and the query
// applies once the list is in.
void CustomerIssueHistoryScreen::setSearch(const QString& text)
{
    m_searchQuery = text;
    redraw();
}

// Asked at opening, after a refresh and on a retry only: a failure is not
// asked again at every redraw.
OwnedTask<void> CustomerIssueHistoryScreen::request()
{
    // One request at a time: a second call while one is running returns without counting or
    // asking.
    if (!m_deps.customers || m_requesting)
        co_return;
    QPointer<CustomerIssueHistoryScreen> self(this);
    // The local shared_ptr keeps the service alive across the wait even if the screen, and m_deps
    // with it, is destroyed.
    std::shared_ptr<CustomerService> customers = m_deps.customers;
    // Set before redraw() so that the loading view is chosen, and cleared on both the success and
    // the failure path, or no later request could start.
    m_requesting = true;
    m_error.reset();
    ++m_requests;
    redraw();
    try {
        QList<Issue> issues = co_await customers->getCustomerIssueHistory(m_customerId);
        if (!self)
            co_return;
        m_requesting = false;
        // An answer is stored only while no list is held. Code that wants fresh data must clear
        // m_loadedIssues first, as refreshData() does.
        if (!m_loadedIssues) {
            m_loadedIssues = issues;
            // The zero timer puts the name lookup into a later turn of the event loop, after the
            // redraw() below has put the cards up. With the screen as its context the timer does
            // not fire once the screen is gone.
            QTimer::singleShot(0, this, [this, issues] { QCoro::connect(fetchBuildingNames(issues), this, [] {}); });
        }
    } catch (const std::exception& e) {
        // Logged before the check on self, so a failure is recorded even when the screen has been
        // closed; Logger needs nothing from the screen.
        Logger::error(QStringLiteral("CustomerIssueHistoryScreen - Error: ") + Logger::errorText(e));
        if (!self)
            co_return;
        m_requesting = false;
        m_error = Logger::errorText(e);
    }
    redraw();
}

OwnedTask<void> CustomerIssueHistoryScreen::refreshData()
{
    QPointer<CustomerIssueHistoryScreen> self(this);
    // Covers the pause, when m_requesting is not yet set. redraw() tests it before m_error, so an
    // old error does not show during the pause either.
    m_isLoading = true;
    m_loadedIssues.reset();
    redraw();
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    if (!self)
        co_return;
    // No redraw() follows here, so the loading view stays up until request() redraws under its own
    // flag.
    m_isLoading = false;
    QCoro::connect(request(), this, [] {});
}

void CustomerIssueHistoryScreen::retry()
{
    // Asks without the pause of refreshData(); request() itself clears the old error.
    QCoro::connect(request(), this, [] {});
}

// Nothing is written back to m_loadedIssues: shownIssues() takes the names from m_names, so a
// redraw is enough to show them.
OwnedTask<void> CustomerIssueHistoryScreen::fetchBuildingNames(QList<Issue> issues)
{
    co_await m_names->lookUp(issues);
    redraw();
}

void CustomerIssueHistoryScreen::openIssue(const Issue& issue)
{
    // The detail page is built from the id alone, so an issue without one gets a message and no
    // navigation.
    if (!issue.id || issue.id->isEmpty()) {
        Logger::warning(QStringLiteral("Cannot navigate to issue detail: Invalid issue ID"));
        SnackBar::error(this, QStringLiteral("Arıza detayları görüntülenemiyor: Geçersiz ID."), 4000);
        return;
    }
    // Without a navigator or a page factory the tap has no effect. The result the page returns is
    // ignored.
    if (PageNavigator* navigator = pages(); navigator && m_deps.detailPage)
        navigator->push(m_deps.detailPage(*issue.id), [](const QVariant&) {});
}

// The order of the tests is the priority: a running read hides an error, and an error hides the
// list. Empty covers both no issues at all and a search without a match.
void CustomerIssueHistoryScreen::redraw()
{
    if (m_isLoading || m_requesting) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        m_errorText->setText(QStringLiteral("Hata: ") + *m_error);
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    const QList<Issue> shown = shownIssues();
    m_model->setRows(shown);
    m_listView->viewport()->update();
    m_stack->setCurrentWidget(shown.isEmpty() ? m_emptyView : static_cast<QWidget*>(m_listView));
}

// This and the two getters below read m_names directly, so they match what shownIssues() uses.
bool CustomerIssueHistoryScreen::isFetchingBuildingNames() const { return m_names->isFetching(); }
const QHash<QString, QString>& CustomerIssueHistoryScreen::buildingNames() const { return m_names->names(); }
int CustomerIssueHistoryScreen::elevatorReads() const { return m_names->reads(); }
