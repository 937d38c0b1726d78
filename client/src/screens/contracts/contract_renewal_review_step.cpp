/*
 * Builds the review step of a contract renewal as a column of cards and reports the user's
 * signatures, approval and special terms through signals. Cards that only display values are
 * thrown away and built again by rebuild(), while the term fields, the signature section and the
 * consent box are created once in the constructor. Values come in through the constructor or
 * setInputs(), are kept in m_in and are turned into texts by the functions of
 * ContractRenewalRules. The building arrives later from a coroutine, so the step is drawn with a
 * loading line first and redrawn when the call ends. The page owns the approval and the
 * signatures: a change made here lasts only if the page hands it back through setInputs().
 */
#include "screens/contracts/contract_renewal_review_step.h"
#include "layouts/box_layouts.h"
#include "screens/contracts/new_contract/steps/contract_step_parts.h"

#include "components/detail_card.h"
#include "components/layout_clearing.h"
#include "components/signature_pad.h"
#include "layouts/snack_bar.h"
#include "screens/contracts/contract_renewal_rules.h"
#include "services/building_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Renewal = ContractRenewalRules;

namespace {

const QString kReviewDate = QStringLiteral("dd.MM.yyyy");

// A row whose value carries the green "YENİ" badge.
InfoRow* reviewRow(DetailCard* card, const QString& label, const QString& value, bool isNew = false)
{
    // The colour and weight are set before the row is built because InfoRow takes them as a
    // constructor argument; the badge needs an existing row and is added afterwards. An empty
    // value becomes "-", but a text of blanks is shown as it is.
    InfoRow::Options options;
    if (isNew) {
        options.valueColor = QColor(0xFF1B5E20);
        options.valueBold = true;
    }
    auto* row = new InfoRow(QStringLiteral("info"), label, value.isEmpty() ? QStringLiteral("-") : value, options);
    if (isNew) {
        auto* badge = AppTypography::bodySmall().withColor(QColor(0xFF2E7D32)).withWeight(700).label(QStringLiteral("YENİ"));
        badge->setObjectName(QStringLiteral("newBadge"));
        badge->setStyleSheet(QStringLiteral("QLabel { background: #E8F5E9; border: 1px solid #66BB6A; border-radius: 4px;"
                                            " padding: 1px 6px; font-size: 10pt; }"));
        row->addTrailingWidget(badge);
    }
    card->rows()->addWidget(row);
    return row;
}

// The icon is found by the exact card title, so changing a title where its card is built without
// changing it here gives the "info" icon. "Özel Maddeler" and "Yapı Bilgileri" have no entry and
// take that default.
QString reviewIcon(const QString& title)
{
    if (title == QStringLiteral("Mevcut Sözleşme"))
        return QStringLiteral("description");
    if (title == QStringLiteral("Yeni Sözleşme"))
        return QStringLiteral("fiber_new");
    if (title == QStringLiteral("Güncel Müşteri Bilgileri"))
        return QStringLiteral("person");
    if (title == QStringLiteral("İmzalar"))
        return QStringLiteral("draw");
    if (title == QStringLiteral("Sözleşme Onayı"))
        return QStringLiteral("check_circle");
    return QStringLiteral("info");
}

DetailCard* reviewCard(const QString& title, const char* name)
{
    auto* card = new DetailCard(title, reviewIcon(title));
    card->setObjectName(QLatin1String(name));
    return card;
}

// The two tests joined by || form the whole condition of the ?:, so either one gives
// "Belirtilmemiş". Trimming serves the test only: " 555 " comes back with its blanks. Rows that
// skip this helper, such as the customer's name, show "-" when empty.
QString reviewPresent(const QString& value)
{
    return value.trimmed().isEmpty() || value == QLatin1String("9123") ? QStringLiteral("Belirtilmemiş") : value;
}

} // namespace

