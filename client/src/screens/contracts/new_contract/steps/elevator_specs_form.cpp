/*
 * Builds the card form for one elevator and turns each edit into a whole specification. A change
 * to a field, the type, a checkbox or the warranty date ends in writeSpec, which reads the
 * widgets, lays the values over the last specification received and emits specChanged. The owner
 * hands the stored result back through setSpec, which fills the widgets with writing switched off,
 * so the two do not echo each other. refresh redraws what follows from the fields, such as the VAT
 * totals and the next button, and emits nothing. Limits act twice: a filter refuses keys while
 * typing, and each field's check gives its message when validate runs. Contract dates travel by
 * their own signals, outside the specification.
 */
#include "screens/contracts/new_contract/steps/elevator_specs_form.h"

#include "layouts/box_layouts.h"
#include "components/date_picker_dialog.h"
#include "components/detail_card.h"
#include "components/form_field.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"
#include "utils/validators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <QPointer>

#include <array>
#include <cmath>

namespace {

const QString kSpecsImportHint = QStringLiteral("Import: 9123 = Bilinmiyor");
const QString kSpecsImportHelp = QStringLiteral("Import modunda 9123 yazarak bilinmiyor olarak işaretleyebilirsiniz");
// 365 days of 86,400 seconds each. Leap days are not counted, so across a 29 February the result
// falls one day before the same calendar date of the next year.
constexpr qint64 kSpecsYearSeconds = 31'536'000;
constexpr qint64 kSpecsFiveYearsSeconds = 157'680'000;

// Refuses an edit that breaks the field's rule; the field keeps its text.
class SpecsEditRule : public QValidator {
public:
    SpecsEditRule(std::function<bool(const QString&)> accepts, QObject* parent)
        : QValidator(parent), m_accepts(std::move(accepts))
    {
    }
    // Intermediate is not used: half-typed text counts as Acceptable, so the line edit still
    // reports editingFinished for it. Whether the text is complete is left to the field's check
    // and to canContinue. Invalid makes the line edit drop the whole edit, a paste included.
    State validate(QString& input, int&) const override { return m_accepts(input) ? Acceptable : Invalid; }

private:
    std::function<bool(const QString&)> m_accepts;
};

// Leading zeros pass, since the number is compared and not the text. The fields that use this rule
// take at most four characters, which keeps toInt inside its range; a longer text that overflowed
// would read as 0, so a new caller needs a length limit too.
bool specsDigitsAtMost(const QString& text, int max)
{
    // Empty text must pass, or the last digit of a field could not be deleted.
    if (text.isEmpty())
        return true;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return text.toInt() <= max;
}

// A speed never groups thousands ("1.600" is 1,6 m/s); a fee may ("1.500").
const TurkishNumber::Rule kSpeedRule{.maxDecimals = 2, .grouping = false, .negative = false};
const TurkishNumber::Rule kFeeRule{.maxDecimals = 2, .grouping = true, .negative = false};

// A key is taken while the text can still become a number of the rule no
// larger than `max` ("1," on the way to "1,6").
bool specsTyping(const QString& text, TurkishNumber::Rule rule, double max)
{
    if (!TurkishNumber::mayBecome(text, rule))
        return false;
    // No value means the text is unfinished, so the limit waits until there is a number to
    // compare. With a max of 99.9, "99,9" passes while "100" is refused at its third key.
    const std::optional<double> value = TurkishNumber::parse(text, rule);
    return !value || *value <= max;
}

// In import mode "9123" is typed through fields whose limits would refuse it.
bool specsTypingUnknown(const QString& text)
{
    // Each prefix has to pass because the code arrives key by key: "9", "91", "912", "9123". For
    // "9124" this fails at the last key and the field's own limit decides. Empty text is excluded
    // here and left to that other rule.
    return !text.isEmpty() && QStringLiteral("9123").startsWith(text);
}

// Gives 0 for empty, non-numeric or overflowing text. canContinue relies on this and treats 0 as a
// missing number.
int specsInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// `otherwise` lets a caller tell unreadable text from a real 0: canContinue passes -1 for the fee,
// where 0 is a valid entry.
double specsReal(const QString& text, TurkishNumber::Rule rule, double otherwise = 0)
{
    return TurkishNumber::parse(text, rule).value_or(otherwise);
}

QString specsDay(const QDateTime& at) { return at.toString(QStringLiteral("dd/MM/yyyy")); }

// The button starts without a parent and is owned by the form once a layout takes it in.
QPushButton* specsTile(const QString& object)
{
    auto* tile = new QPushButton;
    tile->setObjectName(object);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(48);
    tile->setIcon(AppIcons::icon(QStringLiteral("calendar_today"), AppColors::primary, 18));
    tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; background: white;"
                                       " border: 1px solid #E0E0E0; border-radius: 8px; color: #333333; }"));
    return tile;
}

