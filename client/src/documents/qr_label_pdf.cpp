/*
 * Lays out QR labels as a PDF in memory, one page per entry, and can also render a single symbol
 * as an image. compose sends each entry to drawLabel or, when it is not ok, to drawFailure, so a
 * failed entry still takes its page. Both drawLabel and image get their modules from encode, which
 * copies them out of libqrencode. An exception from encode during drawing is not caught here and
 * ends the whole compose call.
 */
#include "documents/qr_label_pdf.h"

#include "documents/pdf_canvas.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>

#include <qrencode.h>

namespace {

constexpr double kMargin = 56.69;
constexpr double kBox = 400;
const QString kHelvetica = QStringLiteral("Helvetica");

// Returns the bottom edge of the wrapped text, which lets callers stack lines by passing the
// result plus a gap as the next y.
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
    // the column: the symbol's box, then each line with the gap before it
    const struct {
        double gap;
        QFont font;
        QString text;
    } lines[] = {{30, PdfCanvas::font(fonts.bold, 18, true), QStringLiteral("Asansör: ") + page.name},
                 {12, PdfCanvas::font(fonts.regular, 16), QStringLiteral("Asansör Kodu: ") + page.code},
                 {8, PdfCanvas::font(fonts.regular, 16), QStringLiteral("Kimlik No: ") + page.serialNumber},
                 {8, PdfCanvas::font(fonts.regular, 16), QStringLiteral("Bina: ") + page.buildingName},
                 {20, PdfCanvas::font(fonts.bold, 16, true), QStringLiteral("Qorin")}};
    // Measured with the same fonts and width that drawLine uses later, otherwise the column would
    // be off centre. With 728.51 points between the margins, a column of 600 starts 64.255 below
    // the top margin; a taller one starts at the margin itself.
    double height = kBox;
    for (const auto& line : lines)
        height += line.gap + canvas.wrap(line.font, line.text, width).height();
    // centred horizontally and vertically in the printable area
    double y = kMargin + std::max(0.0, (size.height() - 2 * kMargin - height) / 2);
    const QRectF box(boxLeft, y, kBox, kBox);
    canvas.fillRect(box, Qt::white);
    const QrLabelPdf::Symbol symbol = QrLabelPdf::encode(page.payload);
    // The symbol keeps a quiet zone of 4 modules inside the border.
    const double module = (kBox - 4) / (symbol.width + 8);
    // The 2 is the border's thickness. For a symbol 25 modules wide, a module is 396 / 33 = 12
    // points and the origin 2 + 48 = 50, so the symbol ends at 350 and leaves the same 50 on the
    // far side.
    const double origin = 2 + 4 * module;
    // Only dark modules are painted, on the white box. Each is 0.02 larger than its cell so that
    // neighbours overlap and no hairline shows between them.
    for (int row = 0; row < symbol.width; ++row)
        for (int col = 0; col < symbol.width; ++col)
            if (symbol.at(col, row))
                canvas.fillRect(QRectF(boxLeft + origin + col * module, y + origin + row * module, module + 0.02,
                                       module + 0.02),
                                Qt::black);
    // Inset by 1, a stroke 2 wide covers just the outer 2 points of the box, which the symbol's
    // origin leaves free.
    canvas.drawRoundedRect(box.adjusted(1, 1, -1, -1), 0, Qt::transparent, Qt::black, 2);
    y += kBox;
    for (const auto& line : lines)
        y = drawLine(canvas, y + line.gap, left, width, line.font, Qt::black, line.text);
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
    // texts, fontsOf and gaps belong together by index, and both loops below run to 4, so a new
    // line needs an entry in all three and a new bound.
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

QrLabelPdf::Symbol QrLabelPdf::encode(const QString& payload, ErrorCorrection level)
{
    // The library reads the bytes up to the first zero byte. Version 0 lets it pick the smallest
    // symbol that fits; a payload too long for any symbol gives null and throws.
    const QByteArray utf8 = payload.toUtf8();
    QRcode* code =
        QRcode_encodeString8bit(utf8.constData(), 0, level == ErrorCorrection::medium ? QR_ECLEVEL_M : QR_ECLEVEL_L);
    if (!code)
        throw AppException(QStringLiteral("QR kod çizilemedi"));
    Symbol symbol;
    symbol.width = code->width;
    symbol.dark.resize(code->width * code->width);
    // The library stores one byte per module, row by row. Its lowest bit is the colour, 1 being
    // dark; the other bits describe the module's role and are masked off.
    for (int i = 0; i < code->width * code->width; ++i)
        symbol.dark[i] = (code->data[i] & 1) != 0;
    // The modules are copied by now, so the returned Symbol does not depend on the library's
    // memory.
    QRcode_free(code);
    return symbol;
}

QImage QrLabelPdf::image(const QString& payload, int modulePixels, ErrorCorrection level)
{
    const Symbol symbol = encode(payload, level);
    // The 8 is a quiet zone of 4 modules on each side. A width of 25 at 10 pixels per module gives
    // a side of 330, with the first module at 40. modulePixels has to be at least 1.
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

// The two fonts are loaded separately, so a missing bold file still leaves the regular one in use.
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
            // The canvas starts with a page open, so only later entries ask for a new one.
            if (i > 0)
                canvas.newPage();
            if (pages[i].ok)
                drawLabel(canvas, pages[i], fonts);
            else
                drawFailure(canvas, pages[i], fonts);
        }
        canvas.finish();
    }
    // Closed only after the block above has destroyed the canvas that writes into it.
    out.close();
    return bytes;
}
