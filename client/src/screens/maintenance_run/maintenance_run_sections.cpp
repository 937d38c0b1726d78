/*
 * Builds the cards of the running maintenance page, each function returning a new widget tree from
 * the values passed in. Nothing is remembered between calls, so a card shows the state of the
 * moment it was built. Widgets the page has to reach later, such as the clock label, the note
 * fields and the action button, come back through out parameters. Small local helpers make the
 * labelled rows, the chips and the titled card, while the checklist leaves its mark boxes and
 * problem fields to WorkEdits.
 */
#include "screens/maintenance_run/maintenance_run_sections.h"

#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/detail_sections.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "screens/maintenance_run/work_edits.h"
#include "screens/onsite/onsite_kit.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/firm_time.h"

#include <QDate>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

using Mark = MaintenanceRunState::Mark;

// The row has no parent yet; the card that takes it in becomes responsible for it. Both texts are
// repeated as properties, so a row can be found without searching its labels. The value takes the
// spare width and wraps, so a long building name grows downwards instead of widening the card.
QWidget* runLabelValue(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("runInfoRow"));
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto* line = Box::row(row, {0, 2, 0, 2});
    line->addWidget(AppTypography::bodyMedium().withColor(Shades::grey600).label(label));
    QLabel* v = AppTypography::bodyMedium().withWeight(600).label(value);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    line->addWidget(v, 1);
    return row;
}

QWidget* runChip(const QString& icon, const QString& text, QLabel** label = nullptr)
{
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("runChip"));
    // The selector names the chip itself; a bare rule would also reach the icon and the label
    // inside it.
    chip->setStyleSheet(QStringLiteral("#runChip { background: #FDECEE; border-radius: 8px; }"));
    auto* line = Box::row(chip, {10, 6, 10, 6});
    line->addWidget(new IconView(icon, AppColors::primary, 18));
    QLabel* l = AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(600).label(text);
    line->addWidget(l, 1);
    if (label)
        *label = l;
    return chip;
}

// A card of the page: its title, icon and widgets, named for the tests by its "section".
DetailCard* runSection(const QString& title, const QString& icon, const QString& name, const QList<QWidget*>& content)
{
    DetailCard* card = detailSection({.title = title, .icon = icon, .content = content}, false);
    card->setProperty("section", name);
    return card;
}

} // namespace

