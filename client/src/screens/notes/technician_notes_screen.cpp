/*
 * Loads a technician's notes through a service, keeps the full list in memory and shows the part
 * the current filter lets through, sorted. Typed search text, a dialog choice and a finished
 * request all end in redraw(), which recomputes the rows and picks one of four pages: loading,
 * error, empty or list. Loads may overlap, so each takes a ticket and only the newest one may
 * change the notes, the error or the loading flag. Toggling a note's completion loads the whole
 * list again instead of patching the local copy.
 */
#include "screens/notes/technician_notes_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/floating_button.h"

#include "components/app_dialog.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/row_cards.h"
#include "layouts/page_navigator.h"
#include "screens/notes/note_kit.h"
#include "services/interfaces/i_technician_note_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives the sort weight explicitly, so the priority order does not depend on how the enum's values
// are numbered.
int notesPriorityRank(TechnicianNotePriority p)
{
    switch (p) {
    case TechnicianNotePriority::urgent: return 4;
    case TechnicianNotePriority::high: return 3;
    case TechnicianNotePriority::medium: return 2;
    case TechnicianNotePriority::low: return 1;
    }
    // Reached by a value outside the enum, such as one cast from a number; it ranks as medium.
    return 2;
}

QColor notesPriorityFill(TechnicianNotePriority p)
{
    switch (p) {
    case TechnicianNotePriority::urgent: return QColor(0xD32F2F);
    case TechnicianNotePriority::high: return AppColors::primary;
    // Medium and low share one grey, so only urgent and high stand out on a card.
    default: return QColor(0x9E9E9E);
    }
}

// Must stay in the enum's own order: showFilterDialog() selects the row with int(sort), so
// dueDateAsc, whose value is 6, has to sit at index 6.
const QList<NoteSort> kNoteSorts{NoteSort::dateDesc,     NoteSort::dateAsc,     NoteSort::titleAsc,
                                 NoteSort::titleDesc,    NoteSort::priorityDesc, NoteSort::priorityAsc,
                                 NoteSort::dueDateAsc,   NoteSort::dueDateDesc};

} // namespace

QString NoteListFilter::statusLabel(NoteStatusFilter status)
{
    switch (status) {
    case NoteStatusFilter::all: return QStringLiteral("Tümü");
    case NoteStatusFilter::completed: return QStringLiteral("Tamamlanan");
    case NoteStatusFilter::incomplete: return QStringLiteral("Bekleyen");
    }
    return {};
}

QString NoteListFilter::sortLabel(NoteSort sort)
{
    switch (sort) {
    case NoteSort::dateDesc: return QStringLiteral("Tarih (Yeni-Eski)");
    case NoteSort::dateAsc: return QStringLiteral("Tarih (Eski-Yeni)");
    case NoteSort::titleAsc: return QStringLiteral("Başlık (A-Z)");
    case NoteSort::titleDesc: return QStringLiteral("Başlık (Z-A)");
    case NoteSort::priorityDesc: return QStringLiteral("Öncelik (Yüksek-Düşük)");
    case NoteSort::priorityAsc: return QStringLiteral("Öncelik (Düşük-Yüksek)");
    case NoteSort::dueDateAsc: return QStringLiteral("Son Tarih (Yakın-Uzak)");
    case NoteSort::dueDateDesc: return QStringLiteral("Son Tarih (Uzak-Yakın)");
    }
    return {};
}

// Each condition adds 0 or 1. A search text together with a chosen category gives 2, and that is
// the number on the badge.
int NoteListFilter::activeCount() const
{
    return int(!search.isEmpty()) + int(status != NoteStatusFilter::all) + int(priority.has_value()) +
           int(category.has_value()) + int(type.has_value());
}

