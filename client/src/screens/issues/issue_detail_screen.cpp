/*
 * Shows one issue as a page of cards and runs the actions on it: PDF export, starting the repair,
 * correcting costs and opening the linked maintenance. The loaded records live in m_store; its
 * changed signal leads to rebuild(), which builds the app bar, the bottom bar and the cards anew
 * from the store, the signed-in user and the flags kept here. Actions are coroutines that write
 * through the store and report with a snack bar or an error text. Since a wait can outlast the
 * state it started from, they copy what they need or read it again afterwards.
 */
#include "screens/issues/issue_detail_screen.h"

#include "components/app_bars.h"
#include "components/detail_card.h"
#include "components/detail_export.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "components/question_dialog.h"
#include "documents/issue_pdf_service.h"
#include "layouts/page_navigator.h"
#include "layouts/snack_bar.h"
#include "providers/auth_provider.h"
#include "providers/qr_session_provider.h"
#include "providers/route_provider.h"
#include "screens/issues/issue_cost_dialog.h"
#include "screens/issues/issue_detail_rules.h"
#include "screens/issues/issue_detail_sections.h"
#include "services/details/issue_detail_store.h"
#include "services/saved_version.h"
#include "utils/logger.h"

#include <QScrollArea>
#include <QTimer>

namespace IDR = IssueDetailRules;

// The order of the body matters. The export's callbacks and the cards read the store, the entry
// state takes the page, and rebuild() uses all of these together with m_actions, so the first
// rebuild() and the first load come last.
IssueDetailScreen::IssueDetailScreen(QString issueId, bool fromIssueActions, IssueDetailDeps deps,
                                     const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_issueId(std::move(issueId)), m_fromIssueActions(fromIssueActions),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("issueDetailScreen"));
    // the issue with what it links to, a placeholder until the first load
    m_store = new IssueDetailStore(m_issueId, m_deps.data, this);
    // The single path from loaded data to the view: whatever the store reports as changed is drawn
    // by a full rebuild, so loads started here need no redraw of their own.
    connect(m_store, &IssueDetailStore::changed, this, &IssueDetailScreen::rebuild);
    connect(m_store, &IssueDetailStore::failed, this, [this](const QString& message) {
        SnackBar::info(this, QStringLiteral("Arıza yüklenirken hata oluştu: ") + message);
    });
    // The callbacks ask for the state when they are called, so a status that turns to resolved
    // after a reload counts without further wiring. The changed callback runs rebuild(), which
    // needs m_page, created just below; it must not fire before the constructor has got that far.
    m_pdf = new DetailPdfExport(this, {.available = [this] { return currentIssue().status == IssueStatus::resolved; },
                                       .changed = [this] { rebuild(); },
                                       .attach = [](RouteProvider& r, std::function<void()> run) { r.setIssuePdfExportCallback(run); },
                                       .detach = [](RouteProvider& r) { r.clearIssuePdfExportCallback(); },
                                       .start = [this] { QCoro::connect(exportToPdf(), this, [] {}); }});
    m_page = new DetailPage({.name = QStringLiteral("issueDetail"), .desktop = isDesktop()}, this);
    // 1. the desktop view state of this screen's own entry
    m_entryState = std::make_unique<DetailEntryState>(
        this, m_page,
        DetailEntryState::Options{.saved = {.idKey = QStringLiteral("issueId"), .id = m_issueId, .screen = QStringLiteral("IssueDetailScreen")},
                                  .idKey = QStringLiteral("issueId"),
                                  .id = m_issueId});
    // 2. the user as the screen opens
    if (m_deps.auth)
        m_currentUser = m_deps.auth->currentUser();
    m_actions = {.retry = [this] { return loadData(true); },
                 .startRepair = [this] { return startIssueResolution(); },
                 .updateCosts = [this] { return openCostUpdateDialog(); },
                 .openMaintenance = [this] { openMaintenance(); }};

    // the observed holders: a change redraws the screen and loads the issue again
    if (m_deps.auth)
        connect(m_deps.auth, &AuthProvider::changed, this, &IssueDetailScreen::observedHolderChanged);
    if (m_deps.qrSession)
        connect(m_deps.qrSession, &QrSessionProvider::changed, this, &IssueDetailScreen::observedHolderChanged);

    // Draws once from the store's placeholder, so the page has its app bar and content before the
    // load below delivers anything.
    rebuild();
    // Started without waiting, as a constructor cannot suspend. The empty callback is enough
    // because the results arrive through the store's signals. The true also asks for the media and
    // the technician.
    QCoro::connect(loadData(true), this, [] {});
}

