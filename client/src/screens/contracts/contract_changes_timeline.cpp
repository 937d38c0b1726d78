#include "screens/contracts/contract_changes_timeline.h"

#include "components/loading_indicators.h"
#include "services/contract_change_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QWidget* contractChangeItem(const ContractChange& change, bool last)
{
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("contractChangeItem"));
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* rail = new QVBoxLayout;
    rail->setSpacing(0);
    auto* dot = new QLabel;
    dot->setFixedSize(30, 30);
    dot->setAlignment(Qt::AlignCenter);
    dot->setPixmap(AppIcons::pixmap(change.getIconName(), AppColors::primary, 16));
    dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 15px; }")
                           .arg(AppColors::withOpacity(AppColors::primary, 12).name(QColor::HexArgb)));
    rail->addWidget(dot, 0, Qt::AlignHCenter);
    if (!last) {
        auto* line = new QFrame;
        line->setFixedWidth(2);
        line->setMinimumHeight(16);
        line->setStyleSheet(QStringLiteral("QFrame { background: #E0E0E0; }"));
        rail->addWidget(line, 1, Qt::AlignHCenter);
    }
    row->addLayout(rail);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QString message;
    try {
        message = change.getFormattedMessage();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Contract change not readable: ") + change.id(), e);
        message = change.changeType();
    }
    QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(message);
    text->setWordWrap(true);
    texts->addWidget(text);
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(change.getFormattedDate()));
    texts->addSpacing(8);
    row->addLayout(texts, 1);
    return item;
}

} // namespace

ContractChangesTimeline::ContractChangesTimeline(ContractChangeService& service, QString contractId, QWidget* parent)
    : QWidget(parent), m_service(service), m_contractId(std::move(contractId)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("contractChangesTimeline"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> ContractChangesTimeline::load()
{
    QPointer<ContractChangesTimeline> self(this);
    try {
        const QList<ContractChange> changes = co_await m_service.getContractChanges(m_contractId);
        if (!self)
            co_return;
        show(changes);
    } catch (...) {
        Logger::error(QStringLiteral("Contract changes not loaded"), std::current_exception());
        if (self)
            showMessage(QStringLiteral("Değişiklikler yüklenirken hata oluştu"), true);
    }
}

void ContractChangesTimeline::show(const QList<ContractChange>& changes)
{
    m_changes = changes;
    m_loaded = true;
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (changes.isEmpty()) {
        showMessage(QStringLiteral("Henüz sözleşme değişikliği bulunmuyor"), false);
        return;
    }
    for (int i = 0; i < changes.size(); ++i)
        m_column->addWidget(contractChangeItem(changes[i], i + 1 == changes.size()));
}

void ContractChangesTimeline::showMessage(const QString& text, bool error)
{
    m_loaded = true;
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* box = new QLabel(text);
    box->setObjectName(QStringLiteral("contractChangesMessage"));
    box->setAlignment(Qt::AlignCenter);
    box->setWordWrap(true);
    box->setStyleSheet(error ? QStringLiteral("QLabel { color: %1; padding: 12px; }").arg(AppColors::error.name())
                             : QStringLiteral("QLabel { color: %1; background: #FAFAFA; border: 1px solid #EEEEEE; "
                                              "border-radius: 8px; padding: 16px; }")
                                   .arg(AppColors::textSecondary.name()));
    m_column->addWidget(box);
}