// Filters first and sorts the remainder, working on a new list so that the caller's notes keep
// their order. A note has to pass every test to be shown.
QList<TechnicianNote> NoteListFilter::apply(const QList<TechnicianNote>& notes) const
{
    QList<TechnicianNote> shown;
    for (const TechnicianNote& n : notes) {
        if (!NoteKit::matchesSearch(n, search))
            continue;
        // With the status "all" neither half can be true, so finished and open notes both pass.
        if ((status == NoteStatusFilter::completed && !n.isCompleted) ||
            (status == NoteStatusFilter::incomplete && n.isCompleted))
            continue;
        // An empty optional tests nothing. Those that are set must all match: priority high with
        // some category drops a high note of another category.
        if ((priority && n.priority != *priority) || (category && n.category != *category) || (type && n.noteType != *type))
            continue;
        shown.append(n);
    }
    // Keeps the comparison consistent when dates are missing. If a has a date and b has none,
    // byDue(a, b) is true and byDue(b, a) false in either direction, so b goes last. If both lack
    // one, both calls give false and the two count as equal.
    const auto byDue = [](const TechnicianNote& a, const TechnicianNote& b, bool ascending) {
        if (!a.dueDate || !b.dueDate)
            return a.dueDate.has_value() && !b.dueDate.has_value(); // without a date last, both ways
        return ascending ? *a.dueDate < *b.dueDate : *a.dueDate > *b.dueDate;
    };
    // Stable, so notes with equal keys keep the order they were loaded in. Sorting by priority
    // leaves the urgent notes among themselves as the service delivered them.
    std::stable_sort(shown.begin(), shown.end(), [&](const TechnicianNote& a, const TechnicianNote& b) {
        switch (sort) {
        case NoteSort::dateDesc: return a.createdAt > b.createdAt;
        case NoteSort::dateAsc: return a.createdAt < b.createdAt;
        case NoteSort::titleAsc: return QString::compare(a.title, b.title, Qt::CaseSensitive) < 0;
        case NoteSort::titleDesc: return QString::compare(a.title, b.title, Qt::CaseSensitive) > 0;
        case NoteSort::priorityDesc: return notesPriorityRank(a.priority) > notesPriorityRank(b.priority);
        case NoteSort::priorityAsc: return notesPriorityRank(a.priority) < notesPriorityRank(b.priority);
        case NoteSort::dueDateAsc: return byDue(a, b, true);
        case NoteSort::dueDateDesc: return byDue(a, b, false);
        }
        // For a value outside the enum all notes count as equal, which leaves the loaded order as
        // it is.
        return false;
    });
    return shown;
}

