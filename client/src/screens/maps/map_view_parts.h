#pragma once

#include <QColor>
#include <QString>

class AppDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Small pieces the building maps' views and dialogs share.
namespace MapViewParts {

// A square flat button with a brand-coloured icon.
QPushButton* iconButton(const QString& icon, const QString& name);
// A dialog of the maps: titled, with a close cross in the header and a
// column of rows as its content (returned through `rows`).
AppDialog* dialog(const QString& name, const QString& title, const QString& icon, const QColor& iconColor, int width,
                  QWidget* parent, QVBoxLayout** rows);
// One label/value row; with an icon before the label when one is given.
void infoRow(QVBoxLayout* rows, const QString& icon, const QString& label, const QString& value, int labelWidth);

} // namespace MapViewParts
