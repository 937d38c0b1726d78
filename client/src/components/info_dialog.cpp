/*
 * Builds a dialog of framed panels from a plain description, opens it and hands back the pointer.
 * The content is filled from the top down, the lead first and then one frame per panel, before it
 * goes into the dialog. As the dialog deletes itself on closing, the pointer must not be used
 * after that.
 */
#include "components/info_dialog.h"

#include "layouts/box_layouts.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AppDialog* openInfoDialog(QWidget* parent, InfoDialog info)
{
    auto* dialog = new AppDialog({.title = info.title, .icon = info.icon, .iconColor = AppColors::primary, .width = info.width},
                                 parent);
    dialog->setObjectName(info.objectName);
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 12);
    column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(info.lead));
    for (const InfoDialog::Panel& p : info.panels) {
        auto* panel = new QFrame;
        panel->setObjectName(p.objectName);
        // The panel's name serves as the style selector, so it must not be empty; it also keeps
        // the frame's border off the labels inside.
        panel->setStyleSheet(QStringLiteral("#%1 { background: #FAFAFA; border: 1px solid #E0E0E0; border-radius: 8px; }")
                                 .arg(p.objectName));
        auto* panelColumn = new QVBoxLayout(panel);
        panelColumn->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(p.heading));
        // A body takes precedence: the panel's icon and text are then ignored. The layout makes it
        // a child of the panel, which destroys it along with itself.
        if (p.body) {
            panelColumn->addWidget(p.body);
        } else {
            auto* row = new QHBoxLayout;
            auto* icon = new QLabel;
            icon->setPixmap(AppIcons::pixmap(p.icon, AppColors::primary, 20));
            row->addWidget(icon);
            row->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(p.text), 1);
            panelColumn->addLayout(row);
        }
        if (!p.note.isEmpty())
            panelColumn->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(p.note));
        column->addWidget(panel);
    }
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    dialog->openAndForget();
    return dialog;
}
