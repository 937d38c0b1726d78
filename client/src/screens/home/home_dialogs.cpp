#include "screens/home/home_dialogs.h"

#include "components/app_dialog.h"
#include "theme/app_typography.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>

QCoro::Task<bool> askHomeQuestion(QWidget* parent, HomeQuestion question)
{
    // Deleted only once the answer is in: the wait for it must not lose
    // the dialog it waits on.
    auto* dialog = new AppDialog({.title = question.title, .titleColor = question.titleColor, .dismissible = true}, parent);
    QPointer<AppDialog> guard(dialog);
    QLabel* text = AppTypography::bodyMedium().label(question.text);
    text->setWordWrap(true);
    dialog->setContent(text);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(question.yes, AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}
