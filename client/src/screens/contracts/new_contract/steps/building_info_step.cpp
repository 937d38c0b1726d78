/*
 * Builds the wizard page for a building and its blocks and keeps it in step with the contract form
 * in both directions. loadFromProvider copies the form into the fields with
 * m_isLoadingFromProvider raised, and saveToProvider returns early while that flag is up, so a
 * load does not write itself back. A user's edit runs the other way: validate if visible, write
 * building and tax data, then serial numbers, then refresh the banner. The form's changed signal
 * leads only to refreshTaxField. City data and the tax number check arrive asynchronously and
 * touch the step only while it still exists.
 */
#include "screens/contracts/new_contract/steps/building_info_step.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "components/filter_widgets.h"
#include "components/form_field.h"
#include "components/form_fields.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/steps/contract_step_parts.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "models/city_data_helper.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "utils/validators.h"
#include "utils/text_limits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both texts are plain char literals, so refreshTaxField converts them with fromUtf8; a Latin-1
// conversion would garble the Turkish letters in the help text.
const char* const kBuildingImportHint = "Import: 9123 = Bilinmiyor";
const char* const kBuildingImportHelp = "Import modunda 9123 yazarak bilinmiyor olarak işaretleyebilirsiniz";

// The choice values are the enum's integers, not the enum itself. setValue(int(m_buildingType))
// and the static_cast in the edited handler rely on that, so a new building type needs an entry
// here in the same form.
QList<FilterChoice> buildingStepTypeChoices()
{
    return {{QVariant::fromValue(int(BuildingType::apartment)), QStringLiteral("Apartman")},
            {QVariant::fromValue(int(BuildingType::office)), QStringLiteral("İş Merkezi")},
            {QVariant::fromValue(int(BuildingType::mall)), QStringLiteral("AVM")},
            {QVariant::fromValue(int(BuildingType::hospital)), QStringLiteral("Hastane")},
            {QVariant::fromValue(int(BuildingType::hotel)), QStringLiteral("Otel")},
            {QVariant::fromValue(int(BuildingType::other)), QStringLiteral("Diğer")}};
}

// Value and label are the same string, so value().toString() of the province or district dropdown
// is the name itself. That name goes unchanged into the form and into getDistrictsByCity.
QList<FilterChoice> buildingStepTextChoices(const QStringList& texts)
{
    QList<FilterChoice> choices;
    for (const QString& t : texts)
        choices.append({t, t});
    return choices;
}

// One entry is taken as 30 pixels high, so 300 / 30 lets ten entries show before the list scrolls.
// The six building types therefore fit whole, while longer province and district lists scroll.
void buildingStepLimitList(EnumDropdown* dropdown)
{
    // the open list is at most 300 logical pixels high
    dropdown->comboBox()->setMaxVisibleItems(300 / 30);
}

// Used for the log lines of loadFromProvider, where the quotes make an empty value visible as ""
// instead of a blank line end.
QString buildingStepQuoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

