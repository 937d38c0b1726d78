/*
 * Builds and opens a notice with a body text, a tinted note box and one closing button. The caller
 * supplies the texts and the note's icon, while the title and colours are fixed here.
 */
#include "components/mobile_required_dialog.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The dialog is already open when this returns, so use the returned pointer only while it is still
// showing.
AppDialog* openMobileRequiredDialog(QWidget* parent, const QString& text, const QString& note, const QString& noteIcon)
{
    const QColor orange(0xF5, 0x7C, 0x00);
    auto* dialog = new AppDialog({.title = QStringLiteral("Mobil Cihaz Gerekli"), .icon = QStringLiteral("phone_android"),
                                  .iconColor = orange, .width = 420},
                                 parent);
    dialog->setObjectName(QStringLiteral("mobileRequiredDialog"));
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 14);
    QLabel* body = AppTypography::bodyMedium().label(text);
    body->setObjectName(QStringLiteral("mobileRequiredText"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("mobileRequiredNote"));
    // The rule names the box because QLabel is itself a QFrame: a general QFrame rule would draw
    // the border around the icon and the note as well.
    box->setStyleSheet(QStringLiteral("#mobileRequiredNote { background: #FFF3E0; border: 1px solid #FFB74D; "
                                      "border-radius: 8px; }"));
    auto* row = Box::row(box, {12, 10, 12, 10}, 10);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(noteIcon, orange, 20));
    // Keeps the icon beside the first line when the note wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* line = AppTypography::bodySmall().withColor(QColor(0xE6, 0x51, 0x00)).label(note);
    line->setWordWrap(true);
    row->addWidget(line, 1);
    column->addWidget(box);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Anladım"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    dialog->openAndForget();
    return dialog;
}
