#pragma once

#include <QColor>
#include <QFrame>

// A small rounded pill of text in the colour on its 10 % tint.
QFrame* qrPill(const QString& text, const QColor& color, int pixelSize = 12, QWidget* parent = nullptr);

// "#rrggbb" or "rgba(...)" of a colour at an opacity, for style sheets.
QString qrCss(const QColor& color, double alpha = 1.0);
