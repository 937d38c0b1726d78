/*
 * Gives a form one way to read, fill and check fields of different kinds: a shared base holds the
 * caption, the error line and the validation order, and each kind supplies a widget through
 * setInput() and translates between it and a QVariant. A user's action ends in the edited signal,
 * while the setters here fill the widget without it, so loading a record does not look like an
 * edit. Validation asks first whether the input can be read, then whether it is required, and last
 * the field's own validator.
 */
#include "components/form_fields.h"

#include "layouts/box_layouts.h"
#include "components/date_picker_dialog.h"
#include "components/text_limit.h"
#include "components/toggle_switch.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/text_limits.h"
#include "utils/turkish_number.h"
#include "utils/validators.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// In calendar order from index 0, so month n is at n - 1.
const QStringList kMonthNames{QStringLiteral("Ocak"),    QStringLiteral("Şubat"),   QStringLiteral("Mart"),
                              QStringLiteral("Nisan"),   QStringLiteral("Mayıs"),   QStringLiteral("Haziran"),
                              QStringLiteral("Temmuz"),  QStringLiteral("Ağustos"), QStringLiteral("Eylül"),
                              QStringLiteral("Ekim"),    QStringLiteral("Kasım"),   QStringLiteral("Aralık")};

// Makes a two-state button that shows its choice through the :checked style. It has no parent yet;
// the layout the caller adds it to gives it one.
QPushButton* chipButton(const QString& text)
{
    auto* chip = new QPushButton(text);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 14px; "
                                       "background: white; color: %2; min-height: 20px; min-width: 0px; }"
                                       "QPushButton:checked { background: %3; color: white; border-color: %3; "
                                       "font-weight: 600; }")
                            .arg(AppColors::css(AppColors::border), AppColors::css(AppColors::textPrimary),
                                 AppColors::css(AppColors::primary)));
    return chip;
}

} // namespace

// ------------------------------------------------------------- FormInput

FormInput::FormInput(QString key, QString caption, QWidget* parent)
    : QWidget(parent), m_key(std::move(key)), m_column(new QVBoxLayout(this))
{
    // The key doubles as the object name, so the field can be found by it with findChild().
    setObjectName(m_key);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_caption = AppTypography::labelLarge().withWeight(600).withColor(AppColors::textPrimary).label(caption);
    m_caption->setVisible(!caption.isEmpty());
    m_column->addWidget(m_caption);
    m_error = AppTypography::bodySmall().withColor(AppColors::error).label(QString());
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_column->addWidget(m_error);
}

QString FormInput::caption() const { return m_caption->text(); }

// Index 1 puts the widget between the caption at 0 and the error line. An earlier widget is not
// taken out, so a field calls this once, from its constructor.
void FormInput::setInput(QWidget* input)
{
    m_input = input;
    m_column->insertWidget(1, input);
}

// Tells whether a name in a backend failure means this field, by its key or one of its extra
// names. With the key "name", both "name" and "buildings_name_key" match, the second by its ending
// "_name_key".
bool FormInput::answersTo(const QString& backendName) const
{
    const auto named = [&backendName](const QString& name) {
        // A unique constraint named "<table>_<column>_key" is about that column.
        return backendName == name || backendName.endsWith(QLatin1Char('_') + name + QStringLiteral("_key"));
    };
    if (named(m_key))
        return true;
    for (const QString& name : m_backendNames)
        if (named(name))
            return true;
    return false;
}

