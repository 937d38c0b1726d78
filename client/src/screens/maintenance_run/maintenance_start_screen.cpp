/*
 * Runs one maintenance visit from opening to completion, or, in edit mode, corrects one that is
 * already finished. The store holds the record, checklist state and media; this page drives it
 * with a one-second clock, a periodic save and reactions to the app going to the background.
 * Loading decides whether the visit is started, resumed or merely shown, and completion first
 * writes the state and then waits for a confirmation page. The flags for loading, saving, exiting
 * and a background pause keep these flows from overlapping, so they must be reset on the paths
 * that stay on the page. Much of the work is in coroutines that may outlast the page, hence the
 * guarded self pointers checked after suspensions.
 */
#include "screens/maintenance_run/maintenance_start_screen.h"

#include "components/app_bars.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/question_dialog.h"
#include "components/work_media.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "layouts/snack_bar.h"
#include "platform/core/app_lifecycle.h"
#include "screens/maintenance_run/maintenance_completion_confirmation_screen.h"
#include "screens/maintenance_run/maintenance_completions.h"
#include "screens/maintenance_run/maintenance_run_sections.h"
#include "screens/maintenance_run/work_edits.h"
#include "services/saved_version.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using Mark = MaintenanceRunState::Mark;
} // namespace

// Turns the environment setting from seconds into milliseconds: "15" gives 15000. An unset
// variable, text that is no number, zero or a negative value all give 60000, one minute.
int maintenanceAutoSaveIntervalMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QORIN_MAINTENANCE_AUTOSAVE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds * 1000 : 60000;
}

// Only the progress view and the idle timers are made here. The records are read from
// onFirstFrame, and the timers start once loading knows the status.
MaintenanceStartScreen::MaintenanceStartScreen(QString maintenanceId, bool isEditMode, MaintenanceRunDeps deps,
                                               const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_store(std::move(maintenanceId), isEditMode, std::move(deps))
{
    setObjectName(QStringLiteral("MaintenanceStartScreen"));
    m_frame.stack = new QStackedLayout(this);
    auto* loading = new QWidget;
    auto* center = new QVBoxLayout(loading);
    center->addStretch();
    center->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    center->addStretch();
    loading->setObjectName(QStringLiteral("runProgress"));
    // Added first, so it is index 0 of the stack; setLoading fetches the progress view by that
    // index.
    m_frame.stack->addWidget(loading);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        // The timer may tick while the visit is not in progress; the text then stays as it was.
        // The text is also kept in a member, so a rebuild can give it to the new label at once.
        if (!m_store.inProgress())
            return;
        m_elapsedText = m_store.state().clockText(m_store.maintenance()->status, FirmTime::now());
        if (m_clockLabel)
            m_clockLabel->setText(m_elapsedText);
    });
    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setInterval(m_store.deps().autoSaveMs);
    connect(m_autoSaveTimer, &QTimer::timeout, this, [this] { autoSaveTick(); });
    m_lifecycle = m_store.deps().lifecycle ? m_store.deps().lifecycle : &AppLifecycleSource::shared();
    connect(m_lifecycle, &AppLifecycleSource::stateChanged, this, &MaintenanceStartScreen::lifecycleChanged);
    // a completion that finished after its page was left: this page's work is done
    connect(&MaintenanceCompletions::instance(), &MaintenanceCompletions::completed, this, [this](const QString& id) {
        // The signal carries the id of whichever maintenance finished, so others are ignored. A
        // page in edit mode is left alone, because it corrects a record and runs no visit.
        if (id == m_store.maintenanceId() && !m_store.isEditMode())
            finishedElsewhere();
    });
}

// Stopping the timers ends the periodic saves, and the COMPLETED status makes saveMaintenanceState
// refuse whatever still asks for one, such as a pause when the app goes to the background.
void MaintenanceStartScreen::finishedElsewhere()
{
    stopTimers();
    if (m_store.maintenance())
        m_store.maintenance()->status = MaintenanceStatus::COMPLETED;
    Logger::info(QStringLiteral("Maintenance completed; its running page stops: ") + m_store.maintenanceId());
}

