/*
 * Builds a scrolling page that shows a contract form for a last look and writes the user's closing
 * inputs back into it. The constructor lays out the lasting parts once; after that the form's
 * changed signal drives rebuild, which recreates the summary cards from a snapshot and ends in
 * syncInputs, which copies form values into the lasting inputs. The technician card sits in a box
 * of its own and is redrawn by the role and roster loading, not by rebuild. Coroutines fetch the
 * role, the technicians, the signatures and a missing technician name without blocking the page.
 */
#include "screens/contracts/new_contract/steps/contract_review_step.h"
#include "layouts/box_layouts.h"
#include "screens/contracts/new_contract/steps/contract_step_parts.h"

#include "components/detail_card.h"
#include "components/layout_clearing.h"
#include "layouts/loading_indicators.h"
#include "components/signature_pad.h"
#include "layouts/snack_bar.h"
#include "components/technician_chooser.h"
#include "services/contracts/contract_form_provider.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "utils/metadata_role.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What the step shows of the form, read in one place.
struct ReviewFormValues {
    bool company = false;
    QString customerName, identityNumber, phone, email;
    bool sms = false, emailNotification = false;
    QString buildingName, buildingType, province, district, address;
    // An unset count is read as one block, both when the serials are gathered and when the summary
    // is built.
    std::optional<int> blocks;
    QStringList blockNames;
    bool specsSystem = false;
    QList<ElevatorTechnicalSpecs> specs;
    double totalFee = 0;
    // The outer index is the block, the inner one the elevator within it; rebuild skips blank
    // entries but numbers the others by their position.
    QList<QStringList> serialsByBlock;
    QDateTime start, end;
    std::optional<QString> assignedTechnicianId;
    bool approved = false;
    std::optional<QString> customerSignature, technicianSignature;
};

// Copies the form into plain values so that rebuild needs no check per card: an unset text becomes
// an empty string.
ReviewFormValues reviewValuesOf(const ContractFormProvider& f)
{
    ReviewFormValues v;
    // Comparing two optionals makes an unset customer type unequal to "company", so it is shown as
    // "Bireysel".
    v.company = f.customerType() == std::optional<QString>(QStringLiteral("company"));
    v.customerName = f.customerName().value_or(QString());
    v.identityNumber = f.identityNumber().value_or(QString());
    v.phone = f.phone().value_or(QString());
    v.email = f.email().value_or(QString());
    v.sms = f.smsNotification();
    v.emailNotification = f.emailNotification();
    v.buildingName = f.buildingName();
    v.buildingType = displayName(f.buildingType());
    v.province = f.buildingProvince();
    v.district = f.buildingDistrict();
    v.address = f.buildingAddress();
    v.blocks = f.numberOfBlocks();
    v.blockNames = f.blockNames();
    v.specsSystem = f.useNewElevatorSpecsSystem();
    v.specs = f.elevatorSpecs();
    v.totalFee = f.totalMonthlyFeeFromSpecs();
    // Three blocks ask for indexes 0, 1 and 2; an unset count asks for index 0 alone, and a count
    // of 0 gives no lists.
    for (int b = 0; b < v.blocks.value_or(1); ++b)
        v.serialsByBlock.append(f.getBlockElevatorSerialNumbers(b));
    v.start = f.elevatorContractStart();
    v.end = f.elevatorContractEnd();
    v.assignedTechnicianId = f.assignedTechnicianId();
    v.approved = f.contractApproved();
    v.customerSignature = f.customerSignature();
    v.technicianSignature = f.technicianSignature();
    return v;
}

