#pragma once

#include "components/filter_widgets.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class ToggleSwitch;

// One field of a form (components/form.h): a caption, the input, and the
// validation message under it. The value travels as a QVariant so the form
// can compare, collect and restore every field alike; an invalid QVariant is
// "no value". Validation runs when the form asks, never while typing.
//
//   auto* fee = new MoneyInput("monthlyFee", "Aylık Ücret");
//   fee->setValidator([](const QVariant& v) { return v.toDouble() < 0 ? "Ücret negatif olamaz" : QString(); });
class FormInput : public QWidget {
    Q_OBJECT
public:
    // The message of an unacceptable value; empty when it is fine.
    using Validator = std::function<QString(const QVariant& value)>;

    FormInput(QString key, QString caption, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    QString caption() const;
    virtual QVariant value() const = 0;
    virtual void setValue(const QVariant& value) = 0;

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // A required field refuses no value (and an empty text) with "<caption> zorunludur".
    void setRequired(bool required) { m_required = required; }
    // ... with the field's own message for no value (its caption reads otherwise in a sentence).
    void setRequired(bool required, QString message)
    {
        m_required = required;
        m_requiredMessage = std::move(message);
    }
    bool isRequired() const { return m_required; }
    // The backend's names of this field (table columns, payload keys) for
    // errors the backend reports on a field; the key itself always counts, and
    // a unique constraint "<table>_<name>_key" counts for the name.
    void setBackendNames(QStringList names) { m_backendNames = std::move(names); }
    bool answersTo(const QString& backendName) const;

    // Checks the value (the field's own reading first: an unreadable amount,
    // then required, then the validator); shows or removes the message.
    bool validate();
    QString errorText() const;
    void setErrorText(const QString& message);
    // The input that takes the focus.
    virtual QWidget* focusTarget() const { return m_input; }

signals:
    // The user changed the value.
    void edited();

protected:
    void setInput(QWidget* input);
    // A reading error of the input itself ("Aylık Ücret sayı olarak okunamadı (...)"); empty: none.
    virtual QString readError() const { return {}; }
    virtual bool isEmptyValue(const QVariant& value) const;

private:
    QString m_key;
    QLabel* m_caption;
    QVBoxLayout* m_column;
    QWidget* m_input = nullptr;
    QLabel* m_error;
    Validator m_validator;
    bool m_required = false;
    QString m_requiredMessage;
    QStringList m_backendNames;
};

// A line (or a box of `lines` lines) of text, with an optional counter of `maxLength`.
class TextInput : public FormInput {
    Q_OBJECT
public:
    struct Options {
        QString hint;
        int lines = 1;
        int maxLength = 0; // 0: the kit's limit of a line or a box (utils/text_limits.h), no counter
        Qt::InputMethodHints inputHints = Qt::ImhNone;
        bool counted = true; // a counter "n/maxLength" under a field given its maxLength
    };
    TextInput(QString key, QString caption, QWidget* parent = nullptr);
    TextInput(QString key, QString caption, Options options, QWidget* parent = nullptr);
    QVariant value() const override { return text(); }
    void setValue(const QVariant& value) override { setText(value.toString()); }
    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* textEdit() const { return m_box; }
    QLabel* counter() const { return m_counter; }

protected:
    void textEdited();

private:
    Options m_options;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_box = nullptr;
    QLabel* m_counter = nullptr;
    QString m_limitReason;  // shown as the error while the text stands at the limit
};

// A drop-down over choices (an enumeration's values with their labels), with
// an optional first item standing for no value. A value that is not among
// the choices (a district restored from elsewhere) is shown as an item of
// its own rather than lost.
class EnumDropdown : public FormInput {
    Q_OBJECT
public:
    EnumDropdown(QString key, QString caption, QList<FilterChoice> choices, QString noneLabel = {},
                 QWidget* parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant& value) override;
    void setChoices(QList<FilterChoice> choices);
    QComboBox* comboBox() const { return m_box; }

private:
    void fill(const QVariant& current);
    QList<FilterChoice> m_choices;
    QString m_noneLabel;
    QComboBox* m_box;
};

// One choice of a row of chips ("Var" / "Yok" / "Bilinmiyor"); a second
// press on the chosen chip keeps it.
class ChoiceChips : public FormInput {
    Q_OBJECT
public:
    ChoiceChips(QString key, QString caption, QList<FilterChoice> choices, QWidget* parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant& value) override;
    QList<QAbstractButton*> chips() const;
    void choose(int index);

private:
    QList<FilterChoice> m_choices;
    QButtonGroup* m_group;
};

// An on/off switch with its text beside it.
class SwitchInput : public FormInput {
    Q_OBJECT
public:
    SwitchInput(QString key, QString caption, QString text, QWidget* parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant& value) override;
    ToggleSwitch* toggle() const { return m_switch; }

protected:
    bool isEmptyValue(const QVariant&) const override { return false; }

private:
    ToggleSwitch* m_switch;
};

// The twelve months as toggles in a 4 x 3 grid ("Ocak" ... "Aralık"); the
// value is the list of chosen month numbers (1-12), ascending.
class MonthGridInput : public FormInput {
    Q_OBJECT
public:
    MonthGridInput(QString key, QString caption, QWidget* parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant& value) override;
    QList<int> months() const;
    QAbstractButton* monthButton(int month) const { return m_buttons.value(month - 1); }

protected:
    bool isEmptyValue(const QVariant& value) const override { return value.toList().isEmpty(); }

private:
    QList<QAbstractButton*> m_buttons;
};

// A day, chosen in the calendar dialog between `first` and `last`; shown as
// dd.MM.yyyy, or the hint while none is chosen.
class DateInput : public FormInput {
    Q_OBJECT
public:
    DateInput(QString key, QString caption, QDate first, QDate last, QString hint = QStringLiteral("Tarih seçin"),
              QWidget* parent = nullptr);
    QVariant value() const override { return m_date.isValid() ? QVariant(m_date) : QVariant(); }
    void setValue(const QVariant& value) override;
    QDate date() const { return m_date; }
    // As the calendar's "Tamam" with that day would (moved into the range).
    void pick(const QDate& day);
    QPushButton* button() const { return m_button; }
    void openPicker();

private:
    void show();
    QDate m_first;
    QDate m_last;
    QString m_hint;
    QDate m_date;
    QPushButton* m_button;
};

// A phone number: digits only are kept ("0532 123 45 67" -> "05321234567");
// checked by the program's phone rule.
class PhoneInput : public TextInput {
    Q_OBJECT
public:
    PhoneInput(QString key, QString caption, QWidget* parent = nullptr);
    QVariant value() const override;

protected:
    QString readError() const override;
};

// An eleven-digit identity number, checked with its checksum; with
// `optional` an empty field or "00000000000" (not given) passes.
class IdentityNumberInput : public TextInput {
    Q_OBJECT
public:
    IdentityNumberInput(QString key, QString caption, bool optional = false, QWidget* parent = nullptr);

protected:
    QString readError() const override;

private:
    bool m_optional;
};

// An amount in Turkish writing ("1.250,50"); the value is a double, none
// while empty. An unreadable text is an error of its own; leaving the field
// rewrites a readable one in the grouped form.
class MoneyInput : public TextInput {
    Q_OBJECT
public:
    MoneyInput(QString key, QString caption, int decimals = 2, QWidget* parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant& value) override;

protected:
    QString readError() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_decimals;
};
