/*
 * Shows the unresolved issues of one elevator, with a button that depends on the issue's status,
 * and a card to report a new one. State sits in a few members (issues, elevator name, loading and
 * busy flags), and rebuild draws the page anew from them after a change. Issues arrive by two
 * routes, the explicit loadData and the service's stream, and both pass openIssuesOf before they
 * replace the list. Actions open another page, wait for it to close and then load again.
 * Coroutines check a guarded pointer after a wait, because the screen may have been destroyed in
 * between.
 */
#include "screens/onsite/issue_actions_screen.h"

#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/question_dialog.h"
#include "layouts/page_navigator.h"
#include "platform/core/app_lifecycle.h"
#include "providers/qr_session_provider.h"
#include "screens/onsite/onsite_kit.h"
#include "services/elevator_service.h"
#include "services/issue_service.h"
#include "theme/app_colors.h"
#include "utils/async_sleep.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "theme/shades.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {


// An entry of the list that opens the issue's detail when tapped.
class IssueActionsEntry : public PlainCard {
public:
    std::function<void()> onTap;
    IssueActionsEntry()
        : PlainCard({.tint = AppColors::white, .frame = AppColors::white})
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release and only while the pointer is still over the card, so a press can be called
    // off by dragging away before letting go.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        PlainCard::mouseReleaseEvent(event);
    }
};

struct IssueActionsLook {
    QString text;
    QColor colour;
};

// Gives the label and colour of a status. Resolved issues are filtered out before they reach the
// list, so they get an empty text and a neutral colour.
IssueActionsLook iaLook(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty: return {QStringLiteral("Arızalı"), Shades::blue500};
    case IssueStatus::inProgress: return {QStringLiteral("Devam Ediyor"), Shades::orange500};
    case IssueStatus::paused: return {QStringLiteral("Duraklatıldı"), Shades::orange700};
    case IssueStatus::pendingApproval: return {QStringLiteral("Çözüm Onay Bekliyor"), Shades::amber500};
    case IssueStatus::resolved: break;
    }
    return {QString(), AppColors::textSecondary};
}

} // namespace

IssueActionsScreen::IssueActionsScreen(QString elevatorId, QString buildingName, IssueActionsDeps deps,
                                       const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_elevatorId(std::move(elevatorId)), m_buildingName(std::move(buildingName)),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("IssueActionsScreen"));
    QPointer<IssueActionsScreen> self(this);
    m_content = OnSiteKit::makePage(this, QStringLiteral("Arıza İşlemleri"), [self] {
                    if (self)
                        QCoro::connect(self->loadData(), self.data(), [] {});
                }, [this] { return loadData(); }).content;
    // While the app was in the background the issues may have changed elsewhere, so coming back to
    // the foreground shows the loading view and fetches them again. Other state changes are
    // ignored.
    connect(&AppLifecycleSource::shared(), &AppLifecycleSource::stateChanged, this, [this](AppLifecycleState state) {
        if (state != AppLifecycleState::resumed)
            return;
        m_loading = true;
        rebuild();
        QCoro::connect(loadData(), this, [] {});
    });
    // The services are made before the loads and the stream below, which use them. The issue,
    // cache and elevator dependencies are dereferenced here without a check and must be set; the
    // session and the page functions may be missing and are tested where they are used.
    m_issueService = keptByItsTasks<IssueService>(*m_deps.issues);
    m_elevatorService = std::make_unique<ElevatorService>(*m_deps.cache, *m_deps.elevators);
    rebuild();
    // The name and the issues load independently, so a slow or failed name does not hold back the
    // list.
    QCoro::connect(loadElevatorInfo(), this, [] {});
    QCoro::connect(loadData(), this, [] {});
    setupIssuesStream();
}

IssueActionsScreen::~IssueActionsScreen() = default;

