#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "models/user.h"
#include "screens/maintenance_run/maintenance_run_state.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class BusyButton;
class QLabel;
class QObject;
class QPlainTextEdit;
class QWidget;

// The section cards of the running maintenance's page (and of a completed
// one's correction), top to bottom; each is drawn anew at every redraw.
namespace MaintenanceRunSections {

// The elevator, its building and manager, the technician; the day's date and
// the working-time clock, whose label is handed back to tick.
QWidget* elevatorCard(const Elevator& elevator, const std::optional<Building>& building,
                      const std::optional<User>& technician, const QString& clock, QLabel** clockLabel);
// Over a correction: its marks change no issue record.
QWidget* editNotice();
// The visit's own note, and what the last completed one did and left for this one.
QWidget* remindersCard(const QString& description, const std::optional<QString>& previousNotes,
                       const std::optional<QString>& previousNextNotes);
// The items with their mark boxes (a click runs `clicked`) and, under an
// unsuitable one, its problem fields.
QWidget* checklistCard(QObject* page, MaintenanceRunState& state,
                       std::function<QCoro::Task<void>(QString, MaintenanceRunState::Mark, bool)> clicked,
                       std::function<void()> redraw);
// The notes and the notes for the next visit, in fields handed back.
QWidget* notesCard(const QString& notes, const QString& nextNotes, QPlainTextEdit** notesField,
                   QPlainTextEdit** nextNotesField);
// The completion's (or the correction's) button, handed back.
QWidget* actionCard(bool isEditMode, bool busy, BusyButton** action);

} // namespace MaintenanceRunSections