// A text of spaces only counts as empty. 0 and false are values, so a required amount of 0 passes.
bool FormInput::isEmptyValue(const QVariant& value) const
{
    return !value.isValid() || value.isNull() || (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

bool FormInput::validate()
{
    const QVariant current = value();
    // Comes before the required check, because input that cannot be read can give a null value():
    // an unreadable amount is then reported as such and not as missing.
    QString message = readError();
    if (message.isEmpty() && m_required && isEmptyValue(current))
        message = m_requiredMessage.isEmpty() ? caption() + QStringLiteral(" zorunludur") : m_requiredMessage;
    // The validator never sees an empty value, so an optional field left blank passes and a
    // validator need not handle that case.
    if (message.isEmpty() && m_validator && !isEmptyValue(current))
        message = m_validator(current);
    setErrorText(message);
    return message.isEmpty();
}

// The text decides, whether or not the label is on screen, so a message set before the form is
// shown is still reported.
QString FormInput::errorText() const { return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString(); }

void FormInput::setErrorText(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    // The input is null until the derived constructor calls setInput(); until then only the
    // message changes.
    if (m_input)
        m_input->setProperty("error", !message.isEmpty());
    if (m_input) {
        // Takes the style off and puts it on again, because Qt does not apply rules on the "error"
        // property anew when its value changes.
        m_input->style()->unpolish(m_input);
        m_input->style()->polish(m_input);
    }
}

// ------------------------------------------------------------- TextInput

TextInput::TextInput(QString key, QString caption, QWidget* parent)
    : TextInput(std::move(key), std::move(caption), Options(), parent)
{
}

TextInput::TextInput(QString key, QString caption, Options options, QWidget* parent)
    : FormInput(std::move(key), std::move(caption), parent), m_options(std::move(options))
{
    if (m_options.lines > 1) {
        // Made without a parent; setInput() puts it in the column, which takes it over.
        m_box = new QPlainTextEdit;
        m_box->setPlaceholderText(m_options.hint);
        // Three lines give 24 * 3 + 16 = 88 pixels.
        m_box->setFixedHeight(24 * m_options.lines + 16);
        // The box has no signal for user edits alone, so this one also fires when code changes the
        // text; setText() blocks it for that reason. The line's textEdited below comes from the
        // user only.
        connect(m_box, &QPlainTextEdit::textChanged, this, &TextInput::textEdited);
        setInput(m_box);
    } else {
        m_line = new QLineEdit;
        m_line->setPlaceholderText(m_options.hint);
        m_line->setInputMethodHints(m_options.inputHints);
        connect(m_line, &QLineEdit::textEdited, this, &TextInput::textEdited);
        setInput(m_line);
    }
    // the field's column's limit, or the kit's for any line or box; past it the field says so
    const int max = m_options.maxLength > 0 ? m_options.maxLength : m_box ? TextLimits::box : TextLimits::line;
    // this-> is needed: the parameter of the same name hides the method and has already been moved
    // into the base.
    const QString what = TextLimit::fieldName(this->caption());
    TextLimit* limit = m_line ? TextLimit::apply(m_line, max, what) : TextLimit::apply(m_box, max, what);
    // The reason goes on the field's error line instead, through the connection below.
    limit->setShowsTip(false);
    m_limitReason = limit->reason();
    connect(limit, &TextLimit::reached, this, [this](const QString& reason) { setErrorText(reason); });
    // A counter is made only for a limit given in the options; a field on the default limit has
    // none, so m_counter can be null. It is added last and stands below the error line.
    if (m_options.maxLength > 0 && m_options.counted) {
        m_counter = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
        m_counter->setAlignment(Qt::AlignRight);
        layout()->addWidget(m_counter);
        m_counter->setText(QStringLiteral("0/%1").arg(m_options.maxLength));
    }
}

QString TextInput::text() const { return m_line ? m_line->text() : m_box->toPlainText(); }

void TextInput::setText(const QString& text)
{
    // Keeps a fill from code from reaching textEdited() and so from emitting edited. The cast
    // gives both branches of the choice one type.
    const QSignalBlocker block(m_box ? static_cast<QObject*>(m_box) : m_line);
    if (m_line) {
        m_line->setText(text);
    } else {
        m_box->setPlainText(text);
        // With the box's signals blocked no textChanged goes out, so the limit is asked directly,
        // before the counter and the check below read the text.
        TextLimit::of(m_box)->enforce();
    }
    // Counts what the widget holds now, not the argument: 14 characters cut to a limit of 10 show
    // as 10/10.
    if (m_counter)
        m_counter->setText(QStringLiteral("%1/%2").arg(this->text().size()).arg(m_options.maxLength));
    // a text kept from before the limit shows cut, and says why
    if (text.size() > this->text().size())
        setErrorText(m_limitReason);
}

void TextInput::textEdited()
{
    // the limit's sentence goes once the text is shorter again
    const TextLimit* limit = TextLimit::of(m_line ? static_cast<QWidget*>(m_line) : m_box);
    // Only the limit's sentence is taken away; any other message stays until it is replaced. With
    // a limit of 11 the sentence goes at 10 characters.
    if (!m_limitReason.isEmpty() && errorText() == m_limitReason && text().size() < limit->max())
        setErrorText(QString());
    if (m_counter)
        m_counter->setText(QStringLiteral("%1/%2").arg(text().size()).arg(m_options.maxLength));
    // Last, so that listeners find the error and the counter already up to date.
    emit edited();
}

// ----------------------------------------------------------- EnumDropdown

EnumDropdown::EnumDropdown(QString key, QString caption, QList<FilterChoice> choices, QString noneLabel, QWidget* parent)
    : FormInput(std::move(key), std::move(caption), parent)
    , m_choices(std::move(choices))
    , m_noneLabel(std::move(noneLabel))
    , m_box(new QComboBox)
{
    setInput(m_box);
    fill(QVariant());
    // activated comes from the user's choice only, not from setCurrentIndex().
    connect(m_box, &QComboBox::activated, this, [this] { emit edited(); });
}

// Rebuilds the list and selects the current value, silently. The none entry, if there is one,
// comes first with a null value.
void EnumDropdown::fill(const QVariant& current)
{
    const QSignalBlocker block(m_box);
    m_box->clear();
    if (!m_noneLabel.isEmpty())
        m_box->addItem(m_noneLabel, QVariant());
    bool found = !current.isValid() || current.isNull();
    for (const FilterChoice& choice : m_choices) {
        m_box->addItem(choice.label, choice.value);
        found = found || choice.value == current;
    }
    // A stored value that is not among the choices gets an entry of its own, shown as its raw
    // text, so opening and saving a record does not replace it. With choices a and b, no none
    // entry and the value c, c lands at index 2 and is selected.
    if (!found)
        m_box->addItem(current.toString(), current);
    // A null value selects the first entry: the none entry, or the first choice when there is no
    // none entry. An empty list stays without a selection, and value() then gives a null value.
    const int index = current.isValid() && !current.isNull() ? m_box->findData(current) : 0;
    m_box->setCurrentIndex(std::max(0, index));
}

QVariant EnumDropdown::value() const { return m_box->currentIndex() >= 0 ? m_box->currentData() : QVariant(); }

void EnumDropdown::setValue(const QVariant& value) { fill(value); }

void EnumDropdown::setChoices(QList<FilterChoice> choices)
{
    // Read before the list is rebuilt, since fill() clears the box. A value the new choices lack
    // stays selected through its own entry.
    const QVariant current = value();
    m_choices = std::move(choices);
    fill(current);
}

// ----------------------------------------------------------- ChoiceChips

ChoiceChips::ChoiceChips(QString key, QString caption, QList<FilterChoice> choices, QWidget* parent)
    : FormInput(std::move(key), std::move(caption), parent), m_choices(std::move(choices)), m_group(new QButtonGroup(this))
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 0, 0, 0}, 8);
    m_group->setExclusive(true);
    for (int i = 0; i < m_choices.size(); ++i) {
        QPushButton* chip = chipButton(m_choices[i].label);
        // The button's id is its index in m_choices; value(), setValue() and choose() rely on
        // that.
        m_group->addButton(chip, i);
        line->addWidget(chip);
    }
    line->addStretch(1);
    // idClicked comes from clicks, not from setChecked(), so setValue() stays silent.
    connect(m_group, &QButtonGroup::idClicked, this, [this] { emit edited(); });
    setInput(row);
}

