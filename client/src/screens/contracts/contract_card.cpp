#include "screens/contracts/contract_card.h"

#include "layouts/box_layouts.h"
#include "components/expandable_card_parts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ContractCardRules = ContractsListRules;

ExpandableContractCard::ExpandableContractCard(Contract contract, ContractCardRules::WarrantyInfo warranty,
                                               std::function<void()> onView, QDateTime now, QWidget* parent)
    : ExpandableCard(QStringLiteral("expandableContractCard"),
                     {.header = QStringLiteral("contractCardHeader"),
                      .details = QStringLiteral("contractCardDetails"),
                      .spacing = 0,
                      .detailsMargins = {0, 14, 0, 0},
                      .detailsSpacing = 10,
                      .arrowSize = 26},
                     parent)
    , m_contract(std::move(contract))
    , m_warranty(std::move(warranty))
    , m_onView(std::move(onView))
    , m_color(ContractCardRules::cardColor(m_contract, now))
    , m_icon(ContractCardRules::cardIcon(m_contract, now))
{
    restyle();
    build();
}

// Raised while open: a stronger edge in the card's colour (a drop shadow
// effect would repaint stale pixels while the card grows).
void ExpandableContractCard::restyle()
{
    setStyleSheet(QStringLiteral("#expandableContractCard { background: white; border-radius: 12px; border: %1px solid %2; }")
                      .arg(isExpanded() ? 2 : 1)
                      .arg(isExpanded() ? ExpandableCardParts::rgba(m_color, 0.45) : QStringLiteral("rgba(0,0,0,0.10)")));
}

QWidget* ExpandableContractCard::detailLine(const QString& icon, const QString& caption, const QString& text,
                                            QLabel** valueOut)
{
    QLabel* value = nullptr;
    QWidget* row = ExpandableCardParts::detailRow({Shades::grey500, Shades::grey500, Shades::grey800, {0, 0, 0, 0}},
                                                  icon, caption, value, text);
    m_rows.append({caption, value});
    if (valueOut)
        *valueOut = value;
    return row;
}

void ExpandableContractCard::build()
{
    QHBoxLayout* row = headerRow();
    m_tile = CardTile::make(m_icon, m_color);
    m_tile->setObjectName(QStringLiteral("contractCardIcon"));
    row->addWidget(m_tile, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto* title = new ElidedLabel(m_contract.title, 1);
    title->setObjectName(QStringLiteral("contractCardTitle"));
    AppTypography::titleSmall().withWeight(600).applyTo(title);
    title->setToolTip(m_contract.title);
    QPalette dark = title->palette();
    dark.setColor(QPalette::WindowText, AppColors::textPrimary);
    title->setPalette(dark);
    lines->addWidget(title);
    auto* place = new QHBoxLayout;
    place->setSpacing(4);
    auto* building = new QLabel;
    building->setPixmap(AppIcons::pixmap(QStringLiteral("business"), Shades::grey500, 14));
    place->addWidget(building);
    auto* buildingName = new ElidedLabel(m_contract.buildingName, 1);
    buildingName->setObjectName(QStringLiteral("contractCardBuilding"));
    AppTypography::bodySmall().applyTo(buildingName);
    QPalette grey = buildingName->palette();
    grey.setColor(QPalette::WindowText, AppColors::textSecondary);
    buildingName->setPalette(grey);
    place->addWidget(buildingName, 1);
    m_chip = AppTypography::labelSmall().withWeight(600).withColor(m_color).label(m_contract.statusDisplay());
    m_chip->setObjectName(QStringLiteral("contractCardStatus"));
    m_chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 2px 8px; }")
                              .arg(ExpandableCardParts::rgba(m_color, 0.12)));
    place->addWidget(m_chip);
    lines->addLayout(place);

    m_warrantyRow = new QWidget;
    m_warrantyRow->setObjectName(QStringLiteral("contractCardWarrantyRow"));
    auto* warrantyLine = Box::row(m_warrantyRow, {0, 0, 0, 0}, 4);
    auto* verified = new QLabel;
    verified->setPixmap(AppIcons::pixmap(QStringLiteral("verified"), Shades::green700, 14));
    warrantyLine->addWidget(verified);
    m_warrantyLine = AppTypography::bodySmall().withWeight(600).withColor(Shades::green900).label(QString());
    m_warrantyLine->setObjectName(QStringLiteral("contractCardWarranty"));
    warrantyLine->addWidget(m_warrantyLine, 1);
    lines->addWidget(m_warrantyRow);
    row->addLayout(lines, 1);
    setArrowColor(m_color);
    row->addWidget(arrow());

    QVBoxLayout* details = detailsColumn();
    details->addWidget(detailLine(QStringLiteral("person"), QStringLiteral("Müşteri"), m_contract.customerName));
    details->addWidget(detailLine(QStringLiteral("business"), QStringLiteral("Bina"), m_contract.buildingName));
    details->addWidget(detailLine(QStringLiteral("numbers"), QStringLiteral("Belge No"), m_contract.documentNumber));
    details->addWidget(detailLine(QStringLiteral("date_range"), QStringLiteral("Sözleşme Süresi"),
                                  ContractCardRules::cardDate(m_contract.contractStartDate) + QStringLiteral(" - ") +
                                      ContractCardRules::cardDate(m_contract.contractEndDate)));
    details->addWidget(detailLine(QStringLiteral("payments"), QStringLiteral("Aylık Ücret"),
                                  ContractCardRules::fee(m_contract.monthlyMaintenanceFee)));
    details->addWidget(detailLine(QStringLiteral("verified_user"), QStringLiteral("Garanti Durumu"), QString(), &m_warrantyValue));
    m_view = ExpandableCardParts::actionButton(QStringLiteral("contractCardView"), QStringLiteral("visibility"),
                                               QStringLiteral("Detayları Görüntüle"), AppColors::primary);
    connect(m_view, &QPushButton::clicked, this, [this] {
        if (m_onView)
            m_onView();
    });
    details->addWidget(m_view);
    setWarranty(m_warranty);
}

void ExpandableContractCard::setWarranty(const ContractCardRules::WarrantyInfo& warranty)
{
    m_warranty = warranty;
    const bool shows = !warranty.empty && warranty.hasWarranty;
    m_warrantyRow->setVisible(shows);
    const QString text = warranty.text.isEmpty() ? QStringLiteral("Garantili") : warranty.text;
    m_warrantyLine->setText(text);
    m_warrantyValue->setText(!warranty.empty && !warranty.text.isEmpty() ? warranty.text
                                                                          : QStringLiteral("Garanti Bilgisi Yok"));
    m_warrantyValue->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg((shows ? Shades::green700 : Shades::red700).name()));
}

QList<std::pair<QString, QString>> ExpandableContractCard::detailRows() const
{
    QList<std::pair<QString, QString>> out;
    for (const auto& [caption, label] : m_rows)
        out.append({caption, label->text()});
    return out;
}

void ExpandableContractCard::expansionToggled(bool)
{
    restyle();
}
