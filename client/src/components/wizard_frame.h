#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class BackendClient;
class LoadingDropdown;
class ManagerSearchField;
class QFrame;
class QLabel;
class QLayout;
class QObject;
class QVBoxLayout;
class QWidget;
struct Building;
struct InfoRowSpec;
struct User;

// The pieces the managers' creation wizards (a stepper on a page) share.
namespace WizardFrame {

// The white, rounded, thinly bordered card the wizards' sections stand in.
QFrame* card(const QString& objectName);

// Empties a layout whose rows are redrawn: its widgets go later (one may be
// handling the click that asked for the redraw), inner layouts are emptied.
void clear(QLayout* layout);

// The desktop page: a header card (the back button where given, the icon,
// the title and a line under it) over a card holding the stepper. Object
// names: <name>Desktop, <name>Header, <name>Main.
struct DesktopPage {
    QString name;
    QString title;
    QColor titleColor;
    QString subtitle;
    QWidget* back = nullptr;
};
QWidget* desktopPage(const DesktopPage& page, QWidget* stepper);

// The small-screen body (<name>Body): the widgets above, then the stepper.
QWidget* mobileBody(const QString& name, QWidget* stepper, const QList<QWidget*>& above = {});

// A step's page: its column without margins, the rows 12 apart.
QWidget* step(QVBoxLayout** column);

// The first step's top: the building-manager search, then the choice of one
// of his buildings; the handlers run while `receiver` exists.
struct ManagerChoice {
    ManagerSearchField* search = nullptr;
    LoadingDropdown* building = nullptr;
};
struct ManagerChoiceHandlers {
    std::function<void(const User& manager)> chosen;
    std::function<void()> dropped;
    std::function<void(const QString& buildingId)> building;
};
ManagerChoice managerChoice(QVBoxLayout* column, BackendClient* client, QObject* receiver, ManagerChoiceHandlers on);

// The building's rows of the wizards' summaries, in this order.
QList<InfoRowSpec> buildingRows(const Building& building);
// The building's own technician ("Teknisyen", "E-posta").
QList<InfoRowSpec> technicianRows(const User& technician);
// The italic line under them: another technician may still be chosen.
QLabel* ownTechnicianNote();

} // namespace WizardFrame
