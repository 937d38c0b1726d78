/*
 * Shows the costs of an issue for correction and keeps its parts in m_parts, an editable list from
 * which the rows, the totals and the result are made. Typing in a row writes into m_parts and
 * recomputes the totals. Adding or deleting a part changes m_parts and then rebuilds all the rows,
 * because the handlers of a row hold the index of its part. The labour, the payment status and the
 * note stay in their widgets and are read when needed. The issue itself is only read; result()
 * gathers the corrected values, and nothing is saved here.
 */
#include "screens/issues/issue_cost_dialog.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace IDR = IssueDetailRules;

namespace {

// The decimal flag gives only a hint for on-screen keyboards. Letters can still be typed or
// pasted, so whoever reads the field has to go through IDR::readDecimal with a fallback.
QLineEdit* costField(const QString& label, const QString& text, bool decimal)
{
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(label);
    field->setToolTip(label);
    field->setProperty("label", label);
    field->setMinimumHeight(36);
    if (decimal)
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QLabel* costHeading(const QString& text)
{
    return AppTypography::titleSmall().withColor(AppColors::textPrimary).withWeight(600).label(text);
}

QFrame* costTintBox(const QString& name)
{
    auto* box = new QFrame;
    box->setObjectName(name);
    // The rule is bound to the object name, so the tint and the rounded corners stay on the box
    // and do not pass to the labels inside it. Each box therefore needs a name of its own.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                           .arg(name, AppColors::css(AppColors::withOpacity(AppColors::primary, 8))));
    return box;
}

QFrame* costDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    return line;
}

} // namespace

