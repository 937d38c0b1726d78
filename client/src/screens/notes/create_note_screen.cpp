/*
 * Lets a technician write a new note or edit one, and sends it to the server as a create or an
 * update. The constructor builds the widgets, copies a given note into them and starts the load,
 * which shows the form once the buildings and elevators are in. A pick of a building or elevator
 * stores its id and a JSON snapshot of the record in members; refreshLocation draws from the ids,
 * and noteBody sends ids and snapshots together. loadData and save both wait on the network, so
 * each checks that the screen still exists before touching it again.
 */
#include "screens/notes/create_note_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "platform/core/media_picker.h"
#include "screens/notes/note_kit.h"
#include "services/create_check.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "components/app_bars.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An empty time becomes JSON null, so the key stays in the snapshot instead of being left out.
QJsonValue editorLocalOrNull(const std::optional<QDateTime>& time)
{
    return time ? QJsonValue(DateTimeUtils::toIso(*time)) : QJsonValue();
}

// Reads hours and minutes and ignores what follows, so "08:30:00" gives 08:30. Text without a
// colon, with letters, or out of range such as "24:00" gives no time rather than midnight.
std::optional<QTime> editorTimeOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(':'));
    bool okH = false, okM = false;
    // value() returns an empty string past the end of the list, which toInt then refuses, so "8"
    // fails on the minutes without an index check.
    const int h = parts.value(0).toInt(&okH), m = parts.value(1).toInt(&okM);
    if (!okH || !okM || !QTime::isValid(h, m, 0))
        return std::nullopt;
    return QTime(h, m);
}

QLabel* editorLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("border: none; font-weight: 600;"));
    return label;
}

} // namespace

