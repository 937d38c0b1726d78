/*
 * Shows a manager two tabs, the notes of one chosen technician and a calendar with the agenda
 * notes of the selected day. The load coroutines fetch JSON through NoteKit::call, store the rows
 * in members and end in redraw(), which rebuilds both lists from those members. User actions
 * likewise change a member first and then redraw or start a load, so widgets are never the source
 * of note data. Failures go through fail(), which records which load failed so that retry() can
 * repeat it. The widgets must all exist before the first redraw().
 */
#include "screens/notes/manager_technician_notes_view_screen.h"

#include "components/agenda_calendar.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "screens/notes/note_kit.h"
#include "services/edge_function_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Colour for the priority chip and the category icon of a card.
QColor viewPriorityColor(TechnicianNotePriority p)
{
    switch (p) {
    case TechnicianNotePriority::low: return QColor(0x388E3C);
    case TechnicianNotePriority::medium: return QColor(0xF57C00);
    case TechnicianNotePriority::high: return QColor(0xF44336);
    case TechnicianNotePriority::urgent: return QColor(0xC62828);
    }
    // Reached only by a value outside the four enumerators, which then looks like medium. With no
    // default case, the compiler can warn when a new enumerator is left out above.
    return QColor(0xF57C00);
}

// The cards of a tab, stacked from the top of its scrolling area; `list`
// holds them in `rows`.
QScrollArea* topStackedRows(QWidget* list, QVBoxLayout** rows, QWidget* owner)
{
    *rows = Box::column(list, {0, 0, 0, 0}, 8);
    // The extra holder lets the stretch sit below the list instead of inside it. Rows can then be
    // cleared and refilled without losing the stretch that keeps a few cards at the top.
    auto* holder = new QWidget;
    auto* column = Box::column(holder, {0, 0, 0, 0});
    column->addWidget(list);
    column->addStretch(1);
    return verticalScrollArea(holder, owner);
}

} // namespace

ManagerTechnicianNotesViewScreen::ManagerTechnicianNotesViewScreen(EdgeFunctionService& functions,
                                                                   const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_functions(functions)
{
    // The style sheet set further down selects by this name, so the two must change together.
    setObjectName(QStringLiteral("managerTechnicianNotesViewScreen"));
    const NoteKit::LoadStack load = NoteKit::loadStack(QStringLiteral("notesViewError"), QStringLiteral("notesViewRetry"),
                                                       QStringLiteral("Tekrar Dene"), true);
    m_stack = load.stack;
    m_errorLabel = load.message;
    connect(load.retry, &QPushButton::clicked, this, [this] { retry(); });

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("notesViewTabs"));
    // notes of one technician
    auto* notesTab = new QWidget;
    auto* notesColumn = Box::column(notesTab, {12, 12, 12, 12});
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(new IconView(QStringLiteral("person"), AppColors::textSecondary, 20));
    m_technicianBox = new QComboBox;
    m_technicianBox->setObjectName(QStringLiteral("notesViewTechnician"));
    m_technicianBox->setPlaceholderText(QStringLiteral("Teknisyen Seçin"));
    pickRow->addWidget(m_technicianBox, 1);
    notesColumn->addLayout(pickRow);
    m_notesList = new QWidget;
    m_notesList->setObjectName(QStringLiteral("notesViewList"));
    // Besides building the scroll area, this call sets m_notesRows, which redraw() fills.
    // m_dayRows is set the same way in the other tab.
    notesColumn->addWidget(topStackedRows(m_notesList, &m_notesRows, this), 1);
    m_tabs->addTab(notesTab, AppIcons::icon(QStringLiteral("note"), AppColors::primary, 18), QStringLiteral("Teknisyen Notları"));
    // every technician's agenda
    auto* agendaTab = new QWidget;
    auto* agendaColumn = Box::column(agendaTab, {12, 12, 12, 12});
    m_calendar = new AgendaCalendar;
    m_calendar->setLocale(QLocale());
    // month, two weeks or a week; the screen keeps what the calendar reports
    m_calendar->setFormatButtonVisible(true);
    connect(m_calendar, &AgendaCalendar::formatChanged, this,
            [this](AgendaCalendar::Format format) { m_calendarFormat = format; });
    agendaColumn->addWidget(m_calendar);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("notesViewSearch"));
    m_search->setPlaceholderText(QStringLiteral("Ajanda notlarında ara..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18), QLineEdit::LeadingPosition);
    agendaColumn->addWidget(m_search);
    m_dayList = new QWidget;
    m_dayList->setObjectName(QStringLiteral("notesViewDayList"));
    agendaColumn->addWidget(topStackedRows(m_dayList, &m_dayRows, this), 1);
    m_tabs->addTab(agendaTab, AppIcons::icon(QStringLiteral("calendar_month"), AppColors::primary, 18),
                   QStringLiteral("Ajanda Görünümü"));
    // Both tabs form a single page of the stack, so when showLoadPage turns to another page it
    // replaces them together.
    m_stack->addWidget(m_tabs);

    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    // Decided once at construction; the bar is not added or removed afterwards.
    if (!isDesktop())
        layout->addWidget(new CustomAppBar({.title = QStringLiteral("Teknisyen Notları")}));
    layout->addWidget(m_stack, 1);
    setStyleSheet(QStringLiteral("#managerTechnicianNotesViewScreen { background: %1; }").arg(AppColors::background.name()));

    // activated fires only on a user's pick, not on setCurrentIndex, so refilling the box in
    // loadTechnicians() does not start a notes load. It also fires when the same entry is picked
    // again, which reloads that technician's notes.
    connect(m_technicianBox, &QComboBox::activated, this, [this](int i) { chooseTechnician(i); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) { selectDay(day); });
    // Catches selection changes that come without a click, such as keyboard moves. The comparison
    // stops the echo when selectDay() itself moves the calendar, because m_selected already holds
    // the new day by then.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (m_calendar->selectedDate() != m_selected)
            selectDay(m_calendar->selectedDate());
    });
    // Gives both lists their first content before any reply; it reads the calendar, the search box
    // and both row layouts, so it cannot move above their creation.
    redraw();
    // The two loads do not wait for each other. Their completion callbacks are empty because each
    // load stores its result and redraws by itself.
    QCoro::connect(loadTechnicians(), this, [] {});
    QCoro::connect(loadAgendaNotes(), this, [] {});
}

