/*
 * Shows a form for one building, checks it, saves it and moves on to the saved building or back to
 * the previous page. m_building is the stored record the form compares against, while the type,
 * status, province and district being edited live in their own members and the texts live in their
 * widgets. User input goes through the choose and set methods, which update those members, raise
 * m_changed and redraw the widgets. Saving validates, builds a new record from both sources and
 * replaces m_building once the service has accepted it. City names load asynchronously, so the
 * province and district boxes are filled again when they arrive. On the desktop the unsaved input
 * can also be written to and read back from the navigation state.
 */
#include "screens/manager/edit_building_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/question_dialog.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "services/building_service.h"
#include "services/saved_version.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/app_exception.h"
#include "models/city_data_helper.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The list's order is the order in the type box. restoreStateFromNavigation also walks it to turn
// a saved text back into a type, so a type without an entry here could be neither shown nor
// restored.
const QList<std::pair<BuildingType, QString>>& buildingTypeLabels()
{
    static const QList<std::pair<BuildingType, QString>> list{
        {BuildingType::apartment, "Apartman"}, {BuildingType::office, "İş Merkezi"}, {BuildingType::mall, "AVM"},
        {BuildingType::hospital, "Hastane"},   {BuildingType::hotel, "Otel"},         {BuildingType::other, "Diğer"}};
    return list;
}

// Turns an empty stored name into "nothing chosen", so that testing m_province or m_district is
// enough to know whether there is a choice.
std::optional<QString> textOrNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An empty result means the value passes. Blanks alone count as missing: "  " with the label "Bina
// Adı" gives "Bina Adı zorunludur".
QString requiredFieldMessage(const QString& value, const QString& label)
{
    return value.trimmed().isEmpty() ? label + QStringLiteral(" zorunludur") : QString();
}

// Returns the frame and hands its content column back through the reference, with the title row
// already in it. The frame has no parent until the caller puts it in a layout. The style names
// #editCard so that the border does not spread to the labels inside.
QFrame* editCard(const QString& icon, const QString& title, QVBoxLayout*& column)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("editCard"));
    frame->setStyleSheet(QStringLiteral("#editCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    column = Box::column(frame, {20, 20, 20, 20}, 10);
    auto* head = new QHBoxLayout;
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(AppIcons::pixmap(icon, AppColors::primary, 24));
    head->addWidget(iconLabel);
    head->addWidget(AppTypography::titleMedium().withColor(AppColors::primary).label(title), 1);
    column->addLayout(head);
    return frame;
}

} // namespace

EditBuildingScreen::EditBuildingScreen(Building building, BuildingService* buildings, const ScreenContext& context,
                                       QWidget* parent)
    : EditBuildingScreen(std::move(building), buildings, context, true, parent)
{
}

// The building is moved into m_building, so the later initialisers read m_building and not the
// emptied parameter; m_building has to be initialised before them.
EditBuildingScreen::EditBuildingScreen(Building building, BuildingService* buildings, const ScreenContext& context,
                                       bool withStatus, QWidget* parent)
    : Screen(context, parent)
    , m_building(std::move(building))
    , m_service(buildings)
    , m_typeValue(m_building.type)
    , m_active(m_building.isActive)
    , m_province(textOrNone(m_building.province))
    , m_district(textOrNone(m_building.district))
{
    setObjectName(QStringLiteral("editBuildingScreen"));
    auto* body = new QWidget;
    // Page 0 is the form and page 1 the saving indicator; showSaving switches by these indexes, so
    // the order of the two addWidget calls matters.
    m_stack = new QStackedLayout(body);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("editBuildingContent"));
    content->setStyleSheet(QStringLiteral("#editBuildingContent { background: %1; }")
                               .arg(isDesktop() ? QStringLiteral("white") : QStringLiteral("#F5F5F5")));
    auto* cards = new QGridLayout(content);
    cards->setContentsMargins(24, 24, 24, 24);
    cards->setHorizontalSpacing(24);
    // Side by side at equal height on the desktop; one above the other on a small screen.
    if (isDesktop()) {
        cards->addWidget(buildBasicCard(withStatus), 0, 0);
        cards->addWidget(buildLocationCard(), 0, 1);
        cards->setColumnStretch(0, 1);
        cards->setColumnStretch(1, 1);
    } else {
        cards->addWidget(buildBasicCard(withStatus), 0, 0);
        cards->addWidget(buildLocationCard(), 1, 0);
        cards->setVerticalSpacing(16);
    }
    // Row 2 is empty in both arrangements (the desktop uses row 0, the small screen rows 0 and 1).
    // It takes the spare height and keeps the cards at the top.
    cards->setRowStretch(2, 1);
    m_scroll->setWidget(content);
    m_stack->addWidget(m_scroll);
    auto* saving = new QWidget;
    auto* savingColumn = new QVBoxLayout(saving);
    savingColumn->addWidget(new LoadingIndicator(36), 0, Qt::AlignCenter);
    m_stack->addWidget(saving);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (isDesktop()) {
        layout->addWidget(body);
    } else {
        QPointer<EditBuildingScreen> self(this);
        auto* bar = new AppBarWithActions({.title = QStringLiteral("Bina Düzenle"), .showBackButton = true});
        layout->addWidget(new PageScaffold(bar, body));
    }
    // Both cards must be built by now, since the fill writes to widgets of each. It may find no
    // city names yet, which leaves the province box without a selection until loadCityData
    // refreshes it.
    fillFields();
    QCoro::connect(loadCityData(), this, [] {});
}

