#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QVBoxLayout;
class QWidget;

// Building blocks of the profile pages.
namespace ProfilePanels {

// A white panel with a header of a tinted icon and a coloured title; the
// panel's rows go into *body.
QFrame* panel(const QString& icon, const QString& title, const QColor& color, QVBoxLayout** body);
// A white panel holding a centred progress indicator (settings not read yet).
QFrame* progressPanel();
// A white panel holding a message (a failed read, a missing profile).
QFrame* messagePanel(const QString& text, QWidget** label);
// The light grey surface that scrolls the page's content.
QWidget* scrollingSurface(QWidget* content, QWidget* parent);

} // namespace ProfilePanels
