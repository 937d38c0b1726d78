/*
 * Leads a user through renewing a contract in two steps held in one stacked widget: an information
 * step with editable title, dates and elevator fees, then a review step that collects approval and
 * two signatures. Three loads started by the constructor fill the information step and redraw
 * their own sections when they finish. The review step is built anew from the current entries on
 * entering it. Renewing draws a document number, produces the PDF, and then hands its bytes to a
 * service shown through a progress dialog. The dialog's answer decides whether the screen closes
 * or stays on the review step. m_isRenewing blocks closing and a second start for that whole
 * stretch.
 */
#include "screens/contracts/contract_renewal_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/date_picker_dialog.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "components/layout_clearing.h"
#include "components/pull_to_refresh.h"
#include "components/question_dialog.h"
#include "components/signature_pad.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "platform/core/connectivity_platform.h"
#include "screens/contracts/contract_renewal_pdf.h"
#include "screens/contracts/contract_renewal_progress.h"
#include "screens/contracts/contract_renewal_rules.h"
#include "services/contracts/contract_renewal_service.h"
#include "services/building_service.h"
#include "services/connectivity_service.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/cache/data_cache_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/storage_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Renewal = ContractRenewalRules;

namespace {

// The original contract's dates are written with dots, as in 05.03.2030, while the date buttons
// and the warranty row use slashes, as in 05/03/2030.
const QString kRenewalShownDate = QStringLiteral("dd.MM.yyyy");
const QString kRenewalBoxDate = QStringLiteral("dd/MM/yyyy");

// A row of the information step: left out for "Belirtilmemiş" without a
// previous value; a changed value is green and bold, with the previous one below.
void renewalInfoRow(QVBoxLayout* into, const QString& label, const QString& value, bool highlight = false,
                    const QString& previous = {})
{
    if (value == QStringLiteral("Belirtilmemiş") && previous.isEmpty())
        return;
    InfoRow::Options options;
    if (highlight) {
        options.valueColor = AppColors::success;
        options.valueBold = true;
    }
    // An empty value still gets a row, with a dash in place of the text; callers that want no row
    // for an empty value must test for it themselves, as redrawBuilding does.
    auto* row = new InfoRow(QStringLiteral("info"), label, value.isEmpty() ? QStringLiteral("-") : value, options);
    into->addWidget(row);
    if (!previous.isEmpty()) {
        QLabel* before = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("(Önceki: %1)").arg(previous));
        before->setObjectName(QStringLiteral("previousValue"));
        before->setAlignment(Qt::AlignRight);
        before->setStyleSheet(QStringLiteral("QLabel { font-style: italic; }"));
        into->addWidget(before);
    }
}

QLabel* renewalChangeBadge()
{
    QLabel* badge = AppTypography::bodySmall().withColor(AppColors::warning).withWeight(700).label(QStringLiteral("Değişiklik Var"));
    // redrawManager finds old badges by this object name to remove them, so the two strings must
    // stay equal.
    badge->setObjectName(QStringLiteral("changeBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; border-radius: 4px; padding: 2px 8px; }"));
    return badge;
}

QLabel* renewalProgressLine()
{
    QLabel* line = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Yükleniyor..."));
    line->setObjectName(QStringLiteral("loadingLine"));
    return line;
}

QPushButton* renewalBrandButton(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(48);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                         " font-weight: 600; padding: 0 16px; }"
                                         "QPushButton:disabled { background: #BDBDBD; color: #F5F5F5; }")
                              .arg(AppColors::css(AppColors::primary)));
    return button;
}

} // namespace