// The lookup matches the exact title, so a title reworded in a card must be reworded here too, or
// the card falls back to the "info" icon.
QString reviewSectionIcon(const QString& title)
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("Müşteri Bilgileri"), QStringLiteral("person")},
        {QStringLiteral("Yapı Bilgileri"), QStringLiteral("business")},
        {QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator")},
        {QStringLiteral("Asansör Kimlik Numaraları"), QStringLiteral("badge")},
        {QStringLiteral("Sözleşme Bilgileri"), QStringLiteral("description")},
        {QStringLiteral("Teknisyen Seçimi"), QStringLiteral("engineering")},
        {QStringLiteral("Özel Maddeler"), QStringLiteral("list")},
        {QStringLiteral("İmzalar"), QStringLiteral("draw")},
        {QStringLiteral("Sözleşme Onayı"), QStringLiteral("check_circle")},
    };
    return icons.value(title, QStringLiteral("info"));
}

// The card comes back without a parent; the caller must add it to a layout, which then places it
// under the page.
DetailCard* reviewSection(const QString& title, const QString& name)
{
    auto* card = new DetailCard(title, reviewSectionIcon(title));
    card->setObjectName(name);
    return card;
}

// An empty value still gets its row, so an unfilled field of the form stays visible as a gap.
void reviewLine(DetailCard* card, const QString& label, const QString& value)
{
    InfoRow::Options o;
    o.noIcon = true;
    card->rows()->addWidget(new InfoRow({}, label, value, o));
}

QString reviewYesNo(bool on) { return on ? QStringLiteral("Evet") : QStringLiteral("Hayır"); }

// The technician drop-down in the review's type: rows 8 apart as in its cards.
TechnicianChooser::Looks reviewChooserLooks()
{
    // The fourth number of warningFill is the alpha: 25 of 255, a fill about a tenth opaque.
    return {.choiceName = QStringLiteral("technicianChoice"),
            .errorName = QStringLiteral("technicianChoiceError"),
            .noneName = QStringLiteral("noTechnicianBox"),
            .spacing = 8,
            .spinnerSize = 28,
            .entryIcons = true,
            .caption = [](const QString& text) {
                return AppTypography::bodySmall().withWeight(500).withColor(AppColors::textSecondary).label(text);
            },
            .error = [](const QString& text) { return AppTypography::inputError().withColor(AppColors::error).label(text); },
            .warning = [](const QString& text) { return AppTypography::bodyMedium().withColor(AppColors::warning).label(text); },
            .warningFill = QColor(245, 124, 0, 25)};
}

const BuildingCountRead kNewContractBuildingCounts{
    .action = QStringLiteral("getActiveBuildingsByTechnician"), .asManager = true, .strict = true};

} // namespace

