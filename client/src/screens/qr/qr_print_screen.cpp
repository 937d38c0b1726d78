/*
 * Builds the QR label screen of one elevator and turns the same data into a PDF, a print job or a
 * picture. After the first frame the payload is requested from the QR service, and its arrival
 * swaps the loading page of m_stack for a label or an error box. Download and print go through
 * composeDocument, while share renders the widget in m_capture and so needs the label on screen.
 * The work runs in coroutines, so a QPointer to the screen is tested before a message is shown
 * after a wait.
 */
#include "screens/qr/qr_print_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"

#include "components/custom_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "documents/qr_label_pdf.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "platform/core/print_platform.h"
#include "screens/qr/qr_surface.h"
#include "services/core/backend_client.h"
#include "services/qr_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <chrono>

namespace {

// A4 in points, 72 to the inch: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89.
const QSizeF kQrPrintA4(595.28, 841.89);
const QColor kQrPrintPage(0xF5, 0xF6, 0xF8);

// Draws the symbol and fits it into a square of the given side. The label sets its own white
// background, because a reader needs light space around the dark modules whatever the page colour
// is.
QLabel* qpSymbol(const QString& payload, int side, QrLabelPdf::ErrorCorrection level)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("qrSymbol"));
    label->setFixedSize(side, side);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background: white;"));
    const QImage image = QrLabelPdf::image(payload, 8, level);
    // FastTransformation takes the nearest pixel without blending, so module edges stay hard; a
    // smooth scale would leave grey borders that are harder to scan.
    label->setPixmap(QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation)));
    return label;
}

