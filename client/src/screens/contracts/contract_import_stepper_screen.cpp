/*
 * Walks a manager through importing a paper contract: customer (left out when an id came in),
 * building, elevators, photos, import. The steps share one form, and the button row is redrawn
 * from that form, the current step and the busy, online and saved flags. Pressing on runs next(),
 * which checks and saves the step and then shows the following one; the photo step instead runs
 * importContract(), whose callback opens the last step. That step reports its save through
 * onSaveCompleted(), and completeImport() does nothing before that. The form is prepared in
 * onFirstFrame(), before the first step view is built.
 */
#include "screens/contracts/contract_import_stepper_screen.h"

#include "components/connectivity_binding.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/connectivity_banner.h"
#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "components/stepper.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "services/contracts/contract_form_provider.h"
#include "providers/route_provider.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "screens/contracts/steps/contract_import_pdf_step.h"
#include "screens/contracts/steps/contract_import_review_step.h"
#include "services/connectivity_helper_service.h"
#include "providers/contract_import_service.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kImportGreen = AppColors::success;

QString stepperCss(const QColor& c) { return c.name(QColor::HexArgb); }

QLabel* stepperText(const QString& text, int size, int weight, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent; border: none;")
                             .arg(stepperCss(color))
                             .arg(size)
                             .arg(weight));
    return label;
}

QFrame* stepperCard(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    // Style sheet rules reach child widgets as well, so the rule is tied to the object name;
    // without it the labels and buttons inside would get the card's border too.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; border: 1px solid %2; }")
                            .arg(name, stepperCss(AppColors::withOpacity(kImportGreen, 30))));
    return card;
}

// The text of a failure as the stepper shows it after its prefix.
QString stepperFailureText(const std::exception_ptr& failure) { return Logger::errorText(failure); }

} // namespace