// Keeps the given order and copies the matches. For elevator A, a list of a faulty issue of A, a
// resolved one of A and a paused one of B gives just the first.
QList<Issue> IssueActionsScreen::openIssuesOf(const QList<Issue>& all, const QString& elevatorId)
{
    QList<Issue> open;
    for (const Issue& issue : all)
        if (issue.elevatorId == elevatorId && issue.status != IssueStatus::resolved)
            open.append(issue);
    return open;
}

// Fetches the name for the report card. A failure is only logged, not shown, because the card can
// fall back to the elevator's id.
OwnedTask<void> IssueActionsScreen::loadElevatorInfo()
{
    QPointer<IssueActionsScreen> self(this);
    try {
        const Elevator elevator = co_await m_elevatorService->getElevator(m_elevatorId);
        if (!self)
            co_return;
        m_elevatorName = elevator.name;
        // During loading there is no card to update; the rebuild that ends the loading picks the
        // name up.
        if (!m_loading)
            rebuild();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading elevator info"), e);
    }
}

// Fetches the issues and redraws, with the loading view in between. On failure the earlier issues
// stay in the list, loading ends and the error is shown. It handles its standard exceptions
// itself, so a caller that awaits it goes on even when the fetch failed.
OwnedTask<void> IssueActionsScreen::loadData()
{
    QPointer<IssueActionsScreen> self(this);
    m_loading = true;
    rebuild();
    try {
        const QList<Issue> all = co_await m_issueService->getAllIssues();
        if (!self)
            co_return;
        m_issues = openIssuesOf(all, m_elevatorId);
        m_loading = false;
        rebuild();
        // Comes after the list is in place, so a failed load does not start the issue session.
        if (m_deps.session)
            m_deps.session->startIssueSession();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueActionsScreen - Error loading data"), e);
        if (!self)
            co_return;
        m_loading = false;
        rebuild();
        showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
}

// Subscribes to the service's issue lists. Each list that arrives replaces the shown one and also
// ends a loading phase, whichever call began it. An error is logged and ends the loading, but
// leaves the last known issues on the page.
void IssueActionsScreen::setupIssuesStream()
{
    QPointer<IssueActionsScreen> self(this);
    m_issueService->issueStream()->listen(
        this,
        [self](const QList<Issue>& all) {
            if (!self)
                return;
            self->m_issues = openIssuesOf(all, self->m_elevatorId);
            self->m_loading = false;
            self->rebuild();
        },
        [self](const QString& error) {
            Logger::error(QStringLiteral("Error in issues stream: ") + error);
            if (!self)
                return;
            self->m_loading = false;
            self->rebuild();
        });
}

// Draws the whole page from the members, after clearing what was there. Widgets do not outlive a
// rebuild, so state that must last, such as a busy button, has to be kept in a member and not in
// the widget.
void IssueActionsScreen::rebuild()
{
    OnSiteKit::clear(m_content);
    if (m_loading) {
        m_content->addWidget(OnSiteKit::loadingView());
        m_content->addStretch(1);
        return;
    }
    // Without open issues the card is left out altogether; the report card below is shown in
    // either case.
    if (!m_issues.isEmpty()) {
        auto* card = new PlainCard;
        card->setObjectName(QStringLiteral("activeIssuesCard"));
        card->addHeader(QStringLiteral("report_problem"),
                        QStringLiteral("Aktif Arızalar (%1)").arg(m_issues.size()), Shades::orange500);
        for (int i = 0; i < m_issues.size(); ++i) {
            if (i > 0)
                card->addDivider();
            card->column()->addWidget(buildIssueItem(m_issues.at(i)));
        }
        m_content->addWidget(card);
    }
    auto* report = new PlainCard;
    report->setObjectName(QStringLiteral("reportIssueCard"));
    report->addHeader(QStringLiteral("add_circle"), QStringLiteral("Yeni Arıza Bildirimi"), Shades::green500);
    report->addRow(QStringLiteral("Bina"), m_buildingName);
    // Shows the id until the name has loaded, or for good if that failed.
    report->addRow(QStringLiteral("Asansör"), m_elevatorName.value_or(m_elevatorId));
    report->addText(QStringLiteral("Bu asansör için yeni bir arıza bildirimi oluşturabilirsiniz."));
    BusyButton* button = OnSiteKit::actionButton(QStringLiteral("Arıza Bildir"), QStringLiteral("report_problem"), Shades::green500);
    button->setObjectName(QStringLiteral("reportButton"));
    // The button is new after this rebuild, so it takes its busy state from the member; otherwise
    // a redraw during a report would offer it again.
    button->setBusy(m_reportBusy);
    button->setEnabled(!m_reportBusy);
    startsRequest(button, [this] { return reportNewIssue(); });
    report->column()->addWidget(button);
    m_content->addWidget(report);
    m_content->addStretch(1);
}

// Builds the entry of one issue: the status, its details and the next step. The step is a button
// to solve for faulty and in-progress issues, a button to resume for paused ones, and a plain
// notice for those waiting for approval.
QWidget* IssueActionsScreen::buildIssueItem(const Issue& issue)
{
    const IssueActionsLook look = iaLook(issue.status);
    auto* entry = new IssueActionsEntry;
    entry->setObjectName(QStringLiteral("issue:") + issue.id.value_or(QString()));
    entry->column()->setContentsMargins(0, 4, 0, 4);
    entry->addText(look.text, look.colour, false, true)->setObjectName(QStringLiteral("issueStatus"));
    entry->addText(issue.description);
    entry->addRow(QStringLiteral("Kategori"), issue.shownCategory());
    // The report time is converted to the firm's time zone, so the shown hour does not depend on
    // how the device is set.
    entry->addRow(QStringLiteral("Bildirim Tarihi"),
                  QLocale(QLocale::Turkish, QLocale::Turkey).toString(issue.reportTime.toTimeZone(FirmTime::zone()), QStringLiteral("dd.MM.yyyy HH:mm")));
    // Copied for the tap handler, which runs later, when the list behind the reference may have
    // been replaced.
    const QString id = issue.id.value_or(QString());
    entry->onTap = [this, id] { QCoro::connect(openDetail(id), this, [] {}); };
    if (issue.status == IssueStatus::faulty || issue.status == IssueStatus::inProgress) {
        BusyButton* fix = OnSiteKit::actionButton(QStringLiteral("Arızayı Gider"), QStringLiteral("build"), Shades::blue500);
        fix->setObjectName(QStringLiteral("fixButton"));
        // The issue is captured by value for the same reason.
        startsRequest(fix, [this, issue] { return fixIssue(issue); });
        entry->column()->addWidget(fix);
    } else if (issue.status == IssueStatus::paused) {
        BusyButton* resume =
            OnSiteKit::actionButton(QStringLiteral("Arıza Çözümüne Devam Et"), QStringLiteral("play_arrow"), Shades::green500);
        resume->setObjectName(QStringLiteral("resumeButton"));
        startsRequest(resume, [this, issue] { return resumeIssue(issue); });
        entry->column()->addWidget(resume);
    } else if (issue.status == IssueStatus::pendingApproval) {
        auto* box =
            new PlainCard({.tint = AppColors::withOpacity(AppColors::textSecondary, 12), .frame = AppColors::border});
        box->setObjectName(QStringLiteral("pendingApprovalBox"));
        box->addText(QStringLiteral("Çözüm onay bekliyor"), AppColors::textSecondary);
        entry->column()->addWidget(box);
    }
    return entry;
}

OwnedTask<void> IssueActionsScreen::openDetail(QString issueId)
{
    QPointer<IssueActionsScreen> self(this);
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.detailPage)
        co_return;
    QWidget* shown = m_deps.detailPage({{QStringLiteral("issueId"), issueId},
                                                       {QStringLiteral("onSite"), true},
                                                       {QStringLiteral("isDesktop"), false}});
    // Waits until the detail page has closed; the issue may have been changed there, so the list
    // is then loaded again whatever the page returned.
    co_await pushAndWait(navigator, shown);
    if (self)
        QCoro::connect(loadData(), this, [] {});
}

