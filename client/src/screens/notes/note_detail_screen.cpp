/*
 * Builds a page of cards from one note held by value and runs the note's menu actions through the
 * function service. The constructor lays the cards out once, in a stack that can swap them for a
 * loading indicator. Completing or deleting shows the indicator, awaits the call, then either
 * closes the page with true or reports the error and brings the cards back. The cards are not
 * rebuilt after a change, so closing with true is how the opener learns that its own data is out
 * of date. The page may be destroyed during an await, so the coroutines test a guarded pointer
 * before they touch it again.
 */
#include "screens/notes/note_detail_screen.h"

#include "layouts/box_layouts.h"
#include "enums/elevator_type.h"

#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/page_navigator.h"
#include "screens/notes/note_kit.h"
#include "services/edge_function_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "components/network_image.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Fixes month and day names to Turkish whatever the system locale is; 5 January 2024 reads "05 Oca
// 2024, Cuma" in the agenda card's format.
const QLocale kDetailLocale(QLocale::Turkish, QLocale::Turkey);

// Builds one line with the label on the left and the value on the right. The label and value are
// also stored as properties, so they can be read from the row without searching its child labels.
// The row has no parent until the caller adds it to a card's layout.
QWidget* detailInfoRow(const QString& label, const QString& value, const QColor& color = QColor(), bool bold = false)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("noteInfoRow"));
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto* layout = Box::row(row, {0, 3, 0, 3});
    auto* l = new QLabel(label);
    l->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(AppColors::textSecondary.name()));
    layout->addWidget(l);
    // The gap has stretch 1 and the value stretch 2, so the value gets the larger share of the
    // spare width before it wraps.
    layout->addStretch(1);
    auto* v = new QLabel(value);
    v->setObjectName(QStringLiteral("noteInfoValue"));
    v->setWordWrap(true);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The default QColor() is invalid and its name() would give black, so it is swapped for the
    // normal text colour here.
    v->setStyleSheet(QStringLiteral("color: %1; font-weight: %2; border: none;")
                         .arg((color.isValid() ? color : AppColors::textPrimary).name(), bold ? "600" : "500"));
    layout->addWidget(v, 2);
    return row;
}

QLabel* detailHeading(const QString& text)
{
    auto* h = new QLabel(text);
    h->setStyleSheet(QStringLiteral("font-weight: 700; color: %1; border: none; margin-top: 6px;").arg(
        AppColors::textPrimary.name()));
    return h;
}

// Turns a JSON value into display text. Null, arrays, objects and undefined values give an empty
// string.
QString detailJsonText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // Whole numbers go through an integer because QString::number(double) keeps six
        // significant digits: 1250000 would come out as "1.25e+06". A fraction such as 1.5 still
        // prints as "1.5".
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Reads only the first ten characters, so "2024-03-15T09:30:00Z" becomes "15.03.2024". The day is
// taken as written, with no time zone conversion. Text that does not parse is returned unchanged,
// and a value that is not a string gives an empty one.
QString detailDateOnly(const QJsonValue& v)
{
    const QDate day = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : v.toString();
}

QColor detailPriorityFill(TechnicianNotePriority p)
{
    // There is no default case, so a compiler can warn when a new priority is added without a
    // colour. The return after the switch covers a value outside the enum.
    switch (p) {
    case TechnicianNotePriority::urgent: return QColor(0xD32F2F);
    case TechnicianNotePriority::high: return QColor(0xF57C00);
    case TechnicianNotePriority::medium: return AppColors::primary;
    case TechnicianNotePriority::low: return QColor(0x388E3C);
    }
    return AppColors::primary;
}

} // namespace