// Looks the id up in the loaded list and falls back to a fixed text. Cards built before the
// technicians arrive carry that text until the redraw at the end of loadTechnicians() builds them
// anew.
QString ManagerTechnicianNotesViewScreen::technicianName(const QString& id) const
{
    for (const User& t : m_technicians)
        if (t.id == id)
            return t.name;
    return QStringLiteral("Bilinmeyen Teknisyen");
}

// Only records the failure; the calling load redraws afterwards. m_error keeps just the latest
// message, while m_failed collects the kinds of load that failed.
void ManagerTechnicianNotesViewScreen::fail(Load load, const QString& prefix, const std::exception& e)
{
    m_failed.insert(load);
    m_error = prefix + Logger::errorText(e);
}

OwnedTask<void> ManagerTechnicianNotesViewScreen::loadTechnicians()
{
    // Turns null if the screen is destroyed while the call is awaited. Both the success and the
    // failure path test it before they touch a member again.
    QPointer<ManagerTechnicianNotesViewScreen> self(this);
    m_loadingTechnicians = true;
    m_error.clear();
    m_failed.remove(Load::technicians);
    redraw();
    try {
        const QJsonObject none;
        const QJsonObject reply = co_await NoteKit::call(m_functions, QStringLiteral("getAllTechniciansForManager"), none,
                                                         QStringLiteral("Teknisyenler yüklenemedi"));
        const QJsonValue rows = reply.value(QLatin1String("technicians"));
        // A reply without the array is treated as a failure, so the user sees an error instead of
        // an empty box. An empty array passes and gives an empty list.
        if (!rows.isArray())
            throw AppException(QStringLiteral("Yanıtta teknisyen listesi yok"));
        // Filled aside, so anything thrown while the rows are read leaves the previous
        // m_technicians and the box as they were.
        QList<User> technicians;
        for (const QJsonValue& row : rows.toArray())
            technicians.append(User::fromJson(row.toObject()));
        if (!self)
            co_return;
        m_technicians = technicians;
        // Keeps the box from emitting signals while it is cleared, refilled and given its index;
        // the block lasts until the end of the try body.
        const QSignalBlocker block(m_technicianBox);
        m_technicianBox->clear();
        // Items go in list order, so a box index is also an index into m_technicians.
        // chooseTechnician() relies on this, and sorting or filtering the box alone would pick the
        // wrong person.
        for (const User& t : m_technicians)
            m_technicianBox->addItem(t.name, t.id);
        // Index -1 shows the placeholder, so nobody looks chosen before the manager picks.
        m_technicianBox->setCurrentIndex(-1);
        // Restores the earlier choice after a reload by id, since its position may have changed.
        // If the id is gone, findData gives -1 and the placeholder shows, while m_chosen keeps the
        // earlier technician.
        if (m_chosen)
            m_technicianBox->setCurrentIndex(m_technicianBox->findData(m_chosen->id));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading technicians"), e);
        if (!self)
            co_return;
        fail(Load::technicians, QStringLiteral("Teknisyenler yüklenirken hata oluştu: "), e);
    }
    m_loadingTechnicians = false;
    redraw();
}

