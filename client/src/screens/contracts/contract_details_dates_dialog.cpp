/*
 * Lets a user replace the start and end day of a contract: two calendar buttons hold the chosen
 * days, a line below shows the length they make, and a text box takes the reason. A pick stores
 * the day, repaints the button and emits a signal, on which the dialog drops the old error and
 * recomputes the length. Confirming checks the reason, then the dates, locks the inputs and awaits
 * the callback given at construction. Success closes the dialog; failure unlocks it and shows the
 * error. Days are read and sent in the firm's time zone.
 */
#include "screens/contracts/contract_details_dates_dialog.h"

#include "layouts/box_layouts.h"
#include "components/date_picker_dialog.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kDatesDialogRed = QColor::fromRgba(0xFFD32F2F);
const QColor kDatesDialogGreen = QColor::fromRgba(0xFF388E3C);
const QString kDatesDialogFormat = QStringLiteral("dd/MM/yyyy");
// Shortest accepted term in days, used both for the red warning in redrawDuration() and for the
// refusal in validateDates(). The message there spells the number out, so the two change together.
constexpr int kDatesDialogMinimumDays = 30;

QLabel* datesDialogCaption(const QString& text)
{
    return AppTypography::bodyMedium().withWeight(500).withColor(AppColors::textPrimary).label(text);
}

} // namespace

// ------------------------------------------------------------- ContractDateField

ContractDateField::ContractDateField(QString objectName, QDate fallback, QWidget* parent)
    : QPushButton(parent), m_fallback(fallback)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(46);
    auto* row = Box::row(this, {12, 0, 12, 0}, 10);
    m_icon = new IconView(QStringLiteral("calendar_today"), AppColors::primary, 20);
    // Mouse events pass through the icon and the text to the button, which makes its whole surface
    // one click target.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon);
    m_text = AppTypography::bodyMedium().label(QString());
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text->setObjectName(QStringLiteral("dateFieldText"));
    row->addWidget(m_text, 1);
    connect(this, &QPushButton::clicked, this, &ContractDateField::openPicker);
    redraw();
}

// Stores the day without emitting picked(), so the dialog can fill the field in without running
// its listeners. An invalid date empties the field and brings the prompt back.
void ContractDateField::setDate(const QDate& date)
{
    m_date = date;
    redraw();
}

// The day is stored before picked() goes out, because the listener reads date() to work out the
// length.
void ContractDateField::pick(const QDate& day)
{
    setDate(day);
    emit picked();
}

void ContractDateField::openPicker()
{
    // Disabling the button stops clicks, but openPicker() is public and can be called directly, so
    // the busy flag is tested here too.
    if (m_busy)
        return;
    // If the calendar answers after the field is gone, the guarded pointer is null and the answer
    // is dropped.
    QPointer<ContractDateField> self(this);
    DatePickerDialog::open(this, m_date.isValid() ? m_date : m_fallback, QDate(2000, 1, 1), QDate(2100, 1, 1),
                           [self](const QDate& day) {
                               if (self)
                                   self->pick(day);
                           });
}

void ContractDateField::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    redraw();
}

void ContractDateField::redraw()
{
    m_icon->setIconColor(m_busy ? AppColors::textSecondary : AppColors::primary);
    m_text->setText(m_date.isValid() ? m_date.toString(kDatesDialogFormat) : QStringLiteral("Tarih seçin"));
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(
        AppColors::css(m_date.isValid() ? AppColors::textPrimary : AppColors::textSecondary)));
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #E0E0E0; border-radius: 8px; }"
                                 "QPushButton:hover { border-color: %2; }")
                      .arg(m_busy ? QStringLiteral("#EEEEEE") : QStringLiteral("white"),
                           AppColors::css(AppColors::withOpacity(AppColors::primary, 50))));
}

// ------------------------------------------------------------- UpdateContractDatesDialog

