/*
 * Runs the new-contract wizard from the first form field to the stored contract. The steps come
 * from a fixed table into a StepperView; canContinue() decides whether the main button is enabled,
 * and accept() checks again before a step is saved. Accepting the review starts createContract(),
 * which builds a fresh PDF step, waits for its PDF and then opens a progress dialog whose answer
 * means retry, success or close. Form changes, step signals and connectivity all end in refresh(),
 * which redraws from the shared state. Code after a wait first checks that the screen still
 * exists.
 */
#include "screens/contracts/new_contract/contract_stepper_screen.h"

#include "components/connectivity_binding.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "components/stepper.h"
#include "layouts/page_navigator.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "services/contracts/contract_creation_service_v2.h"
#include "screens/contracts/new_contract/widgets/contract_creation_progress_widget.h"
#include "services/connectivity_helper_service.h"
#include "services/core/backend_client.h"
#include "services/user_service.h"
#include "services/connectivity_service.h"
#include "services/edge_function_service.h"
#include "services/storage_service.h"
#include "theme/app_colors.h"
#include "utils/async_sleep.h"
#include "utils/logger.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// className is the name asked of the page table. The last entry's name is not looked up, since
// that step is constructed directly.
struct StepperStepInfo {
    const char* className;
    QString title;
    QString icon;
    QString longTitle;
};

// The order is part of the logic: the constructor treats index 4 as the PDF step and title() maps
// positions onto this list. Inserting or moving an entry means adapting those places and the
// position rules.
const QList<StepperStepInfo>& stepperSteps()
{
    static const QList<StepperStepInfo> steps{
        {"CustomerInfoStep", QStringLiteral("Müşteri"), QStringLiteral("person_outline"), QStringLiteral("Müşteri Bilgileri")},
        {"BuildingInfoStep", QStringLiteral("Yapı"), QStringLiteral("business"), QStringLiteral("Yapı Bilgileri")},
        {"ElevatorInfoStep", QStringLiteral("Asansör"), QStringLiteral("elevator"), QStringLiteral("Asansör Bilgileri")},
        {"ContractReviewStep", QStringLiteral("Onay"), QStringLiteral("description"), QStringLiteral("Sözleşme Onayı")},
        {"ContractPdfStep", QStringLiteral("Sözleşme"), QStringLiteral("picture_as_pdf"), QStringLiteral("Sözleşme Oluştur")}};
    return steps;
}

const QString kStepperRefused = QStringLiteral("Lütfen tüm zorunlu alanları doldurun");

} // namespace

