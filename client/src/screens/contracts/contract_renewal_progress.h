#pragma once

#include "components/progress_dialog.h"

#include <QPointer>

#include <functional>

class ContractRenewalServiceV2;

// The dialog watched while one renewal attempt runs: the six working stages,
// the bar at the service's percentage, its message and, at a failure, its
// details. "İptal" while it runs asks the service to stop and stays until the
// attempt has ended: a stopped attempt closes the dialog with false; a
// renewal whose commit was already sent shows its real outcome.
class ContractRenewalProgressWidget : public StagedRunDialog {
    Q_OBJECT
public:
    ContractRenewalProgressWidget(ContractRenewalServiceV2* service, std::function<void()> onRetry,
                                  std::function<void()> onCancel, QWidget* parent = nullptr);

    static QList<ProgressDialog::Stage> stages();

private:
    void follow();
    void cancelRunning();
    void retireRunningCancel();

    QPointer<ContractRenewalServiceV2> m_service;
    QPushButton* m_runningCancel = nullptr;
    bool m_ended = false;
};