// The parts are collected before the body runs, and rebuildRows() comes last, because it ends in
// refreshTotals(), which writes to the labour field's and the three total labels' widgets created
// on the way.
IssueCostDialog::IssueCostDialog(const Issue& issue, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Ücreti Güncelle"), .width = 560}, parent),
      m_parts(IDR::collectEditableParts(issue))
{
    setObjectName(QStringLiteral("issueCostDialog"));
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 4, 0}, 10);

    QFrame* old = costTintBox(QStringLiteral("costOldTotal"));
    auto* oldLine = Box::row(old, {12, 8, 12, 8});
    QLabel* oldText = AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(600).label(
        QStringLiteral("Eski toplam: ") + IDR::money(issue.totalCost()));
    oldText->setObjectName(QStringLiteral("costOldTotalText"));
    oldLine->addWidget(oldText);
    column->addWidget(old);

    auto* labourRow = new QHBoxLayout;
    // An issue without a labour cost starts at 0. The text is set before textChanged is connected
    // below, so filling the field does not call refreshTotals() while the total labels are still
    // null.
    m_labour = costField(QStringLiteral("İşçilik Ücreti"), IDR::decimalText(issue.laborCost.value_or(0)), true);
    m_labour->setObjectName(QStringLiteral("costLabourField"));
    labourRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("İşçilik Ücreti")));
    labourRow->addWidget(m_labour, 1);
    labourRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("₺")));
    column->addLayout(labourRow);
    connect(m_labour, &QLineEdit::textChanged, this, [this] { refreshTotals(); });

    auto* paymentRow = new QHBoxLayout;
    paymentRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Ödeme Durumu")));
    m_payment = new QComboBox;
    m_payment->setObjectName(QStringLiteral("costPaymentBox"));
    // The enum value is stored as an int beside each label. result() casts that int back, so the
    // order and the wording of the entries can change without touching the result.
    for (PaymentStatus s : {PaymentStatus::free, PaymentStatus::paid, PaymentStatus::unpaid})
        m_payment->addItem(IDR::paymentStatusLabel(s), int(s));
    // An issue without a payment status is preselected as unpaid, so accepting untouched returns
    // unpaid for it, not "none".
    m_payment->setCurrentIndex(m_payment->findData(int(issue.paymentStatus.value_or(PaymentStatus::unpaid))));
    paymentRow->addWidget(m_payment, 1);
    column->addLayout(paymentRow);

    column->addWidget(costHeading(QStringLiteral("Parçalar")));
    // The rows get a host and a layout of their own, so rebuildRows() can empty that layout
    // without touching the rest of the column.
    m_rowsHost = new QWidget;
    m_rows = Box::column(m_rowsHost, {0, 0, 0, 0}, 6);
    column->addWidget(m_rowsHost);

    column->addWidget(costDivider());
    column->addWidget(costHeading(QStringLiteral("Parça ekle")));
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(6);
    m_newName = costField(QStringLiteral("Parça adı"), QString(), false);
    m_newQuantity = costField(QStringLiteral("Adet"), QString(), true);
    m_newPrice = costField(QStringLiteral("Birim ₺"), QString(), true);
    m_newName->setObjectName(QStringLiteral("costNewName"));
    m_newQuantity->setObjectName(QStringLiteral("costNewQuantity"));
    m_newPrice->setObjectName(QStringLiteral("costNewPrice"));
    addRow->addWidget(m_newName, 3);
    addRow->addWidget(m_newQuantity, 1);
    addRow->addWidget(m_newPrice, 1);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("costAddButton"));
    add->setIcon(AppIcons::icon(QStringLiteral("add_circle"), AppColors::primary, 26));
    add->setIconSize(QSize(26, 26));
    add->setAutoRaise(true);
    add->setCursor(Qt::PointingHandCursor);
    add->setToolTip(QStringLiteral("Parça ekle"));
    connect(add, &QToolButton::clicked, this, [this] { pressAdd(); });
    addRow->addWidget(add);
    column->addLayout(addRow);

    column->addWidget(costDivider());
    column->addWidget(costHeading(QStringLiteral("Not")));
    m_note = new QPlainTextEdit(IDR::initialNote(issue));
    TextLimit::apply(m_note, TextLimits::description, QStringLiteral("Not"));
    m_note->setObjectName(QStringLiteral("costNoteField"));
    m_note->setPlaceholderText(QStringLiteral("Ücret güncellendi notu ekleyin"));
    // Room for three lines of the current font plus a fixed margin: with a line spacing of 16 the
    // height is 3 * 16 + 18 = 66.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 18);
    m_note->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; padding: 4px; }")
                              .arg(AppColors::css(AppColors::border)));
    column->addWidget(m_note);

    QFrame* totals = costTintBox(QStringLiteral("costTotals"));
    auto* totalsColumn = Box::column(totals, {12, 8, 12, 8}, 4);
    // The value labels share one object name and differ in the "label" property. totalText() finds
    // a line by that property, so a renamed caption must be renamed for its callers too.
    const auto totalLine = [totalsColumn](const QString& label, bool strong) {
        auto* line = new QHBoxLayout;
        line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(strong ? 700 : 400).label(label));
        line->addStretch(1);
        QLabel* value = AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(strong ? 700 : 500).label(QString());
        value->setProperty("label", label);
        value->setObjectName(QStringLiteral("costTotalValue"));
        line->addWidget(value);
        totalsColumn->addLayout(line);
        return value;
    };
    m_partsTotal = totalLine(QStringLiteral("Parça Tutarı"), false);
    m_labourTotal = totalLine(QStringLiteral("İşçilik"), false);
    m_total = totalLine(QStringLiteral("Toplam"), true);
    column->addWidget(totals);

    auto* scroll = new QScrollArea;
    // The content follows the width of the viewport, which is why the horizontal bar can be off; a
    // long parts list scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setMinimumHeight(420);
    setContent(scroll);
    addAction(QStringLiteral("Vazgeç"), ActionStyle::text, [this] { reject(); });
    addAction(QStringLiteral("Kaydet"), ActionStyle::filled, [this] { accept(); });

    rebuildRows();
}

double IssueCostDialog::labourValue() const { return IDR::readDecimal(m_labour->text(), 0); }

