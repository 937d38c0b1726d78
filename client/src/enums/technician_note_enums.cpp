/*
 * Holds the wire strings and Turkish labels of the four technician note enumerations, one table
 * for each. Two templates search the tables, by value or by wire string, and a macro builds the
 * toWire and label functions on the first of them. The fromString functions are written out one by
 * one because they differ in what unknown text leads to.
 */
#include "enums/technician_note_enums.h"

#include "utils/app_exception.h"

namespace {
// One row of a table, shared by all four enumerations through the type of its value.
template <typename E>
struct NoteEnumRow {
    E value;
    const char* wire;
    // Held as UTF-8 because of the Turkish letters; the wire strings are plain ASCII.
    const char* label;
};

constexpr NoteEnumRow<TechnicianNoteType> noteTypeRows[] = {
    {TechnicianNoteType::personal, "personal", "Kişisel Not"},
    {TechnicianNoteType::managerAssigned, "manager_assigned", "Yönetici Notu"},
    {TechnicianNoteType::systemGenerated, "system_generated", "Sistem Notu"},
};

constexpr NoteEnumRow<TechnicianNotePriority> notePriorityRows[] = {
    {TechnicianNotePriority::low, "low", "Düşük"},
    {TechnicianNotePriority::medium, "medium", "Orta"},
    {TechnicianNotePriority::high, "high", "Yüksek"},
    {TechnicianNotePriority::urgent, "urgent", "Acil"},
};

constexpr NoteEnumRow<TechnicianNoteCategory> noteCategoryRows[] = {
    {TechnicianNoteCategory::general, "general", "Genel"},
    {TechnicianNoteCategory::maintenance, "maintenance", "Bakım"},
    {TechnicianNoteCategory::issue, "issue", "Arıza"},
    {TechnicianNoteCategory::building, "building", "Yapı"},
    {TechnicianNoteCategory::elevator, "elevator", "Asansör"},
    {TechnicianNoteCategory::customer, "customer", "Müşteri"},
    {TechnicianNoteCategory::reminder, "reminder", "Hatırlatma"},
};

constexpr NoteEnumRow<AgendaStatus> agendaStatusRows[] = {
    {AgendaStatus::scheduled, "scheduled", "Planlandı"},
    {AgendaStatus::inProgress, "in_progress", "Devam Ediyor"},
    {AgendaStatus::completed, "completed", "Tamamlandı"},
    {AgendaStatus::cancelled, "cancelled", "İptal Edildi"},
};

// Takes the table by reference to its array, so the length N is deduced and no count has to be
// kept beside the rows.
template <typename E, std::size_t N>
const NoteEnumRow<E>& noteRowOf(const NoteEnumRow<E> (&rows)[N], E value)
{
    for (const auto& row : rows)
        if (row.value == value)
            return row;
    // A value without a row takes the first one, so a priority missing from its table would be
    // written as "low".
    return rows[0];
}

// Returns null when nothing matches and leaves the choice of a default or an exception to the
// caller.
template <typename E, std::size_t N>
const NoteEnumRow<E>* noteRowByWire(const NoteEnumRow<E> (&rows)[N], const QString& text)
{
    for (const auto& row : rows)
        if (text == QLatin1String(row.wire))
            return &row;
    return nullptr;
}
} // namespace

// Defines both text functions of one enumeration. The label must go through fromUtf8, since
// fromLatin1 would garble letters such as "ş" and "ğ".
#define QORIN_NOTE_ENUM_TEXTS(Ns, Enum, rows)                                                                         \
    QString Ns::toWire(Enum value) { return QString::fromLatin1(noteRowOf(rows, value).wire); }                     \
    QString Ns::label(Enum value) { return QString::fromUtf8(noteRowOf(rows, value).label); }

QORIN_NOTE_ENUM_TEXTS(TechnicianNoteTypeExtension, TechnicianNoteType, noteTypeRows)
QORIN_NOTE_ENUM_TEXTS(TechnicianNotePriorityExtension, TechnicianNotePriority, notePriorityRows)
QORIN_NOTE_ENUM_TEXTS(TechnicianNoteCategoryExtension, TechnicianNoteCategory, noteCategoryRows)
QORIN_NOTE_ENUM_TEXTS(AgendaStatusExtension, AgendaStatus, agendaStatusRows)

#undef QORIN_NOTE_ENUM_TEXTS

TechnicianNoteType TechnicianNoteTypeExtension::fromString(const QString& text)
{
    // The one reader here without a default: a caller handling stored rows has to expect the
    // exception, for empty text as well.
    if (const auto* row = noteRowByWire(noteTypeRows, text))
        return row->value;
    throw AppException(QStringLiteral("Unknown note type: ") + text);
}

TechnicianNotePriority TechnicianNotePriorityExtension::fromString(const QString& text)
{
    const auto* row = noteRowByWire(notePriorityRows, text);
    // "High" also becomes medium, because the comparison counts case.
    return row ? row->value : TechnicianNotePriority::medium;
}

TechnicianNoteCategory TechnicianNoteCategoryExtension::fromString(const QString& text)
{
    const auto* row = noteRowByWire(noteCategoryRows, text);
    return row ? row->value : TechnicianNoteCategory::general;
}

AgendaStatus AgendaStatusExtension::fromString(const QString& text)
{
    const auto* row = noteRowByWire(agendaStatusRows, text);
    // The enumerator's own spelling "inProgress" is not the wire string "in_progress", so it reads
    // as scheduled.
    return row ? row->value : AgendaStatus::scheduled;
}
