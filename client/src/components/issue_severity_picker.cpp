/*
 * Supplies the severity and urgency inputs of a fault form, the fixed lists behind them and the
 * message for a failed creation. In both widgets one redraw() derives the whole look from a single
 * state: the picker's m_severity, and the tick box itself for the urgency row. User input changes
 * that state first, then the look, and only then is the signal sent, so a listener reads the new
 * value. They differ when set from code: the picker stays silent, while the urgency row signals a
 * change.
 */
#include "components/issue_severity_picker.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

QList<IssueSeverityChoice> issueSeverityChoices(bool withCritical)
{
    QList<IssueSeverityChoice> list{
        {IssueSeverity::LOW, QStringLiteral("Düşük"), QStringLiteral("Normal işleyişi etkilemiyor"), QColor(0x43, 0xA0, 0x47)},
        {IssueSeverity::MEDIUM, QStringLiteral("Orta"), QStringLiteral("Kısmi fonksiyon kaybı var"), QColor(0xFB, 0x8C, 0x00)},
        {IssueSeverity::HIGH, QStringLiteral("Yüksek"), QStringLiteral("Sistem tamamen çalışmıyor"), QColor(0xE5, 0x39, 0x35)},
    };
    // Appended last, so the first three keep their places whether or not it is offered.
    if (withCritical)
        list.append({IssueSeverity::CRITICAL, QStringLiteral("Kritik"), QStringLiteral("Güvenlik riski oluşturuyor"),
                     QColor(0x8E, 0x24, 0xAA)});
    return list;
}

const QStringList& issueFaultCategories()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QStringList list{QStringLiteral("Elektrik Arızası"), QStringLiteral("Mekanik Arıza"),
                                  QStringLiteral("Kapı Arızası"),     QStringLiteral("Motor Arızası"),
                                  QStringLiteral("Panel Arızası"),    QStringLiteral("Güvenlik Sistemi"),
                                  QStringLiteral("Kabin İçi Arıza"),  QStringLiteral("Diğer")};
    return list;
}

bool isDuplicateIssueFailure(const QString& errorText)
{
    // A case-sensitive search anywhere in the text: "duplicate key" counts, "Duplicate key" does
    // not.
    return errorText.contains(QLatin1String("zaten bildirilmis")) || errorText.contains(QLatin1String("duplicate"));
}

void showIssueCreationFailure(QWidget* context, const QString& errorText)
{
    // A duplicate gets a fixed message and its error text is not shown; every other failure shows
    // what messageOf() makes of the text.
    if (isDuplicateIssueFailure(errorText))
        SnackBar::warning(context, QStringLiteral("Bu ariza zaten bildirilmis. Lutfen kontrol edin."));
    else
        SnackBar::error(context, QStringLiteral("Hata: ") + SnackBar::messageOf(errorText, errorText));
}

IssueSeverityPicker::IssueSeverityPicker(QList<IssueSeverityChoice> choices, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("issueSeverityPicker"));
    auto* column = Box::column(this, {0, 0, 0, 0}, 8);
    for (const IssueSeverityChoice& choice : choices) {
        Row row;
        row.choice = choice;
        auto* frame = new ClickableFrame;
        // The name doubles as the selector in redraw(), so it has to be set before the first
        // redraw and differ from option to option.
        frame->setObjectName(QStringLiteral("severity_") + enumName(choice.severity));
        frame->setAttribute(Qt::WA_StyledBackground);
        auto* line = Box::row(frame, {10, 8, 12, 8}, 8);
        row.radio = new QRadioButton;
        // redraw() keeps the options exclusive, not Qt. Pressing the radio that is already chosen
        // unticks it for a moment, and the redraw in its click handler ticks it again.
        row.radio->setAutoExclusive(false);
        row.radio->setFocusPolicy(Qt::NoFocus);
        line->addWidget(row.radio);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        row.title = AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(choice.title);
        texts->addWidget(row.title);
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(choice.subtitle));
        line->addLayout(texts, 1);
        auto* dot = new QLabel;
        dot->setFixedSize(12, 12);
        dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }").arg(choice.color.name()));
        line->addWidget(dot);
        row.frame = frame;
        // A copy for the handlers below, since the list that `choice` refers to is gone once the
        // constructor returns.
        const IssueSeverity severity = choice.severity;
        // A press on the chosen option is announced again too, so a listener must not take the
        // signal for a change.
        connect(frame, &ClickableFrame::clicked, this, [this, severity] {
            setSeverity(severity);
            emit severityChosen(severity);
        });
        // The radio takes its own clicks, so the frame would not report them. It has to be
        // clicked() and not toggled(): redraw() calls setChecked(), which would set off toggled()
        // again.
        connect(row.radio, &QRadioButton::clicked, this, [this, severity] {
            setSeverity(severity);
            emit severityChosen(severity);
        });
        column->addWidget(frame);
        m_rows.append(row);
    }
    // Marks the default, MEDIUM, before anyone has chosen.
    redraw();
}

