/*
 * Gives the note screens their shared behaviour: edge function calls whose failures become
 * exceptions, search and date rules over notes, and the widgets their forms and load pages are
 * built from. Replies pass through EdgeReply, and a failed one is raised as an AppException with a
 * readable text. Dialogs and uploads are coroutines or callbacks that can finish after their
 * screen has closed, so they hold a QPointer and test it before touching the screen again.
 * AgendaFields keeps its values in public members and redraws its controls from them, while
 * PhotoGrid rebuilds its tiles from its list of addresses. The load stack relies on a fixed page
 * order: spinner, failure, then the content the caller adds.
 */
#include "screens/notes/note_kit.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/date_picker_dialog.h"
#include "layouts/display_text.h"
#include "layouts/icon_widgets.h"
#include "components/layout_clearing.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "components/toggle_switch.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/network_image.h"
#include "utils/row_reading.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace NoteKit {

QString agendaCategoryLabel(TechnicianNoteCategory category)
{
    if (category == TechnicianNoteCategory::building)
        return QStringLiteral("Bina");
    return TechnicianNoteCategoryExtension::label(category);
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added category. The return after it serves values outside the enumeration.
QString categoryIcon(TechnicianNoteCategory category)
{
    switch (category) {
    case TechnicianNoteCategory::general: return QStringLiteral("note");
    case TechnicianNoteCategory::maintenance: return QStringLiteral("build");
    case TechnicianNoteCategory::issue: return QStringLiteral("warning");
    case TechnicianNoteCategory::building: return QStringLiteral("apartment");
    case TechnicianNoteCategory::elevator: return QStringLiteral("elevator");
    case TechnicianNoteCategory::customer: return QStringLiteral("person");
    case TechnicianNoteCategory::reminder: return QStringLiteral("alarm");
    }
    return QStringLiteral("note");
}

Window agendaWindow(const QDateTime& now)
{
    // Both bounds are moved by whole multiples of 24 * 3600 seconds and then lose their time of
    // day, which leaves plain yyyy-MM-dd strings.
    return {now.addSecs(-30LL * 24 * 3600).date().toString(Qt::ISODate),
            now.addSecs(90LL * 24 * 3600).date().toString(Qt::ISODate)};
}

// Trims before testing, so a reply whose error is blank or the literal word null, even with spaces
// around it, yields the fallback. The fallback is returned untouched, so callers must pass a text
// worth showing.
QString errorOr(const QJsonObject& reply, const QString& fallback)
{
    const QString text = EdgeReply::errorText(reply, fallback).trimmed();
    return text.isEmpty() || text == QLatin1String("null") ? fallback : text;
}

QString failureOf(const QJsonObject& reply, const QString& fallback)
{
    return errorOr(reply, fallback);
}

// The action, data and fallback are taken by value because they must survive the suspension in the
// coroutine's own frame. The service is only a reference and has to outlive the call. A failure is
// thrown when the caller awaits the task.
QCoro::Task<QJsonObject> call(EdgeFunctionService& functions, QString action, QJsonObject data, QString fallback)
{
    const QJsonObject request = EdgeReply::body(action, data);
    const QJsonObject reply = co_await functions.callFunction(kFunction, request);
    if (!EdgeReply::succeeded(reply))
        throw AppException(failureOf(reply, fallback));
    co_return reply;
}

QList<TechnicianNote> notesOf(const QJsonObject& reply)
{
    // An empty array is a valid answer and gives an empty list; only a value that is absent or not
    // an array is treated as a broken reply.
    const QJsonValue notes = reply.value(QLatin1String("notes"));
    if (!notes.isArray())
        throw AppException(QStringLiteral("Yanıtta not listesi yok"));
    return RowReading::readAll(notes.toArray(), &TechnicianNote::fromJson, QStringLiteral("TechnicianNote"));
}

// An empty query matches every note. A note without content is judged by its title alone.
bool matchesSearch(const TechnicianNote& note, const QString& query)
{
    if (query.isEmpty())
        return true;
    const QString q = query.toLower();
    return note.title.toLower().contains(q) || (note.content && note.content->toLower().contains(q));
}

bool isOnDay(const TechnicianNote& note, const QDate& day)
{
    return note.scheduledDate && note.scheduledDate->date() == day;
}

// Counts by the same date part that isOnDay compares, so a day's count equals the number of notes
// isOnDay accepts for it. Notes without a scheduled date are left out, and a day without notes has
// no entry, which value() reads as 0.
QHash<QDate, int> dayCounts(const QList<TechnicianNote>& notes)
{
    QHash<QDate, int> counts;
    for (const TechnicianNote& note : notes)
        if (note.scheduledDate)
            ++counts[note.scheduledDate->date()];
    return counts;
}

// The due moment itself is not yet overdue, since the comparison is strict. A completed note or
// one without a due date never is.
bool isOverdue(const TechnicianNote& note, const QDateTime& now)
{
    return note.dueDate && *note.dueDate < now && !note.isCompleted;
}

int paintChip(QPainter* painter, const QPoint& at, const QString& text, const QColor& ink, const QColor& fill)
{
    // Works on a copy of the painter's font. The width is measured with that same copy, so the box
    // fits the text that is later drawn.
    QFont font = painter->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    // Sixteen pixels of padding leave eight on each side: a text 40 pixels wide makes a chip 56
    // wide. The corner radius of 10 is half the height of 20, which gives fully round ends.
    const QRect box(at, QSize(metrics.horizontalAdvance(text) + 16, 20));
    // The save and restore pair keeps the chip's pen, brush, font and render hint from leaking
    // into whatever the caller paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(box, 10, 10);
    painter->setFont(font);
    painter->setPen(ink);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
    return box.width();
}

// Lets QTextLayout choose the breaks and copies each line's text out. A maxLines of 0 gives an
// empty list, and a text that needs fewer lines gives only those.
QStringList wrappedLines(const QString& fullText, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    // only what the lines can show is laid out, however long the note
    const QString text = DisplayText::visiblePart(fullText, width, maxLines);
    QTextLayout layout(text, font);
    layout.setTextOption(DisplayText::wrapping());
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, because it decides where the
        // line breaks.
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // Only the last allowed line may be elided, and only when text remains after it. With
        // maxLines 2 and a text that wraps to three lines, the first is taken as it is; on the
        // second pass one line is stored, so everything from that line's start is joined by
        // simplified(), which turns line breaks into spaces, and then cut to the width.
        if (lines.size() == maxLines - 1 && line.textStart() + line.textLength() < text.size())
            lines << DisplayText::elided(QFontMetrics(font), text.mid(line.textStart()).simplified(), width);
        else
            lines << part.trimmed();
    }
    layout.endLayout();
    return lines;
}

