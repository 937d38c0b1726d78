#include "screens/contracts/customer_contracts_card.h"

#include "layouts/box_layouts.h"
#include "components/elided_line_label.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor kCustomerCardGreen = QColor::fromRgba(0xFF388E3C);
const QColor kCustomerCardRed = QColor::fromRgba(0xFFD32F2F);
const QColor kCustomerCardOrange = QColor::fromRgba(0xFFF57C00);

} // namespace

CustomerContractCard::CustomerContractCard(Contract contract, const QDateTime& now, QWidget* parent)
    : ClickableFrame(parent), m_contract(std::move(contract))
{
    setObjectName(QStringLiteral("customerContractCard"));
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    AppTheme::applyShadow(this, 1);
    auto* column = Box::column(this, {16, 14, 16, 14}, 6);
    auto* title = new ElidedLineLabel(m_contract.title, 20);
    title->setObjectName(QStringLiteral("customerContractTitle"));
    title->setFont(AppTypography::titleSmall().withWeight(700).font());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::textPrimary)));
    column->addWidget(title);

    addInfoRow(QStringLiteral("Durum:"), m_contract.statusDisplay(), ContractsListRules::statusColor(m_contract), true);
    addInfoRow(QStringLiteral("Yapı:"), m_contract.buildingName);
    const ContractsListRules::WarrantyInfo warranty =
        ContractsListRules::warrantyInfo(m_contract, now, QStringLiteral("CustomerContractsScreen"));
    if (!warranty.empty)
        addInfoRow(QStringLiteral("Garanti:"),
                   warranty.text.isEmpty() ? QStringLiteral("Garanti Bilgisi Yok") : warranty.text,
                   warrantyColor(warranty));
    addInfoRow(QStringLiteral("Belge No:"), m_contract.documentNumber);
    addInfoRow(QStringLiteral("Süre:"), ContractsListRules::tableDate(m_contract.contractStartDate) + QStringLiteral(" - ") +
                                           ContractsListRules::tableDate(m_contract.contractEndDate));
}

QColor CustomerContractCard::warrantyColor(const ContractsListRules::WarrantyInfo& info)
{
    if (info.isExpired)
        return kCustomerCardOrange;
    return info.hasWarranty ? kCustomerCardGreen : kCustomerCardRed;
}

void CustomerContractCard::addInfoRow(const QString& label, const QString& value, const QColor& color, bool valueBold)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    QLabel* name = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(label);
    name->setObjectName(QStringLiteral("customerContractLabel"));
    row->addWidget(name);
    auto* text = new ElidedLineLabel(value, 20);
    text->setObjectName(QStringLiteral("customerContractValue"));
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFont(AppTypography::bodyMedium().withWeight(valueBold ? 600 : 500).font());
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(color.isValid() ? color : AppColors::textPrimary)));
    row->addWidget(text, 1);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    m_rows.append({name, text});
}

QList<std::pair<QString, QString>> CustomerContractCard::infoRows() const
{
    QList<std::pair<QString, QString>> rows;
    for (const auto& [name, text] : m_rows)
        rows.append({name->text(), static_cast<const ElidedLineLabel*>(text)->fullText()});
    return rows;
}

QLabel* CustomerContractCard::value(const QString& label) const
{
    for (const auto& [name, text] : m_rows)
        if (name->text() == label)
            return text;
    return nullptr;
}
