#pragma once

#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "utils/owned_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class ContractFormProvider;
class EdgeFunctionService;
class IAuthService;
class IUserService;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The import's last step: as soon as it is first shown it saves the contract
// with its photos (the import's second phase) and shows the progress, the
// outcome with the document number and the PDF, or the error with a retry.
class ContractImportPdfStep : public ContractWizardStep {
    Q_OBJECT
public:
    struct Services {
        IAuthService* auth = nullptr;
        IUserService* users = nullptr;
        BackendClient* client = nullptr;
        EdgeFunctionService* edge = nullptr;
    };
    enum class State { starting, processing, completed, error };

    // The form is held as long as the step and its save.
    ContractImportPdfStep(std::shared_ptr<ContractFormProvider> form, Services services, QString managerId,
                          std::function<void()> onCompleted, QWidget* parent = nullptr);

    // Runs the second phase; nothing while one runs or after success.
    OwnedTask<void> processImportAndSave();

    State state() const;
    const std::optional<QString>& errorText() const { return m_error; }
    const std::optional<QString>& documentNumber() const { return m_documentNumber; }
    // The refusal of the technician's assignment, shown on the completed step.
    const std::optional<QString>& assignmentFailure() const { return m_assignmentFailure; }
    const std::optional<QString>& contractId() const { return m_contractId; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    QWidget* completedBlock();

    std::shared_ptr<ContractFormProvider> m_formHold;
    ContractFormProvider& m_form;
    Services m_services;
    QString m_managerId;
    std::function<void()> m_onCompleted;
    bool m_started = false;
    bool m_processing = false;
    bool m_completed = false;
    std::optional<QString> m_contractId;
    std::optional<QString> m_documentNumber;
    std::optional<QByteArray> m_pdf;
    std::optional<QString> m_assignmentFailure;
    std::optional<QString> m_error;

    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_completedPage = nullptr;
    QLabel* m_errorLabel = nullptr;
};