void pushNotePage(Screen& from, const PageMaker& page, const QString& screen, const QString& technicianId,
                  const TechnicianNote* note, std::function<void(const QVariant&)> onResult)
{
    // Without a navigator or a page maker nothing is pushed, and onResult is then never called.
    if (!from.pages() || !page)
        return;
    QVariantMap args{{QStringLiteral("technicianId"), technicianId}};
    // The note key is present only when a note was given, so the page can tell an existing note
    // from none by looking for it.
    if (note)
        args.insert(QStringLiteral("note"), NavigationRecords::wrap(*note));
    // The result can arrive long after the push. The weak pointer drops it when the opening screen
    // has gone, since onResult will usually reach into that screen.
    QPointer<Screen> alive(&from);
    from.pages()->push(page(screen, args), [alive, onResult = std::move(onResult)](const QVariant& result) {
        if (alive)
            onResult(result);
    });
}

// The label has no parent yet; the layout it is added to takes it over. The Maximum width policy
// keeps it at its text's width instead of stretching along the row.
QLabel* chip(const QString& text, const QColor& ink, const QColor& fill, const QColor& border)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("noteChip"));
    // Colours are written with their alpha, so translucent fills survive the style sheet. A border
    // colour left at its invalid default falls back to the fill, which makes the border blend in
    // while the chip keeps its size.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 9px; "
                                        "padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                             .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb),
                                  (border.isValid() ? border : fill).name(QColor::HexArgb)));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QWidget* messageView(const QString& icon, const QColor& iconColor, const QString& text, const QColor& textColor,
                     const QString& button, std::function<void()> onButton)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("noteMessageView"));
    auto* column = Box::column(view, {24, 24, 24, 24});
    // This stretch and its twin at the end share the spare height, which holds the icon, text and
    // button in the vertical middle.
    column->addStretch(1);
    auto* mark = new IconView(icon, iconColor, 56);
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("noteMessageText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(textColor.name()));
    column->addWidget(label);
    if (!button.isEmpty()) {
        auto* action = new QPushButton(button);
        action->setObjectName(QStringLiteral("noteMessageButton"));
        action->setProperty("variant", QStringLiteral("primary"));
        // The view is the connection's context, so the callback cannot run once the view is
        // destroyed. A button given without a callback is still shown and does nothing when
        // clicked.
        QObject::connect(action, &QPushButton::clicked, view, [onButton] {
            if (onButton)
                onButton();
        });
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return view;
}

// Walks the enumeration by number, which requires its values to run from 0 without gaps and urgent
// to stay the last. A priority added after urgent would not be listed until this bound moves.
void addPriorities(QComboBox* box)
{
    for (int i = 0; i <= int(TechnicianNotePriority::urgent); ++i)
        box->addItem(TechnicianNotePriorityExtension::label(TechnicianNotePriority(i)), i);
}

// The same numeric walk, with reminder as the last value. The labels are the general ones, not
// those of agendaCategoryLabel.
void addCategories(QComboBox* box)
{
    for (int i = 0; i <= int(TechnicianNoteCategory::reminder); ++i)
        box->addItem(TechnicianNoteCategoryExtension::label(TechnicianNoteCategory(i)), i);
}

QComboBox* priorityBox(const QString& objectName)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    addPriorities(box);
    // An index can stand for the priority here only because the box was empty before
    // addPriorities. With one item placed in front, each priority would sit one index later, while
    // its item data would still be right.
    box->setCurrentIndex(int(TechnicianNotePriority::medium));
    return box;
}