QWidget* EditBuildingScreen::buildBasicCard(bool withStatus)
{
    QVBoxLayout* column = nullptr;
    QFrame* frame = editCard(QStringLiteral("business"), QStringLiteral("Temel Bilgiler"), column);
    // Copies the column pointer, so this lambda has to be created after editCard has set it.
    const auto caption = [column](const QString& text) {
        column->addWidget(AppTypography::labelLarge().withColor(AppColors::textPrimary).label(text));
    };
    // Makes a text field whose object name is also the key of its error label. textEdited reports
    // only the user's typing, so setText from fillFields or a restore neither marks a change nor
    // hides a message.
    const auto line = [this](const QString& name, const QString& hint, const QString& stored) {
        auto* field = new QLineEdit;
        field->setObjectName(name);
        field->setPlaceholderText(hint);
        connect(field, &QLineEdit::textEdited, this, [this, stored, name](const QString& text) {
            clearError(name);
            if (text != stored)
                markChanged(true);
        });
        return field;
    };
    caption(QStringLiteral("Bina Adı"));
    m_name = line(QStringLiteral("name"), QStringLiteral("Bina adını girin"), m_building.name);
    column->addWidget(m_name);
    column->addWidget(errorLabel(QStringLiteral("name")));
    caption(QStringLiteral("Bina Tipi"));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("buildingType"));
    for (const auto& [value, text] : buildingTypeLabels())
        m_type->addItem(text, int(value));
    // activated comes only from a user's choice, not from setCurrentIndex, so chooseType can set
    // the index again without calling itself.
    connect(m_type, &QComboBox::activated, this,
            [this](int i) { chooseType(static_cast<BuildingType>(m_type->itemData(i).toInt())); });
    column->addWidget(m_type);
    caption(QStringLiteral("Bakım Numarası"));
    m_maintenance = line(QStringLiteral("maintenanceNumber"), QStringLiteral("Bakım numarasını girin"),
                         m_building.maintenanceNumber);
    column->addWidget(m_maintenance);
    column->addWidget(errorLabel(QStringLiteral("maintenanceNumber")));
    caption(QStringLiteral("Vergi Numarası"));
    m_tax = line(QStringLiteral("taxNumber"), QStringLiteral("Vergi numarasını girin (İsteğe bağlı)"),
                 m_building.taxNumber.value_or(QString()));
    m_tax->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_tax);
    if (withStatus)
        caption(QStringLiteral("Bina Durumu"));
    // The box is built even when withStatus is false and is only hidden, because refreshStatus
    // writes to its labels and switch in either case. The building's status is then saved as it
    // was read.
    auto* status = new QFrame;
    status->setObjectName(QStringLiteral("statusBox"));
    status->setStyleSheet(QStringLiteral("#statusBox { background: #FAFAFA; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* statusRow = new QHBoxLayout(status);
    auto* texts = new QVBoxLayout;
    m_statusTitle = new QLabel;
    m_statusTitle->setObjectName(QStringLiteral("statusTitle"));
    m_statusText = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_statusText->setWordWrap(true);
    texts->addWidget(m_statusTitle);
    texts->addWidget(m_statusText);
    statusRow->addLayout(texts, 1);
    m_switch = new ToggleSwitch;
    m_switch->setObjectName(QStringLiteral("statusSwitch"));
    // clicked is not emitted by setChecked, so refreshStatus can set the switch without coming
    // back into setActive.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { setActive(on); });
    statusRow->addWidget(m_switch);
    column->addWidget(status);
    status->setVisible(withStatus);
    column->addStretch(1);
    return frame;
}

// The province and district boxes report through activated, so only a user's choice reaches
// chooseProvince and chooseDistrict. An empty item text is passed on as no choice.
QWidget* EditBuildingScreen::buildLocationCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* frame = editCard(QStringLiteral("location_on"), QStringLiteral("Konum Bilgileri"), column);
    column->addWidget(AppTypography::labelLarge().withColor(AppColors::textPrimary).label(QStringLiteral("İl ve İlçe")));
    auto* row = new QGridLayout;
    row->setHorizontalSpacing(12);
    row->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("İl *")), 0, 0);
    row->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("İlçe *")), 0, 1);
    m_provinceBox = new QComboBox;
    m_provinceBox->setObjectName(QStringLiteral("province"));
    m_provinceBox->setPlaceholderText(QStringLiteral("İl seçiniz"));
    m_provinceBox->setMaxVisibleItems(12);
    connect(m_provinceBox, &QComboBox::activated, this, [this](int i) {
        chooseProvince(textOrNone(m_provinceBox->itemText(i)));
    });
    m_districtBox = new QComboBox;
    m_districtBox->setObjectName(QStringLiteral("district"));
    m_districtBox->setMaxVisibleItems(12);
    connect(m_districtBox, &QComboBox::activated, this, [this](int i) {
        chooseDistrict(textOrNone(m_districtBox->itemText(i)));
    });
    row->addWidget(m_provinceBox, 1, 0);
    row->addWidget(m_districtBox, 1, 1);
    row->addWidget(errorLabel(QStringLiteral("province")), 2, 0);
    row->addWidget(errorLabel(QStringLiteral("district")), 2, 1);
    column->addLayout(row);
    column->addWidget(AppTypography::labelLarge().withColor(AppColors::textPrimary).label(QStringLiteral("Adres")));
    m_address = new QPlainTextEdit;
    TextLimit::apply(m_address, TextLimits::address, QStringLiteral("Adres"));
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setPlaceholderText(QStringLiteral("Bina adresini girin"));
    // Room for three lines plus 18 pixels for the frame and margins: with a line spacing of 16 the
    // height is 16 * 3 + 18 = 66.
    m_address->setFixedHeight(QFontMetrics(m_address->font()).lineSpacing() * 3 + 18);
    // QPlainTextEdit has no signal for typing alone; textChanged also fires on setPlainText.
    // m_filling marks the form's own writes, which would otherwise count as the user's change and
    // enable saving at once.
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling)
            return;
        clearError(QStringLiteral("address"));
        if (m_address->toPlainText() != m_building.address)
            markChanged(true);
    });
    column->addWidget(m_address);
    column->addWidget(errorLabel(QStringLiteral("address")));
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_clear = new QPushButton(AppIcons::icon(QStringLiteral("clear"), AppColors::primary, 18), QStringLiteral("Temizle"));
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setProperty("variant", QStringLiteral("outlined"));
    // Clearing does not empty the fields: it puts the values of m_building back.
    connect(m_clear, &QPushButton::clicked, this, &EditBuildingScreen::resetForm);
    m_save = new BusyButton(QStringLiteral("Henüz Değişiklik Yapılmadı"), BusyButton::Spinner::replacesIcon);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIcon(AppIcons::icon(QStringLiteral("save"), Qt::white, 18));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 8px 16px; }"
                                         "QPushButton:disabled { background: #BDBDBD; }")
                              .arg(AppColors::css(AppColors::primary)));
    startsRequest(m_save, [this] { return saveChanges(); });
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    return frame;
}

