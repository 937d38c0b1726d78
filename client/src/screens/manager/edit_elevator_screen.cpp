/*
 * Builds the form for editing one elevator's record, checks that the user may use it, and saves
 * the result. The constructor lays out the cards, draws them once with everything closed, then
 * starts the role check, which either opens the form or leaves the screen. Each edit goes through
 * markChanged to refresh, which redraws the widgets from a few shared flags (access checked,
 * technician, changed, saving). A save validates the texts, builds a new record over the stored
 * one and sends both to the service. On the desktop the fields are also written to the route state
 * on leaving and read back on the first frame, if they belong to the same elevator.
 */
#include "screens/manager/edit_elevator_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/date_picker_dialog.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/qr_session_control.h"
#include "providers/route_provider.h"
#include "services/cache/data_cache_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "enums/enum_names.h"
#include "models/user.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QGraphicsOpacityEffect>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The elevator as stored after a save; the saved copy when it cannot be read.
QCoro::Task<Elevator> ee_storedElevator(IElevatorService* elevators, Elevator saved)
{
    // The update has already gone through when this runs, so a failed read is only logged and the
    // caller still gets a record to show. `saved` is taken by value because the coroutine has to
    // keep its own copy across the suspension.
    try {
        co_return co_await elevators->getElevator(saved.id);
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Saved elevator could not be read back: ") + Logger::errorText(e));
    }
    // Reached only after a caught exception; a successful read has already returned above.
    co_return saved;
}

