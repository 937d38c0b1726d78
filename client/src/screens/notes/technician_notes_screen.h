/*
 * Declares a filter that works on plain lists of notes without any widget, and the screen that
 * holds one such filter beside the full loaded list. The shown notes are not stored by the screen
 * but derived from these two on demand. setFilter() and loadNotes() change the state and then let
 * redraw() bring the widgets in line with it.
 */
#pragma once

#include "components/card_grid.h"
#include "layouts/screen.h"
#include "models/technician_note.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class ITechnicianNoteService;
class QLabel;
class QLineEdit;
class QStackedWidget;
class IconButton;

// The filter dialog uses these numbers as row indexes, so its list has to follow the same order.
enum class NoteStatusFilter { all, completed, incomplete };
// A new order needs a case in apply() and in sortLabel(), and the same position in the list the
// dialog is filled from.
enum class NoteSort { dateDesc, dateAsc, titleAsc, titleDesc, priorityDesc, priorityAsc, dueDateAsc, dueDateDesc };

// What the notes list shows: the search, the filters and the order.
struct NoteListFilter {
    QString search;
    NoteStatusFilter status = NoteStatusFilter::all;
    // Empty means any value passes; the same holds for category and type.
    std::optional<TechnicianNotePriority> priority;
    std::optional<TechnicianNoteCategory> category;
    std::optional<TechnicianNoteType> type;
    NoteSort sort = NoteSort::dateDesc;

    static QString statusLabel(NoteStatusFilter status);
    static QString sortLabel(NoteSort sort);
    // 0 to 5: search, status, priority, category, type (never the sort).
    int activeCount() const;
    bool narrows() const { return activeCount() > 0; }
    QList<TechnicianNote> apply(const QList<TechnicianNote>& notes) const;
};

// "Notlarım": the technician's own notes with search, filters, eight orders
// and a completion mark on every card. A small-screen page.
class TechnicianNotesScreen : public Screen {
    Q_OBJECT
public:
    // page: makes the detail ("NoteDetailScreen") and editor ("CreateNoteScreen") pages.
    using PageMaker = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
    // notes is kept as a reference and has to outlive the screen.
    TechnicianNotesScreen(QString technicianId, ITechnicianNoteService& notes, PageMaker page,
                          const ScreenContext& context, QWidget* parent = nullptr);

    const NoteListFilter& filter() const { return m_filter; }
    void setFilter(const NoteListFilter& filter);
    // Filters and sorts on each call, so keep the result when it is needed more than once.
    QList<TechnicianNote> shownNotes() const { return m_filter.apply(m_notes); }
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    CardGridView* listView() const { return m_listView; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* badge() const { return m_badge; }
    IconButton* resetButton() const { return m_reset; }
    QString emptyText() const;

    OwnedTask<void> loadNotes();
    // By value, since the rows are replaced by the reload while the coroutine is still running.
    OwnedTask<void> toggleCompletion(TechnicianNote note);
    void resetFilters();
    void showFilterDialog();
    void openNote(const TechnicianNote& note);
    void createNote();

private:
    void redraw();
    void paintCard(QPainter* painter, const QRect& card, const TechnicianNote& note) const;
    static QRect markRect(const QRect& card);

    QString m_technicianId;
    ITechnicianNoteService& m_service;
    PageMaker m_page;
    QList<TechnicianNote> m_notes;
    NoteListFilter m_filter;
    // True from the start, so the first redraw() shows the loading page and not the hint that
    // there are no notes.
    bool m_loading = true;
    QString m_error;
    // Number of the newest load; a load holding a smaller one is outdated.
    int m_loadTicket = 0;

    QLineEdit* m_search = nullptr;
    QLabel* m_badge = nullptr;
    IconButton* m_reset = nullptr;
    QStackedWidget* m_area = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_emptyView = nullptr;
    QLabel* m_emptyLine = nullptr;
    RowCardModel<TechnicianNote>* m_model = nullptr;
    CardGridView* m_listView = nullptr;
};
