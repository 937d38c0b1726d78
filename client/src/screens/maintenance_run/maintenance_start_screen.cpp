#include "screens/maintenance_run/maintenance_start_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "components/work_media.h"
#include "layouts/page_navigator.h"
#include "platform/core/app_lifecycle.h"
#include "screens/maintenance_run/maintenance_completion_confirmation_screen.h"
#include "screens/maintenance_run/maintenance_completions.h"
#include "screens/maintenance_run/work_edits.h"
#include "theme/shades.h"
#include "services/connectivity_helper_service.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/media_upload_service.h"
#include "services/notification_helper_service.h"
#include "services/notification_service.h"
#include "services/saved_version.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Mark = MaintenanceRunState::Mark;


QWidget* runLabelValue(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("runInfoRow"));
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto* line = Box::row(row, {0, 2, 0, 2});
    line->addWidget(AppTypography::bodyMedium().withColor(Shades::grey600).label(label));
    QLabel* v = AppTypography::bodyMedium().withWeight(600).label(value);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    line->addWidget(v, 1);
    return row;
}

QWidget* runChip(const QString& icon, const QString& text, QLabel** label = nullptr)
{
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("runChip"));
    chip->setStyleSheet(QStringLiteral("#runChip { background: #FDECEE; border-radius: 8px; }"));
    auto* line = Box::row(chip, {10, 6, 10, 6});
    line->addWidget(new IconView(icon, AppColors::primary, 18));
    QLabel* l = AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(600).label(text);
    line->addWidget(l, 1);
    if (label)
        *label = l;
    return chip;
}

} // namespace

int maintenanceAutoSaveIntervalMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QORIN_MAINTENANCE_AUTOSAVE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds * 1000 : 60000;
}

MaintenanceStartScreen::MaintenanceStartScreen(QString maintenanceId, bool isEditMode, MaintenanceRunDeps deps,
                                               const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_maintenanceId(std::move(maintenanceId)), m_isEditMode(isEditMode),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("MaintenanceStartScreen"));
    m_frame.stack = new QStackedLayout(this);
    auto* loading = new QWidget;
    auto* center = new QVBoxLayout(loading);
    center->addStretch();
    center->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    center->addStretch();
    loading->setObjectName(QStringLiteral("runProgress"));
    m_frame.stack->addWidget(loading);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        if (!m_maintenance || m_maintenance->status != MaintenanceStatus::IN_PROGRESS)
            return;
        m_elapsedText = m_state.clockText(m_maintenance->status, FirmTime::now());
        if (m_clockLabel)
            m_clockLabel->setText(m_elapsedText);
    });
    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setInterval(m_deps.autoSaveMs);
    connect(m_autoSaveTimer, &QTimer::timeout, this, [this] { autoSaveTick(); });
    m_lifecycle = m_deps.lifecycle ? m_deps.lifecycle : &AppLifecycleSource::shared();
    connect(m_lifecycle, &AppLifecycleSource::stateChanged, this, &MaintenanceStartScreen::lifecycleChanged);
    // a completion that finished after its page was left: this page's work is done
    connect(&MaintenanceCompletions::instance(), &MaintenanceCompletions::completed, this, [this](const QString& id) {
        if (id == m_maintenanceId && !m_isEditMode)
            finishedElsewhere();
    });
}

void MaintenanceStartScreen::finishedElsewhere()
{
    stopTimers();
    if (m_maintenance)
        m_maintenance->status = MaintenanceStatus::COMPLETED;
    Logger::info(QStringLiteral("Maintenance completed; its running page stops: ") + m_maintenanceId);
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
    return m_maintenance && m_maintenance->status == MaintenanceStatus::IN_PROGRESS
        ? QStringLiteral("Bakım Devam Ediyor")
        : QStringLiteral("Bakım");
}

QWidget* MaintenanceStartScreen::content() const
{
    return m_frame.scroll ? m_frame.scroll->widget() : nullptr;
}

void MaintenanceStartScreen::setLoading(bool loading)
{
    m_isLoading = loading;
    if (m_action)
        m_action->setBusy(loading);
    // the page is only the progress indicator while it loads or before the elevator is known
    if (m_frame.page)
        m_frame.stack->setCurrentWidget(loading || !m_elevator ? m_frame.stack->widget(0) : m_frame.page);
}