// The widgets must exist before fillFromNote writes to them, and the note must be filled in before
// loadData starts, because the load later reads the note's building and elevator from the members.
CreateNoteScreen::CreateNoteScreen(QString technicianId, std::optional<TechnicianNote> note, EdgeFunctionService& functions,
                                   const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_technicianId(std::move(technicianId)), m_note(std::move(note)), m_createKey(Uuid::v4()),
      m_functions(functions)
{
    setObjectName(QStringLiteral("createNoteScreen"));
    auto* bar = new CustomAppBar({.title = isEditing() ? QStringLiteral("Notu Düzenle") : QStringLiteral("Yeni Not Oluştur")});

    // The stack's pages are addressed by number: 0 while loading, 1 for the load error with its
    // retry button, and 2 for the form, which is added further down. Adding a page in between
    // would break the setCurrentIndex calls in loadData and showForm.
    const NoteKit::LoadStack load =
        NoteKit::loadStack(QStringLiteral("noteLoadError"), QStringLiteral("noteRetry"), QStringLiteral("Tekrar Dene"), false);
    m_stack = load.stack;
    m_loadErrorLabel = load.message;
    startsRequest(load.retry, [this] { return loadData(); });

    // the form
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("noteForm"));
    form->setStyleSheet(QStringLiteral("#noteForm { background: %1; }").arg(AppColors::background.name()));
    auto* outer = new QHBoxLayout(form);
    auto* column = new QWidget;
    column->setMaximumWidth(1200);
    auto* rows = Box::column(column, {16, 16, 16, 24}, 12);
    outer->addWidget(column, 1);

    QVBoxLayout* basic = nullptr;
    rows->addWidget(NoteKit::section(QStringLiteral("Temel Bilgiler"), QString(), &basic));
    basic->addWidget(editorLabel(QStringLiteral("Not Başlığı *")));
    m_title = new QLineEdit;
    TextLimit::apply(m_title, TextLimits::title, QStringLiteral("Not başlığı"));
    m_title->setObjectName(QStringLiteral("noteTitle"));
    basic->addWidget(m_title);
    // Stays hidden until save meets a blank title, and goes away again as soon as the user types.
    m_titleError = new QLabel(QStringLiteral("Not başlığı gereklidir"));
    m_titleError->setObjectName(QStringLiteral("noteTitleError"));
    m_titleError->setStyleSheet(QStringLiteral("color: %1; border: none; font-size: 12px;").arg(AppColors::error.name()));
    m_titleError->hide();
    basic->addWidget(m_titleError);
    basic->addWidget(editorLabel(QStringLiteral("İçerik")));
    m_content = new QPlainTextEdit;
    TextLimit::apply(m_content, TextLimits::note, QStringLiteral("Not"));
    m_content->setObjectName(QStringLiteral("noteContent"));
    m_content->setFixedHeight(84);
    basic->addWidget(m_content);
    auto* choices = new QGridLayout;
    m_typeBox = new QComboBox;
    m_typeBox->addItem(QStringLiteral("Kişisel Not"));
    m_category = NoteKit::categoryBox(QStringLiteral("noteCategory"));
    m_priority = NoteKit::priorityBox(QStringLiteral("notePriority"));
    // side by side on the desktop; one under the other on the phone, whose
    // width three drop-downs do not share
    const QList<std::pair<QString, QComboBox*>> boxes{{QStringLiteral("Not Türü *"), m_typeBox},
                                                       {QStringLiteral("Kategori *"), m_category},
                                                       {QStringLiteral("Öncelik *"), m_priority}};
    // Each choice takes two grid rows, the label above its box. On the desktop i = 2 lands in rows
    // 0 and 1 of column 2; on the phone it lands in rows 4 and 5 of column 0.
    for (int i = 0; i < boxes.size(); ++i) {
        const int row = isDesktop() ? 0 : 2 * i;
        const int column = isDesktop() ? i : 0;
        choices->addWidget(editorLabel(boxes[i].first), row, column);
        choices->addWidget(boxes[i].second, row + 1, column);
    }
    basic->addLayout(choices);

    m_agenda = new NoteKit::AgendaFields({QStringLiteral("Ajanda Ayarları"),
                                          QStringLiteral("Bu notu ajandada planlanmış bir görev olarak göstermek için kullanın"),
                                          QStringLiteral("Bu notu ajandada göster")});
    rows->addWidget(m_agenda);

    QVBoxLayout* place = nullptr;
    rows->addWidget(NoteKit::section(QStringLiteral("Lokasyon ve İlişkili Bilgiler"), QString(), &place));
    place->addWidget(editorLabel(QStringLiteral("Bina")));
    m_buildingButton = new QPushButton;
    m_buildingButton->setObjectName(QStringLiteral("noteBuilding"));
    m_buildingButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border: 1px solid %1; "
                                                   "border-radius: 8px; background: white; color: %2; }")
                                        .arg(AppColors::border.name(), AppColors::textPrimary.name()));
    place->addWidget(m_buildingButton);
    place->addWidget(editorLabel(QStringLiteral("Asansör")));
    m_elevator = new QComboBox;
    m_elevator->setObjectName(QStringLiteral("noteElevator"));
    place->addWidget(m_elevator);

    QVBoxLayout* photos = nullptr;
    rows->addWidget(NoteKit::section(QStringLiteral("Fotoğraflar"), QString(), &photos));
    m_photoGrid = new NoteKit::PhotoGrid;
    photos->addWidget(m_photoGrid);
    auto* photoButtons = new QHBoxLayout;
    m_camera = new QPushButton(QStringLiteral("Kamera"));
    m_gallery = new QPushButton(QStringLiteral("Galeri"));
    m_camera->setProperty("variant", QStringLiteral("outlined"));
    m_gallery->setProperty("variant", QStringLiteral("outlined"));
    photoButtons->addWidget(m_camera);
    photoButtons->addWidget(m_gallery);
    photos->addLayout(photoButtons);

    m_save = new BusyButton(isEditing() ? QStringLiteral("Notu Güncelle") : QStringLiteral("Notu Kaydet"));
    m_save->setObjectName(QStringLiteral("noteSave"));
    m_save->setMinimumHeight(44);
    rows->addWidget(m_save);
    rows->addStretch(1);
    // Becomes page 2 of the stack, the index that showForm switches to.
    m_stack->addWidget(verticalScrollArea(form, this));

    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    layout->addWidget(bar);
    layout->addWidget(m_stack, 1);

    connect(m_buildingButton, &QPushButton::clicked, this, [this] { QCoro::connect(pickBuilding(), this, [] {}); });
    // activated reports picks by the user only, so refilling the box in refreshLocation does not
    // come back here. The first entry carries an empty string as its data, which is turned into
    // "no elevator".
    connect(m_elevator, &QComboBox::activated, this, [this](int index) {
        const QString id = m_elevator->itemData(index).toString();
        chooseElevator(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    startsRequest(m_camera, [this] { return addPhoto(true); });
    startsRequest(m_gallery, [this] { return addPhoto(false); });
    connect(m_photoGrid, &NoteKit::PhotoGrid::removeRequested, this, [this](int i) { removePhoto(i); });
    // textEdited fires for typing but not for setText, so filling in a saved note does not trigger
    // it.
    connect(m_title, &QLineEdit::textEdited, this, [this] { m_titleError->hide(); });
    startsRequest(m_save, [this] { return save(); });

    // Runs before the load so that loadData finds the saved ids and snapshots when it rebuilds the
    // place data.
    if (isEditing())
        fillFromNote();
    QCoro::connect(loadData(), this, [] {});
}

// Call it only while editing, since it dereferences m_note unchecked. It copies the note into the
// widgets and members that noteBody reads, so whatever the user leaves alone goes back to the
// server with the update.
void CreateNoteScreen::fillFromNote()
{
    const TechnicianNote& n = *m_note;
    m_title->setText(n.title);
    m_content->setPlainText(n.content.value_or(QString()));
    // The type is kept in m_type, and noteBody sends it from there rather than from the type box.
    // An edited note therefore keeps its own type even though the box offers a single entry.
    m_type = n.noteType;
    // The enum value is used as the position in the box, while noteBody reads the item's data back
    // as the enum. Both agree only as long as the boxes list their entries in enum order; this
    // holds for the priority as well.
    m_category->setCurrentIndex(int(n.category));
    m_priority->setCurrentIndex(int(n.priority));
    m_agenda->onAgenda = n.addToAgenda;
    // Without a saved date the day is left as the agenda fields had it.
    if (n.scheduledDate)
        m_agenda->day = n.scheduledDate->date();
    m_agenda->start = editorTimeOf(n.startTime);
    m_agenda->end = editorTimeOf(n.endTime);
    m_agenda->allDay = n.isAllDay;
    m_agenda->recurring = n.isRecurring;
    // A pattern lacking a usable type counts as daily, and one lacking a usable interval as 1, so
    // an empty pattern object reads as "every 1 day".
    if (n.recurringPattern) {
        m_agenda->recurrenceType = n.recurringPattern->value(QLatin1String("type")).toString(QStringLiteral("daily"));
        m_agenda->interval = n.recurringPattern->value(QLatin1String("interval")).toInt(1);
    }
    // The values above were written straight into the fields' members, so the agenda widget has to
    // be told to show them.
    m_agenda->refresh();
    m_photoGrid->setPhotos(n.photos());
    // The snapshots saved with the note are kept as a fallback: if its building or elevator is no
    // longer among the loaded records, noteBody still sends these.
    m_buildingData = n.relatedBuildingInfo;
    m_elevatorData = n.relatedElevatorInfo;
    m_customerData = n.relatedCustomerInfo;
    m_buildingId = n.buildingId;
    m_elevatorId = n.elevatorId;
}

// m_busy is what save tests to refuse a second run, and the disabled buttons show the same state
// to the user. addPhoto switches it through a callback, so a note cannot be saved while a photo is
// being added. The text fields stay editable.
void CreateNoteScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setBusy(busy);
    m_save->setEnabled(!busy);
    m_camera->setEnabled(!busy);
    m_gallery->setEnabled(!busy);
}

// Used for the first load and for the retry button. It asks for the buildings, then for the
// elevators, and stores both lists only after the last wait, so a failed run leaves the earlier
// lists untouched and ends on the error page.
OwnedTask<void> CreateNoteScreen::loadData()
{
    // The user may close the screen during a wait. The pointer then turns null, and each wait is
    // followed by a check before any member is used.
    QPointer<CreateNoteScreen> self(this);
    m_loading = true;
    m_loadError.clear();
    m_stack->setCurrentIndex(0);
    try {
        const QJsonObject who{{QStringLiteral("technicianId"), m_technicianId}};
        // requests named before the wait (GCC 12 and temporaries of a co_await)
        const QJsonObject buildingsRequest = EdgeReply::body(QStringLiteral("getActiveBuildingsByTechnician"), who);
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("building-operations"), buildingsRequest);
        if (!self)
            co_return;
        // A refused building request is thrown, so it ends on the error page in the same way as a
        // failed call.
        if (!EdgeReply::succeeded(reply))
            throw AppException(NoteKit::failureOf(reply, QStringLiteral("Buildings could not be loaded")));
        QList<Building> buildings;
        for (const QJsonValue& row : reply.value(QLatin1String("buildings")).toArray())
            buildings.append(Building::fromJson(row.toObject()));
        QList<Elevator> elevators;
        // Without buildings there is nothing to attach an elevator to, so the second request is
        // skipped and the list stays empty.
        if (!buildings.isEmpty()) {
            const QJsonObject elevatorsRequest = EdgeReply::body(QStringLiteral("getActiveElevatorsByTechnician"), who);
            const QJsonObject lifts = co_await m_functions.callFunction(QStringLiteral("elevator-operations"), elevatorsRequest);
            if (!self)
                co_return;
            // A refused elevator request is tolerated: the form opens with buildings and no
            // elevators. An exception from the call itself still goes to the error page.
            if (EdgeReply::succeeded(lifts))
                for (const QJsonValue& row : lifts.value(QLatin1String("elevators")).toArray())
                    elevators.append(Elevator::fromJson(row.toObject()));
        }
        m_buildings = buildings;
        m_elevators = elevators;
        m_loading = false;
        showForm();
        if (isEditing()) {
            // rebuild the place data from today's records, as if picked again
            const std::optional<QString> building = m_buildingData && m_buildingData->contains(QLatin1String("id"))
                                                        ? std::optional(m_buildingData->value(QLatin1String("id")).toVariant().toString())
                                                        : m_buildingId;
            // An id inside the snapshot wins over the separate id member. Going through a variant
            // accepts ids stored as text or as a number, so 17 becomes "17"; a JSON null becomes
            // an empty string, which is skipped below.
            const std::optional<QString> elevator = m_elevatorData && m_elevatorData->contains(QLatin1String("id"))
                                                        ? std::optional(m_elevatorData->value(QLatin1String("id")).toVariant().toString())
                                                        : m_elevatorId;
            // Runs on a later turn of the event loop, after the form is shown. With this as its
            // context, Qt drops the call if the screen is destroyed first. The ids are captured by
            // value, so changes to the members made here do not affect them.
            QTimer::singleShot(0, this, [this, building, elevator] {
                // The building goes first: it fills the elevator list and the building snapshot,
                // and chooseElevator looks up a building itself only when that snapshot is
                // missing.
                if (building && !building->isEmpty())
                    chooseBuilding(building);
                if (elevator && !elevator->isEmpty())
                    chooseElevator(elevator);
                refreshLocation();
            });
        }
    } catch (const std::exception& e) {
        // Logged before the check on self, because a failure is worth recording even when the
        // screen has gone and no error page can be shown.
        Logger::error(QStringLiteral("Error loading data"), e);
        if (!self)
            co_return;
        m_loading = false;
        m_loadError = QStringLiteral("Veriler yüklenirken hata oluştu: ") + Logger::errorText(e);
        m_loadErrorLabel->setText(m_loadError);
        m_stack->setCurrentIndex(1);
    }
}

