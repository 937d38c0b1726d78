/*
 * Finds QR codes in images and provides the scanners that supply those images. QrCamera::create
 * picks the scanner: an installed factory first, then the system camera, then one that reads a
 * chosen picture. The system camera passes its frames through onFrame, which shows them and
 * decodes some; the picture scanner goes from its button through feedFile to feedImage. Both use
 * decodeQrCodes and deliver the texts through the captured signal.
 */
#include "platform/ui/qr_camera.h"

#include "platform/core/media_picker.h"

#include <ZXing/ReadBarcode.h>

#include <QCamera>
#include <QFileDialog>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <memory>
#include <stdexcept>

QStringList decodeQrCodes(const QImage& image)
{
    if (image.isNull())
        return {};
    // One byte of brightness per pixel is the layout that the Lum format expects. The view copies
    // no pixels, so this image must live until decoding ends.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // QImage pads its rows to multiples of four bytes, so the row length is passed along: a width
    // of 101 takes 104 bytes, and without it the rows would be read askew.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    QStringList codes;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            codes.append(QString::fromStdWString(result.text()));
    return codes;
}

namespace {

QrCamera::Factory& qrCameraFactory()
{
    // Empty until setFactory fills it, and create takes an empty factory as none; setting an empty
    // one brings back the normal choice.
    static QrCamera::Factory factory;
    return factory;
}

// The system camera through Qt Multimedia: each frame shown and decoded
// (every fourth, so decoding never holds the picture up).
class SystemQrCamera : public QrCamera {
public:
    explicit SystemQrCamera(QObject* parent) : QrCamera(parent) {}

    void start() override
    {
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        if (cameras.isEmpty()) {
            // Ends without ready, so a listener gets one signal or the other here.
            emit failed(QStringLiteral("No camera"));
            return;
        }
        // The default device is only the fallback: a camera facing backwards replaces it, and the
        // last such camera in the list wins.
        QCameraDevice chosen = QMediaDevices::defaultVideoInput();
        for (const QCameraDevice& c : cameras)
            if (c.position() == QCameraDevice::BackFace)
                chosen = c;
        m_camera = std::make_unique<QCamera>(chosen);
        m_sink = std::make_unique<QVideoSink>();
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(m_sink.get());
        connect(m_camera.get(), &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString& text) { emit failed(text); });
        connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) { onFrame(frame); });
        m_camera->start();
        // Sent as soon as the start is requested; a camera error that comes later still arrives
        // through failed.
        emit ready();
    }
    QWidget* view() override
    {
        if (!m_view) {
            m_view = new QLabel;
            m_view->setAlignment(Qt::AlignCenter);
            m_view->setStyleSheet(QStringLiteral("background: black;"));
            // A label showing a pixmap asks for at least the pixmap's size; the explicit minimum
            // lets the layout shrink it below the last frame.
            m_view->setMinimumSize(1, 1);
        }
        return m_view;
    }
    void toggleTorch() override
    {
        // Does nothing before start, while the camera is inactive or when it has no torch.
        if (!m_camera || !m_camera->isActive() || !m_camera->isTorchModeSupported(QCamera::TorchOn))
            return;
        m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
    }

private:
    void onFrame(const QVideoFrame& frame)
    {
        const QImage image = frame.toImage();
        // The view may never have been requested, or may have been deleted with its parent, which
        // clears the QPointer; decoding goes on without it.
        if (m_view)
            m_view->setPixmap(QPixmap::fromImage(image).scaled(m_view->size(), Qt::KeepAspectRatioByExpanding,
                                                              Qt::SmoothTransformation));
        // The count rises first, so frames 4, 8 and 12 are decoded and the first three are only
        // shown.
        if (++m_frames % 4 != 0)
            return;
        const QStringList codes = decodeQrCodes(image);
        if (!codes.isEmpty())
            emit captured(codes);
    }

    // Declared before the session, which only borrows the camera and sink, so both are destroyed
    // after it.
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    QMediaCaptureSession m_session;
    QPointer<QLabel> m_view;
    int m_frames = 0;
};

} // namespace