// The order of the last part matters: all fields exist before signals are connected, signals are
// connected before the form is loaded, and the city data is requested last because its arrival
// refills lists that already carry a chosen province. form may be null; the step then shows its
// defaults and saves nothing.
BuildingInfoStep::BuildingInfoStep(ContractFormProvider* form, BackendClient* client, QWidget* parent)
    : ContractWizardStep(parent), m_form(form), m_client(client)
{
    setObjectName(QStringLiteral("BuildingInfoStep"));
    auto* column = Box::column(this, {0, 0, 0, 0}, 16);

    // 1. the elevator total banner
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("elevatorTotalBanner"));
    banner->setStyleSheet(QStringLiteral("#elevatorTotalBanner { background: %1; border-radius: 12px; }")
                              .arg(AppColors::withOpacity(ContractStepParts::brandColor(), 8).name(QColor::HexArgb)));
    auto* bannerRow = Box::row(banner, {16, 12, 16, 12});
    auto* bannerIcon = new QLabel;
    bannerIcon->setPixmap(AppIcons::pixmap(QStringLiteral("elevator"), ContractStepParts::brandColor(), 28));
    bannerRow->addWidget(bannerIcon);
    auto* bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(2);
    m_bannerTotal = AppTypography::titleSmall().withWeight(700).withColor(ContractStepParts::brandColor()).label(QString());
    m_bannerTotal->setObjectName(QStringLiteral("bannerTotal"));
    m_bannerSlots = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_bannerSlots->setObjectName(QStringLiteral("bannerSlots"));
    m_bannerMaximum = AppTypography::bodySmall().withWeight(600).withColor(ContractStepParts::brandColor())
                          .label(QStringLiteral("Maksimum asansör sayısına ulaşıldı"));
    m_bannerMaximum->setObjectName(QStringLiteral("bannerMaximum"));
    for (QLabel* l : {m_bannerTotal, m_bannerSlots, m_bannerMaximum})
        bannerTexts->addWidget(l);
    bannerRow->addLayout(bannerTexts, 1);
    column->addWidget(banner);

    // 2. building
    DetailCard* buildingCard = ContractStepParts::sectionCard(QStringLiteral("Yapı Bilgileri"), QStringLiteral("business"),
                                                             QStringLiteral("buildingCard"));
    m_type = new EnumDropdown(QStringLiteral("buildingType"), QStringLiteral("Yapı Tipi *"), buildingStepTypeChoices());
    // m_buildingType starts as apartment, so the list opens on "Apartman" and a user who never
    // touches it still saves a definite type.
    m_type->setValue(int(m_buildingType));
    buildingStepLimitList(m_type);
    buildingCard->rows()->addWidget(m_type);
    m_name = new FormTextField({.label = QStringLiteral("Yapı Adı *"), .maxLength = TextLimits::buildingName});
    m_name->setObjectName(QStringLiteral("buildingName"));
    buildingCard->rows()->addWidget(m_name);
    column->addWidget(buildingCard);

    // 3. location and tax
    DetailCard* location = ContractStepParts::sectionCard(QStringLiteral("Konum Bilgileri"), QStringLiteral("location_on"),
                                                         QStringLiteral("locationCard"));
    auto* places = new QHBoxLayout;
    places->setSpacing(12);
    m_province = new EnumDropdown(QStringLiteral("province"), QStringLiteral("İl *"), {}, QStringLiteral("İl seçiniz"));
    m_district = new EnumDropdown(QStringLiteral("district"), QStringLiteral("İlçe *"), {}, QStringLiteral("İlçe seçiniz"));
    buildingStepLimitList(m_province);
    buildingStepLimitList(m_district);
    // a message under one selector leaves the other at the top
    places->addWidget(m_province, 1, Qt::AlignTop);
    places->addWidget(m_district, 1, Qt::AlignTop);
    location->rows()->addLayout(places);
    m_address = new FormTextField({.label = QStringLiteral("Açık Adres *"), .lines = 2,
                                   .maxLength = TextLimits::address});
    m_address->setObjectName(QStringLiteral("buildingAddress"));
    location->rows()->addWidget(m_address);

    m_taxNotice = new QFrame;
    m_taxNotice->setObjectName(QStringLiteral("taxNumberNotice"));
    m_taxNotice->setStyleSheet(QStringLiteral("#taxNumberNotice { background: %1; border-radius: 8px; }")
                                   .arg(AppColors::withOpacity(ContractStepParts::brandColor(), 8).name(QColor::HexArgb)));
    auto* noticeRow = Box::row(m_taxNotice, {12, 8, 12, 8});
    auto* noticeIcon = new QLabel;
    noticeIcon->setPixmap(AppIcons::pixmap(QStringLiteral("info"), ContractStepParts::brandColor(), 20));
    noticeRow->addWidget(noticeIcon);
    QLabel* noticeText = AppTypography::bodySmall().withColor(ContractStepParts::brandColor())
                             .label(QStringLiteral("TC Kimlik No girilmediği için Vergi No girilmesi zorunludur"));
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    location->rows()->addWidget(m_taxNotice);

    m_taxNumber = new FormTextField({.label = QStringLiteral("Yapı Vergi No *"), .inputHints = Qt::ImhDigitsOnly});
    m_taxNumber->setObjectName(QStringLiteral("taxNumber"));
    m_taxNumber->setMaxLength(TextLimits::taxNumber);
    // The pattern admits digits only, from none to ten, so a partly typed number is accepted while
    // typing. Whether its length is enough is left to validateFields, and the uniqueness check
    // waits for exactly ten characters.
    m_taxNumber->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_taxNumber));
    // The mark sits on the tax number's line edit and has no logic here; refreshTaxField derives
    // its state from m_isCheckingTaxNumber, m_taxNumberChecked and m_taxNumberMessage.
    m_taxMark = new FieldCheckMark(m_taxNumber->lineEdit());
    location->rows()->addWidget(m_taxNumber);
    m_taxOffice = new FormTextField({.label = QStringLiteral("Vergi Dairesi"),
                                     .hint = QStringLiteral("İsteğe bağlı"),
                                     .helperText = QStringLiteral("Boş bırakılırsa \"Belirtilmemiş\" olarak kaydedilir"),
                                     .maxLength = TextLimits::taxOffice});
    m_taxOffice->setObjectName(QStringLiteral("taxOffice"));
    location->rows()->addWidget(m_taxOffice);
    column->addWidget(location);

    // 4. blocks
    DetailCard* blocks = ContractStepParts::sectionCard(QStringLiteral("Blok Bilgileri"), QStringLiteral("apartment"),
                                                       QStringLiteral("blocksCard"));
    m_blockCount = new FormTextField({.label = QStringLiteral("Blok Sayısı * (Maksimum 15)"),
                                      .helperText = QStringLiteral("En fazla 15 blok olabilir"),
                                      .inputHints = Qt::ImhDigitsOnly});
    m_blockCount->setObjectName(QStringLiteral("blockCount"));
    // The pattern limits the characters but not the size, so 16 or 200 can be typed.
    // validateFields is what reports a count above kMaxBlocks.
    m_blockCount->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_blockCount));
    blocks->rows()->addWidget(m_blockCount);
    blocks->rows()->addWidget(AppTypography::titleSmall().withWeight(600).label(QStringLiteral("Blok Detayları")));
    auto* blockHolder = new QWidget;
    m_blockColumn = Box::column(blockHolder, {0, 0, 0, 0}, 12);
    blocks->rows()->addWidget(blockHolder);
    column->addWidget(blocks);
    column->addStretch(1);

    // the initial block: "Blok 1" with one elevator and one empty serial field
    m_blocks.append(makeBlock(0, QStringLiteral("Blok 1"), 1));

    // user edits only: the loads set texts without running these
    connect(m_type, &FormInput::edited, this, [this] {
        // An invalid value means nothing is selected; returning here keeps the last real type in
        // m_buildingType instead of casting an empty variant to enum value 0.
        if (m_isLoadingFromProvider || !m_type->value().isValid())
            return;
        m_buildingType = static_cast<BuildingType>(m_type->value().toInt());
        saveToProvider();
    });
    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, [this] { saveToProvider(); });
    // a box of two lines has no edit-only signal; the loading flag keeps loads out
    connect(m_address->textEdit(), &QPlainTextEdit::textChanged, this, [this] { saveToProvider(); });
    connect(m_taxOffice->lineEdit(), &QLineEdit::textEdited, this, [this] { saveToProvider(); });
    connect(m_taxNumber->lineEdit(), &QLineEdit::textEdited, this, &BuildingInfoStep::onTaxNumberEdited);
    connect(m_province, &FormInput::edited, this, [this] {
        if (m_isLoadingFromProvider)
            return;
        // The province must be switched before saving. updateDistrictsForProvince drops the old
        // district, so the form receives the new province with an empty district and not a pair
        // that does not belong together.
        updateDistrictsForProvince(m_province->value().toString());
        saveToProvider();
    });
    connect(m_district, &FormInput::edited, this, [this] {
        if (m_isLoadingFromProvider)
            return;
        const QString d = m_district->value().toString();
        // No selection arrives as an empty string and is kept as nullopt, the same state that
        // updateDistrictsForProvince leaves after a province change.
        m_chosenDistrict = d.isEmpty() ? std::nullopt : std::optional<QString>(d);
        saveToProvider();
    });
    connect(m_blockCount->lineEdit(), &QLineEdit::textEdited, this, &BuildingInfoStep::onBlockCountEdited);
    // The tax field's wording depends on the form's identity number and import mode, which are not
    // edited in this step, so it follows the form's signal. Only the tax field and banner are
    // redrawn here; reloading all fields would overwrite what the user is typing.
    if (m_form)
        connect(m_form, &ContractFormProvider::changed, this, &BuildingInfoStep::refreshTaxField);

    // This first fill uses whatever city names are available at once. loadFromProvider fills again
    // with the form's choice, and loadCityData fills once more when its data has arrived.
    fillProvinces();
    loadFromProvider();
    loadCityData();
}