// Keeps a decimal part on whole speeds: 2 gives "2" and becomes "2.0", while 1.6 stays "1.6".
QString ed_speedText(double speed)
{
    // Fifteen significant digits hide binary rounding noise. Format 'g' switches to an exponent
    // for very large or very small values, and the test for 'e' keeps ".0" from being added to a
    // text such as "1e+15".
    QString text = QString::number(speed, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// A speed never groups thousands: "1.600" and "1,6" are both 1,6 m/s.
const TurkishNumber::Rule kEdSpeed{.maxDecimals = 2, .grouping = false, .negative = false};

// Empty when the text is not a whole number by the rule or is above 1e9. The bound is tested
// before the cast, since converting a double that does not fit an int is undefined.
std::optional<int> ed_wholeNumber(const QString& text)
{
    const std::optional<double> value = TurkishNumber::parse(text, TurkishNumber::kWhole);
    return value && *value <= 1e9 ? std::optional(int(*value)) : std::nullopt;
}

// Reads with the same rule as the speed validator, so a text that passes validation also yields a
// number for the record.
std::optional<double> ed_decimalNumber(const QString& text) { return TurkishNumber::parse(text, kEdSpeed); }

// The field's own reason for a text it cannot read, else `invalid` when the
// number is below 1 (or not above 0 for a decimal).
QString ed_numberError(const QVariant& value, const QString& field, TurkishNumber::Rule rule, const QString& invalid)
{
    const TurkishNumber::Reading reading = TurkishNumber::read(value.toString(), field, rule);
    // No value means the text could not be read; `invalid` steps in when the reader gave no reason
    // of its own, so an unreadable text is not reported as valid.
    if (!reading.value)
        return reading.error.isEmpty() ? invalid : reading.error;
    // An empty string means valid. A capacity of "0" reads as 0, which is below 1, and gives
    // `invalid`; a speed of "0,5" is above 1e-9 and passes. The tiny bound stands in for "greater
    // than zero", as the speed rule allows no more than two decimals.
    return *reading.value < (rule.maxDecimals == 0 ? 1 : 1e-9) ? invalid : QString();
}

// The chips have three states but an optional bool has no value for the third, so an unset flag
// travels as the string "unknown". ed_flagOf is the inverse.
QVariant ed_flagValue(const std::optional<bool>& flag) { return flag ? QVariant(*flag) : QVariant(QStringLiteral("unknown")); }
std::optional<bool> ed_flagOf(const QVariant& value)
{
    // The type is tested, not just converted: QVariant's toBool turns a non-empty string such as
    // "unknown" into true, which would record an unknown gear as present.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

QList<FilterChoice> ed_chipChoices()
{
    // These values have to match what ed_flagValue produces, type included, so that a stored flag
    // can select its chip.
    return {{true, QStringLiteral("Var")}, {false, QStringLiteral("Yok")}, {QStringLiteral("unknown"), QStringLiteral("Bilinmiyor")}};
}

// Returns the card and hands back through `rows` the layout the caller fills. With `badge` given,
// a hidden label is added to the header and returned too. The card has no parent yet; the layout
// it is added to gives it one.
QWidget* ed_formCard(const QString& title, const QString& icon, QVBoxLayout*& rows, QLabel** badge = nullptr)
{
    auto* card = new QFrame;
    // The style rule below selects by this name, so the border and background apply to the card
    // and are not inherited by the widgets inside it.
    card->setObjectName(QStringLiteral("editCard"));
    card->setStyleSheet(QStringLiteral("#editCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* l = Box::column(card, {16, 16, 16, 16}, 10);
    auto* header = new QHBoxLayout;
    header->addWidget(new IconBox(icon, AppColors::primary, AppColors::withOpacity(AppColors::primary, 10), 36, 20, 8));
    header->addWidget(AppTypography::titleMedium().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(title), 1);
    if (badge) {
        *badge = AppTypography::labelSmall().withColor(Qt::white).withWeight(QFont::Bold).label(QString());
        (*badge)->hide();
        header->addWidget(*badge);
    }
    l->addLayout(header);
    rows = new QVBoxLayout;
    rows->setSpacing(10);
    l->addLayout(rows);
    return card;
}

} // namespace

// `elevator` is moved into the member first, so everything after the initializer list reads
// m_elevator and not the parameter.
EditElevatorScreen::EditElevatorScreen(Elevator elevator, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_elevator(std::move(elevator))
{
    setObjectName(QStringLiteral("EditElevatorScreen"));
    m_hasWarranty = m_elevator.hasWarranty;
    // The stored end is a moment in time, and the form edits a calendar day. Converting to the
    // firm's zone first matters near midnight: 21:00 UTC is already the next day in a zone three
    // hours ahead.
    if (m_elevator.warrantyEnd)
        m_warrantyEnd = m_elevator.warrantyEnd->toTimeZone(FirmTime::zone()).date();

    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("editElevatorInner"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(isDesktop() ? 24 : 16, isDesktop() ? 24 : 16, isDesktop() ? 24 : 16, 24);
    column->setSpacing(isDesktop() ? 24 : 16);
    // two columns on the desktop; one under the other on a phone's width
    auto* row = new QBoxLayout(isDesktop() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    row->setSpacing(24);
    auto* left = new QVBoxLayout;
    left->setSpacing(24);
    left->addWidget(buildBasicInfoCard());
    left->addWidget(buildWarrantyCard());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(buildTechnicalInfoCard());
    right->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    column->addLayout(row);
    m_save = new BusyButton(QStringLiteral("Henüz Değişiklik Yapılmadı"), BusyButton::Spinner::replacesIcon);
    m_save->setObjectName(QStringLiteral("saveElevatorButton"));
    m_save->setFixedHeight(56);
    m_save->setSpinnerColor(Qt::white);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                         "font-weight: 600; } QPushButton:disabled { background: #BDBDBD; }")
                              .arg(AppColors::css(AppColors::primary)));
    startsRequest(m_save, [this] { return saveChanges(); });
    column->addWidget(m_save);
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(inner);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, #editElevatorInner { background: %1; }")
                                .arg(isDesktop() ? QStringLiteral("white") : QStringLiteral("#F5F5F5")));
    // Page 0 is the form and page 1 the spinner; refresh picks the page by index, so the order of
    // the two addWidget calls matters.
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_scroll);
    auto* busy = new QWidget;
    auto* bl = new QVBoxLayout(busy);
    bl->addWidget(new CircularProgress(40, AppColors::primary), 0, Qt::AlignCenter);
    m_stack->addWidget(busy);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (isDesktop())
        layout->addWidget(m_stack);
    else
        layout->addWidget(new PageScaffold(new CustomAppBar({.title = QStringLiteral("Asansör Düzenle")}), m_stack));

    // Has to come after all cards, the save button and the stack exist, because refresh
    // dereferences them without checks. It also shows the form disabled, as access has not been
    // confirmed yet.
    refresh();
    // Started last because the check may call refresh or leave, which need the finished screen.
    QCoro::connect(checkUserRoleAndQrSession(), this, [] {});
}

// Null when the key is unknown or belongs to a field that is not a TextInput.
TextInput* EditElevatorScreen::field(const QString& key) const { return qobject_cast<TextInput*>(m_form.field(key)); }

// Dereferences the field without a check, so the key must be one that was registered through
// addField.
QString EditElevatorScreen::text(const QString& key) const { return field(key)->text(); }

// Registers the input with m_form, which is what makes it part of validation, of the enabling in
// refresh and of the saved view state. The text is set here, before the callers connect `edited`,
// so filling in the stored value does not count as a change.
TextInput* EditElevatorScreen::addField(TextInput* input, const QString& stored, const QString& requiredMessage)
{
    input->setText(stored);
    input->setRequired(true, requiredMessage);
    m_form.add(input);
    return input;
}

// The single gate for changes: refresh, selectDate and saveChanges all ask it. It is false until
// the role check has passed and again while a save runs.
bool EditElevatorScreen::isEditable() const { return m_accessChecked && !m_saving; }

QWidget* EditElevatorScreen::buildBasicInfoCard()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = ed_formCard(QStringLiteral("Temel Bilgiler"), QStringLiteral("info"), rows);
    auto* name = addField(new TextInput(QStringLiteral("name"), QStringLiteral("Asansör Adı"),
                                        {.hint = QStringLiteral("Asansör adını girin"), .maxLength = TextLimits::elevatorName,
                                         .counted = false}),
                          m_elevator.name, QStringLiteral("Asansör Adı zorunludur"));
    auto* serial = addField(new TextInput(QStringLiteral("serialNumber"), QStringLiteral("Asansör Kimlik Numarası"),
                                          {.hint = QStringLiteral("Kimlik numarasını girin"),
                                           .maxLength = TextLimits::serialNumber, .counted = false}),
                            m_elevator.serialNumber, QStringLiteral("Kimlik Numarası zorunludur"));
    const TextInput::Options brandName{.maxLength = TextLimits::brand, .counted = false};
    auto* brand = addField(new TextInput(QStringLiteral("brand"), QStringLiteral("Marka"), brandName), m_elevator.brand,
                           QStringLiteral("Marka zorunludur"));
    auto* model = addField(new TextInput(QStringLiteral("model"), QStringLiteral("Model"), brandName), m_elevator.model,
                           QStringLiteral("Model zorunludur"));
    rows->addWidget(name);
    rows->addWidget(serial);
    rows->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("Marka ve Model")));
    auto* pair = new QHBoxLayout;
    pair->addWidget(brand);
    pair->addWidget(model);
    rows->addLayout(pair);
    // `stored` is read from the field when the connection is made and kept in the lambda, so each
    // edit is compared with the initial text. Typing the old value back does not lower the flag,
    // since markChanged can only raise it.
    for (TextInput* f : {name, serial, brand, model})
        connect(f, &FormInput::edited, this, [this, f, stored = f->text()] { if (f->text() != stored) markChanged(); });
    return card;
}

