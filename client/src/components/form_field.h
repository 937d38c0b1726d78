#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A labelled input of a form: the label above an outlined field (optional
// leading icon, hint, a trailing eye button for passwords), a helper line and
// the validation message below. Validation runs only when the form asks
// (validate()), never while typing, as the sign-in and reset forms want it.
//
//   auto* phone = new FormTextField({.label = "Telefon Numarası", .hint = "0xxx xxx xx xx",
//                                    .icon = "phone", .validator = validatePhone});
//   if (!phone->validate()) return;
class FormTextField : public QWidget {
    Q_OBJECT
public:
    // The message of an unacceptable text; empty when the text is fine.
    using Validator = std::function<QString(const QString& text)>;

    struct Options {
        QString label;
        QString hint;
        QString icon;        // Material icon name; empty: none
        QString helperText;  // grey line under the field
        bool obscured = false; // password: dots and an eye button
        int lines = 1;         // more than one: a plain-text box of that many lines
        bool monospace = false;
        Validator validator;
        // The on-screen keyboard's kind; on a desktop only a hint to input methods.
        Qt::InputMethodHints inputHints = Qt::ImhNone;
        QString suffix; // a unit shown inside the field's end ("kg", "₺/ay")
        // The most characters it takes (its column's, utils/text_limits.h);
        // 0: TextLimits::line, or TextLimits::box for a box. Past it the field
        // says so under itself.
        int maxLength = 0;
    };
    explicit FormTextField(Options options, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    void clear();
    // The label, the grey helper line (empty: none) and the check, changed
    // after construction (a field relabelled for a company customer).
    void setLabel(const QString& label);
    void setHelperText(const QString& text);
    QString helperText() const;
    void setValidator(Validator validator) { m_options.validator = std::move(validator); }
    void setMaxLength(int max);
    int maxLength() const { return m_options.maxLength; }

    // Runs the validator; shows its message under the field (or removes it).
    bool validate();
    QString errorText() const;
    void setErrorText(const QString& message);

    bool isObscured() const { return m_obscured; }
    void setObscured(bool obscured);

    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* textEdit() const { return m_box; }
    QWidget* input() const;
    // The eye of a password field (toggles the dots), else none.
    QAction* eyeAction() const { return m_eye; }
    QLabel* labelView() const { return m_label; }

signals:
    void textChanged(const QString& text);
    void submitted();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateEye();
    void applyLimit();
    QString m_limitReason;  // shown as the error while the text stands at the limit

    Options m_options;
    QLabel* m_label = nullptr;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_box = nullptr;
    QAction* m_eye = nullptr;
    QLabel* m_helper = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_suffix = nullptr;
    bool m_obscured = false;
};
