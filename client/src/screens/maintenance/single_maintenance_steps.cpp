/*
 * Builds the pages of the single-maintenance wizard and fills them with what m_store holds. The
 * build functions create the widgets and keep pointers to the changing parts in members; the
 * redraw functions use those pointers unchecked, so a page has to be built before it is redrawn.
 * Input leaves through the screen's handlers, such as setElevatorChosen or chooseTechnician, and
 * the redraws carry the store's state back to the widgets. Of the redraws, redrawStep3 alone
 * changes the store, by letting it settle the technician.
 */
#include "screens/maintenance/single_maintenance_screen.h"

// The wizard's three steps as views: built once, redrawn from the store.

#include "components/date_picker_dialog.h"
#include "components/detail_card.h"
#include "components/form_fields.h"
#include "components/loading_dropdown.h"
#include "components/manager_search_field.h"
#include "components/stepper.h"
#include "components/wizard_frame.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/text_limits.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* wizardBold(const QString& text, const QColor& color = AppColors::textPrimary)
{
    QLabel* label = AppTypography::bodyMedium().withColor(color).label(text);
    // The font is edited as a copy, so the label turns bold only once setFont hands it back; size
    // and family stay those of the typography style.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// icon, the label with ":" in grey, the value in semi-bold
QWidget* wizardInfoRow(const QString& icon, const QString& label, const QString& value)
{
    // Created without a parent: the layout the caller adds the row to takes it over.
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 2, 0, 2});
    line->addWidget(new IconView(icon, AppColors::textSecondary, 18));
    line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(label + QStringLiteral(":")));
    QLabel* v = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(value);
    QFont font = v->font();
    font.setWeight(QFont::DemiBold);
    v->setFont(font);
    // Wrapping and the stretch of 1 belong together: the value gets the width left by icon and
    // label, and a long one breaks into lines instead of widening the card.
    v->setWordWrap(true);
    line->addWidget(v, 1);
    return row;
}

// The name wins; an elevator without one is titled by the word "Asansör" and its serial number, so
// that a display value of 42 gives "Asansör 42".
QString wizardElevatorTitle(const Elevator& e)
{
    return e.name.isEmpty() ? QStringLiteral("Asansör ") + DisplayUtils::getDisplayValue(e.serialNumber) : e.name;
}

} // namespace

// wizardBold is visible in this source file alone; this member lends the same style to other code
// of the class.
QLabel* SingleMaintenanceScreen::boldLabel(const QString& text)
{
    return wizardBold(text);
}

// ------------------------------------------------------------------ step 1