// Takes over the note and keeps the service by reference, so the service must outlive the page.
// The note has to be in place before the body runs, because the menu, the bar title and the cards
// are all derived from it.
NoteDetailScreen::NoteDetailScreen(TechnicianNote note, QString technicianId, EdgeFunctionService& functions,
                                   PageMaker page, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent),
      m_note(std::move(note)),
      m_technicianId(std::move(technicianId)),
      m_functions(functions),
      m_page(std::move(page))
{
    setObjectName(QStringLiteral("noteDetailScreen"));
    QList<MenuEntry> entries;
    // The entries are worked out once, so the icon and label show the completion state the page
    // was opened with. An open note offers "check" and a completed one offers "undo".
    for (const QString& key : menuKeys())
        entries.append({key, menuLabel(key),
                        key == QLatin1String("edit")       ? QStringLiteral("edit")
                        : key == QLatin1String("delete")   ? QStringLiteral("delete")
                        : m_note.isCompleted               ? QStringLiteral("undo")
                                                           : QStringLiteral("check")});
    // The callback keeps a bare this, which holds because the bar becomes a child of this page
    // when it is added to the layout below.
    auto* bar = new CustomAppBar({.title = barTitle(m_note.title),
                                  .menuItems = entries,
                                  .onMenuItemSelected = [this](const QString& key) { choose(key); }});
    m_stack = new QStackedWidget;
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    // The order of insertion matters: the indicator must be page 0 and the cards page 1, because
    // setBusy() selects them by index.
    m_stack->addWidget(loading);
    m_content = buildContent();
    // m_content points at the inner widget with the cards, not at the scroll area wrapped round
    // it.
    m_stack->addWidget(verticalScrollArea(m_content, this));
    // A stacked widget shows the first page it was given, so without this line the page would open
    // on the loading indicator.
    m_stack->setCurrentIndex(1);
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    layout->addWidget(bar);
    layout->addWidget(m_stack, 1);
}

// Keeps the bar title to 20 characters: one of 20 is left alone, and one of 21 is cut to 17 plus
// three dots. The header card still shows the full title.
QString NoteDetailScreen::barTitle(const QString& title)
{
    return title.size() > 20 ? title.left(17) + QStringLiteral("...") : title;
}

// Gives the keys in menu order. They must match the strings compared in choose(), which ignores a
// key it does not know.
QStringList NoteDetailScreen::menuKeys() const
{
    QStringList keys;
    if (m_note.noteType == TechnicianNoteType::personal)
        keys << QStringLiteral("edit");
    keys << QStringLiteral("complete") << QStringLiteral("delete");
    return keys;
}

// A key other than "edit" or "delete" falls through to the completion label, so a new key needs
// its own branch here and in the constructor's icon choice.
QString NoteDetailScreen::menuLabel(const QString& key) const
{
    if (key == QLatin1String("edit"))
        return QStringLiteral("Düzenle");
    if (key == QLatin1String("delete"))
        return QStringLiteral("Sil");
    return m_note.isCompleted ? QStringLiteral("Tamamlanmamış Olarak İşaretle") : QStringLiteral("Tamamlandı Olarak İşaretle");
}

// Dispatches a menu key. QCoro::connect starts the two coroutines from this ordinary function, and
// its callback is empty because each task reports its own outcome.
void NoteDetailScreen::choose(const QString& key)
{
    if (key == QLatin1String("edit"))
        edit();
    else if (key == QLatin1String("complete"))
        QCoro::connect(toggleCompletion(), this, [] {});
    else if (key == QLatin1String("delete"))
        QCoro::connect(confirmDelete(), this, [] {});
}

// Changes the flag and the visible page together, so isBusy() agrees with what is on screen.
void NoteDetailScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_stack->setCurrentIndex(busy ? 0 : 1);
}

// Flips the completion state on the server and leaves m_note as it was; success closes the page
// instead of refreshing it.
OwnedTask<void> NoteDetailScreen::toggleCompletion()
{
    // QPointer turns null when the page is destroyed. After the await, members may be used only
    // once this has been tested.
    QPointer<NoteDetailScreen> self(this);
    // Read once before the await, so the action sent and the message shown afterwards describe the
    // same change.
    const bool wasCompleted = m_note.isCompleted;
    setBusy(true);
    try {
        const QJsonObject data{{QStringLiteral("id"), m_note.id}};
        const QString action = wasCompleted ? QStringLiteral("markAsIncomplete") : QStringLiteral("completeNote");
        co_await NoteKit::call(m_functions, action, data, QStringLiteral("Durum güncellenemedi"));
        if (!self)
            co_return;
        showSuccess(wasCompleted ? QStringLiteral("Not tamamlanmamış olarak işaretlendi")
                                 : QStringLiteral("Not tamamlandı olarak işaretlendi"));
        // Busy is cleared before the pop, and nothing touches the page after it, since popping may
        // end the page's life.
        setBusy(false);
        if (pages())
            pages()->pop(true);
        co_return;
    } catch (const std::exception& e) {
        // Logging needs only the exception, so it happens even if the page has gone. The message
        // to the user needs the page and is tested separately.
        Logger::error(QStringLiteral("Not durum güncelleme hatası: ") + Logger::errorText(e));
        if (self)
            showError(QStringLiteral("Durum güncellenirken hata: ") + Logger::errorText(e));
    }
    // Reached only after a failure, because the success path has already returned. It brings the
    // cards back so the user can try again.
    if (self)
        setBusy(false);
}