QComboBox* categoryBox(const QString& objectName)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    // Filling an empty QComboBox selects its first item, so the form starts on the category with
    // value 0.
    addCategories(box);
    return box;
}

// Builds the card and hands its column back through rows, so callers append their own content
// under the heading. The pointer is written without a test and must not be null. The card owns the
// column, so callers must not delete it.
QWidget* section(const QString& title, const QString& subtitle, QVBoxLayout** rows, QWidget* headerEnd)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("noteSection"));
    // The rule selects by object name, which keeps the card's border and background from being
    // inherited by the widgets placed inside it.
    card->setStyleSheet(QStringLiteral("#noteSection { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(AppColors::border.name()));
    auto* column = Box::column(card, {16, 14, 16, 16}, 10);
    // A header widget alone is enough to make the row; the empty heading then takes the stretch
    // and pushes that widget to the right edge.
    if (!title.isEmpty() || headerEnd) {
        auto* head = new QHBoxLayout;
        auto* heading = new QLabel(title);
        heading->setObjectName(QStringLiteral("noteSectionTitle"));
        heading->setStyleSheet(
            QStringLiteral("color: %1; font-size: 16px; font-weight: 700; border: none;").arg(AppColors::primary.name()));
        head->addWidget(heading, 1);
        if (headerEnd)
            head->addWidget(headerEnd);
        column->addLayout(head);
    }
    if (!subtitle.isEmpty()) {
        auto* line = new QLabel(subtitle);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; border: none;").arg(AppColors::textSecondary.name()));
        column->addWidget(line);
    }
    *rows = column;
    return card;
}

// The building dialog ---------------------------------------------------------------------

BuildingDialog::BuildingDialog(QList<Building> buildings, QString chosenId, QWidget* parent)
    : QDialog(parent), m_buildings(std::move(buildings)), m_chosen(std::move(chosenId))
{
    setObjectName(QStringLiteral("noteBuildingDialog"));
    setWindowTitle(QStringLiteral("Bina Seç"));
    const QSize screen = parent && parent->screen() ? parent->screen()->availableSize() : QSize(800, 600);
    // The dialog takes its size from the window it opens over, then from the screen, and without a
    // parent from 800 by 600, which gives a dialog of 720 by 420.
    const QSize window = parent && parent->window() ? parent->window()->size() : screen;
    resize(int(window.width() * 0.9), int(window.height() * 0.7));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Bina Seç"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(AppColors::primary.name()));
    column->addWidget(title);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("buildingSearch"));
    m_search->setPlaceholderText(QStringLiteral("Bina adı ara..."));
    column->addWidget(m_search);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("buildingList"));
    column->addWidget(m_list, 1);
    m_none = new QLabel(QStringLiteral("Bina bulunamadı"));
    m_none->setAlignment(Qt::AlignCenter);
    m_none->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    column->addWidget(m_none, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* clear = new QPushButton(QStringLiteral("Temizle"));
    auto* cancel = new QPushButton(QStringLiteral("İptal"));
    buttons->addWidget(clear);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& q) { setQuery(q); });
    connect(clear, &QPushButton::clicked, this, [this] {
        // The choice is stored before accept() because choose() reads it once the dialog has
        // finished. Cancelling or closing writes nothing, so the choice keeps its default kind,
        // cancelled.
        m_choice = {BuildingChoice::Kind::cleared, {}};
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The id comes from the item's data, since the visible text mixes name and district.
        m_choice = {BuildingChoice::Kind::chosen, item->data(Qt::UserRole).toString()};
        accept();
    });
    // The first fill has to come last: it writes to the list and the label for no results, which
    // must both exist by then.
    setQuery({});
}

