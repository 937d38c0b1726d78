/*
 * Lets a manager write a note and assign it to one technician or several, with an optional
 * building, elevator, photos and agenda entry. Opening the screen starts three separate loads, and
 * the form appears when the last of them has ended, even if some failed. Technician and place
 * picks go through setters that change the members and then redraw the widgets from them, so
 * noteData reads those picks from members and the remaining values from the input fields. submit
 * checks the input, sends a single request for either mode and closes the screen when the reply
 * reports success.
 */
#include "screens/notes/manager_note_assignment_screen.h"

#include "layouts/box_layouts.h"
#include "utils/app_exception.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/multi_select_dropdown.h"
#include "components/toggle_switch.h"
#include "layouts/page_navigator.h"
#include "platform/core/media_picker.h"
#include "providers/route_provider.h"
#include "screens/notes/note_kit.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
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
#include <QVBoxLayout>

namespace {

QLabel* assignLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("border: none; font-weight: 600;"));
    return label;
}

// Created hidden; submit shows it when its check fails, and a correction by the user hides it
// again.
QLabel* assignError(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px;").arg(AppColors::error.name()));
    label->hide();
    return label;
}

} // namespace

// Builds the two pages of the stack, connects the widgets, draws them once in their empty state
// and only then starts loading. Page 0 is the loading view and page 1 the form; there is no error
// page, because a failed load only leaves its list empty.
ManagerNoteAssignmentScreen::ManagerNoteAssignmentScreen(Deps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("managerNoteAssignmentScreen"));
    m_stack = new QStackedWidget;
    m_stack->addWidget(NoteKit::loadingView());

    auto* formPage = new QWidget;
    auto* formColumn = Box::column(formPage, {0, 0, 0, 0}, 0);
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("assignForm"));
    auto* rows = Box::column(form, {16, 16, 16, 16}, 12);
    if (isDesktop()) {
        auto* heading = new QLabel(QStringLiteral("Not Ata"));
        heading->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700; color: %1;").arg(AppColors::primary.name()));
        rows->addWidget(heading);
    }

    // technicians
    m_modeSwitch = new ToggleSwitch;
    m_modeSwitch->setObjectName(QStringLiteral("severalTechnicians"));
    QVBoxLayout* who = nullptr;
    rows->addWidget(NoteKit::section(QStringLiteral("Teknisyen Seçimi"), QStringLiteral("Notunuzu atayacağınız teknisyenleri seçin"),
                                     &who, m_modeSwitch));
    m_technicianBox = new QComboBox;
    m_technicianBox->setObjectName(QStringLiteral("assignTechnician"));
    // A combo box shows its placeholder while no entry is current, which is why refreshTechnicians
    // sets index -1 when nobody is selected.
    m_technicianBox->setPlaceholderText(QStringLiteral("Teknisyen *"));
    who->addWidget(m_technicianBox);
    // The dropdown works with bare ids as its items. Its selection is turned into strings and
    // handed to setSelected, the same entry point the single box uses.
    m_multi = new MultiSelectDropdown({.onSelectionChanged =
                                           [this](const QList<QVariant>& chosen) {
                                               QStringList ids;
                                               for (const QVariant& v : chosen)
                                                   ids << v.toString();
                                               setSelected(ids);
                                           },
                                       .itemLabel =
                                           [this](const QVariant& id) {
                                               // Looks up the name each time it is asked, so it
                                               // follows the current technician list. An id that is
                                               // not on the list is shown as it is.
                                               for (const User& t : m_technicians)
                                                   if (t.id == id.toString())
                                                       return t.name;
                                               return id.toString();
                                           },
                                       .hint = QStringLiteral("Teknisyen seçin...")});
    m_multi->setObjectName(QStringLiteral("assignTechnicians"));
    who->addWidget(m_multi);
    m_selectedCount = new QLabel;
    m_selectedCount->setObjectName(QStringLiteral("assignSelectedCount"));
    m_selectedCount->setStyleSheet(QStringLiteral("border: none; color: %1;").arg(AppColors::info.name()));
    who->addWidget(m_selectedCount);
    // This is the wording for a single technician; submit replaces it to suit the mode before
    // showing it.
    m_technicianError = assignError(QStringLiteral("Lütfen bir teknisyen seçin"));
    m_technicianError->setObjectName(QStringLiteral("assignTechnicianError"));
    who->addWidget(m_technicianError);

    // basics
    QVBoxLayout* basic = nullptr;
    rows->addWidget(NoteKit::section(QStringLiteral("Temel Bilgiler"), QStringLiteral("Not başlığı ve içeriği bilgilerini girin"),
                                     &basic));
    basic->addWidget(assignLabel(QStringLiteral("Not Başlığı *")));
    m_title = new QLineEdit;
    TextLimit::apply(m_title, TextLimits::title, QStringLiteral("Not başlığı"));
    m_title->setObjectName(QStringLiteral("assignTitle"));
    basic->addWidget(m_title);
    m_titleError = assignError(QStringLiteral("Lütfen başlık girin"));
    m_titleError->setObjectName(QStringLiteral("assignTitleError"));
    basic->addWidget(m_titleError);
    basic->addWidget(assignLabel(QStringLiteral("İçerik")));
    m_content = new QPlainTextEdit;
    TextLimit::apply(m_content, TextLimits::note, QStringLiteral("Not"));
    m_content->setObjectName(QStringLiteral("assignContent"));
    m_content->setFixedHeight(84);
    basic->addWidget(m_content);
    auto* choices = new QGridLayout;
    m_priority = NoteKit::priorityBox(QStringLiteral("assignPriority"));
    m_category = NoteKit::categoryBox(QStringLiteral("assignCategory"));
    choices->addWidget(assignLabel(QStringLiteral("Öncelik *")), 0, 0);
    choices->addWidget(assignLabel(QStringLiteral("Kategori *")), 0, 1);
    choices->addWidget(m_priority, 1, 0);
    choices->addWidget(m_category, 1, 1);
    basic->addLayout(choices);

    // place
    QVBoxLayout* place = nullptr;
    rows->addWidget(NoteKit::section(QStringLiteral("Lokasyon Bilgileri"),
                                     QStringLiteral("İsteğe bağlı olarak bina ve asansör seçebilirsiniz"), &place));
    m_buildingButton = new QPushButton;
    m_buildingButton->setObjectName(QStringLiteral("assignBuilding"));
    place->addWidget(m_buildingButton);
    place->addWidget(assignLabel(QStringLiteral("Asansör (Opsiyonel)")));
    m_elevator = new QComboBox;
    m_elevator->setObjectName(QStringLiteral("assignElevator"));
    place->addWidget(m_elevator);
    // Explains the disabled elevator box; refreshLocation shows it only while no building is
    // chosen.
    m_elevatorHint = new QLabel(QStringLiteral("Önce bir bina seçin"));
    m_elevatorHint->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 11px;").arg(AppColors::textSecondary.name()));
    place->addWidget(m_elevatorHint);

    // photos
    QVBoxLayout* photos = nullptr;
    rows->addWidget(NoteKit::section(QStringLiteral("Fotoğraflar"),
                                     QStringLiteral("İsteğe bağlı olarak nota fotoğraf ekleyebilirsiniz"), &photos));
    m_photoGrid = new NoteKit::PhotoGrid;
    photos->addWidget(m_photoGrid);
    m_addPhoto = new QPushButton(QStringLiteral("Fotoğraf Ekle"));
    m_addPhoto->setObjectName(QStringLiteral("assignAddPhoto"));
    m_addPhoto->setProperty("variant", QStringLiteral("outlined"));
    photos->addWidget(m_addPhoto);

    m_agenda = new NoteKit::AgendaFields(
        {QStringLiteral("Teknisyen Ajandasına Ekle"),
         QStringLiteral("Bu notu teknisyen ajandasında planlanmış bir görev olarak göstermek için kullanın"),
         QStringLiteral("Bu notu teknisyen ajandasında göster")});
    rows->addWidget(m_agenda);
    rows->addStretch(1);

    QWidget* panel = form;
    // The selector names the form by its object name, so the background and rounding do not spread
    // to the widgets inside it.
    if (isDesktop())
        form->setStyleSheet(QStringLiteral("#assignForm { background: white; border-radius: 12px; }"));
    else
        form->setStyleSheet(QStringLiteral("#assignForm { background: %1; }").arg(AppColors::background.name()));
    // Only the form scrolls. The action row is added below the scroll area, so cancel and assign
    // stay in view however long the form gets.
    formColumn->addWidget(verticalScrollArea(panel, this), 1);
    auto* actions = new QFrame;
    actions->setObjectName(QStringLiteral("assignActions"));
    actions->setStyleSheet(QStringLiteral("#assignActions { background: white; border-top: 1px solid %1; }").arg(
        AppColors::border.name()));
    auto* actionRow = Box::row(actions, {16, 10, 16, 10});
    m_cancel = new QPushButton(QStringLiteral("İptal"));
    m_cancel->setObjectName(QStringLiteral("assignCancel"));
    m_cancel->setProperty("variant", QStringLiteral("outlined"));
    m_assign = new BusyButton(QStringLiteral("Ata"));
    m_assign->setObjectName(QStringLiteral("assignSubmit"));
    m_cancel->setMinimumHeight(42);
    m_assign->setMinimumHeight(42);
    actionRow->addWidget(m_cancel, 1);
    actionRow->addWidget(m_assign, 2);
    formColumn->addWidget(actions);
    m_stack->addWidget(formPage);

    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    // On the phone the title comes from the app bar, on the desktop from the heading inside the
    // form.
    if (!isDesktop())
        layout->addWidget(new CustomAppBar({.title = QStringLiteral("Not Ata")}));
    layout->addWidget(m_stack, 1);

    connect(m_modeSwitch, &QAbstractButton::toggled, this, [this](bool on) { setSeveralMode(on); });
    // The position in the box doubles as the position in m_technicians, because refreshTechnicians
    // adds the entries in list order without a leading "none" entry. Adding such an entry would
    // shift every pick by one.
    connect(m_technicianBox, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_technicians.size())
            setSelected({m_technicians[i].id});
    });
    connect(m_buildingButton, &QPushButton::clicked, this, [this] { QCoro::connect(pickBuilding(), this, [] {}); });
    // The "none" entries carry an empty string as data, which becomes "no elevator" here.
    connect(m_elevator, &QComboBox::activated, this, [this](int i) {
        const QString id = m_elevator->itemData(i).toString();
        chooseElevator(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    startsRequest(m_addPhoto, [this] { return addPhoto(); });
    connect(m_photoGrid, &NoteKit::PhotoGrid::removeRequested, this, [this](int i) { removePhoto(i); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeScreen(); });
    startsRequest(m_assign, [this] { return submit(); });
    connect(m_title, &QLineEdit::textEdited, this, [this] { m_titleError->hide(); });
    // Both are called before any data is there, to hide the dropdown of the inactive mode and to
    // put the elevator box in its disabled state.
    refreshTechnicians();
    refreshLocation();
    QCoro::connect(loadData(), this, [] {});
}

// Starts the loads and returns without waiting for them, so the end of this task does not mean
// that the lists are filled. That moment is when loadEnded has been called for the third time.
OwnedTask<void> ManagerNoteAssignmentScreen::loadData()
{
    m_loading = true;
    m_stack->setCurrentIndex(0);
    // Must be set before the first load starts, since a load that finishes at once would count
    // down from a stale value. It has to match the number of loads started below.
    m_pending = 3;
    // the three loads run side by side; each ends with loadEnded
    QCoro::connect(loadChoices(m_deps.users->getTechnicians(), &m_technicians, QStringLiteral("Error loading technicians")),
                   this, [this] { loadEnded(); });
    QCoro::connect(loadChoices(m_deps.buildings->getBuildings(), &m_buildings, QStringLiteral("Error loading buildings")),
                   this, [this] { loadEnded(); });
    QCoro::connect(loadChoices(m_deps.elevators->getElevators(), &m_elevators, QStringLiteral("Error loading elevators")),
                   this, [this] { loadEnded(); });
    co_return;
}

// Counts the loads down from 3 to 0. The first two calls return early; the last one redraws the
// choices from the new lists and shows the form. A load that never reported its end would leave
// the loading view up for good.
void ManagerNoteAssignmentScreen::loadEnded()
{
    if (--m_pending > 0)
        return;
    m_loading = false;
    refreshTechnicians();
    refreshLocation();
    m_stack->setCurrentIndex(1);
}

// Waits for one list and stores it in the member that into points to. The three loads share this
// code and differ only in row type, target and log text.
template <typename Row>
OwnedTask<void> ManagerNoteAssignmentScreen::loadChoices(QCoro::Task<QList<Row>> read, QList<Row>* into, QString failureLog)
{
    try {
        *into = co_await std::move(read);
    } catch (const std::exception& e) {
        // The error stops here, so a failed load still ends normally and is counted by loadEnded.
        // Its list keeps what it held before, which is nothing on the first load, and the other
        // lists remain usable.
        Logger::error(failureLog, e);
    }
}

// Draws both technician widgets from m_selected and shows the one that fits the mode. Keeping the
// hidden one up to date as well means that switching the mode needs no copying between them.
void ManagerNoteAssignmentScreen::refreshTechnicians()
{
    m_technicianBox->setVisible(!m_several);
    m_multi->setVisible(m_several);
    {
        // Refilling moves the current index, and the blocker keeps that from being reported as a
        // change. Its scope ends with the braces, so the signals are back on for the rest of the
        // method.
        const QSignalBlocker block(m_technicianBox);
        m_technicianBox->clear();
        for (const User& t : m_technicians)
            m_technicianBox->addItem(t.name, t.id);
        // Index -1 shows the placeholder. findData also returns -1 for an id that is not on the
        // list, so a technician who is missing is never shown as somebody else.
        m_technicianBox->setCurrentIndex(m_selected.isEmpty() ? -1 : m_technicianBox->findData(m_selected.first()));
    }
    QList<QVariant> items, chosen;
    for (const User& t : m_technicians)
        items << t.id;
    for (const QString& id : m_selected)
        chosen << id;
    m_multi->setItems(items);
    m_multi->setSelectedItems(chosen);
    // The count appears only in several mode with at least one selected; the text is set
    // regardless, as it is not visible otherwise.
    m_selectedCount->setVisible(m_several && !m_selected.isEmpty());
    m_selectedCount->setText(QString::number(m_selected.size()) + QStringLiteral(" teknisyen seçildi"));
}

// Turning several mode on keeps the current selection. Turning it off keeps only the first
// technician, so A, B, C becomes A, since the single box and the single request have room for one.
void ManagerNoteAssignmentScreen::setSeveralMode(bool on)
{
    m_several = on;
    if (!on && m_selected.size() > 1)
        m_selected = m_selected.mid(0, 1);
    // The switch already has the right state when the user flipped it. Called from code, it is
    // moved here with its signals blocked, so that toggled does not call this method again.
    if (m_modeSwitch->isChecked() != on) {
        const QSignalBlocker block(m_modeSwitch);
        m_modeSwitch->setChecked(on);
    }
    m_technicianError->hide();
    refreshTechnicians();
}

// Replaces the whole selection instead of adding to it, and clears the error, since the user has
// just dealt with the field it belongs to.
void ManagerNoteAssignmentScreen::setSelected(const QStringList& ids)
{
    m_selected = ids;
    m_technicianError->hide();
    refreshTechnicians();
}

// Elevators are told apart by serial number and location. A missing or empty location is replaced
// by a fixed text, so the part after the dash is never blank.
QString ManagerNoteAssignmentScreen::elevatorLabel(const Elevator& e)
{
    return DisplayUtils::getDisplayValue(e.serialNumber) + QStringLiteral(" - ") +
           (e.location && !e.location->isEmpty() ? *e.location : QStringLiteral("Konum belirtilmemiş"));
}

// Changes the building and narrows the elevators to it. The chosen elevator is dropped first in
// every case, because it belonged to the previous building.
void ManagerNoteAssignmentScreen::chooseBuilding(std::optional<QString> buildingId)
{
    m_elevatorChosen.reset();
    m_buildingElevators.clear();
    if (!buildingId) {
        m_building.reset();
        refreshLocation();
        return;
    }
    m_building.reset();
    for (const Building& b : m_buildings)
        if (b.id == *buildingId)
            m_building = b;
    if (!m_building && !m_buildings.isEmpty())
        m_building = m_buildings.first();
    for (const Elevator& e : m_elevators)
        if (e.buildingId == *buildingId)
            m_buildingElevators.append(e);
    // Logged only when elevators were loaded but none belongs to this building. If the whole list
    // is empty, that says nothing about this building, so no warning is written. The form stays
    // usable either way, as the elevator is optional.
    if (m_buildingElevators.isEmpty() && !m_elevators.isEmpty() && m_building) {
        Logger::warning(QStringLiteral("No elevators found for building: ") + m_building->name + QStringLiteral(" (") +
                        *buildingId + QStringLiteral(")"));
        Logger::warning(QStringLiteral("This may be a cache issue. Try closing and reopening the screen."));
    }
    refreshLocation();
}

// Searches only the elevators of the chosen building, so the note cannot pair a building with an
// elevator picked from another. An unknown id leaves no elevator chosen.
void ManagerNoteAssignmentScreen::chooseElevator(std::optional<QString> elevatorId)
{
    m_elevatorChosen.reset();
    if (elevatorId)
        for (const Elevator& e : m_buildingElevators)
            if (e.id == *elevatorId)
                m_elevatorChosen = e;
    refreshLocation();
}

// Redraws the building button and the elevator box from m_building, m_buildingElevators and
// m_elevatorChosen without changing them. The setters call it as their last step.
void ManagerNoteAssignmentScreen::refreshLocation()
{
    m_buildingButton->setText(m_building ? m_building->name + QStringLiteral(" - ") + m_building->district
                                         : QStringLiteral("Bina Seç (Opsiyonel)"));
    // The style is set again on each call because the text colour depends on the state: muted
    // while the button shows its prompt, normal once it shows a building.
    m_buildingButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border: 1px solid %1; "
                                                   "border-radius: 8px; background: white; color: %2; }")
                                        .arg(AppColors::border.name(),
                                             m_building ? AppColors::textPrimary.name() : AppColors::textSecondary.name()));
    const QSignalBlocker block(m_elevator);
    m_elevator->clear();
    m_elevator->setEnabled(m_building.has_value());
    m_elevatorHint->setVisible(!m_building);
    // Without a building the disabled box holds a single explanatory entry, and there are no
    // elevators to list.
    if (!m_building) {
        m_elevator->addItem(QStringLiteral("Önce bina seçin"), QString());
        return;
    }
    m_elevator->addItem(QStringLiteral("Asansör Seç (Opsiyonel)"), QString());
    for (const Elevator& e : m_buildingElevators)
        m_elevator->addItem(elevatorLabel(e), e.id);
    // A chosen elevator that is not found would give -1; qMax turns that into 0, the "choose"
    // entry, so the box never goes blank.
    m_elevator->setCurrentIndex(m_elevatorChosen ? qMax(0, m_elevator->findData(m_elevatorChosen->id)) : 0);
}

