/*
 * Runs the page on which an issue is worked off: checklist, parts, notes and media are filled in,
 * saved along the way and submitted for approval. The constructor prepares the state; an issue
 * found during a maintenance stays behind the loading view until the load begun in onFirstFrame()
 * has ended. Edits go into m_state, m_notesText and m_media, and rebuild() draws the cards anew
 * from these. Saves go through saveIssueState(), one at a time under m_isSaving. m_isExiting
 * silences the lifecycle pause and the back question once leaving has begun, and m_isLoading holds
 * off auto-save ticks and a second submission.
 */
#include "screens/issue_resolution/resolve_issue_screen.h"

#include "layouts/box_layouts.h"
#include "enums/maintenance_status.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "components/work_media.h"
#include "layouts/page_navigator.h"
#include "platform/core/app_lifecycle.h"
#include "screens/maintenance_run/work_edits.h"
#include "screens/onsite/work_location_check.h"
#include "services/connectivity_helper_service.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/issue_service.h"
#include "services/media_upload_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "services/core/registry_services.h"
#include "components/app_bars.h"
#include "theme/shades.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using ResolveMark = IssueResolutionState::Mark;


// The field's time stamp: the current instant with its offset.
QString resolveStamp()
{
    return DateTimeUtils::toIso(QDateTime::currentDateTimeUtc());
}

QFrame* resolveDivider(const char* color = "#EEEEEE")
{
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    return divider;
}

// A label and its value: the label grey in a column 120 wide, both at the top.
QWidget* resolveInfoRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("resolveInfoRow"));
    row->setProperty("label", label);
    // The property holds the value as given, while the label below shows a copy with zero-width
    // spaces in it. For "a1-b2" the label's text has one character more, after the hyphen, so a
    // lookup by value has to use the property.
    row->setProperty("value", value);
    auto* line = Box::row(row, {0, 2, 0, 2});
    QLabel* l = AppTypography::bodyMedium().withColor(Shades::grey600).label(label);
    l->setFixedWidth(120);
    line->addWidget(l, 0, Qt::AlignTop);
    // an id has no blanks: it may break after its hyphens instead of widening the page
    QString shown = value;
    shown.replace(QLatin1Char('-'), QStringLiteral("-\u200B"));
    QLabel* v = AppTypography::bodyMedium().withWeight(500).label(shown);
    v->setWordWrap(true);
    line->addWidget(v, 1, Qt::AlignTop);
    return row;
}

