#pragma once

#include "components/expandable_card.h"
#include "models/contract.h"
#include "screens/contracts/contracts_list_rules.h"
#include "utils/firm_time.h"

#include <QDateTime>

#include <functional>

class QLabel;
class QPushButton;

// One contract of the small-screen lists: the header (status icon, title,
// building, status chip, warranty line, arrow) opens and closes the details
// (customer, building, document number, period, fee, warranty) with the
// button that opens the contract.
class ExpandableContractCard : public ExpandableCard {
    Q_OBJECT
public:
    ExpandableContractCard(Contract contract, ContractsListRules::WarrantyInfo warranty, std::function<void()> onView,
                           QDateTime now = FirmTime::now(), QWidget* parent = nullptr);

    const Contract& contract() const { return m_contract; }
    // New warranty information; the open or closed state stays.
    void setWarranty(const ContractsListRules::WarrantyInfo& warranty);

    // Views (tests).
    QLabel* statusChip() const { return m_chip; }
    QLabel* iconTile() const { return m_tile; }
    QWidget* warrantyRow() const { return m_warrantyRow; }
    QLabel* warrantyLine() const { return m_warrantyLine; }
    QLabel* warrantyValue() const { return m_warrantyValue; }
    QPushButton* viewButton() const { return m_view; }
    QColor cardColor() const { return m_color; }
    QString statusIcon() const { return m_icon; }
    // Caption and value of each detail line, in order.
    QList<std::pair<QString, QString>> detailRows() const;

protected:
    void expansionToggled(bool open) override;

private:
    void build();
    void restyle();
    QWidget* detailLine(const QString& icon, const QString& caption, const QString& text, QLabel** valueOut = nullptr);

    Contract m_contract;
    ContractsListRules::WarrantyInfo m_warranty;
    std::function<void()> m_onView;
    QColor m_color;
    QString m_icon;
    QList<std::pair<QString, QLabel*>> m_rows;

    QLabel* m_tile = nullptr;
    QLabel* m_chip = nullptr;
    QWidget* m_warrantyRow = nullptr;
    QLabel* m_warrantyLine = nullptr;
    QLabel* m_warrantyValue = nullptr;
    QPushButton* m_view = nullptr;
};