// Fixes the form, the step list and the first step before any widget is built, because the build
// functions and redraw() read them. A form that came with a keeper shares the keeper's ownership;
// one without a keeper is only pointed at and stays owned by whoever opened the screen. A form
// made here is deleted through deleteLater(), so when the last holder lets go during one of the
// form's own signals, the object lives on until the event loop deletes it.
ContractImportStepperScreen::ContractImportStepperScreen(Options options, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_options(std::move(options))
{
    // The import's tasks hold the form as long as they run: the frame's or
    // the screen's own outlives the screen while an import goes on.
    if (m_options.form)
        m_sharedForm = std::shared_ptr<ContractFormProvider>(m_options.formKeeper, m_options.form);
    else
        m_sharedForm.reset(new ContractFormProvider, [](ContractFormProvider* form) { form->deleteLater(); });
    m_form = m_sharedForm.get();
    m_connectivity = m_options.connectivity ? m_options.connectivity : &ConnectivityHelperService::instance();
    // The list has five entries without a customer id and four with one, so an index means
    // different things: 1 is the building in the first case and the elevators in the second. Code
    // that needs a certain step should go by its kind.
    if (!m_options.customerId || m_options.customerId->isEmpty())
        m_steps.append({StepKind::customer, QStringLiteral("Müşteri"), QStringLiteral("Müşteri Bilgileri"),
                        QStringLiteral("person_outline")});
    m_steps.append({StepKind::building, QStringLiteral("Yapı"), QStringLiteral("Yapı Bilgileri"),
                    QStringLiteral("business")});
    m_steps.append({StepKind::elevators, QStringLiteral("Asansör"), QStringLiteral("Asansör Bilgileri"),
                    QStringLiteral("elevator")});
    m_steps.append({StepKind::photos, QStringLiteral("Fotoğraf"), QStringLiteral("Sözleşme Fotoğrafları"),
                    QStringLiteral("photo_camera")});
    m_steps.append({StepKind::import, QStringLiteral("İmport"), QStringLiteral("Sözleşme İmport"),
                    QStringLiteral("upload")});
    for (int i = 0; i < m_steps.size(); ++i)
        m_views.append(nullptr);

    m_online = m_connectivity->isConnected();
    connect(m_connectivity, &ConnectivityHelperService::connectedChanged, this, [this](bool online) { setOnline(online); });
    // A caller that says the customer exists but gives no id still has the customer step in the
    // list, and starts past it at index 1, the building. With an id, index 0 is already the
    // building.
    m_current = m_options.fromExistingCustomer && !m_options.customerId ? 1 : 0;
    Logger::info(QStringLiteral("ContractImportStepperScreen initialized with manager ID: ") + m_options.managerId);
    if (m_options.managerId.isEmpty())
        Logger::error(QStringLiteral("Manager ID passed to ContractImportStepperScreen is empty!"));

    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // the button row follows what the manager types
    connect(m_form, &ContractFormProvider::changed, this, [this] { redrawButtons(); });
    redraw();
}

ContractImportStepperScreen::~ContractImportStepperScreen() = default;

// Searched by type, as the photo step sits at index 3 or 2 depending on the customer step. Null
// until that step has first been shown.
ContractImportReviewStep* ContractImportStepperScreen::reviewStep() const
{
    for (QWidget* view : m_views)
        if (auto* step = qobject_cast<ContractImportReviewStep*>(view))
            return step;
    return nullptr;
}

ContractImportPdfStep* ContractImportStepperScreen::pdfStep() const
{
    return qobject_cast<ContractImportPdfStep*>(m_views.value(lastStep()));
}

// Runs once, guarded by m_started, since a second pass could reset what has been typed. The form
// is prepared first, then restoreState() may move m_current, and showStep() comes last because it
// builds the view of whatever step is then current. The changed signal is raised by hand so that
// listeners see the prepared form.
void ContractImportStepperScreen::onFirstFrame()
{
    if (m_started)
        return;
    m_started = true;
    // the steps read import mode from the form: it is set before the first is built
    if (!m_options.customerId || m_options.customerId->isEmpty()) {
        m_form->resetForm();
    } else {
        m_form->setExistingCustomerId(*m_options.customerId);
        QCoro::connect(loadExistingCustomerData(), this, [] {});
    }
    m_form->setOriginalTechnicianId(m_options.managerId);
    m_form->setImportMode();
    restoreState();
    emit m_form->changed();
    showStep(m_current);
}

// Fills the form with the stored customer, as there is no customer step to do it. Call it only
// with an id set. The screen may be destroyed during the await, so members are touched only after
// testing self; a failure is logged either way and shown only while the screen lives.
OwnedTask<void> ContractImportStepperScreen::loadExistingCustomerData()
{
    QPointer<ContractImportStepperScreen> self(this);
    std::exception_ptr failure;
    try {
        const Customer customer = co_await context().service<ICustomerService>().getCustomer(*m_options.customerId);
        if (!self)
            co_return;
        m_form->setCustomerInfo(customer.fullName, customer.identityNumber, customer.phone, customer.email,
                                !customer.companyName.isEmpty(), customer.smsNotification, customer.emailNotification);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("ContractImportStepperScreen - Error loading existing customer data: ") +
                  stepperFailureText(failure));
    if (self)
        showError(QStringLiteral("Müşteri bilgileri yüklenirken hata oluştu: ") + stepperFailureText(failure));
}

// Takes up the step and scroll position saved by viewState(), on the desktop only. The saved state
// must be for the same customer, where missing, null and empty all count as none, because the
// customer decides how long the step list is and what a saved index points to.
void ContractImportStepperScreen::restoreState()
{
    if (!isDesktop())
        return;
    const StateReader state = restoredViewState();
    const QVariantMap map = state.values();
    if (map.isEmpty())
        return;
    const QVariant saved = map.value(QStringLiteral("customerId"));
    const std::optional<QString> savedCustomer =
        saved.isValid() && !saved.isNull() && !saved.toString().isEmpty() ? std::optional<QString>(saved.toString())
                                                                          : std::nullopt;
    const std::optional<QString> ours =
        m_options.customerId && !m_options.customerId->isEmpty() ? m_options.customerId : std::nullopt;
    if (savedCustomer != ours)
        return;
    Logger::info(QStringLiteral("ContractImportStepperScreen: State restored from navigation"));
    bool ok = false;
    const int step = map.value(QStringLiteral("currentStep")).toInt(&ok);
    // Without a usable number the constructor's start step stays. With four steps, 0 to 3 are
    // accepted and a saved 4 is ignored.
    if (ok && step >= 0 && step < m_steps.size())
        m_current = step;
    const double offset = map.value(QStringLiteral("scrollOffset")).toDouble();
    if (offset > 0) {
        QPointer<ContractImportStepperScreen> self(this);
        // Put off to the event loop because showStep(), which onFirstFrame() calls after this,
        // sets the scroll bar to 0; set directly, the offset would be lost at once.
        QTimer::singleShot(0, this, [self, offset] {
            if (self && self->m_scroll)
                self->m_scroll->verticalScrollBar()->setValue(int(offset));
        });
    }
}

// The small screen saves nothing. managerId is written but not read back by restoreState(); a
// missing customer is stored as an invalid QVariant, which counts there as no customer.
QVariantMap ContractImportStepperScreen::viewState() const
{
    if (!isDesktop())
        return {};
    return {{QStringLiteral("currentStep"), m_current},
            {QStringLiteral("scrollOffset"), m_scroll ? double(m_scroll->verticalScrollBar()->value()) : 0.0},
            {QStringLiteral("customerId"), m_options.customerId ? QVariant(*m_options.customerId) : QVariant()},
            {QStringLiteral("managerId"), m_options.managerId}};
}

void ContractImportStepperScreen::onLeave() { viewStateChanged(); }

// Views -----------------------------------------------------------------------

QWidget* ContractImportStepperScreen::viewFor(int step)
{
    // Views are built on first visit and then kept, so going back and forth does not lose what a
    // step's widgets hold.
    if (QWidget* built = m_views.value(step))
        return built;
    QWidget* view = nullptr;
    // Asks the page factory for a wizard step that works on this form. A page of another type is
    // deleted at once and treated as missing, so the empty area below takes its place.
    const auto wizardStep = [this](const char* name) -> QWidget* {
        if (!m_options.page)
            return nullptr;
        QWidget* page = m_options.page(QString::fromLatin1(name), ContractWizardStep::argsFor(m_form));
        if (page && !qobject_cast<ContractWizardStep*>(page)) {
            delete page;
            return nullptr;
        }
        return page;
    };
    switch (m_steps[step].kind) {
    case StepKind::customer:
        view = wizardStep("CustomerInfoStep");
        break;
    case StepKind::building:
        view = wizardStep("BuildingInfoStep");
        break;
    case StepKind::elevators:
        view = wizardStep("ElevatorInfoStep");
        // The elevator step has its own buttons, so its signals lead into the same next() and
        // back() as the shared row, which is hidden meanwhile. A null view fails the cast and
        // connects nothing.
        if (auto* elevators = qobject_cast<ContractWizardStep*>(view)) {
            connect(elevators, &ContractWizardStep::nextRequested, this, [this] { QCoro::connect(next(), this, [] {}); });
            connect(elevators, &ContractWizardStep::backRequested, this, [this] { back(); });
        }
        break;
    case StepKind::photos:
        view = new ContractImportReviewStep(*m_form, context().service<EdgeFunctionService>(), [this] { redrawButtons(); });
        break;
    case StepKind::import: {
        ContractImportPdfStep::Services services;
        services.auth = &context().service<IAuthService>();
        services.users = &context().service<IUserService>();
        services.client = &context().service<BackendClient>();
        services.edge = &context().service<EdgeFunctionService>();
        // The step gets the shared pointer and not the raw one, so that it can take part in the
        // form's ownership while a save is running.
        view = new ContractImportPdfStep(sharedForm(), services, m_options.managerId, [this] { onSaveCompleted(); });
        break;
    }
    }
    if (!view) {
        // a step of the wizard this program does not have (yet): an empty area
        view = new QWidget;
        view->setObjectName(QStringLiteral("importEmptyStep"));
        view->setMinimumHeight(120);
    }
    m_views[step] = view;
    m_stepLayout->addWidget(view);
    return view;
}

// After the first frame, step changes go through here. The view is built on demand before the
// others are hidden, and the scroll returns to the top because the steps share one scroll area.
// redraw() comes last, since it reads m_current and the view just built.
void ContractImportStepperScreen::showStep(int step)
{
    m_current = step;
    QWidget* shown = viewFor(step);
    for (QWidget* view : std::as_const(m_views))
        if (view)
            view->setVisible(view == shown);
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(0);
    redraw();
}

// Creates the header and its step markers but places nothing: the caller puts bar() and row() into
// its own layout, so this must run before they are used. The desktop draws green on a white card
// and the small screen white on a green band, hence the two opposite sets of colours.
void ContractImportStepperScreen::buildHeader()
{
    const QColor white = AppColors::white;
    StepperHeaderStyle style;
    if (isDesktop())
        style = {
            .barHeight = 6,
            .barRadius = 3,
            .barTrack = AppColors::withOpacity(kImportGreen, 15),
            .barFill = kImportGreen,
            .rowMargins = {0, 8, 0, 8},
            .rowSpacing = 4,
            .spread = true,
            .circle = 32,
            .iconSize = 16,
            .fill = {kImportGreen, AppColors::withOpacity(kImportGreen, 60), AppColors::withOpacity(kImportGreen, 20)},
            .icon = {white, white, white},
            .title = {kImportGreen, kImportGreen, AppColors::textSecondary},
            .titleWeight = 600,
            .titlePixelSize = 12,
            .titleFitsText = true};
    else
        style = {.barHeight = 2,
                 .barTrack = AppColors::withOpacity(white, 30),
                 .barFill = white,
                 .rowMargins = {12, 8, 12, 8},
                 .rowSpacing = 0,
                 .circle = 40,
                 .iconSize = 20,
                 .jointWidth = 32,
                 .jointAtCircles = false,
                 .fill = {white, AppColors::withOpacity(white, 80), AppColors::withOpacity(white, 30)},
                 .icon = {kImportGreen, kImportGreen, AppColors::withOpacity(white, 90)},
                 .title = {white, white, AppColors::withOpacity(white, 60)},
                 .jointReached = white,
                 .jointAhead = AppColors::withOpacity(white, 30),
                 .titleWeight = 600,
                 .titlePixelSize = 12,
                 .titleFitsText = true};
    m_header = std::make_unique<StepperHeader>(style);
    for (const StepInfo& step : std::as_const(m_steps))
        m_header->addStep(step.shortTitle, step.icon);
}

// Both layouts use this row. The stretch factors 3 and 7 share the width, so 1000 px of free space
// gives about 300 to the back button and 700 to the main one; with the back button hidden, the
// main one takes it all. Icon, colours and enabled state of the main button are left to
// redrawButtons().
QWidget* ContractImportStepperScreen::buildButtonRow()
{
    m_buttons = new QWidget;
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(isDesktop() ? 16 : 16, 12, isDesktop() ? 16 : 16, 16);
    row->setSpacing(isDesktop() ? 0 : 12);
    m_backButton = new QPushButton(AppIcons::icon(QStringLiteral("arrow_back"), kImportGreen, 18), QStringLiteral("Geri"),
                                   m_buttons);
    m_backButton->setObjectName(QStringLiteral("importBack"));
    m_backButton->setMinimumHeight(48);
    m_backButton->setCursor(Qt::PointingHandCursor);
    connect(m_backButton, &QPushButton::clicked, this, [this] { back(); });
    row->addWidget(m_backButton, 3);
    m_main = new BusyButton(QStringLiteral("Devam Et"),
                            isDesktop() ? BusyButton::Spinner::replacesText : BusyButton::Spinner::replacesIcon, m_buttons);
    m_main->setObjectName(QStringLiteral("importNext"));
    m_main->setMinimumHeight(48);
    m_main->setCursor(Qt::PointingHandCursor);
    m_main->setSpinnerColor(AppColors::white);
    startsRequest(m_main, [this] { return next(); });
    row->addWidget(m_main, 7);
    return m_buttons;
}

// The three cards lie in one page that scrolls as a whole, so the buttons move with the content.
// The title, counter and icon labels exist only in this layout, which is why redraw() tests them
// for null.
void ContractImportStepperScreen::buildDesktop()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("importDesktopPage"));
    page->setStyleSheet(QStringLiteral("#importDesktopPage { background: %1; }").arg(stepperCss(AppColors::background)));
    auto* column = Box::column(page, {24, 24, 24, 24}, 16);

    auto* header = stepperCard(QStringLiteral("importHeaderCard"), page);
    auto* headerColumn = Box::column(header, {20, 18, 20, 18}, 12);
    auto* titleRow = new QHBoxLayout;
    m_headerIcon = new QLabel(header);
    m_headerIcon->setFixedSize(48, 48);
    m_headerIcon->setAlignment(Qt::AlignCenter);
    m_headerIcon->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(stepperCss(AppColors::withOpacity(kImportGreen, 12))));
    titleRow->addWidget(m_headerIcon);
    auto* titles = new QVBoxLayout;
    m_titleLabel = stepperText(QString(), 22, 700, kImportGreen, header);
    m_titleLabel->setObjectName(QStringLiteral("importStepTitle"));
    m_counter = stepperText(QString(), 13, 400, AppColors::textSecondary, header);
    m_counter->setObjectName(QStringLiteral("importStepCounter"));
    titles->addWidget(m_titleLabel);
    titles->addWidget(m_counter);
    titleRow->addLayout(titles, 1);
    headerColumn->addLayout(titleRow);
    buildHeader();
    headerColumn->addWidget(m_header->bar());
    headerColumn->addWidget(m_header->row());
    column->addWidget(header);

    auto* stepCard = stepperCard(QStringLiteral("importStepCard"), page);
    m_stepHost = stepCard;
    m_stepLayout = Box::column(stepCard, {20, 20, 20, 20});
    column->addWidget(stepCard);

    auto* buttonCard = stepperCard(QStringLiteral("importButtonCard"), page);
    auto* buttonColumn = Box::column(buttonCard, {0, 0, 0, 0});
    buttonColumn->addWidget(buildButtonRow());
    column->addWidget(buttonCard);
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setWidget(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // the photo step waits for the network on the desktop too: the banner says why
    m_banner = wrapInBanner(m_scroll);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_banner);
}