// Hands the loaded buildings and the current id, empty for none, to the shared picker; its answer
// goes through chooseBuilding, which also resets the elevator.
OwnedTask<void> ManagerNoteAssignmentScreen::pickBuilding()
{
    co_await NoteKit::pickBuilding(this, m_buildings, m_building ? m_building->id : QString(),
                                   [this](const std::optional<QString>& id) { chooseBuilding(id); });
}

// Cancel is locked along with the others, so the screen cannot be left by that button while a note
// is being sent or a photo added. submit reads m_busy to refuse a second run.
void ManagerNoteAssignmentScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_assign->setBusy(busy);
    m_assign->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_addPhoto->setEnabled(!busy);
}

// Dereferences m_deps.functions, so the service must be set. The helper switches the busy state
// through the callback and puts the photo in the grid, from which noteData reads it.
OwnedTask<void> ManagerNoteAssignmentScreen::addPhoto()
{
    co_await NoteKit::addPickedPhoto(
        this, [] { return MediaPicker::shared().pickImageWithin(false, ImageLimits{1920, 1080, 85}); }, *m_deps.functions,
        [this](bool busy) { setBusy(busy); }, m_photoGrid);
}

const QStringList& ManagerNoteAssignmentScreen::photos() const { return m_photoGrid->photos(); }

