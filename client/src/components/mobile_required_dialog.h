#pragma once

#include <QString>

class AppDialog;
class QWidget;

// "Mobil Cihaz Gerekli": what the desktop shows in place of a step that needs
// the phone or tablet (signatures). The text, under it a tinted orange box
// with an icon and the note, and "Anladım" to close. Deleted once closed.
AppDialog* openMobileRequiredDialog(QWidget* parent, const QString& text, const QString& note,
                                    const QString& noteIcon = QStringLiteral("edit"));