QLabel* specsNote(const QString& text, const QColor& tint)
{
    QLabel* note = AppTypography::bodySmall().withColor(tint.darker(130)).label(text);
    note->setWordWrap(true);
    // The tint is used at 25 of 255 opacity, about a tenth, so the darkened text of the same
    // colour stays readable on it.
    note->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,25); border-radius: 6px; padding: 8px; }")
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue()));
    return note;
}

} // namespace

ElevatorSpecsForm::ElevatorSpecsForm(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("elevator_form_%1").arg(m_in.elevatorIndex));
    // m_shown moves on with each setSpec, while m_in.spec keeps the specification given at
    // construction. writeSpec uses both: the serial number comes from m_in.spec and the base for
    // the copy is m_shown.
    m_shown = m_in.spec;
    const bool import = m_in.importMode;
    const ElevatorTechnicalSpecs& spec = m_in.spec;
    auto* column = Box::column(this, {0, 0, 0, 0}, 16);

    // Temel Bilgiler
    auto* basics = new DetailCard(QStringLiteral("Temel Bilgiler"), QStringLiteral("info"));
    basics->setObjectName(QStringLiteral("specsBasicsCard"));
    const QString serial = spec.serialNumber.isEmpty()
                               ? QStringLiteral("%1 - Asansör %2").arg(spec.blockName).arg(m_in.elevatorIndex + 1)
                               : spec.serialNumber;
    QLabel* serialText = AppTypography::titleMedium().label(serial);
    serialText->setObjectName(QStringLiteral("specsSerial"));
    basics->rows()->addWidget(serialText);
    basics->rows()->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Kimlik numaralı asansörün bilgileri girilmektedir")));
    const auto label = [import](const QString& name) { return import ? name : name + QStringLiteral(" *"); };
    // Makes a check that holds its own copies of the name and the mode, because the field calls it
    // long after this constructor has returned. An empty result means there is no error.
    const auto text = [](const QString& name, bool import) {
        return [name, import](const QString& v) -> QString {
            if (import)
                return Validators::validateFieldForImport(v, name).value_or(QString());
            return v.isEmpty() ? name + QStringLiteral(" alanı boş bırakılamaz") : QString();
        };
    };
    const auto anyText = [](const QString&) { return true; };
    FormTextField* brand = addField(QStringLiteral("brand"), label(QStringLiteral("Marka")),
                                    QStringLiteral("Asansör markası"), {}, {}, 0, anyText, text(QStringLiteral("Marka"), import));
    FormTextField* model = addField(QStringLiteral("model"), label(QStringLiteral("Model")),
                                    QStringLiteral("Asansör modeli"), {}, {}, 0, anyText, text(QStringLiteral("Model"), import));
    basics->rows()->addWidget(pair(brand, model));
    basics->rows()->addWidget(AppTypography::bodySmall().withWeight(500).withColor(AppColors::textSecondary).label(
        QStringLiteral("Asansör Tipi")));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("specsType"));
    m_type->setMinimumHeight(44);
    // Items are added in enum order starting at 0, so an item's index equals its enum value.
    // setCurrentIndex(int(spec.type)) here and in setSpec depends on that, while writeSpec reads
    // the value from the item data.
    for (size_t i = 0; i < EnumNames<ElevatorType>::names.size(); ++i)
        m_type->addItem(displayName(ElevatorType(i)), int(i));
    m_type->setCurrentIndex(int(spec.type));
    basics->rows()->addWidget(m_type);
    column->addWidget(basics);

    // Teknik Özellikler
    auto* technical = new DetailCard(QStringLiteral("Teknik Özellikler"), QStringLiteral("settings"));
    technical->setObjectName(QStringLiteral("specsTechnicalCard"));
    // The limit of 9999 already admits 9123, so this field needs no exception for import mode,
    // unlike speed and stops.
    FormTextField* capacity = addField(
        QStringLiteral("capacity"), label(QStringLiteral("Kapasite (kg)")), QStringLiteral("Örn: 630, 1000"),
        QStringLiteral("kg"), QStringLiteral("Maksimum: 9999 kg"), 4,
        [](const QString& t) { return specsDigitsAtMost(t, 9999); },
        [import](const QString& v) {
            return (import ? Validators::validateNumberForImport(v, QStringLiteral("Kapasite"))
                           : Validators::validateNumber(v, QStringLiteral("Kapasite")))
                .value_or(QString());
        });
    // Outside import mode four characters are enough for the largest speed, "99,9", and for two
    // decimals, as in "1,75". In import mode the key filter also lets 9123 through, which is far
    // above 99.9.
    FormTextField* speed = addField(
        QStringLiteral("speed"), label(QStringLiteral("Hız (m/s)")), QStringLiteral("Örn: 1,0, 1,6"),
        QStringLiteral("m/s"), QStringLiteral("Maksimum: 99,9 m/s"), import ? 6 : 4,
        [import](const QString& t) { return (import && specsTypingUnknown(t)) || specsTyping(t, kSpeedRule, 99.9); },
        [import](const QString& v) {
            return (import ? Validators::validateDecimalForImport(v) : Validators::validateDecimal(v)).value_or(QString());
        });
    technical->rows()->addWidget(pair(capacity, speed));
    // A count up to 200 fits in three characters. Import mode needs a fourth one for 9123, and the
    // extra test in the filter because 912 and 9123 both exceed 200.
    FormTextField* stops = addField(
        QStringLiteral("stops"), label(QStringLiteral("Durak Sayısı")), QStringLiteral("Örn: 6, 10"),
        QStringLiteral("durak"), QStringLiteral("Maksimum: 200 durak"), import ? 4 : 3,
        [import](const QString& t) { return (import && specsTypingUnknown(t)) || specsDigitsAtMost(t, 200); },
        [import](const QString& v) {
            return (import ? Validators::validateNumberForImport(v, QStringLiteral("Durak sayısı"))
                           : Validators::validateNumber(v, QStringLiteral("Durak sayısı")))
                .value_or(QString());
        });
    FormTextField* rope = addField(QStringLiteral("rope"), QStringLiteral("Halat Ölçüsü *"),
                                   QStringLiteral("Örn: 8x19, 10mm"), {}, QStringLiteral("Maksimum: 20 karakter"), 20,
                                   anyText, text(QStringLiteral("Halat ölçüsü"), import));
    technical->rows()->addWidget(pair(stops, rope));
    m_gear = new QCheckBox(QStringLiteral("Dişli Var"));
    m_gear->setObjectName(QStringLiteral("specsGear"));
    m_gear->setChecked(spec.hasGear);
    m_motor = new QCheckBox(QStringLiteral("Mot Var"));
    m_motor->setObjectName(QStringLiteral("specsMotor"));
    m_motor->setChecked(spec.hasMotor);
    technical->rows()->addWidget(pair(m_gear, m_motor));
    column->addWidget(technical);

    // Ücret ve Garanti
    auto* fees = new DetailCard(QStringLiteral("Ücret ve Garanti"), QStringLiteral("payments"));
    fees->setObjectName(QStringLiteral("specsFeeCard"));
    // Ten characters hold the largest fee written without grouping: "9999999,99". The check is the
    // same in both modes, and an empty fee is held back by canContinue.
    FormTextField* fee = addField(
        QStringLiteral("fee"), label(QStringLiteral("Aylık Bakım Ücreti")), QStringLiteral("Örn: 0 (ücretsiz), 300, 500"),
        QStringLiteral("₺/ay"), {}, 10, [](const QString& t) { return specsTyping(t, kFeeRule, 9'999'999.99); },
        [](const QString& v) { return Validators::validateDecimalOptional(v).value_or(QString()); });
    fees->rows()->addWidget(fee);
    m_freeNote = specsNote(QStringLiteral("Bu asansör ücretsiz olarak işaretlenecek"), AppColors::info);
    m_freeNote->setObjectName(QStringLiteral("specsFreeNote"));
    fees->rows()->addWidget(m_freeNote);
    m_warranty = new QCheckBox(QStringLiteral("Garanti Dahil"));
    m_warranty->setObjectName(QStringLiteral("specsWarranty"));
    m_warranty->setChecked(spec.hasWarranty);
    fees->rows()->addWidget(m_warranty);
    m_warrantyTile = specsTile(QStringLiteral("specsWarrantyDate"));
    fees->rows()->addWidget(m_warrantyTile);
    fees->rows()->addWidget(specsNote(
        QStringLiteral("Bu asansör periyodik bakıma dahil edilecektir. Sözleşme KDV'siz fiyatlar üzerinden yapılmaktadır"),
        AppColors::success));
    m_vatBox = new QFrame;
    m_vatBox->setObjectName(QStringLiteral("specsVatBox"));
    m_vatBox->setStyleSheet(QStringLiteral("QFrame#specsVatBox { border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* vat = new QVBoxLayout(m_vatBox);
    m_vatExcl = AppTypography::bodyMedium().label(QString());
    m_vatExcl->setObjectName(QStringLiteral("specsVatExcluded"));
    m_vatIncl = AppTypography::bodyMedium().withWeight(600).label(QString());
    m_vatIncl->setObjectName(QStringLiteral("specsVatIncluded"));
    vat->addWidget(m_vatExcl);
    vat->addWidget(m_vatIncl);
    fees->rows()->addWidget(m_vatBox);
    column->addWidget(fees);

    // Sözleşme Süresi, on the last elevator only
    if (m_in.isLastElevator) {
        auto* duration = new DetailCard(QStringLiteral("Sözleşme Süresi"), QStringLiteral("date_range"));
        duration->setObjectName(QStringLiteral("specsDurationCard"));
        // Both tiles are created together and stay null on the other elevators. refresh therefore
        // tests one of them before touching either.
        m_startTile = specsTile(QStringLiteral("specsContractStart"));
        m_endTile = specsTile(QStringLiteral("specsContractEnd"));
        auto* starts = new QWidget;
        auto* startColumn = Box::column(starts, {0, 0, 0, 0});
        startColumn->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Başlangıç")));
        startColumn->addWidget(m_startTile);
        auto* ends = new QWidget;
        auto* endColumn = Box::column(ends, {0, 0, 0, 0});
        endColumn->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Bitiş")));
        endColumn->addWidget(m_endTile);
        duration->rows()->addWidget(pair(starts, ends));
        duration->rows()->addWidget(specsNote(
            QStringLiteral("Tüm asansörler periyodik bakım kapsamındadır. Sözleşme bedelleri KDV hariçtir."), AppColors::info));
        m_duration = duration;
        column->addWidget(duration);
        connect(m_startTile, &QPushButton::clicked, this, [this] { openPicker(1); });
        connect(m_endTile, &QPushButton::clicked, this, [this] { openPicker(2); });
    }

    // Geri 3 : Devam et 7
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_back = new QPushButton(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::primary, 18), QStringLiteral("Geri"));
    m_back->setObjectName(QStringLiteral("specsBack"));
    m_back->setMinimumHeight(48);
    m_back->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                         " border-radius: 8px; font-weight: 600; }")
                              .arg(AppColors::primary.name()));
    m_next = new QPushButton(QStringLiteral("Devam et"));
    m_next->setObjectName(QStringLiteral("specsNext"));
    m_next->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), Qt::white, 18));
    // Right-to-left layout puts the arrow after the text instead of before it.
    m_next->setLayoutDirection(Qt::RightToLeft);
    m_next->setMinimumHeight(48);
    m_next->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " font-weight: 600; }")
                              .arg(AppColors::primary.name()));
    buttons->addWidget(m_back, 3);
    buttons->addWidget(m_next, 7);
    column->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, &ElevatorSpecsForm::backRequested);
    // This checks that the required values are present and then hands over. The step manager runs
    // validate on nextRequested, and that is when messages appear under the fields.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (canContinue())
            emit nextRequested();
    });

    // the fields as the specification has them (0 shows empty here)
    brand->setText(spec.brand);
    model->setText(spec.model);
    capacity->setText(spec.capacity == 0 ? QString() : QString::number(spec.capacity));
    speed->setText(spec.speed == 0 ? QString() : formatDecimal(spec.speed));
    stops->setText(spec.numberOfStops == 0 ? QString() : QString::number(spec.numberOfStops));
    rope->setText(spec.ropeSize);
    fee->setText(spec.monthlyFee == 0 ? QString() : formatDecimal(spec.monthlyFee));
    m_warrantyUntil = spec.warrantyEndDate;

    // Signals are connected after the fields have been filled. Connected earlier, each setText
    // above would run writeSpec on a half-filled form and send out a specification with missing
    // values.
    for (FormTextField* f : std::as_const(m_fields))
        connect(f, &FormTextField::textChanged, this, [this] { writeSpec(); });
    // A combo box reports index -1 when nothing is selected. There is no item data to read then,
    // so nothing is written.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            writeSpec();
    });
    connect(m_gear, &QCheckBox::toggled, this, [this] { writeSpec(); });
    connect(m_motor, &QCheckBox::toggled, this, [this] { writeSpec(); });
    connect(m_warranty, &QCheckBox::toggled, this, [this](bool on) {
        // While setSpec loads, the date comes from the specification. Without this return, ticking
        // the box from code would invent a date and unticking it would clear one.
        if (m_loadingFromProvider)
            return;
        // Ticking the box proposes a date 365 days from now, but keeps a date that is already set.
        if (on && !m_warrantyUntil)
            m_warrantyUntil = FirmTime::now().addSecs(kSpecsYearSeconds);
        // The date goes with the warranty, so unticking and ticking again starts from a new
        // default and not from the date chosen before.
        if (!on)
            m_warrantyUntil.reset();
        writeSpec();
    });
    connect(m_warrantyTile, &QPushButton::clicked, this, [this] { openPicker(0); });
    // The fill above ran without any connected handler, so the notes, tiles and button have not
    // been set up until this call.
    refresh();
}

