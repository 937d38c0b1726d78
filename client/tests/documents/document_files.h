#pragma once

// Reading documents back the way a user's tools would: PDFs through poppler's
// pdftotext / pdfinfo / pdffonts / pdftoppm, workbooks by unzipping their XML.

#include "platform/core/file_facilities.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QSizeF>

#include <functional>
#include <optional>

namespace docs_test {

// The text of a PDF (all pages, or one page counted from 1), in reading order.
QString pdfText(const QByteArray& pdf, int page = 0);
QString pdfTextFile(const QString& path, int page = 0);
int pdfPageCount(const QByteArray& pdf);
// Page size in points of page 1 (width, height).
QSizeF pdfPageSize(const QByteArray& pdf);
// pdffonts: one line per font (name, type, emb, sub, uni).
QStringList pdfFonts(const QByteArray& pdf);

// A word of pdftotext -bbox, in points from the page's top left.
struct PdfWord {
    int page;
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QByteArray& pdf);

// Page rendered to a PNG at the resolution; the PNG is also kept under
// <build>/test-output/documents/<name>.png for a person to look at.
QImage renderPage(const QByteArray& pdf, int page, int dpi, const QString& name);

// A workbook read back: sheet names in order and the first sheet's cells.
struct XlsxCell {
    QString value;
    QString type; // "s" shared string, "inlineStr", "n", ...
    bool bold = false;
    QString horizontal; // "center", "" ...
};
struct Xlsx {
    QStringList sheetNames;
    QMap<QString, XlsxCell> cells;   // "A1" -> cell
    QMap<int, double> columnWidths;  // 1-based column -> width
    int maxRow = 0;
    int maxColumn = 0;
};
Xlsx readXlsx(const QByteArray& bytes);
QString columnName(int column); // 1 -> "A"

// The save dialog as a test scripts it: the answer and the questions asked.
class FakeSaveDialog : public SaveFileDialog {
public:
    std::optional<QString> answer;
    bool fail = false;
    struct Question {
        QString title;
        QString proposedName;
        QStringList extensions;
    };
    QList<Question> asked;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString proposedName,
                                                       QStringList extensions) override;
};

QByteArray readFile(const QString& path);
// Writes the bytes (the test fails on a short write) and returns the path.
QString writeFile(const QString& path, const QByteArray& bytes);
QStringList logLinesWhile(const std::function<void()>& action);

// The source tree's client folder (it holds assets/).
QString clientSourceDir();

} // namespace docs_test
