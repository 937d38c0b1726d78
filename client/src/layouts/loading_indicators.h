#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A circular progress indicator: a turning arc, `size` x `size`, stroke 3.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(int size = 30, const QColor& color = QColor(), QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    QColor m_color;
    QVariantAnimation* m_spin;
};

// The circular indicator in `primary`, centred (note and report screens pass 30).
class LoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LoadingIndicator(int size = 30, QWidget* parent = nullptr);
};

// The centred indicator above a grey line ("Müşteriler yükleniyor..."); no line when empty.
class LoadingMessage : public QWidget {
    Q_OBJECT
public:
    explicit LoadingMessage(const QString& text, int size = 32, QWidget* parent = nullptr);
};

// An elevator icon moving up and down over a still bar, for as long as it is shown.
class ElevatorLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ElevatorLoadingIndicator(int size = 32, const QColor& color = QColor(), QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // -0.8 .. 0.8, through an ease-in-out curve.
    qreal offset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QColor m_color;
    qreal m_offset = -0.8;
    QVariantAnimation* m_bounce;
};
