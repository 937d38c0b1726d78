#pragma once

#include "components/progress_dialog.h"

#include <QPointer>

#include <functional>

class ContractCreationServiceV2;

// The dialog watched while a new contract is created: the six working stages
// (done / current / waiting by the service's stage), the bar at the service's
// percentage, its message and, after a failure, its details. No way out
// while it runs; "Tamam" once created (answer true), "Çıkış" and "Tekrar Dene"
// after a failure (the opener's actions).
class ContractCreationProgressWidget : public StagedRunDialog {
    Q_OBJECT
public:
    ContractCreationProgressWidget(ContractCreationServiceV2* service, std::function<void()> onRetry,
                                   std::function<void()> onCancel, QWidget* parent = nullptr);

    static QList<ProgressDialog::Stage> stages();

private:
    void follow();

    QPointer<ContractCreationServiceV2> m_service;
};