// Writes the form's state to the widgets. The texts come straight from m_building, but type,
// status, province and district come from the working members, so a caller has to set those first,
// as the constructor and resetForm do.
void EditBuildingScreen::fillFields()
{
    m_filling = true;
    m_name->setText(m_building.name);
    m_maintenance->setText(m_building.maintenanceNumber);
    m_tax->setText(m_building.taxNumber.value_or(QString()));
    m_address->setPlainText(m_building.address);
    m_filling = false;
    // findData compares with the int stored for each item in buildBasicCard, so the enum has to be
    // converted the same way here. A type without an item gives -1, an empty selection.
    m_type->setCurrentIndex(m_type->findData(int(m_typeValue)));
    refreshStatus();
    refreshProvinceBox();
    refreshDistrictBox();
    refreshSave();
}

void EditBuildingScreen::refreshStatus()
{
    m_switch->setChecked(m_active);
    m_statusTitle->setText(m_active ? QStringLiteral("Aktif") : QStringLiteral("Pasif"));
    m_statusTitle->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;")
                                     .arg(m_active ? QStringLiteral("#4CAF50") : QStringLiteral("#F44336")));
    m_statusText->setText(m_active ? QStringLiteral("Bina aktif durumda, bakım ve işlemler yapılabilir")
                                   : QStringLiteral("Bina pasif durumda, yeni işlemler yapılamaz"));
}