ContractStepperScreen::ContractStepperScreen(Inputs inputs, ContractFormProvider* form, ContractStepperDeps deps,
                                             const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_inputs(std::move(inputs)), m_form(form), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ContractStepperScreen"));
    // A dependency passed in wins over the shared one, here and in the lines below.
    m_connectivity = m_deps.connectivity ? m_deps.connectivity : &ConnectivityHelperService::instance();
    m_storage = m_deps.storage ? m_deps.storage : &this->context().service<StorageService>();
    if (!m_deps.pdf.functions)
        m_deps.pdf.functions = &this->context().service<EdgeFunctionService>();
    // Client and user service may stay null when there is no registry or they are not registered.
    if (!m_deps.pdf.client && this->context().services)
        m_deps.pdf.client = this->context().services->tryGet<BackendClient>();
    if (!m_deps.pdf.users && this->context().services)
        m_deps.pdf.users = this->context().services->tryGet<UserService>();
    // Presence of the id decides, not isExistingCustomer. Without the customer step each later
    // step sits one position lower, which is why positions are compared through the index helpers
    // or m_hasCustomerStep.
    m_hasCustomerStep = !m_inputs.existingCustomerId.has_value();
    // Starting value only; onConnectivityChanged() keeps it current afterwards.
    m_hasConnection = m_connectivity->isConnected();

    Logger::info(QStringLiteral("ContractStepperScreen initialized with technician ID: ") + m_inputs.technicianId);
    if (m_inputs.technicianId.isEmpty())
        Logger::error(QStringLiteral("Technician ID passed to ContractStepperScreen is empty!"));

    auto* column = Box::column(this, {0, 0, 0, 0}, 0);
    // the app bar: the step's long title, no back arrow, a close icon
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("contractStepperBar"));
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("#contractStepperBar { background: %1; }").arg(AppColors::primary.name()));
    auto* barRow = Box::row(bar, {56, 0, 8, 0});
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("contractStepperTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
    barRow->addWidget(m_title, 1);
    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kapat"), 24, bar);
    close->setObjectName(QStringLiteral("contractStepperClose"));
    close->setOnPrimary(true);
    connect(close, &QToolButton::clicked, this, [this] { askToClose(); });
    barRow->addWidget(close);
    column->addWidget(bar);

    m_stepper = new StepperView;
    m_stepper->setMarkerIcons(true);
    const int first = m_hasCustomerStep ? 0 : 1;
    for (int s = first; s < stepperSteps().size(); ++s) {
        const StepperStepInfo& info = stepperSteps()[s];
        // `s` indexes the table and `position` the shown steps. The elevator step has s = 2: with
        // a customer step first = 0 and it is at position 2, with a known customer first = 1 and
        // it is at position 1.
        const int position = s - first;
        QWidget* view = nullptr;
        if (s == 4) {
            // Just an empty holder for now. rebuildPdfStep() puts the real step in it when the
            // review is accepted.
            m_pdfHolder = new QWidget;
            Box::column(m_pdfHolder, {0, 0, 0, 0});
            view = m_pdfHolder;
        } else if (m_deps.page && m_form) {
            view = m_deps.page(QString::fromLatin1(info.className), ContractWizardStep::argsFor(m_form.data()));
        }
        // An empty view still takes its place, so m_views and the stepper keep the same positions.
        if (!view)
            view = new QWidget;
        m_views.append(view);
        // The PDF holder and the empty views are no wizard steps and are passed over; the signals
        // of the PDF step are connected in rebuildPdfStep().
        if (auto* step = qobject_cast<ContractWizardStep*>(view)) {
            connect(step, &ContractWizardStep::stepChanged, this, [this] { refresh(); });
            connect(step, &ContractWizardStep::nextRequested, this, [this] { QCoro::connect(next(), this, [](bool) {}); });
            connect(step, &ContractWizardStep::backRequested, this, [this] { back(); });
        }
        StepperView::Step step;
        step.title = info.title;
        step.icon = info.icon;
        step.content = view;
        // Being offline blocks the review step alone: a fully signed review gives false without a
        // connection, while the building step can still continue. A running creation blocks the
        // button on whichever step is shown.
        step.canContinue = [this, position] {
            return canContinue(position) && !m_isCreatingContract && (position != reviewStepIndex() || m_hasConnection);
        };
        step.onNext = [this, position] { return accept(position); };
        step.ownNavigation = position == elevatorStepIndex();
        step.noBack = position == pdfStepIndex();
        if (position == pdfStepIndex())
            step.nextTextOf = [this] { return m_isPdfReady ? QStringLiteral("Tamamla") : QStringLiteral("Hazırlanıyor..."); };
        // Going back saves without validating, so half-filled input is kept.
        step.onBack = [this, position] {
            if (ContractWizardStep* shown = wizardStep(position))
                shown->saveStep();
        };
        m_stepper->addStep(step);
    }
    connect(m_stepper, &StepperView::stepChanged, this, [this](int) { refresh(); });

    ConnectivityBanner::Options banner;
    banner.offlineTitle = QStringLiteral("İnternet Bağlantısı Kesildi");
    banner.offlineMessage = QStringLiteral("Sözleşme işlemi için internet bağlantısı önerilir.");
    banner.onlineMessage = QStringLiteral("Bağlantı sağlandı! Sözleşme işlemine devam edebilirsiniz.");
    // refresh() writes to m_banner, so the banner has to exist before the first refresh at the end
    // of the constructor.
    m_banner = bindConnectivityBanner(m_stepper, *m_connectivity, banner, {}, this);
    column->addWidget(m_banner, 1);
    connect(m_connectivity, &ConnectivityHelperService::connectedChanged, this,
            [this](bool connected) { onConnectivityChanged(connected); });
    if (m_form)
        connect(m_form, &ContractFormProvider::changed, this, [this] { refresh(); });

    // with an existing customer the building step; otherwise the customer step
    m_stepper->setCurrentStep(m_hasCustomerStep && m_inputs.isExistingCustomer ? 1 : 0);
    refresh();
}

