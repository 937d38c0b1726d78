/*
 * Lays out a service form as PDF pages: a header and a footer repeated on every page, with a stack
 * of body blocks between them. A block is first asked for its height at a given width, then told
 * to draw itself into a rectangle, so the two answers must agree. render() measures the header,
 * splits the body into pages from the block heights, and then draws page by page, since the page
 * total must be known for the first footer. The fonts, logo and photos it takes come from the load
 * functions, and downloadFile() writes finished bytes to disk. The company identity is one value
 * shared by the whole process.
 */
#include "documents/service_form_frame.h"

#include "documents/photo_fetcher.h"
#include "services/core/backend_client.h"
#include "utils/app_exception.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

// Blocks read these as static members, so the style object handed to height() and draw() matters
// to them for its fonts alone.
const QColor ServiceFormStyle::brand(0x80, 0x00, 0x20);
const QColor ServiceFormStyle::sectionBackground(0xF5, 0xF5, 0xF5);
const QColor ServiceFormStyle::ruleGrey(0xE0, 0xE0, 0xE0);
const QColor ServiceFormStyle::labelGrey(0x61, 0x61, 0x61);
const QColor ServiceFormStyle::smallPrintGrey(0x75, 0x75, 0x75);
const QColor ServiceFormStyle::placeholderGrey(0x9E, 0x9E, 0x9E);
const QColor ServiceFormStyle::red(0xF4, 0x43, 0x36);
const QColor ServiceFormStyle::blue(0x21, 0x96, 0xF3);
const QColor ServiceFormStyle::orange(0xFF, 0x98, 0x00);
const QColor ServiceFormStyle::deepOrange(0xEF, 0x6C, 0x00);
const QColor ServiceFormStyle::purple(0x9C, 0x27, 0xB0);
const QColor ServiceFormStyle::green(0x4C, 0xAF, 0x50);

