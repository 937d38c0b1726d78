#pragma once

#include "layouts/screen.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BusyButton;
class ConnectivityBanner;
class ConnectivityHelperService;
class ContractFormProvider;
class ContractImportPdfStep;
class ContractImportReviewStep;
class ContractWizardStep;
class QLabel;
class StepperHeader;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The manager's entry of a contract signed on paper: the new-contract
// wizard's customer, building and elevator steps on one contract form in
// import mode, then the photo and technician step and the save step. Leaving
// the photo step creates the customer, building, blocks and elevators (the
// import's first phase); the save step then saves the contract with its
// photos. "Tamamla" is offered only once the contract is saved.
class ContractImportStepperScreen : public Screen {
    Q_OBJECT
public:
    enum class StepKind { customer, building, elevators, photos, import };
    struct StepInfo {
        StepKind kind;
        QString shortTitle;
        QString longTitle;
        QString icon;
    };
    using PageFactory = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
    struct Options {
        std::optional<QString> customerId;
        bool fromExistingCustomer = false;
        QString managerId;
        // the opener's form; none: the screen makes one of its own
        ContractFormProvider* form = nullptr;
        // what keeps `form` (the frame's hold); none: its opener does
        std::shared_ptr<QObject> formKeeper;
        // builds the wizard's steps by class name (the page table)
        PageFactory page;
        ConnectivityHelperService* connectivity = nullptr; // none: the process-wide one
    };

    ContractImportStepperScreen(Options options, const ScreenContext& context, QWidget* parent = nullptr);
    ~ContractImportStepperScreen() override;

    const QList<StepInfo>& steps() const { return m_steps; }
    int currentStep() const { return m_current; }
    int lastStep() const { return int(m_steps.size()) - 1; }
    StepKind currentKind() const { return m_steps[m_current].kind; }
    bool isBusy() const { return m_busy; }
    bool isImported() const { return m_imported; }
    bool isOnline() const { return m_online; }
    ContractFormProvider& form() const { return *m_form; }

    bool canContinue(int step) const;
    OwnedTask<void> next();
    void back();
    OwnedTask<void> importContract();

    BusyButton* mainButton() const { return m_main; }
    QPushButton* backButton() const { return m_backButton; }
    QLabel* stepCounter() const { return m_counter; }
    QWidget* stepView(int step) const { return m_views.value(step); }
    ContractImportReviewStep* reviewStep() const;
    ContractImportPdfStep* pdfStep() const;
    QScrollArea* stepArea() const { return m_scroll; }
    ConnectivityBanner* banner() const { return m_banner; }

protected:
    void onFirstFrame() override;
    void onLeave() override;
    QVariantMap viewState() const override;
    bool onBackRequested() override;

private:
    void buildDesktop();
    ConnectivityBanner* wrapInBanner(QWidget* body);
    void buildSmallScreen();
    QWidget* buildButtonRow();
    // The progress bar and the markers in the desktop card or on the small screen's band.
    void buildHeader();
    QWidget* viewFor(int step);
    void showStep(int step);
    void redraw();
    void redrawButtons();
    void onContractImported();
    void onSaveCompleted();
    void completeImport();
    void setOnline(bool online);
    void restoreState();
    OwnedTask<void> loadExistingCustomerData();
    OwnedTask<void> askExit();
    bool checkStep(int step);
    // The form as the import tasks hold it.
    std::shared_ptr<ContractFormProvider> sharedForm();

    Options m_options;
    ContractFormProvider* m_form;
    std::shared_ptr<ContractFormProvider> m_sharedForm;
    ConnectivityHelperService* m_connectivity;
    QList<StepInfo> m_steps;
    int m_current = 0;
    bool m_busy = false;
    bool m_imported = false;
    bool m_online = true;
    bool m_started = false;

    QList<QWidget*> m_views;
    QWidget* m_stepHost = nullptr;
    QVBoxLayout* m_stepLayout = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_buttons = nullptr;
    BusyButton* m_main = nullptr;
    QPushButton* m_backButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_headerIcon = nullptr;
    std::unique_ptr<StepperHeader> m_header;
    ConnectivityBanner* m_banner = nullptr;
    class AppBarBase* m_appBar = nullptr;
};
