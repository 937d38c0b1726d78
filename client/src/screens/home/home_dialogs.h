#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>

class QWidget;

// A yes/no question of the homes: the dialog with "İptal" and the given yes
// button; closing it any other way counts as no.
struct HomeQuestion {
    QString title;
    QString text;
    QString yes;
    QColor titleColor; // invalid: the text colour
};

QCoro::Task<bool> askHomeQuestion(QWidget* parent, HomeQuestion question);
