#pragma once

#include "screens/contracts/new_contract/contract_wizard_step.h"

#include <QPointer>

class ContractFormProvider;
class ElevatorSpecsStepManager;
class QHBoxLayout;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

// The wizard's elevator step: turns the building's blocks into one
// specification per elevator in the contract form, shows the elevator in
// hand with a row of position marks, and leads through one form per
// elevator. Its own "Geri" and "Devam et" move the host (backRequested,
// nextRequested).
class ElevatorInfoStep : public ContractWizardStep {
    Q_OBJECT
public:
    explicit ElevatorInfoStep(ContractFormProvider* form, QWidget* parent = nullptr);

    bool isSystemEnabled() const { return m_systemEnabled; }
    int currentElevatorIndex() const { return m_currentIndex; }
    ElevatorSpecsStepManager* manager() const { return m_manager; }
    // The header's title ("A Blok (1/3)") and its number of marks.
    QString headerTitle() const;
    int markCount() const;

    void enableNewElevatorSpecsSystem();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redrawHeader();

    QPointer<ContractFormProvider> m_form;
    bool m_systemEnabled = false;
    bool m_importMode = false;
    int m_currentIndex = 0;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_enabledPage = nullptr;
    QVBoxLayout* m_enabledLayout = nullptr;
    QWidget* m_header = nullptr;
    QHBoxLayout* m_marks = nullptr;
    QLabel* m_title = nullptr;
    ElevatorSpecsStepManager* m_manager = nullptr;
};