// Asks for open notes within the window computed from the firm's current time. Passing false at
// the end skips the redraw at the start, so the lists on screen stay untouched until the reply.
OwnedTask<void> ManagerTechnicianNotesViewScreen::loadAgendaNotes()
{
    const NoteKit::Window window = NoteKit::agendaWindow(FirmTime::now());
    const QJsonObject data{{QStringLiteral("startDate"), window.startDate},
                           {QStringLiteral("endDate"), window.endDate},
                           {QStringLiteral("includeCompleted"), false}};
    co_await loadNoteList(Load::agenda, QStringLiteral("getManagerAgendaNotes"), data, false);
}

OwnedTask<void> ManagerTechnicianNotesViewScreen::loadTechnicianNotes()
{
    // Without a choice there is no id to send, so the task ends with no request and no change of
    // state.
    if (!m_chosen)
        co_return;
    // Completed notes are asked for here, unlike in the agenda, and noteCard() marks them. The
    // request asks for at most 100 notes.
    const QJsonObject data{{QStringLiteral("technicianId"), m_chosen->id},
                           {QStringLiteral("includeCompleted"), true},
                           {QStringLiteral("limit"), 100}};
    co_await loadNoteList(Load::technicianNotes, QStringLiteral("getManagerTechnicianNotes"), data, true);
}

// Shared body of both note loads; `load` selects the texts, the list to fill and the entry in
// m_failed. `action` and `data` are taken by value so that they live in the coroutine's own frame
// across the wait.
OwnedTask<void> ManagerTechnicianNotesViewScreen::loadNoteList(Load load, QString action, QJsonObject data,
                                                               bool showLoading)
{
    struct Texts {
        QString callFailure;
        QString log;
        QString prefix;
    };
    const bool agenda = load == Load::agenda;
    const Texts texts = agenda ? Texts{QStringLiteral("Ajanda notları yüklenemedi"), QStringLiteral("Error loading agenda notes"),
                                       QStringLiteral("Ajanda notları yüklenirken hata oluştu: ")}
                               : Texts{QStringLiteral("Notlar yüklenemedi"), QStringLiteral("Error loading technician notes"),
                                       QStringLiteral("Notlar yüklenirken hata oluştu: ")};
    // A counter rather than a flag, because the two note loads can overlap. With the agenda and a
    // technician's notes both under way it is 2, and the first to finish brings it to 1, not to
    // idle.
    ++m_loadingCount;
    m_error.clear();
    // Removes only this load's own mark, so a failure of the other kind stays known to retry().
    m_failed.remove(load);
    if (showLoading)
        redraw();
    try {
        // The target list is assigned only once the reply has been received and converted, so a
        // failure keeps the notes loaded earlier.
        const QJsonObject reply = co_await NoteKit::call(m_functions, action, data, texts.callFailure);
        (agenda ? m_agenda : m_notes) = NoteKit::notesOf(reply);
    } catch (const std::exception& e) {
        Logger::error(texts.log, e);
        fail(load, texts.prefix, e);
    }
    // Placed after the catch so that success and a caught failure both lower the count; skipping
    // it on one path would leave the count above zero for good.
    --m_loadingCount;
    redraw();
}

