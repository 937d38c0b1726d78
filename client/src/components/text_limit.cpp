#include "components/text_limit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

TextLimit::TextLimit(QWidget* editor, int max, QString what)
    : QObject(editor), m_editor(editor), m_max(std::max(1, max)), m_what(std::move(what))
{
    setObjectName(QStringLiteral("textLimit"));
    editor->installEventFilter(this);
}

TextLimit* TextLimit::apply(QLineEdit* editor, int max, const QString& what)
{
    if (TextLimit* old = of(editor))
        delete old;
    auto* limit = new TextLimit(editor, max, what);
    limit->m_line = editor;
    editor->setMaxLength(limit->m_max);
    return limit;
}

TextLimit* TextLimit::apply(QPlainTextEdit* editor, int max, const QString& what)
{
    if (TextLimit* old = of(editor))
        delete old;
    auto* limit = new TextLimit(editor, max, what);
    limit->m_box = editor;
    connect(editor, &QPlainTextEdit::textChanged, limit, &TextLimit::enforce);
    limit->enforce();
    return limit;
}

TextLimit* TextLimit::of(const QWidget* editor)
{
    return editor ? editor->findChild<TextLimit*>(QStringLiteral("textLimit"), Qt::FindDirectChildrenOnly) : nullptr;
}

QString TextLimit::fieldName(const QString& caption)
{
    QString name = caption;
    for (const QString& tail : {QStringLiteral(" *"), QStringLiteral(" (")})
        if (const qsizetype at = name.indexOf(tail); at > 0)
            name.truncate(at);
    return name.trimmed();
}

QString TextLimit::reason() const
{
    const QString count = QLocale(QLocale::Turkish, QLocale::Turkey).toString(m_max);
    return m_what.isEmpty() ? QStringLiteral("En fazla %1 karakter girilebilir").arg(count)
                            : QStringLiteral("%1 en fazla %2 karakter olabilir").arg(m_what, count);
}

int TextLimit::length() const { return int(m_line ? m_line->text().size() : m_box->document()->characterCount() - 1); }

int TextLimit::selectedLength() const
{
    return int(m_line ? m_line->selectedText().size() : m_box->textCursor().selectedText().size());
}

void TextLimit::enforce()
{
    if (!m_box || length() <= m_max)
        return;
    // what a paste brought past the limit goes, the rest stays where it is
    QTextCursor cursor(m_box->document());
    cursor.setPosition(m_max);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // the box's own signal says the shorter text too (enforce, called again, finds it within the limit)
    cursor.removeSelectedText();
    m_box->moveCursor(QTextCursor::End);
    bite();
}

void TextLimit::bite()
{
    emit reached(reason());
    if (m_showsTip && m_editor->isVisible())
        QToolTip::showText(m_editor->mapToGlobal(QPoint(0, m_editor->height())), reason(), m_editor);
}

bool TextLimit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int room = m_max - length() + selectedLength();
    if (key->matches(QKeySequence::Paste)) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QString pasted = clipboard ? clipboard->text() : QString();
        if (pasted.size() <= room)
            return false;
        if (m_box) {
            // what fits goes in where the cursor is
            m_box->insertPlainText(pasted.left(std::max(0, room)));
            bite();
            return true;
        }
        bite();  // the line edit takes what fits of it
        return false;
    }
    // (a new line is the owner's key: a conversation sends with it; one past the limit is cut back)
    const bool inserts = !key->text().isEmpty() && key->text().front().isPrint();
    if (inserts && room <= 0) {
        bite();
        return m_box != nullptr;  // a line edit refuses the key itself
    }
    return false;
}
