/*
 * Walks the user through the elevators of a contract, with one ElevatorSpecsForm alive at a time.
 * The provider holds the data: an edit goes from the form to the provider, and its changed signal
 * brings the stored values back through followForm. Moving to another elevator sets m_activeIndex
 * and lets showForm build a new form from the provider, so nothing is kept in the widgets. Setup
 * is deferred to the event loop and must finish before navigation works, because it hands out the
 * form keys that showForm needs. After the last elevator all specifications are checked, and
 * completed is emitted if they pass.
 */
#include "screens/contracts/new_contract/steps/elevator_specs_step_manager.h"

#include "layouts/box_layouts.h"
#include "components/custom_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/steps/elevator_specs_form.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values are page indexes in the stacked layout, so their order must match the order of the
// addWidget calls in the constructor.
enum SpecsManagerPage { specsManagerPreparing, specsManagerEmpty, specsManagerForm };

} // namespace

ElevatorSpecsStepManager::ElevatorSpecsStepManager(ContractFormProvider* form, bool importMode, QWidget* parent)
    : QWidget(parent), m_provider(form), m_importMode(importMode)
{
    setObjectName(QStringLiteral("ElevatorSpecsStepManager"));
    m_pages = new QStackedLayout(this);

    m_pages->addWidget(new LoadingMessage(QStringLiteral("Asansör bilgileri hazırlanıyor...")));

    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("specsEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setAlignment(Qt::AlignCenter);
    emptyColumn->setSpacing(12);
    emptyColumn->addWidget(new IconView(QStringLiteral("elevator"), AppColors::textSecondary, 64), 0, Qt::AlignHCenter);
    emptyColumn->addWidget(AppTypography::titleMedium().label(QStringLiteral("Asansör bilgisi bulunamadı")), 0,
                           Qt::AlignHCenter);
    emptyColumn->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
                               QStringLiteral("Lütfen bina bilgilerini kontrol edin")),
                           0, Qt::AlignHCenter);
    auto* toBuilding = new CustomButton({.text = QStringLiteral("Bina Bilgilerine Dön"), .width = 220, .height = 44});
    toBuilding->setObjectName(QStringLiteral("backToBuilding"));
    connect(toBuilding, &QPushButton::clicked, this, &ElevatorSpecsStepManager::backRequested);
    emptyColumn->addWidget(toBuilding, 0, Qt::AlignHCenter);
    m_pages->addWidget(empty);

    // outside import mode the forms scroll inside the step; the import scrolls the step itself
    m_formHost = new QWidget;
    m_formLayout = Box::column(m_formHost, {0, 0, 0, 0});
    if (m_importMode) {
        m_pages->addWidget(m_formHost);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("specsScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(m_formHost);
        m_pages->addWidget(scroll);
    }
    m_pages->setCurrentIndex(specsManagerPreparing);

    // Connected before setup runs, so changes made during setup already arrive. followForm ignores
    // them as long as there is no form.
    if (m_provider)
        connect(m_provider, &ContractFormProvider::changed, this, &ElevatorSpecsStepManager::followForm);
    QPointer<ElevatorSpecsStepManager> self(this);
    // A zero timer runs setup on the next pass of the event loop. The creator can connect to
    // elevatorIndexChanged first, and the loading page is current until then.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->initializeElevatorSpecs();
    });
}

ElevatorSpecsForm* ElevatorSpecsStepManager::currentForm() const { return m_form; }

ElevatorSpecsStepManager::~ElevatorSpecsStepManager() { m_formKeys.clear(); }

void ElevatorSpecsStepManager::initializeElevatorSpecs()
{
    // Setup runs once. If it throws before m_specsReady is set, the flag stays false and a later
    // call may try again.
    if (!m_provider || m_specsReady)
        return;
    try {
        // Specifications are built from the blocks only when the provider does not use the new
        // system yet. Otherwise the existing ones are kept, so returning to this step does not
        // replace what was entered.
        if (!m_provider->useNewElevatorSpecsSystem()) {
            m_provider->initializeElevatorSpecsFromBlocks();
            Logger::info(QStringLiteral("Initialized elevator specs from blocks: %1 elevators")
                             .arg(m_provider->elevatorSpecs().size()));
        }
        if (m_provider->elevatorSpecs().isEmpty())
            createDefaultSpecs();
        m_formKeys.clear();
        const int n = int(m_provider->elevatorSpecs().size());
        // Each index gets a key from a running counter, so keys are not reused within this
        // manager. They are handed out here alone, which means the number of elevators has to be
        // settled by now.
        for (int i = 0; i < n; ++i)
            m_formKeys.insert(i, m_nextKey++);
        m_specsReady = true;
        m_activeIndex = 0;
        showForm();
        emit elevatorIndexChanged(0);
        Logger::info(QStringLiteral("Initialized %1 elevator specs with stable form keys").arg(n));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error initializing elevator specs"), e);
        showErrorSnackBar(QStringLiteral("Asansör bilgileri başlatılırken hata oluştu: ") + QString::fromUtf8(e.what()));
    }
}

