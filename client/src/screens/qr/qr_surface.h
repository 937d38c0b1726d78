#pragma once

#include <QColor>
#include <QFrame>

// The white cards of the QR screens: rounded corners, a thin border and a
// soft shadow (objectName picks them out in tests and style sheets).
QFrame* qrCard(const QString& objectName, int radius = 16, const QColor& border = QColor(0xE0, 0xE0, 0xE0),
               bool shadow = true, QWidget* parent = nullptr);

// A small rounded pill of text in the colour on its 10 % tint.
QFrame* qrPill(const QString& text, const QColor& color, int pixelSize = 12, QWidget* parent = nullptr);

// "#rrggbb" or "rgba(...)" of a colour at an opacity, for style sheets.
QString qrCss(const QColor& color, double alpha = 1.0);