ConnectivityBanner* ContractImportStepperScreen::wrapInBanner(QWidget* body)
{
    ConnectivityBanner::Options banner;
    banner.offlineTitle = QStringLiteral("İnternet Bağlantısı Kesildi");
    banner.offlineMessage = QStringLiteral("Sözleşme import işlemi için internet bağlantısı gereklidir.");
    banner.onlineMessage = QStringLiteral("Bağlantı sağlandı! Sözleşme import işlemine devam edebilirsiniz.");
    return bindConnectivityBanner(body, *m_connectivity, banner);
}

// Here the marker band stays fixed while the step and the button row scroll below it. The app bar
// title reads m_current, so that must be set before this runs.
void ContractImportStepperScreen::buildSmallScreen()
{
    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0}, 0);
    auto* band = new QFrame(body);
    band->setObjectName(QStringLiteral("importHeaderBand"));
    band->setStyleSheet(QStringLiteral("#importHeaderBand { background: %1; }").arg(stepperCss(kImportGreen)));
    auto* bandColumn = Box::column(band, {0, 0, 0, 4}, 0);
    buildHeader();
    bandColumn->addWidget(m_header->bar());
    auto* markerScroll = new QScrollArea(band);
    markerScroll->setFrameShape(QFrame::NoFrame);
    markerScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    markerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    markerScroll->setWidgetResizable(true);
    markerScroll->setStyleSheet(QStringLiteral("background: transparent;"));
    markerScroll->setWidget(m_header->row());
    markerScroll->setFixedHeight(84);
    bandColumn->addWidget(markerScroll);
    column->addWidget(band);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("importStepArea"));
    area->setStyleSheet(QStringLiteral("#importStepArea { background: %1; }").arg(stepperCss(AppColors::background)));
    auto* areaColumn = Box::column(area, {0, 0, 0, 0});
    m_stepHost = new QWidget(area);
    m_stepLayout = Box::column(m_stepHost, {16, 16, 16, 0});
    areaColumn->addWidget(m_stepHost);
    areaColumn->addWidget(buildButtonRow());
    areaColumn->addStretch(1);
    m_scroll = new QScrollArea(body);
    m_scroll->setWidget(area);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);

    m_banner = wrapInBanner(body);

    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kapat"), 24);
    close->setOnPrimary(true);
    connect(close, &IconButton::clicked, this, [this] { QCoro::connect(askExit(), this, [] {}); });
    AppBarWithActions::Options bar;
    bar.title = m_steps[m_current].longTitle;
    bar.backgroundColor = kImportGreen;
    bar.actions = {close};
    m_appBar = new AppBarWithActions(bar);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(m_appBar, m_banner));
}

