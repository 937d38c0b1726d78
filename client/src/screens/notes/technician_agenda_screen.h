/*
 * Declares a screen that keeps two note lists, the loaded one and the shown one, next to the
 * filters, the selected day and the loading and error state. Loading, refreshing and deleting are
 * declared as coroutine tasks, so a caller must not count on the work being done when the call
 * returns.
 */
#pragma once

#include "layouts/screen.h"
#include "models/technician_note.h"
#include "utils/firm_time.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QSet>

#include <functional>

class AgendaCalendar;
class EdgeFunctionService;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The technician's agenda: a calendar over his planned notes, a search with
// category, priority and status filters, and the selected day's items, each
// opening the detail or deleted after a question. A small-screen page.
class TechnicianAgendaScreen : public Screen {
    Q_OBJECT
public:
    using PageMaker = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
    // functions is kept as a reference, so the service has to outlive the screen.
    TechnicianAgendaScreen(QString technicianId, EdgeFunctionService& functions, PageMaker page,
                           const ScreenContext& context, QWidget* parent = nullptr);

    // Sets rather than single values, so several choices of one group can be active together.
    struct Filters {
        QSet<TechnicianNoteCategory> categories;
        QSet<TechnicianNotePriority> priorities;
        QSet<AgendaStatus> statuses;
    };
    static QString filterLabel(TechnicianNoteCategory c);
    static QString filterLabel(TechnicianNotePriority p);
    static QString filterLabel(AgendaStatus s);
    static QString contentPreview(const QString& content);
    static QString startText(const TechnicianNote& note);

    // Gives a reference to the member itself: copy the list before calling anything that may
    // change it.
    const QList<TechnicianNote>& loadedNotes() const { return m_notes; }
    const QList<TechnicianNote>& shownNotes() const { return m_shown; }
    QList<TechnicianNote> dayNotes() const;
    const Filters& filters() const { return m_filters; }
    void setFilters(const Filters& filters);
    QDate selectedDay() const { return m_selected; }
    void selectDay(const QDate& day);
    bool isLoading() const { return m_loading; }
    QString errorMessage() const { return m_error; }
    AgendaCalendar* calendar() const { return m_calendar; }
    QLineEdit* searchField() const { return m_search; }
    // An index outside the list yields a null pointer, so test the result.
    QPushButton* chip(int group) const { return m_chips.value(group); }
    QWidget* dayList() const { return m_dayList; }

    OwnedTask<void> loadData();
    OwnedTask<void> refreshData();
    // Taken by value, because a coroutine keeps such a parameter across its suspensions, even if
    // the list the note came from is replaced meanwhile.
    OwnedTask<void> confirmDelete(TechnicianNote note);
    OwnedTask<void> deleteNote(QString id);
    void showFilterDialog(int group);
    void openDetail(const TechnicianNote& note);
    void createNote();

private:
    OwnedTask<void> loadAgendaNotes();
    void filterNotes();
    void redraw();
    QWidget* itemCard(const TechnicianNote& note);

    QString m_technicianId;
    EdgeFunctionService& m_functions;
    PageMaker m_page;
    QList<TechnicianNote> m_notes;
    QList<TechnicianNote> m_shown;
    Filters m_filters;
    // Read once at construction; a screen left open past midnight keeps this day until m_selected
    // is set again.
    QDate m_selected = FirmTime::today();
    bool m_loading = true;
    QString m_error;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_errorLabel = nullptr;
    AgendaCalendar* m_calendar = nullptr;
    QLineEdit* m_search = nullptr;
    QList<QPushButton*> m_chips;
    QWidget* m_dayList = nullptr;
    QVBoxLayout* m_dayRows = nullptr;
};
