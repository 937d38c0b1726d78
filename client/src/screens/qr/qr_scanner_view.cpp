/*
 * Builds the scanner panel: a header with flash and close buttons, a camera area with three pages,
 * a temporary message banner and a hint line. Camera signals, button clicks and timers change a
 * few member flags, and refresh() then redraws the widgets from those flags, so a change of state
 * shows only after it runs. Detected codes go out through the callback given to the constructor,
 * and closing goes out as a signal, so the view neither validates a code nor closes itself. The
 * widgets have to exist before the camera is started, because its handlers end in refresh().
 */
#include "screens/qr/qr_scanner_view.h"

#include "layouts/box_layouts.h"
#include "layouts/loading_indicators.h"
#include "platform/ui/qr_camera.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/logger.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// How long the waiting page stays up after the camera is started. It is read when the timer is
// armed, so a change affects only views built afterwards.
std::chrono::milliseconds QRScannerView::readyDelay{500};
// Read on each showError() call, so a change applies from the next message.
std::chrono::milliseconds QRScannerView::bannerDuration{5000};

// Centred square with a side of 70% of the width. For an area of 400 x 300 the side is 280, the
// left edge 200 - 140 = 60 and the top edge 150 - 140 = 10. The height does not limit the side:
// once it is below 0.7 of the width, the square reaches past the top and bottom.
QRectF ScannerOverlayPainter::window(const QSizeF& area)
{
    const double side = 0.7 * area.width();
    return {area.width() / 2 - side / 2, area.height() / 2 - side / 2, side, side};
}

// Darkens everything but the scan window, then outlines that window in white. Subtracting the
// rounded hole from the full rectangle leaves the picture inside it untouched. The alpha is
// int(0.54 * 255) = 137.
void ScannerOverlayPainter::paint(QPainter& painter, const QSizeF& area)
{
    QPainterPath full;
    full.addRect(QRectF(QPointF(0, 0), area));
    QPainterPath hole;
    hole.addRoundedRect(window(area), 12, 12);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(full.subtracted(hole), QColor(0, 0, 0, int(0.54 * 255)));
    painter.setPen(QPen(Qt::white, 2));
    // Without this a brush already set on the painter would fill the hole when its outline is
    // drawn.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hole);
}

namespace {

class QrScannerOverlayWidget : public QWidget {
public:
    // The overlay covers the whole camera picture, so mouse events have to pass through it.
    QrScannerOverlayWidget() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ScannerOverlayPainter::paint(painter, size());
    }
};

// The colour is taken by value, so the caller's colour keeps its own alpha.
QColor qrScannerAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

} // namespace