bool BuildingInfoStep::isImportMode() const { return m_form && m_form->isImportMode(); }

// ------------------------------------------------------------------ provinces

void BuildingInfoStep::fillProvinces()
{
    // Replacing the province list changes the combo box's current index. Blocking its signals
    // keeps that from looking like a choice made by the user.
    const QSignalBlocker block(m_province->comboBox());
    m_province->setChoices(buildingStepTextChoices(CityDataHelper::getCityNames()));
    m_province->setValue(m_chosenProvince ? QVariant(*m_chosenProvince) : QVariant());
    // Choices go in before the value, since a value can only be selected once its entry is in the
    // list.
    m_district->setChoices(buildingStepTextChoices(m_districtOptions));
    m_district->setValue(m_chosenDistrict ? QVariant(*m_chosenDistrict) : QVariant());
    const bool hasProvince = m_chosenProvince && !m_chosenProvince->isEmpty();
    m_district->comboBox()->setEnabled(hasProvince);
    // Entry 0 is the prompt, and its text is replaced after the choices are set. Without a
    // province the list is disabled and the prompt tells the user to pick the province first.
    m_district->comboBox()->setItemText(0, hasProvince ? QStringLiteral("İlçe seçiniz") : QStringLiteral("Önce il seçiniz"));
}

