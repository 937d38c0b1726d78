#pragma once

#include "layouts/screen.h"
#include "screens/home/technician_home_data.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>

class AppNavigationDrawer;
class CommonHeader;
class PageScaffold;
class QScrollArea;
class QVBoxLayout;

// The technician's QR session as the home reads it at the moment of an action.
struct TechnicianQrSession {
    enum class State { inactive, validated, maintenanceActive, issueActive };
    State state = State::inactive;
    QString elevatorId;
    QString buildingName;
    bool maintenancePermission = false;
    std::optional<QString> activeMaintenanceId;
};

struct TechnicianHomeDeps {
    TechnicianHomeSources sources;
    // The session now; empty: none active.
    std::function<TechnicianQrSession()> qrSession;
    std::function<QCoro::Task<void>()> endQrSession;
    // The session goes on with this maintenance as its running one.
    std::function<void(const QString& maintenanceId)> continueInQrSession;
    // Calls back on every change of the session while the receiver lives.
    std::function<void(QObject* receiver, std::function<void()> changed)> watchQrSession;
    // The scan at the elevator up to the session's page; completes when it ends.
    std::function<QCoro::Task<void>(QWidget* context)> scanQr;
    // A page of another screen by class name with its arguments.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    std::function<QWidget*()> loginPage;
};

// The technician's home on the small screen: header with the QR session's
// buttons, the month's figures, quick actions, notes, newest activities and
// modules, with its drawer; every entry pushes its page.
class TechnicianHomeScreen : public Screen {
    Q_OBJECT
public:
    explicit TechnicianHomeScreen(TechnicianHomeDeps deps, QWidget* parent = nullptr);
    ~TechnicianHomeScreen() override;

    TechnicianHomeData& data() { return *m_data; }
    bool isBusy() const { return m_busy; }
    bool isWide() const;
    PageScaffold* scaffold() const { return m_scaffold; }
    AppNavigationDrawer* drawer() const { return m_drawer; }
    CommonHeader* header() const { return m_header; }
    QWidget* content() const { return m_content; }

    OwnedTask<void> loadData();
    OwnedTask<void> scanQRCode();
    void navigateToElevatorActions();
    OwnedTask<void> reportIssueFromActiveMaintenance();
    OwnedTask<void> handleLogout();
    OwnedTask<void> navigateToLastOperation();
    // The drawer's and the cards' entries by their titles.
    void openEntry(const QString& title);
    void redraw();

protected:
    void onFirstFrame() override;
    bool onBackRequested() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TechnicianQrSession session() const;
    // The started or paused maintenance of the session's elevator, the
    // started one first: the work the technician left there.
    std::optional<Maintenance> unfinishedAtSession() const;
    void continueMaintenance();
    std::optional<QString> userId() const;
    void push(const QString& screen, const QVariantMap& args = {}, std::function<void()> afterClose = {});
    bool pushForUser(const QString& screen, const QString& key, std::function<void()> afterClose = {});
    void rebuildDrawer();
    QWidget* buildHeader();
    QWidget* buildStatisticsCard(bool wide);
    QWidget* buildQuickActions();
    QWidget* buildNotesCard(bool wide);
    QWidget* buildActivitiesCard(bool wide);
    QWidget* buildModuleGrid();
    void openActivity(const ManagerActivityItem& item);
    void openNote(const TechnicianNote& note);

    TechnicianHomeDeps m_deps;
    TechnicianHomeData* m_data = nullptr;
    bool m_busy = false;
    PageScaffold* m_scaffold = nullptr;
    AppNavigationDrawer* m_drawer = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    CommonHeader* m_header = nullptr;
    bool m_lastWide = false;
};