// The view takes over the camera passed in and releases it in the destructor; with null,
// initializeController() creates one. The callback may be empty, in which case detections are
// dropped.
QRScannerView::QRScannerView(std::function<void(const QString&)> onDetect, QrCamera* camera, QWidget* parent)
    : QWidget(parent), m_onDetect(std::move(onDetect)), m_camera(camera)
{
    setObjectName(QStringLiteral("qrScannerView"));
    setFixedHeight(500);
    auto* column = Box::column(this, {16, 12, 16, 12}, 10);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("QR Kod Tarayıcı"));
    title->setObjectName(QStringLiteral("scannerTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(AppColors::textPrimary.name()));
    header->addWidget(title, 1);
    m_flash = new QPushButton;
    m_flash->setObjectName(QStringLiteral("flashButton"));
    const QString iconButton = QStringLiteral("QPushButton { background: transparent; border: none; padding: 4px; }"
                                              "QPushButton:hover { background: #F0F0F0; border-radius: 18px; }");
    m_flash->setStyleSheet(iconButton);
    m_flash->setFixedSize(36, 36);
    m_flash->setIconSize(QSize(22, 22));
    m_flash->setCursor(Qt::PointingHandCursor);
    connect(m_flash, &QPushButton::clicked, this, &QRScannerView::toggleFlash);
    header->addWidget(m_flash);
    auto* close = new QPushButton(AppIcons::icon(QStringLiteral("close"), AppColors::textPrimary, 22), QString());
    close->setObjectName(QStringLiteral("closeScannerButton"));
    close->setStyleSheet(iconButton);
    close->setFixedSize(36, 36);
    close->setIconSize(QSize(22, 22));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QRScannerView::handleClose);
    header->addWidget(close);
    column->addLayout(header);

    // refresh() selects pages by index, so the order of the addWidget calls matters: 0 is waiting,
    // 1 is the failure text, 2 is the camera page.
    m_area = new QStackedWidget;
    m_area->setObjectName(QStringLiteral("cameraArea"));
    m_area->setStyleSheet(QStringLiteral("#cameraArea { background: #ECEFF1; border-radius: 12px; }"));
    auto* waiting = new QWidget;
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignCenter);
    m_area->addWidget(waiting);
    auto* failedLabel = new QLabel(QStringLiteral("Kamera başlatılamadı"));
    failedLabel->setObjectName(QStringLiteral("cameraFailed"));
    failedLabel->setAlignment(Qt::AlignCenter);
    failedLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppColors::error.name()));
    m_area->addWidget(failedLabel);
    m_cameraPage = new QWidget;
    auto* stack = new QGridLayout(m_cameraPage);
    stack->setContentsMargins(0, 0, 0, 0);
    m_overlay = new QrScannerOverlayWidget;
    m_processingLayer = new QWidget;
    m_processingLayer->setObjectName(QStringLiteral("processingLayer"));
    // The layer is opaque, so it hides the picture and the scan window while a code is being
    // processed.
    m_processingLayer->setAutoFillBackground(true);
    m_processingLayer->setStyleSheet(QStringLiteral("#processingLayer { background: white; }"));
    auto* processing = new QVBoxLayout(m_processingLayer);
    processing->addStretch(1);
    processing->addWidget(new CircularProgress(40, QColor(0x8B, 0x00, 0x00)), 0, Qt::AlignHCenter);
    m_processingLabel = new QLabel;
    m_processingLabel->setObjectName(QStringLiteral("processingMessage"));
    m_processingLabel->setAlignment(Qt::AlignCenter);
    m_processingLabel->setWordWrap(true);
    m_processingLabel->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(AppColors::textPrimary.name()));
    processing->addSpacing(12);
    processing->addWidget(m_processingLabel);
    auto* cancel = new QPushButton(AppIcons::icon(QStringLiteral("cancel"), AppColors::error, 18), QStringLiteral("İptal Et"));
    cancel->setObjectName(QStringLiteral("cancelProcessingButton"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; "
                                         "padding: 6px 14px; background: white; }")
                              .arg(AppColors::error.name()));
    processing->addSpacing(12);
    processing->addWidget(cancel, 0, Qt::AlignHCenter);
    processing->addStretch(1);
    connect(cancel, &QPushButton::clicked, this, &QRScannerView::cancelProcessing);
    m_area->addWidget(m_cameraPage);
    column->addWidget(m_area, 1);

    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("scannerBanner"));
    auto* bannerRow = Box::row(m_banner, {12, 8, 12, 8});
    m_bannerIconLabel = new QLabel;
    bannerRow->addWidget(m_bannerIconLabel);
    m_bannerLabel = new QLabel;
    m_bannerLabel->setObjectName(QStringLiteral("scannerBannerText"));
    m_bannerLabel->setWordWrap(true);
    bannerRow->addWidget(m_bannerLabel, 1);
    column->addWidget(m_banner);
    m_bannerTimer = new QTimer(this);
    // Single shot, and restarted by each showError(), so a newer message gets its full time
    // instead of the rest of the previous one's.
    m_bannerTimer->setSingleShot(true);
    connect(m_bannerTimer, &QTimer::timeout, this, [this] {
        m_bannerText.reset();
        refresh();
    });

    auto* hint = new QLabel(QStringLiteral("QR kodu tarama alanına yerleştirin"));
    hint->setObjectName(QStringLiteral("scannerHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppColors::textSecondary.name()));
    column->addWidget(hint);

    initializeController();
    refresh();
}

QRScannerView::~QRScannerView()
{
    // the picture belongs to the camera's view; release the camera with the view
    if (m_camera)
        m_camera->deleteLater();
}

// Obtains the camera, connects it, stacks its picture under the overlay and starts it. A standard
// exception from any of these steps ends as m_failed, so the constructor still completes and shows
// the failure page.
void QRScannerView::initializeController()
{
    try {
        if (!m_camera)
            m_camera = QrCamera::create(nullptr);
        if (!m_camera)
            throw std::runtime_error("no camera scanner");
        // Signals are connected before start(), so that a failure reported during the start is not
        // missed.
        connect(m_camera, &QrCamera::captured, this, &QRScannerView::onCapture);
        connect(m_camera, &QrCamera::pictureRefused, this,
                [this](const QString& reason) { showError(reason, AppColors::error, QStringLiteral("error")); });
        connect(m_camera, &QrCamera::failed, this, [this](const QString& error) {
            Logger::error(QStringLiteral("Camera initialization error"), error);
            // m_failed also keeps the pending ready timer from switching to the camera page later.
            m_failed = true;
            m_ready = false;
            refresh();
        });
        auto* stack = static_cast<QGridLayout*>(m_cameraPage->layout());
        // All three share one grid cell, so the order of adding sets the depth: picture at the
        // bottom, scan window above it, processing layer on top.
        stack->addWidget(m_camera->view(), 0, 0);
        stack->addWidget(m_overlay, 0, 0);
        stack->addWidget(m_processingLayer, 0, 0);
        m_camera->start();
        QPointer<QRScannerView> self(this);
        QTimer::singleShot(readyDelay, this, [self] {
            if (self && !self->m_failed) {
                self->m_ready = true;
                self->refresh();
            }
        });
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Camera initialization error"), e);
        m_failed = true;
    }
}

// Passes on only the first non-empty code of a capture: {"", "A", "B"} delivers "A" and ignores
// "B". Captures are not held back while processing is shown, so the callback has to cope with
// repeats.
void QRScannerView::onCapture(const QStringList& codes)
{
    for (const QString& code : codes)
        if (!code.isEmpty()) {
            if (m_onDetect)
                m_onDetect(code);
            return;
        }
}

// The default text stands in when no message is set, which includes the time before the first
// showProcessing().
QString QRScannerView::processingText() const
{
    return m_processingMessage.value_or(QStringLiteral("QR okuma işlemi başlatıldı, devam ediyor..."));
}

// Puts the current flags on screen and changes none of them, so it can be called repeatedly.
void QRScannerView::refresh()
{
    m_flash->setIcon(m_flashOn ? AppIcons::icon(QStringLiteral("flash_on"), QColor(0xFF, 0xC1, 0x07), 22)
                               : AppIcons::icon(QStringLiteral("flash_off"), AppColors::textSecondary, 22));
    // Failure outranks readiness. The processing layer lives on page 2, so it is seen only when
    // that page is selected.
    m_area->setCurrentIndex(m_failed ? 1 : m_ready ? 2 : 0);
    m_processingLayer->setVisible(m_processing);
    m_processingLabel->setText(processingText());
    m_banner->setVisible(m_bannerText.has_value());
    if (m_bannerText) {
        // HexArgb is needed because the default name() drops the alpha, which would turn the 10%
        // fill and 30% border into solid colour.
        m_banner->setStyleSheet(QStringLiteral("#scannerBanner { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                    .arg(qrScannerAlpha(m_bannerColor, 0.10).name(QColor::HexArgb),
                                         qrScannerAlpha(m_bannerColor, 0.30).name(QColor::HexArgb)));
        m_bannerIconLabel->setPixmap(AppIcons::pixmap(m_bannerIcon, m_bannerColor, 20));
        m_bannerLabel->setText(*m_bannerText);
        m_bannerLabel->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px; font-weight: 500;").arg(m_bannerColor.name()));
    }
}

// Starting a step clears an earlier cancellation, so m_cancelled has to be checked before this is
// called again.
void QRScannerView::showProcessing(const QString& message)
{
    m_processing = true;
    m_processingMessage = message;
    m_cancelled = false;
    refresh();
}

void QRScannerView::hideProcessing()
{
    m_processing = false;
    m_processingMessage.reset();
    m_cancelled = false;
    refresh();
}

// Replaces any message still showing; the colour and icon let the same banner serve for warnings
// as well as errors.
void QRScannerView::showError(const QString& text, const QColor& color, const QString& icon)
{
    m_bannerText = text;
    m_bannerColor = color;
    m_bannerIcon = icon;
    m_bannerTimer->start(bannerDuration);
    refresh();
}

void QRScannerView::toggleFlash()
{
    try {
        if (m_camera)
            m_camera->toggleTorch();
        // Reached only if toggleTorch() did not throw, so after an exception the icon keeps its
        // former state.
        m_flashOn = !m_flashOn;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Flash toggle error"), e);
    }
    refresh();
}

// m_closing is never reset here, so repeated clicks emit closeRequested just once.
void QRScannerView::handleClose()
{
    if (m_closing)
        return;
    m_closing = true;
    emit closeRequested();
}

// Hides the processing layer and records the cancellation, but does not itself stop work already
// under way. It leaves m_cancelled set, whereas hideProcessing() clears it. The redraw comes from
// showError().
void QRScannerView::cancelProcessing()
{
    m_cancelled = true;
    m_processing = false;
    m_processingMessage.reset();
    Logger::info(QStringLiteral("QR processing cancelled by user"));
    showError(QStringLiteral("QR okuma işlemi iptal edildi"), AppColors::warning, QStringLiteral("cancel"));
}