namespace {

using Style = ServiceFormStyle;

// Built from the defaults on first use. current() hands out a reference to this same object, so a
// later setCurrent() also changes what earlier holders of that reference see.
CompanyIdentity& currentIdentity()
{
    static CompanyIdentity identity = CompanyIdentity::defaults();
    return identity;
}

// ---- blocks ---------------------------------------------------------------

class Spacer : public FormBlock {
public:
    // Ignores the width and draws nothing. paginate() recognises this type with a dynamic_cast and
    // may drop it at a page break, so a gap made from another block type would not get that
    // treatment.
    explicit Spacer(double h) : m_h(h) {}
    double height(PdfCanvas&, const Style&, double) const override { return m_h; }
    void draw(PdfCanvas&, const Style&, const QRectF&) const override {}

private:
    double m_h;
};

// Text wrapped to the width it is given. The wrap is done again in draw(), so the area must be as
// wide as the width that was measured, or the line count and the reserved height no longer match.
class Paragraph : public FormBlock {
public:
    Paragraph(QString text, double size, QColor color, bool bold, Qt::Alignment alignment)
        : m_text(std::move(text)), m_size(size), m_color(color), m_bold(bold), m_alignment(alignment)
    {
    }
    double height(PdfCanvas& canvas, const Style& style, double width) const override
    {
        return canvas.wrap(style.font(m_size, m_bold), m_text, width).height();
    }
    void draw(PdfCanvas& canvas, const Style& style, const QRectF& area) const override
    {
        const QFont font = style.font(m_size, m_bold);
        canvas.drawLines(area, int(m_alignment), font, m_color, canvas.wrap(font, m_text, area.width()));
    }

private:
    QString m_text;
    double m_size;
    QColor m_color;
    bool m_bold;
    Qt::Alignment m_alignment;
};

// A label on the left and a bold value pushed to the right edge, both starting at the same top.
// The label takes its natural width up to 60% of the row. In a row 200 wide, a label of 150 is cut
// to 120 and wraps, which leaves 200 - 120 - 6 = 74 for the value.
class InfoRow : public FormBlock {
public:
    InfoRow(QString label, QString value, QColor color)
        : m_label(std::move(label)), m_value(std::move(value)), m_color(color)
    {
    }
    // kBelow is part of the height but draw() does not use it: it is the empty strip that keeps
    // stacked rows apart.
    static constexpr double kGap = 6, kBelow = 3;
    double labelWidth(PdfCanvas& canvas, const Style& style, double width) const
    {
        return std::min(canvas.textWidth(style.font(8), m_label), width * 0.6);
    }
    double height(PdfCanvas& canvas, const Style& style, double width) const override
    {
        const double lw = labelWidth(canvas, style, width);
        const double labelH = canvas.wrap(style.font(8), m_label, lw).height();
        // The floor of 1 keeps the wrap width positive when the row is narrower than the label and
        // the gap together. draw() applies the same floor, so both wrap alike.
        const double valueH = canvas.wrap(style.font(8, true), m_value, std::max(1.0, width - lw - kGap)).height();
        return std::max(labelH, valueH) + kBelow;
    }
    void draw(PdfCanvas& canvas, const Style& style, const QRectF& area) const override
    {
        const double lw = labelWidth(canvas, style, area.width());
        const QFont labelFont = style.font(8), valueFont = style.font(8, true);
        const WrappedText label = canvas.wrap(labelFont, m_label, lw);
        const double vw = std::max(1.0, area.width() - lw - kGap);
        const WrappedText value = canvas.wrap(valueFont, m_value, vw);
        canvas.drawLines(QRectF(area.left(), area.top(), lw, label.height()), Qt::AlignLeft, labelFont,
                         Style::labelGrey, label);
        canvas.drawLines(QRectF(area.right() - vw, area.top(), vw, value.height()), Qt::AlignRight, valueFont,
                         m_color, value);
    }

private:
    QString m_label;
    QString m_value;
    QColor m_color;
};

// Shared by blocks that hold children. height() and draw() walk the list in the same order with
// the same width, so the sum of the parts equals the space reserved for them.
class Stack {
public:
    static double height(const QList<FormBlockPtr>& blocks, PdfCanvas& canvas, const Style& style, double width)
    {
        double h = 0;
        for (const FormBlockPtr& b : blocks)
            h += b->height(canvas, style, width);
        return h;
    }
    // Takes the left edge, top and width from the area but not its height: children get the
    // heights they ask for, and spare room stays at the bottom.
    static void draw(const QList<FormBlockPtr>& blocks, PdfCanvas& canvas, const Style& style, QRectF area)
    {
        double y = area.top();
        for (const FormBlockPtr& b : blocks) {
            const double h = b->height(canvas, style, area.width());
            b->draw(canvas, style, QRectF(area.left(), y, area.width(), h));
            y += h;
        }
    }
};

// A titled box around a stack of children. With a title 12 high, a gap of 6, children of 50 and
// padding of 8 on both sides, it asks for 12 + 6 + 50 + 16 = 84, or for the minimum height if that
// is larger.
class Section : public FormBlock {
public:
    Section(QString title, QList<FormBlockPtr> children, double minHeight, double padding = 8, double radius = 4,
            double border = 0.5, double titleGap = 6)
        : m_title(std::move(title)), m_children(std::move(children)), m_min(minHeight), m_pad(padding),
          m_radius(radius), m_border(border), m_titleGap(titleGap)
    {
    }
    double height(PdfCanvas& canvas, const Style& style, double width) const override
    {
        // Children are measured at the width inside the padding. draw() must shrink its area by
        // the same amount, or their text would wrap differently from what was measured.
        const double inner = width - 2 * m_pad;
        const double h = canvas.wrap(style.font(10, true), m_title, inner).height() + m_titleGap +
                         Stack::height(m_children, canvas, style, inner) + 2 * m_pad;
        return std::max(h, m_min);
    }
    void draw(PdfCanvas& canvas, const Style& style, const QRectF& area) const override
    {
        // The frame fills the whole area, not just the height the section asked for. That is what
        // makes sections of unequal length look equally tall when they stand side by side in
        // Columns.
        canvas.drawRoundedRect(area, m_radius, Style::sectionBackground, Style::brand, m_border);
        const QRectF inner = area.adjusted(m_pad, m_pad, -m_pad, -m_pad);
        const QFont titleFont = style.font(10, true);
        const WrappedText title = canvas.wrap(titleFont, m_title, inner.width());
        canvas.drawLines(QRectF(inner.left(), inner.top(), inner.width(), title.height()), Qt::AlignLeft, titleFont,
                         Style::brand, title);
        Stack::draw(m_children, canvas, style,
                    QRectF(inner.left(), inner.top() + title.height() + m_titleGap, inner.width(),
                           inner.height() - title.height() - m_titleGap));
    }

private:
    QString m_title;
    QList<FormBlockPtr> m_children;
    double m_min, m_pad, m_radius, m_border, m_titleGap;
};

// Blocks side by side in equal widths. Three blocks in a width of 500 with a gap of 10 get (500 -
// 2 * 10) / 3 = 160 each.
class Columns : public FormBlock {
public:
    Columns(QList<FormBlockPtr> blocks, double gap, double minHeight)
        : m_blocks(std::move(blocks)), m_gap(gap), m_min(minHeight)
    {
    }
    double columnWidth(double width) const
    {
        // An empty list counts as one column, which avoids a division by zero; the row then has
        // just its minimum height.
        const int n = std::max<int>(1, int(m_blocks.size()));
        return (width - (n - 1) * m_gap) / n;
    }
    double height(PdfCanvas& canvas, const Style& style, double width) const override
    {
        double h = m_min;
        for (const FormBlockPtr& b : m_blocks)
            h = std::max(h, b->height(canvas, style, columnWidth(width)));
        return h;
    }
    void draw(PdfCanvas& canvas, const Style& style, const QRectF& area) const override
    {
        const double w = columnWidth(area.width());
        double x = area.left();
        for (const FormBlockPtr& b : m_blocks) {
            // Each block is given the full height of the row, which is that of the tallest one or
            // the minimum, rather than its own.
            b->draw(canvas, style, QRectF(x, area.top(), w, area.height()));
            x += w + m_gap;
        }
    }

private:
    QList<FormBlockPtr> m_blocks;
    double m_gap, m_min;
};

struct Badge {
    QString text;
    QColor fg, bg;
};

// The checklist in two columns, the first half of the items on the left and the rest on the right,
// under a heading with count badges. The height methods repeat the spacing of the draw methods, so
// a changed gap has to be changed in both.
class ChecklistBlock : public FormBlock {
public:
    explicit ChecklistBlock(QList<ChecklistItem> items) : m_items(std::move(items)) {}
    static constexpr double kPad = 8, kColumnGap = 8, kMarkGap = 3, kIndent = 10, kBadgeGap = 4;

