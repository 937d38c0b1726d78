#pragma once

// A dialog that only shows a record's facts: a grey line naming the record,
// then grey framed panels, each a heading over an icon and a text (or a body
// of the caller's) and a note, and "Kapat".
//
//   openInfoDialog(this, {.objectName = "maintenanceMonthsDialog", .title = "Bakım Ayları",
//                         .icon = "calendar_month", .width = 350, .lead = elevator.name,
//                         .panels = {{.objectName = "monthsPanel", .heading = "Bakım Yapılacak Aylar",
//                                     .body = monthChips}}});

#include "components/app_dialog.h"

#include <QList>
#include <QString>

class QWidget;

struct InfoDialog {
    struct Panel {
        QString objectName;
        QString heading;
        // An icon in the brand colour before a text; or, with `body`, the caller's widget.
        QString icon;
        QString text;
        QWidget* body = nullptr;
        // A grey line under it; empty: none.
        QString note;
    };
    QString objectName;
    QString title;
    QString icon;
    int width = 0;
    QString lead;
    QList<Panel> panels;
};

// Opens the dialog over `parent`; it deletes itself once closed.
AppDialog* openInfoDialog(QWidget* parent, InfoDialog dialog);
