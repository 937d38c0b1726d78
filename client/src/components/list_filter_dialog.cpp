/*
 * Builds a filter dialog from its declaration: a heading with a checkbox or drop-down for each
 * section shown, then the caller's own rows and two buttons. The controls record their choices in
 * a working list shared by the handlers, where index i belongs to section i. In immediate mode a
 * control also writes to the list's value at once. Otherwise the apply button copies the working
 * list into the values and then calls `applied`.
 */
#include "components/list_filter_dialog.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

// With three sections and lineAfterLast off, sections 0 and 1 get a line and section 2 does not,
// as 2 + 1 reaches the section count.
void addSectionLine(const ListFilterDialog& form, int i, QVBoxLayout* column)
{
    if (!form.lines || (i + 1 >= form.sections.size() && !form.lineAfterLast))
        return;
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(line);
}

QLabel* headingLabel(const ListFilterDialog& form, const QString& text)
{
    const TextStyle heading = AppTypography::titleSmall().withColor(AppColors::textPrimary);
    return (form.boldHeadings ? heading.withWeight(700) : heading).label(text);
}

} // namespace

AppDialog* openListFilterDialog(QWidget* parent, ListFilterDialog form)
{
    auto* dialog = new AppDialog({.title = form.title, .width = form.width}, parent);
    dialog->setObjectName(form.objectName);
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 10);
    // Working values by section: only "Uygula" hands them on (not immediate).
    auto working = std::make_shared<QList<QVariant>>();
    QPointer<ListModelCore> model(form.model);
    for (int i = 0; i < form.sections.size(); ++i) {
        const ListFilterDialog::Section& section = form.sections[i];
        ListAspect* aspect = section.aspect;
        // Appended before the section can be left out, so the indexes stay in step with the
        // sections. A section left out keeps its current value here, and the apply button hands
        // that same value back.
        working->append(aspect->data());
        const QList<ListChoice> choices = section.choices ? section.choices() : aspect->choices();
        if (section.whenChoices && choices.size() <= 1)
            continue;
        column->addWidget(headingLabel(form, section.heading));
        const bool immediate = form.immediate;
        if (!section.check.isEmpty()) {
            auto* check = new QCheckBox(section.check);
            check->setObjectName(section.checkName);
            // The first choice stands for unchecked and the second for checked. value() gives an
            // empty QVariant where a choice is missing, instead of reading past the end.
            const QVariant off = choices.value(0).value;
            const QVariant on = choices.value(1).value;
            check->setChecked(aspect->data() == on);
            // Connected after setChecked, which would otherwise emit toggled for the initial state
            // and, in immediate mode, write to the value while the dialog is still being built.
            QObject::connect(check, &QCheckBox::toggled, dialog, [working, i, aspect, immediate, on, off](bool checked) {
                (*working)[i] = checked ? on : off;
                if (immediate)
                    aspect->setData(checked ? on : off);
            });
            column->addWidget(check);
            addSectionLine(form, i, column);
            continue;
        }
        auto* box = new QComboBox;
        box->setObjectName(aspect->name());
        box->setToolTip(section.hint);
        if (form.hintAsPlaceholder)
            box->setPlaceholderText(section.hint);
        QList<std::pair<QVariant, QString>> items;
        for (const ListChoice& c : choices)
            items.append({c.value, c.label});
        // The items go in before `adorn` runs, since it may set icons on them.
        setComboChoices(box, items, aspect->data());
        if (section.adorn)
            section.adorn(box);
        // `activated` fires only when the user picks an item, so filling the box or selecting its
        // current value does not count as a choice. In immediate mode the value is assigned first
        // and the model told afterwards, so the redraw reads the new value.
        QObject::connect(box, &QComboBox::activated, dialog, [working, i, box, aspect, immediate, model](int index) {
            (*working)[i] = box->itemData(index);
            if (!immediate)
                return;
            aspect->assignData(box->itemData(index));
            if (model)
                model->changed();
        });
        column->addWidget(box);
        addSectionLine(form, i, column);
    }
    if (form.more) {
        if (!form.moreHeading.isEmpty())
            column->addWidget(headingLabel(form, form.moreHeading));
        form.more(dialog, column);
    }
    dialog->setContent(form.scrolls ? verticalScrollArea(content, dialog) : content);
    // The callback is captured by copy because `form` is a parameter and is gone by the time the
    // button is clicked.
    dialog->addAction(form.cancelText, AppDialog::ActionStyle::text, [dialog, runs = form.cancelRuns] {
        if (!runs) {
            dialog->reject();
            return;
        }
        runs();
        dialog->accept();
    });
    // The controls have already written their values in this mode, so the button has nothing to
    // hand over and `applied` is not called.
    if (form.immediate) {
        dialog->addAction(form.applyText, AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    } else {
        // The values belong to the list, which the dialog's parent owns.
        QPointer<QWidget> owner(parent);
        QList<ListAspect*> aspects;
        for (const ListFilterDialog::Section& s : form.sections)
            aspects.append(s.aspect);
        // The raw aspect pointers are touched only after `owner` proves to be alive. All values
        // are assigned before `applied` runs, so it sees the complete set of filters and not a mix
        // of old and new ones.
        dialog->addAction(form.applyText, AppDialog::ActionStyle::filled,
                          [dialog, owner, aspects, working, applied = form.applied] {
                              dialog->accept();
                              if (!owner)
                                  return;
                              for (int i = 0; i < aspects.size(); ++i)
                                  aspects[i]->assignData(working->value(i));
                              if (applied)
                                  applied();
                          });
    }
    dialog->openAndForget();
    return dialog;
}
