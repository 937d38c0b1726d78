#pragma once

class QWidget;

// Entrance animations of the start pages. The moves of one widget combine
// (a fade with a scale or a rise); each starts after its delay.
namespace Entrance {

// The widget appears from transparent over durationMs.
void fadeIn(QWidget* widget, int delayMs, int durationMs);
// The widget grows from nothing to its size, about its centre.
void scaleIn(QWidget* widget, int delayMs, int durationMs);
// The widget fades in while it moves up into its place from `fraction` of
// its height below it.
void riseIn(QWidget* widget, int delayMs, int durationMs, double fraction);

} // namespace Entrance
