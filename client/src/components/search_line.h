#pragma once

// A search field: the grey magnifier before the text, the clear button after
// it, at least `height` pixels tall.
//
//   m_search = searchLine(QStringLiteral("Üye ara..."), form, 40);

#include <QString>

class QLineEdit;
class QWidget;

QLineEdit* searchLine(const QString& hint, QWidget* parent, int height);
