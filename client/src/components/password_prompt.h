#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Asks the signed-in user for his current password before a change of what
// he signs in with (his phone): the backend takes such a change only with it.
namespace PasswordPrompt {

// The dialog's object name, and its field's, for finding them.
inline constexpr const char* dialogName = "currentPasswordPrompt";
inline constexpr const char* fieldName = "currentPasswordPromptField";

// The password typed, or none when he cancelled (or the parent went away).
QCoro::Task<std::optional<QString>> ask(QWidget* parent, QString why);

} // namespace PasswordPrompt
