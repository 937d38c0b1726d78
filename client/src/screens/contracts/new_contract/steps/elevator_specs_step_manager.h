#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class ContractFormProvider;
class ElevatorSpecsForm;
class QStackedLayout;
class QVBoxLayout;

// The navigator of the elevator step: one specification form at a time, a
// stable form key per elevator, the moves between elevators and the check of
// every specification before the step is complete.
class ElevatorSpecsStepManager : public QWidget {
    Q_OBJECT
public:
    ElevatorSpecsStepManager(ContractFormProvider* form, bool importMode, QWidget* parent = nullptr);
    ~ElevatorSpecsStepManager() override;

    bool isReady() const { return m_specsReady; }
    int activeElevatorIndex() const { return m_activeIndex; }
    // The form on screen, or none (preparing, or no specification).
    ElevatorSpecsForm* currentForm() const;
    // The stable key of an elevator's form; a missing one is an internal fault.
    int formKeyForElevator(int index) const;

    void initializeElevatorSpecs();
    void goToElevator(int index);
    void handleNext();
    void handleBack();
    bool validateAllElevatorSpecs();

signals:
    void completed();
    void backRequested();
    void elevatorIndexChanged(int index);

private:
    void createDefaultSpecs();
    void showForm();
    void showErrorSnackBar(const QString& text);
    void followForm();

    QPointer<ContractFormProvider> m_provider;
    bool m_importMode;
    bool m_specsReady = false;
    int m_activeIndex = 0;
    QHash<int, int> m_formKeys;
    int m_nextKey = 1;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_formHost = nullptr;
    QVBoxLayout* m_formLayout = nullptr;
    QPointer<ElevatorSpecsForm> m_form;
};