// Brings everything that depends on the current step in line with m_current; labels the active
// layout did not build are null and skipped. The index counts from 0 and the counter from 1, so
// index 2 of five steps reads 3 / 5.
void ContractImportStepperScreen::redraw()
{
    const StepInfo& step = m_steps[m_current];
    const int count = int(m_steps.size());
    m_header->show(m_current);
    if (m_titleLabel)
        m_titleLabel->setText(step.longTitle);
    if (m_counter)
        m_counter->setText(QStringLiteral("Adım %1 / %2").arg(m_current + 1).arg(count));
    if (m_headerIcon)
        m_headerIcon->setPixmap(AppIcons::pixmap(step.icon, kImportGreen, 26));
    if (m_appBar)
        m_appBar->setTitle(step.longTitle);
    if (m_banner)
        m_banner->setOfflineMessage(step.kind == StepKind::photos
                                        ? QStringLiteral("Sözleşme import işlemi internet bağlantısı gerektirir. "
                                                         "Lütfen bağlantınızı kontrol edin.")
                                        : QStringLiteral("Sözleşme import işlemi için internet bağlantısı gereklidir."));
    redrawButtons();
}

// Derives the look of the button row from the current state, so a change of form, step or flag
// just calls this again. Offline on a completed photo step, for example, ready is true yet enabled
// is false: the desktop fades the button, while the small screen keeps it green because its grey
// follows only readiness and the pending save.
void ContractImportStepperScreen::redrawButtons()
{
    if (!m_main)
        return;
    const StepKind kind = m_steps[m_current].kind;
    const bool onImport = kind == StepKind::import;
    const bool onPhotos = kind == StepKind::photos;
    // the elevator step brings its own buttons (when the program has it)
    const bool ownButtons = kind == StepKind::elevators && qobject_cast<ContractWizardStep*>(m_views.value(m_current));
    m_buttons->setVisible(!ownButtons);
    // There is no way back from the import step: the first phase has run by then, and the photo
    // step's button would start it again.
    const bool hasBack = m_current > 0 && !onImport;
    m_backButton->setVisible(hasBack);
    const bool ready = canContinue(m_current);
    // On the import step the button spins until onSaveCompleted() sets m_imported, even with
    // m_busy false; after that it becomes an enabled finish button.
    const bool waitingForSave = onImport && !m_imported;
    const bool enabled = ready && !m_busy && !(onPhotos && !m_online) && !waitingForSave;
    const bool last = m_current == lastStep();
    const QString label = last ? QStringLiteral("Tamamla") : isDesktop() ? QStringLiteral("Devam et") : QStringLiteral("Devam Et");
    const QString icon = last ? QStringLiteral("check_circle") : QStringLiteral("arrow_forward");
    m_main->setButtonIcon(AppIcons::icon(icon, AppColors::white, 20));
    if (m_busy) {
        m_main->setLabel(isDesktop() ? label : QString());
        m_main->setBusy(true);
    } else if (waitingForSave) {
        m_main->setLabel(isDesktop() ? label : QStringLiteral("İmport İşleniyor..."));
        m_main->setBusy(true);
    } else {
        m_main->setBusy(false);
        m_main->setLabel(label);
    }
    m_main->setEnabled(enabled);
    QColor background;
    if (isDesktop())
        background = enabled ? kImportGreen : AppColors::withOpacity(kImportGreen, 45);
    else
        background = !ready || waitingForSave ? QColor(0xBD, 0xBD, 0xBD) : kImportGreen;
    // On the desktop the two buttons touch, so each is rounded on its outer side only; alone, the
    // main button gets all four corners.
    const QString mainRadius =
        isDesktop() ? (hasBack ? QStringLiteral("border-top-left-radius: 0; border-bottom-left-radius: 0; "
                                                "border-top-right-radius: 10px; border-bottom-right-radius: 10px;")
                               : QStringLiteral("border-radius: 10px;"))
                    : QStringLiteral("border-radius: 10px;");
    m_main->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; %2 font-size: 15px; "
                                         "font-weight: 600; padding: 0 16px; }")
                              .arg(stepperCss(background), mainRadius));
    const QString backRadius = isDesktop() ? QStringLiteral("border-top-left-radius: 10px; border-bottom-left-radius: 10px; "
                                                            "border-top-right-radius: 0; border-bottom-right-radius: 0;")
                                           : QStringLiteral("border-radius: 10px;");
    m_backButton->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; %2 "
                                               "font-size: 15px; font-weight: 600; padding: 0 16px; }")
                                    .arg(stepperCss(kImportGreen), backRadius));
}

