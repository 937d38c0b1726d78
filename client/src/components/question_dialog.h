#pragma once

#include "components/app_dialog.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QVariant>

class PageNavigator;
class QDialog;
class QWidget;

// A yes/no question: the text, the no button ("İptal" unless given) and the
// yes button. Closing it any other way (Escape, the window's close button)
// counts as no. Every confirmation of the program goes through it:
//
//   const Question question{.title = "Çıkış", .text = "Çıkış yapmak istediğinize emin misiniz?",
//                           .yes = "Çıkış Yap"};
//   if (!co_await askQuestion(this, question))
//       co_return;
//
// Name the question before the wait, never braced inside the co_await: GCC 12
// destroys such a temporary twice, which frees its strings while in use.
// After the wait check that the asking screen still exists.
struct Question {
    QString title;
    QString text;
    QString yes;
    QString no = QStringLiteral("İptal");
    QColor titleColor; // invalid: the text colour
    AppDialog::ActionStyle yesStyle = AppDialog::ActionStyle::filled;
    // A question with only the yes button ("Tamam"): no is then only Escape.
    bool withoutNo = false;
};

QCoro::Task<bool> askQuestion(QWidget* parent, Question question);

// A save refused because the record changed while the form was open: the
// backend's sentence, and whether the user takes the stored values in place
// of his own ("Güncel Değerleri Yükle").
QCoro::Task<bool> askToLoadNewerValues(QWidget* parent, QString sentence);

// Waits until the dialog is closed and gives its result; Rejected when it is
// deleted before (also a dialog deleted on close). Every wait for a dialog of
// the program goes through it, never a bare wait on its finished signal.
QCoro::Task<int> dialogEnded(QDialog* dialog);

// Opens the dialog, waits until it is closed and gives its result; the dialog
// is deleted afterwards (not on close, which would lose the wait).
QCoro::Task<int> runDialog(QDialog* dialog);

// Pushes the page onto the small-screen page stack and completes with the
// result the page is popped with (an invalid QVariant when it was closed by
// back or without a result).
QCoro::Task<QVariant> pushAndWait(PageNavigator* navigator, QWidget* page);