    // Flags are counted independently, and a missing flag counts as false. An item that is both
    // unsuitable and solved adds one to both badges, so the badge numbers can add up to more than
    // the number of items. A count of zero gives no badge.
    QList<Badge> badges() const
    {
        int suitable = 0, unsuitable = 0, solved = 0;
        for (const ChecklistItem& i : m_items) {
            suitable += i.isSuitable.value_or(false);
            unsuitable += i.isUnsuitable.value_or(false);
            solved += i.isSolved.value_or(false);
        }
        QList<Badge> out;
        if (suitable > 0)
            out.append({QStringLiteral("+%1 Uygun").arg(suitable), QColor(0x2E, 0x7D, 0x32), QColor(0xC8, 0xE6, 0xC9)});
        if (unsuitable > 0)
            out.append({QStringLiteral("-%1 Uygun Degil").arg(unsuitable), QColor(0xC6, 0x28, 0x28),
                        QColor(0xFF, 0xCD, 0xD2)});
        if (solved > 0)
            out.append({QStringLiteral("*%1 Cozuldu").arg(solved), QColor(0x15, 0x65, 0xC0), QColor(0xBB, 0xDE, 0xFB)});
        return out;
    }
    // The order of the tests decides between overlapping flags. Unsuitable with solved must come
    // first, or a solved defect would still show "[-]". After that, suitable wins over unsuitable.
    // Solved without either of the others falls through to the empty mark.
    static std::pair<QString, QColor> mark(const ChecklistItem& i)
    {
        const bool unsuitable = i.isUnsuitable.value_or(false), solved = i.isSolved.value_or(false);
        if (unsuitable && solved)
            return {QStringLiteral("[*]"), Style::blue};
        if (i.isSuitable.value_or(false))
            return {QStringLiteral("[+]"), Style::green};
        if (unsuitable)
            return {QStringLiteral("[-]"), Style::red};
        return {QStringLiteral("[ ]"), Style::placeholderGrey};
    }
    // Has to give the same number that drawItem() returns for the same width: the title, then 2
    // plus the description when there is one, then 3 below.
    double itemHeight(PdfCanvas& canvas, const Style& style, const ChecklistItem& item, double width) const
    {
        // Measured on "[*]" whatever the item's own mark is, so that all titles in a column start
        // at the same x.
        const double markW = canvas.textWidth(style.font(7, true), QStringLiteral("[*]")) + kMarkGap;
        double h = canvas.wrap(style.font(7), item.title, std::max(1.0, width - markW)).height();
        const QString description = item.description.value_or(QString());
        if (!description.isEmpty())
            h += 2 + canvas.wrap(style.font(6), description, std::max(1.0, width - kIndent)).height();
        return h + 3;
    }
    double drawItem(PdfCanvas& canvas, const Style& style, const ChecklistItem& item, QPointF at, double width) const
    {
        const QFont markFont = style.font(7, true), titleFont = style.font(7), descFont = style.font(6);
        const auto [markText, markColor] = mark(item);
        const double markW = canvas.textWidth(markFont, QStringLiteral("[*]")) + kMarkGap;
        const WrappedText title = canvas.wrap(titleFont, item.title, std::max(1.0, width - markW));
        // The mark's box is one line high, not as high as the title, so it stays beside the first
        // line when the title wraps.
        canvas.drawText(QRectF(at.x(), at.y(), markW, title.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, markFont,
                        markColor, markText);
        canvas.drawLines(QRectF(at.x() + markW, at.y(), width - markW, title.height()), Qt::AlignLeft, titleFont,
                         Qt::black, title);
        double y = at.y() + title.height();
        const QString description = item.description.value_or(QString());
        if (!description.isEmpty()) {
            const WrappedText desc = canvas.wrap(descFont, description, std::max(1.0, width - kIndent));
            canvas.drawLines(QRectF(at.x() + kIndent, y + 2, width - kIndent, desc.height()), Qt::AlignLeft, descFont,
                             Style::labelGrey, desc);
            y += 2 + desc.height();
        }
        // The height used up, which draw() adds to the column's running y to place the next item.
        return y + 3 - at.y();
    }
    // The badges are one small line plus 4 high, so the heading takes whichever is taller, the
    // title line or a badge. draw() then centres both in this height.
    double headingHeight(PdfCanvas& canvas, const Style& style) const
    {
        return std::max(canvas.lineHeight(style.font(10, true)), canvas.lineHeight(style.font(7)) + 4);
    }
    double columnsHeight(PdfCanvas& canvas, const Style& style, double inner) const
    {
        const double cw = (inner - kColumnGap) / 2;
        // Rounds up, so an odd item goes to the left: five items give (5 + 1) / 2 = 3 on the left
        // and 2 on the right. draw() splits by the same formula.
        const int leftCount = int((m_items.size() + 1) / 2);
        double left = 0, right = 0;
        for (int i = 0; i < m_items.size(); ++i)
            (i < leftCount ? left : right) += itemHeight(canvas, style, m_items.at(i), cw);
        // The columns grow separately, since wrapped titles and descriptions make items unequal,
        // and the longer one sets the height.
        return std::max(left, right);
    }
    double height(PdfCanvas& canvas, const Style& style, double width) const override
    {
        const double inner = width - 2 * kPad;
        return 2 * kPad + headingHeight(canvas, style) + 6 + columnsHeight(canvas, style, inner);
    }
    void draw(PdfCanvas& canvas, const Style& style, const QRectF& area) const override
    {
        canvas.drawRoundedRect(area, 4, Style::sectionBackground, Style::brand, 0.5);
        const QRectF inner = area.adjusted(kPad, kPad, -kPad, -kPad);
        const double headH = headingHeight(canvas, style);
        canvas.drawText(QRectF(inner.left(), inner.top(), inner.width(), headH), Qt::AlignLeft | Qt::AlignVCenter,
                        style.font(10, true), Style::brand,
                        QStringLiteral("Kontrol Listesi (%1)").arg(m_items.size()));
        // badges from the right edge leftwards, in their order
        const QFont badgeFont = style.font(7);
        const QList<Badge> list = badges();
        double x = inner.right();
        const double bh = canvas.lineHeight(badgeFont) + 4;
        // Walking the list backwards puts the last badge at the edge, so that they read in list
        // order from left to right. x is the right edge of the next badge and moves left by its
        // width and the gap.
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            const double bw = canvas.textWidth(badgeFont, it->text) + 8;
            const QRectF box(x - bw, inner.top() + (headH - bh) / 2, bw, bh);
            canvas.drawRoundedRect(box, 3, it->bg, QColor(), 0);
            canvas.drawText(box, Qt::AlignCenter, badgeFont, it->fg, it->text);
            x -= bw + kBadgeGap;
        }
        const double cw = (inner.width() - kColumnGap) / 2;
        const int leftCount = int((m_items.size() + 1) / 2);
        // Both columns start level under the heading and then move down on their own.
        double yl = inner.top() + headH + 6, yr = yl;
        for (int i = 0; i < m_items.size(); ++i) {
            if (i < leftCount)
                yl += drawItem(canvas, style, m_items.at(i), QPointF(inner.left(), yl), cw);
            else
                yr += drawItem(canvas, style, m_items.at(i), QPointF(inner.left() + cw + kColumnGap, yr), cw);
        }
    }

private:
    QList<ChecklistItem> m_items;
};

// A grid of square cells, three in a row. The list is cut to the limit on construction, so the
// count in the title is that of the photos printed, not of those passed in.
class PhotosBlock : public FormBlock {
public:
    explicit PhotosBlock(QList<QImage> photos) : m_photos(std::move(photos))
    {
        if (m_photos.size() > ServiceFormFrame::kMaxMediaItems)
            m_photos = m_photos.mid(0, ServiceFormFrame::kMaxMediaItems);
    }
    static constexpr double kPad = 16, kGap = 8;
    // The side of a square cell: what is left of the width after two paddings and two gaps, split
    // in three. A width of 498 gives (498 - 32 - 16) / 3 = 150.
    double cell(double width) const { return (width - 2 * kPad - 2 * kGap) / 3; }
    double height(PdfCanvas& canvas, const Style& style, double width) const override
    {
        // Rounds up to whole rows: four photos give (4 + 2) / 3 = 2. Without photos there are no
        // rows, and the max() further on keeps the gap count from becoming -1.
        const int rows = int((m_photos.size() + 2) / 3);
        return 2 * kPad + canvas.lineHeight(style.font(10, true)) + 12 + rows * cell(width) +
               std::max(0, rows - 1) * kGap;
    }
    void draw(PdfCanvas& canvas, const Style& style, const QRectF& area) const override
    {
        // Uses its own height instead of the area's, so the frame ends under the last row even
        // when the area is taller.
        const QRectF box(area.left(), area.top(), area.width(), height(canvas, style, area.width()));
        canvas.drawRoundedRect(box, 8, Style::sectionBackground, Style::brand, 1);
        const QRectF inner = box.adjusted(kPad, kPad, -kPad, -kPad);
        const double th = canvas.lineHeight(style.font(10, true));
        canvas.drawText(QRectF(inner.left(), inner.top(), inner.width(), th), Qt::AlignLeft | Qt::AlignVCenter,
                        style.font(10, true), Style::brand, QStringLiteral("Fotoğraflar (%1)").arg(m_photos.size()));
        const double c = cell(area.width());
        for (int i = 0; i < m_photos.size(); ++i) {
            // Fills row by row: photo index 4 has column 4 % 3 = 1 and row 4 / 3 = 1, the middle
            // of the second row.
            const QRectF target(inner.left() + (i % 3) * (c + kGap), inner.top() + th + 12 + (i / 3) * (c + kGap), c, c);
            canvas.drawImageCover(target, m_photos.at(i), 4);
            canvas.drawRoundedRect(target, 4, QColor(), Style::ruleGrey, 1);
        }
    }

private:
    QList<QImage> m_photos;
};

// ---- header and footer ----------------------------------------------------

struct CompanyLine {
    QString label;
    QString value;
};

// The list order is the order of printing. The branch name is part of two labels, so changing it
// changes the captions of the branch address and the branch phones.
QList<CompanyLine> companyLines(const CompanyIdentity& c)
{
    return {{QStringLiteral("Merkez"), c.headOfficeAddress},
            {QStringLiteral("Tel"), c.headOfficePhones},
            {c.branchName + QStringLiteral(" Şube"), c.branchAddress},
            {c.branchName + QStringLiteral(" Tel"), c.branchPhones},
            {QStringLiteral("E-Posta"), c.emailAndWeb}};
}

// The top of a page: company lines and logo, title and form number, then the site and the
// customer. All wrapping is done once in the constructor, so height() is known before the body is
// split into pages, and draw() can repeat the same result on each page at no further layout cost.
class PageHeader {
public:
    PageHeader(PdfCanvas& canvas, const Style& style, const ServiceFormHeader& header, const CompanyIdentity& company,
               const std::optional<QImage>& logo, double width)
        : m_canvas(canvas), m_style(style), m_header(header), m_company(company), m_logo(logo), m_width(width)
    {
        layout();
    }
    double height() const { return m_height; }