void BuildingInfoStep::loadCityData()
{
    // The step can be closed while the data loads, so the callback works through a guarded pointer
    // and gives up when the step is gone.
    QPointer<BuildingInfoStep> self(this);
    QCoro::connect(CityDataHelper::loadCityData(), this, [self] {
        if (!self)
            return;
        // İZMİR is the preselected province, and no edit of the user has looked up its districts.
        // They are fetched here, once the data is there; a province picked by hand gets its
        // districts in updateDistrictsForProvince.
        if (self->m_chosenProvince == QStringLiteral("İZMİR"))
            self->m_districtOptions = CityDataHelper::getDistrictsByCity(QStringLiteral("İZMİR"));
        self->fillProvinces();
    });
}

// Changes the province and everything that hangs on it, but does not save; the edited handler
// calls saveToProvider afterwards. An empty province clears the choice and leaves the district
// list empty, which fillProvinces shows as a disabled dropdown.
void BuildingInfoStep::updateDistrictsForProvince(const QString& province)
{
    m_chosenProvince = province.isEmpty() ? std::nullopt : std::optional<QString>(province);
    m_chosenDistrict.reset();
    m_districtOptions = province.isEmpty() ? QStringList() : CityDataHelper::getDistrictsByCity(province);
    fillProvinces();
}

