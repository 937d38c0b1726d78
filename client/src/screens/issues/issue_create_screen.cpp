/*
 * Runs the three steps in which a fault is recorded: the place, the details, then the severity and
 * the technician. The choices live in members, and the redraw methods push them into the widgets;
 * handlers change the members first and redraw afterwards. A choice narrows the next one: the
 * manager loads the buildings, a building loads the elevators, and changing one drops what lies
 * below it. m_isLoadingData covers the first load and hides the whole wizard, while m_isLoading
 * covers later loads and the submission. The last step's button starts the submission, which ends
 * on the active issues. On desktop the choices are also saved to and restored from the navigation
 * state.
 */
#include "screens/issues/issue_create_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/screen_host.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/filter_widgets.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "components/issue_severity_picker.h"
#include "components/loading_dropdown.h"
#include "layouts/loading_indicators.h"
#include "components/manager_search_field.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "components/stepper.h"
#include "components/wizard_frame.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/issue.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/building_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_issue_service.h"
#include "services/issue_service.h"
#include "services/interfaces/i_system_integration_hooks.h"
#include "services/user_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "services/core/registry_services.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCreateIssueIncomplete = QStringLiteral("Lütfen bu adımdaki tüm zorunlu alanları doldurun.");

// Asks for the exact kind. QVariant would also turn a number into a text, and a damaged saved
// state would pass unnoticed.
bool createIssueIsText(const QVariant& v) { return v.typeId() == QMetaType::QString; }
// Accepts the four int and long long kinds; a double such as 1.0 is refused, even though it has no
// fraction.
bool createIssueIsInteger(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
}

// Thrown by the restore when a saved value has another kind: the keys before it stay.
struct CreateIssueRestoreStop : AppException {
    using AppException::AppException;
};

} // namespace

CreateIssueDeps CreateIssueDeps::fromRegistry(ServiceLocator& registry)
{
    CreateIssueDeps deps;
    takeServices(registry, deps.users, deps.buildings, deps.issues);
    takeOptionalServices(registry, deps.hooks);
    takeServices(registry, deps.client);
    // Without a ScreenHost both functions stay empty. submitIssue() tests them before it calls
    // them: it then creates the issue without a user and, on mobile, stays on the screen.
    if (ScreenHost* app = ScreenHost::current()) {
        deps.signedInUser = [app] { return app->authProvider().currentUser(); };
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

// The steps, the stack and the cards must exist before the state is restored or anything is
// redrawn, since both reach into them. The data is asked for last.
CreateIssueScreen::CreateIssueScreen(CreateIssueDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("createIssueScreen"));
    m_stepper = new StepperView;
    // The three steps share one handler. It asks the stepper which step is current, so the order
    // in which they are added is the numbering validateStep() relies on: 0, 1 and 2.
    m_stepper->addStep({.title = QStringLiteral("Asansör Seçimi"),
                        .icon = QStringLiteral("elevator"),
                        .content = buildStep1(),
                        .canContinue = [this] { return !m_isLoading; },
                        .onNext = [this] { return handleNextOrSubmit(); },
                        .nextText = QStringLiteral("Devam")});
    m_stepper->addStep({.title = QStringLiteral("Arıza Detayları"),
                        .icon = QStringLiteral("description"),
                        .content = buildStep2(),
                        .canContinue = [this] { return !m_isLoading; },
                        .onNext = [this] { return handleNextOrSubmit(); },
                        .nextText = QStringLiteral("Devam")});
    m_stepper->addStep({.title = QStringLiteral("Teknisyen Atama"),
                        .icon = QStringLiteral("engineering"),
                        .content = buildStep3(),
                        .canContinue = [this] { return !m_isLoading; },
                        .onNext = [this] { return handleNextOrSubmit(); },
                        .nextText = QStringLiteral("Kayıt Oluştur")});
    // The step can change while a submission runs, so the cards and the waiting button are drawn
    // again after each change.
    connect(m_stepper, &StepperView::stepChanged, this, [this] {
        redrawCards();
        redrawLoading();
    });

    auto* waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("createIssueWaiting"));
    waiting->setStyleSheet(QStringLiteral("#createIssueWaiting { background: %1; }").arg(AppColors::background.name()));
    auto* waitColumn = new QVBoxLayout(waiting);
    waitColumn->addStretch(1);
    waitColumn->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    QLabel* waitText = AppTypography::bodyMedium().withColor(AppColors::primary).label(QStringLiteral("Veriler yükleniyor..."));
    waitText->setAlignment(Qt::AlignCenter);
    waitColumn->addWidget(waitText);
    waitColumn->addStretch(1);

    m_stack = new QStackedWidget;
    // The waiting page must be added first: redrawLoading() switches by index, 0 for waiting and 1
    // for the wizard added below.
    m_stack->addWidget(waiting);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (isDesktop()) {
        QWidget* page = WizardFrame::desktopPage({.name = QStringLiteral("createIssue"),
                                                  .title = QStringLiteral("Yeni Arıza Kaydı"),
                                                  .titleColor = AppColors::primary,
                                                  .subtitle = QStringLiteral("Asansör arıza bildirimi oluşturun")},
                                                 m_stepper);
        m_desktopScroll = verticalScrollArea(page, this);
        m_stack->addWidget(m_desktopScroll);
        layout->addWidget(m_stack);
        // the saved state first, before anything is loaded
        restoreStateFromNavigation();
    } else {
        // On mobile the screen brings its own app bar and two ways to refresh, the pull and the
        // button. It restores no state, and viewState() gives none.
        QWidget* body = WizardFrame::mobileBody(QStringLiteral("createIssue"), m_stepper);
        m_stack->addWidget(body);
        PullToRefresh::Options pull;
        pull.start = [this] { QCoro::connect(refreshAllData(), this, [] {}); };
        // The same flag stands for list loads, refreshes and the submission, so a pull sees the
        // screen as busy during each of them.
        pull.busy = [this] { return m_isLoading; };
        new PullToRefresh(body, pull);
        m_refresh = new IconButton(QStringLiteral("refresh"), AppColors::white, QStringLiteral("Verileri Yenile"));
        m_refresh->setObjectName(QStringLiteral("createIssueRefresh"));
        m_refresh->setOnPrimary(true);
        startsRequest(m_refresh, [this] { return refreshAllData(); });
        auto* bar = new CustomAppBar({.title = QStringLiteral("Yeni Arıza Kaydı"), .actions = {m_refresh}});
        layout->addWidget(new PageScaffold(bar, m_stack));
    }
    m_issueService = keptByItsTasks<IssueService>(*m_deps.issues, m_deps.hooks);
    redrawChoices();
    redrawCards();
    redrawLoading();
    // Nobody waits for this task. It catches its own failures and opens the wizard in either case,
    // so the empty callback has nothing to do.
    QCoro::connect(loadInitialData(), this, [] {});
}