// The location widgets are filled before the page is switched, so the form never appears with an
// empty building button.
void CreateNoteScreen::showForm()
{
    refreshLocation();
    m_stack->setCurrentIndex(2);
}

// Sets the id, the elevators on offer and the snapshots for the building and its customer, then
// redraws. Passing no id clears the building and customer. An id that matches no loaded building
// leaves the existing snapshots as they were.
void CreateNoteScreen::chooseBuilding(std::optional<QString> buildingId)
{
    m_buildingId = buildingId;
    // A new note drops its elevator along with the old building. An edited note keeps it, because
    // loadData re-picks the saved building through this method.
    if (!isEditing()) {
        m_elevatorId.reset();
        m_elevatorData.reset();
    }
    m_buildingElevators.clear();
    if (!buildingId) {
        m_buildingData.reset();
        m_customerData.reset();
        refreshLocation();
        return;
    }
    // Removes duplicate elevators by id: the first occurrence decides the position, the last one
    // the content. Rows A, B, A2, where A2 has the same id as A, give A2, B.
    QStringList order;
    QHash<QString, Elevator> byId;
    for (const Elevator& e : m_elevators)
        if (e.buildingId == *buildingId) {
            if (!byId.contains(e.id))
                order << e.id;
            byId.insert(e.id, e);
        }
    for (const QString& id : order)
        m_buildingElevators.append(byId.value(id));
    for (const Building& b : m_buildings)
        if (b.id == *buildingId) {
            // A building without a manager sends the customer code as null, both here and in the
            // customer data.
            const QJsonValue code = b.manager ? QJsonValue(b.manager->customerCode) : QJsonValue();
            m_buildingData = QJsonObject{{QStringLiteral("id"), b.id},           {QStringLiteral("name"), b.name},
                                         {QStringLiteral("address"), b.address}, {QStringLiteral("district"), b.district},
                                         {QStringLiteral("city"), b.province},   {QStringLiteral("customer_code"), code}};
            // Reads one field of the manager, or gives null when the building has none, so that
            // every key is present in either case.
            const auto m = [&](auto get) { return b.manager ? QJsonValue(get(*b.manager)) : QJsonValue(); };
            // The manager's full name serves as both the company name and the contact person.
            m_customerData = QJsonObject{
                {QStringLiteral("customer_code"), code},
                {QStringLiteral("company_name"), m([](const Customer& c) { return c.fullName; })},
                {QStringLiteral("contact_person"), m([](const Customer& c) { return c.fullName; })},
                {QStringLiteral("phone"), m([](const Customer& c) { return c.phone; })},
                {QStringLiteral("email"), m([](const Customer& c) { return c.email; })},
                {QStringLiteral("building_name"), b.name}};
        }
    refreshLocation();
}