QWidget* SingleMaintenanceScreen::buildStep1()
{
    // step() hands back the page's layout through the pointer, and the parts below appear on the
    // page in the order they are added to it.
    QVBoxLayout* column = nullptr;
    QWidget* step = WizardFrame::step(&column);
    // The picker reports to the screen through three callbacks: a manager chosen, the manager
    // dropped, a building chosen. They capture this, so the screen has to be alive whenever one is
    // called.
    const WizardFrame::ManagerChoice manager =
        WizardFrame::managerChoice(column, m_deps.client, this,
                                   {.chosen = [this](const User& m) { selectManager(m); },
                                    .dropped = [this] { dropBelowManager(); },
                                    .building = [this](const QString& id) { chooseBuilding(id); }});
    m_search = manager.search;
    m_buildingChoice = manager.building;
    // The building choice and the elevator cards start hidden, as the store has neither buildings
    // nor elevators before a manager and a building are chosen.
    m_buildingChoice->hide();

    m_elevatorCards = new QWidget;
    auto* cardsColumn = Box::column(m_elevatorCards, {0, 0, 0, 0}, 10);
    QFrame* choose = WizardFrame::card(QStringLiteral("elevatorChoiceCard"));
    auto* chooseColumn = Box::column(choose, {14, 12, 14, 12});
    auto* chooseHead = new QHBoxLayout;
    chooseHead->addWidget(new IconView(QStringLiteral("elevator"), AppColors::primary, 22));
    chooseHead->addWidget(wizardBold(QStringLiteral("Asansör Seçimi")), 1);
    m_selectAll = new QCheckBox(QStringLiteral("Tümünü Seç"));
    // clicked fires on the user's action and not on setChecked. With toggled, the setChecked in
    // redrawElevators would come back as a request to choose or clear all elevators.
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) { setSelectAll(on); });
    chooseHead->addWidget(m_selectAll);
    chooseColumn->addLayout(chooseHead);
    m_elevatorSearch = new QLineEdit;
    m_elevatorSearch->setPlaceholderText(QStringLiteral("Kimlik no, marka veya model ile ara..."));
    m_elevatorSearch->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18),
                                QLineEdit::LeadingPosition);
    // textEdited reports typing only, so setting the text from code starts no search.
    connect(m_elevatorSearch, &QLineEdit::textEdited, this, [this](const QString& text) { setElevatorSearch(text); });
    chooseColumn->addWidget(m_elevatorSearch);
    cardsColumn->addWidget(choose);
    QFrame* list = WizardFrame::card(QStringLiteral("elevatorListCard"));
    auto* listColumn = Box::column(list, {14, 12, 14, 12});
    auto* badgeRow = new QHBoxLayout;
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("elevatorBadge"));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 10px; padding: 2px 10px; "
                                          "font-weight: bold; }")
                               .arg(AppColors::primary.name()));
    badgeRow->addWidget(m_badge);
    badgeRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Asansör Seçildi")), 1);
    listColumn->addLayout(badgeRow);
    // The rows have a layout of their own, so redrawElevators can empty it without touching the
    // badge line above.
    m_elevatorColumn = new QVBoxLayout;
    m_elevatorColumn->setSpacing(8);
    listColumn->addLayout(m_elevatorColumn);
    cardsColumn->addWidget(list);
    m_elevatorCards->hide();
    column->addWidget(m_elevatorCards);

    // Created empty and hidden; redrawElevators writes the messages and decides whether they show.
    m_stepErrors = AppTypography::bodySmall().withColor(AppColors::error).label(QString());
    m_stepErrors->setObjectName(QStringLiteral("stepErrors"));
    m_stepErrors->hide();
    column->addWidget(m_stepErrors);
    column->addStretch(1);
    return step;
}

// An id without a row in the last drawing gives null. Each redrawElevators replaces the entries,
// so look the row up again after a redraw instead of keeping the pointer.
QWidget* SingleMaintenanceScreen::elevatorRow(const QString& elevatorId) const { return m_elevatorRows.value(elevatorId); }
QLabel* SingleMaintenanceScreen::elevatorStatusLine(const QString& elevatorId) const
{
    return m_statusLines.value(elevatorId);
}

