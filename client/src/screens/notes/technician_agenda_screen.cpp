/*
 * Loads a technician's notes for a window of dates and shows those of one chosen day under a
 * calendar, a search field and three filter chips. Data moves one way: loadAgendaNotes() fills
 * m_notes, filterNotes() derives m_shown from it, dayNotes() narrows that to m_selected, and
 * redraw() rebuilds the widgets from this state. Code that changes m_notes, the filters or the day
 * ends in filterNotes(), and code that changes only m_loading or m_error ends in redraw(). The
 * server calls are coroutines, which hold a QPointer to the screen and test it after a wait before
 * touching members.
 */
#include "screens/notes/technician_agenda_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/floating_button.h"

#include "components/agenda_calendar.h"
#include "components/app_dialog.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/question_dialog.h"
#include "layouts/page_navigator.h"
#include "screens/notes/note_kit.h"
#include "services/edge_function_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These lists set the order of the checkboxes in the filter dialog, and the dialog maps box i back
// to element i when it applies the choice.
const QList<TechnicianNoteCategory> kAgendaCategories{
    TechnicianNoteCategory::general,  TechnicianNoteCategory::maintenance, TechnicianNoteCategory::issue,
    TechnicianNoteCategory::reminder, TechnicianNoteCategory::building,    TechnicianNoteCategory::elevator,
    TechnicianNoteCategory::customer};
const QList<TechnicianNotePriority> kAgendaPriorities{TechnicianNotePriority::low, TechnicianNotePriority::medium,
                                                      TechnicianNotePriority::high, TechnicianNotePriority::urgent};
const QList<AgendaStatus> kAgendaStatuses{AgendaStatus::scheduled, AgendaStatus::inProgress, AgendaStatus::completed,
                                          AgendaStatus::cancelled};
// The position in this list is the group number used throughout: 0 for categories, 1 for priority,
// 2 for status. The chips, the counts in redraw() and the branches of showFilterDialog() all
// depend on that order.
const QStringList kAgendaGroups{QStringLiteral("Kategoriler"), QStringLiteral("Öncelik"), QStringLiteral("Durum")};

QColor agendaStatusColor(AgendaStatus s)
{
    switch (s) {
    case AgendaStatus::scheduled: return QColor(0x1976D2);
    case AgendaStatus::inProgress: return QColor(0xF57C00);
    case AgendaStatus::completed: return QColor(0x388E3C);
    case AgendaStatus::cancelled: return QColor(0xD32F2F);
    }
    // Reached only for a value outside the four enumerators, which then gets the colour of a
    // scheduled note. With no default label, a compiler that checks switches can report an
    // enumerator added later.
    return QColor(0x1976D2);
}

} // namespace

QString TechnicianAgendaScreen::filterLabel(TechnicianNoteCategory c) { return NoteKit::agendaCategoryLabel(c); }
QString TechnicianAgendaScreen::filterLabel(TechnicianNotePriority p) { return TechnicianNotePriorityExtension::label(p); }
QString TechnicianAgendaScreen::filterLabel(AgendaStatus s) { return AgendaStatusExtension::label(s); }

// Text of up to 75 UTF-16 units comes back unchanged. At 76 units the first 75 are kept and three
// dots added, so the result is 78 units long.
QString TechnicianAgendaScreen::contentPreview(const QString& content)
{
    return content.size() > 75 ? content.left(75) + QStringLiteral("...") : content;
}

// Keeps the first five characters, so a time written as 09:30:00 shows as 09:30. A note without a
// start time is labelled as lasting all day.
QString TechnicianAgendaScreen::startText(const TechnicianNote& note)
{
    return note.startTime ? note.startTime->left(5) : QStringLiteral("Tüm gün");
}

