/*
 * Keeps the chosen program form in one place, to be set at start before windows ask for it.
 */
#include "layouts/app_form.h"

namespace AppForms {

namespace {
// Returned by reference so that setCurrent() can assign through it.
AppForm& chosenForm()
{
    static AppForm form = AppForm::desktop;
    return form;
}
} // namespace

AppForm fromArguments(const QStringList& arguments)
{
    return arguments.contains(smallScreenFlag) ? AppForm::smallScreen : AppForm::desktop;
}

QSize windowSize(AppForm form) { return form == AppForm::desktop ? QSize(1600, 900) : QSize(412, 880); }

AppForm current() { return chosenForm(); }
void setCurrent(AppForm form) { chosenForm() = form; }

} // namespace AppForms