// Reloads the technicians each time and the note lists only if they had failed. With only
// Load::agenda in the set, technicians and agenda are fetched and the chosen technician's notes
// are left alone.
void ManagerTechnicianNotesViewScreen::retry()
{
    // Copied first because each load removes its own mark from m_failed as it starts; the
    // decisions below must rest on the state at the click.
    const QSet<Load> failed = m_failed;
    m_error.clear();
    QCoro::connect(loadTechnicians(), this, [] {});
    if (failed.contains(Load::agenda))
        QCoro::connect(loadAgendaNotes(), this, [] {});
    if (failed.contains(Load::technicianNotes))
        QCoro::connect(loadTechnicianNotes(), this, [] {});
}

void ManagerTechnicianNotesViewScreen::chooseTechnician(int index)
{
    // Covers -1, which a box without a selection reports, and an index beyond the current list.
    if (index < 0 || index >= m_technicians.size())
        return;
    m_chosen = m_technicians[index];
    // Brings the box in line when the choice did not come from it. This does not emit activated,
    // so no second load follows.
    if (m_technicianBox->currentIndex() != index)
        m_technicianBox->setCurrentIndex(index);
    QCoro::connect(loadTechnicianNotes(), this, [] {});
}

// Stores the day before moving the calendar. setSelectedDate emits selectionChanged at once, and
// the handler in the constructor would call back into this method if m_selected still held the old
// day.
void ManagerTechnicianNotesViewScreen::selectDay(const QDate& day)
{
    m_selected = day;
    if (m_calendar->selectedDate() != day)
        m_calendar->setSelectedDate(day);
    redraw();
}

// Filters the notes already in memory, so typing in the search box or changing the day sends no
// request.
QList<TechnicianNote> ManagerTechnicianNotesViewScreen::dayNotes() const
{
    QList<TechnicianNote> day;
    // The date test comes first, so undated notes drop out before isOnDay is asked about them.
    for (const TechnicianNote& n : m_agenda)
        if (n.scheduledDate && NoteKit::matchesSearch(n, m_search->text()) && NoteKit::isOnDay(n, m_selected))
            day.append(n);
    return day;
}

// Rebuilds the list from nothing on each call, so a card cannot keep state of its own between
// redraws.
void ManagerTechnicianNotesViewScreen::fillList(QVBoxLayout* rows, const QList<TechnicianNote>& notes,
                                                const QString& emptyText)
{
    // takeAt hands over the layout item but not its widget, so both are deleted here. It returns
    // null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (notes.isEmpty())
        rows->addWidget(NoteKit::messageView(QStringLiteral("note"), AppColors::textSecondary, emptyText, AppColors::textSecondary));
    for (const TechnicianNote& n : notes)
        rows->addWidget(noteCard(n));
}