// The order matters here: the default period is set before the information step is built, because
// its first redraw prints both dates, and the loads start last, because they redraw widgets that
// must already exist and sit under this screen.
ContractRenewalScreen::ContractRenewalScreen(Contract contract, ContractRenewalDeps deps, const ScreenContext& context,
                                             QWidget* parent)
    : Screen(context, parent), m_contract(std::move(contract)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ContractRenewalScreen"));
    // The storage is borrowed, either from the dependencies or from the shared instance. It
    // therefore isn't null when showRenewalDialog dereferences it.
    m_storage = m_deps.storage ? m_deps.storage : &StorageService::instance();
    const Renewal::Period period = Renewal::defaultPeriod(m_contract, FirmTime::now());
    m_startDate = period.start;
    m_endDate = period.end;

    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kapat"));
    close->setObjectName(QStringLiteral("renewalClose"));
    close->setOnPrimary(true);
    connect(close, &IconButton::clicked, this, [this] { askToClose(); });
    auto* bar = new CustomAppBar({.title = QStringLiteral("Sözleşme Yenileme"),
                                  .actions = {close},
                                  .backgroundColor = AppColors::primary});
    // leaving is the close button's question
    if (bar->leading())
        bar->leading()->hide();

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("renewalScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    // the page's grey under the cards only, not behind every label inside them
    holder->setObjectName(QStringLiteral("renewalHolder"));
    holder->setAttribute(Qt::WA_StyledBackground);
    holder->setStyleSheet(QStringLiteral("#renewalHolder { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* centre = Box::row(holder, {0, 0, 0, 0});
    m_steps = new QStackedWidget;
    m_steps->setMaximumWidth(1200);
    centre->addWidget(m_steps);
    // Pages are later selected by number, so the order of adding counts: the information step
    // becomes index 0 and the review page index 1, matching the values of m_currentStep. The
    // review page stays an empty column until showReview fills it.
    m_steps->addWidget(buildInfoStep());
    m_reviewPage = new QWidget;
    m_reviewColumn = Box::column(m_reviewPage, {0, 0, 0, 16});
    m_steps->addWidget(m_reviewPage);
    m_scroll->setWidget(holder);
    setInfoPull(true);

    auto* scaffold = new PageScaffold(bar, m_scroll);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(scaffold);

    // The three loads are started without waiting for one another, so a slow building read doesn't
    // hold back the elevator list. refresh, in contrast, awaits them in turn.
    QCoro::connect(loadActiveElevators(), this, [] {});
    QCoro::connect(loadCurrentBuildingManager(), this, [] {});
    QCoro::connect(loadCurrentBuildingInfo(), this, [] {});
}

ContractRenewalScreen::~ContractRenewalScreen() = default;

// Information step ------------------------------------------------------------

QWidget* ContractRenewalScreen::buildInfoStep()
{
    // Parts that don't depend on a load are built once here. The manager, building and elevator
    // cards get an empty box whose pointer is kept in a member, and the redraw methods clear and
    // refill that box.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("renewalInfoStep"));
    auto* column = Box::column(page, {16, 16, 16, 16}, 16);
    const Contract& c = m_contract;

    auto* original = new DetailCard(QStringLiteral("Orijinal Sözleşme"), QStringLiteral("description"));
    original->setObjectName(QStringLiteral("originalContractCard"));
    renewalInfoRow(original->rows(), QStringLiteral("Başlık"), c.title);
    renewalInfoRow(original->rows(), QStringLiteral("Belge No"), c.documentNumber);
    renewalInfoRow(original->rows(), QStringLiteral("Müşteri"), c.customerName);
    renewalInfoRow(original->rows(), QStringLiteral("Bina"), c.buildingName);
    renewalInfoRow(original->rows(), QStringLiteral("Başlangıç"), c.contractStartDate.toString(kRenewalShownDate));
    renewalInfoRow(original->rows(), QStringLiteral("Bitiş"), c.contractEndDate.toString(kRenewalShownDate));
    renewalInfoRow(original->rows(), QStringLiteral("Aylık Bakım Ücreti"),
                   Renewal::feeText(c.monthlyMaintenanceFee) + QStringLiteral(" TL"));
    column->addWidget(original);

    // Each section's content sits in an inner widget with its own layout, so clearing the box
    // leaves the card and its header standing. The box pointer is written through the last
    // argument before the redraws below use it.
    const auto section = [&](const QString& title, const QString& icon, const char* name, QVBoxLayout** box) {
        auto* card = new DetailCard(title, icon);
        card->setObjectName(QLatin1String(name));
        auto* inner = new QWidget;
        *box = new QVBoxLayout(inner);
        (*box)->setContentsMargins(0, 0, 0, 0);
        card->rows()->addWidget(inner);
        column->addWidget(card);
        return card;
    };
    section(QStringLiteral("Güncel Yönetici Bilgileri"), QStringLiteral("person"), "managerCard", &m_managerBox);
    section(QStringLiteral("Bina Bilgileri"), QStringLiteral("business"), "buildingInfoCard", &m_buildingBox);
    section(QStringLiteral("Asansör Detayları ve Ücretlendirme"), QStringLiteral("elevator"), "elevatorSection",
            &m_elevatorBox);

    auto* renewed = new DetailCard(QStringLiteral("Yeni Sözleşme Bilgileri"), QStringLiteral("edit_calendar"));
    renewed->setObjectName(QStringLiteral("newContractInfoCard"));
    renewed->rows()->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Sözleşme Başlığı")));
    // The suggested title extends the old one: "Bakım" becomes "Bakım (Yenileme)". The field is
    // the sole holder of the new title, and both the review inputs and the renewal read it
    // trimmed.
    m_title = new QLineEdit(c.title + QStringLiteral(" (Yenileme)"));
    TextLimit::apply(m_title, TextLimits::title, QStringLiteral("Sözleşme başlığı"));
    m_title->setObjectName(QStringLiteral("renewalTitle"));
    m_title->setMinimumHeight(40);
    renewed->rows()->addWidget(m_title);
    auto* dates = new QWidget;
    auto* dateRow = Box::row(dates, {0, 0, 0, 0});
    m_startButton = new QPushButton;
    m_startButton->setObjectName(QStringLiteral("renewalStart"));
    m_endButton = new QPushButton;
    m_endButton->setObjectName(QStringLiteral("renewalEnd"));
    for (QPushButton* b : {m_startButton, m_endButton}) {
        b->setMinimumHeight(56);
        b->setProperty("variant", QStringLiteral("field"));
        dateRow->addWidget(b, 1);
    }
    connect(m_startButton, &QPushButton::clicked, this, [this] { pickStart(); });
    connect(m_endButton, &QPushButton::clicked, this, [this] { pickEnd(); });
    renewed->rows()->addWidget(dates);
    column->addWidget(renewed);

    m_error = AppTypography::bodyMedium().withColor(AppColors::white).label(QString());
    m_error->setObjectName(QStringLiteral("renewalError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("QLabel { background: #D32F2F; border-radius: 8px; padding: 12px; }"));
    column->addWidget(m_error);

    QPushButton* next = renewalBrandButton(QStringLiteral("Devam et  →"), "renewalContinue");
    connect(next, &QPushButton::clicked, this, [this] { goToReviewStep(); });
    column->addWidget(next);
    column->addStretch();

    // The redraws come last because they use the boxes, date buttons and error label created above
    // without checking them for null. They give these widgets their first content.
    redrawManager();
    redrawBuilding();
    redrawElevators();
    redrawDates();
    redrawError();
    return page;
}

// Compares the loaded manager with the customer recorded in the contract's details, marking
// differences in the rows and with a badge in the card header. While the load runs, a progress
// line stands in for the rows.
void ContractRenewalScreen::redrawManager()
{
    clearAtOnce(m_managerBox);
    // The card is looked up by name and can be missing: during the first call from buildInfoStep
    // the page has no parent yet, so the search from this screen finds nothing. The null checks on
    // card cover that call.
    auto* card = findChild<DetailCard*>(QStringLiteral("managerCard"));
    // Badges are placed in the card's header, outside the box cleared above. Without this removal,
    // another one would be added with each redraw that finds a changed name.
    for (QLabel* badge : card ? card->findChildren<QLabel*>(QStringLiteral("changeBadge")) : QList<QLabel*>())
        badge->deleteLater();
    if (m_loadingManager) {
        m_managerBox->addWidget(renewalProgressLine());
        return;
    }
    const QJsonObject recorded = Renewal::recordedMap(m_contract.contractDetails, "customerInfo", "customer");
    const QString recordedFull = recorded.value("fullName").toString();
    const QString recordedName = recorded.value("name").toString();
    const std::optional<Customer>& m = m_currentBuildingManager;
    // The name counts as changed when it differs from both recorded forms and at least one form
    // was recorded. With just name recorded as "A", a loaded "A" is unchanged and a loaded "B" is
    // changed with "A" as the previous value. With neither key recorded there is nothing to
    // compare, so no change is shown.
    const bool nameChanged = m && m->fullName != recordedFull && m->fullName != recordedName &&
                             (recorded.contains("fullName") || recorded.contains("name"));
    if (nameChanged && card)
        card->addHeaderWidget(renewalChangeBadge());
    // Without a loaded manager this row shows a dash and the method stops after it. For a changed
    // name, the previous value prefers the recorded full name over the short form.
    renewalInfoRow(m_managerBox, QStringLiteral("Ad Soyad"), m ? m->fullName : QString(), nameChanged,
                   nameChanged ? (!recordedFull.isEmpty() ? recordedFull : recordedName) : QString());
    if (!m)
        return;
    // Unlike the name, these fields treat a missing record as an empty string. A phone number that
    // was never recorded is highlighted but gets no previous line, while a recorded number that is
    // now empty shows a dash with the old number below it.
    const auto compared = [&](const QString& label, const QString& now, const char* key) {
        const QString before = recorded.value(QLatin1String(key)).toString();
        const bool changed = now != before;
        renewalInfoRow(m_managerBox, label, now, changed, changed ? before : QString());
    };
    compared(QStringLiteral("E-posta"), m->email, "email");
    compared(QStringLiteral("Telefon"), m->phone, "phone");
    compared(QStringLiteral("TC Kimlik"), m->identityNumber, "identityNumber");
}

void ContractRenewalScreen::redrawBuilding()
{
    clearAtOnce(m_buildingBox);
    if (m_loadingBuilding) {
        m_buildingBox->addWidget(renewalProgressLine());
        return;
    }
    const QJsonObject recorded = Renewal::recordedMap(m_contract.contractDetails, "buildingInfo", "building");
    // Chooses field by field: a loaded value wins when it isn't empty, otherwise the value
    // recorded in the contract is used. A failed first load therefore still shows the recorded
    // address, and a building without a district can mix both sources.
    const auto value = [&](const QString& loaded, const char* key) {
        return !loaded.isEmpty() ? loaded : recorded.value(QLatin1String(key)).toString();
    };
    const std::optional<Building>& b = m_currentBuildingInfo;
    QString name = value(b ? b->name : QString(), "name");
    // The building name has a third source, the contract's own buildingName, used when neither the
    // loaded nor the recorded name holds text.
    renewalInfoRow(m_buildingBox, QStringLiteral("Bina Adı"), name.isEmpty() ? m_contract.buildingName : name);
    // These three have no further source, so an empty one loses its row instead of showing a dash.
    for (const auto& [label, loaded, key] : {std::tuple{QStringLiteral("Adres"), b ? b->address : QString(), "address"},
                                             std::tuple{QStringLiteral("İlçe"), b ? b->district : QString(), "district"},
                                             std::tuple{QStringLiteral("İl"), b ? b->province : QString(), "province"}}) {
        const QString v = value(loaded, key);
        if (!v.isEmpty())
            renewalInfoRow(m_buildingBox, label, v);
    }
}

// Rebuilds the elevator cards around fee fields that are kept from one redraw to the next, so
// typed text isn't lost. A widget destroys its children with itself, so a field left inside a
// cleared card would be destroyed while m_feeFields still pointed at it. Moving the fields to the
// screen has to come before the clearing.
void ContractRenewalScreen::redrawElevators()
{
    // the fee fields outlive their cards
    for (QLineEdit* field : std::as_const(m_feeFields)) {
        field->hide();
        field->setParent(this);
    }
    clearAtOnce(m_elevatorBox);
    // The old totals card was in the cleared box. Resetting the pointer before the two early
    // returns makes redrawTotals do nothing until a new card is there.
    m_totals = nullptr;
    if (m_loadingElevators) {
        m_elevatorBox->addWidget(renewalProgressLine());
        return;
    }
    if (m_activeElevatorSpecs.isEmpty()) {
        QLabel* none = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Bu binada aktif asansör bulunamadı"));
        none->setObjectName(QStringLiteral("noActiveElevators"));
        none->setStyleSheet(QStringLiteral("QLabel { font-style: italic; }"));
        m_elevatorBox->addWidget(none);
        return;
    }
    // Cards are numbered from 1 in list order. goToReviewStep uses the same numbering in its error
    // text, so "Asansör 2" there means the second card here.
    for (int i = 0; i < m_activeElevatorSpecs.size(); ++i) {
        const ElevatorTechnicalSpecs& e = m_activeElevatorSpecs[i];
        auto* card = new DetailCard(QStringLiteral("Asansör %1 Bilgileri - %2").arg(i + 1).arg(e.blockName),
                                    QStringLiteral("elevator"));
        card->setObjectName(QStringLiteral("renewalElevatorCard"));
        QVBoxLayout* rows = card->rows();
        renewalInfoRow(rows, QStringLiteral("Seri Numarası"), e.serialNumber);
        renewalInfoRow(rows, QStringLiteral("Asansör Tipi"), displayName(e.type));
        renewalInfoRow(rows, QStringLiteral("Marka"), e.brand);
        renewalInfoRow(rows, QStringLiteral("Model"), e.model);
        // The unknownValue marker must not reach the text as a number: capacity and stops show
        // "Bilinmiyor" instead, and an unknown speed drops its row further down.
        renewalInfoRow(rows, QStringLiteral("Kapasite"), e.capacity == DisplayUtils::unknownValue
                                                             ? QStringLiteral("Bilinmiyor")
                                                             : QStringLiteral("%1 kg").arg(e.capacity));
        renewalInfoRow(rows, QStringLiteral("Durak Sayısı"), e.numberOfStops == DisplayUtils::unknownValue
                                                                 ? QStringLiteral("Bilinmiyor")
                                                                 : QStringLiteral("%1 kat").arg(e.numberOfStops));
        if (e.speed > 0 && e.speed != DisplayUtils::unknownValue)
            renewalInfoRow(rows, QStringLiteral("Hız"), QString::number(e.speed) + QStringLiteral(" m/s"));
        if (!e.ropeSize.isEmpty())
            renewalInfoRow(rows, QStringLiteral("Halat Ölçüsü"), e.ropeSize);
        renewalInfoRow(rows, QStringLiteral("Dişli"), e.hasGear ? QStringLiteral("Var") : QStringLiteral("Yok"));
        renewalInfoRow(rows, QStringLiteral("Mot"), e.hasMotor ? QStringLiteral("Var") : QStringLiteral("Yok"));
        auto* feeRow = new QWidget;
        auto* feeLine = Box::row(feeRow, {0, 8, 0, 8});
        // the caption wraps on a phone; the field keeps room for a fee
        QLabel* feeCaption = AppTypography::bodyMedium().withWeight(600).label(QStringLiteral("Yeni Aylık Bakım Ücreti:"));
        feeCaption->setWordWrap(true);
        feeLine->addWidget(feeCaption, 1);
        // Each listed elevator must have a field under its id, because the result is used without
        // a null check here and in goToReviewStep. loadActiveElevators keeps this true by
        // replacing the list and the fields together.
        QLineEdit* field = m_feeFields.value(e.id);
        feeLine->addWidget(field);
        // Needed after a rebuild: the field was hidden explicitly and Qt also hides a widget that
        // changes parent, so it would not reappear along with its new card.
        field->show();
        feeLine->addWidget(AppTypography::bodyMedium().label(QStringLiteral("TL")));
        rows->addWidget(feeRow);
        // Both the warranty flag and a date are required; the test also guards the dereference of
        // the optional date.
        if (e.hasWarranty && e.warrantyEndDate)
            renewalInfoRow(rows, QStringLiteral("Garanti Bitiş Tarihi"), e.warrantyEndDate->toString(kRenewalBoxDate));
        renewalInfoRow(rows, QStringLiteral("Bakım Dahil"), e.includeInMaintenance ? QStringLiteral("Evet") : QStringLiteral("Hayır"));
        renewalInfoRow(rows, QStringLiteral("KDV Dahil"), e.includeVat ? QStringLiteral("Evet") : QStringLiteral("Hayır"));
        m_elevatorBox->addWidget(card);
    }
    auto* totals = new DetailCard(QStringLiteral("Yeni Toplam Aylık Ücret"), QStringLiteral("payments"));
    totals->setObjectName(QStringLiteral("renewalTotalsCard"));
    // Stored before redrawTotals runs, since that method reaches the card through this member.
    m_totals = totals;
    m_elevatorBox->addWidget(totals);
    redrawTotals();
}

// Called for each change of text in a fee field. It rebuilds the rows of the totals card alone, so
// the field being edited isn't moved and keeps its focus.
void ContractRenewalScreen::redrawTotals()
{
    auto* card = qobject_cast<DetailCard*>(m_totals);
    if (!card)
        return;
    clearAtOnce(card->rows());
    const std::optional<double> total = totalMonthlyFee();
    // Turns the monthly total into one row's amount, or into "Geçersiz ücret" in all four rows
    // when there is no total. A total of 1000 gives 1000 per month, 1200 with the 20 percent KDV,
    // 12000 per year and 14400 per year with KDV.
    const auto shown = [&](double factor) {
        return total ? DisplayUtils::formatMonthlyFee(*total * factor) : QStringLiteral("Geçersiz ücret");
    };
    renewalInfoRow(card->rows(), QStringLiteral("Yeni Toplam Aylık Bakım Ücreti"), shown(1));
    renewalInfoRow(card->rows(), QStringLiteral("Yeni Toplam Aylık Bakım Ücreti (KDV)"), shown(1.2));
    renewalInfoRow(card->rows(), QStringLiteral("Yeni Toplam Yıllık Bakım Ücreti"), shown(12));
    renewalInfoRow(card->rows(), QStringLiteral("Yeni Toplam Yıllık Bakım Ücreti (KDV)"), shown(12 * 1.2));
}

void ContractRenewalScreen::redrawDates()
{
    m_startButton->setText(QStringLiteral("Başlangıç Tarihi\n") + m_startDate.toString(kRenewalBoxDate));
    m_endButton->setText(QStringLiteral("Bitiş Tarihi\n") + m_endDate.toString(kRenewalBoxDate));
}

void ContractRenewalScreen::redrawError()
{
    // The optional message alone decides whether the red box is visible, so callers set or reset
    // m_errorMessage first and then call this method.
    m_error->setText(m_errorMessage.value_or(QString()));
    m_error->setVisible(m_errorMessage.has_value());
}

// Takes the raw text of the fields, keyed by elevator id and not yet parsed. A reload uses it to
// carry typed text over, and the total and the renewal details are worked out from the same map.
QHash<QString, QString> ContractRenewalScreen::typedFees() const
{
    QHash<QString, QString> typed;
    for (auto it = m_feeFields.constBegin(); it != m_feeFields.constEnd(); ++it)
        typed.insert(it.key(), it.value()->text());
    return typed;
}

std::optional<double> ContractRenewalScreen::totalMonthlyFee() const
{
    return Renewal::totalFee(m_activeElevatorSpecs, typedFees());
}

// Both dates are taken from the period that withStart returns, so a new start can also move the
// end. setEndDate, by contrast, leaves the start alone.
void ContractRenewalScreen::setStartDate(const QDateTime& start)
{
    const Renewal::Period p = Renewal::withStart({m_startDate, m_endDate}, start);
    m_startDate = p.start;
    m_endDate = p.end;
    redrawDates();
}

void ContractRenewalScreen::setEndDate(const QDateTime& end)
{
    m_endDate = end;
    redrawDates();
}

// Offers starts from 30 days before today to 730 days after it. A current start beyond that range
// opens the picker on its last day, so one 800 days ahead opens on day 730.
void ContractRenewalScreen::pickStart()
{
    const QDate today = FirmTime::today();
    const QDate last = today.addDays(730);
    const QDate initial = std::min(m_startDate.date(), last);
    // The picker can be answered after this screen is gone, so the callback holds a guarded
    // pointer and checks it.
    DatePickerDialog::open(this, initial, today.addDays(-30), last, [self = QPointer(this)](const QDate& day) {
        // The picker yields just a day. The time of day of the old start is put back on it, so a
        // start at 09:00 stays at 09:00 on the new day.
        if (self)
            self->setStartDate(FirmTime::wallTime(day, self->m_startDate.time()));
    });
}

void ContractRenewalScreen::pickEnd()
{
    // The end may be as early as the day of the start and as late as 1825 days after it, five
    // years of 365 days. The range follows the current start, not today.
    const QDate first = m_startDate.date();
    const QDate last = first.addDays(1825);
    const QDate initial = std::min(m_endDate.date(), last);
    DatePickerDialog::open(this, initial, first, last, [self = QPointer(this)](const QDate& day) {
        if (self)
            self->setEndDate(FirmTime::wallTime(day, self->m_endDate.time()));
    });
}

// Loads -----------------------------------------------------------------------

OwnedTask<void> ContractRenewalScreen::loadActiveElevators()
{
    // The old list and its fields stay in place during the read and are replaced after it
    // succeeds. If the read throws, the error is logged and the final redraw shows the former
    // elevators again.
    m_loadingElevators = true;
    redrawElevators();
    try {
        // the elevator facade over the shared cache and the registered backend service
        ElevatorService facade(context().service<DataCacheService>(), context().service<IElevatorService>());
        // The facade is a local of the coroutine, so it stays alive in the coroutine's frame while
        // this read is suspended.
        const QList<Elevator> elevators = co_await facade.getBuildingElevators(m_contract.buildingId);
        const QList<ElevatorTechnicalSpecs> carried =
            Renewal::carriedElevators(elevators, m_contract, FirmTime::now());
        // typed fees of elevators still carried stay
        const QHash<QString, QString> typed = typedFees();
        QHash<QString, QLineEdit*> fields;
        for (const ElevatorTechnicalSpecs& s : carried) {
            // The suggested fee is used just for ids without an entry in the map. A field the user
            // emptied has an entry with empty text and stays empty, while a newly carried elevator
            // starts with its own monthlyFee.
            auto* field = new QLineEdit(typed.value(s.id, Renewal::feeText(s.monthlyFee)));
            field->setObjectName(QStringLiteral("fee_") + s.id);
            field->setFixedWidth(120);
            field->setAlignment(Qt::AlignRight);
            field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // Connected after the constructor has set the text, so filling in the initial fee
            // doesn't trigger a redraw of the totals.
            connect(field, &QLineEdit::textChanged, this, [this] { redrawTotals(); });
            fields.insert(s.id, field);
        }
        // The old fields can be deleted directly, because the redraw at the start of the load took
        // them out of the cards. Deleting them and swapping in the new map and list happens
        // without a wait in between, so no other code sees the three out of step.
        qDeleteAll(m_feeFields);
        m_feeFields = fields;
        m_activeElevatorSpecs = carried;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ContractRenewalScreen - Error loading active elevators"), e);
    }
    m_loadingElevators = false;
    redrawElevators();
}

OwnedTask<void> ContractRenewalScreen::loadCurrentBuildingManager()
{
    co_await loadShown(context().service<BuildingService>().getBuildingManager(m_contract.buildingId),
                       &m_currentBuildingManager, &m_loadingManager, &ContractRenewalScreen::redrawManager,
                       QStringLiteral("ContractRenewalScreen - Error loading current building manager"));
}

OwnedTask<void> ContractRenewalScreen::loadCurrentBuildingInfo()
{
    co_await loadShown(context().service<BuildingService>().getBuilding(m_contract.buildingId), &m_currentBuildingInfo,
                       &m_loadingBuilding, &ContractRenewalScreen::redrawBuilding,
                       QStringLiteral("ContractRenewalScreen - Error loading current building info"));
}

// Shared course of the manager and building loads: raise the flag, redraw to show the progress
// line, await the read, lower the flag and redraw. The target is assigned on success alone, so a
// failed read keeps the former record. The read and the log text are taken by value because a
// coroutine keeps such parameters in its frame across the wait. Read and Record are separate
// types, as the result need only be assignable to the target.
template <typename Read, typename Record>
OwnedTask<void> ContractRenewalScreen::loadShown(QCoro::Task<Read> read, Record* into, bool* loading,
                                                 void (ContractRenewalScreen::*redraw)(), QString failureLog)
{
    *loading = true;
    (this->*redraw)();
    try {
        *into = co_await std::move(read);
    } catch (const std::exception& e) {
        Logger::error(failureLog, e);
    }
    *loading = false;
    (this->*redraw)();
}

// Awaits the loads one after another and ends with the last. A read that fails with a standard
// exception is logged inside its own load, so the following ones still run.
OwnedTask<void> ContractRenewalScreen::refresh()
{
    co_await loadActiveElevators();
    co_await loadCurrentBuildingManager();
    co_await loadCurrentBuildingInfo();
}

// Steps -----------------------------------------------------------------------

void ContractRenewalScreen::goToReviewStep()
{
    // Ignores a click on the continue button once the review step has been entered; goBack sets
    // the step to 0 again.
    if (m_currentStep != 0)
        return;
    // a fee that reads as no amount would make the total and the elevators disagree
    for (int i = 0; i < m_activeElevatorSpecs.size(); ++i) {
        const QString text = m_feeFields.value(m_activeElevatorSpecs[i].id)->text();
        // A blank field passes, but other text must be readable by parseFee. The first field that
        // fails stops the move: if it is in the second card, the message names "Asansör 2" and the
        // information step stays open.
        if (!text.trimmed().isEmpty() && !Renewal::parseFee(text)) {
            m_errorMessage = QStringLiteral("Asansör %1 için geçerli bir aylık ücret girin (örnek: 1.250,50)").arg(i + 1);
            redrawError();
            return;
        }
    }
    // Also removes a message left by an earlier failed renewal, since both kinds of error share
    // this label.
    m_errorMessage.reset();
    redrawError();
    m_currentStep = 1;
    setInfoPull(false);
    showReview();
    // Both steps share one scroll area, so the position reached at the bottom of the information
    // step has to be reset for the review to open at its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

ContractRenewalReviewStep::Inputs ContractRenewalScreen::reviewInputs() const
{
    // A fresh snapshot of the entries, taken when the review opens and again after each signature.
    // A missing total becomes 0 here, although goToReviewStep has already turned back text that
    // parseFee can't read.
    return {.contract = m_contract,
            .newStart = m_startDate,
            .newEnd = m_endDate,
            .newMonthlyFee = totalMonthlyFee().value_or(0),
            .newTitle = m_title->text().trimmed(),
            .elevators = m_activeElevatorSpecs,
            .currentCustomer = m_currentBuildingManager,
            .customerSignature = m_customerSignature,
            .technicianSignature = m_technicianSignature,
            .approved = m_isApproved};
}

// Builds the review step and its button bar from scratch on each entry, so changes made on the
// information step are picked up. A signature source from the dependencies takes precedence over
// captureSignature.
void ContractRenewalScreen::showReview()
{
    clearAtOnce(m_reviewColumn);
    ContractRenewalReviewStep::SignatureSource source = m_deps.signatures ? m_deps.signatures : &captureSignature;
    // Asking the context for a service needs a service registry, so without one the review step
    // receives a null pointer.
    BuildingService* buildings = context().services ? &context().service<BuildingService>() : nullptr;
    m_review = new ContractRenewalReviewStep(reviewInputs(), buildings, source);
    connect(m_review, &ContractRenewalReviewStep::approvalChanged, this, [this](bool on) {
        m_isApproved = on;
        redrawRenewButton();
    });
    connect(m_review, &ContractRenewalReviewStep::customerSignatureTaken, this, [this](const QString& s) {
        // The member has to be set before reviewInputs is called, because the snapshot sent back
        // to the review step is read from it.
        m_customerSignature = s;
        m_review->setInputs(reviewInputs());
        redrawRenewButton();
    });
    connect(m_review, &ContractRenewalReviewStep::technicianSignatureTaken, this, [this](const QString& s) {
        m_technicianSignature = s;
        m_review->setInputs(reviewInputs());
        redrawRenewButton();
    });
    connect(m_review, &ContractRenewalReviewStep::specialTermsChanged, this,
            [this](const QStringList& terms) { m_specialTerms = terms; });
    // The signal reports later changes, and nothing emitted while the step was being constructed
    // could have been caught. Reading the list once here gives the renewal the starting terms even
    // if the user edits none.
    m_specialTerms = m_review->specialTerms();
    m_reviewColumn->addWidget(m_review);

    auto* bar = new QWidget;
    auto* row = Box::row(bar, {16, 0, 16, 0});
    auto* back = new QPushButton(QStringLiteral("←  Geri"));
    back->setObjectName(QStringLiteral("renewalBack"));
    back->setMinimumHeight(48);
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    m_renew = new BusyButton(QStringLiteral("✓  Sözleşmeyi Yenile"));
    m_renew->setObjectName(QStringLiteral("renewalRenew"));
    m_renew->setMinimumHeight(48);
    m_renew->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                          " font-weight: 600; } QPushButton:disabled { background: #BDBDBD; }")
                               .arg(AppColors::css(AppColors::primary)));
    connect(m_renew, &QPushButton::clicked, this, [this] { startRenewal(); });
    row->addWidget(back, 3);
    row->addWidget(m_renew, 7);
    m_reviewColumn->addWidget(bar);
    redrawRenewButton();
    m_steps->setCurrentIndex(1);
}

void ContractRenewalScreen::goBack()
{
    m_currentStep = 0;
    // Approval covers what was shown, so it must be given again after the entries may have
    // changed. The signatures are kept: coming back to the review with both present, just the
    // approval is needed to enable the button.
    m_isApproved = false;
    clearAtOnce(m_reviewColumn);
    // Both widgets belonged to the cleared column. redrawRenewButton tests m_renew for null, so it
    // can still be called while the information step is showing.
    m_review = nullptr;
    m_renew = nullptr;
    m_steps->setCurrentIndex(0);
    m_scroll->verticalScrollBar()->setValue(0);
    setInfoPull(true);
}

// Both steps scroll in one area, but only the information step is pulled.
void ContractRenewalScreen::setInfoPull(bool on)
{
    // The existing handler is looked up on the scroll area, so switching on twice doesn't add a
    // second one. Switching off without one deletes a null pointer, which has no effect.
    PullToRefresh* pull = PullToRefresh::of(m_scroll);
    if (on && !pull) {
        PullToRefresh::Options o;
        o.start = [this] { QCoro::connect(refresh(), this, [] {}); };
        o.busy = [this] { return isLoading(); };
        new PullToRefresh(m_scroll, o);
    } else if (!on) {
        delete pull;
    }
}

ContractRenewalProgressWidget* ContractRenewalScreen::progressDialog() const
{
    return m_progress;
}

void ContractRenewalScreen::redrawRenewButton()
{
    if (!m_renew)
        return;
    // startRenewal tests the same four conditions again before acting, so a condition added to one
    // belongs in the other too.
    m_renew->setEnabled(m_isApproved && m_customerSignature && m_technicianSignature && !m_isRenewing);
    m_renew->setBusy(m_isRenewing);
}

void ContractRenewalScreen::askToClose()
{
    if (m_isRenewing)
        return;
    // The question is answered later, by which time the screen may be gone or no longer on a
    // navigator; both are checked. This pop passes no result, whereas a finished renewal passes
    // true or false.
    QPointer<ContractRenewalScreen> self(this);
    const Question q{.title = QStringLiteral("Çıkış"),
                     .text = QStringLiteral("Sözleşme yenileme işlemini iptal etmek istiyor musunuz?"),
                     .yes = QStringLiteral("Evet"),
                     .no = QStringLiteral("Hayır")};
    QCoro::connect(askQuestion(this, q), this, [self](bool yes) {
        if (yes && self && self->pages())
            self->pages()->pop();
    });
}

bool ContractRenewalScreen::onBackRequested()
{
    // a running attempt ends in its dialog
    return m_isRenewing;
}

// Renewal ---------------------------------------------------------------------

QJsonObject ContractRenewalScreen::renewalDetails() const
{
    // Built from the entries as they stand at the time of the call. showRenewalDialog calls it
    // once for the PDF and once more for the service, so both describe the same contract as long
    // as the entries don't change between the two calls.
    Renewal::Entries entries{.start = m_startDate,
                             .end = m_endDate,
                             .elevators = m_activeElevatorSpecs,
                             .typedFees = typedFees(),
                             .customerSignature = m_customerSignature,
                             .technicianSignature = m_technicianSignature,
                             .specialTerms = m_specialTerms};
    return Renewal::renewalDetails(m_contract, entries);
}

void ContractRenewalScreen::startRenewal()
{
    // Repeats the button's conditions and also refuses to start while the screen isn't visible.
    if (m_isRenewing || !m_isApproved || !m_customerSignature || !m_technicianSignature || !isVisible())
        return;
    QCoro::connect(showRenewalDialog(), this, [] {});
}

// Runs one attempt in a fixed order: document number, PDF, then the service with its progress
// dialog. The number comes first because the PDF is generated with it, and the service gets that
// same number with the file's bytes. A failure in the first two stages ends the attempt before a
// dialog is opened.
OwnedTask<void> ContractRenewalScreen::showRenewalDialog()
{
    // The screen can be destroyed during a wait, so this pointer is checked after each co_await in
    // this method before members are used again.
    QPointer<ContractRenewalScreen> self(this);
    // Raised before the first wait, so a second click or a close request is turned away while the
    // number is still being drawn.
    m_isRenewing = true;
    redrawRenewButton();
    EdgeFunctionService& functions = context().service<EdgeFunctionService>();

    // the number the new contract will carry, drawn before the PDF is drawn up
    QJsonObject draw;
    draw.insert(QStringLiteral("action"), QStringLiteral("generateDocumentNumber"));
    draw.insert(QStringLiteral("data"), QJsonObject());
    QMap<QString, QString> hint;
    hint.insert(QStringLiteral("X-User-Role"), QStringLiteral("technician"));
    const QJsonObject drawn = co_await functions.callFunction(QStringLiteral("contract-operations"), draw, hint);
    if (!self)
        co_return;
    const QString number = drawn.value("documentNumber").toString();
    QByteArray bytes;
    QString failure;
    // A reply without a success field reads as false, and a successful reply with an empty number
    // is refused as well. The message ends with the reply's error text, or with "Bilinmeyen hata"
    // when that isn't a string.
    if (drawn.value("success").toBool() != true || number.isEmpty()) {
        Logger::error(QStringLiteral("ContractRenewalScreen - Document number not drawn"), drawn.value("error").toString());
        failure = QStringLiteral("Belge numarası alınamadı: ") + drawn.value("error").toString(QStringLiteral("Bilinmeyen hata"));
    } else {
        const QJsonObject details = renewalDetails();
        QString path;
        try {
            ContractRenewalPdf::Services services{&functions, m_storage,
                                                  context().services ? &context().service<BackendClient>() : nullptr};
            path = co_await ContractRenewalPdf::generateRenewedContractPdf(services, m_contract, details, number);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("ContractRenewalScreen - PDF not produced"), e);
        }
        // Placed after the catch so that it covers both ways out of the wait, a finished PDF and
        // an exception. The catch block itself uses no members.
        if (!self)
            co_return;
        QFile file(path);
        // An exception, an empty path, a file that can't be opened and an empty file all leave
        // bytes empty, so the single test below covers the four cases.
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (bytes.isEmpty())
            failure = QStringLiteral("PDF oluşturulamadı");
    }
    // Common exit for both early failures. The flag is lowered so the button works again, and a
    // new attempt draws a new number. The error label sits on the information step, so showError
    // presents the message while the review is on view and the label holds it for when the user
    // goes back.
    if (!failure.isEmpty()) {
        m_isRenewing = false;
        m_errorMessage = failure;
        redrawError();
        redrawRenewButton();
        showError(failure);
        co_return;
    }

    ConnectivityPlatform& platform = m_deps.connectivity ? *m_deps.connectivity : ConnectivityPlatform::shared();
    auto* connectivity =
        new ConnectivityService(platform, m_deps.lookupHost.value_or(ConnectivityService::configuredLookupHost()));
    // Created without a parent: it is deleted by the completion handler below, and the
    // connectivity object goes with it as its child.
    auto* service = new ContractRenewalServiceV2(*connectivity, functions, *m_storage);
    // the connection checks belong to the attempt
    connectivity->setParent(service);
    service->setPreparePause(m_deps.preparePause);
    // The two callbacks send different answers: an empty QVariant to try again, and false to give
    // up. They look up m_progress when they run because the dialog doesn't exist yet while they
    // are being created.
    auto* progress = new ContractRenewalProgressWidget(
        service, [self] { if (self && self->m_progress) self->m_progress->answer(QVariant()); },
        [self] { if (self && self->m_progress) self->m_progress->answer(false); }, this);
    m_progress = progress;
    // Connected before the dialog opens, so an early answer isn't missed.
    connect(progress, &ContractRenewalProgressWidget::answered, this, [this](const QVariant& a) { onDialogAnswered(a); });
    progress->openAndForget();

    const QDateTime start = m_startDate;
    const QDateTime end = m_endDate;
    const QString title = m_title->text().trimmed();
    const QJsonObject details = renewalDetails();
    const double total = totalMonthlyFee().value_or(0);
    // The service is the context object and the handler captures nothing of the screen, so logging
    // and cleanup don't depend on the screen still being there. The result is just logged here;
    // the screen reacts to the dialog's answer instead.
    QCoro::connect(service->renewContract(m_contract, start, end, title, total, details, bytes, number), service,
                   [service](const ContractRenewalResult& result) {
                       if (result.success)
                           Logger::info(QStringLiteral("Renewal successful: ") + result.contractId.value_or(QString()));
                       else
                           Logger::error(QStringLiteral("Renewal failed"), result.error);
                       // Deferred because this handler runs on completion of the service's own
                       // task; the object goes once control is back in the event loop.
                       service->deleteLater();
                   });
}

// Handles three answers: an invalid value returns to the review step, true closes the screen with
// a success message, and false closes it without one. The flag is lowered first in each case.
void ContractRenewalScreen::onDialogAnswered(const QVariant& answer)
{
    m_isRenewing = false;
    redrawRenewButton();
    // Must come before toBool, which also gives false for an invalid QVariant and would close the
    // screen on a retry. Approval, signatures and terms are untouched, so the button is enabled
    // again at once.
    if (!answer.isValid()) {
        // try again: the review step keeps every entry
        m_currentStep = 1;
        return;
    }
    if (answer.toBool()) {
        // Shown on the window rather than on this screen, which is popped right afterwards while
        // the message is meant to stay for four seconds.
        SnackBar::success(window(), QStringLiteral("Sözleşme başarıyla yenilendi!"), 4000);
        if (pages())
            pages()->pop(true);
        return;
    }
    if (pages())
        pages()->pop(false);
}