// Creates a field and registers it under `name`. `accepts` filters each edit and `check` supplies
// the message for validate. A maxLength of 0 leaves the length unlimited, and the mode decides
// whether the caller's hint and help or the import texts are shown.
FormTextField* ElevatorSpecsForm::addField(const QString& name, const QString& label, const QString& hint,
                                           const QString& unit, const QString& help, int maxLength,
                                           std::function<bool(const QString&)> accepts,
                                           std::function<QString(const QString&)> check)
{
    const bool import = m_in.importMode;
    // The unit does two jobs: it is the suffix, and its presence marks the field as numeric. A new
    // number field without a unit would get the plain text input hint.
    const bool numeric = !unit.isEmpty();
    auto* field = new FormTextField({.label = label,
                                     .hint = import ? kSpecsImportHint : hint,
                                     .helperText = import ? kSpecsImportHelp : help,
                                     .validator = std::move(check),
                                     .inputHints = numeric ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone,
                                     .suffix = unit});
    field->setObjectName(QStringLiteral("specs_") + name);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    // A line edit does not own its validator, so the field is made its parent and deletes it.
    field->lineEdit()->setValidator(new SpecsEditRule(std::move(accepts), field));
    // validate, canContinue, writeSpec, setSpec and refresh look fields up by these names and use
    // the pointer unchecked. Renaming a field here means renaming it in those methods too.
    m_fields.insert(name, field);
    return field;
}