QWidget* EditElevatorScreen::buildTechnicalInfoCard()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = ed_formCard(QStringLiteral("Teknik Bilgiler"), QStringLiteral("settings"), rows);
    auto* capacity = addField(new TextInput(QStringLiteral("capacity"), QStringLiteral("Kapasite"),
                                            {.hint = QStringLiteral("Ağırlık kapasitesi (kg)"), .inputHints = Qt::ImhDigitsOnly}),
                              QString::number(m_elevator.capacity), QStringLiteral("Kapasite zorunludur"));
    // The validator runs on top of the required check and refuses texts that are not whole numbers
    // as well as 0.
    capacity->setValidator([](const QVariant& v) {
        return ed_numberError(v, QStringLiteral("Kapasite"), TurkishNumber::kWhole, QStringLiteral("Geçerli bir kapasite girin"));
    });
    auto* stops = addField(new TextInput(QStringLiteral("numberOfStops"), QStringLiteral("Durak Sayısı"),
                                         {.hint = QStringLiteral("Durak sayısı (durak)"), .inputHints = Qt::ImhDigitsOnly}),
                           QString::number(m_elevator.numberOfStops), QStringLiteral("Durak sayısı zorunludur"));
    stops->setValidator([](const QVariant& v) {
        return ed_numberError(v, QStringLiteral("Durak sayısı"), TurkishNumber::kWhole,
                              QStringLiteral("Geçerli bir durak sayısı girin"));
    });
    // The speed is shown with a point, as ed_speedText writes it, and may be typed with a comma;
    // kEdSpeed reads both as the decimal mark.
    auto* speed = addField(new TextInput(QStringLiteral("speed"), QStringLiteral("Hız"),
                                         {.hint = QStringLiteral("Hız (m/s)"), .inputHints = Qt::ImhFormattedNumbersOnly}),
                           ed_speedText(m_elevator.speed), QStringLiteral("Hız zorunludur"));
    speed->setValidator(
        [](const QVariant& v) { return ed_numberError(v, QStringLiteral("Hız"), kEdSpeed, QStringLiteral("Geçerli bir hız girin")); });
    auto* rope = addField(new TextInput(QStringLiteral("ropeSize"), QStringLiteral("Halat Ölçüsü"), {.hint = QStringLiteral("Örn: 8mm veya 8x19")}),
                          m_elevator.ropeSize, QStringLiteral("Halat ölçüsü zorunludur"));
    rows->addWidget(capacity);
    auto* pair = new QHBoxLayout;
    pair->addWidget(stops);
    pair->addWidget(speed);
    rows->addLayout(pair);
    rows->addWidget(rope);
    // The number fields compare values, not texts, so another spelling of the stored number is no
    // change: "1,6" typed over a speed of "1.6" is equal. A text that cannot be read gives an
    // empty optional, which differs from the stored number and therefore does count.
    connect(capacity, &FormInput::edited, this, [this, capacity] { if (ed_wholeNumber(capacity->text()) != std::optional(m_elevator.capacity)) markChanged(); });
    connect(stops, &FormInput::edited, this, [this, stops] { if (ed_wholeNumber(stops->text()) != std::optional(m_elevator.numberOfStops)) markChanged(); });
    connect(speed, &FormInput::edited, this, [this, speed] { if (ed_decimalNumber(speed->text()) != std::optional(m_elevator.speed)) markChanged(); });
    connect(rope, &FormInput::edited, this, [this, rope] { if (rope->text() != m_elevator.ropeSize) markChanged(); });

    rows->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("Mekanik Özellikler")));
    auto* chips = new QBoxLayout(isDesktop() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The chips and the two dropdowns below are not added to m_form. They are kept as members
    // instead, and refresh, updatedRecord and the state methods handle them by name; a new choice
    // field has to be added in each of those places.
    m_gear = new ChoiceChips(QStringLiteral("hasGear"), QStringLiteral("Dişli Durumu"), ed_chipChoices());
    m_gear->setValue(ed_flagValue(m_elevator.hasGear));
    m_motor = new ChoiceChips(QStringLiteral("hasMotor"), QStringLiteral("Mot Durumu"), ed_chipChoices());
    m_motor->setValue(ed_flagValue(m_elevator.hasMotor));
    // Connected after setValue, so showing the stored flag does not raise the change flag.
    connect(m_gear, &FormInput::edited, this, [this] { markChanged(); });
    connect(m_motor, &FormInput::edited, this, [this] { markChanged(); });
    chips->addWidget(m_gear);
    chips->addWidget(m_motor);
    rows->addLayout(chips);
    QList<FilterChoice> types;
    for (ElevatorType t : {ElevatorType::passenger, ElevatorType::freight, ElevatorType::service, ElevatorType::hospital,
                           ElevatorType::residential, ElevatorType::panoramic, ElevatorType::dumbwaiter,
                           ElevatorType::hydraulic, ElevatorType::other})
        types << FilterChoice{enumName(t), displayName(t)};
    // The choices carry enum names as values and display names as texts. updatedRecord turns the
    // chosen name back into the enum, so the values must stay names that elevatorTypeFromName can
    // read.
    m_type = new EnumDropdown(QStringLiteral("elevatorType"), QStringLiteral("Asansör Tipi"), types);
    m_type->setValue(enumName(m_elevator.type));
    QList<FilterChoice> labels{{QStringLiteral("red"), QStringLiteral("Kırmızı")},
                               {QStringLiteral("blue"), QStringLiteral("Mavi")},
                               {QStringLiteral("green"), QStringLiteral("Yeşil")},
                               {QStringLiteral("yellow"), QStringLiteral("Sarı")}};
    m_label = new EnumDropdown(QStringLiteral("labelColor"), QStringLiteral("Etiket Rengi"), labels);
    m_label->setValue(enumName(m_elevator.labelColor));
    // a choice, even of the value already shown, counts as a change
    connect(m_type->comboBox(), &QComboBox::activated, this, [this] { markChanged(); });
    connect(m_label->comboBox(), &QComboBox::activated, this, [this] { markChanged(); });
    rows->addWidget(m_type);
    rows->addWidget(m_label);
    return card;
}