namespace MaintenanceRunSections {

// The clock label is written through its pointer unchecked, so the caller must pass a valid one.
// Missing data is handled in two ways: manager name and technician fall back to a placeholder
// text, while the telephone row is left out altogether.
QWidget* elevatorCard(const Elevator& elevator, const std::optional<Building>& building,
                      const std::optional<User>& technician, const QString& clock, QLabel** clockLabel)
{
    // The two branches differ in type, so the expression yields a temporary optional. Binding it
    // to a const reference keeps it alive until the function ends.
    const std::optional<Customer>& manager = building ? building->manager : std::nullopt;
    // No building, no manager and an empty name all end in the same placeholder: a building "A
    // Blok" without a manager reads "A Blok - Belirtilmemiş".
    const QString managerName =
        manager && !manager->fullName.isEmpty() ? manager->fullName : QStringLiteral("Belirtilmemiş");
    QList<QWidget*> rows{runLabelValue(QStringLiteral("Bina"), elevator.buildingName + " - " + managerName),
                         runLabelValue(QStringLiteral("Bölge"), elevator.district)};
    if (manager && !manager->phone.isEmpty())
        rows.append(runLabelValue(QStringLiteral("Yönetici Telefonu"), manager->phone));
    rows.append(runLabelValue(QStringLiteral("Görevli Teknisyen"),
                              technician ? technician->name : QStringLiteral("Bilgi alınamadı")));
    DetailCard* card = runSection(elevator.name, QStringLiteral("elevator"), QStringLiteral("runElevatorCard"), rows);
    auto* chips = new QHBoxLayout;
    // The day is read while the card is built and stays as it is until the card is built again; 5
    // March 2024 appears as "05.03.2024".
    chips->addWidget(runChip(QStringLiteral("calendar_today"),
                             QStringLiteral("Bakım Tarihi: ") + FirmTime::today().toString(QStringLiteral("dd.MM.yyyy"))));
    QLabel* label = nullptr;
    // The chip helper fills the label in before it returns, which is why it can be used directly
    // below. Digits of equal width keep the chip from shifting when the time changes.
    chips->addWidget(runChip(QStringLiteral("timer"), clock, &label));
    label->setObjectName(QStringLiteral("runClock"));
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    card->rows()->addLayout(chips);
    *clockLabel = label;
    return card;
}

// Tells the user that changing marks in edit mode neither closes nor opens issue records. The edit
// text in actionCard states the same rule, so the two have to be changed together. The fields must
// stay in the order the struct declares them, as designated initializers require.
QWidget* editNotice()
{
    return WorkEdits::notice(
        {.name = QStringLiteral("runEditNotice"),
         .background = QStringLiteral("#FFF3E0"),
         .border = QStringLiteral("#FFB74D"),
         .radius = 12,
         .marginX = 14,
         .marginY = 12,
         .iconColor = Shades::orange500,
         .iconSize = 24,
         .titleColor = QColor::fromRgba(0xFFE65100),
         .title = QStringLiteral("Arıza kayıtları bu ekrandan değişmez"),
         .text = QStringLiteral("Uygun/uygunsuz değişiklikleri arıza kayıtlarını otomatik kapatmaz veya açmaz. Çözümlemek "
                                "için arıza kaydına gidin veya yönetime not bırakın.")});
}

// Shows one to three entries: the description always has its place, with an italic placeholder
// when empty, while each of the two earlier notes is skipped when absent or empty.
QWidget* remindersCard(const QString& description, const std::optional<QString>& previousNotes,
                       const std::optional<QString>& previousNextNotes)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("runReminderBox"));
    box->setStyleSheet(QStringLiteral("#runReminderBox { border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* rows = new QVBoxLayout(box);
    // Expects a finished value label so that the caller can style it first, as the placeholder
    // does. All values share one object name, so a search by name can find several, in the order
    // they were added. Top alignment keeps the icon beside the heading when the value wraps.
    const auto entry = [&](const QString& label, QLabel* value) {
        auto* line = new QHBoxLayout;
        line->addWidget(new IconView(QStringLiteral("info_outline"), Shades::blue500, 18), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->addWidget(AppTypography::bodyMedium().withWeight(700).label(label));
        value->setWordWrap(true);
        value->setObjectName(QStringLiteral("runReminderValue"));
        texts->addWidget(value);
        line->addLayout(texts, 1);
        rows->addLayout(line);
    };
    if (description.isEmpty()) {
        QLabel* none = AppTypography::bodyMedium().withColor(Shades::grey600).label(QStringLiteral("Ön bilgi yazılmamış"));
        // The widget's font can only be read, so a copy is changed and set again.
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        entry(QStringLiteral("Ön Bilgiler:"), none);
    } else {
        entry(QStringLiteral("Ön Bilgiler:"), AppTypography::bodyMedium().label(description));
    }
    if (previousNotes && !previousNotes->isEmpty())
        entry(QStringLiteral("Önceki Bakımda Yapılanlar:"), AppTypography::bodyMedium().label(*previousNotes));
    if (previousNextNotes && !previousNextNotes->isEmpty())
        entry(QStringLiteral("Gelecek Bakım Notları:"), AppTypography::bodyMedium().label(*previousNextNotes));
    return runSection(QStringLiteral("Bakım Hatırlatmaları"), QStringLiteral("notifications"),
                      QStringLiteral("runReminders"), {box});
}

// Builds one row per title, and the title is also the key under which the state is asked for
// marks. Two equal titles would therefore show the same marks. The page object, the state and both
// callbacks are passed on to WorkEdits; this function itself changes no mark.
QWidget* checklistCard(QObject* page, MaintenanceRunState& state,
                       std::function<QCoro::Task<void>(QString, Mark, bool)> clicked, std::function<void()> redraw)
{
    QList<QWidget*> rows;
    const QStringList& titles = state.titles();
    for (int i = 0; i < titles.size(); ++i) {
        const QString title = titles.at(i);
        // Dividers stand only between rows: three titles give five widgets, one title gives no
        // divider, and an empty list gives a card without rows.
        if (i > 0) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
            rows.append(divider);
        }
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("runChecklistRow"));
        row->setProperty("title", title);
        auto* column = Box::column(row, {0, 4, 0, 4});
        // The number is for display only and starts at 1, so the first title "Kapı" reads
        // "1-Kapı"; the property above keeps the bare title.
        QLabel* label = AppTypography::bodyMedium().withWeight(700).label(QString::number(i + 1) + "-" + title);
        label->setWordWrap(true);
        column->addWidget(label);
        auto* boxes = new QHBoxLayout;
        // The callback is passed without a move because the next row needs it again.
        WorkEdits::addMarkBoxes(boxes, page, state, QStringLiteral("run"), title, clicked);
        column->addLayout(boxes);
        // Decided once, while building: a row marked unsuitable later gets its problem fields only
        // when the card is built anew.
        if (state.has(title, Mark::unsuitable))
            WorkEdits::addProblemFields(column, page, state, QStringLiteral("run"), title,
                                        QStringLiteral("Sorun açıklaması ekleyin"), false, redraw);
        rows.append(row);
    }
    return runSection(QStringLiteral("Kontrol Listesi"), QStringLiteral("checklist"), QStringLiteral("runChecklist"), rows);
}

