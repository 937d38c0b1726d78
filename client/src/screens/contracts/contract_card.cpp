#include "screens/contracts/contract_card.h"

#include "components/box_layouts.h"
#include "components/expandable_card_parts.h"
#include "components/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ContractCardRules = ContractsListRules;

namespace {

const QColor kContractCardGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kContractCardDarkGrey = QColor::fromRgba(0xFF424242);
const QColor kContractCardDarkGreen = QColor::fromRgba(0xFF1B5E20);
const QColor kContractCardGreen = QColor::fromRgba(0xFF388E3C);
const QColor kContractCardRed = QColor::fromRgba(0xFFD32F2F);

} // namespace

ExpandableContractCard::ExpandableContractCard(Contract contract, ContractCardRules::WarrantyInfo warranty,
                                               std::function<void()> onView, QDateTime now, QWidget* parent)
    : QFrame(parent)
    , m_contract(std::move(contract))
    , m_warranty(std::move(warranty))
    , m_onView(std::move(onView))
    , m_color(ContractCardRules::cardColor(m_contract, now))
    , m_icon(ContractCardRules::cardIcon(m_contract, now))
{
    setObjectName(QStringLiteral("expandableContractCard"));
    setAttribute(Qt::WA_StyledBackground);
    restyle();
    build();
}

// Raised while open: a stronger edge in the card's colour (a drop shadow
// effect would repaint stale pixels while the card grows).
void ExpandableContractCard::restyle()
{
    setStyleSheet(QStringLiteral("#expandableContractCard { background: white; border-radius: 12px; border: %1px solid %2; }")
                      .arg(m_expanded ? 2 : 1)
                      .arg(m_expanded ? ExpandableCardParts::rgba(m_color, 0.45) : QStringLiteral("rgba(0,0,0,0.10)")));
}

QWidget* ExpandableContractCard::detailLine(const QString& icon, const QString& caption, const QString& text,
                                            QLabel** valueOut)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 0, 0, 0}, 10);
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, kContractCardGrey, 18));
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(AppTypography::labelSmall().withColor(kContractCardGrey).label(caption));
    QLabel* value = AppTypography::bodyMedium().withColor(kContractCardDarkGrey).label(text);
    value->setWordWrap(true);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    m_rows.append({caption, value});
    if (valueOut)
        *valueOut = value;
    return row;
}

void ExpandableContractCard::build()
{
    auto* column = Box::column(this, {14, 12, 14, 12}, 0);

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("contractCardHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto* row = Box::row(m_header, {0, 0, 0, 0}, 12);
    m_tile = new QLabel;
    m_tile->setObjectName(QStringLiteral("contractCardIcon"));
    m_tile->setFixedSize(44, 44);
    m_tile->setAlignment(Qt::AlignCenter);
    m_tile->setPixmap(AppIcons::pixmap(m_icon, m_color, 24));
    m_tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }")
                              .arg(ExpandableCardParts::rgba(m_color, 0.12)));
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
    building->setPixmap(AppIcons::pixmap(QStringLiteral("business"), kContractCardGrey, 14));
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
    verified->setPixmap(AppIcons::pixmap(QStringLiteral("verified"), kContractCardGreen, 14));
    warrantyLine->addWidget(verified);
    m_warrantyLine = AppTypography::bodySmall().withWeight(600).withColor(kContractCardDarkGreen).label(QString());
    m_warrantyLine->setObjectName(QStringLiteral("contractCardWarranty"));
    warrantyLine->addWidget(m_warrantyLine, 1);
    lines->addWidget(m_warrantyRow);
    row->addLayout(lines, 1);
    m_arrow = new QLabel;
    m_arrow->setPixmap(AppIcons::pixmap(QStringLiteral("keyboard_arrow_down"), m_color, 26));
    row->addWidget(m_arrow);
    column->addWidget(m_header);

    m_details = new QWidget;
    m_details->setObjectName(QStringLiteral("contractCardDetails"));
    auto* details = Box::column(m_details, {0, 14, 0, 0}, 10);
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
    column->addWidget(m_details);
    m_animation = ExpandableCardParts::makeExpander(m_details, 300, QEasingCurve::InOutCubic);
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
        QStringLiteral("QLabel { color: %1; }").arg((shows ? kContractCardGreen : kContractCardRed).name()));
}

QList<std::pair<QString, QString>> ExpandableContractCard::detailRows() const
{
    QList<std::pair<QString, QString>> out;
    for (const auto& [caption, label] : m_rows)
        out.append({caption, label->text()});
    return out;
}

bool ExpandableContractCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggleExpansion();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ExpandableContractCard::toggleExpansion()
{
    m_expanded = !m_expanded;
    m_arrow->setPixmap(AppIcons::pixmap(m_expanded ? QStringLiteral("keyboard_arrow_up")
                                                   : QStringLiteral("keyboard_arrow_down"),
                                        m_color, 26));
    restyle();
    ExpandableCardParts::runExpander(m_animation, m_details, m_expanded);
}