MaintenanceStartScreen::~MaintenanceStartScreen()
{
    m_closed = true;
}

void MaintenanceStartScreen::onFirstFrame()
{
    QCoro::connect(loadData(), this, [] {});
}

QString MaintenanceStartScreen::title() const
{
    return m_store.inProgress()
        ? QStringLiteral("Bakım Devam Ediyor")
        : QStringLiteral("Bakım");
}

// Null until the first rebuild has created the scroll area.
QWidget* MaintenanceStartScreen::content() const
{
    return m_frame.scroll ? m_frame.scroll->widget() : nullptr;
}

// Can be called before the page is built: button and page are then still null, so only the flag
// changes and the progress view stays on top.
void MaintenanceStartScreen::setLoading(bool loading)
{
    m_isLoading = loading;
    if (m_action)
        m_action->setBusy(loading);
    // the page is only the progress indicator while it loads or before the elevator is known
    if (m_frame.page)
        m_frame.stack->setCurrentWidget(loading || !m_store.elevator() ? m_frame.stack->widget(0) : m_frame.page);
}

// Opening --------------------------------------------------------------------------

OwnedTask<void> MaintenanceStartScreen::loadData()
{
    // A second call during a load returns at once. Callers that want a reload must therefore clear
    // the loading state first, as saveCompletedMaintenanceEdits does.
    if (m_isLoading)
        co_return;
    // Becomes null when the page is destroyed. The coroutine's own locals stay valid after that,
    // but members do not, so it is tested after the awaits before a member is touched.
    QPointer<MaintenanceStartScreen> self(this);
    setLoading(true);
    QString failure;
    try {
        const bool restored = co_await m_store.readRecords();
        if (!self)
            co_return;
        const MaintenanceStatus status = m_store.maintenance()->status;
        bool resumed = false;
        // An assigned or pending visit is started here, and so is a paused one whose saved state
        // could not be restored. A paused visit with restored state goes to the other branch and
        // is resumed. Edit mode starts nothing, whatever the status.
        if (status == MaintenanceStatus::ASSIGNED || status == MaintenanceStatus::PENDING ||
            (status == MaintenanceStatus::PAUSED && !restored)) {
            if (!m_store.isEditMode())
                co_await startMaintenanceProcess();
            if (!self)
                co_return;
        } else {
            // a paused visit opened again is worked on again: its clock runs
            // from the saved seconds and its saves keep it in progress
            if (status == MaintenanceStatus::PAUSED && !m_store.isEditMode()) {
                // Must precede setupTimer, which starts the ticking only for a visit in progress.
                m_store.maintenance()->status = MaintenanceStatus::IN_PROGRESS;
                resumed = true;
            }
            setupTimer();
        }
        // the problems of today belong to a running maintenance, not to a correction of a finished one
        if (!m_store.isEditMode())
            co_await m_store.readPersistentIssues();
        if (!self)
            co_return;
        // Started whether or not the visit could be started: autoSaveTick skips its turn while
        // nothing is in progress.
        if (!m_store.isEditMode())
            startAutoSaveTimer();
        if (resumed) {
            Logger::info(QStringLiteral("Paused maintenance resumed: ") + m_store.maintenanceId());
            // written at once; a failure leaves it to the next auto-save
            QCoro::connect(saveMaintenanceState(false), this, [](bool) {});
        }
    } catch (const std::exception& e) {
        failure = SnackBar::messageOf(e, QStringLiteral("Bilinmeyen hata"));
        Logger::error(QStringLiteral("Error loading maintenance data"), e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showError(QStringLiteral("Bakım verileri yüklenirken hata: ") + failure);
    // Set after a failed load too, so lifecycleChanged checks separately that a maintenance exists
    // before it pauses.
    m_loaded = true;
    // The page has to exist before loading is switched off. This rebuild still runs with the flag
    // set and keeps the progress view; the call after it brings the page to the front and frees
    // the button.
    rebuild();
    setLoading(false);
    emit loadFinished();
}

OwnedTask<void> MaintenanceStartScreen::startMaintenanceProcess()
{
    // The failure is handled here instead of reaching loadData, so the rest of the load goes on
    // and the page is still built. The clock stays unset then, because setupTimer is skipped.
    try {
        co_await m_store.start(FirmTime::now());
        setupTimer();
    } catch (const std::exception& e) {
        // logged by the write
        showError(QStringLiteral("Bakım başlatılamadı: ") + SnackBar::messageOf(e, QString()));
    }
}

// The clock and the saves --------------------------------------------------------

void MaintenanceStartScreen::setupTimer()
{
    if (!m_store.maintenance())
        return;
    // An existing start is kept, which makes repeated calls harmless. After a cancelled completion
    // this runs again, and the clock goes on from its earlier start instead of losing the time
    // since.
    if (!m_store.state().clockStart)
        m_store.state().clockStart = FirmTime::now();
    m_elapsedText = m_store.state().clockText(m_store.maintenance()->status, FirmTime::now());
    if (m_clockLabel)
        m_clockLabel->setText(m_elapsedText);
    // With another status, such as a finished visit under correction, the text is shown once and
    // does not tick.
    if (m_store.maintenance()->status == MaintenanceStatus::IN_PROGRESS)
        startElapsedTimeTimer();
}

void MaintenanceStartScreen::startElapsedTimeTimer()
{
    m_clockTimer->start();
}

void MaintenanceStartScreen::startAutoSaveTimer()
{
    m_autoSaveTimer->start();
}

bool MaintenanceStartScreen::isClockRunning() const { return m_clockTimer->isActive(); }
bool MaintenanceStartScreen::isAutoSaving() const { return m_autoSaveTimer->isActive(); }

// Stops the ticking but leaves the clock's start in place, so working time is not lost when the
// timers are started again.
void MaintenanceStartScreen::stopTimers()
{
    m_autoSaveTimer->stop();
    m_clockTimer->stop();
}

void MaintenanceStartScreen::autoSaveTick()
{
    // A skipped tick is not made up for; the next one writes the state as it is by then.
    if (m_isLoading || m_isSaving || !m_store.inProgress())
        return;
    QCoro::connect(saveMaintenanceState(false), this, [](bool) {});
}

// Handed to the page frame in rebuild. It needs no check for a running save, since
// saveMaintenanceState turns a plain request away while one is under way.
void MaintenanceStartScreen::connectionRestored()
{
    if (m_store.inProgress())
        QCoro::connect(saveMaintenanceState(false), this, [](bool) {});
}

void MaintenanceStartScreen::lifecycleChanged(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed) {
        resumeAfterBackground();
        return;
    }
    // Other states, such as a brief loss of focus, do not pause the visit.
    if (state != AppLifecycleState::paused && state != AppLifecycleState::detached)
        return;
    // While exiting, the leave dialog or the completion decides what is written, and a pause from
    // here would interfere. Before the load is done there is no settled state to save.
    if (m_isExiting || m_store.isEditMode() || !m_loaded || !m_store.maintenance())
        return;
    QCoro::connect(pauseForBackground(), this, [] {});
}

OwnedTask<void> MaintenanceStartScreen::pauseForBackground()
{
    // If the app returns during this write, the resumed event finds the flag below unset and does
    // nothing. That is why the foreground is checked again once the pause is stored; otherwise the
    // visit would stay paused in front of the user.
    const bool paused = co_await saveMaintenanceState(true);
    if (paused)
        m_pausedInBackground = true;
    // back in the foreground while the pause was written
    if (paused && !m_lifecycle->inBackground())
        resumeAfterBackground();
}

// The technician is back on the page he left running: the visit runs again
// where the pause left its clock, and is written as in progress.
void MaintenanceStartScreen::resumeAfterBackground()
{
    // Only a pause made by going to the background is undone here. The flag is cleared straight
    // after, so a repeated resumed event has no effect.
    if (!m_pausedInBackground || m_isExiting || !m_store.maintenance() || m_store.maintenance()->status != MaintenanceStatus::PAUSED)
        return;
    m_pausedInBackground = false;
    m_store.maintenance()->status = MaintenanceStatus::IN_PROGRESS;
    // The pause folded the worked seconds into the base and cleared the start. Beginning again
    // from now leaves the time in the background out: paused at 725 seconds and reopened ten
    // minutes later, the clock goes on from 725, not 1325.
    m_store.state().clockStart = FirmTime::now();
    setupTimer();
    rebuild();
    Logger::info(QStringLiteral("Maintenance resumed in the foreground: ") + m_store.maintenanceId());
    QCoro::connect(saveMaintenanceState(false), this, [](bool) {});
}

// Writes status, working time, checklist state and notes, and returns true once they are stored.
// With setBackground it writes a pause. The early refusals return false without emitting
// saveFailed or changing the last failure text.
OwnedTask<bool> MaintenanceStartScreen::saveMaintenanceState(bool setBackground)
{
    if (!m_store.maintenance())
        co_return false;
    QPointer<MaintenanceStartScreen> self(this);
    // a pause asked for while a save runs waits for that save, then is written
    if (m_isSaving) {
        // A plain save is dropped rather than queued, because a later one writes the newer state
        // anyway. A pause must not be lost, so it polls every 20 milliseconds until the running
        // save ends or the page is gone.
        if (!setBackground)
            co_return false;
        while (self && m_isSaving)
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (!self || !m_store.maintenance())
            co_return false;
    }
    // a maintenance completed meanwhile is never written back
    if (m_store.maintenance()->status == MaintenanceStatus::COMPLETED)
        co_return false;
    // Set after the last early return and cleared on both outcomes while the page lives. Left set,
    // it would block the auto-saves and keep a waiting pause polling without end.
    m_isSaving = true;
    QString failure;
    try {
        // Time, state and status are fixed before the write suspends. The technician can go on
        // working meanwhile, and stateSaved then reports what was written, not what has changed
        // since.
        const qint64 total = m_store.state().totalSeconds(m_store.maintenance()->status, FirmTime::now());
        const QJsonObject map = m_store.state().stateMap();
        // The pause is only written at this point; the record in memory keeps its status until the
        // write succeeds, so a failed pause leaves the visit running.
        const MaintenanceStatus status = setBackground ? MaintenanceStatus::PAUSED : m_store.maintenance()->status;
        const std::optional<QDateTime> pausedAt =
            setBackground ? std::optional<QDateTime>(FirmTime::now()) : m_store.maintenance()->lastPausedAt;
        co_await m_store.writeState(status, pausedAt, total, map, notesNow());
        if (self) {
            if (setBackground) {
                m_store.maintenance()->status = MaintenanceStatus::PAUSED;
                m_store.maintenance()->lastPausedAt = pausedAt;
                m_clockTimer->stop();
                // The base takes over the whole count and the start is cleared. With 725 seconds
                // on the clock, the base becomes 725 and nothing more is added until a new start
                // is set.
                m_store.state().baseElapsedSeconds = total;
                m_store.state().clockStart.reset();
                m_elapsedText = m_store.state().clockText(m_store.maintenance()->status, FirmTime::now());
                rebuild();
            }
            Logger::info(QStringLiteral("Maintenance state saved successfully for %1. Status: %2")
                             .arg(m_store.maintenanceId(), toWire(status)));
            // Cleared before the signal, so that a slot asking for another save is not turned
            // away.
            m_isSaving = false;
            emit stateSaved(total, setBackground, map);
        }
        // True even if the page has gone, since the write itself succeeded.
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Failed to save maintenance state"), e);
        failure = SnackBar::messageOf(e, QStringLiteral("Bakım kaydedilemedi"));
    }
    if (self) {
        m_isSaving = false;
        // Kept for completeMaintenance and askToLeave, which get only false back and show this
        // text as the reason. After an ordinary failure the timers go on, so the next tick tries
        // again.
        m_lastSaveFailure = failure;
        // another copy of the program runs it now: this copy's clock and
        // saves stop, its work there is kept, and the user is told why
        if (failure.contains(SavedVersion::heldElsewhereLead)) {
            stopTimers();
            showError(failure);
        }
        emit saveFailed(failure);
    }
    co_return false;
}

// Completion and corrections -------------------------------------------------------

bool MaintenanceStartScreen::readyToFinish()
{
    if (m_isLoading || !m_store.maintenance())
        return false;
    // One unmarked item is enough to block both completion and corrections; with two left, the
    // message names 2 and nothing is written.
    const int unmarked = m_store.state().unmarkedCount();
    if (unmarked > 0) {
        SnackBar::error(this,
                        QStringLiteral("Lütfen tüm kontrol listesi maddelerini işaretleyin (%1 madde işaretlenmemiş)")
                            .arg(unmarked),
                        3000);
        return false;
    }
    return true;
}

// Saves the state, opens the confirmation page and waits for its answer. A confirmed completion
// leaves the page for good; a cancelled or failed one falls through to the end, where flags and
// timers are put back.
OwnedTask<void> MaintenanceStartScreen::completeMaintenance()
{
    if (!readyToFinish())
        co_return;
    QPointer<MaintenanceStartScreen> self(this);
    setLoading(true);
    // Holds for as long as the confirmation page is open, so sending the app to the background
    // then does not write a pause over a completion in progress.
    m_isExiting = true;
    stopTimers();
    bool completed = false;
    QString failure;
    try {
        // the completion goes on only over a written state: the stored working
        // time is the clock's (a save running now is waited for)
        while (self && m_isSaving)
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (!self)
            co_return;
        // Comes after the wait because a plain save asked for during another returns false, which
        // the next check would take for a failure.
        const bool saved = co_await saveMaintenanceState(false);
        if (!self)
            co_return;
        // A refusal because the visit is already completed is no failure, and the flow goes on.
        if (!saved && m_store.maintenance()->status != MaintenanceStatus::COMPLETED)
            throw AppException(QStringLiteral("Bakım kaydedilemedi: ") + m_lastSaveFailure);
        if (!m_store.elevator() || !m_store.building())
            throw AppException(QStringLiteral("Asansör veya bina bilgisi bulunamadı"));
        const MaintenanceHandOver handOver = m_store.handOver(notesNow(), nextNotesNow());
        auto* page = new MaintenanceCompletionConfirmationScreen(handOver, m_store.deps(), ScreenContext::page(context().services));
        // Suspends until the confirmation page is left. Leaving it without a result gives an
        // invalid QVariant, which reads as false.
        const QVariant answer = co_await pushAndWait(pages(), page);
        if (!self)
            co_return;
        // The answer alone does not decide: the completion may have gone through although the page
        // was left without a yes, and the shared record of completions knows that.
        completed = answer.toBool() || MaintenanceCompletions::instance().isCompleted(m_store.maintenanceId());
        if (completed) {
            // the backend now holds it as completed: nothing of this page writes to it again
            m_store.maintenance()->status = MaintenanceStatus::COMPLETED;
            Logger::info(QStringLiteral("Maintenance completion confirmed. Navigating back."));
            // Closes pages down to the bottom one: from a depth of 3 it pops twice. The loop also
            // ends when a pop is refused, so it cannot spin on a page that stays.
            if (PageNavigator* navigator = pages())
                while (navigator->depth() > 1 && navigator->pop()) {
                }
            co_return;
        }
        Logger::info(QStringLiteral("Maintenance completion cancelled or failed."));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error preparing for maintenance completion"), e);
        failure = SnackBar::messageOf(e, QString());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showError(QStringLiteral("Hata: ") + failure);
    // Reached after a cancelled or failed completion. Without this reset, later background pauses
    // would be ignored.
    m_isExiting = false;
    setLoading(false);
    // a completion left running may have finished meanwhile
    if (MaintenanceCompletions::instance().isCompleted(m_store.maintenanceId())) {
        finishedElsewhere();
        co_return;
    }
    // Comes after the check for a finished completion, so a visit that is done does not get its
    // timers back.
    startAutoSaveTimer();
    setupTimer();
}

OwnedTask<void> MaintenanceStartScreen::saveCompletedMaintenanceEdits()
{
    if (!readyToFinish())
        co_return;
    QPointer<MaintenanceStartScreen> self(this);
    QString failure;
    setLoading(true);
    try {
        co_await m_store.saveCorrections(notesNow(), nextNotesNow());
        if (!self)
            co_return;
        SnackBar::success(this, QStringLiteral("Düzenlemeler kaydedildi"), 4000);
        // Only the flag is cleared, so the progress view stays up until the page is popped with
        // true as its result.
        m_isLoading = false;
        if (PageNavigator* navigator = pages())
            navigator->pop(true);
        co_return;
    } catch (const std::exception& e) {
        // logged by the write
        failure = SnackBar::messageOf(e, QString());
    }
    if (!self)
        co_return;
    // Needed before a reload as well as for the user: loadData returns at once while the loading
    // flag is set.
    setLoading(false);
    // changed since this page read it: nothing was written, and the page takes the stored record on the user's word
    if (const std::optional<QString> changed = SavedVersion::conflictSentence(failure)) {
        // Declining leaves the typed texts in place and writes nothing. Accepting replaces them
        // with the stored ones.
        if (co_await askToLoadNewerValues(this, *changed) && self) {
            co_await loadData();
            // the fields show the stored texts, not those typed over the older copy
            if (self && m_notes && m_nextNotes) {
                // The rebuild inside loadData carries the text of the old editors over into the
                // new ones, so the stored notes have to be set explicitly.
                m_notes->setPlainText(m_store.notesText());
                m_nextNotes->setPlainText(m_store.nextNotesText());
            }
        }
    } else {
        showError(QStringLiteral("Hata: ") + failure);
    }
}

// Parts and media --------------------------------------------------------------------

OwnedTask<void> MaintenanceStartScreen::pickMedia()
{
    // Not a coroutine itself; it passes on the task of the shared helper. The helper gets a
    // pointer to the store's own media list, so what it changes there is what the next rebuild
    // shows.
    return WorkMedia::pick(this, {.service = m_store.deps().media,
                                  .media = &m_store.media(),
                                  .description = QStringLiteral("Maintenance media"),
                                  .ownerId = m_store.maintenanceId(),
                                  .uploaderId = m_store.currentUser() ? m_store.currentUser()->id : QString(),
                                  .setBusy = [this](bool busy) { setLoading(busy); },
                                  .redraw = [this] { rebuild(); }});
}

// Taken by value and moved on, so the item stays valid when the redraw replaces the card it was
// clicked on.
OwnedTask<void> MaintenanceStartScreen::removeMedia(MaintenanceMedia media)
{
    return WorkMedia::remove(
        this, {.service = m_store.deps().media,
               .media = &m_store.media(),
               .item = std::move(media),
               .redraw = [this] { rebuild(); },
               .refused = [](const QString& kind) { return kind + QStringLiteral(" silinirken hata oluştu"); },
               .failedPrefix = QStringLiteral("Medya silinirken hata oluştu: ")});
}

// Leaving ------------------------------------------------------------------------------

bool MaintenanceStartScreen::onBackRequested()
{
    // while only the progress indicator shows, back closes the page at once
    if (m_isLoading || !m_store.elevator())
        return false;
    // The question is asked asynchronously, so back is reported as handled right away and the page
    // closes later, if the user agrees.
    QCoro::connect(askToLeave(), this, [] {});
    return true;
}

OwnedTask<void> MaintenanceStartScreen::askToLeave()
{
    QPointer<MaintenanceStartScreen> self(this);
    if (m_store.isEditMode()) {
        const Question question{.title = QStringLiteral("Düzenlemeyi kapat"),
                                .text = QStringLiteral("Kaydedilmemiş değişiklikler varsa kaybolabilir. Arıza "
                                                       "kayıtları otomatik güncellenmeyecek."),
                                .yes = QStringLiteral("Kapat")};
        const bool close = co_await askQuestion(this, question);
        if (self && close && pages())
            pages()->pop();
        co_return;
    }
    // Set before the question opens, so going to the background meanwhile does not start a pause
    // of its own. It is reset if the user stays or the pause fails. Auto-saves go on during the
    // question, and the pause waits for a running one.
    m_isExiting = true;
    const Question question{.title = QStringLiteral("Bakımdan Çıkış"),
                            .text = QStringLiteral("Bakımdan çıkmak istediğinize emin misiniz? Kaydedilmemiş "
                                                   "değişiklikler kaybolabilir ve bakım DURAKLATILACAKTIR."),
                            .yes = QStringLiteral("Çıkış Yap ve Duraklat")};
    const bool leave = co_await askQuestion(this, question);
    if (!self)
        co_return;
    if (!leave) {
        m_isExiting = false;
        co_return;
    }
    const bool paused = co_await saveMaintenanceState(true);
    if (!self)
        co_return;
    if (!paused) {
        // the work is not in the backend: the page stays with it, and says why
        m_isExiting = false;
        showError(QStringLiteral("Bakım duraklatılamadı: ") + m_lastSaveFailure);
        co_return;
    }
    if (pages())
        pages()->pop();
}

OwnedTask<void> MaintenanceStartScreen::markBoxClicked(QString title, Mark mark, bool on)
{
    // Text and existing mark are read at the click, before anything changes. The state goes along
    // as a pointer, so the change lands in the store that the saves read from.
    const QString current = m_store.state().currentStateText(title, mark, on);
    return WorkEdits::changeMark(this, &m_store.state(), title, mark, on, m_store.state().markOf(title).has_value(), current,
                                 [this] { rebuild(); });
}

// The page ------------------------------------------------------------------------------

void MaintenanceStartScreen::rebuild()
{
    // Builds the whole page anew from the store. Without an elevator there is nothing to show, so
    // the progress view stays.
    const std::optional<Elevator>& elevator = m_store.elevator();
    if (!elevator) {
        setLoading(m_isLoading);
        return;
    }
    const bool edit = m_store.isEditMode();
    MaintenanceRunState& state = m_store.state();
    const auto redraw = [this] { rebuild(); };
    QVBoxLayout* cards = WorkEdits::cardColumn(QStringLiteral("run"));
    cards->addWidget(MaintenanceRunSections::elevatorCard(*elevator, m_store.building(), m_store.currentUser(),
                                                          m_elapsedText, &m_clockLabel));
    if (edit)
        cards->addWidget(MaintenanceRunSections::editNotice());
    const std::optional<Maintenance>& maintenance = m_store.maintenance();
    cards->addWidget(MaintenanceRunSections::remindersCard(
        maintenance ? maintenance->description.value_or(QString()) : QString(), m_store.previousNotes(),
        m_store.previousNextNotes()));
    cards->addWidget(MaintenanceRunSections::checklistCard(
        this, state, [this](QString t, Mark mark, bool on) { return markBoxClicked(t, mark, on); }, redraw));
    cards->addWidget(WorkEdits::partsCard(m_parts, state.parts(), this, redraw));
    // Both texts are read before the call replaces the editors and their pointers, so what has
    // been typed survives a rebuild.
    cards->addWidget(MaintenanceRunSections::notesCard(notesNow(), nextNotesNow(), &m_notes, &m_nextNotes));
    cards->addWidget(WorkMedia::card(
        m_store.media(), {.names = QStringLiteral("run"), .addText = QStringLiteral("Ekle"), .emptyNotice = true},
        [this] { return pickMedia(); }, [this](const MaintenanceMedia& m) { QCoro::connect(removeMedia(m), this, [] {}); }));
    cards->addWidget(MaintenanceRunSections::actionCard(edit, m_isLoading, &m_action));
    // The action button is new after each rebuild and has to be connected again. Which request it
    // starts is decided at the click, from the mode.
    startsRequest(m_action, [this] { return m_store.isEditMode() ? saveCompletedMaintenanceEdits() : completeMaintenance(); });
    cards->addStretch();
    auto* bar = new CustomAppBar({.title = title()});
    WorkEdits::show(m_frame, cards, bar, m_store.deps().connectivity, this, [this] { connectionRestored(); });
    // Applied once the new page is in place, so a rebuild during a load does not uncover the page
    // or leave its button enabled.
    setLoading(m_isLoading);
}

// Returns what is in the editor, or the stored text before one exists. Saves read it here, so
// typing needs no change handler of its own.
QString MaintenanceStartScreen::notesNow() const
{
    return m_notes ? m_notes->toPlainText() : m_store.notesText();
}

QString MaintenanceStartScreen::nextNotesNow() const
{
    return m_nextNotes ? m_nextNotes->toPlainText() : m_store.nextNotesText();
}