// Defined here and not in the header, where DetailEntryState is only forward declared: the
// unique_ptr needs the complete type to delete it.
IssueDetailScreen::~IssueDetailScreen() = default;

// The counterpart is detach() in onLeave(); between the two the route provider can hold this
// screen's export callback.
void IssueDetailScreen::onFirstFrame() { m_pdf->attach(); }

void IssueDetailScreen::onLeave()
{
    // Saved here explicitly, because viewState() returns an empty map once the screen counts as
    // left.
    m_entryState->save();
    m_pdf->detach();
}

QVariantMap IssueDetailScreen::viewState() const
{
    // written into the screen's own entry by onLeave, never into a newer one
    if (!isDesktop() || hasLeft())
        return {};
    return m_entryState->state();
}

bool IssueDetailScreen::isExportingPdf() const { return m_pdf->isExporting(); }
DetailCard* IssueDetailScreen::card(const QString& title) const { return m_page->card(title); }
QString IssueDetailScreen::rowValue(const QString& cardTitle, const QString& label) const
{
    return m_page->rowValue(cardTitle, label);
}
QScrollArea* IssueDetailScreen::scrollArea() const { return m_page->scrollArea(); }
CustomAppBar* IssueDetailScreen::appBar() const { return m_page->appBar(); }
QWidget* IssueDetailScreen::content() const { return m_page->content(); }

// This and the getters below hand out references into the store, not copies. A load may change
// what they refer to, so code that waits in between copies the value or calls the getter again.
const Issue& IssueDetailScreen::currentIssue() const { return m_store->issue(); }
const std::optional<Elevator>& IssueDetailScreen::elevator() const { return m_store->elevator(); }
const std::optional<Customer>& IssueDetailScreen::customer() const { return m_store->customer(); }
const std::optional<IssueMaintenanceLink>& IssueDetailScreen::maintenanceLink() const
{
    return m_store->maintenanceLink();
}
const std::optional<Maintenance>& IssueDetailScreen::linkedMaintenance() const { return m_store->linkedMaintenance(); }
bool IssueDetailScreen::isLoading() const { return m_store->isLoading(); }
const std::optional<QString>& IssueDetailScreen::errorMessage() const { return m_store->errorMessage(); }
bool IssueDetailScreen::isSettled() const { return m_store->isSettled(); }
int IssueDetailScreen::mediaRequests() const { return m_store->mediaRequests(); }
int IssueDetailScreen::technicianLookups() const { return m_store->technicianLookups(); }

// No auth provider is treated like nobody signed in. The provider is asked on each call, unlike
// m_currentUser, which keeps the user from the opening.
std::optional<User> IssueDetailScreen::signedInUser() const
{
    return m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
}

bool IssueDetailScreen::isBuildingManager() const
{
    const std::optional<User> user = signedInUser();
    return user && user->role == UserRole::buildingManager;
}

// Redraws at once, since roles and the QR session decide which cards and bars appear, but gathers
// the loads. If the user and the QR session both change before the event loop runs again, there
// are two rebuilds and one load.
void IssueDetailScreen::observedHolderChanged()
{
    rebuild();
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QPointer<IssueDetailScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the load starts, so a change that arrives while it is running schedules
        // another one instead of being dropped.
        self->m_reloadPending = false;
        // Without lookups: the media and the technician's name are not asked for again just
        // because a session changed.
        QCoro::connect(self->loadData(), self.data(), [] {});
    });
}

OwnedTask<void> IssueDetailScreen::loadData(bool lookups)
{
    co_await m_store->load(lookups);
}

// ------------------------------------------------------------------ actions

QList<std::pair<QString, QString>> IssueDetailScreen::menuItems() const { return m_pdf->menuItems(); }

void IssueDetailScreen::handleMenuSelection(const QString& value)
{
    if (value == DetailPdfExport::menuKey())
        QCoro::connect(exportToPdf(), this, [] {});
}

