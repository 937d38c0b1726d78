#pragma once

#include "models/building.h"
#include "models/contract.h"
#include "models/customer.h"
#include "models/elevator_technical_specs.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class BuildingService;
class QCheckBox;
class SignatureSection;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

// The renewal page's second step: the current contract beside the new one,
// the current customer, the building, the elevators, the special terms, both
// signatures and the approval. It keeps no form of its own: the page hands it
// its values and it reports every change back.
class ContractRenewalReviewStep : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Contract contract;
        QDateTime newStart;
        QDateTime newEnd;
        double newMonthlyFee = 0;
        QString newTitle;
        QList<ElevatorTechnicalSpecs> elevators;
        std::optional<Customer> currentCustomer;
        std::optional<QString> customerSignature;
        std::optional<QString> technicianSignature;
        bool approved = false;
    };
    using SignatureSource = QCoro::Task<std::optional<QString>> (*)(QWidget* parent, QString title);

    ContractRenewalReviewStep(Inputs inputs, BuildingService* buildings, SignatureSource signatures,
                              QWidget* parent = nullptr);

    // The page's values after a change.
    void setInputs(Inputs inputs);
    QStringList specialTerms() const;
    bool isApproved() const { return m_approved; }
    // The consent box as the user ticks it.
    void requestApproval(bool on);
    OwnedTask<void> addSignature(bool customer);
    bool isBuildingLoading() const { return m_buildingLoading; }

signals:
    void approvalChanged(bool approved);
    void customerSignatureTaken(const QString& signature);
    void technicianSignatureTaken(const QString& signature);
    void specialTermsChanged(const QStringList& terms);

private:
    void loadSpecialTerms();
    OwnedTask<void> loadBuildingInfo();
    void rebuild();

    Inputs m_in;
    BuildingService* m_buildings;
    SignatureSource m_signatures;
    std::optional<Building> m_building;
    bool m_buildingLoading = false;
    bool m_approved = false;
    QVBoxLayout* m_cards = nullptr;
    QList<QPlainTextEdit*> m_terms;
    QCheckBox* m_approval = nullptr;
    SignatureSection* m_signatureSection = nullptr;
};