QLabel* qpLine(const QString& text, const TextStyle& style)
{
    QLabel* label = style.label(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QLabel* qpBrand(int size)
{
    QLabel* label = qpLine(QStringLiteral("Qorin"),
                           AppTypography::titleMedium().withSize(size).withWeight(QFont::Bold).withColor(AppColors::primary));
    // font() hands out a font to edit apart from the label, so the spacing takes effect through
    // setFont.
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(f);
    label->setObjectName(QStringLiteral("qrBrand"));
    return label;
}

// The label's actions each run until their file is made, busy meanwhile.
template <typename Request>
CustomButton* qpButton(const QString& text, CustomButtonStyle style, int width, Request request)
{
    auto* button = new CustomButton({.text = text, .style = style, .width = width});
    startsRequest(button, std::move(request));
    return button;
}

} // namespace

// The code line falls back to the id when the elevator has no code. composeDocument repeats this
// rule and the serial number's display form for the PDF, so a change here has to be made there too
// or paper and screen will differ.
QRPrintScreen::Lines QRPrintScreen::linesOf(const Elevator& elevator)
{
    return {QStringLiteral("Asansör: ") + elevator.name,
            QStringLiteral("Asansör Kodu: ") + (elevator.elevatorCode ? *elevator.elevatorCode : elevator.id),
            QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(elevator.serialNumber),
            QStringLiteral("Bina: ") + elevator.buildingName};
}

QString QRPrintScreen::pdfFileName(const QString& elevatorId, qint64 epochMs)
{
    // the id becomes part of a path: nothing of it may leave the chosen folder
    QString clean = elevatorId;
    // Separators, dots, spaces and Turkish letters all turn into underscores: "../A 7" becomes
    // "___A_7". Different ids can come out alike; the time in the name keeps their files apart
    // unless they share a millisecond.
    clean.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    // Rejected characters leave underscores behind, so just an empty id gets here; without the
    // substitute the name would have a gap in its middle.
    if (clean.isEmpty())
        clean = QStringLiteral("asansor");
    // The cleaned id holds no percent sign, so the second arg() cannot mistake a part of it for a
    // place marker. Id "EL-7" at 1700000000000 gives "asansor_qr_EL-7_1700000000000.pdf".
    return QStringLiteral("asansor_qr_%1_%2.pdf").arg(clean).arg(epochMs);
}

QRPrintScreen::QRPrintScreen(Elevator elevator, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_elevator(std::move(elevator))
{
    setObjectName(QStringLiteral("QRPrintScreen"));
    // context.services may be null; the shared backend client is used then.
    m_qr = keptByItsTasks<QRService>(context.services ? context.services->get<BackendClient>() : BackendClient::shared());
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    // A QWidget subclass paints a style sheet background just when this attribute is set; without
    // it the colours chosen below would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    if (!isDesktop()) {
        setStyleSheet(QStringLiteral("QRPrintScreen { background: white; }"));
        auto* share = new IconButton(QStringLiteral("share"), Qt::white, QStringLiteral("Paylaş"));
        share->setObjectName(QStringLiteral("qrShareAction"));
        share->setOnPrimary(true);
        // The app bar is there before the label is, so a share can be started while loading.
        // shareQRCode then finds no capture area and reports that to the user.
        startsRequest(share, [this] { return shareQRCode(); });
        auto* bar = new CustomAppBar({.title = QStringLiteral("QR Kod"), .actions = {share}});
        layout->addWidget(bar);
    } else {
        setStyleSheet(QStringLiteral("QRPrintScreen { background: %1; }").arg(kQrPrintPage.name()));
    }
    // The first widget added to a QStackedWidget becomes its current one, so the spinner shows
    // until showLabel or showFailure adds a page and switches to it.
    m_stack = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingRow = new QVBoxLayout(loading);
    loadingRow->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    layout->addWidget(m_stack, 1);
}

QRPrintScreen::~QRPrintScreen() = default;

// Starts a task without waiting for it. The screen is the receiver, so the empty continuation is
// dropped if the screen is destroyed first.
void QRPrintScreen::run(QCoro::Task<void> task)
{
    // each action reports its own failures
    QCoro::connect(std::move(task), this, [] {});
}

void QRPrintScreen::onFirstFrame() { run(loadPayload()); }

QString QRPrintScreen::state() const
{
    // The order of the tests matters: a shown label has both m_capture and m_content set, an error
    // has m_content alone, and while loading both are null. Testing m_content first would report a
    // label as an error.
    if (m_capture)
        return QStringLiteral("label");
    if (m_content)
        return QStringLiteral("error");
    return QStringLiteral("loading");
}

OwnedTask<void> QRPrintScreen::loadPayload()
{
    // Guards what follows the wait. The screen may be gone by then, so self is tested before
    // m_loads is read; and a newer load may have begun: if load 1 is still waiting when load 2
    // starts, m_loads is 2 and the answer to load 1 is dropped, be it a payload or an error.
    QPointer<QRPrintScreen> self(this);
    const int load = ++m_loads;
    try {
        const QString payload = co_await m_qr->generateQRData(m_elevator);
        if (!self || load != m_loads)
            co_return;
        showLabel(payload);
    } catch (const std::exception& e) {
        if (!self || load != m_loads)
            co_return;
        showFailure(Logger::errorText(e));
    }
}

void QRPrintScreen::showFailure(const QString& message)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    column->addWidget(new IconView(QStringLiteral("error"), AppColors::error, 48), 0, Qt::AlignCenter);
    QLabel* text = qpLine(QStringLiteral("QR kod yüklenirken hata oluştu: ") + message,
                          AppTypography::bodyMedium().withColor(AppColors::error));
    text->setObjectName(QStringLiteral("qrLoadError"));
    column->addWidget(text);
    column->addStretch();
    // deleteLater leaves the old page alive until control is back in the event loop, so a handler
    // still running inside it can finish; its destruction also takes it out of m_stack.
    if (m_content)
        m_content->deleteLater();
    m_content = box;
    // The capture area is a child of the page just given up, so the pointer would dangle; null
    // also makes state() answer "error".
    m_capture = nullptr;
    m_stack->addWidget(box);
    m_stack->setCurrentWidget(box);
}

void QRPrintScreen::showLabel(const QString& payload)
{
    QWidget* body = nullptr;
    // An exception while the label is built ends in the error page instead of leaving the spinner
    // up. Both builders set m_capture as their last step, so it is not moved to a half-built page.
    try {
        body = isDesktop() ? desktopLabel(payload) : mobileLabel(payload);
    } catch (const std::exception& e) {
        showFailure(Logger::errorText(e));
        return;
    }
    // m_capture already points into the new body here, so it must not be cleared as in showFailure
    // when the old page goes.
    if (m_content)
        m_content->deleteLater();
    m_content = verticalScrollArea(body, nullptr);
    m_content->setObjectName(QStringLiteral("qrLabelScroll"));
    m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_content);
}

