/*
 * Asks for an elevator's new monthly maintenance fee and a reason, has the user confirm the change
 * in a second dialog, then sends it through ElevatorService. Typing in the price field goes
 * through allowedPrice() and onPriceChanged(), which keep m_newPrice and the VAT line in step with
 * the text. Submitting runs handleSubmit(): validate(), changeType(), showConfirmationDialog(),
 * then the request. handleSubmit() and showConfirmationDialog() are coroutines that can outlive
 * the dialog, so after each wait they check a QPointer to it before touching members.
 */
#include "widgets/elevator_price_update_dialog.h"

#include "components/busy_button.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "services/elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// a price as typed: "1.250,50", "850,5" or "850.50"
const TurkishNumber::Rule kPriceRule{.maxDecimals = 2, .grouping = true, .negative = false};
// Both values are 0xAARRGGBB; the leading FF is the alpha, fully opaque.
const QColor kPrRed = QColor::fromRgba(0xFFF44336);
const QColor kPrGreen = QColor::fromRgba(0xFF4CAF50);

// Starts hidden so that an empty error takes no room in the layout; pr_setErrorText() shows it
// once there is a text.
QLabel* pr_errorLabel()
{
    auto* label = AppTypography::bodySmall().withColor(kPrRed).label(QString());
    label->hide();
    return label;
}

// An empty text clears and hides the label, so validate() can pass its result on without asking
// whether there was an error.
void pr_setErrorText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// A label on the left that takes the spare width, with its value in semi-bold on the right. The
// default QColor() is invalid and leaves the value in the style's own colour.
QWidget* pr_confirmationRow(const QString& label, const QString& value, const QColor& color = QColor())
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 2, 0, 2);
    l->addWidget(AppTypography::bodyMedium().label(label), 1);
    auto* v = AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(value);
    if (color.isValid())
        AppTypography::bodyMedium().withWeight(QFont::DemiBold).withColor(color).applyTo(v);
    // The value carries the row's label text as its object name, so it can be looked up by that
    // text; rewording a label also changes the name.
    v->setObjectName(label);
    l->addWidget(v);
    return row;
}
} // namespace

// QString::number ignores the locale: 1250.5 becomes "1250.50 TL", with a point and no grouping,
// although the price field also takes "1.250,50".
QString ElevatorPriceUpdateDialog::money(double lira) { return QString::number(lira, 'f', 2) + QStringLiteral(" TL"); }

// Trims from the end one character at a time, so anything after the first character that cannot
// belong to a price is dropped with it. Returns an empty string when not even the first character
// fits.
QString ElevatorPriceUpdateDialog::allowedPrice(const QString& text)
{
    // the longest start of the text that can still become a price
    for (qsizetype n = text.size(); n > 0; --n)
        if (TurkishNumber::mayBecome(text.left(n), kPriceRule))
            return text.left(n);
    return {};
}

ElevatorPriceUpdateDialog::ElevatorPriceUpdateDialog(Elevator elevator, DataCacheService& cache,
                                                     IElevatorService& elevators, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Fiyat Güncelle"),
                 .icon = QStringLiteral("payments"),
                 .iconColor = AppColors::primary,
                 .titleColor = AppColors::primary,
                 .dismissible = true,
                 .width = 500},
                parent),
      m_elevator(std::move(elevator)), m_cache(cache), m_elevators(elevators)
{
    setObjectName(QStringLiteral("ElevatorPriceUpdateDialog"));
    setMaximumHeight(650);
    // The fee is held without VAT; each VAT-inclusive amount in this dialog is worked out as fee *
    // 1.2, so 1000 is shown as 1200.00 TL.
    const double current = m_elevator.monthlyMaintenanceFee;
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("currentPriceBox"));
    box->setStyleSheet(QStringLiteral("#currentPriceBox { background: #F5F5F5; border-radius: 8px; }"));
    auto* bl = new QVBoxLayout(box);
    bl->addWidget(pr_confirmationRow(QStringLiteral("Mevcut Fiyat (KDV'siz):"), money(current), AppColors::primary));
    bl->addWidget(pr_confirmationRow(QStringLiteral("Mevcut Fiyat (KDV Dahil):"), money(current * 1.2), AppColors::textSecondary));
    l->addWidget(box);

    l->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Yeni Fiyat (KDV'siz) *")));
    auto* priceRow = new QHBoxLayout;
    m_price = new QLineEdit;
    m_price->setObjectName(QStringLiteral("newPrice"));
    m_price->setPlaceholderText(QStringLiteral("Örn: 850.00"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    priceRow->addWidget(m_price, 1);
    priceRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("TL")));
    l->addLayout(priceRow);
    m_priceError = pr_errorLabel();
    l->addWidget(m_priceError);
    // textEdited fires for the user's edits only, so the setText() below does not call this
    // handler again. For the same reason a price set from code with setText() does not reach
    // onPriceChanged(), and m_newPrice keeps its earlier value.
    connect(m_price, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString kept = allowedPrice(text);
        if (kept != text)
            m_price->setText(kept);
        onPriceChanged(kept);
    });
    m_vat = AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(QString());
    m_vat->setObjectName(QStringLiteral("vatBox"));
    m_vat->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 8px;")
                             .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 8))));
    m_vat->hide();
    l->addWidget(m_vat);

    l->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Değişiklik Nedeni *")));
    m_reason = new QPlainTextEdit;
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setPlaceholderText(QStringLiteral("Örn: Müşteri talebine istinaden %20 indirim uygulandı"));
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 3 + 18);
    l->addWidget(m_reason);
    m_counter = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("0/200"));
    m_counter->setAlignment(Qt::AlignRight);
    // setPlainText() emits textChanged again, so an overlong text runs this handler a second time,
    // nested, with 200 characters; that pass does not truncate, which ends the recursion. The
    // cursor is moved to the end because setPlainText() puts it back at the start.
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_reason->toPlainText();
        if (text.size() > 200) {
            text.truncate(200);
            m_reason->setPlainText(text);
            m_reason->moveCursor(QTextCursor::End);
        }
        m_counter->setText(QStringLiteral("%1/200").arg(text.size()));
    });
    l->addWidget(m_counter);
    m_reasonError = pr_errorLabel();
    l->addWidget(m_reasonError);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("İptal"));
    m_cancel->setMinimumHeight(40);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 6px; background: white; }")
                                .arg(AppColors::css(AppColors::primary)));
    // -1 is neither Accepted (1) nor Rejected (0), so the result tells this button apart from
    // both.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(-1); });
    m_submit = filledBusyButton(QStringLiteral("Güncelle"), AppColors::primary);
    m_submit->setMinimumHeight(40);
    startsRequest(m_submit, [this] { return handleSubmit(); });
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_submit, 1);
    l->addLayout(buttons);
    setContent(content);
}

