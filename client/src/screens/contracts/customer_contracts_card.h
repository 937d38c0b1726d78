#pragma once

#include "layouts/icon_widgets.h"
#include "models/contract.h"
#include "screens/contracts/contracts_list_rules.h"

#include <QColor>
#include <QDateTime>
#include <QList>

class QLabel;

// One contract of a building manager's own list: title, status, building,
// warranty, document number and term; a tap anywhere opens the contract.
class CustomerContractCard : public ClickableFrame {
    Q_OBJECT
public:
    CustomerContractCard(Contract contract, const QDateTime& now, QWidget* parent = nullptr);

    const Contract& contract() const { return m_contract; }
    // The label and value of each line under the title, in order (tests).
    QList<std::pair<QString, QString>> infoRows() const;
    // The value of the line with that label, or none.
    QLabel* value(const QString& label) const;
    // The warranty line's colour; orange for a warranty that has run out.
    static QColor warrantyColor(const ContractsListRules::WarrantyInfo& info);

private:
    void addInfoRow(const QString& label, const QString& value, const QColor& color = {}, bool valueBold = false);

    Contract m_contract;
    QList<std::pair<QLabel*, QLabel*>> m_rows;
};