void QrCamera::setFactory(Factory factory) { qrCameraFactory() = std::move(factory); }

QrCamera* QrCamera::create(QObject* parent)
{
    // The factory comes before the device check, so an installed one is used whether or not the
    // machine has a camera.
    if (qrCameraFactory())
        return qrCameraFactory()(parent);
    if (!QMediaDevices::videoInputs().isEmpty())
        return new SystemQrCamera(parent);
    return new ImageFileQrCamera(parent);
}

// ------------------------------------------------------------- image file

void ImageFileQrCamera::start() { emit ready(); }

QWidget* ImageFileQrCamera::view()
{
    // Built once; later calls return the same widget with its preview.
    if (m_view)
        return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("imageQrCamera"));
    m_view->setStyleSheet(QStringLiteral("#imageQrCamera { background: #263238; }"));
    auto* column = new QVBoxLayout(m_view);
    column->setContentsMargins(16, 16, 16, 16);
    m_preview = new QLabel(QStringLiteral("Kamera bulunamadı.\nQR etiketinin fotoğrafını seçin."));
    m_preview->setObjectName(QStringLiteral("imageQrPreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setWordWrap(true);
    m_preview->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    column->addStretch(1);
    column->addWidget(m_preview);
    auto* pick = new QPushButton(QStringLiteral("Görüntü Seç"));
    pick->setObjectName(QStringLiteral("pickQrImageButton"));
    pick->setCursor(Qt::PointingHandCursor);
    column->addWidget(pick, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(pick, &QPushButton::clicked, this, [this] {
        // A chooseFile function, when set, replaces the file dialog; an empty path from either
        // means nothing was chosen and sends no signal.
        const QString path = chooseFile ? chooseFile(m_view)
                                        : QFileDialog::getOpenFileName(m_view, QStringLiteral("QR Etiketi Seç"), QString(),
                                                                       QStringLiteral("Görüntüler (*.png *.jpg *.jpeg *.bmp)"));
        if (!path.isEmpty())
            feedFile(path);
    });
    return m_view;
}

// Throws where the system camera without a torch quietly does nothing, so callers must expect an
// exception.
void ImageFileQrCamera::toggleTorch() { throw std::runtime_error("This scanner has no torch"); }

void ImageFileQrCamera::feedImage(const QImage& image)
{
    // Scaled to fit 220 x 220 with its proportions kept: 1000 x 500 becomes 220 x 110. A null
    // image leaves the preview as it was.
    if (m_preview && !image.isNull())
        m_preview->setPixmap(QPixmap::fromImage(image).scaled(220, 220, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Emitted even when no code was found, with an empty list, unlike the system camera, which
    // stays silent then.
    emit captured(decodeQrCodes(image));
}

void ImageFileQrCamera::feedFile(const QString& path)
{
    // a chosen picture is checked as every picked photo is, and one without a
    // code says so: unlike a camera frame, nothing else will come after it
    if (const std::optional<QString> problem = photoProblem(path)) {
        // A refused picture stops here: the preview stays unchanged and captured is not emitted.
        emit pictureRefused(*problem);
        return;
    }
    const QImage image(path);
    // This emits captured first, so a picture without a code produces an empty list and then the
    // refusal below.
    feedImage(image);
    const QStringList codes = decodeQrCodes(image);
    // True for an empty list as well, so a picture with no code and one whose codes are all empty
    // texts are refused alike.
    if (std::none_of(codes.begin(), codes.end(), [](const QString& code) { return !code.isEmpty(); }))
        emit pictureRefused(QStringLiteral("Seçilen fotoğrafta QR kod bulunamadı. Etiketin tamamının net göründüğü bir "
                                           "fotoğraf seçin."));
}