QWidget* QRPrintScreen::mobileLabel(const QString& payload)
{
    const Lines lines = linesOf(m_elevator);
    // A widget without a size yet would give a zero-sized label; 400 by 800 stands in for it.
    const QSize screenSize = size().isEmpty() ? QSize(400, 800) : size();
    auto* page = new QWidget;
    page->setStyleSheet(QStringLiteral("background: white;"));
    auto* column = Box::column(page, {0, 0, 0, 16}, 12);

    auto* capture = new QWidget;
    capture->setObjectName(QStringLiteral("qrCaptureArea"));
    capture->setAttribute(Qt::WA_StyledBackground, true);
    capture->setStyleSheet(QStringLiteral("QWidget#qrCaptureArea { background: white; }"));
    // The card is centred in an area of at least four fifths of the height: 640 of 800.
    capture->setMinimumHeight(int(screenSize.height() * 0.8));
    auto* centre = Box::column(capture, {16, 16, 16, 16});
    auto* card = new PlainCard(
        {.frame = QColor(0xEE, 0xEE, 0xEE), .radius = 16, .margins = {16, 20, 16, 20}, .spacing = 8, .shadow = true});
    card->setObjectName(QStringLiteral("qrLabelCard"));
    QVBoxLayout* cardColumn = card->column();
    // Four fifths of the width less 32, but at least 160: a width of 400 gives 320 - 32 = 288,
    // while 200 gives 128 and is raised to 160. The floor takes over below a width of 240.
    const int side = std::max(160, int(screenSize.width() * 0.8) - 32);
    // A lower correction level carries less redundant data, so the modules tend to be fewer and
    // larger than at the medium level of the desktop label.
    cardColumn->addWidget(qpSymbol(payload, side, QrLabelPdf::ErrorCorrection::low), 0, Qt::AlignCenter);
    cardColumn->addSpacing(8);
    cardColumn->addWidget(qpLine(lines.elevator, AppTypography::titleLarge().withSize(24).withWeight(QFont::Bold).withColor(Qt::black)));
    for (const QString& line : {lines.code, lines.identity, lines.building})
        cardColumn->addWidget(qpLine(line, AppTypography::bodyLarge().withSize(16).withWeight(QFont::Medium)));
    cardColumn->addSpacing(4);
    cardColumn->addWidget(qpBrand(18));
    centre->addStretch();
    centre->addWidget(card);
    centre->addStretch();
    column->addWidget(capture);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->setSpacing(12);
    CustomButton* share =
        qpButton(QStringLiteral("QR Kodu Paylaş"), CustomButtonStyle::primary, 0, [this] { return shareQRCode(); });
    share->setIcon(AppIcons::icon(QStringLiteral("share"), Qt::white, 20));
    CustomButton* download =
        qpButton(QStringLiteral("QR Kodu İndir"), CustomButtonStyle::outline, 0, [this] { return downloadQRCode(); });
    download->setIcon(AppIcons::icon(QStringLiteral("download"), AppColors::primary, 20));
    buttons->addWidget(share);
    buttons->addWidget(download);
    column->addLayout(buttons);
    // The buttons lie outside this area, so they do not appear in a shared picture.
    m_capture = capture;
    return page;
}

