#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "services/elevator_persistent_issue_service.h"
#include "components/detail_card.h"
#include "components/detail_sections.h"
#include "screens/manager/elevator_detail_sections.h"
#include "widgets/elevator_photos_section.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>

class DetailCard;
class DetailPage;
class ElevatorDetailStore;
class QScrollArea;

// The manager's detail of one elevator: shown at once from the record it is
// given, completed by its building, block, active contract, fault counters,
// history and QR payload, each loaded on its own. Desktop: content of the
// master layout, scroll position kept in the navigation stack; small screen:
// a page with its own app bar. The maintenance toggle, months, price, edit and
// photo actions start here and hand their result back.
class ElevatorDetailScreen : public Screen {
    Q_OBJECT
public:
    ElevatorDetailScreen(Elevator elevator, const ScreenContext& context, QWidget* parent = nullptr);
    ~ElevatorDetailScreen() override;

    // The day the rules are evaluated against (tests fix it).
    static void setToday(std::function<QDate()> today);

    const Elevator& elevator() const;
    const std::optional<Building>& building() const;
    bool isLoading() const;
    bool isLoadingHistory() const;
    const std::optional<FaultCounters>& faultCounters() const;
    const std::optional<QList<Maintenance>>& maintenanceHistory() const;
    const std::optional<QList<Issue>>& issueHistory() const;
    const std::optional<QString>& qrData() const;
    const std::optional<QString>& blockName() const;
    const std::optional<QDateTime>& activeContractStart() const;
    const std::optional<QDateTime>& activeContractEnd() const;
    // Every loader has ended.
    bool isSettled() const;
    QScrollArea* scrollArea() const;
    ElevatorPhotosSection* photosSection() const { return m_photos; }
    // The card with that title, or none.
    DetailCard* card(const QString& title) const;
    // The value of the row with that label in the card, empty when none.
    QString rowValue(const QString& cardTitle, const QString& label) const;

    // The actions (buttons run them; tests too).
    void editElevator();
    void toggleElevatorMaintenance();
    void showMaintenanceMonthsDialog();
    void updateElevatorPrice();
    void showQrCode();

signals:
    // A loader or an action ended and the view was built anew.
    void rebuilt();

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    void restoreStateFromNavigation();
    void saveStateToNavigation();

    OwnedTask<void> runToggle();
    OwnedTask<void> checkAndHandleLastElevatorDeactivation();
    OwnedTask<void> showNormalMaintenanceToggleDialog();
    OwnedTask<void> showBuildingDeactivationDialog();
    OwnedTask<void> runMonthsDialog();
    OwnedTask<void> runPriceDialog();
    void start(QCoro::Task<void> task);

    void rebuild();
    QWidget* buildPhotos();
    bool isManager() const;
    // Not deactivated, no action running, and a manager (else the refusal).
    bool managerMayAct();

    ElevatorDetailStore* m_store = nullptr;
    ElevatorDetailActions m_actions;
    // The building is gone from service: nothing acts on its elevator any more.
    bool m_deactivated = false;
    bool m_actionRunning = false;

    DetailPage* m_page = nullptr;
    QPointer<ElevatorPhotosSection> m_photos;
};