// Asks before deleting. Closing the question without a yes leaves the note and the page untouched.
OwnedTask<void> NoteDetailScreen::confirmDelete()
{
    QPointer<NoteDetailScreen> self(this);
    const Question question{.title = QStringLiteral("Silme Onayı"),
                            .text = m_note.title + QStringLiteral(" adlı not silinecek. Emin misiniz?"),
                            .yes = QStringLiteral("Sil"),
                            .yesStyle = AppDialog::ActionStyle::danger};
    const bool yes = co_await askQuestion(this, question);
    // The page can disappear while the question is open, so it is tested before deleteNote() is
    // called on it.
    if (self && yes)
        co_await deleteNote();
}

// Deletes without asking, so a caller that wants a confirmation must go through confirmDelete().
// The await, guard and close steps follow the same order as in toggleCompletion().
OwnedTask<void> NoteDetailScreen::deleteNote()
{
    QPointer<NoteDetailScreen> self(this);
    setBusy(true);
    try {
        const QJsonObject data{{QStringLiteral("id"), m_note.id}};
        co_await NoteKit::call(m_functions, QStringLiteral("deleteNote"), data, QStringLiteral("Not silinemedi"));
        if (!self)
            co_return;
        showSuccess(QStringLiteral("Not başarıyla silindi"));
        setBusy(false);
        if (pages())
            pages()->pop(true);
        co_return;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Not silme hatası: ") + Logger::errorText(e));
        if (self)
            showError(QStringLiteral("Not silinirken hata: ") + Logger::errorText(e));
    }
    if (self)
        setBusy(false);
}

// The menu already hides editing for other note types, but this method is public, so the type is
// tested again here.
void NoteDetailScreen::edit()
{
    if (m_note.noteType != TechnicianNoteType::personal)
        return;
    // The editor page is handed a pointer to this page's own note, not a separate copy made here.
    NoteKit::pushNotePage(*this, m_page, QStringLiteral("CreateNoteScreen"), m_technicianId, &m_note,
                          [this](const QVariant& result) {
                              // A true result means the note was changed and these cards are
                              // stale, so this page closes with true as well and passes the news
                              // on. An empty or false result leaves it open.
                              if (result.toBool() && pages())
                                  pages()->pop(true);
                          });
}

// Cards -----------------------------------------------------------------------------------

