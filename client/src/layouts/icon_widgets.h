#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

// A Material icon shown as a picture (not clickable).
class IconView : public QLabel {
    Q_OBJECT
public:
    IconView(const QString& icon, const QColor& color, int size = 24, QWidget* parent = nullptr);
    void setIcon(const QString& icon, const QColor& color, int size);
    void setIconColor(const QColor& color);
    const QString& iconName() const { return m_icon; }

private:
    QString m_icon;
    QColor m_color;
    int m_size;
};

// A round icon button with a tooltip ("Geri", "Yenile", "PDF Olarak İndir").
class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(const QString& icon, const QColor& color, const QString& toolTip, int size = 24,
               QWidget* parent = nullptr);
    // White icon on a coloured bar: hover lightens instead of darkening.
    void setOnPrimary(bool onPrimary);
    const QString& iconName() const { return m_icon; }

private:
    QString m_icon;
};

// A Material icon centred in a filled, rounded box (brand marks, avatars, header icons).
class IconBox : public QFrame {
    Q_OBJECT
public:
    IconBox(const QString& icon, const QColor& iconColor, const QColor& fill, int boxSize, int iconSize, int radius,
            QWidget* parent = nullptr);
    IconView* iconView() const { return m_icon; }

private:
    IconView* m_icon;
};

// A vertical scroll area without frame or horizontal bar around `content`.
class QScrollArea;
QScrollArea* verticalScrollArea(QWidget* content, QWidget* parent);
// The same with an empty content (its widget()) to build in place: a content
// built first is restyled whole when the area takes it.
QScrollArea* verticalScrollArea(QWidget* parent);

// A frame that reports clicks (rows, tiles, chips). Hover changes the cursor.
class ClickableFrame : public QFrame {
    Q_OBJECT
public:
    explicit ClickableFrame(QWidget* parent = nullptr);

signals:
    void clicked();
    void hoverChanged(bool hovered);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_pressed = false;
};

// Text over at most `maxLines` lines, the last one cut with an ellipsis.
class ElidedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)  // for readers of widget texts (the UI probe)
public:
    ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // Left unless set (the lines of centred tiles).
    void setAlignment(Qt::Alignment alignment);
    // The lines as drawn at the current width.
    QStringList shownLines() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // laid out once for a width (and font), not on every paint and size question
    QStringList linesFor(int width) const;
    QString m_text;
    int m_maxLines;
    mutable QStringList m_lines;
    mutable int m_linesWidth = -1;
    mutable QFont m_linesFont;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