    // Walks down with y using the same gaps that layout() summed into the height. A gap changed
    // here but not there would move the header into the body or leave a hole above it.
    void draw(QPointF at) const
    {
        PdfCanvas& c = m_canvas;
        const Style& s = m_style;
        double y = at.y();
        // company block
        c.drawLines(QRectF(at.x(), y, m_companyWidth, m_name.height()), Qt::AlignLeft, s.font(10, true), Style::brand,
                    m_name);
        double ly = y + m_name.height() + 3;
        for (const Line& line : m_lines) {
            c.drawText(QRectF(at.x(), ly, line.labelWidth, line.value.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       s.font(8, true), Qt::black, line.label);
            c.drawLines(QRectF(at.x() + line.labelWidth, ly, m_companyWidth - line.labelWidth, line.value.height()),
                        Qt::AlignLeft, s.font(8), Style::labelGrey, line.value);
            // At least one line is taken even if the value wraps to less, so the label of an empty
            // value is not overprinted by the next one. layout() counts it the same way.
            ly += std::max(line.value.height(), line.value.lineHeight) + 1.5;
        }
        if (m_logo)
            c.drawImageFitTopRight(QRectF(at.x() + m_width - kLogoBox, y, kLogoBox, m_logoHeight), *m_logo);
        y += m_topRow + 10;
        // title row
        const double titleH = std::max(c.lineHeight(s.font(16, true)), c.lineHeight(s.font(12, true)));
        c.drawText(QRectF(at.x(), y, m_width, titleH), Qt::AlignLeft | Qt::AlignVCenter, s.font(16, true), Style::brand,
                   m_header.title);
        c.drawText(QRectF(at.x(), y, m_width, titleH), Qt::AlignRight | Qt::AlignVCenter, s.font(12, true),
                   Style::brand, QStringLiteral("No: ") + m_header.number);
        y += titleH + 4;
        // The line is 1 thick and centred on its coordinates, so the half point keeps it inside
        // the one point reserved for it.
        c.drawLine(QPointF(at.x(), y + 0.5), QPointF(at.x() + m_width, y + 0.5), Style::brand, 1);
        y += 1 + 4;
        // site and customer
        c.drawLines(QRectF(at.x(), y, m_siteWidth, m_building.height()), Qt::AlignLeft, s.font(10, true), Qt::black,
                    m_building);
        c.drawLines(QRectF(at.x(), y + m_building.height(), m_siteWidth, m_address.height()), Qt::AlignLeft, s.font(8),
                    Style::labelGrey, m_address);
        // The customer's name decides whether this block appears at all: without it the phone and
        // e-mail are not printed either, and the site texts get the full width.
        if (!m_header.customerName.isEmpty()) {
            const double x = at.x() + m_width - m_customerWidth;
            c.drawLines(QRectF(x, y, m_customerWidth, m_customer.height()), Qt::AlignRight, s.font(9, true), Qt::black,
                        m_customer);
            if (!m_contact.lines.isEmpty())
                c.drawLines(QRectF(x, y + m_customer.height(), m_customerWidth, m_contact.height()), Qt::AlignRight,
                            s.font(8), Style::labelGrey, m_contact);
        }
    }

private:
    static constexpr double kLogoBox = 90;
    struct Line {
        QString label;
        double labelWidth;
        WrappedText value;
    };

    void layout()
    {
        PdfCanvas& c = m_canvas;
        const Style& s = m_style;
        // With a logo, its box of 90 and a gap of 16 are kept free on the right: a header 500 wide
        // leaves 394 for the company lines.
        m_companyWidth = m_logo ? m_width - 16 - kLogoBox : m_width;
        m_name = c.wrap(s.font(10, true), m_company.name, m_companyWidth);
        double h = m_name.height() + 3;
        for (const CompanyLine& line : companyLines(m_company)) {
            Line l;
            l.label = line.label + QStringLiteral(": ");
            // A label may take half of the block at most, which leaves the other half for the
            // value to wrap in.
            l.labelWidth = std::min(c.textWidth(s.font(8, true), l.label), m_companyWidth / 2);
            l.value = c.wrap(s.font(8), line.value, std::max(1.0, m_companyWidth - l.labelWidth));
            h += std::max(l.value.height(), l.value.lineHeight) + 1.5;
            m_lines.append(l);
        }
        if (m_logo && !m_logo->isNull()) {
            const QSizeF fitted = QSizeF(m_logo->size()).scaled(QSizeF(kLogoBox, std::max(h, 40.0)), Qt::KeepAspectRatio);
            m_logoHeight = fitted.height();
        }
        m_topRow = std::max(h, m_logoHeight);
        const double titleH = std::max(c.lineHeight(s.font(16, true)), c.lineHeight(s.font(12, true)));

        const QString phone = m_header.customerPhone.trimmed();
        // An address that must not be shown is treated as missing, so the contact line then holds
        // just the phone, or is left out if there is none.
        const QString email = ServiceFormFrame::isPrintableEmail(m_header.customerEmail, m_company)
                                  ? m_header.customerEmail.trimmed()
                                  : QString();
        QStringList contact;
        if (!phone.isEmpty())
            contact.append(phone);
        if (!email.isEmpty())
            contact.append(email);
        double customerH = 0;
        if (!m_header.customerName.isEmpty()) {
            const QString contactText = contact.join(QStringLiteral(" / "));
            // As wide as the longer of name and contact line, plus a point of slack for rounding,
            // but no more than half the page. In a width of 500, texts of 120 and 90 give 121,
            // while a text of 400 is held to 250 and wraps.
            m_customerWidth = std::min(m_width * 0.5, std::max(c.textWidth(s.font(9, true), m_header.customerName),
                                                              c.textWidth(s.font(8), contactText)) + 1);
            m_customer = c.wrap(s.font(9, true), m_header.customerName, m_customerWidth);
            if (!contact.isEmpty())
                m_contact = c.wrap(s.font(8), contactText, m_customerWidth);
            customerH = m_customer.height() + m_contact.height();
        }
        // The site texts get what the customer block leaves, less a gap of 12.
        m_siteWidth = m_width - (m_header.customerName.isEmpty() ? 0 : m_customerWidth + 12);
        const QString building = m_header.buildingName.isEmpty() ? QStringLiteral("Bina") : m_header.buildingName;
        const QString address = m_header.address.isEmpty() ? QStringLiteral("Adres belirtilmemiş") : m_header.address;
        m_building = c.wrap(s.font(10, true), building, m_siteWidth);
        m_address = c.wrap(s.font(8), address, m_siteWidth);
        const double siteH = std::max(m_building.height() + m_address.height(), customerH);
        // The sum of the steps in draw(), in the same order; the last 12 is the space between the
        // header and the body.
        m_height = m_topRow + 10 + titleH + 4 + 1 + 4 + siteH + 12;
    }

    // These are references, so the objects passed in must outlive the header. Take care with the
    // logo: passing a plain QImage would create a temporary optional that is gone once the
    // constructor call ends.
    PdfCanvas& m_canvas;
    const Style& m_style;
    const ServiceFormHeader& m_header;
    const CompanyIdentity& m_company;
    const std::optional<QImage>& m_logo;
    double m_width;
    double m_companyWidth = 0, m_logoHeight = 0, m_topRow = 0, m_customerWidth = 0, m_siteWidth = 0, m_height = 0;
    WrappedText m_name, m_building, m_address, m_customer, m_contact;
    QList<Line> m_lines;
};

// The rule, a gap of 3 and one line of small print. drawFooter() places its text 3.5 below the top
// for this reason.
double footerHeight(PdfCanvas& canvas, const Style& style) { return 0.5 + 3 + canvas.lineHeight(style.font(7)); }

// Anchored to the bottom of the content area, so the footer stays in place however little the body
// fills. The page number counts from 1.
void drawFooter(PdfCanvas& canvas, const Style& style, const QRectF& content, int page, int pages,
                const QDateTime& now)
{
    const double h = footerHeight(canvas, style);
    const double top = content.bottom() - h;
    canvas.drawLine(QPointF(content.left(), top + 0.25), QPointF(content.right(), top + 0.25), Style::ruleGrey, 0.5);
    const QRectF row(content.left(), top + 3.5, content.width(), canvas.lineHeight(style.font(7)));
    canvas.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, style.font(7), Style::smallPrintGrey,
                    QStringLiteral("Oluşturulma: ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    canvas.drawText(row, Qt::AlignRight | Qt::AlignVCenter, style.font(7), Style::smallPrintGrey,
                    QStringLiteral("Sayfa %1 / %2").arg(page).arg(pages));
}

// A block's place on a page; a block taller than a whole page is shown in
// slices (offset: how much of it lies above this page).
struct Placement {
    FormBlockPtr block;
    // Measured from the top of the body, not of the page; render() adds the header's height.
    double y;
    double height;
    double offset;
};

// Fills pages from top to bottom and moves a block that does not fit to the next page as a whole.
// With a body 600 high, blocks of 250 and 400 with a spacer of 10 between them give 250 and 10 on
// the first page; 260 + 400 is too much, so the second block opens another page. The body height
// must be above zero, or the slicing loop would not advance.
void paginate(const QList<FormBlockPtr>& blocks, PdfCanvas& canvas, const Style& style, double width,
              double bodyHeight, QList<QList<Placement>>& pages)
{
    // Added before any block is looked at, so an empty body still gives one page with header and
    // footer.
    pages.append(QList<Placement>());
    double used = 0;
    for (const FormBlockPtr& block : blocks) {
        const double h = block->height(canvas, style, width);
        const bool isSpacer = dynamic_cast<const Spacer*>(block.get()) != nullptr;
        if (isSpacer && pages.last().isEmpty())
            continue; // no gap at the top of a page
        // The small tolerance lets a block that fits exactly stay on the page in spite of rounding
        // in the summed heights.
        if (used + h <= bodyHeight + 1e-6) {
            pages.last().append({block, used, h, 0});
            used += h;
            continue;
        }
        // A gap that does not fit is dropped, not carried over to the next page.
        if (isSpacer)
            continue;
        // Asked first so that an oversized block at the very start does not leave a blank page
        // before it.
        if (!pages.last().isEmpty()) {
            pages.append(QList<Placement>());
            used = 0;
        }
        if (h <= bodyHeight + 1e-6) {
            pages.last().append({block, 0, h, 0});
            used = h;
            continue;
        }
        // The same block is placed once per page with a growing offset. A block 1500 high in a
        // body of 600 gets the offsets 0, 600 and 1200.
        for (double offset = 0; offset < h - 1e-6; offset += bodyHeight) {
            if (offset > 0)
                pages.append(QList<Placement>());
            pages.last().append({block, 0, h, offset});
            // After the last slice this is the part of the page it covers, 1500 - 1200 = 300 in
            // that example, and the next block continues below it.
            used = std::min(bodyHeight, h - offset);
        }
    }
}

} // namespace

// ---- public ---------------------------------------------------------------

CompanyIdentity CompanyIdentity::defaults()
{
    CompanyIdentity c;
    c.name = QStringLiteral("QORIN ASANSÖR BAKIM VE ONARIM HİZMETLERİ");
    c.headOfficeAddress = QStringLiteral("Atatürk Mah. Gül Sok. No: 12/3 Ataşehir / İstanbul");
    c.headOfficePhones = QStringLiteral("0216 000 00 00 - 0216 000 00 01 Faks: 0216 000 00 02");
    c.branchName = QStringLiteral("Kadıköy");
    c.branchAddress = QStringLiteral("Caferağa Mah. Moda Cad. No: 45 Kadıköy / İstanbul");
    c.branchPhones = QStringLiteral("Kadıköy: 0216 000 00 03 - Üsküdar: 0216 000 00 04");
    c.emailAndWeb = QStringLiteral("iletisim@qorinasansor.com.tr - www.qorinasansor.com.tr");
    // Given without an ending on purpose of the match: the test looks for "@" and this text
    // anywhere in the address, so different endings are all caught.
    c.hiddenEmailDomains = {QStringLiteral("qorinasansor")};
    return c;
}

CompanyIdentity CompanyIdentity::fromEnvironment(const QHash<QString, QString>& environment)
{
    // Starts from the defaults, so a variable that is missing or blank leaves its field as it was.
    // Values are trimmed before they are stored.
    CompanyIdentity c = defaults();
    const auto take = [&environment](const char* key, QString& field) {
        const QString value = environment.value(QString::fromLatin1(key)).trimmed();
        if (!value.isEmpty())
            field = value;
    };
    take("COMPANY_NAME", c.name);
    take("COMPANY_HEAD_OFFICE_ADDRESS", c.headOfficeAddress);
    take("COMPANY_HEAD_OFFICE_PHONES", c.headOfficePhones);
    take("COMPANY_BRANCH_NAME", c.branchName);
    take("COMPANY_BRANCH_ADDRESS", c.branchAddress);
    take("COMPANY_BRANCH_PHONES", c.branchPhones);
    take("COMPANY_EMAIL_AND_WEB", c.emailAndWeb);
    const QString hidden = environment.value(QStringLiteral("COMPANY_HIDDEN_EMAIL_DOMAINS")).trimmed();
    if (!hidden.isEmpty()) {
        // A given list replaces the default one instead of adding to it. "a, ,b" gives the two
        // entries a and b, and a lone comma gives an empty list.
        c.hiddenEmailDomains.clear();
        for (const QString& domain : hidden.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!domain.trimmed().isEmpty())
                c.hiddenEmailDomains.append(domain.trimmed());
    }
    return c;
}

const CompanyIdentity& CompanyIdentity::current() { return currentIdentity(); }

void CompanyIdentity::setCurrent(const CompanyIdentity& identity) { currentIdentity() = identity; }

namespace form_blocks {

// These functions are how other code gets at the block classes, which are local to this source.
// Blocks are held by shared pointers because one block can be placed on several pages.
FormBlockPtr spacer(double points) { return std::make_shared<Spacer>(points); }

FormBlockPtr text(const QString& text, double points, const QColor& color, bool bold, Qt::Alignment alignment)
{
    return std::make_shared<Paragraph>(text, points, color, bold, alignment);
}

FormBlockPtr infoRow(const QString& label, const QString& value, const QColor& valueColor)
{
    return std::make_shared<InfoRow>(label, value, valueColor);
}

FormBlockPtr section(const QString& title, QList<FormBlockPtr> children, double minHeight)
{
    return std::make_shared<Section>(title, std::move(children), minHeight);
}

FormBlockPtr columns(QList<FormBlockPtr> blocks, double gap, double minHeight)
{
    return std::make_shared<Columns>(std::move(blocks), gap, minHeight);
}

// The place line copes with missing parts: province and district are joined with a slash, one
// alone stands by itself, and with neither the text for "not given" appears, so the row is not
// left blank.
FormBlockPtr elevatorInfoSection(const Elevator& e)
{
    QString place;
    if (!e.province.isEmpty() && !e.district.isEmpty())
        place = e.province + QStringLiteral(" / ") + e.district;
    else if (!e.province.isEmpty())
        place = e.province;
    else if (!e.district.isEmpty())
        place = e.district;
    else
        place = QStringLiteral("Belirtilmemiş");
    return section(QStringLiteral("Asansör Bilgileri"),
                   {
                       infoRow(QStringLiteral("İl/İlçe"), place),
                       infoRow(QStringLiteral("Kimlik No"), DisplayUtils::getDisplayValue(e.serialNumber)),
                       infoRow(QStringLiteral("Marka/Model"), DisplayUtils::getDisplayValue(e.brand) +
                                                                   QLatin1Char(' ') +
                                                                   DisplayUtils::getDisplayValue(e.model)),
                       infoRow(QStringLiteral("Tür"), ServiceFormFrame::elevatorTypeText(e.type)),
                       infoRow(QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(e.capacity)),
                       infoRow(QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(e.numberOfStops)),
                       infoRow(QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(e.speed)),
                       infoRow(QStringLiteral("Dişli"), DisplayUtils::formatHasGearForDisplay(e.hasGear)),
                       infoRow(QStringLiteral("Motor"), DisplayUtils::formatHasMotorForDisplay(e.hasMotor)),
                       infoRow(QStringLiteral("Halat Ölçüsü"),
                               e.ropeSize.isEmpty() ? QStringLiteral("Belirtilmemiş") : e.ropeSize),
                   });
}

FormBlockPtr checklistSection(const QList<ChecklistItem>& items) { return std::make_shared<ChecklistBlock>(items); }

FormBlockPtr photosSection(const QList<QImage>& photos) { return std::make_shared<PhotosBlock>(photos); }

} // namespace form_blocks

QString ServiceFormFrame::elevatorTypeText(ElevatorType type) { return displayName(type); }

bool ServiceFormFrame::isPrintableEmail(const QString& email, const CompanyIdentity& company)
{
    const QString lower = email.trimmed().toLower();
    if (lower.isEmpty())
        return false;
    QStringList hidden = company.hiddenEmailDomains;
    // Added whatever the company's own list says, so emptying that list does not make addresses of
    // this domain printable.
    hidden.append(PhoneAuthHelper::displayDomain());
    for (const QString& domain : hidden)
        if (!domain.isEmpty() && lower.contains(QLatin1Char('@') + domain.toLower()))
            return false;
    return true;
}

ServiceFormStyle ServiceFormFrame::loadFonts()
{
    ServiceFormStyle style;
    // Outside the try block, so an error while loading this face reaches the caller. The bold cut
    // is optional, and its failure is just logged.
    style.regular = DocumentFonts::load(QStringLiteral("assets/fonts/arial.ttf"));
    style.bold = style.regular;
    // Bold texts take the family's bold cut when it is there, so that a form
    // looks the same whether or not a list export ran before it (the font
    // database would pick the cut up then anyway).
    try {
        DocumentFonts::load(QStringLiteral("assets/fonts/Roboto-Bold.ttf"));
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Bold face not found, bold texts use the regular one: ") +
                        export_files::errorMessage(e));
    }
    return style;
}