// The message appears only if the grid really removed something, so an index out of step with the
// grid stays silent.
void ManagerNoteAssignmentScreen::removePhoto(int index)
{
    if (m_photoGrid->removeAt(index))
        showSuccess(QStringLiteral("Fotoğraf kaldırıldı"));
}

// Collects the note from members and widgets without checking it; submit has done that by the time
// it calls this.
QJsonObject ManagerNoteAssignmentScreen::noteData() const
{
    const NoteKit::AgendaFields& a = *m_agenda;
    const QString content = m_content->toPlainText().trimmed();
    QJsonObject data;
    // The key follows the mode, and so does the action that submit chooses: a list for the bulk
    // action, one id for the single one. The two must change together. value(0) gives an empty
    // string rather than failing when nobody is selected.
    if (m_several)
        data[QStringLiteral("technicianIds")] = QJsonArray::fromStringList(m_selected);
    else
        data[QStringLiteral("technicianId")] = m_selected.value(0);
    data[QStringLiteral("title")] = m_title->text().trimmed();
    // Blank content is sent as null and not as an empty text.
    data[QStringLiteral("content")] = content.isEmpty() ? QJsonValue() : QJsonValue(content);
    data[QStringLiteral("noteType")] = QStringLiteral("manager_assigned");
    data[QStringLiteral("priority")] =
        TechnicianNotePriorityExtension::toWire(TechnicianNotePriority(m_priority->currentData().toInt()));
    data[QStringLiteral("category")] =
        TechnicianNoteCategoryExtension::toWire(TechnicianNoteCategory(m_category->currentData().toInt()));
    data[QStringLiteral("buildingId")] = m_building ? QJsonValue(m_building->id) : QJsonValue();
    data[QStringLiteral("elevatorId")] = m_elevatorChosen ? QJsonValue(m_elevatorChosen->id) : QJsonValue();
    data[QStringLiteral("addToAgenda")] = a.onAgenda;
    // The day, times and recurrence are sent whether or not the note goes on the agenda;
    // addToAgenda alone tells the two cases apart. Values that are not set become null.
    data[QStringLiteral("scheduledDate")] = a.day ? QJsonValue(a.day->toString(Qt::ISODate)) : QJsonValue();
    data[QStringLiteral("startTime")] = a.start ? QJsonValue(a.start->toString(QStringLiteral("HH:mm"))) : QJsonValue();
    data[QStringLiteral("endTime")] = a.end ? QJsonValue(a.end->toString(QStringLiteral("HH:mm"))) : QJsonValue();
    data[QStringLiteral("isAllDay")] = a.allDay;
    data[QStringLiteral("isRecurring")] = a.recurring;
    data[QStringLiteral("recurringPattern")] =
        a.recurring ? QJsonValue(QJsonObject{{QStringLiteral("type"), a.recurrenceType}, {QStringLiteral("interval"), a.interval}})
                    : QJsonValue();
    data[QStringLiteral("agendaStatus")] = QStringLiteral("scheduled");
    data[QStringLiteral("photos")] = QJsonArray::fromStringList(m_photoGrid->photos());
    return data;
}