QWidget* ElevatorSpecsForm::pair(QWidget* left, QWidget* right)
{
    auto* box = new QWidget;
    auto* row = Box::row(box, {0, 0, 0, 0}, 12);
    // Top alignment keeps the two halves level when one of them grows, for example by a message
    // under its field.
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return box;
}

QString ElevatorSpecsForm::formatDecimal(double value)
{
    // Grouping is off because the result goes back into fields that are parsed again. The speed
    // rule takes no thousands separator, so 1500 has to come out as "1500" and not "1.500".
    return TurkishNumber::formatShort(value, 2, false);
}

QDate ElevatorSpecsForm::earliestDay() const
{
    return m_in.importMode ? QDate(2000, 1, 1) : FirmTime::today();
}

// Five times 365 days is 1,825 days from now, so each 29 February on the way brings the limit one
// day forward from the same calendar date.
QDate ElevatorSpecsForm::latestDay() { return FirmTime::now().addSecs(kSpecsFiveYearsSeconds).date(); }

bool ElevatorSpecsForm::validate()
{
    bool ok = true;
    for (const char* name : {"brand", "model", "capacity", "speed", "stops", "rope", "fee"})
        ok = m_fields.value(QLatin1String(name))->validate() && ok;
    return ok;
}

// Tests presence and sign without showing messages, so refresh can call it on each change. The
// rules are the same in import mode: an unknown value has to be entered as 9123, because an empty
// field blocks the button.
bool ElevatorSpecsForm::canContinue() const
{
    // Trimming makes a field that holds only spaces count as empty.
    const auto trimmed = [this](const char* name) { return m_fields.value(QLatin1String(name))->text().trimmed(); };
    if (trimmed("brand").isEmpty() || trimmed("model").isEmpty() || trimmed("rope").isEmpty())
        return false;
    for (const char* name : {"capacity", "stops"})
        if (trimmed(name).isEmpty() || specsInt(trimmed(name)) <= 0)
            return false;
    if (trimmed("speed").isEmpty() || specsReal(trimmed("speed"), kSpeedRule) <= 0)
        return false;
    // A fee of 0 means a free elevator and is accepted, but it must be typed. Unreadable text
    // yields -1 and fails, where the usual fallback of 0 would have passed as free.
    return !trimmed("fee").isEmpty() && specsReal(trimmed("fee"), kFeeRule, -1) >= 0;
}