// Throws the rows away and makes them again from m_parts, so an index captured by a handler always
// fits the list as it was at the last rebuild. It must run after each insertion or removal in
// m_parts.
void IssueCostDialog::rebuildRows()
{
    // takeAt() hands the layout item over, so it is deleted here. The widget goes with
    // deleteLater(), because a rebuild can start from the click of a delete button inside one of
    // these rows, and that button must outlive its own signal.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (m_parts.isEmpty()) {
        QLabel* empty = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
            QStringLiteral("Parça bulunmuyor, aşağıdan ekleyebilirsiniz."));
        empty->setObjectName(QStringLiteral("costNoParts"));
        m_rows->addWidget(empty);
    }
    for (int i = 0; i < m_parts.size(); ++i) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("costPartRow"));
        auto* line = Box::row(row, {0, 0, 0, 0}, 6);
        const IDR::EditablePart& part = m_parts.at(i);
        // The fields are filled before their handlers are connected, so showing a formatted number
        // does not write it back into m_parts.
        QLineEdit* name = costField(QStringLiteral("Parça"), part.name, false);
        QLineEdit* quantity = costField(QStringLiteral("Adet"), IDR::decimalText(part.quantity), true);
        QLineEdit* price = costField(QStringLiteral("Birim ₺"), IDR::decimalText(part.price), true);
        name->setObjectName(QStringLiteral("costPartName"));
        quantity->setObjectName(QStringLiteral("costPartQuantity"));
        price->setObjectName(QStringLiteral("costPartPrice"));
        line->addWidget(name, 3);
        line->addWidget(quantity, 1);
        line->addWidget(price, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("costPartDelete"));
        remove->setIcon(AppIcons::icon(QStringLiteral("delete"), QColor(0xF4, 0x43, 0x36), 22));
        remove->setIconSize(QSize(22, 22));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setToolTip(QStringLiteral("Sil"));
        line->addWidget(remove);
        // The index is captured by value and checked, since a row waiting for its deletion still
        // exists after m_parts has become shorter. The name is stored as typed, and the totals do
        // not depend on it.
        connect(name, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (i < m_parts.size())
                m_parts[i].name = text;
        });
        // Only the totals are redrawn here. A rebuild would replace the field in which the user is
        // typing. Text that is no number counts as 0 until it can be read again.
        connect(quantity, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (i < m_parts.size())
                m_parts[i].quantity = IDR::readDecimal(text, 0);
            refreshTotals();
        });
        connect(price, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (i < m_parts.size())
                m_parts[i].price = IDR::readDecimal(text, 0);
            refreshTotals();
        });
        // With parts 0, 1 and 2, deleting 1 moves part 2 to index 1; the rebuild in pressDelete()
        // then gives its row handlers that hold 1.
        connect(remove, &QToolButton::clicked, this, [this, i] { pressDelete(i); });
        m_rows->addWidget(row);
    }
    refreshTotals();
}

QList<QLineEdit*> IssueCostDialog::rowFields(int row) const
{
    QList<QWidget*> rows;
    // Goes through the layout and not through the children of the host, because rows removed by a
    // rebuild remain children until the event loop deletes them. The name test leaves out the
    // label shown for an empty list.
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* w = m_rows->itemAt(i)->widget(); w && w->objectName() == QLatin1String("costPartRow"))
            rows.append(w);
    if (row < 0 || row >= rows.size())
        return {};
    return {rows[row]->findChild<QLineEdit*>(QStringLiteral("costPartName")),
            rows[row]->findChild<QLineEdit*>(QStringLiteral("costPartQuantity")),
            rows[row]->findChild<QLineEdit*>(QStringLiteral("costPartPrice"))};
}

// Appends a part from the three input fields. A name of nothing but spaces is ignored, and the
// fields keep their text.
void IssueCostDialog::pressAdd()
{
    const QString name = m_newName->text().trimmed();
    if (name.isEmpty())
        return;
    // An empty quantity counts as 1 and an empty price as 0: a name with only the price 12 filled
    // in becomes one piece at 12. The unit of an added part is "ad.".
    m_parts.append({name, IDR::readDecimal(m_newQuantity->text(), 1), IDR::readDecimal(m_newPrice->text(), 0),
                    QStringLiteral("ad.")});
    m_newName->clear();
    m_newQuantity->clear();
    m_newPrice->clear();
    rebuildRows();
}

void IssueCostDialog::pressDelete(int row)
{
    if (row < 0 || row >= m_parts.size())
        return;
    m_parts.removeAt(row);
    rebuildRows();
}

// Computes from m_parts and the labour text each time instead of keeping running sums: parts of
// 150 and a labour of 50 show 200 as the total.
void IssueCostDialog::refreshTotals()
{
    const double parts = IDR::partsCostOf(m_parts);
    const double labour = labourValue();
    m_partsTotal->setText(IDR::money(parts));
    m_labourTotal->setText(IDR::money(labour));
    m_total->setText(IDR::money(parts + labour));
}

// The label must match exactly; an unknown one gives an empty string.
QString IssueCostDialog::totalText(const QString& label) const
{
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("costTotalValue")))
        if (l->property("label").toString() == label)
            return l->text();
    return QString();
}

// Takes a snapshot that can be asked for at any time. The parts come out three times, as the list,
// as their cost and as JSON, all from the same m_parts, so the three agree.
IssueCostDialog::Result IssueCostDialog::result() const
{
    Result r;
    r.parts = m_parts;
    r.partsCost = IDR::partsCostOf(m_parts);
    r.laborCost = labourValue();
    r.paymentStatus = PaymentStatus(m_payment->currentData().toInt());
    r.managerRemarks = m_note->toPlainText().trimmed();
    r.replacedPartsNotes = IDR::partsJson(m_parts);
    return r;
}