UpdateContractDatesDialog::UpdateContractDatesDialog(Contract contract, UpdateFn onUpdate, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Sözleşme Tarihlerini Güncelle"),
                 .icon = QStringLiteral("edit_calendar"),
                 .iconColor = AppColors::primary,
                 .titleColor = AppColors::primary,
                 .dismissible = true,
                 .width = 480},
                parent)
    , m_contract(std::move(contract))
    , m_onUpdate(std::move(onUpdate))
{
    setObjectName(QStringLiteral("updateContractDatesDialog"));
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 6, 0}, 8);

    // A stored moment is moved to the firm's zone before its day is taken, since the day depends
    // on the zone: 21:00 UTC on 31 December is already 1 January in a zone three hours ahead. A
    // missing date becomes a null QDate, shown as "-" in the box of current dates and as the
    // prompt in the field.
    const QDate start = m_contract.contractStartDate.isValid() ? m_contract.contractStartDate.toTimeZone(FirmTime::zone()).date() : QDate();
    const QDate end = m_contract.contractEndDate.isValid() ? m_contract.contractEndDate.toTimeZone(FirmTime::zone()).date() : QDate();

    auto* currentBox = new QFrame;
    currentBox->setObjectName(QStringLiteral("datesDialogCurrent"));
    // The selector names the frame's id, so the background and radius don't spread to the labels
    // inside.
    currentBox->setStyleSheet(QStringLiteral("#datesDialogCurrent { background: #F5F5F5; border-radius: 8px; }"));
    auto* current = Box::column(currentBox, {12, 10, 12, 10}, 4);
    current->addWidget(AppTypography::labelMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Mevcut Tarihler")));
    auto* currentRow = new QHBoxLayout;
    currentRow->setSpacing(6);
    currentRow->addWidget(new IconView(QStringLiteral("calendar_today"), AppColors::textSecondary, 14));
    const auto shown = [](const QDate& d) { return d.isValid() ? d.toString(kDatesDialogFormat) : QStringLiteral("-"); };
    QLabel* dates = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(shown(start) + QStringLiteral(" - ") + shown(end));
    dates->setObjectName(QStringLiteral("datesDialogCurrentDates"));
    currentRow->addWidget(dates, 1);
    current->addLayout(currentRow);
    column->addWidget(currentBox);

    column->addSpacing(4);
    column->addWidget(datesDialogCaption(QStringLiteral("Yeni Başlangıç Tarihi")));
    // The second argument decides where the calendar opens and is not a preset: with no date in
    // the contract the field stays empty, and confirm() refuses until a day is picked.
    m_start = new ContractDateField(QStringLiteral("startDate"), FirmTime::today());
    m_start->setDate(start);
    column->addWidget(m_start);
    column->addWidget(datesDialogCaption(QStringLiteral("Yeni Bitiş Tarihi")));
    m_end = new ContractDateField(QStringLiteral("endDate"), FirmTime::today().addDays(365));
    m_end->setDate(end);
    column->addWidget(m_end);
    for (ContractDateField* field : {m_start, m_end})
        connect(field, &ContractDateField::picked, this, [this] {
            showError(QString());
            redrawDuration();
        });

    m_duration = new QFrame;
    m_duration->setObjectName(QStringLiteral("datesDialogDuration"));
    auto* durationRow = Box::row(m_duration, {10, 8, 10, 8}, 8);
    m_durationIcon = new IconView(QStringLiteral("check_circle"), kDatesDialogGreen, 16);
    durationRow->addWidget(m_durationIcon);
    m_durationText = AppTypography::bodySmall().label(QString());
    m_durationText->setObjectName(QStringLiteral("datesDialogDurationText"));
    durationRow->addWidget(m_durationText, 1);
    column->addWidget(m_duration);

    m_reason = new TextInput(QStringLiteral("reason"), QStringLiteral("Değişiklik Sebebi"),
                             {.hint = QStringLiteral("Örn: Müşteri talebi üzerine sözleşme süresi uzatıldı"),
                              .lines = 3,
                              .maxLength = 200});
    column->addWidget(m_reason);

    m_errorBox = new QFrame;
    m_errorBox->setObjectName(QStringLiteral("datesDialogErrorBox"));
    m_errorBox->setStyleSheet(QStringLiteral("#datesDialogErrorBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                  .arg(AppColors::css(AppColors::withOpacity(kDatesDialogRed, 8)),
                                       AppColors::css(kDatesDialogRed)));
    auto* errorRow = Box::row(m_errorBox, {10, 8, 10, 8}, 8);
    errorRow->addWidget(new IconView(QStringLiteral("error_outline"), kDatesDialogRed, 18), 0, Qt::AlignTop);
    m_error = AppTypography::bodySmall().withColor(kDatesDialogRed).label(QString());
    m_error->setObjectName(QStringLiteral("datesDialogError"));
    m_error->setWordWrap(true);
    errorRow->addWidget(m_error, 1);
    m_errorBox->hide();
    column->addWidget(m_errorBox);
    column->addStretch(1);

    setContent(verticalScrollArea(content, this));
    m_cancel = addAction(QStringLiteral("İptal"), ActionStyle::text, [this] { reject(); });
    m_confirm = addAction(QStringLiteral("Güncelle"), ActionStyle::filled, [this] { QCoro::connect(confirm(), this, [] {}); });
    // Keeps the button from collapsing when setLoading() takes its label away.
    m_confirm->setMinimumWidth(110);
    // The spinner is a child of the button outside its layouts, so setLoading() has to place it by
    // hand.
    m_spinner = new CircularProgress(18, Qt::white, m_confirm);
    m_spinner->hide();
    // setDate() above emits nothing, so the length of the contract's present dates has to be
    // worked out here once.
    redrawDuration();
}

// Spaces at both ends don't count towards the ten characters: "  talep  " counts as five and is
// refused, "Müşteri talebi" has fourteen and passes.
QString UpdateContractDatesDialog::checkReason(const QString& reason)
{
    if (reason.trimmed().isEmpty())
        return QStringLiteral("Lütfen değişiklik sebebini belirtin");
    if (reason.trimmed().size() < 10)
        return QStringLiteral("Sebep en az 10 karakter olmalıdır");
    return {};
}

