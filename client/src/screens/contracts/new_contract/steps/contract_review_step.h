#pragma once

#include "components/technician_chooser.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <optional>

class BackendClient;
class ContractFormProvider;
class EdgeFunctionService;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class SignatureSection;

struct ContractReviewDeps {
    EdgeFunctionService* functions = nullptr;
    BackendClient* backend = nullptr; // its session gives the role
    // The signature page; the kit's when none.
    QCoro::Task<std::optional<QString>> (*signatures)(QWidget* parent, QString title) = nullptr;
};

// The wizard's approval step: the customer, the building, every elevator,
// the serial numbers by block and the fees, read from the contract form; a
// manager's choice of the responsible technician; three special terms; both
// signatures; and the approval of the terms. It only writes into the form.
class ContractReviewStep : public ContractWizardStep {
    Q_OBJECT
public:
    ContractReviewStep(ContractFormProvider* form, ContractReviewDeps deps, QWidget* parent = nullptr);

    // The technician choice's check (a manager who was offered technicians).
    bool validateStep() override;

    OwnedTask<void> loadCurrentUserRole();
    OwnedTask<void> addSignature(bool customer);
    // The consent text as tapped: the signature and technician checks apply.
    void tapConsentText();

    std::optional<QString> currentRole() const { return m_role; }
    bool isRoleLoading() const { return m_roleLoading; }
    bool isTechniciansLoading() const { return m_techniciansLoading; }
    const QList<Technician>& technicians() const { return m_roster.technicians; }
    int buildingCount(const QString& technicianId) const { return m_roster.buildingCount(technicianId); }
    // the drop-down and its error while they are shown
    QComboBox* technicianChoice() const;
    QLabel* technicianChoiceError() const;
    QCheckBox* approvalBox() const { return m_approval; }
    QLabel* consentText() const { return m_consent; }
    QPlainTextEdit* specialTermField(int number) const { return m_terms.value(number - 1); }
    SignatureSection* signatures() const { return m_signatures; }

private:
    OwnedTask<void> loadAvailableTechnicians();
    OwnedTask<void> resolveTechnicianName(QString effectiveId);
    void rebuild();
    void rebuildTechnicianCard();
    void syncInputs();

    QPointer<ContractFormProvider> m_form;
    ContractReviewDeps m_deps;
    std::optional<QString> m_role;
    bool m_roleLoading = true;
    bool m_techniciansLoading = false;
    TechnicianRoster m_roster;
    std::optional<QString> m_technicianName;    // found for m_technicianNameFor
    std::optional<QString> m_technicianNameFor;
    std::optional<QString> m_askingNameFor;     // the lookup under way

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_summary = nullptr;
    QVBoxLayout* m_technicianBox = nullptr;
    TechnicianChooser* m_chooser = nullptr;
    QList<QPlainTextEdit*> m_terms;
    SignatureSection* m_signatures = nullptr;
    QCheckBox* m_approval = nullptr;
    QLabel* m_consent = nullptr;
};