// Opens the resolve page with the issue as it was listed and loads again after it closes. Without
// a navigator or a page function nothing happens.
OwnedTask<void> IssueActionsScreen::fixIssue(Issue issue)
{
    QPointer<IssueActionsScreen> self(this);
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.resolvePage)
        co_return;
    QWidget* shown = m_deps.resolvePage(issue);
    co_await pushAndWait(navigator, shown);
    if (self)
        QCoro::connect(loadData(), this, [] {});
}

// Opens the report page for this elevator and keeps the report button busy until it closes. The
// flag is cleared after the try block, so a failure frees the button too.
OwnedTask<void> IssueActionsScreen::reportNewIssue()
{
    QPointer<IssueActionsScreen> self(this);
    m_reportBusy = true;
    if (!m_loading)
        rebuild();
    try {
        PageNavigator* navigator = pages();
        if (navigator && m_deps.reportPage) {
            QWidget* shown = m_deps.reportPage({{QStringLiteral("elevatorId"), m_elevatorId},
                                              {QStringLiteral("elevatorName"), m_elevatorName.value_or(QString())},
                                              {QStringLiteral("buildingName"), m_buildingName},
                                              {QStringLiteral("reporterType"), QStringLiteral("customer")}});
            const QVariant created = co_await pushAndWait(navigator, shown);
            // Reloads only for a real boolean true. The type test matters because toBool also
            // converts other values, such as a non-empty text, while a page closed without a
            // result gives an invalid variant.
            if (self && created.typeId() == QMetaType::Bool && created.toBool())
                QCoro::connect(loadData(), this, [] {});
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error reporting new issue"), e);
        if (self)
            showInfo(QStringLiteral("Arıza bildirimi sırasında hata oluştu: ") + Logger::errorText(e));
    }
    if (!self)
        co_return;
    m_reportBusy = false;
    if (!m_loading)
        rebuild();
}

// Resumes a paused issue in steps that depend on their order: change it on the service, reload the
// list, refresh the stream, then fetch the issue again and open its resolve page. The screen may
// vanish at each wait, so the pointer is tested after it.
OwnedTask<void> IssueActionsScreen::resumeIssue(Issue issue)
{
    QPointer<IssueActionsScreen> self(this);
    const QString id = issue.id.value_or(QString());
    // Puts the loading view in place of the buttons, so the same issue cannot be resumed twice by
    // a second tap.
    m_loading = true;
    rebuild();
    try {
        co_await m_issueService->resumeIssue(id);
        if (!self)
            co_return;
        co_await loadData();
        if (!self)
            co_return;
        m_issueService->refreshStream();
        showSuccess(QStringLiteral("Arıza devam ettirildi"));
        co_await Async::sleep(std::chrono::milliseconds(100));
        if (!self)
            co_return;
        // The issue passed in still carries its paused status, so the resolve page gets a newly
        // fetched one.
        const Issue fresh = co_await m_issueService->getIssueById(id);
        if (!self)
            co_return;
        if (PageNavigator* navigator = pages(); navigator && m_deps.resolvePage) {
            QWidget* shown = m_deps.resolvePage(fresh);
            co_await pushAndWait(navigator, shown);
            if (self) {
                QCoro::connect(loadData(), this, [] {});
                m_issueService->refreshStream();
            }
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error resuming issue"), e);
        if (self)
            showInfo(QStringLiteral("Arıza devam ettirilirken hata oluştu: ") + Logger::errorText(e));
    }
    if (!self)
        co_return;
    // If the resume call threw, loadData never ran to end the loading; without this the page would
    // stay on the loading view.
    if (m_loading) {
        m_loading = false;
        rebuild();
    }
}
