#pragma once

#include "components/app_dialog.h"
#include "screens/issues/issue_detail_rules.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

// "Ücreti Güncelle": a manager corrects the costs of an approved issue: the
// labour, the payment status, the parts with their unit prices and a note.
// Nothing is validated: every amount that is no number counts as 0 (a new
// part's quantity as 1). "Kaydet" accepts with the result, "Vazgeç" and a
// dismissal reject.
class IssueCostDialog : public AppDialog {
    Q_OBJECT
public:
    struct Result {
        QList<IssueDetailRules::EditablePart> parts;
        double partsCost = 0;
        double laborCost = 0;
        PaymentStatus paymentStatus = PaymentStatus::unpaid;
        QString managerRemarks;
        QString replacedPartsNotes;
    };

    explicit IssueCostDialog(const Issue& issue, QWidget* parent = nullptr);

    Result result() const;
    const QList<IssueDetailRules::EditablePart>& parts() const { return m_parts; }

    // Views (tests).
    QLineEdit* labourField() const { return m_labour; }
    QComboBox* paymentBox() const { return m_payment; }
    QLineEdit* newNameField() const { return m_newName; }
    QLineEdit* newQuantityField() const { return m_newQuantity; }
    QLineEdit* newPriceField() const { return m_newPrice; }
    QPlainTextEdit* noteField() const { return m_note; }
    // The "Parça", "Adet" and "Birim ₺" fields of an existing row.
    QList<QLineEdit*> rowFields(int row) const;
    void pressAdd();
    void pressDelete(int row);
    // "Parça Tutarı", "İşçilik" and "Toplam" as shown.
    QString totalText(const QString& label) const;

private:
    void rebuildRows();
    void refreshTotals();
    double labourValue() const;

    QList<IssueDetailRules::EditablePart> m_parts;
    QLineEdit* m_labour = nullptr;
    QComboBox* m_payment = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLineEdit* m_newName = nullptr;
    QLineEdit* m_newQuantity = nullptr;
    QLineEdit* m_newPrice = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_partsTotal = nullptr;
    QLabel* m_labourTotal = nullptr;
    QLabel* m_total = nullptr;
};