ContractStepperScreen::~ContractStepperScreen() = default;

void ContractStepperScreen::onFirstFrame()
{
    // The form is a guarded pointer and may be null; there is then nothing to prepare.
    if (!m_form)
        return;
    // With a known customer the form keeps what the opening page filled in. Otherwise it starts
    // empty, so values left from an earlier contract do not show up.
    if (m_inputs.existingCustomerId)
        m_form->setExistingCustomerId(*m_inputs.existingCustomerId);
    else
        m_form->resetForm();
    // Set after resetForm(), so the id holds whatever the reset clears.
    m_form->setOriginalTechnicianId(m_inputs.technicianId);
}

ContractCreationProgressWidget* ContractStepperScreen::progressDialog() const { return m_progress; }

int ContractStepperScreen::currentStep() const { return m_stepper->currentStep(); }
int ContractStepperScreen::stepCount() const { return m_stepper->stepCount(); }

QString ContractStepperScreen::title() const
{
    // Turns the shown position back into a table index: position 0 without a customer step gives
    // 1, "Yapı Bilgileri". An index outside the list yields an empty title, because value()
    // returns a default entry.
    const int info = currentStep() + (m_hasCustomerStep ? 0 : 1);
    return stepperSteps().value(info).longTitle;
}

QWidget* ContractStepperScreen::stepView(int position) const
{
    // Returns the real PDF step, not its holder, and therefore null until the first
    // rebuildPdfStep().
    if (position == pdfStepIndex())
        return m_pdfStep;
    return m_views.value(position);
}

ContractWizardStep* ContractStepperScreen::wizardStep(int position) const
{
    return qobject_cast<ContractWizardStep*>(stepView(position));
}

// Cheap check of the form's state, run for the button and repeated inside accept() for the
// building and review steps. It shows no message and changes nothing here, so it can be called on
// each refresh.
bool ContractStepperScreen::canContinue(int position) const
{
    if (!m_form)
        return false;
    if (m_hasCustomerStep && position == 0)
        return m_form->validateCustomerInfo();
    const int building = m_hasCustomerStep ? 1 : 0;
    // Four texts must be filled in; the step's own validation is added in accept().
    if (position == building)
        return !m_form->buildingName().isEmpty() && !m_form->buildingAddress().isEmpty() &&
               !m_form->buildingProvince().isEmpty() && !m_form->buildingDistrict().isEmpty();
    // The count is enough to enable the button. accept() also requires elevator specs that
    // validate, so one elevator without specs passes here and is refused there.
    if (position == elevatorStepIndex())
        return m_form->numberOfElevators() >= 1;
    // Approval and both signatures are needed; one signature alone leaves the button disabled.
    if (position == reviewStepIndex())
        return m_form->contractApproved() && m_form->customerSignature() && m_form->technicianSignature();
    if (position == pdfStepIndex())
        return m_isPdfReady;
    return true;
}

// The one place where the visible state is brought in line with the members. Code that changes
// m_isCreatingContract, m_isPdfReady or m_hasConnection has to call it afterwards.
void ContractStepperScreen::refresh()
{
    // the spinner first: the stepper then decides whether the button may be pressed
    if (m_stepper->nextButton()->isBusy() != m_isCreatingContract)
        m_stepper->nextButton()->setBusy(m_isCreatingContract);
    m_stepper->refresh();
    m_title->setText(title());
    // The warning is firmer on the review step because that step cannot be accepted offline.
    m_banner->setOfflineMessage(currentStep() == reviewStepIndex()
                                    ? QStringLiteral("Sözleşme onayı internet bağlantısı gerektirir. Lütfen bağlantınızı "
                                                     "kontrol edin.")
                                    : QStringLiteral("Sözleşme işlemi için internet bağlantısı önerilir."));
}