// Matches the query inside the name or the district without regard to case and keeps the order of
// the input. An empty query returns the whole list.
QList<Building> BuildingDialog::filtered(const QList<Building>& buildings, const QString& query)
{
    if (query.isEmpty())
        return buildings;
    const QString q = query.toLower();
    QList<Building> shown;
    for (const Building& b : buildings)
        if (b.name.toLower().contains(q) || b.district.toLower().contains(q))
            shown.append(b);
    return shown;
}

void BuildingDialog::setQuery(const QString& query)
{
    // Each query filters the full list and not the rows shown before, so deleting a character
    // brings buildings back.
    m_shown = filtered(m_buildings, query);
    fill();
}

void BuildingDialog::fill()
{
    m_list->clear();
    for (const Building& b : m_shown) {
        // Passing the list as parent appends the item and gives it ownership; clear() deletes
        // these items on the next fill.
        auto* item = new QListWidgetItem(b.name + QLatin1Char('\n') + b.district, m_list);
        item->setData(Qt::UserRole, b.id);
        if (b.id == m_chosen)
            item->setIcon(QIcon(AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::success, 24)));
    }
    // Exactly one of the two is visible. They have the same stretch in the column, so the visible
    // one takes the whole middle of the dialog.
    m_list->setVisible(!m_shown.isEmpty());
    m_none->setVisible(m_shown.isEmpty());
}

// Suspends until the dialog has finished, then reads its choice.
QCoro::Task<BuildingChoice> BuildingDialog::choose(QWidget* parent, QList<Building> buildings, QString chosenId)
{
    auto* dialog = new BuildingDialog(std::move(buildings), std::move(chosenId), parent);
    // The dialog may be destroyed while this waits, for instance together with its parent. A
    // vanished dialog counts as cancelled.
    QPointer<BuildingDialog> alive(dialog);
    co_await runDialog(dialog);
    co_return alive ? alive->choice() : BuildingChoice{};
}

// The time dialog -------------------------------------------------------------------------

TimeDialog::TimeDialog(const QString& title, QTime initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("noteTimeDialog"));
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    column->addWidget(heading);
    auto* row = new QHBoxLayout;
    m_hours = new QComboBox;
    m_minutes = new QComboBox;
    // Items are added in order from 0, so an index is the hour or the minute itself; time()
    // depends on that. The label is padded to two digits: 7 is shown as 07.
    for (int h = 0; h < 24; ++h)
        m_hours->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    for (int m = 0; m < 60; ++m)
        m_minutes->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    // The initial time must be valid. An invalid QTime reports -1 for hour and minute, which would
    // leave both boxes without a selection.
    m_hours->setCurrentIndex(initial.hour());
    m_minutes->setCurrentIndex(initial.minute());
    row->addWidget(m_hours);
    row->addWidget(new QLabel(QStringLiteral(":")));
    row->addWidget(m_minutes);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("İptal"));
    auto* ok = new QPushButton(QStringLiteral("Tamam"));
    ok->setProperty("variant", QStringLiteral("primary"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QTime TimeDialog::time() const
{
    // Seconds are always zero, as only the two indexes are used.
    return QTime(m_hours->currentIndex(), m_minutes->currentIndex());
}

// The agenda fields -----------------------------------------------------------------------

namespace {

// Builds a title with an optional line under it and a switch at the end. The switch comes back
// through toggle, which must not be null, and gets the title as its object name, so changing the
// visible title also changes the name it is found by.
QWidget* noteSwitchRow(const QString& title, const QString& line, ToggleSwitch** toggle)
{
    auto* row = new QWidget;
    auto* layout = Box::row(row, {0, 0, 0, 0});
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title);
    t->setStyleSheet(QStringLiteral("font-weight: 600; border: none;"));
    texts->addWidget(t);
    if (!line.isEmpty()) {
        auto* l = new QLabel(line);
        l->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; border: none;").arg(AppColors::textSecondary.name()));
        texts->addWidget(l);
    }
    layout->addLayout(texts, 1);
    *toggle = new ToggleSwitch;
    (*toggle)->setObjectName(title);
    layout->addWidget(*toggle);
    return row;
}

QPushButton* noteChoiceButton(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("field"));
    button->setMinimumWidth(0);
    return button;
}

} // namespace

