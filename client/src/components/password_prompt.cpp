#include "components/password_prompt.h"

#include "components/app_dialog.h"
#include "components/form_field.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

QCoro::Task<std::optional<QString>> PasswordPrompt::ask(QWidget* parent, QString why)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Kimliğinizi Doğrulayın"),
                                  .icon = QStringLiteral("lock"),
                                  .dismissible = true,
                                  .width = 420},
                                 parent);
    dialog->setObjectName(QString::fromLatin1(dialogName));
    QVBoxLayout* column = dialog->contentColumn(12);
    QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(why);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* field = new FormTextField({.label = QStringLiteral("Mevcut Şifre"),
                                     .icon = QStringLiteral("lock_outline"),
                                     .obscured = true,
                                     .validator = [](const QString& value) {
                                         return value.isEmpty() ? QStringLiteral("Şifre gerekli") : QString();
                                     }});
    field->setObjectName(QString::fromLatin1(fieldName));
    column->addWidget(field);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Doğrula"), AppDialog::ActionStyle::filled, [dialog, field] {
        if (field->validate())
            dialog->accept();
    });
    QPointer<AppDialog> open(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!open)
        co_return std::nullopt;
    const QString password = field->text();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return password;
}