void ContractStepperScreen::onConnectivityChanged(bool connected)
{
    m_hasConnection = connected;
    refresh();
}

OwnedTask<bool> ContractStepperScreen::next()
{
    const bool moved = co_await m_stepper->next();
    co_return moved;
}

void ContractStepperScreen::back()
{
    m_stepper->back();
}

// Explains a refusal and changes no state. On the review step the first thing missing is named,
// approval before signatures; the general text remains for a step whose own validation failed
// although approval and signatures are there.
void ContractStepperScreen::refuse(int position)
{
    if (position == reviewStepIndex() && m_form) {
        if (!m_form->contractApproved())
            SnackBar::show(window(), QStringLiteral("Lütfen sözleşme şartlarını onaylayın"), SnackKind::warning, 4000);
        else if (!m_form->customerSignature() || !m_form->technicianSignature())
            SnackBar::error(window(), QStringLiteral("Lütfen hem müşteri hem de teknisyen imzasını alın"), 4000);
        else
            SnackBar::show(window(), kStepperRefused, SnackKind::warning, 4000);
        return;
    }
    SnackBar::show(window(), kStepperRefused, SnackKind::info, 4000);
}

// The main button on a step: its rules decide; an accepted step is saved,
// the review starts the creation and the last step finishes.
OwnedTask<bool> ContractStepperScreen::accept(int position)
{
    ContractWizardStep* step = wizardStep(position);
    bool valid = false;
    if (!m_form) {
        valid = false;
    } else if (m_hasCustomerStep && position == 0) {
        valid = m_form->validateCustomerInfo();
    } else if (position == (m_hasCustomerStep ? 1 : 0)) {
        // validateStep() comes before the form check and has to pass first.
        valid = step && step->validateStep() && canContinue(position);
        if (valid) {
            // A returned text is the reason for refusing, and no value means the way is free. The
            // early return skips the common refusal below, which would otherwise put a second
            // message over this one at once.
            if (const std::optional<QString> message = m_form->canProceedToElevatorStep()) {
                SnackBar::error(window(), *message, 3000);
                // the generic message follows once the red one has been read
                QTimer::singleShot(3000, this, [this, position] { refuse(position); });
                co_return false;
            }
        }
    } else if (position == elevatorStepIndex()) {
        // Stricter than the button: the form must use the newer specs, hold at least one entry and
        // find them valid.
        valid = m_form->useNewElevatorSpecsSystem() && !m_form->elevatorSpecs().isEmpty() &&
                m_form->validateElevatorSpecs();
    } else if (position == reviewStepIndex()) {
        valid = (!step || step->validateStep()) && canContinue(position);
    } else {
        valid = step && step->validateStep();
    }
    if (!valid) {
        refuse(position);
        co_return false;
    }
    // Reached by valid steps only, and before the creation starts, so the contract is built from
    // the saved input.
    if (step)
        step->saveStep();
    if (position == reviewStepIndex()) {
        // The creation runs on by itself. False tells the stepper not to advance, since
        // createContract() moves to the PDF step itself.
        QCoro::connect(createContract(), this, [] {});
        co_return false;
    }
    if (position == pdfStepIndex()) {
        // There is no step after this one; the wizard is closed instead of advanced.
        completeContract();
        co_return false;
    }
    co_return true;
}

void ContractStepperScreen::rebuildPdfStep()
{
    // a fresh step each time the wizard comes to it: it draws a new number and PDF
    if (m_pdfStep)
        m_pdfStep->deleteLater();
    // Cleared before the new step is made, so the readiness of an earlier PDF does not enable the
    // last button.
    m_isPdfReady = false;
    m_pdfStep = new ContractPdfStep(m_form.data(), m_inputs.technicianId, m_deps.pdf, m_pdfHolder);
    m_pdfHolder->layout()->addWidget(m_pdfStep);
    // These connections are made anew with each step, because the loop in the constructor saw
    // nothing but the holder.
    connect(m_pdfStep, &ContractPdfStep::pdfReady, this, [this] {
        m_isPdfReady = true;
        refresh();
    });
    connect(m_pdfStep, &ContractWizardStep::backRequested, this, [this] {
        m_stepper->setCurrentStep(reviewStepIndex());
        refresh();
    });
}

