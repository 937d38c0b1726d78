#pragma once

#include "documents/contract_form_pdf.h"
#include "documents/print_service.h"
#include "models/elevator_technical_specs.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "utils/owned_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class BackendClient;
class ContractFormProvider;
class EdgeFunctionService;
class QLabel;
class QStackedWidget;
class ServiceLocator;
class UserService;

// What the PDF step reads through (the registry's when none).
struct ContractPdfStepDeps {
    EdgeFunctionService* functions = nullptr;
    BackendClient* client = nullptr;
    UserService* users = nullptr;
    PrintPlatform print;
    // Fills the contract form (the real filler when none).
    std::function<QCoro::Task<QString>(ContractFormInput)> fill;
    std::chrono::milliseconds uploadPreparation{1000};
};

// The last step of the new-contract wizard: draws a document number, works
// out the contract's creator and technician, has the contract PDF filled from
// the form, keeps it and shows the outcome; "Sözleşmeyi Görüntüle" opens it.
// saveContract (run by the wizard's creation) waits for a generation that is
// already running rather than drawing a second number, prepares the PDF and
// writes the contract details map into the form.
class ContractPdfStep : public ContractWizardStep {
    Q_OBJECT
public:
    ContractPdfStep(ContractFormProvider* form, QString originalTechnicianId, ContractPdfStepDeps deps,
                    QWidget* parent = nullptr);

    OwnedTask<void> generatePdf();
    OwnedTask<void> saveContract();
    void openPdf();

    std::optional<QString> generatedPdfPath() const { return m_generatedPdfPath; }
    std::optional<QString> pdfDocumentNumber() const { return m_pdfDocumentNumber; }
    bool isGeneratingPdf() const { return m_isGeneratingPdf; }
    bool isSaving() const { return m_isSaving; }
    bool isPdfUploaded() const { return m_isPdfUploaded; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    // The state's heading and line as shown ("Sözleşme hazır", ...).
    QString shownText() const;

    // The details map saveContract writes (shared format of the contract details).
    static QJsonObject contractDetailsOf(const ContractFormProvider& form);
    // One elevator entry of the PDF, in the order of its keys.
    static QJsonObject pdfElevatorEntry(const ElevatorTechnicalSpecs& spec);
    // Page 1's elevator block from the specifications (each property's
    // different values); the fixed empty block without them.
    static void fillElevatorSummary(ContractFormInput& in, const QList<ElevatorTechnicalSpecs>& specs);

signals:
    // The upload preparation succeeded: the wizard's main button may finish.
    void pdfReady();
    void generationFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Technician {
        QString name;
        std::optional<QString> certificate;
        std::optional<QString> identity;
        std::optional<QString> assignedName;
        std::optional<QString> assignedQualification;
    };
    OwnedTask<QJsonObject> call(QString function, QString action, QJsonObject data, QString role);
    OwnedTask<Technician> resolveTechnician();
    OwnedTask<Technician> technicianById(QString id, bool withAssigned);
    OwnedTask<void> runGeneration();
    OwnedTask<void> uploadPdfToStorage();
    OwnedTask<void> runSave();
    void redraw();

    QPointer<ContractFormProvider> m_form;
    QString m_originalTechnicianId;
    ContractPdfStepDeps m_deps;
    bool m_started = false;

    std::optional<QString> m_generatedPdfPath;
    std::optional<QString> m_pdfDocumentNumber;
    std::optional<QByteArray> m_pdfBytes;
    bool m_isSaving = false;
    bool m_isGeneratingPdf = false;
    bool m_isPdfUploaded = false;
    std::optional<QString> m_errorMessage;

    QStackedWidget* m_states = nullptr;
    QLabel* m_busyText = nullptr;
    QLabel* m_readyIcon = nullptr;
    QLabel* m_readyTitle = nullptr;
    QLabel* m_readyLine = nullptr;
    QLabel* m_errorText = nullptr;
};