// Rebuilds the list from the city names loaded so far. findText matches letter case too, so
// m_province must be spelled as in the list; otherwise the index is -1 and the placeholder shows,
// although m_province still has its value.
void EditBuildingScreen::refreshProvinceBox()
{
    const QSignalBlocker block(m_provinceBox);
    m_provinceBox->clear();
    m_provinceBox->addItems(CityDataHelper::getCityNames());
    m_provinceBox->setCurrentIndex(m_province ? m_provinceBox->findText(*m_province) : -1);
}

// Shows m_districts, so the caller updates that list before calling. Without a province the box is
// disabled and its placeholder asks for the province first.
void EditBuildingScreen::refreshDistrictBox()
{
    const QSignalBlocker block(m_districtBox);
    m_districtBox->clear();
    m_districtBox->addItems(m_districts);
    m_districtBox->setPlaceholderText(m_province ? QStringLiteral("İlçe seçiniz") : QStringLiteral("Önce il seçiniz"));
    m_districtBox->setEnabled(m_province.has_value());
    m_districtBox->setCurrentIndex(m_district ? m_districtBox->findText(*m_district) : -1);
}

// The single place that decides whether saving is possible. It has to run after each change of
// m_changed or m_saving, or the button keeps its old text and state.
void EditBuildingScreen::refreshSave()
{
    m_save->setLabel(m_changed ? QStringLiteral("Değişiklikleri Kaydet") : QStringLiteral("Henüz Değişiklik Yapılmadı"));
    m_save->setEnabled(m_changed && !m_saving);
}

// The hidden message under a field, shown by a failed validation.
QLabel* EditBuildingScreen::errorLabel(const QString& key)
{
    auto* label = AppTypography::bodySmall().withColor(Shades::red700).label(QString());
    label->setObjectName(key + QStringLiteral("Error"));
    label->hide();
    m_errors.insert(key, label);
    return label;
}

// A field's message goes once the field is changed; the next save checks again.
void EditBuildingScreen::clearError(const QString& key)
{
    // The tax number is optional and has no error label, so the lookup gives null for its key.
    if (QLabel* label = m_errors.value(key))
        label->hide();
}

// Only ever raises the flag. Typing a letter and deleting it again leaves the form changed; the
// flag drops only through a reset, a finished save or a restored state.
void EditBuildingScreen::markChanged(bool changed)
{
    if (changed)
        m_changed = true;
    refreshSave();
}

// Brings the stored province and district into the spelling of the city list, which the boxes need
// to find them. It does not mark the form as changed, since this is not the user's edit.
OwnedTask<void> EditBuildingScreen::loadCityData()
{
    // The screen can be closed while the data loads, so the members are touched only after this
    // pointer has been checked.
    QPointer<EditBuildingScreen> self(this);
    try {
        co_await CityDataHelper::loadCityData();
    } catch (...) {
        // A failed load is only logged: the form stays usable and the steps below work with
        // whatever names there are.
        Logger::error(QStringLiteral("City data could not be loaded"), std::current_exception());
    }
    if (!self)
        co_return;
    if (m_province) {
        // Stored names may differ from the list's capitals in letter case only.
        if (const std::optional<QString> listed = CityDataHelper::listedName(CityDataHelper::getCityNames(), *m_province)) {
            m_province = listed;
            m_districts = CityDataHelper::getDistrictsByCity(*m_province);
            if (m_district)
                if (const std::optional<QString> district = CityDataHelper::listedName(m_districts, *m_district))
                    m_district = district;
            // A district that does not belong to the province is dropped, so validate asks for a
            // new choice instead of saving the mismatch.
            if (m_district && !m_districts.contains(*m_district)) {
                Logger::warning(QStringLiteral("District not found: %1 for city: %2").arg(*m_district, *m_province));
                m_district.reset();
            }
        } else {
            // The district goes with an unknown province, because districts are offered only under
            // a chosen one.
            Logger::warning(QStringLiteral("City not found: ") + *m_province);
            m_province.reset();
            m_district.reset();
        }
    }
    refreshProvinceBox();
    refreshDistrictBox();
}