// isHidden() reports whether the label itself was hidden, not whether it is on screen, so the
// error can be read even before the dialog is shown.
QString ElevatorPriceUpdateDialog::priceError() const { return m_priceError->isHidden() ? QString() : m_priceError->text(); }
QString ElevatorPriceUpdateDialog::reasonError() const
{
    return m_reasonError->isHidden() ? QString() : m_reasonError->text();
}
QString ElevatorPriceUpdateDialog::vatText() const { return m_vat->isHidden() ? QString() : m_vat->text(); }

void ElevatorPriceUpdateDialog::onPriceChanged(const QString& text)
{
    // A text that does not parse leaves m_newPrice empty, and the VAT line disappears with it. For
    // 850 the line ends in 1020.00 TL.
    m_newPrice = TurkishNumber::parse(text, kPriceRule);
    m_vat->setText(m_newPrice ? QStringLiteral("KDV Dahil Fiyat (%20): ") + money(*m_newPrice * 1.2) : QString());
    m_vat->setVisible(m_newPrice.has_value());
}

// Without a parsed price this answers "increase", and for a price equal to the current one
// "decrease". Neither is a real change, so handleSubmit() compares the direction with the price
// again before going on.
QString ElevatorPriceUpdateDialog::changeType() const
{
    return !m_newPrice || *m_newPrice > m_elevator.monthlyMaintenanceFee ? QStringLiteral("increase")
                                                                         : QStringLiteral("decrease");
}

// Checks both fields before returning, so both errors can appear together, and a corrected field
// loses its old message on the next run.
bool ElevatorPriceUpdateDialog::validate()
{
    QString priceError;
    const QString text = m_price->text();
    const TurkishNumber::Reading reading = TurkishNumber::read(text, QStringLiteral("Yeni fiyat"), kPriceRule);
    // The 0 stands in for an unreadable price only until the chain below, where the missing value
    // is caught before price is compared.
    const double price = reading.value.value_or(0);
    if (text.trimmed().isEmpty())
        priceError = QStringLiteral("Lütfen yeni fiyat girin");
    else if (!reading.value)
        priceError = reading.error;
    else if (price <= 0)
        priceError = QStringLiteral("Geçerli bir fiyat girin");
    else if (price == m_elevator.monthlyMaintenanceFee)
        priceError = QStringLiteral("Yeni fiyat mevcut fiyatla aynı olamaz");
    QString reasonError;
    // Length is judged after trimming, so blanks at the ends do not count towards the 10
    // characters, although the counter under the field includes them.
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty())
        reasonError = QStringLiteral("Lütfen değişiklik nedeni girin");
    else if (reason.size() < 10)
        reasonError = QStringLiteral("Değişiklik nedeni en az 10 karakter olmalıdır");
    pr_setErrorText(m_priceError, priceError);
    pr_setErrorText(m_reasonError, reasonError);
    return priceError.isEmpty() && reasonError.isEmpty();
}

// m_busy also stops calls that do not come from the button, since handleSubmit() tests it first.
void ElevatorPriceUpdateDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_cancel->setEnabled(!busy);
}

