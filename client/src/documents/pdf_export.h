#pragma once

#include "documents/document_assets.h"
#include "documents/export_outcome.h"
#include "documents/pdf_canvas.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The landscape A4 list PDF of the list screens: a title on every page, one
// table (its header row on the first page only, long texts wrapped inside
// their cells) and a footer with the caller's lines and "PDF (n/N)", N being
// the page count of the file. Each export composes the whole file in memory,
// then writes it.
class PdfExport {
public:
    using Rows = QList<QStringList>; // a null text is no value (an empty cell)
    using ColumnWidths = QMap<int, double>;
    using Alignments = QMap<int, Qt::Alignment>;
    static constexpr int kBatchSize = 600;
    static constexpr double kMargin = 10;

    struct Fonts {
        QString regular;
        QString bold;
    };
    // "assets/fonts/Roboto-Regular.ttf" and "assets/fonts/Roboto-Bold.ttf", read anew; throw when unreadable.
    static QString loadFont();
    static QString loadFontBold();
    static Fonts loadFonts();

    // The firm's contact e-mail of the footer (configuration: the environment key below).
    static constexpr const char* contactEmailSetting = "COMPANY_CONTACT_EMAIL";
    static QString contactEmail();
    static void setContactEmail(const QString& email); // empty restores the default
    static QString defaultContactEmail();

    // One file through the save dialog "Dosyayı kaydet"; when it gives no
    // place the file goes into <documents>/Downloads (SavedToFallback).
    static QCoro::Task<ExportOutcome> exportLandscape(Rows rows, QString fileName, QStringList footerLines,
                                                      QStringList headers, QString title, ExportEnvironment env = {});
    // One file through the save dialog "PDF dosyasını kaydet"; cancelling writes nothing.
    static QCoro::Task<ExportOutcome> exportLandscapeWithFilePicker(Rows rows, QString fileName,
                                                                    QStringList footerLines, QStringList headers,
                                                                    QString title,
                                                                    std::optional<ColumnWidths> customColumnWidths = {},
                                                                    ExportEnvironment env = {});
    // Files of at most 600 rows in the dated export folder, without a dialog;
    // the outcome's paths are the files written (their count is the Part's result).
    static QCoro::Task<ExportOutcome> exportLandscapeBatch(Rows rows, QString fileName, QStringList footerLines,
                                                           QStringList headers, QString title,
                                                           ExportEnvironment env = {});

    // The whole document as bytes.
    static QByteArray composeLandscape(const Rows& rows, const QStringList& footerLines, const QStringList& headers,
                                       const QString& title, const std::optional<ColumnWidths>& customColumnWidths,
                                       const Fonts& fonts, const Alignments& customAlignments = {});

    // Saves through "Dosyayı kaydet" (the extension of the name as the only
    // type), else into <documents>/Downloads.
    static QCoro::Task<ExportOutcome> downloadFile(QByteArray bytes, QString fileName, ExportEnvironment env = {});

    static QString sanitizeFileName(const QString& name);

    // The page frame, shared with the other landscape documents.
    static double headerHeight(PdfCanvas& canvas, const Fonts& fonts, const QString& title, double width);
    static void drawHeader(PdfCanvas& canvas, const Fonts& fonts, const QString& title, const QRectF& area);
    // Height of the footer (the widest page text of a document of up to 99,999 pages).
    static double footerHeight(PdfCanvas& canvas, const Fonts& fonts, const QStringList& footerLines, double width);
    // The footer with its bottom at area.bottom().
    static void drawFooter(PdfCanvas& canvas, const Fonts& fonts, int page, int pages, const QStringList& footerLines,
                           const QRectF& area);
};

// The list table laid out for a width, cut into page pieces between rows
// (a row taller than a whole page continues on the next at a line boundary).
class LandscapeTable {
public:
    struct Piece {
        int row; // -1: the header row
        double from;
        double to; // the part of the row's height drawn
    };
    using Page = QList<Piece>;

    LandscapeTable(PdfCanvas& canvas, const PdfExport::Fonts& fonts, const QStringList& headers,
                   const PdfExport::Rows& rows, const std::optional<PdfExport::ColumnWidths>& customColumnWidths,
                   const PdfExport::Alignments& customAlignments, double width);

    // Pages of pieces: the first page offers firstHeight points, each further one pageHeight.
    QList<Page> paginate(double firstHeight, double pageHeight) const;
    void drawPage(const Page& page, QPointF topLeft);

    const QList<double>& columnWidths() const { return m_widths; }

private:
    struct Row {
        QList<WrappedText> cells;
        double height = 0;
        bool header = false;
    };
    const Row& rowAt(int index) const { return index < 0 ? m_header : m_rows.at(index); }
    double splitPoint(const Row& row, double from, double limit) const;

    PdfCanvas& m_canvas;
    QFont m_headerFont;
    QFont m_cellFont;
    QList<double> m_widths;
    QList<Qt::Alignment> m_alignments;
    Row m_header;
    QList<Row> m_rows;
};