QWidget* NoteDetailScreen::buildContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("noteDetailContent"));
    // The selector names this one widget, so the background colour is not inherited by the cards
    // inside it.
    content->setStyleSheet(QStringLiteral("#noteDetailContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(content, {16, 16, 16, 24}, 12);
    column->addWidget(headerCard());
    // Cards for optional data are left out entirely, while the header and metadata cards are
    // present for any note.
    if (m_note.addToAgenda)
        column->addWidget(agendaCard());
    if (m_note.relatedBuildingInfo || m_note.relatedElevatorInfo || m_note.relatedCustomerInfo)
        column->addWidget(relatedCard());
    if (!m_note.photoValues.isEmpty())
        column->addWidget(photosCard());
    column->addWidget(metadataCard());
    // Takes up the spare height, so a short note keeps its cards at the top instead of spreading
    // them out.
    column->addStretch(1);
    return content;
}

QWidget* NoteDetailScreen::headerCard()
{
    // NoteKit::section() returns the card and sets rows to the layout that the card's lines are
    // added to. The other card methods use the same pattern.
    QVBoxLayout* rows = nullptr;
    QWidget* card = NoteKit::section(QString(), QString(), &rows);
    card->setObjectName(QStringLiteral("noteHeaderCard"));
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(m_note.title);
    title->setObjectName(QStringLiteral("noteFullTitle"));
    // The title wraps here because this is where it can be read in full when the bar has shortened
    // it.
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1; border: none;").arg(
        AppColors::textPrimary.name()));
    top->addWidget(title, 1);
    // Aligned to the top, so the chip stays beside the first line of a title that wraps.
    top->addWidget(NoteKit::chip(TechnicianNotePriorityExtension::label(m_note.priority), AppColors::white,
                                 detailPriorityFill(m_note.priority)),
                   0, Qt::AlignTop);
    rows->addLayout(top);
    auto* chips = new QHBoxLayout;
    chips->addWidget(NoteKit::chip(TechnicianNoteCategoryExtension::label(m_note.category), AppColors::textSecondary,
                                   QColor(0xEEEEEE)));
    if (m_note.isCompleted)
        chips->addWidget(NoteKit::chip(QStringLiteral("Tamamlandı"), AppColors::success, QColor(0xE8F5E9), AppColors::success));
    else
        chips->addWidget(NoteKit::chip(QStringLiteral("Devam Ediyor"), QColor(0xE65100), QColor(0xFFF3E0), QColor(0xFB8C00)));
    chips->addStretch(1);
    rows->addLayout(chips);
    if (m_note.content) {
        rows->addWidget(detailHeading(QStringLiteral("İçerik")));
        auto* text = new QLabel(*m_note.content);
        text->setObjectName(QStringLiteral("noteContent"));
        text->setWordWrap(true);
        // Lets the user select the note's text with the mouse and copy it.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(AppColors::textSecondary.name()));
        rows->addWidget(text);
    }
    rows->addWidget(detailHeading(QStringLiteral("Detaylar")));
    rows->addWidget(detailInfoRow(QStringLiteral("Not Türü"), TechnicianNoteTypeExtension::label(m_note.noteType)));
    // The due date and the reminder are optional, and an absent one adds no row.
    if (m_note.dueDate)
        rows->addWidget(detailInfoRow(QStringLiteral("Bitiş Tarihi"),
                                      kDetailLocale.toString(*m_note.dueDate, QStringLiteral("dd.MM.yyyy HH:mm"))));
    if (m_note.reminderDateTime)
        rows->addWidget(detailInfoRow(QStringLiteral("Hatırlatma"),
                                      kDetailLocale.toString(*m_note.reminderDateTime, QStringLiteral("dd.MM.yyyy HH:mm"))));
    return card;
}

// Describes a repeat pattern in words. A missing pattern or type counts as daily, and a missing or
// non-integer interval counts as 1. So weekly with interval 2 gives "Her 2 haftada", weekly with
// interval 1 gives "Her hafta", and an unknown type gives "Özel tekrarlama".
QString NoteDetailScreen::recurrenceText(const std::optional<QJsonObject>& pattern)
{
    const QString type = pattern ? pattern->value(QLatin1String("type")).toString(QStringLiteral("daily")) : QStringLiteral("daily");
    const int interval = pattern ? pattern->value(QLatin1String("interval")).toInt(1) : 1;
    const QString n = QString::number(interval);
    if (type == QLatin1String("daily"))
        return interval == 1 ? QStringLiteral("Her gün") : QStringLiteral("Her ") + n + QStringLiteral(" günde");
    if (type == QLatin1String("weekly"))
        return interval == 1 ? QStringLiteral("Her hafta") : QStringLiteral("Her ") + n + QStringLiteral(" haftada");
    if (type == QLatin1String("monthly"))
        return interval == 1 ? QStringLiteral("Her ay") : QStringLiteral("Her ") + n + QStringLiteral(" ayda");
    return QStringLiteral("Özel tekrarlama");
}