ContractRenewalReviewStep::ContractRenewalReviewStep(Inputs inputs, BuildingService* buildings,
                                                     SignatureSource signatures, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_buildings(buildings), m_signatures(signatures)
{
    setObjectName(QStringLiteral("contractRenewalReviewStep"));
    // The box below is set from m_approved, and rebuild() compares that field with m_in, so it has
    // to hold the page's value before either runs.
    m_approved = m_in.approved;
    auto* column = Box::column(this, {16, 16, 16, 16}, 16);
    auto* cards = new QWidget;
    // Only this inner layout is cleared by rebuild(). Anything added to the outer column instead
    // stays in place, which is what keeps typed text and the cursor through a redraw.
    m_cards = Box::column(cards, {0, 0, 0, 0}, 16);
    column->addWidget(cards);

    // the special terms, the signatures and the approval outlive a rebuild
    DetailCard* terms = reviewCard(QStringLiteral("Özel Maddeler"), "specialTermsCard");
    QLabel* termsNote = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Sözleşmeye eklenecek özel maddeleri yazabilirsiniz (isteğe bağlı)."));
    termsNote->setWordWrap(true);
    terms->rows()->addWidget(termsNote);
    // The count of three is shared with loadSpecialTerms(), which indexes m_terms from 0 to 2, and
    // with storedSpecialTerms(), which returns three texts. Changing it means changing those as
    // well.
    for (int i = 1; i <= 3; ++i) {
        auto* field = new QPlainTextEdit;
        TextLimit::apply(field, TextLimits::specialTerm, QStringLiteral("Özel madde"));
        field->setObjectName(QStringLiteral("specialTerm%1").arg(i));
        field->setPlaceholderText(QStringLiteral("%1. Özel Madde").arg(i));
        field->setFixedHeight(64);
        terms->rows()->addWidget(AppTypography::bodySmall().label(QStringLiteral("%1. Özel Madde").arg(i)));
        terms->rows()->addWidget(field);
        m_terms.append(field);
    }
    column->addWidget(terms);

    DetailCard* signaturesCard = reviewCard(QStringLiteral("İmzalar"), "signaturesCard");
    m_signatureSection = new SignatureSection;
    signaturesCard->rows()->addWidget(m_signatureSection);
    // QCoro::connect ties the end of the task to this widget. The continuation is empty because
    // addSignature() reports its result by signal.
    connect(m_signatureSection->customerCard(), &SignatureCard::signRequested, this,
            [this] { QCoro::connect(addSignature(true), this, [] {}); });
    connect(m_signatureSection->technicianCard(), &SignatureCard::signRequested, this,
            [this] { QCoro::connect(addSignature(false), this, [] {}); });
    column->addWidget(signaturesCard);

    DetailCard* approval = reviewCard(QStringLiteral("Sözleşme Onayı"), "approvalCard");
    auto* approvalRow = new QHBoxLayout;
    m_approval = new QCheckBox;
    m_approval->setObjectName(QStringLiteral("approvalBox"));
    m_approval->setChecked(m_approved);
    // the box follows the rule, not the click
    connect(m_approval, &QCheckBox::clicked, this, [this](bool on) {
        // Qt has already flipped the box when clicked arrives, so it is first put back to the
        // accepted state. With a signature missing, requestApproval(true) returns early and the
        // box stays unticked. setChecked() does not emit clicked, so this cannot call itself.
        m_approval->setChecked(m_approved);
        requestApproval(on);
    });
    approvalRow->addWidget(m_approval, 0, Qt::AlignTop);
    // a tap on the text turns the approval over, under the same rule
    approvalRow->addWidget(ContractStepParts::consentText([this] { requestApproval(!m_approved); }), 1);
    approval->rows()->addLayout(approvalRow);
    column->addWidget(approval);
    column->addStretch();

    // The first draw has to come after the signature section and the consent box exist, since
    // rebuild() writes to both without a null check.
    rebuild();
    QCoro::connect(loadBuildingInfo(), this, [] {});
    loadSpecialTerms();
    // Connected only after the stored terms are in the fields, so from here on the signal stands
    // for later edits. Each edit sends the three texts together, not just the changed one.
    for (QPlainTextEdit* field : m_terms)
        connect(field, &QPlainTextEdit::textChanged, this, [this] { emit specialTermsChanged(specialTerms()); });
}

// Replaces the whole set of inputs, so the caller must fill in the unchanged ones too. The term
// fields are not refilled and the building is not fetched again; text typed by the user therefore
// survives the call.
void ContractRenewalReviewStep::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    rebuild();
}

QStringList ContractRenewalReviewStep::specialTerms() const
{
    QStringList texts;
    for (QPlainTextEdit* field : m_terms)
        texts.append(field->toPlainText());
    return texts;
}