// Brings both tabs up to date from the members, whichever of them changed. The notes tab has three
// states in order of precedence: nobody chosen, loading, then the notes or an empty text.
void ManagerTechnicianNotesViewScreen::redraw()
{
    if (!m_chosen)
        fillList(m_notesRows, {}, QStringLiteral("Lütfen bir teknisyen seçin"));
    else if (isLoading()) {
        // Clears the rows here because the indicator has to be added centred, which fillList()
        // does not offer.
        while (QLayoutItem* item = m_notesRows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_notesRows->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    } else
        fillList(m_notesRows, m_notes, QStringLiteral("Seçilen teknisyen için not bulunmuyor"));
    // Counted from the whole agenda, not from dayNotes(), so the calendar's counts do not shrink
    // while the manager types a search.
    m_calendar->setDayCounts(NoteKit::dayCounts(m_agenda));
    fillList(m_dayRows, dayNotes(), QStringLiteral("Seçili gün için ajanda notu bulunmuyor"));
    // Passes the technicians' loading flag alone; a running notes load is shown inside its tab
    // through isLoading() instead.
    NoteKit::showLoadPage(m_stack, m_errorLabel, m_loadingTechnicians, m_error);
}

// Builds one card without a parent; the addWidget call in fillList() gives it an owner.
QWidget* ManagerTechnicianNotesViewScreen::noteCard(const TechnicianNote& note)
{
    const QColor tone = viewPriorityColor(note.priority);
    QColor tint = tone;
    // Same hue as the icon at 12 percent opacity, used as the background of the icon box.
    tint.setAlphaF(0.12);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("notesViewCard"));
    card->setProperty("noteId", note.id);
    // Selecting by object name limits the frame to the card. The labels inside set border: none in
    // their own style sheets.
    card->setStyleSheet(QStringLiteral("#notesViewCard { background: white; border-radius: 12px; border: 1px solid %1; }")
                            .arg(AppColors::border.name()));
    auto* column = Box::column(card, {12, 10, 12, 10});
    auto* top = new QHBoxLayout;
    top->addWidget(new IconBox(NoteKit::categoryIcon(note.category), tone, tint, 36, 20, 8), 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    auto* title = new QLabel(technicianName(note.technicianId) + QStringLiteral(" - ") + note.title);
    title->setObjectName(QStringLiteral("notesViewCardTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: 600; border: none; color: %1;")
                             .arg(note.isCompleted ? AppColors::textSecondary.name() : AppColors::textPrimary.name()));
    heading->addWidget(title);
    auto* badges = new QHBoxLayout;
    badges->addWidget(NoteKit::chip(TechnicianNotePriorityExtension::label(note.priority), AppColors::white, tone));
    badges->addWidget(NoteKit::chip(NoteKit::agendaCategoryLabel(note.category), AppColors::textSecondary, QColor(0xEEEEEE)));
    badges->addStretch(1);
    heading->addLayout(badges);
    top->addLayout(heading, 1);
    top->addWidget(note.isCompleted ? new IconBox(QStringLiteral("check_circle"), AppColors::success, QColor(0xE8F5E9), 30, 20, 6)
                                    : new IconBox(QStringLiteral("radio_button_unchecked"), QColor(0x9E9E9E), QColor(0xEEEEEE), 30, 20, 6),
                   0, Qt::AlignTop);
    column->addLayout(top);
    // Absent and empty content both skip the label, so the card has no blank gap.
    if (note.content && !note.content->isEmpty()) {
        auto* content = new QLabel(*note.content);
        content->setObjectName(QStringLiteral("notesViewCardContent"));
        content->setWordWrap(true);
        content->setStyleSheet(QStringLiteral("border: none; color: %1;").arg(note.isCompleted ? "#9E9E9E" : "#616161"));
        column->addWidget(content);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new IconView(QStringLiteral("schedule"), AppColors::textSecondary, 14));
    auto* created = new QLabel(note.createdAt.toString(QStringLiteral("dd/MM/yyyy")));
    created->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px;").arg(AppColors::textSecondary.name()));
    bottom->addWidget(created);
    if (note.dueDate) {
        // Measured against the firm's clock, like the agenda window. A late note gets a red flag
        // and a bold red date at weight 700, any other the secondary colour at 400.
        const bool late = NoteKit::isOverdue(note, FirmTime::now());
        const QColor dueTone = late ? QColor(0xD32F2F) : AppColors::textSecondary;
        bottom->addSpacing(10);
        bottom->addWidget(new IconView(QStringLiteral("flag"), dueTone, 14));
        auto* due = new QLabel(note.dueDate->toString(QStringLiteral("dd/MM/yyyy")));
        due->setObjectName(QStringLiteral("notesViewCardDue"));
        due->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px; font-weight: %2;")
                               .arg(dueTone.name(), late ? "700" : "400"));
        bottom->addWidget(due);
    }
    // Takes up the free width, so a completion label added after it sits at the right edge.
    bottom->addStretch(1);
    // Needs both the flag and the time: a note completed without a recorded time still gets the
    // check mark above but no completion date.
    if (note.isCompleted && note.completedAt) {
        auto* done = new QLabel(QStringLiteral("Tamamlandı: ") + note.completedAt->toString(QStringLiteral("dd/MM/yyyy")));
        done->setObjectName(QStringLiteral("notesViewCardDone"));
        done->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px;").arg(AppColors::success.name()));
        bottom->addWidget(done);
    }
    column->addLayout(bottom);
    return card;
}