QWidget* NoteDetailScreen::agendaCard()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = NoteKit::section(QStringLiteral("Ajanda Detayları"), QString(), &rows);
    card->setObjectName(QStringLiteral("noteAgendaCard"));
    // Only the day is shown, because the time of day has its own rows below.
    if (m_note.scheduledDate)
        rows->addWidget(detailInfoRow(QStringLiteral("Planlanan Tarih"),
                                      kDetailLocale.toString(m_note.scheduledDate->date(), QStringLiteral("dd MMM yyyy, dddd"))));
    // An all-day entry hides the start and end times even if the note carries them.
    if (m_note.isAllDay)
        rows->addWidget(detailInfoRow(QStringLiteral("Süre"), QStringLiteral("Tüm Gün")));
    else {
        if (m_note.startTime)
            rows->addWidget(detailInfoRow(QStringLiteral("Başlangıç Saati"), *m_note.startTime));
        if (m_note.endTime)
            rows->addWidget(detailInfoRow(QStringLiteral("Bitiş Saati"), *m_note.endTime));
    }
    rows->addWidget(detailInfoRow(QStringLiteral("Durum"), AgendaStatusExtension::label(m_note.agendaStatus)));
    // Both conditions must hold, so the daily fallback for a missing pattern in recurrenceText()
    // is not reached from here.
    if (m_note.isRecurring && m_note.recurringPattern)
        rows->addWidget(detailInfoRow(QStringLiteral("Tekrarlama"), recurrenceText(m_note.recurringPattern)));
    return card;
}

// A type name that matches no enum value is shown as "Diğer", so unfamiliar data still gets a
// readable row.
QString NoteDetailScreen::elevatorTypeText(const QString& type)
{
    const std::optional<ElevatorType> known = enumFromName<ElevatorType>(type);
    return known ? displayName(*known) : QStringLiteral("Diğer");
}

// Tells whether the end lies strictly after now; an end equal to now is no longer active, and text
// that parses neither as a timestamp nor as a date gives false. The caller passes now in, so a
// result can be worked out for any moment.
bool NoteDetailScreen::warrantyActive(const QString& end, const QDateTime& now)
{
    QDateTime at = DateTimeUtils::parseIsoOrInvalid(end);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(end, Qt::ISODate);
        if (!day.isValid())
            return false;
        // A value that parses only as a date stands for midnight at the start of that day in the
        // firm's time: 2024-06-30 is active at 23:59 on 29 June but not at 00:00 on 30 June.
        at = FirmTime::wallTime(day, QTime(0, 0));
    }
    return at > now;
}