QVariant ChoiceChips::value() const
{
    const int id = m_group->checkedId();
    // checkedId() is -1 while no chip is chosen, which becomes a null value.
    return id >= 0 ? m_choices[id].value : QVariant();
}

// Checks the first choice equal to the value; a value that matches none, null for example, leaves
// no chip checked.
void ChoiceChips::setValue(const QVariant& value)
{
    for (int i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].value == value) {
            m_group->button(i)->setChecked(true);
            return;
        }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // the chips are cleared and put back after.
    m_group->setExclusive(false);
    for (QAbstractButton* button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

QList<QAbstractButton*> ChoiceChips::chips() const { return m_group->buttons(); }

// Acts as a user's click and so emits edited, unlike setValue(). An index without a chip does
// nothing.
void ChoiceChips::choose(int index)
{
    if (QAbstractButton* button = m_group->button(index))
        button->click();
}

// ----------------------------------------------------------- SwitchInput

SwitchInput::SwitchInput(QString key, QString caption, QString text, QWidget* parent)
    : FormInput(std::move(key), std::move(caption), parent), m_switch(new ToggleSwitch)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 0, 0, 0}, 10);
    line->addWidget(m_switch);
    line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(text), 1);
    // clicked and not toggled, because setChecked() in setValue() would fire toggled as well.
    connect(m_switch, &QAbstractButton::clicked, this, [this] { emit edited(); });
    setInput(row);
}

