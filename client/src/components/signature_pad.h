#pragma once

#include <QCoroTask>
#include <QList>
#include <QPolygonF>
#include <QString>
#include <QWidget>

#include <optional>

// A pad that collects pointer strokes, draws them, and exports them as a PNG
// with a transparent background cropped to the strokes (Base64 text).
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePad(QWidget* parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }
    void clear();
    // Adds a stroke in the pad's coordinates (input and tests).
    void addStroke(const QPolygonF& stroke);
    // None while empty.
    std::optional<QString> toPngBase64() const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<QPolygonF> m_strokes;
    bool m_drawing = false;
};

// The signature page as a dialog: the pad, "Temizle", "İptal" and "Kaydet";
// the Base64 PNG, or none when left without a signature.
QCoro::Task<std::optional<QString>> captureSignature(QWidget* parent, QString title);