TechnicianAgendaScreen::TechnicianAgendaScreen(QString technicianId, EdgeFunctionService& functions, PageMaker page,
                                               const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_technicianId(std::move(technicianId)), m_functions(functions), m_page(std::move(page))
{
    setObjectName(QStringLiteral("technicianAgendaScreen"));
    auto* bar = new CustomAppBar({.title = QStringLiteral("Ajanda"), .onRefresh = [this] {
                                      QCoro::connect(refreshData(), this, [] {});
                                  }});
    const NoteKit::LoadStack load =
        NoteKit::loadStack(QStringLiteral("agendaError"), QStringLiteral("agendaRetry"), QStringLiteral("Tekrar Dene"), true);
    m_stack = load.stack;
    m_errorLabel = load.message;
    startsRequest(load.retry, [this] { return loadData(); });

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("agendaContent"));
    content->setStyleSheet(QStringLiteral("#agendaContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(content, {12, 12, 12, 80}, 10);
    m_calendar = new AgendaCalendar;
    column->addWidget(m_calendar);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("agendaSearch"));
    m_search->setPlaceholderText(QStringLiteral("Notlarda ara..."));
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18), QLineEdit::LeadingPosition);
    column->addWidget(m_search);
    auto* chips = new QHBoxLayout;
    for (int g = 0; g < kAgendaGroups.size(); ++g) {
        auto* chip = new QPushButton(kAgendaGroups[g]);
        chip->setObjectName(QStringLiteral("agendaChip%1").arg(g));
        connect(chip, &QPushButton::clicked, this, [this, g] { showFilterDialog(g); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    m_dayList = new QWidget;
    m_dayList->setObjectName(QStringLiteral("agendaDayList"));
    m_dayRows = Box::column(m_dayList, {0, 0, 0, 0}, 8);
    column->addWidget(m_dayList);
    column->addStretch(1);
    QScrollArea* contentView = verticalScrollArea(content, this);
    m_stack->addWidget(contentView);
    // Only the content view pulls, and quietly: the loading and error views stay as they are.
    new PullToRefresh(contentView, {.run = [this] { return refreshData(); }});

    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    layout->addWidget(bar);
    layout->addWidget(m_stack, 1);

    QToolButton* add = floatingAddButton(this, QStringLiteral("agendaAddButton"), QString(), 16);
    connect(add, &QToolButton::clicked, this, [this] { createNote(); });

    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) { selectDay(day); });
    // Keyboard moves and other selection changes arrive here without a click. The comparison stops
    // a second pass when selectDay() itself moved the calendar, because m_selected already holds
    // that day by then.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (m_calendar->selectedDate() != m_selected)
            selectDay(m_calendar->selectedDate());
    });
    // Searching works on the notes already held in m_notes, so typing sends no request.
    connect(m_search, &QLineEdit::textChanged, this, [this] { filterNotes(); });
    // redraw() uses the chips, the calendar, the day rows and the stack, so it can run only once
    // all of them exist. loadData() then switches to the loading state and redraws by itself.
    redraw();
    QCoro::connect(loadData(), this, [] {});
}

// m_selected is set before the calendar is moved. setSelectedDate() emits selectionChanged at
// once, and the handler in the constructor would call back into this method if it still saw the
// old day.
void TechnicianAgendaScreen::selectDay(const QDate& day)
{
    m_selected = day;
    if (m_calendar->selectedDate() != day)
        m_calendar->setSelectedDate(day);
    filterNotes();
}

void TechnicianAgendaScreen::setFilters(const Filters& filters)
{
    m_filters = filters;
    filterNotes();
}

// Works on m_shown, so the notes returned have already passed the search and the chips.
QList<TechnicianNote> TechnicianAgendaScreen::dayNotes() const
{
    QList<TechnicianNote> day;
    for (const TechnicianNote& n : m_shown)
        if (NoteKit::isOnDay(n, m_selected))
            day.append(n);
    return day;
}

// Within one group the chosen values are alternatives, while the groups must all agree, and an
// empty group does not restrict. With categories issue and elevator and priority urgent, an urgent
// elevator note passes but a high-priority issue note does not. Notes without a scheduled date are
// dropped, since they belong to no day. The selected day is not tested here but in dayNotes().
void TechnicianAgendaScreen::filterNotes()
{
    m_shown.clear();
    const QString query = m_search->text();
    for (const TechnicianNote& n : m_notes) {
        if (!NoteKit::matchesSearch(n, query) || !n.scheduledDate)
            continue;
        if ((!m_filters.categories.isEmpty() && !m_filters.categories.contains(n.category)) ||
            (!m_filters.priorities.isEmpty() && !m_filters.priorities.contains(n.priority)) ||
            (!m_filters.statuses.isEmpty() && !m_filters.statuses.contains(n.agendaStatus)))
            continue;
        m_shown.append(n);
    }
    redraw();
}

