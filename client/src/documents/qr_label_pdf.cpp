#include "documents/qr_label_pdf.h"

#include "documents/pdf_canvas.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QBuffer>
#include <QPainter>

#include <qrencode.h>

namespace {

constexpr double kMargin = 56.69;
constexpr double kBox = 400;
const QString kHelvetica = QStringLiteral("Helvetica");

double drawLine(PdfCanvas& canvas, double y, double left, double width, const QFont& font, const QColor& color,
                const QString& text)
{
    const WrappedText wrapped = canvas.wrap(font, text, width);
    canvas.drawLines(QRectF(left, y, width, wrapped.height()), Qt::AlignHCenter, font, color, wrapped);
    return y + wrapped.height();
}

void drawLabel(PdfCanvas& canvas, const QrLabelPdf::Page& page, const PdfExport::Fonts& fonts)
{
    const QSizeF size = canvas.pageSize();
    const double width = size.width() - 2 * kMargin;
    const double left = kMargin;
    const double boxLeft = (size.width() - kBox) / 2;
    double y = kMargin;
    const QRectF box(boxLeft, y, kBox, kBox);
    canvas.fillRect(box, Qt::white);
    const QrLabelPdf::Symbol symbol = QrLabelPdf::encode(page.payload);
    // The symbol keeps a quiet zone of 4 modules inside the border.
    const double module = (kBox - 4) / (symbol.width + 8);
    const double origin = 2 + 4 * module;
    for (int row = 0; row < symbol.width; ++row)
        for (int col = 0; col < symbol.width; ++col)
            if (symbol.at(col, row))
                canvas.fillRect(QRectF(boxLeft + origin + col * module, y + origin + row * module, module + 0.02,
                                       module + 0.02),
                                Qt::black);
    canvas.drawRoundedRect(box.adjusted(1, 1, -1, -1), 0, Qt::transparent, Qt::black, 2);
    y += kBox + 30;
    y = drawLine(canvas, y, left, width, PdfCanvas::font(fonts.bold, 18, true), Qt::black,
                 QStringLiteral("Asansör: ") + page.name);
    y = drawLine(canvas, y + 12, left, width, PdfCanvas::font(fonts.regular, 16), Qt::black,
                 QStringLiteral("Asansör Kodu: ") + page.code);
    y = drawLine(canvas, y + 8, left, width, PdfCanvas::font(fonts.regular, 16), Qt::black,
                 QStringLiteral("Kimlik No: ") + page.serialNumber);
    y = drawLine(canvas, y + 8, left, width, PdfCanvas::font(fonts.regular, 16), Qt::black,
                 QStringLiteral("Bina: ") + page.buildingName);
    drawLine(canvas, y + 20, left, width, PdfCanvas::font(fonts.bold, 16, true), Qt::black, QStringLiteral("Qorin"));
}

void drawFailure(PdfCanvas& canvas, const QrLabelPdf::Page& page, const PdfExport::Fonts& fonts)
{
    const QSizeF size = canvas.pageSize();
    const double width = size.width() - 2 * kMargin;
    const QColor red = QColor::fromRgba(0xFFF44336);
    const QFont title = PdfCanvas::font(fonts.bold, 24, true);
    const QFont name = PdfCanvas::font(fonts.regular, 18);
    const QFont building = PdfCanvas::font(fonts.regular, 16);
    const QFont error = PdfCanvas::font(fonts.regular, 14);
    const QString texts[] = {QStringLiteral("QR Kod Oluşturulamadı"), QStringLiteral("Asansör: ") + page.name,
                             QStringLiteral("Bina: ") + page.buildingName, QStringLiteral("Hata: ") + page.error};
    const QFont* fontsOf[] = {&title, &name, &building, &error};
    const double gaps[] = {0, 20, 12, 12};
    double height = 0;
    for (int i = 0; i < 4; ++i)
        height += gaps[i] + canvas.wrap(*fontsOf[i], texts[i], width).height();
    double y = (size.height() - height) / 2;
    for (int i = 0; i < 4; ++i)
        y = drawLine(canvas, y + gaps[i], kMargin, width, *fontsOf[i], i == 0 || i == 3 ? red : Qt::black, texts[i]);
}

} // namespace

QrLabelPdf::Symbol QrLabelPdf::encode(const QString& payload)
{
    const QByteArray utf8 = payload.toUtf8();
    QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_L);
    if (!code)
        throw AppException(QStringLiteral("QR kod çizilemedi"));
    Symbol symbol;
    symbol.width = code->width;
    symbol.dark.resize(code->width * code->width);
    for (int i = 0; i < code->width * code->width; ++i)
        symbol.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return symbol;
}

QImage QrLabelPdf::image(const QString& payload, int modulePixels)
{
    const Symbol symbol = encode(payload);
    const int side = (symbol.width + 8) * modulePixels;
    QImage img(side, side, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter painter(&img);
    for (int row = 0; row < symbol.width; ++row)
        for (int col = 0; col < symbol.width; ++col)
            if (symbol.at(col, row))
                painter.fillRect((col + 4) * modulePixels, (row + 4) * modulePixels, modulePixels, modulePixels,
                                 Qt::black);
    return img;
}

PdfExport::Fonts QrLabelPdf::loadFonts()
{
    PdfExport::Fonts fonts;
    try {
        fonts.regular = PdfExport::loadFont();
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Roboto font yüklenemedi, varsayılan font kullanılıyor: ") +
                        QString::fromUtf8(e.what()));
        fonts.regular = kHelvetica;
    }
    try {
        fonts.bold = PdfExport::loadFontBold();
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Roboto Bold font yüklenemedi, varsayılan font kullanılıyor: ") +
                        QString::fromUtf8(e.what()));
        fonts.bold = kHelvetica;
    }
    return fonts;
}

QByteArray QrLabelPdf::compose(const QList<Page>& pages, const PdfExport::Fonts& fonts)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        PdfCanvas canvas(&out, QPageLayout::Portrait, QStringLiteral("Asansör QR Kodları"));
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                canvas.newPage();
            if (pages[i].ok)
                drawLabel(canvas, pages[i], fonts);
            else
                drawFailure(canvas, pages[i], fonts);
        }
        canvas.finish();
    }
    out.close();
    return bytes;
}