// Adds rows for the building, elevator and customer objects, each of which may be absent. The
// small lambdas drop fields without a value, so partial data gives a shorter card and not blank
// rows.
QWidget* NoteDetailScreen::relatedCard()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = NoteKit::section(QStringLiteral("İlişkili Bilgiler"), QString(), &rows);
    card->setObjectName(QStringLiteral("noteRelatedCard"));
    // A missing key and a JSON null both count as absent. An empty string, 0 and false count as
    // present and do get a row.
    const auto present = [](const QJsonObject& map, const char* key) {
        const QJsonValue v = map.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    };
    // Adds the suffix after the conversion to text, so a capacity of 630 reads "630 kg". These
    // lambdas capture locals by reference and must not be kept beyond this method.
    const auto plain = [&](const QJsonObject& map, const char* key, const QString& label, const QString& suffix = {}) {
        if (present(map, key))
            rows->addWidget(detailInfoRow(label, detailJsonText(map.value(QLatin1String(key))) + suffix));
    };
    // False still gets a row, reading "Yok"; only an absent value is skipped. A value that is not
    // a boolean also reads as false.
    const auto yesNo = [&](const QJsonObject& map, const char* key, const QString& label) {
        if (present(map, key))
            rows->addWidget(detailInfoRow(label, map.value(QLatin1String(key)).toBool() ? QStringLiteral("Var")
                                                                                         : QStringLiteral("Yok")));
    };
    if (m_note.relatedBuildingInfo) {
        const QJsonObject& b = *m_note.relatedBuildingInfo;
        plain(b, "name", QStringLiteral("Bina Adı"));
        plain(b, "address", QStringLiteral("Adres"));
        plain(b, "district", QStringLiteral("İlçe"));
        plain(b, "city", QStringLiteral("Şehir"));
    }
    // The two headings inside are added without a test of their own, so an empty object is kept
    // out here; otherwise they would stand over no rows.
    if (m_note.relatedElevatorInfo && !m_note.relatedElevatorInfo->isEmpty()) {
        const QJsonObject& e = *m_note.relatedElevatorInfo;
        plain(e, "name", QStringLiteral("Asansör Adı"));
        plain(e, "brand", QStringLiteral("Marka"));
        plain(e, "model", QStringLiteral("Model"));
        plain(e, "serial_number", QStringLiteral("Seri No"));
        if (present(e, "type"))
            rows->addWidget(detailInfoRow(QStringLiteral("Cinsi"), elevatorTypeText(e.value(QLatin1String("type")).toString())));
        rows->addWidget(detailHeading(QStringLiteral("Teknik Özellikler")));
        plain(e, "capacity", QStringLiteral("Kapasite"), QStringLiteral(" kg"));
        plain(e, "number_of_stops", QStringLiteral("Durak Sayısı"));
        plain(e, "speed", QStringLiteral("Hız"), QStringLiteral(" m/dak"));
        yesNo(e, "has_gear", QStringLiteral("Dişli"));
        plain(e, "rope_size", QStringLiteral("Halat Ölçüsü"));
        yesNo(e, "has_motor", QStringLiteral("Motor"));
        rows->addWidget(detailHeading(QStringLiteral("Bakım ve Garanti")));
        if (present(e, "last_maintenance"))
            rows->addWidget(detailInfoRow(QStringLiteral("Son Bakım"), detailDateOnly(e.value(QLatin1String("last_maintenance")))));
        if (present(e, "label_color")) {
            // Static, so the table is built once and shared by later calls. A colour outside it is
            // labelled "Bilinmiyor".
            static const QHash<QString, QString> labels{{QStringLiteral("red"), QStringLiteral("Kırmızı Etiket")},
                                                        {QStringLiteral("blue"), QStringLiteral("Mavi Etiket")},
                                                        {QStringLiteral("green"), QStringLiteral("Yeşil Etiket")},
                                                        {QStringLiteral("yellow"), QStringLiteral("Sarı Etiket")}};
            rows->addWidget(detailInfoRow(QStringLiteral("Etiket Rengi"),
                                          labels.value(e.value(QLatin1String("label_color")).toString(),
                                                       QStringLiteral("Bilinmiyor"))));
        }
        // Both answers are shown, in bold and in contrasting colours, and only an absent value
        // leaves the row out.
        if (present(e, "include_in_maintenance")) {
            const bool in = e.value(QLatin1String("include_in_maintenance")).toBool();
            rows->addWidget(detailInfoRow(QStringLiteral("Bakım Kapsamında"), in ? QStringLiteral("Evet") : QStringLiteral("Hayır"),
                                          in ? AppColors::success : AppColors::error, true));
        }
        plain(e, "monthly_maintenance_fee", QStringLiteral("Aylık Bakım Ücreti"), QStringLiteral(" TL"));
        // Unlike the yes or no rows, this one appears only for true; false and absent look the
        // same to the user.
        if (present(e, "has_warranty") && e.value(QLatin1String("has_warranty")).toBool())
            rows->addWidget(detailInfoRow(QStringLiteral("Garanti Durumu"), QStringLiteral("Garanti Altında"), AppColors::success, true));
        // Does not depend on has_warranty: an end date is shown whenever there is one, and its
        // colour alone tells whether it has passed.
        if (present(e, "warranty_end")) {
            const QString end = e.value(QLatin1String("warranty_end")).toString();
            rows->addWidget(detailInfoRow(QStringLiteral("Garanti Bitiş"), detailDateOnly(QJsonValue(end)),
                                          warrantyActive(end, FirmTime::now()) ? AppColors::success
                                                                                            : QColor(0xF57C00)));
        }
    }
    if (m_note.relatedCustomerInfo) {
        const QJsonObject& c = *m_note.relatedCustomerInfo;
        plain(c, "company_name", QStringLiteral("Şirket"));
        plain(c, "customer_code", QStringLiteral("Müşteri Kodu"));
        plain(c, "contact_person", QStringLiteral("İletişim Kişisi"));
        plain(c, "phone", QStringLiteral("Telefon"));
        plain(c, "email", QStringLiteral("E-posta"));
    }
    return card;
}