// Called when the provider has no specifications. It catches its own exceptions, so after a
// failure the list may still be empty; showForm then brings up the page that leads back to the
// building data.
void ElevatorSpecsStepManager::createDefaultSpecs()
{
    try {
        // Both lists are needed to build from the blocks. With either one empty, a single elevator
        // in "A Blok" is added so that there is something to fill in.
        if (!m_provider->blockNames().isEmpty() && !m_provider->blockElevatorCounts().isEmpty()) {
            m_provider->initializeElevatorSpecsFromBlocks();
            Logger::info(QStringLiteral("Created specs from building data: %1 elevators").arg(m_provider->elevatorSpecs().size()));
            return;
        }
        ElevatorTechnicalSpecs spec = ElevatorTechnicalSpecs::create(QStringLiteral("A Blok"));
        spec.serialNumber = QStringLiteral("A Blok - Asansör 1");
        m_provider->addElevatorSpec(spec);
        Logger::info(QStringLiteral("Created 1 fallback default elevator spec"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error creating default elevator specs"), e);
    }
}

int ElevatorSpecsStepManager::formKeyForElevator(int index) const
{
    // value() would return 0 for a missing index, which could pass for a real key. Throwing makes
    // the mistake visible; the callers in this file catch it and log it.
    if (!m_formKeys.contains(index)) {
        QStringList keys;
        for (int k : m_formKeys.keys())
            keys.append(QString::number(k));
        Logger::error(QStringLiteral("Form key not found for elevator %1. Available keys: %2").arg(index).arg(keys.join(", ")));
        throw std::runtime_error(QStringLiteral("Form key not initialized for elevator %1").arg(index).toStdString());
    }
    return m_formKeys.value(index);
}

// Replaces the form on screen with one for m_activeIndex. The caller must have put that index in
// range: goToElevator checks it, and setup uses 0.
void ElevatorSpecsStepManager::showForm()
{
    if (m_form) {
        m_form->hide();
        m_form->setParent(nullptr);
        // The old form is often still emitting nextRequested or backRequested when this runs.
        // deleteLater keeps it alive until those calls have returned, while clearing the parent
        // takes it out of the layout at once.
        m_form->deleteLater();
    }
    const QList<ElevatorTechnicalSpecs> specs = m_provider ? m_provider->elevatorSpecs() : QList<ElevatorTechnicalSpecs>();
    if (specs.isEmpty()) {
        m_pages->setCurrentIndex(specsManagerEmpty);
        return;
    }
    const int i = m_activeIndex;
    // With three elevators, index 2 is the last one, and its form alone gets the contract date
    // card.
    auto* form = new ElevatorSpecsForm({.elevatorIndex = i,
                                        .spec = specs[i],
                                        .isLastElevator = i == specs.size() - 1,
                                        .importMode = m_importMode,
                                        .contractStart = m_provider->elevatorContractStart(),
                                        .contractEnd = m_provider->elevatorContractEnd()});
    // The key marks which elevator the form belongs to. validateAllElevatorSpecs compares it to
    // find the one elevator whose fields can be checked on screen.
    form->setProperty("formKey", formKeyForElevator(i));
    // Writes to m_activeIndex, which is the index this form was built for. Exceptions are caught
    // here and do not travel back through the signal into the form.
    connect(form, &ElevatorSpecsForm::specChanged, this, [this](const ElevatorTechnicalSpecs& spec) {
        try {
            if (m_provider)
                m_provider->updateElevatorSpec(m_activeIndex, spec);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error updating elevator spec for index %1").arg(m_activeIndex), e);
        }
    });
    connect(form, &ElevatorSpecsForm::contractStartPicked, this, [this](const QDateTime& at) {
        if (m_provider)
            m_provider->setContractStartDate(at);
    });
    connect(form, &ElevatorSpecsForm::contractEndPicked, this, [this](const QDateTime& at) {
        if (m_provider)
            m_provider->setContractEndDate(at);
    });
    connect(form, &ElevatorSpecsForm::nextRequested, this, &ElevatorSpecsStepManager::handleNext);
    connect(form, &ElevatorSpecsForm::backRequested, this, &ElevatorSpecsStepManager::handleBack);
    m_form = form;
    m_formLayout->addWidget(form);
    m_pages->setCurrentIndex(specsManagerForm);
}

// The form on screen takes what the contract form now holds for its elevator.
void ElevatorSpecsStepManager::followForm()
{
    // Filling the form from here starts no loop: setSpec ignores an equal specification and
    // suppresses specChanged while it loads.
    if (!m_form || !m_provider)
        return;
    const QList<ElevatorTechnicalSpecs> specs = m_provider->elevatorSpecs();
    // The provider's list may have become shorter than the active index. The specification is
    // skipped then, but the contract dates are still passed on.
    if (m_activeIndex < specs.size())
        m_form->setSpec(specs[m_activeIndex]);
    m_form->setContractDates(m_provider->elevatorContractStart(), m_provider->elevatorContractEnd());
}

void ElevatorSpecsStepManager::goToElevator(int index)
{
    // Without a provider the count is 0, so any index is refused by the test below.
    const int count = m_provider ? int(m_provider->elevatorSpecs().size()) : 0;
    if (index < 0 || index >= count) {
        Logger::warning(QStringLiteral("Attempted to navigate to invalid elevator index: %1 (max: %2)").arg(index).arg(count - 1));
        return;
    }
    try {
        // The index is set first because showForm reads it. Passing the current index is allowed
        // and rebuilds the form from the provider's data.
        m_activeIndex = index;
        showForm();
        emit elevatorIndexChanged(index);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error navigating to elevator %1").arg(index), e);
    }
}

void ElevatorSpecsStepManager::handleNext()
{
    // The fields on screen are checked before moving on, and the user stays on this elevator until
    // they pass. The provider is used unchecked below, since a form is built only from a
    // provider's specifications.
    if (!m_form || !m_form->validate()) {
        showErrorSnackBar(QStringLiteral("Lütfen tüm zorunlu alanları doğru şekilde doldurun"));
        return;
    }
    const int count = int(m_provider->elevatorSpecs().size());
    if (m_activeIndex < count - 1) {
        goToElevator(m_activeIndex + 1);
        return;
    }
    Logger::info(QStringLiteral("Validating all elevator specs for completion..."));
    // On failure the call has already opened the elevator it rejected, if it found one. The
    // general message covers the case where only the provider's final check fails.
    if (validateAllElevatorSpecs())
        emit completed();
    else
        showErrorSnackBar(QStringLiteral("Lütfen tüm asansör bilgilerini eksiksiz doldurun"));
}

void ElevatorSpecsStepManager::handleBack()
{
    // Going back needs no check, because each edit has already been sent to the provider. From the
    // first elevator the way back leaves this step.
    if (m_activeIndex == 0)
        emit backRequested();
    else
        goToElevator(m_activeIndex - 1);
}

// Checks the stored data of each elevator, then the fields of the one on screen, then the provider
// as a whole. The first failure opens that elevator and ends the search.
bool ElevatorSpecsStepManager::validateAllElevatorSpecs()
{
    const QList<ElevatorTechnicalSpecs> specs = m_provider->elevatorSpecs();
    for (int i = 0; i < specs.size(); ++i) {
        if (!specs[i].isValid()) {
            Logger::warning(QStringLiteral("❌ Elevator %1 provider data validation failed").arg(i));
            Logger::warning(QStringLiteral("Invalid spec data: %1").arg(specs[i].toString()));
            // Messages count from 1 while the log uses the index, so index 1 is reported to the
            // user as "Asansör 2".
            showErrorSnackBar(QStringLiteral("Asansör %1 için eksik bilgiler var. Lütfen kontrol edin.").arg(i + 1));
            goToElevator(i);
            return false;
        }
        try {
            // Elevators without a form on screen are skipped after this point, so their stored
            // data passing isValid is what counts. A missing key is logged and handled in the same
            // way.
            const int key = formKeyForElevator(i);
            // only the form on screen has a live state
            if (!m_form || m_form->property("formKey").toInt() != key) {
                Logger::warning(QStringLiteral("Form of elevator %1 has no live state despite its stable key").arg(i));
                continue;
            }
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error getting form key for elevator %1: %2").arg(i).arg(QString::fromUtf8(e.what())));
            continue;
        }
        if (!m_form->validate()) {
            Logger::warning(QStringLiteral("❌ Elevator %1 form validation failed").arg(i));
            showErrorSnackBar(QStringLiteral("Asansör %1 formunda hata var. Lütfen kontrol edin.").arg(i + 1));
            goToElevator(i);
            return false;
        }
    }
    // The provider has the last word even when each elevator has passed on its own.
    const bool ok = m_provider->validateElevatorSpecs();
    if (ok)
        Logger::info(QStringLiteral("🎉 All elevator specifications are valid!"));
    return ok;
}

void ElevatorSpecsStepManager::showErrorSnackBar(const QString& text)
{
    SnackBar::error(this, text);
}
