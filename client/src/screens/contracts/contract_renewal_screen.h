#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/contract.h"
#include "models/customer.h"
#include "models/elevator_technical_specs.h"
#include "screens/contracts/contract_renewal_review_step.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>

#include <chrono>
#include <optional>

class BusyButton;
class ConnectivityPlatform;
class ContractRenewalProgressWidget;
class ContractRenewalServiceV2;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class StorageService;

// What the renewal page takes besides the registry (tests give their own).
struct ContractRenewalDeps {
    StorageService* storage = nullptr;            // the shared instance when none
    ConnectivityPlatform* connectivity = nullptr; // the platform's shared source when none
    std::optional<QString> lookupHost;            // the configured host when none
    ContractRenewalReviewStep::SignatureSource signatures = nullptr; // the signature dialog when none
    std::chrono::milliseconds preparePause{500};
};

// The page on which a manager or technician renews one contract on a phone or
// tablet: the information step (the contract, its building and manager as
// they are now, the active elevators with a new fee each, the new title and
// dates), then the review step with signatures and approval, then the staged
// renewal in a progress dialog. It closes with true once renewed, false when
// a failed or stopped renewal is left.
class ContractRenewalScreen : public Screen {
    Q_OBJECT
public:
    ContractRenewalScreen(Contract contract, ContractRenewalDeps deps, const ScreenContext& context,
                          QWidget* parent = nullptr);
    ~ContractRenewalScreen() override;

    int currentStep() const { return m_currentStep; }
    QDateTime startDate() const { return m_startDate; }
    QDateTime endDate() const { return m_endDate; }
    const QList<ElevatorTechnicalSpecs>& activeElevators() const { return m_activeElevatorSpecs; }
    // None while a fee field holds no amount.
    std::optional<double> totalMonthlyFee() const;
    bool isLoading() const { return m_loadingElevators || m_loadingManager || m_loadingBuilding; }
    bool isRenewing() const { return m_isRenewing; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    ContractRenewalReviewStep* reviewStep() const { return m_review; }
    ContractRenewalProgressWidget* progressDialog() const;
    // The renewal's contract details as the page's entries give them now.
    QJsonObject renewalDetails() const;

    void setStartDate(const QDateTime& start);
    void setEndDate(const QDateTime& end);
    void goToReviewStep();
    void goBack();
    OwnedTask<void> refresh();
    void startRenewal();
    void askToClose();

protected:
    bool onBackRequested() override;

private:
    OwnedTask<void> loadActiveElevators();
    OwnedTask<void> loadCurrentBuildingManager();
    OwnedTask<void> loadCurrentBuildingInfo();
    // A record shown beside the contract: its part says it is loading while
    // it comes; a failed read is logged and leaves the record as it was.
    template <typename Read, typename Record>
    OwnedTask<void> loadShown(QCoro::Task<Read> read, Record* into, bool* loading, void (ContractRenewalScreen::*redraw)(),
                              QString failureLog);
    OwnedTask<void> showRenewalDialog();
    void onDialogAnswered(const QVariant& answer);

    QWidget* buildInfoStep();
    void redrawManager();
    void redrawBuilding();
    void redrawElevators();
    void redrawTotals();
    void redrawDates();
    void redrawError();
    void redrawRenewButton();
    void showReview();
    void setInfoPull(bool on);
    ContractRenewalReviewStep::Inputs reviewInputs() const;
    QHash<QString, QString> typedFees() const;
    void pickStart();
    void pickEnd();

    Contract m_contract;
    ContractRenewalDeps m_deps;
    StorageService* m_storage = nullptr;

    int m_currentStep = 0;
    QDateTime m_startDate;
    QDateTime m_endDate;
    QList<ElevatorTechnicalSpecs> m_activeElevatorSpecs;
    QHash<QString, QLineEdit*> m_feeFields;
    bool m_loadingElevators = false;
    std::optional<Customer> m_currentBuildingManager;
    bool m_loadingManager = false;
    std::optional<Building> m_currentBuildingInfo;
    bool m_loadingBuilding = false;
    bool m_isApproved = false;
    std::optional<QString> m_customerSignature;
    std::optional<QString> m_technicianSignature;
    QStringList m_specialTerms{QString(), QString(), QString()};
    bool m_isRenewing = false;
    // the session of an attempt whose outcome is not known, kept for the
    // screen's life so that the next attempt checks it first
    std::optional<QString> m_uncheckedSession;
    std::optional<QString> m_errorMessage;

    QScrollArea* m_scroll = nullptr;
    QStackedWidget* m_steps = nullptr;
    QWidget* m_reviewPage = nullptr;
    QVBoxLayout* m_reviewColumn = nullptr;
    ContractRenewalReviewStep* m_review = nullptr;
    BusyButton* m_renew = nullptr;
    QVBoxLayout* m_managerBox = nullptr;
    QVBoxLayout* m_buildingBox = nullptr;
    QVBoxLayout* m_elevatorBox = nullptr;
    QWidget* m_totals = nullptr;
    QLineEdit* m_title = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_endButton = nullptr;
    QLabel* m_error = nullptr;
    QPointer<ContractRenewalProgressWidget> m_progress;
};
