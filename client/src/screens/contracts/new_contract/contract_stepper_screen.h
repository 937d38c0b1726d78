#pragma once

#include "layouts/screen.h"
#include "screens/contracts/new_contract/steps/contract_pdf_step.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

class ConnectivityBanner;
class ConnectivityHelperService;
class ConnectivityPlatform;
class ContractCreationProgressWidget;
class ContractCreationServiceV2;
class ContractFormProvider;
class ContractWizardStep;
class QLabel;
class StepperView;
class StorageService;

// What the wizard page takes besides the registry (tests give their own).
struct ContractStepperDeps {
    // The program's connected flag (the process-wide one when none).
    ConnectivityHelperService* connectivity = nullptr;
    // The source the creation's connection checks ask (the platform's when none).
    ConnectivityPlatform* probe = nullptr;
    std::optional<QString> lookupHost;
    StorageService* storage = nullptr; // the registry's when none
    // Builds a step view by its class name (the page table); none gives empty views.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    ContractPdfStepDeps pdf;
    std::chrono::milliseconds savePause{500};
    std::chrono::milliseconds uploadRetryUnit{1000};
};

// The page on which a maintenance contract is made: customer, building,
// elevators, review with both signatures and the contract PDF, one step at a
// time; going on from the review step fills the PDF and creates customer,
// building, elevators and contract in a progress dialog. It closes with true
// once created, false when a failed creation is left with "Çıkış".
class ContractStepperScreen : public Screen {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<QString> existingCustomerId;
        bool isExistingCustomer = false;
        QString technicianId;
    };
    ContractStepperScreen(Inputs inputs, ContractFormProvider* form, ContractStepperDeps deps,
                          const ScreenContext& context, QWidget* parent = nullptr);
    ~ContractStepperScreen() override;

    int currentStep() const;
    int stepCount() const;
    int reviewStepIndex() const { return m_hasCustomerStep ? 3 : 2; }
    int pdfStepIndex() const { return m_hasCustomerStep ? 4 : 3; }
    int elevatorStepIndex() const { return m_hasCustomerStep ? 2 : 1; }
    bool canContinue(int position) const;
    bool isCreatingContract() const { return m_isCreatingContract; }
    bool isPdfReady() const { return m_isPdfReady; }
    bool hasConnection() const { return m_hasConnection; }
    QString title() const;

    StepperView* stepper() const { return m_stepper; }
    ContractPdfStep* pdfStep() const { return m_pdfStep; }
    QWidget* stepView(int position) const;
    ConnectivityBanner* banner() const { return m_banner; }
    ContractCreationProgressWidget* progressDialog() const;

    OwnedTask<bool> next();
    void back();
    OwnedTask<void> createContract();
    void completeContract();
    // The close icon and the back action: the exit question, then the page closes.
    void askToClose();

protected:
    void onFirstFrame() override;
    bool onBackRequested() override;

private:
    OwnedTask<bool> accept(int position);
    OwnedTask<void> showContractCreationDialog(QString documentNumber);
    void refuse(int position);
    void rebuildPdfStep();
    void onConnectivityChanged(bool connected);
    void refresh();
    ContractWizardStep* wizardStep(int position) const;

    Inputs m_inputs;
    QPointer<ContractFormProvider> m_form;
    ContractStepperDeps m_deps;
    ConnectivityHelperService* m_connectivity = nullptr;
    StorageService* m_storage = nullptr;
    bool m_hasCustomerStep = true;
    bool m_hasConnection = true;
    bool m_isCreatingContract = false;
    // the session of an attempt whose outcome is not known, kept for the
    // screen's life so that the next attempt checks it first
    std::optional<QString> m_uncheckedSession;
    bool m_isPdfReady = false;

    StepperView* m_stepper = nullptr;
    QLabel* m_title = nullptr;
    ConnectivityBanner* m_banner = nullptr;
    QList<QWidget*> m_views;
    QWidget* m_pdfHolder = nullptr;
    QPointer<ContractPdfStep> m_pdfStep;
    QPointer<ContractCreationProgressWidget> m_progress;
};