void SingleMaintenanceScreen::redrawElevators()
{
    // The rows and both lookup maps are emptied together; otherwise an id the search has just
    // hidden would still lead to a row of the previous drawing.
    WizardFrame::clear(m_elevatorColumn);
    m_elevatorRows.clear();
    m_statusLines.clear();
    // Chosen elevators over the shown ones that are not locked: with five shown, one of them
    // locked and two chosen, the badge reads "2/4".
    m_badge->setText(QStringLiteral("%1/%2").arg(m_store.selectedElevators().size()).arg(m_store.selectableCount()));
    // Asks for the building's full list and not the searched one, so the box stays in place while
    // a search matches nothing.
    m_selectAll->setVisible(!m_store.elevators().isEmpty());
    m_selectAll->setChecked(m_store.selectAll());
    if (m_store.shownElevators().isEmpty()) {
        m_elevatorColumn->addWidget(AppTypography::bodyMedium()
                                        .withColor(AppColors::textSecondary)
                                        .label(QStringLiteral("Bu binada kayıtlı asansör bulunamadı")));
    }
    // Read once for the whole list, so the text and the colour of a status line are worked out
    // from the same moment and cannot fall on different sides of a day limit.
    const QDateTime now = FirmTime::now();
    for (const Elevator& e : m_store.shownElevators()) {
        const bool locked = isLocked(e.id);
        const bool chosen = m_store.isChosen(e.id);
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("elevatorRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        // The #elevatorRow selector keeps the border on the row itself; without a selector the
        // style would pass to the labels inside, each with its own frame. It has to match the
        // object name set above.
        row->setStyleSheet(QStringLiteral("#elevatorRow { background: white; border-radius: 10px; border: %1; }")
                               .arg(chosen ? QStringLiteral("2px solid ") + AppColors::primary.name()
                                    : locked ? QStringLiteral("1px solid #FFCDD2")
                                             : QStringLiteral("1px solid #EEEEEE")));
        auto* line = Box::row(row, {10, 8, 10, 8});
        const QColor ink = locked ? AppColors::error : chosen ? AppColors::primary : AppColors::textSecondary;
        auto* icon = new IconBox(QStringLiteral("elevator"), ink, AppColors::withOpacity(ink, 12), 40, 22, 8);
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(wizardBold(wizardElevatorTitle(e)));
        texts->addWidget(AppTypography::bodySmall()
                             .withColor(AppColors::textSecondary)
                             .label(DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') +
                                    DisplayUtils::getDisplayValue(e.model)));
        // On a locked row the reason for the lock takes the place of the last-maintenance line.
        // Either label is the one elevatorStatusLine returns.
        QLabel* status = locked ? wizardBold(QStringLiteral("Bu asansöre zaten bakım atanmış"), AppColors::error)
                                : AppTypography::bodySmall()
                                      .withColor(SingleMaintenanceRules::elevatorStatusColor(e.lastMaintenance, now))
                                      .label(SingleMaintenanceRules::elevatorStatusText(e.lastMaintenance, now));
        texts->addWidget(status);
        line->addLayout(texts, 1);
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("elevatorTick"));
        tick->setChecked(chosen);
        // A disabled box sends no clicks, and the store's setElevatorChosen turns a locked id away
        // as well.
        tick->setEnabled(!locked);
        // The handler keeps its own copy of the id, because e refers into the store's list, which
        // a search or another building replaces while the row may still be on screen.
        const QString id = e.id;
        connect(tick, &QCheckBox::clicked, this, [this, id](bool on) { setElevatorChosen(id, on); });
        line->addWidget(tick);
        m_elevatorColumn->addWidget(row);
        m_elevatorRows.insert(e.id, row);
        m_statusLines.insert(e.id, status);
    }
    // Both flags may be on at once and then give two lines. A changed flag shows up when this
    // function runs again.
    QStringList errors;
    if (m_showBuildingError)
        errors.append(QStringLiteral("Lütfen bir bina seçin"));
    if (m_showElevatorError)
        errors.append(QStringLiteral("Lütfen en az bir asansör seçin"));
    m_stepErrors->setText(errors.join(QLatin1Char('\n')));
    m_stepErrors->setVisible(!errors.isEmpty());
}

// ------------------------------------------------------------------ step 2

QWidget* SingleMaintenanceScreen::buildStep2()
{
    // Building details, chosen elevators, notes and date, from top to bottom. Headings and frames
    // are fixed; the parts that depend on the store are kept in members for redrawStep2.
    QVBoxLayout* column = nullptr;
    QWidget* step = WizardFrame::step(&column);
    m_buildingInfo = WizardFrame::card(QStringLiteral("buildingInfoCard"));
    auto* info = Box::column(m_buildingInfo, {14, 12, 14, 12});
    info->addWidget(wizardBold(QStringLiteral("Yapı Bilgileri"), AppColors::primary));
    m_buildingInfoRows = new QVBoxLayout;
    info->addLayout(m_buildingInfoRows);
    column->addWidget(m_buildingInfo);

    QFrame* chosen = WizardFrame::card(QStringLiteral("chosenElevatorsCard"));
    auto* chosenColumn = Box::column(chosen, {14, 12, 14, 12});
    chosenColumn->addWidget(wizardBold(QStringLiteral("Seçilen Asansörler"), AppColors::primary));
    m_selectedCount = wizardBold(QString());
    m_selectedCount->setObjectName(QStringLiteral("selectedCount"));
    chosenColumn->addWidget(m_selectedCount);
    m_selectedNames = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QString());
    m_selectedNames->setObjectName(QStringLiteral("selectedNames"));
    chosenColumn->addWidget(m_selectedNames);
    column->addWidget(chosen);

    // redrawStep2 leaves this field alone, so notes already typed survive going back and changing
    // the elevators.
    m_description = new TextInput(QStringLiteral("notes"), QStringLiteral("Bakım Açıklaması"),
                                  {.hint = QStringLiteral("Bakım içeriği ve detaylarını açıklayın"), .lines = 4,
                                   .maxLength = TextLimits::description, .counted = false});
    column->addWidget(m_description);

    column->addWidget(AppTypography::labelLarge().withColor(AppColors::textPrimary).label(QStringLiteral("Bakım Tarihi")));
    m_dateButton = new QPushButton(AppIcons::icon(QStringLiteral("calendar_today"), AppColors::textSecondary, 18),
                                   QStringLiteral("Tarih Seçin"));
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setMinimumHeight(44);
    m_dateButton->setProperty("variant", QStringLiteral("field"));
    // Today is read at the click, not when the page is built, so a wizard left open past midnight
    // offers the new day. The dialog opens on the date already chosen, else on today. The upper
    // bound is 365 days on: from 10 March that is 10 March next year, or 9 March when a leap day
    // lies between.
    connect(m_dateButton, &QPushButton::clicked, this, [this] {
        const QDate today = FirmTime::today();
        DatePickerDialog::open(this, m_store.selectedDate().value_or(today), today, today.addDays(365),
                               [this](const QDate& day) { setDate(day); });
    });
    column->addWidget(m_dateButton);
    // The text is fixed; redrawStep2 only shows or hides it.
    m_dateError = AppTypography::bodySmall().withColor(AppColors::error).label(QStringLiteral("Lütfen tarih seçin"));
    m_dateError->setObjectName(QStringLiteral("dateError"));
    column->addWidget(m_dateError);
    column->addStretch(1);
    return step;
}

