#pragma once

#include <QString>

// Enumerations of technician notes. Wire strings are matched exactly (case counts).
enum class TechnicianNoteType { personal, managerAssigned, systemGenerated };
enum class TechnicianNotePriority { low, medium, high, urgent };
enum class TechnicianNoteCategory { general, maintenance, issue, building, elevator, customer, reminder };
enum class AgendaStatus { scheduled, inProgress, completed, cancelled };

namespace TechnicianNoteTypeExtension {
QString toWire(TechnicianNoteType type);
QString label(TechnicianNoteType type);
// Raises AppException "Unknown note type: <text>" for any other text.
TechnicianNoteType fromString(const QString& text);
} // namespace TechnicianNoteTypeExtension

namespace TechnicianNotePriorityExtension {
QString toWire(TechnicianNotePriority priority);
QString label(TechnicianNotePriority priority);
// Any other text reads as medium.
TechnicianNotePriority fromString(const QString& text);
} // namespace TechnicianNotePriorityExtension

namespace TechnicianNoteCategoryExtension {
QString toWire(TechnicianNoteCategory category);
QString label(TechnicianNoteCategory category);
// Any other text reads as general.
TechnicianNoteCategory fromString(const QString& text);
} // namespace TechnicianNoteCategoryExtension

namespace AgendaStatusExtension {
QString toWire(AgendaStatus status);
QString label(AgendaStatus status);
// Any other text reads as scheduled.
AgendaStatus fromString(const QString& text);
} // namespace AgendaStatusExtension
