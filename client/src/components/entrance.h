#pragma once

class QWidget;

// Entrance animations of the start pages.
namespace Entrance {

// The widget appears from transparent after delayMs, over durationMs; its
// opacity effect is switched off once it is fully shown.
void fadeIn(QWidget* widget, int delayMs, int durationMs);

} // namespace Entrance