TechnicianNotesScreen::TechnicianNotesScreen(QString technicianId, ITechnicianNoteService& notes, PageMaker page,
                                             const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_technicianId(std::move(technicianId)), m_service(notes), m_page(std::move(page))
{
    setObjectName(QStringLiteral("technicianNotesScreen"));
    auto* bar = new CustomAppBar({.title = QStringLiteral("Notlarım"), .onRefresh = [this] {
                                      // loadNotes() updates the screen itself, so nothing is left
                                      // to do in the callback that connect() asks for.
                                      QCoro::connect(loadNotes(), this, [] {});
                                  }});

    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("notesFilterBand"));
    // The selector names the band alone; a bare background rule would also be inherited by the
    // widgets inside it.
    band->setStyleSheet(QStringLiteral("#notesFilterBand { background: %1; }").arg(AppColors::primary.name()));
    auto* bandRow = Box::row(band, {16, 8, 16, 12});
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("notesSearch"));
    m_search->setPlaceholderText(QStringLiteral("Not Ara..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::white, 18), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgba(255,255,255,40); border: none; "
                                           "border-radius: 8px; padding: 8px; } QLineEdit[text=\"\"] { color: white; }"));
    bandRow->addWidget(m_search, 1);
    // The holder has no layout, so that the badge can overlap the button. The button covers x 2 to
    // 35 and the badge x 24 to 39; the badge is created later and therefore lies on top.
    auto* filterHolder = new QWidget;
    filterHolder->setFixedSize(40, 40);
    auto* filterButton = new IconButton(QStringLiteral("filter_list"), AppColors::white,
                                        QStringLiteral("Filtreleme Seçenekleri"), 24, filterHolder);
    filterButton->setObjectName(QStringLiteral("notesFilterButton"));
    filterButton->setOnPrimary(true);
    filterButton->setGeometry(2, 4, 34, 34);
    m_badge = new QLabel(filterHolder);
    m_badge->setObjectName(QStringLiteral("notesFilterBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setGeometry(24, 0, 16, 16);
    // A radius of 8 on the 16 by 16 label makes it a full circle.
    m_badge->setStyleSheet(QStringLiteral("background: #D32F2F; color: white; border-radius: 8px; font-size: 10px; "
                                          "font-weight: 700;"));
    bandRow->addWidget(filterHolder);
    m_reset = new IconButton(QStringLiteral("clear_all"), AppColors::white, QStringLiteral("Filtreleri Temizle"), 24);
    m_reset->setObjectName(QStringLiteral("notesResetButton"));
    m_reset->setOnPrimary(true);
    bandRow->addWidget(m_reset);

    m_area = new QStackedWidget;
    m_loadingView = NoteKit::loadingView();
    m_area->addWidget(m_loadingView);
    const NoteKit::FailureView failure =
        NoteKit::failureView(QStringLiteral("notesError"), QStringLiteral("notesRetry"), QStringLiteral("Yeniden Dene"), false);
    m_errorView = failure.view;
    m_errorLabel = failure.message;
    startsRequest(failure.retry, [this] { return loadNotes(); });
    m_area->addWidget(m_errorView);
    m_emptyView = new QWidget;
    auto* emptyColumn = new QVBoxLayout(m_emptyView);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new IconView(QStringLiteral("note_alt"), AppColors::textSecondary, 64), 0, Qt::AlignHCenter);
    auto* emptyTitle = new QLabel(QStringLiteral("Not Bulunamadı"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    emptyColumn->addWidget(emptyTitle);
    m_emptyLine = new QLabel;
    m_emptyLine->setObjectName(QStringLiteral("notesEmptyLine"));
    m_emptyLine->setAlignment(Qt::AlignCenter);
    m_emptyLine->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    emptyColumn->addWidget(m_emptyLine);
    emptyColumn->addStretch(1);
    m_area->addWidget(m_emptyView);
    m_model = new RowCardModel<TechnicianNote>([](const TechnicianNote& n) { return n.id; }, this);
    m_listView = new CardGridView({.cardHeight = 128, .columns = 1, .wideColumns = 1}, m_model);
    m_listView->setObjectName(QStringLiteral("notesList"));
    RowCards::paint<TechnicianNote>(m_listView, m_model,
                                    [this](QPainter* p, const QRect& card, const TechnicianNote& note) { paintCard(p, card, note); });
    // Decides whether a click belongs to the completion mark. True takes it for the mark; false is
    // returned for a missing row or a click elsewhere on the card.
    m_listView->setClickTaker([this](int row, const QPoint& at) {
        const TechnicianNote* note = m_model->rowAt(row);
        // Only the size of the card rectangle is used and its corner is put at 0,0, so the point
        // has to be relative to the card, not to the list.
        if (!note || !markRect(QRect(QPoint(0, 0), m_listView->cardRect(row).size())).contains(at))
            return false;
        // The note is copied into the coroutine, which matters because the reload at its end
        // replaces the rows this pointer leads into.
        QCoro::connect(toggleCompletion(*note), this, [] {});
        return true;
    });
    RowCards::open<TechnicianNote>(m_listView, m_model, this, [this](const TechnicianNote& note) { openNote(note); });
    m_area->addWidget(m_listView);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("notesBody"));
    body->setStyleSheet(QStringLiteral("#notesBody { background: %1; }").arg(AppColors::background.name()));
    auto* centred = Box::row(body, {0, 0, 0, 0});
    auto* column = new QWidget;
    // Caps the band and the list at 1200 pixels on a wide window.
    column->setMaximumWidth(1200);
    auto* columnLayout = Box::column(column, {0, 0, 0, 0}, 0);
    columnLayout->addWidget(band);
    columnLayout->addWidget(m_area, 1);
    centred->addWidget(column, 1);

    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    layout->addWidget(bar);
    layout->addWidget(body, 1);

    QToolButton* add = floatingAddButton(this, QStringLiteral("notesAddButton"), QStringLiteral("Yeni Not"), 16);
    connect(add, &QToolButton::clicked, this, [this] { createNote(); });

    // Searching works on the notes already in memory; no request goes out while the user types.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.search = text;
        redraw();
    });
    connect(filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    connect(m_reset, &QToolButton::clicked, this, [this] { resetFilters(); });
    // redraw() uses the badge, the reset button, the model and all four pages, so it can't be
    // called before they are built.
    redraw();
    QCoro::connect(loadNotes(), this, [] {});
}