OwnedTask<void> IssueDetailScreen::exportToPdf()
{
    // This reference is used only for the checks ahead of the wait. The lambda below reads the
    // issue again and passes it on by value.
    const Issue& issue = currentIssue();
    if (!issue.id || issue.id->isEmpty() || !elevator()) {
        showError(QStringLiteral("Arıza bilgileri yüklenemedi"));
        co_return;
    }
    if (issue.status != IssueStatus::resolved) {
        showError(QStringLiteral("Sadece çözümlenmiş arızalar için PDF oluşturulabilir"));
        co_return;
    }
    // named: a lambda turned into a std::function inside co_await is destroyed twice (GCC 12)
    DetailPdfExport::Writing writing = [this] { return writePdf(currentIssue(), *elevator(), customer()); };
    co_await m_pdf->run(std::move(writing));
}

// The issue as it was when the export began, with its media and technician as stored.
OwnedTask<std::optional<QString>> IssueDetailScreen::writePdf(Issue issue, Elevator elevator, std::optional<Customer> customer)
{
    // The parameters are by value because the two reads below suspend, and a reload meanwhile must
    // not mix two states in one document. issue.id is dereferenced unchecked; exportToPdf() has
    // already refused a missing or empty id.
    const ExportEnvironment env = m_deps.exports;
    PhotoFetcher* fetcher = m_deps.photos;
    const QList<MaintenanceMedia> media = co_await m_store->storedMedia(*issue.id);
    const std::optional<User> technician = co_await m_store->technicianProfile(issue.technicianId.value_or(QString()));
    co_return co_await IssuePdfService::generateIssuePdf(issue, elevator, customer, media, technician, env, fetcher);
}

// Each condition must hold: mobile layout, opened from the issue actions, a signed-in technician,
// an active QR session with issue permission for this very elevator, and a faulty issue. With a
// session for elevator A and an issue on elevator B, for example, the bar stays hidden.
bool IssueDetailScreen::showsRepairBar() const
{
    if (isDesktop() || !m_fromIssueActions)
        return false;
    const std::optional<User> user = signedInUser();
    if (!user || user->role != UserRole::technician)
        return false;
    const QrSessionProvider* qr = m_deps.qrSession;
    if (!qr || qr->sessionState() == QRSessionState::inactive || qr->elevatorId() != currentIssue().elevatorId ||
        !qr->hasIssuePermission())
        return false;
    return currentIssue().status == IssueStatus::faulty;
}

OwnedTask<void> IssueDetailScreen::startIssueResolution()
{
    try {
        co_await m_store->startResolution();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueDetailScreen - Error starting issue resolution"), e);
        showError(QStringLiteral("Hata: ") + Logger::errorText(e));
        co_return;
    }
    // Reached only when the store call did not throw, so success is not announced for a failed
    // start.
    SnackBar::show(this, QStringLiteral("Arıza giderme işlemi başlatıldı"), SnackKind::brand, 4000);
}

OwnedTask<void> IssueDetailScreen::openCostUpdateDialog()
{
    // The screen may be destroyed during one of the waits below, so self is tested before members
    // are touched again. The dialog is the screen's child and goes with it, so the same test
    // covers the dialog pointer.
    QPointer<IssueDetailScreen> self(this);
    if (!currentIssue().id || currentIssue().id->isEmpty()) {
        showError(QStringLiteral("Arıza bilgileri yüklenemedi."));
        co_return;
    }
    // the dialog starts from the issue as stored
    co_await loadData();
    if (!self)
        co_return;
    auto* dialog = new IssueCostDialog(currentIssue(), this);
    // Copied before the dialog opens. A session change can reload the issue while the user types,
    // and reading updatedAt only at saving would then pass a newer time than the values the user
    // saw, hiding the conflict.
    const std::optional<QDateTime> readAt = currentIssue().updatedAt;
    m_costDialog = dialog;
    const int answer = co_await runDialog(dialog);
    if (!self)
        co_return;
    // Taken before deleteLater() and before the answer is looked at, so the dialog is released on
    // cancel as well.
    const IssueCostDialog::Result result = dialog->result();
    dialog->deleteLater();
    if (answer != QDialog::Accepted)
        co_return;

    // The flag reaches the sections through rebuild(), and it is cleared below after success and
    // failure alike.
    m_updatingCosts = true;
    rebuild();
    QString failure;
    try {
        co_await m_store->saveApprovedCosts(result.managerRemarks, result.paymentStatus, result.replacedPartsNotes,
                                            result.laborCost, result.partsCost, readAt);
        if (!self)
            co_return;
        // Still inside the try: an exception from this reload is reported like one from the save,
        // although the costs are already written by then.
        co_await loadData();
        if (self)
            SnackBar::info(this, QStringLiteral("Maliyet bilgileri güncellendi"), 4000);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueDetailScreen - Error updating approved issue costs"), e);
        // Kept for after the handler, because C++ does not allow co_await inside a catch block and
        // the conflict question has to wait for an answer.
        failure = Logger::errorText(e);
    }
    if (!self)
        co_return;
    m_updatingCosts = false;
    rebuild();
    if (const std::optional<QString> changed = SavedVersion::conflictSentence(failure)) {
        // nothing was written: the stored costs are shown on the user's word
        const bool load = co_await askToLoadNewerValues(this, *changed);
        // Declining leaves the page as it is. Accepting loads with lookups, as the user's own
        // refresh does.
        if (load && self)
            co_await loadData(true);
    } else if (!failure.isEmpty()) {
        SnackBar::info(this, QStringLiteral("Hata: ") + failure);
    }
}

