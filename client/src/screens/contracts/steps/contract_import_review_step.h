#pragma once

#include "components/technician_chooser.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

class ContractFormProvider;
class ContractPhotoUploadWidget;
class EdgeFunctionService;
class QComboBox;
class QLabel;
class QVBoxLayout;

// The import's photo step: everything the earlier steps put into the contract
// form, read-only, with the photographs of the paper contract and the choice
// of the building's responsible technician. Both choices go straight into the
// form; the step keeps no copy of them.
class ContractImportReviewStep : public ContractWizardStep {
    Q_OBJECT
public:
    ContractImportReviewStep(ContractFormProvider& form, EdgeFunctionService& edge, std::function<void()> onDataChanged,
                             QWidget* parent = nullptr);

    // The technician drop-down must have a choice while it is shown.
    bool validateStep() override;

    OwnedTask<void> loadAvailableTechnicians();

    static QString buildingTypeText(const QString& typeName);
    static int personsFor(int capacityKg);

    const QList<Technician>& technicians() const { return m_roster.technicians; }
    const QHash<QString, int>& buildingCounts() const { return m_roster.buildingCounts; }
    bool isLoading() const { return m_loading; }
    QComboBox* technicianChoice() const { return m_chooser->choice(); }
    QLabel* technicianError() const { return m_chooser->error(); }
    ContractPhotoUploadWidget* photoUpload() const { return m_photos; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kNarrowWidth = 600;
    void redraw();
    void redrawTechnicians();
    QWidget* summaryCards();

    ContractFormProvider& m_form;
    EdgeFunctionService& m_edge;
    std::function<void()> m_onDataChanged;
    TechnicianRoster m_roster;
    bool m_loading = false;
    bool m_narrow = false;

    QVBoxLayout* m_summary = nullptr;
    QWidget* m_summaryCards = nullptr;
    TechnicianChooser* m_chooser = nullptr;
    ContractPhotoUploadWidget* m_photos = nullptr;
};
