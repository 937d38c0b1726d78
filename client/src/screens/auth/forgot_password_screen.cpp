/*
 * Asks for a mobile number and has AuthProvider reset the password for it. The button and the
 * field's submitted signal both lead to handleResetPassword, which validates the number, holds
 * m_loading during the request and ends in a success dialog or an error message. Both outcomes
 * clear m_loading again. The arrow in the bar, the text button and the dialog's action all leave
 * through closeScreen.
 */
#include "screens/auth/forgot_password_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/entrance.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "providers/auth_provider.h"
#include "screens/auth/brand_page.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// Returns an empty string for a valid number and otherwise the message to show. Only the digits
// count: "0532 123 45 67" becomes 05321234567 and passes, while "+90 532 123 45 67" becomes
// 905321234567 and fails the format check.
QString ForgotPasswordScreen::validateMobile(const QString& phone)
{
    if (phone.isEmpty())
        return QStringLiteral("Cep telefonu numarası gerekli");
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit())
            digits.append(c);
    // Landlines are tested before the general pattern. The pattern would refuse them as well, but
    // the user would then read about the format instead of learning that a landline gets no SMS.
    if (digits.startsWith(QLatin1String("02")) || digits.startsWith(QLatin1String("03")) ||
        digits.startsWith(QLatin1String("04")))
        return QStringLiteral("Sabit hatlara SMS gönderilemez.\nLütfen yöneticinizle iletişime geçin.");
    // Eleven digits in all: 05 and nine more. Being static, the expression is built only on the
    // first call that gets this far.
    static const QRegularExpression mobile(QStringLiteral("^05\\d{9}$"));
    if (!mobile.match(digits).hasMatch())
        return QStringLiteral("Cep telefonu 05xxxxxxxxx formatında olmalı");
    return QString();
}

