#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QString>
#include <QTextOption>

#include <utility>

// Texts of any length drawn in bounded room. A name or a note may be longer
// than anything a screen can show (kept from before texts had limits): only
// the part that can show is measured and laid out, so drawing costs what the
// room holds, never what the text holds.
namespace DisplayText {

// The start of text that `lines` lines of `width` pixels can show at most
// (no glyph is narrower than half a pixel); the text itself when it is shorter.
QString visiblePart(const QString& text, int width, int lines = 1);
// One line, cut with an ellipsis (QFontMetrics::elidedText of the visible part).
QString elided(const QFontMetrics& metrics, const QString& text, int width);
// Lines broken between words, and inside a word too long for a line (a name
// without spaces would otherwise run past its room).
QTextOption wrapping();
// The length of the longest start of text that fits in width (at least 1
// when the text is not empty), found by halving.
int fittingLength(const QFontMetrics& metrics, const QString& text, int width);

} // namespace DisplayText

// A word-wrapped label whose height for a width is laid out once: a list of
// such labels (a conversation's bubbles) is laid out again and again as rows
// come and go, and a label of a long message would otherwise lay its whole
// text out each time.
class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappedLabel(const QString& text, QWidget* parent = nullptr);
    int heightForWidth(int width) const override;
    // Lay-outs made so far (tests: the label is not laid out again for a width it knows).
    int layoutCount() const { return m_layouts; }

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QString m_text;  // the text the heights were laid out for
    mutable QList<std::pair<int, int>> m_heights;  // width, height
    mutable int m_layouts = 0;
};
