#include "screens/maintenance/single_maintenance_screen.h"

#include "layouts/box_layouts.h"
#include "components/manager_search_field.h"

#include "layouts/screen_host.h"
#include "components/date_picker_dialog.h"
#include "components/detail_card.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "components/loading_dropdown.h"
#include "layouts/loading_indicators.h"
#include "components/stepper.h"
#include "components/wizard_frame.h"
#include "components/busy_button.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/maintenance.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* wizardBold(const QString& text, const QColor& color = AppColors::textPrimary)
{
    QLabel* label = AppTypography::bodyMedium().withColor(color).label(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// icon, the label with ":" in grey, the value in semi-bold
QWidget* wizardInfoRow(const QString& icon, const QString& label, const QString& value)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 2, 0, 2});
    line->addWidget(new IconView(icon, AppColors::textSecondary, 18));
    line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(label + QStringLiteral(":")));
    QLabel* v = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(value);
    QFont font = v->font();
    font.setWeight(QFont::DemiBold);
    v->setFont(font);
    v->setWordWrap(true);
    line->addWidget(v, 1);
    return row;
}

QString wizardElevatorTitle(const Elevator& e)
{
    return e.name.isEmpty() ? QStringLiteral("Asansör ") + DisplayUtils::getDisplayValue(e.serialNumber) : e.name;
}

} // namespace

SingleMaintenanceDeps SingleMaintenanceDeps::fromRegistry(ServiceLocator& registry)
{
    SingleMaintenanceDeps deps;
    deps.maintenances = &registry.get<MaintenanceService>();
    deps.elevators = &registry.get<IElevatorService>();
    deps.users = &registry.get<IUserService>();
    deps.buildings = &registry.get<IBuildingService>();
    deps.client = &registry.get<BackendClient>();
    if (ScreenHost* app = ScreenHost::current()) {
        deps.signedInUser = [app] { return app->authProvider().currentUser(); };
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

SingleMaintenanceScreen::SingleMaintenanceScreen(QString maintenanceId, SingleMaintenanceDeps deps,
                                                 const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_maintenanceId(std::move(maintenanceId)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("singleMaintenanceScreen"));

    m_stepper = new StepperView;
    m_stepper->addStep({.title = QStringLiteral("Bina ve Asansör Seçimi"),
                        .icon = QStringLiteral("business"),
                        .content = buildStep1(),
                        .canContinue = [this] { return !m_isLoading; },
                        .onNext = [this] { return proceedToMaintenanceDetails(); },
                        .nextText = QStringLiteral("Devam")});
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
    connect(m_stepper, &StepperView::stepChanged, this, [this](int step) {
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
        m_stepTitle = wizardBold(m_stepper->step(0).title);
        QWidget* body = WizardFrame::mobileBody(QStringLiteral("singleMaintenance"), m_stepper, {m_stepTitle});
        auto* bar = new CustomAppBar({.title = QStringLiteral("Yeni Bakım Kaydı")});
        layout->addWidget(new PageScaffold(bar, body));
    }
    redrawLoading();
    QCoro::connect(loadFormData(), this, [] {});
}

SingleMaintenanceScreen::~SingleMaintenanceScreen() = default;

int SingleMaintenanceScreen::currentStep() const { return m_stepper->currentStep(); }

// ------------------------------------------------------------------ step 1

QWidget* SingleMaintenanceScreen::buildStep1()
{
    QVBoxLayout* column = nullptr;
    QWidget* step = WizardFrame::step(&column);
    const WizardFrame::ManagerChoice manager =
        WizardFrame::managerChoice(column, m_deps.client, this,
                                   {.chosen = [this](const User& m) { selectManager(m); },
                                    .dropped = [this] { dropBelowManager(); },
                                    .building = [this](const QString& id) { chooseBuilding(id); }});
    m_search = manager.search;
    m_buildingChoice = manager.building;
    m_buildingChoice->hide();

    m_elevatorCards = new QWidget;
    auto* cardsColumn = Box::column(m_elevatorCards, {0, 0, 0, 0}, 10);
    QFrame* choose = WizardFrame::card(QStringLiteral("elevatorChoiceCard"));
    auto* chooseColumn = Box::column(choose, {14, 12, 14, 12});
    auto* chooseHead = new QHBoxLayout;
    chooseHead->addWidget(new IconView(QStringLiteral("elevator"), AppColors::primary, 22));
    chooseHead->addWidget(wizardBold(QStringLiteral("Asansör Seçimi")), 1);
    m_selectAll = new QCheckBox(QStringLiteral("Tümünü Seç"));
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) { setSelectAll(on); });
    chooseHead->addWidget(m_selectAll);
    chooseColumn->addLayout(chooseHead);
    m_elevatorSearch = new QLineEdit;
    m_elevatorSearch->setPlaceholderText(QStringLiteral("Kimlik no, marka veya model ile ara..."));
    m_elevatorSearch->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18),
                                QLineEdit::LeadingPosition);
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
    m_elevatorColumn = new QVBoxLayout;
    m_elevatorColumn->setSpacing(8);
    listColumn->addLayout(m_elevatorColumn);
    cardsColumn->addWidget(list);
    m_elevatorCards->hide();
    column->addWidget(m_elevatorCards);

    m_stepErrors = AppTypography::bodySmall().withColor(AppColors::error).label(QString());
    m_stepErrors->setObjectName(QStringLiteral("stepErrors"));
    m_stepErrors->hide();
    column->addWidget(m_stepErrors);
    column->addStretch(1);
    return step;
}