void ContractRenewalReviewStep::loadSpecialTerms()
{
    try {
        const QStringList terms = Renewal::storedSpecialTerms(m_in.contract.contractDetails);
        for (int i = 0; i < 3; ++i) {
            // Blocks the field's own signals for this one assignment, so the fill is reported once
            // after the loop with the complete list instead of once per field.
            const QSignalBlocker block(m_terms[i]);
            m_terms[i]->setPlainText(terms.value(i));
        }
        emit specialTermsChanged(specialTerms());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ContractRenewalReviewStep - Error loading special terms"), e);
    }
}

// Fetches the building named by the contract and redraws before and after the wait. Without a
// service it returns at once, the loading flag stays false and the card shows the values recorded
// in the contract.
OwnedTask<void> ContractRenewalReviewStep::loadBuildingInfo()
{
    if (!m_buildings)
        co_return;
    // The widget can be destroyed while the call is pending. The guarded pointer turns null then,
    // and it has to be tested before a member is touched again.
    QPointer<ContractRenewalReviewStep> self(this);
    m_buildingLoading = true;
    rebuild();
    std::optional<Building> building;
    try {
        building = co_await m_buildings->getBuilding(m_in.contract.buildingId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ContractRenewalReviewStep - Error loading building info"), e);
    }
    if (!self)
        co_return;
    // After a caught error this is empty, which makes buildingValues() fall back to the contract's
    // details. The flag must be cleared before the redraw or the card would keep its loading line.
    m_building = building;
    m_buildingLoading = false;
    rebuild();
}

void ContractRenewalReviewStep::requestApproval(bool on)
{
    // Only switching on is conditional; the approval can be withdrawn with no signature at all.
    // The test reads the signatures from m_in, so a fresh one counts once the page has passed it
    // back.
    if (on && (!m_in.customerSignature || !m_in.technicianSignature)) {
        SnackBar::error(this, QStringLiteral("Sözleşmeyi onaylayabilmek için hem müşteri hem de teknisyen imzası gereklidir."),
                        3000);
        return;
    }
    m_approved = on;
    m_approval->setChecked(on);
    emit approvalChanged(on);
}

// Awaits the signature source and forwards the result as a signal, storing nothing here. No value
// or an empty text ends it without a signal, so an earlier signature stays untouched.
OwnedTask<void> ContractRenewalReviewStep::addSignature(bool customer)
{
    if (!m_signatures)
        co_return;
    QPointer<ContractRenewalReviewStep> self(this);
    const std::optional<QString> signature =
        co_await m_signatures(this, customer ? QStringLiteral("Müşteri İmzası") : QStringLiteral("Teknisyen İmzası"));
    if (!self || !signature || signature->isEmpty())
        co_return;
    if (customer)
        emit customerSignatureTaken(*signature);
    else
        emit technicianSignatureTaken(*signature);
}

// Draws the value cards again from m_in and m_building, then brings the signatures and the
// approval in line with m_in. It emits no signal of this class, so the page may call setInputs()
// from a slot of this step without causing a loop.
void ContractRenewalReviewStep::rebuild()
{
    clearAtOnce(m_cards);
    const Contract& c = m_in.contract;
    const double m = c.monthlyMaintenanceFee;

    DetailCard* current = reviewCard(QStringLiteral("Mevcut Sözleşme"), "currentContractCard");
    reviewRow(current, QStringLiteral("Başlık"), c.title);
    reviewRow(current, QStringLiteral("Belge No"), c.documentNumber);
    // the current fees in the same Turkish money form as the new fee under them
    reviewRow(current, QStringLiteral("T. Aylık Bakım Ücreti"), Renewal::reviewFee(m));
    // The KDV rows multiply the unrounded fee by 1.2. A monthly fee of 1000 gives 1200 here, 12000
    // for the year and 14400 for the year with KDV.
    reviewRow(current, QStringLiteral("T. Aylık Bakım Ücreti (KDV)"), Renewal::reviewFee(m * 1.2));
    current->addDivider();
    reviewRow(current, QStringLiteral("T. Yıllık Bakım Ücreti"), Renewal::reviewFee(m * 12));
    reviewRow(current, QStringLiteral("T. Yıllık Bakım Ücreti (KDV)"), Renewal::reviewFee(m * 12 * 1.2));
    current->addDivider();
    reviewRow(current, QStringLiteral("Asansör Sayısı"), QString::number(c.elevatorIds.size()));
    current->addDivider();
    // An invalid date formats to an empty text, which reviewRow() turns into "-".
    reviewRow(current, QStringLiteral("Sözleşme Başlangıç"), c.contractStartDate.toString(kReviewDate));
    reviewRow(current, QStringLiteral("Sözleşme Bitiş"), c.contractEndDate.toString(kReviewDate));
    m_cards->addWidget(current);

    DetailCard* renewed = reviewCard(QStringLiteral("Yeni Sözleşme"), "newContractCard");
    reviewRow(renewed, QStringLiteral("Başlık"), m_in.newTitle, m_in.newTitle != c.title);
    // The period is badged as new without a comparison, while title, fee and elevator count are
    // badged only when they differ from the current contract.
    reviewRow(renewed, QStringLiteral("Başlangıç"), m_in.newStart.toString(kReviewDate), true);
    reviewRow(renewed, QStringLiteral("Bitiş"), m_in.newEnd.toString(kReviewDate), true);
    reviewRow(renewed, QStringLiteral("Aylık Ücret"), Renewal::feeWithChange(m_in.newMonthlyFee, m),
              m_in.newMonthlyFee != m);
    reviewRow(renewed, QStringLiteral("Asansör Sayısı"), QString::number(m_in.elevators.size()),
              m_in.elevators.size() != c.elevatorIds.size());
    m_cards->addWidget(renewed);

    if (m_in.currentCustomer) {
        const Customer& k = *m_in.currentCustomer;
        DetailCard* customer = reviewCard(QStringLiteral("Güncel Müşteri Bilgileri"), "currentCustomerCard");
        reviewRow(customer, QStringLiteral("Müşteri Tipi"), k.isCompany ? QStringLiteral("Kurumsal") : QStringLiteral("Bireysel"));
        reviewRow(customer, QStringLiteral("Ad Soyad / Unvan"), k.fullName);
        reviewRow(customer, QStringLiteral("TC Kimlik No"), reviewPresent(k.identityNumber));
        reviewRow(customer, QStringLiteral("Telefon"), reviewPresent(k.phone));
        reviewRow(customer, QStringLiteral("E-posta"), reviewPresent(k.email));
        reviewRow(customer, QStringLiteral("SMS Bildirimi"), k.smsNotification ? QStringLiteral("Evet") : QStringLiteral("Hayır"));
        reviewRow(customer, QStringLiteral("E-posta Bildirimi"),
                  k.emailNotification ? QStringLiteral("Evet") : QStringLiteral("Hayır"));
        m_cards->addWidget(customer);
    }

    DetailCard* building = reviewCard(QStringLiteral("Yapı Bilgileri"), "buildingCard");
    if (m_buildingLoading) {
        building->rows()->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Yükleniyor...")));
    } else {
        // Worked out on each redraw from the current contract and whatever building has been
        // loaded, so the rows follow a setInputs() call as well as the end of the fetch.
        const Renewal::BuildingValues b = Renewal::buildingValues(c, m_building);
        reviewRow(building, QStringLiteral("Yapı Adı"), b.name);
        reviewRow(building, QStringLiteral("Yapı Tipi"), b.type);
        reviewRow(building, QStringLiteral("İl"), b.province);
        reviewRow(building, QStringLiteral("İlçe"), b.district);
        reviewRow(building, QStringLiteral("Adres"), b.address);
        // The block names sit inside this test, so names recorded without a positive block count
        // are not shown.
        if (b.numberOfBlocks > 0) {
            reviewRow(building, QStringLiteral("Blok Sayısı"), QString::number(b.numberOfBlocks));
            if (!b.blockNames.isEmpty())
                reviewRow(building, QStringLiteral("Blok İsimleri"), b.blockNames.join(QStringLiteral(", ")));
        }
    }
    m_cards->addWidget(building);

    // the cards of the new contract's review, the VAT flag read the renewal's way
    for (int i = 0; i < m_in.elevators.size(); ++i)
        m_cards->addWidget(
            ContractStepParts::elevatorSpecsCard(i, m_in.elevators[i], ContractStepParts::VatReading::reversed,
                                                 Renewal::reviewFee));

    m_signatureSection->setSignatures(m_in.customerSignature, m_in.technicianSignature);
    // The page's value wins over the local one. If m_approved is true and the inputs say false,
    // for example after the page dropped the approval, the box is cleared here without
    // approvalChanged being sent.
    if (m_approved != m_in.approved) {
        m_approved = m_in.approved;
        m_approval->setChecked(m_approved);
    }
}