QWidget* EditElevatorScreen::buildWarrantyCard()
{
    QVBoxLayout* rows = nullptr;
    // The card and its badge are kept in members because refresh dims the card and sets the badge
    // for technicians.
    m_warrantyCard = ed_formCard(QStringLiteral("Garanti Bilgileri"), QStringLiteral("verified_user"), rows, &m_badge);
    auto* status = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Garanti Durumu")));
    m_warrantyStatus = AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QString());
    texts->addWidget(m_warrantyStatus);
    status->addLayout(texts, 1);
    m_warrantySwitch = new ToggleSwitch;
    m_warrantySwitch->setObjectName(QStringLiteral("warrantySwitch"));
    m_warrantySwitch->setChecked(m_hasWarranty);
    connect(m_warrantySwitch, &QAbstractButton::toggled, this, [this](bool on) {
        // Ignores a toggle that only brings the switch in line with the member.
        // restoreStateFromNavigation relies on this by setting m_hasWarranty before it moves the
        // switch.
        if (on == m_hasWarranty)
            return;
        m_hasWarranty = on;
        markChanged(true);
    });
    status->addWidget(m_warrantySwitch);
    rows->addLayout(status);
    m_endRow = new ClickableFrame;
    m_endRow->setObjectName(QStringLiteral("warrantyEndRow"));
    auto* er = Box::row(m_endRow, {0, 4, 0, 4});
    auto* et = new QVBoxLayout;
    et->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Garanti Bitiş Tarihi")));
    m_endText = AppTypography::bodyMedium().label(QString());
    et->addWidget(m_endText);
    er->addLayout(et, 1);
    m_endArrow = new IconView(QStringLiteral("arrow_forward_ios"), AppColors::textSecondary, 16);
    er->addWidget(m_endArrow);
    connect(m_endRow, &ClickableFrame::clicked, this, &EditElevatorScreen::selectDate);
    rows->addWidget(m_endRow);
    return m_warrantyCard;
}