QWidget* NoteDetailScreen::photosCard()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = NoteKit::section(QStringLiteral("Fotoğraflar"), QString(), &rows);
    card->setObjectName(QStringLiteral("notePhotosCard"));
    QStringList photos;
    // Entries that are not strings are dropped before counting, so the number shown matches the
    // tiles below.
    for (const QJsonValue& v : m_note.photoValues)
        if (v.isString())
            photos << v.toString();
    rows->addWidget(detailInfoRow(QStringLiteral("Fotoğraf Sayısı"), QString::number(photos.size())));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < photos.size(); ++i) {
        auto* tile = new ClickableFrame;
        tile->setObjectName(QStringLiteral("notePhotoThumb"));
        tile->setFixedSize(96, 96);
        // The tile has no layout, so the image is made its child and given the tile's full size by
        // hand.
        auto* image = new NetworkImage(QUrl(photos[i]), NetworkImage::Options{.radius = 8}, tile);
        image->setGeometry(0, 0, 96, 96);
        // Lets mouse events pass through the image to the tile, whose clicked signal opens the
        // photo.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Captured by value, because the local photos list is gone by the time a tile is clicked.
        const QString url = photos[i];
        connect(tile, &ClickableFrame::clicked, this, [this, url] { showPhoto(url); });
        // Fills rows of three from the left: index 4 goes to row 1, column 1, counting from zero.
        grid->addWidget(tile, i / 3, i % 3);
    }
    rows->addLayout(grid);
    return card;
}

// Opens one photo in a dialog with its own title bar and close button.
void NoteDetailScreen::showPhoto(const QString& url)
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("notePhotoDialog"));
    // Frees the dialog when it closes. Without this, each photo viewed would leave a hidden dialog
    // behind as a child of the page until the page itself is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumSize(500, 500);
    dialog->resize(500, 500);
    auto* column = Box::column(dialog, {0, 0, 0, 0});
    auto* bar = new QFrame;
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::primary.name()));
    auto* barRow = new QHBoxLayout(bar);
    auto* title = new QLabel(QStringLiteral("Fotoğraf"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    barRow->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kapat"), 20);
    close->setOnPrimary(true);
    connect(close, &QToolButton::clicked, dialog, &QDialog::close);
    barRow->addWidget(close);
    column->addWidget(bar);
    // The image takes the height left under the bar, and the contain fit shows the whole photo
    // instead of cropping it.
    column->addWidget(new NetworkImage(QUrl(url),
                                       NetworkImage::Options{.fit = NetworkImage::Fit::contain,
                                                             .errorText = QStringLiteral("Fotoğraf yüklenemedi"),
                                                             .errorColor = AppColors::error}),
                      1);
    // open() returns at once and leaves the dialog running, which is why it lives on the heap and
    // not in a local variable.
    dialog->open();
}

QWidget* NoteDetailScreen::metadataCard()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = NoteKit::section(QStringLiteral("Metadata"), QString(), &rows);
    card->setObjectName(QStringLiteral("noteMetadataCard"));
    // Shared by the rows below so their times line up in style, for example "05 Oca 2024, 09:30".
    const QString format = QStringLiteral("dd MMM yyyy, HH:mm");
    rows->addWidget(detailInfoRow(QStringLiteral("Oluşturulma"), kDetailLocale.toString(m_note.createdAt, format)));
    rows->addWidget(detailInfoRow(QStringLiteral("Son Güncelleme"), kDetailLocale.toString(m_note.updatedAt, format)));
    // For a manager-assigned note the stored value is replaced by the word "Yönetici"; for other
    // types it is shown as it is.
    if (m_note.assignedBy)
        rows->addWidget(detailInfoRow(QStringLiteral("Atayan"), m_note.noteType == TechnicianNoteType::managerAssigned
                                                                    ? QStringLiteral("Yönetici")
                                                                    : *m_note.assignedBy));
    // A completed note may lack a completion time. The row is still shown then, with "Bilinmeyor"
    // in place of the date.
    if (m_note.isCompleted)
        rows->addWidget(detailInfoRow(QStringLiteral("Tamamlanma"),
                                      m_note.completedAt ? kDetailLocale.toString(*m_note.completedAt, format)
                                                         : QStringLiteral("Bilinmeyor")));
    return card;
}