// Builds all controls once and nests them: the details hold the day, the times and the recurrence,
// so hiding the details hides these too. Later changes only show, hide and relabel.
AgendaFields::AgendaFields(Texts texts, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noteAgendaFields"));
    QVBoxLayout* rows = nullptr;
    QWidget* card = section(texts.title, texts.hint, &rows);
    auto* outer = Box::column(this, {0, 0, 0, 0});
    outer->addWidget(card);
    rows->addWidget(noteSwitchRow(QStringLiteral("Ajandaya Ekle"), texts.switchLine, &m_agenda));
    m_details = new QWidget;
    auto* details = Box::column(m_details, {0, 0, 0, 0});
    auto* dayLabel = new QLabel(QStringLiteral("Planlanan Tarih"));
    dayLabel->setStyleSheet(QStringLiteral("border: none;"));
    details->addWidget(dayLabel);
    m_dayButton = noteChoiceButton(QStringLiteral("plannedDay"));
    details->addWidget(m_dayButton);
    details->addWidget(noteSwitchRow(QStringLiteral("Tüm Gün"), {}, &m_allDay));
    m_times = new QWidget;
    auto* times = new QGridLayout(m_times);
    times->setContentsMargins(0, 0, 0, 0);
    auto* startLabel = new QLabel(QStringLiteral("Başlangıç Saati"));
    auto* endLabel = new QLabel(QStringLiteral("Bitiş Saati"));
    startLabel->setStyleSheet(QStringLiteral("border: none;"));
    endLabel->setStyleSheet(QStringLiteral("border: none;"));
    times->addWidget(startLabel, 0, 0);
    times->addWidget(endLabel, 0, 1);
    m_startButton = noteChoiceButton(QStringLiteral("startTime"));
    m_endButton = noteChoiceButton(QStringLiteral("endTime"));
    times->addWidget(m_startButton, 1, 0);
    times->addWidget(m_endButton, 1, 1);
    details->addWidget(m_times);
    details->addWidget(noteSwitchRow(QStringLiteral("Tekrarlayan"), QStringLiteral("Bu görevi düzenli olarak tekrarla"),
                                     &m_recurring));
    m_recurrence = new QWidget;
    auto* recurrence = new QGridLayout(m_recurrence);
    recurrence->setContentsMargins(0, 0, 0, 0);
    auto* typeLabel = new QLabel(QStringLiteral("Tekrarlama Türü"));
    auto* intervalLabel = new QLabel(QStringLiteral("Tekrarlama Aralığı"));
    typeLabel->setStyleSheet(QStringLiteral("border: none;"));
    intervalLabel->setStyleSheet(QStringLiteral("border: none;"));
    recurrence->addWidget(typeLabel, 0, 0);
    recurrence->addWidget(intervalLabel, 0, 1);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("recurrenceType"));
    // The item data is what recurrenceType stores; the Turkish text is only for display and may
    // change freely.
    m_type->addItem(QStringLiteral("Günlük"), QStringLiteral("daily"));
    m_type->addItem(QStringLiteral("Haftalık"), QStringLiteral("weekly"));
    m_type->addItem(QStringLiteral("Aylık"), QStringLiteral("monthly"));
    m_interval = new QLineEdit;
    m_interval->setObjectName(QStringLiteral("recurrenceInterval"));
    recurrence->addWidget(m_type, 1, 0);
    recurrence->addWidget(m_interval, 1, 1);
    details->addWidget(m_recurrence);
    rows->addWidget(m_details);

    connect(m_agenda, &QAbstractButton::toggled, this, [this](bool on) { setAgenda(on); });
    connect(m_allDay, &QAbstractButton::toggled, this, [this](bool on) { setAllDay(on); });
    connect(m_recurring, &QAbstractButton::toggled, this, [this](bool on) { setRecurring(on); });
    connect(m_dayButton, &QPushButton::clicked, this, [this] { pickDay(); });
    connect(m_startButton, &QPushButton::clicked, this, [this] { pickTime(true); });
    connect(m_endButton, &QPushButton::clicked, this, [this] { pickTime(false); });
    // Connected after the items were added, because adding the first one already changes the
    // current index.
    connect(m_type, &QComboBox::currentIndexChanged, this,
            [this](int i) { recurrenceType = m_type->itemData(i).toString(); });
    // textEdited fires for the user's typing only, so the setText in refresh() does not come back
    // through setIntervalText.
    connect(m_interval, &QLineEdit::textEdited, this, [this](const QString& t) { setIntervalText(t); });
    // Brings visibility and texts in line with the default values: the switch is off, so the
    // details start hidden.
    refresh();
}