// Rebuilds everything that depends on state, without changing that state, so it may be called
// again at any time on the GUI thread once the constructor has built the widgets.
void TechnicianAgendaScreen::redraw()
{
    // Listed in the order of kAgendaGroups, because g indexes both. Two chosen categories turn the
    // first chip into "Kategoriler (2)", and with none chosen it shows the bare name.
    const int counts[] = {int(m_filters.categories.size()), int(m_filters.priorities.size()), int(m_filters.statuses.size())};
    for (int g = 0; g < m_chips.size(); ++g) {
        const bool on = counts[g] > 0;
        m_chips[g]->setText(on ? QStringLiteral("%1 (%2)").arg(kAgendaGroups[g]).arg(counts[g]) : kAgendaGroups[g]);
        m_chips[g]->setStyleSheet(
            QStringLiteral("QPushButton { border-radius: 14px; padding: 4px 12px; border: 1px solid %1; background: %2; "
                           "color: %3; }")
                .arg(on ? AppColors::primary.name() : AppColors::border.name(), on ? AppColors::primary.name() : "white",
                     on ? "white" : AppColors::textSecondary.name()));
    }
    // Counted from m_notes and not m_shown, so the search and the chips change the list below but
    // not the numbers given to the calendar.
    m_calendar->setDayCounts(NoteKit::dayCounts(m_notes));
    // takeAt() hands over the layout item but does not delete the widget it refers to, so both are
    // deleted. Without this the old cards would stay in the parent widget beside the new ones.
    while (QLayoutItem* item = m_dayRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<TechnicianNote> day = dayNotes();
    if (day.isEmpty())
        m_dayRows->addWidget(NoteKit::messageView(QStringLiteral("event_busy"), AppColors::textSecondary,
                                                  QStringLiteral("Seçili gün için görev bulunmuyor"), AppColors::textSecondary));
    for (const TechnicianNote& n : day)
        m_dayRows->addWidget(itemCard(n));
    NoteKit::showLoadPage(m_stack, m_errorLabel, m_loading, m_error);
}

// The icon carries two facts: its glyph comes from the note's category and its background from the
// agenda status.
QWidget* TechnicianAgendaScreen::itemCard(const TechnicianNote& note)
{
    auto* card = new ClickableFrame;
    card->setObjectName(QStringLiteral("agendaItem"));
    card->setProperty("noteId", note.id);
    // The selector names the object, so the border and background apply to the card and not to the
    // labels inside it.
    card->setStyleSheet(QStringLiteral("#agendaItem { background: white; border-radius: 12px; border: 1px solid %1; }")
                            .arg(AppColors::border.name()));
    auto* row = Box::row(card, {12, 10, 6, 10});
    auto* icon = new IconBox(NoteKit::categoryIcon(note.category), AppColors::white, agendaStatusColor(note.agendaStatus),
                             40, 22, 20);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new QLabel(note.title);
    title->setObjectName(QStringLiteral("agendaItemTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: 600; border: none;"));
    texts->addWidget(title);
    if (note.content && !note.content->isEmpty()) {
        auto* content = new QLabel(contentPreview(*note.content));
        content->setObjectName(QStringLiteral("agendaItemContent"));
        content->setWordWrap(true);
        content->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(AppColors::textSecondary.name()));
        texts->addWidget(content);
    }
    auto* info = new QHBoxLayout;
    info->addWidget(new IconView(QStringLiteral("schedule"), AppColors::textSecondary, 14));
    auto* time = new QLabel(startText(note));
    time->setObjectName(QStringLiteral("agendaItemTime"));
    time->setStyleSheet(QStringLiteral("color: %1; border: none; font-size: 12px;").arg(AppColors::textSecondary.name()));
    info->addWidget(time);
    info->addSpacing(10);
    info->addWidget(new IconView(QStringLiteral("place"), AppColors::textSecondary, 14));
    // Only the presence of a building id is shown; no building is looked up for its name.
    auto* place = new QLabel(note.buildingId ? QStringLiteral("Bina") : QStringLiteral("Konum belirtilmemiş"));
    place->setObjectName(QStringLiteral("agendaItemPlace"));
    place->setStyleSheet(QStringLiteral("color: %1; border: none; font-size: 12px;").arg(AppColors::textSecondary.name()));
    info->addWidget(place);
    info->addStretch(1);
    texts->addLayout(info);
    row->addLayout(texts, 1);
    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("agendaItemMenu"));
    more->setIcon(AppIcons::icon(QStringLiteral("more_vert"), AppColors::textSecondary, 20));
    more->setAutoRaise(true);
    // setMenu() does not take ownership, so the button is made the menu's parent and the menu goes
    // when redraw() deletes the card.
    auto* menu = new QMenu(more);
    // The handlers capture the note by value. The reference passed in points into a list local to
    // redraw(), which is gone by the time someone clicks.
    menu->addAction(AppIcons::icon(QStringLiteral("visibility"), AppColors::textPrimary, 18), QStringLiteral("Detay"), this,
                    [this, note] { openDetail(note); });
    menu->addAction(AppIcons::icon(QStringLiteral("delete"), AppColors::error, 18), QStringLiteral("Sil"), this,
                    [this, note] { QCoro::connect(confirmDelete(note), this, [] {}); });
    more->setMenu(menu);
    more->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(more, 0, Qt::AlignTop);
    connect(card, &ClickableFrame::clicked, this, [this, note] { openDetail(note); });
    return card;
}