// The district is cleared even if the same province is picked again, and its list is replaced, so
// a district of the former province cannot remain. Both messages are hidden because both values
// have just changed.
void EditBuildingScreen::chooseProvince(const std::optional<QString>& province)
{
    if (province.value_or(QString()) != m_building.province)
        markChanged(true);
    m_province = province;
    m_district.reset();
    clearError(QStringLiteral("province"));
    clearError(QStringLiteral("district"));
    m_districts = province && !province->isEmpty() ? CityDataHelper::getDistrictsByCity(*province) : QStringList{};
    refreshProvinceBox();
    refreshDistrictBox();
}

void EditBuildingScreen::chooseDistrict(const std::optional<QString>& district)
{
    // Without a province there is no list to choose from, so the choice is ignored.
    if (!m_province)
        return;
    if (district.value_or(QString()) != m_building.district)
        markChanged(true);
    m_district = district;
    clearError(QStringLiteral("district"));
    refreshDistrictBox();
}

void EditBuildingScreen::chooseType(BuildingType type)
{
    m_typeValue = type;
    markChanged(true); // any choice counts, the same one included
    m_type->setCurrentIndex(m_type->findData(int(type)));
}

// Compared with the stored status, not the previous one. For an active building, switching off
// marks the change; switching back on leaves the mark in place.
void EditBuildingScreen::setActive(bool active)
{
    if (active != m_building.isActive)
        markChanged(true);
    m_active = active;
    refreshStatus();
}

// Drops the user's input and returns to m_building. It serves the clear button and also
// offerNewerValues, which replaces m_building first.
void EditBuildingScreen::resetForm()
{
    m_typeValue = m_building.type;
    m_active = m_building.isActive;
    m_province = textOrNone(m_building.province);
    m_district = textOrNone(m_building.district);
    // The stored name is kept when the list has no match, so the province is not lost here; the
    // box then shows its placeholder.
    if (m_province)
        m_province = CityDataHelper::listedName(CityDataHelper::getCityNames(), *m_province).value_or(*m_province);
    m_districts = m_province ? CityDataHelper::getDistrictsByCity(*m_province) : QStringList{};
    if (m_district)
        m_district = CityDataHelper::listedName(m_districts, *m_district).value_or(*m_district);
    // Has to be cleared before fillFields, whose last step draws the save button from this flag.
    m_changed = false;
    for (QLabel* l : std::as_const(m_errors))
        l->hide();
    fillFields();
}

// Checks all fields in one pass, so the user sees every message at once, and returns the messages;
// an empty list means the form may be saved. Province and district are read from the members, not
// from the boxes.
QStringList EditBuildingScreen::validate()
{
    const QList<std::pair<QString, QString>> checks{
        {QStringLiteral("name"), requiredFieldMessage(m_name->text(), QStringLiteral("Bina Adı"))},
        {QStringLiteral("maintenanceNumber"), requiredFieldMessage(m_maintenance->text(), QStringLiteral("Bakım Numarası"))},
        {QStringLiteral("province"), requiredFieldMessage(m_province.value_or(QString()), QStringLiteral("İl"))},
        {QStringLiteral("district"), m_district && !m_district->isEmpty() ? QString() : QStringLiteral("İlçe seçiniz")},
        {QStringLiteral("address"), requiredFieldMessage(m_address->toPlainText(), QStringLiteral("Adres"))}};
    QStringList messages;
    for (const auto& [key, message] : checks) {
        // Used without a null check: each key in the list above needs a label made by errorLabel.
        // An empty message hides the label again.
        QLabel* label = m_errors.value(key);
        label->setText(message);
        label->setVisible(!message.isEmpty());
        if (!message.isEmpty())
            messages.append(message);
    }
    return messages;
}