// Switches a copy of the label's own font to italic and sets it back, so the size and weight
// chosen by the typography style stay as they are.
QLabel* resolveItalic(const QString& text, const QColor& color)
{
    QLabel* label = AppTypography::bodyMedium().withColor(color).label(text);
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Fills the services from the registry. It touches neither lifecycle nor autoSaveMs, so both keep
// the values the struct starts with; the constructor falls back to the shared lifecycle source
// when none is set.
ResolveIssueDeps ResolveIssueDeps::fromRegistry(ServiceLocator& registry)
{
    ResolveIssueDeps deps;
    takeServices(registry, deps.maintenances, deps.issues, deps.media, deps.functions, deps.client, deps.configuration,
                 deps.elevators, deps.buildings, deps.maps);
    takeOptionalServices(registry, deps.connectivity);
    return deps;
}

// The order counts: the issue's own parts and notes are set before saved work may overwrite them,
// and rebuild() comes last because it draws from all of it. An ordinary issue is ready when the
// constructor returns; a maintenance-found one waits for loadChecklistItems(), which
// onFirstFrame() starts.
ResolveIssueScreen::ResolveIssueScreen(Issue issue, ResolveIssueDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_issue(std::move(issue)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ResolveIssueScreen"));
    m_frame.stack = new QStackedLayout(this);
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("resolveProgress"));
    auto* center = new QVBoxLayout(loading);
    center->addStretch();
    center->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    center->addStretch();
    // setLoading() finds this view as widget(0), so nothing may be added to the stack before it.
    m_frame.stack->addWidget(loading);

    AppLifecycleSource* lifecycle = m_deps.lifecycle ? m_deps.lifecycle : &AppLifecycleSource::shared();
    connect(lifecycle, &AppLifecycleSource::stateChanged, this, &ResolveIssueScreen::lifecycleChanged);
    // Taken once per opening of the page; the submission sends it both as p_start_time and in the
    // start_time column.
    m_startTime = resolveStamp();
    // An empty id counts as no maintenance. Where this flag is true the id is present, which is
    // what lets loadChecklistItems() dereference it without a test.
    m_isMaintenanceIssue = m_issue.detectedDuringMaintenanceId && !m_issue.detectedDuringMaintenanceId->isEmpty();
    // the parts and the notes the issue holds
    m_state.parts() = IssueResolutionState::partsOf(m_issue);
    m_notesText = m_issue.resolution.value_or(QString());

    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setInterval(m_deps.autoSaveMs);
    connect(m_autoSaveTimer, &QTimer::timeout, this, [this] { autoSaveTick(); });
    // The timer runs from the start, also while the maintenance loads; autoSaveTick() decides
    // whether a tick writes anything.
    m_autoSaveTimer->start();
    Logger::info(QStringLiteral("Auto-save timer started."));

    // an ordinary issue's checklist is ready at once, a maintenance-found one's after its maintenance
    if (!m_isMaintenanceIssue) {
        m_state.setChecklist(m_issue.checklistItems, false);
        restorePausedState();
    } else {
        // Set directly and not through setLoading(): the submit button and the page do not exist
        // yet, and the rebuild() below applies the flag to both.
        m_isLoading = true;
    }
    rebuild();
}

ResolveIssueScreen::~ResolveIssueScreen() = default;

QString ResolveIssueScreen::title() const
{
    return m_isMaintenanceIssue ? QStringLiteral("Bakım Arızası Çözümü") : QStringLiteral("Arıza Çözümü");
}

// The widget inside the scroll area, or null as long as there is no scroll area.
// submitForApproval() searches it for the notes error.
QWidget* ResolveIssueScreen::content() const
{
    return m_frame.scroll ? m_frame.scroll->widget() : nullptr;
}

// The editor's text wins while there is an editor. Before the first rebuild() the stored copy
// answers, filled from the issue or from the saved work.
QString ResolveIssueScreen::notesText() const
{
    return m_notes ? m_notes->toPlainText() : m_notesText;
}

// Starts the loads side by side; none waits for another, so each redraws or reports by itself. A
// session is begun only for an issue that carries no saved work of either kind; with saved work
// the issue is simply taken up again.
void ResolveIssueScreen::onFirstFrame()
{
    QCoro::connect(loadIssueMedia(), this, [] {});
    if (m_isMaintenanceIssue)
        QCoro::connect(loadChecklistItems(), this, [] {});
    if (!m_issue.pausedChecklistState && !m_issue.currentChecklistState)
        QCoro::connect(startIssueSession(), this, [] {});
}

// Switches between the loading view and the page and keeps the submit button in step. Both are
// made by rebuild(), so a call before that just stores the flag.
void ResolveIssueScreen::setLoading(bool loading)
{
    m_isLoading = loading;
    if (m_submit)
        m_submit->setBusy(loading);
    if (m_frame.page)
        m_frame.stack->setCurrentWidget(loading ? m_frame.stack->widget(0) : m_frame.page);
}

// Opening -------------------------------------------------------------------------------

OwnedTask<void> ResolveIssueScreen::loadIssueMedia()
{
    // The page may be closed while the request is out; the pointer is then null and the coroutine
    // ends before it touches a member.
    QPointer<ResolveIssueScreen> self(this);
    try {
        const QList<MaintenanceMedia> media = co_await m_deps.media->getIssueMedia(m_issue.id.value_or(QString()));
        if (!self)
            co_return;
        // The fetched list replaces m_media as a whole. After an error the list stays as it was,
        // and the failure goes to the log alone.
        m_media = media;
        // This may run while the maintenance is still loading. m_isLoading is then still true, so
        // the loading view stays in front of the new cards.
        rebuild();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading issue media"), e);
    }
}

OwnedTask<void> ResolveIssueScreen::loadChecklistItems()
{
    QPointer<ResolveIssueScreen> self(this);
    // Stays empty when the maintenance has no checklist or cannot be loaded. setChecklist() then
    // puts the default list in its place, so the work can go on after an error too.
    std::optional<QList<ChecklistItem>> items;
    try {
        const Maintenance maintenance = co_await m_deps.maintenances->getMaintenance(*m_issue.detectedDuringMaintenanceId);
        if (!self)
            co_return;
        m_maintenance = maintenance;
        if (!maintenance.checklist.isEmpty())
            items = maintenance.checklist;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading maintenance data"), e);
        if (!self)
            co_return;
        showError(QStringLiteral("Bakım verisi yüklenirken hata: ") + SnackBar::messageOf(e, QString()));
    }
    // The checklist comes first and the saved work is laid over it, bringing back the marks and
    // texts of an earlier visit. The loading view goes only after both, so a half-filled list is
    // not offered for editing.
    m_state.setChecklist(items, true);
    restorePausedState();
    setLoading(false);
    rebuild();
}

// The paused state wins over the current one; with neither, the issue's own parts and notes stand.
// A value that cannot be read does not stop the opening: what was applied before it is kept, the
// success line is left out of the log, and the page still becomes ready.
void ResolveIssueScreen::restorePausedState()
{
    const std::optional<QJsonObject>& saved =
        m_issue.pausedChecklistState ? m_issue.pausedChecklistState : m_issue.currentChecklistState;
    if (saved) {
        if (m_state.restore(*saved, &m_notesText))
            Logger::info(QStringLiteral("State restored successfully for issue: ") + m_issue.id.value_or(QString()));
        // notesText() prefers the editor to m_notesText, so an editor that already exists must get
        // the restored text as well. In the constructor there is none yet, and notesCard() picks
        // the text up later.
        if (m_notes)
            m_notes->setPlainText(m_notesText);
    }
    // Set before the signal goes out. An ordinary issue gets here inside the constructor, before a
    // caller can connect to ready(), so for it the flag is what still tells afterwards.
    m_ready = true;
    emit ready();
}

// Opens the session through the edge function and falls back to a direct table write. Success and
// refusal both end it at once; an exception, or a reply that is neither, goes on to the fallback.
// It works on its by-value arguments alone and so needs no page while it waits. True means that
// one of the two ways went through.
QCoro::Task<bool> ResolveIssueScreen::beginIssueSession(ResolveIssueDeps deps, QString id)
{
    try {
        QJsonObject data;
        data.insert(QStringLiteral("issueId"), id);
        const QJsonObject body = EdgeReply::body(QStringLiteral("startIssueSession"), data);
        const QJsonObject reply = co_await deps.functions->callFunction(QStringLiteral("issue-operations"), body);
        if (EdgeReply::succeeded(reply)) {
            Logger::info(QStringLiteral("Issue session started successfully via edge function: ") + id);
            co_return true;
        }
        // a refusal is the answer: the table would refuse the same
        if (EdgeReply::refused(reply)) {
            Logger::error(QStringLiteral("Issue session refused: ") + EdgeReply::errorText(reply));
            co_return false;
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Issue session call failed"), e);
    }
    Logger::info(QStringLiteral("Edge function failed, using direct update"));
    try {
        // One stamp serves both columns, so start_time and updated_at are equal.
        const QString stamp = resolveStamp();
        QJsonObject columns;
        columns.insert(QStringLiteral("status"), QStringLiteral("inProgress"));
        columns.insert(QStringLiteral("start_time"), stamp);
        columns.insert(QStringLiteral("updated_at"), stamp);
        QueryBuilder update = deps.client->from(QStringLiteral("issues"));
        update.update(columns).eq(QStringLiteral("id"), id);
        co_await update.execute();
        Logger::info(QStringLiteral("Issue session started via direct update: ") + id);
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error starting issue session"), e);
    }
    co_return false;
}

OwnedTask<void> ResolveIssueScreen::startIssueSession()
{
    // Only a faulty issue with an id is begun. One that is already in progress, or in another
    // state, keeps its status and its start time.
    if (m_issue.status != IssueStatus::faulty || !m_issue.id)
        co_return;
    // the call and its fallback write go to their end when the page is left meanwhile
    auto starting = beginIssueSession(m_deps, *m_issue.id);
    const bool started = co_await std::move(starting);
    if (started)
        emit sessionStarted();
}

// Saving, pausing, leaving ----------------------------------------------------------------

QStringList ResolveIssueScreen::mediaUrls() const
{
    return WorkMedia::urlsOf(m_media);
}

// Lets the tick pass while the page loads or another save runs, and for an issue that is not in
// progress. A skipped tick needs no making up, because each save writes the whole state and not
// the changes since the last one.
void ResolveIssueScreen::autoSaveTick()
{
    if (m_isLoading || m_isSaving || m_issue.status != IssueStatus::inProgress)
        return;
    QCoro::connect(saveIssueState(false), this, [](bool) {});
}

// Writes the work as soon as the connection is back instead of waiting for the next tick.
// saveIssueState() turns the call away by itself when a save is already running.
void ResolveIssueScreen::connectionRestored()
{
    if (m_issue.status == IssueStatus::inProgress)
        QCoro::connect(saveIssueState(false), this, [](bool) {});
}

// Pauses the issue when the app reports paused or detached. Nothing is written for a resolved
// issue, nor while m_isExiting is set, which covers the leave question, the pause that follows it
// and a finished submission.
void ResolveIssueScreen::lifecycleChanged(AppLifecycleState state)
{
    if (m_isExiting || m_issue.status == IssueStatus::resolved)
        return;
    if (state == AppLifecycleState::paused || state == AppLifecycleState::detached)
        QCoro::connect(saveIssueState(true), this, [](bool) {});
}

// Collects the whole work into one map and writes it: a pause goes through the issue service as
// compact JSON text, any other save puts the object into current_checklist_state. With a save
// running or no issue id it returns false at once and emits neither signal, so a caller that must
// not miss its save has to wait for m_isSaving first, as askToLeave() does.
OwnedTask<bool> ResolveIssueScreen::saveIssueState(bool pause)
{
    if (m_isSaving || !m_issue.id)
        co_return false;
    QPointer<ResolveIssueScreen> self(this);
    // A copy kept by the coroutine, because the log line after the wait uses it even when the page
    // is gone.
    const QString id = *m_issue.id;
    // Set before the first wait, so that a tick, a lifecycle change and a restored connection
    // cannot have two writes under way at once.
    m_isSaving = true;
    Logger::info(QStringLiteral("Saving issue state... setBackground: %1, issueId: %2")
                     .arg(pause ? QStringLiteral("true") : QStringLiteral("false"), id));
    QString failure;
    try {
        const QJsonObject state = m_state.stateMap(notesText(), mediaUrls());
        if (pause) {
            co_await m_deps.issues->pauseIssue(id, QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
            Logger::info(QStringLiteral("Issue paused due to background state"));
        } else {
            QJsonObject columns;
            columns.insert(QStringLiteral("current_checklist_state"), state);
            // the plain local time, as the saved work's readers take it
            columns.insert(QStringLiteral("updated_at"), DateTimeUtils::toIso(FirmTime::now()));
            QueryBuilder update = m_deps.client->from(QStringLiteral("issues"));
            update.update(columns).eq(QStringLiteral("id"), id);
            co_await update.execute();
        }
        Logger::info(QStringLiteral("Issue state saved successfully for ") + id);
        // Only the flag and the signal need the page; the result is true whether or not it is
        // still there. The flag is cleared before the signal, so a slot may already start the next
        // save.
        if (self) {
            m_isSaving = false;
            emit stateSaved(pause, state);
        }
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Failed to save issue state"), e);
        failure = SnackBar::messageOf(e, QString());
    }
    if (self) {
        m_isSaving = false;
        // Emitted before the coroutine returns, so askToLeave() holds the error text by the time
        // its own wait ends.
        emit saveFailed(failure);
    }
    co_return false;
}

// Returns true whether or not a question is opened, since the page is popped by askToLeave() after
// a yes and a stored pause. While m_isExiting is set, a further request opens no second question.
bool ResolveIssueScreen::onBackRequested()
{
    if (!m_isExiting)
        QCoro::connect(askToLeave(), this, [] {});
    return true;
}

// Asks, waits for a running save, writes the pause and pops the page only when the pause was
// stored. A no or a failed save clears m_isExiting, so that the back request and the lifecycle
// pause work again; after a success it stays set.
OwnedTask<void> ResolveIssueScreen::askToLeave()
{
    QPointer<ResolveIssueScreen> self(this);
    m_isExiting = true;
    const Question question{.title = QStringLiteral("Arıza Çözümünden Çıkış"),
                            .text = QStringLiteral("Arıza çözümünden çıkmak istediğinize emin misiniz? Mevcut ilerleme "
                                                   "kaydedilecek ve arıza DURAKLATILACAKTIR."),
                            .yes = QStringLiteral("Çıkış Yap ve Duraklat"),
                            .no = QStringLiteral("İptal")};
    const bool leave = co_await askQuestion(this, question);
    if (!self)
        co_return;
    if (!leave) {
        m_isExiting = false;
        co_return;
    }
    // a save running now is let to finish, then the pause is written
    while (self && m_isSaving)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (!self)
        co_return;
    QString failure;
    // The slot writes into a local of this coroutine, so it is disconnected as soon as the save
    // has ended. If the page is gone by then, the connection went with it.
    const QMetaObject::Connection failed =
        connect(this, &ResolveIssueScreen::saveFailed, this, [&failure](const QString& error) { failure = error; });
    const bool saved = co_await saveIssueState(true);
    if (!self)
        co_return;
    disconnect(failed);
    if (!saved) {
        // the dialog promised the work would be kept: say it was not, and stay
        m_isExiting = false;
        // The failure text is empty when the save was turned away without a signal, for instance
        // for an issue without an id; the general sentence then stands in.
        showError(QStringLiteral("Hata: ") + (failure.isEmpty() ? QStringLiteral("Arıza duraklatılırken bir hata oluştu") : failure));
        co_return;
    }
    if (PageNavigator* navigator = pages())
        navigator->pop();
}

// Submission -------------------------------------------------------------------------------

QCoro::Task<bool> ResolveIssueScreen::submitResolution(ResolveIssueDeps deps, Submission work, QPointer<QWidget> page,
                                                       std::function<void()> submitted)
{
    // The place check comes before the submission, so a technician who does not pass it has sent
    // nothing.
    const WorkLocationCheck check{.maps = deps.maps,
                                  .configuration = deps.configuration,
                                  .elevators = deps.elevators,
                                  .buildings = deps.buildings,
                                  .purpose = QStringLiteral("Arızayı tamamlamak"),
                                  .subject = QStringLiteral("issue completion")};
    // the call made before the wait: no temporaries of a suspended expression
    auto checking = checkWorkLocation(page, check, work.elevatorId, work.userId);
    // This is the one source of a false result. A submission that fails is thrown instead, so the
    // caller can tell the two apart.
    const bool near = co_await std::move(checking);
    if (!near)
        co_return false;
    try {
        // A missing name holds nothing up. If the profile cannot be read or its name is not a
        // string, the call goes out without p_technician_name and the later write leaves
        // technician_name alone.
        std::optional<QString> name;
        try {
            QueryBuilder read = deps.client->from(QStringLiteral("profiles"));
            read.select(QStringLiteral("name")).eq(QStringLiteral("id"), work.userId);
            const QJsonObject profile = co_await read.single();
            if (profile.value(QStringLiteral("name")).isString())
                name = profile.value(QStringLiteral("name")).toString();
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Failed to get technician name"), e);
        }
        // Taken after the place check and used by the call and by the column write, so both carry
        // the same end time.
        const QString endTime = resolveStamp();
        QJsonObject params;
        params.insert(QStringLiteral("p_issue_id"), work.issueId);
        params.insert(QStringLiteral("p_resolution_notes"), work.notes);
        params.insert(QStringLiteral("p_replaced_parts_notes"), work.partsText);
        params.insert(QStringLiteral("p_images"), QJsonArray::fromStringList(work.images));
        params.insert(QStringLiteral("p_checklist_items"), work.checklist);
        params.insert(QStringLiteral("p_elevator_id"), work.elevatorId);
        params.insert(QStringLiteral("p_building_name"), work.buildingName);
        params.insert(QStringLiteral("p_end_time"), endTime);
        params.insert(QStringLiteral("p_start_time"), work.startTime);
        if (name)
            params.insert(QStringLiteral("p_technician_name"), *name);
        co_await deps.client->rpc(QStringLiteral("submit_issue_for_approval_rpc"), params);
        Logger::info(QStringLiteral("Issue %1 submitted for approval successfully via RPC.").arg(work.issueId));
        // Called before the second write and not after it, because an auto-save tick could fall
        // into the wait for that write.
        submitted();
        try {
            // The issue is handed in by now, so a failure of this write is logged and the result
            // stays true. Passing it on would make the page report an error for a submission that
            // went through.
            QJsonObject columns;
            columns.insert(QStringLiteral("technician_id"), work.userId);
            columns.insert(QStringLiteral("end_time"), endTime);
            columns.insert(QStringLiteral("start_time"), work.startTime);
            if (name)
                columns.insert(QStringLiteral("technician_name"), *name);
            QueryBuilder update = deps.client->from(QStringLiteral("issues"));
            update.update(columns).eq(QStringLiteral("id"), work.issueId);
            co_await update.execute();
            Logger::info(QStringLiteral("Updated technician information directly in issues table"));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Failed to update technician info directly"), e);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error submitting issue for approval via RPC"), e);
        throw;
    }
    co_return true;
}

// Checks the form, copies the work into a Submission and hands it to submitResolution(). All of it
// is read before the first wait, so a later edit or a closed page does not change what is sent. It
// ends in one of three ways: sent, which pops the page with true; turned away by the place check,
// which returns to the form; or an exception, whose message is shown.
OwnedTask<void> ResolveIssueScreen::submitForApproval()
{
    // The checks from here to the user lookup come before the busy state is set, so each of them
    // can return with nothing to undo.
    if (m_isLoading)
        co_return;
    if (notesText().isEmpty()) {
        Logger::warning(QStringLiteral("Validation failed for issue resolution form."));
        // The label is found by the object name notesCard() gives it. If the two names came apart,
        // the check would still stop the submission but show no reason.
        if (QLabel* error = content() ? content()->findChild<QLabel*>(QStringLiteral("resolveNotesError")) : nullptr)
            error->show();
        co_return;
    }
    const std::optional<BackendUser> user = m_deps.client->auth().currentUser();
    if (!user) {
        Logger::warning(QStringLiteral("No signed-in user: the resolution is not submitted."));
        co_return;
    }
    QJsonArray checklist;
    for (const ChecklistItem& item : m_state.finalChecklist())
        checklist.append(item.toJson());
    Submission work{.issueId = m_issue.id.value_or(QString()),
                    .elevatorId = m_issue.elevatorId,
                    .buildingName = m_issue.buildingName,
                    .notes = notesText(),
                    .partsText = m_state.partsText(),
                    .images = mediaUrls(),
                    .checklist = QString::fromUtf8(QJsonDocument(checklist).toJson(QJsonDocument::Compact)),
                    .startTime = m_startTime,
                    .userId = user->id};
    // busy from the tap on: the position check takes a while, and a second tap starts nothing
    setLoading(true);
    QPointer<ResolveIssueScreen> self(this);
    // from the submission on the issue waits for approval: nothing of this page writes it again
    const std::function<void()> submitted = [self] {
        if (!self)
            return;
        // The flag keeps lifecycleChanged() from pausing the issue and a back request from asking;
        // the stopped timer ends the auto-save.
        self->m_isExiting = true;
        self->m_autoSaveTimer->stop();
    };
    QString failure;
    try {
        // the place check, the submission and the technician's columns go to their end without the page
        auto submitting = submitResolution(m_deps, std::move(work), QPointer<QWidget>(this), submitted);
        const bool sent = co_await std::move(submitting);
        if (!sent) {
            setLoading(false);
            co_return;
        }
        SnackBar::success(this, QStringLiteral("Arıza çözümü onaya gönderildi."), 4000);
        // Cleared without setLoading(), which would bring the form back to the front just before
        // the page is popped.
        m_isLoading = false;
        if (PageNavigator* navigator = pages())
            navigator->pop(true);
        co_return;
    } catch (const std::exception& e) {
        // logged by the submission
        failure = SnackBar::messageOf(e, QString());
    }
    showError(QStringLiteral("Arıza çözümü işlemi sırasında RPC hatası: ") + failure);
    setLoading(false);
}

// Editing -----------------------------------------------------------------------------------

OwnedTask<void> ResolveIssueScreen::markBoxClicked(QString title, ResolveMark mark, bool on)
{
    // The state named in the question is the one about to be lost. Ticking unsuitable on an item
    // marked suitable names the suitable state; unticking unsuitable names unsuitable itself.
    const QString current = on ? m_state.currentStateText(title, mark) : MaintenanceRunState::markText(mark);
    return WorkEdits::changeMark(this, &m_state, title, mark, on, m_state.hasAnyMark(title), current,
                                 [this] { rebuild(); });
}

OwnedTask<void> ResolveIssueScreen::pickMedia()
{
    // The helper gets m_media by address, not as a copy, and calls back into the page for the busy
    // state and the redraw. The uploader is the technician the issue names, or an empty text when
    // it names none.
    return WorkMedia::pick(this, {.service = m_deps.media,
                                  .media = &m_media,
                                  .description = QStringLiteral("Issue resolution media"),
                                  .ownerId = m_issue.id.value_or(QString()),
                                  .forIssue = true,
                                  .uploaderId = m_issue.technicianId.value_or(QString()),
                                  .setBusy = [this](bool busy) { setLoading(busy); },
                                  .redraw = [this] { rebuild(); },
                                  .redraws = WorkMedia::Redraw::atEnd});
}

OwnedTask<void> ResolveIssueScreen::removeMedia(int position)
{
    // The position comes from an indexOf(), which gives -1 for an item no longer in the list; such
    // a tap ends here. With three items, positions 0 to 2 pass and 3 does not.
    if (position < 0 || position >= m_media.size())
        co_return;
    co_await WorkMedia::remove(
        this, {.service = m_deps.media,
               .media = &m_media,
               .item = m_media.at(position),
               .forIssue = true,
               .setBusy = [this](bool busy) { setLoading(busy); },
               .redraw = [this] { rebuild(); },
               .redraws = WorkMedia::Redraw::atEnd,
               .removedKind = SnackKind::warning,
               .refused = [](const QString&) { return QStringLiteral("Silme işlemi başarısız oldu"); },
               .failedPrefix = QStringLiteral("Medya silinemedi: "),
               .prefixesRefusal = true,
               .logsRemoval = true,
               .failureLog = QStringLiteral("Failed to remove media")});
}

// The page ------------------------------------------------------------------------------------

void ResolveIssueScreen::rebuild()
{
    // The cards are made anew from the stored state, so a change of m_state, m_media or
    // m_maintenance needs one call of rebuild() to show. What lives in a widget alone is lost:
    // typed notes survive because notesCard() mirrors them into m_notesText, while a visible notes
    // error is hidden again.
    QVBoxLayout* cards = WorkEdits::cardColumn(QStringLiteral("resolve"));
    cards->addWidget(issueInfoCard());
    if (m_isMaintenanceIssue && m_maintenance)
        cards->addWidget(maintenanceInfoCard());
    cards->addWidget(descriptionCard());
    cards->addWidget(checklistInfoCard());
    cards->addWidget(fullChecklistCard());
    cards->addWidget(WorkEdits::partsCard(m_parts, m_state.parts(), this, [this] { rebuild(); }));
    cards->addWidget(notesCard());
    cards->addWidget(mediaCard());
    cards->addStretch();
    auto* bar = new CustomAppBar({.title = title(), .backgroundColor = AppColors::primary});
    WorkEdits::show(m_frame, cards, bar, m_deps.connectivity, this, [this] { connectionRestored(); });
    // The page has just been replaced, so the loading flag is applied once more; otherwise a
    // redraw while the maintenance loads could bring the form forward too early.
    setLoading(m_isLoading);
}

// A missing id is shown as N/A, whereas a missing severity leaves its row out.
QWidget* ResolveIssueScreen::issueInfoCard()
{
    auto* card = new DetailCard(QStringLiteral("Arıza Bilgileri"), QStringLiteral("build"));
    card->setProperty("section", QStringLiteral("resolveIssueInfo"));
    card->setIconTint(AppColors::primary);
    card->rows()->addWidget(resolveDivider());
    card->rows()->addWidget(resolveInfoRow(QStringLiteral("Arıza ID"), m_issue.id.value_or(QStringLiteral("N/A"))));
    card->rows()->addWidget(resolveInfoRow(QStringLiteral("Başlık"), m_issue.title));
    card->rows()->addWidget(resolveInfoRow(QStringLiteral("Asansör"), m_issue.elevatorId));
    card->rows()->addWidget(resolveInfoRow(QStringLiteral("Bina"), m_issue.buildingName));
    if (m_issue.severity)
        card->rows()->addWidget(resolveInfoRow(QStringLiteral("Şiddet"), displayName(*m_issue.severity)));
    return card;
}

// Reads m_maintenance without a test. rebuild() calls it only when the maintenance is there, and
// any other caller has to keep to that.
QWidget* ResolveIssueScreen::maintenanceInfoCard()
{
    auto* card = new DetailCard(QStringLiteral("Bakım Bilgileri"), QStringLiteral("engineering"));
    card->setProperty("section", QStringLiteral("resolveMaintenanceInfo"));
    card->setTitleColor(Shades::blue500);
    card->setIconTint(Shades::blue500);
    card->rows()->addWidget(resolveDivider());
    // Day and month are written without leading zeros: the fifth day of the third month begins
    // with "5.3.". An invalid date would come out as "0.0.0", because QDate answers 0 for its
    // parts.
    const QDate date = m_maintenance->date.date();
    card->rows()->addWidget(resolveInfoRow(QStringLiteral("Bakım ID"), m_maintenance->id));
    card->rows()->addWidget(resolveInfoRow(
        QStringLiteral("Bakım Tarihi"), QStringLiteral("%1.%2.%3").arg(date.day()).arg(date.month()).arg(date.year())));
    card->rows()->addWidget(resolveInfoRow(QStringLiteral("Durum"), displayName(m_maintenance->status)));
    card->rows()->addWidget(resolveInfoRow(QStringLiteral("Teknisyen"),
                                           m_maintenance->technicianName.value_or(QStringLiteral("Belirtilmemiş"))));
    return card;
}

QWidget* ResolveIssueScreen::descriptionCard()
{
    auto* card = new DetailCard(QStringLiteral("Arıza Açıklaması"), QStringLiteral("warning"));
    card->setProperty("section", QStringLiteral("resolveDescription"));
    card->setTitleColor(Shades::orange500);
    card->setIconTint(Shades::orange500);
    card->rows()->addWidget(resolveDivider());
    QLabel* text = AppTypography::bodyMedium().label(m_issue.description);
    text->setWordWrap(true);
    card->rows()->addWidget(text);
    return card;
}

QWidget* ResolveIssueScreen::checklistInfoCard()
{
    auto* card = new DetailCard(QStringLiteral("Kontrol Listesi"), QStringLiteral("checklist"));
    card->setProperty("section", QStringLiteral("resolveChecklistInfo"));
    card->setIconTint(Shades::blue500);
    card->rows()->addWidget(resolveDivider());
    QLabel* text = AppTypography::bodyMedium().label(
        QStringLiteral("Arıza çözümü için aşağıdaki kontrol listesini inceleyiniz. Her madde için \"Uygun\" veya \"Uygun "
                       "Değil\" işaretlemesi yapınız ve uygun olmayan maddeler için açıklama giriniz."));
    text->setWordWrap(true);
    card->rows()->addWidget(text);
    QLabel* more = AppTypography::bodyMedium().withWeight(500).label(
        QStringLiteral("\"Uygun Değil\" olarak işaretlediğiniz maddeler için \"Sorun Çözüldü\" seçeneğini kullanarak çözüm "
                       "açıklaması ekleyebilirsiniz."));
    more->setWordWrap(true);
    card->rows()->addWidget(more);
    return card;
}

QWidget* ResolveIssueScreen::fullChecklistCard()
{
    auto* card = new DetailCard(QStringLiteral("Kontrol Maddeleri"), QStringLiteral("fact_check"));
    card->setProperty("section", QStringLiteral("resolveChecklist"));
    const QStringList titles = m_state.titles();
    // setChecklist() replaces an empty list with the default one, so having no titles means that
    // it has not run yet: the maintenance is still loading, and this card lies behind the loading
    // view.
    if (titles.isEmpty()) {
        card->rows()->addWidget(resolveItalic(QStringLiteral("Kontrol listesi bulunamadı"), Shades::grey600));
        return card;
    }
    if (m_isMaintenanceIssue)
        card->rows()->addWidget(WorkEdits::notice(
            {.name = QStringLiteral("resolveMaintenanceNote"),
             .background = QStringLiteral("#E3F2FD"),
             .border = QStringLiteral("#90CAF9"),
             .iconColor = Shades::blue500,
             .titleColor = Shades::blue500,
             .title = QStringLiteral("Bakım Sırasında Tespit Edilen Sorunlar"),
             .text = QStringLiteral("Bakım sırasında tespit edilen sorunlar zaten işaretlenmiştir. Tüm maddeleri inceleyip "
                                    "arıza çözümü için gerekli işaretlemeleri yapınız.")}));
    for (int i = 0; i < titles.size(); ++i) {
        const QString title = titles.at(i);
        // A problem found by the maintenance is shown as a fixed fact: its title is red and a tag
        // takes the place of the mark boxes, so its marks cannot be changed from this row.
        const bool problem = m_state.isMaintenanceProblem(title);
        if (i > 0)
            card->rows()->addWidget(resolveDivider());
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("resolveChecklistRow"));
        row->setProperty("title", title);
        auto* column = Box::column(row, {0, 4, 0, 4});
        auto* head = new QHBoxLayout;
        // The number in front is the position alone, 1 for index 0. The state is looked up by the
        // bare title, so the number must not get into the text passed to m_state.
        QLabel* label = AppTypography::bodyMedium()
                            .withWeight(600)
                            .withColor(problem ? Shades::red500 : Shades::grey800)
                            .label(QString::number(i + 1) + QStringLiteral(". ") + title);
        label->setWordWrap(true);
        head->addWidget(label, 1);
        if (problem) {
            QLabel* tag = AppTypography::bodySmall().withColor(Qt::white).withWeight(600).label(
                QStringLiteral("Bakımda Uygun Değil"));
            tag->setObjectName(QStringLiteral("resolveProblemTag"));
            tag->setStyleSheet(QStringLiteral("#resolveProblemTag { background: %1; border-radius: 6px; padding: 3px 8px; }")
                                   .arg(Shades::red500.name()));
            head->addWidget(tag, 0, Qt::AlignTop);
        } else {
            WorkEdits::addMarkBoxes(head, this, m_state, QStringLiteral("resolve"), title,
                                    [this](QString t, ResolveMark mark, bool on) { return markBoxClicked(t, mark, on); });
        }
        column->addLayout(head);
        // The fields are there for an item marked unsuitable and for a maintenance problem
        // whatever its marks. For a problem the text handed over carries the known description, so
        // "door jams" gives "Açıklama: door jams"; for the others it asks for the reason.
        if (m_state.has(title, ResolveMark::unsuitable) || problem)
            WorkEdits::addProblemFields(column, this, m_state, QStringLiteral("resolve"), title,
                                        problem ? QStringLiteral("Açıklama: ") + m_state.description(title)
                                                : QStringLiteral("Uygun olmama sebebini açıklayın"),
                                        problem, [this] { rebuild(); });
        card->rows()->addWidget(row);
    }
    return card;
}

QWidget* ResolveIssueScreen::notesCard()
{
    auto* card = new DetailCard(QStringLiteral("Çözüm Açıklaması"), QStringLiteral("edit_note"));
    card->setProperty("section", QStringLiteral("resolveNotes"));
    m_notes = OnSiteKit::textField(QStringLiteral("Arızanın nasıl çözüldüğünü açıklayın"), m_notesText, 5, 5);
    m_notes->setObjectName(QStringLiteral("resolveNotesField"));
    card->rows()->addWidget(m_notes);
    QLabel* error = AppTypography::bodySmall().withColor(AppColors::error).label(QStringLiteral("Lütfen çözüm açıklaması girin"));
    error->setObjectName(QStringLiteral("resolveNotesError"));
    // Hidden from the start, also after each redraw, until submitForApproval() finds the notes
    // empty.
    error->hide();
    card->rows()->addWidget(error);
    // Keeps m_notesText equal to the editor after each change, because the next rebuild() starts a
    // new editor from it. The error goes away as soon as there is any text, without waiting for
    // the next submission.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this, error] {
        m_notesText = m_notes->toPlainText();
        if (!m_notesText.isEmpty())
            error->hide();
    });
    return card;
}