QWidget* QRPrintScreen::desktopLabel(const QString& payload)
{
    const Lines lines = linesOf(m_elevator);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("qrDesktopPage"));
    page->setStyleSheet(QStringLiteral("QWidget#qrDesktopPage { background: %1; }").arg(kQrPrintPage.name()));
    auto* outer = Box::column(page, {24, 24, 24, 24});
    auto* card = new PlainCard({.radius = 16, .margins = {24, 24, 24, 24}, .spacing = 20, .shadow = true});
    card->setObjectName(QStringLiteral("qrPrintCard"));
    QVBoxLayout* column = card->column();

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconBox(QStringLiteral("qr_code"), AppColors::primary, QColor(0x97, 0x00, 0x1F, 26), 44, 24, 10));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(AppTypography::titleLarge().withWeight(QFont::Bold).withColor(AppColors::primary).label(QStringLiteral("QR Kod")));
    titles->addWidget(AppTypography::bodyMedium()
                          .withColor(AppColors::textSecondary)
                          .label(m_elevator.name + QStringLiteral(" - ") + m_elevator.buildingName));
    header->addLayout(titles, 1);
    CustomButton* download =
        qpButton(QStringLiteral("İndir"), CustomButtonStyle::outline, 120, [this] { return downloadQRCode(); });
    download->setIcon(AppIcons::icon(QStringLiteral("download"), AppColors::primary, 18));
    CustomButton* print = qpButton(QStringLiteral("Yazdır"), CustomButtonStyle::outline, 120, [this] { return printQRCode(); });
    print->setIcon(AppIcons::icon(QStringLiteral("print"), AppColors::primary, 18));
    CustomButton* share = qpButton(QStringLiteral("Paylaş"), CustomButtonStyle::primary, 120, [this] { return shareQRCode(); });
    share->setIcon(AppIcons::icon(QStringLiteral("share"), Qt::white, 18));
    for (CustomButton* b : {download, print, share}) {
        b->setFixedHeight(44);
        header->addWidget(b);
    }
    column->addLayout(header);

    // The capture area holds both panels, so a picture shared from the desktop shows the
    // information text beside the label, but not the header with its buttons.
    auto* capture = new QWidget;
    capture->setObjectName(QStringLiteral("qrCaptureArea"));
    capture->setAttribute(Qt::WA_StyledBackground, true);
    capture->setStyleSheet(QStringLiteral("QWidget#qrCaptureArea { background: white; }"));
    auto* panels = Box::row(capture, {0, 0, 0, 0}, 24);

    auto* label = new PlainCard({.radius = 12, .margins = {24, 24, 24, 24}, .spacing = 8});
    label->setObjectName(QStringLiteral("qrLabelPanel"));
    QVBoxLayout* labelColumn = label->column();
    labelColumn->addWidget(qpSymbol(payload, 400, QrLabelPdf::ErrorCorrection::medium), 0, Qt::AlignHCenter);
    labelColumn->addSpacing(8);
    for (const QString& line : {lines.elevator, lines.code, lines.identity, lines.building}) {
        QLabel* text = qpLine(line, AppTypography::bodyLarge().withWeight(QFont::Medium));
        // Same width as the symbol above, so a long name wraps under it rather than widening the
        // panel.
        text->setFixedWidth(400);
        labelColumn->addWidget(text, 0, Qt::AlignHCenter);
    }
    labelColumn->addSpacing(4);
    labelColumn->addWidget(qpBrand(18), 0, Qt::AlignHCenter);
    labelColumn->addStretch();

    auto* info = new QFrame;
    info->setObjectName(QStringLiteral("qrInfoPanel"));
    info->setAttribute(Qt::WA_StyledBackground, true);
    info->setStyleSheet(QStringLiteral("QFrame#qrInfoPanel { background: rgba(245, 245, 245, 0.7); border: 1px solid "
                                       "#E0E0E0; border-radius: 12px; }"));
    auto* infoColumn = Box::column(info, {20, 20, 20, 20}, 10);
    infoColumn->addWidget(AppTypography::titleMedium().withWeight(QFont::Bold).withColor(AppColors::primary).label(QStringLiteral("QR Kod Bilgileri")));
    QLabel* sentence = AppTypography::bodyMedium().label(
        QStringLiteral("Bu QR kod asansör bakım ve kontrol sistemi için oluşturulmuştur."));
    sentence->setWordWrap(true);
    infoColumn->addWidget(sentence);
    for (const QString& bullet : {QStringLiteral("• Teknisyenler QR kodu tarayarak asansör işlemlerine erişebilir"),
                                  QStringLiteral("• QR kodlar \"süresiz\" olarak geçerlidir"),
                                  QStringLiteral("• Güvenlik için doğrulama kodu içerir")}) {
        QLabel* b = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(bullet);
        b->setWordWrap(true);
        infoColumn->addWidget(b);
    }
    infoColumn->addStretch();
    // The label gets two thirds of the spare width and the information one third; aligned to the
    // top, each keeps its own height.
    panels->addWidget(label, 2, Qt::AlignTop);
    panels->addWidget(info, 1, Qt::AlignTop);
    column->addWidget(capture);
    outer->addWidget(card);
    outer->addStretch();
    m_capture = capture;
    return page;
}

// Asks the service for the payload rather than taking one from the screen, so a document can be
// made whatever state() is. A failed request leaves as an exception for the calling action to
// report. compose takes a list, filled here with a single page.
OwnedTask<QByteArray> QRPrintScreen::composeDocument()
{
    const QString payload = co_await m_qr->generateQRData(m_elevator);
    const PdfExport::Fonts fonts = QrLabelPdf::loadFonts();
    QrLabelPdf::Page page;
    page.payload = payload;
    page.name = m_elevator.name;
    page.code = m_elevator.elevatorCode ? *m_elevator.elevatorCode : m_elevator.id;
    page.serialNumber = DisplayUtils::getDisplayValue(m_elevator.serialNumber);
    page.buildingName = m_elevator.buildingName;
    QList<QrLabelPdf::Page> pages;
    pages.append(page);
    co_return QrLabelPdf::compose(pages, fonts);
}