QString AgendaFields::dayText(const QDate& day)
{
    // The locale is fixed to Turkish, so month and weekday names do not follow the system's
    // language. The day has two digits, the month is short and the weekday is written out.
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(day, QStringLiteral("dd MMM yyyy, dddd"));
}

void AgendaFields::setAgenda(bool on)
{
    onAgenda = on;
    // Switching off forgets the day, the times and both flags, so switching on again starts clean.
    // The recurrence type and interval are kept and reappear once recurring is chosen.
    if (!on) {
        day.reset();
        start.reset();
        end.reset();
        allDay = false;
        recurring = false;
    }
    refresh();
}

void AgendaFields::setAllDay(bool on)
{
    allDay = on;
    // Times have no meaning for a whole day, so they are dropped. Switching back does not restore
    // them.
    if (on) {
        start.reset();
        end.reset();
    }
    refresh();
}

void AgendaFields::setRecurring(bool on)
{
    // Type and interval keep their values while they are hidden, so whoever reads them has to look
    // at recurring first.
    recurring = on;
    refresh();
}

void AgendaFields::setDay(const QDate& value)
{
    day = value;
    refresh();
}

void AgendaFields::setStart(const QTime& time)
{
    start = time;
    refresh();
}

void AgendaFields::setEnd(const QTime& time)
{
    end = time;
    refresh();
}

// Text that is not a whole number, such as an emptied field, counts as 1, while "3" gives 3. There
// is no refresh here, so the field keeps just what the user typed.
void AgendaFields::setIntervalText(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    interval = ok ? value : 1;
}

// Copies the values into the controls. The fields are public, so code that assigns them directly,
// for instance when loading a saved note, must call this afterwards.
void AgendaFields::refresh()
{
    // Without the blockers, setChecked and setCurrentIndex would fire the connected handlers,
    // which write the values again and call refresh() from inside itself.
    const QSignalBlocker a(m_agenda), b(m_allDay), c(m_recurring), d(m_type);
    m_agenda->setChecked(onAgenda);
    m_allDay->setChecked(allDay);
    m_recurring->setChecked(recurring);
    m_details->setVisible(onAgenda);
    m_times->setVisible(!allDay);
    m_recurrence->setVisible(recurring);
    m_dayButton->setText(day ? dayText(*day) : QStringLiteral("Tarih Seç *"));
    m_startButton->setText(start ? start->toString(QStringLiteral("HH:mm")) : QStringLiteral("Seç"));
    m_endButton->setText(end ? end->toString(QStringLiteral("HH:mm")) : QStringLiteral("Seç (Opsiyonel)"));
    // findData gives -1 for a type that is not in the box, and qMax turns this into the first
    // entry. The signal is blocked, so recurrenceType itself does not change.
    m_type->setCurrentIndex(qMax(0, m_type->findData(recurrenceType)));
    // Leaves the text alone while the user is in the field; otherwise an emptied field would be
    // refilled with 1 during typing.
    if (!m_interval->hasFocus())
        m_interval->setText(QString::number(interval));
}

void AgendaFields::pickDay()
{
    const QDate today = FirmTime::today();
    QPointer<AgendaFields> self(this);
    // The calendar allows today up to 365 days ahead and must open inside that range. A stored day
    // three days past therefore opens at today, one ten days ahead opens on itself, and no day
    // opens at today. The stored value changes only when a day is picked.
    DatePickerDialog::open(this, day.value_or(today) < today ? today : day.value_or(today), today, today.addDays(365),
                           [self](const QDate& picked) {
                               if (self)
                                   self->setDay(picked);
                           });
}

