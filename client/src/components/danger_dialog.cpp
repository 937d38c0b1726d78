/*
 * Builds a confirmation dialog from a DangerDialog description, opens it and returns it. The
 * question is added in all cases, while the note, the framed warning and the icon on the yes
 * button appear only when their strings are not empty.
 */
#include "components/danger_dialog.h"

#include "layouts/box_layouts.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The bytes are alpha, red, green, blue: D3 is 211 and 2F is 47, the same red as the
// rgba(211,47,47) in the warning's style sheet. Change both together.
const QColor kDangerRed = QColor::fromRgba(0xFFD32F2F);
}

AppDialog* openDangerDialog(QWidget* parent, DangerDialog danger)
{
    auto* dialog = new AppDialog({.title = danger.title, .icon = danger.icon, .iconColor = kDangerRed, .width = danger.width},
                                 parent);
    dialog->setObjectName(danger.objectName);
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 12);
    QLabel* question = AppTypography::bodyLarge().withWeight(500).withColor(AppColors::textPrimary).label(danger.question);
    question->setObjectName(danger.questionName);
    question->setWordWrap(true);
    column->addWidget(question);
    if (!danger.note.isEmpty()) {
        QLabel* note = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(danger.note);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    if (!danger.warning.isEmpty()) {
        auto* warning = new QFrame;
        warning->setObjectName(danger.warningName);
        // Selecting by object name keeps the frame off the labels inside: QLabel is a QFrame too
        // and would take a border from a plain rule.
        warning->setStyleSheet(QStringLiteral("#%1 { background: rgba(211,47,47,0.08); border: 1px solid "
                                              "rgba(211,47,47,0.5); border-radius: 8px; }")
                                   .arg(danger.warningName));
        auto* warningRow = Box::row(warning, {10, 8, 10, 8});
        auto* icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("warning"), kDangerRed, 18));
        warningRow->addWidget(icon, 0, Qt::AlignTop);
        QLabel* warningText = AppTypography::bodySmall().withColor(kDangerRed).label(danger.warning);
        warningText->setObjectName(danger.warningName + QStringLiteral("Text"));
        warningText->setWordWrap(true);
        warningRow->addWidget(warningText, 1);
        column->addWidget(warning);
    }
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // Only `confirmed` is moved out of `danger`, so yesIcon can still be read below. The dialog is
    // accepted before the callback runs, so the step starts with the question already answered.
    QPushButton* yes =
        dialog->addAction(danger.yes, AppDialog::ActionStyle::danger, [dialog, confirmed = std::move(danger.confirmed)] {
            dialog->accept();
            if (confirmed)
                confirmed();
        });
    if (!danger.yesIcon.isEmpty())
        yes->setIcon(AppIcons::icon(danger.yesIcon, AppColors::white, 18));
    dialog->openAndForget();
    return dialog;
}