// Tests isHidden and not isVisible: a label is not visible while its window is not shown, though
// its badge may well be set. isHidden reports only whether the label itself was hidden.
QString EditElevatorScreen::warrantyBadge() const { return m_badge->isHidden() ? QString() : m_badge->text(); }

// `warranty` also marks the warranty as touched, which drives the orange badge and the extra words
// in the success message. Both flags stay up after a failed save, so the same changes can be sent
// again.
void EditElevatorScreen::markChanged(bool warranty)
{
    // Filling the fields from saved state can trigger the same signals as typing; those must not
    // count as the user's changes.
    if (m_restoring)
        return;
    m_changed = true;
    if (warranty)
        m_warrantyChanged = true;
    refresh();
}

// Derives the look of the whole form from the current flags and changes none of them, so it can be
// called after any change of state and as often as needed.
void EditElevatorScreen::refresh()
{
    const bool editable = isEditable();
    for (FormInput* f : m_form.fields())
        f->setEnabled(editable);
    // These four are outside m_form, so the loop above does not reach them.
    for (FormInput* f : std::initializer_list<FormInput*>{m_gear, m_motor, m_type, m_label})
        f->setEnabled(editable);
    // Technicians may edit the rest of the form, but the warranty is read-only for them.
    const bool warrantyEditable = editable && !m_technician;
    m_warrantySwitch->setEnabled(warrantyEditable);
    m_warrantyStatus->setText(m_hasWarranty ? QStringLiteral("Garanti Devam Ediyor") : QStringLiteral("Garanti Kapsamında Değil"));
    AppTypography::bodyMedium().withWeight(QFont::DemiBold).withColor(m_hasWarranty ? Shades::green500 : Shades::red500).applyTo(m_warrantyStatus);
    m_endRow->setVisible(m_hasWarranty);
    m_endRow->setEnabled(warrantyEditable);
    m_endArrow->setVisible(warrantyEditable);
    if (m_warrantyEnd) {
        m_endText->setText(m_warrantyEnd->toString(QStringLiteral("dd.MM.yyyy")));
        AppTypography::bodyMedium().withColor(AppColors::textPrimary).applyTo(m_endText);
    } else {
        m_endText->setText(QStringLiteral("Tarih seçiniz"));
        AppTypography::bodyMedium().withColor(AppColors::textSecondary).applyTo(m_endText);
    }
    QString badge;
    QColor badgeColor;
    // The read-only badge takes precedence over the changed one. With neither, the text stays
    // empty and the label is hidden.
    if (m_technician) {
        badge = QStringLiteral("Sadece Okuma");
        badgeColor = AppColors::textSecondary;
    } else if (m_warrantyChanged) {
        badge = QStringLiteral("Değişiklik Yapıldı");
        badgeColor = Shades::orange500;
    }
    m_badge->setText(badge);
    m_badge->setVisible(!badge.isEmpty());
    m_badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;").arg(AppColors::css(badgeColor)));
    // Each refresh installs a new effect; the widget owns it and deletes the previous one when the
    // next is set, so effects do not pile up.
    if (m_technician) {
        auto* dim = new QGraphicsOpacityEffect(m_warrantyCard);
        dim->setOpacity(0.5);
        m_warrantyCard->setGraphicsEffect(dim);
    }
    m_save->setBusy(m_saving);
    if (m_saving)
        m_save->setLabel(QStringLiteral("Kaydediliyor..."));
    else if (m_changed)
        m_save->setLabel(QStringLiteral("Değişiklikleri Kaydet"));
    else
        m_save->setLabel(QStringLiteral("Henüz Değişiklik Yapılmadı"));
    m_save->setButtonIcon(AppIcons::icon(m_changed ? QStringLiteral("save") : QStringLiteral("info"), Qt::white, 20));
    // Clickable only with something to save and access confirmed: right after construction both
    // are false, and after the role check the first edit enables it. While a save runs the enabled
    // state is not touched here.
    if (!m_saving)
        m_save->setEnabled(m_changed && editable);
    m_stack->setCurrentIndex(m_saving ? 1 : 0);
}

