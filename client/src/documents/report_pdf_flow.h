#pragma once

// A small page-flow writer for the technician report PDF: sections of
// landscape pages whose items flow down the page and on to the next, a page
// header and footer on every section page, a cover page of its own, and page
// numbers over the whole document. Interim: the list PDFs' own page writer
// is meant to take its place.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ReportFlow {

class Item {
public:
    virtual ~Item() = default;
    virtual double height(double width, QPaintDevice* device) const = 0;
    virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
};
using ItemPtr = std::shared_ptr<Item>;

// One line or paragraph of text (wrapped to the width).
ItemPtr text(const QString& text, const QFont& font, const QColor& colour = Qt::black,
             Qt::Alignment alignment = Qt::AlignLeft);
ItemPtr gap(double points);
ItemPtr rule(const QColor& colour = QColor(0xBD, 0xBD, 0xBD), double thickness = 0.5);
// A box with a background and rounded corners around a text.
ItemPtr messageBox(const QString& text, const QFont& font, const QColor& background, double radius, double padding);

struct Column {
    QString title;
    std::optional<double> width; // relative; none: as wide as its widest cell
    Qt::Alignment alignment = Qt::AlignHCenter;
};

struct TableStyle {
    QFont headerFont;
    QFont bodyFont;
    QColor headerText = Qt::black;
    QColor headerBackground;
    QColor grid;
    double gridWidth = 0.5;
    double headerPaddingX = 4, headerPaddingY = 4;
    double bodyPaddingX = 4, bodyPaddingY = 4;
    int bodyMaxLines = 0;               // 0: every line; else longer text is cut
    std::optional<Qt::Alignment> bodyAlignment; // all body cells, else per column
};

// The header row and one item per body row; rows move whole to the next page.
QList<ItemPtr> table(const QList<Column>& columns, const QList<QStringList>& rows, const TableStyle& style);

struct Section {
    QString header;
    QList<ItemPtr> items;
};

struct Document {
    QSizeF sectionPage{841.89, 595.28}; // A4 landscape
    double margin = 20;
    QFont headerFont;
    std::function<void(QPainter&, const QSizeF&)> cover; // A4 portrait, none: no cover
    // Draws the footer into the rectangle at the foot of a section page.
    std::function<void(QPainter&, const QRectF&, int page, int pageCount)> footer;
    double footerHeight = 24;
    QList<Section> sections;

    // Lays out twice' worth: first the page breaks, then the pages with the count known.
    QByteArray render(const QString& title) const;
};

} // namespace ReportFlow
