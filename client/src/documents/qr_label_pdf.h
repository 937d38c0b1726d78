#pragma once

#include "documents/pdf_export.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

// Printable QR labels: one A4 portrait page per elevator, the QR symbol in a
// bordered 400 pt square over the elevator's name, code, serial number and
// building, the whole column centred both ways in the printable area, or a
// failure page when no payload could be had.
class QrLabelPdf {
public:
    struct Page {
        bool ok = true;
        QString payload;      // the text of the symbol
        QString name;         // "Asansör: " ...
        QString code;         // the elevator code, else its id
        QString serialNumber; // as shown ("Bilinmiyor" for the missing mark)
        QString buildingName;
        QString error;        // failure page: the error's text
    };

    // How much of the symbol may be damaged and still read: the printed
    // labels use low, the desktop's label panel medium.
    enum class ErrorCorrection { low, medium };

    // The modules of the symbol, row by row; true is dark. Throws
    // AppException when the text cannot be encoded.
    struct Symbol {
        int width = 0;
        QVector<bool> dark;
        bool at(int x, int y) const { return dark[y * width + x]; }
    };
    static Symbol encode(const QString& payload, ErrorCorrection level = ErrorCorrection::low);
    // The symbol as an image with a 4-module quiet zone.
    static QImage image(const QString& payload, int modulePixels = 8, ErrorCorrection level = ErrorCorrection::low);

    // Roboto from the assets; a face that cannot be loaded is replaced by
    // Helvetica (logged).
    static PdfExport::Fonts loadFonts();

    static QByteArray compose(const QList<Page>& pages, const PdfExport::Fonts& fonts);
};
