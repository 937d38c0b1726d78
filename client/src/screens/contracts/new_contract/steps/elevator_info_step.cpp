/*
 * Shows a waiting page first and swaps it for the elevator forms once the step has been seen and
 * the building data is there. showEvent() queues enableNewElevatorSpecsSystem(), which keeps or
 * creates the specification list in the contract form, builds the manager and passes its signals
 * on to the wizard. From then on the manager's index and the form's changes both lead to
 * redrawHeader(), which rebuilds the marks and the title. m_systemEnabled separates the two
 * phases: until it is set, the header is not drawn and each showing of the step tries again.
 */
#include "screens/contracts/new_contract/steps/elevator_info_step.h"

#include "layouts/box_layouts.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/steps/elevator_specs_step_manager.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

ElevatorInfoStep::ElevatorInfoStep(ContractFormProvider* form, QWidget* parent)
    : ContractWizardStep(parent), m_form(form)
{
    setObjectName(QStringLiteral("ElevatorInfoStep"));
    // Taken once, at construction; it later decides how the manager is built and laid out.
    m_importMode = m_form && m_form->isImportMode();
    m_pages = new QStackedLayout(this);

    auto* waiting = new LoadingMessage(QStringLiteral("Asansör sistemi etkinleştiriliyor..."));
    waiting->setObjectName(QStringLiteral("elevatorSystemWaiting"));
    m_pages->addWidget(waiting);

    m_enabledPage = new QWidget;
    m_enabledLayout = Box::column(m_enabledPage, {16, 16, 16, 0}, 16);
    m_header = new QFrame;
    m_header->setObjectName(QStringLiteral("elevatorHeader"));
    // The selector names the header itself, because QLabel is a QFrame too and a bare QFrame rule
    // would also colour the title.
    m_header->setStyleSheet(QStringLiteral("QFrame#elevatorHeader { background: rgba(151,0,31,15); border-radius: 10px; }"));
    auto* headerRow = Box::row(m_header, {12, 10, 12, 10});
    auto* marksBox = new QWidget;
    m_marks = Box::row(marksBox, {0, 0, 0, 0}, 4);
    headerRow->addWidget(marksBox, 1, Qt::AlignCenter);
    m_title = AppTypography::titleSmall().withColor(AppColors::primary).label(QString());
    m_title->setObjectName(QStringLiteral("elevatorHeaderTitle"));
    headerRow->addWidget(m_title);
    m_enabledLayout->addWidget(m_header);
    m_pages->addWidget(m_enabledPage);
    m_pages->setCurrentIndex(0);

    // Changes to the form before the system is enabled are harmless here, as redrawHeader() then
    // returns at once.
    if (m_form)
        connect(m_form, &ContractFormProvider::changed, this, &ElevatorInfoStep::redrawHeader);
}

void ElevatorInfoStep::showEvent(QShowEvent* event)
{
    ContractWizardStep::showEvent(event);
    // the wizard builds its steps ahead: the list is made of the blocks the
    // user has entered by the time he reaches this step, after its first frame
    if (!m_systemEnabled) {
        QPointer<ElevatorInfoStep> self(this);
        QTimer::singleShot(0, this, [self] {
            // If the user has already left the step, nothing is enabled; m_systemEnabled stays
            // false and the next showing queues the call again.
            if (self && self->isVisible())
                self->enableNewElevatorSpecsSystem();
        });
        return;
    }
    // back from the building step: renamed blocks and retyped identities reach the kept list
    if (m_form)
        m_form->refreshElevatorSpecIdentities();
}