// Searches all loaded elevators, not only those of the chosen building, so a saved elevator is
// found even if no building has been picked. An id that matches nothing is still stored, while the
// snapshot stays as it was.
void CreateNoteScreen::chooseElevator(std::optional<QString> elevatorId)
{
    m_elevatorId = elevatorId;
    if (!elevatorId) {
        m_elevatorData.reset();
        refreshLocation();
        return;
    }
    for (const Elevator& e : m_elevators) {
        if (e.id != *elevatorId)
            continue;
        // A copy of the elevator as it is now, sent along with the note. The gear and motor flags
        // have three states: unknown is written as null and not as false. Enums are stored by
        // name.
        m_elevatorData = QJsonObject{
            {QStringLiteral("id"), e.id},
            {QStringLiteral("name"), e.name},
            {QStringLiteral("brand"), e.brand},
            {QStringLiteral("model"), e.model},
            {QStringLiteral("capacity"), e.capacity},
            {QStringLiteral("serial_number"), e.serialNumber},
            {QStringLiteral("type"), enumName(e.type)},
            {QStringLiteral("number_of_stops"), e.numberOfStops},
            {QStringLiteral("speed"), e.speed},
            {QStringLiteral("has_gear"), e.hasGear ? QJsonValue(*e.hasGear) : QJsonValue()},
            {QStringLiteral("rope_size"), e.ropeSize},
            {QStringLiteral("has_motor"), e.hasMotor ? QJsonValue(*e.hasMotor) : QJsonValue()},
            {QStringLiteral("last_maintenance"), editorLocalOrNull(e.lastMaintenance)},
            {QStringLiteral("label_color"), enumName(e.labelColor)},
            {QStringLiteral("include_in_maintenance"), e.includeInMaintenance},
            {QStringLiteral("monthly_maintenance_fee"), e.monthlyMaintenanceFee},
            {QStringLiteral("warranty_end"), editorLocalOrNull(e.warrantyEnd)},
            {QStringLiteral("has_warranty"), e.hasWarranty}};
        // Applies when an elevator is known but no building snapshot is, for instance an edited
        // note saved with an elevator alone. The snapshots are then taken from the elevator's own
        // building, while m_buildingId stays unset.
        if (!m_buildingData && !e.buildingId.isEmpty())
            for (const Building& b : m_buildings)
                if (b.id == e.buildingId) {
                    const QJsonValue code = b.manager ? QJsonValue(b.manager->customerCode) : QJsonValue();
                    m_buildingData = QJsonObject{{QStringLiteral("id"), b.id},           {QStringLiteral("name"), b.name},
                                                 {QStringLiteral("address"), b.address}, {QStringLiteral("district"), b.district},
                                                 {QStringLiteral("city"), b.province},   {QStringLiteral("customer_code"), code}};
                    m_customerData = QJsonObject{
                        {QStringLiteral("customer_code"), code},
                        {QStringLiteral("company_name"), b.manager ? QJsonValue(b.manager->fullName) : QJsonValue()},
                        {QStringLiteral("building_name"), b.name}};
                }
    }
    refreshLocation();
}

