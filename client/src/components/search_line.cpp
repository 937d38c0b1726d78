/*
 * Builds a QLineEdit whose typed length is capped by TextLimits::search.
 */
#include "components/search_line.h"

#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/text_limits.h"

#include <QLineEdit>

QLineEdit* searchLine(const QString& hint, QWidget* parent, int height)
{
    auto* field = new QLineEdit(parent);
    field->setMaxLength(TextLimits::search);
    field->setPlaceholderText(hint);
    field->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 20), QLineEdit::LeadingPosition);
    field->setClearButtonEnabled(true);
    // A minimum and not a fixed height, so a larger font can still grow the field.
    field->setMinimumHeight(height);
    return field;
}