void ContractImportStepperScreen::setOnline(bool online)
{
    m_online = online;
    redrawButtons();
}

// Flow ------------------------------------------------------------------------

bool ContractImportStepperScreen::canContinue(int step) const
{
    // This test only enables the button and runs on each form change, so it reads the form and
    // leaves the views alone; checkStep() does the check that counts when the button is pressed.
    // An index outside the list gives true.
    if (step < 0 || step >= m_steps.size())
        return true;
    const ContractFormProvider& f = *m_form;
    const bool buildingComplete = !f.buildingName().isEmpty() && !f.buildingAddress().isEmpty() &&
                                  !f.buildingProvince().isEmpty() && !f.buildingDistrict().isEmpty();
    switch (m_steps[step].kind) {
    case StepKind::customer:
        return f.validateCustomerInfo();
    case StepKind::building:
        return buildingComplete;
    case StepKind::elevators:
        return f.numberOfElevators() >= 1;
    case StepKind::photos: {
        // With an id, the customer's data may still be loading or may have failed to load, so the
        // id alone is enough here; without one, the typed data must be valid.
        const bool customerValid = (m_options.customerId && !m_options.customerId->isEmpty()) || f.validateCustomerInfo();
        return customerValid && !f.buildingName().isEmpty() && f.numberOfElevators() >= 1 &&
               !f.assignedTechnicianId().value_or(QString()).isEmpty();
    }
    case StepKind::import:
        return m_imported;
    }
    return true;
}