// Redraws the building button and the elevator box from the members and changes none of them, so
// it can be called after any change and as often as needed.
void CreateNoteScreen::refreshLocation()
{
    QString text = QStringLiteral("Bina seçin");
    for (const Building& b : m_buildings)
        if (m_buildingId && b.id == *m_buildingId)
            text = b.name + QStringLiteral(" - ") + b.district;
    m_buildingButton->setText(text);
    // Clearing and refilling changes the current index several times; blocking the signals keeps
    // those steps from looking like changes made by the user.
    const QSignalBlocker block(m_elevator);
    m_elevator->clear();
    m_elevator->addItem(QStringLiteral("Asansör Seç (Opsiyonel)"), QString());
    for (const Elevator& e : m_buildingElevators)
        m_elevator->addItem(e.name, e.id);
    // findData gives -1 for an elevator that is not on the list, and the box then shows the
    // "choose" entry. Only the display falls back: m_elevatorId keeps its value and is still sent.
    const int at = m_elevatorId ? m_elevator->findData(*m_elevatorId) : 0;
    m_elevator->setCurrentIndex(at < 0 ? 0 : at);
}

// The picker is given the current id, or an empty string for none, and reports the choice through
// chooseBuilding, so a pick by hand and the re-pick in loadData take the same path.
OwnedTask<void> CreateNoteScreen::pickBuilding()
{
    co_await NoteKit::pickBuilding(this, m_buildings, m_buildingId.value_or(QString()),
                                   [this](const std::optional<QString>& id) { chooseBuilding(id); });
}

