#pragma once

// A question before a step that cannot be undone: the question, a grey note
// on what is lost, a red framed warning, "İptal" and the red yes button. The
// yes closes the dialog, then runs `confirmed`.
//
//   openDangerDialog(this, {.objectName = "deleteIssueDialog", .title = "Arızayı Sil", .icon = "delete_forever",
//                           .question = "... silmek istediğinizden emin misiniz?", .note = "Bu işlem geri alınamaz ...",
//                           .warning = "Dikkat: ...", .yes = "Sil", .yesIcon = "delete",
//                           .confirmed = [self, issue] { ... }});

#include "components/app_dialog.h"

#include <QString>

#include <functional>

class QWidget;

struct DangerDialog {
    QString objectName;
    QString title;
    QString icon;
    int width = 460;
    QString question;
    QString questionName = QStringLiteral("deleteQuestion");
    QString note;
    // The framed warning and its label's object name; none: no frame.
    QString warning;
    QString warningName = QStringLiteral("deleteWarning");
    QString yes;
    QString yesIcon;
    std::function<void()> confirmed;
};

// Opens the dialog over `parent`; it deletes itself once closed.
AppDialog* openDangerDialog(QWidget* parent, DangerDialog danger);