OwnedTask<void> ContractStepperScreen::createContract()
{
    // The flag is set before the first wait, so a second request during a running creation ends
    // here and no second contract is begun.
    if (m_isCreatingContract)
        co_return;
    QPointer<ContractStepperScreen> self(this);
    m_isCreatingContract = true;
    // The step is built before the stepper turns to it, so the holder is already filled when it
    // comes into view.
    rebuildPdfStep();
    m_stepper->setCurrentStep(pdfStepIndex());
    refresh();
    co_await Async::sleep(m_deps.savePause);
    if (!self)
        co_return;
    // Keeps hold of this run's step across the wait. If it is deleted meanwhile the pointer
    // becomes null, and the check below reports a failed PDF.
    QPointer<ContractPdfStep> pdf = m_pdfStep;
    if (pdf)
        co_await pdf->saveContract();
    if (!self)
        co_return;
    // the PDF of this run, with the number printed on it
    const std::optional<QString> number = pdf ? pdf->pdfDocumentNumber() : std::nullopt;
    // The form must hold the PDF bytes and the step a file path and a number. Any one missing
    // stops the run, with the button released again so the user can retry.
    if (!m_form || !m_form->contractPdf() || !pdf || !pdf->generatedPdfPath() || !number) {
        m_isCreatingContract = false;
        refresh();
        SnackBar::error(window(), QStringLiteral("PDF oluşturulamadı. Lütfen tekrar deneyin."), 4000);
        co_return;
    }
    // Returns after the dialog is answered, or at once when customer, building or elevator data
    // are missing. In both cases the flag is cleared below if the screen still exists.
    co_await showContractCreationDialog(*number);
    if (!self)
        co_return;
    m_isCreatingContract = false;
    refresh();
}

