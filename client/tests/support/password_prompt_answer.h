#pragma once

// Answers the current-password prompt that a change of the sign-in phone
// opens over a page, as the user does: types into its field and presses
// "Doğrula", or "İptal" without a password.

#include "components/app_dialog.h"
#include "components/form_field.h"
#include "components/password_prompt.h"
#include "support/wait_for.h"

#include <QLineEdit>
#include <QTest>

#include <optional>

namespace test {

// False when no prompt opened over the page in time.
inline bool answerPasswordPrompt(QWidget* page, const std::optional<QString>& password)
{
    AppDialog* dialog = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] {
            dialog = nullptr;
            for (AppDialog* d : page->findChildren<AppDialog*>(QString::fromLatin1(PasswordPrompt::dialogName)))
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        },
        kPatienceMs);
    if (!opened)
        return false;
    if (!password) {
        QTest::mouseClick(dialog->action(QStringLiteral("İptal")), Qt::LeftButton);
        return true;
    }
    auto* field = dialog->findChild<FormTextField*>(QString::fromLatin1(PasswordPrompt::fieldName));
    QTest::keyClicks(field->lineEdit(), *password);
    QTest::mouseClick(dialog->action(QStringLiteral("Doğrula")), Qt::LeftButton);
    return true;
}

} // namespace test
