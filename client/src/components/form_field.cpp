/*
 * Wraps either a QLineEdit or a QPlainTextEdit, picked once in the constructor by the line count;
 * exactly one of the two pointers is set for the object's life, and the accessors branch on it.
 * Edits in the inner widget come out as textChanged, which also drives the removal of the length
 * message. Validation, the length limit and outside callers all write their message through
 * setErrorText(), so the last writer wins and the helper line gives way to it.
 */
#include "components/form_field.h"

#include "layouts/box_layouts.h"
#include "components/text_limit.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/text_limits.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

FormTextField::FormTextField(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    auto* column = Box::column(this, {0, 0, 0, 0}, 4);

    if (!m_options.label.isEmpty()) {
        m_label = AppTypography::bodySmall().withWeight(500).withColor(AppColors::textSecondary).label(m_options.label, this);
        column->addWidget(m_label);
    }

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (m_options.lines > 1) {
        m_box = new QPlainTextEdit(this);
        m_box->setPlaceholderText(m_options.hint);
        // Tab moves on to the next field instead of typing a tab into the box.
        m_box->setTabChangesFocus(true);
        m_box->setInputMethodHints(m_options.inputHints);
        if (m_options.monospace)
            m_box->setFont(mono);
        // Measured after the font is set, so a monospace box gets its own line height: with a
        // spacing of 20, three lines give 20 * 3 + 36 = 96 pixels.
        const int lineHeight = m_box->fontMetrics().lineSpacing();
        m_box->setFixedHeight(lineHeight * m_options.lines + 36);
        connect(m_box, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(m_box->toPlainText()); });
        column->addWidget(m_box);
    } else {
        m_line = new QLineEdit(this);
        m_line->setPlaceholderText(m_options.hint);
        m_line->setInputMethodHints(m_options.inputHints);
        m_line->setMinimumHeight(46);
        if (m_options.monospace)
            m_line->setFont(mono);
        if (!m_options.icon.isEmpty())
            m_line->addAction(AppIcons::icon(m_options.icon, AppColors::textSecondary, 20), QLineEdit::LeadingPosition);
        if (m_options.obscured) {
            m_eye = m_line->addAction(QIcon(), QLineEdit::TrailingPosition);
            connect(m_eye, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
            setObscured(true);
        }
        if (!m_options.suffix.isEmpty()) {
            m_suffix = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(m_options.suffix, m_line);
            m_suffix->setObjectName(QStringLiteral("fieldSuffix"));
            // Keeps the typed text clear of the suffix, which is a child label laid over the line;
            // eventFilter() places it once the line has a size.
            m_line->setTextMargins(0, 0, m_suffix->sizeHint().width() + 8, 0);
            m_line->installEventFilter(this);
        }
        connect(m_line, &QLineEdit::textChanged, this, &FormTextField::textChanged);
        connect(m_line, &QLineEdit::returnPressed, this, &FormTextField::submitted);
        column->addWidget(m_line);
    }

    // the helper line is always made, so it can be set later; hidden while empty
    m_helper = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(m_options.helperText, this);
    m_helper->setObjectName(QStringLiteral("fieldHelper"));
    m_helper->setWordWrap(true);
    m_helper->setVisible(!m_options.helperText.isEmpty());
    column->addWidget(m_helper);
    m_error = AppTypography::inputError().withColor(AppColors::error).label(QString(), this);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    applyLimit();
    // the limit's sentence goes once the text is shorter again
    connect(this, &FormTextField::textChanged, this, [this](const QString& text) {
        // Only the limit's own sentence is removed here; a validator message stays while the user
        // types. With a limit of 50 the sentence stands at 50 characters and goes at 49.
        if (!m_limitReason.isEmpty() && errorText() == m_limitReason && text.size() < m_options.maxLength)
            setErrorText(QString());
    });
}

// A max of 0 or less brings back the default for a line or a box.
void FormTextField::setMaxLength(int max)
{
    m_options.maxLength = max;
    applyLimit();
}

void FormTextField::applyLimit()
{
    // The default is written back into the options, so the size checks in setText() and the
    // textChanged handler compare with the real limit and not with 0.
    if (m_options.maxLength <= 0)
        m_options.maxLength = m_box ? TextLimits::box : TextLimits::line;
    const QString what = TextLimit::fieldName(m_options.label);
    TextLimit* limit = m_line ? TextLimit::apply(m_line, m_options.maxLength, what)
                              : TextLimit::apply(m_box, m_options.maxLength, what);
    limit->setShowsTip(false);
    m_limitReason = limit->reason();
    connect(limit, &TextLimit::reached, this, [this](const QString& reason) { setErrorText(reason); });
}

QWidget* FormTextField::input() const
{
    if (m_line)
        return m_line;
    return m_box;
}

QString FormTextField::text() const { return m_line ? m_line->text() : m_box->toPlainText(); }

void FormTextField::setText(const QString& text)
{
    // The widget is filled first, because its change signal can remove the limit's sentence. The
    // test below takes the length given, not the length kept: 60 characters against a limit of 50
    // show the reason.
    if (m_line)
        m_line->setText(text);
    else
        m_box->setPlainText(text);
    // a text kept from before the limit shows cut, and says why
    if (text.size() > m_options.maxLength)
        setErrorText(m_limitReason);
}

void FormTextField::setHint(const QString& hint)
{
    m_options.hint = hint;
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_box->setPlaceholderText(hint);
}

void FormTextField::clear() { setText(QString()); }

void FormTextField::setLabel(const QString& label)
{
    m_options.label = label;
    if (m_label)
        m_label->setText(label);
}

void FormTextField::setHelperText(const QString& text)
{
    m_options.helperText = text;
    m_helper->setText(text);
    // While an error shows, the new helper text waits; setErrorText() brings it back once the
    // message is empty.
    m_helper->setVisible(!text.isEmpty() && errorText().isEmpty());
}

QString FormTextField::helperText() const { return m_options.helperText; }

// Without a validator any text passes, and an earlier message, the limit's included, is removed.
bool FormTextField::validate()
{
    const QString message = m_options.validator ? m_options.validator(text()) : QString();
    setErrorText(message);
    return message.isEmpty();
}

// isHidden() tells of an explicit hide, so a message counts even before the form is on screen,
// where isVisible() would still be false.
QString FormTextField::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

void FormTextField::setErrorText(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    m_helper->setVisible(message.isEmpty() && !m_options.helperText.isEmpty());
    QWidget* field = input();
    // Qt does not look at style sheet rules on a property again when the property changes, hence
    // the repolish.
    field->setProperty("error", !message.isEmpty());
    AppTheme::repolish(field);
}

void FormTextField::setObscured(bool obscured)
{
    m_obscured = obscured;
    if (!m_line)
        return;
    m_line->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    updateEye();
}

void FormTextField::updateEye()
{
    if (!m_eye)
        return;
    // the crossed-out eye while the text is hidden
    const QString icon = m_obscured ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
    m_eye->setIcon(AppIcons::icon(icon, AppColors::textSecondary, 20));
}

bool FormTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_line && m_suffix && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        const QSize size = m_suffix->sizeHint();
        m_suffix->setGeometry(m_line->width() - size.width() - 12, (m_line->height() - size.height()) / 2, size.width(),
                              size.height());
    }
    return QWidget::eventFilter(watched, event);
}

void FormTextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The change also arrives when a parent is disabled, so the eye cannot be used while the field
    // is off.
    if (event->type() == QEvent::EnabledChange && m_eye)
        m_eye->setEnabled(isEnabled());
}