// The step's own form: a step that has none (not in this program) is not valid.
bool ContractImportStepperScreen::checkStep(int step)
{
    // The building and photo cases need a wizard step as view, so the empty area never passes
    // them; customer and elevators are judged from the form alone. The import case returns true
    // because completeImport() tests m_imported itself.
    auto* view = qobject_cast<ContractWizardStep*>(m_views.value(step));
    const ContractFormProvider& f = *m_form;
    switch (m_steps[step].kind) {
    case StepKind::customer:
        return f.validateCustomerInfo();
    case StepKind::building:
        return view && view->validateStep() && !f.buildingName().isEmpty() && !f.buildingAddress().isEmpty() &&
               !f.buildingProvince().isEmpty() && !f.buildingDistrict().isEmpty();
    case StepKind::elevators:
        // Asks for more than canContinue(): a count of 2 enables the button there, yet with an
        // empty list of specs the press is refused here.
        return f.useNewElevatorSpecsSystem() && !f.elevatorSpecs().isEmpty() && f.validateElevatorSpecs();
    case StepKind::photos:
        return view && view->validateStep() && !f.assignedTechnicianId().value_or(QString()).isEmpty();
    case StepKind::import:
        return true;
    }
    return view ? view->validateStep() : true;
}

// Runs for the main button and for the elevator step's own next signal. The order is check, save,
// move, so an invalid step is neither saved nor left. The photo step does not advance here:
// importContract() does that through onContractImported(), and without that callback the screen
// stays where it is. After the await nothing of the screen is touched, as it may be gone.
OwnedTask<void> ContractImportStepperScreen::next()
{
    QPointer<ContractImportStepperScreen> self(this);
    const int step = m_current;
    const StepKind kind = m_steps[step].kind;
    if (!checkStep(step)) {
        if (kind == StepKind::photos)
            SnackBar::warning(this, QStringLiteral("Lütfen gerekli bilgileri doldurun. Fotoğraf ekleme isteğe bağlıdır."));
        else
            SnackBar::info(this, QStringLiteral("Lütfen tüm zorunlu alanları doldurun"));
        co_return;
    }
    if (auto* view = qobject_cast<ContractWizardStep*>(m_views.value(step)))
        view->saveStep();
    if (kind == StepKind::photos) {
        co_await importContract();
        // a failed first phase stays here, so the manager can try again
        co_return;
    }
    if (step < lastStep()) {
        showStep(step + 1);
        co_return;
    }
    completeImport();
}