// Refills the page from the building, elevators and date in the store. It has to run after any of
// them changes, as the labels keep no link to the store.
void SingleMaintenanceScreen::redrawStep2()
{
    WizardFrame::clear(m_buildingInfoRows);
    // Without a building the card disappears whole, heading included, and the check below keeps
    // the empty optional from being read.
    m_buildingInfo->setVisible(m_store.selectedBuilding().has_value());
    if (m_store.selectedBuilding()) {
        for (const InfoRowSpec& r : WizardFrame::buildingRows(*m_store.selectedBuilding()))
            m_buildingInfoRows->addWidget(wizardInfoRow(r.icon, r.label, r.value));
    }
    m_selectedCount->setText(QStringLiteral("%1 asansör bakım için seçildi").arg(m_store.selectedElevators().size()));
    QStringList names;
    // Up to three elevators are listed by name, one bullet per line. With four or more the list
    // stays empty, its label is hidden and the count line above stands alone.
    if (m_store.selectedElevators().size() <= 3)
        for (const Elevator& e : m_store.selectedElevators())
            names.append(QStringLiteral("• ") + (e.name.isEmpty() ? DisplayUtils::getDisplayValue(e.serialNumber) : e.name));
    m_selectedNames->setText(names.join(QLatin1Char('\n')));
    m_selectedNames->setVisible(!names.isEmpty());
    // Depends on the date alone, so the message shows from the first redraw until a date is set,
    // not just after a failed attempt to go on.
    m_dateError->setVisible(!m_store.selectedDate());
}

// ------------------------------------------------------------------ step 3