// The number is taken by value because the coroutine lives on past its waits. Missing data are
// reported one at a time, in the order customer, building, elevators, before any service is
// created.
OwnedTask<void> ContractStepperScreen::showContractCreationDialog(QString documentNumber)
{
    QPointer<ContractStepperScreen> self(this);
    const std::optional<Customer> customer = m_form->customerProfile();
    if (!customer) {
        SnackBar::error(window(), QStringLiteral("Müşteri bilgileri eksik"), 4000);
        co_return;
    }
    const std::optional<Building> building = m_form->building();
    if (!building) {
        SnackBar::error(window(), QStringLiteral("Bina bilgileri eksik"), 4000);
        co_return;
    }
    const QList<Elevator> elevators = m_form->elevators();
    if (elevators.isEmpty()) {
        SnackBar::error(window(), QStringLiteral("En az bir asansör gereklidir"), 4000);
        co_return;
    }

    ConnectivityPlatform& platform = m_deps.probe ? *m_deps.probe : ConnectivityPlatform::shared();
    auto* connectivity =
        new ConnectivityService(platform, m_deps.lookupHost.value_or(ConnectivityService::configuredLookupHost()));
    auto* service = new ContractCreationServiceV2(*connectivity, context().service<EdgeFunctionService>(), *m_storage);
    // The service takes the connectivity object by reference, so that object is made first and
    // then parented to the service to be released with it.
    connectivity->setParent(service);
    service->setUploadRetryUnit(m_deps.uploadRetryUnit);
    QPointer<ContractFormProvider> form = m_form;
    // `changed` can come more than once in the completed stage; the isContractCompleted() test
    // sets the flag a single time. The form is held by a guarded pointer because it may go before
    // the service does.
    connect(service, &ContractCreationServiceV2::changed, this, [service, form] {
        if (service->currentStage() == ContractCreationStage::completed && form && !form->isContractCompleted()) {
            form->setContractCompleted();
            Logger::info(QStringLiteral("Contract completed - flag set to prevent PDF regeneration"));
        }
    });

    // the inputs as they are now; the contract keeps the number printed on its PDF
    QJsonObject contractData = m_form->getContractData();
    contractData.insert(QStringLiteral("documentNumber"), documentNumber);
    const QString buildingName = m_form->buildingName();
    const QByteArray pdfBytes = m_form->contractPdf().value_or(QByteArray());

    // The two callbacks give different answers: an invalid QVariant means try again, a valid false
    // means close. They check the screen and the dialog first, as either may be gone when they are
    // called.
    auto* progress = new ContractCreationProgressWidget(
        service, [self] { if (self && self->m_progress) self->m_progress->answer(QVariant()); },
        [self] { if (self && self->m_progress) self->m_progress->answer(false); }, this);
    m_progress = progress;
    progress->openAndForget();
    // started once for this dialog, however often it is redrawn
    QCoro::connect(service->createContract(*building, buildingName, contractData, *customer, elevators, pdfBytes),
                   service, [service, progress = QPointer<ContractCreationProgressWidget>(progress)](
                                const ContractCreationResult& result) {
                       if (result.success)
                           Logger::info(QStringLiteral("Contract created successfully: ") +
                                        result.contractId.value_or(QString()));
                       else if (progress)
                           Logger::error(QStringLiteral("Contract creation failed"), result.error);
                       // The service has no parent here, so the finished creation releases it, on
                       // success and on failure alike. deleteLater() leaves it in place until this
                       // callback has returned.
                       service->deleteLater();
                   });
    // Waits for the user's answer, not for the creation, whose result is handled in the callback
    // above.
    const QVariant answer = co_await qCoro(progress, &ContractCreationProgressWidget::answered);
    if (!self)
        co_return;
    // Must be tested before toBool(), which gives false for an invalid value too and would turn a
    // retry into a close.
    if (!answer.isValid()) {
        // try again: back on the review step with everything entered
        QTimer::singleShot(0, this, [this] {
            m_isCreatingContract = false;
            m_isPdfReady = false;
            m_stepper->setCurrentStep(reviewStepIndex());
            refresh();
        });
        co_return;
    }
    // The form is emptied after a success, so a later contract does not start with this one's
    // data. The opener receives true.
    if (answer.toBool()) {
        if (m_form)
            m_form->resetForm();
        SnackBar::success(window(), QStringLiteral("Sözleşme başarıyla oluşturuldu!"), 4000);
        if (pages())
            pages()->pop(true);
        co_return;
    }
    // Closed without success: the opener receives false and the form keeps its contents.
    if (pages())
        pages()->pop(false);
}

void ContractStepperScreen::completeContract()
{
    PageNavigator* navigator = pages();
    if (!navigator)
        return;
    // The loop below removes this screen, so the later message hangs on the navigator instead: as
    // timer context, and as the way to the window.
    QWidget* host = navigator;
    while (navigator->canPop())
        navigator->pop();
    // Shown from the event loop after the pops are done; it is dropped if the navigator is
    // destroyed first.
    QTimer::singleShot(0, host, [host] { SnackBar::show(host->window(), QStringLiteral("Sözleşme işlemi tamamlandı"), SnackKind::info, 4000); });
}

// The wording follows the step. On the PDF step the question has a single button, on the others a
// yes and a no.
void ContractStepperScreen::askToClose()
{
    Question question;
    question.title = QStringLiteral("Çıkış");
    if (currentStep() == pdfStepIndex()) {
        question.text = QStringLiteral("Sözleşme oluşturuldu, ana sayfaya dönülecek.");
        question.yes = QStringLiteral("Tamam");
        question.withoutNo = true;
    } else {
        question.text = QStringLiteral("Sözleşme oluşturmayı iptal etmek istiyor musunuz?");
        question.yes = QStringLiteral("Evet");
        question.no = QStringLiteral("Hayır");
    }
    // The navigator is looked up again when the answer comes, since it may have changed while the
    // question was open.
    QCoro::connect(askQuestion(this, question), this, [this](bool yes) {
        if (yes && pages())
            pages()->pop();
    });
}

// Returns true at once while the question is still open, so the back request itself closes
// nothing; the page goes only after a yes.
bool ContractStepperScreen::onBackRequested()
{
    askToClose();
    return true;
}