// ------------------------------------------------------------------ form sync

void BuildingInfoStep::loadFromProvider()
{
    if (!m_form) {
        refreshTaxField();
        refreshBanner();
        return;
    }
    const ContractFormProvider& f = *m_form;
    Logger::print(QStringLiteral("[DEBUG] Loading from provider:"));
    Logger::print(QStringLiteral("  buildingName: ") + buildingStepQuoted(f.buildingName()));
    Logger::print(QStringLiteral("  buildingAddress: ") + buildingStepQuoted(f.buildingAddress()));
    Logger::print(QStringLiteral("  buildingProvince: ") + buildingStepQuoted(f.buildingProvince()));
    Logger::print(QStringLiteral("  buildingDistrict: ") + buildingStepQuoted(f.buildingDistrict()));
    Logger::print(QStringLiteral("  numberOfBlocks: %1").arg(f.numberOfBlocks().value_or(1)));
    Logger::print(QStringLiteral("  blockNames: [") + f.blockNames().join(QStringLiteral(", ")) + QLatin1Char(']'));
    QStringList counts;
    for (int c : f.blockElevatorCounts())
        counts.append(QString::number(c));
    Logger::print(QStringLiteral("  blockElevatorCounts: [") + counts.join(QStringLiteral(", ")) + QLatin1Char(']'));

    // Setting the address text fires textChanged, which calls saveToProvider. Without the flag,
    // that save would write half-loaded fields over form values not yet read.
    m_isLoadingFromProvider = true;
    if (!f.buildingName().isEmpty())
        m_name->setText(f.buildingName());
    if (!f.buildingAddress().isEmpty())
        m_address->setText(f.buildingAddress());
    if (!f.buildingProvince().isEmpty()) {
        m_chosenProvince = f.buildingProvince();
        m_districtOptions = CityDataHelper::getDistrictsByCity(f.buildingProvince());
        Logger::print(QStringLiteral("[DEBUG] Province: ") + f.buildingProvince());
    } else {
        Logger::print(QStringLiteral("[DEBUG] Province kept: ") + m_chosenProvince.value_or(QString()));
    }
    if (!f.buildingDistrict().isEmpty())
        m_chosenDistrict = f.buildingDistrict();
    fillProvinces();
    if (f.buildingTaxNumber() && !f.buildingTaxNumber()->isEmpty())
        m_taxNumber->setText(*f.buildingTaxNumber());
    if (f.buildingTaxOffice() && !f.buildingTaxOffice()->isEmpty())
        m_taxOffice->setText(*f.buildingTaxOffice());
    m_buildingType = f.buildingType();
    m_type->setValue(int(m_buildingType));

    const std::optional<int> blocks = f.numberOfBlocks();
    // An unset count is treated as one block and a count above the limit is cut: 20 becomes 15. A
    // count of 0 skips this part, so the initial "Blok 1" from the constructor stays.
    if (!blocks || *blocks > 0) {
        const int n = qMin(blocks.value_or(1), kMaxBlocks);
        m_blockTotal = n;
        m_blockCount->setText(QString::number(n));
        // The block controls are rebuilt before the serial numbers are loaded, because
        // loadSerialNumbersForBlock addresses a block by its index and needs the fields to be
        // there.
        recreateBlockControllers(f.blockNames(), f.blockElevatorCounts());
        for (int i = 0; i < n; ++i) {
            const QStringList serials = f.getBlockElevatorSerialNumbers(i);
            if (!serials.isEmpty())
                loadSerialNumbersForBlock(i, serials);
        }
    }
    m_isLoadingFromProvider = false;
    Logger::print(QStringLiteral("[DEBUG] Loading completed, form callbacks re-enabled"));
    // the form holds the blocks the step shows, so a count edit has its entry
    if (f.blockElevatorCounts().size() != m_blocks.size())
        writeBuildingInfo();
    refreshTaxField();
    refreshBanner();
}