// Runs the checks, sends one request and closes on success. After a refusal or an exception the
// form stays open with its contents, so the manager can try again.
OwnedTask<void> ManagerNoteAssignmentScreen::submit()
{
    if (m_busy)
        co_return;
    // Both checks are made before any return, so a missing title and a missing technician are
    // marked in one go instead of one after the other.
    const bool noTitle = m_title->text().trimmed().isEmpty();
    const bool noTechnician = m_selected.isEmpty();
    m_titleError->setVisible(noTitle);
    m_technicianError->setText(m_several ? QStringLiteral("Lütfen en az bir teknisyen seçin")
                                         : QStringLiteral("Lütfen bir teknisyen seçin"));
    m_technicianError->setVisible(noTechnician);
    // In several mode a missing technician alone passes this line and gets a message of its own
    // below, besides the label. With the title missing too, only the labels are shown.
    if (noTitle || (noTechnician && !m_several))
        co_return;
    if (noTechnician) {
        showError(QStringLiteral("Lütfen en az bir teknisyen seçin"));
        co_return;
    }
    QPointer<ManagerNoteAssignmentScreen> self(this);
    setBusy(true);
    // A callback that was never set counts as not signed in. The busy state is already on at this
    // point, so this exit has to switch it off.
    if (!m_deps.signedIn || !m_deps.signedIn()) {
        showError(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        setBusy(false);
        co_return;
    }
    // Mode and count are fixed before the wait because the form stays editable during it. With
    // three technicians sent, the message says 3 even if the selection has changed since.
    const bool bulk = m_several;
    const int count = int(m_selected.size());
    try {
        const QJsonObject request =
            EdgeReply::body(bulk ? QStringLiteral("createBulkNotes") : QStringLiteral("createNote"), noteData());
        const QJsonObject reply = co_await m_deps.functions->callFunction(NoteKit::kFunction, request);
        // The screen may have been closed while waiting, and nothing of it may be touched in that
        // case.
        if (!self)
            co_return;
        if (EdgeReply::succeeded(reply)) {
            showSuccess(bulk ? QString::number(count) + QStringLiteral(" teknisyene not başarıyla atandı")
                             : QStringLiteral("Not başarıyla atandı"));
            // This path returns before the reset at the end of the method, so the buttons are
            // released here, ahead of closing.
            setBusy(false);
            closeScreen();
            co_return;
        }
        // a refusal without a text reads as a Turkish message, never "null"
        showError((bulk ? QStringLiteral("Bulk assignment hatası: ") : QStringLiteral("Not atama hatası: ")) +
                  NoteKit::errorOr(reply, QStringLiteral("Not atanamadı")));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error submitting note"), e);
        if (self)
            showError(QStringLiteral("Not kaydedilirken bir hata oluştu: ") + Logger::errorText(e));
    }
    // Reached after a refusal or an exception; it releases the buttons for another try.
    if (self)
        setBusy(false);
}

// Used by cancel and after a successful assignment. On the desktop the screen is left by
// navigating to the note modules; on the phone it is a page on the stack and is popped with true,
// in both cases alike.
void ManagerNoteAssignmentScreen::closeScreen()
{
    if (isDesktop()) {
        if (routes())
            routes()->navigateTo(ManagerRoute::noteModules);
        return;
    }
    if (pages())
        pages()->pop(true);
}
