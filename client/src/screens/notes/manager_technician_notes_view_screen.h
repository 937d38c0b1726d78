/*
 * Declares a screen that keeps three lists side by side: the technicians, the chosen technician's
 * notes and the agenda. The three load methods return tasks, and a set of Load values records the
 * failed ones so that a retry can pick them out. Choosing a technician and selecting a day are
 * separate calls with their own state, and the widget accessors return plain pointers that stay
 * owned by the screen.
 */
#pragma once

#include "components/agenda_calendar.h"
#include "layouts/screen.h"
#include "models/technician_note.h"
#include "models/user.h"
#include "utils/firm_time.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QSet>

class EdgeFunctionService;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

// The managers' read-only view of the technicians' notes (one technician at a
// time) and of every technician's agenda on a calendar.
class ManagerTechnicianNotesViewScreen : public Screen {
    Q_OBJECT
public:
    ManagerTechnicianNotesViewScreen(EdgeFunctionService& functions, const ScreenContext& context,
                                     QWidget* parent = nullptr);

    enum class Load { technicians, agenda, technicianNotes };

    // The three list accessors return references to members, so copy a list to keep it across a
    // reload.
    const QList<User>& technicians() const { return m_technicians; }
    const QList<TechnicianNote>& technicianNotes() const { return m_notes; }
    const QList<TechnicianNote>& agendaNotes() const { return m_agenda; }
    QList<TechnicianNote> dayNotes() const;
    QString technicianName(const QString& id) const;
    QString errorMessage() const { return m_error; }
    bool isLoadingTechnicians() const { return m_loadingTechnicians; }
    bool isLoading() const { return m_loadingCount > 0; }
    QTabWidget* tabs() const { return m_tabs; }
    QComboBox* technicianBox() const { return m_technicianBox; }
    QLineEdit* searchField() const { return m_search; }
    AgendaCalendar* calendar() const { return m_calendar; }
    AgendaCalendar::Format calendarFormat() const { return m_calendarFormat; }
    QWidget* notesList() const { return m_notesList; }
    QWidget* dayList() const { return m_dayList; }

    OwnedTask<void> loadTechnicians();
    OwnedTask<void> loadAgendaNotes();
    OwnedTask<void> loadTechnicianNotes();
    void chooseTechnician(int index);
    void selectDay(const QDate& day);
    // Reloads every load whose last attempt failed.
    void retry();

private:
    // The agenda's or the chosen technician's notes: counted while they
    // load, a failure kept for the retry.
    OwnedTask<void> loadNoteList(Load load, QString action, QJsonObject data, bool showLoading);
    void fail(Load load, const QString& prefix, const std::exception& e);
    void redraw();
    void fillList(QVBoxLayout* rows, const QList<TechnicianNote>& notes, const QString& emptyText);
    QWidget* noteCard(const TechnicianNote& note);

    // Held by reference, so the service must outlive the screen.
    EdgeFunctionService& m_functions;
    QList<User> m_technicians;
    // A copy of the user, not a pointer into m_technicians, so replacing that list leaves it
    // valid. Empty means nobody is chosen.
    std::optional<User> m_chosen;
    QList<TechnicianNote> m_notes;
    QList<TechnicianNote> m_agenda;
    QDate m_selected = FirmTime::today();
    // Starts true, so the screen reports loading even before the first load begins.
    bool m_loadingTechnicians = true;
    // A count and not a flag, because two note loads can overlap: when one of two ends, the count
    // goes from 2 to 1 and isLoading() stays true.
    int m_loadingCount = 0;
    QString m_error;
    QSet<Load> m_failed;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_errorLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_technicianBox = nullptr;
    QWidget* m_notesList = nullptr;
    QVBoxLayout* m_notesRows = nullptr;
    AgendaCalendar* m_calendar = nullptr;
    AgendaCalendar::Format m_calendarFormat = AgendaCalendar::Format::month;
    QLineEdit* m_search = nullptr;
    QWidget* m_dayList = nullptr;
    QVBoxLayout* m_dayRows = nullptr;
};