// A form can do without its logo, so a failure gives nullopt and a warning; the header then uses
// the full width. The service name serves just to mark the log line.
std::optional<QImage> ServiceFormFrame::loadLogo(const QString& serviceName)
{
    try {
        QByteArray bytes = DocumentAssets::read(QStringLiteral("assets/images/qorin_pdf.png"));
        QImage logo;
        // Thrown to the catch below, so that unreadable image data and a failed read end in the
        // same way.
        if (!logo.loadFromData(bytes))
            throw AppException(QStringLiteral("the logo is not a readable image"));
        return logo;
    } catch (const std::exception& e) {
        Logger::warning(serviceName + QStringLiteral(" - Logo could not be loaded: ") + export_files::errorMessage(e));
        return std::nullopt;
    }
}

// The media list is taken by value because the coroutine can be suspended while the caller's list
// goes away. A fetcher passed in is not owned and must live until the task is done. Without one, a
// fetcher is made from the shared backend client.
QCoro::Task<QList<QImage>> ServiceFormFrame::loadPhotos(QList<MaintenanceMedia> media, PhotoFetcher* fetcher)
{
    QList<QImage> images;
    if (media.isEmpty())
        co_return images;
    // Declared out here so that it outlives the if block and stays valid across the awaits in the
    // loop.
    std::optional<PhotoFetcher> shared;
    if (!fetcher) {
        if (!BackendClient::isInitialized()) {
            Logger::warning(QStringLiteral("No backend client: the form is made without photos"));
            co_return images;
        }
        shared.emplace(BackendClient::shared());
        fetcher = &*shared;
    }
    const QList<MaintenanceMedia> first = media.mid(0, kMaxMediaItems); // videos take their places too
    for (const MaintenanceMedia& item : first) {
        if (item.mediaType != MediaType::photo)
            continue;
        // Fetched one after another, so the images keep the order of the media. A photo that fails
        // is left out and the loop goes on, so the result may be shorter than the list, or empty.
        const PhotoFetcher::Result result = co_await fetcher->fetch(item.photoUrl);
        switch (result.kind) {
        case PhotoFetcher::Result::Kind::Image: images.append(result.image); break;
        case PhotoFetcher::Result::Kind::NotOk: break; // skipped without a word
        case PhotoFetcher::Result::Kind::Refused:
            Logger::warning(QStringLiteral("Photo address outside the backend's storage skipped: ") + item.photoUrl);
            break;
        case PhotoFetcher::Result::Kind::TooLarge:
        case PhotoFetcher::Result::Kind::Failed:
            Logger::warning(QStringLiteral("Error loading image for PDF: ") + item.photoUrl);
            break;
        }
    }
    co_return images;
}