// Same path as the button, for callers that do not wait for the outcome.
void ElevatorPriceUpdateDialog::submit() { QCoro::connect(handleSubmit(), this, [] {}); }

// Waits for the user's answer and returns true only for "Onayla". The arguments are taken by value
// because they must stay valid while the coroutine is suspended.
OwnedTask<bool> ElevatorPriceUpdateDialog::showConfirmationDialog(QString changeType, double current, double next)
{
    QPointer<ElevatorPriceUpdateDialog> self(this);
    auto* dialog = new AppDialog({.title = QStringLiteral("Fiyat Değişikliğini Onayla"),
                                  .titleColor = AppColors::primary,
                                  .dismissible = true,
                                  .width = 440},
                                 this);
    dialog->setObjectName(QStringLiteral("priceConfirmation"));
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(AppTypography::bodyMedium().label(QStringLiteral("Aşağıdaki fiyat değişikliğini onaylıyor musunuz?")));
    l->addWidget(pr_confirmationRow(QStringLiteral("Asansör:"), m_elevator.serialNumber));
    l->addWidget(pr_confirmationRow(QStringLiteral("Eski Fiyat (KDV'siz):"), money(current)));
    l->addWidget(pr_confirmationRow(QStringLiteral("Eski Fiyat (KDV Dahil):"), money(current * 1.2), AppColors::textSecondary));
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    l->addWidget(divider);
    l->addWidget(pr_confirmationRow(QStringLiteral("Yeni Fiyat (KDV'siz):"), money(next), AppColors::primary));
    l->addWidget(pr_confirmationRow(QStringLiteral("Yeni Fiyat (KDV Dahil):"), money(next * 1.2), AppColors::primary));
    // The difference is shown without a sign and the colour gives the direction: from 1000 to 850
    // it reads 150.00 TL in green.
    l->addWidget(pr_confirmationRow(QStringLiteral("Fark:"), money(std::abs(next - current)),
                                 changeType == QLatin1String("increase") ? kPrRed : kPrGreen));
    auto* reason = AppTypography::bodySmall().withItalic().label(QStringLiteral("Sebep: ") + m_reason->toPlainText().trimmed());
    reason->setWordWrap(true);
    reason->setStyleSheet(QStringLiteral("background: #F5F5F5; border-radius: 6px; padding: 8px;"));
    l->addWidget(reason);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Onayla"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    // Marks a confirmation as open; handleSubmit() refuses to start another while it is set.
    m_confirmation = dialog;
    const int result = co_await runDialog(dialog);
    // This dialog may have been destroyed during the wait; result is a local and can still be
    // returned.
    if (self)
        m_confirmation = nullptr;
    co_return result == QDialog::Accepted;
}

OwnedTask<void> ElevatorPriceUpdateDialog::handleSubmit()
{
    // validate() comes last because it rewrites the error labels; a repeated submit during a
    // running one leaves them alone.
    if (m_busy || m_confirmation || !validate())
        co_return;
    QPointer<ElevatorPriceUpdateDialog> self(this);
    // The price is read from the field again, while changeType() relies on m_newPrice. If the two
    // differ, the checks below stop the submit: with a current fee of 1000, a field set from code
    // to 800 and no m_newPrice, the type is "increase" and 800 is refused.
    const std::optional<double> typed = TurkishNumber::parse(m_price->text(), kPriceRule);
    if (!typed) {
        SnackBar::error(this, QStringLiteral("Geçersiz fiyat"));
        co_return;
    }
    const double price = *typed;
    const double current = m_elevator.monthlyMaintenanceFee;
    const QString type = changeType();
    if (type == QLatin1String("increase") && !(price > current)) {
        SnackBar::error(this, QStringLiteral("Yeni fiyat eski fiyattan düşük veya eşit olamaz"));
        co_return;
    }
    if (type == QLatin1String("decrease") && !(price < current)) {
        SnackBar::error(this, QStringLiteral("Yeni fiyat eski fiyattan yüksek veya eşit olamaz"));
        co_return;
    }
    const bool confirmed = co_await showConfirmationDialog(type, current, price);
    if (!self || !confirmed)
        co_return;
    setBusy(true);
    try {
        ElevatorService elevators(m_cache, m_elevators);
        co_await elevators.updateElevatorPrice(type, m_elevator.id, price, m_reason->toPlainText().trimmed());
        if (!self)
            co_return;
        // The parent is fetched before accept() closes this dialog, since the success message has
        // to appear on a widget that stays open.
        QWidget* host = parentWidget();
        setBusy(false);
        accept();
        if (host)
            SnackBar::success(host, QStringLiteral("Fiyat başarıyla güncellendi"));
    } catch (const std::exception& e) {
        // Logging needs no member, so a failure is recorded even if the dialog is gone. Otherwise
        // the dialog stays open with its input and can be submitted again.
        Logger::error(QStringLiteral("Error updating elevator price"), e);
        if (!self)
            co_return;
        setBusy(false);
        SnackBar::error(this, Logger::errorText(e));
    }
}