// Builds the record to save without touching m_building, so after a failed save the form can still
// be compared with, or reset to, the stored values.
Building EditBuildingScreen::updatedRecord() const
{
    Building::Changes c;
    c.name = m_name->text();
    c.address = m_address->toPlainText();
    c.district = m_district.value_or(QString());
    c.province = m_province.value_or(QString());
    c.type = m_typeValue;
    c.isActive = m_active;
    c.maintenanceNumber = m_maintenance->text();
    // keeps the version it was read at: the save carries it
    Building updated = m_building.copyWith(c);
    // A blank tax number clears the stored one rather than keeping it.
    const QString tax = m_tax->text().trimmed();
    // Set after copyWith, on the finished copy: " 123 " is stored as "123", and blanks alone
    // become no number.
    updated.taxNumber = tax.isEmpty() ? std::nullopt : std::optional<QString>(tax);
    // The status text is derived from the same flag as isActive, so the two cannot disagree in the
    // saved record.
    updated.status = m_active ? QStringLiteral("active") : QStringLiteral("inactive");
    return updated;
}

// Swaps the form for the indicator and back. m_saving is set first because refreshSave reads it,
// and saveChanges uses it to turn away a second start.
void EditBuildingScreen::showSaving(bool saving)
{
    m_saving = saving;
    m_save->setBusy(saving);
    m_stack->setCurrentIndex(saving ? 1 : 0);
    refreshSave();
}