// Shared by the first load and the quiet refresh. It replaces m_notes only after the reply has
// arrived and been parsed, so a failure leaves the earlier notes in place. It sets neither
// m_loading nor m_error, which are the caller's business.
OwnedTask<void> TechnicianAgendaScreen::loadAgendaNotes()
{
    QPointer<TechnicianAgendaScreen> self(this);
    // Worked out from the current time at each load and not stored, so a screen left open asks
    // with a fresh window when it is refreshed.
    const NoteKit::Window window = NoteKit::agendaWindow(FirmTime::now());
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), m_technicianId},
                               {QStringLiteral("startDate"), window.startDate},
                               {QStringLiteral("endDate"), window.endDate}};
        const QJsonObject reply =
            co_await NoteKit::call(m_functions, QStringLiteral("getAgendaNotes"), data, QStringLiteral("Notlar yüklenemedi"));
        QList<TechnicianNote> notes = NoteKit::notesOf(reply);
        // The screen may have been destroyed during the wait. After this point members can be
        // used, because nothing else suspends before the end.
        if (!self)
            co_return;
        m_notes = std::move(notes);
        filterNotes();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading agenda notes"), e);
        // Passed on so that each caller can choose how to show it: loadData() fills the error
        // view, refreshData() reports it with showError().
        throw;
    }
}

// The load that takes over the view: it clears the old error and draws the loading state before it
// waits. The filterNotes() call inside loadAgendaNotes() redraws while m_loading is still true, so
// the redraw() at the end is what brings up the content or the error.
OwnedTask<void> TechnicianAgendaScreen::loadData()
{
    QPointer<TechnicianAgendaScreen> self(this);
    m_loading = true;
    m_error.clear();
    redraw();
    try {
        co_await loadAgendaNotes();
        if (!self)
            co_return;
        m_loading = false;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading data"), e);
        if (!self)
            co_return;
        m_loading = false;
        m_error = QStringLiteral("Veri yüklenirken hata oluştu: ") + Logger::errorText(e);
    }
    redraw();
}

// Leaves m_loading alone, so the list stays visible while the request runs. On success
// loadAgendaNotes() has already redrawn the screen, so nothing follows here.
OwnedTask<void> TechnicianAgendaScreen::refreshData()
{
    QPointer<TechnicianAgendaScreen> self(this);
    try {
        co_await loadAgendaNotes();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error refreshing data"), e);
        if (self)
            showError(QStringLiteral("Yenileme hatası: ") + Logger::errorText(e));
    }
}

// Takes the note by value, so the coroutine frame holds its own copy while the question is open,
// even if a redraw deletes the card that started it.
OwnedTask<void> TechnicianAgendaScreen::confirmDelete(TechnicianNote note)
{
    QPointer<TechnicianAgendaScreen> self(this);
    const Question question{.title = QStringLiteral("Silme Onayı"),
                            .text = note.title + QStringLiteral(" adlı not silinecek. Emin misiniz?"),
                            .yes = QStringLiteral("Sil"),
                            .yesStyle = AppDialog::ActionStyle::danger};
    const bool yes = co_await askQuestion(this, question);
    // The screen is tested as well as the answer, because it may have closed while the question
    // was waiting.
    if (self && yes)
        co_await deleteNote(note.id);
}