// Writes whatever the fields hold, valid or not, so that nothing typed is lost when the user moves
// between steps. It does not look at the loading flag; callers decide when writing is allowed.
void BuildingInfoStep::writeBuildingInfo()
{
    if (!m_form)
        return;
    QStringList names;
    QList<int> counts;
    for (const BlockControls& b : m_blocks) {
        names.append(b.name->text());
        bool ok = false;
        const int c = b.count->text().toInt(&ok);
        // A count that cannot be read as a number is written as 1: fields holding "3", "" and "2"
        // give 3, 1, 2. A typed 0 is readable and goes through as 0, and validateFields reports
        // it.
        counts.append(ok ? c : 1);
    }
    m_form->setBuildingInfo(m_name->text(), m_address->text(), m_chosenProvince.value_or(QString()),
                            m_chosenDistrict.value_or(QString()), m_buildingType, m_blockTotal, names, counts);
    const QString tax = m_taxNumber->text().trimmed();
    // Blank or whitespace-only tax fields are stored as absent rather than as an empty string, so
    // readers of the form can use value_or for their fallback.
    m_form->setBuildingTaxNumber(tax.isEmpty() ? std::nullopt : std::optional<QString>(tax));
    const QString office = m_taxOffice->text().trimmed();
    m_form->setBuildingTaxOffice(office.isEmpty() ? std::nullopt : std::optional<QString>(office));
}

// The path taken by user edits and by saveStep. A failed validation only marks the fields and does
// not stop the write.
void BuildingInfoStep::saveToProvider()
{
    if (m_isLoadingFromProvider)
        return;
    // While the step is hidden, nobody has seen its fields yet, so no error texts are set.
    // Validation runs before the write, which means validateFields still sees the elevator counts
    // of the previous save in the form.
    if (isVisible())
        validateFields();
    writeBuildingInfo();
    if (m_form)
        for (int i = 0; i < m_blockTotal && i < m_blocks.size(); ++i)
            saveSerialNumbersToProvider(i);
    // Comes last, after counts and serial numbers have been written.
    refreshBanner();
}

// An explicit save has to get through even while the loading flag is up, as saveToProvider would
// otherwise return at once. The flag is put back afterwards so that a load in progress keeps its
// protection.
void BuildingInfoStep::saveStep()
{
    const bool loading = m_isLoadingFromProvider;
    m_isLoadingFromProvider = false;
    saveToProvider();
    m_isLoadingFromProvider = loading;
}

// ------------------------------------------------------------------ tax number

void BuildingInfoStep::refreshTaxField()
{
    const bool import = isImportMode();
    const bool identity = m_form && m_form->isIdentityNumberProvided();
    m_taxNotice->setVisible(!identity && !import);
    if (import) {
        m_taxNumber->setLabel(QStringLiteral("Yapı Vergi No"));
        m_taxNumber->setHint(QString::fromUtf8(kBuildingImportHint));
        m_taxNumber->setHelperText(QString::fromUtf8(kBuildingImportHelp));
    } else {
        m_taxNumber->setLabel(identity ? QStringLiteral("Yapı Vergi No") : QStringLiteral("Yapı Vergi No *"));
        m_taxNumber->setHint(identity ? QStringLiteral("İsteğe bağlı") : QStringLiteral("TC girilmediği için zorunlu"));
        // The message of the last check takes the place of the standing helper text. In import
        // mode the helper text stays the import explanation.
        m_taxNumber->setHelperText(m_taxNumberMessage.value_or(QStringLiteral("10 haneli vergi numarası")));
    }
    FieldCheckMark::State mark = FieldCheckMark::State::none;
    // A running check hides an older result. Once checked, having a message at all decides the
    // mark: a duplicate, a refused check and a failed connection all show as advisory, and no
    // message shows as ok.
    if (m_isCheckingTaxNumber)
        mark = FieldCheckMark::State::checking;
    else if (m_taxNumberChecked)
        mark = m_taxNumberMessage ? FieldCheckMark::State::advisory : FieldCheckMark::State::ok;
    m_taxMark->setState(mark);
    refreshBanner();
}