void ElevatorSpecsForm::writeSpec()
{
    // setSpec changes the widgets one at a time. Writing during that would send a mix of old and
    // new values back to the owner.
    if (m_loadingFromProvider)
        return;
    try {
        const auto value = [this](const char* name) { return m_fields.value(QLatin1String(name))->text().trimmed(); };
        ElevatorTechnicalSpecs::Changes c;
        // The form has no field for the serial number, so the one received at construction is
        // passed on.
        c.serialNumber = m_in.spec.serialNumber.trimmed();
        c.brand = value("brand");
        c.model = value("model");
        // Text that is not a number yet is written as 0, so the owner may hold 0 while the user is
        // still typing. setSpec allows for this when the value comes back.
        c.capacity = specsInt(value("capacity"));
        c.speed = specsReal(value("speed"), kSpeedRule);
        c.numberOfStops = specsInt(value("stops"));
        c.ropeSize = value("rope");
        c.monthlyFee = specsReal(value("fee"), kFeeRule);
        c.type = ElevatorType(m_type->currentData().toInt());
        c.hasGear = m_gear->isChecked();
        c.hasMotor = m_motor->isChecked();
        c.hasWarranty = m_warranty->isChecked();
        c.warrantyEndDate = m_warrantyUntil;
        // These two are fixed for any elevator that passes through this form, in line with the
        // note on the fee card: included in periodic maintenance and priced without VAT.
        c.includeInMaintenance = true;
        c.includeVat = false;
        // The copy starts from the last specification received, not from an empty one. m_shown
        // itself is left alone here and moves on when the owner calls setSpec.
        const ElevatorTechnicalSpecs next = m_shown.copyWith(c);
        // Redrawing comes before the signal because a directly connected owner can call setSpec
        // before emit returns. That call then does the last redraw, with the stored values.
        refresh();
        emit specChanged(next);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error updating elevator spec for index %1").arg(m_in.elevatorIndex), e);
    }
}