// Emits nothing. A severity that is not offered is kept as well: with CRITICAL on a three-option
// picker no option is marked, yet severity() returns CRITICAL.
void IssueSeverityPicker::setSeverity(IssueSeverity severity)
{
    m_severity = severity;
    redraw();
}

QFrame* IssueSeverityPicker::option(IssueSeverity severity) const
{
    for (const Row& row : m_rows)
        if (row.choice.severity == severity)
            return row.frame;
    return nullptr;
}

QRadioButton* IssueSeverityPicker::radio(IssueSeverity severity) const
{
    for (const Row& row : m_rows)
        if (row.choice.severity == severity)
            return row.radio;
    return nullptr;
}

void IssueSeverityPicker::redraw()
{
    // All options are restyled on each change, so the one chosen before loses its mark without
    // having to be remembered.
    for (const Row& row : m_rows) {
        const bool chosen = row.choice.severity == m_severity;
        const QColor c = row.choice.color;
        row.frame->setStyleSheet(
            chosen ? QStringLiteral("#%1 { background: %2; border: 2px solid %3; border-radius: 10px; }")
                         .arg(row.frame->objectName(), AppColors::css(AppColors::withOpacity(c, 10)), c.name())
                   : QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }")
                         .arg(row.frame->objectName()));
        row.radio->setChecked(chosen);
        row.title->setStyleSheet(
            QStringLiteral("QLabel { color: %1; }").arg(chosen ? c.name() : AppColors::textPrimary.name()));
        row.frame->setProperty("chosen", chosen);
    }
}

IssueUrgencyBox::IssueUrgencyBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("issueUrgencyBox"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto* line = Box::row(this, {10, 8, 12, 8}, 8);
    m_box = new QCheckBox;
    m_box->setObjectName(QStringLiteral("urgentBox"));
    line->addWidget(m_box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("Acil Durum"));
    texts->addWidget(m_title);
    texts->addWidget(AppTypography::bodySmall()
                         .withColor(AppColors::textSecondary)
                         .label(QStringLiteral("Bu arıza acil müdahale gerektiriyor")));
    line->addLayout(texts, 1);
    m_icon = new IconView(QStringLiteral("warning"), AppColors::textSecondary, 22);
    line->addWidget(m_icon);
    // toggled() covers all ways in: a click on the box, a click on the row and setChecked(). It
    // fires only on a real change, so setting the present value sends nothing.
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
        redraw();
        emit toggled(on);
    });
    // No toggle has happened yet, so the unticked look must be drawn here.
    redraw();
}

bool IssueUrgencyBox::isChecked() const { return m_box->isChecked(); }

void IssueUrgencyBox::setChecked(bool checked) { m_box->setChecked(checked); }

void IssueUrgencyBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Makes the whole row act as the tick box. Letting go outside the row leaves the tick as it
    // was, so a press can be called off by dragging away. Only the box is toggled here; its signal
    // brings the redraw and the announcement.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_box->toggle();
    QFrame::mouseReleaseEvent(event);
}

void IssueUrgencyBox::redraw()
{
    // The tick box holds the only copy of the state, so the look cannot drift from isChecked().
    const bool on = m_box->isChecked();
    const QColor red(0xE5, 0x39, 0x35);
    setStyleSheet(on ? QStringLiteral("#issueUrgencyBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(AppColors::css(AppColors::withOpacity(red, 8)), red.name())
                     : QStringLiteral("#issueUrgencyBox { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    m_title->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(on ? red.name() : AppColors::textPrimary.name()));
    m_icon->setIconColor(on ? red : AppColors::textSecondary);
}
