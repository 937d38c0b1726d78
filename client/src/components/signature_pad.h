#pragma once

#include <QCoroTask>
#include <QInputDevice>
#include <QFrame>
#include <QList>
#include <QPolygonF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class IconButton;

// A pad that collects pointer strokes from the mouse, a finger or a pen on a
// tablet, draws them, and exports them as a PNG with a transparent background
// cropped to the strokes (Base64 text, standard alphabet, no prefix).
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    // The pen of the pad and of the export.
    static constexpr qreal inkWidth = 3;
    // Room left around the strokes in the export.
    static constexpr qreal exportMargin = 3;

    struct Stroke {
        QPolygonF points;
        QInputDevice::DeviceType device = QInputDevice::DeviceType::Mouse;
    };

    explicit SignaturePad(QWidget* parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }
    void clear();
    // Adds a stroke in the pad's coordinates.
    void addStroke(const QPolygonF& stroke, QInputDevice::DeviceType device = QInputDevice::DeviceType::Mouse);
    const QList<Stroke>& strokes() const { return m_strokes; }
    // None while empty. The image spans the strokes' extent plus the margin on
    // every side, one image pixel per logical pixel: a single dot is 6 by 6.
    std::optional<QString> toPngBase64() const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

private:
    void begin(const QPointF& at, QInputDevice::DeviceType device);
    void extend(const QPointF& at);
    void finish();

    QList<Stroke> m_strokes;
    bool m_drawing = false;
};

// The signing page: the title bar "İmza" with back and "Temizle", the
// instruction, the pad, "İptal" and "Kaydet". It knows nothing of who signs:
// it ends with the Base64 PNG, or with nothing when left.
class SignatureScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignatureScreen(QWidget* parent = nullptr);

    SignaturePad* pad() const { return m_pad; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    IconButton* clearButton() const { return m_clear; }
    IconButton* backButton() const { return m_back; }

    // "Kaydet": refuses an empty pad with "Lütfen imza atın".
    void save();
    void cancel();

signals:
    // The Base64 text, or an invalid value when left without a signature.
    void finished(const QVariant& signature);

private:
    void close(const QVariant& result);

    SignaturePad* m_pad;
    QPushButton* m_save;
    QPushButton* m_cancel;
    IconButton* m_clear;
    IconButton* m_back;
    bool m_closed = false;
};

// Opens the signing page over the opener and waits: pushed on the small-screen
// page stack when the opener stands in one, else in a window as large as the
// opener's. The Base64 PNG, or none when left without a signature.
QCoro::Task<std::optional<QString>> captureSignature(QWidget* parent, QString title);

// The signature cards of the review pages: title, a "Gerekli" / "Tamamlandı"
// badge, the signature (or the red "İmza Gerekli" box) 100 high, and the
// "İmza Al" / "İmzayı Güncelle" button, which emits signRequested.
class SignatureCard : public QFrame {
    Q_OBJECT
public:
    SignatureCard(const QString& title, QWidget* parent = nullptr);
    void setSignature(const std::optional<QString>& signature);
    bool hasSignature() const { return m_hasSignature; }
    QPushButton* button() const { return m_button; }
    QLabel* badge() const { return m_badge; }
    QLabel* preview() const { return m_preview; }

signals:
    void signRequested();

private:
    QLabel* m_badge;
    QLabel* m_preview;
    QPushButton* m_button;
    bool m_hasSignature = false;
};

// The review pages' signature section: the note, then the customer's and the
// technician's cards, below each other.
class SignatureSection : public QWidget {
    Q_OBJECT
public:
    explicit SignatureSection(QWidget* parent = nullptr);
    SignatureCard* customerCard() const { return m_customer; }
    SignatureCard* technicianCard() const { return m_technician; }
    void setSignatures(const std::optional<QString>& customer, const std::optional<QString>& technician);

private:
    SignatureCard* m_customer;
    SignatureCard* m_technician;
};