// Saves first, so the number is in the form whatever the check says, then drops the verdict on the
// old number before asking about the new one. Fewer than ten digits are not sent.
void BuildingInfoStep::onTaxNumberEdited(const QString& text)
{
    if (m_isLoadingFromProvider)
        return;
    saveToProvider();
    m_taxNumberChecked = false;
    m_taxNumberMessage.reset();
    refreshTaxField();
    if (text.size() != 10)
        return;
    QPointer<BuildingInfoStep> self(this);
    // The delay keeps quick corrections from each costing a request. If 1234567890 is changed to
    // 1234567891 before the delay ends, the first timer finds other text in the field and stops,
    // and the second one asks the backend.
    QTimer::singleShot(ContractStepParts::kCheckDelayMs, this, [self, text] {
        if (!self || self->m_taxNumber->text() != text)
            return;
        QCoro::connect(self->validateTaxNumberUnique(text), self.data(), [] {});
    });
}

// The verdict is only shown, never enforced: validateFields does not read m_taxNumberMessage. The
// text is taken by value because the coroutine still compares it with the field after the reply,
// when the caller's string may be gone.
OwnedTask<void> BuildingInfoStep::validateTaxNumberUnique(QString text)
{
    if (text.isEmpty() || text.size() < 10) {
        m_taxNumberMessage.reset();
        m_isCheckingTaxNumber = false;
        m_taxNumberChecked = false;
        refreshTaxField();
        co_return;
    }
    m_isCheckingTaxNumber = true;
    m_taxNumberChecked = false;
    m_taxNumberMessage.reset();
    refreshTaxField();

    QPointer<BuildingInfoStep> self(this);
    // The result is collected in a local and copied into the members only after the checks below,
    // so an outdated reply cannot replace what the field currently shows.
    std::optional<QString> message;
    try {
        if (!m_client)
            throw AppException(QStringLiteral("No backend client"));
        const QJsonObject data{{QStringLiteral("taxNumber"), text}};
        const QString function = QStringLiteral("building-operations");
        const QString action = QStringLiteral("validateTaxNumberUniqueness");
        const QJsonObject reply = co_await ContractStepParts::callCheck(m_client, function, action, data);
        // The step may have been closed during the request; no member may be touched before this
        // test. The catch block repeats it, since a failing call also resumes here late.
        if (!self)
            co_return;
        if (reply.value(QStringLiteral("success")) == QJsonValue(true)) {
            const QJsonValue unique = reply.value(QStringLiteral("isUnique"));
            // A reply without a real boolean must not be read as "not unique", which toBool would
            // yield for a missing value. It is thrown and ends in the catch block like a failed
            // call.
            if (!unique.isBool())
                throw AppException(QStringLiteral("isUnique missing in the reply"));
            if (!unique.toBool())
                message = QStringLiteral("⚠️ Bu vergi numarası başka yapıda kayıtlı: ") +
                          reply.value(QStringLiteral("existingBuildingName")).toString(QStringLiteral("Bilinmeyen Yapı"));
        } else {
            Logger::error(QStringLiteral("[TAX_VALIDATION] Validation failed: ") +
                          reply.value(QStringLiteral("error")).toString());
            message = QStringLiteral("Doğrulama hatası");
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("[TAX_VALIDATION] Exception: ") + Logger::errorText(e));
        if (!self)
            co_return;
        message = QStringLiteral("Bağlantı hatası");
    }
    if (!self)
        co_return;
    // an answer about a number that has been changed since says nothing about the current one
    if (m_taxNumber->text() != text)
        co_return;
    m_taxNumberMessage = message;
    m_taxNumberChecked = true;
    m_isCheckingTaxNumber = false;
    refreshTaxField();
}