// Tells "nothing matches" from "no notes yet". A changed sort order does not count as narrowing,
// so it leaves the hint about adding a note in place.
QString TechnicianNotesScreen::emptyText() const
{
    return m_filter.narrows() ? QStringLiteral("Arama kriterlerinize uygun not bulunamadı.")
                              : QStringLiteral("Yeni not eklemek için + butonuna basın");
}

void TechnicianNotesScreen::setFilter(const NoteListFilter& filter)
{
    m_filter = filter;
    // Skips setText() when the field already holds the text, so the user's cursor stays where it
    // is.
    if (m_search->text() != filter.search) {
        // Without the blocker, setText() would fire textChanged and redraw once more before the
        // redraw below.
        const QSignalBlocker block(m_search);
        m_search->setText(filter.search);
    }
    redraw();
}

// The one place that turns state into visible widgets. Code that changes m_filter, m_notes,
// m_error or m_loading has to call it afterwards, or the screen stays as it was.
void TechnicianNotesScreen::redraw()
{
    const int active = m_filter.activeCount();
    m_badge->setText(QString::number(active));
    m_badge->setVisible(active > 0);
    m_reset->setVisible(active > 0);
    // Kept in a local because shownNotes() filters and sorts anew on each call, and the result is
    // needed again for the choice of page.
    const QList<TechnicianNote> shown = shownNotes();
    m_model->setRows(shown);
    m_emptyLine->setText(emptyText());
    // Loading goes before error, and error before the rows. During a reload, and after a failed
    // one, m_notes still holds the earlier notes, but the list stays hidden.
    if (m_loading)
        m_area->setCurrentWidget(m_loadingView);
    else if (!m_error.isEmpty()) {
        m_errorLabel->setText(QStringLiteral("Hata: ") + m_error);
        m_area->setCurrentWidget(m_errorView);
    } else
        m_area->setCurrentWidget(shown.isEmpty() ? m_emptyView : static_cast<QWidget*>(m_listView));
}

// Fetches the whole list anew. A failure ends up in m_error and on the error page, it is not
// thrown on to the caller.
OwnedTask<void> TechnicianNotesScreen::loadNotes()
{
    // The screen can be closed while the request is under way. self is then null, and after the
    // co_await no member may be touched before it has been tested.
    QPointer<TechnicianNotesScreen> self(this);
    // Numbers the loads. If load 1 answers after load 2 has started, 1 no longer equals
    // m_loadTicket and its notes are dropped, so a slow old answer can't replace a newer one.
    const int ticket = ++m_loadTicket;
    m_loading = true;
    // Cleared at the start, so that a success after a failed attempt leads to the list and not
    // back to the old error.
    m_error.clear();
    redraw();
    try {
        QList<TechnicianNote> notes = co_await m_service.getTechnicianNotes(m_technicianId);
        if (!self)
            co_return;
        if (ticket == m_loadTicket)
            m_notes = std::move(notes);
    } catch (const std::exception& e) {
        // Comes before the test of self because logging needs nothing from the screen; the failure
        // is recorded even if the screen is gone.
        Logger::error(QStringLiteral("Error loading notes"), e);
        if (!self)
            co_return;
        if (ticket == m_loadTicket)
            m_error = Logger::errorText(e);
    }
    // An outdated load leaves the flag set, so the loading page stays until the newest load is
    // done. Its redraw() then only shows the same state again.
    if (ticket == m_loadTicket)
        m_loading = false;
    redraw();
}