void AgendaFields::pickTime(bool forStart)
{
    const QTime now = QTime::currentTime();
    // A missing end time is proposed from the start time, and from the current time only when
    // there is no start either.
    const QTime initial = forStart ? start.value_or(now) : end.value_or(start.value_or(now));
    auto* dialog = new TimeDialog(forStart ? QStringLiteral("Başlangıç Saati") : QStringLiteral("Bitiş Saati"),
                                  QTime(initial.hour(), initial.minute()), this);
    // The dialog removes itself after closing. That deletion is deferred, so the accepted handler
    // can still read its time.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AgendaFields> self(this);
    connect(dialog, &QDialog::accepted, this, [self, dialog, forStart] {
        if (!self)
            return;
        if (forStart)
            self->setStart(dialog->time());
        else
            self->setEnd(dialog->time());
    });
    // open() returns at once; the chosen time arrives later through the accepted signal, and
    // cancelling changes nothing.
    dialog->open();
}

// Photos ----------------------------------------------------------------------------------

PhotoGrid::PhotoGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notePhotoGrid"));
    auto* column = Box::column(this, {0, 0, 0, 0});
    m_empty = new QLabel(QStringLiteral("Henüz fotoğraf eklenmedi"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(64);
    m_empty->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; border: none;")
                               .arg(AppColors::textSecondary.name(), AppColors::background.name()));
    column->addWidget(m_empty);
    auto* holder = new QWidget;
    m_grid = new QGridLayout(holder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    column->addWidget(holder);
    // Goes through the normal path so that the grid starts with its empty message showing.
    setPhotos({});
}

// Replaces the whole list and rebuilds every tile. Rebuilding is what keeps the index in each
// remove button equal to the photo's position in m_urls.
void PhotoGrid::setPhotos(const QStringList& urls)
{
    m_urls = urls;
    clearAtOnce(m_grid); // a tile's remove mark may be the button whose click asked for this
    for (int i = 0; i < urls.size(); ++i) {
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("notePhotoTile"));
        tile->setFixedSize(96, 96);
        auto* image = new NetworkImage(QUrl(urls[i]), NetworkImage::Options{.radius = 8}, tile);
        image->setGeometry(0, 0, 96, 96);
        auto* remove = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kaldır"), 14, tile);
        remove->setObjectName(QStringLiteral("removePhoto"));
        remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 11px; }").arg(
            AppColors::error.name()));
        // The mark is 22 pixels square with a radius of 11, so it is round, and it sits two pixels
        // from the tile's top and right edges.
        remove->setGeometry(72, 2, 22, 22);
        // Only reports the wish; the photo stays until the owner calls removeAt with that index.
        connect(remove, &QToolButton::clicked, this, [this, i] { emit removeRequested(i); });
        // Fills rows of three from the left: index 4 lands in row 1, column 1, both counted from
        // 0.
        m_grid->addWidget(tile, i / 3, i % 3);
    }
    m_empty->setVisible(urls.isEmpty());
}

void PhotoGrid::add(const QString& url) { setPhotos(m_urls + QStringList{url}); }

bool PhotoGrid::removeAt(int index)
{
    // Checked first because QList::removeAt requires an index inside the list. The grid stays
    // untouched when the check fails.
    if (index < 0 || index >= m_urls.size())
        return false;
    QStringList urls = m_urls;
    urls.removeAt(index);
    setPhotos(urls);
    return true;
}