OwnedTask<void> SingleMaintenanceScreen::loadFormData()
{
    QPointer<SingleMaintenanceScreen> self(this);
    try {
        const QList<User> technicians = co_await m_deps.users->getTechnicians();
        if (!self)
            co_return;
        const QList<User> managers = co_await m_deps.users->getActiveBuildingManagers();
        if (!self)
            co_return;
        m_technicians = technicians;
        m_buildingManagers = managers;
        m_search->setManagers(managers);
        m_isLoading = false;
        redrawLoading();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SingleMaintenanceScreen - Error loading form data"), e);
        if (self) {
            m_isLoading = false;
            redrawLoading();
            showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
        }
    }
}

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

void SingleMaintenanceScreen::dropBelowManager()
{
    m_buildings.clear();
    m_selectedBuilding.reset();
    m_elevators.clear();
    m_filteredElevators.clear();
    m_selectedElevators.clear();
    m_elevatorHasActiveMaintenance.clear();
    m_selectAllElevators = false;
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
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void SingleMaintenanceScreen::clearManager()
{
    m_search->drop();
    dropBelowManager();
}

OwnedTask<void> SingleMaintenanceScreen::loadBuildings(QString managerId)
{
    QPointer<SingleMaintenanceScreen> self(this);
    m_isLoading = true;
    redrawLoading();
    try {
        const QList<Building> list = co_await m_deps.buildings->getActiveBuildingsByCustomer(managerId);
        if (!self)
            co_return;
        m_buildings = list;
        m_selectedBuilding.reset();
        m_elevators.clear();
        m_filteredElevators.clear();
        m_selectedElevators.clear();
        QList<FilterChoice> choices;
        for (const Building& b : list)
            choices.append({b.id, b.name});
        m_buildingChoice->dropdown()->setChoices(choices);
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
    m_selectedBuilding.reset();
    for (const Building& b : m_buildings)
        if (b.id == buildingId) {
            m_selectedBuilding = b;
            break;
        }
    if (!m_selectedBuilding)
        return;
    if (m_buildingChoice->dropdown()->value().toString() != buildingId)
        m_buildingChoice->dropdown()->setValue(buildingId);
    m_elevators.clear();
    m_filteredElevators.clear();
    m_selectedElevators.clear();
    m_showBuildingError = false;
    m_elevatorCards->show();
    redrawElevators();
    QCoro::connect(loadElevatorsForBuilding(buildingId), this, [] {});
}

OwnedTask<void> SingleMaintenanceScreen::loadElevatorsForBuilding(QString buildingId)
{
    QPointer<SingleMaintenanceScreen> self(this);
    m_isLoading = true;
    redrawLoading();
    try {
        auto buildingTask = m_deps.buildings->getBuilding(buildingId);
        auto elevatorsTask = m_deps.elevators->getActiveElevatorsByBuilding(buildingId);
        const Building building = co_await std::move(buildingTask);
        const QList<Elevator> elevators = co_await std::move(elevatorsTask);
        if (!self)
            co_return;
        if (elevators.isEmpty()) {
            Logger::info(QStringLiteral("SingleMaintenanceScreen - No elevators found for building"));
            m_elevators.clear();
            m_filteredElevators.clear();
            m_elevatorHasActiveMaintenance.clear();
            m_isLoading = false;
            redrawLoading();
            redrawElevators();
            co_return;
        }
        Logger::info(QStringLiteral("SingleMaintenanceScreen - Batch checking %1 elevators via Edge Function").arg(elevators.size()));
        QStringList ids;
        for (const Elevator& e : elevators)
            ids.append(e.id);
        const QHash<QString, bool> status = co_await m_deps.maintenances->checkBatchMaintenanceStatus(ids);
        if (!self)
            co_return;
        m_elevatorHasActiveMaintenance = status;
        Logger::info(QStringLiteral("SingleMaintenanceScreen - Batch check complete: %1 results").arg(status.size()));
        std::optional<User> technician;
        if (!building.primaryTechnicianId.isEmpty()) {
            try {
                technician = co_await m_deps.users->getUser(building.primaryTechnicianId);
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("Error fetching primary technician"), e);
            }
            if (!self)
                co_return;
        }
        if (m_selectedBuilding && m_selectedBuilding->id == building.id)
            m_selectedBuilding->primaryTechnicianId = building.primaryTechnicianId;
        m_elevators = elevators;
        m_filteredElevators = elevators;
        if (technician)
            m_selectedTechnician = technician;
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

QString SingleMaintenanceScreen::elevatorStatusText(const std::optional<QDateTime>& last, const QDateTime& now)
{
    if (!last)
        return QStringLiteral("Henüz bakım yapılmadı");
    const qint64 days = last->secsTo(now) / 86400;
    const QString text = QStringLiteral("Son bakım: %1 gün önce").arg(days);
    return days > 30 ? text + QStringLiteral(" (Bakım gerekli)") : text;
}

QColor SingleMaintenanceScreen::elevatorStatusColor(const std::optional<QDateTime>& last, const QDateTime& now)
{
    if (!last)
        return AppColors::error;
    const qint64 days = last->secsTo(now) / 86400;
    return days <= 20 ? AppColors::success : days <= 30 ? AppColors::warning : AppColors::error;
}

QWidget* SingleMaintenanceScreen::elevatorRow(const QString& elevatorId) const { return m_elevatorRows.value(elevatorId); }
QLabel* SingleMaintenanceScreen::elevatorStatusLine(const QString& elevatorId) const
{
    return m_statusLines.value(elevatorId);
}

void SingleMaintenanceScreen::redrawElevators()
{
    WizardFrame::clear(m_elevatorColumn);
    m_elevatorRows.clear();
    m_statusLines.clear();
    int selectable = 0;
    for (const Elevator& e : m_filteredElevators)
        if (!isLocked(e.id))
            ++selectable;
    m_badge->setText(QStringLiteral("%1/%2").arg(m_selectedElevators.size()).arg(selectable));
    m_selectAll->setVisible(!m_elevators.isEmpty());
    m_selectAll->setChecked(m_selectAllElevators);
    if (m_filteredElevators.isEmpty()) {
        m_elevatorColumn->addWidget(AppTypography::bodyMedium()
                                        .withColor(AppColors::textSecondary)
                                        .label(QStringLiteral("Bu binada kayıtlı asansör bulunamadı")));
    }
    const QDateTime now = FirmTime::now();
    for (const Elevator& e : m_filteredElevators) {
        const bool locked = isLocked(e.id);
        const bool chosen = std::any_of(m_selectedElevators.begin(), m_selectedElevators.end(),
                                        [&e](const Elevator& s) { return s.id == e.id; });
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("elevatorRow"));
        row->setAttribute(Qt::WA_StyledBackground);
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
        QLabel* status = locked ? wizardBold(QStringLiteral("Bu asansöre zaten bakım atanmış"), AppColors::error)
                                : AppTypography::bodySmall()
                                      .withColor(elevatorStatusColor(e.lastMaintenance, now))
                                      .label(elevatorStatusText(e.lastMaintenance, now));
        texts->addWidget(status);
        line->addLayout(texts, 1);
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("elevatorTick"));
        tick->setChecked(chosen);
        tick->setEnabled(!locked);
        const QString id = e.id;
        connect(tick, &QCheckBox::clicked, this, [this, id](bool on) { setElevatorChosen(id, on); });
        line->addWidget(tick);
        m_elevatorColumn->addWidget(row);
        m_elevatorRows.insert(e.id, row);
        m_statusLines.insert(e.id, status);
    }
    QStringList errors;
    if (m_showBuildingError)
        errors.append(QStringLiteral("Lütfen bir bina seçin"));
    if (m_showElevatorError)
        errors.append(QStringLiteral("Lütfen en az bir asansör seçin"));
    m_stepErrors->setText(errors.join(QLatin1Char('\n')));
    m_stepErrors->setVisible(!errors.isEmpty());
}

void SingleMaintenanceScreen::setElevatorChosen(const QString& elevatorId, bool chosen)
{
    if (isLocked(elevatorId))
        return;
    const auto it = std::find_if(m_selectedElevators.begin(), m_selectedElevators.end(),
                                 [&elevatorId](const Elevator& e) { return e.id == elevatorId; });
    if (chosen && it == m_selectedElevators.end()) {
        for (const Elevator& e : m_elevators)
            if (e.id == elevatorId)
                m_selectedElevators.append(e);
    } else if (!chosen && it != m_selectedElevators.end()) {
        m_selectedElevators.erase(it);
    }
    m_showElevatorError = false;
    int selectable = 0;
    for (const Elevator& e : m_filteredElevators)
        if (!isLocked(e.id))
            ++selectable;
    m_selectAllElevators = selectable > 0 && m_selectedElevators.size() == selectable;
    redrawElevators();
}

void SingleMaintenanceScreen::setSelectAll(bool on)
{
    m_selectAllElevators = on;
    m_selectedElevators.clear();
    if (on)
        for (const Elevator& e : m_filteredElevators)
            if (!isLocked(e.id))
                m_selectedElevators.append(e);
    m_showElevatorError = false;
    redrawElevators();
}

void SingleMaintenanceScreen::setElevatorSearch(const QString& text)
{
    if (m_elevatorSearch->text() != text)
        m_elevatorSearch->setText(text);
    if (text.isEmpty()) {
        m_filteredElevators = m_elevators;
    } else {
        const QString q = text.toLower();
        m_filteredElevators.clear();
        for (const Elevator& e : m_elevators)
            if (e.serialNumber.toLower().contains(q) || e.brand.toLower().contains(q) || e.model.toLower().contains(q) ||
                e.name.toLower().contains(q))
                m_filteredElevators.append(e);
    }
    redrawElevators();
}

OwnedTask<bool> SingleMaintenanceScreen::proceedToMaintenanceDetails()
{
    if (!m_selectedBuilding) {
        m_showBuildingError = true;
        redrawElevators();
        co_return false;
    }
    if (m_selectedElevators.isEmpty()) {
        m_showElevatorError = true;
        redrawElevators();
        co_return false;
    }
    m_showBuildingError = false;
    m_showElevatorError = false;
    redrawElevators();
    co_return true;
}

// ------------------------------------------------------------------ step 2

QWidget* SingleMaintenanceScreen::buildStep2()
{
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
    connect(m_dateButton, &QPushButton::clicked, this, [this] {
        const QDate today = FirmTime::today();
        DatePickerDialog::open(this, m_selectedDate.value_or(today), today, today.addDays(365),
                               [this](const QDate& day) { setDate(day); });
    });
    column->addWidget(m_dateButton);
    m_dateError = AppTypography::bodySmall().withColor(AppColors::error).label(QStringLiteral("Lütfen tarih seçin"));
    m_dateError->setObjectName(QStringLiteral("dateError"));
    column->addWidget(m_dateError);
    column->addStretch(1);
    return step;
}

void SingleMaintenanceScreen::setDate(const QDate& day)
{
    m_selectedDate = day;
    m_dateButton->setText(day.toString(QStringLiteral("dd.MM.yyyy")));
    m_dateError->hide();
    if (m_stepper->currentStep() == 2)
        redrawStep3();
}

void SingleMaintenanceScreen::redrawStep2()
{
    WizardFrame::clear(m_buildingInfoRows);
    m_buildingInfo->setVisible(m_selectedBuilding.has_value());
    if (m_selectedBuilding) {
        for (const InfoRowSpec& r : WizardFrame::buildingRows(*m_selectedBuilding))
            m_buildingInfoRows->addWidget(wizardInfoRow(r.icon, r.label, r.value));
    }
    m_selectedCount->setText(QStringLiteral("%1 asansör bakım için seçildi").arg(m_selectedElevators.size()));
    QStringList names;
    if (m_selectedElevators.size() <= 3)
        for (const Elevator& e : m_selectedElevators)
            names.append(QStringLiteral("• ") + (e.name.isEmpty() ? DisplayUtils::getDisplayValue(e.serialNumber) : e.name));
    m_selectedNames->setText(names.join(QLatin1Char('\n')));
    m_selectedNames->setVisible(!names.isEmpty());
    m_dateError->setVisible(!m_selectedDate);
}

// ------------------------------------------------------------------ step 3

QWidget* SingleMaintenanceScreen::buildStep3()
{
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
    techColumn->addWidget(WizardFrame::ownTechnicianNote());
    m_technicianCard->hide();
    column->addWidget(m_technicianCard);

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

void SingleMaintenanceScreen::chooseTechnician(const QString& technicianId)
{
    for (const User& t : m_technicians)
        if (t.id == technicianId) {
            m_selectedTechnician = t;
            break;
        }
    redrawStep3();
}

void SingleMaintenanceScreen::redrawStep3()
{
    std::optional<User> own;
    if (m_selectedBuilding && !m_selectedBuilding->primaryTechnicianId.isEmpty())
        for (const User& t : m_technicians)
            if (t.id == m_selectedBuilding->primaryTechnicianId) {
                own = t;
                break;
            }
    if (own && !m_selectedTechnician)
        m_selectedTechnician = own;
    if (m_selectedTechnician && std::none_of(m_technicians.begin(), m_technicians.end(),
                                             [this](const User& t) { return t.id == m_selectedTechnician->id; }))
        m_selectedTechnician.reset();

    WizardFrame::clear(m_summaryRows);
    if (m_selectedBuilding)
        m_summaryRows->addWidget(wizardInfoRow(QStringLiteral("business"), QStringLiteral("Bina"), m_selectedBuilding->name));
    m_summaryRows->addWidget(wizardInfoRow(QStringLiteral("elevator"), QStringLiteral("Asansör Sayısı"),
                                           QString::number(m_selectedElevators.size())));
    m_summaryRows->addWidget(wizardInfoRow(QStringLiteral("calendar_today"), QStringLiteral("Bakım Tarihi"),
                                           m_selectedDate ? m_selectedDate->toString(QStringLiteral("dd.MM.yyyy"))
                                                          : QStringLiteral("Belirtilmedi")));
    WizardFrame::clear(m_technicianRows);
    m_technicianCard->setVisible(own.has_value());
    m_technicianNote->setVisible(own.has_value());
    if (own) {
        for (const InfoRowSpec& r : WizardFrame::technicianRows(*own))
            m_technicianRows->addWidget(wizardInfoRow(r.icon, r.label, r.value));
    }
    QList<FilterChoice> choices;
    for (const User& t : m_technicians)
        choices.append({t.id, t.name});
    m_technicianBox->setChoices(choices);
    m_technicianBox->setValue(m_selectedTechnician ? QVariant(m_selectedTechnician->id) : QVariant());
}

void SingleMaintenanceScreen::redrawLoading()
{
    const bool manager = m_search->chosenId().has_value();
    m_buildingChoice->spinner()->setVisible(m_isLoading && manager);
    m_buildingChoice->dropdown()->setVisible(!(m_isLoading && m_buildings.isEmpty()) || !manager);
    m_stepper->refresh();
    if (m_isLoading) {
        m_stepper->nextButton()->setLabel(QStringLiteral("Lütfen bekleyin"));
        m_stepper->nextButton()->setIcon(QIcon());
    }
}

// ------------------------------------------------------------------ creation

QString SingleMaintenanceScreen::plannedIdFor(const QString& elevatorId)
{
    if (const auto it = m_plannedIds.constFind(elevatorId); it != m_plannedIds.constEnd())
        return *it;
    // the wizard's own id goes to the first chosen elevator, once
    QString id;
    if (!m_firstIdUsed) {
        id = m_maintenanceId;
        m_firstIdUsed = true;
    } else {
        id = m_deps.newId ? m_deps.newId() : Uuid::v4();
    }
    m_plannedIds.insert(elevatorId, id);
    return id;
}

bool SingleMaintenanceScreen::validateFields()
{
    // the texts are checked as typed: ten spaces are a description
    const bool manager = m_search->checkChosen();
    const QString building = manager && !m_selectedBuilding ? QStringLiteral("Lütfen bir yapı seçin") : QString();
    m_buildingChoice->dropdown()->setErrorText(building);
    const QString text = m_description->text();
    const QString description = text.isEmpty()     ? QStringLiteral("Lütfen bakım açıklaması girin")
                                : text.size() < 10 ? QStringLiteral("Açıklama en az 10 karakter olmalıdır")
                                                   : QString();
    m_description->setErrorText(description);
    return manager && building.isEmpty() && description.isEmpty();
}

QCoro::Task<void> SingleMaintenanceScreen::createPlanned(SingleMaintenanceDeps deps, QList<Planned> planned,
                                                         std::optional<User> user,
                                                         std::shared_ptr<QSet<QString>> created)
{
    try {
        for (const Planned& p : std::as_const(planned)) {
            // after a failure the row may have been stored all the same
            if (p.lookFirst) {
                bool stored = false;
                try {
                    const Maintenance existing = co_await deps.maintenances->getMaintenance(p.record.id);
                    stored = existing.id == p.record.id;
                } catch (const std::exception&) {
                }
                if (stored) {
                    created->insert(p.record.elevatorId);
                    continue;
                }
            }
            if (user)
                co_await deps.maintenances->createMaintenanceByManager(p.record, user->id);
            else
                co_await deps.maintenances->createMaintenance(p.record);
            created->insert(p.record.elevatorId);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bakım kaydı oluşturulurken hata"), e);
        throw;
    }
}

OwnedTask<bool> SingleMaintenanceScreen::saveMaintenance()
{
    const bool fieldsOk = validateFields();
    if (!fieldsOk || !m_selectedDate) {
        if (!m_selectedDate)
            m_dateError->show();
        showInfo(QStringLiteral("Lütfen tüm zorunlu alanları doldurun"));
        co_return false;
    }
    m_isLoading = true;
    redrawLoading();
    const std::optional<User> user = m_deps.signedInUser ? m_deps.signedInUser() : std::nullopt;
    const QList<Elevator> chosen = m_selectedElevators;
    const bool retry = !m_plannedIds.isEmpty();
    QList<Planned> planned;
    for (const Elevator& elevator : chosen) {
        if (m_created.contains(elevator.id))
            continue;
        const bool wasPlanned = m_plannedIds.contains(elevator.id);
        Maintenance m;
        m.id = plannedIdFor(elevator.id);
        m.elevatorId = elevator.id;
        m.date = FirmTime::wallTime(*m_selectedDate, QTime(0, 0));
        m.status = m_selectedTechnician ? MaintenanceStatus::ASSIGNED : MaintenanceStatus::PENDING;
        m.description = m_description->text();
        if (m_selectedTechnician) {
            m.technicianId = m_selectedTechnician->id;
            m.technicianName = m_selectedTechnician->name;
        }
        m.isPeriodic = false;
        m.createdAt = FirmTime::now();
        m.updatedAt = m.createdAt;
        planned.append({m, retry && wasPlanned});
    }
    const auto created = std::make_shared<QSet<QString>>();
    try {
        // every chosen elevator gets its maintenance when the wizard is left meanwhile
        auto creating = createPlanned(m_deps, planned, user, created);
        co_await std::move(creating);
        m_created.unite(*created);
        showInfo(QStringLiteral("%1 bakım kaydı başarıyla oluşturuldu").arg(chosen.size()));
        if (isDesktop()) {
            if (routes())
                routes()->navigateToPendingMaintenance();
        } else if (PageNavigator* navigator = pages(); navigator && m_deps.page) {
            navigator->replace(m_deps.page(QStringLiteral("PendingMaintenanceScreen"), {{QStringLiteral("isDesktop"), false}}));
        }
        co_return true;
    } catch (const std::exception& e) {
        // logged by the creation; a retry skips what it stored
        m_created.unite(*created);
        showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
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
    for (const Elevator& e : m_selectedElevators)
        elevatorIds.append(e.id);
    const auto orNull = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    return {{QStringLiteral("currentStep"), m_stepper->currentStep()},
            {QStringLiteral("notes"), m_description->text()},
            {QStringLiteral("managerSearch"), m_search->text()},
            {QStringLiteral("selectedBuildingManagerId"), orNull(m_search->chosenId())},
            {QStringLiteral("selectedBuildingId"), m_selectedBuilding ? QVariant(m_selectedBuilding->id) : QVariant()},
            {QStringLiteral("selectedElevatorIds"), elevatorIds},
            {QStringLiteral("selectedTechnicianId"),
             m_selectedTechnician ? QVariant(m_selectedTechnician->id) : QVariant()},
            {QStringLiteral("selectedDate"),
             m_selectedDate ? QVariant(DateTimeUtils::toIso(FirmTime::dayStart(*m_selectedDate))) : QVariant()},
            {QStringLiteral("selectAllElevators"), m_selectAllElevators},
            {QStringLiteral("scrollOffset"),
             m_desktopScroll ? double(m_desktopScroll->verticalScrollBar()->value()) : 0.0},
            {QStringLiteral("maintenanceId"), m_maintenanceId}};
}

void SingleMaintenanceScreen::onFirstFrame()
{
    if (isDesktop())
        restoreStateFromNavigation();
}

void SingleMaintenanceScreen::restoreStateFromNavigation()
{
    try {
        const std::optional<QVariantMap> state = routes() ? routes()->getCurrentNavigationState() : std::nullopt;
        if (!state || state->isEmpty() || state->value(QStringLiteral("maintenanceId")).toString() != m_maintenanceId)
            return;
        Logger::info(QStringLiteral("SingleMaintenanceScreen: State restored from navigation"));
        m_stepper->setCurrentStep(state->value(QStringLiteral("currentStep"), 0).toInt());
        if (state->contains(QStringLiteral("notes")))
            m_description->setText(state->value(QStringLiteral("notes")).toString());
        if (state->contains(QStringLiteral("managerSearch")))
            m_search->setText(state->value(QStringLiteral("managerSearch")).toString());
        const QVariant manager = state->value(QStringLiteral("selectedBuildingManagerId"));
        if (manager.isValid() && !manager.isNull())
            m_search->setChosenId(manager.toString());
        m_selectAllElevators = state->value(QStringLiteral("selectAllElevators"), false).toBool();
        const double offset = state->value(QStringLiteral("scrollOffset"), 0.0).toDouble();
        if (offset > 0 && m_desktopScroll)
            QTimer::singleShot(0, this, [this, offset] { m_desktopScroll->verticalScrollBar()->setValue(int(offset)); });
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SingleMaintenanceScreen: Error restoring state: ") + Logger::errorText(e));
    }
}
