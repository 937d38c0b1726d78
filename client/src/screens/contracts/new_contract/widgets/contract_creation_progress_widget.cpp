#include "screens/contracts/new_contract/widgets/contract_creation_progress_widget.h"

#include "screens/contracts/new_contract/services/contract_creation_service_v2.h"

#include <algorithm>

ContractCreationProgressWidget::ContractCreationProgressWidget(ContractCreationServiceV2* service,
                                                               std::function<void()> onRetry,
                                                               std::function<void()> onCancel, QWidget* parent)
    : ProgressDialog({.title = QStringLiteral("Sözleşme Oluşturuluyor"), .cancellable = false, .stages = stages(),
                      .width = parent ? std::max(360, int(parent->window()->width() * 0.9)) : 420},
                     parent),
      m_service(service), m_onRetry(std::move(onRetry)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("contractCreationProgress"));
    connect(service, &ContractCreationServiceV2::changed, this, [this] { follow(); });
    setPercent(0);
    follow();
}

QList<ProgressDialog::Stage> ContractCreationProgressWidget::stages()
{
    return {{QStringLiteral("İnternet Kontrolü"), QStringLiteral("wifi")},
            {QStringLiteral("Veri Hazırlama"), QStringLiteral("data_object")},
            {QStringLiteral("PDF Oluşturma"), QStringLiteral("picture_as_pdf")},
            {QStringLiteral("PDF Yükleme"), QStringLiteral("cloud_upload")},
            {QStringLiteral("Veri Hazırlama"), QStringLiteral("backup")},
            {QStringLiteral("Kaydetme"), QStringLiteral("save")}};
}

void ContractCreationProgressWidget::answer(const QVariant& value)
{
    emit answered(value);
    finish();
}

void ContractCreationProgressWidget::follow()
{
    if (!m_service || outcome())
        return;
    const ContractCreationStage stage = m_service->currentStage();
    if (stage == ContractCreationStage::completed) {
        showOutcome(true, QStringLiteral("Başarılı!"), m_service->currentMessage(), {},
                    {{QStringLiteral("Tamam"), ActionStyle::filled, [this] { answer(true); }}});
        return;
    }
    if (stage == ContractCreationStage::failed) {
        showOutcome(false, QStringLiteral("Hata Oluştu"), m_service->currentMessage(),
                    m_service->errorDetails().value_or(QString()),
                    {{QStringLiteral("Çıkış"), ActionStyle::danger,
                      [this] {
                          if (m_onCancel)
                              m_onCancel();
                      }},
                     {QStringLiteral("Tekrar Dene"), ActionStyle::filled, [this] {
                          if (m_onRetry)
                              m_onRetry();
                      }}});
        return;
    }
    // idle lists every step as waiting
    setStage(int(stage) - int(ContractCreationStage::checkingInternet));
    setPercent(m_service->progress(), m_service->currentMessage());
}