OwnedTask<void> QRPrintScreen::downloadQRCode()
{
    QPointer<QRPrintScreen> self(this);
    try {
        Logger::info(QStringLiteral("QR kod PDF indirme başlatılıyor..."));
        const QByteArray bytes = co_await composeDocument();
        const QString name = pdfFileName(m_elevator.id, QDateTime::currentMSecsSinceEpoch());
        const std::optional<QString> folder =
            co_await FolderDialog::shared().chooseFolder(QStringLiteral("PDF kaydetme konumunu seçin"));
        // No folder chosen means that the user backed out, so the action ends without a message.
        if (!folder)
            co_return;
        const QString path = *folder + QLatin1Char('/') + name;
        QFile file(path);
        // write() runs just when the file is open and returns the bytes taken, or -1. A short
        // count, as on a full disk, counts as failure, so a cut-off PDF is not reported as saved.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw AppException(QStringLiteral("PDF yazılamadı: ") + file.errorString());
        file.close();
        // The file is written even if the screen has closed meanwhile; just the message needs the
        // screen.
        if (self)
            showSuccess(QStringLiteral("QR kod PDF başarıyla kaydedildi: ") + path);
        Logger::info(QStringLiteral("QR kod PDF indirildi/kaydedildi"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR kod PDF indirme hatası"), e);
        // current_exception() yields the exception while its handler runs, so the trace has to be
        // taken inside this block.
        Logger::error(QStringLiteral("Stack trace:"), AppException::stackTraceOf(std::current_exception()));
        if (self)
            showError(QStringLiteral("QR kod PDF işlemi sırasında bir hata oluştu"));
    }
}

OwnedTask<void> QRPrintScreen::printQRCode()
{
    QPointer<QRPrintScreen> self(this);
    try {
        Logger::info(QStringLiteral("QR kod yazdırma başlatılıyor..."));
        // The document is complete before the dialog opens, so the callback can answer at once. It
        // captures the QByteArray by value, which shares the data without copying it and keeps it
        // alive after this scope.
        const QByteArray bytes = co_await composeDocument();
        // the label is laid out for A4 and handed over unchanged for any paper
        const PrintDialogPlatform::BytesForPaper sameBytes = [bytes](QSizeF) { return bytes; };
        co_await PrintDialogPlatform::shared().printDocument(QStringLiteral("QR_Kod_") + m_elevator.name, kQrPrintA4,
                                                             sameBytes);
        Logger::info(QStringLiteral("QR kod yazdırma dialog'u açıldı"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR kod yazdırma hatası"), e);
        Logger::error(QStringLiteral("Stack trace:"), AppException::stackTraceOf(std::current_exception()));
        if (self)
            showError(QStringLiteral("QR kod yazdırma sırasında bir hata oluştu"));
    }
}

OwnedTask<void> QRPrintScreen::shareQRCode()
{
    QPointer<QRPrintScreen> self(this);
    try {
        Logger::info(QStringLiteral("QR kod paylaşımı başlatılıyor..."));
        // Goes back to the event loop for a moment, so that waiting layout and paint events can be
        // handled before the area is rendered.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (!self)
            co_return;
        // Read after the wait, since a failed load may have replaced the label during it. A null
        // or hidden area is turned into an error instead of an empty picture.
        QWidget* area = m_capture;
        if (!area || !area->isVisible())
            throw AppException(QStringLiteral("QR kod görüntüsü oluşturulamadı"));
        // The pixmap is made in device pixels and then told its ratio, so render() keeps working
        // in widget coordinates: an area of 360 by 640 at ratio 2 gives a sharp picture of 720 by
        // 1280.
        const qreal ratio = area->screen() ? area->screen()->devicePixelRatio() : 1.0;
        QPixmap shot(area->size() * ratio);
        shot.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content; the fill covers the spots that the widgets leave
        // unpainted.
        shot.fill(Qt::white);
        area->render(&shot);
        if (shot.isNull())
            throw AppException(QStringLiteral("QR kod görüntüsü oluşturulamadı"));
        const QString folder = QDir::tempPath() + QStringLiteral("/qorin-share");
        QDir().mkpath(folder);
        // The cleaned id holds no dot, so ".pdf" can match nothing but the ending.
        const QString path = folder + QLatin1Char('/') +
                             pdfFileName(m_elevator.id, QDateTime::currentMSecsSinceEpoch()).replace(QStringLiteral(".pdf"), QStringLiteral(".png"));
        if (!shot.save(path, "PNG"))
            throw AppException(QStringLiteral("QR kod görüntüsü oluşturulamadı"));
        QStringList files;
        files.append(path);
        const QString shareText = QStringLiteral("Asansör QR Kodu - ") + m_elevator.name;
        co_await ShareSheet::shared().shareFiles(files, shareText);
        Logger::info(QStringLiteral("QR kod paylaşıldı"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR kod paylaşma hatası"), e);
        Logger::error(QStringLiteral("Stack trace:"), AppException::stackTraceOf(std::current_exception()));
        if (self)
            showInfo(QStringLiteral("QR kod paylaşılırken bir hata oluştu"));
    }
}