// Builds the whole document in memory and returns its bytes. The time and the company are passed
// in rather than looked up, so the caller decides what is printed.
QByteArray ServiceFormFrame::render(const ServiceFormHeader& header, const QList<FormBlockPtr>& body,
                                    const QList<QImage>& photos, const ServiceFormStyle& style,
                                    const std::optional<QImage>& logo, const QDateTime& now,
                                    const CompanyIdentity& company)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        // The inner block ends the canvas's life before the bytes are returned, while the buffer
        // it writes to still exists.
        PdfCanvas canvas(&out, QPageLayout::Portrait, header.title);
        const QRectF content(kMargin, kMargin, canvas.pageSize().width() - 2 * kMargin,
                             canvas.pageSize().height() - 2 * kMargin);
        const PageHeader pageHeader(canvas, style, header, company, logo, content.width());
        const double footerH = footerHeight(canvas, style);
        const double bodyTop = content.top() + pageHeader.height();
        // What the header and footer leave, less a gap of 6 above the footer. A content height of
        // 780 with a header of 180 and a footer of 12 leaves 582.
        const double bodyHeight = content.height() - pageHeader.height() - footerH - 6;
        // Header texts wrap and can grow without a fixed limit. Stopping here also keeps the body
        // height positive, which paginate() depends on.
        if (bodyHeight < 40)
            throw AppException(QStringLiteral("Form başlığı sayfaya sığmıyor"));

        QList<QList<Placement>> pages;
        paginate(body, canvas, style, content.width(), bodyHeight, pages);
        if (!photos.isEmpty()) {
            QList<QList<Placement>> photoPages;
            // Split separately and then added to the list, so the photos start on a page of their
            // own even if the last body page has room.
            paginate({form_blocks::photosSection(photos)}, canvas, style, content.width(), bodyHeight, photoPages);
            pages.append(photoPages);
        }
        const int count = int(pages.size());
        for (int p = 0; p < count; ++p) {
            if (p > 0)
                canvas.newPage();
            pageHeader.draw(content.topLeft());
            for (const Placement& placed : pages.at(p)) {
                // The offset moves a sliced block up: at offset 1200 its top lies 1200 above the
                // body, and the part that belongs to this page falls into view.
                const QRectF area(content.left(), bodyTop + placed.y - placed.offset, content.width(), placed.height);
                // The height test is needed for the first slice, whose offset is 0 but which runs
                // past the bottom. Clipping keeps the rest of the block off the header and footer,
                // and the extra point on both sides leaves room for the frame's stroke. The
                // condition is repeated after drawing so that save() and restore() stay paired.
                if (placed.offset > 0 || placed.height > bodyHeight) {
                    canvas.painter().save();
                    canvas.clipTo(QRectF(content.left() - 1, bodyTop, content.width() + 2, bodyHeight));
                }
                placed.block->draw(canvas, style, area);
                if (placed.offset > 0 || placed.height > bodyHeight)
                    canvas.painter().restore();
            }
            drawFooter(canvas, style, content, p + 1, count, now);
        }
        canvas.finish();
    }
    return bytes;
}