// The shared helper runs the whole sequence. This screen supplies the source of the image, its
// busy switch and the grid that holds the result, from which noteBody later reads the photos.
OwnedTask<void> CreateNoteScreen::addPhoto(bool fromCamera)
{
    co_await NoteKit::addPickedPhoto(
        this, [fromCamera] { return MediaPicker::shared().pickImage(fromCamera); }, m_functions,
        [this](bool busy) { setBusy(busy); }, m_photoGrid);
}

const QStringList& CreateNoteScreen::photos() const { return m_photoGrid->photos(); }

void CreateNoteScreen::removePhoto(int index)
{
    m_photoGrid->removeAt(index);
}

// Builds the body from the current widgets and members without changing anything. Absent values
// are written as explicit nulls rather than left out.
QJsonObject CreateNoteScreen::noteBody() const
{
    const auto orNull = [](const std::optional<QJsonObject>& o) { return o ? QJsonValue(*o) : QJsonValue(); };
    const NoteKit::AgendaFields& a = *m_agenda;
    // The form has no fields for the due date and the reminder, so an edited note's own values are
    // passed through and a new note sends null. Without that an update would not carry them.
    QJsonObject body{
        {QStringLiteral("technicianId"), m_technicianId},
        {QStringLiteral("title"), m_title->text().trimmed()},
        {QStringLiteral("content"), m_content->toPlainText().trimmed()},
        {QStringLiteral("noteType"), TechnicianNoteTypeExtension::toWire(m_type)},
        {QStringLiteral("priority"), TechnicianNotePriorityExtension::toWire(TechnicianNotePriority(m_priority->currentData().toInt()))},
        {QStringLiteral("category"), TechnicianNoteCategoryExtension::toWire(TechnicianNoteCategory(m_category->currentData().toInt()))},
        {QStringLiteral("buildingId"), Json::orNull(m_buildingId)},
        {QStringLiteral("elevatorId"), Json::orNull(m_elevatorId)},
        {QStringLiteral("dueDate"), TechnicianNote::noteTimeToJson(m_note ? m_note->dueDate : std::nullopt)},
        {QStringLiteral("reminderDateTime"),
         TechnicianNote::noteTimeToJson(m_note ? m_note->reminderDateTime : std::nullopt)},
        {QStringLiteral("addToAgenda"), a.onAgenda},
        {QStringLiteral("agendaStatus"), QStringLiteral("scheduled")},
        {QStringLiteral("photos"), QJsonArray::fromStringList(m_photoGrid->photos())},
        {QStringLiteral("relatedBuildingInfo"), orNull(m_buildingData)},
        {QStringLiteral("relatedElevatorInfo"), orNull(m_elevatorData)},
        {QStringLiteral("relatedCustomerInfo"), orNull(m_customerData)}};
    if (a.onAgenda) {
        body[QStringLiteral("scheduledDate")] = a.day ? QJsonValue(a.day->toString(Qt::ISODate)) : QJsonValue();
        // Hours and minutes with leading zeros, so five past nine is sent as "09:05", a form that
        // editorTimeOf reads back.
        body[QStringLiteral("startTime")] = a.start ? QJsonValue(a.start->toString(QStringLiteral("HH:mm"))) : QJsonValue();
        body[QStringLiteral("endTime")] = a.end ? QJsonValue(a.end->toString(QStringLiteral("HH:mm"))) : QJsonValue();
        body[QStringLiteral("isAllDay")] = a.allDay;
        body[QStringLiteral("isRecurring")] = a.recurring;
        body[QStringLiteral("recurringPattern")] =
            a.recurring ? QJsonValue(QJsonObject{{QStringLiteral("type"), a.recurrenceType}, {QStringLiteral("interval"), a.interval}})
                        : QJsonValue();
    } else {
        // A note kept off the agenda is filed as an all-day entry for today, by the firm's date.
        // Times and recurrence are overwritten with null or false, so settings still held by the
        // agenda fields do not reach the server.
        body[QStringLiteral("scheduledDate")] = FirmTime::today().toString(Qt::ISODate);
        body[QStringLiteral("startTime")] = QJsonValue();
        body[QStringLiteral("endTime")] = QJsonValue();
        body[QStringLiteral("isAllDay")] = true;
        body[QStringLiteral("isRecurring")] = false;
        body[QStringLiteral("recurringPattern")] = QJsonValue();
    }
    // An update names its note by id. A create sends the key made in the constructor, so pressing
    // save again after a failure repeats the same key instead of asking for another note.
    if (m_note)
        body[QStringLiteral("id")] = m_note->id;
    else
        body[QStringLiteral("idempotencyKey")] = m_createKey;
    return body;
}

