/*
 * Stacks a spinner over a drop-down and turns the drop-down's edits into `chosen`.
 */
#include "components/loading_dropdown.h"

#include "layouts/box_layouts.h"
#include "components/form_fields.h"
#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"

#include <QVBoxLayout>

LoadingDropdown::LoadingDropdown(const QString& key, const QString& caption, const QString& noneLabel, QWidget* parent)
    : QWidget(parent)
    , m_spinner(new CircularProgress(28, AppColors::primary))
    , m_box(new EnumDropdown(key, caption, {}, noneLabel))
{
    auto* column = Box::column(this, {0, 0, 0, 0});
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_box);
    connect(m_box, &FormInput::edited, this, [this] {
        const QVariant v = m_box->value();
        // An edit that leaves no value, invalid or null, emits nothing: `chosen` does not tell a
        // listener that the field was cleared.
        if (v.isValid() && !v.isNull())
            emit chosen(v.toString());
    });
}
