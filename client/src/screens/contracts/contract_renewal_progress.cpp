/*
 * Mirrors the renewal service in a staged progress dialog. Each change signal runs follow(), which
 * reads the service's stage and moves the bar, shows the result or closes the dialog. Once an
 * attempt has completed or failed, m_ended makes later signals have no effect, so a widget serves
 * one attempt.
 */
#include "screens/contracts/contract_renewal_progress.h"

#include "services/contracts/contract_renewal_service.h"

#include <QPushButton>

ContractRenewalProgressWidget::ContractRenewalProgressWidget(ContractRenewalServiceV2* service,
                                                             std::function<void()> onRetry,
                                                             std::function<void()> onCancel, QWidget* parent)
    : StagedRunDialog(QStringLiteral("Sözleşme Yenileniyor"), stages(), std::move(onRetry), std::move(onCancel), parent),
      m_service(service)
{
    setObjectName(QStringLiteral("contractRenewalProgress"));
    m_runningCancel = addAction(QStringLiteral("İptal"), ActionStyle::text, [this] { cancelRunning(); });
    m_runningCancel->setObjectName(QStringLiteral("renewalRunningCancel"));
    connect(service, &ContractRenewalServiceV2::changed, this, [this] { follow(); });
    setPercent(0, QStringLiteral("Hazırlanıyor..."));
    // The signal reports later changes only, so the stage the service is already in is read once
    // here.
    follow();
}

// The order must match ContractRenewalStage from checkingInternet on, because follow() finds the
// row by subtracting enum values.
QList<ProgressDialog::Stage> ContractRenewalProgressWidget::stages()
{
    return {{QStringLiteral("İnternet Bağlantısı Kontrol Ediliyor"), QStringLiteral("wifi")},
            {QStringLiteral("Veriler Hazırlanıyor"), QStringLiteral("data_object")},
            {QStringLiteral("PDF Oluşturuluyor"), QStringLiteral("picture_as_pdf")},
            {QStringLiteral("PDF Yükleniyor"), QStringLiteral("cloud_upload")},
            {QStringLiteral("Sözleşme Yenileme Hazırlanıyor"), QStringLiteral("pending_actions")},
            {QStringLiteral("Veritabanına Kaydediliyor"), QStringLiteral("save")}};
}

// The dialog keeps its actions listed: the button is hidden and unnamed, not deleted.
void ContractRenewalProgressWidget::retireRunningCancel()
{
    if (!m_runningCancel)
        return;
    m_runningCancel->hide();
    m_runningCancel->setText(QString());
    // The null pointer also marks the button as retired: cancelRunning() returns early on it.
    m_runningCancel = nullptr;
}

void ContractRenewalProgressWidget::cancelRunning()
{
    if (!m_service || !m_runningCancel)
        return;
    // Stays disabled whether or not the service accepts, so the request is made once.
    m_runningCancel->setEnabled(false);
    if (m_service->requestCancel()) {
        m_runningCancel->setText(QStringLiteral("İptal ediliyor..."));
        setMessage(QStringLiteral("İptal ediliyor, yapılan işlemler geri alınıyor..."));
    } else {
        setMessage(QStringLiteral("Sözleşme kaydediliyor; bu aşamada iptal edilemez. Sonuç bekleniyor..."));
    }
}

void ContractRenewalProgressWidget::follow()
{
    // m_service turns null by itself when the service is destroyed.
    if (!m_service || m_ended)
        return;
    const ContractRenewalStage stage = m_service->currentStage();
    if (stage == ContractRenewalStage::completed) {
        m_ended = true;
        retireRunningCancel();
        showDone(m_service->currentMessage());
        return;
    }
    if (stage == ContractRenewalStage::failed) {
        m_ended = true;
        retireRunningCancel();
        // A failure after an accepted cancel is the expected end, so no error is shown.
        if (m_service->isCancelRequested()) {
            // stopped before anything was committed
            leave();
            return;
        }
        showFailed(m_service->currentMessage(), m_service->errorDetails().value_or(QString()), QStringLiteral("İptal"),
                   ActionStyle::text);
        return;
    }
    // checkingInternet gives row 0, and the stage three values after it gives row 3.
    const int index = int(stage) - int(ContractRenewalStage::checkingInternet);
    setStage(index);
    // After a cancel request only the bar moves; passing the service's message would overwrite the
    // cancelling notice.
    if (!m_service->isCancelRequested())
        setPercent(m_service->progress(), m_service->currentMessage());
    else
        setPercent(m_service->progress());
}