void ElevatorSpecsForm::setSpec(const ElevatorTechnicalSpecs& spec)
{
    // This also ends the round trip when an edit did not change a value. Going from "1,6" to
    // "1,60" yields the same speed, so the text stays as typed.
    if (spec == m_shown)
        return;
    m_shown = spec;
    // Stays set until the last widget is filled. The change signals fired by the calls below still
    // reach their handlers, which return at once.
    m_loadingFromProvider = true;
    // Equal text is left alone, because setting it again would move the cursor to the end while
    // the user edits in the middle.
    const auto put = [this](const char* name, const QString& text) {
        FormTextField* f = m_fields.value(QLatin1String(name));
        if (f->text() != text)
            f->setText(text);
    };
    put("brand", spec.brand);
    put("model", spec.model);
    put("rope", spec.ropeSize);
    put("capacity", spec.capacity == 0 ? QString() : QString::number(spec.capacity));
    put("stops", spec.numberOfStops == 0 ? QString() : QString::number(spec.numberOfStops));
    // a typed number stands while it reads as the value in any of its forms
    // ("1.6", "1,6") or is still being typed ("1," on the way to "1,6"); an
    // emptied one shows 0, and a leading zero goes ("01" shows as "1")
    const auto putNumber = [this](const char* name, double value, TurkishNumber::Rule rule) {
        FormTextField* f = m_fields.value(QLatin1String(name));
        const QString typed = f->text().trimmed();
        const std::optional<double> reads = TurkishNumber::parse(typed, rule);
        // Looks for a zero followed by another digit. "01" matches and is rewritten, while "0,5"
        // does not because its second character is a comma.
        const bool leadingZero = typed.size() > 1 && typed[0] == QLatin1Char('0') && typed[1].isDigit();
        // The second case protects unfinished input. While "1," does not parse, writeSpec sends 0
        // and that 0 returns here; without this test it would replace the text before the user
        // could type the 6.
        if ((reads && *reads == value && !leadingZero) ||
            (!reads && !typed.isEmpty() && TurkishNumber::mayBecome(typed, rule)))
            return;
        f->setText(formatDecimal(value));
    };
    putNumber("speed", spec.speed, kSpeedRule);
    putNumber("fee", spec.monthlyFee, kFeeRule);
    m_type->setCurrentIndex(int(spec.type));
    m_gear->setChecked(spec.hasGear);
    m_motor->setChecked(spec.hasMotor);
    m_warranty->setChecked(spec.hasWarranty);
    // Assigned after the checkbox, whose handler leaves the date alone during loading. The date
    // then matches the specification, including when there is none.
    m_warrantyUntil = spec.warrantyEndDate;
    m_loadingFromProvider = false;
    // The refresh calls were skipped along with the blocked writes, so one call here covers all
    // the changes.
    refresh();
}

