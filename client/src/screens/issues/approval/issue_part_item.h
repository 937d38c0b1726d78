#pragma once

#include "models/issue_part.h"

#include <QWidget>

class FormTextField;
class QLabel;

// One replaced part on an approval screen: "name (n adet)" on the left, three
// fifths of the row; the unit-price field on the right, typed and validated
// only while the part is editable (the repair is not free).
class IssuePartItem : public QWidget {
    Q_OBJECT
public:
    IssuePartItem(const IssuePart& part, FormTextField* priceField, bool isEditable, QWidget* parent = nullptr);

    void setEditable(bool editable);
    static QString partText(const IssuePart& part);
    QLabel* nameLabel() const { return m_name; }

private:
    FormTextField* m_price;
    QLabel* m_name;
};