QVariant SwitchInput::value() const { return m_switch->isChecked(); }
// A null value turns the switch off; value() in turn gives a bool and never null.
void SwitchInput::setValue(const QVariant& value) { m_switch->setChecked(value.toBool()); }

// -------------------------------------------------------- MonthGridInput

MonthGridInput::MonthGridInput(QString key, QString caption, QWidget* parent)
    : FormInput(std::move(key), std::move(caption), parent)
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (int month = 1; month <= 12; ++month) {
        QPushButton* chip = chipButton(kMonthNames[month - 1]);
        chip->setObjectName(QStringLiteral("month%1").arg(month));
        connect(chip, &QPushButton::clicked, this, [this] { emit edited(); });
        // Four chips to a row: June, month 6, goes to row 5 / 4 = 1 and column 5 % 4 = 1, both
        // counted from 0.
        layout->addWidget(chip, (month - 1) / 4, (month - 1) % 4);
        m_buttons.append(chip);
    }
    setInput(grid);
}

// The chips stand in month order, so the result is ascending and without duplicates, whatever
// order they were clicked in.
QList<int> MonthGridInput::months() const
{
    QList<int> chosen;
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            chosen.append(i + 1);
    return chosen;
}

// No month chosen gives an empty list, not a null value.
QVariant MonthGridInput::value() const
{
    QVariantList list;
    for (int month : months())
        list.append(month);
    return list;
}

// Replaces the whole choice: months not in the list are unchecked, and a null value clears all. A
// number outside 1 to 12 matches no chip and is dropped.
void MonthGridInput::setValue(const QVariant& value)
{
    QList<int> chosen;
    for (const QVariant& month : value.toList())
        chosen.append(month.toInt());
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(chosen.contains(i + 1));
}

// -------------------------------------------------------------- DateInput

DateInput::DateInput(QString key, QString caption, QDate first, QDate last, QString hint, QWidget* parent)
    : FormInput(std::move(key), std::move(caption), parent)
    , m_first(first)
    , m_last(last)
    , m_hint(std::move(hint))
    , m_button(new QPushButton)
{
    m_button->setObjectName(QStringLiteral("dateButton"));
    m_button->setProperty("variant", QStringLiteral("outlined"));
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, &DateInput::openPicker);
    setInput(m_button);
    show();
}

// Puts the date, or the hint while there is none, on the button. It hides QWidget::show(), so a
// call on a DateInput changes the text and not the visibility.
void DateInput::show()
{
    m_button->setText(m_date.isValid() ? m_date.toString(QStringLiteral("dd.MM.yyyy")) : m_hint);
}

void DateInput::setValue(const QVariant& value)
{
    // Taken as it is, without the clamp of pick(), so a stored date outside the range is kept. A
    // value that is no date gives an invalid one, and the hint shows.
    m_date = value.toDate();
    show();
}