CreateIssueScreen::~CreateIssueScreen() = default;

int CreateIssueScreen::currentStep() const { return m_stepper->currentStep(); }

// ------------------------------------------------------------------ steps

QWidget* CreateIssueScreen::buildStep1()
{
    // WizardFrame::step() returns the page and hands its column out through the pointer. The
    // manager search and the building field come as one unit that reports back through the three
    // callbacks.
    QVBoxLayout* column = nullptr;
    QWidget* step = WizardFrame::step(&column);
    const WizardFrame::ManagerChoice manager =
        WizardFrame::managerChoice(column, m_deps.client, this,
                                   {.chosen = [this](const User& m) { selectManager(m); },
                                    .dropped = [this] { dropBelowManager(); },
                                    .building = [this](const QString& id) { chooseBuilding(id); }});
    m_search = manager.search;
    m_buildingChoice = manager.building;
    m_elevatorChoice =
        new LoadingDropdown(QStringLiteral("elevator"), QStringLiteral("Asansör"), QStringLiteral("Asansör seçin"));
    connect(m_elevatorChoice, &LoadingDropdown::chosen, this, [this](const QString& id) { chooseElevator(id); });
    column->addWidget(m_elevatorChoice);

    // Steps 1 and 2 both show the elevator, but a widget can have only one parent, so there are
    // two cards. redrawCards() fills them with the same rows.
    m_elevatorCard1 = new DetailCard(QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator"));
    column->addWidget(m_elevatorCard1);
    column->addStretch(1);
    return step;
}

QWidget* CreateIssueScreen::buildStep2()
{
    QVBoxLayout* column = nullptr;
    QWidget* step = WizardFrame::step(&column);
    m_buildingCard = new DetailCard(QStringLiteral("Yapı Bilgileri"), QStringLiteral("business"));
    column->addWidget(m_buildingCard);
    m_elevatorCard2 = new DetailCard(QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator"));
    column->addWidget(m_elevatorCard2);
    // The description has no member for its text. validateStep() and submitIssue() read it from
    // this field, so the field must live as long as the screen.
    m_description = new TextInput(QStringLiteral("description"), QStringLiteral("Sorun Açıklaması"),
                                  {.hint = QStringLiteral("Lütfen sorunu detaylı bir şekilde açıklayın"), .lines = 4,
                                   .maxLength = TextLimits::description, .counted = false});
    column->addWidget(m_description);
    m_urgent = new IssueUrgencyBox;
    connect(m_urgent, &IssueUrgencyBox::toggled, this, [this](bool on) { m_isUrgent = on; });
    column->addWidget(m_urgent);
    QList<FilterChoice> categories;
    // The category text is both the id and the label, so m_selectedCategory can go straight into
    // the title of the issue.
    for (const QString& c : issueFaultCategories())
        categories.append({c, c});
    m_categoryBox = new EnumDropdown(QStringLiteral("category"), QStringLiteral("Arıza Kategorisi"), categories,
                                     QStringLiteral("Kategori seçin"));
    // An invalid, null or empty value becomes "not chosen". The checks later on therefore need to
    // test only whether the optional is set.
    connect(m_categoryBox, &FormInput::edited, this, [this] {
        const QVariant v = m_categoryBox->value();
        if (v.isValid() && !v.isNull() && !v.toString().isEmpty())
            m_selectedCategory = v.toString();
        else
            m_selectedCategory.reset();
    });
    column->addWidget(m_categoryBox);
    column->addStretch(1);
    return step;
}

QWidget* CreateIssueScreen::buildStep3()
{
    QVBoxLayout* column = nullptr;
    QWidget* step = WizardFrame::step(&column);
    m_technicianCard = new DetailCard(QStringLiteral("Yapı Sorumlu Teknisyeni"), QStringLiteral("engineering"));
    column->addWidget(m_technicianCard);

    QFrame* severityCard = WizardFrame::card(QStringLiteral("createIssueSeverityCard"));
    auto* severityColumn = Box::column(severityCard, {14, 12, 14, 12}, 8);
    QLabel* heading = AppTypography::titleSmall().withColor(AppColors::textPrimary).label(QStringLiteral("Arıza Şiddeti"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    severityColumn->addWidget(heading);
    severityColumn->addWidget(
        AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Arızanın ciddiyetini belirtin")));
    m_severity = new IssueSeverityPicker(issueSeverityChoices(true));
    // The picker starts from the member, so the severity shown and the one submitted agree even if
    // the user never touches it.
    m_severity->setSeverity(m_selectedSeverity);
    connect(m_severity, &IssueSeverityPicker::severityChosen, this, [this](IssueSeverity s) { m_selectedSeverity = s; });
    severityColumn->addWidget(m_severity);
    column->addWidget(severityCard);

    m_technicianBox = new EnumDropdown(QStringLiteral("technician"), QStringLiteral("Sorumlu Teknisyen"), {},
                                       QStringLiteral("Teknisyen seçin"));
    // As with the category, an emptied field resets the choice. After that loadElevators() may
    // preselect the building's own technician again.
    connect(m_technicianBox, &FormInput::edited, this, [this] {
        const QVariant v = m_technicianBox->value();
        if (v.isValid() && !v.isNull() && !v.toString().isEmpty())
            m_selectedTechnicianId = v.toString();
        else
            m_selectedTechnicianId.reset();
    });
    column->addWidget(m_technicianBox);
    m_technicianNote = AppTypography::bodySmall()
                           .withColor(AppColors::textSecondary)
                           .label(QStringLiteral("Yapı sorumlu teknisyeni otomatik seçilmiştir"));
    column->addWidget(m_technicianNote);
    column->addStretch(1);
    return step;
}

QWidget* CreateIssueScreen::primaryTechnicianCard() const { return m_technicianCard; }
const std::optional<QString>& CreateIssueScreen::selectedBuildingManagerId() const { return m_search->chosenId(); }
EnumDropdown* CreateIssueScreen::buildingField() const { return m_buildingChoice->dropdown(); }
EnumDropdown* CreateIssueScreen::elevatorField() const { return m_elevatorChoice->dropdown(); }
QWidget* CreateIssueScreen::elevatorCard() const { return m_elevatorCard1; }
QWidget* CreateIssueScreen::buildingCard() const { return m_buildingCard; }

// ------------------------------------------------------------------ lookups and drawing

const Building* CreateIssueScreen::findBuilding(const QString& id) const
{
    // The pointer leads into m_buildings and is good only until that list is assigned or cleared,
    // so do not keep it across a co_await. An id that is not in the list, such as a restored one
    // before its building is loaded, gives nullptr.
    for (const Building& b : m_buildings)
        if (b.id == id)
            return &b;
    return nullptr;
}

const Elevator* CreateIssueScreen::findElevator(const QString& id) const
{
    // The pointer leads into m_elevators under the same rule: use it before the list changes, and
    // expect nullptr for an unknown id.
    for (const Elevator& e : m_elevators)
        if (e.id == id)
            return &e;
    return nullptr;
}

// The technician the selected building names as its own, which need not be the one chosen for the
// issue. Gives nullptr without a building, when the building names nobody, or when the named one
// is not among the loaded technicians.
const User* CreateIssueScreen::primaryTechnician() const
{
    const Building* building = m_selectedBuildingId ? findBuilding(*m_selectedBuildingId) : nullptr;
    if (!building || building->primaryTechnicianId.isEmpty())
        return nullptr;
    for (const User& t : m_technicians)
        if (t.id == building->primaryTechnicianId)
            return &t;
    return nullptr;
}

// Brings the input widgets in line with the members. It is called after each change of a list or a
// selection. For each field the choices go in before the value, so the value is set against the
// new list.
void CreateIssueScreen::redrawChoices()
{
    QList<FilterChoice> buildings;
    for (const Building& b : m_buildings)
        buildings.append({b.id, b.name});
    m_buildingChoice->dropdown()->setChoices(buildings);
    m_buildingChoice->dropdown()->setValue(m_selectedBuildingId ? QVariant(*m_selectedBuildingId) : QVariant());
    QList<FilterChoice> elevators;
    for (const Elevator& e : m_elevators) {
        // An elevator without a custom label is listed by its id: the id "e7" reads "ID: e7".
        const QString label = e.rawCustomLabel.value_or(QString());
        elevators.append({e.id, label.isEmpty() ? QStringLiteral("ID: ") + e.id : label});
    }
    m_elevatorChoice->dropdown()->setChoices(elevators);
    m_elevatorChoice->dropdown()->setValue(m_selectedElevatorId ? QVariant(*m_selectedElevatorId) : QVariant());
    QList<FilterChoice> technicians;
    for (const User& t : m_technicians)
        technicians.append({t.id, t.name});
    m_technicianBox->setChoices(technicians);
    m_technicianBox->setValue(m_selectedTechnicianId ? QVariant(*m_selectedTechnicianId) : QVariant());
    m_categoryBox->setValue(m_selectedCategory ? QVariant(*m_selectedCategory) : QVariant());
    m_urgent->setChecked(m_isUrgent);
    m_severity->setSeverity(m_selectedSeverity);
    m_search->setChosen(m_search->chosenId().has_value());
}

// Refills the cards from the current selection. The old rows are cleared first, as addRows() would
// otherwise put the new ones beside them. A card whose object cannot be found is hidden.
void CreateIssueScreen::redrawCards()
{
    const Elevator* elevator = m_selectedElevatorId ? findElevator(*m_selectedElevatorId) : nullptr;
    for (DetailCard* card : {m_elevatorCard1, m_elevatorCard2}) {
        WizardFrame::clear(card->rows());
        card->setVisible(elevator != nullptr);
        if (elevator)
            card->addRows({{QStringLiteral("business"), QStringLiteral("Bina"),
                            elevator->buildingName.isEmpty() ? QStringLiteral("Bina Adı Alınamadı") : elevator->buildingName},
                           {QStringLiteral("elevator"), QStringLiteral("Asansör"), elevator->name},
                           {QStringLiteral("badge"), QStringLiteral("Kimlik No"), DisplayUtils::getDisplayValue(elevator->serialNumber)},
                           {QStringLiteral("speed"), QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(elevator->speed)},
                           {QStringLiteral("settings"), QStringLiteral("Dişli"), DisplayUtils::formatHasGearForDisplay(elevator->hasGear)},
                           {QStringLiteral("electric_bolt"), QStringLiteral("Motor"),
                            DisplayUtils::formatHasMotorForDisplay(elevator->hasMotor)}});
    }
    const Building* building = m_selectedBuildingId ? findBuilding(*m_selectedBuildingId) : nullptr;
    WizardFrame::clear(m_buildingCard->rows());
    m_buildingCard->setVisible(building != nullptr);
    if (building)
        m_buildingCard->addRows(WizardFrame::buildingRows(*building));
    // The card and the note about the automatic choice depend on the building's technician alone,
    // so they stay visible when the user picks somebody else for the issue.
    const User* own = primaryTechnician();
    WizardFrame::clear(m_technicianCard->rows());
    m_technicianCard->setVisible(own != nullptr);
    m_technicianNote->setVisible(own != nullptr);
    if (own) {
        m_technicianCard->addRows(WizardFrame::technicianRows(*own));
        m_technicianCard->rows()->addWidget(WizardFrame::ownTechnicianNote());
    }
}

// Draws what follows from the two loading flags and from how far the selection has come. Call it
// after changing either flag, since nothing watches them.
void CreateIssueScreen::redrawLoading()
{
    m_stack->setCurrentIndex(m_isLoadingData ? 0 : 1);
    const bool manager = m_search->chosenId().has_value();
    m_buildingChoice->setVisible(manager);
    // The elevator field needs a manager and a building, and either elevators or a running load.
    // With a building just chosen and no elevators yet it shows its spinner; if the load brings
    // none, it disappears.
    m_elevatorChoice->setVisible(manager && m_selectedBuildingId && (!m_elevators.isEmpty() || m_isLoading));
    for (LoadingDropdown* choice : {m_buildingChoice, m_elevatorChoice}) {
        choice->spinner()->setVisible(m_isLoading);
        choice->dropdown()->setVisible(!m_isLoading);
    }
    // The refresh button is made only on mobile, so the pointer is null on desktop.
    if (m_refresh)
        m_refresh->setEnabled(!m_isLoading);
    // The waiting label is put on after refresh(), so it is the last text the button gets. When
    // the load is over, a second refresh() follows setBusy(false).
    m_stepper->refresh();
    if (m_isLoading) {
        m_stepper->nextButton()->setLabel(QStringLiteral("Lütfen bekleyin"));
        m_stepper->nextButton()->setBusy(true);
    } else {
        m_stepper->nextButton()->setBusy(false);
        m_stepper->refresh();
    }
}

// ------------------------------------------------------------------ loading

OwnedTask<void> CreateIssueScreen::loadLists(bool useCache)
{
    // Both requests are made before the first co_await. The second one is thus already under way
    // while the first is awaited.
    auto technicians = m_deps.users->getUsersByRole(UserRole::technician, useCache);
    auto managers = m_deps.users->getActiveBuildingManagers(useCache);
    // both run together; the wizard goes on when both answered
    std::exception_ptr failure;
    QList<User> t;
    QList<User> m;
    // Each answer has a try block of its own, so a failed first request does not keep the second
    // from being awaited. The first error is held in failure and thrown on when both are done.
    try {
        t = co_await std::move(technicians);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        m = co_await std::move(managers);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Reached only if both requests succeeded. If the technicians arrive and the managers fail,
    // neither member changes, and a refresh that fails keeps the old lists.
    m_technicians = t;
    m_buildingManagers = m;
}

// Fills the technicians and managers, with the cache allowed. On failure both lists are emptied
// and a message is shown.
OwnedTask<void> CreateIssueScreen::loadInitialData()
{
    try {
        co_await loadLists(true);
        m_search->setManagers(m_buildingManagers);
        Logger::info(QStringLiteral("CreateIssueScreen - Loaded %1 technicians and %2 building managers from cache")
                         .arg(m_technicians.size())
                         .arg(m_buildingManagers.size()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Veriler yüklenirken hata"), e);
        m_technicians.clear();
        m_buildingManagers.clear();
        m_search->setManagers({});
        showInfo(QStringLiteral("Veriler yüklenemedi"));
    }
    // Stands after the try block, so the waiting page gives way to the wizard after a failure too.
    m_isLoadingData = false;
    redrawChoices();
    redrawCards();
    redrawLoading();
}

// Forgets the buildings, the elevators and both selections, which belong to the previous manager.
// The technician, the category, the severity and the description stay.
void CreateIssueScreen::dropBelowManager()
{
    m_buildings.clear();
    m_selectedBuildingId.reset();
    m_elevators.clear();
    m_selectedElevatorId.reset();
    redrawChoices();
    redrawCards();
    redrawLoading();
}

// The manager must be taken before dropBelowManager(), because the redraw in it shows the building
// field only when the search has a chosen id.
void CreateIssueScreen::selectManager(const User& manager)
{
    m_search->take(manager);
    dropBelowManager();
    QCoro::connect(loadBuildings(manager.id), this, [] {});
    // Takes the focus out of the search field once a choice is made.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

// Removes the manager from the search first, so the redraw that follows hides the building and
// elevator fields.
void CreateIssueScreen::clearManager()
{
    m_search->drop();
    dropBelowManager();
}

// The id is taken by value, since the coroutine outlives the caller's argument. A successful load
// replaces the buildings and drops the building and elevator chosen so far; a failed one leaves
// lists and selections as they were.
OwnedTask<void> CreateIssueScreen::loadBuildings(QString managerId)
{
    m_isLoading = true;
    redrawLoading();
    try {
        const QList<Building> list = co_await m_deps.buildings->getActiveBuildingsByCustomer(managerId);
        m_buildings = list;
        m_selectedBuildingId.reset();
        m_elevators.clear();
        m_selectedElevatorId.reset();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Yapılar yüklenirken hata"), e);
        showInfo(QStringLiteral("Yapılar yüklenemedi"));
    }
    // Cleared after success and after failure, as the next button and the fields stay blocked
    // while it is set.
    m_isLoading = false;
    redrawChoices();
    redrawCards();
    redrawLoading();
}

// The old elevators go before the new ones are asked for, so an elevator of the previous building
// cannot be picked or submitted during the load.
void CreateIssueScreen::chooseBuilding(const QString& buildingId)
{
    m_selectedBuildingId = buildingId;
    m_elevators.clear();
    m_selectedElevatorId.reset();
    redrawChoices();
    redrawCards();
    QCoro::connect(loadElevators(buildingId), this, [] {});
}

OwnedTask<void> CreateIssueScreen::loadElevators(QString buildingId)
{
    m_isLoading = true;
    redrawLoading();
    try {
        // The answer is completed in a local list and handed to m_elevators at the end. An
        // exception on the way leaves the member untouched.
        QList<Elevator> list = co_await m_deps.buildings->getActiveElevatorsByBuilding(buildingId);
        // Looked up after the wait, because m_buildings may have changed meanwhile. No co_await
        // follows in this block, so the pointer holds until it ends. A building that has gone, say
        // after a change of manager, ends in the catch block.
        const Building* building = findBuilding(buildingId);
        if (!building)
            throw AppException(QStringLiteral("Yapı bulunamadı: ") + buildingId);
        const QString primary = building->primaryTechnicianId;
        if (!primary.isEmpty()) {
            const bool known = std::any_of(m_technicians.begin(), m_technicians.end(),
                                           [&primary](const User& t) { return t.id == primary; });
            // Preselects the building's technician only if none is chosen, so a choice made by the
            // user or restored from the saved state is not overwritten.
            if (known && !m_selectedTechnicianId)
                m_selectedTechnicianId = primary;
            else
                Logger::warning(QStringLiteral("Primary technician ID %1 not found in technicians list").arg(primary));
        }
        // Counts the elevators that came without a building name but with a building id. The name
        // is taken from the building already in memory, with no further request. It matters beyond
        // the card, since submitIssue() puts it into the title.
        int unnamed = 0;
        for (const Elevator& e : list)
            if (e.buildingName.isEmpty() && !e.buildingId.isEmpty())
                ++unnamed;
        if (unnamed > 0) {
            Logger::info(QStringLiteral("CreateIssueScreen - %1 elevators have empty buildingName, fetching from cache").arg(unnamed));
            int updated = 0;
            // Only elevators of this building are named. If two lack a name and one of them
            // carries another building id, unnamed is 2 and updated is 1; the other keeps its
            // empty name, and the card shows "Bina Adı Alınamadı".
            for (Elevator& e : list)
                if (e.buildingName.isEmpty() && e.buildingId == buildingId) {
                    e.buildingName = building->name;
                    ++updated;
                }
            Logger::info(QStringLiteral("CreateIssueScreen - Updated %1 elevators with building name from cache").arg(updated));
        }
        m_elevators = list;
        m_selectedElevatorId.reset();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Asansörler yüklenirken hata"), e);
        showInfo(QStringLiteral("Asansörler yüklenemedi"));
    }
    m_isLoading = false;
    redrawChoices();
    redrawCards();
    redrawLoading();
}

// Clears the error under the field at once, instead of leaving it until the next check.
void CreateIssueScreen::chooseElevator(const QString& elevatorId)
{
    m_selectedElevatorId = elevatorId;
    m_elevatorChoice->dropdown()->setErrorText({});
    redrawChoices();
    redrawCards();
}

void CreateIssueScreen::chooseTechnician(const QString& technicianId)
{
    m_selectedTechnicianId = technicianId;
    redrawChoices();
}

// Sets the member and the widget both, so the value to be submitted does not depend on whether the
// box reports a change made from code. setCategory() and setSeverity() do the same.
void CreateIssueScreen::setUrgent(bool urgent)
{
    m_isUrgent = urgent;
    m_urgent->setChecked(urgent);
}

void CreateIssueScreen::setCategory(const QString& category)
{
    m_selectedCategory = category;
    m_categoryBox->setValue(category);
}

void CreateIssueScreen::setSeverity(IssueSeverity severity)
{
    m_selectedSeverity = severity;
    m_severity->setSeverity(severity);
}

// ------------------------------------------------------------------ steps and submission

bool CreateIssueScreen::validateStep(int step)
{
    // Checks one step, puts the messages under its fields and tells whether the step may be left.
    // Any step other than 0 and 1 is checked as the technician step.
    bool ok = true;
    // The message is set even when it is empty, which removes the error of an earlier attempt.
    const auto check = [&ok](FormInput* field, const QString& message) {
        field->setErrorText(message);
        if (!message.isEmpty())
            ok = false;
    };
    if (step == 0) {
        const bool manager = m_search->checkChosen();
        // The building is checked only once there is a manager, and the elevator only when there
        // are elevators to choose from, so no message appears under a field that is not shown yet.
        if (manager)
            check(m_buildingChoice->dropdown(), m_selectedBuildingId ? QString() : QStringLiteral("Lütfen bir yapı seçin"));
        if (m_selectedBuildingId && !m_elevators.isEmpty())
            check(m_elevatorChoice->dropdown(), m_selectedElevatorId ? QString() : QStringLiteral("Lütfen bir asansör seçin"));
        // The ids are required here in any case. A building without elevators therefore holds the
        // user on step 0 with no message under the elevator field, just the general one from
        // handleNextOrSubmit().
        return ok && manager && m_selectedBuildingId && m_selectedElevatorId;
    }
    if (step == 1) {
        // counted as typed: ten spaces are a description
        const QString text = m_description->text();
        // "Kapı açık" has 9 characters and is refused, "Kapı açılmıyor" has 14 and passes.
        check(m_description, text.isEmpty()     ? QStringLiteral("Lütfen sorun açıklaması girin")
                             : text.size() < 10 ? QStringLiteral("Açıklama en az 10 karakter olmalıdır")
                                                : QString());
        check(m_categoryBox, m_selectedCategory ? QString() : QStringLiteral("Lütfen bir kategori seçin"));
        return ok && m_selectedCategory;
    }
    check(m_technicianBox, m_selectedTechnicianId ? QString() : QStringLiteral("Lütfen bir teknisyen seçin"));
    return ok && m_selectedTechnicianId;
}

// The returned value tells the stepper whether to go one step further. It is false on the last
// step even when all is well, since there is none after it.
OwnedTask<bool> CreateIssueScreen::handleNextOrSubmit()
{
    const int step = m_stepper->currentStep();
    // submitIssue() sets this flag as it starts, so a second press during a submission does not
    // create a second issue.
    if (m_isLoading)
        co_return false;
    if (!validateStep(step)) {
        showInfo(kCreateIssueIncomplete);
        co_return false;
    }
    if (step < 2)
        co_return true;
    // the submission runs beside the stepper, so "Geri" stays usable meanwhile
    QCoro::connect(submitIssue(), this, [] {});
    co_return false;
}

// Creates the issue from the members and then leaves the screen. Each failure, the checks at the
// beginning included, ends in the catch block, which shows it and unlocks the wizard.
OwnedTask<void> CreateIssueScreen::submitIssue()
{
    // The screen can be closed while the request runs. After the wait this pointer is tested
    // before any member is touched, on both paths.
    QPointer<CreateIssueScreen> self(this);
    m_isLoading = true;
    redrawLoading();
    try {
        // The three choices are dereferenced further down, and "Geri" lets the user change earlier
        // steps, so they are tested again here, whatever validateStep() said before.
        if (!m_selectedElevatorId)
            throw AppException(QStringLiteral("Asansör seçilmedi"));
        if (!m_selectedTechnicianId)
            throw AppException(QStringLiteral("Teknisyen seçilmedi"));
        if (!m_selectedCategory)
            throw AppException(QStringLiteral("Kategori seçilmedi"));
        // The elevator must still be in the loaded list. Its fields are copied into the issue
        // before the first co_await, so the pointer is not needed after the wait.
        const Elevator* elevator = findElevator(*m_selectedElevatorId);
        if (!elevator)
            throw AppException(QStringLiteral("Seçilen asansör bulunamadı"));
        Issue issue;
        issue.elevatorId = elevator->id;
        issue.buildingName = elevator->buildingName;
        // For a building "Lale" and a category "Kapı" the title is "Arıza: Lale - Kapı".
        issue.title = QStringLiteral("Arıza: ") + elevator->buildingName + QStringLiteral(" - ") + *m_selectedCategory;
        // The text goes in as typed, with its leading and trailing spaces, just as validateStep()
        // counted it.
        issue.description = m_description->text();
        issue.technicianId = *m_selectedTechnicianId;
        issue.reportTime = FirmTime::now();
        issue.category = *m_selectedCategory;
        // "Acil Durum" wins over the chosen severity, "Kritik" included
        issue.isUrgent = m_isUrgent;
        issue.severity = m_isUrgent ? IssueSeverity::HIGH : m_selectedSeverity;
        issue.status = IssueStatus::faulty;
        issue.isArchived = false;
        issue.buildingManagerId = m_search->chosenId();
        // The user is asked for at the moment of submission. With one, the issue is created in
        // that user's name; without one, or without the lookup function, by the plain call.
        const std::optional<User> user = m_deps.signedInUser ? m_deps.signedInUser() : std::nullopt;
        if (user)
            co_await m_issueService->createIssueByManager(issue, user->id);
        else
            co_await m_issueService->createIssue(issue);
        if (!self)
            co_return;
        // The loading state ends before the navigation, because leaving may destroy this screen
        // and its widgets.
        m_isLoading = false;
        redrawLoading();
        showInfo(QStringLiteral("Arıza kaydı başarıyla oluşturuldu"));
        if (isDesktop()) {
            if (routes())
                routes()->navigateToActiveIssues();
        } else if (PageNavigator* navigator = pages(); navigator && m_deps.page) {
            // Replaces the wizard instead of pushing over it, so going back from the list does not
            // lead to the form already submitted. The page arguments mark the list as the mobile
            // one.
            navigator->replace(m_deps.page(QStringLiteral("ActiveIssuesScreen"), {{QStringLiteral("isDesktop"), false}}));
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Arıza kaydı oluşturulurken hata"), e);
        if (!self)
            co_return;
        // The choices and the description are kept, so the user can try again without entering
        // them anew.
        showIssueCreationFailure(this, Logger::errorText(e));
        m_isLoading = false;
        redrawLoading();
    }
}

OwnedTask<void> CreateIssueScreen::refreshAllData()
{
    Logger::info(QStringLiteral("CreateIssueScreen - Manual refresh triggered"));
    m_isLoading = true;
    redrawLoading();
    try {
        // Passes false for the cache, unlike the first load. If it fails, the lists shown so far
        // stay, and nothing below the manager is loaded again.
        co_await loadLists(false);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Manual refresh failed"), e);
        SnackBar::show(this, QStringLiteral("❌ Veriler yenilenemedi: ") + Logger::errorText(e), SnackKind::error);
        m_isLoading = false;
        redrawLoading();
        co_return;
    }
    // The search holds a list of managers of its own, so it has to be given the new one.
    m_search->setManagers(m_buildingManagers);
    m_isLoading = false;
    redrawChoices();
    redrawLoading();
    // loadBuildings() sets and clears m_isLoading itself, which is why the flag can be released
    // above before this wait begins.
    if (const std::optional<QString> manager = m_search->chosenId()) {
        co_await loadBuildings(*manager);
    }
    if (m_selectedBuildingId) {
        co_await loadElevators(*m_selectedBuildingId);
    }
    Logger::info(QStringLiteral("CreateIssueScreen - Manual refresh completed"));
    SnackBar::success(this, QStringLiteral("✅ Veriler başarıyla yenilendi"), 2000);
}

// ------------------------------------------------------------------ view state

QVariantMap CreateIssueScreen::viewState() const
{
    // Only desktop pages save their state; an empty map stands for none.
    if (!isDesktop())
        return {};
    // A choice that is not made is saved as a null value. The restore treats null like a missing
    // key, so "not chosen" survives the round trip.
    const auto orNull = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    return {{QStringLiteral("currentStep"), m_stepper->currentStep()},
            {QStringLiteral("selectedTechnicianId"), orNull(m_selectedTechnicianId)},
            {QStringLiteral("selectedBuildingManagerId"), orNull(m_search->chosenId())},
            {QStringLiteral("selectedBuildingId"), orNull(m_selectedBuildingId)},
            {QStringLiteral("selectedElevatorId"), orNull(m_selectedElevatorId)},
            {QStringLiteral("isUrgent"), m_isUrgent},
            {QStringLiteral("selectedCategory"), orNull(m_selectedCategory)},
            {QStringLiteral("selectedSeverity"), enumName(m_selectedSeverity)},
            {QStringLiteral("scrollOffset"), m_desktopScroll ? double(m_desktopScroll->verticalScrollBar()->value()) : 0.0}};
}

// Reads back what viewState() wrote. It runs in the constructor before any list is loaded, so it
// sets only ids and plain values; the cards find nothing for these ids until the lists are there.
void CreateIssueScreen::restoreStateFromNavigation()
{
    const std::optional<QVariantMap> state = routes() ? routes()->getCurrentNavigationState() : std::nullopt;
    if (!state || state->isEmpty())
        return;
    const auto present = [&state](const char* key) {
        const QVariant v = state->value(QLatin1String(key));
        return v.isValid() && !v.isNull();
    };
    // Throws for a value of another kind, which ends the restore at that key. Call it only after
    // present(), because a missing value is no text either.
    const auto text = [&state](const char* key) {
        const QVariant v = state->value(QLatin1String(key));
        if (!createIssueIsText(v))
            throw CreateIssueRestoreStop(QStringLiteral("%1 is not a text").arg(QLatin1String(key)));
        return v.toString();
    };
    try {
        if (present("currentStep")) {
            const QVariant v = state->value(QStringLiteral("currentStep"));
            if (!createIssueIsInteger(v))
                throw CreateIssueRestoreStop(QStringLiteral("currentStep is not an integer"));
            // Keeps the step within the three that exist: a saved 5 becomes 2, and -1 becomes 0.
            m_restoredStep = std::clamp(v.toInt(), 0, 2);
            m_stepper->setCurrentStep(m_restoredStep);
        }
        if (present("selectedTechnicianId"))
            m_selectedTechnicianId = text("selectedTechnicianId");
        if (present("selectedBuildingManagerId"))
            m_search->setChosenId(text("selectedBuildingManagerId"));
        if (present("selectedBuildingId"))
            m_selectedBuildingId = text("selectedBuildingId");
        if (present("selectedElevatorId"))
            m_selectedElevatorId = text("selectedElevatorId");
        if (present("isUrgent")) {
            const QVariant v = state->value(QStringLiteral("isUrgent"));
            if (v.typeId() != QMetaType::Bool)
                throw CreateIssueRestoreStop(QStringLiteral("isUrgent is not a boolean"));
            m_isUrgent = v.toBool();
        }
        if (present("selectedCategory"))
            m_selectedCategory = text("selectedCategory");
        if (present("selectedSeverity")) {
            const QString name = text("selectedSeverity");
            // A name that fits no severity falls back to MEDIUM and does not stop the restore.
            m_selectedSeverity = IssueSeverity::MEDIUM;
            for (IssueSeverity s : {IssueSeverity::LOW, IssueSeverity::MEDIUM, IssueSeverity::HIGH, IssueSeverity::CRITICAL})
                if (enumName(s) == name)
                    m_selectedSeverity = s;
        }
        // The offset is handled more leniently than the keys above: a value that cannot be read as
        // a number is passed over. It is only remembered here and applied in onFirstFrame().
        const QVariant offset = state->value(QStringLiteral("scrollOffset"));
        if (offset.isValid() && offset.canConvert<double>())
            m_restoredScroll = offset.toDouble();
        Logger::info(QStringLiteral("CreateIssueScreen: State restored"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("CreateIssueScreen: Error restoring state"), e);
    }
}

void CreateIssueScreen::onFirstFrame()
{
    // A scroll bar limits a value to its current range, so an offset set before the page has its
    // height would be cut short. That is why it waits for the first frame and then for one more
    // turn of the event loop.
    if (m_restoredScroll > 0 && m_desktopScroll) {
        QPointer<QScrollArea> scroll(m_desktopScroll);
        const double offset = m_restoredScroll;
        // With this screen as the context the timer does not fire after the screen is gone, and
        // the QPointer covers a scroll area deleted earlier.
        QTimer::singleShot(0, this, [scroll, offset] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(int(offset));
        });
    }
}
