/*
 * Runs a three-step wizard that creates maintenance records for chosen elevators: manager,
 * building and elevators first, then description and date, then technician. Handlers pass each
 * choice to m_store and redraw the views that depend on it, while the manager search is left to
 * m_search. Loads are coroutines that share the m_isLoading flag, which blocks every step's button
 * while it is set. The choices narrow downwards, so a new manager empties what was chosen below it
 * before that manager's buildings are loaded. The last step validates, creates the records through
 * the store and leaves for the pending list. On the desktop the wizard's state can be saved and
 * partly put back through the navigation state.
 */
#include "screens/maintenance/single_maintenance_screen.h"

#include "components/app_bars.h"
#include "components/busy_button.h"
#include "components/form_fields.h"
#include "components/loading_dropdown.h"
#include "components/manager_search_field.h"
#include "components/stepper.h"
#include "components/wizard_frame.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "layouts/screen_host.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/create_check.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// Without a current ScreenHost, signedInUser and page stay empty functions, and saveMaintenance
// tests both before calling them. newId is left unset here.
SingleMaintenanceDeps SingleMaintenanceDeps::fromRegistry(ServiceLocator& registry)
{
    SingleMaintenanceDeps deps;
    deps.maintenances = &registry.get<MaintenanceService>();
    deps.elevators = &registry.get<IElevatorService>();
    deps.users = &registry.get<IUserService>();
    deps.buildings = &registry.get<IBuildingService>();
    deps.client = &registry.get<BackendClient>();
    if (ScreenHost* app = ScreenHost::current()) {
        // The user is asked for at call time, so saveMaintenance gets whoever is signed in when
        // the records are created, not when the wizard was opened. The lambda keeps a plain
        // pointer, so the host has to outlive these dependencies.
        deps.signedInUser = [app] { return app->authProvider().currentUser(); };
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

// The store is built from m_deps, not from the parameter, which has already been moved from. This
// relies on m_deps being declared before m_store in the class, because members are initialised in
// declaration order.
SingleMaintenanceScreen::SingleMaintenanceScreen(QString maintenanceId, SingleMaintenanceDeps deps,
                                                 const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps)),
      m_store(std::move(maintenanceId), {.maintenances = m_deps.maintenances,
                                         .elevators = m_deps.elevators,
                                         .users = m_deps.users,
                                         .buildings = m_deps.buildings,
                                         .newId = m_deps.newId})
{
    setObjectName(QStringLiteral("singleMaintenanceScreen"));

    // The order of the addStep calls fixes the step numbers used elsewhere: 0 for building and
    // elevators, 1 for the details, 2 for the technician. Inserting a step means changing the
    // comparisons in the stepChanged handler and in setDate.
    m_stepper = new StepperView;
    m_stepper->addStep({.title = QStringLiteral("Bina ve Asansör Seçimi"),
                        .icon = QStringLiteral("business"),
                        .content = buildStep1(),
                        .canContinue = [this] { return !m_isLoading; },
                        .onNext = [this] { return proceedToMaintenanceDetails(); },
                        .nextText = QStringLiteral("Devam")});
    // This step has no onNext, so the description and the date are checked only when
    // saveMaintenance runs in the last step.
    m_stepper->addStep({.title = QStringLiteral("Bakım Detayları"),
                        .icon = QStringLiteral("description"),
                        .content = buildStep2(),
                        .canContinue = [this] { return !m_isLoading; },
                        .nextText = QStringLiteral("Devam")});
    m_stepper->addStep({.title = QStringLiteral("Teknisyen Atama"),
                        .icon = QStringLiteral("engineering"),
                        .content = buildStep3(),
                        .canContinue = [this] { return !m_isLoading; },
                        .onNext = [this] { return saveMaintenance(); },
                        .nextText = QStringLiteral("Kayıt Oluştur")});
    // Steps 1 and 2 are redrawn on entry because the handlers of step 0 redraw only the elevator
    // part. Without this they would show the choices of an earlier visit.
    connect(m_stepper, &StepperView::stepChanged, this, [this](int step) {
        // The separate title label exists only on the small screen; on the desktop the pointer
        // stays null.
        if (m_stepTitle)
            m_stepTitle->setText(m_stepper->step(step).title);
        if (step == 1)
            redrawStep2();
        if (step == 2)
            redrawStep3();
        redrawLoading();
    });

    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (isDesktop()) {
        auto* back = new IconButton(QStringLiteral("arrow_back"), AppColors::textPrimary, QStringLiteral("Geri"));
        connect(back, &QToolButton::clicked, this, [this] {
            if (routes())
                routes()->navigateToPendingMaintenance();
        });
        QWidget* page = WizardFrame::desktopPage({.name = QStringLiteral("singleMaintenance"),
                                                  .title = QStringLiteral("Yeni Bakım Kaydı"),
                                                  .titleColor = AppColors::textPrimary,
                                                  .subtitle = QStringLiteral("Asansör bakım kaydı oluşturun"),
                                                  .back = back},
                                                 m_stepper);
        m_desktopScroll = verticalScrollArea(page, this);
        layout->addWidget(m_desktopScroll);
    } else {
        m_stepTitle = boldLabel(m_stepper->step(0).title);
        QWidget* body = WizardFrame::mobileBody(QStringLiteral("singleMaintenance"), m_stepper, {m_stepTitle});
        auto* bar = new CustomAppBar({.title = QStringLiteral("Yeni Bakım Kaydı")});
        layout->addWidget(new PageScaffold(bar, body));
    }
    // m_isLoading starts as true, so the buttons are drawn blocked until loadFormData has finished
    // or failed.
    redrawLoading();
    // Started last, because its continuation uses m_search and the views that redrawLoading
    // touches. From here on the load runs by itself and the constructor returns without waiting.
    QCoro::connect(loadFormData(), this, [] {});
}

SingleMaintenanceScreen::~SingleMaintenanceScreen() = default;

int SingleMaintenanceScreen::currentStep() const { return m_stepper->currentStep(); }


// ------------------------------------------------------------------ loads and choices

OwnedTask<void> SingleMaintenanceScreen::loadFormData()
{
    // The screen can be destroyed while the load is suspended. The QPointer turns null then, and
    // both the normal path and the catch test it before touching a member.
    QPointer<SingleMaintenanceScreen> self(this);
    try {
        const QList<User> managers = co_await m_store.loadFormData();
        if (!self)
            co_return;
        m_search->setManagers(managers);
        m_isLoading = false;
        redrawLoading();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SingleMaintenanceScreen - Error loading form data"), e);
        // The error is logged even when the screen is gone, but the flag and the message need a
        // living screen. Clearing the flag here matters: otherwise a failed load would leave every
        // step blocked.
        if (self) {
            m_isLoading = false;
            redrawLoading();
            showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
        }
    }
}

// The manager search keeps its state in m_search. This method and the accessors below forward to
// it and hold no copy, so there is nothing here to keep in step.
OwnedTask<void> SingleMaintenanceScreen::runManagerSearch() { return m_search->runSearch(); }

const QList<User>& SingleMaintenanceScreen::filteredManagers() const { return m_search->filteredManagers(); }

const QHash<QString, QList<Building>>& SingleMaintenanceScreen::managerBuildings() const
{
    return m_search->managerBuildings();
}

QStringList SingleMaintenanceScreen::managerListLines() const { return m_search->listLines(); }

bool SingleMaintenanceScreen::isManagerListShown() const { return m_search->isListShown(); }

int SingleMaintenanceScreen::remoteSearches() const { return m_search->remoteSearches(); }

TextInput* SingleMaintenanceScreen::searchField() const { return m_search->field(); }

std::optional<QString> SingleMaintenanceScreen::selectedBuildingManagerId() const { return m_search->chosenId(); }

// Clears everything that depends on the manager, in the store and in the views. The building list
// is shown only if m_search has a chosen manager, so callers must update m_search first:
// selectManager takes the new one, clearManager drops the old one.
void SingleMaintenanceScreen::dropBelowManager()
{
    m_store.dropBelowManager();
    m_buildingChoice->dropdown()->setChoices({});
    m_buildingChoice->setVisible(m_search->chosenId().has_value());
    m_elevatorCards->hide();
    redrawElevators();
}

void SingleMaintenanceScreen::selectManager(const User& manager)
{
    m_search->take(manager);
    dropBelowManager();
    QCoro::connect(loadBuildings(manager.id), this, [] {});
    // Takes the keyboard focus off the field it was in, if a child of this screen has it.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void SingleMaintenanceScreen::clearManager()
{
    m_search->drop();
    dropBelowManager();
}

// The id is taken by value because the coroutine outlives the call: a reference to the caller's
// string could dangle after the first suspension.
OwnedTask<void> SingleMaintenanceScreen::loadBuildings(QString managerId)
{
    QPointer<SingleMaintenanceScreen> self(this);
    m_isLoading = true;
    redrawLoading();
    try {
        co_await m_store.loadBuildings(managerId);
        if (!self)
            co_return;
        QList<FilterChoice> choices;
        for (const Building& b : m_store.buildings())
            choices.append({b.id, b.name});
        m_buildingChoice->dropdown()->setChoices(choices);
        // An invalid QVariant means no choice, so the user has to pick from the new list and a
        // value of the previous manager does not linger.
        m_buildingChoice->dropdown()->setValue(QVariant());
        m_isLoading = false;
        redrawLoading();
        redrawElevators();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SingleMaintenanceScreen - Error loading buildings"), e);
        if (self) {
            m_isLoading = false;
            redrawLoading();
            showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
        }
    }
}

void SingleMaintenanceScreen::chooseBuilding(const QString& buildingId)
{
    // When the store refuses the id, the views stay as they are and no elevators are loaded.
    if (!m_store.chooseBuilding(buildingId))
        return;
    // A choice made in code has to reach the drop-down too; one made in the drop-down already
    // matches and is not written again.
    if (m_buildingChoice->dropdown()->value().toString() != buildingId)
        m_buildingChoice->dropdown()->setValue(buildingId);
    m_showBuildingError = false;
    m_elevatorCards->show();
    // Draws the store's state for the new building at once; loadElevatorsForBuilding draws again
    // when the elevators have arrived.
    redrawElevators();
    QCoro::connect(loadElevatorsForBuilding(buildingId), this, [] {});
}

OwnedTask<void> SingleMaintenanceScreen::loadElevatorsForBuilding(QString buildingId)
{
    QPointer<SingleMaintenanceScreen> self(this);
    m_isLoading = true;
    redrawLoading();
    try {
        co_await m_store.loadElevatorsForBuilding(buildingId);
        if (!self)
            co_return;
        m_isLoading = false;
        redrawLoading();
        redrawElevators();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SingleMaintenanceScreen - Error loading elevators"), e);
        if (self) {
            m_isLoading = false;
            redrawLoading();
            showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
        }
    }
}

void SingleMaintenanceScreen::setElevatorChosen(const QString& elevatorId, bool chosen)
{
    // A locked elevator keeps its state whatever the caller asks, so the rule does not depend on
    // the row's check box being disabled.
    if (isLocked(elevatorId))
        return;
    m_store.setElevatorChosen(elevatorId, chosen);
    // Any change of the choice takes the error away, even one that leaves nothing chosen.
    // proceedToMaintenanceDetails sets it again on the next attempt.
    m_showElevatorError = false;
    redrawElevators();
}

void SingleMaintenanceScreen::setSelectAll(bool on)
{
    m_store.chooseAllElevators(on);
    m_showElevatorError = false;
    redrawElevators();
}

void SingleMaintenanceScreen::setElevatorSearch(const QString& text)
{
    // Writes only a differing text, since QLineEdit::setText moves the cursor to the end, which
    // would disturb someone editing in the middle.
    if (m_elevatorSearch->text() != text)
        m_elevatorSearch->setText(text);
    m_store.filterElevators(text);
    redrawElevators();
}

// Reports one error at a time, the missing building before the missing elevators. It awaits
// nothing and is a coroutine only to fit the stepper's onNext, like saveMaintenance.
OwnedTask<bool> SingleMaintenanceScreen::proceedToMaintenanceDetails()
{
    if (!m_store.selectedBuilding()) {
        m_showBuildingError = true;
        redrawElevators();
        co_return false;
    }
    if (m_store.selectedElevators().isEmpty()) {
        m_showElevatorError = true;
        redrawElevators();
        co_return false;
    }
    m_showBuildingError = false;
    m_showElevatorError = false;
    redrawElevators();
    co_return true;
}

void SingleMaintenanceScreen::setDate(const QDate& day)
{
    m_store.setDate(day);
    m_dateButton->setText(day.toString(QStringLiteral("dd.MM.yyyy")));
    m_dateError->hide();
    // The last step shows data that includes the date, so it is redrawn if open. Otherwise the
    // stepChanged handler redraws it on entry.
    if (m_stepper->currentStep() == 2)
        redrawStep3();
}

void SingleMaintenanceScreen::chooseTechnician(const QString& technicianId)
{
    m_store.chooseTechnician(technicianId);
    redrawStep3();
}

// ------------------------------------------------------------------ creation

bool SingleMaintenanceScreen::validateFields()
{
    // the texts are checked as typed: ten spaces are a description
    const bool manager = m_search->checkChosen();
    // A missing building is reported only once a manager is chosen, because the building list is
    // hidden before that. With neither chosen, this text is empty and the result is false through
    // the manager check alone.
    const QString building = manager && !m_store.selectedBuilding() ? QStringLiteral("Lütfen bir yapı seçin") : QString();
    m_buildingChoice->dropdown()->setErrorText(building);
    const QString text = m_description->text();
    // An empty text asks for a description, 9 characters give the length message, and 10 pass.
    const QString description = text.isEmpty()     ? QStringLiteral("Lütfen bakım açıklaması girin")
                                : text.size() < 10 ? QStringLiteral("Açıklama en az 10 karakter olmalıdır")
                                                   : QString();
    m_description->setErrorText(description);
    // All three checks have run by now, so the user sees every field error at once instead of one
    // per attempt.
    return manager && building.isEmpty() && description.isEmpty();
}

OwnedTask<bool> SingleMaintenanceScreen::saveMaintenance()
{
    // Kept in a variable and evaluated before the date, so a missing date and faulty fields are
    // marked in the same attempt.
    const bool fieldsOk = validateFields();
    if (!fieldsOk || !m_store.selectedDate()) {
        if (!m_store.selectedDate())
            m_dateError->show();
        showInfo(QStringLiteral("Lütfen tüm zorunlu alanları doldurun"));
        co_return false;
    }
    m_isLoading = true;
    redrawLoading();
    const std::optional<User> user = m_deps.signedInUser ? m_deps.signedInUser() : std::nullopt;
    // Counted before the creation is awaited, so the success message gives the number chosen at
    // the start.
    const qsizetype chosen = m_store.selectedElevators().size();
    try {
        // every chosen elevator gets its maintenance when the wizard is left meanwhile
        QPointer<SingleMaintenanceScreen> self(this);
        // The creation can go on after the wizard is closed, so the callback holds a QPointer and
        // stays silent once the screen is gone.
        const std::function<void()> checking = [self] {
            if (self)
                self->showInfo(CreateCheck::checking);
        };
        co_await m_store.createMaintenances(m_description->text(), user, checking);
        showInfo(QStringLiteral("%1 bakım kaydı başarıyla oluşturuldu").arg(chosen));
        // On success m_isLoading stays true: the button remains blocked while the wizard is being
        // left, so a second press cannot create the records again.
        if (isDesktop()) {
            if (routes())
                routes()->navigateToPendingMaintenance();
        } else if (PageNavigator* navigator = pages(); navigator && m_deps.page) {
            // Replaces the wizard in the page stack instead of pushing over it, so going back does
            // not lead to the finished form.
            navigator->replace(m_deps.page(QStringLiteral("PendingMaintenanceScreen"), {{QStringLiteral("isDesktop"), false}}));
        }
        co_return true;
    } catch (const std::exception& e) {
        // logged by the creation
        if (const auto* unknown = dynamic_cast<const CreateCheck::UnknownOutcome*>(&e))
            showWarning(unknown->message());
        else
            showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
        // Only the failure path unblocks the button, so that the user can correct the input or try
        // again. The choices in the store and the typed description are not cleared here.
        m_isLoading = false;
        redrawLoading();
        co_return false;
    }
}

// ------------------------------------------------------------------ view state

QVariantMap SingleMaintenanceScreen::viewState() const
{
    if (!isDesktop())
        return {};
    QVariantList elevatorIds;
    for (const Elevator& e : m_store.selectedElevators())
        elevatorIds.append(e.id);
    // An absent choice is saved as an invalid QVariant, which restoreStateFromNavigation tells
    // apart from a real id with isValid and isNull.
    const auto orNull = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    return {{QStringLiteral("currentStep"), m_stepper->currentStep()},
            {QStringLiteral("notes"), m_description->text()},
            {QStringLiteral("managerSearch"), m_search->text()},
            {QStringLiteral("selectedBuildingManagerId"), orNull(m_search->chosenId())},
            {QStringLiteral("selectedBuildingId"), m_store.selectedBuilding() ? QVariant(m_store.selectedBuilding()->id) : QVariant()},
            {QStringLiteral("selectedElevatorIds"), elevatorIds},
            {QStringLiteral("selectedTechnicianId"),
             m_store.selectedTechnician() ? QVariant(m_store.selectedTechnician()->id) : QVariant()},
            {QStringLiteral("selectedDate"),
             m_store.selectedDate() ? QVariant(DateTimeUtils::toIso(FirmTime::dayStart(*m_store.selectedDate()))) : QVariant()},
            {QStringLiteral("selectAllElevators"), m_store.selectAll()},
            {QStringLiteral("scrollOffset"),
             m_desktopScroll ? double(m_desktopScroll->verticalScrollBar()->value()) : 0.0},
            {QStringLiteral("maintenanceId"), m_store.maintenanceId()}};
}

// Restoring waits for the first frame, when the constructor has built every view it writes to. The
// small screen saves an empty state and so skips it.
void SingleMaintenanceScreen::onFirstFrame()
{
    if (isDesktop())
        restoreStateFromNavigation();
}

void SingleMaintenanceScreen::restoreStateFromNavigation()
{
    try {
        const std::optional<QVariantMap> state = routes() ? routes()->getCurrentNavigationState() : std::nullopt;
        // The saved state counts only if it carries this wizard's own maintenanceId; that of
        // another wizard is ignored and the form stays as built.
        if (!state || state->isEmpty() || state->value(QStringLiteral("maintenanceId")).toString() != m_store.maintenanceId())
            return;
        Logger::info(QStringLiteral("SingleMaintenanceScreen: State restored from navigation"));
        m_stepper->setCurrentStep(state->value(QStringLiteral("currentStep"), 0).toInt());
        // A missing key leaves the field as it is, while a saved empty text is written.
        if (state->contains(QStringLiteral("notes")))
            m_description->setText(state->value(QStringLiteral("notes")).toString());
        if (state->contains(QStringLiteral("managerSearch")))
            m_search->setText(state->value(QStringLiteral("managerSearch")).toString());
        const QVariant manager = state->value(QStringLiteral("selectedBuildingManagerId"));
        if (manager.isValid() && !manager.isNull())
            m_search->setChosenId(manager.toString());
        m_store.setSelectAll(state->value(QStringLiteral("selectAllElevators"), false).toBool());
        const double offset = state->value(QStringLiteral("scrollOffset"), 0.0).toDouble();
        // A scroll bar clamps to its current range, so 340 set while the maximum is still 0 would
        // end up as 0. The zero timer waits for the event loop to come round, giving the layout a
        // chance to run. Passing this as context drops the call if the screen is destroyed first.
        if (offset > 0 && m_desktopScroll)
            QTimer::singleShot(0, this, [this, offset] { m_desktopScroll->verticalScrollBar()->setValue(int(offset)); });
    } catch (const std::exception& e) {
        // A failed restore is only logged; the user can go on with the wizard as far as it was
        // filled.
        Logger::error(QStringLiteral("SingleMaintenanceScreen: Error restoring state: ") + Logger::errorText(e));
    }
}
