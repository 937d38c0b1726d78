/*
 * Mirrors the state of a ContractCreationServiceV2 in a staged dialog. Each change signal leads to
 * one method, which reads the service afresh and either moves the stage list and the bar or closes
 * the run as done or failed. Once an outcome stands, later signals are ignored, so the final
 * message is not overwritten.
 */
#include "screens/contracts/new_contract/widgets/contract_creation_progress_widget.h"

#include "services/contracts/contract_creation_service_v2.h"


ContractCreationProgressWidget::ContractCreationProgressWidget(ContractCreationServiceV2* service,
                                                               std::function<void()> onRetry,
                                                               std::function<void()> onCancel, QWidget* parent)
    : StagedRunDialog(QStringLiteral("Sözleşme Oluşturuluyor"), stages(), std::move(onRetry), std::move(onCancel), parent),
      m_service(service)
{
    setObjectName(QStringLiteral("contractCreationProgress"));
    connect(service, &ContractCreationServiceV2::changed, this, [this] { follow(); });
    setPercent(0);
    follow();
}

// Static because the base constructor is given this list before the members of this class exist.
// The rows must keep the order of the working values of ContractCreationStage, since follow()
// turns a stage into a row by subtraction: checkingInternet gives 0, the first row.
QList<ProgressDialog::Stage> ContractCreationProgressWidget::stages()
{
    return {{QStringLiteral("İnternet Kontrolü"), QStringLiteral("wifi")},
            {QStringLiteral("Veri Hazırlama"), QStringLiteral("data_object")},
            {QStringLiteral("PDF Oluşturma"), QStringLiteral("picture_as_pdf")},
            {QStringLiteral("PDF Yükleme"), QStringLiteral("cloud_upload")},
            {QStringLiteral("Veri Hazırlama"), QStringLiteral("backup")},
            {QStringLiteral("Kaydetme"), QStringLiteral("save")}};
}

void ContractCreationProgressWidget::follow()
{
    if (!m_service || outcome())
        return;
    const ContractCreationStage stage = m_service->currentStage();
    if (stage == ContractCreationStage::completed) {
        showDone(m_service->currentMessage());
        return;
    }
    if (stage == ContractCreationStage::failed) {
        showFailed(m_service->currentMessage(), m_service->errorDetails().value_or(QString()), QStringLiteral("Çıkış"),
                   ActionStyle::danger);
        return;
    }
    // idle lists every step as waiting
    setStage(int(stage) - int(ContractCreationStage::checkingInternet));
    setPercent(m_service->progress(), m_service->currentMessage());
}
