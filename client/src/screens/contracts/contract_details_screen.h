#pragma once

#include "layouts/screen.h"
#include "models/contract.h"
#include "models/contract_photo.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <optional>

class AuthProvider;
class QDialog;
class ContractChangesTimeline;
class QScrollArea;
class DetailPage;
struct DetailMenuEntry;
class QVBoxLayout;
class StorageService;
class UrlOpener;

class DetailCard;

// Names a card of the screen (tests and style sheets find it by that name),
// keeping the card's white, rounded look.
void nameContractDetailsCard(DetailCard* card, const QString& name);

// Runs the handler when the widget (a card, an elevator item) is clicked.
void onContractDetailsClick(QWidget* widget, std::function<void()> handler);

// What the contract details screen takes besides the registry's services.
struct ContractDetailsDeps {
    StorageService* storage = nullptr; // none: the registry's
    UrlOpener* opener = nullptr;       // none: the shared one
    AuthProvider* auth = nullptr;      // the signed-in user's id for the customer detail
    // Pages the small-screen form pushes, by screen name; none: nothing opens.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
};

// One maintenance contract: header and status, contract, customer and
// building information, change history and elevators, with the actions on
// it (renewal, the newest contract, status and date change, PDF download and
// share). Built by the desktop frame (content only, saved scroll position) or
// pushed as a page with its own app bar.
class ContractDetailsScreen : public Screen {
    Q_OBJECT
public:
    ContractDetailsScreen(Contract contract, ContractDetailsDeps deps, const ScreenContext& context,
                          QWidget* parent = nullptr);
    ~ContractDetailsScreen() override;

    const Contract& contract() const { return m_contract; }
    bool isLoading() const { return m_isLoading; }
    bool isDownloading() const { return m_isDownloading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isNavigatingToLatest() const { return m_isNavigatingToLatest; }
    const std::optional<QJsonObject>& customerInfo() const { return m_customerInfo; }
    const std::optional<QJsonObject>& buildingInfo() const { return m_buildingInfo; }
    QScrollArea* scrollArea() const;
    // Everything the screen reads at opening has arrived.
    bool isSettled() const;

    // Small-screen menu ("status", "download", "share").
    void handleMenuSelection(const QString& value);
    QList<DetailMenuEntry> menu();
    void showStatusUpdateDialog();
    OwnedTask<void> updateStatus(QString status);

    // Renewal and the newest contract.
    bool shouldShowContractActionButton() const;
    QString contractActionButtonText() const;
    void handleContractAction();
    OwnedTask<void> checkAndNavigateToRenewalScreen();
    OwnedTask<void> navigateToLatestContract();
    OwnedTask<void> navigateToLatestContractDesktop();

    // The contract's file and its dates.
    OwnedTask<void> downloadContract();
    OwnedTask<void> shareContract();
    bool shouldShowUpdateDatesButton() const;
    void showUpdateDatesDialog();

    // From the desktop cards and the elevator items (managers only).
    OwnedTask<void> navigateToCustomerDetail();
    OwnedTask<void> navigateToBuildingDetail();
    void navigateToElevatorDetail(const Elevator& elevator);

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    // The frame keeps this screen for the same contract re-read (after a date
    // change): show the new record and read what hangs on it again.
    void onArgumentsChanged(const QVariantMap& args) override;

private:
    void startLoads();
    // Loads of the opening (each fills its fields and redraws).
    OwnedTask<void> loadCustomerAndBuildingInfo();
    OwnedTask<void> loadCreatorName();
    OwnedTask<void> loadWarrantySummary();
    OwnedTask<void> loadTotalMonthlyFee();
    OwnedTask<void> loadElevators();
    OwnedTask<void> loadPhotos();
    OwnedTask<void> openPhoto(int index);
    OwnedTask<void> updateDates(QDateTime start, QDateTime end, QString reason);
    OwnedTask<void> offerNewerContract(QString sentence);
    // The stored file's download or share: false when one runs already or
    // there is no file (said in the snack bar); the end says a failure.
    bool beginFileWork();
    void endFileWork(std::exception_ptr failure = nullptr, const QString& failureLog = QString());

    // Renewal gate steps; false: the gate stops.
    OwnedTask<bool> passesValidation(QString action, QJsonObject data, int step);
    OwnedTask<void> checkContractTimingAndNavigate();
    void navigateToRenewalScreen();
    void showMobileRequiredDialog();
    void showMissingDataDialog(int step, const QJsonValue& list);
    OwnedTask<void> showGenericErrorDialog(QString message);
    OwnedTask<void> openLatestContract(bool desktop);

    bool isManager() const;
    bool isStaff() const;
    StorageService& storage() const;

    // Rendering.
    void rebuild();
    void redrawNow();
    QWidget* buildHeader();
    QWidget* buildContractActionCard();
    QWidget* buildDownloadCard();
    QWidget* buildContractInfoCard(bool desktop);
    QWidget* buildCustomerCard(bool desktop);
    QWidget* buildBuildingCard(bool desktop);
    QWidget* buildChangesCard(bool desktop);
    QWidget* buildElevatorCard(bool desktop);
    QWidget* buildSpecialTermsCard();
    QWidget* buildPhotosCard();
    QWidget* buildElevatorItem(const Elevator& elevator, bool desktop);
    // The desktop customer and building cards' header end and click.
    void makeRecordCardOpen(DetailCard* card, std::function<void()> open);

    Contract m_contract;
    ContractDetailsDeps m_deps;
    bool m_isLoading = false;
    bool m_isDownloading = false;
    std::optional<QString> m_errorMessage;
    QString m_creatorName;
    bool m_creatorLoaded = false;
    bool m_isNavigatingToLatest = false;
    std::optional<QJsonObject> m_customerInfo;
    std::optional<QJsonObject> m_buildingInfo;
    bool m_isLoadingInfo = false;
    bool m_infoLoaded = false;
    std::optional<QJsonObject> m_warrantySummary; // none while it loads; {} when it gave nothing
    std::optional<double> m_totalFee;
    bool m_feeLoaded = false;
    std::optional<int> m_elevatorCount;
    QList<Elevator> m_elevators;
    bool m_elevatorsLoaded = false;
    bool m_elevatorListFailed = false;
    QList<StoredContractPhoto> m_photos;
    bool m_photosLoaded = false;
    bool m_openingPhoto = false;
    QPointer<QDialog> m_photoPreview;
    bool m_redrawPosted = false;

    DetailPage* m_page = nullptr;
    QPointer<ContractChangesTimeline> m_timeline;
};