// Every widget is created before the first rebuild, because syncInputs reaches into the term
// fields, the signature section and the approval box.
ContractReviewStep::ContractReviewStep(ContractFormProvider* form, ContractReviewDeps deps, QWidget* parent)
    : ContractWizardStep(parent), m_form(form), m_deps(deps)
{
    setObjectName(QStringLiteral("ContractReviewStep"));
    auto* outer = Box::column(this, {0, 0, 0, 0});
    auto* scroll = new QScrollArea;
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("reviewScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = Box::column(content, {16, 16, 16, 16}, 16);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // The summary and the technician choice get separate holders, so clearing the summary on a
    // form change leaves the drop-down alive.
    auto* summary = new QWidget;
    m_summary = Box::column(summary, {0, 0, 0, 0}, 16);
    column->addWidget(summary);

    auto* technician = new QWidget;
    m_technicianBox = Box::column(technician, {0, 0, 0, 0});
    column->addWidget(technician);

    // The term fields are made once and kept; recreating them with the summary would take the
    // cursor away from someone typing.
    DetailCard* terms = reviewSection(QStringLiteral("Özel Maddeler"), QStringLiteral("specialTermsCard"));
    QLabel* termsNote = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Sözleşmeye eklemek istediğiniz özel maddeleri belirtin."));
    termsNote->setWordWrap(true);
    terms->rows()->addWidget(termsNote);
    for (int i = 1; i <= 3; ++i) {
        terms->rows()->addWidget(AppTypography::bodySmall().withWeight(500).label(QStringLiteral("%1. Özel Madde").arg(i)));
        auto* field = new QPlainTextEdit;
        TextLimit::apply(field, TextLimits::specialTerm, QStringLiteral("Özel madde"));
        field->setObjectName(QStringLiteral("specialTerm%1").arg(i));
        field->setPlaceholderText(QStringLiteral("%1. Özel Madde").arg(i));
        // Tab moves on to the next input instead of putting a tab character into the term.
        field->setTabChangesFocus(true);
        // Room for two lines plus 24 pixels: a line spacing of 17 gives 58.
        field->setFixedHeight(field->fontMetrics().lineSpacing() * 2 + 24);
        terms->rows()->addWidget(field);
        m_terms.append(field);
    }
    column->addWidget(terms);

    DetailCard* signatures = reviewSection(QStringLiteral("İmzalar"), QStringLiteral("signaturesCard"));
    m_signatures = new SignatureSection;
    signatures->rows()->addWidget(m_signatures);
    column->addWidget(signatures);
    // The callback is empty because addSignature stores the result in the form itself.
    connect(m_signatures->customerCard(), &SignatureCard::signRequested, this,
            [this] { QCoro::connect(addSignature(true), this, [] {}); });
    connect(m_signatures->technicianCard(), &SignatureCard::signRequested, this,
            [this] { QCoro::connect(addSignature(false), this, [] {}); });

    DetailCard* approval = reviewSection(QStringLiteral("Sözleşme Onayı"), QStringLiteral("approvalCard"));
    auto* approvalRow = new QHBoxLayout;
    m_approval = new QCheckBox;
    m_approval->setObjectName(QStringLiteral("approvalBox"));
    approvalRow->addWidget(m_approval, 0, Qt::AlignTop);
    QLabel* consent = ContractStepParts::consentText([this] { tapConsentText(); });
    m_consent = consent;
    approvalRow->addWidget(consent, 1);
    approval->rows()->addLayout(approvalRow);
    column->addWidget(approval);
    column->addStretch();

    // Without a form the page still stands, but its fields start empty and nothing typed is
    // stored.
    if (m_form) {
        for (int i = 0; i < 3; ++i) {
            const QString term = i == 0 ? m_form->specialTerm1() : i == 1 ? m_form->specialTerm2() : m_form->specialTerm3();
            // Filled before textChanged is connected, so the starting text is not written back to
            // the form.
            m_terms[i]->setPlainText(term);
            connect(m_terms[i], &QPlainTextEdit::textChanged, this, [this, i] {
                // The form numbers the terms from 1 and the list from 0, so field 0 is stored as
                // term 1.
                if (m_form)
                    m_form->setSpecialTerm(i + 1, m_terms[i]->toPlainText());
            });
        }
        connect(m_form, &ContractFormProvider::changed, this, [this] { rebuild(); });
    }
    // the box sets the approval at once, without the checks of the text
    connect(m_approval, &QCheckBox::clicked, this, [this](bool on) {
        // clicked fires for the user's clicks and not for setChecked, so syncInputs can set the
        // box without ending up here.
        if (!m_form)
            return;
        m_form->setContractApproved(on);
        if (on)
            emit stepChanged();
    });
    rebuild();
    QCoro::connect(loadCurrentUserRole(), this, [] {});
}

// Reads the role from the current session and, for a manager, waits for the technicians as well,
// so the spinner gives way to the finished card in one step.
OwnedTask<void> ContractReviewStep::loadCurrentUserRole()
{
    // The step may be destroyed during the wait; this pointer turns null then and is tested before
    // any member is touched below.
    QPointer<ContractReviewStep> self(this);
    m_roleLoading = true;
    rebuildTechnicianCard();
    try {
        // the role the backend itself grants: the token's application metadata
        std::optional<BackendSession> session =
            m_deps.backend ? m_deps.backend->auth().currentSession() : std::optional<BackendSession>();
        // With no backend, no session or an empty user id the role stays unset, which
        // rebuildTechnicianCard treats like any role other than manager.
        if (session && !session->user.id.isEmpty())
            m_role = metadataRole(session->user.appMetadata);
        if (m_role == std::optional<QString>(QStringLiteral("manager")))
            co_await loadAvailableTechnicians();
    } catch (const std::exception& e) {
        // A failure is only logged; the code below still runs, so the spinner card does not stay
        // up.
        Logger::error(QStringLiteral("Error loading current user role"), e);
    }
    if (!self)
        co_return;
    m_roleLoading = false;
    rebuildTechnicianCard();
}

// Runs inside loadCurrentUserRole while m_roleLoading is still true, so the redraws here keep
// showing the spinner card.
OwnedTask<void> ContractReviewStep::loadAvailableTechnicians()
{
    // Without the service the roster stays empty, and the chooser is later handed that empty
    // roster.
    if (!m_deps.functions)
        co_return;
    m_techniciansLoading = true;
    rebuildTechnicianCard();
    // the loading card stays until the last count has come
    if (std::optional<TechnicianRoster> roster = co_await readTechnicianRoster(m_deps.functions, kNewContractBuildingCounts))
        m_roster = *roster;
    m_techniciansLoading = false;
    rebuildTechnicianCard();
}

// Draws one of three results: a spinner while the role is loading, nothing for anyone but a
// manager, or the card with the chooser.
void ContractReviewStep::rebuildTechnicianCard()
{
    clearAtOnce(m_technicianBox);
    // Clearing the box took the old chooser with it, so the pointer must be dropped before
    // validateStep or syncInputs can use it.
    m_chooser = nullptr;
    if (m_roleLoading) {
        auto* card = new DetailCard(QString(), QStringLiteral("engineering"));
        card->setObjectName(QStringLiteral("technicianLoadingCard"));
        card->rows()->addWidget(new CircularProgress(28, AppColors::primary), 0, Qt::AlignHCenter);
        m_technicianBox->addWidget(card);
        return;
    }
    if (m_role != std::optional<QString>(QStringLiteral("manager")))
        return;
    DetailCard* card = reviewSection(QStringLiteral("Teknisyen Seçimi"), QStringLiteral("technicianCard"));
    card->rows()->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Bu sözleşme için sorumlu teknisyeni seçin.")));
    m_chooser = new TechnicianChooser(reviewChooserLooks());
    // The form's technician is passed along so that a choice made earlier is shown again after a
    // redraw.
    if (!m_techniciansLoading)
        m_chooser->showRoster(m_roster, m_form ? m_form->assignedTechnicianId().value_or(QString()) : QString());
    // Connected after showRoster, so filling the chooser cannot write into the form.
    connect(m_chooser, &TechnicianChooser::chosen, this, [this](const QString& id) {
        if (m_form)
            m_form->setAssignedTechnicianId(id);
    });
    card->rows()->addWidget(m_chooser);
    m_technicianBox->addWidget(card);
}

// Gives null unless the chooser is offering a choice, so callers must test the result; the spinner
// card and the other chooser states have no usable drop-down.
QComboBox* ContractReviewStep::technicianChoice() const
{
    return m_chooser && m_chooser->state() == TechnicianChooser::State::choosing ? m_chooser->choice() : nullptr;
}

QLabel* ContractReviewStep::technicianChoiceError() const
{
    return m_chooser && m_chooser->state() == TechnicianChooser::State::choosing ? m_chooser->error() : nullptr;
}

// With no chooser, as for other roles or while the role is loading, there is nothing to check and
// the step passes.
bool ContractReviewStep::validateStep()
{
    // the drop-down's own entry decides, as shown
    return !m_chooser || m_chooser->validate(m_chooser->currentId());
}

// Switches the approval over. The checks guard only the way to approval; withdrawing it goes
// straight through, whatever is signed or chosen.
void ContractReviewStep::tapConsentText()
{
    if (!m_form)
        return;
    if (!m_form->contractApproved()) {
        // Both signatures are needed: with the customer's alone the message appears and the form
        // is left as it was.
        if (!m_form->customerSignature() || !m_form->technicianSignature()) {
            SnackBar::error(this, QStringLiteral("⚠ Sözleşmeyi onaylayabilmek için hem müşteri hem de teknisyen imzası gereklidir."));
            return;
        }
        // An unset id and an empty one both count as no technician chosen; other roles have no
        // chooser here and are not asked for one.
        if (m_role == std::optional<QString>(QStringLiteral("manager")) &&
            m_form->assignedTechnicianId().value_or(QString()).isEmpty()) {
            SnackBar::warning(this, QStringLiteral("⚠ Lütfen önce sorumlu teknisyeni seçin."), 3000);
            return;
        }
    }
    m_form->setContractApproved(!m_form->contractApproved());
    emit stepChanged();
}

// Serves both signature cards; the flag picks the page title and the setter that receives the
// result.
OwnedTask<void> ContractReviewStep::addSignature(bool customer)
{
    QPointer<ContractReviewStep> self(this);
    // A function given in the dependencies replaces the built-in signature page.
    auto source = m_deps.signatures ? m_deps.signatures : &captureSignature;
    const QString title = customer ? QStringLiteral("Müşteri İmzası") : QStringLiteral("Teknisyen İmzası");
    const std::optional<QString> signature = co_await source(this, title);
    // The order counts: self is tested before the member m_form is read. A missing or empty result
    // leaves an earlier signature in place.
    if (!self || !m_form || !signature || signature->isEmpty())
        co_return;
    if (customer)
        m_form->setSignature(*signature);
    else
        m_form->setTechnicianSignature(*signature);
    emit stepChanged();
}

// Looks up the name for the "Teknisyen" line when the form has none cached. The id is taken by
// value because the coroutine needs it after the wait, when the caller's string may be gone.
OwnedTask<void> ContractReviewStep::resolveTechnicianName(QString effectiveId)
{
    QPointer<ContractReviewStep> self(this);
    if (!m_form)
        co_return;
    const QString name = co_await m_form->technicianName();
    // If A was asked for and B chosen during the wait, m_askingNameFor holds B by now, so A's late
    // answer is dropped.
    if (!self || m_askingNameFor != std::optional<QString>(effectiveId))
        co_return; // another technician was chosen meanwhile
    // All three fields are settled before rebuild, which then finds the name stored for this id
    // and starts no second lookup.
    m_askingNameFor.reset();
    m_technicianName = name;
    m_technicianNameFor = effectiveId;
    rebuild();
}

// Copies form values into the inputs that outlive a rebuild, without triggering the handlers that
// write to the form.
void ContractReviewStep::syncInputs()
{
    if (!m_form)
        return;
    for (int i = 0; i < 3; ++i) {
        const QString term = i == 0 ? m_form->specialTerm1() : i == 1 ? m_form->specialTerm2() : m_form->specialTerm3();
        // Setting the text moves the cursor to the start, so a field that already holds the term
        // is left alone; this is the usual case while typing.
        if (m_terms[i]->toPlainText() != term) {
            // Keeps textChanged quiet, or the value just read from the form would be written back
            // to it.
            const QSignalBlocker block(m_terms[i]);
            m_terms[i]->setPlainText(term);
        }
    }
    m_signatures->setSignatures(m_form->customerSignature(), m_form->technicianSignature());
    m_approval->setChecked(m_form->contractApproved());
    // A non-null drop-down also proves that m_chooser is set.
    if (technicianChoice())
        m_chooser->select(m_form->assignedTechnicianId().value_or(QString()));
}

// Throws the summary away and builds it anew on each form change, so no card has to track single
// fields.
void ContractReviewStep::rebuild()
{
    clearAtOnce(m_summary);
    if (!m_form)
        return;
    const ReviewFormValues v = reviewValuesOf(*m_form);

    DetailCard* customer = reviewSection(QStringLiteral("Müşteri Bilgileri"), QStringLiteral("customerCard"));
    reviewLine(customer, QStringLiteral("Müşteri Tipi"), v.company ? QStringLiteral("Kurumsal") : QStringLiteral("Bireysel"));
    reviewLine(customer, QStringLiteral("Ad Soyad / Unvan"), v.customerName);
    reviewLine(customer, QStringLiteral("TC Kimlik No"), v.identityNumber);
    reviewLine(customer, QStringLiteral("Telefon"), v.phone);
    reviewLine(customer, QStringLiteral("E-posta"), v.email);
    reviewLine(customer, QStringLiteral("SMS Bildirimi"), reviewYesNo(v.sms));
    reviewLine(customer, QStringLiteral("E-posta Bildirimi"), reviewYesNo(v.emailNotification));
    m_summary->addWidget(customer);

    DetailCard* building = reviewSection(QStringLiteral("Yapı Bilgileri"), QStringLiteral("buildingCard"));
    // The same default as in reviewValuesOf, so the count shown agrees with the serial lists
    // gathered; block names are listed only from two blocks up.
    const int blocks = v.blocks.value_or(1);
    reviewLine(building, QStringLiteral("Yapı Adı"), v.buildingName);
    reviewLine(building, QStringLiteral("Yapı Tipi"), v.buildingType);
    reviewLine(building, QStringLiteral("İl"), v.province);
    reviewLine(building, QStringLiteral("İlçe"), v.district);
    reviewLine(building, QStringLiteral("Adres"), v.address);
    reviewLine(building, QStringLiteral("Blok Sayısı"), QString::number(blocks));
    if (blocks > 1)
        reviewLine(building, QStringLiteral("Blok İsimleri"), v.blockNames.join(QStringLiteral(", ")));
    m_summary->addWidget(building);

    // Decides both the elevator cards and the fee lines below: the detailed forms need the specs
    // system switched on and at least one entry.
    const bool specs = v.specsSystem && !v.specs.isEmpty();
    if (specs) {
        for (int i = 0; i < v.specs.size(); ++i)
            m_summary->addWidget(ContractStepParts::elevatorSpecsCard(i, v.specs[i], ContractStepParts::VatReading::asSet));
    } else {
        // Without specs one card of fixed values stands in; none of these lines come from the
        // form.
        DetailCard* card = reviewSection(QStringLiteral("Asansör Bilgileri"), QStringLiteral("reviewElevatorCard"));
        reviewLine(card, QStringLiteral("Asansör Tipi"), QStringLiteral("İnsan"));
        reviewLine(card, QStringLiteral("Marka"), QString());
        reviewLine(card, QStringLiteral("Model"), QString());
        reviewLine(card, QStringLiteral("Kapasite"), QStringLiteral("0 kg"));
        reviewLine(card, QStringLiteral("Durak Sayısı"), QStringLiteral("0"));
        reviewLine(card, QStringLiteral("Dişli"), QStringLiteral("Yok"));
        reviewLine(card, QStringLiteral("Mot"), QStringLiteral("Yok"));
        m_summary->addWidget(card);
    }

    DetailCard* serials = reviewSection(QStringLiteral("Asansör Kimlik Numaraları"), QStringLiteral("serialsCard"));
    for (int b = 0; b < v.serialsByBlock.size(); ++b) {
        const QStringList& list = v.serialsByBlock[b];
        if (list.isEmpty())
            continue;
        // A block past the end of the name list is named by number: with one name given, the
        // second block is headed "Blok 2".
        QLabel* head = AppTypography::bodyMedium().withWeight(600).withColor(AppColors::primary).label(
            b < v.blockNames.size() ? v.blockNames[b] : QStringLiteral("Blok %1").arg(b + 1));
        head->setObjectName(QStringLiteral("serialBlockHeading"));
        serials->rows()->addWidget(head);
        // Numbers follow the position, not the count of lines shown: with the second of three
        // serials blank, "Asansör 1" and "Asansör 3" appear.
        for (int j = 0; j < list.size(); ++j)
            if (!list[j].isEmpty())
                reviewLine(serials, QStringLiteral("Asansör %1").arg(j + 1), list[j]);
    }
    m_summary->addWidget(serials);

    DetailCard* contract = reviewSection(QStringLiteral("Sözleşme Bilgileri"), QStringLiteral("contractInfoCard"));
    if (specs) {
        // The monthly total without tax is the base of all four lines: 1000 gives 1200 with the 20
        // per cent, 12000 a year and 14400 a year with it.
        const double f = v.totalFee;
        reviewLine(contract, QStringLiteral("T. Aylık Bakım Ücreti"), DisplayUtils::formatMonthlyFee(f));
        reviewLine(contract, QStringLiteral("T. Aylık Bakım Ücreti (KDV)"), DisplayUtils::formatMonthlyFee(f * 1.2));
        contract->addDivider();
        reviewLine(contract, QStringLiteral("T. Yıllık Bakım Ücreti"), DisplayUtils::formatMonthlyFee(f * 12));
        reviewLine(contract, QStringLiteral("T. Yıllık Bakım Ücreti (KDV)"), DisplayUtils::formatMonthlyFee(f * 12 * 1.2));
        contract->addDivider();
        reviewLine(contract, QStringLiteral("Asansör Sayısı"), QString::number(v.specs.size()));
    } else {
        reviewLine(contract, QStringLiteral("Asansör Bakım Ücreti (Aylık - KDV Hariç)"), QString());
        reviewLine(contract, QStringLiteral("Asansör Bakım Ücreti (Aylık - KDV Dahil %20)"), QString());
        contract->addDivider();
        reviewLine(contract, QStringLiteral("Toplam Bakım Ücreti (Yıllık - KDV Hariç)"), QString());
        reviewLine(contract, QStringLiteral("Toplam Bakım Ücreti (Yıllık - KDV Dahil %20)"), QString());
    }
    contract->addDivider();
    // An invalid date formats to an empty string, so an unset start or end shows as a blank line.
    reviewLine(contract, QStringLiteral("Sözleşme Başlangıç"), v.start.toString(QStringLiteral("dd/MM/yyyy")));
    reviewLine(contract, QStringLiteral("Sözleşme Bitiş"), v.end.toString(QStringLiteral("dd/MM/yyyy")));
    // the form's cache once the name is known; else the name found for this technician, else the generic one
    const QString effective = m_form->assignedTechnicianId().value_or(m_form->originalTechnicianId());
    // An empty cached name counts as none, so it still leads to a lookup.
    const bool cached = m_form->cachedTechnicianName() && !m_form->cachedTechnicianName()->isEmpty();
    QString technician = m_form->technicianNameSync();
    if (!cached && m_technicianNameFor == std::optional<QString>(effective) && m_technicianName)
        technician = *m_technicianName;
    reviewLine(contract, QStringLiteral("Teknisyen"), technician);
    m_summary->addWidget(contract);

    // A lookup starts only if this id has neither an answer stored nor a question under way.
    if (!cached && m_technicianNameFor != std::optional<QString>(effective) &&
        m_askingNameFor != std::optional<QString>(effective)) {
        // Noted before the coroutine starts, so a rebuild during the wait does not ask again for
        // the same technician.
        m_askingNameFor = effective;
        QCoro::connect(resolveTechnicianName(effective), this, [] {});
    }
    syncInputs();
    // the new cards change the page's height: the scroll area sizes its page anew
    QPointer<QScrollArea> area(m_scroll);
    // The zero delay lets the event loop take in the new cards first. With this as context the
    // call is dropped if the step is gone.
    QTimer::singleShot(0, this, [area] {
        if (area)
            area->setWidgetResizable(true);
    });
}
