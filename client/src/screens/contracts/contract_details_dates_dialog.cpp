#include "screens/contracts/contract_details_dates_dialog.h"

#include "components/form_fields.h"
#include "theme/app_colors.h"
#include "utils/logger.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

UpdateContractDatesDialog::UpdateContractDatesDialog(Contract contract, UpdateFn onUpdate, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Sözleşme Tarihlerini Güncelle"), .icon = QStringLiteral("edit_calendar"),
                 .iconColor = AppColors::warning, .width = 460},
                parent)
    , m_contract(std::move(contract))
    , m_onUpdate(std::move(onUpdate))
{
    setObjectName(QStringLiteral("updateContractDatesDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QDate first(2000, 1, 1);
    const QDate last(2100, 12, 31);
    m_start = new DateInput(QStringLiteral("startDate"), QStringLiteral("Başlangıç Tarihi"), first, last);
    m_end = new DateInput(QStringLiteral("endDate"), QStringLiteral("Bitiş Tarihi"), first, last);
    if (m_contract.contractStartDate.isValid())
        m_start->setValue(m_contract.contractStartDate.toLocalTime().date());
    if (m_contract.contractEndDate.isValid())
        m_end->setValue(m_contract.contractEndDate.toLocalTime().date());
    m_reason = new TextInput(QStringLiteral("reason"), QStringLiteral("Değişiklik Sebebi"),
                             {.hint = QStringLiteral("Tarih değişikliğinin sebebini yazın"), .lines = 3});
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("datesDialogError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(AppColors::error.name()));
    m_error->hide();
    column->addWidget(m_start);
    column->addWidget(m_end);
    column->addWidget(m_reason);
    column->addWidget(m_error);
    setContent(content);
    addAction(QStringLiteral("İptal"), ActionStyle::text, [this] {
        if (!m_busy)
            reject();
    });
    m_confirm = addAction(QStringLiteral("Güncelle"), ActionStyle::filled,
                          [this] { QCoro::connect(confirm(), this, [] {}); });
}

QString UpdateContractDatesDialog::checkInput(const QDate& start, const QDate& end, const QString& reason)
{
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("Lütfen başlangıç ve bitiş tarihlerini seçin");
    if (end <= start)
        return QStringLiteral("Bitiş tarihi başlangıç tarihinden sonra olmalıdır");
    if (start.daysTo(end) < 30)
        return QStringLiteral("Sözleşme süresi en az 30 gün olmalıdır");
    if (reason.trimmed().isEmpty())
        return QStringLiteral("Lütfen değişiklik sebebini belirtin");
    return {};
}

QCoro::Task<void> UpdateContractDatesDialog::confirm()
{
    if (m_busy)
        co_return;
    const QDate start = m_start->date();
    const QDate end = m_end->date();
    const QString reason = m_reason->text().trimmed();
    const QString problem = checkInput(start, end, reason);
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
        co_return;
    }
    m_error->hide();
    m_busy = true;
    m_confirm->setEnabled(false);
    QPointer<UpdateContractDatesDialog> self(this);
    try {
        co_await m_onUpdate(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)), reason);
        if (self)
            self->accept();
    } catch (...) {
        Logger::error(QStringLiteral("Error updating contract dates"), std::current_exception());
        if (!self)
            co_return;
        m_busy = false;
        m_confirm->setEnabled(true);
        m_error->setText(Logger::errorText(std::current_exception()));
        m_error->show();
    }
}
