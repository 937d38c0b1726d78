#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The most characters an editor takes (the length the backend keeps for its
// field) and the sentence it says when that is reached: a key typed at the
// full mark, or a paste cut short. A line edit stops at its maxLength; a text
// box is cut back to the limit. The kit's fields show the sentence under the
// field (reached); an editor of a screen's own shows it as a tip beside it.
//
//   TextLimit::apply(messageBox, TextLimits::chatMessage, QStringLiteral("Mesaj"));
class TextLimit : public QObject {
    Q_OBJECT
public:
    // what: the text's name in the sentence ("Mesaj en fazla 10.000 karakter
    // olabilir"); none: "En fazla 10.000 karakter girilebilir".
    static TextLimit* apply(QLineEdit* editor, int max, const QString& what = {});
    static TextLimit* apply(QPlainTextEdit* editor, int max, const QString& what = {});
    // A field's caption as the sentence names it: "Ad Soyad *" and
    // "Şirket Adı (İsteğe bağlı)" are "Ad Soyad" and "Şirket Adı".
    static QString fieldName(const QString& caption);
    // The limit an editor was given, or none.
    static TextLimit* of(const QWidget* editor);

    int max() const { return m_max; }
    QString reason() const;
    // false: the owner shows the sentence itself (reached), no tip.
    void setShowsTip(bool shows) { m_showsTip = shows; }
    // Cuts a box back to the limit (after a text set with its signals blocked).
    void enforce();

signals:
    void reached(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextLimit(QWidget* editor, int max, QString what);
    int length() const;
    int selectedLength() const;
    void bite();

    QWidget* m_editor;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_box = nullptr;
    int m_max;
    QString m_what;
    bool m_showsTip = true;
};