void DateInput::pick(const QDate& day)
{
    // A day before m_first becomes m_first and one after m_last becomes m_last; std::clamp needs
    // m_first to be no later than m_last.
    m_date = std::clamp(day, m_first, m_last);
    show();
    emit edited();
}

void DateInput::openPicker()
{
    const QDate initial = m_date.isValid() ? m_date : FirmTime::today();
    // The day comes back through a callback that may run after the field is gone; the QPointer is
    // null by then and the day is dropped.
    QPointer<DateInput> self(this);
    DatePickerDialog::open(this, initial, m_first, m_last, [self](const QDate& day) {
        if (self)
            self->pick(day);
    });
}

// ------------------------------------------------------------- PhoneInput

PhoneInput::PhoneInput(QString key, QString caption, QWidget* parent)
    : TextInput(std::move(key), std::move(caption), {.hint = QStringLiteral("0xxx xxx xx xx"), .inputHints = Qt::ImhDialableCharactersOnly},
                parent)
{
}

// Gives the digits instead of the text as typed. It is a string even for a blank field, which
// isEmptyValue() still counts as empty.
QVariant PhoneInput::value() const
{
    const QString digits = Validators::digitsOnly(text());
    return digits;
}

QString PhoneInput::readError() const
{
    // A blank field is no reading error; whether it may stay blank is for the required check in
    // validate().
    if (text().trimmed().isEmpty())
        return {};
    return Validators::phone(text()).value_or(QString());
}

// ---------------------------------------------------- IdentityNumberInput

IdentityNumberInput::IdentityNumberInput(QString key, QString caption, bool optional, QWidget* parent)
    : TextInput(std::move(key), std::move(caption), {.hint = QStringLiteral("11 haneli kimlik numarası"), .maxLength = 11,
                                                     .inputHints = Qt::ImhDigitsOnly},
                parent)
    , m_optional(optional)
{
}

QString IdentityNumberInput::readError() const
{
    const QString value = text().trimmed();
    // Leaves before either check, so a blank number is refused only when the field is required.
    // m_optional picks the check for a number that was typed.
    if (value.isEmpty())
        return {};
    const auto message = m_optional ? Validators::validateIdentityNumberOptional(value) : Validators::validateIdentityNumber(value);
    return message.value_or(QString());
}

// ------------------------------------------------------------- MoneyInput

MoneyInput::MoneyInput(QString key, QString caption, int decimals, QWidget* parent)
    : TextInput(std::move(key), std::move(caption), {.hint = QStringLiteral("0,00"), .inputHints = Qt::ImhFormattedNumbersOnly},
                parent)
    , m_decimals(decimals)
{
    // The filter watches for the loss of focus, when the amount is put into its written form.
    lineEdit()->installEventFilter(this);
}

QVariant MoneyInput::value() const
{
    const auto amount = TurkishNumber::parse(text(), m_decimals);
    // Blank and unreadable text both give null, never 0; readError() is what tells the two apart
    // for the user.
    return amount ? QVariant(*amount) : QVariant();
}

void MoneyInput::setValue(const QVariant& value)
{
    bool ok = false;
    const double amount = value.toDouble(&ok);
    // A null value or one that is no number empties the field instead of showing a zero that
    // nobody entered.
    setText(value.isValid() && !value.isNull() && ok ? TurkishNumber::format(amount, m_decimals) : QString());
}

QString MoneyInput::readError() const
{
    return TurkishNumber::read(text(), caption(), {.maxDecimals = m_decimals, .grouping = true, .negative = true}).error;
}

bool MoneyInput::eventFilter(QObject* watched, QEvent* event)
{
    // Formats only once the user leaves, so the text does not shift while typing. Text that cannot
    // be read stays as typed for the user to correct, and setText() emits no edited, so leaving
    // the field alone is not an edit.
    if (watched == lineEdit() && event->type() == QEvent::FocusOut)
        if (const auto amount = TurkishNumber::parse(text(), m_decimals))
            setText(TurkishNumber::format(*amount, m_decimals));
    return TextInput::eventFilter(watched, event);
}