// ------------------------------------------------------------------ layout

void IssueDetailScreen::rebuild()
{
    // Set ahead of the early returns below, so refresh stays reachable while loading and on the
    // error view.
    m_page->setAppBar({.title = isLoading() ? QStringLiteral("Arıza Detayı") : currentIssue().title,
                       .menuItems = m_pdf->menuEntries(),
                       .onMenuItemSelected = [this](const QString& v) { handleMenuSelection(v); },
                       .onRefresh = [this] { QCoro::connect(loadData(true), this, [] {}); }});
    // Two views of the user go in here: openedByBuildingManager follows the user from the opening,
    // while mayEditCosts follows whoever is signed in now.
    const IssueDetailSections s(*m_store, this, m_actions,
                                {.desktop = isDesktop(),
                                 .openedByBuildingManager = m_currentUser && m_currentUser->role == UserRole::buildingManager,
                                 .mayEditCosts = IDR::canEditResolvedCosts(currentIssue(), signedInUser()),
                                 .updatingCosts = m_updatingCosts});
    // the repair bar at the bottom of the page
    m_page->setBottomBar(showsRepairBar() && !isLoading() ? s.repairBar() : nullptr);
    // The loading check comes before the error check, so a retry shows the loading view even if an
    // earlier error text is still set.
    if (isLoading()) {
        m_page->showLoading();
        return;
    }
    // Mobile replaces the whole page with the error view; desktop goes on and draws its cards from
    // whatever the store holds.
    if (!isDesktop() && errorMessage()) {
        m_page->showMessage(s.errorView());
        return;
    }
    // A building manager gets no customer card in either layout. On mobile the card also needs a
    // loaded customer, while desktop asks for it regardless.
    const bool manager = isBuildingManager();
    if (isDesktop()) {
        m_page->showColumns({{{s.summaryCard(), s.elevatorCard(), s.checklistCard()}, 2},
                             {{manager ? nullptr : s.customerCard(), s.notesCard(), s.costCard(), s.desktopPhotosCard(),
                               s.maintenanceCard()},
                              1}},
                            {.margins = {24, 24, 24, 24}, .spacing = 20});
        return;
    }
    m_page->showColumns({{{s.summaryCard(), s.elevatorCard(), s.checklistCard(), s.costCard(), s.notesCard(),
                           s.mobilePhotosCard(), s.maintenanceCard(), customer() && !manager ? s.customerCard() : nullptr}}},
                        {});
}

void IssueDetailScreen::openMaintenance()
{
    if (!linkedMaintenance())
        return;
    // Copied, as the getter's reference belongs to the store and the id is handed on to another
    // page.
    const QString id = linkedMaintenance()->id;
    if (PageNavigator* navigator = pages(); navigator && m_deps.maintenancePage) {
        navigator->push(m_deps.maintenancePage(id));
        return;
    }
    // a desktop frame without a page stack opens it in its own body
    if (isDesktop() && routes())
        routes()->navigateToMaintenanceDetail(id);
}
