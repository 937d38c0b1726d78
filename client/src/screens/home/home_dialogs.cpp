#include "screens/home/home_dialogs.h"

#include "components/app_dialog.h"
#include "theme/app_typography.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>

QCoro::Task<bool> askHomeQuestion(QWidget* parent, HomeQuestion question)
{
    QPointer<AppDialog> dialog =
        new AppDialog({.title = question.title, .titleColor = question.titleColor, .dismissible = true}, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QLabel* text = AppTypography::bodyMedium().label(question.text);
    text->setWordWrap(true);
    dialog->setContent(text);
    AppDialog* raw = dialog.data();
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [raw] { raw->reject(); });
    dialog->addAction(question.yes, AppDialog::ActionStyle::filled, [raw] { raw->accept(); });
    dialog->open();
    const int result = co_await qCoro(raw, &QDialog::finished);
    co_return result == QDialog::Accepted;
}