// Gives true once the service has accepted the record, even if the screen was closed meanwhile,
// and false when validation or the update failed. The order is: validate, copy the form into a
// record, show the indicator, send.
OwnedTask<bool> EditBuildingScreen::saveChanges()
{
    if (m_saving || !validate().isEmpty())
        co_return false;
    QPointer<EditBuildingScreen> self(this);
    Building updated = updatedRecord();
    showSaving(true);
    QString failure;
    try {
        // Thrown inside the try block so that a missing service takes the same path as a failed
        // update: logged, form shown again, message to the user.
        if (!m_service)
            throw MessageError(QStringLiteral("Bina güncellenirken bir hata oluştu"));
        co_await m_service->updateBuilding(updated);
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    if (!failure.isEmpty()) {
        Logger::error(QStringLiteral("Bina güncellenirken hata oluştu: ") + failure);
        if (!self)
            co_return false;
        // The form has to be back before the message or the question appears, since the input is
        // kept for another attempt.
        showSaving(false);
        // A conflict with a newer save gets a question instead of the plain error, because
        // repeating the same save would not settle it.
        if (const std::optional<QString> changed = SavedVersion::conflictSentence(failure))
            co_await offerNewerValues(*changed);
        else
            SnackBar::show(this, QStringLiteral("Hata: ") + failure, SnackKind::info, 4000);
        co_return false;
    }
    if (!self)
        co_return true;
    showSaving(false);
    updated.updatedAt = FirmTime::now();
    // The saved record becomes the new basis for comparison and reset, so the form counts as
    // unchanged from here on.
    m_building = updated;
    m_changed = false;
    refreshSave();
    SnackBar::show(this, QStringLiteral("Bina başarıyla güncellendi"), SnackKind::brand, 3000);
    // The desktop replaces this screen's route entry with the saved building's detail; the small
    // screen, or a desktop without routes, pops the page and hands true to whoever opened it.
    if (isDesktop() && routes())
        routes()->showSavedBuildingDetail(context().entryId, updated);
    else if (PageNavigator* navigator = pages())
        navigator->pop(true);
    co_return true;
}

// Another save reached the building after this form read it: nothing was
// written, and the form can take the stored values in place of its own.
OwnedTask<void> EditBuildingScreen::offerNewerValues(QString sentence)
{
    const Question question{.title = QStringLiteral("Kayıt Değişti"),
                            .text = sentence,
                            .yes = QStringLiteral("Güncel Değerleri Yükle"),
                            .no = QStringLiteral("Vazgeç")};
    const bool load = co_await askQuestion(this, question);
    // Declining leaves the user's input and the old m_building as they are.
    if (!load || !m_service)
        co_return;
    try {
        // m_building is replaced before resetForm, which copies from it; the user's own edits are
        // given up at this point. If the read throws, neither happens and the input stays.
        m_building = co_await m_service->getBuilding(m_building.id, false);
        resetForm();
        SnackBar::show(this, QStringLiteral("Güncel değerler yüklendi"), SnackKind::brand, 3000);
    } catch (const std::exception& e) {
        SnackBar::show(this, QStringLiteral("Hata: ") + userTextOf(e), SnackKind::info, 4000);
    }
}

// ------------------------------------------------------------- saved state

QVariantMap EditBuildingScreen::viewState() const
{
    if (!isDesktop())
        return {};
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    return {{QStringLiteral("name"), m_name->text()},
            {QStringLiteral("address"), m_address->toPlainText()},
            {QStringLiteral("maintenanceNumber"), m_maintenance->text()},
            {QStringLiteral("taxNumber"), m_tax->text()},
            {QStringLiteral("buildingType"), enumTextForm(m_typeValue)},
            {QStringLiteral("isActive"), m_active},
            {QStringLiteral("selectedProvince"), m_province ? QVariant(*m_province) : QVariant()},
            {QStringLiteral("selectedDistrict"), m_district ? QVariant(*m_district) : QVariant()},
            {QStringLiteral("changesMade"), m_changed},
            {QStringLiteral("scrollOffset"), bar ? double(bar->value()) : 0.0},
            {QStringLiteral("buildingId"), m_building.id}};
}

// The constructor has already filled the form from m_building, so the restored input overwrites
// those values.
void EditBuildingScreen::onFirstFrame()
{
    restoreStateFromNavigation();
}

void EditBuildingScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    const std::optional<QVariantMap> state = routes()->getCurrentNavigationState();
    // State saved for another building is ignored; without this check its texts would appear under
    // this one and could be saved into it.
    if (!state || state->isEmpty() || state->value(QStringLiteral("buildingId")).toString() != m_building.id ||
        !state->contains(QStringLiteral("buildingId")))
        return;
    Logger::info(QStringLiteral("EditBuildingScreen: State restored from navigation"));
    const QVariantMap& s = *state;
    // Covers the address field, whose textChanged also fires on setPlainText. Whether the form
    // counts as changed is taken from the saved flag further down instead.
    m_filling = true;
    if (s.contains(QStringLiteral("name")))
        m_name->setText(s.value(QStringLiteral("name")).toString());
    if (s.contains(QStringLiteral("address")))
        m_address->setPlainText(s.value(QStringLiteral("address")).toString());
    if (s.contains(QStringLiteral("maintenanceNumber")))
        m_maintenance->setText(s.value(QStringLiteral("maintenanceNumber")).toString());
    if (s.contains(QStringLiteral("taxNumber")))
        m_tax->setText(s.value(QStringLiteral("taxNumber")).toString());
    m_filling = false;
    // The type was saved as text, so it is found by comparing the text form of each listed type.
    // An unknown text matches none and leaves the building's own type.
    const QVariant type = s.value(QStringLiteral("buildingType"));
    if (type.isValid() && !type.isNull())
        for (const auto& [value, label] : buildingTypeLabels())
            if (enumTextForm(value) == type.toString())
                m_typeValue = value;
    const QVariant active = s.value(QStringLiteral("isActive"));
    if (active.isValid() && !active.isNull())
        m_active = active.toBool();
    const QVariant province = s.value(QStringLiteral("selectedProvince"));
    const QVariant district = s.value(QStringLiteral("selectedDistrict"));
    m_province = province.isValid() && !province.isNull() ? std::optional<QString>(province.toString()) : std::nullopt;
    m_district = district.isValid() && !district.isNull() ? std::optional<QString>(district.toString()) : std::nullopt;
    // If the city names have not arrived yet, the districts are left alone here; loadCityData
    // fills them when it finishes, using the province restored above.
    if (m_province && CityDataHelper::getCityNames().contains(*m_province))
        m_districts = CityDataHelper::getDistrictsByCity(*m_province);
    // Assigned directly because markChanged cannot lower the flag; refreshSave below then shows it
    // on the button.
    m_changed = s.value(QStringLiteral("changesMade")).toBool();
    m_type->setCurrentIndex(m_type->findData(int(m_typeValue)));
    refreshStatus();
    refreshProvinceBox();
    refreshDistrictBox();
    refreshSave();
    const double offset = s.value(QStringLiteral("scrollOffset")).toDouble();
    if (offset > 0) {
        QPointer<EditBuildingScreen> self(this);
        // Waits for the next turn of the event loop: a scroll bar limits its value to its current
        // range, which can still be too small before the content is laid out. An offset of 400 set
        // against a range of 0 would end up as 0.
        QTimer::singleShot(0, this, [self, offset] {
            if (self)
                self->m_scroll->verticalScrollBar()->setValue(static_cast<int>(offset));
        });
    }
}