// ------------------------------------------------------------------ validation

bool BuildingInfoStep::validateFields()
{
    const auto show = [](auto* field, const std::optional<QString>& message) {
        field->setErrorText(message.value_or(QString()));
        return !message.has_value();
    };
    const auto required = [](const QString& text, const char* message) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return QString::fromUtf8(message);
        return std::nullopt;
    };
    bool ok = true;
    ok &= show(m_type, m_type->value().isValid() ? std::nullopt : std::optional<QString>(QStringLiteral("Yapı tipi seçiniz")));
    ok &= show(m_name, required(m_name->text(), "Yapı Adı alanı boş bırakılamaz"));
    ok &= show(m_province, required(m_chosenProvince.value_or(QString()), "İl seçiniz"));
    ok &= show(m_district, required(m_chosenDistrict.value_or(QString()), "İlçe seçiniz"));
    ok &= show(m_address, required(m_address->text(), "Açık Adres alanı boş bırakılamaz"));
    const bool identity = m_form && m_form->isIdentityNumberProvided();
    ok &= show(m_taxNumber, isImportMode() ? Validators::taxNumberForImport(m_taxNumber->text())
                                           : Validators::validateBuildingTaxNumber(m_taxNumber->text(), identity));

    std::optional<QString> blockCount = Validators::validateNumber(m_blockCount->text(), QStringLiteral("Blok Sayısı"));
    // The limit is tested only when the text has passed as a number, so the field shows one
    // message that fits: "abc" gets the number error, 16 gets the maximum error.
    if (!blockCount && m_blockCount->text().toInt() > kMaxBlocks)
        blockCount = QStringLiteral("Maksimum 15 blok olabilir");
    ok &= show(m_blockCount, blockCount);

    const QList<int> formCounts = m_form ? m_form->blockElevatorCounts() : QList<int>();
    for (int i = 0; i < m_blocks.size(); ++i) {
        const BlockControls& b = m_blocks.at(i);
        ok &= show(b.name, required(b.name->text(), "Blok Adı alanı boş bırakılamaz"));
        std::optional<QString> count = Validators::validateNumber(b.count->text(), QStringLiteral("Asansör Sayısı"));
        if (!count && b.count->text().toInt() < 1)
            count = QStringLiteral("En az 1 asansör gerekli");
        if (!count) {
            // The total is tried out on a copy of the form's counts with this block's typed count
            // put in. With 5, 4 and 3 in the form and 8 typed for the second block, the list
            // tested is 5, 8, 3. The form itself is not changed by validating.
            QList<int> copy = formCounts;
            if (i < copy.size())
                copy[i] = b.count->text().toInt();
            if (!ContractFormProvider::validateTotalElevatorCount(copy))
                count = QStringLiteral("Toplam asansör sayısı %1'i geçemez. Kalan slot: %2")
                            .arg(ContractFormProvider::kMaxElevators)
                            .arg(ContractFormProvider::kMaxElevators - (m_form ? m_form->totalElevatorCount() : 0));
        }
        ok &= show(b.count, count);
        for (FormTextField* serial : b.serials)
            ok &= show(serial, serialProblem(serial->text()));
    }
    return ok;
}

// Import mode hands the text to its own validator, while normal entry only asks for something
// other than whitespace. validateFields applies this to the serial fields of all blocks.
std::optional<QString> BuildingInfoStep::serialProblem(const QString& text) const
{
    if (isImportMode())
        return Validators::validateFieldForImport(text, QStringLiteral("Asansör Kimlik Numarası"));
    if (text.trimmed().isEmpty())
        return QStringLiteral("Asansör Kimlik Numarası alanı boş bırakılamaz");
    return std::nullopt;
}

// Saving comes first so that the total check compares against the counts now on screen. The fields
// are validated again for the return value, because saveToProvider drops the result and skips
// validation while the step is hidden.
bool BuildingInfoStep::validateStep()
{
    saveStep();
    return validateFields();
}