ForgotPasswordScreen::ForgotPasswordScreen(AuthProvider& auth, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_auth(auth)
{
    // buildFormContainer also sets m_phone, m_reset and m_back, which the other methods use
    // without a null check, so it has to run during construction.
    auto* page = new AuthBrandPage({.narrowLogoSize = 200}, buildFormContainer());
    auto* back = new IconButton(QStringLiteral("arrow_back"), AppColors::white, QStringLiteral("Geri"), 24);
    back->setOnPrimary(true);
    connect(back, &QToolButton::clicked, this, &ForgotPasswordScreen::closeScreen);
    page->bar()->addWidget(back);
    page->bar()->addStretch(1);
    auto* column = Box::column(this, {0, 0, 0, 0});
    column->addWidget(page);
}

QWidget* ForgotPasswordScreen::buildFormContainer()
{
    auto* form = new QWidget;
    auto* column = Box::column(form, {28, 28, 28, 28}, 16);
    QLabel* title = AppTypography::headlineSmall().withWeight(700).withColor(AppColors::primary)
                        .label(QStringLiteral("Şifremi Unuttum"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* intro = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                        .label(QStringLiteral("Telefon numaranızı girin. Yeni şifreniz SMS ile gönderilecektir."));
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto* limit = new TintedBox(AppColors::warning);
    auto* limitRow = new QHBoxLayout;
    limitRow->setSpacing(8);
    limitRow->addWidget(new IconView(QStringLiteral("info_outline"), AppColors::warning, 20));
    QLabel* limitText = AppTypography::bodySmall().withColor(AppColors::warning.darker(130))
                            .label(QStringLiteral("Günde maksimum 2 kez şifre yenileyebilirsiniz."));
    limitText->setWordWrap(true);
    limitRow->addWidget(limitText, 1);
    limit->rows()->addLayout(limitRow);
    column->addWidget(limit);

    m_phone = new FormTextField({.label = QStringLiteral("Cep Telefonu Numarası"),
                                 .hint = QStringLiteral("05xx xxx xx xx"),
                                 .icon = QStringLiteral("phone"),
                                 .helperText = QStringLiteral("Sadece cep telefonu numaraları"),
                                 .validator = &ForgotPasswordScreen::validateMobile,
                                 .inputHints = Qt::ImhDialableCharactersOnly});
    // A slot cannot await, so the task is handed to QCoro::connect. The continuation is empty
    // because handleResetPassword reports its own outcome.
    connect(m_phone, &FormTextField::submitted, this, [this] { QCoro::connect(handleResetPassword(), this, [] {}); });
    column->addWidget(m_phone);

    m_reset = new BusyButton(QStringLiteral("Şifremi Sıfırla"));
    m_reset->setFixedHeight(44);
    Entrance::scaleIn(m_reset, 400, 600);
    startsRequest(m_reset, [this] { return handleResetPassword(); });
    column->addWidget(m_reset);

    m_back = new QPushButton(QStringLiteral("Giriş Ekranına Dön"));
    m_back->setProperty("variant", QStringLiteral("text"));
    connect(m_back, &QPushButton::clicked, this, &ForgotPasswordScreen::closeScreen);
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    return form;
}

QPushButton* ForgotPasswordScreen::resetButton() const { return m_reset; }

OwnedTask<void> ForgotPasswordScreen::handleResetPassword()
{
    // The flag stops a second request while one is running; submitting from the field does not
    // pass through the button, so the busy button alone would not prevent it. While loading, the
    // field is not validated again.
    if (m_loading || !m_phone->validate())
        co_return;
    // Taken before the await, since the user can leave the page while the request is running;
    // afterwards the members may be used only if this is still set.
    QPointer<ForgotPasswordScreen> self(this);
    setLoading(true);
    // the number goes as typed (inner spaces, brackets and hyphens included)
    const QString phone = m_phone->text().trimmed();
    try {
        const bool reset = co_await m_auth.resetPasswordWithPhone(phone);
        if (!self)
            co_return;
        if (reset) {
            Logger::info(QStringLiteral("ForgotPasswordScreen - Password reset successful for phone: ") + phone);
            showSuccessDialog();
        } else {
            Logger::error(QStringLiteral("ForgotPasswordScreen - Password reset failed"));
            // A false result leaves its reason in errorMessage(). The Turkish text is passed along
            // as the fallback for when there is none to show.
            showError(SnackBar::messageOf(m_auth.errorMessage().value_or(QString()),
                                          QStringLiteral("Şifre sıfırlama başarısız oldu")));
        }
    } catch (const std::exception& e) {
        // Logged before the check on self, because the log needs nothing from the screen and the
        // failure is recorded even after the user has left.
        Logger::error(QStringLiteral("ForgotPasswordScreen - Unexpected error during password reset"), e);
        if (self)
            showError(QStringLiteral("Bir hata oluştu. Lütfen tekrar deneyin."));
    }
}

// Also ends the loading state, so the number can be corrected and sent again. Each failure path
// that still has a screen must come through here, or m_loading would block further attempts.
void ForgotPasswordScreen::showError(const QString& message)
{
    SnackBar::error(this, message);
    setLoading(false);
}

void ForgotPasswordScreen::showSuccessDialog()
{
    setLoading(false);
    // The dialog is created as not dismissible and gets a single action, which leads back to the
    // sign-in page.
    auto* dialog = new AppDialog({.title = QStringLiteral("Şifre Sıfırlandı"),
                                  .icon = QStringLiteral("check_circle"),
                                  .iconColor = AppColors::success,
                                  .titleColor = AppColors::primary,
                                  .dismissible = false,
                                  .width = 440},
                                 this);
    QVBoxLayout* column = dialog->contentColumn(12);
    auto* box = new TintedBox(AppColors::success);
    // The wording is conditional: it says a password was sent if the number belongs to an active
    // account, so it does not confirm that such an account exists.
    QLabel* sent = AppTypography::bodyMedium().withWeight(500).withColor(AppColors::textPrimary)
                       .label(QStringLiteral("Bu numara etkin bir hesaba kayıtlıysa yeni şifreniz SMS ile gönderildi."));
    sent->setWordWrap(true);
    box->rows()->addWidget(sent);
    QLabel* hint = AppTypography::bodySmall().withColor(AppColors::textSecondary)
                       .label(QStringLiteral("Lütfen SMS'inizde gelen yeni şifre ile giriş yapın."));
    hint->setWordWrap(true);
    box->rows()->addWidget(hint);
    column->addWidget(box);
    QLabel* advice = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                         .label(QStringLiteral("Güvenlik amacıyla giriş yaptıktan sonra şifrenizi değiştirmenizi "
                                               "öneririz."));
    advice->setWordWrap(true);
    column->addWidget(advice);
    // The dialog has this screen as its parent, so it is accepted first, while both still exist,
    // and only then is the page closed.
    dialog->addAction(QStringLiteral("Giriş Ekranına Dön"), AppDialog::ActionStyle::filled, [this, dialog] {
        dialog->accept();
        closeScreen();
    });
    m_success = dialog;
    dialog->openAndForget();
}

// m_loading is the guard handleResetPassword tests, and the busy state is what the user sees;
// setting both here keeps them in step.
void ForgotPasswordScreen::setLoading(bool loading)
{
    m_loading = loading;
    m_reset->setBusy(loading);
}

void ForgotPasswordScreen::closeScreen()
{
    // With no navigator around the screen, closing does nothing.
    if (PageNavigator* navigator = pages())
        navigator->pop();
}
