#pragma once

#include "enums/issue_severity.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QRadioButton;
class IconView;

// One severity a fault form offers: its label, the line under it and its colour.
struct IssueSeverityChoice {
    IssueSeverity severity;
    QString title;
    QString subtitle;
    QColor color;
};

// "Düşük", "Orta", "Yüksek" and, when asked for, "Kritik", in this order.
QList<IssueSeverityChoice> issueSeverityChoices(bool withCritical);

// The eight fault categories of the fault forms, in their order (the shown
// text is the stored value).
const QStringList& issueFaultCategories();

// The duplicate answer of the issue services, in either wording.
bool isDuplicateIssueFailure(const QString& errorText);
// A failed creation in the snack bar: the orange duplicate message, else the red "Hata: <error>".
void showIssueCreationFailure(QWidget* context, const QString& errorText);

// The severity options of the fault forms, one under the other: a radio, the
// label over its line and a dot of the option's colour. The chosen one has a
// 2 px outline, a light tint and its label in its colour.
class IssueSeverityPicker : public QFrame {
    Q_OBJECT
public:
    explicit IssueSeverityPicker(QList<IssueSeverityChoice> choices, QWidget* parent = nullptr);

    IssueSeverity severity() const { return m_severity; }
    void setSeverity(IssueSeverity severity);
    // The option's frame (tests and taps); none when it is not offered.
    QFrame* option(IssueSeverity severity) const;
    QRadioButton* radio(IssueSeverity severity) const;

signals:
    void severityChosen(IssueSeverity severity);

private:
    void redraw();

    struct Row {
        IssueSeverityChoice choice;
        QFrame* frame = nullptr;
        QRadioButton* radio = nullptr;
        QLabel* title = nullptr;
    };
    QList<Row> m_rows;
    IssueSeverity m_severity = IssueSeverity::MEDIUM;
};

// The "Acil Durum" row of the fault forms: a tick box, the title, the line
// "Bu arıza acil müdahale gerektiriyor" and a warning icon; ticked, it is
// tinted and outlined in red and its title and icon turn red.
class IssueUrgencyBox : public QFrame {
    Q_OBJECT
public:
    explicit IssueUrgencyBox(QWidget* parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);
    QCheckBox* checkBox() const { return m_box; }

signals:
    void toggled(bool checked);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void redraw();

    QCheckBox* m_box = nullptr;
    QLabel* m_title = nullptr;
    IconView* m_icon = nullptr;
};