QWidget* ResolveIssueScreen::mediaCard()
{
    // The remove handler is given the item and looks its position up at the tap, since the list
    // may have changed after the card was drawn. Of two equal entries the first is the one
    // removed.
    DetailCard* card = WorkMedia::card(m_media, {.names = QStringLiteral("resolve"), .addText = QStringLiteral("Medya Ekle")},
                                       [this] { return pickMedia(); }, [this](const MaintenanceMedia& m) {
                                           QCoro::connect(removeMedia(int(m_media.indexOf(m))), this, [] {});
                                       });
    m_submit = new BusyButton(QStringLiteral("ÇÖZÜMÜ TAMAMLA"), BusyButton::Spinner::replacesIcon);
    m_submit->setObjectName(QStringLiteral("resolveSubmit"));
    m_submit->setButtonIcon(AppIcons::icon(QStringLiteral("check"), Qt::white, 20));
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 12px; "
                                           "font-weight: 700; } QPushButton:disabled { background: #BDBDBD; }")
                                .arg(Shades::green500.name()));
    // Each redraw makes a new button, which would look idle during a running request if it were
    // not told.
    m_submit->setBusy(m_isLoading);
    startsRequest(m_submit, [this] { return submitForApproval(); });
    card->rows()->addWidget(m_submit);
    return card;
}
