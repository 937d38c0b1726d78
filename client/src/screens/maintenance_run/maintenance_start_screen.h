#pragma once

#include "layouts/screen.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "screens/maintenance_run/maintenance_run_deps.h"
#include "screens/maintenance_run/maintenance_run_state.h"
#include "screens/maintenance_run/maintenance_run_store.h"
#include "screens/maintenance_run/work_edits.h"
#include "screens/onsite/onsite_kit.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class BusyButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class AppLifecycleSource;
enum class AppLifecycleState;

// The page on which a technician carries out one maintenance (or, in edit
// mode, corrects a completed one): the checklist with its marks, replaced
// parts, notes and media, the working-time clock, the periodic auto-save and
// the pause when the program goes to the background or the technician leaves.
// The work in progress lives in the maintenance's own record, so a program
// that stops between two saves resumes from the last one; the records and
// their reads and writes are the page's store's, its cards the sections'.
class MaintenanceStartScreen : public Screen {
    Q_OBJECT
public:
    MaintenanceStartScreen(QString maintenanceId, bool isEditMode, MaintenanceRunDeps deps,
                           const ScreenContext& context, QWidget* parent = nullptr);
    ~MaintenanceStartScreen() override;

    // For the tests and the page's own parts.
    const MaintenanceRunState& runState() const { return m_store.state(); }
    const std::optional<Maintenance>& maintenance() const { return m_store.maintenance(); }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    bool isLoaded() const { return m_loaded; }
    bool isClockRunning() const;
    bool isAutoSaving() const;
    QString elapsedTimeText() const { return m_elapsedText; }
    QString title() const;
    QCheckBox* markBox(const QString& title, MaintenanceRunState::Mark mark) const { return controls().markBox(title, mark); }
    QCheckBox* solvedBox(const QString& title) const { return controls().solvedBox(title); }
    QPlainTextEdit* descriptionField(const QString& title) const { return controls().descriptionField(title); }
    QPlainTextEdit* solutionField(const QString& title) const { return controls().solutionField(title); }
    QLineEdit* partNameField() const { return m_parts.nameField(); }
    QLineEdit* partQuantityField() const { return m_parts.quantityField(); }
    QComboBox* unitBox() const { return m_parts.unitBox(); }
    QWidget* content() const;

    // The operations the controls and events run.
    // Whether the state was written; the failure's text is kept for the
    // caller that must tell the user (leaving, completing).
    OwnedTask<bool> saveMaintenanceState(bool setBackground);
    OwnedTask<void> completeMaintenance();
    // The corrected record and the manager's notice are written to their end
    // when the page is left meanwhile.
    OwnedTask<void> saveCompletedMaintenanceEdits();
    OwnedTask<void> pickMedia();
    OwnedTask<void> removeMedia(MaintenanceMedia media);
    void lifecycleChanged(AppLifecycleState state);
    void connectionRestored();

signals:
    void loadFinished();
    // What the save wrote: the seconds, whether it paused, and the checklist state map.
    void stateSaved(qint64 elapsedSeconds, bool paused, const QJsonObject& checklistState);
    void saveFailed(const QString& failure);

protected:
    void onFirstFrame() override;
    bool onBackRequested() override;

private:
    OwnedTask<void> loadData();
    OwnedTask<void> startMaintenanceProcess();
    // Loaded and every item marked; else the technician is told what is missing.
    bool readyToFinish();
    OwnedTask<void> askToLeave();
    OwnedTask<void> pauseForBackground();
    void resumeAfterBackground();
    WorkEdits::ItemControls controls() const { return {content(), QStringLiteral("run")}; }
    OwnedTask<void> markBoxClicked(QString title, MaintenanceRunState::Mark mark, bool on);
    void setupTimer();
    void startElapsedTimeTimer();
    void startAutoSaveTimer();
    void stopTimers();
    void finishedElsewhere();
    void autoSaveTick();
    // What the notes fields hold (the stored notes before they are shown).
    QString notesNow() const;
    QString nextNotesNow() const;
    void setLoading(bool loading);
    void rebuild();

    MaintenanceRunStore m_store;
    bool m_isLoading = false;
    bool m_isSaving = false;
    bool m_isExiting = false;
    bool m_loaded = false;
    bool m_closed = false;
    // paused by the program going to the background, not by the technician
    bool m_pausedInBackground = false;
    AppLifecycleSource* m_lifecycle = nullptr;
    QString m_elapsedText = QStringLiteral("00:00:00");
    QString m_lastSaveFailure;

    QTimer* m_clockTimer = nullptr;
    QTimer* m_autoSaveTimer = nullptr;
    WorkEdits::Frame m_frame;
    QLabel* m_clockLabel = nullptr;
    QWidget* m_titleBar = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPlainTextEdit* m_nextNotes = nullptr;
    OnSiteKit::PartsEditor m_parts{
        {.names = QStringLiteral("run"), .icon = QStringLiteral("build"), .units = ReplacedPart::units()}};
    BusyButton* m_action = nullptr;
};