// Sends the whole file inside one JSON request. An unreadable file, a failed reply and a reply
// without an address each raise their own text; the address is returned only when it is a string.
QCoro::Task<QString> uploadPhoto(EdgeFunctionService& functions, QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Dosya okunamadı: ") + QFileInfo(path).fileName());
    // The file is held in memory as a whole, and base64 adds a third: 3 MB of image becomes 4 MB
    // of text.
    const QByteArray bytes = file.readAll();
    const QJsonObject data{
        {QStringLiteral("issueId"), QStringLiteral("note_") + QString::number(QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("fileBase64"), QString::fromLatin1(bytes.toBase64())},
        {QStringLiteral("fileName"), QStringLiteral("note_") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
                                         QLatin1Char('_') + QFileInfo(path).fileName()},
        {QStringLiteral("contentType"), QStringLiteral("image/jpeg")}};
    const QJsonObject request = EdgeReply::body(QStringLiteral("uploadIssuePhoto"), data);
    const QJsonObject reply = co_await functions.callFunction(QStringLiteral("photo-operations"), request);
    if (!EdgeReply::succeeded(reply))
        throw AppException(failureOf(reply, QStringLiteral("Fotoğraf yükleme başarısız")));
    const QJsonValue url = reply.value(QLatin1String("photoUrl"));
    if (!url.isString())
        throw AppException(QStringLiteral("Fotoğraf adresi alınamadı"));
    co_return url.toString();
}

// Only the screen is watched, so the grid must live as long as the screen does, and the service
// until the upload ends. Exceptions from picking and uploading are caught here and become a log
// entry and, if the screen is still there, a message.
OwnedTask<void> addPickedPhoto(Screen* screen, PhotoPick pick, EdgeFunctionService& functions,
                               std::function<void(bool)> busy, PhotoGrid* grid)
{
    QPointer<Screen> self(screen);
    std::optional<PickedMedia> picked;
    // Picking has its own try block so that its failure gets its own message and ends before busy
    // was ever switched on.
    try {
        picked = co_await pick();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Image picker error: ") + Logger::errorText(e));
        if (self)
            screen->showError(QStringLiteral("Fotoğraf seçme hatası: ") + userTextOf(e));
        co_return;
    }
    // An empty result means that nothing was picked; that is no error and shows no message.
    if (!self || !picked)
        co_return;
    busy(true);
    try {
        const QString url = co_await uploadPhoto(functions, picked->path);
        // Tested again because the screen may have closed during the upload. The photo is then
        // uploaded but not shown, and busy is not called any more.
        if (!self)
            co_return;
        grid->add(url);
        screen->showSuccess(QStringLiteral("Fotoğraf başarıyla eklendi"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Photo upload error: ") + Logger::errorText(e));
        if (self)
            screen->showError(QStringLiteral("Fotoğraf yükleme hatası: ") + userTextOf(e));
    }
    // Reached after success and after a caught failure alike, so the busy state ends in both
    // cases.
    if (self)
        busy(false);
}

// Passes the dialog's three outcomes on: clearing gives an empty optional, choosing gives the id,
// and cancelling matches neither branch, so the callback is not called and the form keeps its
// building.
OwnedTask<void> pickBuilding(Screen* screen, QList<Building> buildings, QString current,
                             std::function<void(const std::optional<QString>&)> chosen)
{
    QPointer<Screen> self(screen);
    const BuildingChoice choice = co_await BuildingDialog::choose(screen, std::move(buildings), std::move(current));
    if (!self)
        co_return;
    if (choice.kind == BuildingChoice::Kind::cleared)
        chosen(std::nullopt);
    else if (choice.kind == BuildingChoice::Kind::chosen)
        chosen(choice.buildingId);
}

QWidget* loadingView()
{
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    return loading;
}

// The message starts empty and the retry button unconnected. showLoadPage fills in the text, and
// the caller connects the button.
FailureView failureView(const QString& messageName, const QString& retryName, const QString& retryText, bool redMessage)
{
    FailureView f;
    f.view = new QWidget;
    auto* column = new QVBoxLayout(f.view);
    column->addStretch(1);
    column->addWidget(new IconView(QStringLiteral("error_outline"), AppColors::error, 56), 0, Qt::AlignHCenter);
    f.message = new QLabel;
    f.message->setObjectName(messageName);
    f.message->setWordWrap(true);
    f.message->setAlignment(Qt::AlignCenter);
    if (redMessage)
        f.message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
    column->addWidget(f.message);
    f.retry = new QPushButton(retryText);
    f.retry->setObjectName(retryName);
    column->addWidget(f.retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return f;
}

// The order of adding is a contract with showLoadPage, which selects by number: 0 is the spinner
// and 1 the failure. The caller must add its content next, so that it becomes 2. The stack owns
// its pages and starts on the spinner.
LoadStack loadStack(const QString& messageName, const QString& retryName, const QString& retryText, bool redMessage)
{
    auto* stack = new QStackedWidget;
    stack->addWidget(loadingView());
    const FailureView failure = failureView(messageName, retryName, retryText, redMessage);
    stack->addWidget(failure.view);
    return {stack, failure.message, failure.retry};
}

void showLoadPage(QStackedWidget* stack, QLabel* failure, bool loading, const QString& error)
{
    // Loading wins over an error, so a retry shows the spinner even if the previous text has not
    // been cleared. After that an empty text means success: a failure passed without a text would
    // show the content page.
    if (loading) {
        stack->setCurrentIndex(0);
    } else if (!error.isEmpty()) {
        failure->setText(error);
        stack->setCurrentIndex(1);
    } else {
        stack->setCurrentIndex(2);
    }
}

} // namespace NoteKit
