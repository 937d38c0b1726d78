#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "services/elevator_persistent_issue_service.h"
#include "components/detail_card.h"
#include "components/detail_sections.h"
#include "widgets/elevator_photos_section.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>

class DetailCard;
class DetailPage;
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

    const Elevator& elevator() const { return m_elevator; }
    const std::optional<Building>& building() const { return m_building; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingHistory() const { return m_isLoadingHistory; }
    const std::optional<FaultCounters>& faultCounters() const { return m_faultCounters; }
    const std::optional<QList<Maintenance>>& maintenanceHistory() const { return m_maintenanceHistory; }
    const std::optional<QList<Issue>>& issueHistory() const { return m_issueHistory; }
    const std::optional<QString>& qrData() const { return m_qrData; }
    const std::optional<QString>& blockName() const { return m_blockName; }
    const std::optional<QDateTime>& activeContractStart() const { return m_activeContractStartDate; }
    const std::optional<QDateTime>& activeContractEnd() const { return m_activeContractEndDate; }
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
    OwnedTask<void> loadBuildingData();
    OwnedTask<void> loadActiveContract();
    OwnedTask<void> loadFaultCounters();
    OwnedTask<void> loadElevatorHistory();
    OwnedTask<void> loadQRData();
    OwnedTask<void> loadBlockName();
    void restoreStateFromNavigation();
    void saveStateToNavigation();

    OwnedTask<void> runToggle();
    OwnedTask<void> checkAndHandleLastElevatorDeactivation();
    OwnedTask<void> showNormalMaintenanceToggleDialog();
    OwnedTask<void> showBuildingDeactivationDialog();
    OwnedTask<void> runMonthsDialog();
    OwnedTask<void> runPriceDialog();
    OwnedTask<void> reloadElevator();
    void start(QCoro::Task<void> task);

    void rebuild();
    // Rows more than one card shows. Name, identity number, brand and model
    // open both information cards.
    QList<DetailRow> identityRows() const;
    DetailRow capacityRow() const;
    DetailRow labelColorRow() const;
    DetailRow provinceRow() const;
    QList<DetailRow> contractDateRows(const QString& startLabel, const QString& endLabel) const;
    // The warranty's state and end; the small screen picks the state's icon by its text.
    QList<DetailRow> warrantyRows(bool iconByStatusText) const;
    QWidget* buildInfoGrid();
    QWidget* buildTechnicalSpecs(bool desktop);
    QWidget* buildHistoryCard();
    QWidget* buildDesktopQRSection();
    QWidget* buildMonthsCard();
    QWidget* buildDesktopContractCard();
    QWidget* buildFaultCountersCard(bool desktop);
    QWidget* buildMobileQRSection();
    QWidget* buildBasicInfoCard();
    QWidget* buildLocationInfoCard();
    QWidget* buildMaintenanceInfoCard();
    QWidget* buildMobileContractCard();
    QWidget* buildPhotos();
    bool isManager() const;
    // Not deactivated, no action running, and a manager (else the refusal).
    bool managerMayAct();

    Elevator m_elevator;
    std::optional<Building> m_building;
    bool m_isLoading = true;
    std::optional<QDateTime> m_activeContractStartDate;
    std::optional<QDateTime> m_activeContractEndDate;
    std::optional<FaultCounters> m_faultCounters;
    std::optional<QList<Maintenance>> m_maintenanceHistory;
    std::optional<QList<Issue>> m_issueHistory;
    bool m_isLoadingHistory = false;
    std::optional<QString> m_qrData;
    bool m_qrDone = false;
    std::optional<QString> m_blockName;
    // The building is gone from service: nothing acts on its elevator any more.
    bool m_deactivated = false;
    bool m_actionRunning = false;

    DetailPage* m_page = nullptr;
    QPointer<ElevatorPhotosSection> m_photos;
};