QWidget* SingleMaintenanceScreen::buildStep3()
{
    // Summary, the building's own technician, then the choice of technician. The card and the note
    // below the choice start hidden, since redrawStep3 shows them only for a building whose own
    // technician is found.
    QVBoxLayout* column = nullptr;
    QWidget* step = WizardFrame::step(&column);
    QFrame* summary = WizardFrame::card(QStringLiteral("maintenanceSummaryCard"));
    auto* summaryColumn = Box::column(summary, {14, 12, 14, 12});
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("check_circle"), AppColors::success, 22));
    head->addWidget(wizardBold(QStringLiteral("Bakım Özeti"), AppColors::primary), 1);
    summaryColumn->addLayout(head);
    m_summaryRows = new QVBoxLayout;
    summaryColumn->addLayout(m_summaryRows);
    column->addWidget(summary);

    m_technicianCard = WizardFrame::card(QStringLiteral("buildingTechnicianCard"));
    auto* techColumn = Box::column(m_technicianCard, {14, 12, 14, 12});
    auto* techHead = new QHBoxLayout;
    techHead->addWidget(new IconView(QStringLiteral("engineering"), AppColors::primary, 22));
    techHead->addWidget(wizardBold(QStringLiteral("Yapı Sorumlu Teknisyeni"), AppColors::primary), 1);
    techColumn->addLayout(techHead);
    m_technicianRows = new QVBoxLayout;
    techColumn->addLayout(m_technicianRows);
    // Added to the card and not to m_technicianRows, so it stays when the rows are cleared.
    techColumn->addWidget(WizardFrame::ownTechnicianNote());
    m_technicianCard->hide();
    column->addWidget(m_technicianCard);

    // Starts without choices; redrawStep3 supplies them. Each choice carries a technician's id as
    // its value, which is what the edited handler passes on.
    m_technicianBox = new EnumDropdown(QStringLiteral("technician"), QStringLiteral("Sorumlu Teknisyen"), {});
    connect(m_technicianBox, &FormInput::edited, this, [this] { chooseTechnician(m_technicianBox->value().toString()); });
    column->addWidget(m_technicianBox);
    m_technicianNote = AppTypography::bodySmall()
                           .withColor(AppColors::textSecondary)
                           .label(QStringLiteral("Yapı sorumlu teknisyeni otomatik seçilmiştir"));
    m_technicianNote->hide();
    column->addWidget(m_technicianNote);
    column->addStretch(1);
    return step;
}

// Settling comes first because it may choose or drop a technician, and the dropdown below has to
// show the result. The card follows the building and the dropdown the choice: if the building's
// technician is A and B was chosen, the card shows A and the dropdown B.
void SingleMaintenanceScreen::redrawStep3()
{
    const std::optional<User> own = m_store.settleTechnician();

    WizardFrame::clear(m_summaryRows);
    if (m_store.selectedBuilding())
        m_summaryRows->addWidget(wizardInfoRow(QStringLiteral("business"), QStringLiteral("Bina"), m_store.selectedBuilding()->name));
    m_summaryRows->addWidget(wizardInfoRow(QStringLiteral("elevator"), QStringLiteral("Asansör Sayısı"),
                                           QString::number(m_store.selectedElevators().size())));
    m_summaryRows->addWidget(wizardInfoRow(QStringLiteral("calendar_today"), QStringLiteral("Bakım Tarihi"),
                                           m_store.selectedDate() ? m_store.selectedDate()->toString(QStringLiteral("dd.MM.yyyy"))
                                                          : QStringLiteral("Belirtilmedi")));
    WizardFrame::clear(m_technicianRows);
    m_technicianCard->setVisible(own.has_value());
    m_technicianNote->setVisible(own.has_value());
    if (own) {
        for (const InfoRowSpec& r : WizardFrame::technicianRows(*own))
            m_technicianRows->addWidget(wizardInfoRow(r.icon, r.label, r.value));
    }
    QList<FilterChoice> choices;
    for (const User& t : m_store.technicians())
        choices.append({t.id, t.name});
    // The list goes in before the value. settleTechnician has just dropped a chosen technician
    // missing from technicians(), so the id set here is among the choices; with none chosen an
    // invalid QVariant stands for no value.
    m_technicianBox->setChoices(choices);
    m_technicianBox->setValue(m_store.selectedTechnician() ? QVariant(m_store.selectedTechnician()->id) : QVariant());
}

void SingleMaintenanceScreen::redrawLoading()
{
    // The spinner needs both a running load and a chosen manager, so loading the form data before
    // that shows none.
    const bool manager = m_search->chosenId().has_value();
    m_buildingChoice->spinner()->setVisible(m_isLoading && manager);
    // The dropdown is hidden in one case: a load is running, a manager is chosen and no buildings
    // have arrived. While the elevators load the buildings are there, so dropdown and spinner show
    // together.
    m_buildingChoice->dropdown()->setVisible(!(m_isLoading && m_store.buildings().isEmpty()) || !manager);
    // refresh() runs before the waiting label is set, so it cannot overwrite it. No branch here
    // puts the ordinary label and icon back after loading; that is left to refresh().
    m_stepper->refresh();
    if (m_isLoading) {
        m_stepper->nextButton()->setLabel(QStringLiteral("Lütfen bekleyin"));
        m_stepper->nextButton()->setIcon(QIcon());
    }
}

