#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class CircularProgress;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTimer;
class QrCamera;

// The scanning window over the camera picture: a square of 0.7 of the width,
// centred, corners 12; the rest darkened, the window outlined in white.
struct ScannerOverlayPainter {
    static QRectF window(const QSizeF& area);
    static void paint(QPainter& painter, const QSizeF& area);
};

// The camera view inside the scan dialog: camera picture with the scanning
// window, the flash and close buttons, the processing overlay with its
// cancel button, and the error banner. Every detected code's text goes to
// the callback.
class QRScannerView : public QWidget {
    Q_OBJECT
public:
    QRScannerView(std::function<void(const QString&)> onDetect, QrCamera* camera = nullptr, QWidget* parent = nullptr);
    ~QRScannerView() override;

    void showProcessing(const QString& message);
    void hideProcessing();
    void showError(const QString& text, const QColor& color, const QString& icon);
    bool isCancelled() const { return m_cancelled; }

    void toggleFlash();
    void handleClose();
    void cancelProcessing();

    bool isReady() const { return m_ready; }
    bool isFailed() const { return m_failed; }
    bool isProcessing() const { return m_processing; }
    bool isFlashOn() const { return m_flashOn; }
    std::optional<QString> bannerText() const { return m_bannerText; }
    QString processingText() const;
    QrCamera* camera() const { return m_camera; }

    static std::chrono::milliseconds readyDelay;
    static std::chrono::milliseconds bannerDuration;

signals:
    void closeRequested();

private:
    void initializeController();
    void onCapture(const QStringList& codes);
    void refresh();

    std::function<void(const QString&)> m_onDetect;
    QPointer<QrCamera> m_camera;
    bool m_closing = false;
    bool m_ready = false;
    bool m_failed = false;
    bool m_flashOn = false;
    bool m_processing = false;
    bool m_cancelled = false;
    std::optional<QString> m_processingMessage;
    std::optional<QString> m_bannerText;
    QColor m_bannerColor;
    QString m_bannerIcon;

    QPushButton* m_flash = nullptr;
    QStackedWidget* m_area = nullptr;
    QWidget* m_cameraPage = nullptr;
    QWidget* m_overlay = nullptr;
    QWidget* m_processingLayer = nullptr;
    QLabel* m_processingLabel = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerIconLabel = nullptr;
    QLabel* m_bannerLabel = nullptr;
    QTimer* m_bannerTimer = nullptr;
};