// Counts as a warranty change even when the picked day equals the current one.
void EditElevatorScreen::setWarrantyEnd(const QDate& day)
{
    m_warrantyEnd = day;
    markChanged(true);
}

void EditElevatorScreen::selectDate()
{
    // Asks again although refresh disables the row, so a direct call cannot open the picker for a
    // technician or during a save.
    if (!isEditable() || m_technician)
        return;
    const QDate now = FirmTime::today();
    // The picker starts at today and the initial day has to lie within its range. An end that is
    // today or later is kept; an expired or missing one is replaced by a day 365 days from today.
    const QDate initial = m_warrantyEnd && *m_warrantyEnd >= now ? *m_warrantyEnd : now.addDays(365);
    // The dialog reports back later, when the screen may already be gone; the guarded pointer
    // turns that into a no-op.
    QPointer<EditElevatorScreen> self(this);
    DatePickerDialog::open(this, initial, now, QDate(2100, 1, 1), [self](const QDate& day) {
        if (self)
            self->setWarrantyEnd(day);
    });
}

// Turns the user away with a message. It is shown on the window, not on this screen, so that it
// outlasts the screen being closed. Desktop goes back through the routes, otherwise the page is
// popped; with neither available only the message appears.
void EditElevatorScreen::leave(const QString& message)
{
    QWidget* host = window();
    SnackBar::warning(host, message, 3000);
    if (isDesktop() && routes())
        routes()->navigateBack();
    else if (pages())
        pages()->pop();
}