// The first check that fails gives the message, so missing days are ruled out before the two are
// compared. 01/01/2024 to 30/01/2024 is 29 days and is refused; an end on 31/01/2024 makes 30 and
// passes.
QString UpdateContractDatesDialog::validateDates(const QDate& start, const QDate& end)
{
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("Lütfen başlangıç ve bitiş tarihlerini seçin");
    if (end <= start)
        return QStringLiteral("Bitiş tarihi başlangıç tarihinden sonra olmalıdır");
    if (durationDays(start, end) < kDatesDialogMinimumDays)
        return QStringLiteral("Sözleşme süresi en az 30 gün olmalıdır");
    return {};
}

// Counts the steps from one day to the other, so equal days give 0 and an end before the start
// gives a negative number. 01/01/2024 to 01/01/2025 gives 366, as 2024 is a leap year.
qint64 UpdateContractDatesDialog::durationDays(const QDate& start, const QDate& end)
{
    return start.isValid() && end.isValid() ? start.daysTo(end) : 0;
}

// A year is taken as 365 days and rounded to one decimal: 45 days read as 0.1 and 366 days still
// as 1.0.
QString UpdateContractDatesDialog::durationText(qint64 days)
{
    return QStringLiteral("Süre: %1 gün (%2 yıl)").arg(days).arg(QString::number(days / 365.0, 'f', 1));
}

void UpdateContractDatesDialog::redrawDuration()
{
    const qint64 days = durationDays(m_start->date(), m_end->date());
    // Missing or equal days give 0 and reversed days a negative number. None of these has a length
    // to show, so the line is hidden and its old text stays as it was.
    m_duration->setVisible(days >= 1);
    if (days < 1)
        return;
    // 29 days turn the line red with a warning sign and 30 turn it green, the same border as in
    // validateDates(). This is a hint while picking; the refusal comes in confirm().
    const bool shortTerm = days < kDatesDialogMinimumDays;
    const QColor ink = shortTerm ? kDatesDialogRed : kDatesDialogGreen;
    m_durationIcon->setIcon(shortTerm ? QStringLiteral("warning") : QStringLiteral("check_circle"), ink, 16);
    m_durationText->setText(durationText(days));
    m_durationText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(ink)));
    m_duration->setStyleSheet(QStringLiteral("#datesDialogDuration { background: %1; border-radius: 8px; }")
                                  .arg(AppColors::css(AppColors::withOpacity(ink, 10))));
}

// An empty message hides the box, which is how callers clear an earlier error.
void UpdateContractDatesDialog::showError(const QString& message)
{
    m_error->setText(message);
    m_errorBox->setVisible(!message.isEmpty());
}

void UpdateContractDatesDialog::setLoading(bool loading)
{
    m_loading = loading;
    m_start->setBusy(loading);
    m_end->setBusy(loading);
    m_reason->setEnabled(!loading);
    m_cancel->setEnabled(!loading);
    m_confirm->setEnabled(!loading);
    m_confirm->setText(loading ? QString() : QStringLiteral("Güncelle"));
    m_spinner->setVisible(loading);
    // Centred on the button's present size, which is not settled yet in the constructor. With a
    // button 110 wide and a spinner 18 wide, x is (110 - 18) / 2 = 46.
    if (loading)
        m_spinner->move((m_confirm->width() - m_spinner->width()) / 2, (m_confirm->height() - m_spinner->height()) / 2);
}

OwnedTask<void> UpdateContractDatesDialog::confirm()
{
    // confirm() is public and doesn't depend on the button being enabled, so a second call during
    // the wait is turned away here.
    if (m_loading)
        co_return;
    const QString reasonProblem = checkReason(m_reason->text());
    // Set even when the reason is fine, because the empty text clears the message of an earlier
    // try.
    m_reason->setErrorText(reasonProblem);
    if (!reasonProblem.isEmpty())
        co_return;
    const QDate start = m_start->date();
    const QDate end = m_end->date();
    const QString datesProblem = validateDates(start, end);
    if (!datesProblem.isEmpty()) {
        showError(datesProblem);
        co_return;
    }
    const QString reason = m_reason->text().trimmed();
    setLoading(true);
    showError(QString());
    // The dialog may be closed or deleted while the update runs, so after the wait its members are
    // touched only when this pointer is not null.
    QPointer<UpdateContractDatesDialog> self(this);
    try {
        // Both days go out as midnight on the firm's clock, the reverse of the conversion in the
        // constructor, so reading them back that way gives the same days.
        co_await m_onUpdate(FirmTime::wallTime(start, QTime(0, 0)), FirmTime::wallTime(end, QTime(0, 0)), reason);
        // A dialog dismissed in the meantime is not accepted afterwards. The inputs stay locked on
        // success, since the dialog closes.
        if (self && self->isVisible())
            self->accept();
    } catch (...) {
        // Logged before the dialog is checked, so a failure is recorded even when the dialog has
        // gone.
        Logger::error(QStringLiteral("Error updating contract dates"), std::current_exception());
        if (!self || !self->isVisible())
            co_return;
        // The entered days and reason are left in place, so the user can try again.
        setLoading(false);
        showError(Logger::errorText(std::current_exception()));
    }
}