namespace {

// One send of a note; an answer that never came fails as such, so that a
// create can be checked by sending it again.
QCoro::Task<void> sendNote(EdgeFunctionService* functions, QJsonObject request, QString failure)
{
    const QJsonObject reply = co_await functions->callFunction(NoteKit::kFunction, request);
    // Tested before the general success check, so that a lost answer is reported with its own text
    // and not as a refusal by the server.
    if (EdgeFunctionService::isNoAnswerResult(reply))
        throw AppException(EdgeReply::errorText(reply));
    if (!EdgeReply::succeeded(reply))
        throw AppException(NoteKit::failureOf(reply, failure));
}

} // namespace

// Checks the title, sends the note and closes the screen on success. On failure the screen stays
// open with everything the user entered, ready for another try.
OwnedTask<void> CreateNoteScreen::save()
{
    if (m_busy)
        co_return;
    // Trimmed just as in noteBody, so a title of spaces alone counts as missing.
    if (m_title->text().trimmed().isEmpty()) {
        m_titleError->show();
        m_title->setFocus();
        co_return;
    }
    QPointer<CreateNoteScreen> self(this);
    setBusy(true);
    const bool editing = isEditing();
    try {
        // The body is put together before the first wait. Anything typed while the request is
        // under way is not part of what is sent.
        const QJsonObject request =
            EdgeReply::body(editing ? QStringLiteral("updateNote") : QStringLiteral("createNote"), noteBody());
        const QString failure = editing ? QStringLiteral("Not güncellenemedi") : QStringLiteral("Not oluşturulamadı");
        if (editing) {
            co_await sendNote(&m_functions, request, failure);
        } else {
            // a note whose answer was lost is checked under its own key, never made twice
            // (named before the wait: GCC frees a temporary of a co_await's expression twice)
            const std::function<QCoro::Task<void>()> create = [functions = &m_functions, request, failure] {
                // May be called more than once, and each call sends a copy of the same request
                // with the same key. It captures the service and not the screen, so a repeated
                // send does not depend on the screen still being open.
                return sendNote(functions, request, failure);
            };
            // Can be called after the screen has closed, hence the guarded pointer instead of
            // this.
            const std::function<void()> checking = [self] {
                if (self)
                    self->showInfo(CreateCheck::checking);
            };
            co_await CreateCheck::send(create, checking);
        }
        if (!self)
            co_return;
        Logger::info(editing ? QStringLiteral("Note updated successfully") : QStringLiteral("Note created successfully"));
        showSuccess(editing ? QStringLiteral("Not başarıyla güncellendi") : QStringLiteral("Not başarıyla oluşturuldu"));
        // Released by hand here because this path returns before the reset at the end of the
        // method.
        setBusy(false);
        if (pages())
            pages()->pop(true);
        co_return;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error creating note"), e);
        // An unknown outcome is shown as a warning and not as an error, since the note may have
        // been created after all.
        if (const auto* unknown = dynamic_cast<const CreateCheck::UnknownOutcome*>(&e); unknown && self)
            showWarning(unknown->message());
        else if (self)
            showError(QStringLiteral("Not oluşturulurken hata: ") + Logger::errorText(e));
    }
    if (self)
        setBusy(false);
}