// Sends the opposite of the state the note had when it was clicked. The card changes its mark only
// once the reload brings the new state.
OwnedTask<void> TechnicianNotesScreen::toggleCompletion(TechnicianNote note)
{
    QPointer<TechnicianNotesScreen> self(this);
    try {
        if (note.isCompleted)
            co_await m_service.markAsIncomplete(note.id);
        else
            co_await m_service.completeNote(note.id);
    } catch (const std::exception& e) {
        // On failure the user gets a message and the list is not reloaded, so the rows stay on
        // screen with the old mark.
        Logger::error(QStringLiteral("Error toggling note completion"), e);
        if (self)
            showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
        co_return;
    }
    // The screen may have been closed during the request, in which case there is nothing to
    // reload.
    if (self)
        co_await loadNotes();
}

void TechnicianNotesScreen::resetFilters()
{
    // A default filter also puts the order back to newest first, and setFilter() empties the
    // search field with it.
    NoteListFilter fresh;
    setFilter(fresh);
}

// The choices live in the combo boxes until "Uygula" is pressed; "İptal" closes the dialog and
// leaves m_filter untouched.
void TechnicianNotesScreen::showFilterDialog()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme ve Sıralama"), .icon = QStringLiteral("filter_list")},
                                 this);
    dialog->setObjectName(QStringLiteral("notesFilterDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Adds a heading and its box to the column. The boxes are created without a parent, and adding
    // them to the layout hands them over to content.
    const auto group = [column](const QString& heading, const QString& label, QComboBox* box) {
        auto* h = new QLabel(heading);
        h->setStyleSheet(QStringLiteral("font-weight: 700;"));
        column->addWidget(h);
        box->setObjectName(heading);
        box->setToolTip(label);
        box->setPlaceholderText(label);
        column->addWidget(box);
    };
    auto* status = new QComboBox;
    for (NoteStatusFilter s : {NoteStatusFilter::all, NoteStatusFilter::completed, NoteStatusFilter::incomplete})
        status->addItem(NoteListFilter::statusLabel(s), int(s));
    // Works because the three rows are added in the order of the enum: all is 0, completed 1,
    // incomplete 2.
    status->setCurrentIndex(int(m_filter.status));
    auto* priority = new QComboBox;
    // -1 stands for "no filter" and takes row 0, which moves each enum value down by one: value 2
    // sits in row 3. This needs addPriorities() to add the values in enum order from 0, and the
    // same goes for addCategories().
    priority->addItem(QStringLiteral("Tümü"), -1);
    NoteKit::addPriorities(priority);
    priority->setCurrentIndex(m_filter.priority ? int(*m_filter.priority) + 1 : 0);
    auto* category = new QComboBox;
    category->addItem(QStringLiteral("Tümü"), -1);
    NoteKit::addCategories(category);
    category->setCurrentIndex(m_filter.category ? int(*m_filter.category) + 1 : 0);
    auto* type = new QComboBox;
    type->addItem(QStringLiteral("Tümü"), -1);
    // Runs up to and including systemGenerated, so a type declared after that one would not be
    // offered here.
    for (int i = 0; i <= int(TechnicianNoteType::systemGenerated); ++i)
        type->addItem(TechnicianNoteTypeExtension::label(TechnicianNoteType(i)), i);
    type->setCurrentIndex(m_filter.type ? int(*m_filter.type) + 1 : 0);
    auto* sort = new QComboBox;
    for (NoteSort s : kNoteSorts)
        sort->addItem(NoteListFilter::sortLabel(s), int(s));
    sort->setCurrentIndex(int(m_filter.sort));
    group(QStringLiteral("Durum"), QStringLiteral("Durum Seçin"), status);
    group(QStringLiteral("Öncelik"), QStringLiteral("Öncelik Seçin"), priority);
    group(QStringLiteral("Kategori"), QStringLiteral("Kategori Seçin"), category);
    group(QStringLiteral("Not Tipi"), QStringLiteral("Not Tipi Seçin"), type);
    group(QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin"), sort);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // The button's callback runs later and copies what it captures, so it gets a guarded pointer
    // and can notice that the screen is gone.
    QPointer<TechnicianNotesScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [=] {
        if (self) {
            // Starts from the current filter because the dialog has no field for the search text,
            // which would otherwise be lost.
            NoteListFilter f = self->m_filter;
            f.status = NoteStatusFilter(status->currentData().toInt());
            const int p = priority->currentData().toInt(), c = category->currentData().toInt(),
                      t = type->currentData().toInt();
            // Row 0 carries -1 and becomes an empty optional; a stored 2 becomes the priority with
            // the value 2.
            f.priority = p < 0 ? std::nullopt : std::optional(TechnicianNotePriority(p));
            f.category = c < 0 ? std::nullopt : std::optional(TechnicianNoteCategory(c));
            f.type = t < 0 ? std::nullopt : std::optional(TechnicianNoteType(t));
            f.sort = NoteSort(sort->currentData().toInt());
            self->setFilter(f);
        }
        dialog->accept();
    });
    dialog->openAndForget();
}

// Reloads in the callback whatever result it is given, since the note may have been changed on the
// page.
void TechnicianNotesScreen::openNote(const TechnicianNote& note)
{
    NoteKit::pushNotePage(*this, m_page, QStringLiteral("NoteDetailScreen"), m_technicianId, &note,
                          [this](const QVariant&) { QCoro::connect(loadNotes(), this, [] {}); });
}

void TechnicianNotesScreen::createNote()
{
    // A null note takes the place of the address openNote() passes, as there is no existing note
    // to show.
    NoteKit::pushNotePage(*this, m_page, QStringLiteral("CreateNoteScreen"), m_technicianId, nullptr,
                          [this](const QVariant&) { QCoro::connect(loadNotes(), this, [] {}); });
}

// Used for painting as well as for the click test, so the drawn mark and the area that reacts stay
// together. For a card 400 wide at 0,0, right() is 399 and the mark covers x 355 to 386 and y 10
// to 41.
QRect TechnicianNotesScreen::markRect(const QRect& card)
{
    return QRect(card.right() - 44, card.top() + 10, 32, 32);
}

void TechnicianNotesScreen::paintCard(QPainter* p, const QRect& card, const TechnicianNote& note) const
{
    // Paired with restore() at the end, so that the font, pen and render hint set here do not
    // carry over to whatever the caller paints next.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect inner = card.adjusted(14, 12, -14, -10);
    const QRect mark = markRect(card);
    QFont title = p->font();
    title.setPixelSize(15);
    title.setWeight(QFont::DemiBold);
    p->setFont(title);
    p->setPen(note.isCompleted ? QColor(0xBDBDBD) : AppColors::textPrimary);
    // Ends the title 8 pixels before the mark. On a card 400 wide at 0,0 that leaves 355 - 14 - 8
    // = 333 pixels, and a longer title is cut with an ellipsis.
    const QRect titleRect(inner.left(), inner.top(), mark.left() - inner.left() - 8, 20);
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(title).elidedText(note.title, Qt::ElideRight, titleRect.width()));
    int x = inner.left();
    const int chipsTop = inner.top() + 26;
    // x moves on by what paintChip() returns plus a gap of 6, so the place of each chip depends on
    // the labels before it.
    x += NoteKit::paintChip(p, QPoint(x, chipsTop), TechnicianNotePriorityExtension::label(note.priority), AppColors::white,
                            notesPriorityFill(note.priority)) + 6;
    x += NoteKit::paintChip(p, QPoint(x, chipsTop), TechnicianNoteCategoryExtension::label(note.category),
                            AppColors::textSecondary, QColor(0xEEEEEE)) + 6;
    NoteKit::paintChip(p, QPoint(x, chipsTop), TechnicianNoteTypeExtension::label(note.noteType), AppColors::textSecondary,
                       QColor(0xEEEEEE));
    // completion mark
    if (note.isCompleted) {
        // The icon takes the inner 24 by 24 of the 32 by 32 mark, so a click slightly beside it
        // still counts.
        p->drawPixmap(mark.adjusted(4, 4, -4, -4), AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::success, 24));
    } else {
        p->drawPixmap(mark.adjusted(4, 4, -4, -4),
                      AppIcons::pixmap(QStringLiteral("radio_button_unchecked"), QColor(0x9E9E9E), 24));
    }
    QFont small = p->font();
    small.setPixelSize(12);
    small.setWeight(QFont::Normal);
    p->setFont(small);
    // With the card's top at 0 the chips start at 38, the date line at 66 and the content at 88. A
    // card 128 high has its inner bottom at 117, which leaves 29 pixels for the two content lines.
    const int dateTop = chipsTop + 28;
    int dx = inner.left();
    p->drawPixmap(QRect(dx, dateTop, 16, 16), AppIcons::pixmap(QStringLiteral("schedule"), AppColors::textSecondary, 16));
    dx += 20;
    p->setPen(AppColors::textSecondary);
    const QString created = note.createdAt.toString(QStringLiteral("dd/MM/yyyy"));
    p->drawText(QRect(dx, dateTop, 90, 16), Qt::AlignLeft | Qt::AlignVCenter, created);
    // Measured with the same font the date was drawn in, so the flag follows 16 pixels after the
    // text.
    dx += QFontMetrics(small).horizontalAdvance(created) + 16;
    if (note.dueDate) {
        // An overdue date gets a red flag and heavier red text; any other due date looks like the
        // creation date.
        const bool late = NoteKit::isOverdue(note, FirmTime::now());
        const QColor tone = late ? QColor(0xD32F2F) : AppColors::textSecondary;
        p->drawPixmap(QRect(dx, dateTop, 16, 16), AppIcons::pixmap(QStringLiteral("flag"), tone, 16));
        dx += 20;
        QFont due = small;
        due.setWeight(late ? QFont::DemiBold : QFont::Normal);
        p->setFont(due);
        p->setPen(tone);
        p->drawText(QRect(dx, dateTop, 100, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    note.dueDate->toString(QStringLiteral("dd/MM/yyyy")));
        // Undoes the heavier font of a late date, because the content below is wrapped by the
        // measures of small and must be drawn in it too.
        p->setFont(small);
    }
    // The content may be missing as well as empty; in both cases the space stays blank.
    if (note.content && !note.content->isEmpty()) {
        p->setPen(note.isCompleted ? QColor(0xBDBDBD) : AppColors::textSecondary);
        const QRect contentRect(inner.left(), dateTop + 22, inner.width(), inner.bottom() - dateTop - 22);
        // simplified() turns line breaks and runs of spaces into single spaces, so blank lines in
        // a note don't use up the two lines available.
        const QStringList lines = NoteKit::wrappedLines(note.content->simplified(), small, contentRect.width(), 2);
        p->drawText(contentRect, Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
    }
    p->restore();
}