void ElevatorSpecsForm::setContractDates(const QDateTime& start, const QDateTime& end)
{
    m_in.contractStart = start;
    m_in.contractEnd = end;
    refresh();
}

void ElevatorSpecsForm::refresh()
{
    // The parsed fee stays optional to keep three cases apart: no number shows neither the note
    // nor the VAT box, 0 shows the note, and a positive fee shows the box.
    const std::optional<double> fee = TurkishNumber::parse(m_fields.value(QStringLiteral("fee"))->text(), kFeeRule);
    m_freeNote->setVisible(fee && *fee == 0);
    const double shownFee = fee.value_or(0);
    m_vatBox->setVisible(shownFee > 0);
    m_vatExcl->setText(QStringLiteral("KDV Hariç: %1 ₺/ay").arg(QString::number(shownFee, 'f', 2)));
    // The factor 1.2 adds the 20% named in the label: a fee of 500 shows 500.00 without VAT and
    // 600.00 with it. Both amounts are for display and are not written to the specification.
    m_vatIncl->setText(QStringLiteral("KDV Dahil (%20): %1 ₺/ay").arg(QString::number(shownFee * 1.2, 'f', 2)));
    m_warrantyTile->setVisible(m_warranty->isChecked());
    m_warrantyTile->setText(QStringLiteral("Garanti Bitiş Tarihi: ") +
                            (m_warrantyUntil ? specsDay(*m_warrantyUntil) : QStringLiteral("Tarih seçin")));
    if (m_startTile) {
        m_startTile->setText(specsDay(m_in.contractStart));
        m_endTile->setText(specsDay(m_in.contractEnd));
    }
    const bool can = canContinue();
    m_next->setEnabled(can);
    m_next->setToolTip(can ? QString() : QStringLiteral("Lütfen tüm zorunlu alanları doldurun"));
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_next->graphicsEffect());
    // The effect is created on the first call and reused afterwards. The button owns it, and
    // setting a new one each time would delete and rebuild it on every keystroke.
    if (!fade) {
        fade = new QGraphicsOpacityEffect(m_next);
        m_next->setGraphicsEffect(fade);
    }
    fade->setOpacity(can ? 1.0 : 0.6);
}