// Saves without checking, so a half-filled step can be left backwards. At index 0 the call does
// nothing.
void ContractImportStepperScreen::back()
{
    if (m_current <= 0)
        return;
    if (auto* view = qobject_cast<ContractWizardStep*>(m_views.value(m_current)))
        view->saveStep();
    showStep(m_current - 1);
}

// Runs the first phase of the import. m_busy is set before the await and blocks a second start.
// The service's callbacks hold a QPointer instead of this, since the work can outlast the screen,
// and each tests it before use. The handler only stores a failure; reporting and cleanup follow
// after it, so success and failure end on the same path.
OwnedTask<void> ContractImportStepperScreen::importContract()
{
    if (m_busy)
        co_return;
    QPointer<ContractImportStepperScreen> self(this);
    m_busy = true;
    redrawButtons();
    std::exception_ptr failure;
    try {
        // the phase goes on, with the form, when the screen is gone
        const std::shared_ptr<ContractImportService> service = keptByItsTasks<ContractImportService>(
            context().service<IAuthService>(), sharedForm(), [self] { if (self) self->onContractImported(); },
            m_options.managerId,
            [self](bool busy) {
                if (self) {
                    self->m_busy = busy;
                    self->redrawButtons();
                }
            },
            [self](const QString& message) {
                if (self)
                    SnackBar::info(self, message);
            },
            context().service<BackendClient>(), context().service<IUserService>(),
            context().service<EdgeFunctionService>());
        co_await service->prepareImportEntities();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Logger::error(QStringLiteral("Error using ContractImportService"), failure);
        Logger::error(QStringLiteral("Contract import preparation error"), failure);
        if (self) {
            // after the service's own message
            const QString text = QStringLiteral("Sözleşme hazırlama hatası: ") + stepperFailureText(failure);
            // Waits for the default time of one message, so this text follows the service's
            // message instead of covering it. The screen is the timer's context, so a destroyed
            // screen cancels it.
            QTimer::singleShot(SnackBar::defaultDurationMs, self, [self, text] {
                if (self)
                    SnackBar::info(self, text);
            });
        }
    }
    if (!self)
        co_return;
    // Reset here as well as through the busy callback, so a failure before the service reports
    // anything does not leave the button blocked.
    m_busy = false;
    redrawButtons();
}