// Decides whether the form opens. Each refusal returns before m_accessChecked is set, so the
// fields stay disabled even if leaving does not close the screen at once.
OwnedTask<void> EditElevatorScreen::checkUserRoleAndQrSession()
{
    QPointer<EditElevatorScreen> self(this);
    std::optional<User> user;
    try {
        // A failure here is logged and leaves `user` empty, so it ends the same way as having no
        // user.
        user = co_await context().service<IAuthService>().getCurrentUser();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Kullanıcı rolü kontrol edilirken hata oluştu"), e);
    }
    // The screen can be destroyed while the request is pending, so no member may be touched before
    // this test.
    if (!self)
        co_return;
    // without a known user the form stays closed to changes
    if (!user) {
        leave(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        co_return;
    }
    if (user->role == UserRole::buildingManager) {
        leave(QStringLiteral("Bu işlem için yetkiniz bulunmamaktadır"));
        co_return;
    }
    m_technician = user->role == UserRole::technician;
    // A technician needs an active QR session for this very elevator; a session for another one is
    // refused like none at all. Other roles that got this far need no session.
    if (m_technician) {
        // A missing service container or session service gives null, which counts as no session.
        const IQrSessionControl* session = context().services ? context().services->tryGet<IQrSessionControl>() : nullptr;
        const bool inSession = session && session->isSessionActive() && session->sessionElevatorId() == m_elevator.id;
        if (!inSession) {
            Logger::warning(QStringLiteral("Teknisyen QR session olmadan asansör düzenleme ekranına erişmeye çalıştı"));
            leave(QStringLiteral("Bu asansörü düzenlemek için QR kod okutmalısınız"));
            co_return;
        }
    }
    // Set before refresh, because refresh reads it through isEditable to enable the fields; the
    // signal follows once the form is usable.
    m_accessChecked = true;
    refresh();
    emit accessChecked_();
}

Elevator EditElevatorScreen::updatedRecord() const
{
    // Starts from the stored record, so everything the form has no field for is carried over
    // unchanged.
    Elevator e = m_elevator;
    e.name = text(QStringLiteral("name"));
    e.serialNumber = text(QStringLiteral("serialNumber"));
    e.brand = text(QStringLiteral("brand"));
    e.model = text(QStringLiteral("model"));
    e.ropeSize = text(QStringLiteral("ropeSize"));
    // The number fields fall back to the stored value when the text cannot be read, so the record
    // can be built at any time, not only after validation.
    e.capacity = ed_wholeNumber(text(QStringLiteral("capacity"))).value_or(m_elevator.capacity);
    e.numberOfStops = ed_wholeNumber(text(QStringLiteral("numberOfStops"))).value_or(m_elevator.numberOfStops);
    e.speed = ed_decimalNumber(text(QStringLiteral("speed"))).value_or(m_elevator.speed);
    e.hasGear = ed_flagOf(m_gear->value());
    e.hasMotor = ed_flagOf(m_motor->value());
    e.type = elevatorTypeFromName(m_type->value().toString());
    e.labelColor = labelColorFromName(m_label->value().toString());
    e.hasWarranty = m_hasWarranty;
    // The chosen day becomes midnight on the firm's clock, matching how the constructor turned the
    // stored moment into a day. Warranty on without a day clears the end; with the warranty off
    // the end is carried over from the stored record.
    if (m_hasWarranty)
        e.warrantyEnd = m_warrantyEnd ? std::optional(FirmTime::wallTime(*m_warrantyEnd, QTime(0, 0))) : std::nullopt;
    e.updatedAt = FirmTime::now();
    return e;
}

// For callers that do not wait for the result; saveChanges reports success and failure to the user
// itself.
void EditElevatorScreen::save() { QCoro::connect(saveChanges(), this, [] {}); }

bool EditElevatorScreen::validateFields() { return m_form.validateAll(); }

OwnedTask<void> EditElevatorScreen::saveChanges()
{
    // Validation comes last in the chain, so messages appear under the fields only when a save
    // could really start. Since isEditable is false during a save, a second call returns here
    // instead of sending the record twice.
    if (!isEditable() || !m_changed || !validateFields())
        co_return;
    QPointer<EditElevatorScreen> self(this);
    m_saving = true;
    refresh();
    // Built once before the wait, so the record sent and the one used afterwards are the same.
    const Elevator updated = updatedRecord();
    try {
        // Lives in the coroutine's frame, so it stays valid while the update below is awaited.
        ElevatorService elevators(context().service<DataCacheService>(), context().service<IElevatorService>());
        co_await elevators.updateElevatorChanges(m_elevator, updated);
        if (!self)
            co_return;
        m_saving = false;
        refresh();
        QString message = QStringLiteral("Asansör başarıyla güncellendi");
        // Adds a part on the warranty only if it was touched: the end date and "aktif edildi" when
        // it is on, "garanti kaldırıldı" when it is off. Without a chosen day the date is left
        // out.
        if (m_warrantyChanged)
            message += m_hasWarranty ? QStringLiteral(", garanti ") +
                                           (m_warrantyEnd ? m_warrantyEnd->toString(QStringLiteral("dd.MM.yyyy")) +
                                                                QStringLiteral(" tarihine kadar")
                                                          : QString()) +
                                           QStringLiteral(" aktif edildi")
                                     : QStringLiteral(", garanti kaldırıldı");
        QWidget* host = window();
        // Shown before navigating and on the window, so the message stays while the screen is
        // replaced.
        SnackBar::show(host, message, SnackKind::brand, 3000);
        if (isDesktop() && routes()) {
            // the detail shows the stored row, not the form's copy of it
            const Elevator stored = co_await ee_storedElevator(&context().service<IElevatorService>(), updated);
            // Reading the stored row was another wait, so both the screen and its routes are
            // checked again.
            if (self && routes())
                routes()->showSavedElevatorDetail(context().entryId, stored);
        }
        else if (pages())
            pages()->pop(true);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Asansör güncellenirken hata oluştu: ") + Logger::errorText(e));
        if (!self)
            co_return;
        // Brings back the form with the typed texts and the change flag intact, so the user can
        // correct something and save again.
        m_saving = false;
        refresh();
        showInfo(QStringLiteral("Hata: ") + SnackBar::messageOf(e, QStringLiteral("Asansör güncellenirken bir hata oluştu")));
    }
}

// Saved view state ----------------------------------------------------------------------

void EditElevatorScreen::onFirstFrame() { restoreStateFromNavigation(); }

void EditElevatorScreen::onLeave() { saveStateToNavigation(); }

// Keeps the form's current contents with the elevators route. Works only on the desktop with
// routes present.
void EditElevatorScreen::saveStateToNavigation()
{
    if (!isDesktop() || !routes())
        return;
    try {
        QVariantMap state = m_form.values(); // the texts by their keys
        // Adds what m_form does not hold. The enum names get a type prefix, e.g. "LabelColor.red",
        // which restoring strips again, and an unknown gear or motor is stored as a null value.
        // The elevator's id is kept so that restoring can tell whose fields these are.
        state.insert(QVariantMap{
            {QStringLiteral("hasWarranty"), m_hasWarranty},
             {QStringLiteral("warrantyEnd"),
              m_warrantyEnd ? QVariant(DateTimeUtils::toIso(FirmTime::dayStart(*m_warrantyEnd))) : QVariant()},
             {QStringLiteral("labelColor"), QStringLiteral("LabelColor.") + m_label->value().toString()},
             {QStringLiteral("elevatorType"), QStringLiteral("ElevatorType.") + m_type->value().toString()},
             {QStringLiteral("hasGear"), ed_flagOf(m_gear->value()) ? QVariant(*ed_flagOf(m_gear->value())) : QVariant()},
             {QStringLiteral("hasMotor"), ed_flagOf(m_motor->value()) ? QVariant(*ed_flagOf(m_motor->value())) : QVariant()},
             {QStringLiteral("scrollOffset"), double(m_scroll->verticalScrollBar()->value())},
             {QStringLiteral("elevatorId"), m_elevator.id}});
        routes()->updateStateForRoute(ManagerRoute::elevators, state);
    } catch (const std::exception& e) {
        // Only logged, so a failure to keep the state does not stop the user from leaving.
        Logger::error(QStringLiteral("EditElevatorScreen: Error saving state: ") + Logger::errorText(e));
    }
}

void EditElevatorScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    try {
        const std::optional<QVariantMap> state = routes()->getCurrentNavigationState();
        // State with another id belongs to a different elevator, and filling it in would put that
        // one's data into this record.
        if (!state || state->isEmpty() || state->value(QStringLiteral("elevatorId")).toString() != m_elevator.id)
            return;
        Logger::info(QStringLiteral("EditElevatorScreen: State restored from navigation"));
        // Raised before the first setValue and lowered on both ways out, normal and by exception.
        // Were it left up, markChanged would ignore the user's later edits and the save button
        // would not react to them.
        m_restoring = true;
        // A key absent from the state leaves its field with the stored value.
        for (FormInput* f : m_form.fields())
            if (state->contains(f->key()))
                f->setValue(state->value(f->key()).toString());
        if (const QVariant w = state->value(QStringLiteral("hasWarranty")); w.isValid() && !w.isNull()) {
            // The member goes first: the toggled handler then sees no difference and does not mark
            // a change.
            m_hasWarranty = w.toBool();
            m_warrantySwitch->setChecked(m_hasWarranty);
        }
        // A null end leaves the day from the stored record in place, while a text that cannot be
        // parsed clears it.
        if (const QVariant end = state->value(QStringLiteral("warrantyEnd")); end.isValid() && !end.isNull()) {
            const QDateTime parsed = DateTimeUtils::parseIsoOrInvalid(end.toString());
            m_warrantyEnd = parsed.isValid() ? std::optional(parsed.date()) : std::nullopt;
        }
        // A value without the expected prefix is ignored and the dropdown keeps the stored choice;
        // "LabelColor.red" selects "red".
        const auto restoreChoice = [&](const QString& key, const QString& prefix, EnumDropdown* box) {
            const QString text = state->value(key).toString();
            if (text.startsWith(prefix))
                box->setValue(text.mid(prefix.size()));
        };
        restoreChoice(QStringLiteral("labelColor"), QStringLiteral("LabelColor."), m_label);
        restoreChoice(QStringLiteral("elevatorType"), QStringLiteral("ElevatorType."), m_type);
        for (auto [key, chips] : {std::pair{QStringLiteral("hasGear"), m_gear}, std::pair{QStringLiteral("hasMotor"), m_motor}})
            if (state->contains(key)) {
                // A missing key leaves the chips alone, while a null value, which is how saving
                // writes an unset flag, selects "unknown".
                const QVariant v = state->value(key);
                chips->setValue(v.isValid() && !v.isNull() ? QVariant(v.toBool()) : QVariant(QStringLiteral("unknown")));
            }
        m_restoring = false;
        // markChanged skipped its redraw during the restore, so the warranty texts and the date
        // row are brought up to date here.
        refresh();
        const double offset = state->value(QStringLiteral("scrollOffset")).toDouble();
        if (offset > 0)
            QTimer::singleShot(0, this, [self = QPointer<EditElevatorScreen>(this), offset] {
                if (self)
                    self->m_scroll->verticalScrollBar()->setValue(int(offset));
            });
    } catch (const std::exception& e) {
        m_restoring = false;
        Logger::error(QStringLiteral("EditElevatorScreen: Error restoring state: ") + Logger::errorText(e));
    }
}