void ElevatorSpecsForm::pickWarrantyEnd(const QDate& day)
{
    // The time of day is dropped: the warranty date is stored as the start of the chosen day in
    // the firm's time. It belongs to the specification, so writeSpec sends it on.
    m_warrantyUntil = FirmTime::dayStart(day);
    refresh();
    writeSpec();
}

void ElevatorSpecsForm::pickContractStart(const QDate& day)
{
    // The contract dates belong to the whole contract and not to one elevator, so they skip
    // writeSpec and go out by their own signal. The tile shows the new day before the owner
    // answers.
    m_in.contractStart = FirmTime::dayStart(day);
    refresh();
    emit contractStartPicked(m_in.contractStart);
}

void ElevatorSpecsForm::pickContractEnd(const QDate& day)
{
    m_in.contractEnd = FirmTime::dayStart(day);
    refresh();
    emit contractEndPicked(m_in.contractEnd);
}

// `which` selects the date: 0 is the warranty end, 1 the contract start and any other value the
// contract end. The same number chooses the starting day and the method that receives the answer.
void ElevatorSpecsForm::openPicker(int which)
{
    // The answer arrives in a callback, and the step manager may have replaced this form by then.
    // The guarded pointer turns null in that case and the answer is dropped.
    QPointer<ElevatorSpecsForm> self(this);
    QDate initial;
    if (which == 0)
        initial = (m_warrantyUntil ? *m_warrantyUntil : FirmTime::now().addSecs(kSpecsYearSeconds)).date();
    else
        initial = (which == 1 ? m_in.contractStart : m_in.contractEnd).date();
    DatePickerDialog::open(this, initial, earliestDay(), latestDay(), [self, which](const QDate& day) {
        if (!self)
            return;
        if (which == 0)
            self->pickWarrantyEnd(day);
        else if (which == 1)
            self->pickContractStart(day);
        else
            self->pickContractEnd(day);
    });
}
