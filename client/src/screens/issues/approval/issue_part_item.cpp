/*
 * Builds the row for one replaced part, with its formatted name beside a price field handed in by
 * the caller, and switches that field between open and locked.
 */
#include "screens/issues/approval/issue_part_item.h"

#include "layouts/box_layouts.h"
#include "components/form_field.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

IssuePartItem::IssuePartItem(const IssuePart& part, FormTextField* priceField, bool isEditable, QWidget* parent)
    : QWidget(parent), m_price(priceField)
{
    setObjectName(QStringLiteral("issuePartItem"));
    auto* row = Box::row(this, {0, 4, 0, 4}, 12);
    m_name = AppTypography::bodyMedium().withWeight(500).withColor(AppColors::textPrimary).label(partText(part));
    m_name->setWordWrap(true);
    row->addWidget(m_name, 3);
    row->addWidget(priceField, 2);
    setEditable(isEditable);
}

// Falls back to "adet" when the unit is missing, empty or "ad.", so a quantity of 2 reads "(2
// adet)", while the unit "m" gives "(2 m)".
QString IssuePartItem::partText(const IssuePart& part)
{
    // a unit the technician chose other than pieces stays beside the quantity
    const QString unit = part.unit && !part.unit->isEmpty() && *part.unit != QLatin1String("ad.") ? *part.unit
                                                                                                 : QStringLiteral("adet");
    return QStringLiteral("%1 (%2 %3)").arg(part.name).arg(part.quantity).arg(unit);
}

void IssuePartItem::setEditable(bool editable)
{
    m_price->lineEdit()->setEnabled(editable);
    m_price->lineEdit()->setStyleSheet(editable ? QString() : QStringLiteral("QLineEdit { background: #EEEEEE; }"));
    // A locked price is not validated, so an error left from earlier typing must go; unlocking
    // does not bring it back.
    if (!editable)
        m_price->setErrorText(QString());
}