std::shared_ptr<ContractFormProvider> ContractImportStepperScreen::sharedForm() { return m_sharedForm; }

void ContractImportStepperScreen::onContractImported()
{
    // Cleared before showStep() because that redraws the buttons: left true, the small screen
    // would spin without its text about the running import.
    m_busy = false;
    showStep(lastStep());
}

void ContractImportStepperScreen::onSaveCompleted()
{
    // Set first, since redrawButtons() reads it both directly and through canContinue():
    // waitingForSave turns false, ready turns true, and the finish button is enabled.
    m_imported = true;
    redrawButtons();
    Logger::info(QStringLiteral("Contract import process fully completed"));
    SnackBar::success(this, QStringLiteral("Sözleşme başarıyla import edildi!"), 4000);
}

void ContractImportStepperScreen::completeImport()
{
    if (!m_imported)
        return;
    SnackBar::success(this, QStringLiteral("Sözleşme import işlemi tamamlandı!"), 2000);
    QPointer<ContractImportStepperScreen> self(this);
    // The half second lets the message appear before the page changes. The desktop goes back
    // through the route; without a route provider, or on the small screen, pages are popped until
    // no more can be. navigator is a local pointer, as popping may destroy this screen while the
    // loop still runs.
    QTimer::singleShot(500, this, [self] {
        if (!self)
            return;
        if (self->isDesktop()) {
            if (RouteProvider* r = self->routes()) {
                r->navigateBack();
                return;
            }
        }
        if (PageNavigator* navigator = self->pages())
            while (navigator->canPop())
                navigator->pop();
    });
}

// Serves both the close button and the back request. The import step offers a single answer, while
// the earlier steps offer yes and no. Leaving pops one page, unlike completeImport(), which pops
// as far as it can.
OwnedTask<void> ContractImportStepperScreen::askExit()
{
    QPointer<ContractImportStepperScreen> self(this);
    Question question;
    question.title = QStringLiteral("Çıkış");
    if (m_steps[m_current].kind == StepKind::import) {
        question.text = QStringLiteral("Sözleşme import edildi, ana sayfaya dönülecek.");
        question.yes = QStringLiteral("Tamam");
        question.withoutNo = true;
    } else {
        question.text = QStringLiteral("Sözleşme import işlemini iptal etmek istiyor musunuz?");
        question.yes = QStringLiteral("Evet");
        question.no = QStringLiteral("Hayır");
    }
    const bool leave = co_await askQuestion(this, question);
    if (!self || !leave)
        co_return;
    if (PageNavigator* navigator = pages())
        navigator->pop();
}

// Returns at once, before the question is answered; the page is left later by askExit() and not
// through this return value.
bool ContractImportStepperScreen::onBackRequested()
{
    QCoro::connect(askExit(), this, [] {});
    return true;
}