// Puts the screen into its loading state until the server answers, and both outcomes must clear
// m_loading again. The success path does so before filterNotes() and returns early; a failure
// falls through to the lines after the catch block.
OwnedTask<void> TechnicianAgendaScreen::deleteNote(QString id)
{
    QPointer<TechnicianAgendaScreen> self(this);
    m_loading = true;
    redraw();
    try {
        const QJsonObject data{{QStringLiteral("id"), id}};
        co_await NoteKit::call(m_functions, QStringLiteral("deleteNote"), data, QStringLiteral("Not silinemedi"));
        if (!self)
            co_return;
        // The note is taken out of the local list only once the server call has succeeded, which
        // avoids a second load. m_loading is cleared before filterNotes() because that call ends
        // in a redraw that reads it.
        m_notes.removeIf([&](const TechnicianNote& n) { return n.id == id; });
        m_loading = false;
        filterNotes();
        showSuccess(QStringLiteral("Not başarıyla silindi"));
        co_return;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Not silme hatası: ") + Logger::errorText(e));
        if (self)
            showError(QStringLiteral("Not silinirken hata: ") + Logger::errorText(e));
    }
    if (!self)
        co_return;
    m_loading = false;
    redraw();
}

// The group is the chip's index. A number past the titles falls back to the last title, which
// agrees with the final else branches that treat it as status. Nothing changes until the apply
// button is pressed.
void TechnicianAgendaScreen::showFilterDialog(int group)
{
    static const QStringList titles{QStringLiteral("Kategori Filtreleri"), QStringLiteral("Öncelik Filtreleri"),
                                    QStringLiteral("Durum Filtreleri")};
    auto* dialog = new AppDialog({.title = titles.value(group, titles.last())}, this);
    dialog->setObjectName(QStringLiteral("agendaFilterDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Filled in the same order as the matching kAgenda list. The apply handler relies on that, as
    // it knows a box only by its position.
    QList<QCheckBox*> boxes;
    const auto add = [&](const QString& label, bool on) {
        auto* box = new QCheckBox(label);
        box->setChecked(on);
        column->addWidget(box);
        boxes.append(box);
    };
    if (group == 0)
        for (TechnicianNoteCategory c : kAgendaCategories)
            add(filterLabel(c), m_filters.categories.contains(c));
    else if (group == 1)
        for (TechnicianNotePriority p : kAgendaPriorities)
            add(filterLabel(p), m_filters.priorities.contains(p));
    else
        for (AgendaStatus s : kAgendaStatuses)
            add(filterLabel(s), m_filters.statuses.contains(s));
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // The apply handler runs later, from the dialog, so it reaches the screen through a guarded
    // pointer. It captures the list of boxes by value because the local one ends with this method.
    QPointer<TechnicianAgendaScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [=] {
        if (self) {
            // Starts from a copy of the current filters, so the other two groups keep their
            // choices. Unticking all boxes empties this group, which filterNotes() reads as no
            // restriction.
            Filters f = self->m_filters;
            for (int i = 0; i < boxes.size(); ++i) {
                const bool on = boxes[i]->isChecked();
                // The casts give both arms of the conditional the type void, so that insert and
                // remove can share one expression.
                if (group == 0)
                    on ? (void)f.categories.insert(kAgendaCategories[i]) : (void)f.categories.remove(kAgendaCategories[i]);
                else if (group == 1)
                    on ? (void)f.priorities.insert(kAgendaPriorities[i]) : (void)f.priorities.remove(kAgendaPriorities[i]);
                else
                    on ? (void)f.statuses.insert(kAgendaStatuses[i]) : (void)f.statuses.remove(kAgendaStatuses[i]);
            }
            self->setFilters(f);
        }
        dialog->accept();
    });
    dialog->openAndForget();
}

// Coming back from the detail page runs a full load whatever the result, so changes made there are
// picked up.
void TechnicianAgendaScreen::openDetail(const TechnicianNote& note)
{
    NoteKit::pushNotePage(*this, m_page, QStringLiteral("NoteDetailScreen"), m_technicianId, &note,
                          [this](const QVariant&) { QCoro::connect(loadData(), this, [] {}); });
}

void TechnicianAgendaScreen::createNote()
{
    NoteKit::pushNotePage(*this, m_page, QStringLiteral("CreateNoteScreen"), m_technicianId, nullptr,
                          [this](const QVariant& result) {
                              // Only a result that converts to true causes a refresh. A page left
                              // without a result gives an invalid QVariant, which converts to
                              // false, and the list stays as it was.
                              if (result.toBool())
                                  QCoro::connect(refreshData(), this, [] {});
                          });
}