void ElevatorInfoStep::enableNewElevatorSpecsSystem()
{
    // Two showings can queue two calls, and the method is public; this test keeps a second manager
    // from being created.
    if (!m_form || m_systemEnabled)
        return;
    try {
        // Without blocks and their elevator counts there is nothing to build from. The waiting
        // page stays, and the next showing after the building step tries again.
        if (m_form->blockNames().isEmpty() || m_form->blockElevatorCounts().isEmpty()) {
            Logger::warning(QStringLiteral("Building info incomplete, cannot enable elevator specs system"));
            SnackBar::warning(this, QStringLiteral("Önce bina bilgilerini tamamlayın"), 4000);
            return;
        }
        // A list already made by this system is kept, so that details entered earlier survive a
        // rebuilt step. In other cases the list is made from the blocks.
        if (!m_form->elevatorSpecs().isEmpty() && m_form->useNewElevatorSpecsSystem()) {
            Logger::info(QStringLiteral("Elevator specs already exist, preserving existing data"));
        } else {
            m_form->initializeElevatorSpecsFromBlocks();
            Logger::info(QStringLiteral("Initialized new elevator specs system with fresh building data"));
        }
        // Has to be set before the redrawHeader() call below, which does nothing while it is
        // false.
        m_systemEnabled = true;
        // Created without a parent; addWidget() below makes it a child of the enabled page, which
        // then deletes it.
        m_manager = new ElevatorSpecsStepManager(m_form, m_importMode);
        connect(m_manager, &ElevatorSpecsStepManager::completed, this, [this] {
            Logger::info(QStringLiteral("Elevator specs step completed"));
            emit nextRequested();
        });
        connect(m_manager, &ElevatorSpecsStepManager::backRequested, this, [this] {
            Logger::info(QStringLiteral("Going back from elevator specs step"));
            emit backRequested();
        });
        connect(m_manager, &ElevatorSpecsStepManager::elevatorIndexChanged, this, [this](int index) {
            m_currentIndex = index;
            redrawHeader();
        });
        // With stretch 1 the manager takes the free height of the page; in import mode it gets no
        // stretch.
        m_enabledLayout->addWidget(m_manager, m_importMode ? 0 : 1);
        redrawHeader();
        // The page is switched last, when the manager and the header are complete.
        m_pages->setCurrentIndex(1);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error enabling new elevator specs system"), e);
        SnackBar::error(this, QStringLiteral("Sistem etkinleştirilemedi: ") + QString::fromUtf8(e.what()));
    }
}

QString ElevatorInfoStep::headerTitle() const { return m_title->text(); }

int ElevatorInfoStep::markCount() const { return m_marks->count(); }

void ElevatorInfoStep::redrawHeader()
{
    if (!m_form || !m_systemEnabled)
        return;
    // takeAt() hands the item over but does not delete it or its widget, so both are deleted here
    // before the new marks are added.
    while (QLayoutItem* item = m_marks->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ElevatorTechnicalSpecs> specs = m_form->elevatorSpecs();
    // Without elevators the title is hidden and the row of marks stays empty.
    m_title->setVisible(!specs.isEmpty());
    if (specs.isEmpty())
        return;
    for (int i = 0; i < specs.size(); ++i) {
        auto* mark = new QFrame;
        const bool current = i == m_currentIndex;
        // The current elevator has a mark twice as wide. With three elevators and index 1 the
        // widths are 6, 12 and 6, and the title reads "A Blok (2/3)" if the second one is in that
        // block.
        mark->setFixedSize(current ? 12 : 6, 6);
        mark->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 3px; }")
                                .arg(current ? AppColors::primary.name() : QStringLiteral("#D6D6D6")));
        m_marks->addWidget(mark);
    }
    // The list can be shorter than the manager's last reported index, so the block name is read
    // only inside the list. The index counts from 0, the title from 1.
    if (m_currentIndex < specs.size())
        m_title->setText(QStringLiteral("%1 (%2/%3)").arg(specs[m_currentIndex].blockName).arg(m_currentIndex + 1).arg(specs.size()));
    else
        m_title->setText(QStringLiteral("Asansör %1/%2").arg(m_currentIndex + 1).arg(specs.size()));
}