// Both out parameters are required. The fields belong to the card's widget tree, so the returned
// pointers are valid only as long as it lives. A rebuilt card starts from the texts passed in, so
// the caller must hand over what has been typed so far or it is lost.
QWidget* notesCard(const QString& notes, const QString& nextNotes, QPlainTextEdit** notesField,
                   QPlainTextEdit** nextNotesField)
{
    QPlainTextEdit* field =
        OnSiteKit::textField(QStringLiteral("Yapılan işlemleri, gözlemleri ve diğer notları buraya yazın"), notes, 3, 5);
    field->setObjectName(QStringLiteral("runNotesField"));
    QPlainTextEdit* next = OnSiteKit::textField(QStringLiteral("Gelecek bakımda dikkat edilmesi gerekenler vb."), nextNotes, 2, 4);
    next->setObjectName(QStringLiteral("runNextNotesField"));
    *notesField = field;
    *nextNotesField = next;
    return runSection(QStringLiteral("Yapılan İşlemler ve Notlar"), QStringLiteral("edit_note"), QStringLiteral("runNotes"),
                      {field,
                       AppTypography::bodyMedium().withWeight(700).label(QStringLiteral("Sonraki Servis İçin Notlar")),
                       next});
}

// One button serves both modes; edit mode changes its text, icon and colour and adds an
// explanation above it. No click is connected here, that is left to the caller through the out
// parameter, which must not be null.
QWidget* actionCard(bool isEditMode, bool busy, BusyButton** action)
{
    QList<QWidget*> rows;
    if (isEditMode) {
        QLabel* text = AppTypography::bodySmall().withColor(Shades::grey600).label(
            QStringLiteral("Arıza kayıtları bu ekrandan değişmez. Değişiklikleri kaydetmek için devam edin."));
        text->setWordWrap(true);
        rows.append(text);
    }
    auto* button = new BusyButton(isEditMode ? QStringLiteral("GÜNCELLEMEYİ KAYDET") : QStringLiteral("BAKIMI TAMAMLA"),
                                  BusyButton::Spinner::replacesIcon);
    button->setObjectName(QStringLiteral("runAction"));
    button->setButtonIcon(AppIcons::icon(isEditMode ? QStringLiteral("save") : QStringLiteral("check"), Qt::white, 20));
    // Only the normal background depends on the mode. The disabled rule is the more specific one,
    // so a disabled button turns grey in either mode.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 12px; "
                                         "font-weight: 700; } QPushButton:disabled { background: #BDBDBD; }")
                              .arg(isEditMode ? AppColors::primary.name() : Shades::green500.name()));
    // Taking the busy state as a parameter lets a card rebuilt during a running save come up busy
    // again.
    button->setBusy(busy);
    rows.append(button);
    *action = button;
    return runSection(isEditMode ? QStringLiteral("Düzenlemeyi Kaydet") : QStringLiteral("İşlemler"),
                      isEditMode ? QStringLiteral("save") : QStringLiteral("task_alt"), QStringLiteral("runActions"), rows);
}

} // namespace MaintenanceRunSections