// The time goes down to the minute, so two files for the same form made within one minute get the
// same name.
QString ServiceFormFrame::fileName(const QString& prefix, const QString& numberPart, const QDateTime& now)
{
    return export_files::sanitizeFileName(prefix + numberPart + QLatin1Char('_') +
                                          now.toString(QStringLiteral("dd_MM_yyyy_HH_mm")) + QStringLiteral(".pdf"));
}

// Asks for a place to save, and if the dialog or the writing fails, tries the Downloads folder. A
// cancelled dialog ends the matter without that second try. The arguments are taken by value so
// that they stay valid while the dialog is awaited.
QCoro::Task<ExportOutcome> ServiceFormFrame::downloadFile(QByteArray bytes, QString fileName, ExportEnvironment env)
{
    const QString name = export_files::sanitizeFileName(fileName);
    try {
        const QString title = QStringLiteral("PDF'yi kaydet");
        const QStringList types{QStringLiteral("pdf")};
        const std::optional<QString> chosen = co_await env.saveDialog().chooseSavePath(title, name, types);
        // An empty path is treated like no answer, as a cancel and not as an error.
        if (!chosen || chosen->isEmpty()) {
            Logger::info(QStringLiteral("PDF save cancelled by user"));
            co_return ExportOutcome::cancel();
        }
        // A failed write throws into the catch below, so an unwritable folder chosen by the user
        // also leads to the fallback.
        export_files::writeFile(*chosen, bytes);
        Logger::info(QStringLiteral("PDF saved through the save dialog: ") + *chosen);
        co_return ExportOutcome::saved(ExportOutcome::Kind::Saved, *chosen);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Saving through the save dialog failed, using the Downloads folder"), e);
    }
    try {
        const QString path = export_files::downloadsFallbackFolder(env) + QLatin1Char('/') + name;
        export_files::writeFile(path, bytes);
        // Reported as a different kind from a normal save, with the path, so the caller can tell
        // that the file is not where the user was asked to put it.
        co_return ExportOutcome::saved(ExportOutcome::Kind::SavedToFallback, path);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PDF could not be saved"), e);
        // The last resort: the error becomes part of the outcome instead of being thrown to the
        // caller.
        co_return ExportOutcome::failure(export_files::errorMessage(e));
    }
}