// Opening --------------------------------------------------------------------------

OwnedTask<void> MaintenanceStartScreen::loadData()
{
    if (m_isLoading)
        co_return;
    QPointer<MaintenanceStartScreen> self(this);
    setLoading(true);
    QString failure;
    try {
        m_currentUser = co_await m_deps.auth->getCurrentUser();
        if (!self)
            co_return;
        if (!m_currentUser)
            throw AppException(QStringLiteral("Kullanıcı bulunamadı"));
        Maintenance maintenance = co_await m_deps.maintenances->getMaintenance(m_maintenanceId);
        if (!self)
            co_return;
        m_maintenance = maintenance;
        Elevator elevator = co_await m_deps.elevators->getElevator(maintenance.elevatorId);
        if (!self)
            co_return;
        m_elevator = elevator;
        Building building = co_await m_deps.buildings->getBuilding(elevator.buildingId);
        if (!self)
            co_return;
        m_building = building;

        bool restored = false;
        const MaintenanceStatus status = maintenance.status;
        if (status == MaintenanceStatus::IN_PROGRESS || status == MaintenanceStatus::PAUSED)
            restored = m_state.restoreSavedState(maintenance);
        m_state.initialize(maintenance, restored);

        try {
            const std::optional<QJsonObject> last =
                co_await m_deps.maintenances->getLastCompletedChecklist(maintenance.elevatorId);
            if (!self)
                co_return;
            if (last && !last->isEmpty()) {
                const auto text = [&](const char* key) -> std::optional<QString> {
                    const QJsonValue v = last->value(QLatin1String(key));
                    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
                };
                m_previousNotes = text("notes");
                m_previousNextNotes = text("nextMaintenanceNotes");
                // a correction of a completed maintenance keeps its own marks
                if (!m_isEditMode)
                    m_state.takeOverLastCompleted(*last, restored);
            }
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Son bakım bilgileri yüklenirken hata"), e);
        }
        m_notesText = maintenance.notes.value_or(QString());
        m_nextNotesText = maintenance.nextMaintenanceNotes.value_or(QString());

        try {
            QList<MaintenanceMedia> media = co_await m_deps.media->getMaintenanceMedia(m_maintenanceId);
            if (!self)
                co_return;
            m_media = media;
        } catch (const std::exception& e) {
            m_media.clear();
            Logger::error(QStringLiteral("Error loading maintenance media"), e);
        }
        m_state.setPartsFromMaintenance(maintenance.replacedParts);
        if (restored) {
            if (maintenance.currentNotes)
                m_notesText = *maintenance.currentNotes;
            if (maintenance.currentChecklistState)
                m_state.restoreParts(*maintenance.currentChecklistState);
        }

        bool resumed = false;
        if (status == MaintenanceStatus::ASSIGNED || status == MaintenanceStatus::PENDING ||
            (status == MaintenanceStatus::PAUSED && !restored)) {
            if (!m_isEditMode)
                co_await startMaintenanceProcess();
            if (!self)
                co_return;
        } else {
            // a paused visit opened again is worked on again: its clock runs
            // from the saved seconds and its saves keep it in progress
            if (status == MaintenanceStatus::PAUSED && !m_isEditMode) {
                m_maintenance->status = MaintenanceStatus::IN_PROGRESS;
                resumed = true;
            }
            setupTimer();
        }
        // the problems of today belong to a running maintenance, not to a correction of a finished one
        if (!m_isEditMode)
            co_await loadPersistentIssues();
        if (!self)
            co_return;
        if (!m_isEditMode)
            startAutoSaveTimer();
        if (resumed) {
            Logger::info(QStringLiteral("Paused maintenance resumed: ") + m_maintenanceId);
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
    m_loaded = true;
    rebuild();
    setLoading(false);
    emit loadFinished();
}

OwnedTask<void> MaintenanceStartScreen::loadPersistentIssues()
{
    if (!m_maintenance || !m_deps.functions)
        co_return;
    QPointer<MaintenanceStartScreen> self(this);
    try {
        QJsonObject data;
        data.insert(QStringLiteral("elevatorId"), m_maintenance->elevatorId);
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("loadMaintenanceWithPersistentIssues"));
        body.insert(QStringLiteral("data"), data);
        const QJsonObject reply = co_await m_deps.functions->callFunction(QStringLiteral("maintenance-operations"), body);
        if (!self)
            co_return;
        if (reply.value(QStringLiteral("success")).toBool() && reply.contains(QStringLiteral("persistentChecklistItems"))) {
            QList<ChecklistItem> items;
            for (const QJsonValue& v : reply.value(QStringLiteral("persistentChecklistItems")).toArray())
                items.append(ChecklistItem::fromJson(v.toObject()));
            m_state.applyPersistentIssues(items);
            Logger::info(QStringLiteral("Loaded %1 persistent issues for elevator %2")
                             .arg(items.size())
                             .arg(m_maintenance->elevatorId));
        }
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Could not load persistent issues: ") + Logger::errorText(e));
    }
}

QCoro::Task<void> MaintenanceStartScreen::writeStart(MaintenanceRunDeps deps, QString maintenanceId, Maintenance started,
                                                     Elevator elevator, Building building)
{
    try {
        MaintenanceStateValues start;
        start.claim = true;
        co_await deps.maintenances->updateMaintenanceState(maintenanceId, std::nullopt, MaintenanceStatus::IN_PROGRESS,
                                                           start);
        QueryBuilder update = deps.client->from(QStringLiteral("maintenances"));
        QJsonObject startColumns;
        startColumns.insert(QStringLiteral("technician_id"), started.technicianId.value_or(QString()));
        startColumns.insert(QStringLiteral("technician_name"), started.technicianName.value_or(QString()));
        startColumns.insert(QStringLiteral("start_time"), DateTimeUtils::toIso(*started.startTime));
        startColumns.insert(QStringLiteral("date"), DateTimeUtils::toIso(started.date));
        update.update(startColumns).eq(QStringLiteral("id"), maintenanceId);
        co_await update.execute();
        co_await deps.notifications->notifyMaintenanceStarted(started, elevator, building);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error starting maintenance process"), e);
        throw;
    }
}

OwnedTask<void> MaintenanceStartScreen::startMaintenanceProcess()
{
    try {
        const QDateTime now = FirmTime::now();
        Maintenance started = *m_maintenance;
        started.status = MaintenanceStatus::IN_PROGRESS;
        started.startTime = now;
        started.updatedAt = now;
        // a planned maintenance is dated the day it is done
        started.date = now;
        started.technicianId = m_currentUser->id;
        started.technicianName = m_currentUser->name;
        started.elapsedTimeSeconds = m_maintenance->elapsedTimeSeconds.value_or(0);
        m_maintenance = started;
        m_state.baseElapsedSeconds = *started.elapsedTimeSeconds;
        m_state.clockStart = now;
        // the start is written whole (state, technician and time, the notice) when the page goes meanwhile
        auto writing = writeStart(m_deps, m_maintenanceId, started, *m_elevator, *m_building);
        co_await std::move(writing);
        // the start took the maintenance: a later save must not take it back
        // from a device that took it over since
        m_claim = false;
        setupTimer();
    } catch (const std::exception& e) {
        // logged by the write
        showError(QStringLiteral("Bakım başlatılamadı: ") + SnackBar::messageOf(e, QString()));
    }
}

// The clock and the saves --------------------------------------------------------

void MaintenanceStartScreen::setupTimer()
{
    if (!m_maintenance)
        return;
    if (!m_state.clockStart)
        m_state.clockStart = FirmTime::now();
    m_elapsedText = m_state.clockText(m_maintenance->status, FirmTime::now());
    if (m_clockLabel)
        m_clockLabel->setText(m_elapsedText);
    if (m_maintenance->status == MaintenanceStatus::IN_PROGRESS)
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

void MaintenanceStartScreen::stopTimers()
{
    m_autoSaveTimer->stop();
    m_clockTimer->stop();
}

void MaintenanceStartScreen::autoSaveTick()
{
    if (m_isLoading || m_isSaving || !m_maintenance || m_maintenance->status != MaintenanceStatus::IN_PROGRESS)
        return;
    QCoro::connect(saveMaintenanceState(false), this, [](bool) {});
}

void MaintenanceStartScreen::connectionRestored()
{
    if (m_maintenance && m_maintenance->status == MaintenanceStatus::IN_PROGRESS)
        QCoro::connect(saveMaintenanceState(false), this, [](bool) {});
}

void MaintenanceStartScreen::lifecycleChanged(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed) {
        resumeAfterBackground();
        return;
    }
    if (state != AppLifecycleState::paused && state != AppLifecycleState::detached)
        return;
    if (m_isExiting || m_isEditMode || !m_loaded || !m_maintenance)
        return;
    QCoro::connect(pauseForBackground(), this, [] {});
}

OwnedTask<void> MaintenanceStartScreen::pauseForBackground()
{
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
    if (!m_pausedInBackground || m_isExiting || !m_maintenance || m_maintenance->status != MaintenanceStatus::PAUSED)
        return;
    m_pausedInBackground = false;
    m_maintenance->status = MaintenanceStatus::IN_PROGRESS;
    m_state.clockStart = FirmTime::now();
    setupTimer();
    rebuild();
    Logger::info(QStringLiteral("Maintenance resumed in the foreground: ") + m_maintenanceId);
    QCoro::connect(saveMaintenanceState(false), this, [](bool) {});
}

QStringList MaintenanceStartScreen::mediaUrls() const
{
    return WorkMedia::urlsOf(m_media);
}

OwnedTask<bool> MaintenanceStartScreen::saveMaintenanceState(bool setBackground)
{
    if (!m_maintenance)
        co_return false;
    QPointer<MaintenanceStartScreen> self(this);
    // a pause asked for while a save runs waits for that save, then is written
    if (m_isSaving) {
        if (!setBackground)
            co_return false;
        while (self && m_isSaving)
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (!self || !m_maintenance)
            co_return false;
    }
    // a maintenance completed meanwhile is never written back
    if (m_maintenance->status == MaintenanceStatus::COMPLETED)
        co_return false;
    m_isSaving = true;
    QString failure;
    try {
        const qint64 total = m_state.totalSeconds(m_maintenance->status, FirmTime::now());
        const QJsonObject map = m_state.stateMap();
        const MaintenanceStatus status = setBackground ? MaintenanceStatus::PAUSED : m_maintenance->status;
        const std::optional<QDateTime> pausedAt =
            setBackground ? std::optional<QDateTime>(FirmTime::now()) : m_maintenance->lastPausedAt;
        MaintenanceStateValues values;
        values.currentChecklistState = map;
        values.currentNotes = m_notes ? m_notes->toPlainText() : m_notesText;
        values.currentPhotos = mediaUrls();
        values.elapsedTimeSeconds = int(total);
        values.claim = m_claim;
        co_await m_deps.maintenances->updateMaintenanceState(m_maintenanceId, pausedAt, status, values);
        if (self) {
            m_claim = false;
            if (setBackground) {
                m_maintenance->status = MaintenanceStatus::PAUSED;
                m_maintenance->lastPausedAt = pausedAt;
                m_clockTimer->stop();
                m_state.baseElapsedSeconds = total;
                m_state.clockStart.reset();
                m_elapsedText = m_state.clockText(m_maintenance->status, FirmTime::now());
                rebuild();
            }
            Logger::info(QStringLiteral("Maintenance state saved successfully for %1. Status: %2")
                             .arg(m_maintenanceId, toWire(status)));
            m_isSaving = false;
            emit stateSaved(total, setBackground, map);
        }
        co_return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Failed to save maintenance state"), e);
        failure = SnackBar::messageOf(e, QStringLiteral("Bakım kaydedilemedi"));
    }
    if (self) {
        m_isSaving = false;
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
    if (m_isLoading || !m_maintenance)
        return false;
    const int unmarked = m_state.unmarkedCount();
    if (unmarked > 0) {
        SnackBar::error(this,
                        QStringLiteral("Lütfen tüm kontrol listesi maddelerini işaretleyin (%1 madde işaretlenmemiş)")
                            .arg(unmarked),
                        3000);
        return false;
    }
    return true;
}

OwnedTask<void> MaintenanceStartScreen::completeMaintenance()
{
    if (!readyToFinish())
        co_return;
    QPointer<MaintenanceStartScreen> self(this);
    setLoading(true);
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
        const bool saved = co_await saveMaintenanceState(false);
        if (!self)
            co_return;
        if (!saved && m_maintenance->status != MaintenanceStatus::COMPLETED)
            throw AppException(QStringLiteral("Bakım kaydedilemedi: ") + m_lastSaveFailure);
        if (!m_elevator || !m_building)
            throw AppException(QStringLiteral("Asansör veya bina bilgisi bulunamadı"));
        MaintenanceHandOver handOver{.maintenanceId = m_maintenanceId,
                                     .elevatorId = m_elevator->id,
                                     .elevatorName = m_elevator->name,
                                     .buildingName = m_building->name,
                                     .checklist = m_state.buildChecklist(),
                                     .notes = m_notes ? m_notes->toPlainText() : m_notesText,
                                     .nextMaintenanceNotes = m_nextNotes ? m_nextNotes->toPlainText() : m_nextNotesText,
                                     .mediaUrls = mediaUrls(),
                                     .replacedParts = m_state.parts()};
        auto* page = new MaintenanceCompletionConfirmationScreen(handOver, m_deps, ScreenContext::page(context().services));
        const QVariant answer = co_await pushAndWait(pages(), page);
        if (!self)
            co_return;
        completed = answer.toBool() || MaintenanceCompletions::instance().isCompleted(m_maintenanceId);
        if (completed) {
            // the backend now holds it as completed: nothing of this page writes to it again
            m_maintenance->status = MaintenanceStatus::COMPLETED;
            Logger::info(QStringLiteral("Maintenance completion confirmed. Navigating back."));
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
    m_isExiting = false;
    setLoading(false);
    // a completion left running may have finished meanwhile
    if (MaintenanceCompletions::instance().isCompleted(m_maintenanceId)) {
        finishedElsewhere();
        co_return;
    }
    startAutoSaveTimer();
    setupTimer();
}

QCoro::Task<void> MaintenanceStartScreen::writeCorrections(MaintenanceRunDeps deps, Maintenance updated,
                                                           std::optional<NewNotification> managerNotice)
{
    try {
        co_await deps.maintenances->updateMaintenance(updated);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error saving completed maintenance edits"), e);
        throw;
    }
    if (managerNotice) {
        try {
            co_await deps.notifications->sendCustomNotification(*managerNotice);
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("Manager notification could not be sent: ") + Logger::errorText(e));
        }
    }
}

OwnedTask<void> MaintenanceStartScreen::saveCompletedMaintenanceEdits()
{
    if (!readyToFinish())
        co_return;
    QPointer<MaintenanceStartScreen> self(this);
    QString failure;
    setLoading(true);
    try {
        Maintenance updated = *m_maintenance;
        updated.checklist = m_state.buildChecklist();
        updated.notes = m_notes ? m_notes->toPlainText() : m_notesText;
        updated.nextMaintenanceNotes = m_nextNotes ? m_nextNotes->toPlainText() : m_nextNotesText;
        updated.photos = mediaUrls();
        updated.replacedParts = m_state.partsJson();
        std::optional<NewNotification> notice;
        if (m_building && m_building->manager && m_deps.notifications) {
            const QString elevatorName = m_elevator && !m_elevator->name.isEmpty() ? m_elevator->name
                                                                                   : QStringLiteral("Asansör");
            const QString userName = m_currentUser && !m_currentUser->name.isEmpty() ? m_currentUser->name
                                                                                     : QStringLiteral("Teknisyen");
            NewNotification n;
            n.userId = m_building->manager->id;
            n.category = QStringLiteral("maintenance");
            n.message = QStringLiteral("%1 periyodik bakım kaydı %2 tarafından güncellendi. Arıza kayıtları "
                                       "otomatik değişmez.")
                            .arg(elevatorName, userName);
            n.priority = QStringLiteral("medium");
            n.title = QStringLiteral("Periyodik bakım güncellendi");
            n.type = NotificationType::systemUpdate;
            n.relatedId = m_maintenanceId;
            notice = n;
        }
        // the record and the manager's notice go out whether or not the page stays
        auto writing = writeCorrections(m_deps, updated, notice);
        co_await std::move(writing);
        if (!self)
            co_return;
        m_maintenance = updated;
        SnackBar::success(this, QStringLiteral("Düzenlemeler kaydedildi"), 4000);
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
    setLoading(false);
    // changed since this page read it: nothing was written, and the page takes the stored record on the user's word
    if (const std::optional<QString> changed = SavedVersion::conflictSentence(failure)) {
        if (co_await askToLoadNewerValues(this, *changed) && self) {
            co_await loadData();
            // the fields show the stored texts, not those typed over the older copy
            if (self && m_notes && m_nextNotes) {
                m_notes->setPlainText(m_notesText);
                m_nextNotes->setPlainText(m_nextNotesText);
            }
        }
    } else {
        showError(QStringLiteral("Hata: ") + failure);
    }
}

// Parts and media --------------------------------------------------------------------

OwnedTask<void> MaintenanceStartScreen::pickMedia()
{
    return WorkMedia::pick(this, {.service = m_deps.media,
                                  .media = &m_media,
                                  .description = QStringLiteral("Maintenance media"),
                                  .ownerId = m_maintenanceId,
                                  .uploaderId = m_currentUser ? m_currentUser->id : QString(),
                                  .setBusy = [this](bool busy) { setLoading(busy); },
                                  .redraw = [this] { rebuild(); }});
}

OwnedTask<void> MaintenanceStartScreen::removeMedia(MaintenanceMedia media)
{
    return WorkMedia::remove(
        this, {.service = m_deps.media,
               .media = &m_media,
               .item = std::move(media),
               .redraw = [this] { rebuild(); },
               .refused = [](const QString& kind) { return kind + QStringLiteral(" silinirken hata oluştu"); },
               .failedPrefix = QStringLiteral("Medya silinirken hata oluştu: ")});
}

// Leaving ------------------------------------------------------------------------------

bool MaintenanceStartScreen::onBackRequested()
{
    // while only the progress indicator shows, back closes the page at once
    if (m_isLoading || !m_elevator)
        return false;
    QCoro::connect(askToLeave(), this, [] {});
    return true;
}

OwnedTask<void> MaintenanceStartScreen::askToLeave()
{
    QPointer<MaintenanceStartScreen> self(this);
    if (m_isEditMode) {
        const Question question{.title = QStringLiteral("Düzenlemeyi kapat"),
                                .text = QStringLiteral("Kaydedilmemiş değişiklikler varsa kaybolabilir. Arıza "
                                                       "kayıtları otomatik güncellenmeyecek."),
                                .yes = QStringLiteral("Kapat")};
        const bool close = co_await askQuestion(this, question);
        if (self && close && pages())
            pages()->pop();
        co_return;
    }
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
    const QString current = m_state.currentStateText(title, mark, on);
    return WorkEdits::changeMark(this, &m_state, title, mark, on, m_state.markOf(title).has_value(), current,
                                 [this] { rebuild(); });
}

// The page ------------------------------------------------------------------------------

void MaintenanceStartScreen::rebuild()
{
    if (!m_elevator) {
        setLoading(m_isLoading);
        return;
    }
    QVBoxLayout* cards = WorkEdits::cardColumn(QStringLiteral("run"));
    cards->addWidget(elevatorCard());
    if (m_isEditMode)
        cards->addWidget(editModeCard());
    cards->addWidget(remindersCard());
    cards->addWidget(checklistCard());
    cards->addWidget(WorkEdits::partsCard(m_parts, m_state.parts(), this, [this] { rebuild(); }));
    cards->addWidget(notesCard());
    cards->addWidget(mediaCard());
    cards->addWidget(actionCard());
    cards->addStretch();
    auto* bar = new CustomAppBar({.title = title()});
    WorkEdits::show(m_frame, cards, bar, m_deps.connectivity, this, [this] { connectionRestored(); });
    setLoading(m_isLoading);
}

QWidget* MaintenanceStartScreen::elevatorCard()
{
    auto* card = new DetailCard(m_elevator->name, QStringLiteral("elevator"));
    card->setProperty("section", QStringLiteral("runElevatorCard"));
    const std::optional<Customer>& manager = m_building ? m_building->manager : std::nullopt;
    const QString managerName =
        manager && !manager->fullName.isEmpty() ? manager->fullName : QStringLiteral("Belirtilmemiş");
    card->rows()->addWidget(runLabelValue(QStringLiteral("Bina"), m_elevator->buildingName + " - " + managerName));
    card->rows()->addWidget(runLabelValue(QStringLiteral("Bölge"), m_elevator->district));
    if (manager && !manager->phone.isEmpty())
        card->rows()->addWidget(runLabelValue(QStringLiteral("Yönetici Telefonu"), manager->phone));
    card->rows()->addWidget(runLabelValue(QStringLiteral("Görevli Teknisyen"),
                                          m_currentUser ? m_currentUser->name : QStringLiteral("Bilgi alınamadı")));
    auto* chips = new QHBoxLayout;
    chips->addWidget(runChip(QStringLiteral("calendar_today"),
                             QStringLiteral("Bakım Tarihi: ") + FirmTime::today().toString(QStringLiteral("dd.MM.yyyy"))));
    chips->addWidget(runChip(QStringLiteral("timer"), m_elapsedText, &m_clockLabel));
    m_clockLabel->setObjectName(QStringLiteral("runClock"));
    m_clockLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    card->rows()->addLayout(chips);
    return card;
}

QWidget* MaintenanceStartScreen::editModeCard()
{
    return WorkEdits::notice(
        {.name = QStringLiteral("runEditNotice"),
         .background = QStringLiteral("#FFF3E0"),
         .border = QStringLiteral("#FFB74D"),
         .radius = 12,
         .marginX = 14,
         .marginY = 12,
         .iconColor = Shades::orange500,
         .iconSize = 24,
         .titleColor = QColor::fromRgba(0xFFE65100),
         .title = QStringLiteral("Arıza kayıtları bu ekrandan değişmez"),
         .text = QStringLiteral("Uygun/uygunsuz değişiklikleri arıza kayıtlarını otomatik kapatmaz veya açmaz. Çözümlemek "
                                "için arıza kaydına gidin veya yönetime not bırakın.")});
}

QWidget* MaintenanceStartScreen::remindersCard()
{
    auto* card = new DetailCard(QStringLiteral("Bakım Hatırlatmaları"), QStringLiteral("notifications"));
    card->setProperty("section", QStringLiteral("runReminders"));
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("runReminderBox"));
    box->setStyleSheet(QStringLiteral("#runReminderBox { border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* rows = new QVBoxLayout(box);
    const auto entry = [&](const QString& label, QLabel* value) {
        auto* line = new QHBoxLayout;
        line->addWidget(new IconView(QStringLiteral("info_outline"), Shades::blue500, 18), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->addWidget(AppTypography::bodyMedium().withWeight(700).label(label));
        value->setWordWrap(true);
        value->setObjectName(QStringLiteral("runReminderValue"));
        texts->addWidget(value);
        line->addLayout(texts, 1);
        rows->addLayout(line);
    };
    const QString description = m_maintenance ? m_maintenance->description.value_or(QString()) : QString();
    if (description.isEmpty()) {
        QLabel* none = AppTypography::bodyMedium().withColor(Shades::grey600).label(QStringLiteral("Ön bilgi yazılmamış"));
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        entry(QStringLiteral("Ön Bilgiler:"), none);
    } else {
        entry(QStringLiteral("Ön Bilgiler:"), AppTypography::bodyMedium().label(description));
    }
    if (m_previousNotes && !m_previousNotes->isEmpty())
        entry(QStringLiteral("Önceki Bakımda Yapılanlar:"), AppTypography::bodyMedium().label(*m_previousNotes));
    if (m_previousNextNotes && !m_previousNextNotes->isEmpty())
        entry(QStringLiteral("Gelecek Bakım Notları:"), AppTypography::bodyMedium().label(*m_previousNextNotes));
    card->rows()->addWidget(box);
    return card;
}

QWidget* MaintenanceStartScreen::checklistCard()
{
    auto* card = new DetailCard(QStringLiteral("Kontrol Listesi"), QStringLiteral("checklist"));
    card->setProperty("section", QStringLiteral("runChecklist"));
    const QStringList& titles = m_state.titles();
    for (int i = 0; i < titles.size(); ++i) {
        const QString title = titles.at(i);
        if (i > 0) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
            card->rows()->addWidget(divider);
        }
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("runChecklistRow"));
        row->setProperty("title", title);
        auto* column = Box::column(row, {0, 4, 0, 4});
        QLabel* label = AppTypography::bodyMedium().withWeight(700).label(QString::number(i + 1) + "-" + title);
        label->setWordWrap(true);
        column->addWidget(label);
        auto* boxes = new QHBoxLayout;
        WorkEdits::addMarkBoxes(boxes, this, m_state, QStringLiteral("run"), title,
                                [this](QString t, Mark mark, bool on) { return markBoxClicked(t, mark, on); });
        column->addLayout(boxes);
        if (m_state.has(title, Mark::unsuitable))
            WorkEdits::addProblemFields(column, this, m_state, QStringLiteral("run"), title,
                                        QStringLiteral("Sorun açıklaması ekleyin"), false, [this] { rebuild(); });
        card->rows()->addWidget(row);
    }
    return card;
}

QWidget* MaintenanceStartScreen::notesCard()
{
    auto* card = new DetailCard(QStringLiteral("Yapılan İşlemler ve Notlar"), QStringLiteral("edit_note"));
    card->setProperty("section", QStringLiteral("runNotes"));
    const QString notes = m_notes ? m_notes->toPlainText() : m_notesText;
    const QString next = m_nextNotes ? m_nextNotes->toPlainText() : m_nextNotesText;
    m_notes = OnSiteKit::textField(QStringLiteral("Yapılan işlemleri, gözlemleri ve diğer notları buraya yazın"), notes, 3, 5);
    m_notes->setObjectName(QStringLiteral("runNotesField"));
    card->rows()->addWidget(m_notes);
    card->rows()->addWidget(AppTypography::bodyMedium().withWeight(700).label(QStringLiteral("Sonraki Servis İçin Notlar")));
    m_nextNotes = OnSiteKit::textField(QStringLiteral("Gelecek bakımda dikkat edilmesi gerekenler vb."), next, 2, 4);
    m_nextNotes->setObjectName(QStringLiteral("runNextNotesField"));
    card->rows()->addWidget(m_nextNotes);
    return card;
}

QWidget* MaintenanceStartScreen::mediaCard()
{
    return WorkMedia::card(
        m_media, {.names = QStringLiteral("run"), .addText = QStringLiteral("Ekle"), .emptyNotice = true},
        [this] { return pickMedia(); }, [this](const MaintenanceMedia& m) { QCoro::connect(removeMedia(m), this, [] {}); });
}

QWidget* MaintenanceStartScreen::actionCard()
{
    auto* card = new DetailCard(m_isEditMode ? QStringLiteral("Düzenlemeyi Kaydet") : QStringLiteral("İşlemler"),
                                m_isEditMode ? QStringLiteral("save") : QStringLiteral("task_alt"));
    card->setProperty("section", QStringLiteral("runActions"));
    if (m_isEditMode) {
        QLabel* text = AppTypography::bodySmall().withColor(Shades::grey600).label(
            QStringLiteral("Arıza kayıtları bu ekrandan değişmez. Değişiklikleri kaydetmek için devam edin."));
        text->setWordWrap(true);
        card->rows()->addWidget(text);
    }
    m_action = new BusyButton(m_isEditMode ? QStringLiteral("GÜNCELLEMEYİ KAYDET") : QStringLiteral("BAKIMI TAMAMLA"),
                              BusyButton::Spinner::replacesIcon);
    m_action->setObjectName(QStringLiteral("runAction"));
    m_action->setButtonIcon(AppIcons::icon(m_isEditMode ? QStringLiteral("save") : QStringLiteral("check"), Qt::white, 20));
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 12px; "
                                           "font-weight: 700; } QPushButton:disabled { background: #BDBDBD; }")
                                .arg(m_isEditMode ? AppColors::primary.name() : Shades::green500.name()));
    m_action->setBusy(m_isLoading);
    startsRequest(m_action, [this] { return m_isEditMode ? saveCompletedMaintenanceEdits() : completeMaintenance(); });
    card->rows()->addWidget(m_action);
    return card;
}
